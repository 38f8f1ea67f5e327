// The merge of coincident nodes that the refining converters (hex_refine.hpp,
// merge_converters.hpp) and the joining of mesh blocks (coincident_merge.hpp)
// share, and the sizes of records and nodes that its tolerances, and the
// writers' fields (written_fields.hpp), are measured against.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/work_array.hpp"

namespace golt {

// Merge map of nodes 1..N: NEWNUM(n) > 0 is the new number of a kept node,
// NEWNUM(n) < 0 minus the number of the kept node that marked it last. Two
// nodes coincide when every coordinate differs by less than the smaller of
// their tolerances TOL(n) (or the one tolerance T). Returns the number of
// kept nodes.
std::int32_t merge_coincident(const RView2& XYZ, std::int32_t N, std::span<const double> TOL,
                              std::span<std::int32_t> NEWNUM);
std::int32_t merge_coincident(const RView2& XYZ, std::int32_t N, double T,
                              std::span<std::int32_t> NEWNUM);
// The same with a tolerance for each coordinate of each node, TOL3(3, N):
// two nodes coincide when each coordinate differs by less than the smaller
// of their tolerances for it.
std::int32_t merge_coincident_by_axis(const RView2& XYZ, std::int32_t N, std::span<const double> TOL3,
                                      std::span<std::int32_t> NEWNUM);

// The merge tolerance of a record is T, the tolerance its converter was
// written with, wherever T joins no two nodes of the record (two of its
// first ENTRIES nodes that lie apart, less than T from each other in every
// coordinate); otherwise min(T, RELATIVE_MERGE_TOLERANCE * L), L the shortest
// distance between two differently numbered nodes among its first CORNERS
// entries (for a hexahedron its shortest edge), so that a fixed tolerance
// written for cells of ordinary size cannot swallow cells of 10 um in metres
// and still joins the near-coincident nodes of cells of 0.01 or 0.1. TOL(n)
// of node n is the smallest tolerance of the records that hold it among
// their first ENTRIES; a node of no record takes the smallest tolerance of
// all (T without records).
inline constexpr double RELATIVE_MERGE_TOLERANCE = 1.0e-3;
void node_tolerances(const RView2& XYZ, std::int32_t N, const IView2& REC, std::int32_t entries,
                     std::int32_t corners, std::int32_t NET, double T, std::span<double> TOL);
// Tolerances for each coordinate, TOL3(3, N), for a merge that joins what
// the box of T joins across seams of meshes with thin cells (a graded wall
// layer): a record starts from T in every coordinate, and each pair of its
// nodes at distinct places that the box still holds together is parted
// along the coordinate it differs most in, that tolerance set to
// RELATIVE_MERGE_TOLERANCE of that difference. A node takes the least of
// its records' tolerances in each coordinate (a node of no record the least
// of all, T without records). Two 4 x 4 x 4 blocks of h 0.1 whose first
// layer is 1e-4 thick keep T along the seam and across the layer's faces,
// and 1e-7 across the layer only.
void node_axis_tolerances(const RView2& XYZ, std::int32_t N, const IView2& REC, std::int32_t entries,
                          std::int32_t NET, double T, std::span<double> TOL3);
// The size L of record e (as above; infinity when its nodes lie at one
// place).
double record_size(const RView2& XYZ, const IView2& REC, std::int32_t corners, std::int32_t e);
// SIZE(n): the smallest size L (as above) of the records that hold node n
// among their first ENTRIES; a node of no record takes the smallest size of
// all, and a node of records without size none (infinity). The writers
// measure what their fields move against it.
void node_sizes(const RView2& XYZ, std::int32_t N, const IView2& REC, std::int32_t entries,
                std::int32_t corners, std::int32_t NET, std::span<double> SIZE);

// SIZE(n) of the writers without an element table: the distance from each of
// NODES to the nearest other of them (at a place of its own; infinity for
// one alone).
void nearest_spacing(const RView2& XYZ, std::span<const std::int32_t> nodes, std::span<double> SIZE);

// Merges that would collapse an element. joined_places finds the first
// places a < b (0-based) of NODES[0..COUNT) whose differently numbered nodes
// the merge map NEWNUM joins (nodes that already share a number, a collapsed
// row, are not a merge); refuse_joined stops (refuse_mesh, EXIT_INPUT)
// naming WHAT (the element), the nodes P and Q, their places A and B
// (1-based) and the tolerance; refuse_joined_nodes does both for the first
// ENTRIES of records 1..NET ("element e").
bool joined_places(const std::int32_t* nodes, int count, std::span<const std::int32_t> NEWNUM, int& a, int& b);
[[noreturn]] void refuse_joined(std::string_view routine, const std::string& what, std::int32_t p, std::int32_t q,
                                int a, int b, double tolerance);
void refuse_joined_nodes(std::string_view routine, const IView2& REC, std::int32_t entries, std::int32_t NET,
                         std::span<const std::int32_t> NEWNUM, std::span<const double> TOL);

// Every entry e of the first ENTRIES places of records 1..NET becomes
// |NEWNUM(e)|.
void renumber_records(const IView2& KELEM, std::int32_t entries, std::int32_t NET,
                      std::span<const std::int32_t> NEWNUM);

}  // namespace golt
