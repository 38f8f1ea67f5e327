// The tetrahedral element body (see tetra_integrals.hpp).
#include "elements/spatial/tetra_integrals.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "base/common_records.hpp"
#include "base/control_blocks.hpp"
#include "base/platform/stop.hpp"

#include "elements/kernels/tet10.hpp"
#include "elements/kernels/tet4.hpp"
#include "elements/kernels/tet5.hpp"
#include "elements/kernels/tet8.hpp"
#include "elements/kernels/tet_rules.hpp"

namespace golt::tetra {

Kernel domain_kernel(int n) {
  switch (n) {
    case 5: return FUNTE5;
    case 8: return FUNTE8;
    case 10: return FUNT10;
    case 11: return FUNT11;
    default: return FUNTE4;
  }
}

namespace {

// The exact 4- and 11-point rules (tet_rules.hpp): the tabulated ones
// (seven decimals, single precision) integrate a quadratic only to about
// 1e-9, and the quadratic cells would not reproduce a quadratic field to
// round-off. Weights sum to 1 (DET carries 1/6).
void rule4(int k, TetIn& in, double& W) { TETG4_EXACT(in.R, in.S, in.T, W, k); }
void rule11(int k, TetIn& in, double& W) { TETG11_EXACT(in.R, in.S, in.T, W, k); }

// Point k of the first rule.
int first_rule_points(int n) { return n == 5 || n == 11 ? 11 : 4; }
void first_rule(int n, int k, TetIn& in, double& W) {
  if (n == 5 || n == 11) rule11(k, in, W);
  else rule4(k, in, W);
}

inline int ix(int I, int J) { return I * MAXN + J; }

}  // namespace

// The part of the mass that the first rule of a kind misses, per unit
// volume of a straight-sided cell: the exact mean of H_I H_J over the cell
// less the rule's sum. The bubble kinds (5 and 11 nodes): the 11-point rule,
// of degree 4 with a negative centroid weight, takes the bubble's square
// (degree 8) at less than half of it (0.075 for 0.158 on 5-node cells) and
// leaves the element mass indefinite: its least eigenvalue is -0.021 rho V on
// 5-node cells and -0.031 rho V on 11-node ones, where the exact mass is
// positive (0.050 and 0.0047). Backward Euler multiplies a mode of negative
// mass m and stiffness k by |m| / (|m| - k DT) a step, more than 1 in
// magnitude for every step below 2 |m| / k: small steps blew up (a plate of
// 5-node cells 1/16 thick at DT = 1E-6, one of 11-node cells 1/8 thick at
// 1E-5). The 10-node cell: its 4-point rule (degree 2) takes the quartic
// products at four points, a mass of rank 4 for 10 functions; a
// temperature without conduction (the excitation potential at CONDUC = 0)
// had nothing else in its rows, and its system was singular or, on the
// sparse route, gave a spread field that overflowed in a few steps. Each
// rule is exact for H itself (degree 4 and 2), so its row sums are exact and
// the correction's are 0: it moves mass between the nodes only, and a
// uniform field keeps the same load. A curved cell takes it at its volume,
// the rule's part at its own points. Taken once per kind from the kernel on
// the reference cell, the exact mean on the product of 6-point Gauss rules
// over the collapsed cube (degree 11).
const double* time_mass_correction(int n) {
  auto table = [](int nodes) {
    std::array<double, MAXN * MAXN> c{};
    // The reference cell in the kernel's own corner numbering: 5 nodes with
    // corner 1 at the origin, 10 and 11 with corner 4 there; the node at the
    // volume coordinates where its function is 1.
    double X[TET_MAXNOD * 3] = {};
    auto place = [&X](int node, double r, double s, double t) {
      X[node] = r, X[TET_MAXNOD + node] = s, X[2 * TET_MAXNOD + node] = t;
    };
    if (nodes == 5) {
      place(1, 1, 0, 0), place(2, 0, 1, 0), place(3, 0, 0, 1), place(4, 0.25, 0.25, 0.25);
    } else {
      place(0, 1, 0, 0), place(1, 0, 1, 0), place(2, 0, 0, 1);
      place(4, 0.5, 0.5, 0), place(5, 0, 0.5, 0.5), place(6, 0.5, 0, 0.5);
      place(7, 0.5, 0, 0), place(8, 0, 0.5, 0), place(9, 0, 0, 0.5), place(10, 0.25, 0.25, 0.25);
    }
    TetIn in;
    in.X = X;
    in.NNOD = nodes;
    TetOut out;
    const Kernel kernel = domain_kernel(nodes);
    auto add = [&](double R, double S, double T, double w) {
      in.R = R, in.S = S, in.T = T;
      kernel(in, out);
      for (int I = 0; I < nodes; ++I)
        for (int J = 0; J < nodes; ++J) c[ix(I, J)] += w * out.H[I] * out.H[J];
    };
    // Gauss points and weights on [0, 1].
    static constexpr double g[6] = {0.033765242898423986, 0.16939530676686775, 0.38069040695840156,
                                    0.61930959304159849, 0.83060469323313224, 0.96623475710157603};
    static constexpr double gw[6] = {0.085662246189585178, 0.18038078652406930, 0.23395696728634552,
                                     0.23395696728634552, 0.18038078652406930, 0.085662246189585178};
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 6; ++j)
        for (int k = 0; k < 6; ++k) {
          // (x, y, z) of the cube to the cell, whose volume 1/6 the factor 6 makes 1.
          const double x = g[i], y = g[j], z = g[k];
          const double w = 6.0 * gw[i] * gw[j] * gw[k] * (1.0 - x) * (1.0 - x) * (1.0 - y);
          add(x, y * (1.0 - x), z * (1.0 - x) * (1.0 - y), w);
        }
    for (int q = 1, nq = first_rule_points(nodes); q <= nq; ++q) {
      double W = 0.0;
      first_rule(nodes, q, in, W);
      add(in.R, in.S, in.T, -W);
    }
    return c;
  };
  static const std::array<double, MAXN * MAXN> five = table(5), ten = table(10), eleven = table(11);
  return n == 5 ? five.data() : n == 10 ? ten.data() : n == 11 ? eleven.data() : nullptr;
}

