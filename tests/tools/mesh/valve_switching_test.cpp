// The valve family: equation counts of every member's switching, the gate,
// the profile built from the 11-entry table, and VALVE6's wall motion by
// phase.
#include "tools/mesh/valve_switching.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tools/mesh/mesh_test_support.hpp"

namespace golt {
namespace {

// Node records of the 11-slot layout, a hexahedral element table and the
// profile arrays, as a caller of the valve family holds them.
struct Valves {
  std::int32_t NP, NE;
  std::vector<std::int32_t> id, idkod, nel, maxa, mht, nzad;
  std::vector<double> cord, ccord, gnode;

  Valves(std::int32_t np, std::vector<std::int32_t> rows)
      : NP(np), NE(static_cast<std::int32_t>(rows.size() / 9)), id(11 * static_cast<std::size_t>(np), -7),
        idkod(11 * static_cast<std::size_t>(np), 0), nel(std::move(rows)),
        maxa(4 * static_cast<std::size_t>(np) + 1, -1), mht(4 * static_cast<std::size_t>(np) + 1, -1),
        cord(3 * static_cast<std::size_t>(np), 0.0), ccord(3 * static_cast<std::size_t>(np), 0.0),
        gnode(22 * static_cast<std::size_t>(np), 0.0) {}

  ValveArgs args() {
    ValveArgs a;
    a.ID = IView2(id.data(), 11, NP);
    a.IDKOD = IView2(idkod.data(), 11, NP);
    a.NP = NP;
    a.GATE = 3;
    a.MAXA = maxa;
    a.MHT = mht;
    a.NEL = IView2(nel.data(), 9, NE);
    a.NE = NE;
    a.NNOD = 8;
    a.CORD = RView2(cord.data(), 3, NP);
    a.CCORD = RView2(ccord.data(), 3, NP);
    a.GNODE = RView3(gnode.data(), 2, 11, NP);
    a.NZAD = IView2(nzad.data(), 3, static_cast<std::int64_t>(nzad.size() / 3));
    a.NUMZAD = static_cast<std::int32_t>(nzad.size() / 3);
    return a;
  }
  std::int32_t& code(int k, std::int32_t n) { return idkod[11 * static_cast<std::size_t>(n - 1) + k - 1]; }
  std::int32_t ID(int k, std::int32_t n) const { return id[11 * static_cast<std::size_t>(n - 1) + k - 1]; }
};

const std::vector<std::int32_t> ONE_HEXAHEDRON = {1, 2, 3, 4, 5, 6, 7, 8, 1};

TEST(ValveSwitching, EquationCountsOfEachMemberAndTheGate) {
  // VALVE1's mesh: 20,816 nodes, one element on nodes 1-8, every code free
  // but node 200's four. On nodes 1-116 x = (n mod 3) - 1: 39 nodes at
  // x = 1, 38 at x = -1.
  const std::int32_t NP = 20816;
  struct Case {
    const char* what;
    void (*valve)(ValveArgs&);
    std::function<void(ValveArgs&)> set;
    std::int32_t NEQ;  // -5: the gate kept everything as it was
  };
  const std::vector<Case> cases = {
      {"VALVE5", VALVE5, {}, 4 * NP - 4},
      {"VALVE5 gate 2", VALVE5, [](ValveArgs& a) { a.GATE = 2; }, -5},
      {"VALVE1", VALVE1, {}, 4 * NP - 4 - 100},
      {"VALVE2 at 0.3: x > 0 closes", VALVE2, [](ValveArgs& a) { a.TIME = 0.3; }, 3 * NP - 3 - 3 * 39},
      {"VALVE2 at 0.7: x < 0 closes", VALVE2, [](ValveArgs& a) { a.TIME = 0.7; }, 3 * NP - 3 - 3 * 38},
      {"VALVE2 at 0.51: none", VALVE2, [](ValveArgs& a) { a.TIME = 0.51; }, 3 * NP - 3},
      {"VALVE2 gate 33", VALVE2, [](ValveArgs& a) { a.GATE = 33; a.TIME = 0.3; }, -5},
      {"VALVE3 without a record of function 2", VALVE3, [](ValveArgs& a) { a.GATE = 33; }, 4 * NP - 4},
      {"VALVE3 frees vx, vy at node 200", VALVE3,
       [](ValveArgs& a) {
         a.GATE = 33;
         a.NZAD(3, 1) = 2;
       },
       4 * NP - 2},
      {"VALVE3 gate 3", VALVE3, {}, -5},
      {"VALVE4 at 0.1 frees vx, vy, vz at node 200", VALVE4,
       [](ValveArgs& a) {
         a.TIME = 0.1;
         a.NZAD(3, 1) = 4;
       },
       4 * NP - 1},
      {"VALVE4 at 0", VALVE4, [](ValveArgs& a) { a.NZAD(3, 1) = 3; }, 4 * NP - 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Valves v(NP, ONE_HEXAHEDRON);
    for (std::int32_t n = 1; n <= 116; ++n) v.cord[3 * (n - 1)] = n % 3 - 1.0;
    for (int k = 1; k <= 4; ++k) v.code(k, 200) = 1;
    for (std::int32_t n = 1; n <= NP; ++n) v.code(11, n) = 0;  // never taken over
    v.nzad = {200, 1, 1};
    ValveArgs a = v.args();
    a.NEQ = a.NWK = -5;
    a.DIV1000 = 1.5;
    if (c.set) c.set(a);
    c.valve(a);
    EXPECT_EQ(a.NEQ, c.NEQ);
    if (c.NEQ == -5) {
      EXPECT_EQ(a.NWK, -5);
      EXPECT_EQ(v.id, std::vector<std::int32_t>(v.id.size(), -7));
      EXPECT_EQ(a.DIV1000, 1.5);
      continue;
    }
    // Equations in node order, entries 5-11 always fixed; the profile of the
    // one element over its nodes' equations, every other column its diagonal.
    std::int32_t next = 0;
    for (std::int32_t n = 1; n <= NP; ++n)
      for (int k = 1; k <= 11; ++k)
        if (v.ID(k, n) != 0) { ASSERT_EQ(v.ID(k, n), ++next) << "node " << n << " entry " << k; }
    for (std::int32_t n = 1; n <= NP; ++n)
      for (int k = 5; k <= 11; ++k) ASSERT_EQ(v.ID(k, n), 0);
    EXPECT_EQ(next, c.NEQ);
    std::int32_t first8 = 0;
    for (std::int32_t n = 1; n <= 8; ++n)
      for (int k = 1; k <= 4; ++k) first8 += v.ID(k, n) != 0;
    EXPECT_EQ(a.NWK, first8 * (first8 + 1) / 2 + (c.NEQ - first8));
    EXPECT_EQ(a.DIV1000, c.valve == VALVE1 ? 0.0015 : 1.5);
  }
}

TEST(ValveSwitching, ProfileOfOneEightNodeElement) {
  Valves v(8, ONE_HEXAHEDRON);
  ValveArgs a = v.args();
  VALVE5(a);
  EXPECT_EQ(a.NEQ, 32);
  EXPECT_EQ(a.NWK, 528);
  for (std::int32_t k = 1; k <= 32; ++k) EXPECT_EQ(v.mht[static_cast<std::size_t>(k - 1)], k - 1);
}

TEST(ValveSwitching, VALVE6MovesTheWallByPhase) {
  // 4 x 4 x 5 bricks, x from -2 to 2 (nodes 1-150); the top layer of
  // elements is group 2. Every node's velocities fixed as read, its
  // pressure free, entry 11 fixed (1).
  test::HexMesh m = test::box_mesh(4, 4, 5, -2.0, 0.0, 0.0);
  for (std::int32_t e = 65; e <= 80; ++e) m.nel[9 * (e - 1) + 8] = 2;
  struct Case {
    std::int32_t phase;
    double s;
  } cases[] = {{1, 1.005}, {2, 1.01}, {3, 1.015}, {5, 1.015}, {0, 0.982}, {7, 0.982}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.phase);
    Valves v(m.NP, m.nel);
    v.cord = m.cord;
    for (std::size_t i = 0; i < v.cord.size(); ++i) v.ccord[i] = 1.1 * m.cord[i];
    for (double& g : v.gnode) g = 3.0;
    for (std::int32_t n = 1; n <= m.NP; ++n)
      for (int k : {1, 2, 3, 11}) v.code(k, n) = 1;
    ValveArgs a = v.args();
    a.TIME = 0.3;
    a.PHASE = c.phase;
    a.DT = 0.01;
    VALVE6(a);
    EXPECT_EQ(a.NEQ, m.NP);  // the pressures
    EXPECT_EQ(a.SCALE, c.s);
    for (std::int32_t n = 1; n <= m.NP; ++n) {
      SCOPED_TRACE(n);
      // Group-1 nodes lose the flag; those of the top layer of nodes 101-125
      // that the group-2 elements share become wall nodes (2); nodes 126-150,
      // in group-2 elements only, keep theirs.
      const std::int32_t flag = v.code(11, n);
      EXPECT_EQ(flag, n <= 100 ? 0 : n <= 125 ? 2 : 1);
      const double x = m.cord[3 * (n - 1)];
      for (int d = 1; d <= 3; ++d) {
        const double before = c.phase == 1 ? m.cord[3 * (n - 1) + d - 1] : 1.1 * m.cord[3 * (n - 1) + d - 1];
        EXPECT_EQ(v.ccord[3 * (n - 1) + d - 1], c.s * before);
        const double current = v.gnode[22 * (n - 1) + 2 * (d - 1) + 1];
        const double previous = v.gnode[22 * (n - 1) + 2 * (d - 1)];
        if (n <= 116 && x > 0) {
          EXPECT_EQ(current, 0.0);  // closed at TIME 0.3
          EXPECT_EQ(previous, 0.0);
        } else if (n > 116 && flag == 2) {
          EXPECT_EQ(current, (c.s * before - before) / 0.01);
          EXPECT_EQ(previous, 3.0);
        } else {
          EXPECT_EQ(current, 3.0);
        }
      }
    }
  }
}

}  // namespace
}  // namespace golt
