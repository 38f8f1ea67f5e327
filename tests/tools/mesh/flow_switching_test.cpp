// BCSWIT on a strip of two rows of four quadrilaterals and MOVBOD with a disc
// among far-away nodes: which velocities open and close, the renumbering that
// zeroes the closed values, and the moving body's messages.
#include "tools/mesh/flow_switching.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "base/platform/format.hpp"
#include "tools/mesh/mesh_test_support.hpp"

namespace golt {
namespace {

// Plane node records (2, 6, NP), ID(6, NP) and quadrilaterals NEL(5, NET).
struct Plane {
  std::int32_t NP, NET;
  std::vector<double> gnode, cord;
  std::vector<std::int32_t> id, nel, maxa, mht;
  std::int32_t NEQ = -1, NWK = -1;

  Plane(std::int32_t np, std::vector<std::int32_t> rows)
      : NP(np), NET(static_cast<std::int32_t>(rows.size() / 5)), gnode(12 * static_cast<std::size_t>(np), 5.0),
        cord(3 * static_cast<std::size_t>(np), 0.0), id(6 * static_cast<std::size_t>(np), 0), nel(std::move(rows)),
        maxa(2 * static_cast<std::size_t>(np) + 1), mht(2 * static_cast<std::size_t>(np) + 1) {
    for (std::int32_t n = 1; n <= np; ++n) id[6 * (n - 1)] = id[6 * (n - 1) + 1] = 1;
  }
  RView3 GNODE() { return RView3(gnode.data(), 2, 6, NP); }
  IView2 ID() { return IView2(id.data(), 6, NP); }
  IView2 NEL() { return IView2(nel.data(), 5, NET); }
  std::int32_t& eq(int k, std::int32_t n) { return id[6 * static_cast<std::size_t>(n - 1) + k - 1]; }
  double& vy(std::int32_t n) { return gnode[12 * static_cast<std::size_t>(n - 1) + 3]; }
  double value(int slot, int k, std::int32_t n) const { return gnode[12 * static_cast<std::size_t>(n - 1) + 2 * (k - 1) + slot - 1]; }
};

// Two rows of four elements over three rows of five nodes; FLAGS the groups.
Plane strip(const std::vector<std::int32_t>& flags) {
  std::vector<std::int32_t> rows;
  for (int r = 0; r < 2; ++r)
    for (int c = 1; c <= 4; ++c) {
      const std::int32_t n1 = 5 * r + c;
      rows.insert(rows.end(), {n1, n1 + 1, n1 + 6, n1 + 5, flags[static_cast<std::size_t>(4 * r + c - 1)]});
    }
  return Plane(15, rows);
}

TEST(FlowSwitching, BCSWITOpensAndClosesByTheMeanFlowBefore) {
  // Row 1 has groups 1, 1, 2, 2: element 3 (nodes 3, 4, 9, 8) switches by
  // the sum of the mean vy of elements 1 and 2; element 4, the row's last,
  // is not visited. Row 2 begins with group 2 and is skipped.
  const std::vector<std::int32_t> flags = {1, 1, 2, 2, 2, 1, 2, 1};
  struct Case {
    const char* what;
    double vy;      // at every node
    bool open;      // element 3's nodes after the call
  } cases[] = {{"positive mean flow opens", 0.5, true}, {"negative closes", -0.5, false}, {"zero opens", 0.0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Plane p = strip(flags);
    for (std::int32_t n = 1; n <= p.NP; ++n) p.vy(n) = c.vy;
    // Closed before the call: element 3's nodes (by the last call), element
    // 4's own nodes 5 and 10, element 7's node 13.
    for (std::int32_t n : {3, 4, 8, 9}) p.eq(1, n) = p.eq(2, n) = c.open ? 0 : 1;
    for (std::int32_t n : {5, 10, 13}) p.eq(1, n) = p.eq(2, n) = 0;
    BCSWIT(p.GNODE(), p.ID(), p.NEL(), p.NET, p.NP, 4, p.NEQ, p.NWK, p.mht, p.maxa, 6);
    std::int32_t next = 0;
    for (std::int32_t n = 1; n <= p.NP; ++n) {
      const bool element3 = n == 3 || n == 4 || n == 8 || n == 9;
      const bool free = element3 ? c.open : !(n == 5 || n == 10 || n == 13);
      for (int k = 1; k <= 2; ++k) {
        EXPECT_EQ(p.eq(k, n), free ? ++next : 0) << "node " << n;
        // A closed velocity has its previous and current values zeroed.
        EXPECT_EQ(p.value(1, k, n), free ? 5.0 : 0.0);
        EXPECT_EQ(p.value(2, k, n), free ? (k == 2 ? c.vy : 5.0) : 0.0);
      }
    }
    EXPECT_EQ(p.NEQ, next);
    EXPECT_GT(p.NWK, p.NEQ);
  }
}

TEST(FlowSwitching, BCSWITWithoutGroupOneSwitchesEveryThirdNodeByTheLastRow) {
  // No group 1: S is the mean vy of element 5 (the first of the last row),
  // negative here; positions 1 and 4 of the group-2 elements 2 and 7 get vy
  // closed, vx untouched.
  Plane p = strip({0, 2, 0, 0, 0, 0, 2, 0});
  for (std::int32_t n = 1; n <= p.NP; ++n) p.vy(n) = n == 6 ? -4.0 : 0.5;  // element 5: 6, 7, 12, 11
  BCSWIT(p.GNODE(), p.ID(), p.NEL(), p.NET, p.NP, 4, p.NEQ, p.NWK, p.mht, p.maxa, 6);
  for (std::int32_t n = 1; n <= p.NP; ++n) {
    EXPECT_NE(p.eq(1, n), 0) << n;
    const bool closed = n == 2 || n == 7 || n == 8 || n == 13;  // positions 1, 4 of elements 2 and 7
    EXPECT_EQ(p.eq(2, n) == 0, closed) << n;
  }
  EXPECT_EQ(p.NEQ, 2 * 15 - 4);
}

TEST(FlowSwitching, MOVBODFixesTheNodesUnderTheDisc) {
  test::TempDir dir;
  struct Case {
    std::int32_t NP;
    double time;
    std::vector<std::int32_t> fixed;  // velocities fixed after the call
    std::vector<std::pair<const char*, int>> messages;
  };
  const std::vector<Case> cases = {
      // At TIME 0 the disc is centred at (30, 0): node 150 at (25, 0) lies
      // under it, node 170 at (45, 0) does not, node 180 (fixed before) is
      // freed and reported, node 101 (below the range) and node 160 (x = 0)
      // keep their state.
      {300, 0.0, {101, 150, 160}, {{"STARI POLOZAJ= ", 150}, {"MOVING BODY = ", 150}, {"STARI POLOZAJ= ", 180}}},
      // At TIME 25 the centre is (55, 15): node 170 at (45, 0) is 18 away.
      {300, 25.0, {101, 160}, {{"STARI POLOZAJ= ", 150}, {"STARI POLOZAJ= ", 180}}},
      // With NP <= 201 nothing moves, the equations are only renumbered.
      {201, 0.0, {101, 150, 160, 180}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.NP);
    Plane p(c.NP, {1, 2, 3, 4, 1});
    for (std::int32_t n = 1; n <= c.NP; ++n) p.cord[3 * (n - 1)] = 100.0 + n;
    auto place = [&](std::int32_t n, double x, double y) {
      p.cord[3 * (n - 1)] = x;
      p.cord[3 * (n - 1) + 1] = y;
    };
    place(150, 25.0, 0.0);
    place(170, 45.0, 0.0);
    place(101, 30.0, 0.0);
    place(160, 0.0, 0.0);
    for (std::int32_t n : {101, 150, 160, 180}) p.eq(1, n) = p.eq(2, n) = 0;
    fio::OpenSpec how;
    how.path = "movbod" + std::to_string(c.NP) + "-" + std::to_string(c.time) + ".txt";
    ASSERT_TRUE(fio::open_unit(70, how));
    MOVBOD(p.GNODE(), p.ID(), p.NEL(), p.NET, p.NP, 4, p.NEQ, p.NWK, p.mht, p.maxa,
           RView2(p.cord.data(), 3, c.NP), c.time, 70);
    fio::close_unit(70);
    std::string expected;
    for (const auto& [text, n] : c.messages) expected += fio::free_layout(std::vector<fio::Item>{text, n}) + "\n";
    EXPECT_EQ(test::read_text(how.path), expected);
    std::int32_t next = 0;
    for (std::int32_t n = 1; n <= c.NP; ++n) {
      const bool fixed = std::find(c.fixed.begin(), c.fixed.end(), n) != c.fixed.end();
      for (int k = 1; k <= 2; ++k) EXPECT_EQ(p.eq(k, n), fixed ? 0 : ++next) << n;
    }
    EXPECT_EQ(p.NEQ, next);
  }
}

}  // namespace
}  // namespace golt
