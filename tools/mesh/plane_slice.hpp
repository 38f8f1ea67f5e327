// WRSTRE: a plane input-deck fragment from the plane z = 0 of a spatial
// brick mesh with a computed velocity field held in memory, written to
// "STRE" + DIGIT4(N) + ".DAT" (STRE0007.DAT for N = 7) on unit
// series_unit(100, N) (N + 100, or 1,000,000,000 + N where N + 100 is one of
// the program's fixed units), which it closes before it returns.
//
// The nodes that lie exactly on the plane (z = 0.0; a value that is not a
// number never does) are renumbered in node order with all five codes fixed;
// every element with exactly four such nodes gives a quadrilateral; the
// current x and y velocities (GNODE(2, 1, n), GNODE(2, 2, n)) of the kept
// nodes become prescribed values of time function 1. A plane inside the mesh
// gives each quadrilateral twice, once from the brick on either side.
//
// The four corners of a quadrilateral are written in cyclic order around
// the face, counter-clockwise seen from +z (the orientation of the plane
// deck), starting from the one met first in the element's node list: a
// brick's bottom face 1-2-3-4 stays 1-2-3-4, a side face is not crossed.
//
// What a caller supplies: GNODE(2, >= 2, NP), NEL(>= NDIM, NET), CORD(3, NP),
// NEW(NP) (out: the new node numbers, 0 for nodes off the plane). A node
// number outside 1..NP in NEL or an array below its size is refused before
// the file is opened.
//
// Layouts widened so that the fragment reads back as a plane deck (values,
// order, decimals and labels kept): node cards (I10,5I5,3(1X,F15.4)) from
// 6I5,3F10.4; element cards (6I10) with material 1 after the four nodes (the
// deck's plane element card needs one) from 5I5; prescribed values
// (I10,2I5,1X,F15.7) from 3I5,F10.7. The node cards carry 1PE24.16 where
// F15.4 would move a node by more than 1e-3 of its bricks' shortest edge or
// join two (cells of 12 um at x = 0.1: 117 of 121 joined), the prescribed
// velocities where F15.7 would move one by more than 1e-3 of the largest
// written; each with one console line (written_field in written_fields.hpp).
#pragma once
#include <cstdint>
#include <span>

#include "base/work_array.hpp"

namespace golt {

void WRSTRE(std::int32_t NP, std::int32_t NET, const RView3& GNODE, const IView2& NEL, std::int32_t NDIM,
            const RView2& CORD, std::span<std::int32_t> NEW, std::int32_t N);

}  // namespace golt
