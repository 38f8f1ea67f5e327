// The pressure level of the segregated passes on a closed flow.
//
// On a closed flow (no boundary face with a free velocity along its normal)
// a uniform pressure does no work, so the continuity equations of all the
// pressure nodes sum to zero and one prescribed pressure fixes only the
// level. The pressure pass corrects the free pressures by the continuity
// residual through the pressure mass matrix; with the fixed node left out,
// the uniform part of the free pressures is corrected only through that one
// node's neighbours, slower and slower as the mesh grows, and the passes
// stall with the free pressures off the coupled ones by a near-constant
// offset. The passes of such a flow therefore solve the pressure pass with
// the node that fixes the level numbered too, a level-free correction (the
// pressure mass matrix is regular without a prescribed pressure), and shift
// the result back to the prescribed level.
#pragma once

#include <cstdint>

namespace golt {

struct StepContext;

// The node whose prescribed pressure fixes the level of a closed flow in
// the mixed form, when it is the only pressure node with its pressure
// prescribed (plane quadrilaterals, tetrahedra); 0 otherwise, also for a
// deck with surface-traction records (their faces are loaded with the
// traction of the current state, which the pass does not see).
std::int32_t closed_flow_level_node(const StepContext& s);

// The pressure pass's numbering (ID of the pass, NEQ its equations) gets
// the equation of the level node appended.
void number_level_node(std::int32_t* ID, std::int32_t node, std::int32_t& NEQ);

// The right-hand side R of a level-free pressure pass, its level node's
// equation less SUM, the sum of the continuity residuals over all the
// numbered pressures. Walls whose prescribed velocities are tangent at the
// nodes but not along the element faces between them (a curved wall that
// turns) carry a small net flux, and the continuity equations of a closed
// flow then do not sum to zero: the coupled solve, with the level node's
// equation left out, puts that flux at the level node and satisfies all
// the others. A level-free pass instead stalls where its correction is
// uniform, with the flux spread over every node by the pressure mass
// matrix and the state frozen off the coupled one (a closed annulus of
// 10-node tetrahedra: 5E-7 in velocity and 4E-6 in pressure). With the
// flux taken at the level node the corrections sum to zero, and a pass
// leaves its state only where the coupled equations hold. On walls without
// net flux SUM is rounding and the pass unchanged.
void take_net_flux_at_level(double* R, const std::int32_t* ID, std::int32_t node, double SUM);

// The pressures X of a level-free pressure pass, shifted so that the level
// node keeps its prescribed value PLEVEL.
void shift_to_level(double* X, const std::int32_t* ID, std::int32_t NP, std::int32_t node, double PLEVEL);

}  // namespace golt
