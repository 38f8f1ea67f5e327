// The writers of deck fragments on boxes of off-grid cells (h x 1.2346):
// where their fixed field would move a node by more than 1e-3 of its cell or
// write two nodes at one place, the cards carry 1PE24.16 and the console says
// so, and every node reads back where it was; boxes of unit cells keep the
// field (their files are those the writers' own tests spell out). The
// writers whose layout another program reads keep it and say on the console
// what it moved. OGRAN7's plane constants follow the cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "base/platform/units.hpp"
#include "solid/coupling/coupling_drivers.hpp"
#include "tools/mesh/boundary_writers.hpp"
#include "tools/mesh/coincident_merge.hpp"
#include "tools/mesh/deck_writers.hpp"
#include "tools/mesh/half_model.hpp"
#include "tools/mesh/node_merge.hpp"
#include "tools/mesh/mesh_test_support.hpp"
#include "tools/mesh/plane_slice.hpp"
#include "tools/mesh/shell_mesh.hpp"

namespace golt {
namespace {

using test::HexMesh;

constexpr double OFF_GRID = 1.2346;

// What a writer wrote: its node cards, the positions they stand for (as the
// writer meant them), and the console.
struct Written {
  std::vector<std::string> cards;
  std::vector<std::array<double, 3>> meant;
  std::string console;
};

// The records of LINES from the one after the line starting with FROM (""
// from the first) up to the line starting with TO ("" to the end).
std::vector<std::string> between(const std::vector<std::string>& lines, const std::string& from,
                                 const std::string& to) {
  std::vector<std::string> out;
  bool in = from.empty();
  for (const std::string& l : lines) {
    if (!in) {
      in = l.rfind(from, 0) == 0;
      continue;
    }
    if (!to.empty() && l.rfind(to, 0) == 0) break;
    out.push_back(l);
  }
  return out;
}

std::vector<std::array<double, 3>> positions(const HexMesh& m, double sx = 1, double sy = 1, double sz = 1) {
  std::vector<std::array<double, 3>> p;
  for (std::int32_t n = 0; n < m.NP; ++n)
    p.push_back({sx * m.cord[3 * n], sy * m.cord[3 * n + 1], sz * m.cord[3 * n + 2]});
  return p;
}

using Writer = std::function<Written(HexMesh&)>;

struct Case {
  const char* name;
  Writer write;
  const char* field;  // as written for ordinary cells
};

std::vector<Case> writers() {
  std::vector<Case> c;
  c.push_back({"OGRAN1", [](HexMesh& m) {
                 std::vector<std::int32_t> mark(static_cast<std::size_t>(m.NP));
                 const test::ToolRun r = test::run_tool(
                     [&] { OGRAN1(m.CORD(), m.NEL(), 8, m.NP, m.NET, mark, IView2(nullptr, 3, 0), {}, 0); },
                     "OGRANIC.DAT");
                 return Written{test::lines_of(r.file), positions(m), r.console};
               },
               "F15.7"});
  c.push_back({"OGRAN3", [](HexMesh& m) {
                 std::vector<std::int32_t> mark(static_cast<std::size_t>(m.NP));
                 const test::ToolRun r =
                     test::run_tool([&] { OGRAN3(m.CORD(), m.NEL(), 8, m.NP, m.NET, mark); }, "OGRANIC.DAT");
                 return Written{test::lines_of(r.file), positions(m, 1, 10, 1), r.console};
               },
               "F15.5"});
  c.push_back({"OGRAN4", [](HexMesh& m) {
                 std::vector<std::int32_t> mark(static_cast<std::size_t>(m.NP));
                 const test::ToolRun r = test::run_tool(
                     [&] { OGRAN4(m.CORD(), m.NEL(), 0, m.NP, 0, mark, IView2(nullptr, 3, 0), {}, 0); },
                     "OGRANIC.DAT");
                 return Written{test::lines_of(r.file), positions(m), r.console};
               },
               "F15.7"});
  c.push_back({"OGRAN7", [](HexMesh& m) {
                 std::vector<std::int32_t> w(2 * static_cast<std::size_t>(m.NP));
                 const test::ToolRun r = test::run_tool(
                     [&] {
                       OGRAN7(m.CORD(), m.NEL(), 8, m.NP, m.NET, m.ID(), IView2(w.data(), 2, m.NP),
                              IView2(nullptr, 3, 0), {}, 0);
                     },
                     "OGRANIC.DAT");
                 return Written{between(test::lines_of(r.file), "", " C NODES"), positions(m), r.console};
               },
               "F15.7"});
  c.push_back({"WRSTRE", [](HexMesh& m) {
                 std::vector<double> gnode(12 * static_cast<std::size_t>(m.NP), 0.0);
                 std::vector<std::int32_t> NEW(static_cast<std::size_t>(m.NP));
                 const test::ToolRun r = test::run_tool(
                     [&] { WRSTRE(m.NP, m.NET, RView3(gnode.data(), 2, 6, m.NP), m.NEL(), 8, m.CORD(), NEW, 3); },
                     "STRE0003.DAT");
                 std::vector<std::array<double, 3>> plane;
                 for (const auto& p : positions(m))
                   if (p[2] == 0.0) plane.push_back(p);
                 return Written{between(test::lines_of(r.file), "", " C ELEMENTS"), plane, r.console};
               },
               "F15.4"});
  c.push_back({"WRU777", [](HexMesh& m) {
                 const test::ToolRun r =
                     test::run_tool([&] { WRU777(m.CORD(), m.NEL(), 8, m.NP, m.NET, m.ID()); }, "fort.777");
                 const auto lines = test::lines_of(r.file);
                 return Written{std::vector<std::string>(lines.begin(), lines.begin() + m.NP), positions(m, 1, -1, 1),
                                r.console};
               },
               "E13.5"});
  c.push_back({"WRINP2", [](HexMesh& m) {
                 const test::ToolRun r = test::run_tool([&] { WRINP2(m.CORD(), m.NP, m.ID()); }, "INPUT.DAT");
                 return Written{between(test::lines_of(r.file), "", " C NNODE"), positions(m), r.console};
               },
               "1PE10.3"});
  c.push_back({"WRDECK", [](HexMesh& m) {
                 // The bottom faces of the bricks as 4-node elements.
                 std::vector<std::int32_t> nel;
                 for (std::int32_t e = 0; e < m.NET; ++e) {
                   for (int k = 0; k < 4; ++k) nel.push_back(m.nel[9 * e + k]);
                   nel.push_back(0);
                 }
                 const test::ToolRun r = test::run_tool(
                     [&] { WRDECK(m.CORD(), m.NP, m.ID(), IView2(nel.data(), 5, m.NET), 4, m.NET, 45); }, "fort.45");
                 std::vector<std::array<double, 3>> centres;
                 for (std::int32_t e = 0; e < m.NET; ++e) {
                   std::array<double, 3> s{};
                   for (int k = 0; k < 4; ++k)
                     for (int q = 0; q < 3; ++q) s[q] += m.cord[3 * (nel[5 * e + k] - 1) + q];
                   centres.push_back({0.25 * s[0], 0.25 * s[1], 0.25 * s[2]});
                 }
                 return Written{between(test::lines_of(r.file), " nodes", ""), centres, r.console};
               },
               "E13.5"});
  return c;
}

TEST(WrittenPrecision, DeckFragmentsKeepTheNodesOfSmallCells) {
  test::TempDir dir;
  struct Box {
    double h, x0;
    bool ordinary;
  };
  // Unit cells at the origin; cells of 12 um at x = 0.1 (F15.7 moved them by
  // 3.7e-3 cells, F15.5 by 0.38, F15.4 by 4 and joined 117 of 121 plane
  // nodes, 1PE10.3 and E13.5 by 4 and 0.38); cells of 1.2 at x = 1e5 (E13.5
  // by 3-4 cells, thousands joined; 1PE10.3 by 10).
  for (const Box b : {Box{1.0, 0.0, true}, Box{1.2346e-5, 0.1, false}, Box{OFF_GRID, 1e5, false}}) {
    for (const Case& w : writers()) {
      SCOPED_TRACE(std::string(w.name) + ", h = " + std::to_string(b.h) + " at x = " + std::to_string(b.x0));
      const double h = b.ordinary ? 1.0 : b.h * OFF_GRID;
      HexMesh m = test::box_mesh(4, 4, 2, b.x0, 0.0, 0.0, h, h, h);
      const Written out = w.write(m);
      const auto cards = test::node_cards(out.cards);
      ASSERT_EQ(cards.size(), out.meant.size());
      const bool wide = out.console.find(std::string(w.name) + ": THE NODE CARDS ARE WRITTEN IN 1PE24.16") !=
                        std::string::npos;
      if (b.ordinary) { EXPECT_FALSE(wide) << out.console; }
      std::set<std::array<double, 3>> places;
      for (std::size_t i = 0; i < cards.size(); ++i) {
        places.insert(cards[i].xyz);
        for (int q = 0; q < 3; ++q) EXPECT_NEAR(cards[i].xyz[q], out.meant[i][q], 1e-3 * h) << "card " << i + 1;
      }
      EXPECT_EQ(places.size(), cards.size()) << "nodes joined";
      // Wide cards hold every digit; cards that stay narrow are the field's.
      const std::size_t width = out.cards.front().size();
      if (wide) EXPECT_GT(width, 100u) << out.cards.front();
      else EXPECT_LT(width, 100u) << out.cards.front();
    }
  }
}

// WRSTRE's velocities of a flow of about h per second on cells of 12 um:
// F15.7 held them to 1e-7, up to 1 % of the largest; they are now written in
// full, and read back exactly. In unit cells F15.7 stays.
TEST(WrittenPrecision, PlaneSliceVelocitiesOfSmallCells) {
  test::TempDir dir;
  for (const double h : {1.0, 1.2346e-5}) {
    SCOPED_TRACE(h);
    HexMesh m = test::box_mesh(4, 4, 1, 0.1, 0.0, 0.0, h, h, h);
    std::vector<double> gnode(12 * static_cast<std::size_t>(m.NP), 0.0);
    for (std::int32_t n = 1; n <= m.NP; ++n) {
      gnode[12 * (n - 1) + 1] = h * (1.0 + 0.01 * n) / 3.0;
      gnode[12 * (n - 1) + 3] = -h * (1.0 + 0.02 * n) / 7.0;
    }
    std::vector<std::int32_t> NEW(static_cast<std::size_t>(m.NP));
    const test::ToolRun r = test::run_tool(
        [&] { WRSTRE(m.NP, m.NET, RView3(gnode.data(), 2, 6, m.NP), m.NEL(), 8, m.CORD(), NEW, 4); },
        "STRE0004.DAT");
    const bool wide = r.console.find("WRSTRE: THE PRESCRIBED VELOCITIES ARE WRITTEN IN 1PE24.16") != std::string::npos;
    EXPECT_EQ(wide, h < 1.0) << r.console;
    const auto values = between(test::lines_of(r.file), " C VELOCITES", " TOTAL VELOCITIES");
    ASSERT_EQ(values.size(), 50u);
    for (std::size_t i = 0; i < values.size(); ++i) {
      long n = 0, k = 0, f = 0;
      double v = 0;
      ASSERT_EQ(std::sscanf(values[i].c_str(), "%ld %ld %ld %lf", &n, &k, &f, &v), 4) << values[i];
      const std::int32_t node = static_cast<std::int32_t>(n);  // the plane's nodes are 1..25 in both numberings
      const double want = gnode[12 * (node - 1) + (k == 1 ? 1 : 3)];
      EXPECT_NEAR(v, want, wide ? 0.0 : 5e-8) << values[i];
      EXPECT_NEAR(v, want, 1e-3 * h / 3.0) << values[i];
    }
    // The fragment reads back as a plane deck, its nodes where they were.
    test::ReadBackDeck deck;
    deck.NETIP = 2;
    deck.NP2DMX = 4;
    deck.NET = 16;
    const auto lines = test::lines_of(r.file);
    deck.nodes = between(lines, "", " C ELEMENTS");
    deck.elements = between(lines, " C ELEMENTS", " C VELOCITES");
    deck.prescribed = values;
    const test::ReadBack back = test::read_back(deck);
    ASSERT_EQ(back.status, EXIT_NORMAL) << back.listing.substr(0, 3000);
    ASSERT_EQ(back.NP, 25);
    for (std::int32_t n = 1; n <= 25; ++n)
      for (int q = 0; q < 3; ++q) EXPECT_NEAR(back.xyz[n - 1][q], m.cord[3 * (n - 1) + q], 1e-3 * h) << n;
  }
}

// OGRAN7 on 10 x 10 x 4 cells from z = -2h: the cut keeps the three layers
// z >= 0 (363 nodes) and fixes w on the plane alone (121 nodes), in cells of
// 1.2 um and 12 um as in unit cells (the fixed 1e-5 and 1e-4 kept the layer
// below the plane at h = 1.2e-6, 484 node cards, and fixed w on the layer
// above at 1.2e-5, 242 nodes).
TEST(WrittenPrecision, HalfModelCutFollowsTheCells) {
  test::TempDir dir;
  for (const double h : {1.0, 0.01, 1.2346e-5, 1.2346e-6}) {
    SCOPED_TRACE(h);
    HexMesh m = test::box_mesh(10, 10, 4, 0.0, 0.0, -2 * h, h, h, h);
    std::vector<std::int32_t> w(2 * static_cast<std::size_t>(m.NP));
    const test::ToolRun r = test::run_tool(
        [&] {
          OGRAN7(m.CORD(), m.NEL(), 8, m.NP, m.NET, m.ID(), IView2(w.data(), 2, m.NP), IView2(nullptr, 3, 0), {}, 0);
        },
        "OGRANIC.DAT");
    const auto cards = test::node_cards(between(test::lines_of(r.file), "", " C NODES"));
    EXPECT_EQ(cards.size(), 363u);
    int fixed_w = 0;
    for (const auto& c : cards) {
      fixed_w += c.codes[2];
      EXPECT_EQ(c.codes[2], c.xyz[2] == 0.0 ? 1 : 0) << "z = " << c.xyz[2];
    }
    EXPECT_EQ(fixed_w, 121);
  }
}

// The prescribed-value cards of WRMRG0 and OGRAN7 keep F15.7 where it holds
// every value to 1e-3 of itself; F15.7 had written 1.2345678E-6 as
// 0.0000012 (3 % off), 3E-9 as 0 and 2.5E7 as stars without a word: such
// values are written in 1PE24.16, read back exactly and said on the console.
TEST(WrittenPrecision, PrescribedValuesKeepTheirDigits) {
  test::TempDir dir;
  const struct {
    std::vector<double> values;
    bool wide;
  } cases[] = {{{1.5, -12.25, 0.0, 1e-5}, false},
               {{1.0, 1.2345678e-6}, true},
               {{1.0, 3e-9}, true},
               {{2.5e7}, true}};
  for (const char* routine : {"WRMRG0", "OGRAN7"})
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << routine << ", " << c.values.back());
      HexMesh m = test::box_mesh(1, 1, 1, 0.0, 0.0, 0.0, 1.0, 1.0, 1.0);
      const std::int32_t NUMZAD = static_cast<std::int32_t>(c.values.size());
      std::vector<std::int32_t> nzad;
      for (std::int32_t j = 1; j <= NUMZAD; ++j) nzad.insert(nzad.end(), {j, 1, 1});
      const IView2 NZAD(nzad.data(), 3, NUMZAD);
      std::vector<std::int32_t> work(2 * static_cast<std::size_t>(m.NP));
      std::int32_t NP = m.NP;
      const bool merge = std::string(routine) == "WRMRG0";
      const test::ToolRun r = test::run_tool(
          [&] {
            if (merge)
              WRMRG0(m.CORD(), m.NEL(), 8, NP, m.NET, 0, 0, std::span(work).first(m.NP), 0, NZAD, c.values, NUMZAD);
            else
              OGRAN7(m.CORD(), m.NEL(), 8, m.NP, m.NET, m.ID(), IView2(work.data(), 2, m.NP), NZAD, c.values, NUMZAD);
          },
          merge ? "MERGE.DAT" : "OGRANIC.DAT");
      const auto lines = test::lines_of(r.file);
      const std::string label = merge ? " C VELOCITIES" : " C NODES";
      auto at = std::find(lines.begin(), lines.end(), label);
      if (!merge) at = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind(" C ELEMENTS", 0) == 0; });
      ASSERT_NE(at, lines.end()) << r.file;
      for (std::int32_t j = 0; j < NUMZAD; ++j) {
        const std::string& card = *(at + 1 + j);
        long n = 0, k = 0, f = 0;
        double v = 0.0;
        ASSERT_EQ(std::sscanf(card.c_str(), "%ld %ld %ld %lf", &n, &k, &f, &v), 4) << card;
        EXPECT_EQ(n, j + 1);
        if (c.wide) EXPECT_EQ(v, c.values[static_cast<std::size_t>(j)]) << card;
        else EXPECT_NEAR(v, c.values[static_cast<std::size_t>(j)], 1e-3 * std::fabs(c.values[static_cast<std::size_t>(j)])) << card;
        EXPECT_EQ(card.find("E+") != std::string::npos || card.find("E-") != std::string::npos, c.wide) << card;
      }
      EXPECT_EQ(r.console.find(std::string(routine) + ": THE PRESCRIBED VALUES ARE WRITTEN IN 1PE24.16") !=
                    std::string::npos,
                c.wide)
          << r.console;
    }
}

