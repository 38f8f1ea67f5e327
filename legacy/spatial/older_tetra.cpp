// Shared integrals of the older tetrahedral loops (older_tetra.hpp).
#include "legacy/spatial/older_tetra.hpp"

#include <algorithm>
#include <cmath>

#include "elements/kernels/tet10.hpp"
#include "elements/kernels/tet4.hpp"
#include "elements/kernels/tet5.hpp"
#include "elements/kernels/tet8.hpp"
#include "elements/kernels/tet_rules.hpp"
#include "elements/loop/gather.hpp"
#include "elements/loop/layout.hpp"
#include "elements/loop/time_term.hpp"
#include "elements/spatial/tetra_integrals.hpp"
#include "base/common_records.hpp"

namespace golt::older_tet {

namespace {

using tetra::domain_kernel;
using tetra::Kernel;

// Point K of the first rule: the exact rule of degree 4 (TETR3D's) for the
// kinds with bubbles, the quartic volume bubble of 5 and 11 nodes and the
// cubic face bubbles of 8, whose body force and coupling a rule of lower
// degree misses.
bool bubbles(int n) { return n == 5 || n == 8 || n == 11; }
int first_points(int n) { return bubbles(n) ? 11 : 4; }
void first_rule(int n, int K, TetIn& in, double& W) {
  if (bubbles(n)) TETG11_EXACT(in.R, in.S, in.T, W, K);
  else TETG4(in.R, in.S, in.T, W, K);
}

// Point K of the second rule. The 5-node cell takes the first rule here as
// well: its coupling H_I grad psi_K is quartic, and only with the body force
// and the coupling exact does a linear pressure balance the body force (the
// hydrostatic state). The 8-node cell keeps the centroid for its penalty
// term and takes its coupling on the first rule (below). The 11-node cell
// takes the 4-point rule: the 5-point one, with its centroid weight -0.8,
// makes the penalty term indefinite on a curved cell (see
// tetra_integrals.hpp). The 4-point rule is the tabulated one, as in the
// first rule of 4- and 10-node cells: the two must agree for a linear
// pressure to balance the body force.
int second_points(int n) { return n == 8 ? 1 : n == 5 ? 11 : 4; }
void second_rule(int n, int K, TetIn& in, double& W) {
  if (n == 8) {
    in.R = in.S = in.T = 0.25;
    W = 1.0;
  } else if (n == 5) {
    TETG11_EXACT(in.R, in.S, in.T, W, K);
  } else {
    TETG4(in.R, in.S, in.T, W, K);
  }
}

constexpr int NN = MAXN * MAXN;

}  // namespace

void corner4_order(const std::int32_t* row, const double* CORD, std::int32_t* out) {
  auto x = [CORD](std::int32_t node, int c) { return CORD[3 * static_cast<std::int64_t>(node - 1) + c]; };
  double a[3], b[3], c[3];
  for (int k = 0; k < 3; ++k) {
    a[k] = x(row[1], k) - x(row[0], k);
    b[k] = x(row[2], k) - x(row[0], k);
    c[k] = x(row[3], k) - x(row[0], k);
  }
  const double D = a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
                   a[2] * (b[0] * c[1] - b[1] * c[0]);
  const bool swap = D > 0.0;
  out[0] = swap ? row[1] : row[0];
  out[1] = swap ? row[0] : row[1];
  out[2] = row[2];
  out[3] = row[3];
}

void PenaltyFlow::from(const StepContext& s, const IterationState& it) {
  const RCONTR& rc = *s.rc;
  GUSM = rc.GUSM;
  AMI = rc.AMI;
  BETA = rc.BETA;
  TETAO = rc.TETAO;
  g[0] = rc.FB2;
  g[1] = rc.FB3;
  g[2] = MATPRP.GZ;
  PENALT = rc.PENALT;
  DT = loop::TimeTerm::of(s).DT;
  ALFA = it.ALFA;
  NSTAC = s.ic->NSTAC;
  INDSYM = SOLFLG.INDSYM;
}

void MacroElement::build(const StepContext& s, std::int32_t e) {
  static constexpr int gen[11][4] = {{0, 1, -1, -1}, {1, 2, -1, -1}, {0, 2, -1, -1}, {0, 3, -1, -1},
                                     {1, 3, -1, -1}, {2, 3, -1, -1}, {0, 1, 2, -1},  {0, 1, 3, -1},
                                     {0, 2, 3, -1},  {1, 2, 3, -1},  {0, 1, 2, 3}};
  static double XC[TET_MAXNOD * 3], UC[20], UO[20];
  static std::int32_t LMG[20];
  loop::GatherTarget g;
  g.UC = UC;
  g.UO = UO;
  g.LM = LMG;
  for (int k = 0; k < 3; ++k) g.coord[k] = XC + TET_MAXNOD * k;
  corner4_order(loop::element_row(s.NEL, 4, e), s.CCORD, corners);
  loop::gather(s, loop::Layout{4, 3, 4}, corners, corners, g);
  for (int k = 0; k < 4; ++k) {
    for (int j = 0; j < nd; ++j) {
      const int from = j < 3 ? j * 4 + k : 12 + k;
      VN[k * nd + j] = UC[from];
      VO[k * nd + j] = UO[from];
      LM[k * nd + j] = LMG[from];
      KOD[k * nd + j] = s.IDKOD ? loop::id_of(s.IDKOD, j + 1, corners[k]) : 0;
    }
    for (int q = 0; q < 3; ++q) X[k + TET_MAXNOD * q] = XC[k + TET_MAXNOD * q];
  }
  nt = ni = 0;
  for (int m = 0; m < generated; ++m) {
    const int node = 4 + m;
    int cnt = 0;
    while (cnt < 4 && gen[m][cnt] >= 0) ++cnt;
    const double w = cnt == 2 ? 0.5 : cnt == 3 ? 0.3333333333333333 : 0.25;
    for (int j = 0; j < nd; ++j) {
      double v = 0.0, o = 0.0;
      int fixed = 1;
      for (int q = 0; q < cnt; ++q) {
        v += VN[gen[m][q] * nd + j];
        o += VO[gen[m][q] * nd + j];
        fixed &= KOD[gen[m][q] * nd + j];
      }
      const int p = node * nd + j;
      VN[p] = w * v;
      VO[p] = w * o;
      KOD[p] = fixed;
      if (j >= 3) continue;  // the pressure positions carry no terms
      if (cnt < 4) {
        Tie& t = ties[nt++];
        t = Tie{p, cnt, {0, 0, 0, 0}, w};
        for (int q = 0; q < cnt; ++q) t.kept[q] = gen[m][q] * nd + j;
      } else if (fixed == 0) {
        inner[ni++] = p;
      }
    }
    for (int k = 0; k < 3; ++k) {
      double x = 0.0;
      for (int q = 0; q < cnt; ++q) x += X[gen[m][q] + TET_MAXNOD * k];
      X[node + TET_MAXNOD * k] = w * x;
    }
  }
}

void Blocks::begin(const Options& opt) {
  o = opt;
  in_ = TetIn{};
  in_.NPRES = 4;
  in_.AMI = o.mu;
  // What a call never fills stays zero.
  for (auto* set : {&ANW, &PEN})
    for (auto& b : *set) std::fill_n(b, NN, 0.0);
  for (auto* set : {&GR, &DV, &GP})
    for (auto& b : *set) std::fill_n(b, NN, 0.0);
  std::fill_n(LP, NN, 0.0);
}

void Blocks::domain(std::int32_t e, const double* X, const double* UC) {
  const int n = o.n;
  e_ = e;
  X_ = X;
  UC_ = UC;
  for (double* b : {CNV, VSC, CND, AMS}) std::fill_n(b, NN, 0.0);
  if (o.newton)
    for (auto& b : ANW) std::fill_n(b, NN, 0.0);
  if (o.lambda > 0.0)
    for (auto& b : PEN) std::fill_n(b, NN, 0.0);
  if (o.mixed)
    for (auto* set : {&GR, &DV})
      for (auto& b : *set) std::fill_n(b, NN, 0.0);
  if (o.gradient) {
    for (auto& b : GP) std::fill_n(b, NN, 0.0);
    std::fill_n(LP, NN, 0.0);
  }
  for (auto* set : {&FB, &FS, &FT})
    for (auto& b : *set) std::fill_n(b, MAXN, 0.0);
  volume = 0.0;

  const Kernel kernel = domain_kernel(n);
  in_.X = X;
  in_.NBREL = e;
  in_.NNOD = n;
  in_.LDV = 0;

  // First rule. The volume element is |det J|: a cell whose corners run
  // the other way round (the mirror image of the kernel's corner order)
  // has the same integrals, not their negatives.
  in_.V = UC;
  for (int q = 1, nq = first_points(n); q <= nq; ++q) {
    double W = 0.0;
    first_rule(n, q, in_, W);
    kernel(in_, out_);
    const double dV = W * std::fabs(out_.DET);
    volume += dV;
    const double* H = out_.H;
    const auto& G = out_.G;
    const double d[9] = {out_.dudx, out_.dudy, out_.dudz, out_.dvdx, out_.dvdy,
                         out_.dvdz, out_.dwdx, out_.dwdy, out_.dwdz};
    double a[MAXN];
    for (int J = 0; J < n; ++J) a[J] = out_.u * G[J][0] + out_.v * G[J][1] + out_.w * G[J][2];
    for (int I = 0; I < n; ++I) {
      const double rH = o.rho * H[I] * dV;
      for (int J = 0; J < n; ++J) {
        const int ij = ix(I, J);
        const double gg = (G[I][0] * G[J][0] + G[I][1] * G[J][1] + G[I][2] * G[J][2]) * dV;
        CNV[ij] += rH * a[J];
        VSC[ij] += o.mu * gg;
        CND[ij] += o.k * gg;
        AMS[ij] += rH * H[J];
        if (o.newton)
          for (int ab = 0; ab < 9; ++ab) ANW[ab][ij] += rH * H[J] * d[ab];
      }
      if (o.mixed)
        for (int K = 0; K < o.npres && K < 4; ++K)
          for (int c = 0; c < 3; ++c) GR[c][ix(I, K)] += G[I][c] * out_.HP[K] * dV;
      for (int c = 0; c < 3; ++c) FB[c][I] += rH * o.g[c] * o.body_factor;
    }
  }
  for (int I = 0; I < n; ++I) {
    double s = 0.0;
    for (int J = 0; J < n; ++J) s += std::fabs(CNV[ix(I, J)]) + std::fabs(VSC[ix(I, J)]);
    DG[I] = s;
  }

  // Second rule: the element's own kernel at every point, and the linear
  // corner functions in its vertex order for the mixed terms.
  if (!(o.lambda > 0.0) && !o.mixed && !o.gradient) return;
  in_.V = nullptr;
  const Kernel linear = (n == 4 || n == 5) ? FUNTE4 : GRADT4;
  const bool corners = o.mixed || o.gradient;
  // DV(I, K) += H_I grad psi_K dV at the point the kernels were evaluated at.
  auto add_coupling = [&](double dV) {
    for (int I = 0; I < n; ++I)
      for (int K = 0; K < o.npres && K < 4; ++K)
        for (int c = 0; c < 3; ++c) DV[c][ix(I, K)] += out_.H[I] * lin_.G[K][c] * dV;
  };
  for (int q = 1, nq2 = second_points(n); q <= nq2; ++q) {
    double W = 0.0;
    second_rule(n, q, in_, W);
    if (corners) {
      in_.NNOD = 4;
      linear(in_, lin_);
      in_.NNOD = n;
    }
    kernel(in_, out_);
    const double dV = W * std::fabs(out_.DET);
    const auto& G = out_.G;
    if (o.lambda > 0.0) {
      const double lv = o.lambda * dV;
      for (int I = 0; I < n; ++I)
        for (int J = 0; J < n; ++J)
          for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) PEN[3 * a + b][ix(I, J)] += lv * G[I][a] * G[J][b];
    }
    if (o.mixed && n != 8) add_coupling(dV);
    if (o.gradient) {
      for (int I = 0; I < n; ++I)
        for (int K = 0; K < o.npres && K < 4; ++K)
          for (int c = 0; c < 3; ++c) GP[c][ix(I, K)] -= G[I][c] * lin_.H[K] * dV;
      for (int K = 0; K < o.npres && K < 4; ++K)
        for (int J = 0; J < o.npres && J < 4; ++J)
          LP[ix(K, J)] += (lin_.G[K][0] * lin_.G[J][0] + lin_.G[K][1] * lin_.G[J][1] + lin_.G[K][2] * lin_.G[J][2]) * dV;
    }
  }
  // The 8-node coupling (cubic) on the exact rule of the first loop.
  if (o.mixed && n == 8)
    for (int q = 1, nq = first_points(n); q <= nq; ++q) {
      double W = 0.0;
      first_rule(n, q, in_, W);
      in_.NNOD = 4;
      linear(in_, lin_);
      in_.NNOD = n;
      kernel(in_, out_);
      add_coupling(W * std::fabs(out_.DET));
    }
  in_.V = UC;
}

