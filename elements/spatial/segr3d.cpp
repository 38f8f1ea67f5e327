// SEGR3D and TETEL1: the segregated tetrahedral element (see segr3d.hpp).
//
// One element body serves both: gather, the point loop (blocks, body force,
// pressure coupling and pressure mass, penalty), the face loads of the
// element's traction records, the row sums, then the pass's element matrix S (in SKE,
// order NDES) and vector F, and assembly. Scratch is fixed storage for 11
// nodes; nothing is allocated per element.
#include "elements/spatial/segr3d.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "driver/common_records.hpp"
#include "driver/platform/stop.hpp"
#include "driver/time_functions.hpp"
#include "driver/utilities.hpp"
#include "elements/kernels/tet10.hpp"
#include "elements/kernels/tet4.hpp"
#include "elements/kernels/tet_rules.hpp"
#include "elements/loop/assembly_route.hpp"
#include "elements/loop/gather.hpp"
#include "elements/loop/layout.hpp"
#include "elements/loop/records.hpp"
#include "elements/loop/time_term.hpp"
#include "elements/spatial/wall_shear_tet.hpp"
#include "elements/spatial/wall_faces.hpp"

namespace golt {

namespace {

constexpr int MAXN = 11;
constexpr int NVEC = 4 * MAXN + MAXN;  // the largest element order (55)

inline int ix(int I, int J) { return I * MAXN + J; }

// What stays fixed through one call.
struct Form {
  int N = 4, NPRES = 4;
  double rho = 0.0, mu = 0.0, lambda = 0.0, body = 0.0, beta = 0.0;
  double g[3] = {0.0, 0.0, 0.0};  // body acceleration along x, y, z
  bool newton = true;    // SEGR3D: the Newton part of the convection in the matrix
  bool coupling = true;  // PENALT < 1: pressure coupling and pressure block
  bool penalty = false;  // PENALT > 0
  int pass = 0;          // IPCODE
  double ALFA = 1.0;
  double w[3] = {0.0, 0.0, 0.0};  // relaxation weights CMIX / (1 - CMIX)
  loop::TimeTerm time;
};

Form form_of(const StepContext& s, const IterationState& it, int N, bool newton) {
  const RCONTR& rc = *s.rc;
  Form f;
  f.N = N;
  f.NPRES = N == 11 ? 11 : 4;
  f.rho = rc.GUSM;
  f.mu = rc.AMI;
  f.lambda = rc.PENALT;
  f.body = rc.GUSM * (1.0 + rc.BETA * rc.TETAO);
  f.beta = rc.BETA;
  // The fluid card's GX and GY (the control words FB2, FB3) act along x and
  // y, as in the coupled tetrahedral loop.
  f.g[0] = rc.FB2;
  f.g[1] = rc.FB3;
  f.newton = newton;
  f.coupling = rc.PENALT < 1.0;
  f.penalty = rc.PENALT > 0.0;
  f.pass = it.IPCODE;
  f.ALFA = it.ALFA;
  const double c[3] = {SEGPAR.CMIX1, SEGPAR.CMIX2, SEGPAR.CMIX3};
  for (int a = 0; a < 3; ++a) f.w[a] = c[a] != 1.0 ? c[a] / (1.0 - c[a]) : 0.0;
  f.time = loop::TimeTerm::of(s);
  return f;
}

// The 4-point rule of degree 2 with its abscissae (5 -+ sqrt 5)/20 to full
// precision; weights sum to 1 (DET carries 1/6).
void rule4(int k, double& R, double& S, double& T, double& W) {
  static const double a = (5.0 - std::sqrt(5.0)) / 20.0, b = (5.0 + 3.0 * std::sqrt(5.0)) / 20.0;
  R = k == 2 ? b : a;
  S = k == 3 ? b : a;
  T = k == 4 ? b : a;
  W = 0.25;
}

// The element body and its scratch.
struct Element {
  loop::Layout L;
  double X[TET_MAXNOD * 3];
  double UC[NVEC], UO[NVEC], F[NVEC];
  std::int32_t LM[NVEC];
  std::int32_t node[MAXN];
  double C[MAXN * MAXN], K[MAXN * MAXN], M[MAXN * MAXN];
  double Naa[3][MAXN * MAXN];
  double P[9][MAXN * MAXN];
  double G[3][MAXN * MAXN];  // G_a(I, J), I node, J pressure slot
  double Q[MAXN * MAXN];
  double Mp[MAXN * MAXN];     // pressure mass matrix int psi_k psi_l dV
  double load[3][MAXN];      // body force and face loads
  double D[3][MAXN];         // row sums
  TetIn in;
  TetOut out, lin;

