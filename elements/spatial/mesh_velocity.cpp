/*
 * Nodal coordinates are saved, then differenced over the step into mesh velocities, which are
 * subtracted from the fluid's at an integration point. The save has to come before the nodes move,
 * or the difference is zero.
 */
#include "elements/spatial/mesh_velocity.hpp"

#include "base/utilities.hpp"

namespace golt {

void SAVCRD(const double* X, double* XOLD, std::int32_t N, std::int32_t NC) {
  for (std::int64_t i = 0; i < N; ++i)
    for (std::int32_t k = 0; k < NC; ++k) XOLD[3 * i + k] = X[3 * i + k];
}

void MESHVL(double* V, const double* X, const double* XOLD, std::int32_t N, std::int32_t NC,
            double DT) {
  for (std::int64_t i = 0; i < N; ++i)
    for (std::int32_t k = 0; k < NC; ++k) V[3 * i + k] = (X[3 * i + k] - XOLD[3 * i + k]) / DT;
}

void MESHV2(double* V, const double* X, const double* XOLD, const double* XOLD2, std::int32_t N,
            std::int32_t NC, double DT, double A0, double BETA) {
  for (std::int64_t i = 0; i < N; ++i)
    for (std::int32_t k = 0; k < NC; ++k) {
      const std::int64_t j = 3 * i + k;
      // With A0 = 1.5 and BETA = 1/3, positions 0, 1, 3 at DT = 1 give 1.5 * (3 - 1 - 1/3) = 2.5;
      // A0 = 1 and BETA = 0 reduce to MESHVL.
      V[j] = A0 * (X[j] - XOLD[j] - BETA * (XOLD[j] - XOLD2[j])) / DT;
    }
}

void RELV3D(const double* A, const double* B, double& UR, double& VR, double& WR, std::int32_t N,
            const double* H) {
  static double D1[24], D2[24], D3[24];
  if (N < 1) {
    UR = VR = WR = 0.0;
    return;
  }
  // The cap keeps the sum inside the 24-word scratch; the component blocks are still N apart.
  const std::int32_t n = N > 24 ? 24 : N;
  for (std::int32_t i = 0; i < n; ++i) {
    D1[i] = A[i] - B[i];
    D2[i] = A[N + i] - B[N + i];
    D3[i] = A[2 * N + i] - B[2 * N + i];
  }
  UR = SKALPR(H, D1, n);
  VR = SKALPR(H, D2, n);
  WR = SKALPR(H, D3, n);
}

}  // namespace golt
