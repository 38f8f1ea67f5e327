// reset_common_records: the program-start state of every record and of the
// run's flags kept beside them, for tests and benchmarks that run several
// problems in one process. It is the program's, not the ground's: it reaches
// the records of every folder (the deck checks, the restart file, the step
// output, the result files, the Casson record, the solid records).
#include "driver/program_reset.hpp"

#include "base/common_records.hpp"
#include "base/platform/units.hpp"
#include "base/time_functions.hpp"
#include "driver/deck_checks.hpp"
#include "driver/restart_file.hpp"
#include "driver/step_output.hpp"
#include "elements/plane/casson.hpp"
#include "output/result_files.hpp"
#include "solid/material/material_records.hpp"
#include "solid/model/solid_records.hpp"
#include "solvers/krylov_bridge.hpp"

namespace golt {

void reset_common_records() {
  ANCTRL = {};
  TIMSCH = {};
  INDFLB = {};
  MATPRP = {};
  SOLFLG = {};
  SPRSOL = {};
  SEGPAR = {};
  PRTSEL = {};
  STPSEL = {};
  INIUNV = {};
  OUTLET = {};
  WALMOT = {};
  FSIFIL = {};
  SIDDER = {};
  DEBUGF = {};
  LANGUG = {};
  INPFOR = {};
  RNDGEN = {};
  BALLON = {};
  BALTRK = {};
  ANGCH1 = {};
  ANGCH2 = {};
  NNFACE = 0;
  HALFCD = {};
  ELM2DC = {};
  reset_solid_records();
  reset_material_records();
  // The run's own flags outside the records: a failed write of one run
  // must not fail the next.
  fio::reset_output_failed();
  reset_result_files_of_run();
  reset_time_function_overruns();
  reset_restart_state();
  reset_step_output_state();
  set_pressure_level_undetermined(false);
  set_pressures_numbered_last(false);
  set_sparse_solver(SolverChoice::Direct);
}

}  // namespace golt
