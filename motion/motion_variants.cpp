// Earlier wall-motion laws and node-array routines (see motion_variants.hpp).
#include "motion/motion_variants.hpp"

#include <cmath>
#include <cstdio>

#include "base/platform/stop.hpp"

namespace golt {

namespace {

// The first index runs fastest and a node takes twelve reals, so gn(G, 2, 4, 1) is G[7]; level 1
// is the previous velocity and 2 the current one.
inline double& gn(double* G, int i, int k, std::int64_t n) { return G[(i - 1) + 2 * ((k - 1) + 6 * (n - 1))]; }
inline double gn(const double* G, int i, int k, std::int64_t n) { return G[(i - 1) + 2 * ((k - 1) + 6 * (n - 1))]; }
inline double& c3(double* X, int i, std::int64_t n) { return X[(i - 1) + 3 * (n - 1)]; }
inline double c3(const double* X, int i, std::int64_t n) { return X[(i - 1) + 3 * (n - 1)]; }
inline std::int32_t id6(const std::int32_t* ID, int k, std::int64_t n) { return ID[(k - 1) + 6 * (n - 1)]; }

constexpr double TWO_PI = 6.283185307179586;
constexpr double TEN_PI = 31.41592653589793;

}  // namespace

void MOVDIL(double* CCORD, const void*, const std::int32_t* NEL, std::int32_t NDIM, std::int32_t NP,
            double T, const std::int32_t* ID, double* GNODE, const double* CORD) {
  char text[200];
  if (NDIM < 4) {
    std::snprintf(text, sizeof text, "MOVDIL: ELEMENT ROWS OF NDIM=%d NODES HOLD NO FOURTH NODE", NDIM);
    fatal(text, EXIT_INPUT);
  }
  // With NEL(4,1) = 8 and NEL(1,1) = 1, m is 6 and the reference node is NP - 6. The difference is
  // formed in 64 bits so that extreme node numbers cannot overflow before the range test.
  const std::int64_t m = static_cast<std::int64_t>(NEL[3]) - NEL[0] - 1;
  const std::int64_t c = NP - m;
  if (c < 1 || c > NP) {
    std::snprintf(text, sizeof text,
                  "MOVDIL: REFERENCE NODE NP-M=%lld OUTSIDE 1..NP=%d (M=NEL(4,1)-NEL(1,1)-1=%lld)",
                  static_cast<long long>(c), NP, static_cast<long long>(m));
    fatal(text, EXIT_INPUT);
  }
  // This k puts the factors 1 + k and 1 - k in the ratio a: a = 1.0772 gives k = 0.0372, and
  // 1.0372 / 0.9628 = 1.0772.
  const double a = std::cbrt(1.25);
  const double k = (a - 1.0) / (a + 1.0);
  const double x = TWO_PI * (T + 0.25);
  const double sn = std::sin(x), cs = std::cos(x);
  const double xc = c3(CORD, 1, c), yc = c3(CORD, 2, c);
  const double sx = 1.0 + 5.0 * k * sn, sy = 1.0 + k * sn;
  // Positions are rebuilt from CORD, not from CCORD, so repeated calls at one T agree and no
  // rounding error builds up.
  for (std::int64_t n = 1; n <= NP; ++n) {
    const double dx = c3(CORD, 1, n) - xc, dy = c3(CORD, 2, n) - yc;
    c3(CCORD, 1, n) = sx * dx + xc;
    c3(CCORD, 2, n) = sy * dy + yc;
    // The velocity is the time derivative of the position above; TEN_PI is 2 pi times the x
    // amplitude factor 5. Nodes with either equation numbered keep their solved velocity.
    if (id6(ID, 1, n) == 0 && id6(ID, 2, n) == 0) {
      gn(GNODE, 2, 1, n) = dx * TEN_PI * k * cs;
      gn(GNODE, 2, 2, n) = dy * TWO_PI * k * cs;
    }
  }
}

// Works as a penalty: 1e35 on the diagonal, which MAXA addresses in skyline storage, outweighs the
// rest of the row, and with a zero right side the solved value is practically zero.
void PINPRS(double* AU, const std::int32_t* ID, double* R, const std::int32_t* MAXA, const void*, const void*,
            const void*, std::int32_t selector, std::int32_t NP) {
  if (selector != 1 && selector != 4) return;
  for (std::int64_t n = 6; n <= NP; n += 6) {
    const std::int32_t e = id6(ID, 4, n);
    // Equation numbers start at 1; a zero would index before the start of MAXA and R.
    if (e == 0) continue;
    AU[MAXA[e - 1] - 1] = 1.0e35;
    R[e - 1] = 0.0;
  }
}

// X is advanced in place, so a second call in the same step would add the displacement again. With
// DT = 0.1 and velocities 1 and 3, X grows by 0.2.
void TRPCRD(const double* GNODE, std::int32_t N, double* X, double DT) {
  for (std::int64_t i = 1; i <= N; ++i)
    for (int c = 1; c <= 2; ++c) c3(X, c, i) += 0.5 * DT * (gn(GNODE, 1, c, i) + gn(GNODE, 2, c, i));
}

void LINRED(double* X, double* V, std::int32_t N, double DT, const double* X0) {
  for (std::int64_t l = 0; l < N / 6; ++l) {
    const std::int64_t last = 6 * l + 6;
    const double xL = c3(X0, 1, last);
    const double yL = c3(X, 2, last);
    // V needs the old x, so it is taken before X is overwritten below; DT must not be zero.
    c3(V, 1, last) = (xL - c3(X, 1, last)) / DT;
    c3(V, 2, last) = 0.0;
    c3(X, 1, last) = xL;
    // For yL = 10 the five nodes go to y = 0, 2, 4, 6 and 8, and the last node stays at 10.
    for (int j = 0; j <= 4; ++j) {
      const std::int64_t n = 6 * l + 1 + j;
      const double x = xL, y = j * yL / 5.0;
      c3(V, 1, n) = (x - c3(X, 1, n)) / DT;
      c3(V, 2, n) = (y - c3(X, 2, n)) / DT;
      c3(X, 1, n) = x;
      c3(X, 2, n) = y;
    }
  }
}

void SOLWAV(double* GNODE, const std::int32_t* F, const double* X, double* Y, double T, std::int32_t NP) {
  for (std::int64_t n = 1; n <= NP; ++n) {
    const double x0 = c3(X, 1, n), y0 = c3(X, 2, n);
    // The crest, theta = 0, lies at x = 10.388 T and so travels towards positive x. There sigma =
    // 1, eta = 12 and v = 0.
    const double theta = (x0 - 10.387973815908472 * T) * 0.03872983346207417;
    const double ch = std::cosh(theta);
    // Far from the crest sigma falls to 0, which leaves eta = 10 and no velocity.
    const double sigma = 1.0 / (ch * ch);
    const double u = 1.9809088823063015 * sigma;
    const double v = (y0 / 10.0) * 1.5344054223053305 * sigma * std::tanh(theta);
    const double eta = 10.0 + 2.0 * sigma;
    const double p = 9810.0 * (eta - y0);
    if (n % 6 == 0) c3(Y, 2, n) = eta;
    if (F[3 * (n - 1)] != 0) gn(GNODE, 2, 1, n) = u;
    if (F[3 * (n - 1) + 1] != 0) gn(GNODE, 2, 2, n) = v;
    gn(GNODE, 2, 4, n) = p;
  }
}

void RELG2D(const double* A, const double* B, double& U, double& V, std::int32_t N, const double* H,
            double& UX, double& VY, double& UY, double& VX, const double* HX, const double* HY) {
  // The sums accumulate into the caller's variables, so they must start from zero.
  U = V = UX = VY = UY = VX = 0.0;
  for (std::int32_t k = 0; k < N; ++k) {
    const double d1 = A[k] - B[k], d2 = A[N + k] - B[N + k];
    U += H[k] * d1;
    V += H[k] * d2;
    UX += HX[k] * d1;
    VY += HY[k] * d2;
    UY += HY[k] * d1;
    VX += HX[k] * d2;
  }
}

double DIST2P(double X1, double Y1, double X2, double Y2) {
  const double dx = X2 - X1, dy = Y2 - Y1;
  return std::sqrt(dx * dx + dy * dy);
}

}  // namespace golt