// Files other programs read keep their layout; the console says what it
// moved: SHELLG's F10.7 on cells of 12 um at x = 0.1, WRFLUX's E13.5 on
// cells of 1.2 at 1e5, SOLRES's D13.5 on a solid at 100 < x < 101 whose
// edge moved by 1e-4 (101.0001 written as 101.0000). Unit cells at the
// origin: nothing said.
TEST(WrittenPrecision, FixedLayoutsSayWhatTheyMove) {
  test::TempDir dir;
  for (const bool small : {false, true}) {
    SCOPED_TRACE(small ? "small cells" : "unit cells");
    {
      const double h = small ? 1.2346e-5 * OFF_GRID : 1.0;
      HexMesh m = test::box_mesh(3, 3, 1, small ? 0.1 : 0.0, 0.0, 0.0, h, h, h);
      for (std::int32_t n = 1; n <= m.NP; ++n)
        for (int k = 0; k < 3; ++k) m.id[6 * (n - 1) + k] = 0;  // every node a wall node
      const test::ToolRun r = test::run_tool(
          [&] { SHELLG(m.CORD(), m.NEL(), 8, m.NP, m.NET, m.ID(), IView2(nullptr, 3, 0), 0, 0); }, "SHELL.DAT");
      EXPECT_EQ(r.status, -1) << r.console;
      EXPECT_EQ(r.console.find("SHELLG: \"SHELL.DAT\" KEEPS ITS LAYOUT F10.7, WHICH MOVES A NODE BY UP TO") !=
                    std::string::npos,
                small)
          << r.console;
      EXPECT_NE(test::lines_of(r.file)[1].find(small ? " 0.1000" : " 0.0000000"), std::string::npos) << r.file;
    }
    {
      const double h = small ? OFF_GRID : 1.0;
      HexMesh m = test::box_mesh(3, 3, 1, small ? 1e5 : 0.0, 0.0, 0.0, h, h, h);
      const test::ToolRun r = test::run_tool([&] { WRFLUX(m.CORD(), m.NEL(), 0, m.NP); }, "FLUX.DAT");
      EXPECT_EQ(r.status, EXIT_NORMAL);
      EXPECT_EQ(r.console.find("WRFLUX: \"FLUX.DAT\" KEEPS ITS LAYOUT E13.5") != std::string::npos, small)
          << r.console;
      EXPECT_EQ(test::lines_of(r.file).size(), static_cast<std::size_t>(m.NP));
    }
    {
      // Nodes 0.05 apart along x from 100 (or 0), the last moved by 1e-4.
      const double x0 = small ? 100.0 : 0.0, dx = small ? 0.05 : 1.0;
      std::vector<double> xsol;
      std::vector<std::int32_t> idsol;
      for (int i = 0; i <= 20; ++i) {
        xsol.insert(xsol.end(), {x0 + dx * i, 0.0, 0.0});
        idsol.insert(idsol.end(), {i == 20 ? 1 : 0, 0, 0});
      }
      const std::vector<double> u = {small ? 1e-4 : 0.5};
      ASSERT_TRUE(fio::open_unit(SOLID_OUT_UNIT, {"SOLID.OUT", fio::Status::Replace}));
      const test::ToolRun r = test::run_tool([&] { SOLRES(xsol.data(), u.data(), idsol.data(), 21, SOLID_OUT_UNIT); });
      EXPECT_EQ(r.console.find("SOLRES: \"SOLID.OUT\" KEEPS ITS LAYOUT D13.5") != std::string::npos, small)
          << r.console;
    }
  }
}

