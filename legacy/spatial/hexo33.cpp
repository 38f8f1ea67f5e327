// HEXO33 and HEXO34 (see hexo33.hpp).
#include "legacy/spatial/hexo33.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/common_records.hpp"
#include "base/platform/stop.hpp"
#include "elements/loop/assembly_route.hpp"
#include "elements/loop/gather.hpp"
#include "elements/loop/time_term.hpp"
#include "elements/spatial/spatial_flow.hpp"
#include "elements/spatial/wall_faces.hpp"
#include "legacy/spatial/hexo3_family.hpp"

namespace golt {

// The loop itself is hexo::run_coupled, and the fields set here choose its branches.
// pressure_nodes = 1 takes row[0] as the node of the element pressure, equal row_nodes and nodes
// let the wall shear read s.NEL directly instead of a copy of the corners, and coupling_on_reduced
// with faces_reduced puts the coupling and the face points on the NGAUSS - 1 rule.
// upwind_viscosity acts when it.upwind is 1.
void HEXO33(StepContext& s, IterationState& it) {
  hexo::Coupled c;
  c.name = "HEXO33";
  c.row_nodes = c.nodes = s.ic->NDIM;
  c.pressures = 1;
  c.pressure_nodes = 1;
  c.coupling_on_reduced = true;
  c.upwind_viscosity = 0.0005;
  c.faces_reduced = true;
  hexo::run_coupled(s, it, c);
}

// Works in one sweep over the elements: gather the nodal values, integrate the blocks, reduce them
// to DG and PPE, build S and FE for the pass, then update PRIT or the node records where the pass
// asks for it. Passes 4 and 5 belong together: pass 4 leaves its increment in PRIT(2, e) and pass
// 5 reads it there, so PRIT must keep its contents between the calls.
void HEXO34(StepContext& s, IterationState& it, const Hexo34Pass& pass) {
  using namespace hexo;
  if (DEBUGF.IDEBUG > 0) debug_name("HEXO34");
  ICONTR& ic = *s.ic;
  RCONTR& rc = *s.rc;
  const int n = ic.NDIM;
  const loop::Layout L{n, 3, 1};
  GroupCheck chk;
  chk.loop = "HEXO34";
  chk.row_nodes = chk.nodes = n;
  chk.order = L.order();
  chk.pressures = 1;
  chk.step_systems = true;
  const int NGAUSS = check_group(s, it, chk);
  const std::int32_t IDP = ic.IDPRIT;
  if (IDP < 2 || s.PRIT == nullptr)
    fatal(" HEXO34: THE ELEMENT PRESSURES PRIT NEED A LEADING DIMENSION IDPRIT OF AT LEAST 2 (IDPRIT = " +
              std::to_string(IDP) + ")",
          EXIT_INPUT);
  const double CMIX[3] = {SEGPAR.CMIX1, SEGPAR.CMIX2, SEGPAR.CMIX3};
  const std::int32_t IPASS = pass.IPASS, METOD = pass.METOD;
  // The weight CMIX / (1 - CMIX) is formed under this condition alone, so a CMIX of 1 is refused
  // here and does no harm in the other passes.
  const bool relax = METOD == 4 && IPASS >= 1 && IPASS <= 3;
  if (relax)
    for (int k = 0; k < 3; ++k)
      if (CMIX[k] == 1.0)
        fatal(" HEXO34: THE RELAXATION WEIGHT CMIX" + std::to_string(k + 1) +
                  " = 1 LEAVES NO NEW VALUE (CMIX / (1 - CMIX)); USE A WEIGHT BELOW 1",
              EXIT_INPUT);
  const std::int32_t ND = ic.NDES;
  const double lambda = rc.PENALT;
  // The two forms overlap: PENALT = 0.5 gives both the penalty term and the coupling, 0 or less
  // the coupling alone, 1 or more the penalty term alone.
  const bool penalty = lambda > 0.0;
  const bool mixed = lambda < 1.0;
  const loop::TimeTerm time = loop::TimeTerm::of(s);
  const double DT = time.DT, ALFA = it.ALFA;
  const double rho = rc.GUSM, mu = rc.AMI, cond = rc.AKT, heat = rc.CC;
  const double body = 1.0 + rc.BETA * rc.TETAO;
  const std::int32_t INDFL = INDFLB.INDFL;
  auto prit = [&](int k, std::int32_t e) -> double& { return s.PRIT[(k - 1) + IDP * static_cast<std::int64_t>(e - 1)]; };

  // k / 100 is an integer division: elements 1 to 99 start at 400, 100 to 199 at 396, and so on
  // down by 4 per hundred.
  if (pass.INIPRI == 1)
    for (std::int32_t k = 1; k <= ic.NET; ++k) prit(1, k) = (100 - k / 100) * 4.0;
  const double F = prescribe_all(s);
  static NodePrescribed zad;
  zad.build(s);
  const IView2 IDKOD(s.IDKOD, 6, ic.NPT);
  WALLHX(IView2(s.NEL, n + 1, ic.NET), s.INDEL, ic.NET, ic.NPT, n, IDKOD, WallRule::of_step(s));
  loop::AssemblyRoute::Options mean_everywhere;
  mean_everywhere.mean_on_sparse = true;
  const loop::AssemblyRoute route(s, it, mean_everywhere);
  route.begin();
  if (ic.NET < 1) return;

  const bool ale = ANCTRL.IALE == 1;
  spatial::FlowTerms heat_terms;
  heat_terms.time = time;
  heat_terms.c = heat;
  static Scratch w;
  static double UEZ[NVEC], DG[MAXN];
  static spatial::FlowBlocks b;
  static Coupling cp;
  w.begin(s, it, n, 1, ale, true);
  double* const UC = w.UC;
  const double* const UO = w.UO;
  double* const FE = w.FE;
  const std::int32_t* const LM = w.LM;
  HexPoint& h = w.h;
  auto& ft = w.ft;
  const loop::ElementMatrix S{s.SKE, ND};
  S.clear();
  static const double ONE[MAXP] = {1.0};

  const int nr = NGAUSS - 1;
  const bool reduced = penalty && nr >= 1;
  const int face_order = reduced ? nr : NGAUSS;
  auto no_pressure_matrix = [](std::int32_t e) {
    fatal(" HEXO34: ELEMENT " + std::to_string(e) +
          ": THE ELEMENT PRESSURE MATRIX PPE(1,1) IS ZERO (NO VELOCITY-PRESSURE COUPLING; PENALT MUST BE "
          "BELOW 1 FOR THE PRESSURE PASSES)");
  };

  for (std::int32_t e = 1; e <= ic.NET; ++e) {
    it.element_counter = e;
    const std::int32_t* row = loop::element_row(s.NEL, n, e);
    loop::gather(s, L, row, row, w.gather);
    // The element's own pressure replaces the gathered one. This must precede kernel_copy, or the
    // kernel's copy would hold the gathered value; the momentum load reads UC[P] again further
    // down.
    UC[L.p(0)] = prit(1, e);
    kernel_copy(L, UC, w.UK);
    const int ord = L.order();
    // UEZ stays zero at places without a prescribed value, so the lifting takes nothing off for
    // them. A pressure record (k = 4) counts at the first node alone, the one that carries the
    // element's pressure place.
    std::fill_n(UEZ, ord, 0.0);
    for (int i = 0; i < n; ++i)
      zad.for_each(row[i], [&](std::int32_t k, double v) {
        if (k >= 1 && k <= 3) UEZ[L.vel(k - 1, i)] = v;
        else if (k == 4 && i == 0) UEZ[L.p(0)] = v;
      });
    h.IEL = e;
    b.clear(n, penalty);
    if (mixed) cp.clear(n, 1);

    spatial::DomainPoint p;
    p.H = h.H;
    p.GD = h.GD;
    p.rho = rho;
    p.mu = mu;
    p.k = cond;
    p.c = heat;
    p.g[1] = rc.FB2 * body;
    p.g[2] = rc.FB3 * body;
    Rules::each(NGAUSS, h, [&](double wt) {
      FUNH21(h);
      convecting_velocity(h, ale, UC, w.VM, n, p.uc);
      p.dT[0] = h.DTDX;
      p.dT[1] = h.DTDY;
      p.dT[2] = h.DTDZ;
      p.dV = wt * h.DET;
      spatial::add_domain_point(b, n, p);
      if (mixed) cp.add_point(n, 1, h.GD, ONE, p.dV);
    });
    // Convection and viscosity of the momentum rows carry the step.
    for (int ij = 0; ij < n * n; ++ij) {
      // M is left unscaled: the system is the step's equation times DT, so the time term is M
      // itself rather than M / DT, and the loads are multiplied by DT when they are added.
      b.C[ij] *= DT;
      b.K[ij] *= DT;
    }
    for (int I = 0; I < n; ++I) {
      double d = 0.0;
      for (int J = 0; J < n; ++J) {
        const int ij = I * n + J;
        // Magnitudes are summed so that entries of opposite sign cannot cancel: 2 and -1 give 3.
        // The penalty blocks stay out of the sum.
        d += std::fabs(b.C[ij]) + std::fabs(b.K[ij]) + (time.transient ? std::fabs(b.M[ij]) : 0.0);
      }
      DG[I] = d;
    }
    // PPE stays 0 without the coupling, and passes 0 and 4 then stop in no_pressure_matrix before
    // dividing by it. With the coupling, DG has been tested at each node here, which also covers
    // the later divisions by DG.
    double PPE = 0.0;
    if (mixed)
      for (int I = 0; I < n; ++I) {
        if (DG[I] == 0.0)
          fatal(" HEXO34: ELEMENT " + std::to_string(e) + ", NODE " + std::to_string(I + 1) +
                ": THE LUMPED MOMENTUM DIAGONAL DG IS ZERO (NO MASS, VISCOSITY OR CONVECTION AT THE NODE)");
        PPE += (cp(0, I, 0) * cp(0, I, 0) + cp(1, I, 0) * cp(1, I, 0) + cp(2, I, 0) * cp(2, I, 0)) / DG[I];
      }
    if (reduced)
      Rules::each(nr, h, [&](double wt) {
        FUNH21(h);
        spatial::add_penalty_point(b, n, h.GD, lambda * wt * h.DET);
      });
    for (auto& f : ft) std::fill_n(f, n, 0.0);
    if (INDFL == 1) add_face_tractions(w.faces, e, s.NEL, n, face_order, h, FUNH21, ft, n);
    else if (INDFL == 0) lower_face_conduction(w.faces, e, s.NEL, n, face_order, h, FUNH21, b.KT, n, F);

    // The element system.
    for (int col = 0; col < ord; ++col) std::fill_n(S.S + static_cast<std::size_t>(col) * ND, ord, 0.0);
    std::fill_n(FE, ord, 0.0);
    const int P = L.p(0);
    if (mixed) write_coupling(S, L, cp, ALFA);
    if (METOD == 4 && (IPASS == 0 || IPASS == 4)) S(P, P) += PPE;
    for (int I = 0; I < n; ++I)
      for (int J = 0; J < n; ++J) {
        const int ij = I * n + J;
        // The penalty term, as the convection and viscosity, carries the step:
        // DT ALFA P on the new values.
        for (int x = 0; x < 3; ++x) {
          S(L.vel(x, I), L.vel(x, J)) = ALFA * (b.C[ij] + b.K[ij]) + (time.transient ? b.M[ij] : 0.0);
          if (penalty)
            for (int y = 0; y < 3; ++y) S(L.vel(x, I), L.vel(y, J)) += DT * ALFA * b.P[3 * x + y][ij];
        }
        S(L.t(I), L.t(J)) = ALFA * (heat * b.C[ij] + b.KT[ij]) + time.matrix(heat * b.M[ij]);
        for (int y = 0; y < 3; ++y) S(L.t(I), L.vel(y, J)) = ALFA * b.E[y][ij];
      }
    for (int x = 0; x < 3; ++x)
      for (int I = 0; I < n; ++I) {
        // S is read before the relaxation goes onto its diagonal, so the lifting uses the
        // unrelaxed entries. An entry of 4 against a prescribed 0.5 takes 2 off the row's load.
        double f = 0.0;
        for (int J = 0; J < n; ++J) {
          const int ij = I * n + J;
          // The lifting of the prescribed values, through every block of the row.
          for (int y = 0; y < 3; ++y) f -= S(L.vel(x, I), L.vel(y, J)) * UEZ[L.vel(y, J)];
          if (time.transient) f += b.M[ij] * UO[L.vel(x, J)];
        }
        FE[L.vel(x, I)] = f;
      }
    // The heat's convection, relative to the mesh as the matrix's.
    heat_terms.mesh = ale ? w.VM : nullptr;
    spatial::add_heat_residual(FE, L, b, heat_terms, UC, UO);
    // G^T v of the element, v the current velocities or a vector in their layout.
    auto divergence = [&](auto&& v) {
      double d = 0.0;
      if (mixed)
        for (int J = 0; J < n; ++J) d += cp(0, J, 0) * v(0, J) + cp(1, J, 0) * v(1, J) + cp(2, J, 0) * v(2, J);
      return d;
    };
    auto current = [&](int x, int J) { return UC[L.vel(x, J)]; };
    if (relax)
      for (int x = 0; x < 3; ++x) {
        // The same multiple of DG goes on the diagonal and, times the current velocity, on the
        // load, so the two cancel once the velocity stops changing. CMIX = 0.75 gives a weight of
        // 3, CMIX = 0 gives none. This w hides the Scratch w inside the loop.
        const double w = CMIX[x] / (1.0 - CMIX[x]);
        for (int I = 0; I < n; ++I) {
          S(L.vel(x, I), L.vel(x, I)) += DG[I] * w;
          FE[L.vel(x, I)] += DG[I] * w * UC[L.vel(x, I)];
        }
      }
    if (IPASS != 0 && IPASS != 4) {
      if (mixed)
        for (int x = 0; x < 3; ++x)
          for (int I = 0; I < n; ++I) FE[L.vel(x, I)] -= DT * cp(x, I, 0) * UC[P];
      if (METOD == 1) FE[P] -= divergence(current);
    }
    // The loads of the step times DT, as the system is.
    for (int I = 0; I < n; ++I)
      for (int x = 0; x < 3; ++x) FE[L.vel(x, I)] += DT * (b.F[x][I] + ft[x][I]);
    if (IPASS == 0 && METOD == 4) {
      if (PPE == 0.0) no_pressure_matrix(e);
      // RU = -A u, weighted by the lumped diagonal.
      auto ru = [&](int x, int J) {
        double r = 0.0;
        // Row J of the convection and viscosity, which already contain DT at this point, times
        // component x of the current velocities.
        for (int I = 0; I < n; ++I) r -= (b.C[J * n + I] + b.K[J * n + I]) * UC[L.vel(x, I)];
        return r / DG[J];
      };
      FE[P] -= divergence(ru);
      FE[P] -= PPE * UEZ[P];
      // RELAXW is the share of the old pressure that is kept: 0 takes the new estimate whole, 0.25
      // keeps a quarter of the old value.
      prit(1, e) = (1.0 - SEGPAR.RELAXW) * FE[P] / PPE + SEGPAR.RELAXW * prit(1, e);
    }
    if (IPASS == 4 && METOD == 4) {
      if (PPE == 0.0) no_pressure_matrix(e);
      // With G^T u = 0.02, DT = 0.1 and PPE = 4 the increment is 0.2 / 4 = 0.05. check_group has
      // refused DT = 0, since step_systems is set.
      FE[P] += divergence(current) / DT;
      const double dp = FE[P] / PPE;
      prit(2, e) = dp;
      prit(1, e) += dp;
    }
    if (IPASS == 5 && METOD == 4 && mixed)
      for (int I = 0; I < n; ++I) {
        // The correction that removes the element's divergence: u -= DT dp G / DG.
        const double c = DT * prit(2, e) / DG[I];
        for (int x = 0; x < 3; ++x)
          if (LM[L.vel(x, I)] != 0)
            s.GNODE[1 + 2 * (x + 6 * static_cast<std::int64_t>(row[I] - 1))] -= c * cp(x, I, 0);
      }

    route.add(S.S, FE, w.LM, ND, ord);
  }
  it.element_counter = ic.NET + 1;
}

}  // namespace golt
