// SOLDRV: moves the region beside the solid (the elements of kind 1) as a
// linear elastic body whose boundary positions are prescribed; a library
// routine nothing in golt calls. SOLSL2 is its penalty, solve and update
// steps as a routine of their own.
//
// SOLDRV
//   1. marks in word 11 of NODREC(11, NP) the nodes of kind-1 elements (1;
//      every other node 0);
//   2. numbers their components from the codes in words 1-3 (0 free, other
//      values fixed); a node whose three codes multiply to 1 ((1, 1, 1):
//      a prescribed position) keeps all three free, to be driven by the
//      penalty; nodes outside the region get no equation;
//   3. builds the skyline profile (SOLGAT) and carves AU and R through
//      MEMORY (they stay carved: LMAX advances);
//   4. assembles the region: SOLHEX (8-node hexahedra, ELAS6(1.0E8, 0.49))
//      or SOLTLP (4- or 5-node tetrahedra, E = 1.0E6, NU = 0.49);
//   5. (SOLSL2) drives each component of a node with codes (1, 1, 1) to its
//      target: R(e) = 1.0E35 (CNEW - CORD) and diagonal 1.0E35 (the skyline
//      diagonal replaced, or sparse_set on the sparse path); solves
//      (solid_solve.hpp); and returns CNEW = CORD + increment and
//      VMSH = increment / DT for every component with an equation.
// Components without an equation leave CNEW and VMSH as they were. There is
// no load, no iteration and no print; no file is read or written.
//
// What a caller fills: NEL(NDIM + 1, NET) with the kinds, NODREC words 1-3,
// CORD, the targets of the prescribed nodes in CNEW, IDSOL (3, NP), MAXA and
// MHT with room for 3 NP + 1, VMSH (3, NP), DT, NNOD, NDOF = 3,
// SPRSOL.INDSPA, an open listing unit, LMAX and NTOT.
//
// Refusals (message, status EXIT_INPUT) before any work: DT = 0; NDOF != 3 or a node
// count without a loop (NNOD other than 4, 5 or 8; 9-node hexahedra are
// refused by name); an element row with NNOD above NDIM or a node number
// outside 1..NP. With no equation SOLDRV returns after the numbering, CNEW,
// VMSH and LMAX unchanged.
#pragma once
#include <cstdint>

namespace golt {

struct SOLDRVArgs {
  std::int32_t* A = nullptr;          // 1  work array, word 1 at A[0]; null: the program's
  const void* SOLAUX = nullptr;       // 2  handed on to SOLTLP, not read
  std::int32_t* NODREC = nullptr;     // 3  (11, NP): words 1-3 read, word 11 written
  std::int32_t* IDSOL = nullptr;      // 4  (3, NP) equation numbers, out
  const double* CORD = nullptr;       // 5  (3, NP) current coordinates
  double* CNEW = nullptr;             // 6  (3, NP) in: targets; out: new coordinates
  const std::int32_t* NEL = nullptr;  // 8  (NDIM + 1, NET) with the kind last
  std::int32_t* MAXA = nullptr;       // 9  (NEQ + 1) out
  std::int32_t NP = 0;                // 10
  std::int32_t NET = 0;               // 11
  std::int32_t NNOD = 0;              // 12
  std::int32_t* MHT = nullptr;        // 13 (NEQ + 1) work
  const void* ARG14 = nullptr;        // 14 handed on to SOLTLP as its FSOL, not read
  std::int32_t NDOF = 0;              // 15 the loops run only for 3
  std::int32_t LMAX = 0;              // 16 next free word of A; advanced by AU and R
  std::int64_t NTOT = 0;              // 17 limit of A
  double* VMSH = nullptr;             // 20 (3, NP) velocities, out
  double DT = 0.0;                    // 21 time step
  std::int32_t NDIM = 0;              // 22 node slots of an element row
  std::int32_t IIZLAZ = 0;            // 23 listing unit
};

void SOLDRV(SOLDRVArgs& a);

// The arguments of SOLSL2 that it reads.
struct SOLSL2Args {
  const std::int32_t* NODREC = nullptr;  // 2  words 1-3 and 11
  const std::int32_t* IDSOL = nullptr;   // 3
  const double* CORD = nullptr;          // 4
  double* CNEW = nullptr;                // 5
  const std::int32_t* MAXA = nullptr;    // 8
  double* AU = nullptr;                  // 9  assembled skyline (skyline path)
  double* R = nullptr;                   // 10 right-hand side
  std::int32_t NP = 0;                   // 11
  std::int32_t NEQ = 0;                  // 15
  std::int32_t NWK = 0;                  // 16
  double* VMSH = nullptr;                // 19
  double DT = 0.0;                       // 20
};

void SOLSL2(const SOLSL2Args& a);

}  // namespace golt
