// Whole spatial decks of 8-node hexahedra solved by the program (HEXA3D)
// against known answers: conduction with a linear temperature field,
// Couette and Poiseuille flow between plates with their wall shear, the
// shear-thinning law in the same channel, on both skylines and the sparse
// path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "driver/element_loop_dispatch.hpp"
#include "elements/spatial/hexa3d.hpp"
#include "elements/spatial/viscosity_law.hpp"
#include "support/hexa_deck.hpp"
#include "support/plane_deck.hpp"
#include "support/test_support.hpp"

namespace golt {
namespace {

using test::HexaDeck;

// Both skylines (unsymmetric, symmetric) and the sparse path.
struct Route {
  int indsym, indspa;
};
constexpr Route ROUTES[] = {{0, 0}, {1, 0}, {0, 1}};

// The loop of the table, wrapped so that the test sees SHEAR as the last
// iteration left it (the segment lives in the step area).
std::vector<double> last_shear;
void HEXA3D_capturing(StepContext& s, IterationState& it) {
  HEXA3D(s, it);
  last_shear.assign(s.SHEAR, s.SHEAR + 3 * s.ic->NPT);
}

class Hexa3dDeck : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = element_loop_entry(ElementLoop::HEXA3D);
    override_element_loop(ElementLoop::HEXA3D, {HEXA3D_capturing, true, false});
  }
  void TearDown() override { override_element_loop(ElementLoop::HEXA3D, saved_); }
  struct Solved {
    int status;
    std::string listing;
  };
  Solved solve(const HexaDeck& deck) {
    test::write_file(dir_ / "case.dat", deck.text());
    last_shear.clear();
    Solved r;
    r.status = test::run_deck_in_process("case.dat");
    r.listing = test::read_file(dir_ / "case.lst");
    return r;
  }
  static double shear(int n, int k) { return last_shear.at(3 * (n - 1) + (k - 1)); }
  // Solves D on both skylines and the sparse path, then CHECK() each time.
  template <class F>
  void on_every_route(HexaDeck& D, F&& check) {
    for (const Route& r : ROUTES) {
      SCOPED_TRACE("INDSYM=" + std::to_string(r.indsym) + " INDSPA=" + std::to_string(r.indspa));
      D.indsym = r.indsym;
      D.indspa = r.indspa;
      const int status = solve(D).status;
      EXPECT_EQ(status, 0);
      if (status == 0) check();
    }
  }
  test::TempDir dir_;
  ElementLoopEntry saved_;
};


bool on_box(const HexaDeck& d, double x, double y, double z) {
  const double t = 1e-12;
  return x < t || y < t || z < t || x > d.Lx - t || y > d.Ly - t || z > d.Lz - t;
}

TEST_F(Hexa3dDeck, ConductionGivesTheExactLinearField) {
  HexaDeck d;
  d.nx = 3, d.ny = 2, d.nz = 3;
  d.Lx = 1.0, d.Ly = 2.0, d.Lz = 1.5;
  d.indfl = 2;
  d.cond = 2.5;
  auto T = [](double x, double y, double z) { return 1.0 + 2.0 * x + 3.0 * y - 0.5 * z; };
  d.fixed = [&d](double x, double y, double z, int q) { return q <= 3 || (q == 5 && on_box(d, x, y, z)); };
  d.value = [&T](double x, double y, double z, int q) { return q == 5 ? T(x, y, z) : 0.0; };
  on_every_route(d, [&] {
    for (int k = 0; k <= d.nz; ++k)
      for (int j = 0; j <= d.ny; ++j)
        for (int i = 0; i <= d.nx; ++i)
          EXPECT_NEAR(test::node_value(d.node(i, j, k), 5), T(d.x(i), d.y(j), d.z(k)), 1e-9);
  });
}

