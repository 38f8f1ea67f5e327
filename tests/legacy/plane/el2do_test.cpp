// EL2DO1 and EL2DO2, the older plane loop and its twin, with their kernel
// JAC2DO and the material table MATTAB: EL2DO1 in the place of ELEM2D on
// whole decks (Poiseuille, the axisymmetric pipe, the Re 100 cavity on every
// solver route, a transient start-up), the potential rows of the 4N + 4
// layout (a linear potential, Joule heating of a conducting strip), side
// tractions and the records that are not sides, and what the loops refuse.
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <string>
#include <vector>

#include "base/platform/stop.hpp"
#include "legacy/plane/el2do.hpp"
#include "legacy/plane/jac2do.hpp"
#include "older_loop_fixture.hpp"
#include "tests/elements/plane/plane_fixture.hpp"

namespace golt {
namespace {

using test::PlaneDeck;
using test::PlaneProblem;
using test::Route;
using test::run_deck_with_loop;

bool near(double a, double b) { return std::fabs(a - b) < 1e-12; }
double rec(const std::vector<double>& g, int n, int k) { return g[6 * (n - 1) + (k - 1)]; }
double max_diff(const std::vector<double>& a, const std::vector<double>& b) {
  double d = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i) d = std::max(d, std::fabs(a[i] - b[i]));
  return d;
}

using test::poiseuille;

PlaneDeck channel(int nx, int ny) {
  PlaneDeck d = test::channel(9, nx, ny);
  d.epstr = 1e-12;
  return d;
}

// The profile is in the element's space; what is left is the driver's
// convergence floor and the single-precision Gauss rules (their weights sum
// to 2 + 6e-8), some 1e-8.
TEST(El2do1InPlaceOfElem2d, MixedPoiseuilleToRoundOff) {
  const PlaneDeck d = channel(4, 2);
  const std::vector<double> g = run_deck_with_loop(d, &EL2DO1);
  for (int j = 0; j < d.my(); ++j)
    for (int i = 0; i < d.mx(); ++i) {
      const int n = d.node(i, j);
      EXPECT_NEAR(rec(g, n, 1), poiseuille(d.y(j)), 1e-7) << n;
      EXPECT_NEAR(rec(g, n, 2), 0.0, 1e-7) << n;
      // dp/dx = mu u'' = -8 mu; the free outlet holds p = 0.
      if (d.corner(i, j)) { EXPECT_NEAR(rec(g, n, 4), 0.8 * (2.0 - d.x(i)), 1e-6) << n; }
    }

}

TEST(El2do1InPlaceOfElem2d, AxisymmetricPipeNearTheExactProfile) {
  const PlaneDeck d = test::axisymmetric_pipe();
  auto error = [&](const std::vector<double>& g) {
    double e = 0.0;
    for (int j = 0; j < d.my(); ++j)
      for (int i = 0; i < d.mx(); ++i)
        e = std::max(e, std::fabs(rec(g, d.node(i, j), 2) - 2.0 * (1.0 - d.x(i) * d.x(i))));
    return e;
  };
  const double e_old = error(run_deck_with_loop(d, &EL2DO1));
  const double e_ref = error(run_deck_with_loop(d, nullptr));
  // Both within the driver's convergence floor of the exact profile.
  EXPECT_LT(e_old, 1e-6);
  EXPECT_LT(e_ref, 1e-6);
  std::cout << "pipe: largest error of v, EL2DO1 " << e_old << ", ELEM2D " << e_ref << "\n";
}

// A closed cylinder (4 x 4 nine-node elements, x the radius, the axis with
// u fixed and v free, Stokes flow under a lid sliding at 1): the level fixed
// at the axis corner gives the flow of the level at the outer corner, as in
// ELEM2D (with the continuity rows unweighted it was 0.06 off next to the
// fixed node).
TEST(El2do1InPlaceOfElem2d, ClosedCylinderGivesOneFlowWithTheLevelOnTheAxis) {
  auto cylinder = [](double lx) {
    PlaneDeck d = test::lid_driven_cavity(9, 4, 1.0, 1.0);
    d.indax = 1;
    d.fixed = [lx](double x, double y, int k) {
      if (k == 1) return x == 0.0 || x == 1.0 || y == 0.0 || y == 1.0;
      if (k == 2) return x == 1.0 || y == 0.0 || y == 1.0;
      return k == 4 && x == lx && y == 0.0;
    };
    return d;
  };
  const std::vector<double> outer = run_deck_with_loop(cylinder(1.0), &EL2DO1);
  const std::vector<double> axis = run_deck_with_loop(cylinder(0.0), &EL2DO1);
  double d = 0.0;
  for (std::size_t n = 0; n < outer.size() / 6; ++n)
    for (int k : {0, 1}) d = std::max(d, std::fabs(outer[6 * n + k] - axis[6 * n + k]));
  EXPECT_LT(d, 1e-7);
}

// The same problem solved with ELEM2D and with EL2DO1 (material in both
// places it is read) by Newton iterations to round-off. The two loops
// integrate the pressure coupling on different rules (ELEM2D 2 x 2, EL2DO1
// 3 x 3), which on rectangles would agree exactly but for the rules'
// single-precision abscissae: their answers agree to a few parts in 1e8.
struct Twins {
  PlaneProblem ref, old;
  template <class Make>
  Twins(Make make, Route route, bool steady) : ref(make()), old(make()) {
    for (PlaneProblem* p : {&ref, &old}) {
      p->setup(route, steady);
      p->rc.GUSM = MATPRP.DENS[0];
      p->rc.AMI = MATPRP.AMIMAT[0];
    }
    old.loop = &EL2DO1;
  }
  // The largest difference of the node records of kind k, relative to the
  // largest value of that kind.
  double diff(int k) {
    double d = 0.0, m = 0.0;
    for (int n = 1; n <= ref.NP; ++n) {
      d = std::max(d, std::fabs(ref.cur(n, k) - old.cur(n, k)));
      m = std::max(m, std::fabs(ref.cur(n, k)));
    }
    return d / m;
  }
};

PlaneProblem cavity() {
  PlaneProblem p(9, 4, 4, 0.0, 1.0, 0.0, 1.0, 0.0, false);
  p.material(1, 1.0, 0.01);  // Re 100
  auto wall = [](double x, double y) { return near(x, 0) || near(x, 1) || near(y, 0) || near(y, 1); };
  auto lid = [](double x, double y) { return near(y, 1) && x > 1e-9 && x < 1 - 1e-9 ? 1.0 : 0.0; };
  p.fix_where(wall, 1, lid);
  p.fix_where(wall, 2, [](double, double) { return 0.0; });
  p.fix(p.node(0, 0), 4, 0.0);
  return p;
}

TEST(El2do1InPlaceOfElem2d, Re100CavityReachesElem2dsRecordsOnEveryRoute) {
  for (Route r : {Route::Unsymmetric, Route::Sparse}) {
    SCOPED_TRACE(static_cast<int>(r));
    Twins t(cavity, r, true);
    ASSERT_LT(t.ref.newton(1e-12), 20);
    ASSERT_LT(t.old.newton(1e-12), 20);
    for (int k : {1, 2, 4}) EXPECT_LT(t.diff(k), 1e-6) << k;
    // Both routes give EL2DO1 the same answer.
    static std::vector<double> first;
    if (r == Route::Unsymmetric) first = t.old.GNODE;
    else EXPECT_LT(max_diff(t.old.GNODE, first), 1e-11);
  }
}

TEST(El2do1InPlaceOfElem2d, TransientStartUpMatchesElem2dStepByStep) {
  auto channel = [] {
    PlaneProblem p = test::poiseuille_problem(false);
    p.material(1, 1.0, 0.1);
    return p;
  };
  Twins t(channel, Route::Unsymmetric, false);
  for (int step = 1; step <= 3; ++step) {
    ASSERT_LT(t.ref.step(0.05, 1e-12), 20);
    ASSERT_LT(t.old.step(0.05, 1e-12), 20);
    for (int k : {1, 2, 4}) EXPECT_LT(t.diff(k), 1e-6) << step << " " << k;
  }
  EXPECT_GT(t.old.cur(t.old.node(8, 2), 1), 0.5) << "the flow has started";
}

// A problem whose only unknowns are the potentials (element order 4N + 4):
// velocities fixed at rest, pure penalty (no pressure unknowns), no heat
// unless asked for.
PlaneProblem potential_problem(int nx, int ny, double W, double H, bool heat) {
  PlaneProblem p(9, nx, ny, 0.0, W, 0.0, H, 1e8, heat);
  for (int n = 1; n <= p.NP; ++n) {
    p.code[6 * (n - 1) + 5] = 0;
    p.fix(n, 1, 0.0);
    p.fix(n, 2, 0.0);
  }
  return p;
}
// Newton iterations with the loop on the element order 4N + 4; the
// potentials take their increments here (ADDINC leaves the sixth value).
int newton_with_potential(PlaneProblem& p, void (*loop)(StepContext&, IterationState&)) {
  const int nd = 4 * p.N + 4;
  p.ic.NDES = nd;
  p.SKE.assign(static_cast<std::size_t>(nd) * nd, 0.0);
  p.s.SKE = p.SKE.data();
  for (p.it.ITER = 0; p.it.ITER < 20; ++p.it.ITER) {
    std::fill(p.AU.begin(), p.AU.end(), 0.0);
    std::fill(p.AL.begin(), p.AL.end(), 0.0);
    std::fill(p.R.begin(), p.R.end(), 0.0);
    loop(p.s, p.it);
    p.solve(false);
    ADDINC(p.GNODE.data(), p.R.data(), p.ID.data(), p.NP);
    for (int n = 1; n <= p.NP; ++n)
      if (const int q = p.ID[6 * (n - 1) + 5]) p.cur(n, 6) += p.R[q - 1];
    double mx = 0.0;
    for (double r : p.R) mx = std::max(mx, std::fabs(r));
    if (p.it.ITER >= 1 && mx < 1e-12) return p.it.ITER + 1;
  }
  return 99;
}

TEST(El2do1PotentialRows, LinearPotentialIsExactOnADistortedMesh) {
  PlaneProblem p = potential_problem(3, 2, 1.0, 1.0, false);
  p.map([](double x, double y) { return std::pair{x + 0.1 * x * y * (1 - x), y + 0.15 * x * y}; });
  auto phi = [](double x, double y) { return 2.0 * x - 3.0 * y + 0.5; };
  for (int iy = 0; iy <= p.gy; ++iy)
    for (int ix = 0; ix <= p.gx; ++ix)
      if (ix == 0 || iy == 0 || ix == p.gx || iy == p.gy) {
        const int n = p.node(ix, iy);
        p.fix(n, 6, phi(p.x(n), p.y(n)));
      }
  p.setup(Route::Unsymmetric);
  ASSERT_LT(newton_with_potential(p, &EL2DO1), 10);
  // Exact but for the single-precision rules.
  for (int n = 1; n <= p.NP; ++n) EXPECT_NEAR(p.cur(n, 6), phi(p.x(n), p.y(n)), 1e-8) << n;
}

TEST(El2do2JouleHeating, ConductingStripWithCooledEdgesHasTheParabolicTemperature) {
  // sigma E^2 heats a strip [0,L] x [0,0.25] held at T0 at x = 0 and x = L
  // (top and bottom insulated): k T'' + sigma E^2 = 0, with the table's
  // first row (elements 1-360): k = 0.071, sigma = 4000.
  const double L = 1.0, E = 0.01, T0 = 1.0;
  PlaneProblem p = potential_problem(4, 1, L, 0.25, true);
  auto end = [L](double x, double) { return near(x, 0.0) || near(x, L); };
  p.fix_where(end, 5, [](double, double) { return 1.0; });
  p.fix_where(end, 6, [E](double x, double) { return E * x; });
  p.setup(Route::Unsymmetric);
  ASSERT_LT(newton_with_potential(p, &EL2DO2), 10);
  const double a = 4000.0 * E * E / (2.0 * 0.071);
  for (int n = 1; n <= p.NP; ++n) {
    const double x = p.x(n);
    EXPECT_NEAR(p.cur(n, 5), T0 + a * x * (L - x), 1e-8) << n;  // single-precision rules
    EXPECT_NEAR(p.cur(n, 6), E * x, 1e-14) << n;
  }
  // The control block keeps the last element's row.
  EXPECT_EQ(p.rc.GUSM, 2.15e-5);
  EXPECT_EQ(p.rc.CC, 132.0);
  EXPECT_EQ(p.rc.AKT, 0.071);
}

TEST(Mattab, ElementNumbersAcrossTheMaterialRows) {
  struct Case {
    int iel, net;
    double rho, sigma;  // {0, 0}: unchanged
  } cases[] = {{1, 700, 2.15e-5, 4000.0},  {360, 700, 2.15e-5, 4000.0}, {361, 700, 1.2e-6, 0.00061},
               {570, 700, 1.2e-6, 0.00061}, {571, 700, 9.8e-7, 0.00135},  {600, 700, 9.8e-7, 0.00135},
               {601, 700, 1.2e-6, 0.00061}, {700, 700, 1.2e-6, 0.00061},  {601, 600, 0.0, 0.0},
               {0, 700, 0.0, 0.0}};
  for (const Case& c : cases) {
    double rho = 0.0, cc = 0.0, k = 0.0, sigma = 0.0;
    MATTAB(rho, cc, k, sigma, c.iel, c.net);
    EXPECT_EQ(rho, c.rho) << c.iel << " of " << c.net;
    EXPECT_EQ(sigma, c.sigma) << c.iel << " of " << c.net;
  }
  double rho, cc, k, sigma;
  MATTAB(rho, cc, k, sigma, 575, 700);
  EXPECT_EQ(cc, 4184.0);
  EXPECT_EQ(k, 0.000628);
}

// Couette flow u = y on one 9-node element with every velocity free: the
// traction record of the top side (s = +1, nodes 1 and 2) adds mu du/dy over
// the side to the u rows; a record whose nodes are a diagonal adds nothing.
TEST(El2do1SideRecords, TractionOfTheTopSideAndRecordsThatAreNoSide) {
  // a, b: local corners (1-based) of the record's two nodes, 0: no record.
  auto residual = [](int a, int b) {
    PlaneProblem p(9, 1, 1, 0.0, 1.0, 0.0, 1.0, 0.0, false);
    for (int n = 1; n <= p.NP; ++n) p.cur(n, 1) = p.y(n);
    if (a > 0) p.side_load(1, p.elem(1)[a - 1], p.elem(1)[b - 1], 1);
    if (a > 0) p.NGPSIL[4] = 1;  // word 5: the y factor
    p.setup(Route::Unsymmetric);
    p.rc.AMI = 0.3;
    p.loop = &EL2DO1;
    p.it.ITER = 0;
    EL2DO1(p.s, p.it);
    EXPECT_EQ(p.it.element_counter, 2);
    double top = 0.0;
    for (int n = 1; n <= p.NP; ++n)
      if (near(p.y(n), 1.0)) top += p.R[p.ID[6 * (n - 1)] - 1];
    return std::pair{top, p.R};
  };
  const auto [none, r0] = residual(0, 0);
  const auto [top, r1] = residual(1, 2);
  const auto [diag, r2] = residual(1, 3);
  EXPECT_NEAR(top - none, 0.3, 1e-7);  // the 3-point weights sum to 2 + 6e-8
  EXPECT_EQ(r2, r0);
}

TEST(El2doRefuses, ElementKindsAndRulesWithoutTables) {
  struct Case {
    const char* what;
    int ndim, ndes, ngauss;
  } cases[] = {{"8 nodes", 8, 28, 3}, {"NGAUSS 0", 9, 31, 0}, {"NGAUSS 4", 9, 31, 4}, {"NDES 30", 9, 30, 3}};
  for (const Case& c : cases) {
    PlaneProblem p(9, 1, 1, 0.0, 1.0, 0.0, 1.0, 0.0, false);
    p.setup(Route::Unsymmetric);
    p.ic.NDIM = c.ndim;
    p.ic.NDES = c.ndes;
    p.it.NGAUSS = c.ngauss;
    EXPECT_THROW(EL2DO1(p.s, p.it), RunStop) << c.what;
    EXPECT_THROW(EL2DO2(p.s, p.it), RunStop) << c.what;
  }
}

TEST(Jac2do, PressureFunctionsAndVanishingDeterminant) {
  const double X[4] = {1.0, 0.0, 0.0, 1.0}, Y[4] = {1.0, 1.0, 0.0, 0.0};
  const double UE[16] = {};
  Jac2doPoint p;
  p.UE = UE;
  p.X = X;
  p.Y = Y;
  p.NNOD = 4;
  p.IIZLAZ = 6;  // the listing lines go to the console
  p.TRX = 7.0;  // an interior point leaves the side outputs alone
  JAC2DO(p);
  EXPECT_EQ(p.HP[0], 1.0);
  EXPECT_EQ(p.HP[1], 0.25);
  EXPECT_EQ(p.H[0], 0.25);
  EXPECT_EQ(p.DET, 0.25);
  EXPECT_EQ(p.TRX, 7.0);

  // All four nodes on one line: reported like a negative determinant, zero
  // derivatives, a finished result.
  const double Xc[4] = {1.0, 0.0, 0.0, 1.0}, Yc[4] = {0.0, 0.0, 0.0, 0.0};
  p.X = Xc;
  p.Y = Yc;
  p.IEL = 12;
  testing::internal::CaptureStdout();
  JAC2DO(p);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(p.DET, 0.0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(p.HX[i], 0.0);
  EXPECT_NE(out.find("DETERMINANTE LESS THEN ZERO FOR ELEMENT NUMBER"), std::string::npos) << out;
}

TEST(Jac2do, TractionOfAPurePenaltySideIsTheViscousStress) {
  // u = y on the unit square: on the top side (s = +1) n = (0, 1), the
  // traction is mu du/dy in x; PENALT = 1 makes the pressure 0.
  const double X[4] = {1.0, 0.0, 0.0, 1.0}, Y[4] = {1.0, 1.0, 0.0, 0.0};
  double UE[16] = {1.0, 1.0, 0.0, 0.0};
  Jac2doPoint p;
  p.UE = UE;
  p.X = X;
  p.Y = Y;
  p.NNOD = 4;
  p.AMI = 0.3;
  p.PENALT = 1.0;
  p.KSIDE = 1;
  p.R = 0.5;
  p.S = 1.0;
  JAC2DO(p);
  EXPECT_NEAR(p.TRX, 0.3, 1e-15);
  EXPECT_NEAR(p.TRY, 0.0, 1e-15);
  EXPECT_EQ(p.PS, 0.0);
  EXPECT_EQ(p.QH, 0.0);
  EXPECT_NEAR(p.DL, 0.5, 1e-15);
}

}  // namespace
}  // namespace golt
