// WRMRG0 on two boxes meshed apart, whose nodes on the common face coincide:
// the closed-form node count, the element table rewritten, and the fragment
// read back in the deck.
#include "tools/mesh/coincident_merge.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/test_support.hpp"
#include "tools/mesh/mesh_test_support.hpp"

namespace golt {
namespace {

using test::HexMesh;

struct Merged {
  std::int32_t NP;
  std::vector<std::int32_t> NEW;
  std::string text;
};

Merged merge(HexMesh& m, const std::vector<std::int32_t>& nzad, const std::vector<double>& zadvr) {
  Merged r;
  r.NP = m.NP;
  r.NEW.assign(static_cast<std::size_t>(m.NP), 0);
  std::vector<std::int32_t> z = nzad;
  const std::int32_t NUMZAD = static_cast<std::int32_t>(zadvr.size());
  const test::ToolRun run = test::run_tool(
      [&] {
        WRMRG0(m.CORD(), m.NEL(), 8, r.NP, m.NET, 0, 0, r.NEW, 0, IView2(z.data(), 3, NUMZAD), zadvr, NUMZAD);
        EXPECT_FALSE(fio::is_open(34));
      },
      "MERGE.DAT");
  EXPECT_EQ(run.status, -1);  // it returns
  r.text = run.file;
  return r;
}

TEST(CoincidentMerge, TwoBoxesMeshedApartBecomeOne) {
  test::TempDir dir;
  // A: 3 x 2 x 2 hexahedra over x in [-12.5, -0.5]; B: 2 x 2 x 2 over
  // [-0.5, 7.5], with nodes of its own on the plane x = -0.5.
  HexMesh m = test::box_mesh(3, 2, 2, -12.5, -3.0, 20.0, 4.0, 1.5, 40.0);
  const HexMesh b = test::box_mesh(2, 2, 2, -0.5, -3.0, 20.0, 4.0, 1.5, 40.0);
  const std::int32_t offset = m.NP;
  for (std::int32_t n = 0; n < b.NP; ++n) m.add_node(b.cord[3 * n], b.cord[3 * n + 1], b.cord[3 * n + 2]);
  for (std::int32_t e = 0; e < b.NET; ++e) {
    std::array<std::int32_t, 8> c;
    for (int k = 0; k < 8; ++k) c[k] = b.nel[9 * e + k] + offset;
    m.add_hexahedron(c);
  }
  const HexMesh input = m;
  // Node offset + 1 is B's first node, a copy of A's node 4.
  const std::vector<std::int32_t> nzad = {offset + 1, 1, 1, 7, 3, 2};
  Merged r = merge(m, nzad, {-1.5, 12.25});
  EXPECT_EQ(r.NP, 6 * 3 * 3);
  EXPECT_EQ(r.NEW[static_cast<std::size_t>(offset)], -4);

  const auto blocks = test::fragment_blocks(r.text);
  ASSERT_EQ(blocks.size(), 3u);
  const auto nodes = test::node_cards(test::block(blocks, "C NODES").lines);
  ASSERT_EQ(nodes.size(), 54u);
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    EXPECT_EQ(nodes[i].number, static_cast<std::int32_t>(i) + 1);
    EXPECT_EQ(nodes[i].codes, (std::array<std::int32_t, 5>{1, 1, 1, 1, 1}));
  }
  // The element table now names the merged nodes, at the input corners' places.
  for (std::int32_t e = 0; e < m.NET; ++e)
    for (int k = 0; k < 8; ++k) {
      const std::int32_t n = m.nel[9 * e + k];
      ASSERT_TRUE(n >= 1 && n <= 54);
      for (int q = 0; q < 3; ++q)
        EXPECT_EQ(nodes[n - 1].xyz[q], input.cord[3 * (input.nel[9 * e + k] - 1) + q]);
    }
  const auto velocities = test::block(blocks, "C VELOCITIES").lines;
  ASSERT_EQ(velocities.size(), 2u);
  EXPECT_EQ(velocities[0], "         4    1    1      -1.5000000");
  EXPECT_EQ(velocities[1], "         7    3    2      12.2500000");

