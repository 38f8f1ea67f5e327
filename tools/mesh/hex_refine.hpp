// One 8-node hexahedron cut into tetrahedra or refined, and the core that the
// refining MERGE.DAT converters (MERG06 ... MERG12) share.
//
// The hexahedron. Corners 1-8 are the first eight entries of its column of
// NEL: 1-2-3-4 one face in cyclic order, 5-6-7-8 the opposite face, corner
// 4+k joined to corner k. Slots 9-20 are the edge midpoints (1-2, 2-3, 3-4,
// 4-1, 5-6, 6-7, 7-8, 8-5, 1-5, 2-6, 3-7, 4-8), slots 21-26 the face centres
// (1-2-3-4, 2-3-7-6, 5-6-7-8, 1-4-8-5, 1-2-6-5, 3-4-8-7) and slot 27 the body
// centre. The five-tetrahedron split and the six-tetrahedron split in its two
// corner orders (B is A with the second and third corner of every piece
// exchanged, so the pieces of B have the opposite orientation) are the tables
// below. The middle node of a piece edge is the edge midpoint of a
// hexahedron edge, the face centre of a face diagonal, or the body centre of
// the body diagonal. Everything about one hexahedron is a pure function of
// its corner positions and codes; nothing is checked about its shape.
//
// The refining core (what a caller supplies; N = NP + G*NET, G the generated
// nodes per hexahedron of the converter):
//   CORD(3, NP), NEL(>= 8, NET), ID(>= 3, NP): the mesh as the input reader
//   holds it (only the velocity rows of ID are read);
//   KOD(4, N), XYZ(3, N), KELEM(8 + G, NET), NEWNUM(N), NODORD(N): work.
// input_node_codes and inlet_outlet_codes derive the deck codes of the input
// nodes (with the inlet and outlet rules of a mesh whose nodes 1-116 are the
// inlet cross-section, 117-232 the next one, and the last 116 the outlet);
// generate_nodes adds G nodes in every hexahedron, each at a provisional
// number of its own; merge_coincident merges
// nodes within a per-coordinate box tolerance (the lowest-numbered node of a
// group is kept), the tolerance that of the converter unless it would join
// two nodes of one hexahedron, then relative to its shortest edge
// (node_tolerances), and a merge that would join two nodes of one
// written element refused (refuse_joined); renumber_records carries the merge into the records, and
// order_by_height gives the order of the node cards (ascending third
// coordinate, ties in the order of the exchange sort). Both give exactly the
// map and the order of comparing every pair of nodes, at a cost near N log N
// for the meshes these tools convert.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/work_array.hpp"

