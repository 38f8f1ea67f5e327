// Test helpers: build a profile for an element set and expand either skyline
// layout back to a dense column-major matrix, so that assembly and
// factorisation can be compared with plain dense arithmetic.
#pragma once
#include <cmath>
#include <cstdint>
#include <vector>

#include "bench/mesh_fixtures.hpp"
#include "solvers/skyline_profile.hpp"

namespace golt::test {

struct Profile {
  std::vector<std::int32_t> maxa, mht;
  std::int32_t nwk = -1;
};

inline Profile unsymmetric_profile(fixtures::ElementSet& s) {
  Profile p;
  p.maxa.assign(s.neq + 1, -7);
  p.mht.assign(s.neq + 1, -7);
  MAXATE(p.maxa.data(), p.mht.data(), s.id.data(), s.nel.data(), s.ne, s.nnod, s.neq, p.nwk, 6,
         s.ldnel, 56);
  return p;
}

inline Profile symmetric_profile(fixtures::ElementSet& s) {
  Profile p;
  p.maxa.assign(s.neq + 1, -7);
  p.mht.assign(s.neq + 1, -7);
  MAXATS(p.maxa.data(), p.mht.data(), s.id.data(), s.nel.data(), s.ne, s.nnod, s.neq, p.nwk, 6);
  return p;
}

// Unsymmetric pair: (i,k) = AU(MAXA(k)-k+i), (k,i) = AL(MAXA(k)-k+i), i <= k.
inline std::vector<double> dense_of_pair(const std::vector<double>& AU, const std::vector<double>& AL,
                                         const std::vector<std::int32_t>& MAXA, std::int32_t n) {
  std::vector<double> A(static_cast<std::size_t>(n) * n, 0.0);
  for (std::int32_t k = 1; k <= n; ++k) {
    const std::int32_t prev = k > 1 ? MAXA[k - 2] : 0;
    const std::int32_t h = MAXA[k - 1] - prev - 1;
    for (std::int32_t i = k - h; i <= k; ++i) {
      const std::int32_t a = MAXA[k - 1] - k + i;
      A[(i - 1) + static_cast<std::size_t>(k - 1) * n] = AU[a - 1];
      if (i < k) A[(k - 1) + static_cast<std::size_t>(i - 1) * n] = AL[a - 1];
    }
  }
  return A;
}

// Symmetric skyline: (i,k) = (k,i) = AU(MAXA(k)+k-i), i <= k.
inline std::vector<double> dense_of_symmetric(const std::vector<double>& AU,
                                              const std::vector<std::int32_t>& MAXA, std::int32_t n) {
  std::vector<double> A(static_cast<std::size_t>(n) * n, 0.0);
  for (std::int32_t k = 1; k <= n; ++k) {
    const std::int32_t h = MAXA[k] - MAXA[k - 1] - 1;
    for (std::int32_t i = k - h; i <= k; ++i) {
      const double v = AU[MAXA[k - 1] + k - i - 1];
      A[(i - 1) + static_cast<std::size_t>(k - 1) * n] = v;
      A[(k - 1) + static_cast<std::size_t>(i - 1) * n] = v;
    }
  }
  return A;
}

inline double max_abs_diff(const std::vector<double>& a, const std::vector<double>& b) {
  double m = a.size() == b.size() ? 0.0 : INFINITY;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) m = std::fmax(m, std::fabs(a[i] - b[i]));
  return m;
}

// ||A x - b|| / ||b|| with A dense column-major n x n.
inline double relative_residual(const std::vector<double>& A, const std::vector<double>& x,
                                const std::vector<double>& b) {
  const std::size_t n = b.size();
  double rr = 0.0, bb = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    double s = -b[i];
    for (std::size_t j = 0; j < n; ++j) s += A[i + j * n] * x[j];
    rr += s * s;
    bb += b[i] * b[i];
  }
  return std::sqrt(rr) / std::sqrt(bb);
}

}  // namespace golt::test
