// RDNODC on cards in scrambled order (its numbering, implied decimals, echo
// and the cards it refuses), SRTNOD with its permutation kept apart from ID,
// SCATR, SOLCPY by mode and PRLIST.
#include "tools/mesh/node_cards.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tools/mesh/mesh_test_support.hpp"

namespace golt {
namespace {

constexpr int INPUT = 72, LISTING = 71;

// Lays out 44 columns: number, three two-column codes and three ten-column coordinates.
// Coordinates are passed as text so that a test can leave out the decimal point or leave the field
// blank.
std::string card(int n, int c1, int c2, int c3, const char* x, const char* y, const char* z) {
  char b[80];
  std::snprintf(b, sizeof b, "%5d %2d%2d%2d  %10s%10s%10s", n, c1, c2, c3, x, y, z);
  return b;
}

struct Read {
  test::ToolRun run;
  std::vector<std::int32_t> id;
  std::vector<double> cord;
  std::int32_t NEQ = -1;
};

Read read_cards(const std::string& cards, std::int32_t NP, std::int32_t NDOF = 3) {
  test::write_file("nodes.dat", cards);
  fio::OpenSpec in, out;
  in.path = "nodes.dat";
  in.status = fio::Status::Old;
  out.path = "nodes.lst";
  EXPECT_TRUE(fio::open_unit(INPUT, in));
  EXPECT_TRUE(fio::open_unit(LISTING, out));
  Read r;
  // Filled with -1 so that an entry RDNODC never writes differs from a fixed code of 0 or a blank
  // coordinate.
  r.id.assign(3 * static_cast<std::size_t>(NP), -1);
  r.cord.assign(3 * static_cast<std::size_t>(NP), -1.0);
  // run_tool catches the stop and closes both units, so nodes.lst can be read afterwards and the
  // next call can open the same units again.
  r.run = test::run_tool(
      [&] { RDNODC(IView2(r.id.data(), 3, NP), RView2(r.cord.data(), 3, NP), NP, INPUT, LISTING, NDOF, r.NEQ); });
  return r;
}

TEST(NodeCards, RDNODCNumbersInCardOrderAndEchoes) {
  test::TempDir dir;
  // The texts differ in form on purpose: "125" without a point is read as 125 / 1000000 =
  // 0.000125, while "1.25" keeps its value.
  const std::string cards = "C  three nodes, scrambled\n" + card(3, 0, 0, 0, "125", "1.25", "-2.5") + "\n" +
                            card(1, 0, 1, 0, "0.5", "", "1000000") + "\n" + card(2, 0, 0, 0, "-1", "2.", "0.3") +
                            "\n";
  const Read r = read_cards(cards, 3);
  EXPECT_EQ(r.run.status, -1) << r.run.console;
  EXPECT_EQ(r.NEQ, 8);
  // Equations follow card order but are stored by node. Node 3 comes first and takes 1 to 3, node
  // 1 takes 4 and 5 around its fixed second code, and node 2 takes 6 to 8.
  EXPECT_EQ(r.id, (std::vector<std::int32_t>{4, 0, 5, 6, 7, 8, 1, 2, 3}));
  // Six implied decimals where a field has no point; a blank field is 0.
  const std::vector<double> xyz = {0.5, 0.0, 1.0, -0.000001, 2.0, 0.3, 0.000125, 1.25, -2.5};
  for (std::size_t i = 0; i < xyz.size(); ++i) EXPECT_DOUBLE_EQ(r.cord[i], xyz[i]) << i;
  // The heading after two empty lines, one empty line after it; then the
  // nodes in the card's columns with their equation numbers.
  std::string echo = "\n\n           REDNI BROJEVI,OGRANICENJA I KOORDINATE CVOROVA\n\n";
  // The echo is expected in node order, not card order. It uses the id values already checked
  // above and the expected coordinates, so a wrong coordinate cannot confirm itself.
  for (int n = 1; n <= 3; ++n) {
    char b[80];
    std::snprintf(b, sizeof b, "%5d %2d%2d%2d  %10.6f%10.6f%10.6f\n", n, r.id[3 * (n - 1)], r.id[3 * (n - 1) + 1],
                  r.id[3 * (n - 1) + 2], xyz[3 * (n - 1)], xyz[3 * (n - 1) + 1], xyz[3 * (n - 1) + 2]);
    echo += b;
  }
  EXPECT_EQ(test::read_text("nodes.lst"), echo);
}

TEST(NodeCards, RDNODCRefusesCardsOutsideTheNodesAndAWrongNDOF) {
  test::TempDir dir;
  const std::string good = card(1, 0, 0, 0, "0.", "0.", "0.") + "\n";
  struct Case {
    const char* what;
    std::string cards;
    std::int32_t NDOF;
    const char* message;
  } cases[] = {
      {"node 0", good + card(0, 0, 0, 0, "", "", "") + "\n", 3,
       "*** INPUT ERROR in deck line 2, NODE-CARD, field N: value 0 is outside 1..3"},
      {"node NP + 1", "C comment\n" + good + card(2, 0, 0, 0, "", "", "") + "\n" + card(4, 0, 0, 0, "", "", "") + "\n",
       3, "*** INPUT ERROR in deck line 4, NODE-CARD, field N: value 4 is outside 1..3"},
      {"a node's second card", good + card(2, 0, 0, 0, "", "", "") + "\n" + good, 3,
       "*** INPUT ERROR in deck line 3, NODE-CARD, field N: node 1 already has its card at deck line 1"},
      {"cards missing", good, 3, "NODE-CARD: the deck ends before this card"},
      {"NDOF 6", good + good + good, 6, "*** RDNODC: NDOF is 6; the node card holds exactly three code fields"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Read r = read_cards(c.cards, 3, c.NDOF);
    EXPECT_EQ(r.run.status, EXIT_INPUT);
    EXPECT_NE(r.run.console.find(c.message), std::string::npos) << r.run.console;
  }
}

TEST(NodeCards, SRTNODNumbersOneDegreeOfFreedomByDecreasingCoordinate) {
  // x = 0, 2, 1, 1.5, 2; node 4's vx is fixed. Entry 6 holds the
  // potential's equation numbers, which stay.
  std::vector<double> cord = {0, 10, 0, 2, 20, 0, 1, 30, 0, 1.5, 40, 0, 2, 50, 0};
  std::vector<std::int32_t> id;
  // The tens digit marks the entry and the units digit the node, so a number that moves to the
  // wrong place shows where it came from.
  for (std::int32_t n = 1; n <= 5; ++n) id.insert(id.end(), {n == 4 ? 0 : 10 + n, 20 + n, 0, 0, 0, 30 + n});
  std::vector<double> C = cord;
  C[0] = -7.0;  // a work copy that differs: its values are sorted, CORD's restored
  SRTNOD(IView2(id.data(), 6, 5), RView2(cord.data(), 3, 5), 5, 1, RView2(C.data(), 3, 5));
  // Nodes 2 and 5 share x = 2 and take 1 and 2 in node order, node 3 takes 3 and node 1 takes 4.
  // Node 4 keeps its 0 and uses up no number, and the other entries are unchanged.
  EXPECT_EQ(id, (std::vector<std::int32_t>{4, 21, 0, 0, 0, 31, 1, 22, 0, 0, 0, 32, 3, 23, 0, 0, 0, 33,
                                           0, 24, 0, 0, 0, 34, 2, 25, 0, 0, 0, 35}));
  EXPECT_EQ(C, cord);
}

TEST(NodeCards, SCATRSOLCPYAndPRLIST) {
  std::vector<double> A(6, 0.0);
  std::vector<std::int32_t> nzad = {2, 3, 1, 1, 1, 1};
  // The first index of each NZAD column picks the column of A and the second its row: 2, 3 puts
  // 4.5 at A(3, 2), the last entry in storage, and 1, 1 puts -1.0 at A(1, 1).
  SCATR(RView2(A.data(), 3, 2), std::vector<double>{4.5, -1.0}, IView2(nzad.data(), 3, 2), 2);
  EXPECT_EQ(A, (std::vector<double>{-1.0, 0, 0, 0, 0, 4.5}));

  // Node 1 with all five free (equations 1-5), node 2 with only vy (6).
  std::vector<std::int32_t> id = {1, 2, 3, 4, 5, 0, 0, 6, 0, 0, 0, 0};
  const std::vector<double> U = {1, 2, 3, 4, 5, 6};
  // Every value starts at 1. Mode 0 replaces it with the solution and mode 2 adds the solution, so
  // node 2's vy becomes 6 or 1 + 6 = 7. In mode 4 the fourth entry gains the sum of the node's
  // values, 1 + 2 + 3 + 4 + 5 = 15 for node 1, and the fifth holds the last of them. Entries
  // without an equation stay 1 in modes 0 and 2.
  struct Case {
    std::int32_t mode;
    std::vector<double> node1, node2;  // current values of entries 1-5
  } cases[] = {{0, {1, 2, 3, 4, 5}, {1, 6, 1, 1, 1}},
               {4, {1, 1, 1, 1 + 15, 5}, {1, 1, 1, 1 + 6, 6}},
               {2, {2, 3, 4, 5, 6}, {1, 7, 1, 1, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    std::vector<double> gnode(24, 1.0);
    SOLCPY(RView3(gnode.data(), 2, 6, 2), U, IView2(id.data(), 6, 2), 2, c.mode);
    for (int k = 0; k < 5; ++k) {
      // The first index runs fastest: 2 * k is the first value of entry k + 1, 2 * k + 1 its
      // current one, and node 2 starts 12 further on.
      EXPECT_EQ(gnode[2 * k + 1], c.node1[k]) << k;
      EXPECT_EQ(gnode[12 + 2 * k + 1], c.node2[k]) << k;
      EXPECT_EQ(gnode[2 * k], 1.0);
    }
  }

  test::TempDir dir;
  fio::OpenSpec how;
  how.path = "list.txt";
  ASSERT_TRUE(fio::open_unit(LISTING, how));
  std::vector<double> cord(15), gnode(60);
  for (int n = 0; n < 5; ++n) cord[3 * n] = 0.5 * n, gnode[12 * n + 1] = -2.0 * n - 1.0;
  PRLIST(RView2(cord.data(), 3, 5), RView3(gnode.data(), 2, 6, 5), 5, 0, LISTING);
  // PRLIST is called without run_tool here, so the unit has to be closed by hand before the file
  // is read.
  fio::close_unit(LISTING);
  // Only nodes 1 and 4 of the five are listed: n = 3 gives 0.5 * 3 = 1.5 and -2 * 3 - 1 = -7.
  EXPECT_EQ(test::read_text("list.txt"), "  0.00000E+00 -1.00000E+00\n  1.50000E+00 -7.00000E+00\n");
}

}  // namespace
}  // namespace golt
