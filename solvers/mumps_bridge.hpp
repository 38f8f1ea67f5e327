// The MUMPS bridge: one sequential MUMPS instance driven through its whole
// life within one iteration of the sparse path.
//
//   MUMINI(N, NZ)  sets the instance up (JOB = -1, unsymmetric, host works)
//                  and allocates IRN, JCN, A (NZ) and RHS (N)
//   MUMRDM(NZ)     loads the NZ records of "sparse.bin" (unit 987, byte
//                  stream) into IRN, JCN, A in the file's order
//   MUMFAC(MUMPAR) analyses (JOB = 1) and factorises (JOB = 2); a MUMPS
//                  error or warning stops the run
//   MUMSOL(X)      solves (JOB = 3) with X as the dense right-hand side; X
//                  is overwritten with the solution; a failure stops the run
//   MUMKIL()       terminates the instance (JOB = -2); the instance lets go
//                  of the arrays
//
// The arrays' storage is kept from one iteration to the next and given back
// by release_sparse_path_memory() at the end of a run. MUMPS orders with
// PORD (ICNTL(7) = 4) and the process runs on one thread.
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
void MUMFAC(DMUMPS_STRUC_C& instance);
void MUMSOL(double* X);
void MUMKIL();

// True between MUMINI and MUMKIL (or a failure's tear-down).
bool mumps_instance_live();

// End of a run: tears down an instance left over by an interrupted
// iteration and releases the storage the bridge and the Sparse Assembler
// keep between iterations (the store must not be in use).
void release_sparse_path_memory();

}  // namespace golt
