// The test-mesh generators: sizes, the cards named by hand, an independent
// count of the random traction edges, and each deck read back.
#include "tools/mesh/test_decks.hpp"
#include "driver/program_reset.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <vector>

#include "base/common_records.hpp"
#include "driver/element_check.hpp"
#include "elements/kernels/hexahedron.hpp"
#include "tools/mesh/mesh_test_support.hpp"

namespace golt {
namespace {

using test::Block;

constexpr int UNIT = 60;

// Connects the unit to a file, runs the generator on it and returns the text split into labelled
// blocks. The tool is a plain function pointer taking only the unit, so anything else it needs has
// to come from a global.
std::vector<Block> generate(void (*tool)(std::int32_t), const char* file) {
  fio::OpenSpec how;
  how.path = file;
  EXPECT_TRUE(fio::open_unit(UNIT, how));
  const test::ToolRun run = test::run_tool([&] { tool(UNIT); }, file);
  EXPECT_EQ(run.status, EXIT_NORMAL);
  return test::fragment_blocks(run.file);
}

// Ties the generator to the sequence of std::minstd_rand: multiplier 48271, modulus 2147483647,
// start 1, whose 10,000th state is 399268537. The draws can be compared with == because both sides
// make the same single division.
TEST(TestDecks, GeneratorStateIsProcessWideAndResetsToOne) {
  reset_common_records();
  double r = 0.0;
  for (int i = 0; i < 10000; ++i) r = random_draw();
  EXPECT_EQ(RNDGEN.STATE, 399268537u);
  EXPECT_EQ(r, 399268537 / 2147483647.0);
  reset_common_records();
  EXPECT_EQ(RNDGEN.STATE, 1u);
  EXPECT_EQ(random_draw(), 48271 / 2147483647.0);
}

// The 7 is a marker: an entry that GENRND fails to clear still counts as nonzero and spoils the
// tally of marked elements. The vector is global because genrnd, passed as a plain function
// pointer, cannot capture it.
std::vector<std::int32_t> W(110011, 7);

void genrnd(std::int32_t unit) { GENRND(unit, W); }

TEST(TestDecks, GENRNDStripWithRandomTractionEdges) {
  test::TempDir dir;
  // The tool must start from state 1, the same as the default seed of the std::minstd_rand used
  // below for the second count.
  reset_common_records();
  const std::vector<Block> blocks = generate(genrnd, "genrnd.dat");
  ASSERT_EQ(blocks.size(), 3u);
  const auto nodes = test::node_cards(test::block(blocks, "C NODES").lines);
  ASSERT_EQ(nodes.size(), 110011u);
  // With 11 nodes a row, node 13 is the second node of the second row, one step of 0.01 from the
  // origin in both directions.
  EXPECT_EQ(nodes[12].number, 13);
  EXPECT_EQ(nodes[12].codes, (std::array<std::int32_t, 5>{1, 1, 1, 1, 0}));
  EXPECT_NEAR(nodes[12].xyz[0], 0.01, 1e-15);
  EXPECT_NEAR(nodes[12].xyz[1], 0.01, 1e-15);
  const auto elements = test::block(blocks, "C ELEMENTS").lines;
  ASSERT_EQ(elements.size(), 100000u);
  EXPECT_EQ(test::int_records({elements[0]})[0], (std::vector<std::int32_t>{1, 1, 2, 13, 12, 1}));

  // The marks counted apart: 5,000,000 draws from state 1, slot k of
  // 50,000,000; slot 1 of a row of 5,000 marks the row's first element,
  // slot 10 its last.
  std::minstd_rand g;
  // A set, because two draws can hit the same slot and the edge must still be counted once.
  std::set<std::int32_t> marked;
  for (int d = 0; d < 5000000; ++d) {
    // Truncation gives slots from 1 to 50,000,000. The first draw, 48271, gives 1123.9 + 1 and so
    // slot 1124, which marks nothing.
    const long k = static_cast<long>(static_cast<double>(g()) / 2147483647.0 * 50000000.0 + 1.0);
    // Row k / 5000 counts from 0 and has ten elements: slot 5001 marks element 11 and slot 5010
    // marks element 20.
    if (k % 5000 == 1) marked.insert(static_cast<std::int32_t>(10 * (k / 5000) + 1));
    if (k % 5000 == 10) marked.insert(static_cast<std::int32_t>(10 * (k / 5000) + 10));
  }
  std::int32_t nonzero = 0;
  // One entry for each element; the entries of W past 100,000 are not looked at.
  for (int e = 0; e < 100000; ++e) nonzero += W[e] != 0;
  EXPECT_EQ(nonzero, static_cast<std::int32_t>(marked.size()));
  const Block* maxsil = nullptr;
  // The label carries the edge count after its name, so the block is found by prefix and the
  // number is read from position 8 on.
  for (const Block& b : blocks)
    if (b.label.rfind("C MAXSIL", 0) == 0) maxsil = &b;
  ASSERT_NE(maxsil, nullptr);
  EXPECT_EQ(std::stoi(maxsil->label.substr(8)), static_cast<int>(marked.size()));
  ASSERT_EQ(maxsil->lines.size(), marked.size());
  // The set runs in ascending order, so this also demands that the tool write its edges by rising
  // element number. The equal sizes asserted above keep the iterator within the set.
  auto it = marked.begin();
  for (const auto& rec : test::int_records(maxsil->lines)) {
    EXPECT_EQ(rec[0], *it++);
    ASSERT_EQ(rec.size(), 4u);
    EXPECT_EQ(rec[3], 1);
    // Both nodes on the left edge x = 0 or both on the right edge x = 0.1.
    const double x1 = nodes[rec[1] - 1].xyz[0], x2 = nodes[rec[2] - 1].xyz[0];
    EXPECT_EQ(x1, x2);
    EXPECT_TRUE(x1 == 0.0 || std::fabs(x1 - 0.1) < 1e-15) << x1;
    // Elements ending in 1 lie on the left edge, and the others marked, the multiples of 10, on
    // the right.
    EXPECT_EQ(x1 == 0.0, rec[0] % 10 == 1);
  }

  // The whole deck reads back.
  test::ReadBackDeck deck;
  deck.NETIP = 2;
  deck.NET = 100000;
  deck.nodes = test::block(blocks, "C NODES").lines;
  deck.elements = elements;
  deck.tractions = maxsil->lines;
  const test::ReadBack r = test::read_back(deck);
  ASSERT_EQ(r.status, EXIT_NORMAL);
  EXPECT_EQ(r.NP, 110011);
  ASSERT_EQ(r.NET, 100000);
  // Row 10,000 starts at node 9999 x 11 + 1 = 109990, so its tenth element starts at 109999 and
  // ends the mesh at node 110011.
  EXPECT_EQ(r.rows[99999], (std::vector<std::int32_t>{109999, 110000, 110011, 110010}));
  EXPECT_NEAR(r.xyz[110010][0], 0.1, 1e-13);
  EXPECT_NEAR(r.xyz[110010][1], 100.0, 1e-11);
}

TEST(TestDecks, GEN2DCChannelWithParabolicInflow) {
  test::TempDir dir;
  const std::vector<Block> blocks = generate(GEN2DC, "gen2dc.dat");
  const auto node_lines = test::block(blocks, "C NODES").lines;
  // 7 nodes across by 241 along give 1,687, and 6 x 240 elements give 1,440.
  ASSERT_EQ(node_lines.size(), 1687u);
  EXPECT_EQ(node_lines[6], "         7    1    1    1    1    1   0.20000E+01   0.00000E+00   0.00000E+00");
  const auto nodes = test::node_cards(node_lines);
  EXPECT_EQ(nodes[8].codes, (std::array<std::int32_t, 5>{0, 0, 1, 1, 1}));  // node 9: inside
  EXPECT_NEAR(nodes[1686].xyz[1], 40.0, 1e-12);
  const auto elements = test::block(blocks, "C ELEMENTS").lines;
  ASSERT_EQ(elements.size(), 1440u);
  EXPECT_EQ(test::int_records({elements[0]})[0], (std::vector<std::int32_t>{1, 1, 2, 9, 8, 1}));
  // vy on the inner nodes of the inflow row: 1 - (x - 1)^2.
  const auto v = test::block(blocks, "C VELOCITIES").lines;
  ASSERT_EQ(v.size(), 5u);
  // Inflow nodes 2 to 6 only; the profile is zero at nodes 1 and 7, at x = 0 and x = 2, and they
  // have no card.
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(v[i - 1].substr(0, 15), std::string("    ") + std::to_string(i + 1) + "    2    1");
    const double x = nodes[i].xyz[0];
    // The coordinates come from cards with five significant digits, hence the loose tolerance.
    EXPECT_NEAR(std::stod(v[i - 1].substr(15)), 1.0 - (x - 1.0) * (x - 1.0), 1e-4);
  }
  EXPECT_NEAR(std::stod(v[2].substr(15)), 1.0, 1e-5);  // the middle node at x = 1

