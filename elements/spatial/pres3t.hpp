// PRES3T: pressure recovery of the penalty form on tetrahedral groups.
//
// With the penalty factor lambda = PENALT > 1 the pressure is no unknown; it
// follows from the converged velocities as p = -lambda div u. For every
// element the divergence is taken at the four points of the 4-point rule,
// with the element's own kernel (FUNTE4, FUNTE5, FUNT10, FUNT11 for 4, 5, 10
// and 11 nodes), and PRIT(1, element) is set to -lambda times its mean: the
// pressure of the step, not a sum over steps. One listing line per element
// and point gives the point value (element, point, p as I10, I10, E13.5).
//
// The iteration driver calls it once per converged step of a spatial penalty
// run (PENALT > 1) as the spatial penalty-pressure service; hexahedral
// groups (8 nodes) are not its business.
#pragma once

#include "driver/iteration_driver.hpp"

namespace golt {

void PRES3T(StepContext& s, IterationState& it);

}  // namespace golt
