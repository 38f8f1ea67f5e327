// HEXO31 and HEXO32 (see hexo31.hpp).
#include "legacy/spatial/hexo31.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "base/common_records.hpp"
#include "base/matrix_inverse.hpp"
#include "base/platform/stop.hpp"
#include "elements/loop/assembly_route.hpp"
#include "elements/loop/gather.hpp"
#include "elements/loop/time_term.hpp"
#include "elements/spatial/spatial_flow.hpp"
#include "elements/spatial/wall_faces.hpp"
#include "legacy/spatial/hexo3_family.hpp"

namespace golt {

namespace {

// The fastest rate of the explicit viscous term of one element: the largest
// eigenvalue of M^-1 K of its blocks (n x n, M the mass, K the viscous
// block), by power iteration from a vector of alternating signs (the most
// oscillating modes are the fastest), as its Rayleigh quotient, which
// approaches it from below. 0 for a singular mass.
double explicit_viscous_rate(const double* M, const double* K, int n) {
  static double Minv[hexo::MAXN * hexo::MAXN], x[hexo::MAXN], y[hexo::MAXN];
  static std::int32_t pr[hexo::MAXN], pc[hexo::MAXN];
  std::copy_n(M, n * n, Minv);  // symmetric: its own transpose
  double D = 0.0;
  MINV(Minv, n, D, pr, pc);
  if (D == 0.0) return 0.0;
  for (int i = 0; i < n; ++i) x[i] = (i % 2 == 0 ? 1.0 : -1.0) * (1.0 + 0.01 * i);
  double rate = 0.0;
  for (int k = 0; k < 40; ++k) {
    double xKx = 0.0, xMx = 0.0;
    for (int i = 0; i < n; ++i) {
      double kx = 0.0, mx = 0.0;
      for (int j = 0; j < n; ++j) {
        kx += K[i * n + j] * x[j];
        mx += M[i * n + j] * x[j];
      }
      y[i] = kx;
      xKx += x[i] * kx;
      xMx += x[i] * mx;
    }
    if (!(xMx > 0.0)) return 0.0;
    rate = xKx / xMx;
    double big = 0.0;
    for (int i = 0; i < n; ++i) {
      double v = 0.0;
      for (int j = 0; j < n; ++j) v += Minv[i * n + j] * y[j];
      x[i] = v;
      big = std::max(big, std::fabs(v));
    }
    if (!(big > 0.0)) return rate;
    for (int i = 0; i < n; ++i) x[i] /= big;
  }
  return rate;
}

std::string e3(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.3E", v);
  return b;
}

// The stop of a call that meets values no longer finite at element e: the
// velocity predictor (pass 1) takes viscosity and convection explicitly,
// stable only while DT stays below about 2 / rate, rate the largest
// eigenvalue of M^-1 K; the element's own blocks bound it from above.
[[noreturn]] void refuse_unstable(std::int32_t e, const double* M, const double* K, int n, double DT, double mu,
                                  double rho) {
  const double rate = explicit_viscous_rate(M, K, n);
  fatal(" HEXO32: THE VALUES OF ELEMENT " + std::to_string(e) +
        " ARE NO LONGER FINITE: THE VELOCITY PREDICTOR (PASS 1) TAKES VISCOSITY AND CONVECTION EXPLICITLY, "
        "STABLE ONLY FOR DT BELOW ABOUT 2 / THE LARGEST EIGENVALUE OF M^-1 K (MASS M, VISCOUS BLOCK K), "
        "WHICH THIS ELEMENT PUTS AT " + e3(rate > 0.0 ? 2.0 / rate : 0.0) + " (DT = " + e3(DT) +
        ", MU / RHO = " + std::to_string(rho != 0.0 ? mu / rho : 0.0) +
        "); TAKE A SMALLER STEP (IT SCALES WITH THE SQUARE OF THE ELEMENT SIZE, SOME FIVE TIMES SMALLER ON "
        "21-NODE BRICKS THAN ON 8-NODE ONES)");
}

// What HEXO32 keeps between the predictor calls (pass 1) of one call
// sequence, the steps of one run on one mesh: the smallest estimate
// 2 / lambda(M^-1 K) over the elements and the watch on the predictor's
// change from step to step. DT above the estimate alone is no fault (the
// estimate lies up to 2.5 times below the true limit on coarse meshes: the
// 21-node 2 x 2 channel holds at DT 0.01 over its 8.08e-3); an alternation
// that keeps its size is.
// A call continues the sequence when it has the same node records, mesh,
// density and viscosity and a time not earlier; any other starts a new one.
// The speed that what drives the flow can give it, an upper bound of the
// speeds of a sound run: the largest held velocity (prescribed, or left out
// of the predictor's equations: ID 0), the speed 2 sqrt(|p| / rho) of the
// largest held pressure (Bernoulli's sqrt(2 dp / rho) for the largest
// difference two held pressures can make), and the body force's g L^2 / nu
// (L the largest extent of the mesh: no flow held by walls or viscosity
// runs faster under g) or g TIME (a free fall from rest), the larger.
double driving_speed(const StepContext& s) {
  const ICONTR& ic = *s.ic;
  const RCONTR& rc = *s.rc;
  const std::int32_t NP = ic.NPT;
  auto value = [&](std::int32_t N, int q) {
    return std::fabs(s.GNODE[1 + 2 * ((q - 1) + 6 * static_cast<std::int64_t>(N - 1))]);
  };
  double held = 0.0, pressure = 0.0;
  double lo[3], hi[3];
  const double* X = s.CCORD != nullptr ? s.CCORD : s.CORD;
  for (int k = 0; k < 3; ++k) lo[k] = hi[k] = NP > 0 && X != nullptr ? X[k] : 0.0;
  for (std::int32_t N = 1; N <= NP; ++N) {
    const std::int64_t at = 6 * static_cast<std::int64_t>(N - 1);
    for (int q = 1; q <= 3; ++q)
      if (s.ID[at + q - 1] == 0) held = std::max(held, value(N, q));
    if (s.IDKOD != nullptr && s.IDKOD[at + 3] != 0) pressure = std::max(pressure, value(N, 4));
    if (X == nullptr) continue;
    for (int k = 0; k < 3; ++k) {
      const double x = X[3 * static_cast<std::int64_t>(N - 1) + k];
      lo[k] = std::min(lo[k], x);
      hi[k] = std::max(hi[k], x);
    }
  }
  for (std::int32_t r = 1; r <= ic.NUMZAD; ++r) {
    const std::int32_t N = s.NZAD[3 * (r - 1)], q = s.NZAD[3 * (r - 1) + 1];
    if (N < 1 || N > NP) continue;
    if (q >= 1 && q <= 3) held = std::max(held, value(N, q));
    if (q == 4) pressure = std::max(pressure, value(N, 4));
  }
  double L = 0.0;
  for (int k = 0; k < 3; ++k) L = std::max(L, hi[k] - lo[k]);
  const double rho = rc.GUSM, mu = rc.AMI;
  const double g = std::hypot(rc.FB2, rc.FB3) * std::fabs(1.0 + rc.BETA * rc.TETAO);
  const double by_pressure = rho > 0.0 ? 2.0 * std::sqrt(pressure / rho) : 0.0;
  const double by_body = g * std::max(mu > 0.0 && rho > 0.0 ? L * L * rho / mu : 0.0, rc.VVREME);
  return std::max({held, by_pressure, by_body});
}

struct PredictorWatch {
  static constexpr int WINDOW = 20;          // steps of alternation before the stop
  static constexpr double REVERSED = -0.9;   // cosine of successive changes
  static constexpr double KEPT = 0.99;       // change kept over the window: no decay
  static constexpr double SIGNIFICANT = 1e-3;  // change against the largest speed
  // A speed this many times what drives the flow (or the speed the
  // sequence started with) is growth, not flow: a contraction or a
  // start-up overshoot stays far below it, while an unstable predictor
  // passes it within a few steps of leaving its drive behind and long
  // before its values overflow.
  static constexpr double GROWTH = 100.0;

