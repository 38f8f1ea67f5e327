// Nodal result tables, the element pressure table and nodal pressures.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <utility>
#include <string>
#include <vector>

#include "base/common_records.hpp"
#include "driver/program_reset.hpp"
#include "base/platform/units.hpp"
#include "elements/kernels/quad2d.hpp"
#include "output/element_pressures.hpp"
#include "output/nodal_tables.hpp"
#include "support/test_support.hpp"

namespace golt {
namespace {

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

class Listing : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_common_records();
    fio::OpenSpec how;
    how.path = (dir.path() / "t.lst").string();
    how.status = fio::Status::Replace;
    ASSERT_TRUE(fio::open_unit(56, how));
  }
  std::vector<std::string> read() {
    fio::close_unit(56);
    return lines_of(test::read_file(dir.path() / "t.lst"));
  }
  test::TempDir dir;
};

std::vector<double> gnode_for(int np) {
  std::vector<double> g(12 * np, -99.0);  // previous values are never printed
  for (int n = 0; n < np; ++n)
    for (int k = 0; k < 6; ++k) g[12 * n + 2 * k + 1] = (k + 1) * 0.125 * (n + 1) * (k == 3 ? -1 : 1);
  return g;
}

TEST_F(Listing, NodalTablesInBothNumberForms) {
  const auto g = gnode_for(5);
  PRNODE(g.data(), 56, 1, 1, 5, nullptr, 1);
  PRNODE(g.data(), 56, 1, 1, 5, nullptr, 0);
  const auto l = read();
  ASSERT_EQ(l.size(), 2u * 6 * (5 + 2));
  EXPECT_EQ(l[0], "");
  EXPECT_EQ(l[1], "    N O D A L    V E L O C I T I E S   I N   D I R E C T I O N   X 1 ");
  EXPECT_EQ(l[3].size(), 71u);
  EXPECT_EQ(l[4], "  No.               No.               No.               No.");
  EXPECT_EQ(l[5], "    1        0.125    2        0.250    3        0.375    4        0.500");
  EXPECT_EQ(l[6], "    5        0.625");
  EXPECT_EQ(l[3 * 7 + 5], "    1       -0.500    2       -1.000    3       -1.500    4       -2.000");
  EXPECT_EQ(l[42 + 5], "    1  0.12500D+00    2  0.25000D+00    3  0.37500D+00    4  0.50000D+00");
  EXPECT_EQ(l[42 + 5].size(), 72u);
}

TEST_F(Listing, NodalTableHeadingsByLanguageAndOverflow) {
  std::vector<double> g(12, 0.0);
  g[2 * 3 + 1] = 1234567.0;
  PRNODE(g.data(), 56, 1, 0, 1, nullptr, 1);
  PRNODE(g.data(), 56, 1, 7, 1, nullptr, 2);  // no headings at all
  const auto l = read();
  ASSERT_EQ(l.size(), 6u * 6 + 6);
  EXPECT_EQ(l[1], "    C V O R N E    B R Z I N E    U    X 1    P R A V C U            ");
  EXPECT_EQ(l[4], " BROJ              BROJ              BROJ              BROJ");
  EXPECT_EQ(l[3 * 6 + 5], "    1   **********");
  EXPECT_EQ(l[5].size(), 18u);
  EXPECT_EQ(l[36], "    1  0.00000D+00");
  for (int kind = 1; kind <= 6; ++kind) {
    EXPECT_EQ(std::string(prnode_title(kind, 1)).size(), kind <= 3 ? 69u : kind == 4 ? 50u : kind == 5 ? 54u : 51u);
  }
}

TEST_F(Listing, ElementPressureTableAndNodalAverages) {
  const double prit[3 * 4] = {1, 10, 20, 30, 2, 0, 0, 0, -6, 0, 0, 0};
  PRELPR(prit, 3, 2, 56, 3, 4, 1.0);   // plane, 9-node: four points
  PRELPR(prit, 3, 3, 56, 2, 4, 1.0);   // spatial: the first point
  PRELPR(prit, 3, 2, 56, 2, 4, 0.0);   // no penalty: nothing
  WALMOT.MODMOT = 1;
  PRELPR(prit, 3, 2, 56, 2, 4, 1.0);   // prescribed motion: nothing
  const auto l = read();
  ASSERT_EQ(l.size(), 8u);
  EXPECT_EQ(l[0], "    ELEMENT     PRESSURE  ");
  EXPECT_EQ(l[1], "         1  0.10000D+01  0.10000D+02  0.20000D+02  0.30000D+02");
  EXPECT_EQ(l[7], "         3 -0.60000D+01");

  // A node shared by three elements with first pressures 1, 2 and 6 gets 3;
  // a node no element names gets 0; PENALT = 1 changes nothing.
  const std::int32_t nel[3 * 3] = {1, 2, 1, 1, 3, 1, 1, 3, 1};
  const double pr[3] = {1, 2, 6};
  std::vector<double> g(12 * 4, 5.0);
  std::vector<std::int32_t> indel(4, 9);
  NODPRS(g.data(), indel.data(), 4, nullptr, nullptr, 2, 1.0, pr, 1, nel, 3, 2, nullptr, 56);
  EXPECT_EQ(g[7], 5.0);
  NODPRS(g.data(), indel.data(), 4, nullptr, nullptr, 2, 1e6, pr, 1, nel, 3, 2, nullptr, 56);
  EXPECT_DOUBLE_EQ(g[7], 3.0);
  EXPECT_EQ(indel[0], 3);
  EXPECT_DOUBLE_EQ(g[12 * 2 + 7], 4.0);
  EXPECT_EQ(g[12 * 3 + 7], 0.0);
  EXPECT_EQ(g[6], 5.0);  // previous pressure untouched
}

