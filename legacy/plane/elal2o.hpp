// ELAL2O: the older moving-mesh plane element loop (ALE) of flow and heat on
// 4- or 9-node quadrilaterals, in the place of ELAL2D inside one iteration of
// a moving-mesh step.
//
// Per element it integrates the blocks of older_loop.hpp twice: at the
// current level (current values and coordinates CCORD, convection relative
// to the mesh velocity VMESH, the moving-mesh point terms of GPAL2D, the
// buoyancy load rho BETA TETAO g and the viscous side fluxes mu du/dn of the
// side records) and at the previous level (previous values and coordinates
// CORDO, convection relative to LALEB, no loads). The element matrix is the
// current level's, the residual the sum of both:
//
//   FE = F + Fs - A(U) U - A(U0) U0 - M (U - U0)/DT - M0 (U0 - U00)/DT - V
//
// with U00 the velocities LALEA (the older temperature is taken equal to the
// previous one, so the previous level's heat capacity term vanishes). The
// loads enter only the current level: a steady state (U = U0) solves
// 2 A(U) U = F + Fs, which is the steady flow for boundary-driven problems
// and that of half the body force and side flux otherwise.
//
// It assembles by ADDSTF (ADDRHS alone when the factors are kept) and adds
// each element's temperature-row products to SHEAR(1, .) and its nodal fluid
// forces, -(S U - M U0/DT) of the velocity rows (per radian when INDAX = 1),
// to SILE. Every side point writes "NBREL= " e "TAU= " 0 on the listing. The
// symmetric skyline and the sparse path are refused.
#pragma once

#include "driver/iteration_driver.hpp"

namespace golt {

void ELAL2O(StepContext& s, IterationState& it);

}  // namespace golt
