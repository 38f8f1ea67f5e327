// golt and golt-mpi: the executables. The solver bridge linked in decides how
// many processes take part: golt runs alone; golt-mpi starts MPI first, and
// every rank but 0 only serves the parallel solver. On rank 0
// command_line_main reads the command line (the deck and output names, the
// options; without arguments the console dialogue asks for the files) and
// runs FLMAIN inside run_program, so every stop, normal or fatal, flushes and
// closes the open units and sets the exit status; the workers are told to
// end before the process does.
#include "driver/command_line.hpp"
#include "driver/main_program.hpp"
#include "base/platform/units.hpp"
#include "solvers/mumps_bridge.hpp"

int main(int argc, char** argv) {
  // Before MPI or anything else opens a file (see guard_standard_descriptors).
  golt::fio::guard_standard_descriptors();
  if (golt::solver_processes_start(argc, argv) != 0) return golt::serve_solver();
  return golt::solver_processes_end(golt::command_line_main(argc, argv, golt::FLMAIN));
}
