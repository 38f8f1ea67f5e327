// FORC2D: nodal fluid forces of a plane or axisymmetric problem.
//
// On the converged state of a step, every element's internal momentum forces
// (viscous, convective, pressure, penalty and inertial; no body force,
// buoyancy or side load) are formed with the blocks of ELEM2D, without the
// increment factor, and subtracted from the nodes:
//
//   SILE(1..2, n) -= f(u_j, v_j) / D,   D = 2 pi (axisymmetric) or 1,
//
// so that SILE holds the force the fluid exerts on each node (a reaction at
// prescribed nodes, about zero at free ones). Each element uses its own
// material. The pressure coupling is integrated with the full rule here.
// The iteration driver calls it once per step after convergence for every
// plane problem; it assembles nothing.
#pragma once

#include "driver/iteration_driver.hpp"

namespace golt {

void FORC2D(StepContext& s, IterationState& it);

}  // namespace golt
