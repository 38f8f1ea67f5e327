// The global system of the solid drivers and its one solve, shared by
// SOLTET, SOLSLV (soltet.hpp), SOLDRV and SOLSL2 (soldrv.hpp).
//
// The path is the solid route of the linear system (solvers/linear_system.hpp,
// from INDSPA of record SPRSOL):
//   INDSPA = 1  the entries the element loop put into the Sparse Assembler go
//               straight into the MUMPS instance's arrays (MUMINI with their
//               count, sparse_extract into IRN, JCN, A; no file), then
//               MUMFAC, MUMSOL on R, MUMKIL and sparse_kill;
//   otherwise   SACTCL factorises AU (L D L^T) and solves with R.
// R then holds the solution. Before either, every equation whose assembled
// diagonal is exactly zero has no stiffness: no element reaches it (a free
// node of the region the loop did not assemble, a node in no element) or
// the elements that do give it none (a muscle whose curves start slack).
// Without a load (a zero right-hand side) it gets a unit diagonal, so that
// its increment is zero instead of a reported pivot or a singular matrix.
// With a load it would drop the load: the run stops (EXIT_FATAL) with
// "SOLID SOLVE: n EQUATION(S) WITH NO STIFFNESS (ZERO DIAGONAL) CARRY A
// LOAD: e1, e2, ... - THE LOAD WOULD BE DROPPED - STOP" (the first ten by
// number), on the sparse path after releasing the Sparse Assembler.
#pragma once
#include <cstdint>

namespace golt {

struct SolidSystem {
  double* AU = nullptr;                // symmetric skyline (NWK); null on the sparse path
  double* R = nullptr;                 // right-hand side and solution (NEQ)
  const std::int32_t* MAXA = nullptr;  // diagonal addresses (NEQ + 1)
  std::int32_t NEQ = 0;
  std::int32_t NWK = 0;
};

// Does nothing when NEQ < 1.
void solid_solve(const SolidSystem& s);

// The work array of a solid driver: A, or the program's own when A is null.
std::int32_t* solid_work_array(std::int32_t* A);
// Carves N 64-bit reals from A through MEMORY (2 N words of one word each,
// the solid drivers' call), advancing LMAX; stops the run past NTOT.
double* carve_reals(std::int32_t* A, std::int32_t& LMAX, std::int64_t N, std::int64_t NTOT,
                    std::int32_t IUNIT);

}  // namespace golt
