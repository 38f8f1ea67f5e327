// Whole segregated runs (METOD = 4) of cell tables through the program:
// 8-node rows of collapsed prisms and tetrahedra in the penalty form, the
// WEDS3D passes, and the coupled iteration that confirms their state (the
// cut tetrahedra through the coupled loop's body). Couette flow between
// plates with its wall shear, plane Poiseuille flow driven by GX against the
// coupled loop TETR3D on the same tetrahedra and the exact profile, a
// squeeze flow driven out through open ends by a plate moving normal to
// itself against the same coupled loop, a table
// of prism and tetrahedron rows, a transient run; both skylines and the
// sparse path.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "driver/element_loop_dispatch.hpp"
#include "elements/spatial/cell_loop.hpp"
#include "support/hexa_deck.hpp"
#include "support/plane_deck.hpp"
#include "support/test_support.hpp"

namespace golt {
namespace {

using test::HexaDeck;

struct Route {
  int indsym, indspa;
};
constexpr Route ROUTES[] = {{0, 0}, {1, 0}, {0, 1}};

constexpr const char* CHECKED = "CHECK OF THE SEGREGATED STATE BY ONE COUPLED ITERATION";

// SHEAR as the last call of the cell loop left it (the segment lives in the
// step area).
std::vector<double> last_shear;
void WEDS3D_capturing(StepContext& s, IterationState& it) {
  WEDS3D(s, it);
  last_shear.assign(s.SHEAR, s.SHEAR + 3 * s.ic->NPT);
}

struct Solved {
  int status = -1;
  std::string console;
  std::vector<double> u[3];  // nodal velocities
};

class CellRun : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = element_loop_entry(ElementLoop::WEDS3D);
    override_element_loop(ElementLoop::WEDS3D, {WEDS3D_capturing, true, false});
  }
  void TearDown() override { override_element_loop(ElementLoop::WEDS3D, saved_); }
  Solved solve(const HexaDeck& d) {
    test::write_file(dir_ / "case.dat", d.text());
    last_shear.clear();
    Solved r;
    testing::internal::CaptureStdout();
    r.status = test::run_deck_in_process("case.dat");
    r.console = testing::internal::GetCapturedStdout();
    for (int k = 0; k < 3; ++k)
      for (int n = 1; n <= d.np(); ++n) r.u[k].push_back(test::node_value(n, k + 1));
    return r;
  }
  static double shear(int n, int k) { return last_shear.at(3 * (n - 1) + (k - 1)); }
  // Solves D on both skylines and the sparse path: each run ends normally
  // after the coupled check, then CHECK(solved) runs.
  template <class F>
  void on_every_route(HexaDeck& D, F&& check) {
    for (const Route& r : ROUTES) {
      SCOPED_TRACE("INDSYM=" + std::to_string(r.indsym) + " INDSPA=" + std::to_string(r.indspa));
      D.indsym = r.indsym;
      D.indspa = r.indspa;
      const Solved s = solve(D);
      EXPECT_EQ(s.status, 0) << test::tail(s.console);
      EXPECT_GE(test::occurrences(s.console, CHECKED), 1);
      if (s.status == 0) check(s);
    }
  }
  test::TempDir dir_;
  ElementLoopEntry saved_;
};

bool on_box(const HexaDeck& d, double x, double y, double z) {
  const double t = 1e-12;
  return x < t || y < t || z < t || x > d.Lx - t || y > d.Ly - t || z > d.Lz - t;
}

// A box of prism cells in the penalty form under the segregated method,
// every velocity given on the box's faces.
HexaDeck cell_box(int nx, int ny, int nz, double Lx, double Ly, double Lz) {
  HexaDeck d;
  d.nx = nx, d.ny = ny, d.nz = nz;
  d.Lx = Lx, d.Ly = Ly, d.Lz = Lz;
  d.metod = 4;
  d.penalt = 1.0e4;
  d.relaxw = 0.01;
  d.epstr = 1e-10;
  d.periods = {{40, 1.0}};
  const HexaDeck box = d;
  d.fixed = [box](double x, double y, double z, int q) { return q <= 3 && on_box(box, x, y, z); };
  d.own_rows = test::prism_rows(d);
  return d;
}

