// The deck card writers on small meshes: the cards worked out by hand, and
// every fragment that holds nodes or elements read back in the deck.
#include "tools/mesh/deck_writers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/mesh/mesh_test_support.hpp"

namespace golt {
namespace {

using test::HexMesh;
using test::NodeCard;

// Reads the deck back: every node, the coordinates of the WRITTEN cards to
// their digits, and the element rows as their cards (one a row) give them.
test::ReadBack expect_read_back(const test::ReadBackDeck& deck, const std::vector<NodeCard>& written) {
  const test::ReadBack r = test::read_back(deck);
  EXPECT_EQ(r.status, EXIT_NORMAL) << r.listing.substr(r.listing.size() > 2000 ? r.listing.size() - 2000 : 0);
  EXPECT_EQ(r.NP, static_cast<std::int32_t>(deck.nodes.size()));
  EXPECT_EQ(r.NET, deck.NET);
  if (r.status != EXIT_NORMAL || r.NET != deck.NET) return r;
  for (const NodeCard& n : written)
    for (int q = 0; q < 3; ++q)
      EXPECT_NEAR(r.xyz[n.number - 1][q], n.xyz[q], 1e-13 * (1 + std::fabs(n.xyz[q]))) << "node " << n.number;
  const auto cards = test::int_records(deck.elements);
  for (int e = 0; e < deck.NET; ++e)
    EXPECT_EQ(r.rows[e], std::vector<std::int32_t>(cards[e].begin() + 1, cards[e].begin() + 1 + deck.NP2DMX))
        << "element " << e + 1;
  return r;
}

TEST(DeckWriters, WRINPDWritesItsCrossSectionsAndPressureNodes) {
  test::TempDir dir;
  // 101 cross-sections of 4 x 29 nodes, 8,400 hexahedra.
  HexMesh m = test::box_mesh(3, 28, 100, 0.0, 0.0, 0.0, 0.1, -0.05, 0.2);
  ASSERT_EQ(m.NP, 11716);
  m.id[6 * 4 + 1] = 0;  // node 5: y fixed
  const test::ToolRun run = test::run_tool([&] { WRINPD(m.CORD(), m.NP, m.ID(), m.NEL(), 8, m.NET, 45); },
                                           "INPUT.DAT");
  EXPECT_EQ(run.status, EXIT_NORMAL);
  const auto lines = test::lines_of(run.file);
  ASSERT_EQ(lines.size(), 1u + 11716u + 10000u + 1u + 8400u);
  EXPECT_EQ(lines[0], " CVOROVI");
  // Section 1, then its 100 pressure nodes, then section 2.
  const auto first = test::node_cards({lines[1], lines[5], lines[117], lines[216], lines[217]});
  EXPECT_EQ(first[0].codes, (std::array<std::int32_t, 5>{0, 0, 0, 1, 1}));
  EXPECT_EQ(first[1].number, 5);
  EXPECT_EQ(first[1].codes, (std::array<std::int32_t, 5>{0, 1, 0, 1, 1}));
  EXPECT_EQ(first[2].number, 11717);
  EXPECT_EQ(first[2].codes, (std::array<std::int32_t, 5>{1, 1, 1, 0, 1}));
  EXPECT_EQ(first[2].xyz, (std::array<double, 3>{0.0, 0.0, 0.0}));  // every pressure node at the origin
  EXPECT_EQ(first[3].number, 11816);
  EXPECT_EQ(first[4].number, 117);
  EXPECT_EQ(lines[21717], " ELEMENTS");
  const auto e1 = test::int_records({lines[21718]})[0];
  EXPECT_EQ(e1, (std::vector<std::int32_t>{1, 1, 2, 6, 5, 117, 118, 122, 121, 11717}));
  EXPECT_EQ(test::int_records({lines.back()})[0].back(), 11716 + 8400);

  test::ReadBackDeck deck;
  deck.NP2DMX = 8;
  deck.NET = m.NET;
  deck.nodes.assign(lines.begin() + 1, lines.begin() + 21717);
  deck.elements.assign(lines.begin() + 21718, lines.end());
  expect_read_back(deck, test::node_cards(deck.nodes));

  // Without elements the node blocks and the " ELEMENTS" line stand alone.
  const test::ToolRun empty = test::run_tool([&] { WRINPD(m.CORD(), m.NP, m.ID(), m.NEL(), 8, 0, 45); },
                                             "INPUT.DAT");
  EXPECT_EQ(empty.status, EXIT_NORMAL);
  EXPECT_EQ(test::lines_of(empty.file).size(), 1u + 21716u + 1u);
}

TEST(DeckWriters, WRDECKAddsACentreNodeToEachElement) {
  test::TempDir dir;
  // Two tetrahedra on a unit cube's corners.
  HexMesh m;
  for (auto p : {std::array<double, 3>{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}}) m.add_node(p[0], p[1], p[2]);
  std::vector<std::int32_t> nel = {1, 2, 3, 4, 0, 2, 3, 4, 5, 0};  // NEL(5, 2)
  IView2 NEL(nel.data(), 5, 2);
  const test::ToolRun run = test::run_tool([&] { WRDECK(m.CORD(), m.NP, m.ID(), NEL, 4, 2, 45); }, "fort.45");
  EXPECT_EQ(run.status, EXIT_NORMAL);
  EXPECT_EQ(run.file,
            " elements\n"
            "         1         1         2         3         4         6\n"
            "         2         2         3         4         5         7\n"
            " nodes\n"
            "         6    0    0    0    1    1  0.25000E+00  0.25000E+00  0.25000E+00\n"
            "         7    0    0    0    1    1  0.50000E+00  0.50000E+00  0.50000E+00\n");

  const auto blocks = test::fragment_blocks(run.file);
  test::ReadBackDeck deck;
  deck.NP2DMX = 5;
  deck.NET = 2;
  deck.nodes = test::deck_node_cards(m);
  const auto& centres = test::block(blocks, "nodes").lines;
  deck.nodes.insert(deck.nodes.end(), centres.begin(), centres.end());
  deck.elements = test::block(blocks, "elements").lines;
  expect_read_back(deck, test::node_cards(centres));

  const test::ToolRun none = test::run_tool([&] { WRDECK(m.CORD(), m.NP, m.ID(), NEL, 4, 0, 46); }, "fort.46");
  EXPECT_EQ(none.file, " elements\n nodes\n");
}

TEST(DeckWriters, WRU777MirrorsTheMeshKeepingItsOrientation) {
  test::TempDir dir;
  // A box symmetric about y = 0: the mirror puts every node onto one.
  HexMesh m = test::box_mesh(2, 2, 1, 0.0, -1.5, 0.0, 1.0, 1.5, 2.0);
  const test::ToolRun run = test::run_tool([&] { WRU777(m.CORD(), m.NEL(), 8, m.NP, m.NET, m.ID()); }, "fort.777");
  EXPECT_EQ(run.status, EXIT_NORMAL);
  const auto lines = test::lines_of(run.file);
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(m.NP + m.NET));
  const std::vector<std::string> node_lines(lines.begin(), lines.begin() + m.NP);
  const auto mirror = test::node_cards(node_lines);
  std::vector<std::array<double, 3>> at(static_cast<std::size_t>(2 * m.NP) + 1);
  for (std::int32_t n = 1; n <= m.NP; ++n) {
    at[n] = {m.cord[3 * (n - 1)], m.cord[3 * (n - 1) + 1], m.cord[3 * (n - 1) + 2]};
    const NodeCard& c = mirror[static_cast<std::size_t>(n - 1)];
    EXPECT_EQ(c.number, m.NP + n);
    at[c.number] = c.xyz;
    // Node n of row j mirrors onto node n of row 2 - j.
    const std::int32_t i = (n - 1) % 3, j = (n - 1) / 3 % 3, k = (n - 1) / 9;
    const std::int32_t image = 9 * k + 3 * (2 - j) + i + 1;
    for (int q = 0; q < 3; ++q) EXPECT_NEAR(c.xyz[q], m.cord[3 * (image - 1) + q], 1e-12);
  }
  EXPECT_EQ(node_lines[3].substr(48, 13), "  0.00000E+00");  // y = 0 mirrors to +0
  const auto rows = test::int_records(std::vector<std::string>(lines.begin() + m.NP, lines.end()));
  for (std::int32_t e = 0; e < m.NET; ++e) {
    EXPECT_EQ(rows[e][0], m.NET + e + 1);
    EXPECT_EQ(rows[e][9], 1);
    std::array<std::array<double, 3>, 8> X, Y;
    for (int q = 0; q < 8; ++q) {
      X[q] = at[static_cast<std::size_t>(m.nel[9 * e + q])];
      Y[q] = at[static_cast<std::size_t>(rows[e][1 + q])];
      EXPECT_GT(rows[e][1 + q], m.NP);
    }
    EXPECT_NEAR(test::hex_volume(Y), test::hex_volume(X), 1e-12);
    EXPECT_GT(test::hex_volume(Y), 0.0);
  }

