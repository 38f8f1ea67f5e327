// OGRAN7 on boxes cut at z = 0: the kept half in closed form and read back,
// a partly cut brick pulled onto the plane (its first node's neighbours taken
// within the element, wrapping round), and the code vector that carries on
// from node to node and from call to call.
#include "tools/mesh/half_model.hpp"
#include "driver/program_reset.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/common_records.hpp"
#include "tools/mesh/mesh_test_support.hpp"

namespace golt {
namespace {

using test::HexMesh;

// A block of OGRAN7's fragment: the records before its label line, and the
// count that follows the label.
struct Part {
  std::vector<std::string> lines;
  long count = -1;
};
struct Cut {
  Part nodes, elements, prescribed;
  std::vector<std::int32_t> W;
};

Cut cut(HexMesh& m, std::vector<std::int32_t> nzad = {}, std::vector<double> zadvr = {}) {
  Cut c;
  c.W.assign(2 * static_cast<std::size_t>(m.NP), -3);
  const std::int32_t NUMZAD = static_cast<std::int32_t>(zadvr.size());
  const test::ToolRun run = test::run_tool(
      [&] {
        OGRAN7(m.CORD(), m.NEL(), 8, m.NP, m.NET, m.ID(), IView2(c.W.data(), 2, m.NP),
               IView2(nzad.data(), 3, NUMZAD), zadvr, NUMZAD);
      },
      "OGRANIC.DAT");
  EXPECT_EQ(run.status, -1) << run.console;
  Part* parts[] = {&c.nodes, &c.elements, &c.prescribed};
  const char* labels[] = {" C NODES", " C ELEMENTS", " C PRESCRIBED VELOCITY "};
  int at = 0;
  for (const std::string& line : test::lines_of(run.file)) {
    if (at < 3 && line.rfind(labels[at], 0) == 0) {
      parts[at]->count = std::atol(line.c_str() + std::string(labels[at]).size());
      ++at;
    } else if (at < 3) {
      parts[at]->lines.push_back(line);
    } else {
      ADD_FAILURE() << "a record after the last label: " << line;
    }
  }
  EXPECT_EQ(at, 3) << run.file;
  return c;
}

TEST(HalfModel, BoxOverMinusOneToOneKeepsItsUpperHalf) {
  test::TempDir dir;
  reset_common_records();
  const int a = 3, b = 2, c = 4;
  HexMesh m = test::box_mesh(a, b, c, -1.0, 2.0, -1.0, 1.0, 1.0, 0.5);
  const std::int32_t below = (a + 1) * (b + 1) * (c / 2);  // nodes under z = 0
  // Node 26 (on the plane) set just below it: kept, its record not written.
  m.cord[3 * 25 + 2] = -0.000005;
  // Fixed vx at node 30 and vz at node 40 (equation numbers 0), and the
  // degrees of freedom that the kept prescribed values act on (a deck
  // prescribes fixed ones only): vx at node 40, vz at node 60.
  m.id[6 * 29] = 0;
  m.id[6 * 39 + 2] = 0;
  m.id[6 * 39] = 0;
  m.id[6 * 59 + 2] = 0;
  const std::vector<std::int32_t> nzad = {40, 1, 1, 5, 2, 1, 26, 3, 2, 60, 3, 2};
  const std::vector<double> zadvr = {1.25, -2.0, 3.0, -0.125};
  Cut r = cut(m, nzad, zadvr);

  const std::int32_t kept = (a + 1) * (b + 1) * (c / 2 + 1);
  EXPECT_EQ(r.nodes.count, kept);
  EXPECT_EQ(r.elements.count, a * b * c / 2);
  EXPECT_EQ(r.prescribed.count, 2);
  const auto nodes = test::node_cards(r.nodes.lines);
  ASSERT_EQ(nodes.size(), static_cast<std::size_t>(kept));
  for (std::int32_t n = 1; n <= m.NP; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(r.W[2 * (n - 1)], n > below ? 1 : 0);
    EXPECT_EQ(r.W[2 * (n - 1) + 1], n > below ? n - below : 0);
    if (n <= below) continue;
    const auto& card = nodes[static_cast<std::size_t>(n - below - 1)];
    EXPECT_EQ(card.number, n - below);
    const std::int32_t on_plane = n <= below + (a + 1) * (b + 1);
    EXPECT_EQ(card.codes, (std::array<std::int32_t, 5>{n == 30 || n == 40, 0, on_plane || n == 40 || n == 60, 0, 0}));
  }
  const auto rows = test::int_records(r.elements.lines);
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(a * b * c / 2));
  for (std::size_t e = 0; e < rows.size(); ++e) {
    const std::size_t input = e + static_cast<std::size_t>(a * b * c / 2);
    EXPECT_EQ(rows[e][0], static_cast<std::int32_t>(e) + 1);
    for (int k = 0; k < 8; ++k) EXPECT_EQ(rows[e][1 + k], m.nel[9 * input + k] - below);
    EXPECT_EQ(rows[e][9], 1);
  }
  ASSERT_EQ(r.prescribed.lines.size(), 2u);
  EXPECT_EQ(r.prescribed.lines[0], "        16    1    1       1.2500000");
  EXPECT_EQ(r.prescribed.lines[1], "        36    3    2      -0.1250000");

