// The lumped viscous operators of 8-node hexahedra (see
// viscous_operators.hpp).
#include "elements/spatial/viscous_operators.hpp"

#include <algorithm>
#include <cstddef>

#include "base/common_records.hpp"
#include "elements/spatial/hex_loop.hpp"

namespace golt::spatial {

// Makes one pass over the elements, gathering each one's corner coordinates into a static work
// area that the point loop reads, summing gradient products into its own 64-entry block of K, then
// spreading its volume over the nodes.
void viscous_operators(const loop::OperatorMesh& m, loop::ViscousOperators& op) {
  const int N = spatial::HEX_NODES;
  op.N = N;
  op.mass.assign(static_cast<std::size_t>(std::max(m.NP, 0)), 0.0);
  op.blocks = 1;
  op.K.assign(static_cast<std::size_t>(N * N) * m.NET, 0.0);
  const double rho = m.GUSM, mu = m.AMI;
  // Negated so that a NaN density also returns here, with mass and K sized and zero, nu and h
  // untouched.
  if (!(rho > 0.0)) return;
  op.nu = std::max(mu, 0.0) / rho;
  static spatial::HexElementWork w;
  HexPoint& h = w.h;
  h.X = w.X;
  h.U = w.UC;
  h.NNOD = N;
  h.LANG = LANGUG.ISRPS;
  h.LISTING = m.LISTING;
  h.UPW = 0;
  h.NEL = m.NEL;
  h.MU = mu;
  for (std::int32_t e = 0; e < m.NET; ++e) {
    // Rows are nine words long, so e = 2 starts at word 18.
    const std::int32_t* row = m.NEL + static_cast<std::int64_t>(N + 1) * e;
    for (int i = 0; i < N; ++i)
      for (int k = 0; k < 3; ++k) w.X[i + MAX_HEX_NODES * k] = m.CORD[3 * static_cast<std::int64_t>(row[i] - 1) + k];
    h.IEL = e + 1;
    double* K = op.K.data() + static_cast<std::size_t>(N * N) * e;
    double V = 0.0;
    w.for_each_point(2, [&](double dV) {
      V += dV;
      for (int I = 0; I < N; ++I)
        for (int J = 0; J < N; ++J) {
          const double* gI = h.GD + 3 * I;
          const double* gJ = h.GD + 3 * J;
          K[I * N + J] += mu / rho * (gI[0] * gJ[0] + gI[1] * gJ[1] + gI[2] * gJ[2]) * dV;
        }
    });
    // Volume without density, since K is already divided by rho; a volume of 2 adds 0.25 per
    // corner.
    for (int i = 0; i < N; ++i) op.mass[row[i] - 1] += V / 8.0;
    // Only ever lowered, so the incoming h caps the result.
    op.h = std::min(op.h, loop::shortest_edge(m.CORD, row, loop::HEX_EDGES));
  }
}

}  // namespace golt::spatial
