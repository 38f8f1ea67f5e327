// The stability of the explicit-implicit steps (see explicit_step.hpp).
#include "driver/explicit_step.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <queue>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/common_records.hpp"
#include "driver/deck_checks.hpp"
#include "driver/iteration_steps.hpp"
#include "base/platform/format.hpp"
#include "base/platform/stop.hpp"
#include "base/platform/units.hpp"
#include "base/run_clock.hpp"
#include "driver/restart_file.hpp"
#include "base/time_functions.hpp"
#include "elements/loop/viscous_operators.hpp"
#include "elements/plane/viscous_operators.hpp"
#include "elements/spatial/viscous_operators.hpp"
#include "motion/pulsating_chamber.hpp"
#include "motion/wall_motion.hpp"

namespace golt {

namespace {

using loop::HEX_EDGES;
using loop::QUAD_EDGES;

// The power iteration: at most this many products, and done once the
// Rayleigh quotient moves by less than this relative amount.
constexpr int POWER_ITERATIONS = 200;
constexpr double POWER_TOLERANCE = 1e-5;

// The blow-up stop: growth in one step beyond its start and the flow's
// scale, and growth beyond the scale over the run; the margin over the
// speed the flow can reach (the bound is exact for the centre line of a
// developed channel, and the step's steady state depends on DT by some
// per cent); the steps of reversed, growing change (their cosine below
// -REVERSAL_COSINE), their growth and their size against the flow's speed.
constexpr double STEP_GROWTH = 10.0;
constexpr double RUN_GROWTH = 1.0e3;
constexpr double REACH_MARGIN = 1.25;
constexpr double REVERSAL_COSINE = 0.5;
constexpr int REVERSAL_STEPS = 3;
constexpr double REVERSAL_GROWTH = 2.0;
constexpr double REVERSAL_SIGNIFICANCE = 1e-3;
// The start of the growth the stop names: the step of the least change of
// the velocities over a step since the change last fell below this
// fraction of its peak after that least change (a rise that falls back is
// a transient of the flow, not the growth that ends in the stop).
constexpr double GROWTH_FALLBACK = 0.5;
// The run's end: a run that ends while its step grows has no stop to come
// that would name the files the growth spoiled. It grows when the change
// of its velocities over a step has grown END_GROWTH-fold from that least
// change, when its largest entry is END_SIGNIFICANCE of the flow's speed
// or more (rounding near a steady state is far below), and when it is more
// than END_DRIVE times the largest change of the drive over those steps
// (a flow that follows the rise of its prescribed values changes with
// them, by about as much).
constexpr double END_GROWTH = 5.0;
constexpr double END_SIGNIFICANCE = 1e-4;
constexpr double END_DRIVE = 10.0;
// The run's end on a flow whose drive has stayed the same for at least
// UNSETTLED_STEPS steps (no prescribed value changing, no mesh motion, one
// DT): of those steps, the largest change of one free velocity over a step
// in the last quarter against that in the second (the first holds the
// start-up from rest). The flow has not settled when that change has not
// fallen below UNSETTLED_FALL of it, is END_SIGNIFICANCE of the flow's
// speed U or more, and would change a velocity by UNSETTLED_CHANGE times U
// or more over the time T the drive has stayed the same (the change over a
// step over DT, times T): a flow that settles, or still develops from
// rest, changes by about U over that time, or less. (The Re 2000 cavity of
// 16 x 16 elements at DT 0.35 h/U gives 280-560 from t = 44 to 120, 30 at
// t = 35; the cavities that settle, at Re 1000 (DT 0.02, 0.03) and 2000
// (0.12 h/U), at most 4.8 wherever they are cut, and the Re 1000 one at DT
// 0.03, whose change stays the same from t = 60 to 120, 8e-6 of U a step;
// run on, it grows and the end-of-run stop takes it.)
constexpr std::int32_t UNSETTLED_STEPS = 40;
constexpr double UNSETTLED_FALL = 0.5;
constexpr double UNSETTLED_CHANGE = 40.0;
// A run on such a drive has settled when its last step's largest change of
// one free velocity, taken over DT, would change a velocity by less than
// SETTLED_CHANGE of U over the time the drive has stayed the same.
constexpr double SETTLED_CHANGE = 1e-3;

// lambda_max of ML^-1 K over the free nodes of velocity component c, by the
// power iteration on ML^-1/2 K ML^-1/2 (its Rayleigh quotient, which
// approaches lambda_max from below).
double largest_eigenvalue(const ExplicitMesh& m, const loop::ViscousOperators& op, int c) {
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

// The least and the largest value of time function KF over the times FROM
// to UNTIL (the whole table when UNTIL is HUGE_VAL): its values at both
// ends and at its points between them.
void time_function_range_until(const ExplicitMesh& m, std::int32_t kf, double from, double until, double& fmin,
                               double& fmax) {
  const std::int32_t npt = m.ITFMAX[kf - 1];
  time_function_range(m.TABF, npt, kf, m.NTABFT, fmin, fmax);
  if (!(until < HUGE_VAL) || npt < 1) return;
  std::int32_t cursor = 1;
  fmin = fmax = time_function_at(m.TABF, m.NTABFT, kf, npt, from, cursor);
  for (std::int64_t j = 1; j <= npt; ++j) {
    const double* point = m.TABF + 2 * ((kf - 1) + static_cast<std::int64_t>(m.NTABFT) * (j - 1));
    if (!(point[0] > from && point[0] < until)) continue;
    fmin = std::min(fmin, point[1]);
    fmax = std::max(fmax, point[1]);
  }
  const double f = time_function_at(m.TABF, m.NTABFT, kf, npt, until, cursor);
  fmin = std::min(fmin, f);
  fmax = std::max(fmax, f);
}

// The largest prescribed speed, over every value its time function takes
// from time `from` to `until` (and, with MODMOT = 1, the chamber's inflow factor
// that scales it).
double prescribed_speed(const ExplicitMesh& m) {
  const double factor = WALMOT.MODMOT == 1 ? largest_inflow_factor() : 1.0;
  double speed = 0.0;
  for (std::int32_t i = 0; i < m.NUMZAD; ++i) {
    const std::int32_t dof = m.NZAD[3 * i + 1], kf = m.NZAD[3 * i + 2];
    if (dof < 1 || dof > 3 || kf < 1 || kf > m.NTABFT) continue;
    double fmin = 0.0, fmax = 0.0;
    time_function_range_until(m, kf, m.from, m.until, fmin, fmax);
    speed = std::max(speed, std::fabs(m.ZADVR[i]) * std::max(std::fabs(fmin), std::fabs(fmax)));
  }
  return speed * factor;
}

std::string e_text(double x, int digits) {
  char b[40];
  std::snprintf(b, sizeof b, "%.*E", digits, x);
  return b;
}

// The decimals that tell a step from the stable one: `least`, or more where
// the two would print alike (a DT just above the estimate).
int telling_digits(double a, double b, int least) {
  int d = least;
  while (d < 15 && e_text(a, d) == e_text(b, d)) ++d;
  return d;
}

// x with `digits` decimals, rounded down: a DT below the figure is below x
// (the stable steps are shown so, the estimate and the advice alike).
std::string e_text_below(double x, int digits) {
  const std::string t = e_text(x, digits);
  const double shown = std::strtod(t.c_str(), nullptr);
  if (!(shown > x) || !(x > 0.0)) return t;
  return e_text(shown - std::pow(10.0, std::floor(std::log10(shown)) - digits), digits);
}

// The convective limit's form as the messages show it.
std::string convective_form() {
  char b[80];
  std::snprintf(b, sizeof b, "(%.2f + %.0f/RE_H) H/U", CONVECTIVE_COURANT, CONVECTIVE_DIFFUSION);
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

// The node sides of the elements: the edges of 4-node quadrilaterals, the
// faces of 8-node hexahedra (corner order of the rows).
constexpr int HEX_FACES[6][4] = {{0, 1, 2, 3}, {4, 7, 6, 5}, {0, 4, 5, 1},
                                 {1, 5, 6, 2}, {2, 6, 7, 3}, {3, 7, 4, 0}};

// The largest distance, along the element edges, from a node of the mesh
// to the nearest node whose every velocity component is fixed (a wall, at
// rest or moving): HUGE_VAL when no node is fixed so (the flow is nowhere
// held), 0 when the mesh has no edges. The path along the edges is never
// shorter than the straight distance, so the figure bounds it from above.
// Rows of the explicit step's kinds (4-node quadrilaterals, 8-node
// hexahedra) link their edges; rows of any other kind, or with empty
// places (the prism and tetrahedron rows of the cell loop), link every two
// of their nodes, each link a straight segment within the element.
double largest_wall_distance(const ExplicitMesh& m) {
  const bool plane = m.NETIP == 2;
  const bool edges = (plane && m.NDIM == 4) || (!plane && m.NDIM == 8);
  const int N = edges ? (plane ? 4 : 8) : m.NDIM;
  const int components = plane ? 2 : 3;
  const std::int64_t NP = m.NP;
  std::vector<std::vector<std::pair<std::int32_t, double>>> next(static_cast<std::size_t>(NP));
  std::vector<double> d(static_cast<std::size_t>(NP), HUGE_VAL);
  std::vector<char> used(static_cast<std::size_t>(NP), 0);
  auto link = [&](std::int32_t a, std::int32_t b) {
    const double* p = m.CORD + 3 * static_cast<std::int64_t>(a);
    const double* q = m.CORD + 3 * static_cast<std::int64_t>(b);
    const double l = std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) +
                               (p[2] - q[2]) * (p[2] - q[2]));
    next[a].push_back({b, l});
    next[b].push_back({a, l});
  };
  for (std::int32_t e = 0; e < m.NET; ++e) {
    const std::int32_t* row = m.NEL + static_cast<std::int64_t>(N + 1) * e;
    bool valid = true;
    for (int i = 0; i < N; ++i) valid = valid && row[i] >= 1 && row[i] <= NP;
    if (!valid || !edges) {
      for (int i = 0; i < N; ++i) {
        if (row[i] < 1 || row[i] > NP) continue;
        used[row[i] - 1] = 1;
        for (int j = 0; j < i; ++j)
          if (row[j] >= 1 && row[j] <= NP && row[j] != row[i]) link(row[j] - 1, row[i] - 1);
      }
      continue;
    }
    for (int i = 0; i < N; ++i) used[row[i] - 1] = 1;
    if (plane)
      for (const auto& g : QUAD_EDGES) link(row[g[0]] - 1, row[g[1]] - 1);
    else
      for (const auto& g : HEX_EDGES) link(row[g[0]] - 1, row[g[1]] - 1);
  }
  using Item = std::pair<double, std::int32_t>;
  std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
  for (std::int64_t n = 0; n < NP; ++n) {
    bool wall = used[n] != 0;
    for (int k = 0; k < components && wall; ++k) wall = m.IDKOD[6 * n + k] != 0;
    if (wall) {
      d[n] = 0.0;
      queue.push({0.0, static_cast<std::int32_t>(n)});
    }
  }
  if (queue.empty()) return HUGE_VAL;
  while (!queue.empty()) {
    const auto [dn, n] = queue.top();
    queue.pop();
    if (dn > d[n]) continue;
    for (const auto& [b, l] : next[n])
      if (dn + l < d[b]) {
        d[b] = dn + l;
        queue.push({d[b], b});
      }
  }
  double largest = 0.0;
  for (std::int64_t n = 0; n < NP; ++n)
    if (used[n]) largest = std::max(largest, d[n]);
  return largest;
}

// The fluid the deck holds: the smallest kinematic viscosity and the
// smallest density of its materials (the spatial step's own values among
// them), and the body acceleration with its largest buoyancy factor.
struct Fluid {
  double nu = HUGE_VAL, rho = HUGE_VAL, g = 0.0;
};
Fluid fluid_of(const StepContext& s) {
  const RCONTR& rc = *s.rc;
  Fluid f;
  auto take = [&f](double rho, double mu) {
    if (rho > 0.0) f.rho = std::min(f.rho, rho);
    if (rho > 0.0 && mu > 0.0) f.nu = std::min(f.nu, mu / rho);
  };
  for (std::int32_t k = 0; k < std::min(MATPRP.NMATT, MAX_MATERIALS); ++k) take(MATPRP.DENS[k], MATPRP.AMIMAT[k]);
  if (s.ic->NETIP == 3) take(rc.GUSM, rc.AMI);
  double T = 0.0;
  for (std::int64_t n = 1; n <= s.ic->NPT; ++n) T = std::max(T, std::fabs(gnode_at(s.GNODE, 2, 5, n)));
  f.g = std::sqrt(rc.FB2 * rc.FB2 + rc.FB3 * rc.FB3 + MATPRP.GZ * MATPRP.GZ) *
        (1.0 + std::fabs(rc.BETA) * (std::fabs(rc.TETAO) + T));
  return f;
}

// The range of the prescribed pressures over the run: the values with
// every value their time functions take, and the pressures held by their
// codes alone (the state of the first step).
double prescribed_pressure_range(const StepContext& s) {
  const ICONTR& ic = *s.ic;
  double lo = HUGE_VAL, hi = -HUGE_VAL;
  for (std::int64_t n = 1; n <= ic.NPT; ++n)
    if (s.IDKOD[6 * (n - 1) + 3] != 0) {
      lo = std::min(lo, gnode_at(s.GNODE, 2, 4, n));
      hi = std::max(hi, gnode_at(s.GNODE, 2, 4, n));
    }
  for (std::int32_t i = 0; i < ic.NUMZAD; ++i) {
    const std::int32_t dof = s.NZAD[3 * i + 1], kf = s.NZAD[3 * i + 2];
    if (dof != 4 || kf < 1 || kf > ic.NTABFT) continue;
    double fmin = 0.0, fmax = 0.0;
    time_function_range(s.TABF, s.ITFMAX[kf - 1], kf, ic.NTABFT, fmin, fmax);
    for (const double f : {fmin, fmax}) {
      lo = std::min(lo, s.ZADVR[i] * f);
      hi = std::max(hi, s.ZADVR[i] * f);
    }
  }
  return hi > lo ? hi - lo : 0.0;
}

// The range of the pressures of the state in slot i (1 the step's start, 2
// its end).
double pressure_range(const StepContext& s, int i) {
  double lo = HUGE_VAL, hi = -HUGE_VAL;
  for (std::int64_t n = 1; n <= s.ic->NPT; ++n) {
    lo = std::min(lo, gnode_at(s.GNODE, i, 4, n));
    hi = std::max(hi, gnode_at(s.GNODE, i, 4, n));
  }
  return hi > lo ? hi - lo : 0.0;
}

// The open boundary: the nodes of a side (an edge of one quadrilateral, a
// face of one hexahedron) whose velocity across that side is free.
// `free_pressure` counts those whose pressure is free as well (naming the
// first); `inflow` those where the velocity of the step's start enters the
// mesh through the side, and `cell` the largest cell Reynolds number there,
// the speed entering (at most SPEED_CAP) times the element's length across
// the side over NU, at the node `inflow_node`.
struct OpenBoundary {
  std::int64_t free_pressure = 0, inflow = 0;
  std::int64_t free_pressure_node = 0, inflow_node = 0;
  double cell = 0.0;
  // Nodes of open sides whose velocities are all fixed (where a wall meets
  // the open boundary) and whose pressure is free.
  std::int64_t fixed_free_pressure = 0, fixed_free_pressure_node = 0;
};
// The open sides of the mesh (a side of one element with the velocity
// across it free at one of its nodes). GNODE, the node records, gives the
// inflow through them; without it (at input) only the pressures are judged.
OpenBoundary open_boundary(const ExplicitMesh& m, double* GNODE, double speed_cap, double nu) {
  OpenBoundary r;
  const bool plane = m.NETIP == 2;
  const int N = plane ? 4 : 8;
  const std::int64_t NP = m.NP;
  // Sides by their sorted nodes: how many elements hold each, the outward
  // normal (length or area) and the element's length across it that the
  // first one gives.
  struct Side {
    int count = 0;
    std::array<double, 3> normal{};
    double across = 0.0;
  };
  std::map<std::array<std::int32_t, 4>, Side> sides;
  auto at = [&](std::int32_t n, int k) { return m.CORD[3 * static_cast<std::int64_t>(n - 1) + k]; };
  for (std::int32_t e = 0; e < m.NET; ++e) {
    const std::int32_t* row = m.NEL + static_cast<std::int64_t>(N + 1) * e;
    bool valid = true;
    for (int i = 0; i < N; ++i) valid = valid && row[i] >= 1 && row[i] <= NP;
    if (!valid) continue;
    double c[3] = {0, 0, 0};
    for (int i = 0; i < N; ++i)
      for (int k = 0; k < 3; ++k) c[k] += at(row[i], k) / N;
    auto add = [&](std::array<std::int32_t, 4> key, std::array<double, 3> normal, const double (&mid)[3]) {
      // Outward: away from the element's centre, which lies half the
      // element's length across the side from it.
      const double size = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
      double out = 0.0;
      for (int k = 0; k < 3; ++k) out += normal[k] * (mid[k] - c[k]);
      if (out < 0.0)
        for (double& x : normal) x = -x;
      std::sort(key.begin(), key.end());
      Side& side = sides[key];
      if (side.count++ == 0) side = {1, normal, size > 0.0 ? 2.0 * std::fabs(out) / size : 0.0};
    };
    if (plane) {
      for (const auto& g : QUAD_EDGES) {
        const std::int32_t a = row[g[0]], b = row[g[1]];
        const double mid[3] = {(at(a, 0) + at(b, 0)) / 2, (at(a, 1) + at(b, 1)) / 2, 0.0};
        add({0, 0, a, b}, {at(b, 1) - at(a, 1), at(a, 0) - at(b, 0), 0.0}, mid);
      }
    } else {
      for (const auto& f : HEX_FACES) {
        const std::int32_t q[4] = {row[f[0]], row[f[1]], row[f[2]], row[f[3]]};
        double d1[3], d2[3], mid[3];
        for (int k = 0; k < 3; ++k) {
          d1[k] = at(q[2], k) - at(q[0], k);
          d2[k] = at(q[3], k) - at(q[1], k);
          mid[k] = (at(q[0], k) + at(q[1], k) + at(q[2], k) + at(q[3], k)) / 4;
        }
        add({q[0], q[1], q[2], q[3]},
            {0.5 * (d1[1] * d2[2] - d1[2] * d2[1]), 0.5 * (d1[2] * d2[0] - d1[0] * d2[2]),
             0.5 * (d1[0] * d2[1] - d1[1] * d2[0])},
            mid);
      }
    }
  }
  // At each node of a side of one element: the velocity across the side
  // (its component nearest the side's normal) free makes the node open.
  std::vector<char> seen(static_cast<std::size_t>(NP), 0);
  for (const auto& [key, side] : sides) {
    if (side.count != 1) continue;
    const auto& v = side.normal;
    const double size = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (!(size > 0.0)) continue;
    int across = 0;
    for (int k = 1; k < 3; ++k)
      if (std::fabs(v[k]) > std::fabs(v[across])) across = k;
    bool open = false;
    for (const std::int32_t n : key) open = open || (n > 0 && m.IDKOD[6 * (n - 1) + across] == 0);
    if (!open) continue;
    for (const std::int32_t n : key) {
      if (n <= 0 || seen[n - 1]) continue;
      const std::int32_t* code = m.IDKOD + 6 * (n - 1);
      if (code[across] != 0) {
        bool fixed = true;
        for (int k = 0; k < (plane ? 2 : 3); ++k) fixed = fixed && code[k] != 0;
        if (fixed && code[3] == 0) {
          seen[n - 1] = 1;
          if (r.fixed_free_pressure++ == 0) r.fixed_free_pressure_node = n;
        }
        continue;
      }
      if (code[3] == 0) {
        seen[n - 1] = 1;
        if (r.free_pressure++ == 0) r.free_pressure_node = n;
        continue;
      }
      if (GNODE == nullptr) continue;
      double un = 0.0, speed = 0.0;
      for (int k = 1; k <= 3; ++k) {
        const double u = gnode_at(GNODE, 1, k, n);
        un += u * v[k - 1] / size;
        speed += u * u;
      }
      speed = std::sqrt(speed);
      if (!(speed > 0.0) || !(un < -1e-3 * speed)) continue;
      seen[n - 1] = 1;
      ++r.inflow;
      const double cell = std::min(speed, speed_cap) * side.across / nu;
      if (!(cell <= r.cell)) {
        r.cell = cell;
        r.inflow_node = n;
      }
    }
  }
  return r;
}

// The run's watch for the blow-up stop, from its first step on.
struct BlowUpWatch {
  double scale = 0.0;        // the flow's scale of the growth test
  double reach = 0.0;        // the largest of the speeds the flow can reach but the pressure range's
  double held_per_g = 0.0;   // d^2 / (2 nu): the steady speed per unit body acceleration
  double pressure_drive = 0.0;  // the speed the prescribed pressures drive
  double rho = HUGE_VAL;
  // The previous step's change of the free velocities, and the difference
  // of its change from the one before (the second difference in time, in
  // which the fastest mode of the step stands out from the smooth flow).
  std::vector<double> change, second;
  std::int32_t steps = 0;      // steps taken
  double second_norm = 0.0;
  int reversals = 0;           // steps in a row whose second difference reversed and grew
  double reversal_start = 0.0; // its norm before the first of them
  std::int32_t reversal_step = 0;  // the step before the first of them, and its time
  double reversal_time = 0.0, last_time = 0.0;
  // Where the growth began: the step (and its time) of the least change of
  // the free velocities over a step since that change last fell back
  // (GROWTH_FALLBACK), that change, and the largest change since.
  std::int32_t low_step = 0;
  double low_time = 0.0, low = HUGE_VAL, peak_since_low = 0.0;
  // The largest change of the drive over a step since that least change:
  // of the fixed velocities (prescribed values, walls the motion moves),
  // and of the prescribed pressures as the speed they drive (a pressure
  // times `speed_per_pressure`).
  double drive_since_low = 0.0;
  double speed_per_pressure = 0.0;
  // The steps since the drive last changed (or the DT, or the mesh
  // moved): their largest change of one free velocity and largest velocity
  // (the flow's scale when larger), from the step after `steady_from`
  // (at time `steady_time`) on, at `steady_dt`.
  struct Change {
    double largest, speed;
  };
  std::vector<Change> steady;
  std::int32_t steady_from = 0;
  double steady_time = 0.0, steady_dt = 0.0;
  // The stable-step estimate of the mesh as the run starts (its U the
  // largest prescribed speed over the run), and whether the run has been
  // told that its flow outruns that U.
  ExplicitLimit limit;
  bool outrun_told = false;
  // The flow's speed when it was told so, and the estimate at that speed
  // (the stop of an unstable step names the smaller of the two estimates).
  double outrun_speed = 0.0, outrun_limit = HUGE_VAL;
};
BlowUpWatch watch;

// The watch's fields in one order, for the restart file's pair below.
template <class Io>
void watch_fields(BlowUpWatch& w, Io&& io) {
  io(w.scale), io(w.reach), io(w.held_per_g), io(w.pressure_drive), io(w.rho);
  io(w.steps), io(w.second_norm), io(w.reversals), io(w.reversal_start), io(w.reversal_step);
  io(w.reversal_time), io(w.last_time), io(w.low_step), io(w.low_time), io(w.low), io(w.peak_since_low);
  io(w.drive_since_low), io(w.speed_per_pressure), io(w.steady_from), io(w.steady_time), io(w.steady_dt);
}

// The steady speed per unit body acceleration, and the speed the
// prescribed pressures drive, on the mesh as it now stands.
void take_mesh(const StepContext& s, const ExplicitMesh& m, const Fluid& f) {
  const double d = largest_wall_distance(m);
  watch.held_per_g = f.nu < HUGE_VAL ? d * d / (2.0 * f.nu) : HUGE_VAL;
  // The prescribed pressures act as a pressure gradient of at most their
  // range over the shortest element edge.
  const double P = prescribed_pressure_range(s);
  double h = HUGE_VAL;
  const bool plane = m.NETIP == 2;
  for (std::int32_t e = 0; e < m.NET; ++e) {
    const std::int32_t* row = m.NEL + static_cast<std::int64_t>((plane ? 4 : 8) + 1) * e;
    h = std::min(h, plane ? loop::shortest_edge(m.CORD, row, QUAD_EDGES) : loop::shortest_edge(m.CORD, row, HEX_EDGES));
  }
  watch.speed_per_pressure = h > 0.0 && h < HUGE_VAL && f.rho < HUGE_VAL && d < HUGE_VAL
                                 ? watch.held_per_g / (f.rho * h)
                                 : HUGE_VAL;
  watch.pressure_drive = P > 0.0 ? P * watch.speed_per_pressure : 0.0;
}

// The run's end on a drive that has stayed the same: a warning when the
// change of the velocities over a step has neither fallen over the steps
// since (see UNSETTLED_STEPS) nor stays small.
void warn_if_unsettled(const StepContext& s, std::int32_t LISTING) {
  const std::int32_t n = static_cast<std::int32_t>(watch.steady.size());
  const double DT = watch.steady_dt, T = s.rc->VVREME - watch.steady_time;
  if (n < UNSETTLED_STEPS || !(DT > 0.0) || !(T > 0.0)) return;
  // The largest change over a step, against the flow's speed, of the
  // steps [a, b) of the stretch.
  struct Span {
    double largest = 0.0, speed = 0.0, part = 0.0;
  };
  auto span = [&](std::int32_t a, std::int32_t b) {
    Span r;
    for (std::int32_t i = a; i < b; ++i) {
      const auto& c = watch.steady[static_cast<std::size_t>(i)];
      const double part = c.speed > 0.0 ? c.largest / c.speed : 0.0;
      if (part > r.part) r = Span{c.largest, c.speed, part};
    }
    return r;
  };
  const Span before = span(n / 4, n / 2), end = span(3 * n / 4, n);
  const double over_T = end.part / DT * T;
  if (!(end.part >= END_SIGNIFICANCE) || !(end.part >= UNSETTLED_FALL * before.part) ||
      !(over_T >= UNSETTLED_CHANGE))
    return;
  // The stretch is steps steady_from + 1 .. steady_from + n.
  const std::int32_t first = watch.steady_from + 1, K = watch.steady_from + n;
  auto steps = [&](std::int32_t a, std::int32_t b) {
    return "STEPS " + std::to_string(first + a) + " TO " + std::to_string(first + b - 1);
  };
  warn_console_and_listing(
      LISTING,
      {" *** WARNING: THE EXPLICIT-IMPLICIT STEP (METOD=2) HAS NOT SETTLED BY STEP " + std::to_string(K) +
           ", THE LAST OF THE RUN, ALTHOUGH ITS DRIVE HAS STAYED THE SAME SINCE STEP " +
           std::to_string(watch.steady_from) + " (NO PRESCRIBED VALUE CHANGING, NO MESH MOTION, DT = " + e_text(DT, 4) +
           "):",
       "     THE LARGEST CHANGE OF ONE FREE VELOCITY OVER A STEP WAS " + e_text(before.largest, 4) + " IN " +
           steps(n / 4, n / 2) + " AND IS STILL " + e_text(end.largest, 4) + " IN " + steps(3 * n / 4, n) +
           " (THE LARGEST VELOCITY U IS " + e_text(end.speed, 4) + "): AT THAT CHANGE A STEP A VELOCITY CHANGES BY " +
           e_text(over_T, 3) + " TIMES U OVER THE TIME " + e_text(T, 4) + " SINCE STEP " +
           std::to_string(watch.steady_from) + ", WHERE A FLOW THAT SETTLES, OR STILL DEVELOPS FROM REST, CHANGES BY "
           "ABOUT U OR LESS",
       "     ITS RESULTS MAY BE NEITHER THE STEADY ANSWER OF THE MESH NOR A HISTORY OF THE FLOW: RUN IT AGAIN WITH A "
       "SMALLER DT (" + e_text(0.5 * DT, 4) + ", HALF OF IT), OR SOLVE WITH METOD=1 FOR A STEADY ANSWER. A FLOW "
       "WHOSE OWN PHYSICS IS UNSTEADY (VORTEX SHEDDING) CHANGES SO TOO: ITS RESULTS ARE THEN ITS UNSTEADY HISTORY"});
}

// The run's end on a drive that has stayed the same, at a flow that has
// settled: a note that its steady state carries the step's DT error.
void note_if_settled(const StepContext& s, std::int32_t LISTING) {
  const std::int32_t n = static_cast<std::int32_t>(watch.steady.size());
  const double DT = watch.steady_dt, T = s.rc->VVREME - watch.steady_time;
  if (n < UNSETTLED_STEPS || !(DT > 0.0) || !(T > 0.0)) return;
  const BlowUpWatch::Change& c = watch.steady.back();
  if (!(c.speed > 0.0) || !(c.largest / DT * T < SETTLED_CHANGE * c.speed)) return;
  const std::int32_t K = watch.steady_from + n;
  warn_console_and_listing(
      LISTING,
      {" NOTE: THE EXPLICIT-IMPLICIT STEP (METOD=2) HAS SETTLED BY STEP " + std::to_string(K) +
           ", THE LAST OF THE RUN (ITS LARGEST CHANGE OF ONE FREE VELOCITY OVER A STEP IS " +
           e_text(c.largest, 3) + ", WITH THE LARGEST VELOCITY U = " + e_text(c.speed, 4) + "):",
       "     A STEADY STATE OF THIS STEP CARRIES THE STEP'S ERROR IN DT = " + e_text(DT, 4) +
           ", OF FIRST ORDER, NOT ALWAYS ON A STRAIGHT LINE (LID-DRIVEN CAVITIES AT RE 1000 WITHIN THE STABLE "
           "STEP: SOME PER CENT IN THE PLANE; 18 PER CENT BETWEEN THE LARGEST STABLE DT AND A QUARTER OF IT ON "
           "8 X 8 X 8 HEXAHEDRA; docs/DECKS.md 9.1).",
       "     TO JUDGE IT, RUN THE DECK AGAIN AT HALF AND AT A QUARTER OF THE DT (" + e_text(0.5 * DT, 4) + ", " +
           e_text(0.25 * DT, 4) +
           "): WHERE THE SECOND CHANGE OF WHAT MATTERS IS ABOUT HALF THE FIRST, ITS DT ERROR IS ABOUT TWICE THE "
           "FIRST CHANGE; WHERE IT IS NOT (THOSE HEXAHEDRA: ABOUT 0.045 AT EACH HALVING, 0.166 FROM DT TO DT/16), "
           "THE CHANGE AT HALF THE DT UNDERSTATES IT SEVERAL TIMES: SOLVE THE STEADY PROBLEM WITH METOD=1"});
}

// Once the flow runs faster than the U the stable-step estimate took (the
// largest prescribed speed over the run, none where the body force or the
// pressures drive it), the estimate at the flow's own largest speed AFTER:
// a warning, once a run, where DT exceeds it (a 4:1 contraction fed at a
// peak of 1.5 runs at 6.4 in its throat, and every DT from 0.15 to 0.87 of
// the input's estimate blew up).
void warn_if_outrun(const StepContext& s, std::int32_t LISTING, double after, double DT) {
  const ExplicitLimit& L = watch.limit;
  if (watch.outrun_told || !(after > L.speed) || !(L.edge < HUGE_VAL) || !(after < HUGE_VAL)) return;
  const double nu = L.nu < HUGE_VAL ? L.nu : 0.0;
  const double convective = convective_limit(L.edge, after, nu);
  const double limit = std::fmin(L.viscous, convective);
  if (!(DT > limit)) return;
  watch.outrun_told = true;
  watch.outrun_speed = after;
  watch.outrun_limit = limit;
  const int d = telling_digits(DT, limit, 4);
  const std::string U = L.speed > 0.0 ? "THE LARGEST PRESCRIBED SPEED " + e_text(L.speed, 4) + " OVER THE RUN"
                                      : std::string("NO PRESCRIBED SPEED");
  warn_console_and_listing(
      LISTING,
      {" *** WARNING: IN STEP " + std::to_string(s.ic->KKORAK) + " THE FLOW RUNS AT " + e_text(after, 4) +
           ", FASTER THAN THE SPEED THE STABLE STEP OF THE EXPLICIT-IMPLICIT METHOD (METOD=2) WAS ESTIMATED FOR (" +
           U + "):",
       "     AT THE FLOW'S OWN SPEED U = " + e_text(after, 4) + " THE ESTIMATE IS " + e_text_below(limit, d) +
           " (THE CONVECTIVE LIMIT " + convective_form() + " OF THE SHORTEST ELEMENT EDGE H = " + e_text(L.edge, 4) +
           (nu > 0.0 ? " AND THE CELL REYNOLDS NUMBER RE_H = U H/NU = " + e_text(after * L.edge / nu, 3)
                     : std::string(" WITH NO VISCOSITY")) +
           " IS " + e_text_below(convective, d) + "), BELOW DT = " + e_text(DT, d) + ":",
       "     ITS STEPS MAY GROW, OR SETTLE TO ANOTHER STATE THAN THE STEADY ANSWER OF THE MESH: REDUCE DT BELOW " +
           e_text_below(limit, d) + ", OR SOLVE WITH METOD=1"});
}

// The cause of an unstable step the deck has, and what works.
std::string cause_of(const StepContext& s, const ExplicitMesh& m, double DT, const ExplicitLimit& L,
                     double reach) {
  // The estimate at the flow's own speed, where the run has warned of it,
  // when it is the smaller: the warning's figure, not the input's.
  const double input_limit = L.step();
  const bool at_flow_speed = watch.outrun_limit < input_limit;
  const double limit = at_flow_speed ? watch.outrun_limit : input_limit;
  const int d = limit < HUGE_VAL ? telling_digits(DT, limit, 4) : 4;
  const std::string flow_speed = "ESTIMATED AT THE FLOW'S OWN SPEED U = " + e_text(watch.outrun_speed, 4);
  if (DT > input_limit)
    return "; DT = " + e_text(DT, d) + " IS ABOVE THE STABLE STEP OF THE METHOD, " +
           (at_flow_speed ? flow_speed + " AS " : std::string("ESTIMATED AS ")) + e_text_below(limit, d) +
           ": REDUCE DT BELOW " + e_text_below(limit, d) + ", OR SOLVE WITH METOD=1";
  const bool above_flows = at_flow_speed && DT > limit;
  const std::string input_estimate = input_limit < HUGE_VAL ? e_text_below(input_limit, d) : "NO LIMIT FOUND";
  std::string why =
      above_flows ? "; DT = " + e_text(DT, d) + " IS ABOVE THE STABLE STEP " + flow_speed + " (" +
                        e_text_below(limit, d) +
                        "), THOUGH WITHIN THE ONE ESTIMATED FOR ITS VISCOUS AND CONVECTIVE TERMS AT THE PRESCRIBED "
                        "SPEEDS (" + input_estimate + "): "
                  : "; DT = " + e_text(DT, d) +
                        " IS WITHIN THE STABLE STEP ESTIMATED FOR ITS VISCOUS AND CONVECTIVE TERMS (" + input_estimate +
                        "), YET THE STEP IS UNSTABLE: ";
  const Fluid f = fluid_of(s);
  const OpenBoundary open =
      open_boundary(m, s.GNODE, reach > 0.0 ? reach : HUGE_VAL, f.nu < HUGE_VAL ? f.nu : HUGE_VAL);
  if (open.free_pressure > 0)
    return why + "NODE " + std::to_string(open.free_pressure_node) + " (AND " +
           std::to_string(open.free_pressure - 1) +
           " MORE) ON AN OPEN BOUNDARY, WHERE THE VELOCITY IS FREE, HAS A FREE PRESSURE, WHICH MAKES THE STEP "
           "UNSTABLE AT ANY DT: PRESCRIBE THE PRESSURE THERE, OR SOLVE WITH METOD=1";
  if (open.inflow > 0 && open.cell > 0.5 * OPEN_INFLOW_CELL_REYNOLDS)
    return why + "FLUID ENTERS THROUGH AN OPEN BOUNDARY (" + std::to_string(open.inflow) +
           " NODES WITH A FREE VELOCITY AND A PRESCRIBED PRESSURE, AS NODE " + std::to_string(open.inflow_node) +
           "), WHERE THE STEP IS UNSTABLE AT ANY DT ABOVE A CELL REYNOLDS NUMBER OF ABOUT " +
           std::to_string(static_cast<int>(OPEN_INFLOW_CELL_REYNOLDS)) +
           " (THE SPEED ENTERING TIMES THE LENGTH OF ITS ELEMENT ACROSS THE BOUNDARY OVER THE KINEMATIC "
           "VISCOSITY; HERE ABOUT " +
           e_text(open.cell, 2) +
           "): PRESCRIBE THE INFLOW VELOCITY THERE, MAKE THE ELEMENTS THERE SHORTER ACROSS THE BOUNDARY, OR SOLVE "
           "WITH METOD=1";
  return why + (above_flows ? "REDUCE DT BELOW " + e_text_below(limit, d) : std::string("REDUCE DT")) +
         ", OR SOLVE WITH METOD=1";
}

}  // namespace

double driven_speed(const StepContext& s) {
  const ExplicitMesh m = explicit_mesh(s);
  const Fluid f = fluid_of(s);
  const double P = prescribed_pressure_range(s);
  if (!(f.g > 0.0) && !(P > 0.0)) return 0.0;
  const double d = largest_wall_distance(m);
  // Nothing holds the flow (no wall, or no viscosity): no steady speed.
  if (!(d < HUGE_VAL) || !(f.nu < HUGE_VAL)) return HUGE_VAL;
  const double per_g = d * d / (2.0 * f.nu);
  double speed = f.g > 0.0 ? f.g * per_g : 0.0;
  if (P > 0.0 && f.rho < HUGE_VAL) {
    // The prescribed pressures as a gradient of their range over the
    // shortest distance of two nodes of an element.
    const bool plane = m.NETIP == 2;
    const bool edges = (plane && m.NDIM == 4) || (!plane && m.NDIM == 8);
    double h = HUGE_VAL;
    for (std::int32_t e = 0; e < m.NET; ++e) {
      const std::int32_t* row = m.NEL + static_cast<std::int64_t>(m.NDIM + 1) * e;
      bool valid = true;
      for (int i = 0; i < m.NDIM; ++i) valid = valid && row[i] >= 1 && row[i] <= m.NP;
      if (valid && edges) {
        h = std::min(h, plane ? loop::shortest_edge(m.CORD, row, QUAD_EDGES) : loop::shortest_edge(m.CORD, row, HEX_EDGES));
        continue;
      }
      for (int i = 0; i < m.NDIM; ++i)
        for (int j = 0; j < i; ++j) {
          if (row[i] < 1 || row[i] > m.NP || row[j] < 1 || row[j] > m.NP || row[i] == row[j]) continue;
          const double* a = m.CORD + 3 * static_cast<std::int64_t>(row[i] - 1);
          const double* b = m.CORD + 3 * static_cast<std::int64_t>(row[j] - 1);
          const double l = std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                                     (a[2] - b[2]) * (a[2] - b[2]));
          if (l > 0.0) h = std::min(h, l);
        }
    }
    if (h > 0.0 && h < HUGE_VAL) speed = std::max(speed, P * per_g / (f.rho * h));
  }
  return speed;
}