bool curved_cell(int n, const double* X) {
  if (n != 10 && n != 11) return false;
  // Edge nodes 5..10 (1-2, 2-3, 3-1, 1-4, 2-4, 3-4), 0-based here.
  static constexpr int edge[6][2] = {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}};
  double size = 0.0, off = 0.0;
  for (int e = 0; e < 6; ++e) {
    const int a = edge[e][0], b = edge[e][1];
    double len = 0.0, dev = 0.0;
    for (int c = 0; c < 3; ++c) {
      const double* x = X + TET_MAXNOD * c;
      const double d = x[b] - x[a];
      const double m = x[4 + e] - 0.5 * (x[a] + x[b]);
      len += d * d;
      dev += m * m;
    }
    size = std::max(size, len);
    off = std::max(off, dev);
  }
  return off > CURVED_REL * CURVED_REL * size;
}

int penalty_points(int n) { return n == 8 ? 1 : n == 5 ? 11 : 4; }

void penalty_point(int n, int k, TetIn& in, double& W) {
  if (n == 8) {
    in.R = in.S = in.T = 0.25;
    W = 1.0;
  } else if (n == 5) {
    rule11(k, in, W);
  } else {
    rule4(k, in, W);
  }
}

Form fluid_form(const RCONTR& rc, int NDIM, int NPRES) {
  Form f;
  f.NDIM = NDIM;
  f.NPRES = NPRES;
  f.rho = rc.GUSM;
  f.mu = rc.AMI;
  f.lambda = rc.PENALT;
  f.beta = rc.BETA;
  f.T0 = rc.TETAO;
  f.g[0] = rc.FB2;
  f.g[1] = rc.FB3;
  f.g[2] = MATPRP.GZ;
  return f;
}

int pressure_slots(int NDIM) { return NDIM == 11 ? 11 : 4; }
int element_order(int NDIM) { return 4 * NDIM + pressure_slots(NDIM); }

