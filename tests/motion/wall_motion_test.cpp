// Wall motion of the built-in plane geometries: every model against its
// closed form, the mesh velocity of the first and of later iterations of a
// step, the nodes a model leaves alone, the gating by MODMOT and NSTAC, the
// constants file of the bump channel, and the driver's adapter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/common_records.hpp"
#include "base/control_blocks.hpp"
#include "driver/element_loop_dispatch.hpp"
#include "base/step_context.hpp"
#include "base/platform/stop.hpp"
#include "base/platform/units.hpp"
#include "legacy/plane/el2do.hpp"
#include "legacy/plane/elal2o.hpp"
#include "legacy/spatial/hexa3o.hpp"
#include "legacy/spatial/hexo31.hpp"
#include "legacy/spatial/hexo33.hpp"
#include "motion/wall_motion.hpp"
#include "support/hexa_deck.hpp"
#include "support/plane_deck.hpp"
#include "support/test_support.hpp"

namespace golt {
namespace {

constexpr double TWO_PI = 6.283185307179586;

// The node arrays of a small plane problem. Node records and mesh
// velocities start from distinct sentinels, so that any write shows.
struct Nodes {
  std::int32_t NP;
  std::vector<double> G, X, XC, VM, Z;
  std::vector<std::int32_t> ID;
  std::vector<std::int32_t> NZ;  // NZAD(3, k) of the records (their values are not read)
  std::int32_t NSTAC = 0;
  double T = 0.0;

