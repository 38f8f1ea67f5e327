// MINV: Gauss-Jordan inversion with complete pivoting.
//
// Interchanges swap with a change of sign on one side, so the product of the
// pivots is the determinant without a separate sign count. The search takes a
// strictly larger magnitude only, column by column, so ties keep the element
// met first (A(K,K) first of all). Used for the 3x3 and 4x4 Jacobians of the
// element kernels at every integration point: no allocation, no output unless
// debugging.
#include "base/matrix_inverse.hpp"

#include <cmath>

#include "base/common_records.hpp"

namespace golt {

void MINV(double* A, std::int32_t N, double& D, std::int32_t* L, std::int32_t* M) {
  if (DEBUGF.IDEBUG > 0) debug_name("MINV");
  D = 1.0;
  if (N < 1) return;
  const std::int64_t n = N;
  auto a = [A, n](std::int64_t i, std::int64_t j) -> double& { return A[(j - 1) * n + (i - 1)]; };

  for (std::int64_t k = 1; k <= n; ++k) {
    L[k - 1] = static_cast<std::int32_t>(k);
    M[k - 1] = static_cast<std::int32_t>(k);
    double big = a(k, k);
    for (std::int64_t j = k; j <= n; ++j) {
      for (std::int64_t i = k; i <= n; ++i) {
        if (std::fabs(big) - std::fabs(a(i, j)) < 0.0) {
          big = a(i, j);
          L[k - 1] = static_cast<std::int32_t>(i);
          M[k - 1] = static_cast<std::int32_t>(j);
        }
      }
    }
    const std::int64_t lk = L[k - 1];
    if (lk > k) {
      for (std::int64_t c = 1; c <= n; ++c) {
        const double t = a(k, c);
        a(k, c) = a(lk, c);
        a(lk, c) = -t;
      }
    }
    const std::int64_t mk = M[k - 1];
    if (mk > k) {
      for (std::int64_t r = 1; r <= n; ++r) {
        const double t = a(r, k);
        a(r, k) = a(r, mk);
        a(r, mk) = -t;
      }
    }
    if (big == 0.0) {
      D = 0.0;
      return;
    }
    for (std::int64_t i = 1; i <= n; ++i)
      if (i != k) a(i, k) = a(i, k) / (-big);
    for (std::int64_t i = 1; i <= n; ++i) {
      if (i == k) continue;
      const double h = a(i, k);
      for (std::int64_t j = 1; j <= n; ++j)
        if (j != k) a(i, j) = h * a(k, j) + a(i, j);
    }
    for (std::int64_t j = 1; j <= n; ++j)
      if (j != k) a(k, j) = a(k, j) / big;
    D = D * big;
    a(k, k) = 1.0 / big;
  }

  for (std::int64_t k = n - 1; k >= 1; --k) {
    const std::int64_t i = L[k - 1];
    if (i > k) {
      for (std::int64_t r = 1; r <= n; ++r) {
        const double t = a(r, k);
        a(r, k) = -a(r, i);
        a(r, i) = t;
      }
    }
    const std::int64_t j = M[k - 1];
    if (j > k) {
      for (std::int64_t c = 1; c <= n; ++c) {
        const double t = a(k, c);
        a(k, c) = -a(j, c);
        a(j, c) = t;
      }
    }
  }
}

}  // namespace golt
