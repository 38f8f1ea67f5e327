// The segregated plane loop: single passes on a channel against the exact
// Poiseuille solution (every assembly route), the z pass that forms
// nothing, and whole METOD = 4 decks through the program. With every
// pressure prescribed at its exact value the relaxed passes approach
// Poiseuille flow and stop once a coupled iteration confirms it; from rest,
// with free pressures, they reach the channel and a squeeze flow, whose
// prescribed velocities drive the pressure pass's continuity correction,
// and the runs they do not bring to the coupled state say so.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "driver/element_loop_dispatch.hpp"
#include "driver/equation_numbering.hpp"
#include "elements/plane/elem2d.hpp"
#include "elements/plane/segr2d.hpp"
#include "plane_fixture.hpp"
#include "support/plane_deck.hpp"
#include "support/test_support.hpp"

namespace golt {
namespace {

using test::PlaneProblem;
using test::Route;

// Channel [0,L] x [0,1], viscosity MU: u = 4 y (1 - y), p = 8 MU (L - x).
constexpr double L = 2.0, MU = 0.5;
double u_exact(double y) { return 4.0 * y * (1.0 - y); }
double p_exact(double x) { return 8.0 * MU * (L - x); }

// Two 9-node elements; u fixed on the inlet and the walls at the exact
// values, v on the inlet and the walls at 0, the pressure on the outlet.
PlaneProblem channel() {
  PlaneProblem p(9, 2, 1, 0.0, L, 0.0, 1.0, 0.0, false);
  p.material(1, 0.0, MU);  // Stokes: the passes are linear
  p.fix_where([](double x, double y) { return x == 0.0 || y == 0.0 || y == 1.0; }, 1,
              [](double, double y) { return u_exact(y); });
  p.fix_where([](double x, double y) { return x == 0.0 || y == 0.0 || y == 1.0; }, 2,
              [](double, double) { return 0.0; });
  p.fix_where([](double x, double) { return x == L; }, 4, [](double, double) { return 0.0; });
  return p;
}

// Numbers the unknowns of pass `code` and rebuilds the profile of the route.
void number_for_pass(PlaneProblem& p, int code) {
  p.s.IDKOD = p.code.data();
  number_pass(p.ID.data(), p.code.data(), p.NP, code, p.NEQ);
  if (p.route == Route::Unsymmetric)
    MAXATE(p.MAXA.data(), p.MHT.data(), p.ID.data(), p.NEL.data(), p.NET, p.N, p.NEQ, p.NWK, 6,
           p.N + 1, 6);
  else if (p.route == Route::Symmetric)
    MAXATS(p.MAXA.data(), p.MHT.data(), p.ID.data(), p.NEL.data(), p.NET, p.N, p.NEQ, p.NWK, 6);
  else
    p.NWK = 1;
  p.it.NEQ = p.NEQ;
  p.it.NWK = p.NWK;
  p.it.IPCODE = code;
  std::fill(p.AU.begin(), p.AU.end(), 0.0);
  std::fill(p.AL.begin(), p.AL.end(), 0.0);
  std::fill(p.R.begin(), p.R.end(), 0.0);
}

// Largest |solution - exact| over the numbered degree of freedom k.
double pass_error(PlaneProblem& p, int k, double (*exact)(double x, double y)) {
  double err = 0.0;
  for (int n = 1; n <= p.NP; ++n) {
    const std::int32_t e = p.ID[6 * (n - 1) + (k - 1)];
    if (e != 0) err = std::max(err, std::fabs(p.R[e - 1] - exact(p.x(n), p.y(n))));
  }
  return err;
}

class Segr2dPass : public ::testing::TestWithParam<Route> {};

TEST_P(Segr2dPass, XPassUnderTheExactPressureGivesPoiseuille) {
  PlaneProblem p = channel();
  for (int n = 1; n <= p.NP; ++n)
    if (p.code[6 * (n - 1) + 3] == 0) p.cur(n, 4) = p_exact(p.x(n));
  p.setup(GetParam());
  number_for_pass(p, 1);
  ASSERT_GT(p.NEQ, 0);
  SEGR2D(p.s, p.it);
  p.solve(false);
  // Exact up to the single-precision Gauss constants.
  EXPECT_LT(pass_error(p, 1, [](double, double y) { return u_exact(y); }), 1e-6);
  EXPECT_EQ(p.it.element_counter, p.NET + 1);
}

// The pressure pass corrects the continuity residual of all velocities,
// the prescribed ones included: the Poiseuille state, divergence-free,
// keeps its pressure; u = C x (the prescribed values too), div u = C
// everywhere, lowers every free pressure by MU C when none is prescribed.
TEST_P(Segr2dPass, PressurePassCorrectsTheContinuityResidual) {
  {
    PlaneProblem p = channel();
    for (int n = 1; n <= p.NP; ++n) {
      p.cur(n, 1) = u_exact(p.y(n));
      if (p.code[6 * (n - 1) + 3] == 0) p.cur(n, 4) = p_exact(p.x(n));
    }
    p.setup(GetParam());
    number_for_pass(p, 0);
    ASSERT_EQ(p.NEQ, 4);  // corners at x = 0 and x = 1
    SEGR2D(p.s, p.it);
    p.solve(false);
    EXPECT_LT(pass_error(p, 4, [](double x, double) { return p_exact(x); }), 1e-6);
  }
  {
    constexpr double C = 0.3, P0 = 2.0;
    PlaneProblem p = channel();
    for (int n = 1; n <= p.NP; ++n) {
      p.cur(n, 1) = C * p.x(n);
      if (p.x(n) == L && p.code[6 * (n - 1) + 3] == 1 && (p.y(n) == 0.0 || p.y(n) == 1.0))
        p.code[6 * (n - 1) + 3] = 0;  // the outlet corners: no pressure prescribed
      p.cur(n, 4) = P0;
    }
    p.setup(GetParam());
    number_for_pass(p, 0);
    ASSERT_EQ(p.NEQ, 6);
    SEGR2D(p.s, p.it);
    p.solve(false);
    EXPECT_LT(pass_error(p, 4, [](double, double) { return P0 - MU * C; }), 1e-6);
  }
}

INSTANTIATE_TEST_SUITE_P(Routes, Segr2dPass,
                         ::testing::Values(Route::Unsymmetric, Route::Symmetric, Route::Sparse));

TEST(Segr2dPass, ZPassFormsNothingAndTheYPassOnlyFreeV) {
  PlaneProblem p = channel();
  for (int n = 1; n <= p.NP; ++n) p.cur(n, 1) = u_exact(p.y(n));
  for (int n = 1; n <= p.NP; ++n)
    if (p.code[6 * (n - 1) + 3] == 0) p.cur(n, 4) = p_exact(p.x(n));
  p.setup(Route::Unsymmetric);
  // Everything numbered, pass code 3: nothing reaches the system.
  p.it.IPCODE = 3;
  SEGR2D(p.s, p.it);
  for (double a : p.AU) EXPECT_EQ(a, 0.0);
  for (int i = 0; i < p.NEQ; ++i) EXPECT_EQ(p.R[i], 0.0);
  // The y pass at the exact state keeps v = 0.
  number_for_pass(p, 2);
  ASSERT_GT(p.NEQ, 0);
  SEGR2D(p.s, p.it);
  p.solve(false);
  EXPECT_LT(pass_error(p, 2, [](double, double) { return 0.0; }), 1e-9);
}

// Whole decks: the same channel, pressure prescribed at every corner but
// the outlet's lower one, whose pressure (0 in the exact field) its pass
// keeps (the fixed pressures of the other nodes carry no value: none is
// used there). Every pressure fixed is refused at input, as in the coupled
// form.
test::PlaneDeck channel_deck(int steps, int nprint) {
  test::PlaneDeck d;
  d.title = "SEGREGATED POISEUILLE";
  d.nodes = 9;
  d.nx = 2;
  d.ny = 1;
  d.W = L;
  d.H = 1.0;
  d.visc = MU;
  d.dens = 0.0;
  d.metod = 4;
  d.nprint = nprint;
  d.periods = {{steps, 1.0}};
  d.fixed = [](double x, double y, int k) {
    if (k == 1) return x == 0.0 || y == 0.0 || y == 1.0;
    return k == 2 || (k == 4 && !(x == L && y == 0.0));
  };
  d.value = [](double x, double y, int k) {
    if (k == 1 && x == 0.0) return u_exact(y);
    const double cell = x / (L / 2);
    if (k == 4 && (y == 0.0 || y == 1.0) && std::fabs(cell - std::round(cell)) < 1e-9) return p_exact(x);
    return 0.0;
  };
  return d;
}

double max_interior_error(const test::PlaneDeck& d, double factor) {
  double err = 0.0;
  for (int j = 1; j + 1 < d.my(); ++j)
    for (int i = 1; i < d.mx(); ++i)
      err = std::max(err, std::fabs(test::node_value(d.node(i, j), 1) - factor * u_exact(d.y(j))));
  return err;
}

struct DeckRun {
  int status;
  std::string console;
};

DeckRun run_deck(const test::PlaneDeck& d) {
  test::TempDir dir;
  test::write_file(dir / "seg.dat", d.text());
  testing::internal::CaptureStdout();
  DeckRun r;
  r.status = test::run_deck_in_process("seg.dat");
  r.console = testing::internal::GetCapturedStdout();
  return r;
}

TEST(Segr2dDeck, WithoutASteadyStateTheRunSaysItDidNotConverge) {
  // No pressure equation: the pass test holds at every printed step (3, 6,
  // ...), the coupled check does not, and the passes go on to step 20.
  const test::PlaneDeck d = channel_deck(20, 3);
  const DeckRun r = run_deck(d);
  EXPECT_EQ(r.status, 1);
  // The x pass solves Poiseuille exactly and the node records keep 0.999 of
  // their value: after n steps u = (1 - 0.999^n) u_exact.
  EXPECT_LT(max_interior_error(d, 1.0 - std::pow(0.999, 20)), 1e-8);
  EXPECT_NE(r.console.find("NOT YET STEADY"), std::string::npos);
  EXPECT_NE(r.console.find("*** THE SEGREGATED PASSES DID NOT CONVERGE BY THE LAST STEP (STEP 20): "
                           "THE PASS TEST HOLDS, BUT ONE COUPLED ITERATION STILL CHANGES THE X VELOCITY"),
            std::string::npos);
}

TEST(Segr2dDeck, CardRelaxationReachesPoiseuilleAndStopsOnceChecked) {
  // RELAXW 0.5: u = (1 - 0.5^n) u_exact; the run stops at the first printed
  // step whose state passes one coupled iteration, long before step 200.
  // (The two loops integrate the pressure term apart, so their answers
  // differ at the level of the single-precision Gauss constants, 1e-7: the
  // check can confirm no finer tolerance than that.)
  test::PlaneDeck d = channel_deck(200, 1);
  d.relaxw = 0.5;
  d.epstr = 1e-6;
  const DeckRun r = run_deck(d);
  EXPECT_EQ(r.status, 0) << r.console.substr(r.console.size() - 3000);
  EXPECT_LT(max_interior_error(d, 1.0), 1e-5);  // a few EPSTR
  // One check per step until the state solves the coupled equations.
  int checks = 0;
  for (std::size_t p = r.console.find("CHECK OF THE SEGREGATED STATE"); p != std::string::npos;
       p = r.console.find("CHECK OF THE SEGREGATED STATE", p + 1))
    ++checks;
  EXPECT_GT(checks, 10);
  EXPECT_LT(checks, 40);
  EXPECT_EQ(r.console.find("NOT YET STEADY", r.console.rfind("CHECK OF")), std::string::npos);
}

// The same run with the coupled check's system made singular (its matrix
// emptied after assembly, so every pivot is skipped and the solve leaves
// the residual of the converged state, a change below EPSTR): a check that
// solves nothing confirms nothing, and the run ends unconverged.
void singular_coupled_loop(StepContext& s, IterationState& it) {
  ELEM2D(s, it);
  std::fill_n(s.AU, it.NWK, 0.0);
  if (s.AL != nullptr) std::fill_n(s.AL, it.NWK, 0.0);
}

TEST(Segr2dDeck, ASingularCheckConfirmsNothing) {
  test::PlaneDeck d = channel_deck(30, 1);
  d.relaxw = 0.5;
  d.epstr = 1e-6;
  const ElementLoopEntry saved = element_loop_entry(ElementLoop::ELEM2D);
  override_element_loop(ElementLoop::ELEM2D, {singular_coupled_loop, saved.sparse_route, saved.solves_itself});
  const DeckRun r = run_deck(d);
  override_element_loop(ElementLoop::ELEM2D, saved);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.console.find("*** THE SEGREGATED PASSES DID NOT CONVERGE BY THE LAST STEP (STEP 30): THE PASS "
                           "TEST HOLDS, BUT THE COUPLED SYSTEM OF THE CHECK IS SINGULAR"),
            std::string::npos)
      << test::tail(r.console);
}

// Lid-driven cavity at Re 100 and the channel of the examples (parabolic
// inflow, traction-free outlet), pressures free but for the cavity's level.
test::PlaneDeck free_channel_deck() {
  test::PlaneDeck d;
  d.nodes = 9;
  d.nx = 4;
  d.ny = 2;
  d.W = 4.0;
  d.visc = 0.5;
  d.dens = 0.0;
  d.fixed = [](double x, double y, int k) {
    if (k == 1) return x == 0.0 || y == 0.0 || y == 1.0;
    return k == 2 && (x == 0.0 || x == 4.0 || y == 0.0 || y == 1.0);
  };
  d.value = [](double x, double y, int k) { return k == 1 && x == 0.0 ? u_exact(y) : 0.0; };
  return d;
}

// A squeeze flow: the channel [0, 4] x [0, 1] whose top wall moves down
// normal to itself at v = -V (records, the mesh fixed), the bottom wall at
// rest, both ends open with their pressures free: the fluid leaves through
// the ends, v = -V/2 at mid-height, u of 6 V x y (1 - y) from the middle.
constexpr double SQUEEZE_V = 0.01;
test::PlaneDeck squeeze_deck() {
  test::PlaneDeck d;
  d.title = "SQUEEZE FLOW";
  d.nodes = 9;
  d.nx = 4;
  d.ny = 2;
  d.W = 4.0;
  d.fixed = [](double, double y, int k) { return (k == 1 || k == 2) && (y == 0.0 || y == 1.0); };
  d.value = [](double, double y, int k) { return k == 2 && y == 1.0 ? -SQUEEZE_V : 0.0; };
  return d;
}

// The penalty form's cause in the stop of the passes.
constexpr const char* PENALTY_STALL = "IN THE PENALTY FORM THE PLANE PASSES SOLVE ONE VELOCITY COMPONENT AT A TIME";

// With free pressures the passes come to the coupled solution of a flow
// driven by an inflow profile or by a wall moving normal to itself, whose
// prescribed velocities enter the continuity residual: the squeeze flow at
// step 290, the channel at step 1100 (RELAXW 0.01). (Before, the pressure
// pass balanced the momentum residual and imposed no continuity: the
// squeeze flow stayed at rest, v = 0 at mid-height, and both runs ended
// "THE PASS TEST FAILS".) The blank RELAXW, 0.999, moves too little a step
// to reach either in 100 steps, and the run says so. The cavity at Re 100
// is not reached: its passes grow without bound, and the run stops.
TEST(Segr2dDeck, FromRestTheChannelAndTheSqueezeFlowAreReached) {
  struct Case {
    const char* name;
    test::PlaneDeck deck;
  };
  std::vector<Case> cases = {{"squeeze flow", squeeze_deck()}, {"channel", free_channel_deck()}};
  // The squeeze flow on the sparse route, and a disc squeezed between two
  // plates (axisymmetric, x the radius: the radial continuity term).
  cases.push_back({"squeeze flow, sparse", squeeze_deck()});
  cases.back().deck.indspa = 1;
  cases.push_back({"disc squeeze", squeeze_deck()});
  cases.back().deck.indax = 1;
  cases.back().deck.W = 2.0;
  cases.back().deck.fixed = [](double x, double y, int k) {
    return ((k == 1 || k == 2) && (y == 0.0 || y == 1.0)) || (k == 1 && x == 0.0);
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::PlaneDeck& d = c.deck;
    const bool squeeze = c.name[0] != 'c';
    const DeckRun coupled = run_deck(d);
    ASSERT_EQ(coupled.status, 0);
    std::vector<double> ref, pressure;
    for (int n = 1; n <= d.np(); ++n) {
      ref.push_back(test::node_value(n, 1)), ref.push_back(test::node_value(n, 2));
      pressure.push_back(test::node_value(n, 4));
    }
    double scale = 0.0, p_scale = 0.0;
    for (double r : ref) scale = std::max(scale, std::fabs(r));
    for (double p : pressure) p_scale = std::max(p_scale, std::fabs(p));
    if (squeeze) { EXPECT_NEAR(test::node_value(d.node(d.mx() / 2, d.my() / 2), 2), -SQUEEZE_V / 2, 2e-4 * SQUEEZE_V); }
    d.metod = 4;
    d.epstr = 1e-6;
    d.nprint = 10;
    d.periods = {{100, 1.0}};
    const DeckRun blank = run_deck(d);
    EXPECT_EQ(blank.status, 1);
    // RELAXW blank keeps 0.999 of the old values: the passes' rate shows
    // early that they cannot end by step 100.
    EXPECT_NE(blank.console.find("*** THE SEGREGATED PASSES CANNOT END BY THE LAST STEP"), std::string::npos)
        << test::tail(blank.console);
    EXPECT_NE(blank.console.find("EACH UPDATE KEEPS RELAXW = 0.999 OF THE OLD VALUES"), std::string::npos);
    EXPECT_EQ(blank.console.find(PENALTY_STALL), std::string::npos);
    d.relaxw = 0.01;
    d.periods = {{2000, 1.0}};
    const DeckRun r = run_deck(d);
    EXPECT_EQ(r.status, 0) << test::tail(r.console);
    double diff = 0.0;
    for (int n = 1; n <= d.np(); ++n)
      for (int k = 1; k <= 2; ++k)
        diff = std::max(diff, std::fabs(test::node_value(n, k) - ref[2 * (n - 1) + (k - 1)]));
    EXPECT_LT(diff, 1e-5 * scale);
    // The pressure the passes solve is the coupled one.
    double p_diff = 0.0;
    for (int n = 1; n <= d.np(); ++n) p_diff = std::max(p_diff, std::fabs(test::node_value(n, 4) - pressure[n - 1]));
    EXPECT_LT(p_diff, 1e-5 * p_scale);
  }
}

// Solves D by the coupled method, then by the segregated passes (RELAXW
// 0.01, STEPS steps, checked every 5): the coupled u, v, p of each node
// (node order, three values a node), the passes' run left in the records.
std::vector<double> coupled_then_passes(test::PlaneDeck& d, int steps) {
  const DeckRun coupled = run_deck(d);
  EXPECT_EQ(coupled.status, 0) << test::tail(coupled.console);
  std::vector<double> ref;
  for (int n = 1; n <= d.np(); ++n)
    for (int k : {1, 2, 4}) ref.push_back(test::node_value(n, k));
  d.metod = 4;
  d.relaxw = 0.01;
  d.nprint = 5;
  d.periods = {{steps, 1.0}};
  const DeckRun r = run_deck(d);
  EXPECT_EQ(r.status, 0) << test::tail(r.console);
  return ref;
}

// A closed flow: the lid-driven cavity at Re 10 on 8 x 8 9-node elements,
// the pressure held at one corner. The passes reach the coupled state (the
// run ends within 200 steps, RELAXW 0.01). The pressure pass had left out the node
// that fixes the level: the free pressures then kept an offset that each
// round corrected only through that node's neighbours, the coupled check
// failed at every printed step ("... CHANGES THE X VELOCITY, Y VELOCITY,
// PRESSURE BY MORE THAN EPSTR") and the run ended with status 1.
TEST(Segr2dDeck, AClosedCavityReachesTheCoupledState) {
  test::PlaneDeck d;
  d.title = "SEGREGATED CAVITY";
  d.nodes = 9;
  d.nx = d.ny = 8;
  d.visc = 0.1;
  d.epstr = 1e-5;
  d.fixed = [](double x, double y, int k) {
    if (k == 1 || k == 2) return x == 0.0 || x == 1.0 || y == 0.0 || y == 1.0;
    return k == 4 && x == 0.0 && y == 0.0;
  };
  d.value = [](double x, double y, int k) { return (k == 1 && y == 1.0 && x > 0.0 && x < 1.0) ? 1.0 : 0.0; };
  const std::vector<double> ref = coupled_then_passes(d, 200);
  if (::testing::Test::HasFailure()) return;
  double du = 0.0, dp = 0.0, p_range = 0.0;
  for (int n = 1; n <= d.np(); ++n) {
    du = std::max({du, std::fabs(test::node_value(n, 1) - ref[3 * (n - 1)]),
                   std::fabs(test::node_value(n, 2) - ref[3 * (n - 1) + 1])});
    dp = std::max(dp, std::fabs(test::node_value(n, 4) - ref[3 * (n - 1) + 2]));
    p_range = std::max(p_range, std::fabs(ref[3 * (n - 1) + 2]));
  }
  EXPECT_GT(p_range, 1.0);
  EXPECT_LT(du, 1e-4);            // the lid speed 1
  EXPECT_LT(dp, 1e-4 * p_range);  // no offset of the free pressures
}

// Closed flows with the pressure held at more than one node: a box at rest
// under gravity (rho 2, GY -1.5, mu 0.5, 4 x 4 9-node elements), held at
// its two top corners at the hydrostatic 0, and the cavity at Re 10 held at
// both bottom corners at 0 (the coupled solution then carries a flux
// between them). The passes end at the coupled state of METOD 1. (They had
// left the held nodes out of the pressure pass, whose correction of the
// uniform part of the free pressures went only through the held nodes'
// neighbours: both runs ended with status 1 after their 400 steps.)
TEST(Segr2dDeck, AClosedFlowWithSeveralHeldPressuresReachesTheCoupledState) {
  for (const bool cavity : {false, true}) {
    SCOPED_TRACE(cavity ? "cavity" : "box under gravity");
    test::PlaneDeck d = cavity ? test::lid_driven_cavity(9, 8, 1.0, 0.1) : test::lid_driven_cavity(9, 4, 0.0, 0.5);
    d.epstr = 1e-6;
    if (!cavity) d.dens = 2.0, d.gy = -1.5;
    const double held_y = cavity ? 0.0 : 1.0;
    d.fixed = [held_y](double x, double y, int k) {
      if (k == 1 || k == 2) return x == 0.0 || x == 1.0 || y == 0.0 || y == 1.0;
      return k == 4 && y == held_y && (x == 0.0 || x == 1.0);
    };
    const std::vector<double> ref = coupled_then_passes(d, 400);
    if (::testing::Test::HasFailure()) return;
    double du = 0.0, dp = 0.0, dp_exact = 0.0, p_range = 0.0;
    for (int j = 0; j < d.my(); ++j)
      for (int i = 0; i < d.mx(); ++i) {
        const int n = d.node(i, j);
        du = std::max({du, std::fabs(test::node_value(n, 1) - ref[3 * (n - 1)]),
                       std::fabs(test::node_value(n, 2) - ref[3 * (n - 1) + 1])});
        if (i % 2 != 0 || j % 2 != 0) continue;  // the corner nodes carry the pressure
        dp = std::max(dp, std::fabs(test::node_value(n, 4) - ref[3 * (n - 1) + 2]));
        dp_exact = std::max(dp_exact, std::fabs(ref[3 * (n - 1) + 2] - 3.0 * (1.0 - d.y(j))));
        p_range = std::max(p_range, std::fabs(ref[3 * (n - 1) + 2]));
      }
    if (!cavity) { EXPECT_LT(dp_exact, 1e-6 * 3.0); }  // the coupled solution is p = rho g (1 - y)
    EXPECT_GT(p_range, 1.0);
    EXPECT_LT(du, 1e-4);  // the lid speed 1; the speed the head 3 drives
    EXPECT_LT(dp, 1e-4 * p_range);
  }
}

// The penalty form has no pressure pass: its velocity passes, one
// component at a time, meet the penalty term that couples the components.
// On the squeeze flow PENALT 1E2 comes to the coupled state of its own
// penalty (and in too few steps ends unconverged, the penalty not named);
// 1E4 stalls (2.5e-2 / 4.2e-2 of the speed off after 2000 steps,
// 4 / 9 nodes) and the stop (at the last step, or earlier where the
// passes' rate shows they cannot end by it) names the cause and the ways
// out.
TEST(Segr2dDeck, InThePenaltyFormASqueezeStallsAtAStiffPenaltyAndTheStopSaysWhy) {
  for (int nodes : {9, 4})
    for (double penalt : {1e2, 1e4}) {
      SCOPED_TRACE(std::to_string(nodes) + " nodes, PENALT " + std::to_string(penalt));
      test::PlaneDeck d = squeeze_deck();
      d.nodes = nodes;
      if (nodes == 4) d.nx = 8, d.ny = 4;
      d.ipenal = 1;
      d.penalt = penalt;
      ASSERT_EQ(run_deck(d).status, 0);
      const double v = test::node_value(d.node(d.mx() / 2, d.my() / 2), 2);
      d.metod = 4;
      d.epstr = 1e-6;
      d.nprint = 10;
      d.relaxw = 0.01;
      d.periods = {{2000, 1.0}};
      const DeckRun r = run_deck(d);
      const bool stiff = penalt > 1e3;
      EXPECT_EQ(r.status, stiff ? 1 : 0) << test::tail(r.console);
      EXPECT_EQ(r.console.find(PENALTY_STALL) != std::string::npos, stiff) << test::tail(r.console);
      if (stiff) continue;
      EXPECT_NEAR(test::node_value(d.node(d.mx() / 2, d.my() / 2), 2), v, 1e-7);
      // Too few steps at the soft penalty: unconverged, not for the penalty.
      d.periods = {{50, 1.0}};
      const DeckRun few = run_deck(d);
      EXPECT_EQ(few.status, 1);
      EXPECT_EQ(few.console.find(PENALTY_STALL), std::string::npos) << test::tail(few.console);
    }
}

TEST(Segr2dDeck, TheCavityAtRe100IsNotReachedAndTheRunSaysSo) {
  test::PlaneDeck d = test::lid_driven_cavity(9, 4);
  d.metod = 4;
  d.epstr = 1e-6;
  d.nprint = 10;
  d.relaxw = 0.5;
  d.periods = {{200, 1.0}};
  const DeckRun r = run_deck(d);
  EXPECT_EQ(r.status, 1);
  // Its passes grow without bound: the run stops once the velocity is a
  // thousand times the lid's (step 43), not at its last step.
  EXPECT_NE(r.console.find("*** THE SEGREGATED PASSES DIVERGE: AT STEP "), std::string::npos) << test::tail(r.console);
  EXPECT_NE(r.console.find("GIVE A LARGER RELAXW (NEARER 1), OR SOLVE WITH METOD=1"), std::string::npos);
  EXPECT_EQ(r.console.find(PENALTY_STALL), std::string::npos);
}

// A closed box at rest whose pressure is held at the level P in one corner
// stays at rest with p = P. (The free pressures had started at 0 with the
// held one at P: from that spike the fluid reached |u| 0.03 at P = 5 and 69
// at 101325, and the runs ended "THE SEGREGATED PASSES DID NOT CONVERGE".)
TEST(Segr2dDeck, AClosedBoxAtRestKeepsItsHeldPressureLevel) {
  for (const double P : {0.0, 5.0, 101325.0}) {
    SCOPED_TRACE("level " + std::to_string(P));
    test::PlaneDeck d = test::lid_driven_cavity(9, 2, 0.0, 1.0);
    d.dens = 0.0;
    d.metod = 4;
    d.epstr = 1e-6;
    d.relaxw = 0.5;
    d.periods = {{20, 1.0}};
    d.value = [P](double, double, int k) { return k == 4 ? P : 0.0; };
    const DeckRun r = run_deck(d);
    ASSERT_EQ(r.status, 0) << test::tail(r.console);
    double u = 0.0, dp = 0.0;
    for (int j = 0; j < d.my(); ++j)
      for (int i = 0; i < d.mx(); ++i) {
        const int n = d.node(i, j);
        u = std::max({u, std::fabs(test::node_value(n, 1)), std::fabs(test::node_value(n, 2))});
        // The corner nodes carry the pressure.
        if (i % 2 == 0 && j % 2 == 0) dp = std::max(dp, std::fabs(test::node_value(n, 4) - P));
      }
    EXPECT_LT(u, 1e-15 * (1.0 + P));
    EXPECT_LT(dp, 1e-12 * (1.0 + P));
  }
}

// A closed box of 4-node elements at rest under gravity in the penalty
// form: its pressure, -PENALT div u, is the head 1 - y about the mean. The
// passes meet their velocity test with velocities of order 1e-10 on the
// scale 1 the head drives, where PENALT times them is the pressure: their
// state has the right velocities and the wrong pressure, and the coupled
// check now judges that pressure too. (Its velocity test alone confirmed
// the passes' state: status 0, the pressure gradient 3 % low at PENALT
// 1E8, 12.5 % at 1E10.) A penalty too soft for the velocity floor to hide
// the coupling (1E4) stalls and says why.
TEST(Segr2dDeck, AClosedBoxAtRestInThePenaltyFormReachesItsHead) {
  for (const double penalt : {1e4, 1e8, 1e10}) {
    SCOPED_TRACE("PENALT " + std::to_string(penalt));
    test::PlaneDeck d;
    d.nodes = 4;
    d.nx = d.ny = 4;
    d.visc = 0.5;
    d.gy = -1.0;
    d.ipenal = 1;
    d.penalt = penalt;
    d.metod = 4;
    d.nstac = 0;
    d.nprint = 0;
    d.epstr = 1e-6;
    d.relaxw = 0.5;
    d.periods = {{60, 1.0}};
    d.fixed = [](double x, double y, int k) { return k <= 2 && (x == 0.0 || x == 1.0 || y == 0.0 || y == 1.0); };
    const DeckRun r = run_deck(d);
    if (penalt < 1e6) {
      EXPECT_EQ(r.status, 1) << test::tail(r.console);
      EXPECT_NE(r.console.find(PENALTY_STALL), std::string::npos) << test::tail(r.console);
      continue;
    }
    ASSERT_EQ(r.status, 0) << test::tail(r.console);
    // Inner nodes: the mean of their elements' centre values, 1 - y about
    // the level the mean sets.
    double dp = 0.0;
    const double level = test::node_value(d.node(2, 2), 4) - 0.5;
    for (int j = 1; j < d.my() - 1; ++j)
      for (int i = 1; i < d.mx() - 1; ++i)
        dp = std::max(dp, std::fabs(test::node_value(d.node(i, j), 4) - level - (1.0 - d.y(j))));
    EXPECT_LT(dp, 1e-5);
    EXPECT_LT(std::fabs(level + 0.5), 1e-5);  // the mean of the head is 0
  }
}

// An open channel of 8 x 4 9-node elements, L = 2, H = 1, the inflow
// u = 4 y (1 - y) prescribed, the outlet's corner pressures 0, rho 2, mu 0.05
// (Re 40). Under RELAXW 0.01 the passes diverge from the start (u 78 off at
// step 10, 1e15 at step 100): the run stops as soon as the velocity is a
// thousand times the inflow, where it had run all 3000 steps into 1e42 and
// ended "THE PASS TEST HOLDS, BUT THE COUPLED SYSTEM OF THE CHECK IS
// SINGULAR". RELAXW 0.1 reaches Poiseuille, u = 4 y (1 - y), p = 0.4 (2 - x).
TEST(Segr2dDeck, DivergingPassesStopEarlyAndALargerRelaxwReachesPoiseuille) {
  test::PlaneDeck d;
  d.title = "CHANNEL RE 40";
  d.nodes = 9;
  d.nx = 8;
  d.ny = 4;
  d.W = 2.0;
  d.dens = 2.0;
  d.visc = 0.05;
  d.metod = 4;
  d.epstr = 1e-6;
  d.nprint = 10;
  d.relaxw = 0.01;
  d.periods = {{3000, 1.0}};
  d.fixed = [](double x, double y, int k) {
    if (k == 1 || k == 2) return x == 0.0 || y == 0.0 || y == 1.0;
    return k == 4 && x == 2.0;
  };
  d.value = [](double x, double y, int k) { return k == 1 && x == 0.0 ? 4.0 * y * (1.0 - y) : 0.0; };
  const DeckRun r = run_deck(d);
  EXPECT_EQ(r.status, 1);
  const std::size_t stop = r.console.find("*** THE SEGREGATED PASSES DIVERGE: AT STEP ");
  ASSERT_NE(stop, std::string::npos) << test::tail(r.console);
  EXPECT_LT(std::stoi(r.console.substr(stop + 43)), 50) << r.console.substr(stop, 400);
  EXPECT_NE(r.console.find("GIVE A LARGER RELAXW (E.G. 0.1), OR SOLVE WITH METOD=1", stop), std::string::npos);
  EXPECT_EQ(r.console.find("THE PASS TEST HOLDS"), std::string::npos);
  // So with the outlet's pressures free too.
  test::PlaneDeck free_outlet = d;
  free_outlet.fixed = [](double x, double y, int k) { return (k == 1 || k == 2) && (x == 0.0 || y == 0.0 || y == 1.0); };
  const DeckRun open = run_deck(free_outlet);
  EXPECT_EQ(open.status, 1);
  EXPECT_NE(open.console.find("*** THE SEGREGATED PASSES DIVERGE: AT STEP "), std::string::npos) << test::tail(open.console);
  // At Re 10 and 20 the same passes converge under RELAXW 0.01: no stop.
  for (const double mu : {0.2, 0.1}) {
    SCOPED_TRACE("mu " + std::to_string(mu));
    test::PlaneDeck slow = d;
    slow.visc = mu;
    const DeckRun sound = run_deck(slow);
    EXPECT_EQ(sound.status, 0) << test::tail(sound.console);
    EXPECT_EQ(sound.console.find("DIVERGE"), std::string::npos);
  }
  d.relaxw = 0.1;
  const DeckRun good = run_deck(d);
  ASSERT_EQ(good.status, 0) << test::tail(good.console);
  double err = 0.0, p_err = 0.0;
  for (int j = 0; j < d.my(); ++j)
    for (int i = 0; i < d.mx(); ++i) {
      const int n = d.node(i, j);
      const double y = d.y(j), x = 2.0 * i / (d.mx() - 1);
      err = std::max({err, std::fabs(test::node_value(n, 1) - 4.0 * y * (1.0 - y)), std::fabs(test::node_value(n, 2))});
      // dp/dx = -8 mu U / H^2 = -0.4 (U the mean speed 2/3 of 1).
      if (i % 2 == 0 && j % 2 == 0) p_err = std::max(p_err, std::fabs(test::node_value(n, 4) - 0.4 * (2.0 - x)));
    }
  EXPECT_LT(err, 1e-5);
  EXPECT_LT(p_err, 1e-4);
}

// A channel [0, 2] x [0, 1] of 8 x 4 nine-node elements driven by its body
// force GX = 0.8 (rho 2, mu 0.2: nu 0.1, so the Poiseuille centre speed
// g H^2 / (8 nu) is 1), the ends open (v = 0, p = 0 at the corners), the
// bottom wall sliding at 1e-4. The flow runs 1e4 times faster than any
// prescribed speed: the divergence stop, which took the largest prescribed
// speed alone for the flow's scale, stopped it at step 1 and again under the
// larger RELAXW it advised. The speed the body force drives, g d^2 / (2 nu)
// at the largest distance d from a wall, belongs to the scale: the passes
// reach the Couette-Poiseuille profile u = 4 y (1 - y) + 1e-4 (1 - y).
TEST(Segr2dDeck, ABodyDrivenChannelWithASlowBeltIsNoDivergence) {
  test::PlaneDeck d;
  d.title = "BODY-DRIVEN CHANNEL, SLIDING WALL";
  d.nodes = 9;
  d.nx = 8;
  d.ny = 4;
  d.W = 2.0;
  d.dens = 2.0;
  d.visc = 0.2;
  d.gx = 0.8;
  d.metod = 4;
  d.epstr = 1e-6;
  d.nprint = 10;
  d.relaxw = 0.1;
  d.periods = {{400, 1.0}};
  constexpr double BELT = 1e-4;
  d.fixed = [](double x, double y, int k) {
    if (k == 1) return y == 0.0 || y == 1.0;
    if (k == 2) return x == 0.0 || x == 2.0 || y == 0.0 || y == 1.0;
    return k == 4 && (x == 0.0 || x == 2.0);
  };
  d.value = [](double, double y, int k) { return k == 1 && y == 0.0 ? BELT : 0.0; };
  const DeckRun r = run_deck(d);
  ASSERT_EQ(r.status, 0) << test::tail(r.console);
  EXPECT_EQ(r.console.find("DIVERGE"), std::string::npos);
  double err = 0.0;
  for (int j = 0; j < d.my(); ++j)
    for (int i = 0; i < d.mx(); ++i) {
      const double y = d.y(j);
      err = std::max(err, std::fabs(test::node_value(d.node(i, j), 1) - (4.0 * y * (1.0 - y) + BELT * (1.0 - y))));
      err = std::max(err, std::fabs(test::node_value(d.node(i, j), 2)));
    }
  EXPECT_LT(err, 1e-5);
}

// A closed cavity from rest at Re 10 under the blank RELAXW (0.999): the
// state moves 0.001 of the way a step, its change does not fall over steps
// 20-40 (a factor 1.0002), and even a fall by 0.999 a step would need some
// 10,000 steps more. The run stops at step 40 and says so in plain words;
// it had stopped at step 1850 of 2000 with the factor printed as 1.0000
// and the advice garbled ("... A SMALLER RELAXW: GIVE THE RUN MORE STEPS").
// Given 20000 steps, the not-falling change is no stop: it falls later.
TEST(Segr2dDeck, AChangeThatDoesNotFallIsStoppedOnceTheRunCannotEnd) {
  test::PlaneDeck d = test::lid_driven_cavity(9, 2, 1.0, 0.1);
  d.metod = 4;
  d.epstr = 1e-6;
  d.nprint = 10;
  d.periods = {{2000, 1.0}};
  const DeckRun r = run_deck(d);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.console.find("*** THE SEGREGATED PASSES CANNOT END BY THE LAST STEP: FROM STEP 20 TO STEP 40 THEIR "
                           "CHANGE DOES NOT FALL (A FACTOR 1.000"),
            std::string::npos)
      << test::tail(r.console);
  EXPECT_NE(r.console.find("WHERE 1960 ARE LEFT; EACH UPDATE KEEPS RELAXW = 0.999 OF THE OLD VALUES: GIVE A SMALLER "
                           "RELAXW (E.G. 0.1 TO 0.5), OR THE RUN MORE STEPS, OR SOLVE WITH METOD=1"),
            std::string::npos);
  d.periods = {{20000, 1.0}};
  const DeckRun longer = run_deck(d);
  EXPECT_EQ(longer.console.find("DOES NOT FALL"), std::string::npos) << test::tail(longer.console);
}

}  // namespace
}  // namespace golt
