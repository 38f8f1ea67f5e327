// The stability of the explicit-implicit steps (see explicit_step.hpp).
#include "driver/explicit_step.hpp"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "driver/common_records.hpp"
#include "driver/iteration_steps.hpp"
#include "driver/platform/format.hpp"
#include "driver/platform/stop.hpp"
#include "driver/platform/units.hpp"
#include "driver/time_functions.hpp"
#include "elements/kernels/quad2d.hpp"
#include "elements/plane/plane_flow.hpp"
#include "elements/spatial/hex_loop.hpp"

namespace golt {

namespace {

// The power iteration: at most this many products, and done once the
// Rayleigh quotient moves by less than this relative amount.
constexpr int POWER_ITERATIONS = 200;
constexpr double POWER_TOLERANCE = 1e-5;

// The blow-up stop: growth in one step beyond its start and the flow's
// scale, and growth beyond the scale over the run.
constexpr double STEP_GROWTH = 10.0;
constexpr double RUN_GROWTH = 1.0e3;

// The element operators of the explicit sub-steps, divided by the element's
// density: `blocks` per element (the plane u and v blocks, which differ by
// their penalty terms; one block for hexahedra), N x N each; the lumped
// nodal mass; the shortest element edge.
struct ElementOperators {
  int N = 0, blocks = 0;
  std::vector<double> K;
  std::vector<double> mass;
  double h = HUGE_VAL;
};

// The shortest of the edges (corner pairs) of an element row.
template <std::size_t E>
double shortest_edge(const ExplicitMesh& m, const std::int32_t* row, const int (&edges)[E][2]) {
  double h = HUGE_VAL;
  for (const auto& e : edges) {
    const double* a = m.CORD + 3 * static_cast<std::int64_t>(row[e[0]] - 1);
    const double* b = m.CORD + 3 * static_cast<std::int64_t>(row[e[1]] - 1);
    h = std::min(h, std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                              (a[2] - b[2]) * (a[2] - b[2])));
  }
  return h;
}
constexpr int QUAD_EDGES[4][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};
constexpr int HEX_EDGES[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                  {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

void plane_operators(const ExplicitMesh& m, ElementOperators& op) {
  const int N = 4;
  op.N = N;
  op.blocks = 2;
  op.K.assign(static_cast<std::size_t>(2 * N * N) * m.NET, 0.0);
  static plane::FlowBlocks b;
  static plane::ElementValues ev;
  plane::FlowFill fill;
  fill.penalty = m.PENALT > 0.0;
  Quad2dPoint q;
  q.UE = ev.UC;
  q.X = ev.X;
  q.Y = ev.Y;
  q.NNOD = N;
  q.PENALT = m.PENALT;
  q.IIZLAZ = m.LISTING;
  const int NGAUSS = 2;
  const QuadRefPoint* full = quad_rule_points(N, NGAUSS);
  const QuadRefPoint* reduced = quad_rule_points(N, NGAUSS - 1);
  for (std::int32_t e = 0; e < m.NET; ++e) {
    const std::int32_t* row = m.NEL + static_cast<std::int64_t>(N + 1) * e;
    const std::int32_t mat = row[N];
    if (mat < 1 || mat > MAX_MATERIALS) continue;
    const double rho = MATPRP.DENS[mat - 1], mu = MATPRP.AMIMAT[mat - 1];
    if (!(rho > 0.0)) continue;
    for (int i = 0; i < N; ++i) {
      ev.X[i] = m.CORD[3 * static_cast<std::int64_t>(row[i] - 1)];
      ev.Y[i] = m.CORD[3 * static_cast<std::int64_t>(row[i] - 1) + 1];
    }
    q.IEL = e + 1;
    plane::clear_filled(b, N, fill);
    double area = 0.0;
    plane::for_each_rule_point(q, full, NGAUSS, [&](const QuadRefPoint& pt) {
      plane::FlowPoint p;
      p.dV = q.DET * pt.WR * pt.WS;
      p.cmu = mu * p.dV;
      area += p.dV;
      plane::add_full_point(b, q, N, p, fill);
    });
    std::copy_n(b.Ku, N * N, b.Kv);
    if (fill.penalty) plane::add_penalty_terms(b, q, reduced, NGAUSS, ev, N, m.PENALT, false, false);
    double* K = op.K.data() + static_cast<std::size_t>(2 * N * N) * e;
    for (int i = 0; i < N * N; ++i) {
      K[i] = b.Ku[i] / rho;
      K[N * N + i] = b.Kv[i] / rho;
    }
    for (int i = 0; i < N; ++i) op.mass[row[i] - 1] += 0.25 * area;
    op.h = std::min(op.h, shortest_edge(m, row, QUAD_EDGES));
  }
}

void hexahedron_operators(const ExplicitMesh& m, ElementOperators& op) {
  const int N = spatial::HEX_NODES;
  op.N = N;
  op.blocks = 1;
  op.K.assign(static_cast<std::size_t>(N * N) * m.NET, 0.0);
  const double rho = m.GUSM, mu = m.AMI;
  if (!(rho > 0.0)) return;
  static spatial::HexElementWork w;
  HexPoint& h = w.h;
  h.X = w.X;
  h.U = w.UC;
  h.NNOD = N;
  h.LANG = LANGUG.ISRPS;
  h.LISTING = m.LISTING;
  h.UPW = 0;
  h.NEL = m.NEL;
  h.MU = mu;
  for (std::int32_t e = 0; e < m.NET; ++e) {
    const std::int32_t* row = m.NEL + static_cast<std::int64_t>(N + 1) * e;
    for (int i = 0; i < N; ++i)
      for (int k = 0; k < 3; ++k) w.X[i + MAX_HEX_NODES * k] = m.CORD[3 * static_cast<std::int64_t>(row[i] - 1) + k];
    h.IEL = e + 1;
    double* K = op.K.data() + static_cast<std::size_t>(N * N) * e;
    double V = 0.0;
    w.for_each_point(2, [&](double dV) {
      V += dV;
      for (int I = 0; I < N; ++I)
        for (int J = 0; J < N; ++J) {
          const double* gI = h.GD + 3 * I;
          const double* gJ = h.GD + 3 * J;
          K[I * N + J] += mu / rho * (gI[0] * gJ[0] + gI[1] * gJ[1] + gI[2] * gJ[2]) * dV;
        }
    });
    for (int i = 0; i < N; ++i) op.mass[row[i] - 1] += V / 8.0;
    op.h = std::min(op.h, shortest_edge(m, row, HEX_EDGES));
  }
}

// lambda_max of ML^-1 K over the free nodes of velocity component c, by the
// power iteration on ML^-1/2 K ML^-1/2 (its Rayleigh quotient, which
// approaches lambda_max from below).
double largest_eigenvalue(const ExplicitMesh& m, const ElementOperators& op, int c) {
  const std::int64_t NP = m.NP;
  const int N = op.N;
  const int block = op.blocks == 2 ? c : 0;
  std::vector<double> x(NP, 0.0), z(NP, 0.0), y(NP, 0.0), scale(NP, 0.0);
  std::uint32_t seed = 12345u;
  for (std::int64_t n = 0; n < NP; ++n) {
    if (m.IDKOD[6 * n + c] != 0 || !(op.mass[n] > 0.0)) continue;
    scale[n] = 1.0 / std::sqrt(op.mass[n]);
    seed = seed * 1664525u + 1013904223u;
    x[n] = 1.0 + (seed >> 8) / 16777216.0;  // in [1, 2): no cancellation of the start
  }
  auto normalise = [&](std::vector<double>& v) {
    double s = 0.0;
    for (double a : v) s += a * a;
    s = std::sqrt(s);
    if (s > 0.0)
      for (double& a : v) a /= s;
    return s;
  };
  if (normalise(x) == 0.0) return 0.0;
  double rq = 0.0;
  for (int k = 0; k < POWER_ITERATIONS; ++k) {
    for (std::int64_t n = 0; n < NP; ++n) z[n] = x[n] * scale[n];
    std::fill(y.begin(), y.end(), 0.0);
    for (std::int32_t e = 0; e < m.NET; ++e) {
      const std::int32_t* row = m.NEL + static_cast<std::int64_t>(N + 1) * e;
      const double* K = op.K.data() + static_cast<std::size_t>(op.blocks * N * N) * e + block * N * N;
      for (int a = 0; a < N; ++a) {
        double s = 0.0;
        for (int b = 0; b < N; ++b) s += K[a * N + b] * z[row[b] - 1];
        y[row[a] - 1] += s;
      }
    }
    double next = 0.0;
    for (std::int64_t n = 0; n < NP; ++n) {
      y[n] *= scale[n];
      next += x[n] * y[n];
    }
    const bool settled = k > 5 && std::fabs(next - rq) <= POWER_TOLERANCE * std::fabs(next);
    rq = next;
    if (settled || normalise(y) == 0.0) break;
    x.swap(y);
  }
  return rq;
}

// The largest prescribed speed, over every value its time function takes.
double prescribed_speed(const ExplicitMesh& m) {
  double speed = 0.0;
  for (std::int32_t i = 0; i < m.NUMZAD; ++i) {
    const std::int32_t dof = m.NZAD[3 * i + 1], kf = m.NZAD[3 * i + 2];
    if (dof < 1 || dof > 3 || kf < 1 || kf > m.NTABFT) continue;
    double fmin = 0.0, fmax = 0.0;
    time_function_range(m.TABF, m.ITFMAX[kf - 1], kf, m.NTABFT, fmin, fmax);
    speed = std::max(speed, std::fabs(m.ZADVR[i]) * std::max(std::fabs(fmin), std::fabs(fmax)));
  }
  return speed;
}

std::string e_text(double x, int digits) {
  char b[40];
  std::snprintf(b, sizeof b, "%.*E", digits, x);
  return b;
}

ExplicitMesh explicit_mesh(const StepContext& s) {
  const ICONTR& ic = *s.ic;
  const RCONTR& rc = *s.rc;
  ExplicitMesh m;
  m.NETIP = ic.NETIP;
  m.NDIM = ic.NDIM;
  m.NET = ic.NET;
  m.NP = ic.NPT;
  m.NEL = s.NEL;
  m.CORD = s.CCORD ? s.CCORD : s.CORD;
  m.IDKOD = s.IDKOD;
  m.PENALT = rc.PENALT;
  m.GUSM = rc.GUSM;
  m.AMI = rc.AMI;
  m.NUMZAD = ic.NUMZAD;
  m.NZAD = s.NZAD;
  m.ZADVR = s.ZADVR;
  m.TABF = s.TABF;
  m.ITFMAX = s.ITFMAX;
  m.NTABFT = ic.NTABFT;
  m.LISTING = ic.IIZLAZ;
  return m;
}

// The run's flow scale for the blow-up stop, from its first step on.
struct BlowUpWatch {
  double scale = 0.0;
};
BlowUpWatch watch;

}  // namespace

ExplicitLimit explicit_step_limit(const ExplicitMesh& m) {
  ExplicitLimit r;
  const bool plane = m.NETIP == 2 && m.NDIM == 4;
  const bool hexahedra = m.NETIP == 3 && m.NDIM == 8;
  if (!plane && !hexahedra) return r;
  ElementOperators op;
  op.mass.assign(static_cast<std::size_t>(std::max(m.NP, 0)), 0.0);
  if (plane) plane_operators(m, op);
  else hexahedron_operators(m, op);
  double lambda = 0.0;
  for (int c = 0; c < (plane ? 2 : 3); ++c) lambda = std::max(lambda, largest_eigenvalue(m, op, c));
  if (lambda > 0.0) r.viscous = 2.0 / lambda;
  r.speed = prescribed_speed(m);
  r.edge = op.h;
  if (r.speed > 0.0 && op.h < HUGE_VAL) r.convective = op.h / r.speed;
  return r;
}

void warn_explicit_step(const ExplicitMesh& m, const double* DT, const std::int32_t* NKORP,
                        std::int32_t NPER) {
  bool over = false;
  for (std::int32_t p = 0; p < NPER; ++p) over = over || NKORP[p] > 0;
  if (!over) return;
  const ExplicitLimit L = explicit_step_limit(m);
  const double limit = L.step();
  if (!(limit < HUGE_VAL)) return;
  for (std::int32_t p = 0; p < NPER; ++p) {
    if (NKORP[p] <= 0 || !(DT[p] > limit)) continue;
    std::string why = "     (THE VISCOUS LIMIT 2/LAMBDA OF THE LUMPED VISCOUS OPERATOR IS " +
                      (L.viscous < HUGE_VAL ? e_text(L.viscous, 3) : std::string("NONE"));
    if (L.convective < HUGE_VAL)
      why += ", THE CONVECTIVE LIMIT H/U OF THE SHORTEST ELEMENT EDGE H = " + e_text(L.edge, 3) +
             " AT THE LARGEST PRESCRIBED SPEED U = " + e_text(L.speed, 3) + " IS " + e_text(L.convective, 3);
    why += "):";
    const std::string lines[3] = {
        " *** WARNING: DT = " + e_text(DT[p], 3) + " OF PERIOD " + std::to_string(p + 1) +
            " EXCEEDS THE STABLE STEP OF THE EXPLICIT-IMPLICIT METHOD (METOD=2), ESTIMATED AS " +
            e_text(limit, 3),
        why, std::string(DT[p] > L.viscous ? "     ITS STEPS WILL BLOW UP" : "     ITS STEPS MAY BLOW UP") +
                 ": REDUCE DT BELOW " + e_text(limit, 3) + ", OR SOLVE WITH METOD=1"};
    for (const std::int32_t unit : {fio::CONSOLE_OUT, m.LISTING})
      for (const std::string& l : lines) fio::write_fmt(unit, "(A)", {std::string_view(l)});
  }
}

void stop_if_explicit_step_blew_up(const StepContext& s, double start_scale) {
  const ICONTR& ic = *s.ic;
  const std::int64_t NP = ic.NPT;
  double before = 0.0, after = 0.0, fixed = 0.0;
  for (std::int64_t n = 1; n <= NP; ++n) {
    double b = 0.0, a = 0.0;
    for (int k = 1; k <= 3; ++k) {
      const double u0 = gnode_at(s.GNODE, 1, k, n), u1 = gnode_at(s.GNODE, 2, k, n);
      b += u0 * u0;
      a += u1 * u1;
      if (s.IDKOD[6 * (n - 1) + (k - 1)] != 0) fixed = std::max(fixed, std::fabs(u1));
    }
    before = std::max(before, std::sqrt(b));
    after = std::max(after, std::sqrt(a));
  }
  // The scale: taken in the first step (the prescribed speeds over the
  // run, the velocity scale of the state the run starts from), raised by
  // every speed the step's prescribed values reach (wall motion among them).
  if (ic.KKORAK <= 1) watch.scale = std::max({prescribed_speed(explicit_mesh(s)), start_scale, before});
  watch.scale = std::max(watch.scale, fixed);
  const double scale = watch.scale;
  if (!(scale > 0.0)) {
    // Nothing prescribed or driving: the first flow sets the scale.
    watch.scale = after;
    return;
  }
  if (!(after > STEP_GROWTH * std::max(before, scale)) && !(after > RUN_GROWTH * scale)) return;

  const double DT = s.DT[s.IPER - 1];
  const double limit = explicit_step_limit(explicit_mesh(s)).step();
  const std::string K = std::to_string(ic.KKORAK);
  std::string why = "*** THE EXPLICIT-IMPLICIT STEP (METOD=2) HAS BLOWN UP IN STEP " + K +
                    ": THE LARGEST VELOCITY GREW FROM " + e_text(before, 4) + " TO " + e_text(after, 4) +
                    " (THE FLOW'S SCALE IS " + e_text(scale, 4) + "); DT = " + e_text(DT, 4);
  if (DT > limit)
    why += " IS ABOVE THE STABLE STEP OF THE METHOD, ESTIMATED AS " + e_text(limit, 4) + ": REDUCE DT BELOW " +
           e_text(limit, 4) + ", OR SOLVE WITH METOD=1";
  else
    why += " IS WITHIN THE STABLE STEP ESTIMATED FOR ITS VISCOUS AND CONVECTIVE TERMS (" +
           (limit < HUGE_VAL ? e_text(limit, 4) : std::string("NO LIMIT FOUND")) +
           "), YET THE STEP IS UNSTABLE: A PRESSURE LEFT FREE WHERE THE VELOCITY IS FREE ON THE BOUNDARY "
           "(AN OPEN OUTLET) MAKES IT UNSTABLE AT ANY DT, SO PRESCRIBE THE PRESSURE THERE; OTHERWISE REDUCE "
           "DT, OR SOLVE WITH METOD=1";
  fatal(why + ". THE RESULTS OF STEP " + K + " ARE NOT WRITTEN");
}

}  // namespace golt