// SOLRES judges what D13.5 writes against the motion of the call, which the
// file exists to carry: a solid at 100 < x < 101 whose edge is pulled by
// 1e-4 is written where it was (101.00), all of the motion lost; so at 2e-4
// and at 3e-3 (the edge written at 101.00 each time, as three calls of the
// coupling form did with one word, at the third). A motion D13.5 holds (0.05
// to 101.05, 0.5 at unit spacing) says nothing.
TEST(WrittenPrecision, SolidOutSaysHowMuchOfTheMotionItLoses) {
  test::TempDir dir;
  const struct {
    double x0, dx;
    std::vector<double> moves;  // one call each, the edge node's motion
    bool says;
  } cases[] = {{100.0, 0.05, {1e-4, 1e-4, 2.8e-3}, true}, {100.0, 0.05, {0.05}, false}, {0.0, 1.0, {0.5}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.moves.front());
    std::vector<double> xsol;
    std::vector<std::int32_t> idsol;
    for (int i = 0; i <= 20; ++i) {
      xsol.insert(xsol.end(), {c.x0 + c.dx * i, 0.0, 0.0});
      idsol.insert(idsol.end(), {i == 20 ? 1 : 0, 0, 0});
    }
    ASSERT_TRUE(fio::open_unit(SOLID_OUT_UNIT, {"SOLID.OUT", fio::Status::Replace}));
    for (const double u : c.moves) {
      const test::ToolRun r = test::run_tool([&] { SOLRES(xsol.data(), &u, idsol.data(), 21, SOLID_OUT_UNIT); });
      EXPECT_EQ(r.console.find("OF THE LARGEST MOTION OF THIS CALL") != std::string::npos, c.says) << r.console;
      if (c.says) {
        EXPECT_NE(r.console.find("(ALL OF IT WHERE THE NODE IS WRITTEN WHERE IT WAS)"), std::string::npos);
      }
    }
    fio::close_unit(SOLID_OUT_UNIT);
  }
}

