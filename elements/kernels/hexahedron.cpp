// Hexahedron kernel FUNHEX (and the body it shares with FUNH21), and PERPAX.
//
// Isoparametric map x(r, s, t) = sum H_i x_i. The 21-node functions are built
// hierarchically: the centre bubble H21 = (1-r^2)(1-s^2)(1-t^2), the twelve
// edge functions M_k less H21/4, and the trilinear corner functions less
// H21/8 and less half of each adjacent corrected edge function, so that every
// function is 1 at its own node and 0 at the others. The Jacobian
// J(l, m) = dx_m/dxi_l is inverted by MINV; the face normal of the face
// xi_l = +-1 is the cross product of the two in-face rows of J, signed with
// the fixed coordinate so that it points out of a positively oriented element.
#include "elements/kernels/hexahedron.hpp"

#include <cmath>
#include <string>

#include "base/common_records.hpp"
#include "base/matrix_inverse.hpp"
#include "base/platform/format.hpp"
#include "base/platform/stop.hpp"

namespace golt {

namespace {

constexpr int CONSOLE = 6;
constexpr int JACOBIAN_UNIT = 3;  // never opened: its records go to "fort.3"

// Parent coordinates of the 21 nodes.
constexpr double NODE[MAX_HEX_NODES][3] = {
    {1, 1, 1},   {-1, 1, 1},  {-1, -1, 1}, {1, -1, 1},  {1, 1, -1},  {-1, 1, -1}, {-1, -1, -1},
    {1, -1, -1}, {0, 1, 1},   {-1, 0, 1},  {0, -1, 1},  {1, 0, 1},   {0, 1, -1},  {-1, 0, -1},
    {0, -1, -1}, {1, 0, -1},  {1, 1, 0},   {-1, 1, 0},  {-1, -1, 0}, {1, -1, 0},  {0, 0, 0}};

// The two corners (1-based) of each mid-side node 9..20.
constexpr int EDGE_CORNERS[12][2] = {{1, 2}, {2, 3}, {3, 4}, {4, 1}, {5, 6}, {6, 7},
                                     {7, 8}, {8, 5}, {1, 5}, {2, 6}, {3, 7}, {4, 8}};

inline double dot(const double* a, const double* b, int n) {
  double s = 0.0;
  for (int i = 0; i < n; ++i) s += a[i] * b[i];
  return s;
}

inline void cross(const double* a, const double* b, double* c) {
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}

// Outputs that a call would have formed after the determinant test: zeroed
// when the test fails, so that nothing of an earlier element is left there.
void clear_after_det(HexPoint& h, bool face, int indfl, hexkernel::Variant v) {
  for (int i = 0; i < 3 * h.NNOD; ++i) h.GD[i] = 0.0;
  h.DUDX = h.DUDY = h.DUDZ = 0.0;
  h.DVDX = h.DVDY = h.DVDZ = 0.0;
  h.DWDX = h.DWDY = h.DWDZ = 0.0;
  h.DTDX = h.DTDY = h.DTDZ = 0.0;
  if (!face) return;
  h.AREA = 0.0;
  h.DTDN = 0.0;
  const bool writes_f = (v == hexkernel::Variant::FUNHEX) ? (indfl == 0 || indfl == 1) : indfl == 1;
  if (writes_f) h.F1 = h.F2 = h.F3 = 0.0;
}

void report_determinant(const HexPoint& h) {
  fio::write_free(CONSOLE, {"DETERMINANTE LESS THEN ZERO FOR ELEMENT ", h.IEL});
  fio::write_free(h.LISTING, {"DETERMINANTE LESS THEN ZERO FOR ELEMENT ", h.IEL});
  fio::write_free(h.LISTING, {"DETERMINANTE= ", h.DET});
  fio::write_free(h.LISTING, {"NODES  COORDINATES"});
  const int n = h.NNOD;
  for (int i = 1; i <= n; ++i) {
    // Global node number from the element's row of the table (the local
    // number when no table is given).
    const int node = (h.NEL && h.IEL >= 1)
                         ? h.NEL[static_cast<std::int64_t>(h.IEL - 1) * (n + 1) + (i - 1)]
                         : i;
    const double x = h.X[i - 1], y = h.X[21 + i - 1], z = h.X[42 + i - 1];
    fio::write_fmt(h.LISTING, "(I5,3D13.5)", {node, x, y, z});
    fio::write_fmt(h.LISTING, "(I5,3F10.6)", {node, x, y, z});
  }
}

[[noreturn]] void stop_on_face(const HexPoint& h, int kfix, double area) {
  if (h.LANG == 1) {
    fio::write_fmt(JACOBIAN_UNIT,
                   "(' ** ERROR **: JACOBIAN EQUAL OR LESS THEN ZERO'/' FOR ELEMENT No.',I5/"
                   "9X,'KFIX=',I5/12X,'R=',F10.5/12X,'S=',F10.5/12X,'T=',F10.5/10X,'DET=',F10.5)",
                   {h.IEL, kfix, h.R, h.S, h.T, area});
  } else if (h.LANG == 0) {
    fio::write_fmt(JACOBIAN_UNIT,
                   "(' ** GRESKA **: JAKOBIJAN JEDNAK ILI MANJI OD NULE'/' ZA ELEMENT No.',I5/"
                   "9X,'KFIX=',I5/12X,'R=',F10.5/12X,'S=',F10.5/12X,'T=',F10.5/10X,'DET=',F10.5)",
                   {h.IEL, kfix, h.R, h.S, h.T, area});
  }
  stop_run(EXIT_FATAL);
}

}  // namespace

namespace hexkernel {

void shape(double r, double s, double t, int nnod, double* H, double* W, double* dH) {
  const double xi[3] = {r, s, t};
  for (int i = 0; i < MAX_HEX_NODES; ++i) {
    H[i] = 0.0;
    if (dH) dH[3 * i] = dH[3 * i + 1] = dH[3 * i + 2] = 0.0;
  }
  // Corner functions G_i = (1 + r_i r)(1 + s_i s)(1 + t_i t) / 8.
  for (int i = 0; i < 8; ++i) {
    const double f0 = 1.0 + NODE[i][0] * r, f1 = 1.0 + NODE[i][1] * s, f2 = 1.0 + NODE[i][2] * t;
    H[i] = f0 * f1 * f2 / 8.0;
    W[i] = H[i];
    if (dH) {
      dH[3 * i] = NODE[i][0] * f1 * f2 / 8.0;
      dH[3 * i + 1] = f0 * NODE[i][1] * f2 / 8.0;
      dH[3 * i + 2] = f0 * f1 * NODE[i][2] / 8.0;
    }
  }
  if (nnod == 8) return;

  // Centre bubble.
  const double q0 = 1.0 - r * r, q1 = 1.0 - s * s, q2 = 1.0 - t * t;
  const double b = q0 * q1 * q2;
  const double db[3] = {-2.0 * r * q1 * q2, -2.0 * s * q0 * q2, -2.0 * t * q0 * q1};
  H[20] = b;
  if (dH) {
    dH[60] = db[0];
    dH[61] = db[1];
    dH[62] = db[2];
  }
  // Edge functions: (1 - xi_d^2) times the linear factors of the two other
  // directions, over 4; d is the direction in which the node's coordinate is 0.
  for (int k = 8; k < 20; ++k) {
    int d = 0;
    while (NODE[k][d] != 0.0) ++d;
    double f[3], df[3];
    for (int e = 0; e < 3; ++e) {
      if (e == d) {
        f[e] = 1.0 - xi[e] * xi[e];
        df[e] = -2.0 * xi[e];
      } else {
        f[e] = 1.0 + NODE[k][e] * xi[e];
        df[e] = NODE[k][e];
      }
    }
    H[k] = f[0] * f[1] * f[2] / 4.0 - b / 4.0;
    if (dH) {
      dH[3 * k] = df[0] * f[1] * f[2] / 4.0 - db[0] / 4.0;
      dH[3 * k + 1] = f[0] * df[1] * f[2] / 4.0 - db[1] / 4.0;
      dH[3 * k + 2] = f[0] * f[1] * df[2] / 4.0 - db[2] / 4.0;
    }
  }
  for (int i = 0; i < 8; ++i) {
    H[i] -= b / 8.0;
    if (dH)
      for (int l = 0; l < 3; ++l) dH[3 * i + l] -= db[l] / 8.0;
  }
  for (int k = 8; k < 20; ++k) {
    for (int c = 0; c < 2; ++c) {
      const int i = EDGE_CORNERS[k - 8][c] - 1;
      H[i] -= H[k] / 2.0;
      if (dH)
        for (int l = 0; l < 3; ++l) dH[3 * i + l] -= dH[3 * k + l] / 2.0;
    }
  }
}

void evaluate(HexPoint& h, Variant v) {
  const int n = h.NNOD;
  const char* name = (v == Variant::FUNHEX) ? "FUNHEX" : "FUNH21";
  if (n < 8 || n > MAX_HEX_NODES) {
    fatal(std::string(" ") + name + ": ELEMENT " + std::to_string(h.IEL) + " HAS " +
          std::to_string(n) + " NODES; THE HEXAHEDRON KERNEL SERVES 8 TO 21");
  }
  const int indfl = INDFLB.INDFL;
  const bool face = h.KFIX > 0;

  h.TAU[0] = h.TAU[1] = h.TAU[2] = 0.0;
  double dp[3 * MAX_HEX_NODES];  // parent derivatives, (3, 21)
  shape(h.R, h.S, h.T, n, h.H, h.HP, dp);
  // Weighting entries beyond the corners have no function of their own; they
  // start from zero so that an upwind term is added to a defined value.
  for (int i = 8; i < n; ++i) h.HP[i] = 0.0;
  if (v == Variant::FUNH21 && h.NPF == 1) h.HP[0] = 1.0;

  // Nodal values.
  double un[MAX_HEX_NODES], vn[MAX_HEX_NODES], wn[MAX_HEX_NODES], tn[MAX_HEX_NODES], pn[8];
  for (int i = 0; i < n; ++i) {
    un[i] = h.U[i];
    vn[i] = h.U[n + i];
    wn[i] = h.U[2 * n + i];
    tn[i] = h.U[3 * n + 8 + i];
  }
  int npres = 8;
  if (v == Variant::FUNH21) {
    npres = h.NPF < n ? h.NPF : n;
    if (npres > 8) npres = 8;
    if (npres < 0) npres = 0;
  }
  for (int i = 0; i < npres; ++i) pn[i] = h.U[3 * n + i];

  // Jacobian J(l, m) = sum dH_i/dxi_l x_m(i), kept and copied for MINV
  // (column-major: jac[3 m + l]).
  // The nine sums run over the nodes in order, interleaved.
  double jac[9] = {}, inv[9];
  for (int i = 0; i < n; ++i) {
    const double xm[3] = {h.X[i], h.X[21 + i], h.X[42 + i]};
    for (int m = 0; m < 3; ++m)
      for (int l = 0; l < 3; ++l) jac[3 * m + l] += dp[3 * i + l] * xm[m];
  }
  for (int k = 0; k < 9; ++k) inv[k] = jac[k];
  // Squared lengths of the tangent vectors dx/dxi_l (the rows of J).
  double tangent2[3];
  for (int l = 0; l < 3; ++l) tangent2[l] = jac[l] * jac[l] + jac[3 + l] * jac[3 + l] + jac[6 + l] * jac[6 + l];

  h.U1 = dot(h.H, un, n);
  h.U2 = dot(h.H, vn, n);
  h.U3 = dot(h.H, wn, n);

  std::int32_t lw[3], mw[3];
  MINV(inv, 3, h.DET, lw, mw);
  if (v == Variant::FUNHEX) {
    const double scale2 = HEX_FLAT_REL * HEX_FLAT_REL * tangent2[0] * tangent2[1] * tangent2[2];
    if (!(h.DET > 0.0 && h.DET * h.DET > scale2)) {
      clear_after_det(h, face, indfl, v);
      report_determinant(h);
      return;
    }
  }

  // Global derivatives dH_i/dx_k = sum_l Jinv(k, l) dH_i/dxi_l. A singular
  // Jacobian (MINV returns exactly 0 and a partly transformed matrix) gives
  // zero derivatives instead of meaningless ones.
  if (h.DET != 0.0) {
    for (int i = 0; i < n; ++i)
      for (int k = 0; k < 3; ++k)
        h.GD[3 * i + k] =
            inv[k] * dp[3 * i] + inv[3 + k] * dp[3 * i + 1] + inv[6 + k] * dp[3 * i + 2];
  } else {
    for (int i = 0; i < 3 * n; ++i) h.GD[i] = 0.0;
  }
  if (h.CORNER_GRADIENTS) {
    // The trilinear corner functions' parent derivatives through the same
    // inverse (zero with a singular Jacobian).
    for (int a = 0; a < 8; ++a) {
      const double f0 = 1.0 + NODE[a][0] * h.R, f1 = 1.0 + NODE[a][1] * h.S, f2 = 1.0 + NODE[a][2] * h.T;
      const double d[3] = {NODE[a][0] * f1 * f2 / 8.0, f0 * NODE[a][1] * f2 / 8.0, f0 * f1 * NODE[a][2] / 8.0};
      for (int k = 0; k < 3; ++k)
        h.GP[3 * a + k] = h.DET != 0.0 ? inv[k] * d[0] + inv[3 + k] * d[1] + inv[6 + k] * d[2] : 0.0;
    }
  }

  if (h.UPW == 1) {
    const double speed = std::sqrt(h.U1 * h.U1 + h.U2 * h.U2 + h.U3 * h.U3);
    // FUNHEX scales the term by 2/mu; with no viscosity given the factor is
    // undefined and no term is added.
    const bool scaled = (v == Variant::FUNHEX);
    if (speed > 1.0e-15 && !(scaled && h.MU == 0.0)) {
      const double f = scaled ? 2.0 / h.MU : 1.0;
      for (int i = 0; i < n; ++i) {
        const double conv = h.U1 * h.GD[3 * i] + h.U2 * h.GD[3 * i + 1] + h.U3 * h.GD[3 * i + 2];
        h.HP[i] = h.HP[i] + (scaled ? f * conv : conv) / speed;
      }
    }
  }

  // Gradients of u, v, w and T.
  {
    double g[4][3] = {};
    for (int i = 0; i < n; ++i) {
      const double* d = h.GD + 3 * i;
      for (int k = 0; k < 3; ++k) {
        g[0][k] += d[k] * un[i];
        g[1][k] += d[k] * vn[i];
        g[2][k] += d[k] * wn[i];
        g[3][k] += d[k] * tn[i];
      }
    }
    h.DUDX = g[0][0], h.DUDY = g[0][1], h.DUDZ = g[0][2];
    h.DVDX = g[1][0], h.DVDY = g[1][1], h.DVDZ = g[1][2];
    h.DWDX = g[2][0], h.DWDY = g[2][1], h.DWDZ = g[2][2];
    h.DTDX = g[3][0], h.DTDY = g[3][1], h.DTDZ = g[3][2];
  }

  if (!face) return;

  // Face through the point: rows of J are the tangent vectors.
  const double tr[3] = {jac[0], jac[3], jac[6]};
  const double ts[3] = {jac[1], jac[4], jac[7]};
  const double tt[3] = {jac[2], jac[5], jac[8]};
  double c[3], sign, in_face2;  // in_face2: product of the squared in-face tangent lengths
  const int sel = (h.KFIX == 2 || h.KFIX == 3) ? h.KFIX : 1;
  if (sel == 1) {
    cross(ts, tt, c);
    sign = h.R;
    in_face2 = tangent2[1] * tangent2[2];
  } else if (sel == 2) {
    cross(tt, tr, c);
    sign = h.S;
    in_face2 = tangent2[2] * tangent2[0];
  } else {
    cross(tr, ts, c);
    sign = h.T;
    in_face2 = tangent2[0] * tangent2[1];
  }
  const double area2 = c[0] * c[0] + c[1] * c[1] + c[2] * c[2];
  const double area = std::sqrt(area2);
  h.AREA = area;
  // A collapsed face has no normal: report it and stop before dividing.
  if (!(area2 > HEX_FLAT_REL * HEX_FLAT_REL * in_face2)) stop_on_face(h, h.KFIX, area);
  const double nrm[3] = {sign * c[0] / area, sign * c[1] / area, sign * c[2] / area};
  for (int k = 0; k < 3; ++k) h.NF[k] = nrm[k];

  // Normal derivatives of the tangential velocity field.
  double tau[3 * MAX_HEX_NODES];
  PERPAX(nrm, h.U, tau, n);
  for (int i = 0; i < n; ++i) {
    const double dn = nrm[0] * h.GD[3 * i] + nrm[1] * h.GD[3 * i + 1] + nrm[2] * h.GD[3 * i + 2];
    h.TAU[0] += dn * tau[3 * i];
    h.TAU[1] += dn * tau[3 * i + 1];
    h.TAU[2] += dn * tau[3 * i + 2];
  }

  const double p = dot(h.HP, pn, npres);
  const double tx = -p * nrm[0] + h.MU * (nrm[0] * h.DUDX + nrm[1] * h.DUDY + nrm[2] * h.DUDZ);
  const double ty = -p * nrm[1] + h.MU * (nrm[0] * h.DVDX + nrm[1] * h.DVDY + nrm[2] * h.DVDZ);
  const double tz = -p * nrm[2] + h.MU * (nrm[0] * h.DWDX + nrm[1] * h.DWDY + nrm[2] * h.DWDZ);
  if (v == Variant::FUNHEX) {
    if (indfl == 0) {
      h.F1 = tx, h.F2 = ty, h.F3 = tz;
    } else if (indfl == 1) {
      h.F1 = nrm[0], h.F2 = nrm[1], h.F3 = nrm[2];
    }
  } else if (indfl == 1) {
    h.F1 = tx, h.F2 = ty, h.F3 = tz;
  }
  h.DTDN = nrm[0] * h.DTDX + nrm[1] * h.DTDY + nrm[2] * h.DTDZ;
}

}  // namespace hexkernel

void FUNHEX(HexPoint& h) { hexkernel::evaluate(h, hexkernel::Variant::FUNHEX); }

void PERPAX(const double* E, const double* A, double* OUT, std::int32_t N) {
  for (std::int32_t i = 0; i < N; ++i) {
    const double a[3] = {A[i], A[N + i], A[2 * N + i]};
    double c[3], d[3];
    cross(E, a, c);
    cross(c, E, d);
    const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (len > 0.0) {
      d[0] /= len;
      d[1] /= len;
      d[2] /= len;
    }
    const double da = d[0] * a[0] + d[1] * a[1] + d[2] * a[2];
    OUT[3 * i] = da * d[0];
    OUT[3 * i + 1] = da * d[1];
    OUT[3 * i + 2] = da * d[2];
  }
}

}  // namespace golt
