// The Krylov route of golt-mpi: the sparse route's flow systems solved by a
// preconditioned Krylov method over a matrix distributed across the
// processes, in place of MUMPS's factorisation.
//
// The route is chosen once, on the command line (--solver=krylov; the
// default, --solver=direct, is MUMPS), and set for the run by the program
// after its input checks have passed. `golt` has no Krylov solver: its
// bridge says so (krylov_available() false) and the command line refuses
// the option there.
//
// On the route, LinearSystem::factorise takes the Sparse Assembler's entries
// into the bridge's arrays (krylov_take_store; no "sparse.bin" is written)
// and LinearSystem::back_substitute solves with them (krylov_solve): the
// host sends the workers the order, the rows go out in contiguous blocks
// (the equation numbering as it is), every process builds its block of a
// distributed matrix and right-hand side, PETSc solves, and the solution
// comes back to the host. Where the element loop ran on every process
// (driver/distributed_assembly.hpp), factorise hands the bridge the order
// and the marks alone (krylov_take_shared) and the rows come from every
// process's own store. PETSc is started on every process at the first
// Krylov solve only (a run on the direct solver never starts it), without
// its signal handler, and finalised on every process before MPI is, at
// every end of the run (krylov_processes_end).
//
// The solver: a system with pressure equations is solved by FGMRES, right
// preconditioned by a Schur complement field split (field 0 the velocity,
// and the temperature where it is in the same system; field 1 the
// pressure), hypre's BoomerAMG on the velocity block and on the Schur
// complement's approximation A11 - A10 diag(A00)^-1 A01; any other system
// by GMRES, right preconditioned by BoomerAMG. These defaults go into
// PETSc's options database only where the user has not set the option
// (PETSC_OPTIONS, an -options_file named there, ~/.petscrc): the user's
// options always win.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace golt {

enum class SolverChoice : std::uint8_t { Direct, Krylov };

// True in a build whose solver bridge has the Krylov route (golt-mpi).
bool krylov_available();

// The solver of the sparse route's flow systems for the rest of the run
// (Direct at the start of every run).
void set_sparse_solver(SolverChoice choice);
SolverChoice sparse_solver();

// What a Krylov solve reached.
struct KrylovSolve {
  int iterations = 0;
  double residual = 0.0;   // the final residual's norm over the right-hand side's
  double tolerance = 0.0;  // the relative tolerance in force (-ksp_rtol)
  int max_iterations = 0;  // -ksp_max_it in force
  int reason = 0;          // PETSc's converged reason (negative: diverged)
  std::string reason_name; // its name (DIVERGED_ITS, ...)
  bool finite = true;      // every value of the solution is finite
  // Where -golt_schur_pre takes no value the route knows (no solve was
  // made), what it was: IS "lsc", or GIVEN NO VALUE.
  std::string refused;
  // PETSc's message where it could not take an option (PETSC_OPTIONS, an
  // options file): no solve was made.
  std::string options_error;
  bool converged() const { return reason > 0 && finite && refused.empty() && options_error.empty(); }
  // At the first Krylov solve of the run only: the solver in force and
  // PETSc's options database as the solve read it.
  bool first = false;
  std::string method;
  std::string options;
  int processes = 1;
};

// The host, on the Krylov route: the Sparse Assembler's NZ entries (the
// store stays as it is) go to the bridge's arrays, kept between iterations,
// for a system of NEQ equations; PRESSURE (NEQ marks, or null) marks the
// pressure equations, which make the system a saddle point.
void krylov_take_store(std::int32_t NEQ, std::int32_t NZ, const std::uint8_t* pressure);
// Every process, where each holds in its own Sparse Assembler store the sum
// of its share of the elements (driver/distributed_assembly.hpp): the host
// takes the order NEQ and the pressure marks alone, and the next solve
// takes the entries from every store, summed in the owners' rows; the host
// keeps no copy of the matrix.
void krylov_take_shared(std::int32_t NEQ, const std::uint8_t* pressure);
// The pressure operators of a system with pressure equations, as entries
// on one pattern (row and column 1-based equation numbers of pressure
// equations, repeated entries summed): the pressure mass matrix over 1/mu,
// the pressure convection-diffusion operator over mu and the pressure
// Laplacian (solvers/linear_system.cpp forms them for the tetrahedra);
// `unsteady` rho A0/DT in a transient step, 0 in a steady one; `open` the
// pressure equations on open boundaries (outflows, free ends), where the
// Laplacian and the convection-diffusion operator take Dirichlet rows.
struct PressureOperators {
  std::vector<std::int32_t> rows, cols;
  std::vector<double> mass, convdiff, laplacian;
  double unsteady = 0.0;
  std::vector<std::int32_t> open;
};
// The host, around a solve of the system just taken (krylov_take_store or
// krylov_take_shared, which drop any earlier operators): the source of its
// pressure operators, called by the solve only where the Schur
// preconditioning in force (PETSc's options database, read at that solve)
// uses them, so that the default selfp never forms them. Under
// -golt_schur_pre mass the Schur complement is preconditioned from the
// mass matrix, in a transient step from the Cahouet-Chabard sum
// mu Mp^-1 + rho A0/DT Ap^-1; under -golt_schur_pre pcd from all three
// (Mp^-1 Fp Ap^-1); under -golt_schur_pre selfp_mass, in a steady step,
// from A11 - A10 diag(A00)^-1 A01 plus w Mp (-golt_schur_mass_weight);
// instead of from A11 - A10 diag(A00)^-1 A01 alone (selfp, the default and
// the choice wherever the source forms none: it returns false).
// The source lives until it is replaced (nullptr: none); a later solve of
// the same system with no source keeps the operators formed.
using PressureOperatorSource = bool (*)(void* context, PressureOperators& out);
void krylov_pressure_operators_from(PressureOperatorSource source, void* context);
// Solves the system last taken with R as the right-hand side; R becomes the
// solution (whatever the solve reached: see the result).
KrylovSolve krylov_solve(double* R);
// The storage the bridge keeps between iterations goes back (end of a run).
void krylov_release();
// The host, at input: the deck fixes the pressure level by no equation (no
// pressure prescribed, every boundary velocity prescribed or every open
// face under tractions), so that a constant pressure is in the null space
// of the coupled systems; their Krylov solves then project it out of the
// right-hand side and the increments.
void krylov_pressure_level_free(bool free);

// The workers' side (mumps_bridge.cpp serves the orders): the part of a
// worker in one Krylov solve, and, on every process before MPI_Finalize,
// PETSc's end where it was started.
void krylov_serve();
void krylov_processes_end();

}  // namespace golt