  void clear(const Form& f) {
    const int n = f.N;
    for (int I = 0; I < n; ++I)
      for (int J = 0; J < n; ++J) {
        const int ij = ix(I, J);
        C[ij] = K[ij] = M[ij] = 0.0;
        for (auto& b : Naa) b[ij] = 0.0;
        if (f.penalty)
          for (auto& b : P) b[ij] = 0.0;
      }
    if (f.coupling) {
      for (auto& b : G)
        for (int I = 0; I < n; ++I)
          for (int J = 0; J < f.NPRES; ++J) b[ix(I, J)] = 0.0;
      for (int I = 0; I < f.NPRES; ++I)
        for (int J = 0; J < f.NPRES; ++J) Mp[ix(I, J)] = 0.0;
    }
    for (auto& b : load) std::fill_n(b, n, 0.0);
  }

  // Kernel of the kind at the rule point (R, S, T) (the kernel's own
  // coordinates); psi, dpsi the pressure functions.
  void point(const Form& f, double R, double S, double T, double psi[MAXN], double dpsi[MAXN][3]) {
    in.R = R, in.S = S, in.T = T;
    if (f.N == 10) {
      // The linear corner functions with corner 4 at the origin, as FUNT10.
      in.NNOD = 4;
      in.LDV = f.N;
      GRADT4(in, lin);
      in.NNOD = f.N;
      in.LDV = 0;
      for (int J = 0; J < 4; ++J) {
        psi[J] = lin.H[J];
        for (int c = 0; c < 3; ++c) dpsi[J][c] = lin.G[J][c];
      }
      FUNT10(in, out);
      return;
    }
    if (f.N == 4) FUNTE4(in, out);
    else FUNT11(in, out);
    for (int J = 0; J < f.NPRES; ++J) {
      psi[J] = out.H[J];
      for (int c = 0; c < 3; ++c) dpsi[J][c] = out.G[J][c];
    }
  }

  void domain(const Form& f) {
    const int n = f.N, np = f.NPRES;
    const int points = n == 11 ? 11 : 4;
    double psi[MAXN] = {}, dpsi[MAXN][3] = {};
    for (int k = 1; k <= points; ++k) {
      double R = 0.0, S = 0.0, T = 0.0, W = 0.0;
      if (n == 11) {
        TETG11(R, S, T, W, k);
        W *= 6.0;
      } else {
        rule4(k, R, S, T, W);
      }
      point(f, R, S, T, psi, dpsi);
      const double dV = W * out.DET;
      const double* H = out.H;
      const double dii[3] = {out.dudx, out.dvdy, out.dwdz};
      double a[MAXN];
      for (int J = 0; J < n; ++J) a[J] = out.u * out.G[J][0] + out.v * out.G[J][1] + out.w * out.G[J][2];
      for (int I = 0; I < n; ++I) {
        const double rH = f.rho * H[I] * dV;
        for (int J = 0; J < n; ++J) {
          const int ij = ix(I, J);
          const double g = out.G[I][0] * out.G[J][0] + out.G[I][1] * out.G[J][1] + out.G[I][2] * out.G[J][2];
          const double mm = rH * H[J];
          C[ij] += rH * a[J];
          K[ij] += f.mu * g * dV;
          M[ij] += mm;
          if (f.newton)
            for (int c = 0; c < 3; ++c) Naa[c][ij] += mm * dii[c];
          if (f.penalty)
            for (int aa = 0; aa < 3; ++aa)
              for (int bb = 0; bb < 3; ++bb) P[3 * aa + bb][ij] += f.lambda * out.G[I][aa] * out.G[J][bb] * dV;
        }
        for (int c = 0; c < 3; ++c) load[c][I] += f.body * f.g[c] * H[I] * dV;
        if (f.coupling)
          for (int c = 0; c < 3; ++c)
            for (int J = 0; J < np; ++J) G[c][ix(I, J)] -= out.G[I][c] * psi[J] * dV;
        if (f.coupling && I < np)
          for (int J = 0; J < np; ++J) Mp[ix(I, J)] += psi[I] * psi[J] * dV;
      }
    }
  }

