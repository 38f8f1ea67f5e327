// Hexahedra, prism rows and 21-node hexahedra numbered so that one face is
// half a turn round against its opposite: the map folds through the
// element's middle, where det J reads 0 or just above it, and the element
// check must still refuse them, naming the element. Beside them the sound
// shapes they come from (cubes, curved sectors of a pipe wall, thin graded
// bricks, in micrometres and kilometres) stay quiet.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "driver/element_check.hpp"
#include "support/hexa_deck.hpp"
#include "support/test_support.hpp"

namespace golt::test {
namespace {

// Parent coordinates of the 21 hexahedron nodes: corners 1-4 at t = 1,
// 5-8 below them; 9-12 mid-edges 1-2, 2-3, 3-4, 4-1; 13-16 the same below;
// 17-20 mid-edges 1-5 .. 4-8; 21 the centre.
std::array<std::array<double, 3>, 21> parent_nodes() {
  std::array<std::array<double, 3>, 21> p{};
  const double c[8][3] = {{1, 1, 1},  {-1, 1, 1},  {-1, -1, 1},  {1, -1, 1},
                          {1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}};
  for (int i = 0; i < 8; ++i) p[i] = {c[i][0], c[i][1], c[i][2]};
  auto mid = [&](int a, int b) {
    return std::array<double, 3>{(c[a][0] + c[b][0]) / 2, (c[a][1] + c[b][1]) / 2, (c[a][2] + c[b][2]) / 2};
  };
  for (int k = 0; k < 4; ++k) {
    p[8 + k] = mid(k, (k + 1) % 4);
    p[12 + k] = mid(4 + k, 4 + (k + 1) % 4);
    p[16 + k] = mid(k, 4 + k);
  }
  p[20] = {0, 0, 0};
  return p;
}

using Map = std::function<std::array<double, 3>(double, double, double)>;

// Coordinates XYZ(3, n) of an element of n nodes whose nodes sit at the
// images of their parent points under MAP, then renumbered by ORDER (row
// word w holds the node at parent point ORDER[w]).
std::vector<double> element(const Map& map, int n, const std::vector<int>& order) {
  const auto p = parent_nodes();
  std::vector<double> X(3 * static_cast<std::size_t>(n));
  for (int w = 0; w < n; ++w) {
    const auto& q = p[static_cast<std::size_t>(order[static_cast<std::size_t>(w)] - 1)];
    const auto x = map(q[0], q[1], q[2]);
    for (int d = 0; d < 3; ++d) X[3 * static_cast<std::size_t>(w) + d] = x[static_cast<std::size_t>(d)];
  }
  return X;
}

std::vector<int> identity(int n) {
  std::vector<int> v(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = i + 1;
  return v;
}

// The sound shapes: a unit cube, a sector of a pipe wall (r = 1..1.5,
// 0..60 degrees, curved edges through the mid-edge nodes of 21-node rows),
// a thin graded brick of a boundary layer (1e-4 high, one side ten times
// the other).
std::array<double, 3> cube(double r, double s, double t) { return {(r + 1) / 2, (s + 1) / 2, (t + 1) / 2}; }
std::array<double, 3> sector(double r, double s, double t) {
  const double radius = 1.25 + 0.25 * r, angle = (s + 1) * std::acos(-1.0) / 6;
  return {radius * std::cos(angle), radius * std::sin(angle), 0.1 * t};
}
std::array<double, 3> graded(double r, double s, double t) {
  const double x = (r + 1) / 2, y = (s + 1) / 2;
  return {x * (1.0 + 9.0 * y) / 10.0, y, 1e-4 * (t + 1) / 2 * (1.0 + x)};
}

std::string fault(int n, const std::vector<double>& X, const std::vector<int>& words) {
  return element_geometry_fault(3, n, words.data(), X.data());
}

// Scaled copy of X.
std::vector<double> scaled(std::vector<double> X, double f) {
  for (double& v : X) v *= f;
  return X;
}

TEST(FoldedElement, AHexahedronWithAFaceHalfATurnRoundIsRefusedAndSoundShapesPass) {
  // Node words: the row's node numbers are the parent points it holds.
  const std::vector<int> bottom_turned = {1, 2, 3, 4, 7, 8, 5, 6};
  const std::vector<int> side_turned = {1, 7, 6, 4, 5, 3, 2, 8};  // face 2 3 7 6 against 1 4 8 5
  for (const Map& shape : {Map(cube), Map(sector), Map(graded)}) {
    EXPECT_EQ(fault(8, element(shape, 8, identity(8)), identity(8)), "");
    for (double f : {1e-6, 1e3}) EXPECT_EQ(fault(8, scaled(element(shape, 8, identity(8)), f), identity(8)), "");
    for (const auto& order : {bottom_turned, side_turned}) {
      const auto X = element(shape, 8, order);
      EXPECT_NE(fault(8, X, order).find("mis-numbered hexahedron"), std::string::npos) << fault(8, X, order);
      EXPECT_NE(fault(8, scaled(X, 1e-6), order).find("mis-numbered hexahedron"), std::string::npos);
    }
  }
  const auto cube_turned = element(cube, 8, bottom_turned);
  EXPECT_NE(fault(8, cube_turned, bottom_turned).find("face 7 8 5 6 is numbered from the corner opposite"),
            std::string::npos)
      << fault(8, cube_turned, bottom_turned);
}

TEST(FoldedElement, TwentyOneNodeRowsAreCheckedAsHexahedraAndTheirOwnMap) {
  for (const Map& shape : {Map(cube), Map(sector), Map(graded)})
    EXPECT_EQ(fault(21, element(shape, 21, identity(21)), identity(21)), "");
  // Corners 5-8 half a turn round, edge and centre nodes in their places.
  std::vector<int> turned = identity(21);
  turned[4] = 7, turned[5] = 8, turned[6] = 5, turned[7] = 6;
  EXPECT_NE(fault(21, element(sector, 21, turned), turned).find("mis-numbered hexahedron"), std::string::npos);
  // Sound corners, a mid-edge node pulled through the element.
  std::vector<double> X = element(cube, 21, identity(21));
  X[3 * 8 + 1] = -0.6;  // node 9, between 1 and 2 at y = 1, put beyond y = 0
  EXPECT_NE(fault(21, X, identity(21)).find("an edge or centre node is out of place"), std::string::npos)
      << fault(21, X, identity(21));
}

// A 10-node cell whose last two edge nodes (2-4 and 3-4) are exchanged, as
// the two node orders of gmsh differ: the message gives golt's edge order
// and both maps.
TEST(FoldedElement, TenNodeCellWithItsLastEdgeNodesExchangedNamesTheGmshOrders) {
  const double corner[4][3] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}};
  const int edge[6][2] = {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}};
  std::vector<double> X;
  for (const auto& c : corner) X.insert(X.end(), {c[0], c[1], c[2]});
  for (const auto& e : edge)
    for (int d = 0; d < 3; ++d) X.push_back(0.5 * (corner[e[0]][d] + corner[e[1]][d]));
  EXPECT_EQ(fault(10, X, identity(10)), "");
  for (int d = 0; d < 3; ++d) std::swap(X[3 * 8 + d], X[3 * 9 + d]);
  const std::string said = fault(10, X, identity(10));
  for (const char* part : {"an edge or centre node is out of place",
                           "the edge nodes follow the corners in the order 1-2, 2-3, 3-1, 1-4, 2-4, 3-4 (nodes 5-10)",
                           "m = [0, 2, 1, 3, 6, 5, 4, 7, 9, 8]", "m = [0, 2, 1, 3, 6, 5, 4, 7, 8, 9]",
                           "docs/DECKS.md, section 7.5"})
    EXPECT_NE(said.find(part), std::string::npos) << part << "\n" << said;
}

