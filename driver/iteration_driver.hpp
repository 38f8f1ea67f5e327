// ITERDR: one time step. The step driver builds a StepContext from the head
// of the work array and the step segments it has just carved, and calls the
// iteration driver once per step: step set-up, the equilibrium iterations
// (one element loop per iteration, then the solution and the update), the
// convergence control, and the output after convergence.
#pragma once
#include "base/step_context.hpp"

namespace golt {

void ITERDR(StepContext& s);


}  // namespace golt