void Blocks::normal_flux(int off, double* FLUX) {
  const int n = o.n;
  // The linear corner function of the off corner at each node of the
  // element's reference cell: the functions H reproduce it, so that
  // sum_I c_I grad H_I is its gradient, which with the volume factor gives
  // the face's area vector (-6 DET grad lambda_off per unit of the face's
  // parameter triangle).
  double c[MAXN] = {};
  c[off] = 1.0;
  if (n == 5) c[4] = 0.25;
  if (n == 8) {
    // Face bubbles 5 (corners 1-2-3), 6 (1-2-4), 7 (1-3-4), 8 (2-3-4).
    static constexpr int faces[4][3] = {{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}};
    for (int f = 0; f < 4; ++f)
      for (int q : faces[f])
        if (q == off) c[4 + f] = 1.0 / 3.0;
  }
  if (n == 10 || n == 11) {
    static constexpr int edges[6][2] = {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}};
    for (int k = 0; k < 6; ++k)
      if (edges[k][0] == off || edges[k][1] == off) c[4 + k] = 0.5;
    if (n == 11) c[10] = 0.25;
  }
  int on[3], m = 0;
  for (int i = 0; i < 4; ++i)
    if (i != off) on[m++] = i;
  const bool corner4 = n == 8 || n == 10 || n == 11;
  const Kernel kernel = domain_kernel(n);
  in_.X = X_;
  in_.V = UC_;
  in_.NBREL = e_;
  in_.NNOD = n;
  in_.LDV = 0;
  for (int q = 0; q < 7; ++q) {
    double L[4] = {0.0, 0.0, 0.0, 0.0};
    for (int p = 0; p < 3; ++p) L[on[p]] = TRI7_L[q][p];
    if (corner4) {
      in_.R = L[0], in_.S = L[1], in_.T = L[2];
    } else {
      in_.R = L[1], in_.S = L[2], in_.T = L[3];
    }
    kernel(in_, out_);
    double grad[3] = {0.0, 0.0, 0.0};
    for (int I = 0; I < n; ++I)
      for (int k = 0; k < 3; ++k) grad[k] += c[I] * out_.G[I][k];
    const double scale = -6.0 * std::fabs(out_.DET) * TRI7_W[q] * 0.5;
    const double un = scale * (out_.u * grad[0] + out_.v * grad[1] + out_.w * grad[2]);
    for (int K = 0; K < 4; ++K) FLUX[K] += L[K] * un;
  }
}

