// Reverse Cuthill-McKee order of mesh nodes: a permutation whose bandwidth on
// a scrambled strip is that of the strip's width, connected parts kept
// together, nodes outside every element placed too.
#include "solvers/node_ordering.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace golt {
namespace {

// nx x ny 4-node quadrilaterals, node (i, j) named name[j * (nx + 1) + i].
std::vector<std::int32_t> strip(int nx, int ny, const std::vector<std::int32_t>& name, int first = 0) {
  std::vector<std::int32_t> nel;
  auto node = [&](int i, int j) { return name[first + j * (nx + 1) + i]; };
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) nel.insert(nel.end(), {node(i + 1, j + 1), node(i, j + 1), node(i, j), node(i + 1, j), 1});
  return nel;
}

std::vector<std::int32_t> order_of(const std::vector<std::int32_t>& nel, int np) {
  const int net = static_cast<int>(nel.size() / 5);
  std::vector<std::int32_t> order(np, 0), work(rcm_work_words(np, net, 4), -7);
  reverse_cuthill_mckee(nel.data(), 4, net, np, order.data(), work.data());
  return order;
}

// Largest distance in the order between two nodes of one element.
int bandwidth(const std::vector<std::int32_t>& nel, const std::vector<std::int32_t>& order) {
  std::vector<int> pos(order.size() + 1, -1);
  for (std::size_t k = 0; k < order.size(); ++k) pos[order[k]] = static_cast<int>(k);
  int band = 0;
  for (std::size_t e = 0; e < nel.size(); e += 5)
    for (int a = 0; a < 4; ++a)
      for (int b = 0; b < 4; ++b) band = std::max(band, std::abs(pos[nel[e + a]] - pos[nel[e + b]]));
  return band;
}

bool is_permutation_of_nodes(std::vector<std::int32_t> order) {
  std::sort(order.begin(), order.end());
  for (std::size_t k = 0; k < order.size(); ++k)
    if (order[k] != static_cast<std::int32_t>(k + 1)) return false;
  return true;
}

TEST(ReverseCuthillMckee, ScrambledStripGetsTheBandwidthOfItsWidth) {
  const int nx = 40, ny = 3, np = (nx + 1) * (ny + 1);
  std::vector<std::int32_t> name(np);
  for (int k = 0; k < np; ++k) name[k] = 1 + (k * 53) % np;  // 53 and 164 share no factor
  const std::vector<std::int32_t> nel = strip(nx, ny, name);
  std::vector<std::int32_t> as_named(np);
  for (int k = 0; k < np; ++k) as_named[k] = k + 1;
  ASSERT_GT(bandwidth(nel, as_named), np / 2);
  const std::vector<std::int32_t> order = order_of(nel, np);
  ASSERT_TRUE(is_permutation_of_nodes(order));
  // A level of the sweep across the strip holds at most ny + 2 nodes.
  EXPECT_LE(bandwidth(nel, order), 2 * (ny + 2));
  EXPECT_EQ(order_of(nel, np), order) << "the order depends on more than the mesh";
}

TEST(ReverseCuthillMckee, PartsStayTogetherAndLooseNodesArePlaced) {
  // Two strips, 2 x 1 and 3 x 1 elements, interleaved names, and node 21 in
  // no element.
  const int np = 21;
  std::vector<std::int32_t> name(20);
  for (int k = 0; k < 20; ++k) name[k] = k % 2 == 0 ? 1 + k / 2 : 11 + k / 2;
  std::vector<std::int32_t> first_part(name.begin(), name.begin() + 6), second_part(name.begin() + 6, name.begin() + 14);
  std::vector<std::int32_t> nel = strip(2, 1, first_part);
  const std::vector<std::int32_t> more = strip(3, 1, second_part);
  nel.insert(nel.end(), more.begin(), more.end());
  const std::vector<std::int32_t> order = order_of(nel, np);
  ASSERT_TRUE(is_permutation_of_nodes(order));
  std::vector<int> part(np + 1, 0);
  for (std::int32_t n : first_part) part[n] = 1;
  for (std::int32_t n : second_part) part[n] = 2;
  // Each part occupies one run of positions.
  int changes = 0;
  for (std::size_t k = 1; k < order.size(); ++k) changes += part[order[k]] != part[order[k - 1]];
  const int loose = np - 6 - 8;  // nodes in no element, each a part of its own
  EXPECT_LE(changes, 2 + loose);
  EXPECT_LE(bandwidth(nel, order), 4);
}

}  // namespace
}  // namespace golt
