// Wall-face counts of 8-node tables: bricks, prism rows (the collapsed face
// left out) and tetrahedron rows, with the wall nodes taken from the codes
// as read.
#include <gtest/gtest.h>

#include <vector>

#include "driver/platform/stop.hpp"
#include "elements/spatial/wall_faces.hpp"
#include "output/results/results_fixture.hpp"

namespace golt {
namespace {

using results_test::Mesh;

std::vector<std::int32_t> count(Mesh& m, std::vector<std::int32_t>& codes) {
  std::vector<std::int32_t> indel(m.np(), -1);
  WALLHX(IView2(m.nel.data(), m.ndim + 1, m.net()), indel.data(), m.net(), m.np(), m.ndim,
         IView2(codes.data(), 6, m.np()), WallRule::none());
  return indel;
}

TEST(WallFaces, CountsPerNodeOfBrickPrismAndTetrahedronRows) {
  // Brick on nodes 1-8, prism on 9-14 as (9,10,11,11,12,13,14,14),
  // tetrahedron on 15-18 with words 5-8 zero.
  Mesh m = results_test::mixed_mesh();
  struct Case {
    const char* what;
    int free_node;                    // a node whose first velocity code is 0 (none: 0)
    std::vector<std::int32_t> expect;  // counts of nodes 1..18
  };
  const Case cases[] = {
      // Every brick corner lies on three faces; prism corners 9, 10, 12, 13
      // on two quadrilaterals and a triangle, 11 and 14 once on each
      // quadrilateral and twice on their triangle, not on the collapsed face.
      {"all nodes fixed", 0, {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 4, 3, 3, 4, 0, 0, 0, 0}},
      // Brick node 1 free: faces 1, 3 and 5 (those through corner 1) drop.
      {"brick corner free", 1, {0, 1, 2, 1, 1, 2, 3, 2, 3, 3, 4, 3, 3, 4, 0, 0, 0, 0}},
      // Prism node 11 (words 3 and 4) free: both quadrilaterals through it and
      // its triangle drop, leaving face 3 (9,10,13,12) and the triangle
      // 12-13-14, which counts node 14 in both its places.
      {"prism corner free", 11, {3, 3, 3, 3, 3, 3, 3, 3, 1, 1, 0, 2, 2, 2, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::int32_t> codes(6 * m.np(), 1);
    if (c.free_node) codes[6 * (c.free_node - 1)] = 0;
    EXPECT_EQ(count(m, codes), c.expect);
  }
}

TEST(WallFaces, MarksComeFromTheCodesNotFromTheNumbering) {
  // In a pressure pass no node has a velocity equation (ID(1..3) = 0
  // everywhere); the codes still tell the free nodes apart.
  Mesh m = results_test::mixed_mesh();
  std::fill(m.id.begin(), m.id.end(), 0);
  std::vector<std::int32_t> codes(6 * m.np(), 0);
  EXPECT_EQ(count(m, codes), std::vector<std::int32_t>(m.np(), 0));
}

TEST(WallFaces, RowsOfFewerThanEightNodesStop) {
  Mesh m = results_test::tet_mesh(4);
  std::vector<std::int32_t> codes(6 * m.np(), 1), indel(m.np());
  try {
    WALLHX(IView2(m.nel.data(), 5, m.net()), indel.data(), m.net(), m.np(), 4, IView2(codes.data(), 6, m.np()), WallRule::none());
    FAIL() << "no stop";
  } catch (const RunStop& s) {
    EXPECT_NE(s.status, 0);
  }
}

}  // namespace
}  // namespace golt
