// ELEM2D on flows with exact answers: channel and pipe Poiseuille flow,
// axisymmetric stagnation flow, Couette flow with its wall shear, layered
// Couette flow with per-element materials and its nodal forces, hydrostatic
// pressure under buoyancy.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "elements/plane/elem2d.hpp"
#include "elements/plane/forc2d.hpp"
#include "elements/plane/pres2d.hpp"
#include "tests/elements/plane/plane_fixture.hpp"

namespace golt::test {
namespace {

// The Gauss tables hold single-precision points and weights, so even a
// field of the element's own space is integrated to about 1e-7 only.
constexpr double EPS = 1e-6;

bool near(double a, double b) { return std::fabs(a - b) < 1e-12; }

// Plane channel [0,2] x [0,1]: parabolic inlet at x = 0, walls y = 0 and 1,
// free outlet. Exact: u = 4 U y (1 - y), v = 0, p = 8 mu U (2 - x).
PlaneProblem channel(int N, int nx, int ny, double penalt, double rho, double mu) {
  PlaneProblem p(N, nx, ny, 0.0, 2.0, 0.0, 1.0, penalt, false);
  p.material(1, rho, mu);
  auto wall = [](double, double y) { return near(y, 0.0) || near(y, 1.0); };
  auto inlet = [](double x, double) { return near(x, 0.0); };
  p.fix_where(wall, 1, [](double, double) { return 0.0; });
  p.fix_where(wall, 2, [](double, double) { return 0.0; });
  p.fix_where(inlet, 1, [](double, double y) { return 4.0 * y * (1.0 - y); });
  p.fix_where(inlet, 2, [](double, double) { return 0.0; });
  return p;
}

TEST(Elem2dFlow, NineNodeMixedChannelIsExact) {
  const double mu = 0.1;
  PlaneProblem p = channel(9, 4, 2, 0.0, 1.0, mu);
  p.setup(Route::Unsymmetric);
  EXPECT_LT(p.newton(), 12);
  for (int n = 1; n <= p.NP; ++n) {
    const double x = p.x(n), y = p.y(n);
    EXPECT_NEAR(p.cur(n, 1), 4.0 * y * (1.0 - y), EPS) << n;
    EXPECT_NEAR(p.cur(n, 2), 0.0, EPS) << n;
    if (p.ID[6 * (n - 1) + 3] > 0) { EXPECT_NEAR(p.cur(n, 4), 8.0 * mu * (2.0 - x), EPS) << n; }
  }
  // Element counter and the caller's material words after the loop.
  EXPECT_EQ(p.it.element_counter, p.NET + 1);
  EXPECT_EQ(p.rc.AMI, mu);
  EXPECT_EQ(p.rc.GUSM, 1.0);
}

TEST(Elem2dFlow, FourNodePenaltyChannelWithinTenthOfAPercent) {
  const double mu = 0.1;
  PlaneProblem p = channel(4, 20, 16, 1.0e6, 1.0, mu);
  p.setup(Route::Unsymmetric);
  EXPECT_LT(p.newton(1e-7), 20);  // penalty round-off ~ 1e-16 PENALT
  for (int n = 1; n <= p.NP; ++n) {
    const double y = p.y(n);
    EXPECT_NEAR(p.cur(n, 1), 4.0 * y * (1.0 - y), 1e-3) << n;
    EXPECT_NEAR(p.cur(n, 2), 0.0, 1e-3) << n;
  }
  // Recovered pressures: one per element at its centre; the gradient along
  // the channel away from the inlet.
  PRES2D(p.s, p.it);
  const double G = 8.0 * mu;
  for (int ey = 0; ey < p.ny; ++ey)
    for (int ex = 4; ex + 1 < p.nx; ++ex) {
      const int e = ey * p.nx + ex + 1;
      const double dpdx = (p.PRIT[e] - p.PRIT[e - 1]) / (2.0 / p.nx);
      EXPECT_NEAR(dpdx, -G, 1e-3 * G) << e;
    }
  EXPECT_NEAR(p.PRIT[p.nx - 1], G * (2.0 / p.nx) / 2.0, 1e-3 * G);
}

// Pipe of radius 1 and length 2 (x the radius): v = 1 - r^2, u = 0,
// p = 4 mu (2 - z); the axis has u = 0, the wall u = v = 0.
TEST(Elem2dFlow, NineNodeMixedPipeIsExact) {
  const double mu = 0.05;
  PlaneProblem p(9, 2, 3, 0.0, 1.0, 0.0, 2.0, 0.0, false);
  p.material(1, 1.0, mu);
  p.fix_where([](double x, double) { return near(x, 0.0); }, 1, [](double, double) { return 0.0; });
  p.fix_where([](double x, double y) { return near(x, 1.0) || near(y, 0.0); }, 1,
              [](double, double) { return 0.0; });
  p.fix_where([](double x, double y) { return near(x, 1.0) || near(y, 0.0); }, 2,
              [](double r, double) { return 1.0 - r * r; });
  p.setup(Route::Unsymmetric, true, 1);
  EXPECT_LT(p.newton(), 12);
  for (int n = 1; n <= p.NP; ++n) {
    EXPECT_NEAR(p.cur(n, 1), 0.0, EPS) << n;
    EXPECT_NEAR(p.cur(n, 2), 1.0 - p.x(n) * p.x(n), EPS) << n;
    if (p.ID[6 * (n - 1) + 3] > 0) { EXPECT_NEAR(p.cur(n, 4), 4.0 * mu * (2.0 - p.y(n)), EPS) << n; }
  }
}

// Axisymmetric stagnation flow u = -r/2, v = z (Stokes; axis, wall and
// bottom prescribed, top free, so p = mu dv/dz = mu): its radial velocity
// checks the u/r term of the continuity rows, which must enter once, with
// and without additional penalty terms.
TEST(Elem2dFlow, AxisymmetricStagnationFlowIsExactWithAndWithoutPenalty) {
  for (const double penalt : {0.0, 0.5}) {
    PlaneProblem p(9, 3, 2, 0.0, 1.0, 0.0, 1.0, penalt, false);
    p.material(1, 0.0, 1.0);
    auto boundary = [](double x, double y) { return near(x, 0.0) || near(x, 1.0) || near(y, 0.0); };
    p.fix_where(boundary, 1, [](double r, double) { return -0.5 * r; });
    p.fix_where(boundary, 2, [](double, double z) { return z; });
    p.setup(Route::Unsymmetric, true, 1);
    EXPECT_LT(p.newton(), 6);
    for (int n = 1; n <= p.NP; ++n) {
      EXPECT_NEAR(p.cur(n, 1), -0.5 * p.x(n), EPS) << "PENALT " << penalt << " node " << n;
      EXPECT_NEAR(p.cur(n, 2), p.y(n), EPS) << "PENALT " << penalt << " node " << n;
      if (p.ID[6 * (n - 1) + 3] > 0) { EXPECT_NEAR(p.cur(n, 4), 1.0, EPS) << penalt << " " << n; }
    }
  }
}

// Couette flow in [0,2] x [0,1]: u = U y, both walls prescribed, free ends.
PlaneProblem couette(int N, double penalt, double U) {
  PlaneProblem p(N, 4, 2, 0.0, 2.0, 0.0, 1.0, penalt, false);
  auto bottom = [](double, double y) { return near(y, 0.0); };
  auto top = [](double, double y) { return near(y, 1.0); };
  for (int k : {1, 2}) p.fix_where(bottom, k, [](double, double) { return 0.0; });
  p.fix_where(top, 1, [U](double, double) { return U; });
  p.fix_where(top, 2, [](double, double) { return 0.0; });
  return p;
}

TEST(Elem2dFlow, CouetteWallShearIsMuUOverH) {
  struct Case { int N; double penalt; };
  const double mu = 0.5, U = 1.5;
  for (const Case c : {Case{9, 0.0}, Case{9, 1.0e7}, Case{4, 1.0e7}}) {
    PlaneProblem p = couette(c.N, c.penalt, U);
    p.material(1, 1.0, mu);
    p.setup(Route::Unsymmetric);
    EXPECT_LT(p.newton(1e-7), 12);
    const int d = c.N == 9 ? 2 : 1;
    for (int ix = 0; ix <= p.gx; ++ix) {
      const int bottom = p.node(ix, 0), top = p.node(ix, p.gy);
      const double expect = ix % d == 0 ? mu * U : 0.0;  // corners only
      EXPECT_NEAR(p.SHEAR[3 * (bottom - 1)], expect, 1e-6) << c.N << " " << c.penalt << " " << ix;
      EXPECT_NEAR(p.SHEAR[3 * (top - 1)], -expect, 1e-6) << c.N << " " << c.penalt << " " << ix;
      EXPECT_NEAR(p.SHEAR[3 * (top - 1) + 1], 0.0, 1e-9);
    }
    // Interior nodes are on no wall side.
    EXPECT_EQ(p.SHEAR[3 * (p.node(1, 1) - 1)], 0.0);
  }
}

// Two layers of different viscosity (material 2 above y = 1/2): the shear
// stress tau = U / (h1/mu1 + h2/mu2) is continuous, the profile piecewise
// linear. Each element must use its own material, in ELEM2D and in FORC2D.
TEST(Elem2dFlow, LayeredCouetteUsesEachElementsMaterialForFlowAndForces) {
  const double mu1 = 1.0, mu2 = 0.25, U = 1.0, L = 2.0;
  const double tau = U / (0.5 / mu1 + 0.5 / mu2);
  PlaneProblem p = couette(9, 0.0, U);
  p.material(1, 1.0, mu1);
  p.material(2, 1.0, mu2);
  for (int e = 1; e <= p.NET; ++e)
    if (e > p.nx) p.elem(e)[9] = 2;
  p.setup(Route::Unsymmetric);
  EXPECT_LT(p.newton(), 12);
  for (int n = 1; n <= p.NP; ++n) {
    const double y = p.y(n);
    const double u = y <= 0.5 ? tau * y / mu1 : tau * 0.5 / mu1 + tau * (y - 0.5) / mu2;
    EXPECT_NEAR(p.cur(n, 1), u, EPS) << n;
  }
  // The loop leaves the last element's material in the control words.
  EXPECT_EQ(p.rc.AMI, mu2);

  FORC2D(p.s, p.it);
  double bottom = 0.0, top = 0.0;
  for (int ix = 0; ix <= p.gx; ++ix) {
    bottom += p.SILE[2 * (p.node(ix, 0) - 1)];
    top += p.SILE[2 * (p.node(ix, p.gy) - 1)];
  }
  EXPECT_NEAR(bottom, tau * L, EPS);
  EXPECT_NEAR(top, -tau * L, EPS);
  // Free nodes carry no net force at convergence.
  for (int iy = 1; iy < p.gy; ++iy)
    for (int ix = 0; ix <= p.gx; ++ix) {
      EXPECT_NEAR(p.SILE[2 * (p.node(ix, iy) - 1)], 0.0, EPS);
      EXPECT_NEAR(p.SILE[2 * (p.node(ix, iy) - 1) + 1], 0.0, EPS);
    }
}

TEST(Elem2dFlow, FluidAtRestHasNoForces) {
  PlaneProblem p = couette(4, 1.0e7, 0.0);
  p.material(1, 1.0, 0.3);
  p.setup(Route::Unsymmetric);
  FORC2D(p.s, p.it);
  for (double f : p.SILE) EXPECT_EQ(f, 0.0);
}

// Closed box at rest, uniform temperature T1 and gravity -g in y: the
// hydrostatic pressure p = rho g (1 - beta (T1 - theta0)) (1 - y) with
// p = 0 at the top, and no motion.
TEST(Elem2dFlow, HydrostaticPressureUnderBuoyancy) {
  const double rho = 2.0, g = 9.81, beta = 0.01, theta0 = 20.0, T1 = 50.0;
  PlaneProblem p(9, 2, 3, 0.0, 1.0, 0.0, 1.0, 0.0, true);
  p.material(1, rho, 0.1, 1.0, 1.0);
  auto boundary = [](double x, double y) {
    return near(x, 0.0) || near(x, 1.0) || near(y, 0.0) || near(y, 1.0);
  };
  for (int k : {1, 2}) p.fix_where(boundary, k, [](double, double) { return 0.0; });
  p.fix_where([](double, double) { return true; }, 5, [T1](double, double) { return T1; });
  p.fix(p.node(0, p.gy), 4, 0.0);
  p.setup(Route::Unsymmetric);
  p.rc.BETA = beta;
  p.rc.TETAO = theta0;
  p.rc.FB3 = -g;
  EXPECT_LT(p.newton(), 6);
  const double slope = rho * g * (1.0 - beta * (T1 - theta0));
  for (int n = 1; n <= p.NP; ++n) {
    EXPECT_NEAR(p.cur(n, 1), 0.0, EPS);
    EXPECT_NEAR(p.cur(n, 2), 0.0, EPS);
    if (p.code[6 * (n - 1) + 3] == 0 || n == p.node(0, p.gy)) {
      EXPECT_NEAR(p.cur(n, 4), slope * (1.0 - p.y(n)), EPS * slope) << n;
    }
  }
  // The nodal forces are the reaction with the loads: the walls carry the
  // fluid's weight (buoyancy included), the free nodes nothing. (Without the
  // body force the free nodes carried their share of it.)
  FORC2D(p.s, p.it);
  double Fx = 0.0, Fy = 0.0;
  for (int n = 1; n <= p.NP; ++n) {
    Fx += p.SILE[2 * (n - 1)];
    Fy += p.SILE[2 * (n - 1) + 1];
    if (!boundary(p.x(n), p.y(n))) {
      EXPECT_NEAR(p.SILE[2 * (n - 1)], 0.0, EPS * slope) << n;
      EXPECT_NEAR(p.SILE[2 * (n - 1) + 1], 0.0, EPS * slope) << n;
    }
  }
  EXPECT_NEAR(Fx, 0.0, EPS * slope);
  EXPECT_NEAR(Fy, -slope, EPS * slope);  // down on the walls, the weight of the unit box
}

// A channel 0 <= y <= 1 driven by the body force GX (both ends open): the
// force on each wall is rho GX H L / 2 on any number of layers, in both
// forms. (The wall nodes lacked their share of the load: 1 - h/(3H) of it
// on 9-node layers of height h.)
TEST(Elem2dFlow, BodyDrivenChannelWallForceIsHalfTheLoad) {
  struct Case { int N; int layers; double penalt; };
  const double rho = 2.0, mu = 0.5, gx = 0.75, L = 2.0;
  for (const Case c : {Case{9, 2, 0.0}, Case{9, 4, 0.0}, Case{4, 4, 1.0e7}}) {
    SCOPED_TRACE(std::to_string(c.N) + " nodes, " + std::to_string(c.layers) + " layers");
    PlaneProblem p(c.N, 2, c.layers, 0.0, L, 0.0, 1.0, c.penalt, false);
    p.material(1, rho, mu);
    auto wall = [](double, double y) { return near(y, 0.0) || near(y, 1.0); };
    for (int k : {1, 2}) p.fix_where(wall, k, [](double, double) { return 0.0; });
    p.setup(Route::Unsymmetric);
    p.rc.FB2 = gx;
    EXPECT_LT(p.newton(1e-9), 12);
    FORC2D(p.s, p.it);
    double bottom = 0.0, top = 0.0, free = 0.0;
    for (int n = 1; n <= p.NP; ++n) {
      if (near(p.y(n), 0.0)) bottom += p.SILE[2 * (n - 1)];
      else if (near(p.y(n), 1.0)) top += p.SILE[2 * (n - 1)];
      else free = std::max(free, std::fabs(p.SILE[2 * (n - 1)]));
    }
    const double half = rho * gx * 1.0 * L / 2.0;
    EXPECT_NEAR(bottom, half, 1e-5 * half);
    EXPECT_NEAR(top, half, 1e-5 * half);
    EXPECT_LT(free, 1e-6 * half);
  }
}

}  // namespace
// Stagnation flow u = a x, v = -a y on the unit square, its whole boundary
// prescribed, under the shear-thinning law (INDAMI = 1): the shear rate is
// 2a everywhere, so the law's viscosity mu(2a) = (0.6125 + 0.174 sqrt(2a))^2
// / (2a) is uniform and the field exact (the density is small, so the
// pressure stays uniform, within 2e-4 of the force). The prescribed velocity crosses the side x = 1:
// the fluid pushes it with 2 mu a, half of it the Laplacian-form reaction
// and half the crossing-face term mu (grad u)^T n. Both take the law's
// viscosity, not the rest viscosity AMI = 2. (The crossing-face term took
// AMI: -(mu + AMI) a.)
TEST(Elem2dFlow, CrossingFaceForceTakesTheShearThinningViscosity) {
  const double a = 1.5, ami = 2.0, rho = 1.0e-4;
  const double root = 0.6125 + 0.174 * std::sqrt(2.0 * a), mu = root * root / (2.0 * a);
  for (const int N : {9, 4}) {
    SCOPED_TRACE(std::to_string(N) + " nodes");
    PlaneProblem p(N, 2, 2, 0.0, 1.0, 0.0, 1.0, N == 4 ? 1.0e7 : 0.0, false);
    p.material(1, rho, ami);
    auto boundary = [](double x, double y) { return near(x, 0.0) || near(x, 1.0) || near(y, 0.0) || near(y, 1.0); };
    p.fix_where(boundary, 1, [a](double x, double) { return a * x; });
    p.fix_where(boundary, 2, [a](double, double y) { return -a * y; });
    if (N == 9) p.fix(p.node(0, 0), 4, 0.0);
    p.setup(Route::Unsymmetric);
    p.ic.INDAMI = 1;
    EXPECT_LT(p.newton(1e-10), 40);
    for (int n = 1; n <= p.NP; ++n) EXPECT_NEAR(p.cur(n, 1), a * p.x(n), 1e-6) << n;
    FORC2D(p.s, p.it);
    double right = 0.0, left = 0.0;
    for (int n = 1; n <= p.NP; ++n) {
      if (near(p.x(n), 1.0)) right += p.SILE[2 * (n - 1)];
      if (near(p.x(n), 0.0)) left += p.SILE[2 * (n - 1)];
    }
    EXPECT_NEAR(right, -2.0 * mu * a, 1e-3 * mu * a);
    EXPECT_NEAR(left, 2.0 * mu * a, 1e-3 * mu * a);
  }
}

}  // namespace golt::test