// SOLRES counts the nodes D13.5 writes at the place of a node of another
// place, not nodes that coincide in memory: two blocks with their own nodes
// on x = 1 (4 of 12 nodes doubled) say nothing, where they had been
// reported as "4 OF ITS 12 NODES AT THE PLACE OF ANOTHER"; two nodes 1e-4
// apart at x = 100, both written 100.00, are 2 of 14.
TEST(WrittenPrecision, SolidOutCountsOnlyTheJoinsItsFieldMakes) {
  test::TempDir dir;
  for (const bool near_pair : {false, true}) {
    SCOPED_TRACE(near_pair);
    std::vector<double> xsol;
    for (const double x : {0.0, 0.5, 1.0, 1.0, 1.5, 2.0})
      for (const double y : {0.0, 1.0}) xsol.insert(xsol.end(), {x, y, 0.0});
    if (near_pair) xsol.insert(xsol.end(), {100.0, 0.0, 0.0, 100.0001, 0.0, 0.0});
    const std::int32_t nps = static_cast<std::int32_t>(xsol.size() / 3);
    const std::vector<std::int32_t> idsol(3 * static_cast<std::size_t>(nps), 0);
    ASSERT_TRUE(fio::open_unit(SOLID_OUT_UNIT, {"SOLID.OUT", fio::Status::Replace}));
    const test::ToolRun r = test::run_tool([&] { SOLRES(xsol.data(), nullptr, idsol.data(), nps, SOLID_OUT_UNIT); });
    fio::close_unit(SOLID_OUT_UNIT);
    if (near_pair)
      EXPECT_NE(r.console.find("WRITES 2 OF ITS 14 NODES AT THE PLACE OF ANOTHER"), std::string::npos) << r.console;
    else
      EXPECT_EQ(r.console.find("SOLRES"), std::string::npos) << r.console;
  }
}