  test::ReadBackDeck deck;
  deck.NP2DMX = 8;
  deck.NET = a * b * c / 2;
  deck.time_functions = 2;
  deck.nodes = r.nodes.lines;
  deck.elements = r.elements.lines;
  deck.prescribed = r.prescribed.lines;
  const test::ReadBack back = test::read_back(deck);
  ASSERT_EQ(back.status, EXIT_NORMAL) << back.listing.substr(0, 2000);
  EXPECT_EQ(back.NP, kept);
  for (std::int32_t j = 1; j <= kept; ++j) {
    const std::int32_t n = j + below;
    for (int q = 0; q < 3; ++q) EXPECT_NEAR(back.xyz[j - 1][q], m.cord[3 * (n - 1) + q], 1e-7);
    EXPECT_EQ(back.fixed[j - 1][2], nodes[j - 1].codes[2]);
  }
  for (std::size_t e = 0; e < rows.size(); ++e)
    EXPECT_EQ(back.rows[e], std::vector<std::int32_t>(rows[e].begin() + 1, rows[e].begin() + 9));
}

TEST(HalfModel, PartlyCutBrickIsPulledOntoThePlane) {
  test::TempDir dir;
  reset_common_records();
  HexMesh m = test::box_mesh(1, 1, 1);
  // Nodes 1 and 2 (positions 1 and 2) below the plane: six kept, so both are
  // pulled, node 1 from its neighbours at positions 8 (wrapping round: node
  // 7, at x = 0, y = 1) and 2, then node 2 from node 1's new place and
  // position 3 (node 4, at x = y = 1).
  m.cord[0] = -0.2, m.cord[1] = -0.3, m.cord[2] = -0.5;
  m.cord[3] = 1.4, m.cord[4] = -0.1, m.cord[5] = -0.5;
  m.id[0] = m.id[1] = 0;  // node 1: vx, vy fixed before the pull
  Cut r = cut(m);
  EXPECT_EQ(r.nodes.count, 8);
  EXPECT_EQ(r.elements.count, 1);
  EXPECT_EQ(r.W[0], 2);
  EXPECT_EQ(r.W[2], 2);
  EXPECT_DOUBLE_EQ(m.cord[0], 0.7);
  EXPECT_DOUBLE_EQ(m.cord[1], 0.45);
  EXPECT_EQ(m.cord[2], 0.0);
  EXPECT_DOUBLE_EQ(m.cord[3], 0.85);
  EXPECT_DOUBLE_EQ(m.cord[4], 0.725);
  EXPECT_EQ(m.cord[5], 0.0);
  const auto nodes = test::node_cards(r.nodes.lines);
  // Pulled: vx, vy free (ID = 1), vz fixed on the plane.
  for (int n : {0, 1}) {
    EXPECT_EQ(m.id[6 * n], 1);
    EXPECT_EQ(m.id[6 * n + 1], 1);
    EXPECT_EQ(nodes[n].codes, (std::array<std::int32_t, 5>{0, 0, 1, 0, 0}));
  }
  EXPECT_EQ(test::int_records(r.elements.lines)[0], (std::vector<std::int32_t>{1, 1, 2, 4, 3, 5, 6, 8, 7, 1}));

  // Four nodes kept: neither pulled nor written.
  HexMesh half = test::box_mesh(1, 1, 1, 0, 0, -0.5);
  r = cut(half);
  EXPECT_EQ(r.nodes.count, 4);
  EXPECT_EQ(r.elements.count, 0);
  EXPECT_EQ(half.cord[2], -0.5);
}

TEST(HalfModel, CodeVectorCarriesOnFromNodeToNodeAndCallToCall) {
  test::TempDir dir;
  reset_common_records();
  // A mesh above the plane: renumbered as it stands, vz fixed on z = 0.
  HexMesh m = test::box_mesh(1, 1, 2);
  m.id[6 * 0 + 0] = -1;   // node 1: vx repeats the vector's start, 0
  m.id[6 * 0 + 1] = 0;    // node 1: vy fixed
  m.id[6 * 1 + 1] = -4;   // node 2: vy repeats node 1's
  m.id[6 * 11 + 0] = 0;   // node 12, the last: vx fixed
  Cut r = cut(m);
  auto nodes = test::node_cards(r.nodes.lines);
  ASSERT_EQ(nodes.size(), 12u);
  for (std::int32_t n = 1; n <= 12; ++n) {
    EXPECT_EQ(nodes[n - 1].number, n);
    EXPECT_EQ(nodes[n - 1].codes[2], n <= 4) << n;
  }
  EXPECT_EQ(nodes[0].codes[0], 0);
  EXPECT_EQ(nodes[0].codes[1], 1);
  EXPECT_EQ(nodes[1].codes[1], 1);
  EXPECT_EQ(nodes[2].codes[1], 0);
  // The next call starts from the last node's codes: node 1's vx is fixed.
  r = cut(m);
  nodes = test::node_cards(r.nodes.lines);
  EXPECT_EQ(nodes[0].codes[0], 1);
}

}  // namespace
}  // namespace golt
