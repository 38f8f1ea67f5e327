// PRES3D (see penalty_pressure_hex.hpp).
#include "elements/spatial/penalty_pressure_hex.hpp"

#include <algorithm>
#include <cmath>

#include "base/common_records.hpp"
#include "elements/kernels/hexahedron.hpp"
#include "elements/spatial/cell_rows.hpp"

namespace golt {

// The field is linear, so its gradient is the constant D inv(J), and the trace of that is the
// divergence everywhere in the tetrahedron.
double linear_tet_divergence(const double (&X)[4][3], const double (&V)[4][3], double& VOL6) {
  double J[3][3], D[3][3];  // columns: edge vectors and velocity differences from corner 0
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < 3; ++i) {
      J[i][k] = X[k + 1][i] - X[0][i];
      D[i][k] = V[k + 1][i] - V[0][i];
    }
  // Adjugate of J: inv(J) = adj / det.
  double adj[3][3];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      // Cyclic indices carry the cofactor signs, so no (-1)^(r+c) is needed; taking rows from c
      // and columns from r gives the transpose an adjugate needs.
      const int r1 = (c + 1) % 3, r2 = (c + 2) % 3, c1 = (r + 1) % 3, c2 = (r + 2) % 3;
      adj[r][c] = J[r1][c1] * J[r2][c2] - J[r1][c2] * J[r2][c1];
    }
  // First row of J times first column of the adjugate: the unit corner tetrahedron gives 1, six
  // times its volume 1/6.
  VOL6 = J[0][0] * adj[0][0] + J[0][1] * adj[1][0] + J[0][2] * adj[2][0];
  // A flat tetrahedron leaves before the division below.
  if (VOL6 == 0.0) return 0.0;
  // div v = trace(D inv(J)).
  double tr = 0.0;
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) tr += D[i][k] * adj[k][i];
  return tr / VOL6;
}

namespace {

// Divergence of the tetrahedron on the row words W (1-based) of ROW.
double tet_divergence(const double* GNODE, const double* CCORD, const std::int32_t* ROW,
                      const int (&W)[4], double& vol) {
  double X[4][3], V[4][3];
  for (int c = 0; c < 4; ++c) {
    const std::int64_t n = ROW[W[c] - 1] - 1;
    for (int k = 0; k < 3; ++k) {
      X[c][k] = CCORD[3 * n + k];
      // A node record has 12 words, with the velocity components at offsets 1, 3 and 5.
      V[c][k] = GNODE[12 * n + 2 * k + 1];
    }
  }
  double vol6 = 0.0;
  const double d = linear_tet_divergence(X, V, vol6);
  // The sign follows the corner order and cancels in the divergence, but a weight must be
  // positive, or the parts of a prism could cancel each other.
  vol = std::fabs(vol6);
  return d;
}

}  // namespace

void PRES3D(const double* GNODE, const std::int32_t* NEL, const double* CCORD, const std::int32_t* /*ID*/,
            double* PRIT, std::int32_t NET, std::int32_t NDIM, std::int32_t IDPRIT, double PENALT,
            std::int32_t LISTING, double AMI, std::int32_t ISRPS) {
  static constexpr int TET[4] = {1, 2, 3, 4};
  // Sizes the scratch vectors; the row stride below stays NDIM + 1.
  const int n = std::clamp<int>(NDIM, 8, MAX_HEX_NODES);
  static double X[MAX_HEX_NODES * 3];
  static double U[4 * MAX_HEX_NODES + 8];
  static HexPoint h;
  for (std::int32_t e = 1; e <= NET; ++e) {
    const std::int32_t* row = NEL + static_cast<std::int64_t>(NDIM + 1) * (e - 1);
    double d = 0.0;
    const CellKind kind = cell_kind(row);
    if (kind == CellKind::Tetrahedron) {
      double vol = 0.0;
      d = tet_divergence(GNODE, CCORD, row, TET, vol);
    } else if (kind == CellKind::Prism) {
      double sum = 0.0, vsum = 0.0;
      for (const auto& t : PRISM_TETRAHEDRA) {
        double vol = 0.0;
        const double dt = tet_divergence(GNODE, CCORD, row, t, vol);
        sum += dt * vol;
        vsum += vol;
      }
      // The weights are six times the volumes, and the factor cancels: divergences 1, 2, 3 with
      // weights 1, 1, 2 give 9 / 4 = 2.25. A prism with no volume gets 0.
      d = vsum > 0.0 ? sum / vsum : 0.0;
    } else {
      std::fill_n(U, 4 * n + 8, 0.0);
      for (int a = 0; a < n; ++a) {
        const std::int64_t N = row[a] - 1;
        for (int k = 0; k < 3; ++k) {
          // Coordinates are spaced by MAX_HEX_NODES but the velocities in U by n, so the two
          // strides must not be mixed.
          X[a + MAX_HEX_NODES * k] = CCORD[3 * N + k];
          U[k * n + a] = GNODE[12 * N + 2 * k + 1];
        }
        // The 8 words between the velocities and this block stay at the zero set above.
        U[3 * n + 8 + a] = GNODE[12 * N + 9];
      }
      // The natural origin is the element centre, the one point where the hexahedron's divergence
      // is taken.
      h.R = h.S = h.T = 0.0;
      h.X = X;
      h.KFIX = 0;
      h.U = U;
      h.IEL = e;
      h.MU = AMI;
      h.NNOD = n;
      h.LANG = ISRPS;
      h.LISTING = LISTING;
      h.UPW = 0;
      h.NEL = NEL;
      FUNHEX(h);
      for (int a = 1; a <= n; ++a)
        d += h.gd(1, a) * U[a - 1] + h.gd(2, a) * U[n + a - 1] + h.gd(3, a) * U[2 * n + a - 1];
    }
    // Compression gives a positive pressure: PENALT = 1000 and d = -0.002 yield 2. IDPRIT is the
    // stride, so just the first word of the element's column is overwritten.
    PRIT[static_cast<std::int64_t>(IDPRIT) * (e - 1)] = -PENALT * d;
  }
}

void PRES3D_step(StepContext& s, IterationState& /*it*/) {
  const ICONTR& ic = *s.ic;
  PRES3D(s.GNODE, s.NEL, s.CCORD, s.ID, s.PRIT, ic.NET, ic.NDIM, ic.IDPRIT, s.rc->PENALT, ic.IIZLAZ,
         s.rc->AMI, LANGUG.ISRPS);
}

PressureMode spatial_pressure_mode(const StepContext& s) {
  if (s.ic->NDIM != 8) return {};
  PressureModeTally tally(s.ic->NET);
  // The predicate admits hexahedron rows only, because tetrahedra and prisms share the same 8-node
  // table.
  node_patch_modes(
      s, 8, 3, [](const std::int32_t* row) { return cell_kind(row) == CellKind::Hexahedron; }, tally);
  return tally.result();
}

}  // namespace golt