  // One traction record whose nodes rec[1..3] are three of the element's
  // corners: t = -p n + mu (grad v) n of the current state at the three
  // points of the face rule, n the outward normal.
  void face(const Form& f, const std::int32_t* rec, const double* CCORD) {
    int local[3], found = 0;
    for (int i = 0; i < 4; ++i)
      for (int q = 1; q <= 3; ++q)
        if (node[i] == rec[q]) {
          if (found < 3) local[found] = i + 1;
          ++found;
          break;
        }
    if (found != 3) return;
    int fc = -1;
    for (int q = 0; q < 4; ++q) {
      int hit = 0;
      for (int c = 0; c < 3; ++c)
        hit += TET_WALL_FACE[q][c] == local[0] || TET_WALL_FACE[q][c] == local[1] ||
               TET_WALL_FACE[q][c] == local[2];
      if (hit == 3) fc = q;
    }
    const std::int32_t nodf[3] = {node[TET_WALL_FACE[fc][0] - 1], node[TET_WALL_FACE[fc][1] - 1],
                                  node[TET_WALL_FACE[fc][2] - 1]};
    const double area = TRIARE(nodf, CCORD);
    double psi[MAXN] = {}, dpsi[MAXN][3] = {};
    double nrm[3];
    if (!outward_normal(nodf, CCORD, X, nrm)) return;
    for (int K3 = 1; K3 <= 3; ++K3) {
      double R = 0.0, S = 0.0, T = 0.0, W = 0.0;
      TRIFPT(R, S, T, W, K3, f.N, fc + 1);
      // Kernel coordinates of the point, then its pressure.
      if (f.N == 4) point(f, R, S, T, psi, dpsi);
      else point(f, 1.0 - R - S - T, R, S, psi, dpsi);
      double p = 0.0;
      for (int J = 0; J < f.NPRES; ++J) p += psi[J] * UC[L.p(J)];
      const double t[3] = {
          -p * nrm[0] + f.mu * (out.dudx * nrm[0] + out.dudy * nrm[1] + out.dudz * nrm[2]),
          -p * nrm[1] + f.mu * (out.dvdx * nrm[0] + out.dvdy * nrm[1] + out.dvdz * nrm[2]),
          -p * nrm[2] + f.mu * (out.dwdx * nrm[0] + out.dwdy * nrm[1] + out.dwdz * nrm[2])};
      const double dA = area * W;
      for (int I = 0; I < f.N; ++I)
        for (int c = 0; c < 3; ++c) load[c][I] += t[c] * out.H[I] * dA;
    }
  }

  // Row sums of the momentum blocks (the relaxation diagonal).
  void measures(const Form& f) {
    const int n = f.N;
    for (int I = 0; I < n; ++I)
      for (int c = 0; c < 3; ++c) {
        double d = 0.0;
        for (int J = 0; J < n; ++J) {
          const int ij = ix(I, J);
          d += std::fabs(K[ij]) + std::fabs(C[ij]) + std::fabs(Naa[c][ij]);
        }
        D[c][I] = d;
      }
  }

  // r_a(I): the momentum residual of the current state without the pressure.
  double residual(const Form& f, int c, int I) const {
    const int n = f.N;
    double r = load[c][I];
    for (int J = 0; J < n; ++J) {
      const int ij = ix(I, J);
      r -= (C[ij] + K[ij]) * UC[L.vel(c, J)];
      if (f.penalty)
        for (int b = 0; b < 3; ++b) r -= P[3 * c + b][ij] * UC[L.vel(b, J)];
      if (f.time.transient) r -= f.time.residual(M[ij], UC[L.vel(c, J)], UO[L.vel(c, J)]);
      // Buoyancy: rho g (1 - beta (T - T0)) with the current temperatures.
      r -= f.beta * f.g[c] * M[ij] * UC[L.t(J)];
    }
    return r;
  }

