// The closed-form test fields at their known values, the initial fields
// written to the free nodes only, the breathing wall at TIME 0 and a quarter
// period, and the sliding block forward and back.
#include "tools/mesh/test_fields.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "tools/mesh/mesh_test_support.hpp"

namespace golt {
namespace {

constexpr double PI = std::numbers::pi;

TEST(TestFields, ClosedForms) {
  for (double x : {-1.3, 0.0, 0.4, 2.5}) {
    EXPECT_DOUBLE_EQ(TSTFN1(x, 0.0), std::sin(2.0 * x));
    EXPECT_EQ(TSTFN1(x, x), 0.0);
    EXPECT_NEAR(TSTFN1(x, 0.25), std::sin(2.0 * (x - 0.25)) * std::exp(-1.0), 1e-15);
  }
  for (double t : {0.0, 0.01, 0.3}) EXPECT_EQ(VORTX1(0.0, t), 0.0);
  EXPECT_NEAR(VORTX1(0.5, 0.0), PI, 4e-15);  // 2 pi (1/4) / (1 + 0 - 1/2)
  // At late times only the slow mode is left: 2 pi e1/4 sin(pi x).
  const double t = 1.0, e1 = std::exp(-PI * PI * t);
  EXPECT_NEAR(VORTX1(0.3, t), 2 * PI * 0.25 * e1 * std::sin(PI * 0.3) / (1 + 0.25 * e1 * std::cos(PI * 0.3)), 1e-15);
}

TEST(TestFields, InitialFieldsGoToTheFreeNodesOnly) {
  // Four nodes; node 3's vx is fixed. The vx equations are 4, 1, 0, 2.
  const std::vector<double> x = {0.28, 0.5, 0.1, 0.2800001};
  std::vector<double> cord(12, 0.0);
  for (int n = 0; n < 4; ++n) cord[3 * n] = x[n];
  std::vector<std::int32_t> id(24, 0);
  id[0] = 4, id[6] = 1, id[18] = 2;
  auto run = [&](auto field, std::vector<double>& V, std::vector<double>& gnode) {
    V.assign(4, -1.0);
    gnode.assign(48, -1.0);
    field(std::span(V), IView2(id.data(), 6, 4), 4, RView2(cord.data(), 3, 4), RView3(gnode.data(), 2, 6, 4));
  };
  std::vector<double> V, gnode;
  run(STEPFN, V, gnode);
  EXPECT_EQ(V, (std::vector<double>{0.0, 0.0, -1.0, 1.0}));  // x = 0.28 itself is 1.0
  EXPECT_EQ(gnode[1], 1.0);
  EXPECT_EQ(gnode[12 + 1], 0.0);
  EXPECT_EQ(gnode[24 + 1], -1.0);  // node 3 untouched
  EXPECT_EQ(gnode[36 + 1], 0.0);
  EXPECT_EQ(gnode[0], -1.0);       // the previous values are not written
  run(VORTX2, V, gnode);
  EXPECT_NEAR(V[0], VORTX1(0.5, 0.0), 1e-14);
  EXPECT_NEAR(V[3], VORTX1(0.28, 0.0), 1e-14);
  EXPECT_EQ(V[2], -1.0);
  EXPECT_EQ(gnode[24 + 1], -1.0);
}

TEST(TestFields, BreathingWall) {
  const double c = std::cbrt(1.25), a = (c - 1) / (c + 1), w = 2 * PI / 3;
  // Two nodes; records: vx and vy of node 2, vz of node 1, a pressure of 2.
  std::vector<double> cord = {1.0, 2.0, 3.0, -4.0, 0.5, 7.0};
  std::vector<std::int32_t> nzad = {2, 1, 1, 2, 2, 1, 1, 3, 1, 2, 4, 1};
  const std::vector<double> old = {9.0, 9.0, 0.75, 1.5};
  struct Case {
    double time, f, rate;
  } cases[] = {{0.0, 1.0, a * w}, {0.75, 1.0 + a, 0.0}, {1.5, 1.0, -a * w}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.time);
    std::vector<double> ccord(6, -1.0), neu(4, -1.0);
    WALVEL(RView2(ccord.data(), 3, 2), RView2(cord.data(), 3, 2), k.time, 2, old, neu, 4, IView2(nzad.data(), 3, 4));
    EXPECT_NEAR(ccord[0], k.f * 1.0, 1e-15);
    EXPECT_NEAR(ccord[4], k.f * 0.5, 1e-15);
    EXPECT_EQ(ccord[2], -1.0);  // z is not changed
    EXPECT_NEAR(neu[0], k.rate * -4.0, 1e-15);
    EXPECT_NEAR(neu[1], k.rate * 0.5, 1e-15);
    EXPECT_EQ(neu[2], 0.75);  // degree of freedom 3 keeps its value
    EXPECT_EQ(neu[3], 1.5);   // so does any other
  }
}

TEST(TestFields, SlidingBlockForwardThenBack) {
  // Six nodes, M = 2: nodes 3 and 4 move.
  std::vector<double> ccord(18, 1.0), vmesh(18, 7.0);
  const double d = 0.75 * 2.0 / 50;
  MOVTST(6, RView2(ccord.data(), 3, 6), 0.5, 0.0, 50, RView2(vmesh.data(), 3, 6), 2.0, 2);
  EXPECT_EQ(ccord[6], 1.0 + d);
  EXPECT_EQ(vmesh[9], d / 0.5);
  EXPECT_EQ(ccord[3], 1.0);
  EXPECT_EQ(vmesh[12], 7.0);
  EXPECT_EQ(ccord[7], 1.0);  // y is not changed
  MOVTST(6, RView2(ccord.data(), 3, 6), 0.5, 0.0, 51, RView2(vmesh.data(), 3, 6), 2.0, 2);
  EXPECT_EQ(ccord[6], 1.0 + d - d);
  EXPECT_EQ(vmesh[9], -d / 0.5);
  // M >= NP / 2 moves nothing.
  const std::vector<double> before = ccord;
  MOVTST(6, RView2(ccord.data(), 3, 6), 0.5, 0.0, 1, RView2(vmesh.data(), 3, 6), 2.0, 3);
  EXPECT_EQ(ccord, before);
}

}  // namespace
}  // namespace golt