// The distance to the nearest other place, the measure of the writers
// without an element table, on a column of 3 x 200 nodes 0.5 apart across
// and 0.2 along (one of them doubled), and a node 7 from the column's end.
TEST(WrittenPrecision, NearestSpacingOfAColumn) {
  std::vector<double> xyz;
  for (int j = 0; j < 200; ++j)
    for (int i = 0; i < 3; ++i) xyz.insert(xyz.end(), {0.5 * i, 0.2 * j, 0.0});
  xyz.insert(xyz.end(), {0.5, 0.2 * 100, 0.0});     // a second node at the place of node 302
  xyz.insert(xyz.end(), {1.0, 0.2 * 199 + 7.0, 0.0});  // 7 beyond the column's last node
  const std::int32_t np = static_cast<std::int32_t>(xyz.size() / 3);
  std::vector<std::int32_t> nodes(static_cast<std::size_t>(np));
  for (std::int32_t n = 1; n <= np; ++n) nodes[static_cast<std::size_t>(n - 1)] = n;
  std::vector<double> size(static_cast<std::size_t>(np), -1.0);
  nearest_spacing(RView2(xyz.data(), 3, np), nodes, size);
  for (std::int32_t n = 1; n <= 601; ++n) EXPECT_NEAR(size[static_cast<std::size_t>(n - 1)], 0.2, 1e-12) << n;
  EXPECT_NEAR(size[601], 7.0, 1e-12);
}

}  // namespace
}  // namespace golt
