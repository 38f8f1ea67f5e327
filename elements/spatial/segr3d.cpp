// SEGR3D and TETEL1: the segregated tetrahedral element (see segr3d.hpp).
//
// One element body serves both: gather, the blocks, body force and face loads
// of the tetrahedral body (tetra_integrals: the point loops the coupled loop
// uses), the row sums, then the pass's element matrix S (in SKE, order NDES)
// and vector F, and assembly. Scratch is fixed storage for 11 nodes; nothing
// is allocated per element.
#include "elements/spatial/segr3d.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/common_records.hpp"
#include "elements/loop/segregated_level.hpp"
#include "base/platform/stop.hpp"
#include "base/time_functions.hpp"
#include "base/utilities.hpp"
#include "elements/kernels/tet_kernel.hpp"
#include "elements/loop/assembly_route.hpp"
#include "elements/loop/gather.hpp"
#include "elements/loop/layout.hpp"
#include "elements/loop/records.hpp"
#include "elements/loop/time_term.hpp"
#include "elements/spatial/wall_shear_tet.hpp"
#include "elements/spatial/tetra_integrals.hpp"
#include "elements/spatial/wall_faces.hpp"

namespace golt {

namespace {

constexpr int MAXN = tetra::MAXN;
constexpr int NVEC = 4 * MAXN + MAXN;  // the largest element order (55)

inline int ix(int I, int J) { return I * MAXN + J; }  // the body's block layout

// What stays fixed through one call: the body's form and the pass's own.
struct Form {
  int N = 4, NPRES = 4;
  double mu = 0.0;
  bool newton = true;  // SEGR3D: the Newton part of the convection in the matrix
  int pass = 0;        // IPCODE
  bool mean = false;   // the route solves the mean of S and its transpose (INDSYM = 1)
  double ALFA = 1.0;
  double w[3] = {0.0, 0.0, 0.0};  // relaxation weights CMIX / (1 - CMIX)
  loop::TimeTerm time;
  tetra::Form body;
};

Form form_of(const StepContext& s, const IterationState& it, int N, bool newton, bool mean) {
  const RCONTR& rc = *s.rc;
  Form f;
  f.N = N;
  f.NPRES = N == 11 ? 11 : 4;
  f.mu = rc.AMI;
  f.newton = newton;
  f.pass = it.IPCODE;
  f.mean = mean;
  f.ALFA = it.ALFA;
  const double c[3] = {SEGPAR.CMIX1, SEGPAR.CMIX2, SEGPAR.CMIX3};
  for (int a = 0; a < 3; ++a) f.w[a] = c[a] != 1.0 ? c[a] / (1.0 - c[a]) : 0.0;
  f.time = loop::TimeTerm::of(s);
  // The fluid and body force of the coupled loop.
  tetra::Form& b = f.body;
  b = tetra::fluid_form(rc, N, f.NPRES);
  b.method = 4;
  b.pass = it.IPCODE;
  b.segregated = true;
  return f;
}

// The element's scratch; the blocks come from the tetrahedral body.
struct Element {
  loop::Layout L;
  double X[TET_MAXNOD * 3];
  double UC[NVEC], UO[NVEC], F[NVEC];
  std::int32_t LM[NVEC];
  std::int32_t node[MAXN];
  std::int32_t pnode[MAXN];  // the node of each pressure slot
  const std::int32_t* IDKOD = nullptr;
  double D[3][MAXN];  // row sums
  double continuity_sum = 0.0;  // G^T U over the numbered pressures, pressure pass
  tetra::Body body;

  // Row sums of the momentum blocks (the relaxation diagonal).
  void measures(const Form& f) {
    const int n = f.N;
    const double *C = body.C(), *K = body.K();
    for (int c = 0; c < 3; ++c) {
      const double* Naa = body.N(4 * c);
      for (int I = 0; I < n; ++I) {
        double d = 0.0;
        for (int J = 0; J < n; ++J) {
          const int ij = ix(I, J);
          d += std::fabs(K[ij]) + std::fabs(C[ij]) + (f.newton ? std::fabs(Naa[ij]) : 0.0);
        }
        D[c][I] = d;
      }
    }
  }

  // r_a(I): the momentum residual of the current state without the pressure.
  double residual(const Form& f, int c, int I) const {
    const int n = f.N;
    // The time term takes the mass of the time terms, the buoyancy the
    // rule's mass of the body force.
    const double *C = body.C(), *K = body.K(), *M = body.M(), *Mt = body.time_mass();
    double r = body.body_force(c)[I] + body.face_loads(c)[I];
    for (int J = 0; J < n; ++J) {
      const int ij = ix(I, J);
      r -= (C[ij] + K[ij]) * UC[L.vel(c, J)];
      if (body.penalty())
        for (int b = 0; b < 3; ++b) r -= body.P(3 * c + b)[ij] * UC[L.vel(b, J)];
      if (f.time.transient) r -= f.time.residual(Mt[ij], UC[L.vel(c, J)], UO[L.vel(c, J)]);
      // Buoyancy: rho g (1 - beta (T - T0)) with the current temperatures.
      r -= f.body.beta * f.body.g[c] * M[ij] * UC[L.t(J)];
    }
    return r;
  }

