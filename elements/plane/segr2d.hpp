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
//   [alpha (K + C + Gu (+ axisymmetric terms)) + M/DT] u_new = loads + G p
//        - (frozen couplings) + M u_old/DT + (consistency terms)
//
// where the consistency terms make the current state a fixed point exactly
// when it satisfies the discrete momentum equation, whatever ALFA is.
// The pressure pass solves
//
//   G^T D^-1 G p = -G^T D^-1 r(u)
//
// with G the pressure-gradient blocks, D a diagonal measure of the momentum
// operator (row sums of |K| + |C| + |Gu|) and r(u) the momentum residual of
// the current velocity without its pressure term: the pressure that best
// balances the current velocity field.
//
// Assembly follows the solver flags: ADDSTF (unsymmetric skyline), PACKUT +
// ADDSTS (symmetric skyline, the element matrix averaged with its
// transpose), or the Sparse Assembler (INDSPA = 1). Every pass assembles
// and factorises anew.
#pragma once

#include "driver/iteration_driver.hpp"

namespace golt {

// The loop, in the form of the dispatch table. Pass code: it.IPCODE.
void SEGR2D(StepContext& s, IterationState& it);

}  // namespace golt
