// Exports of the assembled unsymmetric skyline pair (AU upper by columns, AL
// lower by rows, MAXA the diagonal addresses; solvers/skyline_profile.hpp),
// and a check of a solution against a coordinate file. No routine of a run
// calls them.
//
//   MUMSKY  "GOLT_MUMPS.OUT" (unit 107) in the working directory, a byte
//           stream of little-endian 32-bit integers and 64-bit reals:
//           N; NNZ; NNZ triples (row, column, value); B(1..N). Row by row,
//           each row by increasing column: the stored entries of AL left of
//           the diagonal, then the diagonal and the stored entries of AU
//           right of it. Only entries of magnitude above 1.0E-20 are written,
//           and (1,1) always.
//   MUMCHK  reads "FULLMATR.BIN" (unit 107: N; NNZ; NNZ triples, the layout
//           above without B) and overwrites B with the residual A X - B,
//           written also to "comparison.txt" (unit 78), (I5,1PD20.12) per
//           equation. A file whose N is not the caller's, an index outside
//           1..N or a short file stops the run with a message naming it.
//   HBWRIT  "HB.TXT" (unit 81) in the Harwell-Boeing exchange format, the
//           matrix stored by columns (entries of magnitude above 1.0E-12)
//           with B as one right-hand side; its pointers, row indices and
//           values go first through the scratch files "POINT.TXT" (79),
//           "COL.TXT" (78) and "VALUES.TXT" (80), one value a line, which stay
//           on disk. Pointers are written (16I5) and row indices (20I4) as
//           long as every value leaves a blank before it in such a field;
//           larger values get fields one wider than their digits, as many to
//           a line of 80 columns as fit, and the header names those formats.
#pragma once
#include <cstdint>

namespace golt {

inline constexpr int EXPORT_UNIT = 107;

void MUMSKY(const double* AU, const double* AL, const std::int32_t* MAXA, std::int32_t N, const double* B);
void MUMCHK(const double* X, std::int32_t N, double* B);
void HBWRIT(const double* AU, const double* AL, const double* B, const std::int32_t* MAXA, std::int32_t N);

}  // namespace golt
