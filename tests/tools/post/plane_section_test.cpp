// The plane-section file: which nodes and faces lie in the plane, the face
// order around each face, the result datasets by analysis kind, and the
// arguments that are refused.
#include <gtest/gtest.h>

#include <array>

#include "base/common_records.hpp"
#include "tools/post/plane_section.hpp"
#include "tools/post/post_fixture.hpp"

namespace golt {
namespace {

using post_test::cord_of;
using post_test::expect_refusal;
using post_test::nel_of;
using post_test::step_of;
using results_test::Mesh;
using results_test::run_reader;

// Unit-cube corners in the node order of the hexahedron kernel.
constexpr double CUBE[8][3] = {{1, 1, 1}, {0, 1, 1}, {0, 0, 1}, {1, 0, 1},
                               {1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}};

// Element 1: a brick below the plane (its face 1-4 in z = 0, node 3 at
// z = 2e-8); element 2: a brick lying on its side, nodes 1, 2, 5, 6 in the
// plane; element 3: a tetrahedron with three nodes in the plane.
Mesh cut_mesh() {
  Mesh m;
  m.ndim = 8;
  std::vector<std::int32_t> a, b, t;
  for (auto& c : CUBE) a.push_back(m.add_node(c[0], c[1], c[2] - 1));
  m.cord[3 * (a[2] - 1) + 2] = 2.0e-8;
  for (auto& c : CUBE) b.push_back(m.add_node(c[0] + 3, c[2], c[1] - 1));
  for (auto q : {std::array<double, 3>{6, 0, 0}, {7, 0, 5e-9}, {6, 1, 0}, {6, 0, -1}})
    t.push_back(m.add_node(q[0], q[1], q[2]));
  m.add_element(a);
  m.add_element(b);
  m.add_element({t[0], t[1], t[2], t[3], 0, 0, 0, 0});
  m.fill();
  return m;
}

class PlaneSection : public ::testing::Test {
 protected:
  void SetUp() override {
    fio::close_all();
    LANGUG.ISRPS = 1;
  }
  void TearDown() override {
    fio::close_all();
    LANGUG.ISRPS = 0;
  }
  std::string title = "PLANE" + std::string(125, ' ');
  test::TempDir dir;
};

TEST_F(PlaneSection, NodesFacesAndResultsOfThePlane) {
  Mesh m = cut_mesh();
  PLNOUT(step_of(m, title, 0.5, 12, 1.5), nel_of(m), cord_of(m), 4);
  EXPECT_FALSE(fio::is_open(31));
  auto r = run_reader("unv", dir / "PLANE0012.UNV");
  ASSERT_EQ(r.status, 0) << r.text;
  std::vector<std::string> kinds, nodes;
  for (auto& row : r.with({"DS"})) kinds.push_back(row[2]);
  EXPECT_EQ(kinds, (std::vector<std::string>{"15", "71", "55", "57", "55"}));
  for (auto& row : r.with({"X"})) nodes.push_back(row[1]);
  // The node at z = 2e-8 is in the plane as it is in its element's face.
  EXPECT_EQ(nodes, (std::vector<std::string>{"1", "2", "3", "4", "9", "10", "13", "14", "17", "18", "19"}));
  EXPECT_EQ(r.numbers({"X", "14"}), (std::vector<double>{3, 0, 0}));

  const auto lines = results_test::file_lines(dir / "PLANE0012.UNV");
  auto after = [&](const std::string& s) {
    auto it = std::find(lines.begin(), lines.end(), s);
    return it == lines.end() || it + 1 == lines.end() ? std::string() : *(it + 1);
  };
  // Faces go round: the bottom face keeps its order, the side face 1 2 5 6
  // becomes 1 2 6 5; the tetrahedron has no face in the plane.
  const std::string head = "         1        27        44         1         1         8         4";
  EXPECT_EQ(after(head), "         1         2         3         4");
  EXPECT_EQ(after("         2        27        44         1         1         8         4"),
            "         9        10        14        13");
  EXPECT_EQ(r.with({"E"}).size(), 2u);
  EXPECT_EQ(r.with({"EN"}).size(), 2u);  // pressures of the two bricks only

  // NVAL = 4: (v_x, v_y) first, (v_x, v_y, v_z, p, 0, 0) in the third dataset.
  const double* x = m.x(10);
  auto v1 = r.numbers({"N", "3", "10"}), v3 = r.numbers({"N", "5", "10"});
  ASSERT_EQ(v1.size(), 2u);
  ASSERT_EQ(v3.size(), 6u);
  EXPECT_NEAR(v1[0], Mesh::vx(x), 1e-5);
  EXPECT_NEAR(v1[1], Mesh::vy(x), 1e-5);
  EXPECT_NEAR(v3[2], Mesh::vz(x), 1e-5);
  EXPECT_NEAR(v3[3], Mesh::pr(x), 1e-4);
  EXPECT_EQ(v3[4], 0.0);
  EXPECT_EQ(r.numbers({"R6", "3"}), (std::vector<double>{1, 1, 0, 11, 2, 2}));
  EXPECT_EQ(r.numbers({"R6", "5"}), (std::vector<double>{1, 1, 3, 8, 2, 6}));
  EXPECT_NE(std::find(lines.begin(), lines.end(), "NODAL VELOSITIES AND ANGLE VELOSITIES"), lines.end());
}

TEST_F(PlaneSection, AnalysisKindsAndPenaltyFactor) {
  Mesh m = cut_mesh();
  struct Case {
    int kind;
    double penalt;
    std::vector<double> r6, r7;
    double r8third;
    std::size_t pressures;
  };
  const Case cases[] = {{2, 1.5, {1, 4, 0, 11, 2, 2}, {2, 1, 12, 12}, 0.5, 2},
                        {1, 1.0, {1, 1, 0, 11, 2, 2}, {1, 1, 12}, 0.0, 0},
                        {0, 1.5, {1, 1, 0, 11, 2, 2}, {1, 1, 12}, 0.0, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    ASSERT_TRUE(post_test::open_new(40, "p.unv"));
    PLNNOD(cord_of(m), 1, m.np(), 40, 0.0);
    PLNELM(nel_of(m), 4, 1, m.net(), 40, 0.0, cord_of(m));
    STAGPP(step_of(m, title, 0.5, 12, c.penalt), c.kind, 40, 1, nel_of(m), cord_of(m), 1, m.np(),
           1, m.net(), 6, 0.0);
    fio::close_unit(40);
    auto r = run_reader("unv", dir / "p.unv");
    ASSERT_EQ(r.status, 0) << r.text;
    EXPECT_EQ(r.numbers({"R6", "3"}), c.r6);
    EXPECT_EQ(r.numbers({"R7", "3"}), c.r7);
    EXPECT_EQ(r.numbers({"R6", "4"}), (std::vector<double>{1, 1, 4, 20, 2, 6}));
    EXPECT_EQ(r.numbers({"R7", "4"}), (std::vector<double>{1, 1, 12}));
    EXPECT_EQ(r.numbers({"R6", "5"})[1], c.r6[1]);
    EXPECT_EQ(r.numbers({"R8", "5"}), (std::vector<double>{c.r8third}));
    EXPECT_EQ(r.with({"EN"}).size(), c.pressures);
  }
  // Count 9 of a flat 9-node element: its own nodes, corners and mid-sides
  // alternating, under the 8-node descriptors.
  Mesh q = results_test::plane_mesh(9, 1, 1);
  ASSERT_TRUE(post_test::open_new(40, "q.unv"));
  PLNNOD(cord_of(q), 1, q.np(), 40, 0.0);
  PLNELM(nel_of(q), 9, 1, 1, 40, 0.0, cord_of(q));
  fio::close_unit(40);
  auto r = run_reader("unv", dir / "q.unv");
  ASSERT_EQ(r.status, 0) << r.text;
  EXPECT_EQ(r.with({"E", "2", "1", "45", "8"}).size(), 1u);
  const auto lines = results_test::file_lines(dir / "q.unv");
  const std::int32_t* e = q.nel.data();
  EXPECT_EQ(lines.back(), "    -1");
  EXPECT_EQ(lines[lines.size() - 2],
            fio::format_lines("(8I10)", {e[0], e[4], e[1], e[5], e[2], e[6], e[3], e[7]}).front());
}

TEST_F(PlaneSection, FaceListsGoRoundTheFaceAndKeepToTheirRoom) {
  struct Case {
    std::vector<std::pair<int, std::array<double, 2>>> in_plane;  // row place, (x, y) at z = 0
    int ndim;
    std::vector<std::int32_t> list;
  };
  const Case cases[] = {
      {{{1, {1, 1}}, {2, {0, 1}}, {3, {0, 0}}, {4, {1, 0}}}, 8, {1, 2, 3, 4}},
      {{{1, {1, 1}}, {2, {0, 1}}, {5, {1, 0}}, {6, {0, 0}}}, 8, {1, 2, 6, 5}},
      {{{1, {1, 1}}, {4, {0, 1}}, {5, {1, 0}}, {8, {0, 0}}}, 8, {1, 4, 8, 5}},
      {{{3, {0, 1}}, {4, {1, 1}}, {7, {0, 0}}, {8, {1, 0}}}, 8, {3, 4, 8, 7}},
      // 20 nodes: the side face's corners in cyclic order, then its mid-sides
      // in row order.
      {{{1, {1, 1}}, {2, {0, 1}}, {5, {1, 0}}, {6, {0, 0}}, {9, {0.5, 1}}, {13, {0.5, 0}},
        {17, {1, 0.5}}, {18, {0, 0.5}}},
       20,
       {1, 2, 6, 5, 9, 13, 17, 18}},
      {{{1, {1, 1}}, {2, {0, 1}}, {3, {0, 0}}}, 8, {1, 2, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.list));
    Mesh m;
    m.ndim = c.ndim;
    std::vector<std::int32_t> row;
    for (int k = 1; k <= c.ndim; ++k) {
      row.push_back(m.add_node(5.0 + k, 0.0, -1.0));  // node k at row place k
      for (const auto& [place, xy] : c.in_plane)
        if (place == k) m.cord[3 * (k - 1)] = xy[0], m.cord[3 * (k - 1) + 1] = xy[1], m.cord[3 * (k - 1) + 2] = 0.0;
    }
    m.add_element(row);
    m.fill();
    std::int32_t list[12];
    std::fill(list, list + 12, -7);
    std::int32_t count = 0;
    PLNFND(nel_of(m), cord_of(m), 0.0, std::span<std::int32_t>(list, 10), count, 1);
    EXPECT_EQ(std::vector<std::int32_t>(list, list + count), c.list);
    // A list of five entries holds five, and nothing is written past it.
    std::fill(list, list + 12, -7);
    PLNFND(nel_of(m), cord_of(m), 0.0, std::span<std::int32_t>(list, 5), count, 1);
    EXPECT_EQ(count, std::min<int>(5, static_cast<int>(c.list.size())));
    EXPECT_EQ(list[5], -7);
  }
}

TEST_F(PlaneSection, RefusesWhatDoesNotFitTheArrays) {
  Mesh m = cut_mesh();
  auto s = step_of(m, title, 0.5, 12, 1.5);
  expect_refusal([&] { PLNELM(nel_of(m), 10, 1, 3, 40, 0.0, cord_of(m)); }, "PLNELM: NODE COUNT 10");
  expect_refusal([&] { PLNOUT(s, nel_of(m), cord_of(m), 7); }, "PLNOUT: NVAL = 7");
  expect_refusal([&] { STAGPP(s, 1, 40, 1, nel_of(m), cord_of(m), 1, 30, 1, 3, 4, 0.0); },
                 "STAGPP: NODES 1-30 OUTSIDE 1-20 (NP)");
  std::int32_t list[3], count;
  expect_refusal([&] { PLNFND(nel_of(m), cord_of(m), 0.0, list, count, 1); }, "FEWER THAN 4");
  m.nel[9 * 1 + 3] = 21;  // element 2 names a node beyond NP
  expect_refusal([&] { PLNOUT(s, nel_of(m), cord_of(m), 4); },
                 "PLNOUT: ELEMENT 2 NAMES NODE 21 IN PLACE 4, OUTSIDE 1-20 (NP)");
  EXPECT_FALSE(std::filesystem::exists(dir / "PLANE0012.UNV"));
}

}  // namespace
}  // namespace golt