  test::ReadBackDeck deck;
  deck.NETIP = 2;
  deck.NET = 1440;
  deck.nodes = node_lines;
  deck.elements = elements;
  deck.prescribed = v;
  deck.PENALT = 1.0e6;   // the codes of the penalty form: every pressure fixed
  const test::ReadBack r = test::read_back(deck);
  ASSERT_EQ(r.status, EXIT_NORMAL);
  EXPECT_EQ(r.NP, 1687);
  ASSERT_EQ(r.NET, 1440);
  EXPECT_EQ(r.rows[1439], (std::vector<std::int32_t>{1679, 1680, 1687, 1686}));
  EXPECT_EQ(r.fixed[8], (std::array<int, 6>{0, 0, 1, 1, 1, 1}));
}

TEST(TestDecks, GEN3DBLayeredBoxOfBricks) {
  test::TempDir dir;
  const std::vector<Block> blocks = generate(GEN3DB, "gen3db.dat");
  const auto node_lines = test::block(blocks, "C NODES").lines;
  const auto nodes = test::node_cards(node_lines);
  // A layer has 101 x 6 = 606 nodes and there are 31 layers, which gives 18,786; index 606 below
  // is thus the first node of the second layer.
  ASSERT_EQ(nodes.size(), 18786u);
  EXPECT_EQ(nodes[0].codes, (std::array<std::int32_t, 5>{1, 1, 1, 0, 1}));
  EXPECT_EQ(nodes[606].codes, (std::array<std::int32_t, 5>{1, 1, 1, 0, 0}));
  const auto rows = test::int_records(test::block(blocks, "C ELEMENTS").lines);
  ASSERT_EQ(rows.size(), 15000u);
  EXPECT_EQ(rows[0], (std::vector<std::int32_t>{1, 1, 2, 103, 102, 607, 608, 709, 708, 1}));
  EXPECT_EQ(rows[7500][0], 7501);
  EXPECT_EQ(rows[7500][9], 3);
  int per_material[4] = {};
  double sum = 0.0, sum_abs = 0.0;
  for (const auto& r : rows) {
    ++per_material[r[9]];
    std::array<std::array<double, 3>, 8> X;
    for (int q = 0; q < 8; ++q) X[q] = nodes[r[1 + q] - 1].xyz;
    const double v = test::hex_volume(X);
    // The signed and the absolute sum must both reach the volume of the box. One brick turned the
    // other way would cancel in the first sum and not in the second.
    sum += v;
    sum_abs += std::fabs(v);
  }
  EXPECT_EQ(per_material[1], 5000);
  EXPECT_EQ(per_material[2], 5000);
  EXPECT_EQ(per_material[3], 5000);
  EXPECT_NEAR(std::fabs(sum), 1000.0 * 50.0 * 300.0, 1e-3);
  EXPECT_NEAR(sum_abs, 1000.0 * 50.0 * 300.0, 1e-3);
  // The bricks have the orientation of the hexahedron kernel (corners 5-8
  // below 1-4): every one passes the input check of a hexahedron run, and
  // the Jacobian determinant is positive.
  std::int64_t refused = 0;
  for (const auto& r : rows) {
    double X[8 * 3];
    for (int q = 0; q < 8; ++q)
      for (int d = 0; d < 3; ++d) X[3 * q + d] = nodes[r[1 + q] - 1].xyz[d];
    // The check takes coordinates node by node, three at a time, and the corner list without the
    // leading element number. An empty text means no fault.
    refused += !element_geometry_fault(3, 8, r.data() + 1, X).empty();
  }
  EXPECT_EQ(refused, 0);
  for (int e : {0, 7500, 14999}) {
    double X[21 * 3] = {}, U[40] = {};
    for (int q = 0; q < 8; ++q)
      for (int d = 0; d < 3; ++d) X[21 * d + q] = nodes[rows[e][1 + q] - 1].xyz[d];
    // FUNHEX takes another layout: one column of 21 for each direction, of which the first eight
    // entries are used here and the rest stay zero.
    HexPoint h;
    h.X = X;
    h.U = U;
    FUNHEX(h);
    // A brick of 10 x 10 x 10 is mapped from a reference cube of side 2, so the determinant is 5 x
    // 5 x 5 = 125.
    EXPECT_NEAR(h.DET, 125.0, 1e-9) << "element " << e + 1;
  }

  test::ReadBackDeck deck;
  deck.NP2DMX = 8;
  deck.NET = 15000;
  deck.nodes = node_lines;
  deck.elements = test::block(blocks, "C ELEMENTS").lines;
  const test::ReadBack r = test::read_back(deck);
  ASSERT_EQ(r.status, EXIT_NORMAL);
  EXPECT_EQ(r.NP, 18786);
  ASSERT_EQ(r.NET, 15000);
  // The slice drops the element number in front and the material at the end, leaving the eight
  // corners in their order.
  for (int e = 0; e < 15000; ++e)
    ASSERT_EQ(r.rows[e], std::vector<std::int32_t>(rows[e].begin() + 1, rows[e].begin() + 9));
  EXPECT_EQ(r.xyz[18785], (std::array<double, 3>{1000.0, 50.0, 700.0}));
}

}  // namespace
}  // namespace golt