void check_kind(const char* routine, int NDIM) {
  if (NDIM != 4 && NDIM != 5 && NDIM != 8 && NDIM != 10 && NDIM != 11)
    fatal(std::string(" ") + routine + ": NO TETRAHEDRON HAS " + std::to_string(NDIM) + " NODES (4, 5, 8, 10 OR 11)");
}

void Body::begin(const Form& f) {
  f_ = f;
  n_ = f.NDIM;
  np_ = f.NPRES;
  penalty_ = f.lambda > 0.0;
  coupled_ = !penalty_ && f.method == 1 && (n_ == 4 || n_ == 5 || n_ == 10);
  pressure_eq_ = !penalty_ && f.method == 4 && (n_ == 4 || n_ == 5 || n_ == 10);
  if (f.segregated) {
    coupled_ = f.lambda < 1.0 && (n_ == 4 || n_ == 10);
    pressure_eq_ = false;
  }
  totals = Totals{};
  // Blocks a call never fills stay zero.
  for (auto& b : P_) std::fill_n(b, MAXN * MAXN, 0.0);
  for (auto* set : {&G_, &A_, &B_})
    for (auto& b : *set) std::fill_n(b, MAXN * MAXN, 0.0);
  std::fill_n(L_, MAXN * MAXN, 0.0);
  for (auto& d : D_) std::fill_n(d, MAXN, 0.0);
  std::fill_n(FV_, MAXN * MAXN, 0.0);
  for (auto& b : FP_) std::fill_n(b, MAXN * MAXN, 0.0);
  loaded_ = false;
  in_ = TetIn{};
  in_.NNOD = n_;
  in_.NPRES = 4;
  in_.AMI = f.mu;
}