ExplicitLimit explicit_step_limit(const ExplicitMesh& m) {
  ExplicitLimit r;
  const bool plane = m.NETIP == 2 && m.NDIM == 4;
  const bool hexahedra = m.NETIP == 3 && m.NDIM == 8;
  if (!plane && !hexahedra) return r;
  loop::ViscousOperators op;
  loop::OperatorMesh om;
  om.NET = m.NET, om.NP = m.NP, om.NEL = m.NEL, om.CORD = m.CORD;
  om.PENALT = m.PENALT, om.GUSM = m.GUSM, om.AMI = m.AMI, om.LISTING = m.LISTING;
  if (plane) golt::plane::viscous_operators(om, op);
  else spatial::viscous_operators(om, op);
  double lambda = 0.0;
  for (int c = 0; c < (plane ? 2 : 3); ++c) lambda = std::max(lambda, largest_eigenvalue(m, op, c));
  if (lambda > 0.0) r.viscous = 2.0 / lambda;
  r.speed = prescribed_speed(m);
  r.edge = op.h;
  r.nu = op.nu;
  if (r.speed > 0.0 && op.h < HUGE_VAL) {
    r.cell_reynolds = op.nu > 0.0 && op.nu < HUGE_VAL ? r.speed * op.h / op.nu : HUGE_VAL;
    r.convective = convective_limit(r.edge, r.speed, op.nu < HUGE_VAL ? op.nu : 0.0);
  }
  return r;
}

