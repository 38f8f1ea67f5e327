// The pressure level of the segregated passes on a closed flow.
//
// On a closed flow (no boundary face with a free velocity along its normal)
// a uniform pressure does no work, so the continuity equations of all the
// pressure nodes sum to zero. The pressure pass corrects the free pressures
// by the continuity residual through the pressure mass matrix, the held
// (prescribed) pressures left out. A correction that is uniform over the
// free pressures, the held ones staying, moves the velocities only near the
// held nodes: the pass corrects that part of the free pressures only
// through the held nodes' neighbours, slower and slower as the mesh grows,
// and the passes stall with the free pressures off the coupled ones by a
// near-constant offset against the held ones. One held pressure or several
// alike: a closed box of 10-node cells at rest under gravity with p held at
// two top corners sat 0.35 below its hydrostatic pressure on every free
// node after 600 steps, its velocities 3E-3 from rest. The passes of such a
// flow therefore solve the pressure pass with the held pressure nodes
// numbered too, all of them under one equation (their common correction,
// the function of the held group being the sum of its nodes' functions),
// and shift the free pressures by minus that correction: the held ones keep
// their values, and the level-free correction is regular (the pressure
// mass matrix of the free nodes and the held group has no null space).
// Where the passes stop, the continuity equation of every free node holds,
// as in the coupled solve, whatever the held values.
#pragma once

#include <cstdint>
#include <vector>

namespace golt {

struct StepContext;

// The held pressure nodes of a closed flow in the mixed form (plane
// quadrilaterals, tetrahedra): the pressure nodes with their pressure
// prescribed, ascending, when the flow is closed and at least one is held;
// none otherwise.
std::vector<std::int32_t> closed_flow_held_nodes(const StepContext& s);

// The pressure pass's numbering (ID of the pass, NEQ its equations) gets one
// equation appended that all the held nodes share.
void number_held_group(std::int32_t* ID, const std::vector<std::int32_t>& held, std::int32_t& NEQ);

// The current value a pressure slot brings into the pressure pass's
// product Q p when its node `node` is numbered in the pass: its own value,
// or 0 at a held node (IDKOD(4, node) = 1), whose shared equation solves
// for the held group's correction, not for a value.
inline double pass_pressure(const std::int32_t* IDKOD, std::int32_t node, double value) {
  return IDKOD != nullptr && node >= 1 && IDKOD[6 * static_cast<std::int64_t>(node - 1) + 3] != 0 ? 0.0 : value;
}

// The right-hand side R of a level-free pressure pass, the held group's
// equation less SUM, the sum of the continuity residuals over all the
// numbered pressures: the group's equation then holds minus the sum of the
// free nodes' residuals. Walls whose prescribed velocities are tangent at
// the nodes but not along the element faces between them (a curved wall
// that turns) carry a small net flux, and the continuity equations of a
// closed flow then do not sum to zero: the coupled solve, with the held
// nodes' equations left out, puts that flux at the held nodes and
// satisfies all the others. A level-free pass instead stalls where its
// correction is uniform, with the flux spread over every node by the
// pressure mass matrix and the state frozen off the coupled one (a closed
// annulus of 10-node tetrahedra: 5E-7 in velocity and 4E-6 in pressure).
// With the flux taken at the held group the corrections sum to zero, and a
// pass leaves its state only where the coupled equations hold. On walls
// without net flux SUM is rounding and the pass unchanged.
void take_net_flux_at_held_group(double* R, const std::int32_t* ID, const std::vector<std::int32_t>& held,
                                 double SUM);

// The solution X of a level-free pressure pass: the free pressures less the
// held group's correction. The held nodes then lose their equation in ID,
// so that the update and the pass test leave their prescribed values alone.
void shift_to_held_level(double* X, std::int32_t* ID, std::int32_t NP, const std::vector<std::int32_t>& held);

}  // namespace golt