void Body::domain(const Element& el) {
  el_ = el;
  const int n = n_;
  in_.X = el.X;
  in_.V = el.UC;
  in_.NBREL = el.e;
  in_.NNOD = n;
  in_.LDV = 0;
  for (double* b : {C_, K_, KT_, M_}) std::fill_n(b, MAXN * MAXN, 0.0);
  for (auto& b : N_) std::fill_n(b, MAXN * MAXN, 0.0);
  for (auto& b : NT_) std::fill_n(b, MAXN * MAXN, 0.0);
  for (auto& b : F_) std::fill_n(b, MAXN, 0.0);
  for (auto& b : T_) std::fill_n(b, MAXN, 0.0);
  std::fill_n(share_, MAXN, 0.0);
  if (loaded_) {
    std::fill_n(FV_, MAXN * MAXN, 0.0);
    for (auto& b : FP_) std::fill_n(b, MAXN * MAXN, 0.0);
    loaded_ = false;
  }
  if (penalty_)
    for (auto& b : P_) std::fill_n(b, MAXN * MAXN, 0.0);
  if (coupled_)
    for (auto& b : G_) std::fill_n(b, MAXN * MAXN, 0.0);
  if (pressure_eq_) {
    for (auto* set : {&A_, &B_})
      for (auto& b : *set) std::fill_n(b, MAXN * MAXN, 0.0);
  }
  if (pressure_eq_ || (coupled_ && f_.segregated)) std::fill_n(L_, MAXN * MAXN, 0.0);

  const double rho = f_.rho, mu = f_.mu, k = el.k;
  const double body = rho * (1.0 + f_.beta * f_.T0);
  const Kernel kernel = domain_kernel(n);
  const double* Tc = el.UC + 3 * n + np_;  // current temperatures

  // 1. First point loop.
  double volume = 0.0;
  for (int q = 1, nq = first_rule_points(n); q <= nq; ++q) {
    double W = 0.0;
    first_rule(n, q, in_, W);
    kernel(in_, out_);
    const double dV = W * out_.DET;
    totals.add_volume(dV);
    volume += dV;
    const double* H = out_.H;
    const auto& G = out_.G;
    const double du[9] = {out_.dudx, out_.dudy, out_.dudz, out_.dvdx, out_.dvdy,
                          out_.dvdz, out_.dwdx, out_.dwdy, out_.dwdz};
    double a[MAXN], dT[3] = {0.0, 0.0, 0.0};
    for (int J = 0; J < n; ++J) {
      a[J] = out_.u * G[J][0] + out_.v * G[J][1] + out_.w * G[J][2];
      for (int c = 0; c < 3; ++c) dT[c] += G[J][c] * Tc[J];
    }
    for (int I = 0; I < n; ++I) {
      const double hI = H[I] * dV;
      const double rH = rho * hI;
      for (int J = 0; J < n; ++J) {
        const int ij = ix(I, J);
        const double g = (G[I][0] * G[J][0] + G[I][1] * G[J][1] + G[I][2] * G[J][2]) * dV;
        const double mm = rH * H[J];
        C_[ij] += rH * a[J];
        K_[ij] += mu * g;
        KT_[ij] += k * g;
        M_[ij] += mm;
        for (int ab = 0; ab < 9; ++ab) N_[ab][ij] += mm * du[ab];
        for (int c = 0; c < 3; ++c) NT_[c][ij] += mm * dT[c];
      }
      for (int c = 0; c < 3; ++c) F_[c][I] += body * f_.g[c] * hI;
      share_[I] += hI;
    }
  }

  // The mass of the time terms (time_mass_correction); a steady call has
  // none.
  time_mass_ = M_;
  if (const double* c = f_.transient ? time_mass_correction(n) : nullptr) {
    const double rv = rho * volume;
    for (int I = 0; I < n; ++I)
      for (int J = 0; J < n; ++J) MT_[ix(I, J)] = M_[ix(I, J)] + rv * c[ix(I, J)];
    time_mass_ = MT_;
  }

  // 2. Lumped diagonals of the velocity correction.
  if (f_.pass == 5 && f_.method == 4)
    for (int c = 0; c < 3; ++c)
      for (int I = 0; I < n; ++I) {
        double s = 0.0;
        for (int J = 0; J < n; ++J)
          s += std::fabs(K_[ix(I, J)]) + std::fabs(C_[ix(I, J)]) + std::fabs(N_[4 * c][ix(I, J)]);
        D_[c][I] = s != 0.0 ? 1.0 / s : 0.0;
      }

  // 3. Second point loop: penalty, or the pressure blocks.
  if (!penalty_ && !coupled_ && !pressure_eq_) return;
  // The mixed form's blocks of a curved 10-node cell on the 11-point rule
  // (degree 4): the coupling integrand psi_J (adj J grad_ref H_I) is of
  // degree 1 + 2 + 1 there, and the 4-point rule (degree 2, exact on
  // straight-sided cells) left a uniform pressure unbalanced, a spurious
  // flow of the pressure level. The penalty stays on its own rule
  // (penalty_point: PRES3T recovers the pressure at its points).
  const bool exact = n == 10 && !penalty_ && curved_cell(n, el.X);
  const int nq = exact ? 11 : penalty_points(n);
  double dH[MAXN][3];
  double psi[4] = {}, dpsi[4][3] = {};
  for (int q = 1; q <= nq; ++q) {
    double W = 0.0;
    if (exact) rule11(q, in_, W);
    else penalty_point(n, q, in_, W);
    double ux = 0, uy = 0, uz = 0;
    auto linear = [&](Kernel lin, int ld) {
      // The linear corner functions at the point, in the element's own
      // corner numbering (FUNTE4 for the kinds with corner 1 at the origin,
      // GRADT4 for those with corner 4 there).
      in_.NNOD = 4;
      in_.LDV = ld;
      lin(in_, out_);
      in_.NNOD = n;
      in_.LDV = 0;
      for (int J = 0; J < 4; ++J) {
        psi[J] = out_.H[J];
        for (int c = 0; c < 3; ++c) dpsi[J][c] = out_.G[J][c];
      }
    };
    if (n == 10) linear(GRADT4, n);
    kernel(in_, out_);
    if (n == 4)
      for (int J = 0; J < 4; ++J) {
        psi[J] = out_.H[J];
        for (int c = 0; c < 3; ++c) dpsi[J][c] = out_.G[J][c];
      }
    if (n == 5) {
      for (int I = 0; I < n; ++I)
        for (int c = 0; c < 3; ++c) dH[I][c] = out_.G[I][c];
      ux = out_.u, uy = out_.v, uz = out_.w;
      const double det = out_.DET;
      linear(FUNTE4, n);
      out_.DET = det;
    } else {
      for (int I = 0; I < n; ++I)
        for (int c = 0; c < 3; ++c) dH[I][c] = out_.G[I][c];
      ux = out_.u, uy = out_.v, uz = out_.w;
    }
    const double dV = W * out_.DET;
    if (penalty_) {
      const double lv = f_.lambda * dV;
      for (int I = 0; I < n; ++I)
        for (int J = 0; J < n; ++J)
          for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) P_[3 * a + b][ix(I, J)] += lv * dH[I][a] * dH[J][b];
    }
    if (coupled_)
      for (int I = 0; I < n; ++I)
        for (int J = 0; J < np_; ++J)
          for (int a = 0; a < 3; ++a) G_[a][ix(I, J)] -= dH[I][a] * psi[J] * dV;
    if (coupled_ && f_.segregated)
      for (int I = 0; I < np_; ++I)
        for (int J = 0; J < np_; ++J) L_[ix(I, J)] += psi[I] * psi[J] * dV;
    if (pressure_eq_)
      for (int I = 0; I < np_; ++I) {
        const double upsi = ux * dpsi[I][0] + uy * dpsi[I][1] + uz * dpsi[I][2];
        for (int J = 0; J < n; ++J) {
          const double gg = dpsi[I][0] * dH[J][0] + dpsi[I][1] * dH[J][1] + dpsi[I][2] * dH[J][2];
          for (int a = 0; a < 3; ++a) {
            A_[a][ix(J, I)] += f_.rho * dH[J][a] * upsi * dV;
            B_[a][ix(J, I)] += f_.mu * dH[J][a] * gg * dV;
          }
        }
        for (int J = 0; J < np_; ++J)
          L_[ix(I, J)] += (dpsi[I][0] * dpsi[J][0] + dpsi[I][1] * dpsi[J][1] + dpsi[I][2] * dpsi[J][2]) * dV;
      }
  }
}