namespace {

// The end of the run whose steps start at FROM, as its periods state it
// (RunClock::stated_end; FROM itself when it makes no step).
double run_until(double FROM, const double* DT, const std::int32_t* NKORP, std::int32_t NPER) {
  const double span = RunClock{}.with_periods(NKORP, DT, NPER).stated_end();
  return FROM != 0.0 ? span + FROM : span;
}

}  // namespace

MotionState smallest_motion_state(std::int32_t NETIP, bool transient, const double* DT,
                                  const std::int32_t* NKORP, std::int32_t NPER, double FROM,
                                  std::int32_t STEPS_BEFORE) {
  MotionState r;
  const std::int32_t model = WALMOT.MODMOT;
  const bool plane = NETIP == 2;
  // The plane motions act in transient runs only; the chamber in any.
  if (model == 0 || (plane && !transient)) return r;
  const bool dilating = plane ? (model == 1 && WALMOT.WMP30 != 1) || model == 5 : NETIP == 3;
  const bool compressing = plane && model == 11;
  if (!dilating && !compressing) return r;
  // The motion's own refusals of its values come before the first step.
  if (dilating && (!(WALMOT.TPERM != 0.0) || !std::isfinite(WALMOT.TPERM) || WALMOT.VOLCHG == -2.0)) return r;
  const double shift = model == 5 && plane ? 0.0 : WALMOT.TPERM / 4.0;
  double smallest = dilating ? dilation_size(FROM, shift, model) : 1.0;
  // The steps of the run clock from FROM (a continued run's time and step).
  RunClock clock;
  clock.steps = STEPS_BEFORE, clock.before = FROM;
  clock = clock.with_periods(NKORP, DT, NPER);
  clock.each([&](const RunStep& step) {
    smallest = std::min(smallest, dilating ? dilation_size(step.time, shift, model) : compression_size(step.number));
  });
  if (!(smallest < 1.0)) return r;
  r.moves = true;
  const bool dx = !plane || model != 1 || WALMOT.WMP31 == 0 || WALMOT.WMP31 == 1;
  const bool dy = !compressing && (!plane || model != 1 || WALMOT.WMP31 == 0 || WALMOT.WMP31 == 2);
  const bool dz = !plane;
  if (dx) r.scale[0] = smallest;
  if (dy) r.scale[1] = smallest;
  if (dz) r.scale[2] = smallest;
  // The plane dilation scales x about x = -0.0215.
  if (plane && model == 1) r.origin[0] = -0.0215;
  return r;
}

