// WRSTRE: the file of number N on its unit (the per-step unit rule sparing
// the fixed units), the quadrilaterals of the plane z = 0 in cyclic order,
// read back as a plane deck, and a mesh that misses the plane.
#include "tools/mesh/plane_slice.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tools/mesh/mesh_test_support.hpp"

namespace golt {
namespace {

using test::HexMesh;

struct Slice {
  std::vector<std::string> nodes, elements, values;
  std::string total;
  std::vector<std::int32_t> NEW;
};

Slice slice(HexMesh& m, std::int32_t N, const std::string& file) {
  std::vector<double> gnode(12 * static_cast<std::size_t>(m.NP), 0.0);
  for (std::int32_t n = 1; n <= m.NP; ++n) {
    gnode[12 * (n - 1) + 1] = 0.5 * n;   // current vx
    gnode[12 * (n - 1) + 3] = -1.0 * n;  // current vy
  }
  Slice s;
  s.NEW.assign(static_cast<std::size_t>(m.NP), -9);
  const test::ToolRun run = test::run_tool(
      [&] { WRSTRE(m.NP, m.NET, RView3(gnode.data(), 2, 6, m.NP), m.NEL(), 8, m.CORD(), s.NEW, N); }, file);
  EXPECT_EQ(run.status, -1) << run.console;
  std::vector<std::string>* part = &s.nodes;
  for (const std::string& line : test::lines_of(run.file)) {
    if (line == " C ELEMENTS") part = &s.elements;
    else if (line == " C VELOCITES") part = &s.values;
    else if (line.rfind(" TOTAL VELOCITIES", 0) == 0) s.total = line;
    else part->push_back(line);
  }
  return s;
}

TEST(PlaneSlice, PlaneInsideTheMeshReadsBackAsAPlaneDeck) {
  test::TempDir dir;
  // 2 x 1 x 2 bricks over -1 <= z <= 1: nodes 7-12 on the plane, each of its
  // two quadrilaterals met from the brick below and the brick above.
  HexMesh m = test::box_mesh(2, 1, 2, 0.5, -1.0, -1.0, 1.5, 2.0, 1.0);
  test::write_file("other.dat", "kept\n");
  fio::OpenSpec how;
  how.path = "other.dat";
  ASSERT_TRUE(fio::open_unit(107, how));
  Slice s = slice(m, 7, "STRE0007.DAT");
  // The file took unit 107 and closed it.
  EXPECT_FALSE(fio::is_open(107));
  EXPECT_EQ(test::read_text("other.dat"), "kept\n");

  ASSERT_EQ(s.nodes.size(), 6u);
  for (std::int32_t n = 1; n <= m.NP; ++n) EXPECT_EQ(s.NEW[n - 1], n >= 7 && n <= 12 ? n - 6 : 0) << n;
  EXPECT_EQ(s.nodes[0], "         1    1    1    1    1    1          0.5000         -1.0000          0.0000");
  // Counter-clockwise from the first corner met: the lower bricks by their
  // top faces, the upper ones by their bottom faces.
  const auto rows = test::int_records(s.elements);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], (std::vector<std::int32_t>{1, 1, 2, 5, 4, 1}));
  EXPECT_EQ(rows[1], (std::vector<std::int32_t>{2, 2, 3, 6, 5, 1}));
  EXPECT_EQ(rows[2], (std::vector<std::int32_t>{3, 1, 2, 5, 4, 1}));
  EXPECT_EQ(rows[3], (std::vector<std::int32_t>{4, 2, 3, 6, 5, 1}));
  ASSERT_EQ(s.values.size(), 12u);
  EXPECT_EQ(s.values[0], "         1    1    1       3.5000000");
  EXPECT_EQ(s.values[1], "         1    2    1      -7.0000000");
  EXPECT_EQ(std::atol(s.total.c_str() + 17), 12);

  // Each quadrilateral is written from both sides of the plane, and a deck
  // holding an element twice is refused: the deck takes the first two.
  test::ReadBackDeck deck;
  deck.NETIP = 2;
  deck.NP2DMX = 4;
  deck.NET = 4;
  deck.nodes = s.nodes;
  deck.elements = s.elements;
  deck.prescribed = s.values;
  EXPECT_EQ(test::read_back(deck).status, EXIT_INPUT);
  deck.NET = 2;
  deck.elements.resize(2);
  const test::ReadBack back = test::read_back(deck);
  ASSERT_EQ(back.status, EXIT_NORMAL) << back.listing.substr(0, 3000);
  EXPECT_EQ(back.NP, 6);
  for (std::int32_t j = 1; j <= 6; ++j) {
    for (int q = 0; q < 3; ++q) EXPECT_NEAR(back.xyz[j - 1][q], m.cord[3 * (j + 5) + q], 1e-12);
    EXPECT_EQ(back.fixed[j - 1][0], 1);
  }
  ASSERT_EQ(back.NET, 2);
  for (int e = 0; e < 2; ++e) EXPECT_EQ(back.rows[e], std::vector<std::int32_t>(rows[e].begin() + 1, rows[e].begin() + 5));
}

TEST(PlaneSlice, BrickOnItsSideFaceAndAFixedUnit) {
  test::TempDir dir;
  // A brick turned so that its face of positions 1, 2, 6, 5 lies on z = 0:
  // (x, y, z) -> (x, z, -y). Its nodes 1, 2, 5, 6 are the slice's 1-4.
  HexMesh m = test::box_mesh(1, 1, 1);
  for (std::int32_t n = 0; n < m.NP; ++n) {
    const double y = m.cord[3 * n + 1], z = m.cord[3 * n + 2];
    m.cord[3 * n + 1] = z;
    m.cord[3 * n + 2] = y == 0.0 ? 0.0 : -y;
  }
  // N = 42 would take the flow index file's unit 142, which stays as it was.
  test::write_file("flow.idx", "index\n");
  fio::OpenSpec how;
  how.path = "flow.idx";
  ASSERT_TRUE(fio::open_unit(142, how));
  Slice s;
  {
    std::vector<double> gnode(12 * 8, 0.0);
    s.NEW.assign(8, 0);
    const test::ToolRun run = test::run_tool(
        [&] {
          WRSTRE(m.NP, m.NET, RView3(gnode.data(), 2, 6, m.NP), m.NEL(), 8, m.CORD(), s.NEW, 42);
          EXPECT_TRUE(fio::is_open(142));
          EXPECT_EQ(fio::unit_path(142), "flow.idx");
        },
        "STRE0042.DAT");
    EXPECT_EQ(run.status, -1);
    std::vector<std::string> lines = test::lines_of(run.file);
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[4], " C ELEMENTS");
    // 1 (0, 0), 2 (1, 0), node 6 (1, 1) = 4, node 5 (0, 1) = 3: around the face.
    EXPECT_EQ(test::int_records({lines[5]})[0], (std::vector<std::int32_t>{1, 1, 2, 4, 3, 1}));
  }
  EXPECT_EQ(test::read_text("flow.idx"), "index\n");

  // A mesh that misses the plane: the three labels and the count 0.
  HexMesh above = test::box_mesh(1, 1, 1, 0, 0, 1e-300);
  s = slice(above, 0, "STRE0000.DAT");
  EXPECT_TRUE(s.nodes.empty() && s.elements.empty() && s.values.empty());
  EXPECT_EQ(std::atol(s.total.c_str() + 17), 0);
  EXPECT_EQ(s.NEW, std::vector<std::int32_t>(8, 0));
}

}  // namespace
}  // namespace golt
