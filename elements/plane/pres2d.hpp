// PRES2D: pressure recovery of the penalty formulation on plane elements.
//
// With the penalty factor lambda = PENALT > 1 the pressure is no unknown; it
// follows from the converged velocities as p = -lambda div u (plus the u/r
// term of an axisymmetric problem), evaluated by the plane kernel in side
// mode at the reduced integration points of every element: one point (the
// centre) for 4-node elements, the 2 x 2 Gauss points for 9-node elements,
// stored in PRIT(IDPRIT, NET). The iteration driver calls it once per step
// after convergence when PENALT > 1; the element and nodal pressure output is
// formed from PRIT afterwards.
#pragma once

#include "driver/iteration_driver.hpp"

namespace golt {

void PRES2D(StepContext& s, IterationState& it);

}  // namespace golt
