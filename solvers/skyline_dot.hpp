// The inner sum of the skyline solvers: a dot product of two contiguous runs
// (a stretch of a column or row of the profile, or of the solution vector).
// Eight partial sums break the dependency chain of the additions, which is
// what bounds a single running sum; the runs are as long as the column
// heights, so this is where the factorisation spends its time.
#pragma once
#include <cstdint>

namespace golt::skyline {

inline double dot(const double* __restrict a, const double* __restrict b, std::int64_t n) {
  double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0, s4 = 0.0, s5 = 0.0, s6 = 0.0, s7 = 0.0;
  std::int64_t i = 0;
  for (; i + 8 <= n; i += 8) {
    s0 += a[i] * b[i];
    s1 += a[i + 1] * b[i + 1];
    s2 += a[i + 2] * b[i + 2];
    s3 += a[i + 3] * b[i + 3];
    s4 += a[i + 4] * b[i + 4];
    s5 += a[i + 5] * b[i + 5];
    s6 += a[i + 6] * b[i + 6];
    s7 += a[i + 7] * b[i + 7];
  }
  for (; i < n; ++i) s0 += a[i] * b[i];
  return ((s0 + s1) + (s2 + s3)) + ((s4 + s5) + (s6 + s7));
}

}  // namespace golt::skyline