// Couette flow u = U z / H between the plates z = 0 and z = H, the exact
// field given on the whole boundary: every interior node takes it, on every
// route, and the wall shear at the plates' nodes off the side faces is mu U / H on the
// lower plate and its opposite on the upper one.
TEST_F(Hexa3dDeck, CouetteFlowAndItsWallShear) {
  HexaDeck d;
  d.nx = 3, d.ny = 3, d.nz = 3;
  d.Lx = 2.0, d.Ly = 1.5, d.Lz = 1.0;
  d.visc = 0.5;
  d.dens = 2.0;
  const double U = 1.5;
  d.fixed = [&d](double x, double y, double z, int q) { return q <= 3 && on_box(d, x, y, z); };
  d.value = [&d, U](double, double, double z, int q) { return q == 1 ? U * z / d.Lz : 0.0; };
  std::vector<double> first;
  on_every_route(d, [&] {
    std::vector<double> u;
    for (int n = 1; n <= d.np(); ++n) u.push_back(test::node_value(n, 1));
    for (int k = 0; k <= d.nz; ++k)
      for (int j = 0; j <= d.ny; ++j)
        for (int i = 0; i <= d.nx; ++i) {
          const int n = d.node(i, j, k);
          EXPECT_NEAR(u[n - 1], U * d.z(k) / d.Lz, 1e-7);
          EXPECT_NEAR(test::node_value(n, 2), 0.0, 1e-7);
          EXPECT_NEAR(test::node_value(n, 3), 0.0, 1e-7);
        }
    // The end faces carry the flow through them (u normal to them): no
    // walls, so the plates' nodes on them (i = 0, nx) take the plates' shear
    // alone; the sliding plate stays a wall.
    for (int j = 1; j < d.ny; ++j)
      for (int i = 0; i <= d.nx; ++i) {
        EXPECT_NEAR(shear(d.node(i, j, 0), 1), d.visc * U / d.Lz, 1e-6);
        EXPECT_NEAR(shear(d.node(i, j, d.nz), 1), -d.visc * U / d.Lz, 1e-6);
        EXPECT_NEAR(shear(d.node(i, j, 0), 2), 0.0, 1e-9);
      }
    if (first.empty()) first = u;
    for (std::size_t n = 0; n < u.size(); ++n) EXPECT_NEAR(u[n], first[n], 1e-8);
  });
}

// Plane Poiseuille flow driven by the body force GX along x between plates
// at rest, z = 0 and z = H, the parabola given on the other faces: the
// interior nodes take the parabola u = rho g z (H - z) / (2 mu) (linear
// elements are exact at the nodes of this one-dimensional problem), and the
// wall shear is mu times the slope of the wall elements, rho g (H - h) / 2,
// along the flow on both plates.
TEST_F(Hexa3dDeck, PoiseuilleFlowDrivenAlongX) {
  HexaDeck d;
  d.nx = 2, d.ny = 2, d.nz = 4;
  d.Lx = 1.0, d.Ly = 1.0, d.Lz = 1.0;
  d.visc = 0.25;
  d.dens = 1.0;
  d.gx = 2.0;
  const double H = d.Lz, g = d.gx, mu = d.visc;
  auto exact = [=](double z) { return d.dens * g * z * (H - z) / (2 * mu); };
  d.fixed = [&d](double x, double y, double z, int q) { return q <= 3 && on_box(d, x, y, z); };
  d.value = [&](double, double, double z, int q) { return q == 1 ? exact(z) : 0.0; };
  on_every_route(d, [&] {
    for (int k = 1; k < d.nz; ++k)
      EXPECT_NEAR(test::node_value(d.node(1, 1, k), 1), exact(d.z(k)), 1e-6 * exact(H / 2)) << k;
    const double h = H / d.nz;
    EXPECT_NEAR(shear(d.node(1, 1, 0), 1), d.dens * g * (H - h) / 2, 1e-6);
    // Both plates are dragged along the flow.
    EXPECT_NEAR(shear(d.node(1, 1, d.nz), 1), d.dens * g * (H - h) / 2, 1e-6);
  });
}