  explicit Nodes(std::int32_t np, int nz = 0)
      : NP(np), G(12 * np), X(3 * np), XC(3 * np), VM(3 * np), Z(nz), ID(6 * np, 1) {
    for (std::size_t i = 0; i < G.size(); ++i) G[i] = 1000.0 + static_cast<double>(i);
    for (std::size_t i = 0; i < VM.size(); ++i) VM[i] = -500.0 - static_cast<double>(i);
  }
  void place(int n, double x, double y, double z = 0.25) {
    X[3 * (n - 1)] = XC[3 * (n - 1)] = x;
    X[3 * (n - 1) + 1] = XC[3 * (n - 1) + 1] = y;
    X[3 * (n - 1) + 2] = XC[3 * (n - 1) + 2] = z;
  }
  void wall(int n) { ID[6 * (n - 1)] = ID[6 * (n - 1) + 1] = 0; }
  double& g(int i, int k, int n) { return G[(i - 1) + 2 * ((k - 1) + 6 * (n - 1))]; }
  double x0(int i, int n) const { return X[(i - 1) + 3 * (n - 1)]; }
  double& xc(int i, int n) { return XC[(i - 1) + 3 * (n - 1)]; }
  double& vm(int i, int n) { return VM[(i - 1) + 3 * (n - 1)]; }
  void run(double t, double dt, std::int32_t K, double nu = 0.0) {
    T = t;
    std::vector<double> values(std::max(Z.size(), NZ.size() / 3));
    std::copy(Z.begin(), Z.end(), values.begin());
    MOVWAL(G.data(), X.data(), XC.data(), ID.data(), T, NP, VM.data(), dt, NSTAC, values.data(), nu, K,
           static_cast<std::int32_t>(values.size()), NZ.empty() ? nullptr : NZ.data());
  }
};

class WallMotion : public ::testing::Test {
 protected:
  void SetUp() override { WALMOT = WALMOT_t{}; }
  void TearDown() override { WALMOT = WALMOT_t{}; }
};

// Runs the deck `text` in this process in a temporary directory: the exit
// status, with the console in `console` (the results stay in the work
// array).
int run_in_process(const std::string& text, std::string& console) {
  test::TempDir dir;
  test::write_file(dir / "motion.dat", text);
  testing::internal::CaptureStdout();
  const int status = test::run_deck_in_process("motion.dat");
  console = testing::internal::GetCapturedStdout();
  fio::close_all();
  return status;
}

// A 3 x 3 patch of nodes around the dilation centre.
Nodes patch() {
  Nodes m(9);
  int n = 0;
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) m.place(++n, -0.0215 + 0.01 * i, 0.02 * j - 0.01);
  return m;
}

double scale_k(double volchg) {
  const double a = std::cbrt(1.0 + volchg);
  return (a - 1.0) / (a + 1.0);
}

TEST_F(WallMotion, SelectorAndSteadinessDecideWhetherAnythingIsWritten) {
  struct Case {
    int modmot, nstac;
    bool writes;
  } cases[] = {{0, 0, false}, {4, 0, false}, {0, 1, false},  {4, 1, false}, {1, 1, false},
               {7, 1, false}, {-3, 1, false}, {1, 0, true},  {7, 0, true},  {-3, 0, true},
               {3, 1, true},  {5, 1, true},  {11, 1, true}, {2, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE("MODMOT=" + std::to_string(c.modmot) + " NSTAC=" + std::to_string(c.nstac));
    test::TempDir dir;
    test::write_file(dir / "CONST.TXT", "1.0\n2.0\n3.0\n4.0\n");
    WALMOT = WALMOT_t{};
    WALMOT.MODMOT = c.modmot;
    WALMOT.TPERM = 1.0;
    WALMOT.VOLCHG = 0.5;
    WALMOT.NODACR = 2;
    Nodes m = patch();
    for (int n = 1; n <= 9; ++n) m.wall(n);
    const Nodes before = m;
    m.NSTAC = c.nstac;
    m.run(0.3, 0.1, 3, 1.0);
    const bool changed = m.G != before.G || m.XC != before.XC || m.VM != before.VM;
    EXPECT_EQ(changed, c.writes);
  }
}

TEST_F(WallMotion, DilationFollowsTheScaleFactorAQuarterPeriodEarly) {
  WALMOT.MODMOT = 1;
  WALMOT.TPERM = 0.8;
  WALMOT.VOLCHG = 0.3;
  const double k = scale_k(0.3), w = TWO_PI / 0.8, dt = 0.05;
  Nodes m = patch();
  const std::vector<double> G0 = m.G;
  double prev[2][10];
  for (int n = 1; n <= 9; ++n) prev[0][n] = m.xc(1, n), prev[1][n] = m.xc(2, n);
  for (double t : {0.05, 0.1, 0.35}) {
    m.run(t, dt, 1);
    const double s = 1.0 + k * std::sin(w * (t - 0.2));
    for (int n = 1; n <= 9; ++n) {
      const double x = (m.x0(1, n) + 0.0215) * s - 0.0215, y = m.x0(2, n) * s;
      EXPECT_NEAR(m.xc(1, n), x, 1e-15);
      EXPECT_NEAR(m.xc(2, n), y, 1e-15);
      EXPECT_NEAR(m.vm(1, n), (x - prev[0][n]) / dt, 1e-12);
      EXPECT_NEAR(m.vm(2, n), (y - prev[1][n]) / dt, 1e-12);
      EXPECT_EQ(m.xc(3, n), 0.25);             // third coordinate never written
      EXPECT_EQ(m.vm(3, n), -500.0 - (3 * (n - 1) + 2));
      prev[0][n] = x, prev[1][n] = y;
    }
    // Later iterations of the same step: same mesh, no mesh velocity.
    const std::vector<double> XC1 = m.XC;
    m.run(t, dt, 1);
    EXPECT_EQ(m.XC, XC1);
    for (int n = 1; n <= 9; ++n) {
      EXPECT_EQ(m.vm(1, n), 0.0);
      EXPECT_EQ(m.vm(2, n), 0.0);
    }
  }
  EXPECT_EQ(m.G, G0);  // no node is a wall: the dilation prescribes no velocity
}

// The walls (both velocities fixed, no velocity record) move with the mesh:
// their velocity is the dilation's exact rate, d/dt of the positions, on
// the axes WMP31 dilates (0 on the other). A free node and a node whose
// velocity has a record keep theirs; a pressure record leaves a wall a wall.
TEST_F(WallMotion, DilationGivesItsWallsTheRateOfTheMesh) {
  const double k = scale_k(0.3), w = TWO_PI / 0.8, t = 0.35, dt = 1e-6;
  for (const int axes : {0, 1, 2}) {
    SCOPED_TRACE("WMP31=" + std::to_string(axes));
    WALMOT = WALMOT_t{};
    WALMOT.MODMOT = 1;
    WALMOT.TPERM = 0.8;
    WALMOT.VOLCHG = 0.3;
    WALMOT.WMP31 = axes;
    Nodes m = patch();
    for (int n : {1, 2, 3, 4, 6, 7, 8, 9}) m.wall(n);
    m.NZ = {8, 1, 1, 1, 4, 1};  // node 8's u, node 1's pressure
    const Nodes before = m;
    m.run(t - dt, dt, 1);
    const std::vector<double> earlier = m.XC;
    m.run(t, dt, 1);
    const double rate = k * w * std::cos(w * (t - 0.2));
    for (int n : {1, 2, 3, 4, 6, 7, 9}) {
      SCOPED_TRACE(n);
      const double u = axes != 2 ? (m.x0(1, n) + 0.0215) * rate : 0.0, v = axes != 1 ? m.x0(2, n) * rate : 0.0;
      EXPECT_NEAR(m.g(2, 1, n), u, 1e-13);
      EXPECT_NEAR(m.g(2, 2, n), v, 1e-13);
      // the rate of the positions themselves
      EXPECT_NEAR(m.g(2, 1, n), (m.xc(1, n) - earlier[3 * (n - 1)]) / dt, 1e-7);
      EXPECT_NEAR(m.g(2, 2, n), (m.xc(2, n) - earlier[3 * (n - 1) + 1]) / dt, 1e-7);
      EXPECT_EQ(m.g(1, 1, n), before.G[12 * (n - 1)]);  // the slot of the last step is left alone
    }
    for (int n : {5, 8})
      for (int c = 1; c <= 2; ++c) EXPECT_EQ(m.g(2, c, n), before.G[12 * (n - 1) + 2 * (c - 1) + 1]) << n;
  }
}

TEST_F(WallMotion, DilationAtTimeZeroIsTheSmallestSize) {
  WALMOT.MODMOT = 1;
  WALMOT.TPERM = 2.0;
  WALMOT.VOLCHG = 0.7;
  const double k = scale_k(0.7);
  Nodes m = patch();
  m.run(0.0, 0.1, 1);
  for (int n = 1; n <= 9; ++n) EXPECT_NEAR(m.xc(2, n), m.x0(2, n) * (1.0 - k), 1e-16);
  for (int n : {1, 4, 7}) EXPECT_NEAR(m.xc(1, n), -0.0215, 1e-16);  // on the centre line x = -0.0215
  EXPECT_NEAR(m.xc(1, 3), 0.02 * (1.0 - k) - 0.0215, 1e-16);
}

TEST_F(WallMotion, DilationAxesByWMP31) {
  struct Case {
    int wmp31;
    bool x, y;
  } cases[] = {{0, true, true}, {1, true, false}, {2, false, true}, {3, false, false}, {-1, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("WMP31=" + std::to_string(c.wmp31));
    WALMOT.MODMOT = 1;
    WALMOT.TPERM = 1.0;
    WALMOT.VOLCHG = 0.5;
    WALMOT.WMP31 = c.wmp31;
    Nodes m = patch();
    m.run(0.1, 0.1, 1);
    for (int n = 1; n <= 9; ++n) {
      if (n % 3 != 1) {
        EXPECT_EQ(m.xc(1, n) != m.x0(1, n), c.x);
      }
      EXPECT_EQ(m.xc(2, n) != m.x0(2, n), c.y);
      if (!c.x) {
        EXPECT_EQ(m.vm(1, n), 0.0);
      }
      if (!c.y) {
        EXPECT_EQ(m.vm(2, n), 0.0);
      }
    }
  }
}

TEST_F(WallMotion, InflowRowPrescribesTheFirstAndTheLastRow) {
  WALMOT.MODMOT = 1;
  WALMOT.WMP30 = 1;
  WALMOT.NODLIN = 3;
  WALMOT.TPERM = 0.5;
  Nodes m(10, 3);
  for (int n = 1; n <= 10; ++n) m.place(n, 0.1 * n, 0.0);
  m.Z = {1.5, -2.0, 4.0};
  const Nodes before = m;
  const double t = 0.07, f = std::sin(TWO_PI / 0.5 * t);
  m.run(t, 0.1, 1);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_DOUBLE_EQ(m.g(2, 2, i), m.Z[i - 1] * f);
    EXPECT_DOUBLE_EQ(m.g(2, 2, 10 - 3 - 1 + i), m.Z[i - 1] * f);
  }
  for (int n : {4, 5, 10}) EXPECT_EQ(m.g(2, 2, n), before.G[1 + 2 * (1 + 6 * (n - 1))]);
  EXPECT_EQ(m.XC, before.XC);
  EXPECT_EQ(m.VM, before.VM);
}

TEST_F(WallMotion, RadialExpansionStepOneIsSteadyWithTheSourceVelocity) {
  WALMOT.MODMOT = 2;
  WALMOT.NODLIN = 2;
  WALMOT.WMP21 = 0.5;
  const double nu = 0.01;
  Nodes m(9);  // three lines of three nodes; the outer node of line 2 is on the axis
  const double outer[3] = {0.2, 0.0, -0.4};
  for (int l = 0; l < 3; ++l)
    for (int p = 0; p < 3; ++p) m.place(3 * l + p + 1, outer[l] * p / 2.0, 0.1 * l);
  const Nodes before = m;
  m.run(0.1, 0.1, 1, nu);
  EXPECT_EQ(m.NSTAC, 1);
  EXPECT_EQ(m.XC, before.XC);
  EXPECT_EQ(m.VM, before.VM);
  for (int e : {3, 9}) {
    EXPECT_DOUBLE_EQ(m.g(1, 1, e), 0.5 * nu / m.x0(1, e));
    EXPECT_DOUBLE_EQ(m.g(2, 1, e), 0.5 * nu / m.x0(1, e));
  }
  EXPECT_EQ(m.g(2, 1, 6), before.G[1 + 2 * 6 * 5]);  // no infinite velocity on the axis
  EXPECT_TRUE(std::isfinite(m.g(1, 1, 6)));
}

TEST_F(WallMotion, RadialExpansionMovesFromStepTwo) {
  WALMOT.MODMOT = 2;
  WALMOT.NODLIN = 3;
  WALMOT.WMP21 = 0.5;
  const double nu = 0.02, dt = 0.25, c = 0.5 * nu;
  // Two lines of four nodes: one from the axis, one from x = 0.2 (the inner
  // wall of an annulus) to 0.6.
  Nodes m(8);
  for (int p = 0; p < 4; ++p) m.place(p + 1, 0.3 * p / 3.0, 0.0), m.place(p + 5, 0.2 + 0.4 * p / 3.0, 1.0);
  m.run(0.0, dt, 1, nu);
  ASSERT_EQ(m.NSTAC, 1);

  // Step 2: time 0, the input mesh, transient from now on.
  m.run(0.5, dt, 2, nu);
  EXPECT_EQ(m.T, 0.0);
  EXPECT_EQ(m.NSTAC, 0);
  for (int n = 1; n <= 8; ++n) EXPECT_DOUBLE_EQ(m.xc(1, n), m.x0(1, n));
  EXPECT_EQ(m.vm(1, 4), 0.0);
  EXPECT_DOUBLE_EQ(m.g(2, 1, 4), c / 0.3);

  // Step 3 at t: R = x0 sqrt(1 + 2 t c / x0^2), inner nodes evenly spaced
  // from the line's first node to R.
  const double t = 0.75;
  const std::vector<double> prev = m.XC;
  const double vm3 = m.vm(1, 1);
  m.run(t, dt, 3, nu);
  EXPECT_EQ(m.T, t);
  for (int l = 0; l < 2; ++l) {
    const int e = 4 * l + 4;
    const double x0 = m.x0(1, e), R = x0 * std::sqrt(1.0 + 2.0 * t * c / (x0 * x0));
    EXPECT_NEAR(m.xc(1, e), R, 1e-15);
    EXPECT_NEAR(m.vm(1, e), (R - prev[3 * (e - 1)]) / dt, 1e-13);
    EXPECT_EQ(m.vm(2, e), 0.0);
    EXPECT_NEAR(m.g(2, 1, e), c / R, 1e-15);
    const double first = m.x0(1, 4 * l + 1);
    for (int p = 2; p <= 3; ++p) {
      const int n = 4 * l + p;
      const double x = first + (p - 1) * (R - first) / 3.0;
      EXPECT_NEAR(m.xc(1, n), x, 1e-15);
      EXPECT_NEAR(m.vm(1, n), (x - prev[3 * (n - 1)]) / dt, 1e-13);
      EXPECT_EQ(m.xc(2, n), m.x0(2, n));
    }
  }
  EXPECT_EQ(m.xc(1, 1), 0.0);  // first node of a line stays
  EXPECT_EQ(m.xc(1, 5), 0.2);
  EXPECT_EQ(m.vm(1, 1), vm3);
  m.run(t, dt, 3, nu);  // a later iteration of step 3
  EXPECT_EQ(m.vm(1, 4), 0.0);
  EXPECT_EQ(m.vm(1, 7), 0.0);
}

TEST_F(WallMotion, RadialExpansionSkipsACollapsedLine) {
  WALMOT.MODMOT = 2;
  WALMOT.NODLIN = 1;
  WALMOT.WMP21 = -1.0;  // a sink: q = 1 - 2 t nu / x0^2 turns negative
  Nodes m(4);
  m.place(1, 0.0, 0.0), m.place(2, 0.1, 0.0), m.place(3, 0.0, 1.0), m.place(4, 10.0, 1.0);
  const Nodes before = m;
  m.run(1.0, 0.1, 3, 0.1);
  EXPECT_EQ(m.xc(1, 2), 0.1);
  EXPECT_EQ(m.vm(1, 2), before.VM[3]);
  EXPECT_EQ(m.g(2, 1, 2), before.G[1 + 12]);
  EXPECT_NEAR(m.xc(1, 4), 10.0 * std::sqrt(1.0 - 0.2 / 100.0), 1e-14);
}

TEST_F(WallMotion, InflowSectionsCarryTwoPulsatingProfiles) {
  WALMOT.MODMOT = 3;
  WALMOT.NODACR = 4;
  WALMOT.TPERM = 0.9;
  WALMOT.WMP02 = 30.0;
  WALMOT.WMP04 = 2.0;
  WALMOT.WMP05 = 3.0;
  WALMOT.WMP06 = 10.0;
  WALMOT.WMP07 = -45.0;
  const int NP = 13;  // 3 other nodes, then two sections of 5
  Nodes m(NP);
  m.place(1, 5, 5), m.place(2, 6, 5), m.place(3, 7, 5);
  for (int i = 0; i < 5; ++i) m.place(4 + i, 1.0 + 0.5 * i, 2.0 + 0.25 * i), m.place(9 + i, 4.0, 0.1 * i);
  const Nodes before = m;
  const double t = 0.2, w = TWO_PI / 0.9, d = 3.141592653589793 / 180.0;
  m.run(t, 0.1, 1);
  const double xc = 2.0, yc = 2.5, h = 0.5 * std::sqrt(4.0 + 1.0);
  for (int i = 0; i <= 2; ++i) {
    const int P = 5 + i, Q = 10 + i;
    const double r = std::hypot(m.x0(1, P) - xc, m.x0(2, P) - yc) / h, sg = 1.0 - r * r;
    const double A1 = 2.0 * sg * std::sin(w * t + 10 * d), A2 = 3.0 * sg * std::sin(w * t - 45 * d);
    EXPECT_NEAR(m.g(2, 1, P), -A1 * std::sin(30 * d), 1e-14);
    EXPECT_NEAR(m.g(2, 2, P), -A1 * std::cos(30 * d), 1e-14);
    EXPECT_NEAR(m.g(2, 1, Q), A2 * std::sin(30 * d), 1e-14);
    EXPECT_NEAR(m.g(2, 2, Q), -A2 * std::cos(30 * d), 1e-14);
  }
  EXPECT_EQ(m.XC, before.XC);
  EXPECT_EQ(m.VM, before.VM);
  for (int n : {1, 2, 3, 4, 8, 9, 13})
    for (int k = 1; k <= 2; ++k) EXPECT_EQ(m.g(2, k, n), before.G[1 + 2 * ((k - 1) + 6 * (n - 1))]);

  WALMOT.NODACR = 1;  // sections without inner nodes
  Nodes one(4);
  const Nodes one0 = one;
  one.run(t, 0.1, 1);
  EXPECT_EQ(one.G, one0.G);
}

class BumpChannel : public WallMotion {
 protected:
  void SetUp() override {
    WallMotion::SetUp();
    WALMOT.MODMOT = 5;
    WALMOT.TPERM = 1.2;
    WALMOT.VOLCHG = 0.4;
    WALMOT.WMP14 = 0.05;  // H
    WALMOT.DMOT = 0.005;  // D
    WALMOT.WMP28 = 2;
    WALMOT.WMP19 = 0.1;
    WALMOT.WMP20 = 0.02;  // bumps at y = 0.02 and 0.12
  }
};

TEST_F(BumpChannel, BumpNodesFollowTheirClassAndOthersScale) {
  test::TempDir dir;
  test::write_file(dir / "CONST.TXT", "  0.5 first\n\n-2.0e-4, ignored\n1.5\n3.0E-5\n");
  const double C[4] = {0.5, -2.0e-4, 1.5, 3.0e-5};
  const double pi = 3.141592653589793, H = 0.05, D = 0.005;
  struct Node {
    double x, y;
    int cls;
  } nodes[] = {
      {H - 0.0125 + 2 * D, 0.02, 1},                                       // circle B, distance D
      {H - 0.0125 + D, 0.12 + D, 1},                                       // on the line of test A
      {H - D + D * std::cos(pi / 3), 0.12 - 2 * D + D * std::sin(pi / 3), 2},  // circle C
      {H - D + D * std::cos(pi / 4), 0.02 + 2 * D - D * std::sin(pi / 4), 2},  // circle D
      {0.049, 0.02 - D, 2},                                                // test A beyond the bump
      {0.01, 0.3, 0},
      {0.03, 0.07, 0},
  };
  const int NP = 7;
  Nodes m(NP);
  for (int n = 1; n <= NP; ++n) m.place(n, nodes[n - 1].x, nodes[n - 1].y);
  for (int n = 1; n <= 5; ++n) m.wall(n);
  const Nodes before = m;
  const double k = scale_k(0.4), w = TWO_PI / 1.2, t = 0.4, dt = 0.1;
  m.run(t, dt, 4);
  const double s = 1.0 + k * std::sin(w * t);
  for (int n = 1; n <= NP; ++n) {
    SCOPED_TRACE("node " + std::to_string(n));
    const double x0 = m.x0(1, n), y0 = m.x0(2, n);
    double x, u;
    if (nodes[n - 1].cls == 0) {
      x = x0 * s, u = x0 * w * k * std::cos(w * t);
    } else {
      const double f = nodes[n - 1].cls == 1 ? C[0] * x0 + C[1] / x0 : C[2] * x0 + C[3] / x0;
      x = x0 + k * H * f * std::sin(w * t), u = f * w * H * k * std::cos(w * t);
    }
    EXPECT_NEAR(m.xc(1, n), x, 1e-15);
    EXPECT_NEAR(m.xc(2, n), y0 * s, 1e-15);
    EXPECT_NEAR(m.vm(1, n), (x - x0) / dt, 1e-13);
    EXPECT_NEAR(m.vm(2, n), (y0 * s - y0) / dt, 1e-13);
    if (n <= 5) {
      EXPECT_NEAR(m.g(2, 1, n), u, 1e-14);
      EXPECT_NEAR(m.g(2, 2, n), y0 * w * k * std::cos(w * t), 1e-14);
    } else {
      EXPECT_EQ(m.g(2, 1, n), before.G[1 + 12 * (n - 1)]);
    }
  }
  m.run(t, dt, 4);
  for (int n = 1; n <= NP; ++n) {
    EXPECT_EQ(m.vm(1, n), 0.0);
    EXPECT_EQ(m.vm(2, n), 0.0);
  }
}

TEST_F(BumpChannel, ConstantsAreReadAgainAtEveryCall) {
  test::TempDir dir;
  Nodes m(1);
  m.place(1, 0.05 - 0.0125 + 0.01, 0.02);  // class 1
  test::write_file(dir / "CONST.TXT", "1.0\n0.0\n0.0\n0.0\n");
  m.run(0.3, 0.1, 1);
  const double x1 = m.xc(1, 1);
  test::write_file(dir / "CONST.TXT", "2*2.0\n0.0\n0.0\n0.0\n");  // r*value: the value counts
  m.run(0.3, 0.1, 1);
  const double k = scale_k(0.4), sn = std::sin(TWO_PI / 1.2 * 0.3), x0 = m.x0(1, 1);
  EXPECT_NEAR(x1 - x0, k * 0.05 * x0 * sn, 1e-15);
  EXPECT_NEAR(m.xc(1, 1) - x0, k * 0.05 * 2.0 * x0 * sn, 1e-15);
}

TEST_F(BumpChannel, BadConstantsFileStopsTheRunNamingIt) {
  const char* files[] = {nullptr, "1.0\n2.0\n3.0\n", "1.0\nabc\n3.0\n4.0\n", "1.0\n,2.0\n3.0\n4.0\n",
                         "1.0\n/\n3.0\n4.0\n"};
  for (const char* text : files) {
    SCOPED_TRACE(text ? text : "(missing)");
    test::TempDir dir;
    if (text) test::write_file(dir / "CONST.TXT", text);
    Nodes m(1);
    m.place(1, 0.3, 0.3);
    testing::internal::CaptureStdout();
    try {
      m.run(0.3, 0.1, 1);
      ADD_FAILURE() << "no stop";
    } catch (const RunStop& stop) {
      EXPECT_EQ(stop.status, EXIT_INPUT);
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("CONST.TXT"), std::string::npos) << out;
    if (!text) {
      EXPECT_FALSE(std::filesystem::exists(dir / "CONST.TXT"));  // not created by the attempt
    }
  }
}

TEST_F(WallMotion, CompressionCycleOfOneHundredSteps) {
  WALMOT.MODMOT = 11;
  Nodes m(9);  // lines of three nodes: node 3 is the first with both velocities fixed
  for (int n = 1; n <= 9; ++n) m.place(n, 0.1 * n, 0.5 * n);
  for (int n : {3, 6, 9}) m.wall(n);
  m.wall(8);
  const Nodes before = m;
  const double dt = 0.01;
  struct Case {
    int K;
    double factor, velocity;  // x / x0 and moving-end velocity / (x0 / dt)
  } cases[] = {{1, 0.98, -0.02},  {20, 0.6, -0.02},   {21, 0.62, 0.02}, {40, 1.0, 0.02},
               {41, 1.0, -0.02 * 0.10000000149011612}, {100, 1.0, -0.02 * 0.10000000149011612},
               {101, 0.98, -0.02}, {120, 0.6, -0.02}, {140, 1.0, 0.02}};
  for (const Case& c : cases) {
    SCOPED_TRACE("K=" + std::to_string(c.K));
    m.run(0.0, dt, c.K);
    for (int n = 1; n <= 9; ++n) {
      EXPECT_NEAR(m.xc(1, n), c.factor * m.x0(1, n), 1e-15);
      EXPECT_EQ(m.xc(2, n), m.x0(2, n));
      if (n % 3 == 0) {
        EXPECT_NEAR(m.g(2, 1, n), c.velocity * m.x0(1, n) / dt, 1e-13);
      } else {
        EXPECT_EQ(m.g(2, 1, n), before.G[1 + 12 * (n - 1)]);
      }
    }
    EXPECT_EQ(m.VM, before.VM);
  }
  EXPECT_EQ(m.xc(1, 9), m.x0(1, 9));  // K = 140 (phase 40) gives the input position exactly
}

TEST_F(WallMotion, CompressionCycleWithoutAFixedNodeDoesNothing) {
  WALMOT.MODMOT = 11;
  Nodes m(4);
  for (int n = 1; n <= 4; ++n) m.place(n, n, 0);
  const Nodes before = m;
  m.run(0.0, 0.1, 5);
  EXPECT_EQ(m.XC, before.XC);
  EXPECT_EQ(m.G, before.G);
}

TEST_F(WallMotion, ParametersAModelCannotUseStopTheRun) {
  struct Case {
    const char* what;
    void (*set)();
    double dt;
  } cases[] = {
      {"zero period", [] { WALMOT.MODMOT = 1; }, 0.1},
      {"zero step", [] { WALMOT.MODMOT = 1; WALMOT.TPERM = 1.0; }, 0.0},
      {"VOLCHG -2", [] { WALMOT.MODMOT = 1; WALMOT.TPERM = 1.0; WALMOT.VOLCHG = -2.0; }, 0.1},
      {"inflow row beyond ZADVR", [] { WALMOT.MODMOT = 1; WALMOT.TPERM = 1.0; WALMOT.WMP30 = 1; WALMOT.NODLIN = 2; }, 0.1},
      {"negative NODLIN", [] { WALMOT.MODMOT = 2; WALMOT.NODLIN = -1; }, 0.1},
      {"sections beyond NP", [] { WALMOT.MODMOT = 3; WALMOT.TPERM = 1.0; WALMOT.NODACR = 3; }, 0.1},
      {"zero step of case 11", [] { WALMOT.MODMOT = 11; }, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WALMOT = WALMOT_t{};
    c.set();
    Nodes m(4, 1);
    for (int n = 1; n <= 4; ++n) m.place(n, n, 0), m.wall(n);
    testing::internal::CaptureStdout();
    EXPECT_THROW(m.run(0.3, c.dt, 3, 1.0), RunStop);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("WALL MOTION"), std::string::npos);
  }
}

TEST_F(WallMotion, DriverAdapterPassesTheControlWords) {
  EXPECT_EQ(family_services().before_plane_loop, &MOVWAL_step);
  WALMOT.MODMOT = 2;
  WALMOT.NODLIN = 1;
  WALMOT.WMP21 = 2.0;
  Nodes m(2);
  m.place(1, 0.0, 0.0), m.place(2, 0.5, 0.0);
  ICONTR ic{};
  RCONTR rc{};
  ic.NPT = 2;
  ic.KKORAK = 1;
  rc.AMI = 0.3;
  rc.GUSM = 2.0;
  rc.VVREME = 0.7;
  double DT[2] = {0.5, 0.25};
  StepContext s;
  s.ic = &ic, s.rc = &rc, s.IPER = 2, s.DT = DT;
  s.step.period = 2, s.step.DT = DT[1];
  s.GNODE = m.G.data(), s.CORD = m.X.data(), s.CCORD = m.XC.data(), s.ID = m.ID.data();
  s.VMESH = m.VM.data(), s.ZADVR = m.Z.data();
  IterationState it;
  MOVWAL_step(s, it);
  EXPECT_EQ(ic.NSTAC, 1);
  EXPECT_DOUBLE_EQ(m.g(2, 1, 2), 2.0 * 0.15 / 0.5);
  ic.KKORAK = 2;
  MOVWAL_step(s, it);
  EXPECT_EQ(ic.NSTAC, 0);
  EXPECT_EQ(rc.VVREME, 0.0);
  ic.KKORAK = 3;
  rc.VVREME = 1.0;
  MOVWAL_step(s, it);
  const double R = 0.5 * std::sqrt(1.0 + 2.0 * 1.0 * 0.3 / (0.25));
  EXPECT_NEAR(m.xc(1, 2), R, 1e-15);
  EXPECT_NEAR(m.vm(1, 2), (R - 0.5) / 0.25, 1e-13);  // DT of period 2
}

// The whole road: the wall-motion cards of a deck fill WALMOT, and the driver
// moves the mesh before every plane loop. A transient conduction run on the
// example plate with the uniform dilation ends with the mesh of the last time.
TEST_F(WallMotion, DeckWithWallMotionCardsMovesTheMeshDuringARun) {
  if (const std::string why = unsupported_combination(2, 1, 0, 0.0, 4, 0); !why.empty()) GTEST_SKIP() << why;
  std::string deck = test::read_file(test::source_path("examples/conduction.dat"));
  auto replace = [&deck](const std::string& from, const std::string& to) {
    const std::size_t p = deck.find(from);
    ASSERT_NE(p, std::string::npos) << from;
    deck.replace(p, from.size(), to);
  };
  // Transient, three steps of 0.1; MODMOT = 1 with TPERM 1, VOLCHG 0.5, both
  // axes (and the opening DMOT that the chamber inflow factor of MODMOT = 1
  // scales the prescribed values with).
  replace("        45    1    1    1    1    1    2    0    0    1\n",
          "        45    1    1    0    1    1    2    0    0    1\n");
  replace("\n    1       1.0\n", "\n    3       0.1\n");
  replace("    2        32    0    0\n",
          "    2        32    0    1\n     1.000 0.5000000 0.0000000 0.1000000\n    0\n");
  test::TempDir dir;
  test::write_file(dir / "moving.dat", deck);
  testing::internal::CaptureStdout();
  const int status = test::run_deck_in_process("moving.dat");
  const std::string console = testing::internal::GetCapturedStdout();
  ASSERT_EQ(status, 0) << console;
  EXPECT_EQ(WALMOT.MODMOT, 1);
  EXPECT_EQ(WALMOT.TPERM, 1.0);
  const ICONTR& ic = icontr_at(ints(1)[2]);
  const double* X = reals(ic.LCORD);
  const double* XC = reals(ic.LCCORD);
  const double k = scale_k(0.5), s = 1.0 + k * std::sin(TWO_PI * (0.3 - 0.25));
  for (int n = 0; n < ic.NPT; ++n) {
    EXPECT_NEAR(XC[3 * n], (X[3 * n] + 0.0215) * s - 0.0215, 1e-12) << n + 1;
    EXPECT_NEAR(XC[3 * n + 1], X[3 * n + 1] * s, 1e-12) << n + 1;
  }
  // The graphics file is a universal file: its first line is a delimiter.
  fio::close_all();
  EXPECT_EQ(test::read_file(dir / "moving.unv").substr(0, 14), "    -1\n    15\n");
}

// The compression cycle in a steady run, its nodes in lines along x ending at
// pistons x = 2 (both velocities fixed; before them no node has both fixed:
// the bottom y = 0 a symmetry line, the end x = 0 open with v = 0, the top a
// wall): each step solves the steady flow on that step's mesh, pushed by
// that step's piston speed 0.02 x0 / DT. At step 3 the mesh is 0.94 of its
// length and the open end lets out the piston's flow, 0.04 H.
TEST_F(WallMotion, CompressionCycleInASteadyRunSolvesEachStepsPistonFlow) {
  if (const std::string why = unsupported_combination(2, 1, 0, 0.0, 9, 0); !why.empty()) GTEST_SKIP() << why;
  test::PlaneDeck d;
  d.nx = 2, d.ny = 2, d.W = 2.0;
  d.visc = 0.1;
  d.periods = {{3, 1.0}};
  d.modmot = 11;
  d.fixed = [&](double x, double y, int k) {
    if (x == d.W || y == d.H) return k <= 2;
    return k == 2 && (x == 0.0 || y == 0.0);
  };
  test::TempDir dir;
  test::write_file(dir / "piston.dat", d.text());
  testing::internal::CaptureStdout();
  const int status = test::run_deck_in_process("piston.dat");
  const std::string console = testing::internal::GetCapturedStdout();
  fio::close_all();
  ASSERT_EQ(status, 0) << console;
  EXPECT_EQ(console.find("WARNING"), std::string::npos) << console;
  const ICONTR& ic = icontr_at(ints(1)[2]);
  const double* XC = reals(ic.LCCORD);
  double flux = 0.0;  // Simpson's rule over the two elements of the open end
  for (int j = 0; j < d.my(); ++j) {
    const int n = d.node(d.mx() - 1, j);
    EXPECT_NEAR(XC[3 * (n - 1)], 0.94 * 2.0, 1e-12);
    EXPECT_NEAR(test::node_value(n, 1), -0.04, 1e-12);
    const double w = j == 0 || j == d.my() - 1 ? 1.0 : j % 2 == 1 ? 4.0 : 2.0;
    flux += w * test::node_value(d.node(0, j), 1) * (d.H / (d.my() - 1)) / 3.0;
  }
  EXPECT_NEAR(flux, -0.04 * d.H, 1e-4);
}

// The radial expansion through the whole program: an axisymmetric annulus
// 1 <= r <= 2 of 8 x 2 nine-node elements fed u = 1/r at r = 1, its outer
// wall the moving end of each radial line, WMP21 nu = 1. Step 1 is steady
// at R = 2, the motion starts at step 2 from t = 0 and advances one DT a
// step: after step K the outer radius is R = 2 (1 + 2 (K - 2) DT / 4)^(1/2),
// the velocity the source flow 1/r and the pressure (1/R^2 - 1/r^2)/2.
TEST_F(WallMotion, RadialExpansionClockStartsAtStepTwoAndAdvancesOneStepAStep) {
  for (const int iale : {1, 2}) {
    SCOPED_TRACE("IALE=" + std::to_string(iale));
    if (const std::string why = unsupported_combination(2, 1, iale, 0.0, 9, 0); !why.empty()) GTEST_SKIP() << why;
    test::PlaneDeck d;
    d.nx = 8, d.ny = 2, d.W = 1.0, d.H = 0.5;
    d.indax = 1, d.nstac = 0, d.iale = iale;
    d.visc = 0.1;
    d.periods = {{3, 0.05}};
    d.modmot = 2;
    d.motion_cards = {"       1.0       0.0       0.0       0.0       0.0       0.0       0.0    0",
                      "   16    0       0.0       0.0      10.0    0       0.0       0.0    0    0"};
    d.place = [](double x, double y) { return std::pair{x + 1.0, y}; };
    d.fixed = [&](double x, double y, int k) {
      if (k == 4) return x == d.W && y == 0.0;
      if (x == 0.0 || x == d.W) return k <= 2;
      return k == 2 && (y == 0.0 || y == d.H);
    };
    d.value = [](double x, double, int k) { return k == 1 && x == 0.0 ? 1.0 : 0.0; };
    std::string console;
    ASSERT_EQ(run_in_process(d.text(), console), 0) << console;
    const ICONTR& ic = icontr_at(ints(1)[2]);
    const double* XC = reals(ic.LCCORD);
    const double R = 2.0 * std::sqrt(1.0 + 2.0 * 0.05 / 4.0);  // t = DT after step 3
    for (int j = 0; j < d.my(); ++j)
      for (int i = 0; i < d.mx(); ++i) {
        const int n = d.node(i, j);
        const double r = XC[3 * (n - 1)];
        EXPECT_NEAR(r, 1.0 + (R - 1.0) * i / (d.mx() - 1), 1e-12) << n;
        EXPECT_NEAR(test::node_value(n, 1), 1.0 / r, 1e-3) << n;
        if (d.corner(i, j)) { EXPECT_NEAR(test::node_value(n, 4), 0.5 * (1.0 / (R * R) - 1.0 / (r * r)), 5e-3) << n; }
      }
  }
}

// The compression cycle's piston at start-up: a channel 0 <= x <= 1 of 8 x 2
// nine-node elements between slip walls, open at x = 0 (p = 0), its lines
// along x ending at the piston x = 1. The fluid starts at rest and the
// piston at -0.02 / DT = -2: the flow is the plug u = -2 on every moving
// mesh, with the pressure p = 200 x that accelerates it in the one step.
TEST_F(WallMotion, CompressionCyclePistonStartsAPlugFlowOnEveryMesh) {
  for (const int iale : {0, 1, 2}) {
    SCOPED_TRACE("IALE=" + std::to_string(iale));
    if (const std::string why = unsupported_combination(2, 1, iale, 0.0, 9, 0); !why.empty()) GTEST_SKIP() << why;
    test::PlaneDeck d;
    d.nx = 8, d.ny = 2, d.W = 1.0, d.H = 0.5;
    d.nstac = 0, d.iale = iale;
    d.visc = 0.1;
    d.periods = {{1, 0.01}};
    d.modmot = 11;
    d.fixed = [&](double x, double y, int k) {
      if (x == d.W) return k <= 2;
      if (x == 0.0) return k == 2 || k == 4;
      return k == 2 && (y == 0.0 || y == d.H);
    };
    std::string console;
    ASSERT_EQ(run_in_process(d.text(), console), 0) << console;
    const ICONTR& ic = icontr_at(ints(1)[2]);
    const double* XC = reals(ic.LCCORD);
    for (int n = 1; n <= d.np(); ++n) {
      EXPECT_NEAR(test::node_value(n, 1), -2.0, 1e-6) << n;
      EXPECT_NEAR(test::node_value(n, 2), 0.0, 1e-9) << n;
    }
    for (int j = 0; j < d.my(); j += 2)
      for (int i = 0; i < d.mx(); i += 2) {
        const int n = d.node(i, j);
        EXPECT_NEAR(test::node_value(n, 4), 200.0 * XC[3 * (n - 1)], 1e-4) << n;
      }
  }
}

// The pulsating inflow row through the whole program (test::inflow_row_deck):
// the flow must be that of the same deck whose rows are prescribed-value
// records on a sine time function, whatever VOLCHG (the chamber's inflow
// factor has no part in it), and the input must not warn of a moving mesh:
// the mesh stays.
TEST_F(WallMotion, InflowRowSolvesAsTheSameValuesGivenAsRecords) {
  if (const std::string why = unsupported_combination(2, 1, 0, 0.0, 9, 0); !why.empty()) GTEST_SKIP() << why;
  auto solve = [](const std::string& text, std::string& console) {
    EXPECT_EQ(run_in_process(text, console), 0) << console;
    std::vector<double> v;
    for (int n = 1; n <= 81; ++n) v.push_back(test::node_value(n, 2));
    return v;
  };
  std::string console;
  const std::vector<double> records = solve(test::inflow_row_deck(false, 0.0), console);
  EXPECT_NEAR(records[4], std::sin(TWO_PI * 0.24), 1e-7);  // node 5, x = 1/2
  for (const double volchg : {0.0, 0.1}) {
    SCOPED_TRACE("VOLCHG=" + std::to_string(volchg));
    const std::vector<double> row = solve(test::inflow_row_deck(true, volchg), console);
    EXPECT_EQ(console.find("WARNING"), std::string::npos) << console;
    for (int n = 1; n <= 81; ++n) EXPECT_NEAR(row[n - 1], records[n - 1], 1e-6) << n;
  }
}

// A closed channel whose bottom and top rows carry the same time-varying
// inflow (test::inflow_row_deck): every section carries the flow that
// enters, 2/3 sin(2 pi t). The time term couples the free nodes to the
// prescribed ones through the boundary's own change over the step; a
// previous state that held the step's new prescribed values lost it and
// gave 0.6376 at y = 0.5 and 0.6790 at y = 1 against 0.6654 entering.
// Now 0.6620, 0.6653 and 0.6661 at y = 0.5, 1, 1.5; at DT / 8 0.6619,
// 0.6653, 0.6661: what is left is the mesh's weak continuity, not time.
TEST_F(WallMotion, TimeVaryingInflowCarriesItsFlowThroughEverySection) {
  if (const std::string why = unsupported_combination(2, 1, 0, 0.0, 9, 0); !why.empty()) GTEST_SKIP() << why;
  const double entering = 2.0 / 3.0 * std::sin(TWO_PI * 0.24);
  for (const bool row : {false, true}) {
    SCOPED_TRACE(row ? "inflow row" : "records");
    std::string console;
    ASSERT_EQ(run_in_process(test::inflow_row_deck(row, 0.0), console), 0) << console;
    // 9 nodes a row at x = i/8: Simpson's rule on each element is exact
    // for the quadratic velocity.
    for (const int j : {2, 4, 6}) {
      double q = 0.0;
      for (int e = 0; e < 4; ++e) {
        const int n = 9 * j + 2 * e + 1;
        q += (test::node_value(n, 2) + 4.0 * test::node_value(n + 1, 2) + test::node_value(n + 2, 2)) / 24.0;
      }
      EXPECT_NEAR(q, entering, 5e-3) << "y = " << 0.25 * j;
    }
  }
}

// Heat on a mesh the wall motion moves, the fluid at rest (records of 0 for
// its velocities, so that the motion gives the walls no velocity): T = x is
// steady, and the moving nodes carry it only through the convection relative
// to the mesh, -w . grad T. The plane channel dilation (MODMOT = 5) on 9-node
// elements and the spatial chamber (any MODMOT, 8-node hexahedra), under the
// relative convection of the coupled loops (IALE = 1, ELEM2D and HEXA3D,
// backward Euler and BDF2, whose mesh velocity is its own difference of the
// coordinates) and the moving-mesh loops (IALE = 2, ELAL2D and ELAL3D,
// backward Euler): T = x at the nodes' places to the digits of the end's
// time function (3e-9). The heat rows had convected with the fluid's own
// velocity, 0, in the residual of the coupled loops (their matrix took
// u - w) and in matrix and residual alike in the moving-mesh loops, so that
// the node values stayed where they started: 0.023 (plane) and 0.040
// (hexahedra) off at t = 0.3. The earlier loops in the slots of the loops
// they stand for (EL2DO1 in ELEM2D's, ELAL2O in ELAL2D's, HEXO31, HEXO33
// and HEXA3O in HEXA3D's) had the coupled loops' fault: 0.023 and 0.040
// alike. The face x = 0 stays at x = 0; the moving end holds T on a time
// function of its place; the start is T = x of the start mesh from
// "INITIAL.UNV".
TEST_F(WallMotion, HeatOnAMovingMeshIsCarriedByTheRelativeConvection) {
  constexpr int STEPS = 20;
  constexpr double T_END = 0.3, DT = T_END / STEPS;
  const double a = std::cbrt(1.3), k = (a - 1.0) / (a + 1.0);  // VOLCHG 0.3
  struct Case {
    bool spatial;
    int iale, nstac;
    ElementLoopFn earlier = nullptr;  // in the slot of the loop the deck selects
    const char* earlier_name = "";
  };
  for (const Case c : {Case{false, 1, 0}, Case{false, 1, 2}, Case{false, 2, 0}, Case{true, 1, 0}, Case{true, 1, 2},
                       Case{true, 2, 0}, Case{false, 1, 0, EL2DO1, "EL2DO1"}, Case{false, 2, 0, ELAL2O, "ELAL2O"},
                       Case{true, 1, 0, HEXO31, "HEXO31"}, Case{true, 1, 0, HEXO33, "HEXO33"},
                       Case{true, 1, 0, HEXA3O, "HEXA3O"}}) {
    const bool spatial = c.spatial;
    SCOPED_TRACE(std::string(spatial ? "hexahedra, chamber" : "plane, channel dilation") + ", IALE " +
                 std::to_string(c.iale) + ", NSTAC " + std::to_string(c.nstac) + " " + c.earlier_name);
    const ElementLoop slot = spatial ? (c.iale == 2 ? ElementLoop::ELAL3D : ElementLoop::HEXA3D)
                                     : (c.iale == 2 ? ElementLoop::ELAL2D : ElementLoop::ELEM2D);
    const ElementLoopEntry own = element_loop_entry(slot);
    if (c.earlier) override_element_loop(slot, {c.earlier, true, false});
    // The scale of the motion at t: the chamber is smallest at t = 0.
    auto scale = [spatial, k](double t) {
      return spatial ? 1.0 + k * std::sin(TWO_PI * (t - 0.25)) : 1.0 + k * std::sin(TWO_PI * t);
    };
    std::vector<std::pair<double, double>> end;
    for (int i = 0; i <= 2 * STEPS; ++i) end.emplace_back(T_END * i / (2 * STEPS), scale(T_END * i / (2 * STEPS)));
    end.emplace_back(1.0e6, scale(T_END));
    std::string text;
    std::vector<std::pair<int, double>> start;  // node, x0
    if (spatial) {
      test::HexaDeck d;
      d.nx = 4, d.ny = d.nz = 1;
      d.nstac = c.nstac, d.iale = c.iale, d.indfl = 0;
      d.dens = 2.0, d.visc = 0.3, d.cond = 0.3, d.spech = 1.5;
      d.modmot = 2, d.tperm = 1.0, d.volchg = 0.3;
      d.periods = {{STEPS, DT}};
      d.nprint = STEPS;
      d.fixed = [](double x, double, double, int q) { return q <= 3 || (q == 5 && (x == 0.0 || x == 1.0)); };
      d.zero_record = [](double, double, double, int q) { return q <= 3; };
      d.value = [](double x, double, double, int q) { return q == 5 && x == 1.0 ? 1.0 : 0.0; };
      d.more_tf = {end};
      d.tf_of = [](double, double, double, int q) { return q == 5 ? 2 : 1; };
      d.irest = 1;
      text = d.text();
      for (const auto& [g, n] : d.numbering()) start.emplace_back(n, d.x(std::get<0>(g)));
    } else {
      test::PlaneDeck d;
      d.nx = 4, d.ny = 1, d.W = 1.0, d.H = 0.25;
      d.nstac = c.nstac, d.iale = c.iale, d.indfl = 0;
      d.dens = 2.0, d.visc = 0.3, d.cond = 0.3, d.spech = 1.5;
      d.modmot = 5;
      d.motion_cards = {"     1.000 0.3000000 0.0000000 0.0000000 0.0000000 0.0000000 0.0000000    0",
                        "    0    0 0.0000000 0.0000000 0.0000000    0 0.0000000 0.0000000    0    0"};
      d.periods = {{STEPS, DT}};
      d.nprint = STEPS;
      d.fixed = [](double x, double, int q) { return q <= 2 || q == 4 || (q == 5 && (x == 0.0 || x == 1.0)); };
      d.zero_velocity_records = true;
      d.value = [](double x, double, int q) { return q == 5 && x == 1.0 ? 1.0 : 0.0; };
      d.more_tf = {end};
      d.tf_of = [](double, double, int q) { return q == 5 ? 2 : 1; };
      text = d.text();
      for (int j = 0; j < d.my(); ++j)
        for (int i = 0; i < d.mx(); ++i) start.emplace_back(d.node(i, j), d.x(i));
    }
    const std::string card = "\n    1    0\n";
    ASSERT_NE(text.find(card), std::string::npos);
    text.replace(text.find(card), card.size(), "\n    1    1\n");  // INITUN = 1
    test::TempDir dir;
    test::write_file(dir / "heat.dat", text);
    test::write_file(dir / "CONST.TXT", "1.0\n0.0\n0.5\n0.0\n");
    std::string initial = "0.0\n";
    for (const auto& [n, x0] : start) {
      char line[64];
      std::snprintf(line, sizeof line, "%d\n%.17g\n", n, x0 * scale(0.0));
      initial += line;
    }
    test::write_file(dir / "INITIAL.UNV", initial);
    testing::internal::CaptureStdout();
    const int status = test::run_deck_in_process("heat.dat");
    const std::string console = testing::internal::GetCapturedStdout();
    fio::close_all();
    override_element_loop(slot, own);
    ASSERT_EQ(status, 0) << test::tail(console);
    const ICONTR& ic = icontr_at(ints(1)[2]);
    const double* XC = reals(ic.LCCORD);
    double moved = 0.0, error = 0.0;
    for (const auto& [n, x0] : start) {
      const double x = XC[3 * (n - 1)];
      moved = std::max(moved, std::fabs(x - x0 * scale(0.0)));
      error = std::max(error, std::fabs(test::node_value(n, 5) - x));
    }
    EXPECT_GT(moved, 0.03);
    EXPECT_LT(error, 1e-8);  // the ten columns of the end's time function table
    // The heat with the fluid held is linear: a matrix that is the tangent
    // of the residual solves each step in one iteration, the second only
    // confirming it (the plane loops' first step takes two more, its second
    // iteration dropping the time residual). The moving-mesh loops' matrix
    // had convected with the fluid's velocity while their residual took
    // u - w: 82 and 77 iterations.
    int iterations = 0;
    for (std::size_t at = console.find("ITER="); at != std::string::npos; at = console.find("ITER=", at + 1))
      ++iterations;
    EXPECT_LE(iterations, 2 * STEPS + 2);
  }
}

}  // namespace
}  // namespace golt