  test::ReadBackDeck deck;
  deck.NP2DMX = 8;
  deck.NET = m.NET;
  deck.time_functions = 2;
  deck.nodes = test::block(blocks, "C NODES").lines;
  deck.elements = test::block(blocks, "C ELEMENTS").lines;
  deck.prescribed = velocities;
  const test::ReadBack back = test::read_back(deck);
  ASSERT_EQ(back.status, EXIT_NORMAL);
  EXPECT_EQ(back.NP, 54);
  EXPECT_EQ(back.NET, m.NET);
  for (const auto& n : nodes)
    for (int q = 0; q < 3; ++q) EXPECT_NEAR(back.xyz[n.number - 1][q], n.xyz[q], 1e-12);
  for (std::int32_t e = 0; e < m.NET; ++e)
    EXPECT_EQ(back.rows[e], std::vector<std::int32_t>(m.nel.begin() + 9 * e, m.nel.begin() + 9 * e + 8));
}

TEST(CoincidentMerge, ToleranceAndAMeshWithoutCoincidentNodes) {
  test::TempDir dir;
  struct Case {
    double dx;
    std::int32_t remaining;
  } cases[] = {{0.0005, 8}, {0.001, 9}, {5.0, 9}};
  // The tolerance 0.001 holds on cells of any size it joins no two nodes of:
  // unit cells, and cells of 0.1 and 0.01.
  for (const double h : {1.0, 0.1, 0.01})
  for (const Case& c : cases) {
    SCOPED_TRACE("h = " + std::to_string(h) + ", dx = " + std::to_string(c.dx));
    HexMesh m = test::box_mesh(1, 1, 1, 0, 0, 0, h, h, h);
    m.add_node(c.dx, 0.0, 0.0);  // beside node 1
    Merged r = merge(m, {}, {});
    EXPECT_EQ(r.NP, c.remaining);
    EXPECT_EQ(r.NEW[8], c.remaining == 8 ? -1 : 9);
    // Nothing prescribed: the label alone closes the fragment.
    EXPECT_EQ(test::lines_of(r.text).back(), " C VELOCITIES");
    if (c.remaining == 9) {
      for (std::int32_t n = 1; n <= 9; ++n) EXPECT_EQ(r.NEW[n - 1], n);
    }
  }
}

// Two 4 x 4 x 4 blocks meshed apart side by side, the second block's nodes on
// the common plane moved in x: within 0.001 they are one mesh of 225 nodes
// (the tolerance scaled to the cells, 1e-4 at h = 0.1, had kept all 250 at a
// move of 2e-4), at 0.001 and beyond two. Cells of 1e-4, which 0.001 would
// collapse, merge only their coincident copies.
TEST(CoincidentMerge, BlocksJoinWithinTheToleranceOnCellsOfAnySize) {
  test::TempDir dir;
  struct Case {
    double h, dx;
    std::int32_t remaining;
  } cases[] = {{0.1, 0.0, 225},   {0.1, 5e-5, 225},  {0.1, 2e-4, 225},  {0.1, 9.9e-4, 225},
               {0.1, 1.5e-3, 250}, {1.0, 2e-4, 225}, {0.01, 2e-4, 225}, {1e-4, 0.0, 225},
               {1e-4, 2e-8, 225}, {1e-4, 2e-7, 250}};
  for (const Case& c : cases) {
    SCOPED_TRACE("h = " + std::to_string(c.h) + ", dx = " + std::to_string(c.dx));
    const HexMesh a = test::box_mesh(4, 4, 4, 0, 0, 0, c.h, c.h, c.h);
    const HexMesh b = test::box_mesh(4, 4, 4, 4 * c.h, 0, 0, c.h, c.h, c.h);
    static double plane = 0.0;
    plane = 4 * c.h;
    HexMesh m = test::side_by_side(a, b, [](double& x, double&, double&, double s) { if (x == plane) x += s; }, c.dx);
    Merged r = merge(m, {}, {});
    EXPECT_EQ(r.NP, c.remaining);
  }
}

// The same blocks graded at a wall: their first layer of cells is 1e-4 thick
// (the nodes at y = 0.1 moved to y = 1e-4). Across the seam the 0.001 box
// joins the two blocks for any shift below it, 225 nodes as glued; the thin
// cells narrow the tolerance across their thickness only (they had kept
// their 10 seam nodes apart, 235, at every shift from 1e-7 to 2e-4, taking
// 1e-3 of their 1e-4 edge in every coordinate). Beyond 0.001 the blocks
// stay apart, and the thin layer's own nodes, 1e-4 apart, are never joined.
TEST(CoincidentMerge, BlocksGradedAtAWallJoinAcrossTheirSeam) {
  test::TempDir dir;
  const struct {
    double dx;
    std::int32_t remaining;
  } cases[] = {{0.0, 225}, {1e-7, 225}, {1e-5, 225}, {1e-4, 225}, {2e-4, 225}, {9e-4, 225}, {1.5e-3, 250}};
  auto graded = [](double x0) {
    HexMesh m = test::box_mesh(4, 4, 4, x0, 0, 0, 0.1, 0.1, 0.1);
    for (std::int32_t n = 0; n < m.NP; ++n)
      if (std::fabs(m.cord[3 * n + 1] - 0.1) < 1e-12) m.cord[3 * n + 1] = 1e-4;
    return m;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dx);
    HexMesh m = test::side_by_side(graded(0.0), graded(0.4),
                                   [](double& x, double&, double&, double s) { if (std::fabs(x - 0.4) < 1e-12) x += s; },
                                   c.dx);
    Merged r = merge(m, {}, {});
    EXPECT_EQ(r.NP, c.remaining);
  }
}

