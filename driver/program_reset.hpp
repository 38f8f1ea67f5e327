// The program-start state of every record, for runs of several problems in
// one process.
#pragma once

namespace golt {

// Puts every record back to its program-start state (for tests that run
// several problems in one process), the solid model's records
// (solid/model/solid_records.hpp) and the heart-muscle material's
// (solid/material/material_records.hpp) included, with the run's flags kept
// beside them (the output-failure flag of the units, the result files of
// the run, the restart and step-output state).
void reset_common_records();

}  // namespace golt
