// FORC2D: nodal fluid forces of a plane or axisymmetric problem.
//
// On the converged state of a step, every element's internal momentum forces
// (viscous, convective, pressure, penalty and inertial) less its loads (the
// body force and buoyancy rho g (1 - BETA (T - TETA0))) are formed with the
// blocks of ELEM2D, without the increment factor, and subtracted from the
// nodes:
//
//   SILE(1..2, n) -= (K u - f)(u_j, v_j) / D,   D = 2 pi (axisymmetric) or 1,
//
// so that SILE holds the force the fluid exerts on each node (the reaction
// at prescribed nodes, zero at free ones in a converged state; the loads
// must enter, or a body-driven flow's wall nodes would lack their share of
// the load and its free nodes would carry it). The Laplacian form's
// reaction lacks mu (grad u)^T n of the fluid's traction: on every side of
// the mesh's boundary with a prescribed velocity component (a wall that
// moves, a side the prescribed velocity crosses, a slip wall or symmetry
// line) it is added to the prescribed components (add_turning_wall_forces),
// so that the reaction of each is that component of the traction.
// Each element uses its own material. The pressure coupling is integrated
// with the full rule here.
// The iteration driver calls it once per step after convergence for every
// plane problem; it assembles nothing.
#pragma once

#include "base/step_context.hpp"

namespace golt {

void FORC2D(StepContext& s, IterationState& it);

}  // namespace golt
