// Face area of two triangles, the same-side test and the wall force of one
// hexahedron.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "base/common_records.hpp"
#include "tools/post/tube_faces.hpp"
#include "tools/post/tube_fixture.hpp"

namespace golt {
namespace {

using results_test::Mesh;

TEST(TubeFaces, FaceAreaByTheOrderOfItsCorners) {
  struct Case {
    const char* what;
    std::array<std::array<double, 2>, 4> p;
    double area;
  };
  const Case cases[] = {
      {"unit square, diagonal in the middle", {{{0, 0}, {1, 0}, {0, 1}, {1, 1}}}, 1.0},
      {"unit square, cyclic (a parallelogram)", {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}, 1.0},
      {"quadrilateral, diagonal in the middle", {{{0, 0}, {2, 0}, {0, 1}, {2, 2}}}, 3.0},
      {"quadrilateral, cyclic", {{{0, 0}, {2, 0}, {2, 2}, {0, 1}}}, 4.0},
      {"collapsed to a segment", {{{0, 0}, {1, 0}, {2, 0}, {3, 0}}}, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Mesh m;
    for (const auto& q : c.p) m.add_node(q[0], 5.0, q[1]);  // in the plane y = 5
    m.fill();
    NNFACE = 0;
    EXPECT_NEAR(FACEAR(post_test::cord_of(m), 8, 1, 2, 3, 4), c.area, 1e-14);
    EXPECT_EQ(NNFACE, 8);
  }
}

TEST(TubeFaces, SameSideAndInsideTheTriangle) {
  const double p0[2] = {0, 0}, p1[2] = {1, 1};
  const double above[2] = {0, 1}, above2[2] = {-3, 2}, below[2] = {1, 0}, on[2] = {2, 2};
  EXPECT_TRUE(SAMESD(p0, p1, above, above2));
  EXPECT_FALSE(SAMESD(p0, p1, above, below));
  EXPECT_FALSE(SAMESD(p0, p1, on, above));  // a point on the line
  EXPECT_FALSE(SAMESD(p0, p1, above, on));
  const double v1[2] = {0, 0}, v2[2] = {2, 0}, v3[2] = {0, 2}, in[2] = {0.5, 0.5}, edge[2] = {1, 0};
  EXPECT_TRUE(inside_triangle(v1, v2, v3, in));
  EXPECT_FALSE(inside_triangle(v1, v2, v3, edge));
}

TEST(TubeFaces, WallForceOfOneHexahedron) {
  // Unit brick; nodes 3, 4, 7, 8 (the face y = 0) at rest without equations,
  // |SHEAR| = 5 there. A fourth node missing from the face leaves nothing.
  Mesh m = post_test::extrude(post_test::grid(1, 1, 1.0, 1.0), 1, 1.0);
  std::fill(m.gnode.begin(), m.gnode.end(), 1.0);
  for (int N = 1; N <= m.np(); ++N) {
    const bool wall = m.x(N)[1] == 0.0;
    for (int k = 1; k <= 3; ++k) {
      m.id[6 * (N - 1) + k - 1] = wall ? 0 : 1;
      if (wall) post_test::current(m, k, N) = k == 1 ? -1e-11 : 2.0;  // w = 2: no z-wall
      m.shear[3 * (N - 1) + k - 1] = wall ? (k == 1 ? 3.0 : k == 2 ? 4.0 : 0.0) : 100.0;
    }
  }
  auto force = [&](WallTest test) {
    return hex_wall_force(post_test::gnode_of(m), post_test::id_of(m), post_test::cord_of(m),
                          post_test::shear_of(m), post_test::nel_of(m), 1, test);
  };
  EXPECT_NEAR(force(WallTest::X).force, 5.0, 1e-14);
  EXPECT_NEAR(force(WallTest::X).area, 1.0, 1e-14);
  EXPECT_EQ(force(WallTest::Z).area, 0.0);
  m.id[6 * (m.nel[2] - 1)] = 1;  // row node 3 gets an equation
  EXPECT_EQ(force(WallTest::X).area, 0.0);
}

}  // namespace
}  // namespace golt
