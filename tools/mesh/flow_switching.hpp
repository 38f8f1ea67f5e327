// Flow-driven switching and a moving body, for plane problems whose
// equations belong to the two velocity components (ID entries 1 and 2):
//
//   BCSWIT  a check valve: in every row of a structured strip of four-node
//           quadrilaterals whose first element is of group 1, the nodes of
//           each group-2 element get their velocities opened (ID(1..2) = 1)
//           when the running sum S of the mean vy of the group-1 elements
//           before it in the row is >= 0, closed (0) when S < 0; the row's
//           last element is not visited. When no element is of group 1 and
//           some are of group 2, S is the mean vy of the first element of the
//           last row and sets ID(2) of every third node (positions 1, 4, 7,
//           ...) of the group-2 elements. The strip's geometry comes from its
//           first element: W = NEL(4, 1) - NEL(1, 1) nodes a row, R = W - 1
//           elements a row.
//   MOVBOD  a disc of radius 10 centred at (30 + TIME, 15 sin(2 pi TIME /
//           100)): when NP - 100 > 101, the nodes 102 .. NP - 100 with
//           x >= 0.00001 are freed (ID(1..2) = -1), those the disc covers
//           fixed (0); the message unit gets "STARI POLOZAJ= " n for each of
//           them that was fixed before, "MOVING BODY = " n for each it fixes.
//
// Both then number the velocities anew (for n = 1..NP, k = 1, 2: an entry 0
// stays 0 and GNODE(1..2, k, n) = 0; any other gets the next number, NEQ the
// last), clear MHT(1..NEQ) and rebuild the profile through MAXATE (six
// entries a node, rows of NNOD + 1). The switch values left in ID are what
// the next call finds. BCSWIT keeps the positional argument list of the
// earlier plane iteration driver that calls it.
//
// What a caller supplies: GNODE(2, 6, NP), ID(6, NP) with no equation in
// entries 3-6, NEL(NNOD + 1, NET) with node numbers 1..NP and the group flag
// last, MHT and MAXA of at least the new NEQ entries (one when NEQ is 0),
// CORD(>= 2, NP) (MOVBOD). BCSWIT refuses a strip of fewer than two nodes a
// row (it divides by R) and an element count that is not a whole number of
// rows (the row logic would read past the table); both refuse a table that
// does not fit. All of that before anything changes; MAXA and MHT are checked
// against the new NEQ before the profile is built.
#pragma once
#include <cstdint>
#include <span>

#include "base/work_array.hpp"

namespace golt {

void BCSWIT(const RView3& GNODE, const IView2& ID, const IView2& NEL, std::int32_t NET, std::int32_t NP,
            std::int32_t NNOD, std::int32_t& NEQ, std::int32_t& NWK, std::span<std::int32_t> MHT,
            std::span<std::int32_t> MAXA, std::int32_t IUNIT);

void MOVBOD(const RView3& GNODE, const IView2& ID, const IView2& NEL, std::int32_t NET, std::int32_t NP,
            std::int32_t NNOD, std::int32_t& NEQ, std::int32_t& NWK, std::span<std::int32_t> MHT,
            std::span<std::int32_t> MAXA, const RView2& CORD, double TIME, std::int32_t IUNIT);

}  // namespace golt
