// TETR3O: the older element loop of spatial flow and heat on tetrahedra of
// 4, 5, 8, 10 and 11 nodes, run once per equilibrium iteration in the place
// of TETR3D (override_element_loop). Per call it sets the prescribed values
// at the current time and indexes the prescribed records by node; per element
// it gathers through the shared scaffolding, forms the integrals of
// older_tetra.hpp (Picard convection, viscosity, conduction, mass, body force
// on all three axes, penalty and/or the pressure coupling
// DV(I, K) = int H_I grad psi_K, loaded faces) and assembles by the solver
// flags (Sparse Assembler, right-hand side only under INDFAC = 1, symmetric
// skyline with the mean of S and its transpose, unsymmetric pair).
//
// Element layout (order 4 NDIM + NPRES, NPRES = 4, or 11 for 11 nodes): u, v,
// w of the nodes, the pressure slots (all taking the pressure node named by
// the word after the nodes when it is one), the temperatures. PENALT >= 1
// gives the pure penalty form, PENALT <= 0 the mixed one, between them both.
// Material: GUSM, AMI, AKT, CC of the control block.
//
//   METOD = 4 (the pass code IPCODE and method word of IterationState): the
//   rows of the segregated passes, with the prescribed values of the
//   element (VALZAD): the pressure matrix PPS = GR^T D^-1 DV in the
//   pressure-pressure block for codes 0 and 4, under-relaxation by CMIX1..3
//   for codes 1-3, the pressure-pass and pressure-correction rows, and under
//   code 5 the velocity correction written into GNODE. The passes solve for
//   values, with the signs of the coupled rows (K u + DV p = f):
//     0  pressure estimate  PPS p = GR^T D^-1 (f - K u), f the body force
//                           and the face loads;
//     1-3 one component     (K + M / DT + PEN_aa) u_a = f_a - DV_a p
//                           + M u_a(previous) / DT - sum over b != a of
//                           PEN_ab u_b (the mass terms when transient);
//     4  corrector          PPS d = -0.01 GR^T u (int psi div u);
//     5  correction         u += D^-1 DV d, d read from the fifth value of
//                           the pressure nodes.
//   D is each element's own diagonal, so the estimate is a start and not a
//   fixed point of the coupled answer: a caller runs code 0 once, then
//   cycles 1, 2, 3, 4, 5 with the pressures moved by -d each cycle. On
//   10-node cells in the mixed form (PENALT < 1, a penalty term beside it
//   or not) and with ALFA = 1 the cycle's fixed point is the coupled
//   answer; those are the passes TETR3O takes. ALFA = 1 because the passes
//   solve for values (a factor on the matrix alone scales the answer); 5-
//   and 8-node cells are refused because their cycles diverge (5) or settle
//   off the coupled answer (8); the mixed form of 4- and 11-node cells is
//   refused for every method. The pure penalty form of 4-, 10- and 11-node
//   cells has no pressure passes: codes 1-3 alone, the other components'
//   penalty terms lagged.
//   Any other method word: the element vector is the negative residual of
//   the current values that the element matrix linearises (velocity,
//   continuity and temperature rows).
//
// Integration: the kinds with bubbles (5, 8 and 11 nodes) take the body
// force, mass, convection, viscosity and the first-rule coupling on the exact
// 11-point rule of degree 4, as TETR3D does, and the 5- and 8-node coupling
// DV on it too (8 nodes: the penalty keeps the centroid): a fluid at rest
// under gravity then stays at rest with the hydrostatic pressure on 5-, 8-
// and 10-node cells.
//
// The continuity rows of the mixed form are -int u . grad psi_K (the
// pressure coupling DV transposed), which is int psi_K div u less the flux
// int psi_K u . n through the boundary. A boundary face with a free corner
// pressure whose velocity along its normal is prescribed at every node (an
// inlet, a wall at rest or moving along its normal, a symmetry plane) adds
// that known flux to its element's rows (older_tet::Blocks::normal_flux, on
// the current values, which hold the prescribed ones there), so that the
// rows are TETR3D's int psi div u: an inflow enters and a pulsating
// chamber's walls move the fluid. A face with a free corner pressure and a
// velocity component along its normal free at one of its nodes (codes as
// read, IDKOD) has no known flux: the rows would hold u . n = 0 there (a
// channel with an open end would come out at rest), so a call in the mixed
// form with flow stops (status 2) naming the first such faces. Such an open
// face solves with its pressure given at every corner (its wall corners
// included), or with its normal velocity given at every node (then, with no
// face left open, one pressure fixed), or under TETR3D. Faces whose corner
// pressures are all given, and elements whose pressure slots all take the
// node of the word after the nodes, take no flux.
//
// Refused with a message: NDIM outside 4, 5, 8, 10, 11; NDES below the
// element's order; the mixed form on 4-node cells (PENALT < 1, with flow;
// the main road's words) and on 11-node cells (four pressure functions for
// eleven slots); the segregated passes on 5- and 8-node cells and with ALFA
// other than 1; a loaded face on an 11-node cell (no face kernel); DT = 0
// in a transient call (loop::refuse_zero_step).
// INDEL is left as the step holds it.
#pragma once

#include "base/step_context.hpp"

namespace golt {

void TETR3O(StepContext& s, IterationState& it);

}  // namespace golt
