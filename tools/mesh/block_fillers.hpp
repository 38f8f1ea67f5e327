// Structured block fillers BLKFL1 ... BLKFL5: they place the interior nodes
// of structured blocks of a mesh held in memory from the block's boundary
// nodes by transfinite (bilinear Coons) interpolation, after placing some
// edge nodes at equal fifths of an edge.
//
// A block at node offset O with NX x NY cells: node(i, j) = O + i (NY + 1) +
// j + 1, rows i = 0..NX, columns j = 0..NY, u = i / NX, v = j / NY. The fill
// writes, for each coordinate in turn, rows 0..NX-1 and columns 1..NY in
// place:
//   P(i, j) = (1 - v) P(i, 0) + v P(i, NY) + (1 - u) P(0, j) + u P(NX, j)
//             - [(1 - u)(1 - v) P(0, 0) + (1 - u) v P(0, NY)
//                + u (1 - v) P(NX, 0) + u v P(NX, NY)],
// which gives the edge nodes of row 0 and column NY back their own values and
// places the interior ones; a block whose edges lie on a bilinear map is
// filled with that map.
//
// The seeding by fifths assumes a 6 x 6 block whatever NX and NY say: nodes
// O + 2 .. O + 5 get 4/5 .. 1/5 of the x of node O + 1, nodes O + 12, 18, 24,
// 30 get 1/5 .. 4/5 of the z of node O + 36.
//
//   BLKFL1  blocks b = 0..NB at O = b (NX + 1)(NY + 1), each seeded and filled.
//   BLKFL2  one block at O, seeded and filled.
//   BLKFL3  one block at O whose bottom edge wraps: node(0, j) = O + 1 + j,
//           j < NY, node(0, NY) = O - 30, node(i, j) = O + i (NY + 1) + j for
//           i >= 1; rows 1..NX-1 filled, no seeding.
//   BLKFL4  51 blocks of 6 x 6 nodes at O = 36 b, filled, no seeding.
//   BLKFL5  a mesh of 66 nodes a layer: for layers L = 0..9 the block at 66 L
//           (seeded, filled) and the block after it of NX + 1 rows of NY nodes
//           from node 66 L + 37 (seeded from node 66 L + 37 and 66 L + 72,
//           filled over NY - 1 columns); then the block at 660, the wrapped
//           block at 696 (closing on node 666), and 22 blocks at 731 + 36 b.
//
// What a caller supplies: CORD(3, NP). NX or NY below 1 (NY below 2 for
// BLKFL5, whose second blocks have NY - 1 columns), a block or a seeded node
// outside nodes 1..NP, or O below 0 is refused before anything changes.
#pragma once
#include <cstdint>

#include "base/work_array.hpp"

namespace golt {

// The second argument of each is not read.
void BLKFL1(const RView2& CORD, std::int32_t UNUSED2, std::int32_t NX, std::int32_t NY, std::int32_t NB);
void BLKFL2(const RView2& CORD, std::int32_t UNUSED2, std::int32_t NX, std::int32_t NY, std::int32_t O);
void BLKFL3(const RView2& CORD, std::int32_t UNUSED2, std::int32_t NX, std::int32_t NY, std::int32_t O);
void BLKFL4(const RView2& CORD);
void BLKFL5(const RView2& CORD, std::int32_t UNUSED2, std::int32_t NX, std::int32_t NY);

}  // namespace golt
