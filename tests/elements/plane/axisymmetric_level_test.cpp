// The pressure level of a closed axisymmetric flow, whole decks through the
// program: a closed cylinder (the unit square, x the radius, axis x = 0
// with u fixed and v free) gives one flow wherever the level is fixed, on
// the axis too, in each loop that solves the mixed form's continuity rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "support/plane_deck.hpp"
#include "support/test_support.hpp"

namespace golt {
namespace {

using test::PlaneDeck;

struct Level {
  const char* where;
  double x, y;
};
constexpr Level LEVELS[] = {{"outer wall corner", 1.0, 0.0},
                            {"axis corner", 0.0, 0.0},
                            {"axis, mid-height", 0.0, 0.5},
                            {"outer lid corner", 1.0, 1.0}};

// The closed cylinder of 4 x 4 nine-node elements: walls no-slip, the axis
// u = 0, the level p = 0 at `l`; `lid` the lid's sliding speed, `gy` the
// body force.
PlaneDeck closed_cylinder(const Level& l, double lid, double gy) {
  PlaneDeck d = test::lid_driven_cavity(9, 4, lid, 1.0);
  d.indax = 1;
  d.gy = gy;
  d.fixed = [l](double x, double y, int k) {
    if (k == 1) return x == 0.0 || x == 1.0 || y == 0.0 || y == 1.0;
    if (k == 2) return x == 1.0 || y == 0.0 || y == 1.0;
    return k == 4 && x == l.x && y == l.y;
  };
  return d;
}

struct Solved {
  int status = -1;
  std::vector<double> u, v, p;  // by node; p at the corners (0 elsewhere)
};

Solved solve(const PlaneDeck& d) {
  test::TempDir dir;
  { std::ofstream("golt.dat") << d.text(); }
  Solved r;
  r.status = test::run_deck_in_process("golt.dat");
  for (int n = 1; n <= d.np(); ++n) {
    r.u.push_back(test::node_value(n, 1));
    r.v.push_back(test::node_value(n, 2));
    r.p.push_back(test::node_value(n, 4));
  }
  return r;
}

double largest_difference(const std::vector<double>& a, const std::vector<double>& b) {
  double m = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i) m = std::max(m, std::fabs(a[i] - b[i]));
  return m;
}

struct Loop {
  const char* name;
  int metod, iale;
};

// Stokes flow under the lid: the coupled loop and the moving-mesh loop on a
// mesh at rest. The continuity rows of a closed flow must form one
// redundant set: with the level fixed on the axis the flow had been 0.08
// off (lid speed 1) next to the fixed node, on every mesh, and the Newton
// iterations stalled.
TEST(AxisymmetricPressureLevel, ClosedCylinderGivesOneFlowWhereverTheLevelIs) {
  for (const Loop loop : {Loop{"METOD 1", 1, 0}, Loop{"METOD 1, IALE 2", 1, 2}}) {
    std::vector<Solved> runs;
    for (const Level& l : LEVELS) {
      PlaneDeck d = closed_cylinder(l, 1.0, 0.0);
      d.metod = loop.metod;
      d.iale = loop.iale;
      runs.push_back(solve(d));
      EXPECT_EQ(runs.back().status, 0) << loop.name << ", level at the " << l.where;
    }
    for (std::size_t i = 1; i < runs.size(); ++i) {
      EXPECT_LT(largest_difference(runs[i].u, runs[0].u), 1e-7) << loop.name << ", level at the " << LEVELS[i].where;
      EXPECT_LT(largest_difference(runs[i].v, runs[0].v), 1e-7) << loop.name << ", level at the " << LEVELS[i].where;
    }
  }
}

// Fluid at rest under gravity GY = -1 (density 1): u = v = 0 and
// p = -(y - y0) exactly, y0 the height of the level, for each loop and
// wherever the level is (with the level on the axis corner the coupled
// loop had stalled, status 1).
TEST(AxisymmetricPressureLevel, HydrostaticCylinderIsExactWhereverTheLevelIs) {
  for (const Loop loop : {Loop{"METOD 1", 1, 0}, Loop{"METOD 1, IALE 2", 1, 2}}) {
    for (const Level& l : LEVELS) {
      PlaneDeck d = closed_cylinder(l, 0.0, -1.0);
      d.metod = loop.metod;
      d.iale = loop.iale;
      const Solved r = solve(d);
      EXPECT_EQ(r.status, 0) << loop.name << ", level at the " << l.where;
      for (int j = 0; j < d.my(); j += 2)
        for (int i = 0; i < d.mx(); i += 2) {
          const int n = d.node(i, j) - 1;
          EXPECT_NEAR(r.p[n], -(d.y(j) - l.y), 1e-6) << loop.name << ", level at the " << l.where << ", node " << n + 1;
        }
      for (int n = 0; n < d.np(); ++n) {
        EXPECT_NEAR(r.u[n], 0.0, 1e-8) << loop.name << ", level at the " << l.where << ", node " << n + 1;
        EXPECT_NEAR(r.v[n], 0.0, 1e-8) << loop.name << ", level at the " << l.where << ", node " << n + 1;
      }
    }
  }
}

}  // namespace
}  // namespace golt