// The square duct of side 1 and length 0.5 (4 bricks a side, 4 along) fed
// at x = 0 with its developed profile, v = w = 0 at the outlet: the inlet is
// no wall, so its ring node in the middle of the wall z = 0 takes the shear
// of the wall faces alone. The trilinear bricks give the face gradient of
// their chord, first order in the brick size (0.2186 against the series
// 0.3377 here); the ring node lies within 1 % of that value at the same place
// downstream (measured 0.24 %; it held half of it when the inlet faces
// counted as walls), and the inlet's inner nodes hold none.
TEST_F(Hexa3dDeck, PrescribedInletIsNoWall) {
  HexaDeck d;
  d.nx = 4, d.ny = 4, d.nz = 4;
  d.Lx = 0.5, d.Ly = 1.0, d.Lz = 1.0;
  d.epstr = 1e-7;
  d.fixed = [&d](double x, double y, double z, int q) {
    const bool wall = test::near(y, 0.0) || test::near(y, 1.0) || test::near(z, 0.0) || test::near(z, 1.0);
    if (q == 1) return wall || test::near(x, 0.0);
    return q <= 3 && (wall || test::near(x, 0.0) || test::near(x, d.Lx));
  };
  d.value = [](double x, double y, double z, int q) {
    return q == 1 && test::near(x, 0.0) ? test::square_duct_velocity(y, z) : 0.0;
  };
  ASSERT_EQ(solve(d).status, 0);
  const double ring = shear(d.node(0, 2, 0), 1), developed = shear(d.node(2, 2, 0), 1);
  double inner = 0.0;
  for (int k = 1; k < d.nz; ++k)
    for (int j = 1; j < d.ny; ++j)
      for (int c = 1; c <= 3; ++c) inner = std::max(inner, std::fabs(shear(d.node(0, j, k), c)));
  std::printf("ring node %.5f, developed %.5f (series 0.337657), inner inlet nodes up to %.3g\n", ring,
              developed, inner);
  EXPECT_NEAR(ring, developed, 0.01 * developed);
  EXPECT_EQ(inner, 0.0);
}

// The shear rate du/dn of simple shear under the stress tau, sign kept, by
// the law: tau = mu(rate / 2) rate (its own shear rate is half of du/dn).
// The flow curve rises monotonically, so bisection finds the one root.
double law_shear_rate(double tau) {
  auto stress = [](double rate) {
    double mu = 0.16;
    shear_thinning_viscosity(rate / 2, mu);
    return mu * rate;
  };
  double lo = 0.0, hi = 1.0;
  while (stress(hi) < std::fabs(tau)) hi *= 2;
  for (int it = 0; it < 200; ++it) {
    const double mid = 0.5 * (lo + hi);
    (stress(mid) < std::fabs(tau) ? lo : hi) = mid;
  }
  return std::copysign(0.5 * (lo + hi), tau);
}

// The same channel with the shear-thinning law (INDAMI = 1): the shear
// stress rho g (H/2 - z) of the channel and the law's viscosity at the shear
// rate (du/dz)/2 give the profile by quadrature; the computed flow rate is
// within 2 % of it and far from that of the material's constant viscosity.
// Only the plates hold u (v and w fixed everywhere, the other faces free, as
// in the start-up below): with the profile given on the side faces too, the
// one free column of nodes followed it whatever the law's rate.
TEST_F(Hexa3dDeck, ShearThinningChannel) {
  HexaDeck d;
  d.nx = 2, d.ny = 2, d.nz = 16;
  d.visc = 0.16;  // the law's value at rest: the first iterate's viscosity
  d.gx = 0.02;
  d.indami = 1;
  d.maxit = 80;
  d.epstr = 1e-5;
  const double H = d.Lz, g = d.gx;
  // Reference profile on a fine grid (Simpson in z).
  const int fine = 4000;
  std::vector<double> uref(fine + 1, 0.0);
  for (int k = 1; k <= fine; ++k) {
    const double z0 = H * (k - 1) / fine, z1 = H * k / fine, zm = 0.5 * (z0 + z1);
    auto t = [&](double z) { return g * (H / 2 - z); };
    uref[k] = uref[k - 1] +
              (z1 - z0) / 6 * (law_shear_rate(t(z0)) + 4 * law_shear_rate(t(zm)) + law_shear_rate(t(z1)));
  }
  double qref = 0.0;
  for (int k = 1; k <= fine; ++k) qref += 0.5 * (uref[k] + uref[k - 1]) * H / fine;
  d.fixed = [&d](double, double, double z, int q) {
    return q == 2 || q == 3 || (q == 1 && (z == 0.0 || z == d.Lz));
  };
  ASSERT_EQ(solve(d).status, 0);
  double q = 0.0;
  for (int k = 1; k <= d.nz; ++k)
    q += 0.5 * (test::node_value(d.node(1, 1, k), 1) + test::node_value(d.node(1, 1, k - 1), 1)) * H / d.nz;
  EXPECT_NEAR(q / qref, 1.0, 0.02) << q << " " << qref;
  const double q_newton = g * H * H * H / (12 * 0.16);
  EXPECT_GT(q / q_newton, 1.2);  // the law matters here
}

