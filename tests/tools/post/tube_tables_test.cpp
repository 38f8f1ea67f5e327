// Tube tables: sector strip totals on a strip numbered as the routines read
// it, the straight-tube force balance on a square duct and an annulus, and
// the layouts that are refused.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "base/common_records.hpp"
#include "tools/post/tube_fixture.hpp"
#include "tools/post/tube_tables.hpp"

namespace golt {
namespace {

using post_test::current;
using post_test::d13_records;
using post_test::expect_refusal;
using results_test::Mesh;

using TubeTables = post_test::PostTest;

// Nodes on the wall (`wall`): no velocity equations, the given velocity
// component 0 or WALL_U; elsewhere equations and velocity 1. SHEAR = (0.6,
// 0.8, 0), VWALL as given, PRIT(1, e) from `pressure`.
struct Tube {
  Mesh m;
  std::vector<double> vwall;
  template <class Wall, class Pressure>
  Tube(Mesh mesh, Wall&& wall, int component, double wall_u, std::array<double, 3> v, Pressure&& pressure)
      : m(std::move(mesh)) {
    vwall.assign(3 * m.np(), 0.0);
    for (int N = 1; N <= m.np(); ++N) {
      const bool w = wall(m.x(N));
      for (int k = 1; k <= 3; ++k) {
        m.id[6 * (N - 1) + k - 1] = w ? 0 : 7;
        current(m, k, N) = (w && k == component) ? wall_u : 1.0;
        vwall[3 * (N - 1) + k - 1] = v[k - 1];
      }
      m.shear[3 * (N - 1)] = 0.6;
      m.shear[3 * (N - 1) + 1] = 0.8;
      m.shear[3 * (N - 1) + 2] = 0.0;
    }
    for (int e = 1; e <= m.net(); ++e) m.prit[m.idprit * (e - 1)] = pressure(e);
  }
  TubeResults results() {
    TubeResults r;
    r.GNODE = post_test::gnode_of(m);
    r.XCRD = post_test::cord_of(m);
    r.ID = post_test::id_of(m);
    r.NEL = post_test::nel_of(m);
    r.PRIT = post_test::prit_of(m);
    r.SHEAR = post_test::shear_of(m);
    r.VWALL = RView2(vwall.data(), 3, m.np());
    return r;
  }
};

// The strip layout with K = 1 (rows of M = 2): one row of 12 elements of 1 x
// 1 along -x (node 2a + b + 1 of a layer at (-a, b)), two element layers of height 1, so that
// NEL(8,1) - NEL(5,1) = 2 and NEL(1,1) - NEL(5,1) - 1 = 25 gives three node
// layers. Patch blocks: locals 3-4, 7-8, 11-12 (rows q = 0, 1).
Mesh strip(double shift = 0.0) {
  post_test::Section s;
  for (int a = 0; a <= 12; ++a)
    for (int b = 0; b <= 1; ++b) s.xy.push_back({shift - a, static_cast<double>(b)});
  auto idx = [](int a, int b) { return 2 * a + b; };
  for (int e = 1; e <= 12; ++e) s.quads.push_back({idx(e, 0), idx(e, 1), idx(e - 1, 1), idx(e - 1, 0)});
  return post_test::extrude(s, 2, 1.0);
}

auto on_y0 = [](const double* x) { return x[1] == 0.0; };

void expect_records(const std::vector<std::vector<double>>& got,
                    const std::vector<std::vector<double>>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t q = 0; q < want.size(); ++q) {
    ASSERT_EQ(got[q].size(), want[q].size()) << q;
    for (std::size_t k = 0; k < want[q].size(); ++k)
      EXPECT_NEAR(got[q][k], want[q][k], 1e-4 * std::max(1.0, std::fabs(want[q][k]))) << q << ", " << k;
  }
}

TEST_F(TubeTables, SectorStripTotals) {
  // Wall: the nodes at y = 0 (face 2 of every element, area 1, |SHEAR| = 1).
  // PRIT(1, e) = e: patch p of row q has the mean pressure of its local
  // number plus 6, and side faces of area 1 in each of the two layers.
  Tube t(strip(), on_y0, 1, 0.0, {3, 4, 0}, [](int e) { return e; });
  ANG3D5(t.results());
  // q = 0 leaves out the rows after it (locals 4, 8, 12), WREG holds rows 0.
  expect_records(d13_records("ANG3D.TXT"), {{6, 2 * (13 - 9 - 17) * 2, 36, 13, 12},
                                            {7, 2 * (14 - 10 - 18) * 2, 48, 14, 24}});
  // Row radii 6.06 (q + 1) against XMAX = 0, XMIN = -12: the elements whose
  // centroid lies within x > -3.03 (q = 0) or x > -6.06 (q = 1).
  ANG3D8(t.results());
  expect_records(d13_records("ANG3D33.TXT"), {{3.03, -52, 12, 0}, {6.06, -56, 24, 0}});
  // Shifted by 10, XMAX = 10 exceeds every row radius: no wall terms.
  Tube far(strip(10.0), on_y0, 1, 0.0, {3, 4, 0}, [](int e) { return e; });
  ANG3D8(far.results());
  const auto rec = d13_records("ANG3D33.TXT");
  ASSERT_EQ(rec.size(), 2u);
  for (const auto& r : rec) {
    EXPECT_EQ(r[2], 0.0);
    EXPECT_EQ(r[3], 0.0);
  }
}

TEST_F(TubeTables, Ang3d7SumsWallVectorsAndLeavesIdAlone) {
  // Negative x-velocities at the wall count (the signed test); equal
  // pressures resolve to zero along both axes; |VWALL| = 5.
  Tube t(strip(), on_y0, 1, -1.0, {3, 4, 0}, [](int) { return 2.5; });
  for (int N = 1; N <= t.m.np(); ++N) t.m.id[6 * (N - 1) + 4] = 1000 + N;
  const std::vector<std::int32_t> id = t.m.id;
  ANG3D7(t.results());
  // q = 0: the wall nodes of all elements but locals 4, 8, 12 (x = 0..-11
  // in three node layers); q = 1: all 39.
  expect_records(d13_records("ANG3D.TXT"), {{12, 0, 0, 0, 0, 36 * 5}, {14, 0, 0, 0, 0, 39 * 5}});
  EXPECT_EQ(t.m.id, id);
  // M = 1: an empty file, ID still untouched.
  t.m.nel[7] = t.m.nel[4] + 1;
  ANG3D7(t.results());
  EXPECT_TRUE(d13_records("ANG3D.TXT").empty());
  EXPECT_EQ(t.m.id, id);
}

TEST_F(TubeTables, Ang3d6SquareDuctBalance) {
  // 3 x 3 unit squares, 100 layers of 0.1: wall 12 x 0.1 a layer.
  auto wall = [](const double* x) { return x[0] == 0.0 || x[0] == 3.0 || x[1] == 0.0 || x[1] == 3.0; };
  Tube t(post_test::extrude(post_test::grid(3, 3, 3.0, 3.0), 100, 0.1), wall, 3, 0.0, {0, 0, 0},
         [](int) { return 40.0; });
  ANG3D6(t.results(), 2.0);
  const auto rec = d13_records("ANG3D.TXT");
  ASSERT_EQ(rec.size(), 99u);
  for (int u : {0, 47, 98}) {
    const double L = 0.1 * (u + 2), area = 12.0 * L;
    expect_records({rec[u]}, {{L, 0, 2 * area, 2.0 * 1.7592918860102843E-06 * L / 1.0E-06, 0, 0, area}});
  }
}

TEST_F(TubeTables, ResistAnnulusBalance) {
  // 10 x 10 elements between radii 1 and 2, 110 nodes and 6 unused ones a
  // layer, 100 layers of 0.05; walls on both rings.
  post_test::Section s;
  const double h = 2.0 * std::numbers::pi / 10;
  for (int r = 0; r <= 10; ++r)
    for (int k = 0; k < 10; ++k) {
      const double rad = 1.0 + 0.1 * r;
      s.xy.push_back({rad * std::cos(h * k), rad * std::sin(h * k)});
    }
  for (int r = 0; r < 10; ++r)
    for (int k = 0; k < 10; ++k)
      s.quads.push_back({10 * r + k, 10 * (r + 1) + k, 10 * (r + 1) + (k + 1) % 10, 10 * r + (k + 1) % 10});
  auto wall = [](const double* x) {
    const double rad = std::hypot(x[0], x[1]);
    return std::fabs(rad - 1.0) < 1e-9 || std::fabs(rad - 2.0) < 1e-9;
  };
  Tube t(post_test::extrude(s, 100, 0.05, 116), wall, 3, 0.0, {1, 0, 2}, [](int) { return 8.0; });
  RESIST(t.results());
  const auto rec = d13_records("RESISTANCE.TXT");
  ASSERT_EQ(rec.size(), 99u);
  const double perimeter = 10 * 2 * std::sin(h / 2) * (1.0 + 2.0);
  for (int u : {0, 98}) {
    const double L = 0.05 * (u + 2);
    expect_records({rec[u]}, {{L, L, 2 * perimeter * L, 0, 2 * 20 * (u + 1) * std::sqrt(5.0),
                               264.59999999999997 * L / 1.0E-06 * 3.141592653589793E-06 / 0.9940814917161465}});
  }
}

TEST_F(TubeTables, LayoutsThatDoNotFitAreRefused) {
  struct Case {
    const char* words;
    void (*run)(Tube&);
  };
  const Case cases[] = {
      {"NEL(1,1) - NEL(5,1) - 1 = 0",
       [](Tube& t) { t.m.nel[0] = t.m.nel[4] + 1; ANG3D5(t.results()); }},
      {"BEYOND NET = 20",
       [](Tube& t) { auto r = t.results(); r.NEL = IView2(t.m.nel.data(), 9, 20); ANG3D7(r); }},
      {"8-NODE HEXAHEDRA NEEDED",
       [](Tube& t) { auto r = t.results(); r.NEL = IView2(t.m.nel.data(), 8, 27); ANG3D8(r); }},
      {"NET = 24: 100 ELEMENT LAYERS", [](Tube& t) { ANG3D6(t.results(), 1.0); }},
      {"101 NODE LAYERS OF 116", [](Tube& t) { RESIST(t.results()); }},
      {"VWALL HANDED OVER AS (2, 78)",
       [](Tube& t) { auto r = t.results(); r.VWALL = RView2(t.vwall.data(), 2, 78); ANG3D7(r); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    Tube t(strip(), on_y0, 1, 0.0, {3, 4, 0}, [](int e) { return e; });
    expect_refusal([&] { c.run(t); }, c.words);
    EXPECT_FALSE(fio::file_exists("ANG3D.TXT"));
  }
}

}  // namespace
}  // namespace golt
