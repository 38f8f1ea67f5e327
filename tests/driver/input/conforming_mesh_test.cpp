// Meshes whose elements meet on part of a side or face only, where the
// velocity there is free: the unjoined sides act as an open boundary inside
// the domain and the run would end with status 0 on a wrong flow. Each is
// refused at input naming the elements and nodes; next to each, the sound
// meshes it comes from, the same meshes in micrometres and kilometres, and
// the walls that look alike (a baffle of doubled nodes, a thin wall meshed
// apart on its two sides, velocities fixed on both sides) still run.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "support/hexa_deck.hpp"
#include "support/spatial_deck.hpp"
#include "support/test_support.hpp"

namespace golt::test {
namespace {

constexpr const char* REFUSED = "the mesh is refused before any step";
constexpr const char* SLIT = "meet another element on part of its extent only";
constexpr const char* SLIT_1 = "meets another element on part of its extent only";

bool says(const DeckOutcome& r, const std::string& text) { return on_both(r, text); }

void expect_quiet(const std::string& what, const DeckOutcome& r) {
  EXPECT_EQ(r.status, 0) << what << "\n" << r.console;
  EXPECT_EQ(r.console.find("INPUT ERROR"), std::string::npos) << what << "\n" << r.console;
}

// A plane deck of 9-node rectangles (x0, x1, y0, y1), nodes merged where
// they meet at one point, in units of SCALE: plane Poiseuille flow from the
// inlet profile u = 4 y (1 - y) at x = 0 between walls y = 0 and 1 to an
// open end; mixed form, pressures at the corners. FIXED_AT says which other
// nodes have both velocities fixed (at 0); DOUBLE_AT_X gives the elements
// whose x0 is that value nodes of their own on it.
struct Rect {
  double x0, x1, y0, y1;
};
std::string plane_deck(const std::vector<Rect>& rects, double scale, bool (*fixed_at)(double, double) = nullptr,
                       double double_at_x = -1.0, int irest = 1, bool heat = false) {
  std::map<std::array<long, 3>, int> number;
  std::vector<std::array<double, 2>> xy;
  std::vector<bool> corner;
  auto node = [&](double x, double y, int copy) {
    const std::array<long, 3> k{std::lround(x * 1e6), std::lround(y * 1e6), copy};
    auto [it, added] = number.emplace(k, static_cast<int>(xy.size()) + 1);
    if (added) xy.push_back({x, y}), corner.push_back(false);
    return it->second;
  };
  std::vector<std::array<int, 9>> rows;
  for (const Rect& r : rects) {
    const double xm = (r.x0 + r.x1) / 2, ym = (r.y0 + r.y1) / 2;
    const int copy = r.x0 == double_at_x ? 1 : 0;
    auto at = [&](double x, double y) { return node(x, y, x == double_at_x ? copy : 0); };
    rows.push_back({at(r.x1, r.y1), at(r.x0, r.y1), at(r.x0, r.y0), at(r.x1, r.y0), at(xm, r.y1), at(r.x0, ym),
                    at(xm, r.y0), at(r.x1, ym), at(xm, ym)});
    for (int w = 0; w < 4; ++w) corner[static_cast<std::size_t>(rows.back()[w] - 1)] = true;
  }
  char b[160];
  std::string d = "PLANE MESH\n    2\n";
  std::snprintf(b, sizeof b, "%10zu    1    1    1    1    1    %d    0    0    1\n", xy.size(), heat ? 2 : 1);
  d += b;
  d += "    1    0    0   30       0.0  0.000001    1    1    0    0    0\n";
  d += "    " + std::to_string(irest) + "    0\n    1       1.0\n";
  std::vector<std::string> values;
  for (std::size_t n = 0; n < xy.size(); ++n) {
    const double x = xy[n][0], y = xy[n][1];
    const bool inlet = std::fabs(x) < 1e-9, wall = std::fabs(y) < 1e-9 || std::fabs(y - 1.0) < 1e-9;
    const int f = heat || inlet || wall || (fixed_at && fixed_at(x, y)) ? 1 : 0;
    // Heat only: the temperature fixed at both ends (x = 0 and the far end).
    const bool ends = inlet || (heat && fixed_at && fixed_at(x, y));
    std::snprintf(b, sizeof b, "%zu %d %d 1 %d %d %.12g %.12g 0.0\n", n + 1, f, f, heat || !corner[n] ? 1 : 0,
                  heat && !ends ? 0 : (heat ? 1 : 0), x * scale, y * scale);
    d += b;
    if (heat && inlet) {
      std::snprintf(b, sizeof b, "%zu 5 1 %.12g\n", n + 1, 100.0 * y * y * y);
      values.push_back(b);
    } else if (!heat && inlet && !wall) {
      std::snprintf(b, sizeof b, "%zu 1 1 %.12g\n", n + 1, 4.0 * y * (1.0 - y) * scale);
      values.push_back(b);
    }
  }
  std::snprintf(b, sizeof b, "    2%10zu    0    0\n    1    1    9       0.0\n", rows.size());
  d += b;
  int e = 0;
  for (const auto& r : rows) {
    std::snprintf(b, sizeof b, "%10d%10d%10d%10d%10d         1\n%5d%5d%5d%5d%5d\n", ++e, r[0], r[1], r[2], r[3], r[4],
                  r[5], r[6], r[7], r[8]);
    d += b;
  }
  // Stokes flow (DENS 0), viscosity 1: the same flow in every unit.
  d += "       0.0    0\n";
  if (heat) d += "       1.0\n       1.0\n";
  d += "       0.0       0.0       0.0       1.0       0.0       0.0\n";
  d += std::to_string(values.size()) + "         0    0\n";
  for (const std::string& v : values) d += v;
  d += "       0.0       0.0       0.0       0.0       0.0\n    1    2\n    1    2\n       0.0       1.0\n"
       " 1000000.0       1.0\nSTOP\n";
  return d;
}

// Element A on the unit square, B and C on 1 < x < 1.5 split at y = 0.5:
// their shared corner is A's mid-side node 8, their mid-side nodes on x = 1
// (13 and 19) are no nodes of A.
const std::vector<Rect> HANGING = {{0, 1, 0, 1}, {1, 1.5, 0, 0.5}, {1, 1.5, 0.5, 1}};
// The same domain with A split at y = 0.5 too: every side is shared whole.
const std::vector<Rect> SPLIT = {{0, 1, 0, 0.5}, {0, 1, 0.5, 1}, {1, 1.5, 0, 0.5}, {1, 1.5, 0.5, 1}};

bool on_x1(double x, double) { return std::fabs(x - 1.0) < 1e-9; }

// The outflow through x = 1.5 of the listing's last velocity table would
// need its reader; the inflow's partner is the velocity at the hanging node:
// A's field there (u of 4 y (1 - y) at y = 0.25, 0.75) is what a joined mesh
// holds.
TEST(ConformingMesh, AHangingNodeOnANineNodeSideIsRefusedNamingItsElementsAndNode) {
  for (const double scale : {1.0, 1e-6, 1e3}) {
    const DeckOutcome r = run_deck(plane_deck(HANGING, scale));
    EXPECT_EQ(r.status, 2) << scale << "\n" << r.console;
    EXPECT_TRUE(says(r, "ELEMENT-CARD, element 1 (nodes 1 2 3 4 5 6 7 8 9): its side of nodes 4 1 8 and the side of "
                        "nodes 8 4 13 of element 2 (deck line"))
        << scale << "\n" << r.console;
    EXPECT_TRUE(says(r, "node 13 lies on the side of element 1 but is no node of it")) << r.console;
    EXPECT_TRUE(says(r, "node 19 lies on the side of element 1 but is no node of it")) << r.console;
    EXPECT_TRUE(says(r, "the slit acts as an open boundary inside the domain")) << r.console;
    EXPECT_TRUE(says(r, "2 sides " + std::string(SLIT))) << r.console;
    EXPECT_TRUE(says(r, REFUSED)) << r.console;
  }
  // Sound: the split mesh, in three units, solved; the hanging mesh with a
  // wall at x = 1 (every velocity there fixed: two walls, not a slit).
  for (const double scale : {1.0, 1e-6, 1e3}) expect_quiet("split mesh", run_deck(plane_deck(SPLIT, scale)));
  expect_quiet("hanging mesh with a wall at x = 1", run_deck(plane_deck(HANGING, 1.0, on_x1, -1.0, 0)));
}

// Heat only (every velocity fixed, T = 100 y^3 on x = 0, 0 at x = 1.5): the
// hanging node is a fault all the same, since the temperature of element 1
// does not continue into elements 2 and 3 along x = 1 (it jumped there by
// 1.7 with status 0); blocks meshed apart and joined by doubled nodes (an
// adiabatic baffle, no node shared) stay quiet, the doubled nodes warned.
bool at_end(double x, double) { return std::fabs(x - 1.5) < 1e-9 || std::fabs(x - 2.0) < 1e-9; }
TEST(ConformingMesh, AHangingNodeIsRefusedWhereOnlyTheTemperatureIsFreeAndAnAdiabaticBaffleIsNot) {
  for (const double scale : {1.0, 1e-6, 1e3}) {
    const DeckOutcome r = run_deck(plane_deck(HANGING, scale, at_end, -1.0, 1, true));
    EXPECT_EQ(r.status, 2) << scale << "\n" << r.console;
    EXPECT_TRUE(says(r, "node 13 lies on the side of element 1 but is no node of it")) << r.console;
    EXPECT_TRUE(says(r, "(a velocity along it or the temperature)")) << r.console;
    EXPECT_TRUE(says(r, "2 sides " + std::string(SLIT))) << r.console;
    expect_quiet("split mesh, heat only", run_deck(plane_deck(SPLIT, scale, at_end, -1.0, 1, true)));
  }
  const std::vector<Rect> blocks = {{0, 1, 0, 0.5}, {0, 1, 0.5, 1}, {1, 2, 0, 0.5}, {1, 2, 0.5, 1}};
  const DeckOutcome baffle = run_deck(plane_deck(blocks, 1.0, at_end, 1.0, 1, true));
  expect_quiet("adiabatic baffle", baffle);
  EXPECT_TRUE(says(baffle, "NODES LIE AT THE POINT OF ANOTHER NODE")) << baffle.console;
}

// Two blocks meshed apart and joined without merging: the nodes on x = 1
// are doubled. With the velocities free there it is a slit; with them fixed
// on both sides it is a baffle, which the coincident-node warning names.
TEST(ConformingMesh, DoubledNodesAreASlitWhereTheVelocityIsFreeAndABaffleWhereItIsFixed) {
  const std::vector<Rect> blocks = {{0, 1, 0, 0.5}, {0, 1, 0.5, 1}, {1, 2, 0, 0.5}, {1, 2, 0.5, 1}};
  const DeckOutcome slit = run_deck(plane_deck(blocks, 1.0, nullptr, 1.0, 0));
  EXPECT_EQ(slit.status, 2) << slit.console;
  EXPECT_TRUE(says(slit, "NODES LIE AT THE POINT OF ANOTHER NODE")) << slit.console;
  EXPECT_TRUE(says(slit, "lie on one line facing each other, but the two elements are not joined there")) << slit.console;
  EXPECT_TRUE(says(slit, "lies at node")) << slit.console;
  EXPECT_TRUE(says(slit, "but is another node")) << slit.console;
  EXPECT_TRUE(says(slit, "2 sides " + std::string(SLIT))) << slit.console;
  const DeckOutcome baffle = run_deck(plane_deck(blocks, 1.0, on_x1, 1.0, 0));
  expect_quiet("baffle", baffle);
  EXPECT_TRUE(says(baffle, "NODES LIE AT THE POINT OF ANOTHER NODE")) << baffle.console;
}

// 4 x 4 x 4 bricks holding the linear temperature T = x + 2 y + 3 z, fixed on
// the box's faces: element 22's top face numbered from another corner
// (words 1-4 62 57 58 63 for 63 62 57 58) keeps a positive Jacobian but
// leaves a gap against its neighbours' side faces.
HexaDeck box() {
  HexaDeck h;
  h.nx = h.ny = h.nz = 4;
  h.irest = 0;
  h.indfl = 2;
  h.fixed = [](double x, double y, double z, int dof) {
    auto on = [](double v) { return near(v, 0.0) || near(v, 1.0); };
    return dof <= 3 || (dof == 5 && (on(x) || on(y) || on(z)));
  };
  h.value = [](double x, double y, double z, int dof) { return dof == 5 ? x + 2 * y + 3 * z : 0.0; };
  return h;
}

TEST(ConformingMesh, AHexahedronFaceNumberedFromAnotherCornerIsRefused) {
  HexaDeck twisted = box();
  twisted.edit_rows = [](std::vector<std::vector<int>>& r) {
    ASSERT_EQ((std::vector<int>{r[21][0], r[21][1], r[21][2], r[21][3]}), (std::vector<int>{63, 62, 57, 58}));
    r[21][0] = 62, r[21][1] = 57, r[21][2] = 58, r[21][3] = 63;
  };
  const DeckOutcome r = run_deck(twisted.text());
  EXPECT_EQ(r.status, 2) << r.console;
  EXPECT_TRUE(says(r, "ELEMENT-CARD, element ")) << r.console;
  EXPECT_TRUE(says(r, "of element 22 (deck line")) << r.console;
  EXPECT_TRUE(says(r, "but not their pattern: the faces of the two elements do not match")) << r.console;
  EXPECT_TRUE(says(r, "faces " + std::string(SLIT))) << r.console;
  EXPECT_TRUE(says(r, REFUSED)) << r.console;
  expect_quiet("the box", run_deck(box().text()));
}

// Two bricks of 8-node cells along x joined at x = 0.5 without merging: the
// flow crosses nothing there.
TEST(ConformingMesh, TwoBlocksOfBricksJoinedWithoutMergingAreRefusedUnlessTheSeamIsAWall) {
  auto blocks = [](bool wall) {
    HexaDeck h;
    h.nx = 2, h.ny = h.nz = 2;
    h.irest = 0;
    h.gx = 1.0;
    h.fixed = [wall](double x, double y, double z, int dof) {
      return dof <= 3 && (near(y, 0.0) || near(y, 1.0) || near(z, 0.0) || near(z, 1.0) || (wall && near(x, 0.5)));
    };
    // The grid's nodes, then a second node at each point of x = 0.5 for the
    // bricks beyond it.
    const auto num = h.numbering();
    h.own_nodes.resize(num.size());
    std::map<int, int> twin;
    for (const auto& [g, n] : num) {
      h.own_nodes[static_cast<std::size_t>(n - 1)] = {h.x(std::get<0>(g)), h.y(std::get<1>(g)), h.z(std::get<2>(g))};
      if (std::get<0>(g) == 1) twin[n] = 0;
    }
    for (auto& [n, t] : twin) {
      h.own_nodes.push_back(h.own_nodes[static_cast<std::size_t>(n - 1)]);
      t = static_cast<int>(h.own_nodes.size());
    }
    h.own_rows = h.rows();
    for (auto& row : h.own_rows) {
      double xc = 0.0;
      for (int w = 0; w < 8; ++w) xc += h.own_nodes[static_cast<std::size_t>(row[w] - 1)][0] / 8;
      if (xc > 0.5)
        for (int w = 0; w < 8; ++w)
          if (twin.count(row[w])) row[w] = twin[row[w]];
    }
    return h.text();
  };
  const DeckOutcome slit = run_deck(blocks(false));
  EXPECT_EQ(slit.status, 2) << slit.console;
  EXPECT_TRUE(says(slit, "lie on one surface facing each other")) << slit.console;
  EXPECT_TRUE(says(slit, "4 faces " + std::string(SLIT))) << slit.console;
  expect_quiet("baffle of bricks", run_deck(blocks(true)));
}

// A duct of tetrahedra whose first brick is split along another diagonal
// than its neighbours: its faces towards y and z cut the shared squares the
// other way, so the triangles of the two sides overlap and leave slits.
TEST(ConformingMesh, TetrahedraWhoseFacesCutASquareTheOtherWayAreRefused) {
  auto duct = [](bool mirrored) {
    SpatialDeck d = square_duct(4, 2, 2, 1.0, false);
    d.irest = 0;
    d.gx = 1.0;
    if (mirrored)
      d.edit_cells = [&d](std::vector<SpatialDeck::Cell>& cells) {
        for (int c = 0; c < 6; ++c) {
          SpatialDeck::Cell& cell = cells[static_cast<std::size_t>(c)];
          for (int v = 0; v < 4; ++v) cell.n[v] = d.node(1 - cell.g[v][0], cell.g[v][1], cell.g[v][2]);
          std::swap(cell.n[1], cell.n[2]);   // the mirror turns the cell inside out
        }
      };
    return d.text();
  };
  const DeckOutcome r = run_deck(duct(true));
  EXPECT_EQ(r.status, 2) << r.console;
  EXPECT_TRUE(says(r, "lie on one surface facing each other, but the two elements are not joined there")) << r.console;
  EXPECT_TRUE(says(r, REFUSED)) << r.console;
  EXPECT_EQ(r.console.find("has a zero or negative Jacobian"), std::string::npos) << r.console;
  expect_quiet("the duct", run_deck(duct(false)));
}

// gmsh meshes (tests/driver/input/gmsh_decks.py): curved 9-node sides round
// a hole, pipes of 4- and 10-node tetrahedra, graded bricks, in metres and
// in micrometres and kilometres, all quiet; two half annuli of 10-node cells
// meshed apart, whose seam is a slit with its velocities free (refused) and
// a baffle with them fixed (warned of, accepted).
TEST(ConformingMesh, GmshMeshesOfEveryKindAreQuietAndTheirUnmergedSeamIsRefusedUnlessItIsAWall) {
  TempDir dir;
  auto deck = [&dir](const std::string& kind, const char* scale) {
    const std::string file = kind + ".dat";
    const RunResult made = run_command(dir.path(), "/usr/bin/python3 '" +
                                                       source_path("tests/driver/input/gmsh_decks.py").string() +
                                                       "' " + kind + " " + file + " " + scale);
    EXPECT_EQ(made.status, 0) << made.out << made.err;
    return read_file(dir / file);
  };
  const std::pair<const char*, const char*> sound[] = {{"q9", "1"}, {"q9", "1e3"}, {"t4", "1"}, {"t10", "1"},
                                                       {"t10", "1e-6"}, {"h8", "1"}};
  for (const auto& [kind, scale] : sound) {
    const DeckOutcome r = run_deck(deck(kind, scale));
    expect_quiet(std::string(kind) + " at scale " + scale, r);
    EXPECT_EQ(r.console.find("*** WARNING"), std::string::npos) << kind << " " << scale << "\n" << r.console;
  }
  const DeckOutcome slit = run_deck(deck("t10ann", "1"));
  EXPECT_EQ(slit.status, 2) << slit.console;
  EXPECT_TRUE(says(slit, "NODES LIE AT THE POINT OF ANOTHER NODE")) << slit.console;
  EXPECT_TRUE(says(slit, "but is another node")) << slit.console;
  EXPECT_TRUE(says(slit, "faces " + std::string(SLIT))) << slit.console;
  const DeckOutcome baffle = run_deck(deck("t10baf", "1"));
  expect_quiet("the baffle of the half annuli", baffle);
  EXPECT_TRUE(says(baffle, "NODES LIE AT THE POINT OF ANOTHER NODE")) << baffle.console;
}

}  // namespace
}  // namespace golt::test
