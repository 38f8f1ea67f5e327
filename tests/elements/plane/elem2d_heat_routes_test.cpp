// ELEM2D on heat conduction with a prescribed side flux (plane and
// axisymmetric), the same problems on every assembly route, and the order of
// the time integration.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "elements/plane/elem2d.hpp"
#include "tests/elements/plane/plane_fixture.hpp"
#include "tests/support/test_support.hpp"

namespace golt::test {
namespace {

bool near(double a, double b) { return std::fabs(a - b) < 1e-12; }
auto everywhere = [](double, double) { return true; };
auto zero = [](double, double) { return 0.0; };

// Heat only on [0,2] x [0,1] (distorted inside): T = 0 at x = 2, a flux q
// into the left side through side loads of time function `tf`, insulated
// top and bottom. Exact: T = q (2 - x) / k.
PlaneProblem conduction(int N, int tf, double q, double k) {
  PlaneProblem p(N, 4, 3, 0.0, 2.0, 0.0, 1.0, 0.0, true);
  p.map([](double x, double y) {
    const double pi = 3.141592653589793;
    return std::pair{x + 0.15 * std::sin(pi * x / 2.0) * std::sin(pi * y),
                     y + 0.08 * std::sin(pi * x) * std::sin(pi * y)};
  });
  p.material(1, 1.0, 1.0, k, 1.0);
  for (int dof : {1, 2, 4}) p.fix_where(everywhere, dof, zero);
  p.fix_where([](double x, double) { return near(x, 2.0); }, 5, zero);
  std::vector<std::vector<std::pair<double, double>>> fs(3, {{0.0, -99.0}, {1.0e6, -99.0}});
  fs[tf - 1] = {{0.0, q}, {1.0e6, q}};
  p.time_functions(fs);
  for (int ey = 0; ey < p.ny; ++ey) {
    const int e = ey * p.nx + 1;
    p.side_load(e, p.elem(e)[2], p.elem(e)[1], tf);  // corners 3 and 2: the side r = -1
  }
  return p;
}

TEST(Elem2dHeat, PrescribedFluxGivesTheExactLinearProfile) {
  struct Case { int N, tf; };
  const double q = 3.0, k = 2.0;
  for (const Case c : {Case{4, 1}, Case{9, 1}, Case{9, 3}}) {
    PlaneProblem p = conduction(c.N, c.tf, q, k);
    p.setup(Route::Unsymmetric);
    EXPECT_LT(p.newton(), 6);
    for (int n = 1; n <= p.NP; ++n)
      EXPECT_NEAR(p.cur(n, 5), q * (2.0 - p.x(n)) / k, 1e-6) << c.N << " " << c.tf << " " << n;
  }
}

// Annulus a = 0.5 < r < b = 1 (x the radius) with T(b) = 0 and a flux f
// into the inner side: T = (f a / k) ln(b / r). The side integral is not
// weighted by the radius, as the volume terms are not.
TEST(Elem2dHeat, AxisymmetricFluxOnAnInnerRadius) {
  const double a = 0.5, f = 1.0, k = 1.0;
  PlaneProblem p(9, 8, 1, a, 1.0, 0.0, 0.25, 0.0, true);
  p.material(1, 1.0, 1.0, k, 1.0);
  for (int dof : {1, 2, 4}) p.fix_where(everywhere, dof, zero);
  p.fix_where([](double x, double) { return near(x, 1.0); }, 5, zero);
  p.time_functions({{{0.0, f}, {1.0e6, f}}});
  p.side_load(1, p.elem(1)[1], p.elem(1)[2], 1);
  p.setup(Route::Unsymmetric, true, 1);
  EXPECT_LT(p.newton(), 6);
  for (int n = 1; n <= p.NP; ++n) {
    const double exact = f * a / k * std::log(1.0 / p.x(n));
    EXPECT_NEAR(p.cur(n, 5), exact, 1e-4 * f * a / k) << n;
  }
}

// The problems of the route comparison.
PlaneProblem navier_stokes_channel() {
  PlaneProblem p(9, 4, 2, 0.0, 2.0, 0.0, 1.0, 0.0, false);
  p.material(1, 1.0, 0.1);
  auto wall = [](double, double y) { return near(y, 0.0) || near(y, 1.0); };
  auto inlet = [](double x, double) { return near(x, 0.0); };
  for (int dof : {1, 2}) p.fix_where(wall, dof, zero);
  p.fix_where(inlet, 1, [](double, double y) { return 4.0 * y * (1.0 - y); });
  p.fix_where(inlet, 2, zero);
  return p;
}
// Stokes flow past a step in the velocities (so the answer is not in the
// element space), penalty form on 4-node elements: a symmetric system.
PlaneProblem penalty_stokes_box() {
  PlaneProblem p(4, 6, 5, 0.0, 1.2, 0.0, 1.0, 1.0e4, false);
  p.material(1, 0.0, 1.0);
  auto boundary = [](double x, double y) {
    return near(x, 0.0) || near(x, 1.2) || near(y, 0.0) || near(y, 1.0);
  };
  p.fix_where(boundary, 1, [](double, double y) { return near(y, 1.0) ? 1.0 : 0.0; });
  p.fix_where(boundary, 2, zero);
  return p;
}

using Builder = std::function<PlaneProblem()>;

TEST(Elem2dRoutes, EveryAssemblyRouteGivesTheSameSolution) {
  TempDir dir;  // the sparse path writes sparse.bin here
  struct Variant { Route route; int indfac; };
  struct Case {
    std::string name;
    Builder build;
    std::vector<Variant> variants;
  };
  const std::vector<Case> cases = {
      {"navier-stokes", navier_stokes_channel,
       {{Route::Unsymmetric, 0}, {Route::Sparse, 0}, {Route::Unsymmetric, 1}}},
      {"penalty-stokes", penalty_stokes_box,
       {{Route::Unsymmetric, 0}, {Route::Symmetric, 0}, {Route::Sparse, 0}, {Route::Symmetric, 1}}},
      {"conduction", [] { return conduction(9, 1, 3.0, 2.0); },
       {{Route::Unsymmetric, 0}, {Route::Symmetric, 0}, {Route::Sparse, 0}, {Route::Unsymmetric, 1}}},
  };
  for (const Case& c : cases) {
    std::vector<double> reference;
    for (const Variant v : c.variants) {
      PlaneProblem p = c.build();
      p.setup(v.route);
      p.it.INDFAC = v.indfac;
      // Reused factors converge linearly only.
      EXPECT_LT(p.newton(1e-11, 80), 80) << c.name;
      std::vector<double> values;
      for (int n = 1; n <= p.NP; ++n)
        for (int dof : {1, 2, 4, 5}) values.push_back(p.cur(n, dof));
      if (reference.empty()) {
        reference = values;
        continue;
      }
      double diff = 0.0, scale = 0.0;
      for (std::size_t i = 0; i < values.size(); ++i) {
        diff = std::max(diff, std::fabs(values[i] - reference[i]));
        scale = std::max(scale, std::fabs(reference[i]));
      }
      EXPECT_LT(diff, 1e-8 * scale) << c.name << " route " << static_cast<int>(v.route)
                                    << " INDFAC " << v.indfac;
    }
  }
}

// A decaying shear flow (velocity) and a cooling bar (temperature), both
// starting from their slowest mode:
// halving the step halves the difference between successive solutions at a
// fixed time, the mark of a first-order scheme.
TEST(Elem2dTransient, BackwardEulerIsFirstOrderInTheStep) {
  struct Case {
    std::string name;
    int dof;
    std::function<PlaneProblem()> build;
  };
  const double pi = 3.141592653589793;
  const std::vector<Case> cases = {
      {"decaying shear flow", 1,
       [pi] {
         PlaneProblem p(9, 1, 4, 0.0, 1.0, 0.0, 1.0, 0.0, false);
         p.material(1, 1.0, 1.0);
         auto walls = [](double, double y) { return near(y, 0.0) || near(y, 1.0); };
         for (int dof : {1, 2}) p.fix_where(walls, dof, zero);
         for (int n = 1; n <= p.NP; ++n) p.cur(n, 1) = std::sin(pi * p.y(n));
         return p;
       }},
      {"cooling bar", 5,
       [pi] {
         PlaneProblem p(4, 8, 1, 0.0, 1.0, 0.0, 0.125, 2.0, true);
         p.material(1, 1.0, 1.0, 1.0, 1.0);
         for (int dof : {1, 2}) p.fix_where(everywhere, dof, zero);
         p.fix_where([](double x, double) { return near(x, 0.0) || near(x, 1.0); }, 5, zero);
         for (int n = 1; n <= p.NP; ++n) p.cur(n, 5) = std::sin(pi * p.x(n));
         return p;
       }},
  };
  const double t_end = 0.05;
  for (const Case& c : cases) {
    std::vector<double> at_end;
    for (const int steps : {5, 10, 20}) {
      PlaneProblem p = c.build();
      p.setup(Route::Unsymmetric, false);
      for (int k = 0; k < steps; ++k) EXPECT_LT(p.step(t_end / steps), 12) << c.name;
      at_end.push_back(p.cur(p.node(p.gx / 2, p.gy / 2), c.dof));
    }
    const double ratio = (at_end[0] - at_end[1]) / (at_end[1] - at_end[2]);
    EXPECT_NEAR(ratio, 2.0, 0.2) << c.name << ": " << at_end[0] << " " << at_end[1] << " " << at_end[2];
  }
}

}  // namespace
}  // namespace golt::test
