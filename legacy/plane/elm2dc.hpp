// The plane element routines that keep their data in the element record
// ELM2DC (elements/plane/casson.hpp): the element tangent matrix EL2DC1 (and
// EL2DC3, the same routine under a second name), the row-by-row assembly
// EL2DC2 into a coordinate list, and its table utilities ZERTAB, SUMTAB,
// BIGPEN and PRSKYL.
//
// The element is the 4- or 9-node quadrilateral (NNOD2D) of the flow and heat
// problem with the layout u(N), v(N), p(4), T(N) (3N + 4 positions). The
// equation table of the family is ID(6, NP), of which rows 1..4 are the
// equations of u, v, p and T of a node (0 for none); the prescribed-value
// records NZAD(3, NZAD2C) name node, degree of freedom (1 u, 2 v, 3 p, 4 T)
// and time function. The caller fills the record's input fields (NDEL2C,
// NTAB2C, RO2C, CP2C, AK2C, PEN2C, BET2C, GX2C, GY2C, ISTD2C, NZAD2C, NNOD2D,
// NEQ2DC, AMIEL, INDAMC, IOUT2D); the routines fill the rest.
//
// The tangent of one element, with the blocks integrated on NG x NG points
// (NG = 2 for N = 4, 3 for N = 9) and the penalty terms on the rule one order
// lower (mu = AMIEL, which CASSON sets at every point when INDAMC = 1):
//
//   S(u,u) = C + Kmu + Nuu [+ M/DT]     S(u,v) = Nuv     S(u,T) = BET2C GX2C M
//   S(v,v) = C + Kmu' + Nvv [+ M/DT]    S(v,u) = Nvu     S(v,T) = BET2C GY2C M
//   S(T,T) = KT + c C [+ c M/DT]        S(T,u) = KTu     S(T,v) = KTv
//   S(u,p) = S(p,u)^T = G1, S(v,p) = S(p,v)^T = G2 (only when PEN2C < 1)
//
// [time terms when ISTD2C = 0]. The streamline-upwinding and axisymmetric
// flags handed to the kernel are 0: the element is plain Galerkin and plane.
#pragma once
#include <cstdint>

namespace golt {

// The arrays of the element computation: UCUR and UVIS the solution in
// equation order (gathered into UEL2C and into the viscosity copy CASSON
// reads), NEL(N + 1, NET), ID(6, NP), NZAD(3, NZAD2C), ZADVR(NZAD2C),
// CORD(3, NP), TABF and ITFMAX the time functions, DT the time step and TIME
// the current time (TIMFUN raises a value below 1e-20 in place).
struct Elm2dcArrays {
  const double* UCUR = nullptr;
  const std::int32_t* NEL = nullptr;
  const std::int32_t* ID = nullptr;
  std::int32_t NP = 0;  // the nodes of ID (the prescribed records' range)
  const std::int32_t* NZAD = nullptr;
  const double* ZADVR = nullptr;
  const double* CORD = nullptr;
  const double* UVIS = nullptr;
  const double* TABF = nullptr;
  const std::int32_t* ITFMAX = nullptr;
  double DT = 1.0;
  double TIME = 0.0;
};

// Element matrix S(NDEL2C, NDEL2C) of element IEL. A prescribed value
// overwrites the gathered one in UEL2C (its time function at TIME times the
// amplitude; a TIME outside the function's table keeps the gathered value).
// Stops the run when NNOD2D is not 4 or 9, NDEL2C is below 3N + 4, DT = 0
// with ISTD2C = 0 (the time terms divide by it) or a record names a time
// function outside 1..NTAB2C.
void EL2DC1(Elm2dcArrays& a, double* S, std::int32_t IEL);
void EL2DC3(Elm2dcArrays& a, double* S, std::int32_t IEL);

// The coordinate list of EL2DC2: entry k (0-based) is AVAL[k] at (IJPOS[2k],
// IJPOS[2k + 1]); ROOM entries fit.
struct CoordinateList {
  double* AVAL = nullptr;
  std::int32_t* IJPOS = nullptr;
  std::int64_t ROOM = 0;
  std::int32_t NNZ2C = 0;
  std::int32_t* IDIAG2 = nullptr;  // NEQ2DC: position (1-based) of each row's diagonal
};

// Row by row, r = 1..NEQ2DC: the elements of IROWEL(9, NEQ2DC) column r each
// recompute their matrix into S (work, NDEL2C^2) and add their rows of
// equation r into AROW (work, NEQ2DC); a prescribed equation's diagonal
// becomes 1e35 (BIGPEN); the entries above 1e-12 in magnitude are appended
// in ascending column order. IEL ends at the last element processed. A list
// without room for the next entry stops the run.
void EL2DC2(const std::int32_t* IROWEL, double* S, double* AROW, Elm2dcArrays& a, std::int32_t& IEL,
            CoordinateList& list);

// IROWEL(9, NEQ): for every equation r = ID(k, node), k = 1..4, the number
// of element incidences and the elements, in node order and then element
// order. A row that would take a ninth incidence stops the run.
void ZERTAB(std::int32_t* IROWEL, std::int32_t NEQ, const std::int32_t* NEL, const std::int32_t* ID,
            std::int32_t NDIM, std::int32_t NP, std::int32_t NET);

// NSUM = NFAC times the incidences of IROWEL's NEQ rows (0 when NEQ < 1).
void SUMTAB(const std::int32_t* IROWEL, std::int32_t& NSUM, std::int32_t NEQ, std::int32_t NFAC);

// X(IEQ) = 1e35 when one of the NZAD2C records names equation IEQ. A record
// whose node is outside 1..NP or whose degree of freedom is outside 1..4
// stops the run (it would read outside ID).
void BIGPEN(std::int32_t IEQ, double* X, const std::int32_t* NZAD, const std::int32_t* ID, std::int32_t NP);

// Prints row by row on IOUT2D the entries of the unsymmetric skyline pair of
// NEQ2DC equations above 1e-12 in magnitude: "i j value", lower part first.
void PRSKYL(const double* AU, const double* AL, const std::int32_t* MAXA);

}  // namespace golt
