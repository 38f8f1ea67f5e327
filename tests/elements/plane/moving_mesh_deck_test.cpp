// Whole plane decks on a moving mesh (IALE = 1 relative convection, IALE = 2
// the moving-mesh loop) through the program: fields that do not depend on
// where the nodes are stay exact while the interior nodes move, the wall
// forces and the layered column are those of the fixed-mesh loop, and the
// wall dataset of a heat run holds no heat fluxes.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "base/common_records.hpp"
#include "base/control_blocks.hpp"
#include "base/platform/units.hpp"
#include "driver/element_loop_dispatch.hpp"
#include "base/step_context.hpp"
#include "base/work_array.hpp"
#include "elements/plane/elal2d.hpp"
#include "elements/plane/forc2d.hpp"
#include "motion/pulsating_chamber.hpp"
#include "tests/support/plane_deck.hpp"
#include "tests/support/test_support.hpp"

namespace golt::test {
namespace {

bool near(double a, double b) { return std::fabs(a - b) < 1e-12; }

constexpr double W = 2.0, H = 1.0;
constexpr double AMPLITUDE = 0.1, OMEGA = 6.283185307179586;

// The y displacement of a node of the [0,W] x [0,H] mesh at time t: a bubble
// that is zero on the whole boundary, so only interior nodes move.
double lift(double x, double y, double t) {
  return AMPLITUDE * std::sin(OMEGA * t) * 16.0 * x * (W - x) * y * (H - y) / (W * W * H * H);
}

// The x velocity the flow starts from (at the input positions).
double start_u = 0.0;
bool start_couette = false;

// A test motion in the place of the wall motion: it places the nodes for the
// step's time and, as the built-in motions do, writes (new - held) / DT. In
// the first iteration of the run it also sets the flow's start state, the
// exact field, which the deck cannot give.
void interior_motion(StepContext& s, IterationState& it) {
  const double t = s.rc->VVREME, DT = s.step.DT;
  const bool start = s.ic->KKORAK == 1 && it.ITER == 0;
  for (std::int64_t n = 0; n < s.ic->NPT; ++n) {
    const double x0 = s.CORD[3 * n], y0 = s.CORD[3 * n + 1];
    if (start) {
      // The flow has held this state since before the start.
      double* g = s.GNODE + 12 * n;
      g[0] = g[1] = start_couette ? start_u * y0 / H : start_u;
      if (s.LALEA) s.LALEA[3 * n] = g[0];
    }
    const double y = y0 + lift(x0, y0, t);
    s.VMESH[3 * n] = 0.0;
    s.VMESH[3 * n + 1] = (y - s.CCORD[3 * n + 1]) / DT;
    s.CCORD[3 * n + 1] = y;
  }
}

// SILE and SHEAR as the step leaves them, caught after the nodal forces.
std::vector<double> last_sile, last_shear;
void forces_and_capture(StepContext& s, IterationState& it) {
  FORC2D(s, it);
  last_sile.assign(s.SILE, s.SILE + 2 * s.ic->NPT);
  last_shear.assign(s.SHEAR, s.SHEAR + 3 * s.ic->NPT);
}

// Runs the deck with the given motion service (nullptr: the built-in wall
// motion) and the capture of the forces.
int run(const PlaneDeck& d, ElementLoopFn motion, const char* const_txt = nullptr) {
  FamilyServices& f = family_services();
  const FamilyServices saved = f;
  if (motion) f.before_plane_loop = motion;
  f.plane_forces = forces_and_capture;
  TempDir dir;
  write_file(dir / "case.dat", d.text());
  if (const_txt) write_file(dir / "CONST.TXT", const_txt);
  testing::internal::CaptureStdout();
  const int status = run_deck_in_process("case.dat");
  const std::string out = testing::internal::GetCapturedStdout();
  if (status != 0) std::fputs(out.substr(out.size() > 1500 ? out.size() - 1500 : 0).c_str(), stderr);  // the end of the console
  f = saved;
  return status;
}

// The deck's node grid, for the exact answers at each node.
struct Grid {
  const PlaneDeck& d;
  template <class F> void each(F f) const {
    for (int j = 0; j < d.my(); ++j)
      for (int i = 0; i < d.mx(); ++i) f(d.node(i, j), d.x(i), d.y(j));
  }
};

bool on_boundary(double x, double y) { return near(x, 0.0) || near(x, W) || near(y, 0.0) || near(y, H); }

// Fields that the mesh motion must not change: fluid at rest in a closed
// box, a uniform stream through a channel with slip walls, and Couette flow
// u = U y / H (whose gradient lies along the motion, so the nodal values
// change as the nodes move and only the mesh velocity makes up for it).
// Twenty transient steps while the interior nodes move up and down; the velocity
// at every node is the exact one at the node's place, with IALE = 1 and 2.
TEST(MovingMeshDeck, InteriorMotionLeavesPositionFreeFieldsExact) {
  struct Case {
    const char* name;
    double U;
    bool couette;
    double tol;  // position-free fields
  };
  const double U = 1.0;
  for (const Case c : {Case{"rest", 0.0, false, 1e-12}, Case{"uniform", U, false, 1e-10},
                       Case{"couette", U, true, 0.0}})
    for (int iale : {1, 2}) {
      SCOPED_TRACE(std::string(c.name) + " IALE=" + std::to_string(iale));
      PlaneDeck d;
      d.nx = 4;
      d.ny = 2;
      d.W = W;
      d.H = H;
      d.visc = 0.01;
      d.nstac = 0;
      d.iale = iale;
      d.periods = {{20, 0.025}};
      const bool closed = c.U == 0.0;
      const bool couette = c.couette;
      d.fixed = [=](double x, double y, int k) {
        if (closed) return (k <= 2 && on_boundary(x, y)) || (k == 4 && near(x, 0.0) && near(y, 0.0));
        if (k == 2) return on_boundary(x, y);
        if (k == 1) return near(x, 0.0) || (couette && (near(y, 0.0) || near(y, H)));
        return false;
      };
      d.value = [=](double x, double y, int k) {
        if (k != 1 || closed) return 0.0;
        if (couette) return near(x, 0.0) || near(y, H) ? c.U * y / H : 0.0;
        return c.U;
      };
      start_u = c.U;
      start_couette = couette;
      ASSERT_EQ(run(d, interior_motion), 0);
      const double t = 0.5;
      double err = 0.0;
      Grid{d}.each([&](int n, double x, double y) {
        const double yn = y + lift(x, y, t);
        const double u = couette ? c.U * yn / H : c.U;
        err = std::max({err, std::fabs(node_value(n, 1) - u), std::fabs(node_value(n, 2))});
      });
      // The moving-mesh loop's correction carries terms of the order of the
      // step (the change of the element over it), so Couette flow is held
      // to the step's truncation there (5e-4 here, 5e-3 with steps four
      // times as long); relative convection is exact. Without the mesh
      // velocity of the whole step both are off by 2e-2.
      const double tol = couette ? (iale == 1 ? 1e-12 : 1e-3) : c.tol;
      EXPECT_LE(err, tol);
    }
}

// The mesh velocity the moving-mesh loop sees in every iteration of every
// step. Transient, against the dilation of the default wall motion
// (MODMOT = 1): x = (x0 + 0.0215) s - 0.0215, y = y0 s with s = 1 + k sin(w
// (t - T/4)), so VMESH is (x(t) - x(t - DT)) / DT, the first step moving
// from the mesh at t = 0 (not from the input positions). Steady, with the
// dilating channel (MODMOT = 5, no bumps) placed at t = T/4: none.
double vmesh_error = 0.0;
int vmesh_checks = 0;
bool vmesh_steady = false;
void check_mesh_velocity(StepContext& s, IterationState& it) {
  const double T = 1.0, k = (std::cbrt(1.331) - 1.0) / (std::cbrt(1.331) + 1.0);
  const double t = s.rc->VVREME, DT = s.step.DT;
  auto scale = [&](double at) { return 1.0 + k * std::sin(OMEGA / T * (at - T / 4.0)); };
  const double ds = vmesh_steady ? 0.0 : (scale(t) - scale(t - DT)) / DT;
  for (std::int64_t n = 0; n < s.ic->NPT; ++n) {
    const double x0 = s.CORD[3 * n], y0 = s.CORD[3 * n + 1];
    vmesh_error = std::max({vmesh_error, std::fabs(s.VMESH[3 * n] - (x0 + 0.0215) * ds),
                            std::fabs(s.VMESH[3 * n + 1] - y0 * ds)});
  }
  ++vmesh_checks;
  ELAL2D(s, it);
}

TEST(MovingMeshDeck, WallMotionMeshVelocityInEveryIteration) {
  for (bool steady : {false, true}) {
    SCOPED_TRACE(steady);
    PlaneDeck d;
    d.nx = d.ny = 2;
    d.nstac = steady ? 1 : 0;
    d.iale = 2;
    d.periods = {{steady ? 2 : 4, steady ? 0.25 : 0.05}};
    d.modmot = steady ? 5 : 1;
    // TPERM = 1, VOLCHG = 0.331 (sizes 1 -+ 1/21), DMOT nonzero, WMP31 = 0;
    // no bumps.
    d.motion_cards = {"     1.000 0.3310000 0.0000000 0.0100000 0.0000000 0.0000000 0.0000000    0", ""};
    d.fixed = [](double x, double y, int k) {
      return (k <= 2 && (near(x, 0.0) || near(x, 1.0) || near(y, 0.0) || near(y, 1.0))) ||
             (k == 4 && near(x, 0.0) && near(y, 0.0));
    };
    // A body force (rho beta theta0 g = 1), so that the steps iterate.
    d.gx = d.beta = d.teta0 = 1.0;
    const ElementLoopEntry saved = element_loop_entry(ElementLoop::ELAL2D);
    override_element_loop(ElementLoop::ELAL2D, {check_mesh_velocity, false, false});
    vmesh_error = 0.0;
    vmesh_checks = 0;
    vmesh_steady = steady;
    const int status = run(d, nullptr, "0\n0\n0\n0\n");
    override_element_loop(ElementLoop::ELAL2D, saved);
    ASSERT_EQ(status, 0);
    EXPECT_GE(vmesh_checks, 2 * d.periods[0].first);  // more than one iteration per step
    EXPECT_LT(vmesh_error, 1e-9);
  }
}

// Couette flow u = 1.5 y between y = 0 and y = 1 on 2 x 2 nine-node
// elements of [0,2] x [0,1], mu = 0.2; with `heat`, also conduction between
// T = 0 at y = 0 and T = 1 at y = 1.
PlaneDeck couette_deck(int iale, bool heat) {
  PlaneDeck d;
  d.nx = d.ny = 2;
  d.W = 2.0;
  d.visc = 0.2;
  d.iale = iale;
  if (heat) {
    d.indfl = 0;
    d.cond = 2.0;
  }
  // The temperatures only with heat: a flow-only deck has none to prescribe.
  d.fixed = [heat](double x, double y, int k) {
    if (k == 5) return heat && (near(y, 0.0) || near(y, 1.0));
    return (k <= 2 && (near(x, 0.0) || near(y, 0.0) || near(y, 1.0))) || (k == 2 && near(x, 2.0));
  };
  d.value = [heat](double x, double y, int k) {
    if (k == 5) return heat && near(y, 1.0) ? 1.0 : 0.0;
    return k == 1 && (near(x, 0.0) || near(y, 1.0)) ? 1.5 * y : 0.0;
  };
  return d;
}

// The Couette bottom wall carries mu U L / H = 0.6 in x, the same with the
// moving-mesh loop (mesh at rest) as with the fixed one.
TEST(MovingMeshDeck, CouetteWallForcesOnceWithTheMovingMeshLoop) {
  for (int iale : {0, 2}) {
    SCOPED_TRACE(iale);
    const PlaneDeck d = couette_deck(iale, false);
    ASSERT_EQ(run(d, nullptr), 0);
    ASSERT_EQ(last_sile.size(), static_cast<std::size_t>(2 * d.np()));
    double bottom = 0.0;
    for (int i = 0; i < d.mx(); ++i) bottom += last_sile[2 * (d.node(i, 0) - 1)];
    EXPECT_NEAR(bottom, 0.6, 1e-6);
  }
}

// A column of two fluids, mu = 1 below y = 0.5 and mu = 3 above, sheared
// between u = 0 at y = 0 and u = 1 at y = 1: the layered answer u(0.25) =
// 0.375, u(0.5) = 0.75, u(0.75) = 0.875, with either loop.
TEST(MovingMeshDeck, TwoMaterialColumnIsLayered) {
  for (int iale : {0, 2}) {
    SCOPED_TRACE(iale);
    PlaneDeck d;
    d.nx = 1;
    d.ny = 2;
    d.visc = 1.0;
    d.more_visc = {3.0};
    d.material_at = [](double, double yc) { return yc > 0.5 ? 2 : 1; };
    d.iale = iale;
    d.fixed = [](double, double y, int k) {
      return (k == 2) || (k == 1 && (near(y, 0.0) || near(y, 1.0)));
    };
    d.value = [](double, double y, int k) { return k == 1 && near(y, 1.0) ? 1.0 : 0.0; };
    ASSERT_EQ(run(d, nullptr), 0);
    const double expect[3] = {0.375, 0.75, 0.875};
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR(node_value(d.node(1, j), 1), expect[j - 1], 1e-10) << j;
  }
}

// A heat run of the Couette channel: the wall dataset holds the wall shear
// of the fixed-mesh loop, mu U / H = 0.3 at the walls, not nodal heat
// fluxes.
TEST(MovingMeshDeck, HeatRunShearDatasetHoldsNoHeatFluxes) {
  std::vector<double> shear[2];
  for (int iale : {0, 2}) {
    SCOPED_TRACE(iale);
    const PlaneDeck d = couette_deck(iale, true);
    ASSERT_EQ(run(d, nullptr), 0);
    shear[iale / 2] = last_shear;
  }
  ASSERT_EQ(shear[0].size(), shear[1].size());
  double largest = 0.0;
  for (std::size_t i = 0; i < shear[0].size(); ++i) {
    EXPECT_NEAR(shear[1][i], shear[0][i], 1e-9) << i;
    largest = std::max(largest, std::fabs(shear[0][i]));
  }
  EXPECT_NEAR(largest, 0.3, 1e-7);
}

// The constant-vorticity box: 4 x 4 nine-node elements over the unit square,
// mu = 0.5, rho = 1, under the dilation of the wall motion (MODMOT = 1,
// WMP31 = 2: y = y0 s(t), s = 1 + k sin(w (t - T/4)), T = 1, k = 1/21), so
// that its top wall moves normal to itself. The field u = a y - c x, v = c y
// with c = s'/s (vorticity -a, wall shear mu a) holds the moving walls and
// the Navier-Stokes equations; it is prescribed on the whole boundary
// (each value on a time function of its own, tabulated at the steps and
// divided by the inflow factor that MODMOT = 1 applies), with p = 0 at the
// origin. From rest, 50 steps of 0.02 to t = 1, a turning point of the
// motion. Returns the top wall's shear x at its nodes, left to right, from
// the last VTK file.
std::vector<double> vorticity_box_top_shear(int iale, double a) {
  PlaneDeck d;
  d.nodes = 9;
  d.nx = d.ny = 4;
  d.visc = 0.5;
  d.nstac = 0;
  d.iale = iale;
  d.ibound = 1;
  const int steps = 50;
  const double DT = 0.02;
  d.periods = {{steps, DT}};
  d.nprint = steps;
  d.modmot = 1;
  // TPERM 1, VOLCHG 0.331, DMOT 1, WMP31 = 2; VOLBAS 0.
  d.motion_cards = {"     1.000 0.3310000 0.0000000 1.0000000 0.0000000 0.0000000 0.0000000    2", "    0"};
  WALMOT.MODMOT = 1, WALMOT.TPERM = 1.0, WALMOT.VOLCHG = 0.331, WALMOT.DMOT = 1.0, WALMOT.VOLBAS = 0.0;
  const double k = (std::cbrt(1.331) - 1.0) / (std::cbrt(1.331) + 1.0);
  auto exact = [=](double x0, double y0, double t, int q) {
    const double phase = OMEGA * (t - 0.25), sv = 1.0 + k * std::sin(phase), sp = k * OMEGA * std::cos(phase);
    return q == 1 ? a * y0 * sv - sp / sv * x0 : y0 * sp;
  };
  auto boundary = [](double x, double y) { return on_boundary(x, y) || near(x, 1.0) || near(y, 1.0); };
  // A time function per prescribed value (function 1 is unused).
  std::map<std::pair<int, int>, int> function;
  for (int j = 0; j < d.my(); ++j)
    for (int i = 0; i < d.mx(); ++i)
      for (int q : {1, 2}) {
        if (!boundary(d.x(i), d.y(j)) || exact(d.x(i), d.y(j), 0.5, q) == 0.0) continue;
        std::vector<std::pair<double, double>> table;
        for (int K = 0; K <= steps; ++K) {
          const double t = K * DT;
          table.push_back({t, exact(d.x(i), d.y(j), t, q) * PULFLX(0.0) / PULFLX(t)});
        }
        d.more_tf.push_back(table);
        function[{d.node(i, j), q}] = static_cast<int>(d.more_tf.size()) + 1;
      }
  d.fixed = [=](double x, double y, int q) { return (q <= 2 && boundary(x, y)) || (q == 4 && x == 0.0 && y == 0.0); };
  d.value = [&](double x, double y, int q) {
    return q <= 2 && boundary(x, y) && exact(x, y, 0.5, q) != 0.0 ? 1.0 / PULFLX(0.0) : 0.0;
  };
  d.tf_of = [&](double x, double y, int q) {
    const int i = static_cast<int>(std::lround(x * (d.mx() - 1))), j = static_cast<int>(std::lround(y * (d.my() - 1)));
    return function.at({d.node(i, j), q});
  };
  TempDir dir;
  write_file(dir / "case.dat", d.text());
  testing::internal::CaptureStdout();
  const int status = run_deck_in_process("case.dat");
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 0) << tail(out);
  fio::close_all();
  const auto shear = vtk_vectors(last_vtk_file(dir.path()), "ShearStress");
  std::vector<double> top;
  if (shear.size() != static_cast<std::size_t>(d.np())) return top;
  for (int i = 0; i < d.mx(); ++i) top.push_back(shear[d.node(i, d.my() - 1) - 1][0]);
  return top;
}

// The top wall, which the wall motion moves normal to itself, is a wall
// whatever IALE is: its shear is -mu a = -0.5 within the 9-node element's
// 2.6 % (the box's pressure is quadratic: the elements' is bilinear) at
// every node under IALE = 0, 1 and 2. Before, IALE = 0 took the moving
// nodes for nodes at rest (0.000 at every node), and at the turning point
// IALE = 1 and 2 gave 0.000 too: the step's value (0 there) less the mean
// motion over the step was measured against the records' largest speed
// without the inflow factor (1/1617 of the real one). With a = 0.1 the
// wall's motion normal to itself outruns its sliding at times: IALE = 0
// gives the shear of IALE = 1 within 1 %.
TEST(MovingMeshDeck, WallThatTheWallMotionMovesIsAWallUnderEveryIale) {
  for (int iale : {0, 1, 2}) {
    SCOPED_TRACE("IALE=" + std::to_string(iale));
    const std::vector<double> top = vorticity_box_top_shear(iale, 1.0);
    ASSERT_EQ(top.size(), 9u);
    for (std::size_t i = 0; i < top.size(); ++i) EXPECT_NEAR(top[i], -0.5, 0.03 * 0.5) << "node " << i;
  }
  const std::vector<double> slow_moved = vorticity_box_top_shear(1, 0.1), slow_fixed = vorticity_box_top_shear(0, 0.1);
  ASSERT_EQ(slow_moved.size(), 9u);
  ASSERT_EQ(slow_fixed.size(), 9u);
  for (std::size_t i = 0; i < slow_moved.size(); ++i) {
    EXPECT_NEAR(slow_moved[i], -0.05, 0.3 * 0.05) << "node " << i;
    EXPECT_NEAR(slow_fixed[i], slow_moved[i], 0.01 * 0.05) << "node " << i;
  }
}

}  // namespace
}  // namespace golt::test