  // The original and its mirror as one deck.
  test::ReadBackDeck deck;
  deck.NP2DMX = 8;
  deck.NET = 2 * m.NET;
  deck.nodes = test::deck_node_cards(m);
  deck.nodes.insert(deck.nodes.end(), node_lines.begin(), node_lines.end());
  deck.elements = test::deck_element_cards(m);
  deck.elements.insert(deck.elements.end(), lines.begin() + m.NP, lines.end());
  expect_read_back(deck, mirror);
}

TEST(DeckWriters, WRINP2FixesThePlaneAndPrescribesItsTemperature) {
  test::TempDir dir;
  HexMesh m = test::box_mesh(1, 1, 1, 0.005062, -0.0125, -12.5, 0.004, 0.0125, 25.0);
  // Node 1 lies on the plane with every degree of freedom free; node 2 is
  // off it with x fixed; node 3 on it, 5e-5 away.
  m.id[6 * 1 + 0] = 0;
  m.cord[3 * 2] = 0.005062 + 5e-5;
  const test::ToolRun run = test::run_tool([&] { WRINP2(m.CORD(), m.NP, m.ID()); }, "INPUT.DAT");
  EXPECT_EQ(run.status, EXIT_NORMAL);
  const auto lines = test::lines_of(run.file);
  ASSERT_EQ(lines.size(), 8u + 1u + 4u);  // nodes 1, 3, 5, 7 lie on the plane
  EXPECT_EQ(lines[0], "         1    1    1    1    1    1  5.062E-03 -1.250E-02 -1.250E+01");
  EXPECT_EQ(lines[1], "         2    1    0    1    1    0  9.062E-03 -1.250E-02 -1.250E+01");
  EXPECT_EQ(lines[8], " C NNODE, INDPR, ITIMF, VALUE");
  EXPECT_EQ(lines[9], "         1    5    2 1.000E+00");

  test::ReadBackDeck deck;
  deck.NP2DMX = 8;
  deck.NET = m.NET;
  deck.time_functions = 2;
  deck.nodes.assign(lines.begin(), lines.begin() + 8);
  deck.elements = test::deck_element_cards(m);
  deck.prescribed.assign(lines.begin() + 9, lines.end());
  const test::ReadBack r = expect_read_back(deck, test::node_cards(deck.nodes));
  ASSERT_EQ(r.fixed.size(), 8u);
  EXPECT_EQ(r.fixed[0], (std::array<int, 6>{1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(r.fixed[1], (std::array<int, 6>{1, 0, 1, 1, 0, 1}));
}

TEST(DeckWriters, WRINP3ListsEdgesOnTheSmallCircles) {
  test::TempDir dir;
  HexMesh m;
  m.add_node(1.0, 1.0, 0.0);          // 1: on no circle
  m.add_node(0.0002, 0.0005, 0.0);    // 2, 3: on the circle about (0, 0.0005)
  m.add_node(-0.0002, 0.0005, 0.0);
  m.add_node(0.0, 0.0007, 0.0);       // 4: on it too
  m.add_node(0.0005, 0.0012, 0.0);    // 5, 6: on the circle about (0.0005, 0.001)
  m.add_node(0.0007, 0.001, 0.0);
  m.add_node(0.0002, 0.001, 0.0);     // 7, 8: on the circle about (0, 0.001)
  m.add_node(0.0, 0.0012, 0.0);
  std::vector<std::int32_t> nel(5 * 13200, 1);
  IView2 NEL(nel.data(), 5, 13200);
  auto row = [&](std::int32_t e, std::array<std::int32_t, 4> n) {
    for (int k = 0; k < 4; ++k) NEL(k + 1, e) = n[k];
  };
  row(1, {1, 2, 1, 3});     // two nodes on one circle: written
  row(2, {2, 3, 4, 1});     // three: not written
  row(3, {7, 2, 8, 3});     // two on each of two circles: written for each
  row(1201, {1, 6, 1, 5});  // column 1: written in the element's node order
  row(13200, {2, 3, 1, 1}); // column 10: its circles lie elsewhere
  const test::ToolRun run = test::run_tool([&] { WRINP3(m.CORD(), 0, 0, NEL, 4); }, "INPUT.DAT");
  EXPECT_EQ(run.status, EXIT_NORMAL);
  EXPECT_EQ(run.file,
            "         1         2         3         3\n"
            "         3         2         3         3\n"
            "         3         7         8         3\n"
            "      1201         6         5         3\n");
}

}  // namespace
}  // namespace golt
