// The face index of an element table: which faces two elements share, and
// how the collapsed faces of prisms and of collapsed elements are counted.
// The traction-record, pressure-level, overlap and open-boundary checks of
// the deck reader all count faces through it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <vector>

#include "elements/element_topology.hpp"

namespace golt {
namespace {

using Key = std::array<std::int32_t, 4>;

struct Table {
  const char* what;
  std::int32_t NETIP, NDIM;
  std::vector<std::int32_t> NEL;   // NEL(NDIM + 1, NET), the material word 0
  std::map<Key, std::size_t> holders;   // every face of the index and its holders
};

std::map<Key, std::size_t> holders_of_each_face(const Table& t) {
  const auto NET = static_cast<std::int32_t>(t.NEL.size() / static_cast<std::size_t>(t.NDIM + 1));
  FaceIndex index;
  index.build(t.NETIP, t.NDIM, NET, t.NEL.data());
  std::map<Key, std::size_t> got;
  index.for_each_face([&](const FaceHolder* h, std::size_t n) {
    got[h->key] = n;
    // The holders of a face sit together: looking its key up finds them all.
    const FaceHolder* first = nullptr;
    EXPECT_EQ(index.holders_of(h->key, first), n);
    EXPECT_EQ(first, h);
  });
  return got;
}

TEST(FaceIndex, CountsTheHoldersOfEachFace) {
  const Table tables[] = {
      {"two quadrilaterals sharing side 2-5", 2, 4, {1, 2, 5, 4, 0, 2, 3, 6, 5, 0},
       {{{0, 0, 1, 2}, 1}, {{0, 0, 2, 5}, 2}, {{0, 0, 4, 5}, 1}, {{0, 0, 1, 4}, 1},
        {{0, 0, 2, 3}, 1}, {{0, 0, 3, 6}, 1}, {{0, 0, 5, 6}, 1}}},
      {"two tetrahedra sharing face 1-2-3", 3, 4, {1, 2, 3, 4, 0, 1, 3, 2, 5, 0},
       {{{0, 1, 2, 3}, 2}, {{0, 1, 2, 4}, 1}, {{0, 1, 3, 4}, 1}, {{0, 2, 3, 4}, 1},
        {{0, 1, 2, 5}, 1}, {{0, 1, 3, 5}, 1}, {{0, 2, 3, 5}, 1}}},
      // Prism rows (word 4 = word 3, word 8 = word 7): two triangles and
      // three quadrilaterals each; their face 3-4-8-7 is the edge 3-7, no
      // face.
      {"two prisms sharing face 2-3-6-7", 3, 8, {1, 2, 3, 3, 5, 6, 7, 7, 0, 2, 4, 3, 3, 6, 8, 7, 7, 0},
       {{{0, 1, 2, 3}, 1}, {{0, 5, 6, 7}, 1}, {{1, 2, 5, 6}, 1}, {{1, 3, 5, 7}, 1}, {{2, 3, 6, 7}, 2},
        {{0, 2, 3, 4}, 1}, {{0, 6, 7, 8}, 1}, {{2, 4, 6, 8}, 1}, {{3, 4, 7, 8}, 1}}},
      // A tetrahedron or quadrilateral collapses by no design: its collapsed
      // faces are still its faces, known by their words (the element check
      // refuses the element after the checks that count them).
      {"a tetrahedron with corner 2 on corner 1", 3, 4, {1, 1, 3, 4, 0},
       {{{0, 1, 3, 4}, 2}, {{0, 1, 1, 3}, 1}, {{0, 1, 1, 4}, 1}}},
      {"a quadrilateral with corner 3 on corner 2", 2, 4, {1, 2, 2, 4, 0},
       {{{0, 0, 1, 2}, 1}, {{0, 0, 2, 2}, 1}, {{0, 0, 2, 4}, 1}, {{0, 0, 1, 4}, 1}}},
  };
  for (const Table& t : tables) {
    SCOPED_TRACE(t.what);
    EXPECT_EQ(holders_of_each_face(t), t.holders);
  }
}

// The nodes on a face: its corners and the edge nodes between two of them,
// for a collapsed face of a collapsed 10-node tetrahedron as well (it has no
// geometry, so no corners to map).
TEST(FaceIndex, NodesOnAFace) {
  const std::int32_t sound[11] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0};
  const std::int32_t collapsed[11] = {1, 1, 3, 4, 5, 6, 7, 8, 9, 10, 0};
  std::int32_t nodes[MAX_FACE_NODES], corners[4];
  auto on = [&](const std::int32_t* row, int f) {
    const int n = row_face_nodes(3, 10, row, f, nodes);
    std::vector<std::int32_t> v(nodes, nodes + n);
    std::sort(v.begin(), v.end());
    return v;
  };
  // Local face 2 is corners 1-2-3 with edges 1-2, 2-3, 3-1.
  EXPECT_EQ(on(sound, 2), (std::vector<std::int32_t>{1, 2, 3, 5, 6, 7}));
  EXPECT_EQ(row_face_corners(3, 10, sound, 2, corners), 3);
  EXPECT_EQ(on(collapsed, 2), (std::vector<std::int32_t>{1, 3, 5, 6, 7}));
  EXPECT_EQ(row_face_corners(3, 10, collapsed, 2, corners), 0);
  // The prism's edge 3-4-8-7 (local face 3) holds no nodes.
  const std::int32_t prism[9] = {1, 2, 3, 3, 5, 6, 7, 7, 0};
  EXPECT_EQ(row_face_nodes(3, 8, prism, 3, nodes), 0);
}

}  // namespace
}  // namespace golt