void warn_explicit_step(const ExplicitMesh& m, const double* DT, const std::int32_t* NKORP,
                        std::int32_t NPER) {
  bool over = false;
  for (std::int32_t p = 0; p < NPER; ++p) over = over || NKORP[p] > 0;
  if (!over) return;
  // The pressure equation of the step takes the pressure of an open
  // boundary as given: where a wall meets it, a node whose velocities are
  // fixed but whose pressure is free leaves the open boundary's condition
  // out there, and the flow near it comes out wrong (a channel driven by
  // its body force: u 3.8 % and p 7.5 % of its range off, with no sign of
  // instability).
  // (Free pressures where the velocity is free too make the step unstable,
  // and its stop names them: that comes first.)
  const OpenBoundary open = open_boundary(m, nullptr, HUGE_VAL, HUGE_VAL);
  if (open.fixed_free_pressure > 0 && open.free_pressure == 0)
    warn_console_and_listing(
        m.LISTING,
        {" *** WARNING: NODE " + std::to_string(open.fixed_free_pressure_node) + " (AND " +
             std::to_string(open.fixed_free_pressure - 1) +
             " MORE) LIES ON AN OPEN BOUNDARY WITH ITS VELOCITIES FIXED (WHERE A WALL MEETS IT) AND ITS PRESSURE FREE:",
         "     THE EXPLICIT-IMPLICIT STEP (METOD=2) TAKES THE PRESSURE OF AN OPEN BOUNDARY AS PRESCRIBED, AND A FREE",
         "     ONE THERE GIVES A WRONG FLOW NEAR IT: PRESCRIBE THE PRESSURE OF EVERY NODE OF THE OPEN BOUNDARY, ITS",
         "     WALL CORNERS TOO (CODE 4 = 1)"});
  // The prescribed speeds the run reaches: over its steps from its start
  // time (an inflow that rises beyond the run's end does not decide its
  // step).
  ExplicitMesh run = m;
  run.until = run_until(m.from, DT, NKORP, NPER);
  ExplicitLimit L = explicit_step_limit(run);
  // A mesh the wall motion moves: the estimate of its smallest state.
  const MotionState motion = smallest_motion_state(m.NETIP, m.transient, DT, NKORP, NPER, m.from, m.steps_before);
  double size = 1.0;
  if (motion.moves) {
    std::vector<double> moved(m.CORD, m.CORD + 3 * static_cast<std::int64_t>(std::max(m.NP, 0)));
    for (std::int64_t n = 0; n < m.NP; ++n)
      for (int k = 0; k < 3; ++k)
        moved[3 * n + k] = (moved[3 * n + k] - motion.origin[k]) * motion.scale[k] + motion.origin[k];
    ExplicitMesh at = run;
    at.CORD = moved.data();
    const ExplicitLimit smallest = explicit_step_limit(at);
    if (smallest.step() < L.step()) {
      L = smallest;
      size = std::min({motion.scale[0], motion.scale[1], motion.scale[2]});
    }
  }
  const double limit = L.step();
  if (!(limit < HUGE_VAL)) return;
  for (std::int32_t p = 0; p < NPER; ++p) {
    if (NKORP[p] <= 0 || !(DT[p] > limit)) continue;
    const int d = telling_digits(DT[p], limit, 4);
    std::string why = "     (THE VISCOUS LIMIT 2/LAMBDA OF THE LUMPED VISCOUS OPERATOR IS " +
                      (L.viscous < HUGE_VAL ? e_text_below(L.viscous, d) : std::string("NONE"));
    if (L.convective < HUGE_VAL)
      why += ", THE CONVECTIVE LIMIT " + convective_form() + " OF THE SHORTEST ELEMENT EDGE H = " +
             e_text(L.edge, 4) + " AT THE LARGEST PRESCRIBED SPEED U = " + e_text(L.speed, 4) +
             (L.cell_reynolds < HUGE_VAL ? " AND THE CELL REYNOLDS NUMBER RE_H = U H/NU = " + e_text(L.cell_reynolds, 3)
                                         : std::string(" WITH NO VISCOSITY")) +
             " IS " + e_text_below(L.convective, d);
    if (size < 1.0)
      why += ", ON THE MESH AT THE SMALLEST SIZE THE WALL MOTION GIVES IT OVER THE RUN, " + e_text(size, 3) +
             " OF THE DECK'S COORDINATES";
    why += "):";
    warn_console_and_listing(m.LISTING, {
        " *** WARNING: DT = " + e_text(DT[p], d) + " OF PERIOD " + std::to_string(p + 1) +
            " EXCEEDS THE STABLE STEP OF THE EXPLICIT-IMPLICIT METHOD (METOD=2), ESTIMATED AS " +
            e_text_below(limit, d),
        why, std::string(DT[p] > L.viscous ? "     ITS STEPS WILL BLOW UP"
                                           : "     ITS STEPS MAY GROW, OR SETTLE TO ANOTHER STATE THAN THE STEADY "
                                             "ANSWER OF THE MESH") +
                 ": REDUCE DT BELOW " + e_text_below(limit, d) + ", OR SOLVE WITH METOD=1"});
  }
}

