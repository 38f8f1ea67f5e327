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
// non-zero status. The MPI stub of the sequential library is started once
// per process, on the first MUMINI.
#pragma once
#include <cstdint>

#include <dmumps_c.h>

namespace golt {

// The one MUMPS instance of the program. IRN, JCN, A and RHS point to
// arrays of the bridge between MUMINI and MUMKIL.
inline DMUMPS_STRUC_C MUMPAR{};

// Unit that carries "sparse.bin" while MUMRDM reads it.
inline constexpr int MUMPS_MATRIX_UNIT = 987;

void MUMINI(const std::int32_t& N, const std::int32_t& NZ);
void MUMRDM(const std::int32_t& NZ);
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

// End of a run: tears down the instance (kept between iterations, or left
// over by an interrupted one) and releases the storage the bridge and the
// Sparse Assembler keep between iterations (the store must not be in use).
void release_sparse_path_memory();

}  // namespace golt
