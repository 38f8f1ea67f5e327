// Row re-positioning along Bezier curves: the Bernstein weights, straight
// rows that stay on their line, the layer interval of the drivers, the
// crossing interval, and the rows that are refused.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

#include "base/common_records.hpp"
#include "tools/post/bezier_rows.hpp"
#include "tools/post/tube_fixture.hpp"

namespace golt {
namespace {

using post_test::current;
using post_test::expect_refusal;
using results_test::Mesh;

using BezierRows = post_test::PostTest;

// Nodes at the given positions, all moving with speed `speed` along x, and
// the given element rows (NDIM = 8).
Mesh nodes(const std::vector<std::array<double, 3>>& x, double speed = 1.0,
           const std::vector<std::vector<std::int32_t>>& rows = {}) {
  Mesh m;
  for (const auto& p : x) m.add_node(p[0], p[1], p[2]);
  for (const auto& r : rows) m.add_element(r);
  m.fill();
  std::fill(m.gnode.begin(), m.gnode.end(), 0.0);
  for (int N = 1; N <= m.np(); ++N) current(m, 1, N) = speed;
  return m;
}

IView2 rows_of(Mesh& m) { return IView2(m.nel.empty() ? nullptr : m.nel.data(), 9, m.net()); }

// DU1 and DU2 of every "DU1= DU2= " record of a log.
std::vector<std::pair<double, double>> intervals(const std::string& path) {
  std::vector<std::pair<double, double>> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    const auto at = line.find("DU1= DU2= ");
    if (at == std::string::npos) continue;
    std::istringstream rest(line.substr(at + 10));
    double a = 0, b = 0;
    rest >> a >> b;
    out.emplace_back(a, b);
  }
  return out;
}

TEST_F(BezierRows, BernsteinWeightsSumToOne) {
  for (int N : {1, 4, 20, 99})
    for (double P : {0.0, 0.3, 0.744, 1.0}) {
      double sum = 0.0;
      for (int i = 0; i <= N; ++i) sum += BINOMP(i, N, P);
      EXPECT_NEAR(sum, 1.0, 1e-12) << N << ", " << P;
    }
  EXPECT_EQ(BINOMP(0, 7, 0.0), 1.0);  // 0^0 = 1: the curve starts at its first point
  EXPECT_EQ(BINOMP(7, 7, 1.0), 1.0);
  EXPECT_EQ(BINCOF(5, 2), 10.0);
  EXPECT_NEAR(BINCOF(30, 15), 155117520.0, 1e-6);
}

TEST_F(BezierRows, StraightRowStaysOnItsLine) {
  // Five equally spaced nodes from Q0 = (1, 2, 3) by (0.5, -0.25, 1): the
  // curve of its own nodes is the line Q0 + t (Q4 - Q0), so node j goes to t
  // = DU1 + j (1 - DU1) / 4.
  std::vector<std::array<double, 3>> x;
  for (int j = 0; j < 5; ++j) x.push_back({1 + 0.5 * j, 2 - 0.25 * j, 3.0 + j});
  for (int layer : {1, 16}) {
    SCOPED_TRACE(layer);
    Mesh m = nodes(x);
    std::vector<double> xnew(3 * m.np(), -7.0);
    const std::int32_t row[5] = {1, 2, 3, 4, 5};
    double vlim = 5.0;  // set to 0 on entry: every node is chosen
    ASSERT_TRUE(post_test::open_new(45, "row.txt"));
    ANG3D2(row, rows_of(m), post_test::gnode_of(m), post_test::cord_of(m), RView2(xnew.data(), 3, m.np()),
           vlim, 45, layer, 16);
    fio::close_unit(45);
    EXPECT_EQ(vlim, 0.0);
    const double du1 = layer == 16 ? 0.256 : 0.0;  // 0.004 (16 + 8 - 16)^2
    ASSERT_EQ(intervals("row.txt").size(), 1u);
    EXPECT_NEAR(intervals("row.txt")[0].first, du1, 1e-15);
    for (int j = 0; j < 5; ++j) {
      const double t = du1 + j * (1.0 - du1) / 4.0;
      for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(xnew[3 * j + c], x[0][c] + t * (x[4][c] - x[0][c]), 1e-12) << j << ", " << c;
    }
    if (layer == 1) {
      EXPECT_EQ(xnew[0], 1.0);  // the first node exactly
    }
    EXPECT_NEAR(ANGCH1.XBEZ[2], 7.0, 1e-12);
  }
}

TEST_F(BezierRows, DriverIntervalGrowsInTheOutletHalf) {
  // Rows of M = 2 (K = 1), layers of NPL = 22 nodes, NP = 352: 16 layers.
  // Patches start at nodes 1, 11, 19 of a layer with 3, 3 and 2 rows. Node
  // i of layer l at (i, 0, l).
  std::vector<std::array<double, 3>> x;
  for (int l = 1; l <= 16; ++l)
    for (int i = 1; i <= 22; ++i) x.push_back({static_cast<double>(i), 0.0, static_cast<double>(l)});
  Mesh m = nodes(x, 1.0, {{23, 24, 26, 25, 1, 2, 4, 3}});
  std::vector<double> xnew(3 * m.np(), -7.0);
  ANG3D1(post_test::gnode_of(m), post_test::cord_of(m), RView2(xnew.data(), 3, m.np()), rows_of(m));
  const auto du = intervals("ANG3D.TXT");
  ASSERT_EQ(du.size(), 16u * 8u);
  for (int l = 1; l <= 16; ++l) {
    const double expect = l <= 8 ? 0.0 : 0.004 * (l - 8) * (l - 8);
    EXPECT_NEAR(du[8 * (l - 1)].first, expect, 1e-15) << l;
    EXPECT_EQ(du[8 * (l - 1)].second, 1.0) << l;
    const int first = 22 * (l - 1) + 1;  // row (first, first + 1) of patch 1
    EXPECT_NEAR(xnew[3 * (first - 1)], 1.0 + expect, 1e-14) << l;
    EXPECT_NEAR(xnew[3 * first], 2.0, 1e-14) << l;
  }
  EXPECT_EQ(xnew[3 * (7 - 1)], -7.0);  // node 7 lies in no row
}

TEST_F(BezierRows, CrossingIntervalOfTheSpeedThreshold) {
  struct Case {
    const char* what;
    std::vector<double> speeds;
    double du1, du2;
  };
  // VLIM = 2. Chosen 3 and 4: the speed crosses 2 halfway to places 2 and 5.
  const Case cases[] = {
      {"crossings inside", {0, 1, 3, 3, 1}, 2.0 / 4 - 0.5 / 5, 3.0 / 4 + 0.5 / 5},
      {"all above", {3, 3, 3, 3, 3}, 0.0, 1.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::array<double, 3>> x;
    for (std::size_t j = 0; j < c.speeds.size(); ++j) x.push_back({static_cast<double>(j), 0, 0});
    Mesh m = nodes(x);
    for (int N = 1; N <= m.np(); ++N) current(m, 1, N) = c.speeds[N - 1];
    std::vector<double> xnew(3 * m.np());
    const std::int32_t row[5] = {1, 2, 3, 4, 5};
    ASSERT_TRUE(post_test::open_new(45, "row.txt"));
    ANG3D4(row, rows_of(m), post_test::gnode_of(m), post_test::cord_of(m), RView2(xnew.data(), 3, m.np()),
           2.0, 45);
    fio::close_unit(45);
    const auto du = intervals("row.txt");
    ASSERT_EQ(du.size(), 1u);
    EXPECT_NEAR(du[0].first, c.du1, 1e-15);
    EXPECT_NEAR(du[0].second, c.du2, 1e-15);
  }
}

TEST_F(BezierRows, EqualSpeedsAcrossACrossingTakeNoCorrection) {
  // The row 1-2-3 is slow (speed 1 < VLIM = 2); nodes 2 and 3 are chosen by
  // the mean speed 7.75 of the element they share with six fast nodes, so
  // the first chosen node and its neighbour have the same speed.
  std::vector<std::array<double, 3>> x;
  for (int j = 0; j < 9; ++j) x.push_back({static_cast<double>(j), 0, 0});
  Mesh m = nodes(x, 1.0, {{2, 3, 4, 5, 6, 7, 8, 9}});
  for (int N = 4; N <= 9; ++N) current(m, 1, N) = 10.0;
  std::vector<double> xnew(3 * m.np());
  const std::int32_t row[3] = {1, 2, 3};
  ASSERT_TRUE(post_test::open_new(45, "row.txt"));
  ANG3D4(row, rows_of(m), post_test::gnode_of(m), post_test::cord_of(m), RView2(xnew.data(), 3, m.np()), 2.0, 45);
  fio::close_unit(45);
  const auto du = intervals("row.txt");
  ASSERT_EQ(du.size(), 1u);
  EXPECT_EQ(du[0].first, 0.5);
  EXPECT_EQ(du[0].second, 1.0);
  EXPECT_EQ(ANGCH2.ICHOS[0], 2);
  EXPECT_EQ(ANGCH2.ICHOS[1], 3);
  for (double v : xnew) EXPECT_TRUE(std::isfinite(v));
}

TEST_F(BezierRows, RefusedRowsAndLayouts) {
  std::vector<std::array<double, 3>> x(120, {0, 0, 0});
  struct Case {
    const char* words;
    std::vector<std::int32_t> element;  // element 1 of the table
    int row_nodes;                      // > 0: ANG3D2 on a row 1..row_nodes
  };
  const Case cases[] = {
      {"A ROW OF 101 NODES", {}, 101},
      {"M = NEL(8,1) - NEL(5,1) = 0", {23, 24, 26, 25, 1, 2, 4, 1}, 0},
      {"LAYER SIZE NEL(1,1) - NEL(5,1) = 0", {1, 24, 26, 25, 1, 2, 4, 3}, 0},
      {"BEYOND NP = 120", {13, 14, 16, 15, 1, 2, 4, 3}, 0},  // layers of 12 nodes: patch 2 at 11
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    Mesh m = nodes(x, 1.0, c.element.empty() ? std::vector<std::vector<std::int32_t>>{} : std::vector<std::vector<std::int32_t>>{c.element});
    std::vector<double> xnew(3 * m.np());
    std::vector<std::int32_t> row;
    for (int j = 1; j <= c.row_nodes; ++j) row.push_back(j);
    double vlim = 0.0;
    expect_refusal(
        [&] {
          if (c.row_nodes > 0)
            ANG3D2(row, rows_of(m), post_test::gnode_of(m), post_test::cord_of(m),
                   RView2(xnew.data(), 3, m.np()), vlim, 6, 1, 1);
          else
            ANG3D1(post_test::gnode_of(m), post_test::cord_of(m), RView2(xnew.data(), 3, m.np()), rows_of(m));
        },
        c.words);
  }
  // ANG3D3 told to skip leaves an existing log as it was.
  { std::ofstream("ANG3D.TXT") << "kept\n"; }
  Mesh m = nodes(x, 1.0, {{23, 24, 26, 25, 1, 2, 4, 1}});
  ANG3D3(post_test::gnode_of(m), post_test::cord_of(m), post_test::cord_of(m), rows_of(m), 1, 0);
  EXPECT_EQ(results_test::file_lines(dir / "ANG3D.TXT"), std::vector<std::string>{"kept"});
}

}  // namespace
}  // namespace golt