TEST(FoldedElement, APrismRowWhoseTrianglesAreNumberedFromDifferentCornersIsRefused) {
  // Prism rows a b c c d e f f: triangle at t = 1 over the one at t = -1.
  const std::vector<int> sound = {1, 2, 3, 3, 5, 6, 7, 7};
  const std::vector<int> mirrored = {1, 3, 2, 2, 5, 7, 6, 6};  // both triangles the other way: the cut turns it
  const std::vector<int> turned = {1, 2, 3, 3, 6, 7, 5, 5};
  for (const Map& shape : {Map(cube), Map(sector), Map(graded)}) {
    EXPECT_EQ(fault(8, element(shape, 8, sound), sound), "");
    EXPECT_EQ(fault(8, element(shape, 8, mirrored), mirrored), "");
    const auto X = element(shape, 8, turned);
    EXPECT_NE(fault(8, X, turned).find("mis-numbered prism"), std::string::npos) << fault(8, X, turned);
  }
}

// Whole runs: a single brick with nodes 5-8 written two corners round and
// element 22 of the 4 x 4 x 4 conduction box the same way (its neighbours
// round it) are refused naming the element; the sound decks run.
TEST(FoldedElement, DecksWithAHexahedronFoldedThroughItsMiddleAreRefused) {
  auto box = [](int n) {
    HexaDeck h;
    h.nx = h.ny = h.nz = n;
    h.irest = 0;
    h.indfl = 2;
    h.fixed = [](double x, double y, double z, int dof) {
      auto on = [](double v) { return near(v, 0.0) || near(v, 1.0); };
      return dof <= 3 || (dof == 5 && (on(x) || on(y) || on(z)));
    };
    h.value = [](double x, double y, double z, int dof) { return dof == 5 ? x + 2 * y + 3 * z : 0.0; };
    return h;
  };
  for (int n : {1, 4}) {
    const int e = n == 1 ? 0 : 21;
    HexaDeck folded = box(n);
    folded.edit_rows = [e](std::vector<std::vector<int>>& r) {
      std::swap(r[e][4], r[e][6]);
      std::swap(r[e][5], r[e][7]);
    };
    const DeckOutcome bad = run_deck(folded.text());
    EXPECT_EQ(bad.status, 2) << bad.console;
    EXPECT_TRUE(on_both(bad, "ELEMENT-CARD, element " + std::to_string(e + 1) + " (nodes")) << bad.console;
    EXPECT_TRUE(on_both(bad, "mis-numbered hexahedron")) << bad.console;
    EXPECT_TRUE(on_both(bad, "the mesh is refused before any step")) << bad.console;
    const DeckOutcome good = run_deck(box(n).text());
    EXPECT_EQ(good.status, 0) << good.console;
    EXPECT_EQ(good.console.find("INPUT ERROR"), std::string::npos) << good.console;
  }
}

}  // namespace
}  // namespace golt::test