  const double* gnode = nullptr;
  std::int32_t NP = -1, NET = -1;
  double mu = 0.0, rho = 0.0, time = 0.0;
  double estimate = 0.0;  // 0: none (a singular mass)
  std::int32_t at = 0;    // the element that puts it
  bool started = false;
  bool advanced = false;  // a new step (a repeated predictor call of a step is not watched)
  int alternating = 0;
  std::int64_t steps = 0;  // predictor steps watched in the sequence
  double drive = 0.0;      // the largest driving speed (or starting speed) met in it
  double norms[WINDOW + 1] = {};
  std::vector<double> last, change;

  // True when the call starts a new sequence (the estimate is then formed
  // over the call's elements).
  bool begin(const StepContext& s, double m, double r) {
    const double T = s.rc->VVREME;
    const bool same = gnode == s.GNODE && NP == s.ic->NPT && NET == s.ic->NET && mu == m && rho == r && T >= time;
    advanced = !same || T > time;
    time = T;
    if (same) return false;
    gnode = s.GNODE;
    NP = s.ic->NPT;
    NET = s.ic->NET;
    mu = m;
    rho = r;
    estimate = 0.0;
    at = 0;
    started = false;
    alternating = 0;
    steps = 0;
    drive = 0.0;
    last.assign(3 * static_cast<std::size_t>(std::max<std::int32_t>(NP, 0)), 0.0);
    change.assign(last.size(), 0.0);
    return true;
  }
  void element(std::int32_t e, const double* M, const double* K, int n) {
    const double rate = explicit_viscous_rate(M, K, n);
    if (!(rate > 0.0)) return;
    if (estimate == 0.0 || 2.0 / rate < estimate) {
      estimate = 2.0 / rate;
      at = e;
    }
  }
  bool above(double DT) const { return estimate > 0.0 && DT > estimate; }
  std::string limit_text(double DT) const {
    return "DT = " + e3(DT) + " IS ABOVE THE ESTIMATE 2 / LAMBDA(M^-1 K) = " + e3(estimate) + " OF ELEMENT " +
           std::to_string(at) + " (MASS M, VISCOUS BLOCK K)";
  }
  // The previous-step velocities uo of this predictor call against those of
  // the last: the change, its reversal against the last change and whether
  // it has kept its size over the window. Above the estimate only, where
  // the explicit predictor can lose its damping.
  void watch(const StepContext& s, double DT) {
    if (!advanced) return;
    const double* G = s.GNODE;
    double dd = 0.0, dp = 0.0, big = 0.0, speed = 0.0;
    for (std::int32_t N = 0; N < NP; ++N)
      for (int q = 0; q < 3; ++q) {
        const std::size_t k = 3 * static_cast<std::size_t>(N) + q;
        const double uo = G[2 * (q + 6 * static_cast<std::int64_t>(N))];
        const double d = uo - last[k];
        dd += d * d;
        dp += d * change[k];
        big = std::max(big, std::fabs(d));
        speed = std::max(speed, std::fabs(uo));
        last[k] = uo;
        change[k] = d;
      }
    ++steps;
    // The starting state counts as a drive: a flow released from a speed
    // decays from it.
    drive = std::max({drive, driving_speed(s), steps == 1 ? speed : 0.0});
    if (above(DT) && speed > GROWTH * drive)
      fatal(" HEXO32: THE VELOCITY PREDICTOR (PASS 1) GROWS WITHOUT BOUND: AT ITS STEP " + std::to_string(steps) +
            " IN THIS CALL SEQUENCE (TIME = " + e3(s.rc->VVREME) + ") THE LARGEST SPEED IS " + e3(speed) +
            ", MORE THAN " + e3(GROWTH) + " TIMES THE " + e3(drive) +
            " THAT DRIVES THE FLOW (THE HELD VELOCITIES, 2 SQRT(P / RHO) OF THE HELD PRESSURES, THE BODY FORCE'S "
            "G L^2 / NU OR G TIME, OR THE STARTING SPEED); " + limit_text(DT) +
            ": ABOVE IT THE EXPLICIT VISCOUS TERM NO LONGER DAMPS THE FASTEST MODE; TAKE A STEP BELOW THE "
            "ESTIMATE (IT SCALES WITH THE SQUARE OF THE ELEMENT SIZE)");
    const double norm = std::sqrt(dd);
    const double before = norms[0];
    const bool was_started = started;
    started = true;
    const bool reversed = was_started && before > 0.0 && dp < REVERSED * norm * before &&
                          big >= SIGNIFICANT * speed && above(DT);
    alternating = reversed ? alternating + 1 : 0;
    for (int k = WINDOW; k > 0; --k) norms[k] = norms[k - 1];
    norms[0] = norm;
    if (alternating < WINDOW || !(norm >= KEPT * norms[WINDOW])) return;
    fatal(" HEXO32: THE VELOCITY PREDICTOR (PASS 1) ALTERNATES FROM STEP TO STEP WITHOUT DECAY: ITS CHANGE "
          "OVER A STEP HAS REVERSED IN EACH OF THE LAST " + std::to_string(WINDOW) +
          " STEPS AND KEPT ITS SIZE (" + e3(norm) + ", THE LARGEST ENTRY " + e3(big) + " AGAINST A SPEED OF " +
          e3(speed) + "); " + limit_text(DT) +
          ": ABOVE IT THE EXPLICIT VISCOUS TERM NO LONGER DAMPS THE FASTEST MODE, AND THE PASSES GROW OR LOCK "
          "INTO THIS OSCILLATION; TAKE A STEP BELOW THE ESTIMATE (IT SCALES WITH THE SQUARE OF THE ELEMENT "
          "SIZE)");
  }
};

}  // namespace

void HEXO31(StepContext& s, IterationState& it) {
  hexo::Coupled c;
  c.name = "HEXO31";
  c.row_nodes = c.nodes = s.ic->NDIM;
  c.pressures = 1;
  c.pressure_nodes = 0;
  hexo::run_coupled(s, it, c);
}

void HEXO32(StepContext& s, IterationState& it, const Hexo32Pass& pass) {
  using namespace hexo;
  if (DEBUGF.IDEBUG > 0) debug_name("HEXO32");
  ICONTR& ic = *s.ic;
  RCONTR& rc = *s.rc;
  const int n = ic.NDIM;
  const loop::Layout L{n, 3, 8};  // the kernel's layout: corner pressures, T from 3n + 8
  GroupCheck chk;
  chk.loop = "HEXO32";
  chk.row_nodes = chk.nodes = n;
  chk.order = L.order();
  chk.pressures = 8;
  chk.step_systems = true;
  const std::int32_t PASS = pass.PASS;
  chk.uses_step = PASS != 5;  // the nodal update GNODE += G phi takes no DT
  const int NGAUSS = check_group(s, it, chk);
  // The velocity passes solve with the mass as their matrix (the viscous and
  // convective terms are explicit, on the right-hand side): a steady call,
  // which has no mass terms, would hand the solver an empty or
  // penalty-only, singular system.
  if (ic.NSTAC != 0 && PASS != 0 && PASS != 5)
    fatal(" HEXO32: PASS " + std::to_string(PASS) + " IN A STEADY CALL (NSTAC = " + std::to_string(ic.NSTAC) +
              "): THE VELOCITY PASSES HAVE THE MASS M AS THEIR MATRIX (VISCOSITY AND CONVECTION ARE EXPLICIT), "
              "WHICH A STEADY CALL LEAVES OUT, SO THEIR SYSTEM IS SINGULAR; CALL THEM IN A TRANSIENT STEP "
              "(NSTAC = 0), OR SOLVE THE STEADY FLOW WITH HEXO34'S VELOCITY PASS",
          EXIT_INPUT);
  const std::int32_t ND = ic.NDES;
  const bool pressure_pass = PASS == 0 && pass.METOD == 4;
  // The passes solve for values on the degrees of freedom with an equation;
  // the others (prescribed, or left out of the pass by the caller) keep the
  // values they hold, lifted to the right-hand side.
  const bool lifts = PASS == 1 || PASS == 2 || pressure_pass;
  // The pressure pass is a Laplacian with no condition from an open face:
  // with every corner pressure an unknown it fixes p only up to a constant.
  if (pressure_pass) {
    bool held = false;
    for (std::int32_t e = 1; e <= ic.NET && !held; ++e) {
      const std::int32_t* row = loop::element_row(s.NEL, n, e);
      for (int q = 0; q < 8 && !held; ++q) held = s.ID[6 * static_cast<std::int64_t>(row[q] - 1) + 3] == 0;
    }
    if (!held && ic.NET > 0)
      fatal(" HEXO32: PASS 0 WITH NO PRESSURE PRESCRIBED: EVERY CORNER PRESSURE HAS AN EQUATION, AND THE "
            "PRESSURE PASS, A LAPLACIAN THAT TAKES NO CONDITION FROM AN OPEN FACE, THEN FIXES THE PRESSURE ONLY UP "
            "TO A CONSTANT (A SINGULAR SYSTEM); PRESCRIBE THE PRESSURE AT ONE CORNER NODE AT LEAST (THE CORNERS OF "
            "AN OPEN END), LEAVING IT OUT OF THE PASS'S EQUATIONS",
            EXIT_INPUT);
  }
  const double lambda = rc.PENALT;
  const bool penalty = lambda > 0.0;
  const bool mixed = lambda < 1.0;
  const loop::TimeTerm time = loop::TimeTerm::of(s);
  const double DT = time.DT, rho = rc.GUSM, ALFA = it.ALFA;
  const double body = 1.0 + rc.BETA * rc.TETAO;

  prescribe_all(s);
  const IView2 IDKOD(s.IDKOD, 6, ic.NPT);
  WALLHX(IView2(s.NEL, n + 1, ic.NET), s.INDEL, ic.NET, ic.NPT, n, IDKOD, WallRule::of_step(s));
  const loop::AssemblyRoute route(s, it);
  route.begin();
  if (ic.NET < 1) return;

  // The predictor's watch: the estimate once per call sequence, the
  // alternation from step to step above it.
  static PredictorWatch watch;
  const bool estimating = PASS == 1 && time.transient && watch.begin(s, rc.AMI, rho);

  static Scratch w;
  static double PP[MAXP * MAXP];
  static spatial::FlowBlocks b;
  static Coupling cp;
  w.begin(s, it, n, 8, false, false);
  const double* const UC = w.UC;
  const double* const UO = w.UO;
  double* const FE = w.FE;
  HexPoint& h = w.h;
  h.CORNER_GRADIENTS = true;  // the pressure Laplacian PP
  auto& ft = w.ft;
  const loop::ElementMatrix S{s.SKE, ND};
  S.clear();
  const int nr = NGAUSS - 1;

  for (std::int32_t e = 1; e <= ic.NET; ++e) {
    it.element_counter = e;
    const std::int32_t* row = loop::element_row(s.NEL, n, e);
    loop::gather(s, L, row, row, w.gather);
    h.IEL = e;
    b.clear(n, penalty);
    cp.clear(n, 8);
    std::fill_n(PP, MAXP * MAXP, 0.0);

    spatial::DomainPoint p;
    p.H = h.H;
    p.GD = h.GD;
    p.rho = rho;
    p.mu = rc.AMI;
    p.g[1] = rc.FB2 * body;
    p.g[2] = rc.FB3 * body;
    Rules::each(NGAUSS, h, [&](double wt) {
      FUNH21(h);
      // The previous-step velocity convects.
      for (int q = 0; q < 3; ++q) {
        double v = 0.0;
        for (int a = 0; a < n; ++a) v += h.H[a] * UO[L.vel(q, a)];
        p.uc[q] = v;
      }
      p.dV = wt * h.DET;
      spatial::add_domain_point(b, n, p);
      // The Laplacian of the pressure functions, the trilinear corner
      // functions HP (on 21-node bricks not the corners' shape functions,
      // whose Laplacian outweighed G^T M^-1 G up to threefold: the
      // projection then amplified the divergence from step to step).
      for (int a = 0; a < MAXP; ++a)
        for (int c = 0; c < MAXP; ++c)
          PP[a * MAXP + c] += p.dV * (h.GP[3 * a] * h.GP[3 * c] + h.GP[3 * a + 1] * h.GP[3 * c + 1] +
                                      h.GP[3 * a + 2] * h.GP[3 * c + 2]);
      if (mixed) cp.add_point(n, 8, h.GD, h.HP, p.dV, 1.0);
    });
    if (penalty)
      Rules::each(nr, h, [&](double wt) {
        FUNH21(h);
        spatial::add_penalty_point(b, n, h.GD, lambda * wt * h.DET);
      });
    for (auto& f : ft) std::fill_n(f, n, 0.0);
    if (INDFLB.INDFL == 1) add_face_tractions(w.faces, e, s.NEL, n, nr, h, FUNH21, ft, n);

    // Values that are no longer finite: the explicit predictor has gone
    // unstable (the mass and viscous blocks do not depend on them).
    bool finite = true;
    for (int c = 0; c < L.order() && finite; ++c) finite = std::isfinite(UC[c]) && std::isfinite(UO[c]);
    if (!finite) refuse_unstable(e, b.M, b.K, n, DT, rc.AMI, rho);
    if (estimating) watch.element(e, b.M, b.K, n);

    // The pass system.
    const int ord = L.order();
    for (int col = 0; col < ord; ++col) std::fill_n(S.S + static_cast<std::size_t>(col) * ND, ord, 0.0);
    std::fill_n(FE, ord, 0.0);
    // The pass systems are those of the step times DT, and solve for values:
    // the loads enter as DT times the load, the penalty term implicitly as
    // DT ALFA P on the new values. The correction (PASS = 2) moves u by the
    // pressure increment alone: the loads and the penalty term of the step
    // are in its predictor already.
    const bool loads = PASS != 2;
    for (int x = 0; x < 3; ++x)
      for (int I = 0; I < n; ++I) {
        double f = 0.0;
        for (int J = 0; J < n; ++J) {
          const int ij = I * n + J;
          if (PASS > 0 && time.transient) S(L.vel(x, I), L.vel(x, J)) += b.M[ij];
          if (penalty && loads)
            for (int y = 0; y < 3; ++y) S(L.vel(x, I), L.vel(y, J)) += DT * ALFA * b.P[3 * x + y][ij];
          if (time.transient && PASS == 1) f += (b.M[ij] - DT * (b.K[ij] + b.C[ij])) * UO[L.vel(x, J)];
          if (time.transient && PASS == 2) f += b.M[ij] * UC[L.vel(x, J)];
        }
        for (int q = 0; q < 8; ++q) {
          if (PASS == 1) f += cp(x, I, q) * DT * UO[L.p(q)];
          if (PASS == 2) f += cp(x, I, q) * DT * (UC[L.p(q)] - UO[L.p(q)]);
        }
        if (loads) f += DT * (b.F[x][I] + ft[x][I]);
        FE[L.vel(x, I)] = f;
      }
    if (pressure_pass)
      for (int a = 0; a < 8; ++a) {
        double f = 0.0;
        for (int c = 0; c < 8; ++c) {
          S(L.p(a), L.p(c)) += PP[a * MAXP + c];
          f += PP[a * MAXP + c] * UO[L.p(c)];
        }
        for (int J = 0; J < n; ++J)
          f -= (cp(0, J, a) * UC[L.vel(0, J)] + cp(1, J, a) * UC[L.vel(1, J)] + cp(2, J, a) * UC[L.vel(2, J)]) *
               (rho / DT);
        FE[L.p(a)] = f;
      }
    if (PASS == 5)
      for (int I = 0; I < n; ++I)
        for (int x = 0; x < 3; ++x) {
          double d = 0.0;
          for (int q = 0; q < 8; ++q) d += cp(x, I, q) * UC[L.t(q)];
          s.GNODE[1 + 2 * (x + 6 * static_cast<std::int64_t>(row[I] - 1))] += d;
        }

    if (lifts)
      for (int c = 0; c < ord; ++c) {
        if (w.LM[c] != 0 || UC[c] == 0.0) continue;
        for (int r = 0; r < ord; ++r)
          if (w.LM[r] != 0) FE[r] -= S(r, c) * UC[c];
      }
    route.add(S.S, FE, w.LM, ND, ord);
  }
  it.element_counter = ic.NET + 1;
  if (PASS != 1 || !time.transient) return;
  watch.watch(s, DT);
}

}  // namespace golt