// A transient start-up of the Couette flow (backward Euler) from rest: the
// first short step lies strictly between rest and the steady profile, and
// twelve long ones end on it.
TEST_F(Hexa3dDeck, TransientCouetteReachesTheSteadyProfile) {
  HexaDeck d;
  d.nx = 2, d.ny = 2, d.nz = 4;
  d.nstac = 0;
  d.visc = 0.5;
  d.periods = {{12, 2.0}};
  // v and w fixed everywhere, u on the plates: a one-dimensional start-up
  // (the other faces are free, their tractions vanish with u = u(z, t)).
  d.fixed = [&d](double, double, double z, int q) {
    return q == 2 || q == 3 || (q == 1 && (z == 0.0 || z == d.Lz));
  };
  d.value = [&d](double, double, double z, int q) { return q == 1 ? z / d.Lz : 0.0; };
  d.periods = {{1, 0.05}};
  ASSERT_EQ(solve(d).status, 0);
  // The one-dimensional backward-Euler step of linear elements (consistent
  // mass), nodes z = 0, h, ..., H, rest before, u(H) = 1 at the step time.
  const int n = d.nz;
  const double h = d.Lz / n, DT = 0.05, m = d.dens * h / 6, k = d.visc / h;
  std::vector<double> A(n + 1), B(n + 1), C(n + 1), R(n + 1, 0.0), u(n + 1, 0.0);
  for (int i = 1; i < n; ++i) {
    A[i] = m / DT - k;          // u(i-1)
    B[i] = 4 * m / DT + 2 * k;  // u(i)
    C[i] = m / DT - k;          // u(i+1)
  }
  R[n - 1] = m / DT * 1.0 - C[n - 1] * 1.0;  // old and new u(H) = 1
  for (int i = 2; i < n; ++i) {  // forward elimination
    const double f = A[i] / B[i - 1];
    B[i] -= f * C[i - 1];
    R[i] -= f * R[i - 1];
  }
  for (int i = n - 1; i >= 1; --i) u[i] = (R[i] - (i + 1 < n ? C[i] * u[i + 1] : 0.0)) / B[i];
  for (int q = 1; q < n; ++q) EXPECT_NEAR(test::node_value(d.node(1, 1, q), 1), u[q], 1e-7) << q;
  EXPECT_LT(u[2], 0.45);
  d.periods = {{12, 2.0}};
  ASSERT_EQ(solve(d).status, 0);
  EXPECT_NEAR(test::node_value(d.node(1, 1, 2), 1), 0.5, 1e-6);
}

// Flow rate of the section of layer k: the bilinear field of the nodal u
// over the section's quadrilaterals (2 x 2 Gauss points).
double flow_rate(const test::PipeMesh& p, int k) {
  return test::section_flow_rate(p, k, [](int n) { return test::node_value(n, 1); });
}