template <class F>
bool Blocks::face_points(const std::int32_t* nodes, const std::int32_t* row, const double* CORD, F&& f) {
  const int n = o.n;
  // The element's corners on the face, and the corner off it.
  int on[3];
  int found = 0, off = -1;
  for (int i = 0; i < 4; ++i) {
    const bool hit = row[i] == nodes[0] || row[i] == nodes[1] || row[i] == nodes[2];
    if (!hit) off = i;
    else if (found < 3) on[found] = i;
    if (hit) ++found;
  }
  if (found != 3) return false;
  // Order the three so that their normal points away from the fourth corner:
  // the face kernels form the normal from the order of NODF.
  auto at = [CORD](std::int32_t node, int c) { return CORD[3 * static_cast<std::int64_t>(node - 1) + c]; };
  double a[3], b[3], d[3];
  for (int c = 0; c < 3; ++c) {
    a[c] = at(row[on[1]], c) - at(row[on[0]], c);
    b[c] = at(row[on[2]], c) - at(row[on[0]], c);
    d[c] = at(row[off], c) - at(row[on[0]], c);
  }
  const double nv[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  const bool inward = nv[0] * d[0] + nv[1] * d[1] + nv[2] * d[2] > 0.0;
  if (inward) std::swap(on[1], on[2]);
  const double len = std::sqrt(nv[0] * nv[0] + nv[1] * nv[1] + nv[2] * nv[2]);
  const double s = len > 0.0 ? (inward ? -1.0 : 1.0) / len : 0.0;
  const double normal[3] = {nv[0] * s, nv[1] * s, nv[2] * s};  // outward, unit
  const std::int32_t nodf[3] = {row[on[0]], row[on[1]], row[on[2]]};

  // The 8- and 10-node face kernels return -t and put corner 4 at the origin.
  const bool corner4 = n == 8 || n == 10;
  const Kernel kernel = n == 5 ? TRAKT5 : n == 8 ? TRAKT8 : n == 10 ? TRAK10 : TRAKT4;
  const double sign = corner4 ? -1.0 : 1.0;
  in_.X = X_;
  in_.V = UC_;
  in_.NBREL = e_;
  in_.NNOD = n;
  in_.LDV = 0;
  in_.NODF = nodf;
  in_.CORD = CORD;
  const double area = TRIARE(nodf, CORD);
  for (int q = 0; q < 3; ++q) {
    // Barycentric 2/3 at the q-th face corner, 1/6 at the other two.
    double L[4] = {0.0, 0.0, 0.0, 0.0};
    for (int p = 0; p < 3; ++p) L[on[p]] = p == q ? 2.0 / 3.0 : 1.0 / 6.0;
    if (corner4) {
      in_.R = L[0];
      in_.S = L[1];
      in_.T = L[2];
    } else {
      in_.R = L[1];
      in_.S = L[2];
      in_.T = L[3];
    }
    kernel(in_, out_);
    f(area / 3.0, sign, normal);
  }
  in_.NODF = nullptr;
  in_.CORD = nullptr;
  return true;
}

bool Blocks::face(const std::int32_t* rec, const std::int32_t* row, const double* CORD) {
  const int n = o.n;
  return face_points(rec + 1, row, CORD, [&](double A, double sign, const double*) {
    for (int I = 0; I < n; ++I) {
      const double h = out_.H[I] * A * sign;
      FS[0][I] += out_.TX * h;
      FS[1][I] += out_.TY * h;
      FS[2][I] += out_.TZ * h;
    }
  });
}

bool Blocks::transposed_face(const std::int32_t* nodes, const std::int32_t* row, const double* CORD) {
  const int n = o.n;
  return face_points(nodes, row, CORD, [&](double A, double, const double* nrm) {
    // (grad u)^T n: component i is sum_j du_j/dx_i n_j.
    const double t[3] = {out_.dudx * nrm[0] + out_.dvdx * nrm[1] + out_.dwdx * nrm[2],
                         out_.dudy * nrm[0] + out_.dvdy * nrm[1] + out_.dwdy * nrm[2],
                         out_.dudz * nrm[0] + out_.dvdz * nrm[1] + out_.dwdz * nrm[2]};
    for (int I = 0; I < n; ++I) {
      const double h = out_.H[I] * A * o.mu;
      for (int c = 0; c < 3; ++c) FT[c][I] += t[c] * h;
    }
  });
}

}  // namespace golt::older_tet
