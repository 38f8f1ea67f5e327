// The segregated pressure-correction cycle of plane flow on 4-node
// quadrilaterals with one pressure per element (METOD = 4 under the earlier
// driver ITROLD, legacy/plane/itrold.hpp).
//
// One step is one cycle of passes, shared between ITR2DO and its caller
// through the pass counter IterationState::IPASS:
//
//   0  pressure estimate: the element pressures that best balance the
//      assembled momentum residual of the current velocities,
//        A p = -B^T D^-1 r(u),   r(u) = f + M u_old/DT - S u (free rows);
//      the new estimate is the mean of the previous pressure and p;
//   1, 2  one velocity component each (solved by the caller):
//        (S + D) u_new = f + M u_old/DT - S_prescribed u_prescribed + B_k p
//                        + D u_current;
//   3  pressure correction from the divergence of the new velocities,
//        A p' = -B^T u; when these equations have no solution (the
//        prescribed velocities admit no divergence-free field of these
//        elements) the run stops with a message;
//   4, 5  velocity corrections u += D^-1 B_k p', and p_previous := p.
//
// S is the scalar momentum operator of cycle_element.hpp, D the nodal
// diagonal coefficients PDIAG (EL2DO3), B the element pressure-gradient
// coefficients BGRAD (the integrals of dN_i/dx and dN_i/dy over the element,
// so that B p is the pressure force and B^T u the element's outflow), and
// A = B^T D^-1 B the element-pressure matrix (SKYCHK). A state that balances
// momentum and continuity is a fixed point of every pass.
//
// Numbering: component k is numbered 1..NEQK over the nodes whose ID(k, N)
// is not 0, in node order; the same numbering serves the pass systems, the
// caller's solution (component_numbers) and the corrections. ID itself is
// not changed. The pressure system has one equation per element, IEQPRS(e).
//
// Room: every pass system lives in the step's AU, AL, R and MAXA (the room
// of the coupled system, NWKF terms and NEQF equations); one that does not
// fit stops the run with a message naming it. SKYCHK forms its profile
// from the element adjacency, so its work and room grow with NET times the
// column height, not with NET^2.
//
// Listing lines (free layout): "RESE=" and the pressures of pass 0,
// "PRITIS 1,2= " per element in passes 0 and 3, "I, GNODE(2,1,I)= " per
// corrected node in pass 4, "MAXA(NE1) =" per column of the pressure matrix.
#pragma once
#include <cstdint>

#include "base/step_context.hpp"

namespace golt {

// The caller's arrays of the cycle, kept by the caller from step to step.
struct SegregatedArrays {
  double* PDIAG = nullptr;         // PDIAG(2,NP): nodal diagonal coefficients
  std::int32_t* IEQPRS = nullptr;  // IEQPRS(NET): pressure equation of each element
  double* PRITIS = nullptr;        // PRITIS(2,NET): previous and current element pressure
  double* BGRAD = nullptr;         // BGRAD(8,NET): Bx(1..4) then By(1..4) of each element
};

// The passes from it.IPASS on, until the caller must solve (returns with
// IPASS = 1 or 2 and component IPASS's system in AU, AL, R, MAXA, of
// component_count(IPASS) equations) or the cycle is complete (IPASS = 5).
// An IPASS outside 0..5 returns at once. it.NGAUSS must be set.
void ITR2DO(StepContext& s, IterationState& it, SegregatedArrays& a);

// Equation of component k (1 or 2) at node N, 1-based array KEQ(NP), as the
// last pass of that component numbered it; and their number.
const std::int32_t* component_numbers(int k);
std::int32_t component_count(int k);

// PDIAG(k, N) for every node: the magnitude of the diagonal of node N in the
// assembled scalar operator plus those of the stored entries of its column
// and row above the diagonal (node-number profile). The temporary system
// lives in AU, AL and MAXA (it must fit there); R and ID are not touched.
void EL2DO3(StepContext& s, IterationState& it, SegregatedArrays& a, int k);

// BGRAD of every element (reduced rule, NGAUSS - 1 points per direction)
// and the element-pressure matrix A = B^T D^-1 B in AU with MAXA in the
// symmetric skyline layout (diagonal first), top zeros of each column
// trimmed; NWKP its stored terms.
void SKYCHK(StepContext& s, IterationState& it, SegregatedArrays& a, std::int32_t& NWKP);

// For component k: with IPASS = 0, V(IEQPRS(e)) = -sum_j S(j,j) x value of
// component k at node j of element e (V is cleared over NET first); then for
// every element OUT(e) -= V(IEQPRS(e)) x sum over its node places j whose
// component k is free of BGRAD(4(k-1)+j, e) / PDIAG(k, node j).
void SCAL2D(StepContext& s, IterationState& it, SegregatedArrays& a, double* V, double* OUT, int k);

}  // namespace golt
