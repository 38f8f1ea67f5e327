// SEGR2D: the element loop of the segregated method (METOD = 4) for plane
// and axisymmetric flow.
//
// A segregated step is four passes, each one solve: the corner pressures
// (IPCODE 0), the x velocity (1), the y velocity (2) and the z velocity (3,
// nothing for a plane element). The iteration driver numbers only the
// unknowns of the pass before it calls the loop; the loop forms every
// element's equations in the layout of the coupled element and assembly
// drops the rows and columns without an equation number. The unknowns of
// the other passes stay at their current values and enter the right-hand
// side only. No pass builds a temperature equation.
//
// The momentum passes solve for the new values of their component (the
// driver blends them into the node records with the relaxed update):
//
//   [alpha (K + C + Gu (+ axisymmetric terms)) + M/DT] u_new = loads - G p
//        - (frozen couplings) + M u_old/DT + (consistency terms)
//
// where the consistency terms make the current state a fixed point exactly
// when it satisfies the discrete momentum equation, whatever ALFA is.
// The pressure pass solves for the new corner pressures
//
//   Q p_new = Q p + G^T U,      Q = (1/mu) int HB_k HB_l dA
//
// Uzawa's step, as in the spatial passes (SEGR3D): the correction of the
// continuity residual G^T U of all velocities, the prescribed ones
// included, so that a wall that moves normal to itself or an inflow drives
// the flow through the open boundaries; the pressure mass over mu (HB the
// corner functions) stands for the Schur complement G^T A^-1 G. G holds
// the pressure-coupling blocks of the coupled loop ELEM2D (-int dH_j/dx
// HB_k dA, the radial term in the continuity rows), so that the passes
// come to the coupled solution, the state that satisfies momentum and
// continuity together. D, the row sums of |K| + |C| + |Gu|, is the
// relaxation diagonal of the velocity passes (CMIX1, CMIX2).
//
// Assembly follows the solver flags: ADDSTF (unsymmetric skyline), PACKUT +
// ADDSTS (symmetric skyline, the element matrix averaged with its
// transpose), or the Sparse Assembler (INDSPA = 1). Every pass assembles
// and factorises anew.
#pragma once

#include "base/step_context.hpp"

namespace golt {

// The loop, in the form of the dispatch table. Pass code: it.IPCODE.
void SEGR2D(StepContext& s, IterationState& it);

}  // namespace golt