// The console's progress line of step K.
std::string step_line(int K) {
  const std::string n = std::to_string(K);
  return "STEP=" + std::string(13 - n.size(), ' ') + n + "\n";
}

// Couette flow u = U z / H between the plates z = 0 and z = H, the exact
// field given on the box's faces: the passes stop at it (1e-10) and one
// coupled iteration confirms it; the wall shear at the plates' inner nodes
// is mu U / H on the lower plate and its opposite on the upper one.
TEST_F(CellRun, CouetteFlowIsAFixedPointOfThePassesWithItsWallShear) {
  HexaDeck d = cell_box(3, 2, 2, 2.0, 1.5, 1.0);
  d.visc = 0.5;
  d.dens = 2.0;
  const double U = 1.5;
  d.value = [&d, U](double, double, double z, int q) { return q == 1 ? U * z / d.Lz : 0.0; };
  on_every_route(d, [&](const Solved& s) {
    // At EPSTR 1E-10 the first check finds the penalty pressure of the
    // passes 2e-7 of its scale off (the velocities pass); the next step
    // starts from the coupled state, and its check confirms it (5e-12).
    EXPECT_EQ(test::occurrences(s.console, CHECKED), 2);
    for (int k = 0; k <= d.nz; ++k)
      for (int j = 0; j <= d.ny; ++j)
        for (int i = 0; i <= d.nx; ++i) {
          const int n = d.node(i, j, k);
          EXPECT_NEAR(s.u[0][n - 1], U * d.z(k) / d.Lz, 1e-10 * U);
          EXPECT_NEAR(s.u[1][n - 1], 0.0, 1e-10 * U);
          EXPECT_NEAR(s.u[2][n - 1], 0.0, 1e-10 * U);
        }
    for (int j = 1; j < d.ny; ++j)
      for (int i = 1; i < d.nx; ++i) {
        EXPECT_NEAR(shear(d.node(i, j, 0), 1), d.visc * U / d.Lz, 1e-8);
        EXPECT_NEAR(shear(d.node(i, j, d.nz), 1), -d.visc * U / d.Lz, 1e-8);
        EXPECT_NEAR(shear(d.node(i, j, 0), 2), 0.0, 1e-8);
      }
  });
}

// The tetrahedra of prism_rows as a 4-node table, each in the corner order
// of positive volume (the coupled loop's own order).
std::vector<std::vector<int>> as_4_node_rows(const HexaDeck& d) {
  HexaDeck cut = d;
  cut.own_rows.clear();
  auto rows = test::prism_rows(cut, [](int, int, int) { return true; });
  for (auto& r : rows) r = {r[0], r[1], r[2], r[3], 0};
  return rows;
}

// The same deck solved by the coupled loop on the 4-node tetrahedra the
// cell loop cuts its cells into, in one steady step: the reference.
HexaDeck coupled_twin(const HexaDeck& d) {
  HexaDeck coupled = d;
  coupled.metod = 1;
  coupled.nodes = 4;
  coupled.periods = {{1, 1.0}};
  coupled.own_rows = as_4_node_rows(d);
  return coupled;
}

