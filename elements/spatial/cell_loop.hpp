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
// points a direction), on the prism turned to the hexahedron kernel's
// orientation where its row runs the other way (the kernel's face normals
// then point out of the cell; the cut stays on the row as written). Wall nodes come from the codes as read, whatever the
// pass.
//
// A segregated run ends only after one coupled iteration confirms the state
// its passes reached. coupled_cell_loop is that iteration's loop for 8-node
// cell tables in the penalty form (WEDS3D runs): the same tetrahedra (the
// same cut, each of positive volume), each through the coupled loop's
// 4-node penalty body (TetrahedralCall, tetr3d.hpp) as a row of its four
// corners and the cell's material word, its pressure slots its own corners'
// and its surface-traction records the cell's. Its fixed point is the passes'
// fixed point: the same blocks, with the Newton part of the convection in the
// matrix only. 6-node tables (WEDG3D, the equal-order mixed form) have no
// such check: their coupled system is singular, and the input refuses them.
#pragma once

#include "base/step_context.hpp"
#include "elements/spatial/wall_shear_hex.hpp"

namespace golt {

void WEDG3D(StepContext& s, IterationState& it);
void WEDS3D(StepContext& s, IterationState& it);
void coupled_cell_loop(StepContext& s, IterationState& it);

}  // namespace golt
