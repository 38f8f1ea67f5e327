// PRES3T: pressure recovery of the penalty form on tetrahedral groups.
//
// With the penalty factor lambda = PENALT > 1 the pressure is no unknown; it
// follows from the converged velocities as p = -lambda div u. The penalty
// term holds the divergence only at the points of its own rule, so for every
// element the divergence is taken there (tetra::penalty_point: the four
// points of the 4-point rule for 4-, 10- and 11-node cells), with the
// element's own kernel (FUNTE4, FUNTE5, FUNT10, FUNT11 for 4, 5, 10 and 11
// nodes), and PRIT(1, element) is set to -lambda times its mean with the
// rule's weights: the pressure of the step, not a sum over steps. (At any
// other point of a curved cell the divergence is not what the penalty holds,
// and lambda times it is noise: +-1e3 on a gmsh pipe of 11-node cells whose
// pressure falls by 0.1, when they were recovered at the 4-point rule and
// penalised on the 5-point one.) One listing line per element and point
// gives the point value (element, point, p as I10, I10, E13.5).
//
// The iteration driver calls it once per converged step of a spatial penalty
// run (PENALT > 1) as the spatial penalty-pressure service; hexahedral
// groups (8 nodes) are not its business.
#pragma once

#include "base/step_context.hpp"

namespace golt {

void PRES3T(StepContext& s, IterationState& it);

}  // namespace golt
