// The older plane loops in the pure penalty form, driven as a caller drives
// them (a whole deck, the loop in the table entry of ELEM2D or ELAL2D): the
// pressure enters through the penalty term alone, so every step of a run
// gives what ELEM2D and ELAL2D give, the pressure recovered after a step
// taking no part in the next one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "elements/plane/elal2d.hpp"
#include "legacy/plane/el2do.hpp"
#include "legacy/plane/elal2o.hpp"
#include "older_loop_fixture.hpp"

namespace golt {
namespace {

using test::PlaneDeck;
using test::poiseuille;

double rec(const std::vector<double>& g, int n, int k) { return g[6 * (n - 1) + (k - 1)]; }

// The channel [0,2] x [0,1] in the penalty form (IPENAL = 1): parabolic
// inflow u = 4y(1 - y), no-slip walls, free outlet, mu = 1, so that the
// exact state is the parabola with p = 8(2 - x); or the pipe.
PlaneDeck penalty_channel(int nodes, double penalt, bool transient, int steps, bool moving_mesh, bool axi) {
  PlaneDeck d = axi ? test::axisymmetric_pipe(nodes) : test::channel(nodes, 4, 2);
  if (!axi) d.visc = 1.0;
  d.ipenal = 1;
  d.penalt = penalt;
  d.epstr = 1e-10;
  d.nstac = transient ? 0 : 1;
  d.periods = {{steps, 0.1}};
  d.iale = moving_mesh ? 2 : 0;
  return d;
}

// Each case runs the deck (the channel, or the axisymmetric pipe) with the
// older loop in the slot and with the slot's own loop. The older loops had
// subtracted G p with the pressure slot of the node records, which after a
// step holds the pressure recovered from the penalty term: the pressure was
// counted twice and the runs drifted
// (EL2DO1, 4-node, steady: p = 11.99967, -6.999, 22.94, ... -539 at step 10
// at x = 0.5, y = 0.5; transient: u = 32057 at step 40) or alternated from
// step to step (ELAL2O: 2.12 / 10.12 at steps 40 / 41).
TEST(OlderPlaneLoopsPenaltyForm, EveryStepGivesWhatTheSlotsOwnLoopGives) {
  struct Case {
    const char* name;
    ElementLoopFn loop;
    ElementLoop slot;
    int nodes;
    double penalt;
    bool transient;
    int steps;
    bool axi = false;
  };
  const Case cases[] = {
      {"EL2DO1 4-node steady", &EL2DO1, ElementLoop::ELEM2D, 4, 1e6, false, 10},
      {"EL2DO1 9-node steady", &EL2DO1, ElementLoop::ELEM2D, 9, 1e6, false, 10},
      {"EL2DO1 4-node transient", &EL2DO1, ElementLoop::ELEM2D, 4, 1e6, true, 41},
      {"EL2DO1 9-node transient", &EL2DO1, ElementLoop::ELEM2D, 9, 1e6, true, 41},
      {"EL2DO2 4-node steady", &EL2DO2, ElementLoop::ELEM2D, 4, 1e6, false, 10},
      {"EL2DO2 9-node steady", &EL2DO2, ElementLoop::ELEM2D, 9, 1e6, false, 10},
      {"ELAL2O 4-node steady", &ELAL2O, ElementLoop::ELAL2D, 4, 1e6, false, 10},
      {"ELAL2O 4-node transient", &ELAL2O, ElementLoop::ELAL2D, 4, 1e6, true, 41},
      {"ELAL2O 9-node transient", &ELAL2O, ElementLoop::ELAL2D, 9, 1e6, true, 41},
      {"ELAL2O 4-node transient, PENALT 1e3", &ELAL2O, ElementLoop::ELAL2D, 4, 1e3, true, 41},
      {"EL2DO1 4-node steady, axisymmetric pipe", &EL2DO1, ElementLoop::ELEM2D, 4, 1e6, false, 10, true},
      {"EL2DO1 9-node steady, axisymmetric pipe", &EL2DO1, ElementLoop::ELEM2D, 9, 1e6, false, 10, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PlaneDeck d =
        penalty_channel(c.nodes, c.penalt, c.transient, c.steps, c.slot == ElementLoop::ELAL2D, c.axi);
    const std::vector<double> old = test::run_deck_with_loop(d, c.loop, c.slot);
    const std::vector<double> ref = test::run_deck_with_loop(d, nullptr, c.slot);
    double du = 0.0, dp = 0.0, top = 0.0;
    for (int j = 0; j < d.my(); ++j)
      for (int i = 0; i < d.mx(); ++i) {
        const int n = d.node(i, j);
        for (int k : {1, 2}) du = std::max(du, std::fabs(rec(old, n, k) - rec(ref, n, k)));
        dp = std::max(dp, std::fabs(rec(old, n, 4) - rec(ref, n, 4)));
        top = std::max(top, rec(ref, n, c.axi ? 2 : 1));
      }
    EXPECT_NEAR(top, c.axi ? 2.0 : 1.0, 1e-3);  // the reference is the parabola
    EXPECT_LT(du, 1e-6);
    EXPECT_LT(dp, 1e-4);
    // The pressure recovered at x = 0.5, y = 0.5 of the 4-node mesh:
    // 8 (2 - x) = 12 but for the penalty's share, 1e-6.
    if (c.nodes == 4 && c.penalt == 1e6 && !c.axi) {
      EXPECT_NEAR(rec(old, d.node(1, 1), 4), 12.0, 1e-3);
    }
  }
}

}  // namespace
}  // namespace golt
