// The segregated plane loop: single passes on a channel against the exact
// Poiseuille solution (every assembly route), the z pass that forms
// nothing, and whole METOD = 4 decks through the program: the relaxed
// approach to Poiseuille flow and the silent stop at a printed step.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "driver/equation_numbering.hpp"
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

TEST_P(Segr2dPass, PressurePassOfThePoiseuilleVelocityGivesItsPressure) {
  PlaneProblem p = channel();
  for (int n = 1; n <= p.NP; ++n) p.cur(n, 1) = u_exact(p.y(n));
  p.setup(GetParam());
  number_for_pass(p, 0);
  ASSERT_EQ(p.NEQ, 4);  // corners at x = 0 and x = 1
  SEGR2D(p.s, p.it);
  p.solve(false);
  EXPECT_LT(pass_error(p, 4, [](double x, double) { return p_exact(x); }), 1e-6);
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

// Whole decks: the same channel, pressure prescribed at every corner.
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
    return k == 2 || k == 4;
  };
  d.value = [](double x, double y, int k) {
    if (k == 1 && x == 0.0) return u_exact(y);
    if (k == 4) return p_exact(x);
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

TEST(Segr2dDeck, EachStepRelaxesOneThousandthTowardsPoiseuille) {
  test::TempDir dir;
  const test::PlaneDeck d = channel_deck(20, 1000);
  test::write_file(dir / "seg.dat", d.text());
  const int status = test::run_deck_in_process("seg.dat");
  const std::string listing = test::read_file(dir / "seg.lst");
  ASSERT_EQ(status, 0) << listing.substr(listing.size() > 3000 ? listing.size() - 3000 : 0);
  // The x pass solves Poiseuille exactly and the node records keep 0.999 of
  // their value: after n steps u = (1 - 0.999^n) u_exact.
  EXPECT_LT(max_interior_error(d, 1.0 - std::pow(0.999, 20)), 1e-8);
  EXPECT_NE(listing.find("END OF ANALYSIS"), std::string::npos);
}

TEST(Segr2dDeck, NoPressureEquationsStopsAtTheFirstPrintedStep) {
  test::TempDir dir;
  const test::PlaneDeck d = channel_deck(20, 3);
  test::write_file(dir / "seg.dat", d.text());
  EXPECT_EQ(test::run_deck_in_process("seg.dat"), 0);
  // Steps 1-3 ran, then the steady-state stop.
  EXPECT_LT(max_interior_error(d, 1.0 - std::pow(0.999, 3)), 1e-8);
}

}  // namespace
}  // namespace golt
