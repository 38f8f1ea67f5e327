// The MUMPS bridge: one sequential MUMPS instance solving the system of
// each iteration of the sparse path.
//
//   MUMINI(N, NZ)  sets the instance up (JOB = -1, unsymmetric, host works),
//                  or takes the one the last MUMKIL kept, and points it to
//                  IRN, JCN, A (NZ) and RHS (N)
//   MUMRDM(NZ)     loads the NZ records of "sparse.bin" (unit 987, byte
//                  stream) into IRN, JCN, A in the file's order, comparing
//                  them with the pattern the kept instance analysed
//   MUMFAC(MUMPAR) analyses (JOB = 1) and factorises (JOB = 2); the analysis
//                  is skipped when MUMRDM loaded that very pattern (N, NZ,
//                  IRN and JCN in their order); a MUMPS error or warning
//                  stops the run, but a singular matrix is handed back to a
//                  caller that asks for it
//   MUMSOL(X)      solves (JOB = 3) with X as the dense right-hand side; X
//                  is overwritten with the solution; a failure stops the run
//   MUMKIL()       ends the iteration's use of the instance, which lets go
//                  of the arrays; an instance with an analysis made from the
//                  pattern alone is kept for the next iteration, any other
//                  is terminated (JOB = -2)
//
// The console lines are the same whether the analysis is made or reused.
// The kept instance, its analysis and the arrays' storage are given back by
// release_sparse_path_memory() at the end of a run. MUMPS orders with PORD
// (ICNTL(7) = 4) and the process runs on one thread.
//
// A failure prints "Killing solver...", tears the instance down and stops
// the run with "ERROR IN SOLVER EXECUTION - STOPPING CALCULATION" and a
// non-zero status; so does a process whose BLAS library's work buffer does
// not fit in its address space (ulimit -v), before the instance is set up. The MPI stub of the sequential library is started once
// per process, on the first MUMINI.
#pragma once
#include <cstdint>
#include <vector>

#include <dmumps_c.h>

namespace golt {

// The one MUMPS instance of the program. IRN, JCN, A and RHS point to
// arrays of the bridge between MUMINI and MUMKIL.
inline DMUMPS_STRUC_C MUMPAR{};

// Unit that carries "sparse.bin" while MUMRDM reads it.
inline constexpr int MUMPS_MATRIX_UNIT = 987;

void MUMINI(const std::int32_t& N, const std::int32_t& NZ);
void MUMRDM(const std::int32_t& NZ);

// golt-mpi on several processes: MUMPS takes the matrix as every process's
// own entries (distributed assembled input, ICNTL(18) = 3), without
// "sparse.bin"; the right-hand side and the solution stay on the host.
bool mumps_takes_own_entries();
// Every process (the host orders it, the workers serve it): the entries of
// its own Sparse Assembler store go to the bridge's arrays, the store left
// as it is (while the host's store alone holds entries, the host gives each
// worker a block of contiguous rows). Returns the entries over all
// processes. MUMRDM's comparison with the analysed pattern is made here, on
// every process.
std::int64_t mumps_take_own_entries();
// MUMINI for the entries just taken: the instance points to each process's
// own; MUMFAC then analyses them, or only factorises where every process
// took the pattern analysed.
void mumps_start_with_own_entries(const std::int32_t& N, const std::int32_t& NZ);
// SINGULAR, when given: a matrix MUMPS finds singular (INFO(1) = -6, in
// its structure, or -10, numerically) tears the instance down ("Killing
// solver...") and returns with *SINGULAR true, for the caller to report
// (mumps_failure_info gives MUMPS's own codes); every other failure stops
// the run as above.
void MUMFAC(DMUMPS_STRUC_C& instance, bool* SINGULAR = nullptr);

// INFO(1) and INFO(2) of the last failure MUMFAC handed back.
struct MumpsFailure {
  int info1 = 0, info2 = 0;
};
MumpsFailure mumps_failure_info();
void MUMSOL(double* X);
void MUMKIL();

// The factors of a matrix that stays the same over many solves (the
// pressure system of the explicit-implicit steps on a mesh at rest):
// mumps_keep_factors ends the iteration's use of the instance as MUMKIL
// does, with its console line, but keeps the instance with its factors,
// whatever its analysis; mumps_solve_kept then solves (JOB = 3) X in place
// with them, without console lines, until the next MUMINI or the end of the
// run lets them go. A solve with kept factors gives the very values a new
// factorisation of the same matrix would.
void mumps_keep_factors();
bool mumps_factors_kept();
void mumps_solve_kept(double* X);
// Number of factorisations (JOB = 2) the bridge has run in this process.
std::int64_t mumps_factorisation_count();

// True between MUMINI and MUMKIL (or a failure's tear-down).
bool mumps_instance_live();

// True while the instance is set up: in use, or kept by MUMKIL with its
// analysis for the next iteration.
bool mumps_instance_kept();

// Number of analyses (JOB = 1) the bridge has run in this process.
std::int64_t mumps_analysis_count();

// --- the processes that run the solver ---------------------------------------
//
// `golt` runs in one process on the sequential MUMPS. `golt-mpi` (the same
// program with the parallel bridge) runs under mpirun: rank 0, the host,
// runs the whole program; every other rank only serves MUMPS's analysis,
// factorisation and solution. main calls these three for either build:
// solver_processes_start first (MPI_Init in golt-mpi; nothing in golt) gives
// the rank; a rank other than 0 returns serve_solver() (it ends when the
// host says so); the host returns solver_processes_end(status of the run),
// which terminates the instance on every rank, tells the workers to end and
// finalises MPI.
int solver_processes_start(int& argc, char**& argv);
int serve_solver();
int solver_processes_end(int status);
// Number of processes the solver runs on (1 in golt).
int solver_process_count();
// golt-mpi's host: tells the workers that a Krylov solve follows
// (krylov_bridge.cpp holds the rest of its exchange).
void send_krylov_order();
// golt-mpi's host: tells the workers that an element loop's call follows,
// shared between the processes (driver/distributed_assembly.hpp); each
// worker runs SERVER, set once by the program, when it gets the order.
void send_assembly_order();
void set_assembly_server(void (*server)());

// One process's share of the last factorisation: real entries of its
// factors (INFO(9)), MB of MUMPS's data it estimated after the analysis
// (INFO(15)) and allocated in the factorisation (INFO(16)).
struct MumpsShare {
  double factor_entries = 0;
  int estimated_mb = 0;
  int allocated_mb = 0;
};
// Every process's share, by rank (collective in golt-mpi: the host only
// calls it, between calls of the bridge).
std::vector<MumpsShare> mumps_process_shares();
// The distinct positions of the matrix whose entries every process's
// MUMPS instance took (mumps_take_own_entries), where the processes'
// shares may hold entries of the same position; -1 on one process or where
// the host's arrays held the matrix (collective in golt-mpi: the host only
// calls it, after the factorisation, between calls of the bridge).
std::int64_t mumps_distinct_positions();

// End of a run: tears down the instance (kept between iterations, or left
// over by an interrupted one) and releases the storage the bridge and the
// Sparse Assembler keep between iterations (the store must not be in use).
void release_sparse_path_memory();

}  // namespace golt
