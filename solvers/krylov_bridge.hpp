// The Krylov route of golt-mpi: the sparse route's flow systems solved by a
// preconditioned Krylov method over a matrix distributed across the
// processes, in place of MUMPS's factorisation.
//
// The route is chosen once, on the command line (--solver=krylov; the
// default, --solver=direct, is MUMPS), and set for the run by the program
// after its input checks have passed. `golt` has no Krylov solver: its
// bridge says so (krylov_available() false) and the command line refuses
// the option there.
#pragma once
#include <cstdint>

namespace golt {

enum class SolverChoice : std::uint8_t { Direct, Krylov };

// True in a build whose solver bridge has the Krylov route (golt-mpi).
bool krylov_available();

// The solver of the sparse route's flow systems for the rest of the run
// (Direct at the start of every run).
void set_sparse_solver(SolverChoice choice);
SolverChoice sparse_solver();

}  // namespace golt