  // S and F of the pass; S holds only the pass's block (the rest is zero).
  void finish(const Form& f, const loop::ElementMatrix& S) {
    const int n = f.N, np = f.NPRES;
    std::fill_n(F, L.order(), 0.0);
      if (f.pass == 0) {
      if (!f.coupling) return;
      for (int k = 0; k < np; ++k)
        for (int l = 0; l < np; ++l) {
          const double q = Mp[ix(k, l)] / f.mu;
          Q[ix(k, l)] = q;
          S(L.p(k), L.p(l)) = q;
        }
      // Q p_new = Q p + G^T U over the free pressures: the pressure
      // correction of the continuity residual G^T U (all velocities,
      // prescribed ones included), Q standing for G^T A^-1 G. A state that
      // satisfies continuity keeps its pressure.
      for (int k = 0; k < np; ++k) {
        double fp = 0.0;
        for (int c = 0; c < 3; ++c)
          for (int j = 0; j < n; ++j) fp += G[c][ix(j, k)] * UC[L.vel(c, j)];
        for (int l = 0; l < np; ++l)
          if (LM[L.p(l)] != 0) fp += Q[ix(k, l)] * UC[L.p(l)];
        F[L.p(k)] = fp;
      }
      return;
    }
    const int c = f.pass - 1;
    for (int I = 0; I < n; ++I) {
      for (int J = 0; J < n; ++J) {
        const int ij = ix(I, J);
        double v = f.ALFA * (C[ij] + K[ij] + Naa[c][ij]) + f.time.matrix(M[ij]);
        if (f.penalty) v += f.ALFA * P[4 * c][ij];
        S(L.vel(c, I), L.vel(c, J)) = v;
      }
      S(L.vel(c, I), L.vel(c, I)) += f.w[c] * D[c][I];
    }
    for (int I = 0; I < n; ++I) {
      double v = residual(f, c, I);
      if (f.coupling)
        for (int J = 0; J < np; ++J) v -= G[c][ix(I, J)] * UC[L.p(J)];
      // Unknowns of the pass move from their current values; prescribed
      // values and those of the other passes stay.
      for (int J = 0; J < n; ++J)
        if (LM[L.vel(c, J)] != 0) v += S(L.vel(c, I), L.vel(c, J)) * UC[L.vel(c, J)];
      F[L.vel(c, I)] = v;
    }
  }
};

void check_order(const char* who, int N, int ND) {
  const int order = 4 * N + (N == 11 ? 11 : 4);
  if (ND < order)
    fatal(std::string(" ") + who + ": ELEMENT MATRIX ORDER NDES = " + std::to_string(ND) + " IS BELOW " +
          std::to_string(order) + " FOR " + std::to_string(N) + "-NODE TETRAHEDRA");
}

// One element: gather (nodes `row`, pressure slots from `pnodes`), the point
// loop, the face loads of the records `faces` visits, S and F of the pass.
template <class Faces>
void form_element(const StepContext& s, const Form& f, Element& el, const loop::ElementMatrix& S,
                  std::int32_t e, const std::int32_t* row, const std::int32_t* pnodes, Faces&& faces) {
  el.in.NBREL = e;
  loop::GatherTarget g;
  g.UC = el.UC;
  g.UO = el.UO;
  g.LM = el.LM;
  g.node = el.node;
  for (int k = 0; k < 3; ++k) g.coord[k] = el.X + TET_MAXNOD * k;
  loop::gather(s, el.L, row, pnodes, g);
  el.clear(f);
  el.domain(f);
  faces([&](const std::int32_t* rec) { el.face(f, rec, s.CCORD); });
  el.measures(f);
  el.finish(f, S);
}

// Once per call: the element's fixed inputs and the entries no element writes.
void prepare(const StepContext& s, const Form& f, Element& el, const loop::ElementMatrix& S) {
  el.L = loop::Layout{f.N, 3, f.NPRES};
  S.clear();
  std::fill_n(el.UC, NVEC, 0.0);
  std::fill_n(el.UO, NVEC, 0.0);
  std::fill_n(el.F, NVEC, 0.0);
  std::fill_n(el.LM, NVEC, 0);
  std::fill_n(el.X, TET_MAXNOD * 3, 0.0);
  el.in.X = el.X;
  el.in.V = el.UC;
  el.in.NNOD = f.N;
  el.in.NPRES = f.NPRES < 4 ? f.NPRES : 4;
  el.in.CORD = s.CCORD;
  el.in.AMI = f.mu;
}

}  // namespace

void SEGR3D(StepContext& s, IterationState& it) {
  if (DEBUGF.IDEBUG > 0) debug_name("SEGR3D");
  ICONTR& ic = *s.ic;
  RCONTR& rc = *s.rc;
  const int N = ic.NDIM;
  if (N != 4 && N != 10 && N != 11)
    fatal(" SEGR3D: TETRAHEDRA OF " + std::to_string(N) + " NODES; 4, 10 OR 11 EXPECTED");
  check_order("SEGR3D", N, ic.NDES);
  const std::int32_t NP = ic.NPT, NET = ic.NET;

  // Prescribed values at the current time (with the chamber's flow factor).
  ZADVRE(s.GNODE, s.ZADVR, s.NZAD, s.TABF, rc.VVREME, s.ITFMAX, ic.NTABFT, ic.IIZLAZ, ic.NUMZAD, NP,
         s.CORD);
  // Wall faces.
  static std::vector<std::uint8_t> wface;
  if (wface.size() < static_cast<std::size_t>(std::max(NET, 1))) wface.resize(std::max(NET, 1));
  const IView2 NEL(s.NEL, N + 1, NET);
  const bool shear = s.SHEAR != nullptr && s.INDEL != nullptr && s.IDKOD != nullptr;
  if (shear) WALTET(NEL, s.INDEL, NET, NP, N, IView2(s.IDKOD, 6, NP), wface.data());

  loop::AssemblyRoute::Options with_matrix;
  with_matrix.rhs_only = false;
  with_matrix.mean_on_sparse = true;
  const loop::AssemblyRoute route(s, it, with_matrix);
  route.begin();
  it.element_counter = 1;
  if (it.IPCODE < 0 || it.IPCODE > 3 || NET < 1) {
    it.element_counter = std::max(NET, 0) + 1;
    return;
  }

  const Form f = form_of(s, it, N, true);
  static Element el;
  const loop::ElementMatrix S{s.SKE, ic.NDES};
  prepare(s, f, el, S);
  static loop::ElementRecords records;
  records.build(s);
  const std::int32_t order = el.L.order();
  const auto pressure_nodes = [&](const std::int32_t* row, std::int32_t* pnodes) {
    // Word N + 1 names, when it is a node, the one pressure of the element.
    const std::int32_t Mx = row[N];
    for (int k = 0; k < f.NPRES; ++k) pnodes[k] = (Mx >= 1 && Mx <= NP) ? Mx : row[k];
  };
  for (std::int32_t e = 1; e <= NET; ++e) {
    it.element_counter = e;
    const std::int32_t* row = loop::element_row(s.NEL, N, e);
    std::int32_t pnodes[MAXN];
    pressure_nodes(row, pnodes);
    form_element(s, f, el, S, e, row, pnodes, [&](auto&& add) {
      records.for_each(e, [&](std::int32_t, const std::int32_t* rec) { add(rec); });
    });
    if (shear)
      WSSTET(NEL, N, wface.data(), el.X, el.UC, f.mu, s.SHEAR, s.INDEL, e, s.CCORD);
    route.add(S.S, el.F, el.LM, ic.NDES, order);
  }
  it.element_counter = NET + 1;
}

void TETEL1(StepContext& s, IterationState& it, std::int32_t METOD, std::int32_t IEL,
            std::int32_t NNOD, const std::int32_t* LIST) {
  if (METOD != 4)
    fatal(" TETEL1: THE ONE-TETRAHEDRON ELEMENT SERVES THE SEGREGATED PASSES ONLY (METOD=4), NOT METOD=" +
          std::to_string(METOD));
  if (NNOD != 4) fatal(" TETEL1: " + std::to_string(NNOD) + " NODES IN THE LIST, 4 EXPECTED");
  ICONTR& ic = *s.ic;
  check_order("TETEL1", 4, ic.NDES);
  loop::AssemblyRoute::Options with_matrix;
  with_matrix.rhs_only = false;
  with_matrix.mean_on_sparse = true;
  const loop::AssemblyRoute route(s, it, with_matrix);
  if (it.IPCODE < 0 || it.IPCODE > 3) return;
  const Form f = form_of(s, it, 4, false);
  static Element el;
  const loop::ElementMatrix S{s.SKE, ic.NDES};
  prepare(s, f, el, S);
  form_element(s, f, el, S, IEL, LIST, LIST, [&](auto&& add) {
    for (std::int32_t q = 1; q <= ic.MAXSIL; ++q) {
      const std::int32_t* rec = s.NGPSIL + 8 * static_cast<std::int64_t>(q - 1);
      if (rec[0] == IEL) add(rec);
    }
  });
  route.add(S.S, el.F, el.LM, ic.NDES, el.L.order());
}

}  // namespace golt
