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
#include "support/plane_deck.hpp"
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
                       double double_at_x = -1.0, int irest = 1, bool heat = false, double ami = 1.0,
                       bool (*slip_at)(double, double) = nullptr) {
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
    // SLIP_AT: u fixed (at 0), v free (a slip wall across x).
    const int fu = f || (slip_at && slip_at(x, y)) ? 1 : 0;
    // Heat only: the temperature fixed at both ends (x = 0 and the far end).
    const bool ends = inlet || (heat && fixed_at && fixed_at(x, y));
    std::snprintf(b, sizeof b, "%zu %d %d 1 %d %d %.12g %.12g 0.0\n", n + 1, fu, f, heat || !corner[n] ? 1 : 0,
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
  // Stokes flow (DENS 0), viscosity AMI: the same flow in every unit.
  d += "       0.0    0\n";
  if (heat) d += "       1.0\n       1.0\n";
  std::snprintf(b, sizeof b, "       0.0       0.0       0.0%10.4f       0.0       0.0\n", ami);
  d += b;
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

// Two blocks of the 8-node box H meshed apart at its grid plane i = SEAM:
// the grid's nodes, then a second node at each point of the plane, SHIFT
// along x, for the bricks beyond it.
void split_bricks(HexaDeck& h, int seam, double shift) {
  const auto num = h.numbering();
  h.own_nodes.resize(num.size());
  std::map<int, int> twin;
  for (const auto& [g, n] : num) {
    h.own_nodes[static_cast<std::size_t>(n - 1)] = {h.x(std::get<0>(g)), h.y(std::get<1>(g)), h.z(std::get<2>(g))};
    if (std::get<0>(g) == seam) twin[n] = 0;
  }
  for (auto& [n, t] : twin) {
    h.own_nodes.push_back(h.own_nodes[static_cast<std::size_t>(n - 1)]);
    h.own_nodes.back()[0] += shift;
    t = static_cast<int>(h.own_nodes.size());
  }
  const double plane = h.x(seam);
  h.own_rows = h.rows();
  for (auto& row : h.own_rows) {
    double xc = 0.0;
    for (int w = 0; w < 8; ++w) xc += h.own_nodes[static_cast<std::size_t>(row[w] - 1)][0] / 8;
    if (xc > plane)
      for (int w = 0; w < 8; ++w)
        if (twin.count(row[w])) row[w] = twin[row[w]];
  }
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
    split_bricks(h, 1, 0.0);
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
// a baffle with them fixed (warned of, accepted); the same seam left open
// by a gap or pushed into itself (refused), made a slip baffle there
// (quiet), or closed on one side only (refused).
TEST(ConformingMesh, GmshMeshesOfEveryKindAreQuietAndTheirUnmergedSeamIsRefusedUnlessItIsAWall) {
  TempDir dir;
  const std::pair<const char*, const char*> sound[] = {{"q9", "1"}, {"q9", "1e3"}, {"t4", "1"}, {"t10", "1"},
                                                       {"t10", "1e-6"}, {"h8", "1"}};
  // Every deck below made by one start of gmsh.
  auto file_of = [](const std::string& kind, const std::string& scale) { return kind + "_" + scale + ".dat"; };
  std::string made_decks;
  for (const auto& [kind, scale] : sound)
    made_decks += std::string(" ") + kind + " " + file_of(kind, scale) + " " + scale;
  for (const char* kind : {"t10ann", "t10baf", "t10gap", "t10one", "t10slip"})
    made_decks += std::string(" ") + kind + " " + file_of(kind, "1") + " 1";
  for (const char* kind : {"t10over", "t10slip"})
    made_decks += std::string(" ") + kind + " " + file_of(kind, "1e-6") + " 1e-6";
  const RunResult made = run_command(
      dir.path(), "/usr/bin/python3 '" + source_path("tests/driver/input/gmsh_decks.py").string() + "'" + made_decks);
  ASSERT_EQ(made.status, 0) << made.out << made.err;
  auto deck = [&](const std::string& kind, const char* scale) { return read_file(dir / file_of(kind, scale)); };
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
  // The lower half moved 0.005 away (2.5 % of the seam's faces): the seam
  // is left open; with v fixed on both sides, a slip baffle, in any units.
  const DeckOutcome gap = run_deck(deck("t10gap", "1"));
  EXPECT_EQ(gap.status, 2) << gap.console;
  EXPECT_TRUE(says(gap, "face each other across a gap of 0.005 (")) << gap.console;
  EXPECT_TRUE(says(gap, "faces face a face of another element across a gap, the velocity through one or both free"))
      << gap.console;
  // Moved 0.005 up instead, into the upper half (in micrometres), and the
  // gap with v fixed on the upper side alone: status 0 before, now refused,
  // the open side named.
  const DeckOutcome over = run_deck(deck("t10over", "1e-6"));
  EXPECT_EQ(over.status, 2) << over.console;
  EXPECT_TRUE(says(over, "overlap each other by 5E-09 (")) << over.console;
  EXPECT_TRUE(says(over, "faces overlap a face of another element, the velocity through one or both free"))
      << over.console;
  const DeckOutcome one = run_deck(deck("t10one", "1"));
  EXPECT_EQ(one.status, 2) << one.console;
  EXPECT_TRUE(says(one, "with the velocity through the face of element ")) << one.console;
  EXPECT_TRUE(says(one, "so the open face is an outlet into a slit that no flow can pass")) << one.console;
  for (const char* scale : {"1", "1e-6"}) {
    const DeckOutcome slip = run_deck(deck("t10slip", scale));
    expect_quiet(std::string("the slip baffle of the half annuli at scale ") + scale, slip);
    EXPECT_EQ(slip.console.find("*** WARNING"), std::string::npos) << slip.console;
  }
}

// ---- seams left open by a gap -------------------------------------------------

constexpr const char* GAP = "face each other across a gap of ";
constexpr const char* GAPPED =
    "a side of another element across a gap, the velocity through one or both free (a seam left open)";
constexpr const char* OVERLAP = " overlap each other by ";
constexpr const char* OVERLAPPED =
    "a side of another element, the velocity through one or both free (elements pushed into each other)";

// The channel 0 < x < 2, 0 < y < 1 of two blocks of 4 x 2 nine-node
// elements, block two's nodes of x = 1 at x = 1 + GAP (0: the blocks share
// them; below 0 block two reaches into block one). ROWS the element rows'
// edges in y.
std::vector<Rect> two_blocks(double gap, const std::vector<double>& rows = {0.0, 0.5, 1.0}) {
  std::vector<Rect> r;
  for (int i = 0; i < 8; ++i)
    for (std::size_t j = 0; j + 1 < rows.size(); ++j)
      r.push_back({i == 4 ? 1.0 + gap : 0.25 * i, 0.25 * (i + 1), rows[j], rows[j + 1]});
  return r;
}

// The node of the deck at (x, y) (its NODE-CARD), 0 when none.
int node_at(const std::string& deck, double x, double y) {
  std::size_t at = 0;
  while ((at = deck.find('\n', at)) != std::string::npos) {
    ++at;
    int n = 0, c[5];
    double X = 0, Y = 0, Z = 0;
    char end = 0;
    if (std::sscanf(deck.c_str() + at, "%d %d %d %d %d %d %lf %lf %lf%c", &n, &c[0], &c[1], &c[2], &c[3], &c[4], &X,
                    &Y, &Z, &end) == 10 &&
        end == '\n' && std::fabs(X - x) < 1e-9 && std::fabs(Y - y) < 1e-9)
      return n;
  }
  return 0;
}

bool on_seam(double x, double) { return std::fabs(x - 1.0) < 1e-9 || std::fabs(x - 1.01) < 1e-9; }
bool on_side_one(double x, double) { return std::fabs(x - 1.0) < 1e-9; }
bool on_side_two(double x, double) { return std::fabs(x - 1.01) < 1e-9; }

// Plane Poiseuille flow at mu = 0.1: merged, u = 4 y (1 - y) to 1e-7 and
// p = 8 mu (2 - x) (0.2 at (1.75, 0.5)); block two moved 1e-3 and 1e-2 of
// a unit along (2e-3 and 2 % of its sides) ran to u = 0 there with status
// 0. Within 1e-3 of the side the seam is the conformity check's; beyond,
// up to a tenth, it is refused with its width; pushed into each other the
// same, up to half the side; every unit alike.
TEST(GappedSeam, APlaneSeamLeftOpenByAGapIsRefusedWithItsWidthAndTheMergedChannelIsExact) {
  {
    TempDir dir;
    const std::string deck = plane_deck(two_blocks(0.0), 1.0, nullptr, -1.0, 1, false, 0.1);
    write_file(dir / "merged.dat", deck);
    ASSERT_EQ(run_deck_in_process("merged.dat"), 0);
    const int n = node_at(deck, 1.75, 0.5), m = node_at(deck, 1.0, 0.5);
    ASSERT_GT(n, 0);
    // (The plane loops' Gauss points are single-precision values: 1e-8.)
    EXPECT_NEAR(node_value(n, 1), 1.0, 1e-7);
    EXPECT_NEAR(node_value(m, 1), 1.0, 1e-7);
    EXPECT_NEAR(node_value(n, 4), 8 * 0.1 * 0.25, 1e-7);
  }
  for (const double scale : {1.0, 1e-6, 1e3}) {
    expect_quiet("merged", run_deck(plane_deck(two_blocks(0.0), scale, nullptr, -1.0, 0, false, 0.1)));
    const DeckOutcome touching = run_deck(plane_deck(two_blocks(4e-4), scale, nullptr, -1.0, 0, false, 0.1));
    EXPECT_EQ(touching.status, 2) << scale << "\n" << touching.console;
    EXPECT_TRUE(says(touching, "2 sides " + std::string(SLIT))) << touching.console;
    // At 1e-3 of the side, the border of the two rules: one of them.
    const DeckOutcome border = run_deck(plane_deck(two_blocks(5e-4), scale, nullptr, -1.0, 0, false, 0.1));
    EXPECT_EQ(border.status, 2) << scale << "\n" << border.console;
    EXPECT_TRUE(says(border, REFUSED)) << border.console;
    struct Case {
      double gap;
      const char* share;
    };
    // Below 0: block two pushed into block one by as much (0.2 h of 0.05: a
    // fifth of the elements' width, a tenth of the side): u = 0 at (1.75,
    // 0.5) with status 0, where the gap the other way was refused.
    // Overlapping elements are no mesh at any width up to half the smaller
    // side.
    for (const Case& c : {Case{1e-3, "(0.002 of the smaller side's length "}, Case{1e-2, "(0.02 of the smaller "},
                          Case{0.045, "(0.09 of the smaller side's length "},
                          Case{-1e-3, "(0.002 of the smaller side's length "}, Case{-1e-2, "(0.02 of the smaller "},
                          Case{-0.05, "(0.1 of the smaller side's length "},
                          Case{-0.1, "(0.2 of the smaller side's length "}}) {
      const bool over = c.gap < 0.0;
      const DeckOutcome r = run_deck(plane_deck(two_blocks(c.gap), scale, nullptr, -1.0, 0, false, 0.1));
      const std::string what = std::to_string(c.gap) + " at scale " + std::to_string(scale) + "\n" + r.console;
      EXPECT_EQ(r.status, 2) << what;
      EXPECT_TRUE(says(r, over ? OVERLAP : GAP)) << what;
      EXPECT_EQ(r.console.find(over ? GAP : OVERLAP), std::string::npos) << what;
      EXPECT_TRUE(says(r, c.share)) << what;
      EXPECT_TRUE(says(r, over ? "the two elements overlap and are not joined" : "the two elements are not joined"))
          << what;
      EXPECT_TRUE(says(r, over ? "move the nodes of the two sides onto one line and merge them"
                               : "merge the nodes of the two sides"))
          << what;
      EXPECT_TRUE(says(r, std::string(over ? "2 sides overlap " : "2 sides face ") + (over ? OVERLAPPED : GAPPED) +
                              "; " + REFUSED))
          << what;
      EXPECT_EQ(r.console.find(SLIT), std::string::npos) << what;
    }
  }
  // Both elements and both sides named, block one's first.
  const std::string deck = plane_deck(two_blocks(1e-2), 1.0, nullptr, -1.0, 0, false, 0.1);
  const DeckOutcome r = run_deck(deck);
  const std::string a = std::to_string(node_at(deck, 1.0, 0.0)), b = std::to_string(node_at(deck, 1.01, 0.5));
  EXPECT_NE(r.console.find("ELEMENT-CARD, element 7 (nodes"), std::string::npos) << r.console;
  EXPECT_NE(r.console.find("of element 9 (deck line"), std::string::npos) << r.console;
  EXPECT_NE(r.console.find("across a gap of 0.01 (0.02 of the smaller side's length 0.5), with the velocity through "
                           "both free"),
            std::string::npos)
      << r.console;
}

// Block two moved a tenth to a fifth of its sides' length along (0.15 of
// them here) is narrower than any sound pocket or hole, yet wider than a
// seam rounded apart: the run goes on and is told of the seam, every unit
// alike; at a fifth (a 5:1 pocket's width) it is quiet.
TEST(GappedSeam, ASeamOpenByATenthToAFifthOfItsSidesIsWarnedOf) {
  constexpr const char* WIDE = "FACE EACH OTHER ACROSS A GAP OF ";
  for (const double scale : {1.0, 1e-6}) {
    const DeckOutcome wide = run_deck(plane_deck(two_blocks(0.075), scale, nullptr, -1.0, 0, false, 0.1));
    expect_quiet("a gap of 0.15 of the sides", wide);
    EXPECT_TRUE(on_both(wide, WIDE)) << wide.console;
    EXPECT_TRUE(on_both(wide, "(0.15 OF THE SMALLER SIDE'S LENGTH ")) << wide.console;
    EXPECT_TRUE(on_both(wide, "MAY BE THE TWO SIDES OF A SEAM LEFT OPEN")) << wide.console;
    const DeckOutcome fifth = run_deck(plane_deck(two_blocks(0.1), scale, nullptr, -1.0, 0, false, 0.1));
    expect_quiet("a gap of a fifth of the sides", fifth);
    EXPECT_TRUE(on_neither(fifth, WIDE)) << fifth.console;
  }
}

// The seam closed: velocities fixed on both sides (two walls), or the
// normal velocity alone (a slip baffle); a staggered seam (block two in
// three rows) the same; open, the staggered seam is refused too.
TEST(GappedSeam, WallsAndSlipBafflesAcrossTheGapStayQuietStaggeredOrNot) {
  // Block two in three rows: its nodes on the seam between block one's.
  std::vector<Rect> staggered;
  for (const Rect& r : two_blocks(1e-2))
    if (r.x1 <= 1.0) staggered.push_back(r);
  for (const Rect& r : two_blocks(1e-2, {0.0, 1.0 / 3, 2.0 / 3, 1.0}))
    if (r.x0 > 1.0) staggered.push_back(r);
  for (const double scale : {1.0, 1e-6, 1e3}) {
    for (const auto& mesh : {two_blocks(1e-2), staggered}) {
      expect_quiet("walls", run_deck(plane_deck(mesh, scale, on_seam, -1.0, 0)));
      expect_quiet("slip baffle", run_deck(plane_deck(mesh, scale, nullptr, -1.0, 0, false, 1.0, on_seam)));
      // A wall on one side, a slip face on the other: both closed.
      expect_quiet("wall and slip face",
                   run_deck(plane_deck(mesh, scale, on_side_one, -1.0, 0, false, 1.0, on_side_two)));
    }
    const DeckOutcome open = run_deck(plane_deck(staggered, scale, nullptr, -1.0, 0));
    EXPECT_EQ(open.status, 2) << open.console;
    EXPECT_TRUE(says(open, GAP)) << open.console;
  }
}

// The seam across a gap of 1e-2 h (h = 0.25, sides of 0.5) closed on one
// side only, a slip face (u = 0 fixed) on block one's side or block two's,
// the other free: status 0 with u at (1.75, 0.5) 0.945 off, where the
// seam with coinciding nodes is refused. The open side is an outlet into a
// slit no flow can pass; the message names it. Pushed into each other by as
// much, the same.
TEST(GappedSeam, ASeamClosedOnOneSideOnlyIsRefusedNamingTheOpenSide) {
  const std::vector<Rect> gapped = two_blocks(2.5e-3), pushed = two_blocks(-2.5e-3);
  auto one = [](double x, double) { return std::fabs(x - 1.0) < 1e-9; };
  auto two = [](double x, double) { return std::fabs(x - 1.0025) < 1e-9 || std::fabs(x - 0.9975) < 1e-9; };
  struct Case {
    const std::vector<Rect>* mesh;
    bool (*slip)(double, double);
    const char* open;
    const char* kind;
  };
  for (const double scale : {1.0, 1e-6, 1e3})
    for (const Case& c : {Case{&gapped, one, "element 9 free (that of element 7 fixed)", GAPPED},
                          Case{&gapped, two, "element 7 free (that of element 9 fixed)", GAPPED},
                          Case{&pushed, one, "element 9 free (that of element 7 fixed)", OVERLAPPED},
                          Case{&pushed, two, "element 7 free (that of element 9 fixed)", OVERLAPPED}}) {
      const DeckOutcome r = run_deck(plane_deck(*c.mesh, scale, nullptr, -1.0, 0, false, 0.3, c.slip));
      const std::string what = std::string(c.open) + " at scale " + std::to_string(scale) + "\n" + r.console;
      EXPECT_EQ(r.status, 2) << what;
      EXPECT_TRUE(says(r, std::string("with the velocity through the side of ") + c.open)) << what;
      EXPECT_TRUE(says(r, "so the open side is an outlet into")) << what;
      EXPECT_TRUE(says(r, "or fix the velocity through the open side if a wall")) << what;
      EXPECT_TRUE(says(r, std::string(c.kind) + "; " + REFUSED)) << what;
    }
}

// Sound meshes next to the rule: two channels side by side, 0 < y < 1 and
// 1.01 < y < 2, a thin plate between them (walls, or slip walls with v
// fixed) and their outlets side by side at x = 2; a channel graded to rows
// 1e-4 thick at its walls; a channel round an open pocket of aspect 5 (1 x
// 0.2, its faces free, one element a side: they face each other across a
// fifth of their length); a film 0.02 thick on a wall in two rows of
// elements 0.5 long, its top free (its outer sides lie behind each other by
// the film's thickness, beyond each element's own).
bool plate(double, double y) { return std::fabs(y - 1.01) < 1e-9 || std::fabs(y - 2.0) < 1e-9; }
TEST(GappedSeam, ChannelsSideBySideGradedLayersAndAnOpenPocketStayQuiet) {
  std::vector<Rect> pair;
  for (int i = 0; i < 4; ++i)
    for (const double y0 : {0.0, 1.01}) pair.push_back({0.5 * i, 0.5 * (i + 1), y0, y0 + (y0 == 0.0 ? 1.0 : 0.99)});
  std::vector<Rect> graded;
  const std::vector<double> ys = {0.0, 1e-4, 0.5, 1.0 - 1e-4, 1.0};
  for (int i = 0; i < 4; ++i)
    for (std::size_t j = 0; j + 1 < ys.size(); ++j) graded.push_back({0.5 * i, 0.5 * (i + 1), ys[j], ys[j + 1]});
  std::vector<Rect> pocket;
  const double xs[] = {0.0, 0.5, 1.5, 2.0}, yp[] = {0.0, 0.4, 0.6, 1.0};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (i != 1 || j != 1) pocket.push_back({xs[i], xs[i + 1], yp[j], yp[j + 1]});
  std::vector<Rect> film;
  for (int i = 0; i < 4; ++i)
    for (const double y0 : {0.0, 0.01}) film.push_back({0.5 * i, 0.5 * (i + 1), y0, y0 + 0.01});
  for (const double scale : {1.0, 1e-6, 1e3}) {
    expect_quiet("channels side by side, walls", run_deck(plane_deck(pair, scale, plate, -1.0, 0)));
    expect_quiet("graded channel", run_deck(plane_deck(graded, scale, nullptr, -1.0, 0)));
    expect_quiet("open pocket", run_deck(plane_deck(pocket, scale, nullptr, -1.0, 0)));
    expect_quiet("film", run_deck(plane_deck(film, scale, nullptr, -1.0, 0)));
  }
  // The graded channel with a seam: its 0.5-high sides reach the rule, its
  // 1e-4-high ones (at a tenth of their own size) do not.
  const DeckOutcome seam = run_deck(plane_deck(two_blocks(1e-2, ys), 1.0, nullptr, -1.0, 0));
  EXPECT_EQ(seam.status, 2) << seam.console;
  EXPECT_TRUE(says(seam, "2 sides face " + std::string(GAPPED))) << seam.console;
}

// Two blocks of 4 x 4 x 4 bricks of h = 0.1 in the penalty form, the nodes
// of the second on x = 0.4 moved by 2e-4 (2e-3 of a face) away or into the
// first: refused with the gap or the overlap, in every unit, and with a slip
// face on one side only; with walls or a slip baffle (u fixed) on both sides:
// quiet.
TEST(GappedSeam, ASeamOfBricksLeftOpenByAGapIsRefusedUnlessItsNormalVelocityIsFixed) {
  auto blocks = [](double gap, double scale, int closed) {
    HexaDeck h;
    h.nx = 8, h.ny = h.nz = 4;
    h.Lx = 0.8 * scale, h.Ly = h.Lz = 0.4 * scale;
    h.irest = 0;
    h.visc = 0.1;
    auto seam = [scale](double x) { return near(x / scale, 0.4) || std::fabs(x / scale - 0.4 - 2e-4) < 1e-9 ||
                                           std::fabs(x / scale - 0.4 + 2e-4) < 1e-9; };
    h.fixed = [=](double x, double y, double z, int dof) {
      const bool wall = near(y / scale, 0.0) || near(y / scale, 0.4) || near(z / scale, 0.0) || near(z / scale, 0.4);
      // CLOSED 1: walls on both sides; 2: slip faces (u fixed) on both; 3:
      // a slip face on block one's side alone.
      const bool slip = (closed == 2 && seam(x)) || (closed == 3 && near(x / scale, 0.4));
      return (dof <= 3 && (wall || near(x / scale, 0.0) || (closed == 1 && seam(x)))) || (dof == 1 && slip);
    };
    h.value = [=](double x, double y, double, int dof) {
      const double Y = y / scale;
      return dof == 1 && near(x / scale, 0.0) ? 1.5 * 4 * Y * (0.4 - Y) / 0.16 * scale : 0.0;
    };
    split_bricks(h, 4, gap * scale);
    return h.text();
  };
  for (const double scale : {1.0, 1e-6, 1e3}) {
    const DeckOutcome r = run_deck(blocks(2e-4, scale, 0));
    EXPECT_EQ(r.status, 2) << scale << "\n" << r.console;
    EXPECT_TRUE(says(r, "(0.002 of the smaller face's size ")) << scale << "\n" << r.console;
    EXPECT_TRUE(says(r, "16 faces face a face of another element across a gap, the velocity through one or both free"))
        << r.console;
    // Pushed into each other by as much: the same flow lost; refused.
    const DeckOutcome pushed = run_deck(blocks(-2e-4, scale, 0));
    EXPECT_EQ(pushed.status, 2) << scale << "\n" << pushed.console;
    EXPECT_TRUE(says(pushed, "overlap each other by ")) << pushed.console;
    EXPECT_TRUE(says(pushed, "(0.002 of the smaller face's size ")) << pushed.console;
    EXPECT_TRUE(says(pushed, "move the nodes of the two faces onto one surface and merge them")) << pushed.console;
    EXPECT_TRUE(says(pushed, "16 faces overlap a face of another element, the velocity through one or both free"))
        << pushed.console;
    // A slip face (u fixed) on block one's side only: the other side an
    // outlet into the gap, refused naming it.
    const DeckOutcome one = run_deck(blocks(2e-4, scale, 3));
    EXPECT_EQ(one.status, 2) << scale << "\n" << one.console;
    EXPECT_TRUE(says(one, "with the velocity through the face of element")) << one.console;
    EXPECT_TRUE(says(one, "16 faces face a face of another element across a gap")) << one.console;
    for (const double gap : {2e-4, -2e-4}) {
      expect_quiet("walls across the gap", run_deck(blocks(gap, scale, 1)));
      expect_quiet("slip baffle across the gap", run_deck(blocks(gap, scale, 2)));
    }
  }
}

}  // namespace
}  // namespace golt::test
