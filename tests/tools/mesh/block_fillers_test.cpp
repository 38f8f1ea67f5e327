// The block fillers on blocks whose edges lie on a bilinear map: the interior
// comes out on the map, a second fill changes nothing, the fifths seeding
// places its edge nodes first, and the wrapped block of BLKFL3 closes on the
// node 30 places before it.
#include "tools/mesh/block_fillers.hpp"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

#include "tools/mesh/mesh_test_support.hpp"

namespace golt {
namespace {

using Node = std::function<std::int64_t(int i, int j)>;

// P(u, v) = (1-u)(1-v) P00 + (1-u) v P01 + u (1-v) P10 + u v P11.
struct Map {
  std::array<double, 3> P00, P01, P10, P11;
  double at(int c, double u, double v) const {
    return (1 - u) * (1 - v) * P00[c] + (1 - u) * v * P01[c] + u * (1 - v) * P10[c] + u * v * P11[c];
  }
};

// The seeding by fifths agrees with a map whose node (0, NY) lies at x = 0,
// z = 0 (row 0 runs down to x = 0, the last column up from z = 0).
const Map SEEDED = {{5, 1, 0.5}, {0, 2, 0}, {4.5, -1, 2}, {1, 3, 6}};
const Map SKEWED = {{-2, 0, 1}, {1, 4, 1.5}, {3, -1, 0}, {6, 5, 2}};

Node plain(std::int64_t O, int NY) {
  return [=](int i, int j) { return O + static_cast<std::int64_t>(i) * (NY + 1) + j + 1; };
}

// Edge nodes on the map, interior nodes far off it.
void place(std::vector<double>& cord, const Node& node, int NX, int NY, const Map& m) {
  for (int i = 0; i <= NX; ++i)
    for (int j = 0; j <= NY; ++j) {
      const bool edge = i == 0 || i == NX || j == 0 || j == NY;
      for (int c = 0; c < 3; ++c)
        cord[3 * static_cast<std::size_t>(node(i, j) - 1) + static_cast<std::size_t>(c)] =
            edge ? m.at(c, double(i) / NX, double(j) / NY) : 1000.0 + c;
    }
}

void expect_on_map(const std::vector<double>& cord, const Node& node, int NX, int NY, const Map& m) {
  for (int i = 0; i <= NX; ++i)
    for (int j = 0; j <= NY; ++j)
      for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(cord[3 * static_cast<std::size_t>(node(i, j) - 1) + static_cast<std::size_t>(c)],
                    m.at(c, double(i) / NX, double(j) / NY), 1e-12)
            << "node " << node(i, j) << " (" << i << ", " << j << ") coordinate " << c + 1;
}

void expect_near(const std::vector<double>& a, const std::vector<double>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t k = 0; k < a.size(); ++k) ASSERT_NEAR(a[k], b[k], 1e-13) << k;
}

TEST(BlockFillers, BlocksOnABilinearMapAreFilledWithIt) {
  struct Case {
    const char* what;
    std::int64_t NP;
    std::vector<std::pair<Node, std::array<int, 2>>> blocks;  // node numbering, NX, NY
    Map map;
    std::function<void(const RView2&)> fill;
  };
  const std::vector<Case> cases = {
      {"BLKFL2 at offset 7", 50, {{plain(7, 5), {5, 5}}}, SEEDED, [](const RView2& C) { BLKFL2(C, 0, 5, 5, 7); }},
      {"BLKFL1, two blocks", 72, {{plain(0, 5), {5, 5}}, {plain(36, 5), {5, 5}}}, SEEDED,
       [](const RView2& C) { BLKFL1(C, 0, 5, 5, 1); }},
      // Without seeding, a map whose row 0 does not run to x = 0.
      {"BLKFL4, 51 blocks", 36 * 51, {}, SKEWED, [](const RView2& C) { BLKFL4(C); }},
      {"BLKFL3, wrapped", 80,
       {{[](int i, int j) -> std::int64_t { return i > 0 ? 40 + i * 5 + j : j < 4 ? 41 + j : 10; }, {3, 4}}},
       SKEWED, [](const RView2& C) { BLKFL3(C, 0, 3, 4, 40); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto blocks = c.blocks;
    if (blocks.empty())
      for (int b = 0; b <= 50; ++b) blocks.push_back({plain(36 * b, 5), {5, 5}});
    std::vector<double> cord(3 * static_cast<std::size_t>(c.NP), -5.0);
    for (const auto& [node, size] : blocks) place(cord, node, size[0], size[1], c.map);
    const std::vector<double> input = cord;
    const RView2 C(cord.data(), 3, c.NP);
    c.fill(C);
    for (const auto& [node, size] : blocks) expect_on_map(cord, node, size[0], size[1], c.map);
    // Nodes of no block keep their place.
    for (std::size_t k = 0; k < cord.size(); ++k)
      if (input[k] == -5.0) { ASSERT_EQ(cord[k], -5.0) << k / 3 + 1; }
    const std::vector<double> once = cord;
    c.fill(C);
    expect_near(cord, once);
  }
}

TEST(BlockFillers, SeedingByFifthsComesFirst) {
  // A 6 x 6 block at offset 10 whose node 11 has x = 5: nodes 12-15 are put
  // at x = 4, 3, 2, 1 and nodes 22, 28, 34, 40 at 1/5 ... 4/5 of node 46's z
  // whatever they held; the fill keeps them there.
  std::vector<double> cord(3 * 50, 0.0);
  place(cord, plain(10, 5), 5, 5, SEEDED);
  for (int k = 1; k <= 4; ++k) {
    cord[3 * (11 + k - 1)] = -99.0;
    cord[3 * (16 + 6 * k - 1) + 2] = -99.0;
  }
  BLKFL2(RView2(cord.data(), 3, 50), 0, 5, 5, 10);
  for (int k = 1; k <= 4; ++k) {
    EXPECT_NEAR(cord[3 * (11 + k - 1)], 5.0 - k, 1e-14);
    EXPECT_NEAR(cord[3 * (16 + 6 * k - 1) + 2], k / 5.0 * 6.0, 1e-14);
  }
  expect_on_map(cord, plain(10, 5), 5, 5, SEEDED);
}

TEST(BlockFillers, BLKFL5FillsItsLayeredMesh) {
  // NX = NY = 5. The blocks at 66 L, at 660 and at 731 + 36 b are seeded and
  // filled, the wrapped block at 696 (closing on node 666) filled; the second
  // block of each layer is seeded by the fixed offsets and filled over four
  // columns. A second call changes nothing.
  const std::int64_t NP = 1523;
  std::vector<double> cord(3 * NP, -5.0);
  std::vector<Node> seeded;
  for (int L = 0; L <= 9; ++L) seeded.push_back(plain(66 * L, 5));
  seeded.push_back(plain(660, 5));
  for (int b = 0; b <= 21; ++b) seeded.push_back(plain(731 + 36 * b, 5));
  const Node wrapped = [](int i, int j) -> std::int64_t { return i > 0 ? 696 + i * 6 + j : j < 5 ? 697 + j : 666; };
  for (const Node& n : seeded) place(cord, n, 5, 5, SEEDED);
  // The wrapped block shares node 666 with the block at 660 (its corner
  // (0, 5)): both maps agree there.
  Map wrap = SKEWED;
  wrap.P01 = SEEDED.P01;
  place(cord, wrapped, 5, 5, wrap);
  const RView2 C(cord.data(), 3, NP);
  BLKFL5(C, 0, 5, 5);
  for (const Node& n : seeded) expect_on_map(cord, n, 5, 5, SEEDED);
  expect_on_map(cord, wrapped, 5, 5, wrap);
  const std::vector<double> once = cord;
  BLKFL5(C, 0, 5, 5);
  expect_near(cord, once);
}

}  // namespace
}  // namespace golt
