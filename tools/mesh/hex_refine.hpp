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
// number of its own; merge_coincident (node_merge.hpp) merges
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

// Order of the node cards: NODORD(1..N) by the exchange sort on XYZ(3, .).
void order_by_height(const RView2& XYZ, std::int32_t N, std::span<std::int32_t> NODORD);

}  // namespace golt
