// Wall-face counts of 8-node tables: bricks, prism rows (the collapsed face
// left out) and tetrahedron rows, with the wall nodes taken from the codes
// as read; the flow test of wall faces through a whole run.
#include <gtest/gtest.h>

#include <vector>

#include "driver/platform/stop.hpp"
#include "elements/spatial/wall_faces.hpp"
#include "output/results/results_fixture.hpp"
#include "support/plane_deck.hpp"
#include "support/test_support.hpp"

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

namespace golt {
namespace {

// The flow test of the step as a whole run leaves it: a plane channel of
// 9-node elements fed at x = 0 with u = 4 y (1 - y) and pushed by its top
// plate sliding at u = 1 (both through time function 1), run to a time at
// which that function is 0. The inlet side still carries a flow through it
// (the records' amplitudes count, not only the values of the moment); the
// sliding plate's side and the bottom wall's do not.
TEST(WallFaces, AnInletWhoseTimeFunctionIsZeroNowIsStillNoWall) {
  test::PlaneDeck d;
  d.nodes = 9;
  d.nx = 2, d.ny = 1;
  d.fixed = [](double x, double y, int k) { return k <= 2 && (x == 0.0 || y == 0.0 || y == 1.0); };
  d.value = [](double x, double y, int k) {
    if (k != 1) return 0.0;
    return y == 1.0 ? 1.0 : x == 0.0 ? 4.0 * y * (1.0 - y) : 0.0;
  };
  d.tf = {{0.0, 1.0}, {0.5, 1.0}, {1.0, 0.0}, {1.0e6, 0.0}};
  test::TempDir dir;
  test::write_file(dir / "channel.dat", d.text());
  testing::internal::CaptureStdout();
  const int status = test::run_deck_in_process("channel.dat");
  const std::string console = testing::internal::GetCapturedStdout();
  ASSERT_EQ(status, 0) << console;
  const ICONTR& ic = icontr_at(ints(LHEAD_WORD)[2]);
  const double* gnode = reals(ic.LGNODE);
  const WallRule& rule = WallRule::in_force(ic.NPT, gnode);
  EXPECT_EQ(test::node_value(d.node(0, 1), 1), 0.0);  // no inflow at this time
  auto flows = [&](int i0, int j0, int i1, int j1) {
    const std::int32_t corners[2] = {d.node(i0, j0), d.node(i1, j1)};
    const std::int32_t nodes[3] = {corners[0], corners[1], d.node((i0 + i1) / 2, (j0 + j1) / 2)};
    return rule.flows_through(nodes, 3, corners, 2);
  };
  EXPECT_TRUE(flows(0, 0, 0, 2));   // the inlet
  EXPECT_FALSE(flows(0, 2, 2, 2));  // the sliding plate
  EXPECT_FALSE(flows(0, 0, 2, 0));  // the bottom wall
}

}  // namespace
}  // namespace golt