void save_explicit_watch(RestartOut& out) {
  // Only the explicit step keeps a watch: another method's run writes the
  // empty one (the watch of an earlier run in the process is not its own).
  static BlowUpWatch none;
  BlowUpWatch& w = ANCTRL.METOD == 2 ? watch : none;
  watch_fields(w, [&](auto& v) { out.put(v); });
  out.put_vector(w.change);
  out.put_vector(w.second);
  out.put<std::uint64_t>(w.steady.size());
  for (const BlowUpWatch::Change& c : w.steady) out.put(c.largest), out.put(c.speed);
}

bool load_explicit_watch(RestartIn& in, std::int64_t NP) {
  BlowUpWatch w;
  watch_fields(w, [&](auto& v) { v = in.get<std::remove_reference_t<decltype(v)>>(); });
  w.change = in.get_vector<double>();
  w.second = in.get_vector<double>();
  const std::uint64_t n = in.get<std::uint64_t>();
  if (!in.ok || n > (in.bytes.size() - in.at) / (2 * sizeof(double))) return false;
  for (std::uint64_t i = 0; i < n; ++i) {
    const double largest = in.get<double>(), speed = in.get<double>();
    w.steady.push_back({largest, speed});
  }
  // A run that took no explicit step keeps no watch: the continued run's
  // first explicit step then starts one.
  if (!in.ok || (!w.change.empty() && w.change.size() != static_cast<std::size_t>(3 * NP)) ||
      w.second.size() != w.change.size())
    return false;
  watch = std::move(w);
  return true;
}