// Plane Poiseuille flow along x between the plates z = 0 and z = H at rest,
// driven by GX, v = 0 on the sides, the ends free: the coupled loop TETR3D
// on the tetrahedra of the cut (as a 4-node table) gives the parabola
// u = rho g z (H - z) / (2 mu) at the nodes, and the passes on the prism
// table reach that coupled solution on every route (the confirming check
// passes there), as does a table of prism and tetrahedron rows.
TEST_F(CellRun, PoiseuilleFlowIsTheCoupledSolutionOfItsTetrahedra) {
  HexaDeck d = cell_box(3, 2, 4, 1.5, 1.0, 1.0);
  d.gx = 1.0;
  d.epstr = 1e-8;
  d.dens = 2.0;
  d.visc = 0.5;
  const double H = d.Lz, umax = d.dens * d.gx * H * H / (8.0 * d.visc);
  const auto parabola = [&d](double z) { return d.dens * d.gx * z * (d.Lz - z) / (2.0 * d.visc); };
  // At rest on the plates, v = 0 on the sides y = 0 and y = W, the ends free.
  d.fixed = [&d](double, double y, double z, int q) {
    if (z < 1e-12 || z > d.Lz - 1e-12) return q <= 3;
    return q == 2 && (y < 1e-12 || y > d.Ly - 1e-12);
  };
  const Solved ref = solve(coupled_twin(d));
  ASSERT_EQ(ref.status, 0) << test::tail(ref.console);

  const auto agrees = [&](const Solved& s, double tol) {
    double gap = 0.0;
    for (int k = 0; k < 3; ++k)
      for (std::size_t n = 0; n < s.u[k].size(); ++n) gap = std::max(gap, std::fabs(s.u[k][n] - ref.u[k][n]));
    EXPECT_LT(gap, tol * umax);
  };
  on_every_route(d, [&](const Solved& s) { agrees(s, 1e-7); });
  // Linear cells between the layers reproduce the parabola at the nodes.
  for (int k = 0; k <= d.nz; ++k)
    for (int j = 0; j <= d.ny; ++j)
      for (int i = 0; i <= d.nx; ++i) {
        const int n = d.node(i, j, k);
        EXPECT_NEAR(ref.u[0][n - 1], parabola(d.z(k)), 1e-9 * umax) << n;
        EXPECT_NEAR(ref.u[1][n - 1], 0.0, 1e-9 * umax) << n;
        EXPECT_NEAR(ref.u[2][n - 1], 0.0, 1e-9 * umax) << n;
      }

  // Every other brick as the three tetrahedra of its prisms' cut, written as
  // tetrahedron rows: the same discrete problem.
  d.own_rows = test::prism_rows(d, [](int ex, int ey, int ez) { return (ex + ey + ez) % 2 == 0; });
  d.indsym = 0, d.indspa = 0;
  const Solved mixed = solve(d);
  ASSERT_EQ(mixed.status, 0) << test::tail(mixed.console);
  agrees(mixed, 1e-7);
}

// A squeeze flow: the top plate z = 1 moves down normal to itself at w = -V
// (records, the mesh fixed), the bottom plate at rest, v = 0 on the sides,
// both ends open. The prescribed normal velocity drives the fluid out
// through the ends: the passes come to the coupled solution of the same
// tetrahedra, w = -V/2 at mid-height.
TEST_F(CellRun, SqueezeFlowLeavesThroughTheOpenEndsAsInTheCoupledLoop) {
  constexpr double V = 0.01;
  HexaDeck d = cell_box(8, 2, 4, 4.0, 1.0, 1.0);
  d.epstr = 1e-6;
  d.nprint = 20;
  d.periods = {{1000, 1.0}};
  d.fixed = [&d](double, double y, double z, int q) {
    if (z < 1e-12 || z > d.Lz - 1e-12) return q <= 3;
    return q == 2 && (y < 1e-12 || y > d.Ly - 1e-12);
  };
  d.value = [&d](double, double, double z, int q) { return q == 3 && z > d.Lz - 1e-12 ? -V : 0.0; };
  const Solved ref = solve(coupled_twin(d));
  ASSERT_EQ(ref.status, 0) << test::tail(ref.console);
  const int mid = d.node(d.nx / 2, 1, d.nz / 2);
  EXPECT_NEAR(ref.u[2][mid - 1], -V / 2, 1e-3 * V);
  const Solved s = solve(d);
  ASSERT_EQ(s.status, 0) << test::tail(s.console);
  double gap = 0.0;
  for (int k = 0; k < 3; ++k)
    for (std::size_t n = 0; n < s.u[k].size(); ++n) gap = std::max(gap, std::fabs(s.u[k][n] - ref.u[k][n]));
  EXPECT_LT(gap, 1e-4 * V);
}