  // S and F of the pass; S holds only the pass's block (the rest is zero).
  void finish(const Form& f, const loop::ElementMatrix& S) {
    const int n = f.N, np = f.NPRES;
    std::fill_n(F, L.order(), 0.0);
    if (f.pass == 0) {
      if (!body.coupled()) return;
      const double* Mp = body.Q();
      for (int k = 0; k < np; ++k)
        for (int l = 0; l < np; ++l) S(L.p(k), L.p(l)) = Mp[ix(k, l)] / f.mu;
      // Q p_new = Q p + G^T U over the free pressures: the pressure
      // correction of the continuity residual G^T U (all velocities,
      // prescribed ones included), Q standing for G^T A^-1 G. A state that
      // satisfies continuity keeps its pressure.
      for (int k = 0; k < np; ++k) {
        double fp = 0.0;
        for (int c = 0; c < 3; ++c)
          for (int j = 0; j < n; ++j) fp += body.G(c)[ix(j, k)] * UC[L.vel(c, j)];
        if (LM[L.p(k)] != 0) continuity_sum += fp;
        for (int l = 0; l < np; ++l)
          if (LM[L.p(l)] != 0) fp += S(L.p(k), L.p(l)) * pass_pressure(IDKOD, pnode[l], UC[L.p(l)]);
        F[L.p(k)] = fp;
      }
      return;
    }
    const int c = f.pass - 1;
    const double *C = body.C(), *K = body.K(), *Mt = body.time_mass(), *Naa = body.N(4 * c), *G = body.G(c);
    for (int I = 0; I < n; ++I) {
      for (int J = 0; J < n; ++J) {
        const int ij = ix(I, J);
        double v = f.ALFA * (C[ij] + K[ij]) + f.time.matrix(Mt[ij]);
        if (f.newton) v += f.ALFA * Naa[ij];
        if (body.penalty()) v += f.ALFA * body.P(4 * c)[ij];
        S(L.vel(c, I), L.vel(c, J)) = v;
      }
      S(L.vel(c, I), L.vel(c, I)) += f.w[c] * D[c][I];
    }
    for (int I = 0; I < n; ++I) {
      double v = residual(f, c, I);
      if (body.coupled())
        for (int J = 0; J < np; ++J) v -= G[ix(I, J)] * UC[L.p(J)];
      // Unknowns of the pass move from their current values; prescribed
      // values and those of the other passes stay. The matrix is the one
      // the route solves (the mean with its transpose on the symmetric
      // routes), so that a state that satisfies the equations stays put.
      for (int J = 0; J < n; ++J)
        if (LM[L.vel(c, J)] != 0) {
          const int i = L.vel(c, I), j = L.vel(c, J);
          v += (f.mean ? 0.5 * (S(i, j) + S(j, i)) : S(i, j)) * UC[j];
        }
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
  loop::GatherTarget g;
  g.UC = el.UC;
  g.UO = el.UO;
  g.LM = el.LM;
  g.node = el.node;
  for (int k = 0; k < 3; ++k) g.coord[k] = el.X + TET_MAXNOD * k;
  loop::gather(s, el.L, row, pnodes, g);
  std::copy_n(pnodes, f.NPRES, el.pnode);
  el.IDKOD = s.IDKOD;
  tetra::Element te;
  te.e = e;
  te.row = row;
  te.X = el.X;
  te.UC = el.UC;
  te.UO = el.UO;
  el.body.domain(te);
  faces([&](const std::int32_t* rec) { el.body.face(rec, s.CCORD); });
  el.measures(f);
  el.finish(f, S);
}

// Once per call: the element's fixed inputs and the entries no element writes.
void prepare(const Form& f, Element& el, const loop::ElementMatrix& S) {
  el.L = loop::Layout{f.N, 3, f.NPRES};
  S.clear();
  std::fill_n(el.UC, NVEC, 0.0);
  std::fill_n(el.UO, NVEC, 0.0);
  std::fill_n(el.F, NVEC, 0.0);
  std::fill_n(el.LM, NVEC, 0);
  std::fill_n(el.X, TET_MAXNOD * 3, 0.0);
  el.body.begin(f.body);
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
  if (shear) WALTET(NEL, s.INDEL, NET, NP, N, IView2(s.IDKOD, 6, NP), wface.data(), WallRule::of_step(s));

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

  const Form f = form_of(s, it, N, true, route.solves_mean());
  static Element el;
  const loop::ElementMatrix S{s.SKE, ic.NDES};
  prepare(f, el, S);
  el.continuity_sum = 0.0;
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
  it.continuity_sum = el.continuity_sum;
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
  const Form f = form_of(s, it, 4, false, route.solves_mean());
  static Element el;
  const loop::ElementMatrix S{s.SKE, ic.NDES};
  prepare(f, el, S);
  form_element(s, f, el, S, IEL, LIST, LIST, [&](auto&& add) {
    for (std::int32_t q = 1; q <= ic.MAXSIL; ++q) {
      const std::int32_t* rec = s.NGPSIL + 8 * static_cast<std::int64_t>(q - 1);
      if (rec[0] == IEL) add(rec);
    }
  });
  route.add(S.S, el.F, el.LM, ic.NDES, el.L.order());
}

}  // namespace golt
