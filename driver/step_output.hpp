// The output of a converged step, called by the iteration driver: the
// element and nodal pressures, the nodal tables at every step, and the
// result files of printed steps.
#pragma once
#include "base/step_context.hpp"

namespace golt {

// Element pressure table and nodal pressures (every converged step).
void write_step_pressures(StepContext& s, const IterationState& it);
// Nodal tables (every step; at printed steps only with --tables=printed, as
// the element pressure table then), the row of the wall-force history (with
// --wall-forces), then at printed steps (NPRINT = 0 or K a multiple of
// NPRINT, and with --print-last the last step of the run) the result files
// of the step.
void write_step_results(StepContext& s, const IterationState& it);

// The pieces of write_step_results, for drivers that write in their own
// order: whether the step is a printed step, the nodal tables (at a printed
// step of a plane problem the stream function first, so that the sixth table
// shows the step's own), and the files of a printed step (the chosen-step
// block, or the view files and the result file); the flow index is
// write_step_results' own.
bool printed_step(const StepContext& s);
// Program-start state (reset_common_records): the note of --tables=printed
// that heads the first tables of a run.
void reset_step_output_state();

// --wall-shear-indices: at the normal end of the run, the indices of the
// steps taken in the interval to deck.wss.vtk (noted among the run's files),
// with their range on the console and the listing; a warning where fewer
// than two steps lie in the interval.
void finish_wall_shear_indices(std::int32_t IIZLAZ);
void write_step_tables(StepContext& s);
void write_printed_step_files(StepContext& s);

}  // namespace golt