// A transient run (NSTAC = 0) of the start-up of Couette flow from rest: the
// pass test comes from the velocity passes (the pressure pass has no
// equations), so the run goes through every step to the one printed step
// and ends there with the confirmed steady state; printing every step, the
// coupled check runs only once the passes have settled, and the run ends
// there.
TEST_F(CellRun, TransientRunGoesThroughItsStepsAndEndsSteady) {
  HexaDeck d = cell_box(2, 2, 4, 1.0, 1.0, 1.0);
  d.nstac = 0;
  const int steps = 40;
  d.periods = {{steps, 0.1}};
  d.nprint = steps;
  d.epstr = 1e-8;
  d.value = [&d](double, double, double z, int q) { return q == 1 ? z / d.Lz : 0.0; };
  const Solved all = solve(d);
  ASSERT_EQ(all.status, 0) << test::tail(all.console);
  EXPECT_EQ(test::occurrences(all.console, CHECKED), 1);
  EXPECT_EQ(test::occurrences(all.console, "NOT YET STEADY"), 0);
  for (int K = 1; K <= steps; ++K)
    EXPECT_NE(all.console.find(step_line(K)), std::string::npos) << K;
  for (int k = 0; k <= d.nz; ++k) EXPECT_NEAR(all.u[0][d.node(1, 1, k) - 1], d.z(k) / d.Lz, 1e-7);

  d.nprint = 1;
  const Solved early = solve(d);
  ASSERT_EQ(early.status, 0) << test::tail(early.console);
  // One check, or more when the first finds the start-up still moving or
  // the penalty pressure not yet reached (then the next step starts from
  // the coupled state).
  EXPECT_GE(test::occurrences(early.console, CHECKED), 1);
  EXPECT_LE(test::occurrences(early.console, CHECKED), 3);
  // The start-up takes its time (steady to EPSTR from step 27 on, with
  // DT = 0.1 and H^2 rho / mu = 1): the run ends between.
  EXPECT_NE(early.console.find(step_line(10)), std::string::npos);
  EXPECT_EQ(early.console.find(step_line(steps)), std::string::npos);

  // EPSTR says where the passes stop: v and w, zero throughout, are judged
  // against the velocity as a whole (not against themselves, which would
  // hold them to the roundoff floor whatever EPSTR), so a looser tolerance
  // ends the run earlier, confirmed at its own tolerance.
  auto last_step = [](const Solved& r) {
    int last = 0;
    for (int K = 1; K <= steps; ++K)
      if (r.console.find(step_line(K)) != std::string::npos) last = K;
    return last;
  };
  d.epstr = 1e-4;
  const Solved loose = solve(d);
  ASSERT_EQ(loose.status, 0) << test::tail(loose.console);
  EXPECT_LT(last_step(loose), last_step(early));
  for (int k = 0; k <= d.nz; ++k) EXPECT_NEAR(loose.u[0][d.node(1, 1, k) - 1], d.z(k) / d.Lz, 1e-3);
}

