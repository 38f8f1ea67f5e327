// Static condensation of the macro-element loops (condensation.hpp).
#include "legacy/spatial/condensation.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "base/matrix_inverse.hpp"

namespace golt::older_tet {

// Folds dependent positions into the ones they follow, then eliminates interior positions through
// the inverse of their block. tie changes S and FE in place and condense only reads them, so ties
// have to be applied first. condense keeps its workspaces in static arrays, so its calls must not
// overlap.
void tie(double* S, int ND, double* FE, const Tie* ties, int nt) {
  auto s = [S, ND](int r, int c) -> double& { return S[r + static_cast<std::size_t>(c) * ND]; };
  for (int t = 0; t < nt; ++t) {
    const Tie& T = ties[t];
    for (int q = 0; q < T.n; ++q) {
      const int k = T.kept[q];
      FE[k] += T.w * FE[T.position];
      for (int c = 0; c < ND; ++c) s(k, c) += T.w * s(T.position, c);
    }
    FE[T.position] = 0.0;
    for (int c = 0; c < ND; ++c) s(T.position, c) = 0.0;
  }
  // Columns follow once all rows are combined, so a tied diagonal entry is weighted twice: 8 with
  // w = 0.5 becomes 4 in the kept rows, then 2 in the kept block.
  for (int t = 0; t < nt; ++t) {
    const Tie& T = ties[t];
    for (int q = 0; q < T.n; ++q) {
      const int k = T.kept[q];
      for (int r = 0; r < ND; ++r) s(r, k) += T.w * s(r, T.position);
    }
    for (int r = 0; r < ND; ++r) s(r, T.position) = 0.0;
  }
}

bool condense(const double* S, int ND, const double* FE, int nk, const int* inner, int ni, double* C,
              double* F) {
  auto s = [S, ND](int r, int c) { return S[r + static_cast<std::size_t>(c) * ND]; };
  static double Sii[MAX_INNER * MAX_INNER];
  static double D[MAX_KEPT * MAX_INNER];  // S_ki S_ii^-1, (nk, ni) column-major
  static std::int32_t L[MAX_INNER], M[MAX_INNER];
  for (int c = 0; c < ni; ++c)
    for (int r = 0; r < ni; ++r) Sii[r + c * ni] = s(inner[r], inner[c]);
  if (ni > 0) {
    // Singular, or so nearly that rounding decides: a zero pivot, or a
    // condition number (1-norm) beyond 1e13.
    auto norm1 = [ni]() {
      double m = 0.0;
      for (int c = 0; c < ni; ++c) {
        double col = 0.0;
        for (int r = 0; r < ni; ++r) col += std::fabs(Sii[r + c * ni]);
        m = std::max(m, col);
      }
      return m;
    };
    // Taken before MINV, which overwrites Sii with its inverse; the second norm1() call measures
    // that inverse.
    const double a = norm1();
    double det = 0.0;
    MINV(Sii, ni, det, L, M);
    if (det == 0.0 || !std::isfinite(det) || !(a > 0.0)) return false;
    const double kappa = a * norm1();
    if (!std::isfinite(kappa) || kappa > 1e13) return false;
  }
  for (int c = 0; c < ni; ++c)
    for (int r = 0; r < nk; ++r) {
      double v = 0.0;
      for (int q = 0; q < ni; ++q) v += s(r, inner[q]) * Sii[q + c * ni];
      D[r + c * nk] = v;
    }
  for (int r = 0; r < nk; ++r) {
    double f = FE[r];
    for (int q = 0; q < ni; ++q) f -= D[r + q * nk] * FE[inner[q]];
    F[r] = f;
  }
  // With S_kk = 4 and S_ki = S_ii = S_ik = 2, D is 1 and C is 4 - 2 = 2. With ni = 0, C is just
  // the kept block.
  for (int c = 0; c < nk; ++c)
    for (int r = 0; r < nk; ++r) {
      double v = s(r, c);
      for (int q = 0; q < ni; ++q) v -= D[r + q * nk] * s(inner[q], c);
      C[r + c * nk] = v;
    }
  return true;
}

}  // namespace golt::older_tet
