// Unsymmetric skyline solver UACTCL (see the header for the method).
//
// Notation, 1-based as in the layout: MAXA(0) = 0, the height of column N is
// h(N) = MAXA(N) - MAXA(N-1) - 1, its top row M(N) = N - h(N); U(I,N) is
// AU(MAXA(N) - N + I) and L(N,J) is AL(MAXA(N) - N + J).
#include "solvers/skyline_unsymmetric.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "base/common_records.hpp"
#include "base/platform/format.hpp"
#include "base/platform/units.hpp"
#include "solvers/skyline_dot.hpp"

namespace golt {
namespace {

// A pivot counts as zero when it is below TINY_PIVOT times the largest
// magnitude of its column of U and row of L as assembled: relative, so that
// a deck solves the same in any consistent units (the pressure pivots of the
// mixed form fall with the cube of the length), and exact zeros (an equation
// without terms) are caught at any scale. A zero pivot is stored as 0.0 and
// not divided by.
constexpr double TINY_PIVOT = UNSYMMETRIC_TINY_PIVOT;
constexpr int LISTING_UNIT = 56;
std::int64_t singular_count = 0;

// A singular system must not give its garbage solution silently: the
// pivots that are not divided by are counted and reported with the first
// equation that has one, on the console and the listing; the run goes on.
void report_skipped_pivots(std::int64_t count, std::int64_t first) {
  const char* line1;
  const char* line2;
  if (LANGUG.ISRPS == 1) {
    line1 = "MATRIX OF SYSTEM IS SINGULAR: PIVOTS OF MAGNITUDE 1.0E-20 OR LESS NOT DIVIDED BY =";
    line2 = "FIRST SUCH PIVOT FOR EQUATION NUM.";
  } else if (LANGUG.ISRPS == 0) {
    line1 = "MATRICA SISTEMA JE SINGULARNA: PIVOTI APSOLUTNE VREDNOSTI DO 1.0E-20 KOJIMA SE NE DELI =";
    line2 = "PRVI TAKAV PIVOT ZA JEDNACINU BR.";
  } else {
    return;
  }
  const std::string_view layout = "(//' ',A,I10//' ',A,I10)";
  const fio::Item items[] = {line1, static_cast<long long>(count), line2,
                             static_cast<long long>(first)};
  fio::write_fmt(fio::CONSOLE_OUT, layout, items);
  if (fio::is_open(LISTING_UNIT)) fio::write_fmt(LISTING_UNIT, layout, items);
}

void factorise(double* au, double* al, const std::int32_t* maxa, std::int64_t neq) {
  // au, al and maxa are 1-based here; maxa(0) is read through prev = 0.
  for (std::int64_t n = 1; n <= neq; ++n) al[maxa[n]] = 1.0;
  std::int64_t prev = 0;  // MAXA(N-1)
  std::int64_t skipped = 0, first = 0;
  for (std::int64_t n = 1; n <= neq; ++n) {
    const std::int64_t kn = maxa[n];
    const std::int64_t h = kn - prev - 1;
    // Column N of U and row N of L are still as assembled here.
    double scale = std::fabs(au[kn]);
    for (std::int64_t p = prev + 1; p < kn; ++p) scale = std::max({scale, std::fabs(au[p]), std::fabs(al[p])});
    if (h > 0) {
      const std::int64_t m = n - h;
      const std::int64_t base = kn - n;  // p(I) = base + I
      std::int64_t prev_i = m > 1 ? maxa[m - 1] : 0;
      for (std::int64_t i = m; i < n; ++i) {
        const std::int64_t ki = maxa[i];
        const std::int64_t hi = ki - prev_i - 1;
        prev_i = ki;
        const std::int64_t p = base + i;
        const std::int64_t ov = i - m;
        const std::int64_t k = ov < hi ? ov : hi;
        if (k > 0) {
          // U(I,N) -= sum_t U(I-t,N) L(I,I-t);  L(N,I) -= sum_t L(N,I-t) U(I-t,I)
          au[p] -= skyline::dot(au + p - k, al + ki - k, k);
          al[p] -= skyline::dot(al + p - k, au + ki - k, k);
        }
        const double piv = au[ki];
        if (piv != 0.0) al[p] /= piv;
      }
      // U(N,N) = A(N,N) - sum_I L(N,I) U(I,N)
      au[kn] -= skyline::dot(au + prev + 1, al + prev + 1, h);
    }
    if (!(std::fabs(au[kn]) > TINY_PIVOT * scale)) {
      au[kn] = 0.0;
      if (skipped++ == 0) first = n;
    }
    prev = kn;
  }
  if (skipped > 0) {
    ++singular_count;
    report_skipped_pivots(skipped, first);
  }
}

void solve(const double* au, const double* al, double* v, const std::int32_t* maxa,
           std::int64_t neq) {
  // Forward reduction with the unit lower triangle, by rows.
  std::int64_t prev = 0;
  for (std::int64_t n = 1; n <= neq; ++n) {
    const std::int64_t kn = maxa[n];
    const std::int64_t h = kn - prev - 1;
    if (h > 0) v[n] -= skyline::dot(al + prev + 1, v + n - h, h);
    prev = kn;
  }
  // Back-substitution by columns of U.
  for (std::int64_t n = neq; n >= 1; --n) {
    const std::int64_t kn = maxa[n];
    const double piv = au[kn];
    if (piv != 0.0) v[n] /= piv;
    const std::int64_t before = n > 1 ? maxa[n - 1] : 0;
    const std::int64_t h = kn - before - 1;
    if (n > 1 && h > 0) {
      const double vn = v[n];
      const double* col = au + kn - n;  // col[I] = U(I,N)
      for (std::int64_t i = n - h; i < n; ++i) v[i] -= vn * col[i];
    }
  }
}

}  // namespace

std::int64_t singular_factorisations() { return singular_count; }

void UACTCL(double* AU, double* AL, double* V, const std::int32_t* MAXA, std::int32_t NEQF,
            std::int32_t KFAC) {
  if (DEBUGF.IDEBUG > 0) debug_name("UACTCL");
  if (NEQF <= 0) return;
  if (KFAC == 1)
    factorise(AU - 1, AL - 1, MAXA - 1, NEQF);
  else if (KFAC == 2)
    solve(AU - 1, AL - 1, V - 1, MAXA - 1, NEQF);
}

}  // namespace golt
