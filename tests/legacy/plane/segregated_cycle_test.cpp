// The segregated plane cycle under ITROLD (METOD = 4, 4-node elements, one
// pressure per element) on whole decks: Couette flow is a fixed point and is
// reached from rest; Poiseuille flow and a low-Reynolds cavity approach the
// coupled 4-node penalty answers of ELEM2D on the same meshes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/control_blocks.hpp"
#include "base/work_array.hpp"
#include "itrold_fixture.hpp"

namespace golt {
namespace {

using test::DeckRun;
using test::OldDriverCaller;
using test::run_deck_with;

// Channel [0,W] x [0,1] of 4-node elements, free outlet x = W; `inflow`
// the u of the inlet, the moving wall y = 1 (Couette) or no-slip walls.
test::PlaneDeck cycle_deck(bool couette, int nx, int ny, int steps) {
  test::PlaneDeck d;
  d.title = couette ? "COUETTE CYCLE" : "POISEUILLE CYCLE";
  d.nodes = 4;
  d.nx = nx;
  d.ny = ny;
  d.W = 2.0;
  d.visc = 0.5;
  d.metod = 4;
  d.ipenal = 1;
  d.penalt = 1.0;
  d.nprint = steps;
  d.periods = {{steps, 1.0e3}};
  d.fixed = [](double x, double y, int k) {
    return (k == 1 || k == 2) && (x == 0.0 || y == 0.0 || y == 1.0);
  };
  d.value = [couette](double x, double y, int k) {
    if (k != 1) return 0.0;
    if (couette) return y;
    return x == 0.0 ? 4.0 * y * (1.0 - y) : 0.0;
  };
  return d;
}

double max_error(const test::PlaneDeck& d, int k, double (*exact)(double, double)) {
  double e = 0.0;
  for (int j = 0; j < d.my(); ++j)
    for (int i = 0; i < d.mx(); ++i)
      e = std::max(e, std::fabs(test::node_value(d.node(i, j), k) - exact(d.x(i), d.y(j))));
  return e;
}

double couette(double, double y) { return y; }
double zero(double, double) { return 0.0; }

std::vector<std::int32_t> equation_table(int np) {
  const std::int32_t* ID = ints(icontr_at(ints(LHEAD_WORD)[2]).LID);
  return std::vector<std::int32_t>(ID, ID + 6 * np);
}

class SegregatedCycle : public ::testing::Test {
 protected:
  void TearDown() override { OldDriverCaller::current().before_step = nullptr; }
};

TEST_F(SegregatedCycle, CouetteIsAFixedPointAndIsReachedFromRest) {
  // From the exact state (u = y, v = 0, p = 0): three cycles keep it.
  test::PlaneDeck d = cycle_deck(true, 8, 4, 3);
  std::vector<std::int32_t> id_at_start;
  OldDriverCaller::current().before_step = [&](StepContext& s) {
    if (s.ic->KKORAK != 1) return;
    id_at_start.assign(s.ID, s.ID + 6 * static_cast<std::int64_t>(s.ic->NPT));
    for (std::int64_t n = 1; n <= s.ic->NPT; ++n) s.GNODE[1 + 12 * (n - 1)] = s.CCORD[3 * (n - 1) + 1];
  };
  DeckRun r = run_deck_with(d.text(), true);
  ASSERT_EQ(r.status, 0) << test::tail(r.console, 3000);
  EXPECT_EQ(OldDriverCaller::current().calls, 3);
  EXPECT_LT(max_error(d, 1, couette), 1e-14);
  EXPECT_LT(max_error(d, 2, zero), 1e-14);
  for (std::size_t e = 0; e < OldDriverCaller::current().IEQPRS.size(); ++e) {
    EXPECT_LT(std::fabs(OldDriverCaller::current().PRITIS[2 * e + 1]), 1e-13) << e;
    EXPECT_EQ(OldDriverCaller::current().IEQPRS[e], static_cast<std::int32_t>(e + 1));
  }
  // The equation table is the caller's, unchanged by the passes.
  EXPECT_EQ(equation_table(d.np()), id_at_start);
  // The passes list their work on the listing.
  for (const char* line : {"RESE=", "PRITIS 1,2= ", "GNODE = ", "I, GNODE(2,1,I)= ", "MAXA(NE1) ="})
    EXPECT_NE(r.listing.find(line), std::string::npos) << line;

  // From rest: the cycle reaches Couette flow.
  OldDriverCaller::current().before_step = nullptr;
  d = cycle_deck(true, 8, 4, 200);
  r = run_deck_with(d.text(), true);
  ASSERT_EQ(r.status, 0);
  EXPECT_LT(max_error(d, 1, couette), 1e-12);
  EXPECT_LT(max_error(d, 2, zero), 1e-12);
}

// The coupled answer on the same mesh: ELEM2D's 4-node penalty form, with
// one-point penalty integration the same element pair as the cycle's, up to
// the penalty's own error (about 1e-5 here).
struct Coupled {
  std::vector<double> u, v, p;
};
Coupled coupled_penalty_answer(test::PlaneDeck d) {
  d.metod = 1;
  d.penalt = 1.0e6;
  d.epstr = 1.0e-6;
  d.periods = {{1, 1.0}};
  const DeckRun r = run_deck_with(d.text(), false);
  EXPECT_EQ(r.status, 0);
  Coupled c;
  for (int n = 1; n <= d.np(); ++n) {
    c.u.push_back(test::node_value(n, 1));
    c.v.push_back(test::node_value(n, 2));
  }
  c.p = test::iterdr_pressures();
  return c;
}

double max_velocity_difference(const test::PlaneDeck& d, const Coupled& c) {
  double e = 0.0;
  for (int n = 1; n <= d.np(); ++n)
    e = std::max({e, std::fabs(test::node_value(n, 1) - c.u[n - 1]),
                  std::fabs(test::node_value(n, 2) - c.v[n - 1])});
  return e;
}

TEST_F(SegregatedCycle, PoiseuilleApproachesTheCoupledAnswer) {
  // Driven by the pressure (p = 8 mu (W - x)), or by a body force
  // rho gx = 8 mu along the channel (p = 0).
  for (bool body_force : {false, true}) {
    SCOPED_TRACE(body_force ? "body force" : "pressure drop");
    test::PlaneDeck d = cycle_deck(false, 8, 4, 200);
    if (body_force) {
      d.dens = 2.0;
      d.gx = 8.0 * d.visc / d.dens;
    }
    const Coupled c = coupled_penalty_answer(d);
    const DeckRun r = run_deck_with(d.text(), true);
    ASSERT_EQ(r.status, 0);
    EXPECT_LT(max_velocity_difference(d, c), 3e-5);
    EXPECT_LT(max_error(d, 1, [](double, double y) { return 4.0 * y * (1.0 - y); }), 2e-3);
    // The element pressures are the pressure at the element centres, as
    // the coupled form recovers it, and they are the step's element
    // pressures.
    const OldDriverCaller& caller = OldDriverCaller::current();
    for (int e = 0; e < d.nx * d.ny; ++e) {
      const double xc = d.W * ((e % d.nx) + 0.5) / d.nx;
      const double p = caller.PRITIS[2 * e + 1];
      EXPECT_NEAR(p, body_force ? 0.0 : 8.0 * d.visc * (d.W - xc), 1e-6) << e;
      EXPECT_NEAR(p, c.p[e], 1e-4) << e;
      EXPECT_EQ(caller.PRIT[e], p);
    }
  }
}

TEST_F(SegregatedCycle, LowReynoldsCavityApproachesTheCoupledAnswer) {
  // The lid y = 1 slides at 1 including its corners (with the corners at
  // rest no field of 4-node elements with one pressure each is divergence
  // free), Re = 2.
  test::PlaneDeck d = cycle_deck(false, 8, 8, 200);
  d.W = 1.0;
  d.fixed = [](double x, double y, int k) {
    return (k == 1 || k == 2) && (x == 0.0 || x == 1.0 || y == 0.0 || y == 1.0);
  };
  d.value = [](double, double y, int k) { return k == 1 && y == 1.0 ? 1.0 : 0.0; };
  const Coupled c = coupled_penalty_answer(d);
  const DeckRun r = run_deck_with(d.text(), true);
  ASSERT_EQ(r.status, 0);
  EXPECT_LT(max_velocity_difference(d, c), 3e-6);
  // An enclosed flow leaves the pressure's level and its checkerboard
  // undetermined; apart from them the pressures agree.
  const std::vector<double>& P = OldDriverCaller::current().PRITIS;
  const int net = d.nx * d.ny;
  auto sign = [&](int e) { return ((e % d.nx) + (e / d.nx)) % 2 ? -1.0 : 1.0; };
  double level[2] = {}, board[2] = {};
  for (int e = 0; e < net; ++e) {
    level[0] += c.p[e] / net;
    level[1] += P[2 * e + 1] / net;
    board[0] += sign(e) * c.p[e] / net;
    board[1] += sign(e) * P[2 * e + 1] / net;
  }
  for (int e = 0; e < net; ++e)
    EXPECT_NEAR(P[2 * e + 1] - level[1] - board[1] * sign(e), c.p[e] - level[0] - board[0] * sign(e), 1e-4)
        << e;
}


// The cycle's Poiseuille deck at DT = 0 stops naming the step, not with a
// singular matrix blamed on nothing in the deck.
TEST_F(SegregatedCycle, ZeroTimeStepStopsNamingDT) {
  test::PlaneDeck d = cycle_deck(false, 4, 2, 2);
  d.periods = {{2, 0.0}};
  const DeckRun r = run_deck_with(d.text(), true);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.console.find("ITR2DO: TIME STEP DT = 0"), std::string::npos) << r.console;
  EXPECT_EQ(r.console.find("SINGULAR"), std::string::npos) << r.console;
}

}  // namespace
}  // namespace golt
