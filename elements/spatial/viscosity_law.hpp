// The shear-thinning viscosity law of the spatial hexahedron loop, selected
// by INDAMI = 1 on the DENSITY-CARD:
//
//   mu = 0.0035 + 0.1565 (1 + (8.2 g)^0.64)^(-3.6992481203007523),
//   g  = sqrt(0.5 D:D),  D = (G + G^T) / 2,  G(i, j) = du_i/dx_j,
//
// which falls from 0.16 at rest to 0.0035 at large shear rates. A point
// whose shear rate is below 1e-8 keeps the viscosity it was given (the
// loop's running value: the previous point's, or the material's at the
// first point of an element). In simple shear u = gamma y, g = gamma / 2.
//
// The loop inlines `viscosity_from_gradients`; VISC3D is the same code as a
// routine of its own (no path of a run calls it).
#pragma once
#include <cmath>
#include <cstdint>

namespace golt {

// Shear rate of the velocity gradient G (row-major, G[3 i + j] = du_i/dx_j):
// the nine entries of D formed first, then summed row by row.
inline double shear_rate(const double (&G)[9]) {
  double D[9];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) D[3 * i + j] = (G[3 * i + j] + G[3 * j + i]) * 0.5;
  double sum = 0.0;
  for (int k = 0; k < 9; ++k) sum += 0.5 * D[k] * D[k];
  return std::sqrt(sum);
}

// The law at shear rate g: MU is replaced only when |g| >= 1e-8.
inline void shear_thinning_viscosity(double g, double& MU) {
  if (std::fabs(g) < 1e-8) return;
  const double p1 = std::pow(8.2 * g, 0.64);
  MU = 0.1565 * std::pow(p1 + 1.0, -3.6992481203007523) + 0.0035;
}

// One evaluation from N nodal velocities V (u(1..N), v(1..N), w(1..N)) and
// the global gradients GD of the shape functions (GD[3 a + j] = dN_a/dx_j,
// node by node, as the hexahedron kernel returns them).
inline void viscosity_from_gradients(const double* GD, const double* V, double& MU, std::int32_t N) {
  double G[9] = {};
  for (std::int32_t a = 0; a < N; ++a)
    for (int i = 0; i < 3; ++i) {
      const double ui = V[i * N + a];
      for (int j = 0; j < 3; ++j) G[3 * i + j] += GD[3 * a + j] * ui;
    }
  shear_thinning_viscosity(shear_rate(G), MU);
}

// VISC3D(GD, V, MU, N): the law as a routine; N < 1 leaves MU unchanged.
void VISC3D(const double* GD, const double* V, double& MU, std::int32_t N);

}  // namespace golt
