// The morphs of fixed node ranges at their closed forms: the compression's
// end step, the extrusion's growing step, the end grading of rows, the layer
// z scaling, the pulsating tube rings at a quarter period, the ring bulge and
// the layer stack.
#include "tools/mesh/mesh_morphs.hpp"
#include "driver/program_reset.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "base/common_records.hpp"
#include "tools/mesh/mesh_test_support.hpp"

namespace golt {
namespace {

std::vector<double> numbered(std::int64_t NP) {
  std::vector<double> c(3 * static_cast<std::size_t>(NP));
  for (std::size_t k = 0; k < c.size(); ++k) c[k] = 0.001 * static_cast<double>(k) - 7.0;
  return c;
}
double& at(std::vector<double>& c, std::int64_t n, int d) { return c[3 * static_cast<std::size_t>(n - 1) + d - 1]; }

TEST(MeshMorphs, CompressionOverTwentySteps) {
  // Two nodes: one above z = 0, one below.
  std::vector<double> cord = {1.0, 2.0, 3.0, 1.0, -4.0, -6.0};
  auto run = [&](std::int32_t K, std::vector<double>& ccord, std::vector<double>& gnode) {
    ccord = cord;
    gnode.assign(24, 9.0);
    MORPH1(RView2(cord.data(), 3, 2), 0, 0, 2, 0, 0, RView2(ccord.data(), 3, 2), K, RView3(gnode.data(), 2, 6, 2));
  };
  std::vector<double> c10, g10, c20, g20, c21, g21;
  run(10, c10, g10);
  EXPECT_EQ(c10[5], -3.0);                       // z below 0 halved
  EXPECT_DOUBLE_EQ(c10[1], (1.5 - 10 * 1.275 / 20) * 2.0);
  EXPECT_DOUBLE_EQ(g10[5], (15.0 - 3.0) * 100.0 / -15.0 * 0.5);  // vz of the node above
  EXPECT_EQ(g10[4], g10[5]);
  EXPECT_EQ(g10[12 + 5], 9.0);                   // the node below keeps its vz
  run(20, c20, g20);
  run(21, c21, g21);
  EXPECT_EQ(c20[1], c21[1]);  // g(20) is 0.2250000000000001 as held in 64 bits
  EXPECT_EQ(c21[4], 0.2250000000000001 * -4.0);
  EXPECT_EQ(g21[5], 0.0);
  EXPECT_EQ(g21[12 + 5], 0.0);
}

TEST(MeshMorphs, ExtrusionStepGrowsAfterEveryNthNode) {
  std::vector<double> cord = numbered(15808);
  const std::vector<double> input = cord;
  MORPH2(RView2(cord.data(), 3, 15808), 0);
  auto moved = [&](std::int64_t n, int d) { return at(cord, n, d) - input[3 * (n - 1) + d - 1]; };
  EXPECT_NEAR(moved(13323, 2), 0.1 * 0.4794649, 1e-12);
  EXPECT_NEAR(moved(13347, 1), 0.1 * -0.1951095, 1e-12);   // the 25th: still 0.1
  EXPECT_NEAR(moved(13348, 1), 0.14 * -0.1951095, 1e-12);  // the 26th: 0.1 x 1.4
  EXPECT_NEAR(moved(13698 + 49, 2), 0.14 * 0.36989708, 1e-12);
  EXPECT_NEAR(moved(14808 + 25, 3), 0.125 * -0.435922, 1e-12);
  EXPECT_NEAR(moved(15807, 3), 0.1 * std::pow(1.25, 19) * 0.4364946, 1e-9);
  EXPECT_EQ(moved(13322, 1), 0.0);
  EXPECT_EQ(moved(15808, 1), 0.0);
  EXPECT_EQ(moved(13323, 3), 0.0);
}

TEST(MeshMorphs, EndGradingOfRowsAndLayerScaling) {
  // M = 10, two layers of 100 nodes: every row runs from x = 0 to x = 27 at
  // y = row number.
  const std::int32_t M = 10, NP = 200;
  std::vector<double> cord(3 * NP, 0.0);
  for (std::int32_t n = 1; n <= NP; ++n) {
    at(cord, n, 1) = 3.0 * ((n - 1) % M);
    at(cord, n, 1) = ((n - 1) % M) == M - 1 ? 27.0 : at(cord, n, 1);
    at(cord, n, 2) = (n - 1) / M;
    at(cord, n, 3) = 6.0;
  }
  const std::vector<double> input = cord;
  MORPH3(RView2(cord.data(), 3, NP), NP, M);
  for (std::int32_t n = 1; n <= NP; ++n) {
    const int row = (n - 1) / M % M, q = (n - 1) % M;
    // h = 1/27: the three nodes next to each end at 1, 2, 3 (and 24, 25, 26).
    const double x = row > 5 || q == 0 || q == M - 1 || (q > 3 && q < M - 4) ? input[3 * (n - 1)]
                     : q <= 3                                                 ? q
                                                                              : 27.0 - (M - 1 - q);
    EXPECT_NEAR(at(cord, n, 1), x, 1e-12) << n;
    EXPECT_NEAR(at(cord, n, 2), input[3 * (n - 1) + 1], 1e-12) << n;
    EXPECT_EQ(at(cord, n, 3), 6.0);
  }

  // MORPH4 with M = 5: the first 20 nodes of each layer of 25.
  std::vector<double> z(3 * 50, 6.0);
  MORPH4(RView2(z.data(), 3, 50), 50, 5);
  for (std::int32_t n = 1; n <= 50; ++n) EXPECT_EQ(at(z, n, 3), (n - 1) % 25 < 20 ? 2.0 : 6.0) << n;
  EXPECT_EQ(at(z, 1, 1), 6.0);
  MORPH5(RView2(z.data(), 3, 50), 50);
  EXPECT_EQ(at(z, 50, 1), 6.0 * 0.0001);
}

// The two-tube mesh: ring r of a tube holds nodes first + 132 r + m, m =
// 0..65, its centre at m = 5; nodes on unit circles about (0, 0, r) (tube 1)
// and (10, 0, r) (tube 2).
constexpr std::int32_t TUBE1 = 6415, TUBE2 = 6481;
std::vector<double> tubes() {
  std::vector<double> c(3 * 7765, 0.0);
  for (std::int32_t first : {TUBE1, TUBE2})
    for (int r = 0; r <= 9; ++r)
      for (int m = 0; m < 66; ++m) {
        const std::int64_t n = first + 132 * r + m;
        const double a = 0.1 * m;
        const double radius = m == 5 ? 0.0 : 1.0;
        at(c, n, 1) = (first == TUBE2 ? 10.0 : 0.0) + radius * std::cos(a);
        at(c, n, 2) = radius * std::sin(a);
        at(c, n, 3) = r;
      }
  return c;
}

TEST(MeshMorphs, TubeRingsPulsateAboutLayerZero) {
  std::vector<double> cord = tubes(), ccord(cord.size(), -1.0), gnode(12 * 7765, 0.5);
  std::vector<std::int32_t> id(6 * 7765, 1);
  for (std::int32_t n : {TUBE1 + 132 * 3 + 10, TUBE2 + 132 * 9 + 65})
    for (int k = 0; k < 3; ++k) id[6 * (n - 1) + k] = 0;  // wall nodes
  reset_common_records();
  WALMOT.MODMOT = 1;
  WALMOT.TPERM = 2.0;
  WALMOT.VOLCHG = 0.3;
  auto run = [&](double time) {
    TUBMOV(RView3(gnode.data(), 2, 6, 7765), RView2(cord.data(), 3, 7765), RView2(ccord.data(), 3, 7765),
           IView2(id.data(), 6, 7765), time);
  };
  // At a quarter period sin(phi) = 0: the rings at their reference places,
  // the wall velocities at their largest, (reference - centre) w k.
  run(0.5);
  const double w = 2 * std::numbers::pi / 2.0, a = std::cbrt(1.3), k = 4 * (a - 1) / (a + 1);
  for (std::int32_t first : {TUBE1, TUBE2})
    for (int r = 0; r <= 9; ++r)
      for (int m = 0; m < 66; ++m) {
        const std::int64_t n = first + 132 * r + m;
        for (int d = 1; d <= 3; ++d)
          ASSERT_NEAR(ccord[3 * (n - 1) + d - 1], r == 0 ? -1.0 : cord[3 * (n - 1) + d - 1], 1e-14) << n;
      }
  const std::int64_t wall = TUBE1 + 132 * 3 + 10;
  EXPECT_NEAR(gnode[12 * (wall - 1) + 1], std::cos(1.0) * w * k, 1e-14);
  EXPECT_NEAR(gnode[12 * (wall - 1) + 5], 3.0 * w * k, 1e-14);  // z measured from layer 0's centre
  EXPECT_EQ(gnode[12 * (wall - 1) + 0], 0.5);
  EXPECT_EQ(gnode[12 * (wall + 1 - 1) + 1], 0.5);  // not a wall node
  const std::int64_t wall2 = TUBE2 + 132 * 9 + 65;
  EXPECT_NEAR(gnode[12 * (wall2 - 1) + 3], std::sin(6.5) * w * k, 1e-14);
  // A quarter period later the rings are at their widest: f = 1 + k.
  run(1.0);
  EXPECT_NEAR(ccord[3 * (wall - 1)], (1 + k) * std::cos(1.0), 1e-14);
  // MODMOT = 0: nothing.
  const std::vector<double> before = ccord;
  WALMOT.MODMOT = 0;
  run(0.25);
  EXPECT_EQ(ccord, before);
  reset_common_records();
}

TEST(MeshMorphs, RingBulgeAndLayerStack) {
  std::vector<double> cord = tubes();
  RNGBLD(RView2(cord.data(), 3, 7765));
  for (int r = 0; r <= 9; ++r) {
    SCOPED_TRACE(r);
    // Tube 1: radius w(r) = 1 - (r - 9) r / 5 about its centre, then 1.5 times
    // that less half of ring 0 (rings 1-9): radius 1.5 w - 0.5, z 1.5 r.
    // Tube 2: radius 1 - (r - 9) r / 10, in place.
    const double w1 = 1.0 - (r - 9) * r / 5.0, w2 = 1.0 - (r - 9) * r / 10.0;
    const double radius1 = r == 0 ? 1.0 : 1.5 * w1 - 0.5;
    const std::int64_t n1 = TUBE1 + 132 * r + 20, n2 = TUBE2 + 132 * r + 20;
    EXPECT_NEAR(at(cord, n1, 1), radius1 * std::cos(2.0), 1e-12);
    EXPECT_NEAR(at(cord, n1, 3), r == 0 ? 0.0 : 1.5 * r, 1e-12);
    EXPECT_NEAR(at(cord, n2, 1), 10.0 + w2 * std::cos(2.0), 1e-12);
    EXPECT_NEAR(at(cord, n2, 2), w2 * std::sin(2.0), 1e-12);
    EXPECT_NEAR(at(cord, n2, 3), r, 1e-12);
  }

  // Layer stack: the source layer at 6,974 (x = 1 + 0.1 m, y = m, z = -m);
  // node 6,973 at x = 0, so d = (7.5 - 0) / 5.
  std::vector<double> c(3 * 7765, 0.0);
  for (int m = 0; m < 66; ++m) at(c, 6974 + m, 1) = 1 + 0.1 * m, at(c, 6974 + m, 2) = m, at(c, 6974 + m, 3) = -m;
  LAYSHF(RView2(c.data(), 3, 7765));
  const double d = 1.5;
  for (int L = 1; L <= 12; ++L)
    for (int m = 0; m < 66; ++m) {
      const std::int64_t n = 6908 + 66 * L + m;
      const double x = n >= 7700 && n <= 7764 ? 1 + 0.1 * 65 + d + 12 * d : 1 + 0.1 * m + d + (L == 1 ? 0 : L * d);
      ASSERT_NEAR(at(c, n, 1), x, 1e-12) << n;
      ASSERT_EQ(at(c, n, 2), m);
      ASSERT_EQ(at(c, n, 3), -m);
    }
}

}  // namespace
}  // namespace golt
