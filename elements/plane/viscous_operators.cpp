// The lumped viscous operators of 4-node plane elements (see
// viscous_operators.hpp).
#include "elements/plane/viscous_operators.hpp"

#include <algorithm>
#include <cstddef>

#include "base/common_records.hpp"
#include "elements/kernels/quad2d.hpp"
#include "elements/plane/plane_flow.hpp"

namespace golt::plane {

void viscous_operators(const loop::OperatorMesh& m, loop::ViscousOperators& op) {
  const int N = 4;
  op.N = N;
  op.mass.assign(static_cast<std::size_t>(std::max(m.NP, 0)), 0.0);
  op.blocks = 2;
  // Zero-filled, so an element skipped below keeps zero blocks.
  op.K.assign(static_cast<std::size_t>(2 * N * N) * m.NET, 0.0);
  static plane::FlowBlocks b;
  static plane::ElementValues ev;
  plane::FlowFill fill;
  fill.penalty = m.PENALT > 0.0;
  Quad2dPoint q;
  q.UE = ev.UC;
  q.X = ev.X;
  q.Y = ev.Y;
  q.NNOD = N;
  q.PENALT = m.PENALT;
  q.IIZLAZ = m.LISTING;
  const int NGAUSS = 2;
  const QuadRefPoint* full = quad_rule_points(N, NGAUSS);
  const QuadRefPoint* reduced = quad_rule_points(N, NGAUSS - 1);
  for (std::int32_t e = 0; e < m.NET; ++e) {
    const std::int32_t* row = m.NEL + static_cast<std::int64_t>(N + 1) * e;
    const std::int32_t mat = row[N];
    if (mat < 1 || mat > MAX_MATERIALS) continue;
    const double rho = MATPRP.DENS[mat - 1], mu = MATPRP.AMIMAT[mat - 1];
    // The negated test also rejects a NaN density, before anything is divided by it.
    if (!(rho > 0.0)) continue;
    for (int i = 0; i < N; ++i) {
      // Node numbers are one-based with three coordinates each: node 5 reads entries 12 and 13.
      ev.X[i] = m.CORD[3 * static_cast<std::int64_t>(row[i] - 1)];
      ev.Y[i] = m.CORD[3 * static_cast<std::int64_t>(row[i] - 1) + 1];
    }
    q.IEL = e + 1;
    plane::clear_filled(b, N, fill);
    double area = 0.0;
    plane::for_each_rule_point(q, full, NGAUSS, [&](const QuadRefPoint& pt) {
      plane::FlowPoint p;
      p.dV = q.DET * pt.WR * pt.WS;
      p.cmu = mu * p.dV;
      area += p.dV;
      plane::add_full_point(b, q, N, p, fill);
    });
    // Must precede the penalty terms; copied afterwards, Kv would take the u block's penalty part.
    std::copy_n(b.Ku, N * N, b.Kv);
    if (fill.penalty) plane::add_penalty_terms(b, q, reduced, NGAUSS, ev, N, m.PENALT, false, false);
    // Element e = 2 starts at entry 64, its v block at 80.
    double* K = op.K.data() + static_cast<std::size_t>(2 * N * N) * e;
    for (int i = 0; i < N * N; ++i) {
      K[i] = b.Ku[i] / rho;
      K[N * N + i] = b.Kv[i] / rho;
    }
    // Area alone, without density, matches blocks already divided by rho.
    for (int i = 0; i < N; ++i) op.mass[row[i] - 1] += 0.25 * area;
    op.h = std::min(op.h, loop::shortest_edge(m.CORD, row, loop::QUAD_EDGES));
    // A negative viscosity counts as zero.
    op.nu = std::min(op.nu, std::max(mu, 0.0) / rho);
  }
}

}  // namespace golt::plane
