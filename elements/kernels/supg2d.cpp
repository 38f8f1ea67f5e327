// Streamline-upwind weighting SUPG2D and the upwind helpers.
//
// The plane weighting takes one reference velocity per element, the
// interpolated velocity at the mid-point of the side s = -1, and adds
// f (u_r . grad H_i) / |u_r| to each function, f = 2 m / d. The hexahedron
// centre upwinding uses the optimal upwind function coth(alpha) - 1/alpha of
// the element numbers alpha = h u P / 2 per parent direction.
#include "elements/kernels/supg2d.hpp"

#include <cmath>

#include "base/matrix_inverse.hpp"
#include "elements/kernels/quad2d.hpp"

namespace golt {

namespace {

inline double dot(const double* a, const double* b, int n) {
  double s = 0.0;
  for (int i = 0; i < n; ++i) s += a[i] * b[i];
  return s;
}

// Parent coordinates of the eight hexahedron corners.
constexpr double CORNER[8][3] = {{1, 1, 1},   {-1, 1, 1},   {-1, -1, 1},  {1, -1, 1},
                                 {1, 1, -1},  {-1, 1, -1},  {-1, -1, -1}, {1, -1, -1}};

// coth(alpha) - 1/alpha, 0 at alpha = 0.
inline double optimal_upwind(double alpha) {
  if (alpha == 0.0) return 0.0;
  return 1.0 / std::tanh(alpha) - 1.0 / alpha;
}

}  // namespace

void SUPG2D(const double* X, const double* Y, const double* U, const double* V, double* W,
            const double* HX, const double* HY, std::int32_t NNOD, double /*AKT*/, double D,
            double AM) {
  (void)X;
  (void)Y;
  if (NNOD < 1) return;
  const int n = NNOD > MAX_PLANE_NODES ? MAX_PLANE_NODES : NNOD;
  // Reference point: the mid-point of the side s = -1.
  double h[MAX_PLANE_NODES];
  quad_shape(0.0, -1.0, n, QuadSet::Lagrange9, h, nullptr, nullptr);
  const double ur = dot(h, U, n);
  const double vr = dot(h, V, n);
  const double speed = std::sqrt(ur * ur + vr * vr);
  if (speed < 1.0e-10) return;
  // A zero divisor (no density given) would make the factor infinite.
  if (D == 0.0) return;
  const double f = 2.0 * AM / D;
  for (int i = 0; i < n; ++i) W[i] = W[i] + f * (ur * HX[i] + vr * HY[i]) / speed;
}

void plane_field_point(const double* A, const double* B, const double* H, double* OUT,
                       std::int32_t N) {
  OUT[0] = dot(A, H, N);
  OUT[1] = dot(H, B, N);
}

void unit_direction(const double* A, const double* B, double* E) {
  const double d0 = A[0] - B[0], d1 = A[1] - B[1], d2 = A[2] - B[2];
  const double len = std::sqrt(d0 * d0 + d1 * d1 + d2 * d2);
  if (len == 0.0) {
    E[0] = E[1] = E[2] = 0.0;
    return;
  }
  E[0] = d0 / len;
  E[1] = d1 / len;
  E[2] = d2 / len;
}

void hex_centre_upwind(const double* X, const double* U, const double* V, const double* W,
                       double* WF, double* GD, std::int32_t N, double P) {
  if (N < 1) return;
  const int n = N > 8 ? 8 : N;
  // Functions 0.125 and parent derivatives +-0.125 at the centre.
  double h[8], dp[3][8];
  for (int i = 0; i < 8; ++i) {
    h[i] = 0.125;
    for (int l = 0; l < 3; ++l) dp[l][i] = 0.125 * CORNER[i][l];
  }
  // J(l, m) = sum over the eight corners of dH_i/dxi_l x_m(i), column-major
  // for MINV.
  double jac[9];
  for (int l = 0; l < 3; ++l)
    for (int m = 0; m < 3; ++m) jac[m * 3 + l] = dot(dp[l], X + 21 * m, 8);
  double det;
  std::int32_t lw[3], mw[3];
  MINV(jac, 3, det, lw, mw);
  if (det == 0.0) {
    for (int i = 0; i < 3 * n; ++i) GD[i] = 0.0;
    return;
  }
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < 3; ++k)
      GD[3 * i + k] = jac[0 * 3 + k] * dp[0][i] + jac[1 * 3 + k] * dp[1][i] +
                      jac[2 * 3 + k] * dp[2][i];
  const double ub = dot(h, U, n), vb = dot(h, V, n), wb = dot(h, W, n);
  const double speed = std::sqrt(ub * ub + vb * vb + wb * wb);
  if (speed < 1.0e-8) return;
  const double hx = std::fabs(X[0] - X[7]);
  const double hy = std::fabs(X[21] - X[21 + 7]);
  const double hz = std::fabs(X[42] - X[42 + 7]);
  const double xi_x = optimal_upwind(hx * ub * P / 2.0);
  const double xi_y = optimal_upwind(hy * vb * P / 2.0);
  const double xi_z = optimal_upwind(hz * wb * P / 2.0);
  const double tau = (hx * ub * xi_x + hy * vb * xi_y + hz * wb * xi_z) / 2.0;
  for (int i = 0; i < n; ++i)
    WF[i] += tau * (ub * GD[3 * i] + vb * GD[3 * i + 1] + wb * GD[3 * i + 2]) / speed;
}

void spatial_field_point(const double* X, const double* H, double* OUT, std::int32_t N) {
  for (int k = 0; k < 3; ++k) OUT[k] = dot(H, X + 21 * k, N);
}

double doubly_asymptotic(double alpha) {
  if (alpha > 1.0) return 1.0 - 1.0 / alpha;
  if (alpha < -1.0) return -1.0 - 1.0 / alpha;
  return 0.0;
}

}  // namespace golt
