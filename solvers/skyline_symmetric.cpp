// Symmetric skyline solver SACTCL (see the header for the method).
//
// Column N, 1-based: KN = MAXA(N) its diagonal, KL = KN + 1, KU = MAXA(N+1)-1,
// KH = KU - KL; the entry of row N - m sits at AU(KN + m). Reducing entry
// (K, N) needs the dot product of column K above its diagonal with the part
// of column N above row K: both are contiguous runs read upwards from their
// diagonals, which is the inner loop of the factorisation.
#include "solvers/skyline_symmetric.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/common_records.hpp"
#include "base/platform/format.hpp"
#include "base/platform/units.hpp"
#include "solvers/skyline_dot.hpp"

namespace golt {
namespace {

// A pivot counts as zero when it is at or below TINY_PIVOT times the largest
// magnitude of its column as assembled (relative, so that a deck solves the
// same in any consistent units); it is then replaced by that bound (by
// TINY_PIVOT itself in a column without entries), once, when the column is
// factorised, and the factorisation counts as singular.
constexpr double TINY_PIVOT = SYMMETRIC_TINY_PIVOT;
std::int64_t singular_count = 0;

void report_pivot(std::int64_t n, double pivot) {
  const char* line1;
  const char* line2;
  if (LANGUG.ISRPS == 1) {
    line1 = "MATRIX OF SYSTEM IS NOT POSITIVE DEFINITION";
    line2 = "PIVOT IS NOT POSITIVE FOR EQUATION NUM.";
  } else if (LANGUG.ISRPS == 0) {
    line1 = "MATRICA SISTEMA NIJE POZITIVNO DEFINITNA";
    line2 = "PIVOT NIJE POZITIVAN ZA JEDNACINU BR.";
  } else {
    return;
  }
  fio::write_fmt(fio::CONSOLE_OUT, "(//' ',A//' ',A,I4//' ','PIVOT=',D20.12)",
                 {line1, line2, static_cast<long long>(n), pivot});
}

void factorise(double* au, const std::int32_t* maxa, std::int64_t neq, std::int64_t negative_by_design) {
  bool singular = false;
  // A definite system reports each non-positive pivot as it meets it. A
  // system with `negative_by_design` negative pivots (a saddle point: as
  // many as its constraint equations, by its inertia) reports its zero
  // pivots at once and its negative ones only when there are more of them
  // than that, after the factorisation, from the pivots kept in place.
  std::int64_t negative = 0;
  for (std::int64_t n = 1; n <= neq; ++n) {
    const std::int64_t kn = maxa[n];
    const std::int64_t kl = kn + 1;
    const std::int64_t ku = maxa[n + 1] - 1;
    const std::int64_t kh = ku - kl;
    // Column N is still as assembled here.
    double scale = 0.0;
    for (std::int64_t p = kn; p <= ku; ++p) scale = std::max(scale, std::fabs(au[p]));
    if (kh > 0) {
      // Rows from the second-highest down to N - 1.
      std::int64_t k = n - kh;
      for (std::int64_t j = 1; j <= kh; ++j, ++k) {
        const std::int64_t klt = ku - j;  // position of entry (K, N)
        const std::int64_t ki = maxa[k];
        const std::int64_t nd = maxa[k + 1] - ki - 1;
        if (nd > 0) {
          const std::int64_t kk = j < nd ? j : nd;
          au[klt] -= skyline::dot(au + ki + 1, au + klt + 1, kk);
        }
      }
    }
    if (kh >= 0) {
      // L(N,K) = reduced (K,N) / d(K), and d(N) = a(N,N) - sum L(N,K) (K,N).
      double b = 0.0;
      std::int64_t k = n;
      for (std::int64_t kk = kl; kk <= ku; ++kk) {
        --k;
        const std::int64_t ki = maxa[k];
        const double c = au[kk] / au[ki];
        b += c * au[kk];
        au[kk] = c;
      }
      au[kn] -= b;
    }
    const double bound = scale > 0.0 ? TINY_PIVOT * scale : TINY_PIVOT;
    const bool zero = !(std::fabs(au[kn]) > bound);
    if (au[kn] <= 0.0) {
      if (negative_by_design == 0 || zero) report_pivot(n, au[kn]);
      else ++negative;
    }
    if (zero) {
      au[kn] = bound;
      singular = true;
    }
  }
  if (negative > negative_by_design)
    for (std::int64_t n = 1; n <= neq; ++n)
      if (au[maxa[n]] < 0.0) report_pivot(n, au[maxa[n]]);
  if (singular) ++singular_count;
}

void solve(const double* au, double* v, const std::int32_t* maxa, std::int64_t neq) {
  // Reduction: V(N) -= sum of L(N,K) V(K), K = N-1, N-2, ... up the column.
  for (std::int64_t n = 1; n <= neq; ++n) {
    const std::int64_t kl = maxa[n] + 1;
    const std::int64_t ku = maxa[n + 1] - 1;
    if (ku < kl) continue;
    double c = 0.0;
    std::int64_t k = n;
    for (std::int64_t kk = kl; kk <= ku; ++kk) c += au[kk] * v[--k];
    v[n] -= c;
  }
  // Division by the pivots (guarded in the factorisation).
  for (std::int64_t n = 1; n <= neq; ++n) v[n] /= au[maxa[n]];
  // Back-substitution, column by column from the last.
  if (neq <= 1) return;
  for (std::int64_t n = neq; n >= 2; --n) {
    const std::int64_t kl = maxa[n] + 1;
    const std::int64_t ku = maxa[n + 1] - 1;
    if (ku < kl) continue;
    const double vn = v[n];
    std::int64_t k = n;
    for (std::int64_t kk = kl; kk <= ku; ++kk) v[--k] -= au[kk] * vn;
  }
}

}  // namespace

std::int64_t symmetric_singular_factorisations() { return singular_count; }

void SACTCL(double* AU, double* V, const std::int32_t* MAXA, std::int32_t NEQF,
            std::int32_t /*NWK*/, std::int32_t KFAC, std::int64_t NNEG) {
  if (NEQF <= 0) return;
  if (KFAC < 2)
    factorise(AU - 1, MAXA - 1, NEQF, std::max<std::int64_t>(NNEG, 0));
  else
    solve(AU - 1, V - 1, MAXA - 1, NEQF);
}

}  // namespace golt
