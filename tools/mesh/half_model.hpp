// OGRAN7: the half-model cut writer. It cuts a brick mesh held in memory at
// the plane z = 0, keeps the half with z >= 0 (nodes within 0.00001 of the
// plane included, or within 1e-3 of the node's shortest edge where that is
// less), pulls the dropped nodes of partly cut elements (five to
// seven nodes kept) onto the plane, renumbers the kept nodes and writes
// them, the elements kept whole and their prescribed values to
// "OGRANIC.DAT" on unit 100, which it closes before it returns. The velocity
// normal to the plane is fixed on the plane (a symmetry half model).
//
// A pulled node takes z = 0 and the mean x and y of its two neighbours in the
// element's node list (the positions before and after it, wrapping round
// from the first position to the last), as they stand at that moment, and
// free x and y velocities (ID entries 1 and 2 become 1). CORD and ID stay
// changed after the call.
//
// The codes of a node card come from its ID entries 1-5: fixed where 0, free
// where positive, and repeating the code of the node written before it where
// negative (the code vector HALFCD carries on from node to node and from
// call to call; 0 at program start); code 3 is fixed within 0.0001 of the
// plane, or within 1e-2 of the node's shortest edge where that is less (cells
// of 0.01 and more keep both constants; in cells of 12 um the fixed 1e-4 had
// fixed w on the layer above the plane, in cells of 1.2 um the fixed 1e-5 had
// kept the layer below it).
//
// What a caller supplies: CORD(3, NP), NEL(>= NDIM, NET) with NDIM >= 8,
// ID(>= 5, NP) equation numbers, W(2, NP) work (out: W(1, n) the node's state,
// 0 dropped, 1 kept, 2 pulled; W(2, n) its new number, 0 when dropped),
// NZAD(3, NUMZAD) and ZADVR(NUMZAD). A table that does not fit, a node number
// outside 1..NP in NEL or NZAD, or an array below its size is refused before
// anything changes.
//
// Layouts widened so that the fragment reads back in this program's deck
// (values, order and labels kept): node cards (I10,5I5,3(1X,F15.7)), element
// cards (10I10) and prescribed values (I10,2I5,1X,F15.7), from 6I5,3F10.7,I5,
// 10I5 and 3I5,F10.7. Each block is followed by its label and count ("C
// NODES", "C ELEMENTS", "C PRESCRIBED VELOCITY ") in free layout. The node
// cards carry 1PE24.16 where F15.7 would move a node by more than 1e-3 of its
// shortest edge or join two, with one console line (written_field in
// written_fields.hpp); the value cards alike where F15.7 would move a value by
// more than 1e-3 of itself or not fit it (value_field).
#pragma once
#include <cstdint>
#include <span>

#include "base/work_array.hpp"

namespace golt {

void OGRAN7(const RView2& CORD, const IView2& NEL, std::int32_t NDIM, std::int32_t NP, std::int32_t NET,
            const IView2& ID, const IView2& W, const IView2& NZAD, std::span<const double> ZADVR,
            std::int32_t NUMZAD);

}  // namespace golt
