// CASSON and CASS3D: the generalized Casson viscosity (see casson.hpp).
#include "elements/plane/casson.hpp"

#include <cmath>

#include "base/platform/format.hpp"

namespace golt {

namespace {

constexpr double SQRT_TAU_Y = 0.6125;
constexpr double SQRT_MU_C = 0.174;
constexpr double MIN_RATE = 1.0E-8;

// Callers screen out rates below MIN_RATE first, since gamma = 0 would divide by zero. At gamma =
// 1, a = 0.7865 and the result is about 0.619; at gamma = 100 it falls to about 0.055.
inline double casson_viscosity(double gamma) {
  const double a = SQRT_MU_C * std::sqrt(gamma) + SQRT_TAU_Y;
  return (a / gamma) * a;
}

}  // namespace

double casson_shear_rate(const double* G, int n) {
  double s = 0.0;
  for (int a = 0; a < n; ++a)
    for (int b = 0; b < n; ++b) {
      // Averaging with the transposed entry removes rigid rotation. Simple shear G = {0, g, 0, 0}
      // gives two entries d = g/2, so s = g*g/4 and the result is |g|.
      const double d = (G[a * n + b] + G[b * n + a]) * 0.5;
      s += 0.5 * d * d;
    }
  return 2.0 * std::sqrt(s);
}

void CASSON(const double* DX, const double* DY, const double* VE) {
  const std::int32_t n = ELM2DC.NNOD2D;
  double G[4] = {0.0, 0.0, 0.0, 0.0};
  for (std::int32_t i = 0; i < n; ++i) {
    const double u = VE[i], v = VE[n + i];
    G[0] += DX[i] * u;
    G[1] += DY[i] * u;
    G[2] += DX[i] * v;
    G[3] += DY[i] * v;
  }
  const double gamma = casson_shear_rate(G, 2);
  // AMIEL is shared state, so a point at rest keeps whatever was last stored there.
  if (std::fabs(gamma) < MIN_RATE) return;
  ELM2DC.AMIEL = casson_viscosity(gamma);
  fio::write_free(ELM2DC.IOUT2D, {"GAMA= ", gamma, " AMI= ", ELM2DC.AMIEL});
}

double casson_point_viscosity(const Quad2dPoint& q, double& MU) {
  const double G[4] = {q.DUDX, q.DUDY, q.DVDX, q.DVDY};
  const double gamma = casson_shear_rate(G, 2);
  if (std::fabs(gamma) >= MIN_RATE) MU = casson_viscosity(gamma);
  return MU;
}

void CASS3D(const double* DN, const double* VE, double& AMU, std::int32_t N) {
  double G[9] = {};
  for (std::int32_t i = 0; i < N; ++i)
    for (int a = 0; a < 3; ++a) {
      // VE runs component by component but DN node by node, hence the different strides.
      const double va = VE[a * N + i];
      for (int b = 0; b < 3; ++b) G[a * 3 + b] += DN[3 * i + b] * va;
    }
  const double gamma = casson_shear_rate(G, 3);
  // AMU must hold a usable viscosity on entry, because a uniform velocity field returns without
  // setting it.
  if (std::fabs(gamma) < MIN_RATE) return;
  AMU = casson_viscosity(gamma);
}

}  // namespace golt
