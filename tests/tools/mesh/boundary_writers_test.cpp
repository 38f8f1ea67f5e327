// The boundary-code and wall-face writers on boxes of bricks, whose boundary
// is known in closed form: counting and face matching find the same nodes,
// each variant's codes and scaling, the fragments read back in the deck.
#include "tools/mesh/boundary_writers.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tools/mesh/mesh_test_support.hpp"

namespace golt {
namespace {

using test::HexMesh;

// Node n of box_mesh(a, b, c) lies on the box's boundary.
bool on_box_boundary(std::int32_t n, int a, int b, int c) {
  const int i = (n - 1) % (a + 1), j = (n - 1) / (a + 1) % (b + 1), k = (n - 1) / ((a + 1) * (b + 1));
  return i == 0 || i == a || j == 0 || j == b || k == 0 || k == c;
}

// Runs a writer that returns; the file it wrote.
std::string write(const std::function<void()>& tool, const char* file = "OGRANIC.DAT") {
  const test::ToolRun run = test::run_tool(tool, file);
  EXPECT_EQ(run.status, -1) << run.console;
  return run.file;
}

TEST(BoundaryWriters, CountingAndFaceMatchingMarkTheBoxBoundary) {
  test::TempDir dir;
  const int a = 3, b = 4, c = 2;
  // Coordinates below -10 and beyond 100, which the deck must read back whole.
  HexMesh m = test::box_mesh(a, b, c, -12.5, -3.0, 20.0, 40.0, 1.5, 45.0);
  std::vector<std::int32_t> mark(static_cast<std::size_t>(m.NP), -7);
  const std::string faces = write([&] { OGRAN2(m.CORD(), m.NEL(), 8, m.NP, m.NET, mark); });
  const std::vector<std::int32_t> face_marks = mark;
  const std::string counts = write([&] { OGRAN5(m.CORD(), m.NEL(), 8, m.NP, m.NET, mark); });

  const auto by_faces = test::node_cards(test::lines_of(faces));
  const auto by_counts = test::node_cards(test::lines_of(counts));
  ASSERT_EQ(by_faces.size(), static_cast<std::size_t>(m.NP));
  ASSERT_EQ(by_counts.size(), static_cast<std::size_t>(m.NP));
  int boundary = 0;
  for (std::int32_t n = 1; n <= m.NP; ++n) {
    SCOPED_TRACE(n);
    const std::int32_t f = on_box_boundary(n, a, b, c);
    boundary += f;
    EXPECT_EQ(face_marks[n - 1], f);
    EXPECT_EQ(by_faces[n - 1].codes, (std::array<std::int32_t, 5>{f, f, f, 1, 1}));
    EXPECT_EQ(by_counts[n - 1].codes, (std::array<std::int32_t, 5>{f, f, f, 1, 0}));
    EXPECT_EQ(mark[n - 1] < 8, f == 1);
  }
  EXPECT_EQ(boundary, (a + 1) * (b + 1) * (c + 1) - (a - 1) * (b - 1) * (c - 1));

  test::ReadBackDeck deck;
  deck.NP2DMX = 8;
  deck.NET = m.NET;
  deck.nodes = test::lines_of(faces);
  deck.elements = test::deck_element_cards(m);
  const test::ReadBack back = test::read_back(deck);
  ASSERT_EQ(back.status, EXIT_NORMAL) << back.listing.substr(0, 2000);
  ASSERT_EQ(back.NP, m.NP);
  for (std::int32_t n = 1; n <= m.NP; ++n) {
    const std::int32_t f = on_box_boundary(n, a, b, c);
    for (int q = 0; q < 3; ++q) EXPECT_NEAR(back.xyz[n - 1][q], m.cord[3 * (n - 1) + q], 5e-8);
    EXPECT_EQ(back.fixed[n - 1][0], f) << n;
    EXPECT_EQ(back.fixed[n - 1][4], 1) << n;
  }
}

TEST(BoundaryWriters, CodesScalingAndLayoutOfEachCountVariant) {
  test::TempDir dir;
  // 2 x 2 x 2 bricks: node 1 a corner (count 1), node 14 the centre (8).
  HexMesh m = test::box_mesh(2, 2, 2, -1.5, 2.0, 0.25);
  // Two boundary nodes with prescribed values: above 1.0 frees the velocity
  // codes in OGRAN1, 1.0 itself does not.
  std::vector<std::int32_t> nzad = {1, 1, 1, 3, 2, 1};
  const std::vector<double> zadvr = {1.5, 1.0};
  const IView2 NZAD(nzad.data(), 3, 2);
  std::vector<std::int32_t> mark(27);
  auto card = [](std::int32_t n, std::array<int, 5> k, double x, double y, double z, int d, int count) {
    char b[200];
    std::snprintf(b, sizeof b, "%10d%5d%5d%5d%5d%5d %15.*f %15.*f %15.*f%5d", n, k[0], k[1], k[2], k[3], k[4], d, x,
                  d, y, d, z, count);
    return std::string(b);
  };
  struct Case {
    const char* what;
    std::function<void()> run;
    std::vector<std::pair<std::int32_t, std::string>> cards;
  };
  const std::vector<Case> cases = {
      {"OGRAN1",
       [&] { OGRAN1(m.CORD(), m.NEL(), 8, m.NP, m.NET, mark, NZAD, zadvr, 2); },
       {{1, card(1, {0, 0, 0, 1, 1}, -1.5, 2.0, 0.25, 7, 1)},
        {3, card(3, {1, 1, 1, 1, 1}, 0.5, 2.0, 0.25, 7, 1)},
        {14, card(14, {0, 0, 0, 1, 1}, -0.5, 3.0, 1.25, 7, 8)}}},
      // y times 10, five decimals; the temperature fixed on the last 1,594
      // nodes, here all of them.
      {"OGRAN3",
       [&] { OGRAN3(m.CORD(), m.NEL(), 8, m.NP, m.NET, mark); },
       {{1, card(1, {1, 1, 1, 1, 1}, -1.5, 20.0, 0.25, 5, 1)},
        {14, card(14, {0, 0, 0, 1, 1}, -0.5, 30.0, 1.25, 5, 8)}}},
      {"OGRAN5",
       [&] { OGRAN5(m.CORD(), m.NEL(), 8, m.NP, m.NET, mark); },
       {{1, card(1, {1, 1, 1, 1, 0}, -4.5, 6.0, 0.75, 7, 1)},
        {14, card(14, {0, 0, 0, 1, 0}, -1.5, 9.0, 3.75, 7, 8)}}},
      // A plane mesh: the bottom faces of the lower bricks as quadrilaterals
      // (their first four corners); node 5 lies in all four.
      {"OGRAN6 on quadrilaterals",
       [&] { OGRAN6(m.CORD(), m.NEL(), 4, m.NP, 4, mark); },
       {{1, card(1, {1, 1, 1, 1, 1}, -1.5, 2.0, 0.25, 5, 1)},
        {5, card(5, {0, 0, 1, 1, 1}, -0.5, 3.0, 0.25, 5, 4)},
        {14, card(14, {1, 1, 1, 1, 1}, -0.5, 3.0, 1.25, 5, 0)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> lines = test::lines_of(write(c.run));
    ASSERT_EQ(lines.size(), 27u);
    for (const auto& [n, expected] : c.cards) EXPECT_EQ(lines[static_cast<std::size_t>(n - 1)], expected);
  }
}

TEST(BoundaryWriters, WR3DDTWritesTheSideWallsOfItsTube) {
  test::TempDir dir;
  const int a = 14, b = 17, c = 10;  // the 2,380 bricks of the target tube
  HexMesh m = test::box_mesh(a, b, c);
  ASSERT_EQ(m.NET, 2380);
  std::vector<std::int32_t> mark(static_cast<std::size_t>(m.NP));
  const std::string text = write([&] { WR3DDT(m.CORD(), m.NEL(), 8, m.NP, m.NET, mark); }, "3D.DAT");
  const std::vector<std::string> lines = test::lines_of(text);
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(2 * c * (a + b)));
  int per_wall[4] = {};
  for (const auto& r : test::int_records(lines)) {
    ASSERT_EQ(r.size(), 5u);
    // All four nodes on one side wall x = 0, x = a, y = 0 or y = b.
    bool wall[4] = {true, true, true, true};
    for (int k = 1; k <= 4; ++k) {
      const double x = m.cord[3 * (r[k] - 1)], y = m.cord[3 * (r[k] - 1) + 1];
      wall[0] = wall[0] && x == 0;
      wall[1] = wall[1] && x == a;
      wall[2] = wall[2] && y == 0;
      wall[3] = wall[3] && y == b;
      const auto row = m.nel.begin() + 9 * (r[0] - 1);
      EXPECT_NE(std::find(row, row + 8, r[k]), row + 8) << "node " << r[k] << " of element " << r[0];
    }
    for (int w = 0; w < 4; ++w) per_wall[w] += wall[w];
  }
  EXPECT_EQ(per_wall[0], b * c);
  EXPECT_EQ(per_wall[1], b * c);
  EXPECT_EQ(per_wall[2], a * c);
  EXPECT_EQ(per_wall[3], a * c);

  // The faces read back as the deck's surface-traction cards of the bricks.
  test::ReadBackDeck deck;
  deck.NP2DMX = 8;
  deck.NET = m.NET;
  deck.nodes = test::deck_node_cards(m);
  deck.elements = test::deck_element_cards(m);
  deck.tractions = lines;
  const test::ReadBack back = test::read_back(deck);
  EXPECT_EQ(back.status, EXIT_NORMAL) << back.listing.substr(0, 2000);
  EXPECT_EQ(back.NET, m.NET);
}

TEST(BoundaryWriters, OGRAN4AndWRFLUXEndTheRunWithTheirFileComplete) {
  test::TempDir dir;
  HexMesh m = test::box_mesh(1, 1, 1, -2.0, 0.5, 1.0);
  std::vector<std::int32_t> mark(8, 9);
  // A prescribed temperature (degree of freedom 5) at node 3, a velocity at 4.
  std::vector<std::int32_t> nzad = {3, 5, 1, 4, 1, 1};
  test::ToolRun run = test::run_tool(
      [&] { OGRAN4(m.CORD(), m.NEL(), 0, m.NP, 0, mark, IView2(nzad.data(), 3, 2), {}, 2); }, "OGRANIC.DAT");
  EXPECT_EQ(run.status, EXIT_NORMAL);
  std::vector<std::string> lines = test::lines_of(run.file);
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[2], "         3    0    0    0    1    1      -2.0000000       1.5000000       1.0000000");
  EXPECT_EQ(lines[3], "         4    0    0    0    1    0      -1.0000000       1.5000000       1.0000000");
  EXPECT_EQ(mark, (std::vector<std::int32_t>{0, 0, 1, 0, 0, 0, 0, 0}));

  run = test::run_tool([&] { WRFLUX(m.CORD(), m.NEL(), 0, m.NP); }, "FLUX.DAT");
  EXPECT_EQ(run.status, EXIT_NORMAL);
  lines = test::lines_of(run.file);
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[7], " -0.30000E+03   0.45000E+03   0.12000E+04");
}

}  // namespace
}  // namespace golt
