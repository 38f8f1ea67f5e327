// Plane quadrilateral kernel FUNQ2D and the projection helper PROJDR.
//
// Isoparametric map x(r, s) = sum H_i(r, s) x_i with the 4-node bilinear or
// the 9-node biquadratic functions (an element of 5 to 8 nodes uses the first
// NNOD of the nine). The Jacobian rows are the parent derivatives of (x, y);
// global derivatives follow from its inverse. Pressure is interpolated with
// the bilinear corner functions HB whatever the element order. In side mode
// the side r = +-1 or s = +-1 through the point gives the line factor (for
// the side integrals of the loops), the outward normal n (the coordinate's
// sign times the rotated tangent, outward for the counter-clockwise node
// order) and the fluxes through the side.
#include "elements/kernels/quad2d.hpp"

#include <array>
#include <cmath>
#include <string>

#include "base/common_records.hpp"
#include "base/platform/format.hpp"
#include "base/platform/stop.hpp"
#include "elements/kernels/gauss_tables.hpp"
#include "elements/kernels/supg2d.hpp"

namespace golt {

namespace {

// Same summation order as SKALPR.
inline double dot(const double* a, const double* b, int n) {
  double s = 0.0;
  for (int i = 0; i < n; ++i) s += a[i] * b[i];
  return s;
}

constexpr int CONSOLE = 6;
// Tolerance of the side test, the single-precision 1.0E-5.
constexpr double SIDE_EPS = 9.999999747378752e-6;

}  // namespace

void quad_shape(double r, double s, std::int32_t NNOD, QuadSet set, double* H, double* Hr,
                double* Hs) {
  const double a = 1.0 + r, b = 1.0 - r, c = 1.0 + s, d = 1.0 - s;
  if (NNOD <= 4) {
    H[0] = a * c / 4.0;
    H[1] = b * c / 4.0;
    H[2] = b * d / 4.0;
    H[3] = a * d / 4.0;
    if (Hr) {
      Hr[0] = c / 4.0;
      Hr[1] = -c / 4.0;
      Hr[2] = -d / 4.0;
      Hr[3] = d / 4.0;
      Hs[0] = a / 4.0;
      Hs[1] = b / 4.0;
      Hs[2] = -b / 4.0;
      Hs[3] = -a / 4.0;
    }
    return;
  }
  const double rr = 1.0 - r * r, ss = 1.0 - s * s;
  const bool centre = !(set == QuadSet::Serendip8 && NNOD == 8);
  const double h9 = centre ? rr * ss : 0.0;
  H[8] = h9;
  H[4] = (rr * c - h9) / 2.0;
  H[5] = (ss * b - h9) / 2.0;
  H[6] = (rr * d - h9) / 2.0;
  H[7] = (ss * a - h9) / 2.0;
  H[0] = (a * c - h9) / 4.0 - (H[4] + H[7]) / 2.0;
  H[1] = (b * c - h9) / 4.0 - (H[4] + H[5]) / 2.0;
  H[2] = (b * d - h9) / 4.0 - (H[5] + H[6]) / 2.0;
  H[3] = (a * d - h9) / 4.0 - (H[6] + H[7]) / 2.0;
  if (!Hr) return;
  const double h9r = centre ? -2.0 * r * ss : 0.0;
  const double h9s = centre ? -2.0 * s * rr : 0.0;
  Hr[8] = h9r;
  Hs[8] = h9s;
  Hr[4] = (-2.0 * r * c - h9r) / 2.0;
  Hs[4] = (rr - h9s) / 2.0;
  Hr[5] = (-ss - h9r) / 2.0;
  Hs[5] = (-2.0 * s * b - h9s) / 2.0;
  Hr[6] = (-2.0 * r * d - h9r) / 2.0;
  Hs[6] = (-rr - h9s) / 2.0;
  Hr[7] = (ss - h9r) / 2.0;
  Hs[7] = (-2.0 * s * a - h9s) / 2.0;
  Hr[0] = (c - h9r) / 4.0 - (Hr[4] + Hr[7]) / 2.0;
  Hs[0] = (a - h9s) / 4.0 - (Hs[4] + Hs[7]) / 2.0;
  Hr[1] = (-c - h9r) / 4.0 - (Hr[4] + Hr[5]) / 2.0;
  Hs[1] = (b - h9s) / 4.0 - (Hs[4] + Hs[5]) / 2.0;
  Hr[2] = (-d - h9r) / 4.0 - (Hr[5] + Hr[6]) / 2.0;
  Hs[2] = (-b - h9s) / 4.0 - (Hs[5] + Hs[6]) / 2.0;
  Hr[3] = (d - h9r) / 4.0 - (Hr[6] + Hr[7]) / 2.0;
  Hs[3] = (-a - h9s) / 4.0 - (Hs[6] + Hs[7]) / 2.0;
}

namespace {

void bilinear(double r, double s, double* HB) {
  const double a = 1.0 + r, b = 1.0 - r, c = 1.0 + s, d = 1.0 - s;
  HB[0] = a * c / 4.0;
  HB[1] = b * c / 4.0;
  HB[2] = b * d / 4.0;
  HB[3] = a * d / 4.0;
}

// Entries of H, Hr, Hs that quad_shape writes for NNOD nodes.
constexpr int shape_entries(int n) { return n <= 4 ? 4 : MAX_PLANE_NODES; }

// The rules of both kinds, made on first use: [kind][order - 1].
struct RuleTables {
  std::array<std::array<std::array<QuadRefPoint, 9>, PLANE_GAUSS_MAX_ORDER>, 2> point;
  RuleTables() {
    for (int kind = 0; kind < 2; ++kind) {
      const std::int32_t nnod = kind == 0 ? 4 : MAX_PLANE_NODES;
      for (int order = 1; order <= PLANE_GAUSS_MAX_ORDER; ++order)
        for (int ir = 1; ir <= order; ++ir)
          for (int is = 1; is <= order; ++is) {
            QuadRefPoint& p = point[kind][order - 1][(ir - 1) * order + (is - 1)];
            p.R = plane_gauss_point(order, ir);
            p.S = plane_gauss_point(order, is);
            p.WR = plane_gauss_weight(order, ir);
            p.WS = plane_gauss_weight(order, is);
            quad_shape(p.R, p.S, nnod, QuadSet::Lagrange9, p.H, p.Hr, p.Hs);
            bilinear(p.R, p.S, p.HB);
          }
    }
  }
};

void funq2d_body(Quad2dPoint& q, const double* hr, const double* hs);

}  // namespace

const QuadRefPoint* quad_rule_points(std::int32_t NNOD, int order) {
  static const RuleTables tables;
  if (order < 1 || order > PLANE_GAUSS_MAX_ORDER) return nullptr;
  return tables.point[NNOD <= 4 ? 0 : 1][order - 1].data();
}

void FUNQ2D(Quad2dPoint& q) {
  const int n = q.NNOD;
  if (n < 1 || n > MAX_PLANE_NODES) {
    fatal(" FUNQ2D: ELEMENT " + std::to_string(q.IEL) + " HAS " + std::to_string(n) +
          " NODES; THE PLANE KERNEL SERVES 1 TO 9");
  }
  double hr[MAX_PLANE_NODES], hs[MAX_PLANE_NODES];
  quad_shape(q.R, q.S, n, QuadSet::Lagrange9, q.H, hr, hs);
  bilinear(q.R, q.S, q.HB);
  funq2d_body(q, hr, hs);
}

void FUNQ2D(Quad2dPoint& q, const QuadRefPoint& at) {
  const int n = q.NNOD;
  if (n < 1 || n > MAX_PLANE_NODES) {
    fatal(" FUNQ2D: ELEMENT " + std::to_string(q.IEL) + " HAS " + std::to_string(n) +
          " NODES; THE PLANE KERNEL SERVES 1 TO 9");
  }
  q.R = at.R;
  q.S = at.S;
  const int m = shape_entries(n);
  for (int i = 0; i < m; ++i) q.H[i] = at.H[i];
  for (int k = 0; k < 4; ++k) q.HB[k] = at.HB[k];
  funq2d_body(q, at.Hr, at.Hs);
}

namespace {

// Everything after the shape functions: nodal values, Jacobian, global
// derivatives, point values, and the side quantities in side mode.
void funq2d_body(Quad2dPoint& q, const double* hr, const double* hs) {
  const int n = q.NNOD;

  // Nodal values of the element (fixed scratch for nine nodes).
  double un[MAX_PLANE_NODES], vn[MAX_PLANE_NODES], tn[MAX_PLANE_NODES];
  for (int i = 0; i < n; ++i) {
    un[i] = q.UE[i];
    vn[i] = q.UE[n + i];
    tn[i] = q.UE[2 * n + 4 + i];
  }

  const double j11 = dot(hr, q.X, n), j12 = dot(hr, q.Y, n);
  const double j21 = dot(hs, q.X, n), j22 = dot(hs, q.Y, n);
  const double det = j11 * j22 - j12 * j21;
  q.DET = det;

  if (det < 0.0) {
    fio::write_free(CONSOLE, {"DETERMINANTE = ", det});
    fio::write_free(CONSOLE, {"DETERMINANTE LESS THEN ZERO FOR ELEMENT NUMBER  ", q.IEL});
    fio::write_free(q.IIZLAZ, {"DETERMINANTE = ", det});
    fio::write_free(q.IIZLAZ, {"DETERMINANTE LESS THEN ZERO FOR ELEMENT NUMBER  ", q.IEL});
    fio::write_free(q.IIZLAZ, {"      NODES:       COORDINATES (X,Y):  "});
    for (int i = 0; i < n; ++i) fio::write_fmt(q.IIZLAZ, "(I10,3X,2D13.5)", {i + 1, q.X[i], q.Y[i]});
  }

  // A zero determinant (a collapsed element) has no inverse map: its
  // derivatives are set to zero so that nothing infinite reaches the loops;
  // the element's integrals carry the factor det J = 0 anyway.
  if (det != 0.0) {
    for (int i = 0; i < n; ++i) {
      q.HX[i] = (j22 * hr[i] - j12 * hs[i]) / det;
      q.HY[i] = (j11 * hs[i] - j21 * hr[i]) / det;
    }
  } else {
    for (int i = 0; i < n; ++i) q.HX[i] = q.HY[i] = 0.0;
  }

  if (q.IUPW == 1) SUPG2D(q.X, q.Y, un, vn, q.H, q.HX, q.HY, n, q.AKT, q.GUSM, q.AMI);

  // Point values and gradients (the same sums serve the side fluxes).
  q.U1 = dot(q.H, un, n);
  q.V1 = dot(q.H, vn, n);
  q.DTDX = dot(q.HX, tn, n);
  q.DTDY = dot(q.HY, tn, n);
  q.DUDX = dot(q.HX, un, n);
  q.DVDY = dot(q.HY, vn, n);
  q.DUDY = dot(q.HY, un, n);
  q.DVDX = dot(q.HX, vn, n);

  if (q.KSIDE == 0) return;

  // Side frame: the side r = +-1 when the point lies on it (a corner takes
  // this side too), otherwise the side s = +-1.
  double len, nx, ny, tx, ty;
  if (std::fabs(q.R - 1.0) < SIDE_EPS || std::fabs(q.R + 1.0) < SIDE_EPS) {
    len = std::sqrt(j21 * j21 + j22 * j22);
    nx = q.R * j22;
    ny = -q.R * j21;
    tx = q.R * j21;
    ty = q.R * j22;
  } else {
    len = std::sqrt(j11 * j11 + j12 * j12);
    nx = -q.S * j12;
    ny = q.S * j11;
    tx = q.S * j11;
    ty = q.S * j12;
  }
  // A side of zero length has no direction: normal and tangent stay zero,
  // and with them the fluxes (the side integrals carry the factor 0 anyway).
  if (len != 0.0) {
    nx /= len;
    ny /= len;
    tx /= len;
    ty /= len;
  } else {
    nx = ny = tx = ty = 0.0;
  }
  q.DL = len;
  q.NX = nx;
  q.NY = ny;

  if (q.PENALT < 1.0) {
    q.PS = dot(q.HB, q.UE + 2 * n, n < 4 ? n : 4);
  } else if (q.PENALT == 1.0) {
    q.PS = 0.0;
  } else {
    double div = q.DUDX + q.DVDY;
    if (q.INDAX == 1) {
      const double xbar = dot(q.HB, q.X, n < 4 ? n : 4);
      // On the axis the radial velocity vanishes and u/x tends to du/dx.
      div += (xbar != 0.0) ? q.U1 / xbar : q.DUDX;
    }
    q.PS = -q.PENALT * div;
  }

  q.SIDE0 = 0.0;

  if (q.KSIDE == 1) {
    q.FLUX1 = q.AMI * (nx * q.DUDX + ny * q.DUDY);
    q.FLUX2 = q.AMI * (nx * q.DVDX + ny * q.DVDY);
    double dudn = 0.0, dvdn = 0.0;
    for (int i = 0; i < n; ++i) {
      const double wt = tx * un[i] + ty * vn[i];
      const double dn = nx * q.HX[i] + ny * q.HY[i];
      dudn += dn * (wt * tx);
      dvdn += dn * (wt * ty);
    }
    SIDDER.DUDN = dudn;
    SIDDER.DVDN = dvdn;
  } else if (q.KSIDE == 2) {
    q.FLUX2 = 0.0;
    q.FLUX1 = q.AKT * (nx * q.DTDX + ny * q.DTDY);
  } else {
    q.FLUX1 = 0.0;
    q.FLUX2 = 0.0;
  }
}

}  // namespace

void PROJDR(const double* /*Q*/, const double* V, double* OUT, std::int32_t N, double C, double S) {
  for (std::int32_t i = 0; i < N; ++i) {
    const double d = C * V[i] + S * V[N + i];
    OUT[2 * i] = C * d;
    OUT[2 * i + 1] = S * d;
  }
}

}  // namespace golt
