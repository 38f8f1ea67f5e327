// Wall force totals of hexahedral models (see wall_forces.hpp).
#include "tools/post/wall_forces.hpp"

#include <cmath>
#include <string>

#include "driver/common_records.hpp"
#include "driver/platform/format.hpp"
#include "elements/kernels/gauss_tables.hpp"
#include "elements/kernels/hexahedron.hpp"
#include "elements/spatial/mesh_velocity.hpp"
#include "elements/spatial/wall_faces.hpp"
#include "tools/post/post_arguments.hpp"
#include "tools/post/tube_faces.hpp"

namespace golt {

namespace {

constexpr int NN = 8;             // nodes of the element
constexpr int NV = 3 * NN;        // velocity rows
constexpr int NU = 4 * NN + 8;    // element values: u, v, w, eight pressures, T

void check_counts(std::string_view R, std::int64_t NDIM, std::int64_t NETIP) {
  if (NDIM != NN)
    post::refuse(R, "NDIM = " + std::to_string(NDIM) + ": 8-NODE HEXAHEDRA NEEDED");
  if (NETIP < 3) post::refuse(R, "NETIP = " + std::to_string(NETIP) + ": A SPATIAL PROBLEM (3) NEEDED");
}

// The common start: wall-face counts, inlets off the wall, FSHEAR cleared.
void wall_counts(std::string_view R, IView2 NEL, std::span<std::int32_t> INDEL, IView2 IDKOD,
                 IView2 NZAD, std::int64_t NUMZAD, RView2 FSHEAR, std::int64_t NP) {
  for (std::int64_t r = 1; r <= NUMZAD; ++r)
    post::require_range(R, "PRESCRIBED NODES", NZAD(1, r), NZAD(1, r), NP, "NP");
  WALLHX(NEL, INDEL.data(), static_cast<std::int32_t>(NEL.n2), static_cast<std::int32_t>(NP),
         static_cast<std::int32_t>(NEL.n1 - 1), IDKOD, WallRule::none());
  for (std::int64_t r = 1; r <= NUMZAD; ++r)
    if (NZAD(2, r) < 4) INDEL[NZAD(1, r) - 1] = 0;
  for (std::int64_t N = 1; N <= NP; ++N)
    for (int k = 1; k <= 3; ++k) FSHEAR(k, N) = 0.0;
}

void print_totals(int unit, RView2 SILE, RView2 FSHEAR, std::int64_t NP) {
  double F[3] = {}, S[3] = {};
  for (std::int64_t N = 1; N <= NP; ++N)
    for (int k = 0; k < 3; ++k) {
      F[k] += SILE(k + 1, N);
      S[k] += FSHEAR(k + 1, N);
    }
  fio::write_free(unit, {"total force Fx= ", F[0]});
  fio::write_free(unit, {"total force Fy= ", F[1]});
  fio::write_free(unit, {"total force Fz= ", F[2]});
  fio::write_free(unit, {"total SHEAR force Fx= ", S[0]});
  fio::write_free(unit, {"total SHEAR force Fy= ", S[1]});
  fio::write_free(unit, {"total SHEAR force Fz= ", S[2]});
}

// Element blocks of TOTFOR, reused from element to element.
struct Blocks {
  double C[NN][NN], V[NN][NN], M[NN][NN];
  double B[3][NN][NN];     // B[l][i][q]: -HP_q dN_i/dx_l
  double P[3][3][NN][NN];  // penalty
};

void check_loop_list(const SpatialLoopList& a) {
  constexpr std::string_view R = "TOTFOR";
  check_counts(R, a.NDIM, a.NETIP);
  if (a.ND < 4 * a.NDIM + 8)
    post::refuse(R, "ND = " + std::to_string(a.ND) + ": AT LEAST 4 NDIM + 8 = " +
                        std::to_string(4 * a.NDIM + 8) + " ROWS NEEDED");
  if (a.NGAUSS < 1 || a.NGAUSS > HEX_GAUSS_MAX_ORDER)
    post::refuse(R, "NGAUSS = " + std::to_string(a.NGAUSS) + ": 1 TO 5 POINTS PER DIRECTION");
  if (a.NSTAC == 0 && a.DT == 0.0) post::refuse(R, "TIME STEP DT = 0 IN A TRANSIENT PROBLEM (NSTAC = 0)");
  post::require_gnode(R, a.GNODE, a.NP);
  post::require_extent(R, "NEL", a.NEL, a.NDIM + 1, a.NET);
  post::require_elements(R, a.NEL, a.NDIM, a.NET, a.NP);
  post::require_extent(R, "IDKOD", a.IDKOD, 3, a.NP);
  post::require_extent(R, "CCORD", a.CCORD, 3, a.NP);
  post::require_extent(R, "SKE", a.SKE, a.ND, a.ND);
  post::require_extent(R, "SILE", a.SILE, a.NETIP, a.NP);
  post::require_extent(R, "FSHEAR", a.FSHEAR, 3, a.NP);
  post::require_extent(R, "NZAD", a.NZAD, 3, a.NUMZAD);
  if (a.IALE == 1) post::require_extent(R, "VMESH", a.VMESH, 3, a.NP);
  if (static_cast<std::int64_t>(a.INDEL.size()) < a.NP)
    post::refuse(R, "INDEL OF " + std::to_string(a.INDEL.size()) + " NODES, NP = " + std::to_string(a.NP));
}

}  // namespace

void TOTFOR(SpatialLoopList& a) {
  check_loop_list(a);
  // The table's own view of its NET elements and NP nodes.
  const IView2 NEL(a.NEL.p, a.NEL.n1, a.NET);
  wall_counts("TOTFOR", NEL, a.INDEL, a.IDKOD, a.NZAD, a.NUMZAD, a.FSHEAR, a.NP);

  static Blocks b;
  double X[3 * MAX_HEX_NODES] = {}, U[NU], U0[NV], VM[NV];
  double s1[NV], s2[NV];
  HexPoint h;
  h.X = X;
  h.U = U;
  h.MU = a.AMI;
  h.NNOD = NN;
  h.LANG = LANGUG.ISRPS;
  h.LISTING = a.IIZLAZ;
  h.UPW = a.IUPW;
  h.NEL = a.NEL.p;
  h.KFIX = 0;
  const double rho = a.GUSM;
  const RView2 SKE = a.SKE;
  const std::int64_t ND = a.ND;

  for (std::int32_t e = 1; e <= a.NET; ++e) {
    for (int i = 0; i < NN; ++i) {
      const std::int32_t N = NEL(i + 1, e);
      for (int c = 0; c < 3; ++c) {
        X[i + MAX_HEX_NODES * c] = a.CCORD(c + 1, N);
        U[c * NN + i] = a.GNODE(2, c + 1, N);
        U0[c * NN + i] = a.GNODE(1, c + 1, N);
        if (a.IALE == 1) VM[c * NN + i] = a.VMESH(c + 1, N);
      }
      U[NV + i] = a.GNODE(2, 4, N);
      U[NV + 8 + i] = a.GNODE(2, 5, N);
    }
    b = Blocks{};
    h.IEL = e;

    // Volume rule.
    const int G = a.NGAUSS;
    for_each_hex_gauss_point(G, [&](double r, double s, double t, double weight) {
      h.R = r;
      h.S = s;
      h.T = t;
      FUNHEX(h);
      double u = h.U1, v = h.U2, w = h.U3;
      if (a.IALE == 1) RELV3D(U, VM, u, v, w, NN, h.H);
      const double om = weight * h.DET;
      for (int i = 0; i < NN; ++i) {
        const double Ni = h.H[i];
        for (int j = 0; j < NN; ++j) {
          const double Nj = h.H[j];
          const double conv = u * h.gd(1, j + 1) + v * h.gd(2, j + 1) + w * h.gd(3, j + 1);
          const double lap = h.gd(1, i + 1) * h.gd(1, j + 1) + h.gd(2, i + 1) * h.gd(2, j + 1) +
                             h.gd(3, i + 1) * h.gd(3, j + 1);
          b.C[i][j] += rho * Ni * conv * om;
          b.V[i][j] += a.AMI * lap * om;
          b.M[i][j] += rho * Ni * Nj * om;
        }
        if (a.PENALT < 1.0)
          for (int l = 0; l < 3; ++l)
            for (int q = 0; q < 8; ++q) b.B[l][i][q] += -h.HP[q] * h.gd(l + 1, i + 1) * om;
      }
    });

    // Penalty rule of one point fewer per direction.
    const bool penalty = a.PENALT > 0.0 && G >= 2;
    if (penalty) {
      for_each_hex_gauss_point(G - 1, [&](double r, double s, double t, double weight) {
        h.R = r;
        h.S = s;
        h.T = t;
        FUNHEX(h);
        const double om = weight * h.DET;
        for (int p = 0; p < 3; ++p)
          for (int q = 0; q < 3; ++q)
            for (int i = 0; i < NN; ++i)
              for (int j = 0; j < NN; ++j)
                b.P[p][q][i][j] += a.PENALT * h.gd(p + 1, i + 1) * h.gd(q + 1, j + 1) * om;
      });
    }

    // Velocity rows (and the transposed pressure rows) of the residual's
    // operator: convection and viscous term, pressure coupling.
    for (std::int64_t c = 1; c <= ND; ++c)
      for (std::int64_t r = 1; r <= ND; ++r) SKE(r, c) = 0.0;
    for (int p = 0; p < 3; ++p)
      for (int i = 0; i < NN; ++i) {
        const int row = p * NN + i + 1;
        for (int j = 0; j < NN; ++j) SKE(row, p * NN + j + 1) = b.C[i][j] + b.V[i][j];
        for (int q = 0; q < 8; ++q) {
          SKE(row, NV + q + 1) = b.B[p][i][q];
          SKE(NV + q + 1, row) = b.B[p][i][q];
        }
      }
    // The momentum residual of the current state: the operator rows times
    // the current values, and the time term M (U - U0) / DT of a transient
    // problem (the change over the step, not the current values).
    const bool transient = a.NSTAC == 0;
    auto velocity_rows = [&](double* out) {
      for (int r = 1; r <= NV; ++r) {
        double s = 0.0;
        for (int c = 1; c <= NU; ++c) s += SKE(r, c) * U[c - 1];
        if (transient) {
          const int p = (r - 1) / NN, i = (r - 1) % NN;
          for (int j = 0; j < NN; ++j) s += b.M[i][j] * (U[p * NN + j] - U0[p * NN + j]) / a.DT;
        }
        out[r - 1] = s;
      }
    };
    velocity_rows(s2);
    if (penalty) {
      for (int p = 0; p < 3; ++p)
        for (int i = 0; i < NN; ++i)
          for (int q = 0; q < 3; ++q)
            for (int j = 0; j < NN; ++j) SKE(p * NN + i + 1, q * NN + j + 1) += b.P[p][q][i][j];
      velocity_rows(s1);
    } else {
      for (int r = 0; r < NV; ++r) s1[r] = s2[r];
    }

    // Every wall node takes the element's full rows.
    for (int i = 0; i < NN; ++i) {
      const std::int32_t N = NEL(i + 1, e);
      if (a.INDEL[N - 1] == 0) continue;
      for (int k = 0; k < 3; ++k) {
        a.SILE(k + 1, N) -= s1[k * NN + i];
        a.FSHEAR(k + 1, N) -= s2[k * NN + i];
      }
    }
  }
  print_totals(a.IIZLAZ, a.SILE, a.FSHEAR, a.NP);
}

void TOTFR2(RView3 GNODE, IView2 NEL, IView2 IDKOD, RView2 XCRD, std::int32_t IUNIT, RView2 SILE,
            RView2 SHEAR, std::span<std::int32_t> INDEL, IView2 NZAD, RView2 FSHEAR) {
  constexpr std::string_view R = "TOTFR2";
  const std::int64_t NP = GNODE.n3, NET = NEL.n2;
  check_counts(R, NEL.n1 - 1, SILE.n1);
  post::require_gnode(R, GNODE, NP);
  post::require_elements(R, NEL, NN, NET, NP);
  post::require_extent(R, "IDKOD", IDKOD, 3, NP);
  post::require_extent(R, "XCRD", XCRD, 3, NP);
  post::require_extent(R, "SILE", SILE, 3, NP);
  post::require_extent(R, "SHEAR", SHEAR, 3, NP);
  post::require_extent(R, "FSHEAR", FSHEAR, 3, NP);
  if (static_cast<std::int64_t>(INDEL.size()) < NP)
    post::refuse(R, "INDEL OF " + std::to_string(INDEL.size()) + " NODES, NP = " + std::to_string(NP));
  if (NZAD.n2 > 0) post::require_extent(R, "NZAD", NZAD, 3, NZAD.n2);
  wall_counts(R, NEL, INDEL, IDKOD, NZAD, NZAD.n2, FSHEAR, NP);

  // Faces as corners a, b, c, d around the face; the normal (b - a) x (c -
  // a) points out of the element.
  static constexpr int FACE[6][4] = {{8, 5, 1, 4}, {7, 3, 2, 6}, {6, 2, 1, 5},
                                     {7, 8, 4, 3}, {3, 4, 1, 2}, {7, 6, 5, 8}};
  for (std::int64_t e = 1; e <= NET; ++e)
    for (const auto& f : FACE) {
      std::int32_t n[4];
      bool wall = true;
      for (int k = 0; k < 4; ++k) {
        n[k] = NEL(f[k], e);
        // A node lies on a counted wall face exactly when it is a wall node
        // not named by an inlet record.
        wall = wall && INDEL[n[k] - 1] != 0;
      }
      if (!wall) continue;
      const double* xa = &XCRD(1, n[0]);
      const double* xb = &XCRD(1, n[1]);
      const double* xc = &XCRD(1, n[2]);
      const double* xd = &XCRD(1, n[3]);
      const double e1[3] = {xb[0] - xa[0], xb[1] - xa[1], xb[2] - xa[2]};
      const double e2[3] = {xc[0] - xa[0], xc[1] - xa[1], xc[2] - xa[2]};
      double nv[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                      e1[0] * e2[1] - e1[1] * e2[0]};
      const double len = std::sqrt(nv[0] * nv[0] + nv[1] * nv[1] + nv[2] * nv[2]);
      const double scale = std::sqrt(e1[0] * e1[0] + e1[1] * e1[1] + e1[2] * e1[2]) *
                           std::sqrt(e2[0] * e2[0] + e2[1] * e2[1] + e2[2] * e2[2]);
      // Corners a, b, c on a line (or coinciding) give no normal: no force.
      if (!(len > 1.0e-12 * scale)) continue;
      for (double& c : nv) c /= len;
      // The diagonal b-d in the middle of the two triangles.
      const double A = two_triangle_area(xa, xb, xd, xc);
      const double p = (GNODE(2, 4, n[0]) + 640000.0 + GNODE(2, 4, n[1]) + GNODE(2, 4, n[2]) +
                        GNODE(2, 4, n[3])) / 4.0;
      for (int k = 1; k <= 3; ++k) {
        const double tau = (SHEAR(k, n[0]) + SHEAR(k, n[1]) + SHEAR(k, n[2]) + SHEAR(k, n[3])) / 4.0;
        for (std::int32_t node : n) {
          SILE(k, node) += (nv[k - 1] * p + tau) * A / 4.0;
          FSHEAR(k, node) += tau * A / 4.0;
        }
      }
    }
  print_totals(IUNIT, SILE, FSHEAR, NP);
}

double QUADAR(RView2 XCRD, std::int32_t N1, std::int32_t N2, std::int32_t N3, std::int32_t N4) {
  for (std::int32_t N : {N1, N2, N3, N4}) post::require_range("QUADAR", "NODES", N, N, XCRD.n2, "NP");
  return two_triangle_area(&XCRD(1, N1), &XCRD(1, N2), &XCRD(1, N3), &XCRD(1, N4));
}

}  // namespace golt