TEST(StepTables, NodalPressuresOfACellTable) {
  // 8-node rows: a brick, a prism (words 3 = 4, 7 = 8) and a tetrahedron
  // (words 5-8 zero), all through node 1. The zero words name no node and
  // a repeated word counts its node once: node 1 gets the mean of three.
  const std::int32_t nel[3 * 9] = {1, 2, 3, 4, 5, 6, 7, 8, 1,  9, 10, 1, 1, 11, 12, 13, 13, 1,
                                   1, 14, 15, 16, 0, 0, 0, 0, 1};
  const double pr[3] = {1, 2, 6};
  std::vector<double> g(12 * 16, 5.0);
  std::vector<std::int32_t> indel(16, 9);
  NODPRS(g.data(), indel.data(), 16, nullptr, nullptr, 8, 1e6, pr, 1, nel, 3, 3, nullptr, 56);
  EXPECT_EQ(indel[0], 3);
  EXPECT_DOUBLE_EQ(g[7], 3.0);
  EXPECT_EQ(indel[12], 1);
  EXPECT_DOUBLE_EQ(g[12 * 12 + 7], 2.0);
  EXPECT_DOUBLE_EQ(g[12 * 15 + 7], 6.0);
}

// Nine-node elements of a 2 x 2 mesh of [0,2] x [0,1] mapped straight,
// sheared, tapered and curved, whose recovery points (the 2 x 2 Gauss points
// of PRES2D, at their places on the element) hold a linear pressure: every
// node gets it back exactly, the boundary ones too. (Each node took the
// value at its elements' first points, g h/2 off their centres along both
// axes.)
TEST(StepTables, NodalPressuresOfNineNodeElementsAreTheRecoveredField) {
  struct Shape {
    const char* name;
    std::pair<double, double> (*map)(double, double);
  };
  const Shape shapes[] = {
      {"rectangle", [](double x, double y) { return std::pair{x, y}; }},
      {"sheared", [](double x, double y) { return std::pair{x + 0.5 * y, 0.8 * y}; }},
      {"tapered", [](double x, double y) { return std::pair{x * (1.0 + 0.3 * y), y - 0.1 * x}; }},
      {"curved", [](double x, double y) { return std::pair{x + 0.1 * std::sin(3.0 * y), y + 0.05 * x * x}; }},
  };
  auto pressure = [](double x, double y) { return 1.5 + 2.0 * x - 3.0 * y; };
  const int nx = 2, ny = 2, mx = 2 * nx + 1, my = 2 * ny + 1, NP = mx * my, NET = nx * ny;
  for (const Shape& sh : shapes) {
    SCOPED_TRACE(sh.name);
    std::vector<double> ccord(3 * NP, 0.0);
    for (int j = 0; j < my; ++j)
      for (int i = 0; i < mx; ++i) {
        const auto [x, y] = sh.map(2.0 * i / (mx - 1), 1.0 * j / (my - 1));
        ccord[3 * (j * mx + i)] = x;
        ccord[3 * (j * mx + i) + 1] = y;
      }
    std::vector<std::int32_t> nel;
    std::vector<double> prit;
    const QuadRefPoint* pts = quad_rule_points(9, 2);
    for (int ey = 0; ey < ny; ++ey)
      for (int ex = 0; ex < nx; ++ex) {
        const int i0 = 2 * ex, j0 = 2 * ey, i1 = i0 + 2, j1 = j0 + 2;
        auto node = [&](int i, int j) { return j * mx + i + 1; };
        const std::int32_t row[10] = {node(i1, j1), node(i0, j1), node(i0, j0), node(i1, j0), node(i0 + 1, j1),
                                      node(i0, j0 + 1), node(i0 + 1, j0), node(i1, j0 + 1), node(i0 + 1, j0 + 1), 1};
        nel.insert(nel.end(), row, row + 10);
        for (int k = 0; k < 4; ++k) {
          double x = 0.0, y = 0.0;
          for (int a = 0; a < 9; ++a) {
            x += pts[k].H[a] * ccord[3 * (row[a] - 1)];
            y += pts[k].H[a] * ccord[3 * (row[a] - 1) + 1];
          }
          prit.push_back(pressure(x, y));
        }
      }
    std::vector<double> g(12 * NP, 5.0);
    std::vector<std::int32_t> indel(NP, 0);
    NODPRS(g.data(), indel.data(), NP, nullptr, nullptr, 9, 1e6, prit.data(), 4, nel.data(), NET, 2,
           ccord.data(), 56);
    for (int n = 1; n <= NP; ++n)
      EXPECT_NEAR(g[12 * (n - 1) + 7], pressure(ccord[3 * (n - 1)], ccord[3 * (n - 1) + 1]), 1e-12) << n;
  }
}

}  // namespace
}  // namespace golt
