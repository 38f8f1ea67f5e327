// WEDG3D and WEDS3D: the element loops of spatial cell tables (rows of
// cell_rows.hpp), one loop under two table entries, called once per
// equilibrium iteration of the segregated method (METOD = 4):
//
//   WEDG3D  6-node tables without a penalty (PENALT < 1), each row read in
//           the 8-node layout through SIX_TO_EIGHT;
//   WEDS3D  8-node tables in the penalty form (PENALT >= 1).
//
// Every call sets the prescribed values at the current time (ZADVRE, with
// the chamber's flow factor), counts the wall faces of the rows (WALLHX, the
// collapsed face of a prism left out) and opens the assembly route. A
// tetrahedron row (fifth word 0) goes to TETEL1 as it stands; a prism row is
// cut into the three tetrahedra of PRISM_TETRAHEDRA, which fill it, and each
// goes to TETEL1 with the same cell number, its corners in the order of
// positive volume (the corner order of FUNTE4). After its tetrahedra a prism
// with wall faces adds its wall shear stress into SHEAR (WSSH21, two face
// points a direction). Wall nodes come from the codes as read, whatever the
// pass.
//
// The loops are not in the dispatch table yet, and cell decks stay refused at
// input: a segregated run ends only after one coupled iteration confirms its
// state, and no coupled loop takes cell rows (for 8-node penalty tables the
// check would pick HEXA3D, which reads a prism as a hexahedron and node 0 of
// a tetrahedron row). They are called directly.
#pragma once

#include "driver/iteration_driver.hpp"
#include "elements/spatial/wall_shear_hex.hpp"

namespace golt {

void WEDG3D(StepContext& s, IterationState& it);
void WEDS3D(StepContext& s, IterationState& it);

}  // namespace golt
