// The output of a converged step, called by the iteration driver: the
// element and nodal pressures, the nodal tables at every step, and the
// result files of printed steps.
#pragma once
#include "driver/iteration_driver.hpp"

namespace golt {

// Element pressure table and nodal pressures (every converged step).
void write_step_pressures(StepContext& s, const IterationState& it);
// Nodal tables (every step), then at printed steps (NPRINT = 0 or K a
// multiple of NPRINT) the result files of the step.
void write_step_results(StepContext& s, const IterationState& it);

}  // namespace golt
