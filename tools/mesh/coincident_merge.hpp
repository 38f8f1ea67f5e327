// WRMRG0: merges the nodes of a mesh held in memory that lie at one place
// (within 0.001 in each coordinate; an element where 0.001 would join two
// of its own nodes narrows the tolerance, in the coordinate those two differ
// most in only, to 1e-3 of their difference: node_axis_tolerances in
// node_merge.hpp, so that blocks graded to a thin wall layer still join
// across their seam), renumbers the remaining nodes, rewrites
// the element table with the new numbers and writes nodes, elements and
// prescribed values as a deck fragment to "MERGE.DAT" on unit 34, which it
// closes before it returns (it does not end the run). Every node card
// carries all five codes 1 (velocities, pressure and temperature fixed),
// whatever the mesh's equations were (no ID is passed): the fragment names
// no free degree of freedom until its codes are edited.
//
// What a caller supplies: CORD(3, NP); NEL(>= NDIM, NET), whose first NDIM
// entries of each column are rewritten in place; NP, replaced by the number
// of remaining nodes; NZAD(3, NUMZAD) and ZADVR(NUMZAD), the prescribed
// values; NEW(NP), work: after the call NEW(n) > 0 is the new number of a
// remaining node and NEW(n) < 0 minus the number of the node it merged into.
// The merge pass is that of the refining converters (node_merge.hpp), on
// tolerances for each coordinate. A node number outside 1..NP in NEL or NZAD, an array below its size, or
// a merge that would join two nodes of one element (the message names the
// element, the nodes and the tolerance) is refused before the file is opened.
//
// Layouts widened so that the fragment reads back in this program's deck
// (values and order kept): node cards (I10,5I5,3(1X,F15.7)) and prescribed
// values (I10,2I5,1X,F15.7), from I5 numbers and F10.7 reals, which join the
// number before them when negative or of two digits and turn to asterisks
// from 100; element cards (10I10), from 10I5. Where F15.7 would move a node
// by more than 1e-3 of its elements' shortest edge or write two nodes at one
// place (cells of a micrometre, off the 1e-7 grid), the node cards carry the
// coordinates in 1PE24.16 instead, which the deck's free-layout node cards
// read back exactly, and one console line says so (node_card_layout in
// written_fields.hpp); where F15.7 would move a prescribed value by more than
// 1e-3 of itself (1.2345678E-6 written 0.0000012, 3E-9 written 0) or not
// fit it (2.5E7), the value cards carry 1PE24.16, with one console line
// (value_field).
#pragma once
#include <cstdint>
#include <span>

#include "base/work_array.hpp"

namespace golt {

// The sixth, seventh and ninth arguments are not read.
void WRMRG0(const RView2& CORD, const IView2& NEL, std::int32_t NDIM, std::int32_t& NP,
            std::int32_t NET, std::int32_t UNUSED6, std::int32_t UNUSED7, std::span<std::int32_t> NEW,
            std::int32_t UNUSED9, const IView2& NZAD, std::span<const double> ZADVR,
            std::int32_t NUMZAD);

}  // namespace golt
