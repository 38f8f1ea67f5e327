// The Krylov route of golt-mpi (krylov_bridge.hpp). Built into each solver
// bridge: without GOLT_PETSC (golt, and golt-mpi built without PETSc) the
// route is not available.
#include "solvers/krylov_bridge.hpp"

namespace golt {

namespace {
SolverChoice chosen = SolverChoice::Direct;
}  // namespace

void set_sparse_solver(SolverChoice choice) { chosen = choice; }
SolverChoice sparse_solver() { return chosen; }

#ifndef GOLT_PETSC
bool krylov_available() { return false; }
#endif

}  // namespace golt
