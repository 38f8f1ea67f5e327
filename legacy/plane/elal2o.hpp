// ELAL2O: the older moving-mesh plane element loop (ALE) of flow and heat on
// 4- or 9-node quadrilaterals, in the place of ELAL2D inside one iteration of
// a moving-mesh step.
//
// Per element it integrates the blocks of older_loop.hpp on the current
// level (current values and coordinates CCORD, convection relative to the
// mesh velocity VMESH, the moving-mesh point terms of GPAL2D with the
// element's viscosity on their velocity-gradient terms and VMESH as their
// second array, the body force
// rho g (1 - BETA (T - TETAO)) of every plane loop and the viscous side
// fluxes mu du/dn of the side records). Time integration is one
// backward-Euler step, as in ELAL2D:
//
//   FE = F + Fs - A(U) U - M (U - U0)/DT - V
//
// with U0 the previous values; the velocities LALEA of the step before
// enter only the acceleration of GPAL2D. A steady state solves A(U) U =
// F + Fs. (Adding the previous level's A(U0) U0 + M0 (U0 - U00)/DT as well,
// as the loop once did, let a run alternate from step to step for ever.)
//
// It assembles by ADDSTF (ADDRHS alone when the factors are kept) and adds
// each element's temperature-row products to SHEAR(1, .) and its nodal fluid
// forces, -(S U - M U0/DT) of the velocity rows (per radian when INDAX = 1),
// to SILE. Every side point writes "NBREL= " e "TAU= " 0 on the listing. The
// symmetric skyline, the sparse path and DT = 0 in a transient call are
// refused.
//
// The mesh velocity leaves the convection once, in the convecting velocity
// itself (RELV2D). GPAL2D's term -B (VMESH - second array), which turns
// ELAL2D's convection with the fluid's velocity into the relative one when
// the second array is 0 (the drivers' LALEB), is 0 here: LALEB is not read,
// so whatever a caller holds there the convection is relative once. (With
// the drivers' LALEB = 0 it had been relative twice: the constant-vorticity
// box's pressure missed by 0.0273 at density 1, as far as a loop that
// ignores the mesh velocity misses it.)
#pragma once

#include "base/step_context.hpp"

namespace golt {

void ELAL2O(StepContext& s, IterationState& it);

}  // namespace golt
