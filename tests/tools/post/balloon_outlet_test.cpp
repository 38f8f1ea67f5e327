// Lumped balloon outlet: mean outlet velocity, the balloon and tube laws of
// both models, the first-step reset, the iterations that do nothing, point
// tracking, and the refused calls.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/common_records.hpp"
#include "tools/post/balloon_outlet.hpp"
#include "tools/post/tube_fixture.hpp"

namespace golt {
namespace {

using post_test::expect_refusal;

using Balloon = post_test::PostTest;

// NP nodes at (0.001 N, 0.5, 0), all moving with (1, 0.2, 1); node 1359 at x
// = 0.01 (BALLN1's outlet radius); |X588 - X586| = 0.5, |X1125 - X1137| =
// 0.25 (BALLN2's radii); node 5 at y = 0.19.
struct Nodes {
  int np;
  std::vector<double> cord, gnode, xdsp;
  explicit Nodes(int n) : np(n), cord(3 * n), gnode(12 * n, 0.0), xdsp(3 * n, 0.0) {
    for (int N = 1; N <= n; ++N) {
      set(N, 0.001 * N, 0.5, 0.0);
      for (int k = 1; k <= 3; ++k) gnode[12 * (N - 1) + 2 * (k - 1) + 1] = k == 2 ? 0.2 : 1.0;
    }
    if (n >= 1359) cord[3 * 1358] = 0.01;
    if (n >= 1137) {
      set(588, 0.586 + 0.5, 0.5, 0.0);
      set(1137, 1.125, 0.5, 0.25);
      set(5, 0.005, 0.19, 0.0);
    }
  }
  void set(int N, double x, double y, double z) {
    cord[3 * (N - 1)] = x;
    cord[3 * (N - 1) + 1] = y;
    cord[3 * (N - 1) + 2] = z;
  }
  RView2 CORD() { return RView2(cord.data(), 3, np); }
  RView3 GNODE() { return RView3(gnode.data(), 2, 6, np); }
  RView2 XDSP() { return RView2(xdsp.data(), 3, np); }
};

// The values of the (F10.3,7D13.5) lines of a report.
std::vector<std::vector<double>> report_lines(const std::string& path) {
  std::vector<std::vector<double>> out;
  for (const auto& line : results_test::file_lines(path)) {
    if (line.size() != 10 + 7 * 13 || line.find('D') == std::string::npos) continue;
    std::vector<double> v{std::stod(line.substr(0, 10))};
    std::string rest = line.substr(10);
    for (char& c : rest)
      if (c == 'D') c = 'E';
    for (int k = 0; k < 7; ++k) v.push_back(std::stod(rest.substr(13 * k, 13)));
    out.push_back(v);
  }
  return out;
}

TEST_F(Balloon, MeanOutletVelocity) {
  Nodes n(3);
  auto y = [&](int N, double prev, double cur) {
    n.gnode[12 * (N - 1) + 2] = prev;
    n.gnode[12 * (N - 1) + 3] = cur;
  };
  y(1, 0, 0);
  y(2, 1, 3);
  y(3, 2, 2);
  VSRAVG(n.GNODE(), 1, 3);
  EXPECT_EQ(BALLON.VSR, 2.0);  // (0 + 2 + 2) / 2 nodes moving
  y(2, 1, 0);
  y(3, 2, 0);
  VSRAVG(n.GNODE(), 1, 3);
  EXPECT_EQ(BALLON.VSR, 1.5);  // no node moving: the plain sum
  VSRAVG(n.GNODE(), 3, 2);
  EXPECT_EQ(BALLON.VSR, 0.0);
  y(2, 1, 3);
  VSRCTR(n.GNODE(), 2);
  EXPECT_EQ(BALLON.VSR, 1.0);
}

TEST_F(Balloon, OneOutletStepsInSiUnits) {
  Nodes n(1359);
  const double A = 3.141592653589793 * 0.01 * 0.01, DT = 0.1;
  ASSERT_TRUE(post_test::open_new(45, "balloon.txt"));
  double pbox = -1.0;
  BALLN1(n.CORD(), pbox, DT, 0.0, 1, 0, 45);
  EXPECT_EQ(BALLON.VOLT, 8.18E-8);
  EXPECT_EQ(BALLON.PBALL, 0.0);
  EXPECT_EQ(pbox, 0.0);
  // A constant outflow of 1.0E-9 a step fills the balloon linearly: 1.0E-9
  // above the unstressed volume the balloon pulls with -14.7 Pa.
  BALLON.VSR = 1.0E-9 / (A * DT);
  BALLN1(n.CORD(), pbox, DT, 2.5, 2, 0, 45);
  EXPECT_NEAR(BALLON.PBALL, -14.7, 1e-9);
  EXPECT_NEAR(pbox, -2 * 122.5 + 14.7, 1e-9);
  const double after2 = BALLON.VOLT;
  BALLN1(n.CORD(), pbox, DT, 5.0, 3, 0, 45);
  EXPECT_NEAR(BALLON.VOLT - after2, 1.0E-9, 1e-20);
  // Iterations after the first return the stored value and write nothing.
  const double stored = BALLON.PBOX, volume = BALLON.VOLT;
  pbox = 0.0;
  BALLN1(n.CORD(), pbox, DT, 5.0, 3, 1, 45);
  EXPECT_EQ(pbox, stored);
  EXPECT_EQ(BALLON.VOLT, volume);
  fio::close_unit(45);
  const auto lines = report_lines("balloon.txt");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NEAR(lines[0][2], 0.0818, 1e-12);   // printed in ml
  EXPECT_NEAR(lines[1][1], -0.15, 1e-12);    // cm H2O
  EXPECT_NEAR(lines[1][7], 3.1416, 1e-12);   // cm^2, five digits
}

TEST_F(Balloon, TwoOutletsRelaxTowardsTheTubePressure) {
  Nodes n(1137);
  ASSERT_TRUE(post_test::open_new(45, "balloon.txt"));
  // TIME 0, 5, 10: PTUBE = -2940 each time; PBALL halves its distance to it.
  const double expect[3] = {-1470.0, -2205.0, -2572.5};
  for (int step = 1; step <= 3; ++step) {
    BALLN2(n.GNODE(), n.XDSP(), 0.1, 5.0 * (step - 1), step, 0, 45, n.CORD());
    EXPECT_NEAR(BALLON.PBALL, expect[step - 1], 1e-9) << step;
    EXPECT_NEAR(BALLON.PBALL2, expect[step - 1], 1e-9) << step;
    EXPECT_NEAR(BALLON.VOLT, 0.0818 - BALLON.PBALL / 147000.0, 1e-15) << step;
  }
  EXPECT_NEAR(n.xdsp[0], 3 * 0.1, 1e-15);
  EXPECT_NEAR(n.xdsp[1], 3 * 0.02, 1e-15);
  BALLN2(n.GNODE(), n.XDSP(), 0.1, 2.5, 4, 0, 45, n.CORD());
  EXPECT_NEAR(BALLON.PTUBE, -5390.0, 1e-9);
  // An iteration after the first changes nothing.
  const BALLON_t before = BALLON;
  const std::vector<double> xdsp = n.xdsp;
  BALLN2(n.GNODE(), n.XDSP(), 0.1, 2.5, 4, 1, 45, n.CORD());
  EXPECT_EQ(BALLON.PBALL, before.PBALL);
  EXPECT_EQ(BALLON.VOLT2, before.VOLT2);
  EXPECT_EQ(n.xdsp, xdsp);
  fio::close_unit(45);
  EXPECT_EQ(report_lines("balloon.txt").size(), 2u * 4u);
}

TEST_F(Balloon, TrackedPointStopsAtItsLimit) {
  // Point 1 starts at node 5 (y = 0.19): the second step carries it to y =
  // 0.21 with its x move but without its z move; then it stays.
  Nodes n(1137);
  ASSERT_TRUE(post_test::open_new(45, "balloon.txt"));
  BALLN2(n.GNODE(), n.XDSP(), 0.1, 0.0, 1, 0, 45, n.CORD());
  EXPECT_EQ(BALTRK.P[0][1], 0.19);
  BALLN2(n.GNODE(), n.XDSP(), 0.1, 0.1, 2, 0, 45, n.CORD());
  EXPECT_EQ(BALTRK.NEAR[0], 5);
  EXPECT_NEAR(BALTRK.P[0][0], 0.005 + 0.1, 1e-15);
  EXPECT_NEAR(BALTRK.P[0][1], 0.21, 1e-15);
  EXPECT_EQ(BALTRK.P[0][2], 0.0);
  const double x = BALTRK.P[0][0];
  BALLN2(n.GNODE(), n.XDSP(), 0.1, 0.2, 3, 0, 45, n.CORD());
  EXPECT_EQ(BALTRK.P[0][0], x);
  // Point 4 (node 305, y = 0.5 above its limit 0.38) never moves.
  EXPECT_EQ(BALTRK.P[3][0], 0.305);
  fio::close_unit(45);
}

TEST_F(Balloon, PointWithoutANearNodeStays) {
  // The nodes handed at step 2 lie a million away: no node is found and the
  // points keep their places (their nearest-node number stays 0).
  Nodes n(1137);
  ASSERT_TRUE(post_test::open_new(45, "balloon.txt"));
  BALLN2(n.GNODE(), n.XDSP(), 0.1, 0.0, 1, 0, 45, n.CORD());
  const BALTRK_t start = BALTRK;
  for (std::size_t k = 0; k < n.cord.size(); k += 3) n.cord[k] += 1.0e6;
  BALLN2(n.GNODE(), n.XDSP(), 0.1, 0.1, 2, 0, 45, n.CORD());
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(BALTRK.NEAR[i], 0) << i;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(BALTRK.P[i][k], start.P[i][k]) << i;
  }
  fio::close_unit(45);
}

TEST_F(Balloon, RefusedCalls) {
  struct Case {
    const char* words;
    int np;
    double dt;
    bool two;      // BALLN2
    int collapse;  // node moved onto its partner (0: none)
  };
  const Case cases[] = {
      {"DT = 0", 1359, 0.0, false, 0},       {"ZERO AREA", 1359, 0.1, false, 1359},
      {"(3, 1359) NEEDED", 1358, 0.1, false, 0}, {"DT = 0", 1137, 0.0, true, 0},
      {"NODES 588 AND 586", 1137, 0.1, true, 588}, {"NODES 586-1137 ARE MISSING", 1136, 0.1, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    Nodes n(c.np);
    if (c.collapse == 1359) n.cord[3 * 1358] = 0.0;
    if (c.collapse == 588) n.set(588, 0.586, 0.5, 0.0);
    double pbox = 0.0;
    expect_refusal(
        [&] {
          if (c.two)
            BALLN2(n.GNODE(), n.XDSP(), c.dt, 0.0, 1, 0, 6, n.CORD());
          else
            BALLN1(n.CORD(), pbox, c.dt, 0.0, 1, 0, 6);
        },
        c.words);
  }
}

}  // namespace
}  // namespace golt
