// golt and golt-mpi: the executables. The solver bridge linked in decides how
// many processes take part: golt runs alone; golt-mpi starts MPI first, and
// every rank but 0 only serves the parallel solver. Everything the program
// does runs inside run_program on rank 0, so every stop, normal or fatal,
// flushes and closes the open units and sets the exit status.
#include "driver/main_program.hpp"
#include "driver/platform/stop.hpp"
#include "solvers/mumps_bridge.hpp"

int main(int argc, char** argv) {
  if (golt::solver_processes_start(argc, argv) != 0) return golt::serve_solver();
  return golt::solver_processes_end(golt::run_program(golt::FLMAIN));
}