// Poiseuille flow in a pipe driven by GX along its axis, on a wall-graded
// O-grid of 32 segments (v, w fixed: the developed flow): the flow rate is
// within 2 % of pi R^4 rho g / (8 mu) (the 32-gon alone takes 1.3 %), the wall
// shear at the mid-length wall nodes within 3 % of 4 mu Q / (pi R^3) of the
// computed Q, and both skylines and the sparse path agree.
// The pipe of radius 0.5 and length 1 on that O-grid, mu = 0.02, GX = 0.1,
// the developed flow: v and w fixed everywhere, u on the wall.
constexpr double PIPE_R = 0.5, PIPE_L = 1.0;
bool pipe_wall(double y, double z) { return std::hypot(y, z) > PIPE_R * (1 - 1e-9); }
test::PipeMesh pipe_grid() { return test::pipe_mesh(PIPE_R, PIPE_L, 8, 6, 2); }
HexaDeck pipe_deck(const test::PipeMesh& p) {
  HexaDeck d;
  d.own_nodes = p.nodes;
  d.own_rows = p.rows;
  d.visc = 0.02;
  d.dens = 1.0;
  d.gx = 0.1;
  d.fixed = [](double, double y, double z, int q) { return q == 2 || q == 3 || (q == 1 && pipe_wall(y, z)); };
  return d;
}

TEST_F(Hexa3dDeck, PipePoiseuilleOnAnOGrid) {
  const double R = PIPE_R;
  const test::PipeMesh p = pipe_grid();
  HexaDeck d = pipe_deck(p);
  auto wall = pipe_wall;
  const double q_exact = std::acos(-1.0) * std::pow(R, 4) * d.dens * d.gx / (8 * d.visc);
  std::vector<double> first;
  on_every_route(d, [&] {
    const double q = flow_rate(p, 1);
    EXPECT_NEAR(q / q_exact, 1.0, 0.02) << q << " " << q_exact;
    const double tau = 4 * d.visc * q / (std::acos(-1.0) * R * R * R);
    int walls = 0;
    for (int n = 1; n <= p.per_section; ++n) {
      const auto& x = p.section[n - 1];
      if (!wall(x[0], x[1])) continue;
      ++walls;
      const int N = p.node(n, 1);
      EXPECT_NEAR(shear(N, 1) / tau, 1.0, 0.03) << "node " << N;
      EXPECT_NEAR(shear(N, 2), 0.0, 1e-3 * tau);
      EXPECT_NEAR(shear(N, 3), 0.0, 1e-3 * tau);
    }
    EXPECT_EQ(walls, 32);
    std::vector<double> u;
    for (int n = 1; n <= static_cast<int>(p.nodes.size()); ++n) u.push_back(test::node_value(n, 1));
    if (first.empty()) first = u;
    for (std::size_t n = 0; n < u.size(); ++n) EXPECT_NEAR(u[n], first[n], 1e-8 * first[0]);
  });
}

