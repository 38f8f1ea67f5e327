// The convergence tests and the node-record updates: the floors follow the
// problem's scale (the same state in other units gives the same verdict),
// kinds without equations or zero throughout pass at once, the pass test
// measures the change the relaxed update makes, and the relaxation weight
// of the card is in force.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "base/common_records.hpp"
#include "driver/convergence.hpp"
#include "base/step_context.hpp"
#include "driver/iteration_steps.hpp"

namespace golt {
namespace {

// Two nodes; kind 1 numbered at both (equations 1, 2), kind 2 at none.
constexpr std::int32_t ID[12] = {1, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0};

int konver(std::vector<double> u, std::vector<double> du, double scale, double reference,
           double floor = FLOOR_RATIO) {
  std::int32_t flag = -1;
  KONVER(u.data(), du.data(), flag, 1, ID, 1, 2, 1e-3, 7, 6, scale, reference, floor);
  return flag;
}

TEST(Convergence, CoupledTestIsTheSameInAnyUnits) {
  struct Case {
    const char* what;
    std::vector<double> u, du;
    double scale;
    int flag;
    double reference = 0.0;  // root mean square of the velocity it belongs to
    double floor = FLOOR_RATIO;  // relative floor: the rounding of the solve
  } const cases[] = {
      {"ratio exactly EPS converges", {4, 3}, {0.004, 0.003}, 1.0, 1},
      {"ratio above EPS", {4, 3}, {0.005, 0.003}, 1.0, 0},
      {"zero throughout", {0, 0}, {0, 0}, 1.0, 1},
      {"zero up to rounding on the problem's scale", {1e-14, 0}, {1e-15, 0}, 1.0, 1},
      {"a zero state with a real increment", {0, 0}, {0.1, 0}, 1.0, 0},
      {"a rounding increment of a small state", {4e-9, 0}, {1e-15, 0}, 1.0, 1},
      {"a real increment of a small state", {4e-9, 0}, {1e-8, 0}, 1.0, 0},
      {"no scale: only exact zeros pass at once", {1e-14, 0}, {1e-15, 0}, 0.0, 0},
      // A component judged against the velocity as a whole: rounding that is
      // large against its own rounding-sized state, not against the velocity.
      {"cross-flow rounding against the velocity", {1e-9, 2e-9}, {3e-9, 1e-9}, 0.0, 1, 5.0},
      {"cross-flow rounding against its own state", {1e-9, 2e-9}, {3e-9, 1e-9}, 0.0, 0},
      {"a real cross-flow change", {1e-3, 2e-3}, {3e-2, 1e-2}, 0.0, 0, 5.0},
      {"the main component's own test", {4, 3}, {0.005, 0.003}, 0.0, 0, 3.5},
      // A stiff penalty solve: an increment above EPS but within its
      // rounding on the scale (4e-3 * 5 * sqrt(2)) passes, one beyond it not.
      {"an increment at the rounding of a penalty solve", {4, 3}, {0.008, 0.006}, 5.0, 1, 0.0, 4e-3},
      {"a real increment beyond that rounding", {4, 3}, {0.024, 0.018}, 5.0, 0, 0.0, 4e-3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(konver(c.u, c.du, c.scale, c.reference, c.floor), c.flag) << c.what;
    // The same problem in units a million times smaller.
    std::vector<double> u = c.u, du = c.du;
    for (double& x : u) x *= 1e-6;
    for (double& x : du) x *= 1e-6;
    EXPECT_EQ(konver(u, du, c.scale * 1e-6, c.reference * 1e-6, c.floor), c.flag) << c.what << ", small units";
  }
  // velocity_reference: the largest root mean square of components 1-3.
  const std::int32_t id3[12] = {1, 2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0};
  const double state[3] = {3.0, 0.5, 4.0};
  EXPECT_DOUBLE_EQ(velocity_reference(state, id3, 2, 6), 3.5355339059327378);  // u: sqrt((9 + 16) / 2)
  // A kind without equations passes, whatever the scale.
  std::int32_t flag = -1;
  const double z[2] = {0, 0};
  KONVER(z, z, flag, 2, ID, 0, 2, 1e-3, 7, 6, 0.0);
  EXPECT_EQ(flag, 1);
}

// The coupled test of a step, kind by kind, on a Couette-like column of
// three nodes (heights 0, 0.5, 1; u and p free at each): the pressure of
// Couette flow is zero, and its increment in the iteration that confirms a
// state follows the velocities' (a segregated run of 10-node cells:
// 8.2e-9 against a state of 4e-15, while u changed by 5e-10 of itself). It
// is judged against the pressure the flow's velocity carries, rho U^2 or
// mu U / L, as the cross-flow is against the velocity; a pressure of its
// own keeps its own test. The same in units a thousand times smaller.
TEST(Convergence, ZeroPressureIsJudgedAgainstTheFlowsPressure) {
  struct Case {
    const char* what;
    double p[3], dp[3];
    const char* left;  // the kinds that do not pass
  } const cases[] = {
      {"a zero pressure, its increment at the velocities' convergence", {1e-15, -3e-15, 2e-15},
       {5e-9, -6e-9, 2e-9}, ""},
      {"a zero pressure with a real change", {1e-15, -3e-15, 2e-15}, {5e-4, -6e-4, 2e-4}, "PRESSURE"},
      {"a pressure of its own, changing by more than EPSTR of itself", {4.0, 2.0, 0.0}, {6e-6, 3e-6, 0.0},
       "PRESSURE"},
      {"a pressure of its own, changing by less", {4.0, 2.0, 0.0}, {3e-6, 1e-6, 0.0}, ""},
  };
  const std::int32_t id[18] = {1, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0, 5, 0, 0, 6, 0, 0};
  for (const Case& c : cases)
    for (const double unit : {1.0, 1e-3}) {
      SCOPED_TRACE(c.what);
      SCOPED_TRACE(unit);
      // Velocity unit `unit`, pressure unit^2 (rho = 1), viscosity unit.
      const double u[3] = {0.2, 0.5, 0.8}, du[3] = {1e-10, -2e-10, 1e-10};
      std::vector<double> state(6), increment(6), gnode(36, 0.0), cord(9, 0.0);
      for (int n = 0; n < 3; ++n) {
        state[2 * n] = u[n] * unit, increment[2 * n] = du[n] * unit;
        state[2 * n + 1] = c.p[n] * unit * unit, increment[2 * n + 1] = c.dp[n] * unit * unit;
        gnode[12 * n + 1] = state[2 * n];
        gnode[12 * n + 7] = state[2 * n + 1];
        cord[3 * n + 2] = 0.5 * n;
      }
      ICONTR ic{};
      RCONTR rc{};
      ic.NPT = 3;
      rc.EPSTR = 1e-6;
      StepContext s;
      s.ic = &ic, s.rc = &rc;
      s.ID = const_cast<std::int32_t*>(id);
      s.GNODE = gnode.data(), s.TT1 = state.data(), s.R = increment.data();
      ConvergenceScales scales;
      scales.start_step(gnode.data(), cord.data(), 3, 1.0, 0.5 * unit);
      const IterationState it;
      LANGUG.ISRPS = 7;  // no norm lines
      EXPECT_EQ(kinds_not_converged(s, it, scales), c.left);
    }
  LANGUG = LANGUG_t{};
}

TEST(Convergence, PassTestMeasuresTheRelaxedChange) {
  struct Case {
    const char* what;
    std::vector<double> before, fresh;
    int flag;
  } const cases[] = {
      // A state of zero passes only when the pass's new values are zero too.
      {"zero state, zero new values", {0, 0}, {0, 0}, 1},
      {"zero state, real new values", {0, 0}, {5, 1}, 0},
      // Relaxation 0.999: the change is 0.001 (new - before), against the
      // state after it.
      {"new values half the state away", {2, 2}, {3, 3}, 1},
      {"new values twice the state away", {2, 2}, {6, 6}, 0},
      {"new values equal the state", {2, 2}, {2, 2}, 1},
  };
  for (const Case& c : cases)
    for (double unit : {1.0, 1e-6}) {
      std::vector<double> before = c.before, fresh = c.fresh;
      for (double& x : before) x *= unit;
      for (double& x : fresh) x *= unit;
      std::int32_t flag = -1;
      KONVTO(before.data(), fresh.data(), flag, 1, ID, 0, 2, 1e-3, 7, 6, 0.999, 6.0 * unit);
      EXPECT_EQ(flag, c.flag) << c.what << ", unit " << unit;
    }
}

TEST(Convergence, ScalesOfTheFloors) {
  // Node 1 prescribed u = 2 (no equation), node 2 free; density 3,
  // viscosity 0.5, mesh 4 long.
  std::vector<double> g(24, 0.0);
  g[1] = 2.0;       // current u of node 1
  g[12 + 7] = 0.1;  // current p of node 2
  const double cord[6] = {0, 0, 0, 4, 1, 0};
  ConvergenceScales sc;
  sc.start_step(g.data(), cord, 2, 3.0, 0.5);
  EXPECT_EQ(sc.of(1), 2.0);
  EXPECT_EQ(sc.of(3), 2.0);             // one velocity scale for all components
  EXPECT_EQ(sc.of(4), 3.0 * 2.0 * 2.0);  // rho U^2 above the pressures and mu U / L
  EXPECT_EQ(sc.of(5), 0.0);
  // A first solve with a larger v widens the velocity scale.
  const std::int32_t id[12] = {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};
  const double x[1] = {-5.0};
  sc.add_solution(x, id, 2);
  EXPECT_EQ(sc.of(1), 5.0);
  EXPECT_EQ(sc.of(4), 75.0);
  // Creeping flow: the viscous pressure scale mu U / L leads.
  sc.start_step(g.data(), cord, 2, 0.0, 100.0);
  EXPECT_EQ(sc.of(4), 100.0 * 2.0 / 4.0);
  // The rounding of a penalty solve, machine epsilon times PENALT / mu, on
  // the velocities and the temperature; the mixed form and the pressure
  // keep the fixed ratio, as does a penalty too soft to reach it.
  EXPECT_EQ(sc.floor_ratio(1), FLOOR_RATIO);
  sc.set_penalty(1e7, 0.02);
  for (const int k : {1, 2, 3, 5}) EXPECT_DOUBLE_EQ(sc.floor_ratio(k), DBL_EPSILON * 5e8) << k;
  EXPECT_EQ(sc.floor_ratio(4), FLOOR_RATIO);
  sc.set_penalty(1e3, 1.0);
  EXPECT_EQ(sc.floor_ratio(1), FLOOR_RATIO);
  sc.set_penalty(0.5, 1e-9);
  EXPECT_EQ(sc.floor_ratio(1), FLOOR_RATIO);
}

TEST(Convergence, VelocityScaleOfTheDrivingPressure) {
  // A fluid at rest, mesh 4 long; P is the larger of the pressure's range
  // and rho |g| L, and the velocity it drives the smaller of sqrt(P / rho)
  // and P L / mu.
  const double cord[6] = {0, 0, 0, 4, 1, 0};
  std::vector<double> rest(24, 0.0);
  rest[7] = 7.0;        // current p of node 1
  rest[12 + 7] = -2.0;  // current p of node 2: range 9
  struct Case {
    const char* what;
    double rho, mu, g, U;
  } const cases[] = {
      {"the inertial scale of the pressure's range", 1.0, 1.0, 0.0, 3.0},
      {"the viscous scale of a creeping fluid", 1.0, 1.0e3, 0.0, 9.0 * 4.0 / 1.0e3},
      {"no density: the viscous scale", 0.0, 2.0, 0.0, 9.0 * 4.0 / 2.0},
      {"the body force above the range", 1.0, 1.0, 4.0, 4.0},
  };
  for (const Case& c : cases) {
    ConvergenceScales sc;
    sc.start_step(rest.data(), cord, 2, c.rho, c.mu, c.g);
    EXPECT_DOUBLE_EQ(sc.of(1), c.U) << c.what;
    EXPECT_DOUBLE_EQ(sc.of(3), c.U) << c.what;
  }
  // A flow of its own above that scale keeps its own.
  std::vector<double> flow = rest;
  flow[1] = 10.0;
  ConvergenceScales sc;
  sc.start_step(flow.data(), cord, 2, 1.0, 1.0, 0.0);
  EXPECT_EQ(sc.of(1), 10.0);
  // The pressure of a later state widens the range: a box that was at zero
  // at the start of the step.
  ConvergenceScales later;
  std::vector<double> zero(24, 0.0);
  later.start_step(zero.data(), cord, 2, 1.0, 1.0, 0.0);
  EXPECT_EQ(later.of(1), 0.0);
  later.add_state(rest.data(), 2);
  EXPECT_DOUBLE_EQ(later.of(1), 3.0);
}

TEST(Convergence, UpdatesAndTheRelaxationWeight) {
  std::vector<double> g(24, 2.0);
  const double x[2] = {1.0, 0.0};
  // Degree of freedom 6 is never updated.
  const std::int32_t id6[12] = {1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0};
  ADDINC(g.data(), x, id6, 2);
  EXPECT_EQ(g[1], 3.0);
  EXPECT_EQ(g[11], 2.0);
  // The card's weight is in force inside (0, 1); blank or outside gives 0.999.
  struct Case {
    double card, in_force, value;
  } const cases[] = {{0.0, 0.999, 1.998}, {0.5, 0.5, 1.0}, {1.0, 0.999, 1.998}};
  for (const Case& c : cases) {
    std::vector<double> h(24, 2.0);
    SEGPAR.RELAXW = c.card;
    SEGPAR.CMIX1 = 0.3;
    RELUPD(h.data(), x, ID, 2, 0);
    EXPECT_EQ(SEGPAR.RELAXW, c.in_force);
    EXPECT_DOUBLE_EQ(h[12 + 1], c.value);  // node 2: new value 0
    EXPECT_EQ(SEGPAR.CMIX1, 0.0);
  }
  SEGPAR = SEGPAR_t{};
}

}  // namespace
}  // namespace golt
