// Mesh morphs of fixed node ranges: each edits the coordinates (some also the
// node velocities) of a particular mesh held in memory by fixed rules over
// fixed node numbers or node blocks.
//
//   MORPH1  a compression over 20 steps: current z = reference z / 2 where
//           the current z is below 0; up to step 20 the current y = g times
//           the reference y with g = 1.5 - 1.275 K / 20 and the nodes above
//           z = 0 get the z velocity -100 (15 - z) / 15 times K / 20; from
//           step 21 on y stays at g(20) = 0.2250000000000001 times the
//           reference y and the z velocities are 0.
//   MORPH2  five node ranges of 13,323-15,807 extruded in fixed directions by
//           a growing step d (0.1 at first, times 1.4 or 1.25 after every 25th
//           or 49th node of the range).
//   MORPH3  end grading of rows: in every layer of M x M nodes, the three
//           nodes next to each end of the first six rows of M nodes are put
//           at 1/(3 (M - 1)), 2/..., 3/... of the row from that end (x, y).
//   MORPH4  z / 3 for the first 4 M nodes of every layer of M x M nodes.
//   MORPH5  every coordinate times 0.0001.
//   TUBMOV  the rings of layers 1-9 of a two-tube mesh of 132 nodes a layer
//           (66 a tube, the ring's centre its sixth node) pulsate about the
//           centre of layer 0 of their tube with the period TPERM and the
//           volume change VOLCHG of record WALMOT (nothing when MODMOT = 0);
//           the wall nodes (three velocities fixed) get the velocity.
//   RNGBLD  a bulge of the rings of that mesh (reference coordinates, three
//           passes).
//   LAYSHF  a stack of 12 layers of 66 nodes copied from the layer at node
//           6,974 with growing x shifts, and nodes 7,700-7,764 given the x of
//           node 7,765.
//
// What a caller supplies: CORD (and CCORD) as (3, NP) views, GNODE(2, >= 3,
// NP), ID(>= 3, NP). A mesh without the fixed nodes of its morph (15,807 for
// MORPH2, 7,734 for TUBMOV and RNGBLD, 7,765 for LAYSHF), a last layer of
// MORPH3 or MORPH4 too short for the rows the morph edits, M below 8 in
// MORPH3 (the nodes placed from the two ends of a row would overwrite each
// other and the row's ends) or below 4 in MORPH4 (the first four rows of a
// layer would reach into the next layer), or a period TPERM of 0 is refused
// before anything changes.
#pragma once
#include <cstdint>

#include "base/work_array.hpp"

namespace golt {

// Arguments 2, 3, 5 and 6 are not read.
void MORPH1(const RView2& CORD, std::int32_t UNUSED2, std::int32_t UNUSED3, std::int32_t NP, std::int32_t UNUSED5,
            std::int32_t UNUSED6, const RView2& CCORD, std::int32_t K, const RView3& GNODE);
// The second argument is not read.
void MORPH2(const RView2& CORD, std::int32_t UNUSED2);
void MORPH3(const RView2& CORD, std::int32_t NP, std::int32_t M);
void MORPH4(const RView2& CORD, std::int32_t NP, std::int32_t M);
void MORPH5(const RView2& CORD, std::int32_t NP);
void TUBMOV(const RView3& GNODE, const RView2& CORD, const RView2& CCORD, const IView2& ID, double TIME);
void RNGBLD(const RView2& CORD);
void LAYSHF(const RView2& CORD);

}  // namespace golt