namespace golt {

// Corners a, b, c, d of the pieces.
inline constexpr int FIVE_SPLIT[5][4] = {
    {1, 3, 8, 4}, {1, 2, 6, 3}, {1, 5, 8, 6}, {1, 3, 6, 8}, {3, 6, 8, 7}};
inline constexpr int SIX_SPLIT_A[6][4] = {
    {1, 2, 4, 5}, {2, 3, 4, 5}, {2, 5, 6, 7}, {4, 5, 7, 8}, {2, 3, 5, 7}, {3, 4, 5, 7}};
inline constexpr int SIX_SPLIT_B[6][4] = {
    {1, 4, 2, 5}, {2, 4, 3, 5}, {2, 6, 5, 7}, {4, 7, 5, 8}, {2, 5, 3, 7}, {3, 5, 4, 7}};

inline constexpr int FIRST_MIDPOINT_SLOT = 9;
inline constexpr int BODY_CENTRE_SLOT = 27;

// Slot of the middle node of the piece edge between corners X and Y (1-8):
// an edge midpoint, a face centre or the body centre; 0 when X = Y.
int middle_slot(int x, int y);

// The ten nodes of a 10-node tetrahedron in slots: a, b, c, d, m(ab), m(bc),
// m(ca), m(ad), m(bd), m(cd).
void tet10_slots(const int (&piece)[4], int (&slots)[10]);

// A generated node: the mean of some corners (their positions summed in the
// order listed, times FACTOR), with velocity codes that are the AND of those
// corners' codes or free. Its pressure code is always 1.
struct GeneratedNode {
  std::int8_t count = 0;
  std::int8_t corner[8] = {};
  double factor = 0.0;
  bool and_codes = false;
};

// The refining converters.
struct RefiningKind {
  int converter;           // 6 ... 12 (MERG06 ... MERG12)
  int G;                   // generated nodes per hexahedron
  double T;                // merge tolerance
  bool pressure_fixed;     // every input node's pressure fixed (MERG11)
  const int (*split)[4];   // corners of the pieces
  int pieces;              // 5 or 6; 1 for the 21-node hexahedron
};
const RefiningKind& refining_kind(int converter);

// The G generated nodes of one hexahedron, in order of creation.
std::span<const GeneratedNode> generated_nodes(int converter);

// Position and codes of a generated node from the corners' positions X(3, 8)
// and codes K(4, 8) (rows velocity x, y, z and pressure; 1 fixed).
void generated_position(const GeneratedNode& g, const double (&X)[8][3], double (&P)[3]);
void generated_codes(const GeneratedNode& g, const std::int32_t (&K)[8][4], std::int32_t (&C)[4]);

// Steps 1-2 of the core: corners into KELEM (the first eight entries of each
// column of NEL), positions and codes of the input nodes 1..NP into XYZ and
// KOD (pressure free, or fixed for MERG11).
void input_node_codes(const RefiningKind& kind, const RView2& CORD, const IView2& NEL,
                      std::int32_t NP, std::int32_t NET, const IView2& ID, const IView2& KOD,
                      const RView2& XYZ, const IView2& KELEM);
// Step 3: pressure fixed on nodes 1-116 and NP-115..NP; each inlet node i
// takes the velocity codes of node i + 116. Needs NP >= 232.
void inlet_outlet_codes(std::int32_t NP, const IView2& ID, const IView2& KOD);
// Step 4: the generated nodes of every hexahedron at the provisional numbers
// NP + G(i-1) + j, into XYZ, KOD and places 9 ... 8+G of KELEM; NP becomes
// NP + G*NET.
void generate_nodes(const RefiningKind& kind, std::int32_t& NP, std::int32_t NET,
                    const IView2& KOD, const RView2& XYZ, const IView2& KELEM);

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

// What writing the coordinates of NODES in the Fortran edit descriptor FIELD
// (e.g. "1PE10.3", three to a card) does to them: the largest move of a
// coordinate as a share of the node's size SIZE(n), the number of nodes
// written at the place of another (DISTINCT: values of distinct nodes; not
// counted otherwise), and whether a field turned to asterisks.
struct WrittenMoves {
  double share = 0.0;
  std::int64_t joined = 0;
  bool unreadable = false;
  // Every node within WRITTEN_SHARE of its size, none joined, all readable.
  bool holds() const;
};
WrittenMoves written_moves(const RView2& XYZ, std::span<const std::int32_t> nodes, std::span<const double> SIZE,
                           std::string_view field, bool distinct = true);
// A writer whose cards this program's deck reads in free layout keeps FIELD
// where written_moves holds, and otherwise writes FULL_PRECISION_FIELD (17
// significant digits, which read back to the same double) and says so in
// one console line of ROUTINE (WHAT: "NODE CARDS", ...): a fixed layout
// meant for cells of ordinary size would move, or join, the nodes of small
// cells far from the origin. For values (DISTINCT false) SIZE is the
// measure they are held to (1e-3 of the largest of them).
inline constexpr double WRITTEN_SHARE = 1.0e-3;
inline constexpr const char* FULL_PRECISION_FIELD = "1PE24.16";
bool written_coordinates_hold(const RView2& XYZ, std::span<const std::int32_t> nodes,
                              std::span<const double> SIZE, std::string_view field);
std::string_view written_field(std::string_view routine, std::string_view what, const RView2& XYZ,
                               std::span<const std::int32_t> nodes, std::span<const double> SIZE,
                               std::string_view field, bool distinct = true);
// The field of the prescribed-value cards (read in free layout): FIELD
// where it writes every one of VALUES within WRITTEN_SHARE of its own size
// (a value of several digits below the field's last decimal, or one too
// large for it, does not), otherwise FULL_PRECISION_FIELD with one console
// line of ROUTINE naming WHAT ("PRESCRIBED VALUES").
std::string_view value_field(std::string_view routine, std::string_view what, std::span<const double> values,
                             std::string_view field);
// The layout "(I10,5I5,3(1X,FIELD))" of the node cards (number, five codes,
// x, y, z) of NODES, FIELD as written_field gives it.
std::string node_card_layout(std::string_view routine, const RView2& XYZ, std::span<const std::int32_t> nodes,
                             std::span<const double> SIZE, std::string_view field);
// A writer whose layout another program reads keeps FIELD, and where that
// moves a node by more than WRITTEN_SHARE of its size or joins two nodes,
// says on the console (one line of ROUTINE naming FILE) how far and how many.
void report_fixed_field(std::string_view routine, std::string_view file, const RView2& XYZ,
                        std::span<const std::int32_t> nodes, std::span<const double> SIZE, std::string_view field);
// The coordinates of nodes 1..NP as a writer writes them (times SCALE) and
// their sizes: the shortest edge of their records among the first NDIM
// entries of NEL, or without NEL the distance to the nearest node.
struct WrittenNodes {
  std::vector<double> w, size;
  std::vector<std::int32_t> nodes;
  RView2 W;
  WrittenNodes(const RView2& CORD, const IView2* NEL, std::int32_t NDIM, std::int32_t NP, std::int32_t NET,
               const double (&scale)[3] = {1.0, 1.0, 1.0});
};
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

// Order of the node cards: NODORD(1..N) by the exchange sort on XYZ(3, .).
void order_by_height(const RView2& XYZ, std::int32_t N, std::span<std::int32_t> NODORD);

}  // namespace golt
