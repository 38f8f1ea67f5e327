// SHELLG on boxes walled all round: the closed-form shell count, the node
// cards on and off the plane z = 0, an inlet node left out, a single wall
// face in the order of its table, and a mesh without a wall.
#include "tools/mesh/shell_mesh.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/mesh/mesh_test_support.hpp"

namespace golt {
namespace {

using test::HexMesh;

struct Shell {
  std::vector<std::string> nodes, elements;
  long node_count = -1, element_count = -1;
};

Shell shell(HexMesh& m, std::vector<std::int32_t> nzad = {}) {
  const std::int32_t NUMZAD = static_cast<std::int32_t>(nzad.size() / 3);
  const test::ToolRun run = test::run_tool(
      [&] { SHELLG(m.CORD(), m.NEL(), 8, m.NP, m.NET, m.ID(), IView2(nzad.data(), 3, NUMZAD), 0, NUMZAD); },
      "SHELL.DAT");
  EXPECT_EQ(run.status, -1) << run.console;
  const std::vector<std::string> lines = test::lines_of(run.file);
  Shell s;
  // " C NODES", cards, " C TOTAL NODES  n", " C ELEMENTS", cards, " C TOTAL ELEMENTS  k"
  std::size_t i = 0;
  EXPECT_EQ(lines.at(i++), " C NODES");
  while (i < lines.size() && lines[i].rfind(" C TOTAL NODES ", 0) != 0) s.nodes.push_back(lines[i++]);
  s.node_count = std::atol(lines.at(i++).c_str() + 15);
  EXPECT_EQ(lines.at(i++), " C ELEMENTS");
  while (i < lines.size() && lines[i].rfind(" C TOTAL ELEMENTS ", 0) != 0) s.elements.push_back(lines[i++]);
  s.element_count = std::atol(lines.at(i++).c_str() + 18);
  EXPECT_EQ(i, lines.size());
  return s;
}

// Walls every node of the box's boundary (three velocities fixed).
void wall_boundary(HexMesh& m, int a, int b, int c) {
  for (std::int32_t n = 1; n <= m.NP; ++n) {
    const int i = (n - 1) % (a + 1), j = (n - 1) / (a + 1) % (b + 1), k = (n - 1) / ((a + 1) * (b + 1));
    if (i == 0 || i == a || j == 0 || j == b || k == 0 || k == c)
      for (int q = 0; q < 3; ++q) m.id[6 * (n - 1) + q] = 0;
  }
}

std::string node_card(int n, int c, double x, double y, double z) {
  char b[120];
  std::snprintf(b, sizeof b, "%5d %2d%2d%2d%2d%2d%2d  %10.7f%10.7f%10.7f%10d", n, 0, 0, c, c, c, 0, x, y, z, c);
  return b;
}

TEST(ShellMesh, BoxWalledAllRound) {
  test::TempDir dir;
  const int a = 2, b = 3, c = 2;
  HexMesh m = test::box_mesh(a, b, c, -1.0, 0.0, 0.0, 1.0, 1.25, 2.0);
  wall_boundary(m, a, b, c);
  Shell s = shell(m);
  const int wall_nodes = (a + 1) * (b + 1) * (c + 1) - (a - 1) * (b - 1) * (c - 1);
  EXPECT_EQ(s.node_count, wall_nodes);
  ASSERT_EQ(s.nodes.size(), static_cast<std::size_t>(wall_nodes));
  EXPECT_EQ(s.element_count, 2 * (a * b + b * c + c * a));
  EXPECT_EQ(s.elements.size(), 2 * static_cast<std::size_t>(s.element_count));
  // Node 1 on the plane z = 0, the last node at z = 4.
  EXPECT_EQ(s.nodes.front(), node_card(1, 1, -1.0, 0.0, 0.0));
  EXPECT_EQ(s.nodes.back(), node_card(m.NP, 0, 1.0, 3.75, 4.0));
  EXPECT_EQ(s.elements[0], "    1    1    0    0    0    0.0500    0    0.0000    0.0000");

  // An inlet node (a prescribed value) is neither a shell node nor in a
  // shell: corner 1 takes its three faces with it.
  s = shell(m, {1, 1, 1});
  EXPECT_EQ(s.node_count, wall_nodes - 1);
  EXPECT_EQ(s.element_count, 2 * (a * b + b * c + c * a) - 3);
  EXPECT_EQ(s.nodes.front().substr(0, 5), "    2");
}

TEST(ShellMesh, OneWallFaceAndNoWall) {
  test::TempDir dir;
  HexMesh m = test::box_mesh(1, 1, 1);
  Shell s = shell(m);
  EXPECT_EQ(s.node_count, 0);
  EXPECT_EQ(s.element_count, 0);
  EXPECT_TRUE(s.nodes.empty() && s.elements.empty());

  // Only the bottom face (positions 1-4) walled: one shell, written as
  // positions 3, 2, 1, 4.
  for (int n = 0; n < 4; ++n)
    for (int q = 0; q < 3; ++q) m.id[6 * n + q] = 0;
  s = shell(m);
  EXPECT_EQ(s.element_count, 1);
  ASSERT_EQ(s.elements.size(), 2u);
  EXPECT_EQ(s.elements[1], "    4    2    1    3");
}

}  // namespace
}  // namespace golt