void Body::face(const std::int32_t* rec, const double* CORD) {
  const int n = n_;
  if (n == 11) return;  // no face kernel (the input refuses such records)
  const std::int32_t* row = el_.row;
  std::int32_t nodf[3];
  int found = 0, opposite = -1;
  for (int i = 0; i < 4; ++i) {
    bool hit = false;
    for (int q = 1; q <= 3; ++q)
      if (row[i] == rec[q]) {
        hit = true;
        break;
      }
    if (!hit) {
      opposite = i;
      continue;
    }
    if (found < 3) nodf[found] = row[i];
    ++found;
  }
  if (found != 3) return;
  // Outward normal: the three nodes in the order that turns it away from the
  // fourth corner.
  auto at = [CORD](std::int32_t node, int c) { return CORD[3 * static_cast<std::int64_t>(node - 1) + c]; };
  double a[3], b[3], o[3];
  for (int c = 0; c < 3; ++c) {
    a[c] = at(nodf[1], c) - at(nodf[0], c);
    b[c] = at(nodf[2], c) - at(nodf[0], c);
    o[c] = at(row[opposite], c) - at(nodf[0], c);
  }
  const double nv[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  const bool inward = nv[0] * o[0] + nv[1] * o[1] + nv[2] * o[2] > 0.0;
  if (inward) std::swap(nodf[1], nodf[2]);
  const double len = std::sqrt(nv[0] * nv[0] + nv[1] * nv[1] + nv[2] * nv[2]);
  const double nout[3] = {(inward ? -1.0 : 1.0) * nv[0] / len, (inward ? -1.0 : 1.0) * nv[1] / len,
                          (inward ? -1.0 : 1.0) * nv[2] / len};
  loaded_ = true;

  const Kernel kernel = n == 5 ? TRAKT5 : n == 8 ? TRAKT8 : n == 10 ? TRAK10 : TRAKT4;
  const double sign = (n == 8 || n == 10) ? -1.0 : 1.0;
  const bool corner4 = n == 8 || n == 10;
  in_.NODF = nodf;
  in_.CORD = CORD;
  in_.NNOD = n;
  in_.LDV = 0;
  const double area = TRIARE(nodf, CORD);
  for (int q = 1; q <= 3; ++q) {
    double R = 0, S = 0, T = 0, W = 0;
    TRITET(nodf, row, 1, R, S, T, W, q, n);  // the element's own row
    if (corner4) {
      // The face service numbers corner 1 at the origin; these kernels
      // corner 4: L1 = 1 - R - S - T, L2 = R, L3 = S are their R, S, T.
      in_.R = 1.0 - R - S - T;
      in_.S = R;
      in_.T = S;
    } else {
      in_.R = R;
      in_.S = S;
      in_.T = T;
    }
    kernel(in_, out_);
    const double tx = sign * out_.TX, ty = sign * out_.TY, tz = sign * out_.TZ;
    const double dA = area * W;
    totals.add_surface(dA);
    double dn[MAXN];
    for (int J = 0; J < n; ++J)
      dn[J] = out_.G[J][0] * nout[0] + out_.G[J][1] * nout[1] + out_.G[J][2] * nout[2];
    for (int I = 0; I < n; ++I) {
      const double h = out_.H[I] * dA;
      T_[0][I] += tx * h;
      T_[1][I] += ty * h;
      T_[2][I] += tz * h;
      totals.add_force((tx + ty + tz) * h);
      for (int J = 0; J < n; ++J) FV_[ix(I, J)] -= f_.mu * h * dn[J];
      for (int K = 0; K < np_; ++K)
        for (int a = 0; a < 3; ++a) FP_[a][ix(I, K)] += h * out_.HP[K] * nout[a];
    }
  }
  in_.NODF = nullptr;
}

void Body::finish(double* S, int ND, double* FE, double* GNODE) {
  const int n = n_, npr = np_;
  const int rp = 3 * n, rt = 3 * n + npr;
  auto at = [S, ND](int r, int c) -> double& { return S[r + static_cast<std::size_t>(c) * ND]; };
  const double ALFA = f_.ALFA;
  const double rate = f_.transient ? f_.A0 / f_.DT : 0.0;
  const double heat = el_.c;
  const double* U = el_.UC;
  const double* U0 = el_.UO;
  const double* Mt = time_mass_;  // the mass of the time terms

  // 5. Element matrix.
  for (int I = 0; I < n; ++I)
    for (int J = 0; J < n; ++J) {
      const int ij = ix(I, J);
      at(rt + I, rt + J) = ALFA * (heat * C_[ij] + KT_[ij]) + rate * heat * Mt[ij];
      for (int a = 0; a < 3; ++a) {
        // Newton: the convection of heat c rho u.grad T in the velocity.
        at(rt + I, a * n + J) = ALFA * heat * NT_[a][ij];
        for (int b = 0; b < 3; ++b) {
          double v = ALFA * N_[3 * a + b][ij];
          if (a == b) v += ALFA * (C_[ij] + K_[ij]) + rate * Mt[ij];
          if (penalty_) v += ALFA * P_[3 * a + b][ij];
          at(a * n + I, b * n + J) = v;
        }
        // Buoyancy: the temperature column of rho g (1 - beta (T - T0)).
        at(a * n + I, rt + J) = ALFA * f_.beta * f_.g[a] * M_[ij];
      }
    }
  if (coupled_)
    for (int a = 0; a < 3; ++a)
      for (int I = 0; I < n; ++I)
        for (int J = 0; J < npr; ++J) {
          const double g = ALFA * G_[a][ix(I, J)];
          at(a * n + I, rp + J) = g;
          at(rp + J, a * n + I) = g;
        }
  if (loaded_)
    for (int a = 0; a < 3; ++a)
      for (int I = 0; I < n; ++I) {
        for (int J = 0; J < n; ++J) at(a * n + I, a * n + J) += ALFA * FV_[ix(I, J)];
        if (!penalty_)
          for (int K = 0; K < npr; ++K) at(a * n + I, rp + K) += ALFA * FP_[a][ix(I, K)];
      }
  if (pressure_eq_ && f_.pass == 0)
    for (int I = 0; I < npr; ++I)
      for (int J = 0; J < npr; ++J) at(rp + I, rp + J) = L_[ix(I, J)];
  eps_ = 0.0;
  if (n == 5) {
    // A thousandth of the bubble rows' steady diagonal: the time term stays
    // out of it. The spring acts on the state, not on its change, so a share
    // of rate M grew as 1 / DT and, below DT of about rho h^2 / mu, tied the
    // bubble to its corners' mean more with each shorter step (a plate of 16
    // cells at 2E-4 differed by 8E-3 U between 50 and 100 steps and by
    // 1.4E-2 U between 100 and 200, where the other kinds halve their
    // difference).
    const double time = 3.0 * rate * Mt[ix(4, 4)];
    eps_ = 0.001 * (at(4, 4) + at(9, 9) + at(14, 14) - time) / 3.0;
    for (int a = 0; a < 3; ++a) {
      const int r = a * n + 4;
      for (int i = 0; i < 4; ++i) at(r, a * n + i) -= eps_ / 4.0;
      at(r, r) += eps_;
    }
  }

  // 6. Element vector.
  for (int a = 0; a < 3; ++a)
    for (int I = 0; I < n; ++I) {
      double s = 0.0;
      for (int J = 0; J < n; ++J) {
        const int ij = ix(I, J);
        if (penalty_)
          for (int b = 0; b < 3; ++b) s -= P_[3 * a + b][ij] * U[b * n + J];
        s -= (K_[ij] + C_[ij]) * U[a * n + J];
        s -= rate * Mt[ij] * (U[a * n + J] - U0[a * n + J]);
        s -= f_.beta * f_.g[a] * M_[ij] * U[rt + J];
      }
      FE[a * n + I] += s + F_[a][I] + T_[a][I];
    }
  if (n == 5)
    for (int a = 0; a < 3; ++a) {
      const int r = a * n + 4;
      double mean = 0.0;
      for (int i = 0; i < 4; ++i) mean += U[a * n + i];
      FE[r] -= eps_ * (U[r] - 0.25 * mean);
    }
  for (int I = 0; I < n; ++I) {
    double s = 0.0;
    for (int J = 0; J < n; ++J) {
      const int ij = ix(I, J);
      // The convective residual belongs with the convection block of the
      // matrix: without it a converged temperature would ignore the flow.
      s -= (KT_[ij] + heat * C_[ij]) * U[rt + J];
      s -= rate * heat * Mt[ij] * (U[rt + J] - U0[rt + J]);
    }
    FE[rt + I] += s;
  }
  const bool gradient = coupled_ || (pressure_eq_ && f_.pass != 0 && f_.pass != 4);
  if (gradient)
    for (int a = 0; a < 3; ++a)
      for (int I = 0; I < n; ++I)
        for (int J = 0; J < npr; ++J) {
          const double g = G_[a][ix(I, J)];
          FE[a * n + I] -= g * U[rp + J];
          FE[rp + J] -= g * U[a * n + I];
        }
  if (!pressure_eq_) return;
  auto gtu = [&](int I) {
    double s = 0.0;
    for (int J = 0; J < n; ++J)
      for (int a = 0; a < 3; ++a) s += G_[a][ix(J, I)] * U[a * n + J];
    return s;
  };
  if (f_.pass == 0) {
    for (int I = 0; I < npr; ++I) {
      double s = 0.0;
      for (int J = 0; J < n; ++J)
        for (int a = 0; a < 3; ++a) s += (A_[a][ix(J, I)] + B_[a][ix(J, I)]) * U[a * n + J];
      for (int J = 0; J < npr; ++J) s += L_[ix(I, J)] * U[rp + J];
      FE[rp + I] -= s;
      if (f_.npass == 4) FE[rp + I] += gtu(I);
    }
  } else if (f_.pass == 4) {
    for (int I = 0; I < npr; ++I) FE[rp + I] += gtu(I);
  } else if (f_.pass == 5 && GNODE) {
    for (int I = 0; I < npr; ++I)
      for (int J = 0; J < n; ++J) {
        const std::int64_t node = el_.row[J];
        for (int a = 0; a < 3; ++a)
          GNODE[1 + 2 * (a + 6 * (node - 1))] += G_[a][ix(J, I)] * U[rp + I] * D_[a][J];
      }
    std::fill_n(FE, element_order(n), 0.0);
  }
}

}  // namespace golt::tetra