// A 5 mm box in metres (cells of 0.5 mm): nothing coincides, and every node
// stays (the fixed 0.001 had merged 484 nodes into 72, element 1 keeping 4
// distinct corners of 8). A merge that would join two nodes of one element
// is refused before the file is opened, naming the element and the
// tolerance.
TEST(CoincidentMerge, SmallCellsKeepTheirNodesAndCollapsingMergesAreRefused) {
  test::TempDir dir;
  {
    HexMesh m = test::box_mesh(10, 10, 3, 0, 0, 0, 5e-4, 5e-4, 5e-4);
    Merged r = merge(m, {}, {});
    EXPECT_EQ(r.NP, 484);
    for (std::int32_t n = 1; n <= 484; ++n) EXPECT_EQ(r.NEW[n - 1], n);
  }
  for (double h : {1.0, 5e-4}) {
    SCOPED_TRACE(h);
    HexMesh m = test::box_mesh(2, 2, 2, 0, 0, 0, h, h, h);
    const std::int32_t a = m.nel[0], b = m.nel[1];  // corners 1 and 2 of element 1
    for (int q = 0; q < 3; ++q) m.cord[3 * (b - 1) + q] = m.cord[3 * (a - 1) + q];
    std::int32_t NP = m.NP;
    std::vector<std::int32_t> NEW(static_cast<std::size_t>(NP));
    std::vector<std::int32_t> z;
    std::vector<double> zv;
    test::write_file("MERGE.DAT", "kept\n");
    const test::ToolRun run = test::run_tool(
        [&] { WRMRG0(m.CORD(), m.NEL(), 8, NP, m.NET, 0, 0, NEW, 0, IView2(z.data(), 3, 0), zv, 0); }, "MERGE.DAT");
    EXPECT_EQ(run.status, EXIT_INPUT);
    const std::string want = "WRMRG0: the merge of coincident nodes would join nodes " + std::to_string(a) + " and " +
                             std::to_string(b) + " (places 1 and 2) of element 1";
    EXPECT_NE(run.console.find(want), std::string::npos) << run.console;
    EXPECT_NE(run.console.find(h == 1.0 ? "tolerance 0.001 " : "tolerance 5E-07 "), std::string::npos) << run.console;
    EXPECT_TRUE(run.file == "kept\n");
  }
}

// Boxes of 1 um cells at x = 100 m: F15.7 writes x to 1e-7, which holds the
// nodes of a box whose corners lie on that grid, but moves those of a box
// placed off it by up to a twentieth of a cell; these cards now read back to
// the nodes themselves. A box of unit cells, and the one on the grid, keep
// F15.7.
TEST(CoincidentMerge, NodeCardsOfSmallCellsFarFromTheOriginReadBack) {
  test::TempDir dir;
  struct Case {
    double h, x0;
    bool wide;
  };
  for (const Case k : {Case{1.0, 0.0, false}, Case{1e-6, 100.0, false}, Case{1e-6, 100.00000025, true}}) {
    const double h = k.h, x0 = k.x0;
    const bool wide = k.wide;
    SCOPED_TRACE("h = " + std::to_string(h) + ", x0 = " + std::to_string(x0));
    HexMesh m = test::box_mesh(3, 2, 2, x0, 0.0, 0.0, h, h, h);
    const HexMesh input = m;
    std::vector<std::int32_t> NEW(static_cast<std::size_t>(m.NP));
    std::int32_t NP = m.NP;
    std::vector<std::int32_t> z(3);
    std::vector<double> zv;
    const test::ToolRun run = test::run_tool(
        [&] { WRMRG0(m.CORD(), m.NEL(), 8, NP, m.NET, 0, 0, NEW, 0, IView2(z.data(), 3, 0), zv, 0); }, "MERGE.DAT");
    const std::vector<test::Block> blocks = test::fragment_blocks(run.file);
    const std::vector<std::string>& lines = test::block(blocks, "C NODES").lines;
    const auto cards = test::node_cards(lines);
    ASSERT_EQ(static_cast<std::int32_t>(cards.size()), 4 * 3 * 3);
    EXPECT_EQ(NP, 4 * 3 * 3);
    EXPECT_EQ(run.console.find("WRMRG0: THE NODE CARDS ARE WRITTEN IN 1PE24.16") != std::string::npos, wide)
        << run.console;
    for (const std::string& line : lines) EXPECT_EQ(line.size(), wide ? 35u + 3 * 25 : 35u + 3 * 16) << line;
    for (std::size_t i = 0; i < cards.size(); ++i)
      for (int q = 0; q < 3; ++q)
        if (wide) EXPECT_EQ(cards[i].xyz[q], input.cord[3 * i + q]) << "node " << cards[i].number;
        else EXPECT_NEAR(cards[i].xyz[q], input.cord[3 * i + q], 1e-3 * h) << "node " << cards[i].number;
  }
}

}  // namespace
}  // namespace golt
