// SHELLG: a shell mesh on the wall of a hexahedral flow mesh held in memory,
// written to "SHELL.DAT" on unit 49, which it closes before it returns.
//
// A wall node has its three velocities fixed (ID entries 1-3 all 0) and no
// prescribed value. Every wall node gets a shell node card (its own number,
// six codes: 0, 0, c, c, c, 0 with c = 1 within the 32-bit value of 0.0001 of
// the plane z = 0, the coordinates, then c); every hexahedron face whose four
// corners are wall nodes gets a four-node shell element (two cards: number,
// 1, 0, 0, 0, thickness 0.05, 0, 0.0, 0.0; then the four nodes). A face shared
// by two hexahedra whose nodes are all wall nodes is written twice, once from
// each.
//
// What a caller supplies: CORD(3, NP), NEL(>= NDIM, NET) with NDIM >= 8 (the
// faces read eight corners a row), ID(>= 3, NP), NZAD(3, NUMZAD). The layouts
// are those of the shell program that reads the file, in fixed columns: a
// table that does not fit, a node number outside 1..NP in NEL, or a value
// that does not fit its field (the coordinates' F10.7 holds -9.9999999 to
// 99.9999999, node numbers five digits) is refused before the file is
// opened, instead of being written as asterisks. Where F10.7 moves a wall
// node by more than 1e-3 of its elements' shortest edge or writes two at one
// place (cells of 12 um at x = 0.1), the file keeps its layout and one
// console line says how far and how many (report_fixed_field in
// written_fields.hpp).
#pragma once
#include <cstdint>

#include "base/work_array.hpp"

namespace golt {

// The eighth argument is not read.
void SHELLG(const RView2& CORD, const IView2& NEL, std::int32_t NDIM, std::int32_t NP, std::int32_t NET,
            const IView2& ID, const IView2& NZAD, std::int32_t UNUSED8, std::int32_t NUMZAD);

}  // namespace golt