void stop_if_explicit_step_blew_up(const StepContext& s, double start_scale, bool last) {
  const ICONTR& ic = *s.ic;
  const std::int64_t NP = ic.NPT;
  const ExplicitMesh m = explicit_mesh(s);
  const bool first = ic.KKORAK <= 1 || watch.change.size() != static_cast<std::size_t>(3 * NP);
  double before = 0.0, after = 0.0, fixed = 0.0;
  // The change of the drive over the step: of the fixed velocities, of
  // the prescribed pressures, and of the prescribed temperatures (which
  // drive a buoyant flow).
  double fixed_change = 0.0, pressure_change = 0.0, temperature_change = 0.0;
  for (std::int64_t n = 1; n <= NP; ++n) {
    double b = 0.0, a = 0.0;
    for (int k = 1; k <= 3; ++k) {
      const double u0 = gnode_at(s.GNODE, 1, k, n), u1 = gnode_at(s.GNODE, 2, k, n);
      b += u0 * u0;
      a += u1 * u1;
      if (s.IDKOD[6 * (n - 1) + (k - 1)] != 0) {
        fixed = std::max(fixed, std::fabs(u1));
        fixed_change = std::max(fixed_change, std::fabs(u1 - u0));
      }
    }
    if (s.IDKOD[6 * (n - 1) + 4] != 0)
      temperature_change =
          std::max(temperature_change, std::fabs(gnode_at(s.GNODE, 2, 5, n) - gnode_at(s.GNODE, 1, 5, n)));
    if (s.IDKOD[6 * (n - 1) + 3] != 0)
      pressure_change = std::max(pressure_change, std::fabs(gnode_at(s.GNODE, 2, 4, n) - gnode_at(s.GNODE, 1, 4, n)));
    before = std::max(before, std::sqrt(b));
    after = std::max(after, std::sqrt(a));
  }

  // What the flow can reach: taken in the first step (the prescribed
  // speeds over the run, the state the run starts from, the speeds the body
  // force and the prescribed pressures drive), raised by every speed the
  // step's prescribed values reach (wall motion among them); the mesh's
  // distances again in every step when the mesh moves.
  const Fluid fluid = fluid_of(s);
  // Only a wall motion moves the mesh (IALE = 1 alone convects relative to a
  // mesh velocity that stays 0).
  const bool mesh_moves = s.CCORD != nullptr && WALMOT.MODMOT != 0;
  if (first) {
    watch = BlowUpWatch{};
    ExplicitMesh run = m;
    run.from = time_before_run() + start_time_offset();
    run.until = run_until(run.from, s.DT, s.NKORP, ic.NPER);
    watch.limit = explicit_step_limit(run);
    watch.scale = std::max(prescribed_speed(m), before);
    watch.reach = std::max(prescribed_speed(m), before);
    watch.rho = fluid.rho;
    watch.change.assign(static_cast<std::size_t>(3 * NP), 0.0);
    watch.second.assign(static_cast<std::size_t>(3 * NP), 0.0);
  }
  ++watch.steps;
  if (first || mesh_moves) take_mesh(s, m, fluid);
  watch.reach = std::max(watch.reach, fixed);
  watch.scale = std::max(watch.scale, fixed);
  const double driven = std::max(fluid.g > 0.0 ? fluid.g * watch.held_per_g : 0.0, watch.pressure_drive);
  // The flow's scale is a speed it can reach: the convergence tests' scale
  // of the velocities (min(sqrt(P / rho), P L / mu), P = rho |g| L) is
  // not one, and its regime turns with the units (the same channel in
  // micrometres had a scale eight times its speed, against 0.8 times in
  // metres, and stopped 17 steps later); it stands in only when nothing
  // else gives one.
  if (first) watch.scale = std::max(watch.scale, driven);
  if (first && !(watch.scale > 0.0)) watch.scale = start_scale;
  const double dp = std::max(pressure_range(s, 1), pressure_range(s, 2));
  const double held = std::max(watch.reach, driven);
  const double reach = watch.rho < HUGE_VAL ? std::sqrt(held * held + 2.0 * dp / watch.rho) : HUGE_VAL;

  // The second difference of the free velocities over the step against
  // the last one.
  double dd = 0.0, pd = 0.0, peak = 0.0, cc = 0.0, largest_change = 0.0;
  for (std::int64_t n = 1; n <= NP; ++n)
    for (int k = 1; k <= 3; ++k) {
      if (s.IDKOD[6 * (n - 1) + (k - 1)] != 0) continue;
      const std::size_t i = 3 * (n - 1) + (k - 1);
      const double c = gnode_at(s.GNODE, 2, k, n) - gnode_at(s.GNODE, 1, k, n);
      const double d = c - watch.change[i];
      cc += c * c;
      largest_change = std::max(largest_change, std::fabs(c));
      dd += d * d;
      pd += d * watch.second[i];
      peak = std::max(peak, std::fabs(d));
      watch.change[i] = c;
      watch.second[i] = d;
    }
  const double norm = std::sqrt(dd);

  // Where the growth began: the least change of a step, unless the change
  // has since fallen back well below its peak.
  const double change = std::sqrt(cc);
  const double drive =
      std::max(fixed_change, pressure_change > 0.0 ? pressure_change * watch.speed_per_pressure : 0.0);
  if (change <= watch.low || change < GROWTH_FALLBACK * watch.peak_since_low) {
    watch.low = watch.peak_since_low = change;
    watch.low_step = ic.KKORAK;
    watch.low_time = s.rc->VVREME;
    watch.drive_since_low = 0.0;
  }
  watch.peak_since_low = std::max(watch.peak_since_low, change);
  watch.drive_since_low = std::max(watch.drive_since_low, drive);
  // The stretch of steps on the same drive.
  const double DT = s.step.DT;
  warn_if_outrun(s, m.LISTING, after, DT);
  if (first || drive > 0.0 || temperature_change > 0.0 || mesh_moves || DT != watch.steady_dt) {
    watch.steady.clear();
    watch.steady_from = ic.KKORAK;
    watch.steady_time = s.rc->VVREME;
    watch.steady_dt = DT;
  } else {
    watch.steady.push_back({largest_change, std::max(watch.scale, after)});
  }

  const bool reversed =
      watch.steps >= 3 && pd < -REVERSAL_COSINE * norm * watch.second_norm && norm > watch.second_norm;
  if (!reversed) watch.reversals = 0;
  else if (watch.reversals++ == 0) {
    watch.reversal_start = watch.second_norm;
    watch.reversal_step = ic.KKORAK - 1;
    watch.reversal_time = watch.last_time;
  }
  watch.second_norm = norm;
  watch.last_time = s.rc->VVREME;

  // The reversals count once they matter against the flow's speed (its
  // scale, or its largest velocity): below, they are rounding.
  const double scale = watch.scale;
  const bool reversing = watch.reversals >= REVERSAL_STEPS && norm >= REVERSAL_GROWTH * watch.reversal_start &&
                         peak >= REVERSAL_SIGNIFICANCE * std::max(scale, after);
  const bool beyond = reach < HUGE_VAL && reach > 0.0 && after > REACH_MARGIN * reach;
  // The run ends while its step grows: no later stop would name the files
  // that the growth has spoiled.
  const bool growing_at_end = last && watch.low_step < ic.KKORAK && change >= END_GROWTH * watch.low &&
                              largest_change >= END_SIGNIFICANCE * std::max(scale, after) &&
                              largest_change > END_DRIVE * watch.drive_since_low;
  if (!(scale > 0.0)) {
    // Nothing prescribed or driving: the first flow sets the scale.
    watch.scale = after;
    if (!reversing && !beyond && !growing_at_end) {
      if (last) warn_if_unsettled(s, m.LISTING), note_if_settled(s, m.LISTING);
      return;
    }
  }
  const bool grew = scale > 0.0 && (after > STEP_GROWTH * std::max(before, scale) || after > RUN_GROWTH * scale);
  if (!reversing && !beyond && !grew && !growing_at_end) {
    if (last) warn_if_unsettled(s, m.LISTING), note_if_settled(s, m.LISTING);
    return;
  }

  const ExplicitLimit L = explicit_step_limit(m);
  const std::string K = std::to_string(ic.KKORAK);
  const bool stopped = reversing || beyond || grew;
  std::string why = "*** THE EXPLICIT-IMPLICIT STEP (METOD=2) " +
                    std::string(reversing  ? "IS UNSTABLE IN STEP " + K
                                : stopped ? "HAS BLOWN UP IN STEP " + K
                                          : "IS STILL GROWING IN STEP " + K + ", THE LAST OF THE RUN") +
                    ": ";
  if (reversing)
    why += "THE CHANGE OF ITS VELOCITIES FROM STEP TO STEP HAS REVERSED ITS SIGN AND GROWN IN EACH OF THE LAST " +
           std::to_string(watch.reversals) + " STEPS, FROM " + e_text(watch.reversal_start, 4) + " TO " +
           e_text(norm, 4) + " (THE LARGEST VELOCITY IS " + e_text(after, 4) + ")";
  else if (beyond)
    why += "THE LARGEST VELOCITY GREW FROM " + e_text(before, 4) + " TO " + e_text(after, 4) +
           ", BEYOND ANY SPEED THE FLOW CAN REACH (" + e_text(reach, 4) +
           ": ITS PRESCRIBED SPEEDS, ITS INITIAL STATE, THE SPEED ITS BODY FORCE AND PRESSURES DRIVE)";
  else if (grew)
    why += "THE LARGEST VELOCITY GREW FROM " + e_text(before, 4) + " TO " + e_text(after, 4) +
           " (THE FLOW'S SCALE IS " + e_text(scale, 4) + ")";
  else
    why += "THE LARGEST CHANGE OF ONE FREE VELOCITY OVER THE STEP IS " + e_text(largest_change, 4) +
           " (THE LARGEST VELOCITY IS " + e_text(after, 4) + "), " +
           (watch.drive_since_low > 0.0
                ? "MORE THAN " + std::to_string(static_cast<int>(END_DRIVE)) +
                      " TIMES THE LARGEST CHANGE OF ITS DRIVE OVER A STEP SINCE THE GROWTH BEGAN (" +
                      e_text(watch.drive_since_low, 4) +
                      ": THE PRESCRIBED VELOCITIES, AND THE SPEED THE PRESCRIBED PRESSURES DRIVE)"
                : std::string("WHILE ITS DRIVE STAYS THE SAME"));
  why += cause_of(s, m, DT, L, std::max(watch.reach, driven));
  // The steps written before the stop may hold the growth already (a
  // growth from rounding takes hundreds of steps to pass what the flow can
  // reach): name the step it began from, that of the reversals, or that
  // of the least change over a step before it.
  std::int32_t from = 0;
  if (reversing) {
    from = watch.reversal_step;
    why += ". THE REVERSALS BEGAN AFTER STEP " + std::to_string(from) + " (TIME " + e_text(watch.reversal_time, 4) +
           ")";
  } else if (watch.low_step < ic.KKORAK) {
    from = watch.low_step;
    why += ". THE NORM OF THE CHANGE OF THE FREE VELOCITIES OVER A STEP (THE ROOT OF THE SUM OF ITS SQUARES OVER "
           "EVERY NODE) HAS GROWN SINCE STEP " + std::to_string(from) + " (TIME " +
           e_text(watch.low_time, 4) + "), FROM " + e_text(watch.low, 4) + " TO " + e_text(change, 4);
  }
  if (from > 0)
    why += ": THE RESULTS WRITTEN FROM STEP " + std::to_string(from) + " ON MAY ALREADY HOLD THE GROWTH";
  fatal(why + ". THE RESULTS OF STEP " + K + " ARE NOT WRITTEN");
}

}  // namespace golt