// The closed annulus 1 < r < 2, 0.25 high, of nr x nt x 1 bricks cut into
// prism rows (8-node rows, collapsed), its inner cylinder turning at speed
// 1, the outer at rest, the ends slip planes; PENALT 1E4, MU 0.1, rho 1,
// METOD 4, RELAXW 0.1, 600 steps.
HexaDeck prism_annulus(int nr, int nt) {
  const double H = 0.25;
  HexaDeck d;
  test::annulus_mesh(d, nr, nt, H);
  std::vector<std::vector<int>> prisms;
  for (const auto& w : d.own_rows)
    for (std::array<int, 3> c : {std::array<int, 3>{0, 1, 2}, std::array<int, 3>{0, 2, 3}}) {
      std::sort(c.begin(), c.end(), [&](int a, int b) { return w[a] < w[b]; });
      prisms.push_back({w[c[0]], w[c[1]], w[c[2]], w[c[2]], w[c[0] + 4], w[c[1] + 4], w[c[2] + 4], w[c[2] + 4], 1});
    }
  d.own_rows = prisms;
  d.visc = 0.1;
  d.dens = 1.0;
  d.penalt = 1e4;
  d.metod = 4;
  d.relaxw = 0.1;
  d.epstr = 1e-6;
  d.nprint = 10;
  d.periods = {{600, 1.0}};
  auto wall = [](double x, double y) {
    const double r = std::hypot(x, y);
    return r < 1 + 1e-9 || r > 2 - 1e-9;
  };
  d.fixed = [=](double x, double y, double z, int q) {
    return (q <= 3 && wall(x, y)) || (q == 3 && (z < 1e-12 || z > H - 1e-12));
  };
  d.value = [=](double x, double y, double, int q) {
    const double r = std::hypot(x, y);
    if (q > 2 || !wall(x, y) || r > 1.5) return 0.0;
    return q == 1 ? -y / r : x / r;
  };
  return d;
}

// The passes converge linearly, at a rate the mesh sets: the annulus of 2 x
// 16 bricks ends at step 70, that of 4 x 64 needs about 1010 steps (its
// change falls by 0.986 a step, whatever PENALT, 1E2 0.980, and density, 0
// or 1). Its run of 600 steps had ended at its last step with status 1; it
// now stops within its first 100 steps, naming the rate, the steps needed
// and those left, whatever its printing interval (printed every 400 steps,
// it had been judged only at step 400, over spans of 400 steps, never). The
// coarse annulus ends as before, quietly.
TEST(CellRunRate, PassesTooSlowForTheStepsLeftStopEarlyAndSayWhy) {
  for (const int nt : {16, 64, -64}) {
    SCOPED_TRACE(nt);
    HexaDeck d = prism_annulus(nt == 16 ? 2 : 4, std::abs(nt));
    if (nt < 0) d.nprint = 400;
    test::TempDir dir;
    test::write_file(dir / "annulus.dat", d.text());
    testing::internal::CaptureStdout();
    const int status = test::run_deck_in_process("annulus.dat");
    const std::string console = testing::internal::GetCapturedStdout();
    const std::string stop = "THE SEGREGATED PASSES CANNOT END BY THE LAST STEP";
    if (nt == 16) {
      EXPECT_EQ(status, 0) << test::tail(console);
      EXPECT_EQ(console.find(stop), std::string::npos);
      continue;
    }
    EXPECT_EQ(status, 1);
    const std::size_t at = console.find(stop);
    ASSERT_NE(at, std::string::npos) << test::tail(console);
    EXPECT_EQ(console.find(step_line(100)), std::string::npos);  // early, not at step 600
    int K = 0, more = 0, left = 0;
    double q = 0.0;
    ASSERT_EQ(std::sscanf(console.c_str() + at, "THE SEGREGATED PASSES CANNOT END BY THE LAST STEP: AT STEP %d THEIR "
                          "CHANGE FALLS BY A FACTOR %lf A STEP, AND THE STATE NEEDS ABOUT %d STEPS MORE TO REACH "
                          "EPSTR, WHERE %d ARE LEFT", &K, &q, &more, &left), 4);
    EXPECT_NEAR(q, 0.986, 0.002);
    EXPECT_EQ(left, 600 - K);
    EXPECT_NEAR(K + more, 1010, 150);  // the steps the run of 1500 took
  }
}

}  // namespace
}  // namespace golt
