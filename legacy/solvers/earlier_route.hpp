// The earlier solver route: the element problem handed over element by
// element through two scratch units and solved in one go.
//
//   MUMELT  element structure to unit IUSPA1 (987), rewound first; one
//           unformatted record per value: N; NELT; the total number of element
//           variables NVAR = sum nvar(E); NVAL = sum nvar(E)^2; ELTPTR(E) for
//           E = 1..NELT; ELTPTR(NELT+1); then every non-zero LM entry of every
//           element, element by element in LM order
//   MUMELM  the element matrix of element IEL to unit IUSPA2 (988): SKE(i,j),
//           column j outer, row i inner, over the rows and columns with an
//           equation, in records of at most 2^26 values; the rest (possibly
//           none) as a last record
//   MUMVEC  the right-hand side X(1..N) to IUSPA2 as one record
//   MUMEXT  solves the problem of the two units and returns the solution in X
//
// The element equation list: LM((d-1) NNOD + k) = ID(d, NEL(k,E)), d = 1..NDOF,
// k = 1..NNOD, with ID(6,NP) and element rows of NNOD + 1 words; 0 (or an
// empty node slot) means no equation. An element may list one equation more
// than once (collapsed cells).
//
// MUMEXT runs no outside program: it reads both units back, sums the element
// matrices into assembled coordinate form (repeated equations of an element
// add up), and solves in this process through the MUMPS bridge
// (solvers/mumps_bridge.hpp) with the right-hand side of IUSPA2, loading the
// bridge's arrays directly: "sparse.bin", which the live path carries on unit
// 987 too, is neither written nor read. It then writes "RESENJE.OUT" (X(1..N),
// little-endian 64-bit reals, no framing) as the converter of the earlier
// route did, and reads X back from it on unit 57. A scratch file that does
// not hold a consistent problem of N equations stops the run with a message
// naming the unit.
//
// MUMELT, MUMELM and MUMVEC write nothing when INDSPA = 0 (record SPRSOL).
#pragma once
#include <cstdint>

namespace golt {

inline constexpr std::int64_t MUMELM_RECORD_VALUES = std::int64_t{1} << 26;
inline constexpr int RESENJE_UNIT = 57;

void MUMELT(const std::int32_t* NEL, const std::int32_t* ID, std::int32_t N, std::int32_t NELT,
            std::int32_t NNOD, std::int32_t NDOF);
void MUMELM(const double* SKE, const std::int32_t* NEL, const std::int32_t* ID, std::int32_t LD,
            std::int32_t IEL, std::int32_t NNOD, std::int32_t NDOF);
void MUMVEC(const double* X, std::int32_t N);
void MUMEXT(double* X, std::int32_t N);

}  // namespace golt