// The same pipe with the transverse velocities free inside and a stiff
// penalty: v and w, zero in the answer, and the increments of u once the flow
// has converged are the rounding of the penalty solve, about 1e-17 PENALT /
// mu of the axial speed (1e-8 at PENALT 1e7, 1.5e-6 at 1e9). Judged against
// the velocity as a whole and against that rounding, the runs converge to
// the same flow rate: below an EPSTR under the rounding they had gone to the
// iteration limit (status 1).
TEST_F(Hexa3dDeck, StiffPenaltyPipeConvergesAtTheRoundingOfItsSolve) {
  struct Row {
    const char* what;
    int m, layers;
    double penalt, epstr;
    int indspa;
  } const rows[] = {
      {"PENALT / mu 5e7, sparse route", 8, 6, 1.0e6, 1e-6, 1},
      {"PENALT / mu 5e8 against EPSTR 1e-8", 6, 4, 1.0e7, 1e-8, 0},
      {"PENALT / mu 5e10 against EPSTR 1e-6", 6, 4, 1.0e9, 1e-6, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const test::PipeMesh p = test::pipe_mesh(PIPE_R, PIPE_L, r.m, r.layers, 2);
    HexaDeck d = pipe_deck(p);
    d.penalt = r.penalt;
    d.epstr = r.epstr;
    d.indspa = r.indspa;
    d.fixed = [](double, double y, double z, int q) { return q <= 3 && pipe_wall(y, z); };
    const Solved run = solve(d);
    ASSERT_EQ(run.status, 0) << test::tail(run.listing);
    const double q_exact = std::acos(-1.0) * std::pow(PIPE_R, 4) * d.dens * d.gx / (8 * d.visc);
    // The 24-gon of the coarser section alone carries 2.3 % less.
    EXPECT_NEAR(flow_rate(p, 1) / q_exact, 1.0, r.m == 8 ? 0.02 : 0.04);
  }
}

// The same pipe with the shear-thinning law (INDAMI = 1), GX chosen so that
// the viscosity runs from the law's plateau at the axis well into its
// thinning range at the wall (wall stress rho g R / 2 = 0.01, du/dr there
// about 2.7, mu about 0.0038). The stress of the developed flow is
// rho g r / 2 whatever the law, so the law gives du/dr at every radius and
// Q = 2 pi int u r dr = pi int r^2 |du/dr| dr (by parts, u(R) = 0).
// That integral is taken over the circle of the section's own area: the
// 32-gon holds 0.64 % less than the circle of radius R, which costs 1.3 %
// of Q with either viscosity and would leave the law's own error no room.
// Q is within 2 % of it (reading du/dr for the law's rate instead of its
// half moves the reference by 13 %), far from the flow of either plateau of
// the law, and the wall shear at the mid-length wall nodes is the stress of
// the force balance, rho g R / 2, which takes the law's viscosity there.
TEST_F(Hexa3dDeck, ShearThinningPipe) {
  const double R = PIPE_R;
  const test::PipeMesh p = pipe_grid();
  HexaDeck d = pipe_deck(p);
  d.visc = 0.16;  // the law's value at rest: the first iterate's viscosity
  d.gx = 0.04;
  d.indami = 1;
  d.maxit = 80;
  d.epstr = 1e-6;
  d.indspa = 1;
  const double pi = std::acos(-1.0), rg = d.dens * d.gx;
  double area = 0.0;
  for (const auto& c : p.quads)
    for (int a = 0; a < 4; ++a) {
      const auto& A = p.section[c[a] - 1];
      const auto& B = p.section[c[(a + 1) % 4] - 1];
      area += 0.5 * (A[0] * B[1] - B[0] * A[1]);
    }
  const double Ra = std::sqrt(area / pi);
  auto f = [&](double r) { return r * r * law_shear_rate(rg * r / 2); };
  const int fine = 4000;
  double qref = 0.0;
  for (int k = 0; k < fine; ++k) {
    const double r0 = Ra * k / fine, r1 = Ra * (k + 1) / fine;
    qref += (r1 - r0) / 6 * (f(r0) + 4 * f(0.5 * (r0 + r1)) + f(r1));
  }
  qref *= pi;
  const Solved run = solve(d);
  ASSERT_EQ(run.status, 0) << test::tail(run.listing);
  const double q = flow_rate(p, 1);
  EXPECT_NEAR(q / qref, 1.0, 0.02) << q << " " << qref;
  auto q_newton = [&](double mu) { return pi * std::pow(Ra, 4) * rg / (8 * mu); };
  EXPECT_GT(q / q_newton(0.16), 10.0);
  EXPECT_LT(q / q_newton(0.0035), 0.9);
  int walls = 0;
  for (int n = 1; n <= p.per_section; ++n) {
    const auto& x = p.section[n - 1];
    if (!pipe_wall(x[0], x[1])) continue;
    ++walls;
    EXPECT_NEAR(shear(p.node(n, 1), 1) / (rg * R / 2), 1.0, 0.03) << "node " << p.node(n, 1);
  }
  EXPECT_EQ(walls, 32);
}
}  // namespace
}  // namespace golt
