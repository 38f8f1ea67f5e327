// The element loops of the heart-muscle material, run by SOLTET
// (solid/model/soltet.hpp) once per Newton iteration with MODSOL = 16:
// MUSLP for 4-node tetrahedra (the 4-point rule, INTGKM at each point) and
// SOLLPH for 8-node hexahedra (2 x 2 x 2 Gauss points, HOLZGP). One loop
// body serves both.
//
// For every element of kind 2 (the last word of its row of NDIM + 1 words):
//   lm2(3(k-1)+i) = IDS2(i, N); XCUR(k, i) = CORD(i, N) + TRSOL(i, N);
//   XREF(k, i) = CORD(i, N); UEL = TRSOL, UELP = VLSOL of its nodes;
//   FIBN(k, c) = FIBND(N + (c-1) NP ISOLKS), SHEN(k, c) = SHEND(N + (c-1) NP)
//   (component-major: with ISOLKS = 1 both are (NP, 3)); LEVPT(1..3, k) =
//   LEVND(1..3, N), LEVSH(k) = SHLND(N); NODHIS of point IPT = the
//   element's IPT-th node;
//   skef and FE from the points; skef *= DTSOL (the unknowns are velocities,
//   translations X0 + DTSOL v); SOLLPH with IPENALTYH > 0 then adds the
//   unscaled element penalty 8 DET PENALTYFAH CDER CDER^T at the centre
//   (FE -= its product with UELP);
//   assembly by INDSPA (SPRSOL): 1 the Sparse Assembler (started afresh by
//   the loop, sparse_init(0)) and ADDRHS; otherwise ADDSTS of the packed
//   upper triangle into AU, which the loop clears first (NWK terms). Both
//   paths receive the same scaled matrix.
// MUSLP with MODSOL = 1 is the elastic tetrahedron of property table P
// (E = P(1, 2), NU = P(1, 3), ELAS6) on the same scaled assembly.
//
// Refusals before any work (status EXIT_INPUT, naming the loop): MUSLP with
// NNOD != 4, SOLLPH with NNOD != 8; SOLLPH with MODSOL != 16 (it has no
// elastic matrix), MUSLP with MODSOL other than 1 or 16; MODSOL = 16 with
// IFIBIN != 2 (no directions gathered), ISOLKS < 1, a missing nodal array,
// or no material (check_muscle_material); NNOD above NDIM; DTSOL = 0 or
// not finite ("... DTSOL = ... SCALES THE ELEMENT MATRICES ...": no
// stiffness would be left). A zero fibre or
// sheet direction, or a determinant that is not positive, stops the run
// naming the element. TIME is read only; the points' TACT is the loop's own.
// Element arrays are static: no allocation per element or point.
#pragma once
#include <cstdint>

namespace golt {

// The 40 arguments of MUSLP and SOLLPH, by name (unread positions kept for
// the order of the list).
struct MuscleLoopArgs {
  std::int32_t* A = nullptr;              // 1  work array; null: the program's
  const void* SOLAUX = nullptr;           // 2  not read
  const std::int32_t* NODREC = nullptr;   // 3  not read
  const std::int32_t* IDS2 = nullptr;     // 4  (3, NP) equation numbers
  const double* CORD = nullptr;           // 5  (3, NP) reference coordinates
  const double* USOL = nullptr;           // 6  not read
  const std::int32_t* NEL = nullptr;      // 7  (NDIM + 1, NET), kind last
  const std::int32_t* MAXA = nullptr;     // 8  skyline diagonal addresses
  double* AU = nullptr;                   // 9  symmetric skyline store (NWK)
  double* RG = nullptr;                   // 10 right-hand side (the caller clears it)
  const double* FSOL = nullptr;           // 11 not read
  const double* P = nullptr;              // 12 property table P(MODLD, *) (MODSOL = 1)
  const double* TRSOL = nullptr;          // 13 (3, NP) translations
  const double* VLSOL = nullptr;          // 14 (3, NP) velocities
  const double* X0SOL = nullptr;          // 15 not read
  const double* SOLNA = nullptr;          // 16 not read
  const double* FIBND = nullptr;          // 17 fibre components (NP ISOLKS, 3)
  const double* SHEND = nullptr;          // 18 sheet components (NP, 3)
  const std::int32_t* LEVND = nullptr;    // 19 (3, NP) stretch levels
  const std::int32_t* SHLND = nullptr;    // 20 (NP) shear levels
  std::int32_t MODSOL = 0;                // 21
  std::int32_t MODN1 = 0;                 // 22 not read
  std::int32_t MODLD = 0;                 // 23 leading dimension of P
  std::int32_t ISOLKS = 0;                // 24
  std::int32_t NP = 0;                    // 25
  std::int32_t NET = 0;                   // 26
  std::int32_t NNOD = 0;                  // 27
  const std::int32_t* MHT = nullptr;      // 28 not read
  std::int32_t NEQSOL = 0;                // 29 not read
  std::int32_t NWK = 0;                   // 30 terms of AU (cleared on the skyline path)
  std::int32_t NDOF = 0;                  // 31 not read
  const void* SOLAX2 = nullptr;           // 32 not read
  std::int32_t NDIM = 0;                  // 33 node slots of a row
  std::int32_t IIZLAZ = 56;               // 34 listing unit
  std::int32_t KKORAK = 0;                // 35 not read
  double TOLSOL = 0.0;                    // 36 not read
  std::int32_t MAXIT = 0;                 // 37 not read
  double TIME = 0.0;                      // 38 time of the step (not written)
  double DTSOL = 0.0;                     // 39 matrix factor
  std::int32_t IFIBIN = 0;                // 40 2: nodal directions given
};

void MUSLP(const MuscleLoopArgs& a);
void SOLLPH(const MuscleLoopArgs& a);

// Node-count refusals of the two loops (for SOLTET's row table).
void check_muslp_nodes(const char* who, std::int32_t NNOD);
void check_sollph_nodes(const char* who, std::int32_t NNOD);

}  // namespace golt
