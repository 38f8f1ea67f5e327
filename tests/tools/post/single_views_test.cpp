// Single view files as gmsh reads them: scalar and vector tetrahedra of
// 5-node elements, scalar hexahedra of the wall force, empty views, the
// element kinds that give no file, and numbers beyond two exponent digits.
#include <gtest/gtest.h>

#include <cmath>

#include "tools/post/post_fixture.hpp"
#include "tools/post/single_views.hpp"

namespace golt {
namespace {

using post_test::cord_of;
using post_test::expect_refusal;
using post_test::gnode_of;
using post_test::nel_of;
using results_test::Mesh;
using results_test::run_reader;

// The view routines write to files in dir through units that can still be open when they return.
// The tests therefore flush before running gmsh's reader, and the fixture closes what is left.
class SingleViews : public ::testing::Test {
 protected:
  void SetUp() override { fio::close_all(); }
  void TearDown() override { fio::close_all(); }
  test::TempDir dir;
};

// gmsh lists the x of all corners, then the y, then the z, then the values.
void expect_corners(const std::vector<double>& d, const Mesh& m, const std::vector<int>& nodes) {
  // The coordinates come in three blocks of n, so coordinate k of corner j is d[k * n + j]. For a
  // tetrahedron, y of the second corner is d[5].
  const std::size_t n = nodes.size();
  for (std::size_t j = 0; j < n; ++j)
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(d[k * n + j], m.x(nodes[j])[k], 1e-5);
}

TEST_F(SingleViews, PressureAndVelocityTetrahedra) {
  Mesh m = results_test::tet_mesh(5);
  // Written twice to show that the second call replaces the file: one view and five records, not
  // two views or ten records.
  for (int pass = 0; pass < 2; ++pass) POSPRS(gnode_of(m), nel_of(m), cord_of(m));
  POSVV2(gnode_of(m), nel_of(m), cord_of(m), 12);
  fio::flush_all();
  auto p = run_reader("pos", dir / "Pressure.pos");
  ASSERT_EQ(p.status, 0) << p.text;
  EXPECT_EQ(p.with({"VIEW"}).size(), 1u);
  EXPECT_EQ(p.numbers({"LIST", "PressureTube", "SS"}), (std::vector<double>{5}));
  for (int e = 0; e < 5; ++e) {
    // An element row takes six words in nel, of which the first four are the corners and the fifth
    // is the inner node.
    const std::int32_t* row = &m.nel[6 * e];
    auto d = p.numbers({"D", "PressureTube", "SS", std::to_string(e)});
    ASSERT_EQ(d.size(), 16u);
    expect_corners(d, m, {row[0], row[1], row[2], row[3]});
    // The pressure is constant in the element: all four corners carry the value of the fifth node.
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(d[12 + j], Mesh::pr(m.x(row[4])), 1e-4);
  }

  auto v = run_reader("pos", dir / "VectorVelocity 0012.pos");
  ASSERT_EQ(v.status, 0) << v.text;
  // Each of the five elements is split into four tetrahedra, which makes 20 vector records.
  EXPECT_EQ(v.numbers({"LIST", "VectorVelocity", "VS"}), (std::vector<double>{20}));
  // Each row is one face of the element with the fifth node as its tip. The order of the three
  // face nodes decides the sign of the volume, which is checked further down.
  const int places[4][4] = {{1, 2, 3, 5}, {2, 1, 4, 5}, {1, 3, 4, 5}, {3, 2, 4, 5}};
  const std::int32_t* row = &m.nel[6 * 2];  // element 3
  for (int t = 0; t < 4; ++t) {
    SCOPED_TRACE(t);
    // Records are counted from 0 at four per element, so element 3 has records 8 to 11.
    auto d = v.numbers({"D", "VectorVelocity", "VS", std::to_string(8 + t)});
    // 12 coordinates and then three velocity components for each of the four corners.
    ASSERT_EQ(d.size(), 24u);
    std::vector<int> nodes;
    for (int j : places[t]) nodes.push_back(row[j - 1]);
    expect_corners(d, m, nodes);
    for (int j = 0; j < 4; ++j) {
      const double* x = m.x(nodes[j]);
      EXPECT_NEAR(d[12 + 3 * j], Mesh::vx(x), 1e-5);
      EXPECT_NEAR(d[12 + 3 * j + 1], Mesh::vy(x), 1e-5);
      EXPECT_NEAR(d[12 + 3 * j + 2], Mesh::vz(x), 1e-5);
    }
  }
  // Every record is a positive volume in gmsh's order, the four of each
  // cell filling it.
  for (const char* f : {"Pressure.pos", "VectorVelocity 0012.pos"}) {
    auto vol = run_reader("posvol", dir / f);
    ASSERT_EQ(vol.status, 0) << vol.text;
    double sum = 0.0;
    for (const auto& r : vol.with({"VOL"})) {
      EXPECT_GT(std::stod(r.at(4)), 0.0) << f << " record " << r[3];
      sum += std::stod(r.at(4));
    }
    // The mesh fills a volume of 1, so a missing or doubled tetrahedron would show in the sum, and
    // an inverted one in the sign above.
    EXPECT_NEAR(sum, 1.0, 1e-4) << f;
  }
}

TEST_F(SingleViews, WallForceHexahedra) {
  Mesh m;
  m.ndim = 8;
  std::vector<int> a, b;
  results_test::add_brick(m, 0, 0, 0, &a);
  results_test::add_brick(m, 2, 0, 0, &b);
  m.fill();
  std::vector<double> F(3 * m.np());
  // The components 3N and 4N give a force of magnitude 5N, so each corner's value tells which node
  // it came from.
  for (int N = 1; N <= m.np(); ++N) F[3 * (N - 1)] = 3.0 * N, F[3 * (N - 1) + 1] = 4.0 * N;
  F[3 * (b[1] - 1)] = 1e120;  // beyond two exponent digits
  F[3 * (b[1] - 1) + 1] = 0.0;
  // A magnitude this small is expected back as plain 0, while the large one above must keep its
  // three-digit exponent.
  F[3 * (b[2] - 1)] = 1e-120;
  F[3 * (b[2] - 1) + 1] = 0.0;
  F[3 * (b[3] - 1)] = F[3 * (b[3] - 1) + 1] = 0.0;
  POSWF(RView2(F.data(), 3, m.np()), nel_of(m), cord_of(m));
  fio::flush_all();
  const auto lines = results_test::file_lines(dir / "WallForce.pos");
  // One line for the heading, one for each of the two hexahedra and one for the closing brace.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], " View \"Wall Force\" {");
  EXPECT_EQ(lines[1].size(), 453u);
  EXPECT_EQ(lines[3], "};");
  auto r = run_reader("pos", dir / "WallForce.pos");
  ASSERT_EQ(r.status, 0) << r.text;
  EXPECT_EQ(r.numbers({"LIST", "Wall", "Force", "SH"}), (std::vector<double>{2}));
  auto d0 = r.numbers({"D", "Wall", "Force", "SH", "0"});
  ASSERT_EQ(d0.size(), 32u);
  // Words 5-8 first, so that gmsh sees a positive volume.
  std::vector<int> ga(a.begin() + 4, a.end());
  ga.insert(ga.end(), a.begin(), a.begin() + 4);
  expect_corners(d0, m, ga);
  // The tolerance grows with the node number because the file keeps a fixed number of digits, not
  // a fixed number of decimals.
  for (int j = 0; j < 8; ++j) EXPECT_NEAR(d0[24 + j], 5.0 * ga[j], 1e-4 * ga[j]);
  auto vol = run_reader("posvol", dir / "WallForce.pos");
  ASSERT_EQ(vol.status, 0) << vol.text;
  ASSERT_EQ(vol.with({"VOL"}).size(), 2u);
  for (const auto& v : vol.with({"VOL"})) EXPECT_NEAR(std::stod(v.at(5)), 1.0, 1e-9) << "record " << v[4];
  auto d1 = r.numbers({"D", "Wall", "Force", "SH", "1"});
  // After 24 coordinates come the values of words 5-8 and then those of words 1-4, so b[1], the
  // second word, is at 24 + 4 + 1.
  EXPECT_EQ(d1[24 + 4 + 1], 1e120);
  EXPECT_EQ(d1[24 + 4 + 2], 0.0);
  EXPECT_EQ(d1[24 + 4 + 3], 0.0);
  EXPECT_NE(lines[2].find("0.10000E+121"), std::string::npos);

  // Other element kinds give no file.
  std::filesystem::remove(dir / "WallForce.pos");
  Mesh t = results_test::tet_mesh(4);
  // The earlier file was removed first, so finding one now would mean that this call wrote it.
  POSWF(RView2(t.shear.data(), 3, t.np()), nel_of(t), cord_of(t));
  EXPECT_FALSE(std::filesystem::exists(dir / "WallForce.pos"));
}

TEST_F(SingleViews, EmptyViewsAndRefusedRows) {
  Mesh m = results_test::tet_mesh(5);
  // The rows keep their length of six but there are none of them, which is a mesh without
  // elements.
  const IView2 none(m.nel.data(), 6, 0);
  POSVV2(gnode_of(m), none, cord_of(m), 3);
  POSPRS(gnode_of(m), none, cord_of(m));
  fio::flush_all();
  // Heading and closing brace are written even without elements, so the file is still a complete
  // view.
  EXPECT_EQ(results_test::file_lines(dir / "VectorVelocity 0003.pos"),
            (std::vector<std::string>{" View \"VectorVelocity\" {", "};"}));
  auto r = run_reader("pos", dir / "Pressure.pos");
  ASSERT_EQ(r.status, 0) << r.text;
  EXPECT_EQ(r.with({"VIEW", "PressureTube"}).size(), 1u);
  EXPECT_TRUE(r.with({"D"}).empty());

  Mesh four = results_test::tet_mesh(4);
  expect_refusal([&] { POSPRS(gnode_of(four), nel_of(four), cord_of(four)); },
                 "POSPRS: ELEMENT ROWS OF 4 NODES (NDIM), 5 NEEDED");
  // Index 6 * 4 + 4 is the fifth word of element 5, set here to one node more than the mesh has.
  m.nel[6 * 4 + 4] = m.np() + 1;
  expect_refusal([&] { POSVV2(gnode_of(m), nel_of(m), cord_of(m), 4); }, "POSVV2: ELEMENT 5 NAMES NODE");
  // The rows are checked before the file is created, so the bad last element leaves no partial
  // view behind.
  EXPECT_FALSE(std::filesystem::exists(dir / "VectorVelocity 0004.pos"));
}

}  // namespace
}  // namespace golt
