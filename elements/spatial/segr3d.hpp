// SEGR3D: the element loop of the segregated method (METOD = 4) on
// tetrahedra of 4, 10 and 11 nodes, and TETEL1, the same element for one
// four-node tetrahedron given as a node list (the cell loops' tetrahedra).
//
// A segregated step is four passes, each one solve: the pressures (IPCODE
// 0), then the x, y and z velocities (1, 2, 3). The iteration driver numbers
// only the unknowns of the pass; the loop forms each element in the layout
// u(1..n), v(1..n), w(1..n), pressure slots, T(1..n) and assembly drops the
// rows and columns without an equation number. Pass codes 4 and 5 form
// nothing; no pass forms a temperature equation.
//
// The passes are those of SEGR2D. A velocity pass solves for the new values
// of its component a:
//
//   [ALFA (C + K + N_aa + P_aa) + M/DT (+ relaxation diagonal)] u_a,new
//        = r_a(U) - G_a p + S u_a        (S the matrix, over the unknowns)
//
// with r_a the momentum residual of the current state without its pressure
// term (loads, -(C + K) U_a, the penalty term over all components, the time
// term): a state that satisfies the discrete equations is a fixed point
// whatever ALFA is. The pressure pass solves for the new pressures
//
//   Q p_new = Q p + G^T U,      Q = (1/mu) int psi_k psi_l dV
//
// Uzawa's step: the pressure correction of the continuity residual G^T U
// (all velocities, prescribed ones included), with the pressure mass matrix
// over mu standing for the Schur complement G^T A^-1 G. The passes converge
// to the state that solves momentum and continuity together, the coupled
// solution, and a state that satisfies both is kept. (A pressure pass that
// balances the momentum residual instead imposes no continuity: from rest it
// turns a driving body force into a pressure gradient and stalls; and
// G^T D^-1 G, D the row sums below, overestimates the step so much that the
// corrections diverge.)
// D_a holds the row sums of |K| + |C| + |N_aa|: the relaxation diagonal of
// the velocity passes (CMIX1..3, 0 on the road of a run). The blocks are
// those of the coupled loop's tetrahedral body (tetra_integrals, with its
// rules): C = rho H_I (u . grad H_J), K = mu grad H_I . grad H_J, M = rho H_I
// H_J, N_ab = rho H_I H_J du_a/dx_b (the Newton part of the convection,
// SEGR3D only), P_ab = lambda dH_I/dx_a dH_J/dx_b when 0 < lambda = PENALT,
// G_a(I, J) = -int dH_I/dx_a psi_J dV when PENALT < 1 on 4 and 10 nodes
// (psi the element's own functions for 4 nodes, the linear corner functions
// for 10: a uniform pressure pushes nothing), the pressure mass int psi_k
// psi_l dV, the body force rho g (1 - beta (T - T0)) with g = (GX, GY, GZ),
// and the surface-traction records' face loads int H_I (-p n + mu (grad v) n)
// dA with n the outward normal. 11-node cells have no mixed form (as in the
// coupled loop): their pressure pass forms nothing.
//
// Each call of SEGR3D also sets the prescribed values at the current time
// (ZADVRE, with the chamber's flow factor),
// counts the wall faces (WALTET) and adds every element's wall shear into
// SHEAR (WSSTET). Assembly by the scaffolding's route (Sparse Assembler,
// symmetric skyline with the mean of S and its transpose, unsymmetric pair);
// every pass forms its matrix anew. Where the route solves the mean
// (INDSYM = 1) the term S u_a of the vector takes the mean too, so that the
// fixed point stays the state that satisfies the equations.
#pragma once
#include <cstdint>

#include "base/step_context.hpp"

namespace golt {

// The loop, in the form of the dispatch table. Pass code: it.IPCODE.
void SEGR3D(StepContext& s, IterationState& it);

// TETEL1: the element of SEGR3D without the Newton blocks, for the
// tetrahedron of the nodes LIST(1..4) (in the corner order of FUNTE4),
// assembled into the step's system through the current route. IEL is the
// cell number: its surface-traction records that name three of the four
// nodes load the matching face. Every pressure slot is its own node's. With
// PENALT >= 1 no coupling and no pressure block are formed: the pressure
// pass adds nothing. It serves the segregated passes only (METOD = 4; any
// other method stops the run). The caller opens the Sparse Assembler's store.
void TETEL1(StepContext& s, IterationState& it, std::int32_t METOD, std::int32_t IEL,
            std::int32_t NNOD, const std::int32_t* LIST);

}  // namespace golt
