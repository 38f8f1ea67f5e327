// View files read by gmsh: which files a mesh gives, the view element of
// every element kind, and the values.
#include <gtest/gtest.h>

#include "output/result_files.hpp"
#include "output/view_files.hpp"
#include "output/results/results_fixture.hpp"

namespace golt {
namespace {

using results_test::Mesh;
using results_test::run_reader;

// One 21-node brick: the unit cube's corners in the kernel's order and 13
// further nodes inside it.
Mesh hex21_brick() {
  Mesh m;
  m.ndim = 21;
  std::vector<int> corners;
  results_test::add_brick(m, 0, 0, 0, &corners);
  m.nel.resize(0);
  std::vector<std::int32_t> nodes(corners.begin(), corners.end());
  for (int k = 8; k < 21; ++k) nodes.push_back(m.add_node(0.5, 0.5, 0.01 * k));
  m.add_element(nodes);
  m.fill();
  return m;
}

class ViewFiles : public ::testing::Test {
 protected:
  void SetUp() override { fio::close_all(); }
  void write(const Mesh& m, int K) {
    POSOUT(m.gnode.data(), m.np(), m.nel.data(), m.net(), m.ndim, m.cord.data(), 0.0,
           m.id.data(), m.shear.data(), m.sile.data(), K);
  }
  std::vector<std::string> pos_files() const {
    std::vector<std::string> out;
    for (auto& e : std::filesystem::directory_iterator(dir.path()))
      if (e.path().extension() == ".pos") out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  test::TempDir dir;
};

TEST_F(ViewFiles, FilesByElementKind) {
  struct Case {
    int ndim;
    std::vector<std::string> files;
  };
  const Case cases[] = {
      {4, {"Pressure 0012.pos", "ShearStress 0012.pos", "Temperature 0012.pos", "VectorVelocity 0012.pos"}},
      {10, {"EffectiveVelocity 0012.pos", "Pressure 0012.pos"}},
      {11, {"EffectiveVelocity 0012.pos", "Pressure 0012.pos", "ShearStress 0012.pos", "Temperature 0012.pos"}},
      {6, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ndim);
    for (auto& f : pos_files()) std::filesystem::remove(dir / f);
    Mesh m = results_test::tet_mesh(c.ndim == 6 ? 4 : c.ndim);
    m.ndim = c.ndim;
    write(m, 12);
    EXPECT_EQ(pos_files(), c.files);
  }
  // Step numbers beyond four digits keep all of them.
  Mesh m = results_test::tet_mesh(10);
  write(m, 12345);
  EXPECT_TRUE(std::filesystem::exists(dir / "Pressure 12345.pos"));
}

TEST_F(ViewFiles, TetrahedraAsGmshSeesThem) {
  Mesh m = results_test::tet_mesh(4);
  m.shear[0] = 3.0, m.shear[1] = 4.0, m.shear[2] = 0.0;  // |tau| = 5 at node 1
  m.gnode[7] = 1.0e-150;                                  // tiny pressure at node 1
  write(m, 12);
  auto v = run_reader("pos", dir / "VectorVelocity 0012.pos");
  ASSERT_EQ(v.status, 0) << v.text;
  EXPECT_EQ(v.numbers({"LIST", "VectorVelocity", "VS"}), (std::vector<double>{5}));
  auto d = v.numbers({"D", "VectorVelocity", "VS", "0"});
  ASSERT_EQ(d.size(), 24u);  // 4 corners x 3 coordinates, then 4 vectors
  const std::int32_t* el = m.nel.data();
  for (int j = 0; j < 4; ++j) {
    // gmsh lists x of all corners, then y, then z, then the values.
    EXPECT_NEAR(d[j], m.x(el[j])[0], 1e-5);
    EXPECT_NEAR(d[12 + 3 * j], Mesh::vx(m.x(el[j])), 1e-4);
    EXPECT_NEAR(d[12 + 3 * j + 2], Mesh::vz(m.x(el[j])), 1e-4);
  }
  auto s = run_reader("pos", dir / "ShearStress 0012.pos");
  ASSERT_EQ(s.status, 0) << s.text;
  EXPECT_NEAR(s.numbers({"D", "ShearStress", "SS", "0"})[12], 5.0, 1e-9);
  auto p = run_reader("pos", dir / "Pressure 0012.pos");
  ASSERT_EQ(p.status, 0) << p.text;
  EXPECT_EQ(p.with({"VIEW", "PressureTube"}).size(), 1u);
  EXPECT_EQ(p.numbers({"D", "PressureTube", "SS", "0"})[12], 0.0);
  auto t = run_reader("pos", dir / "Temperature 0012.pos");
  ASSERT_EQ(t.status, 0) << t.text;
  EXPECT_NEAR(t.numbers({"D", "Temperature", "SS", "1"})[12], Mesh::tm(m.x(el[5])), 1e-3);
  // Records of fixed length, header and closing record.
  auto lines = results_test::file_lines(dir / "Pressure 0012.pos");
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], " View \"PressureTube\" {");
  EXPECT_EQ(lines[1].size(), 229u);
  EXPECT_EQ(lines[6], "};");
}

// The mixed 8-node mesh: brick, prism and tetrahedron each as its own view
// element; speeds 1, 2, 3, 6 of a tetrahedron give 3 at all its corners.
TEST_F(ViewFiles, MixedCellsAndEffectiveVelocity) {
  Mesh m = results_test::mixed_mesh();
  const double sp[4] = {1, 2, 3, 6};
  for (int j = 0; j < 4; ++j) {
    double* g = &m.gnode[12 * (m.nel[18 + j] - 1)];
    g[1] = 0.0, g[3] = sp[j], g[5] = 0.0;
  }
  write(m, 3);
  auto e = run_reader("pos", dir / "EffectiveVelocity 0003.pos");
  ASSERT_EQ(e.status, 0) << e.text;
  EXPECT_EQ(e.numbers({"LIST", "EffectiveVelocityTube", "SH"}), (std::vector<double>{1}));
  EXPECT_EQ(e.numbers({"LIST", "EffectiveVelocityTube", "SI"}), (std::vector<double>{1}));
  EXPECT_EQ(e.numbers({"LIST", "EffectiveVelocityTube", "SS"}), (std::vector<double>{1}));
  auto tet = e.numbers({"D", "EffectiveVelocityTube", "SS", "0"});
  ASSERT_EQ(tet.size(), 16u);
  for (int j = 0; j < 4; ++j) EXPECT_NEAR(tet[12 + j], 3.0, 1e-9);
  auto prism = e.numbers({"D", "EffectiveVelocityTube", "SI", "0"});
  ASSERT_EQ(prism.size(), 24u);
  // The fixture's prism has its first triangle facing away from the second:
  // gmsh takes it as 1 3 2 5 7 6.
  const int words[6] = {1, 3, 2, 5, 7, 6};
  for (int j = 0; j < 6; ++j) {
    const int N = m.nel[9 + words[j] - 1];
    const double u = m.cur(1, N), v = m.cur(2, N), w = m.cur(3, N);
    EXPECT_NEAR(prism[18 + j], std::sqrt(u * u + v * v + w * w), 1e-4);
    EXPECT_NEAR(prism[j], m.x(N)[0], 1e-6);
  }
  auto p = run_reader("pos", dir / "Pressure 0003.pos");
  ASSERT_EQ(p.status, 0) << p.text;
  auto brick = p.numbers({"D", "PressureTube", "SH", "0"});
  ASSERT_EQ(brick.size(), 32u);
  // Words 5-8 first: the brick's face 1-4 is the one gmsh takes second.
  const int bw[8] = {5, 6, 7, 8, 1, 2, 3, 4};
  for (int j = 0; j < 8; ++j) EXPECT_NEAR(brick[24 + j], Mesh::pr(m.x(m.nel[bw[j] - 1])), 1e-4);
}

TEST_F(ViewFiles, TwentyOneNodeBricksAndEmptyMeshes) {
  Mesh m = hex21_brick();
  write(m, 1);
  for (int k = 1; k <= 3; ++k) m.gnode[1] = 10.0 * k, write(m, k);
  EXPECT_FALSE(std::filesystem::exists(dir / "EffectiveVelocity 0003.pos"));
  auto e = run_reader("pos", dir / "EffectiveVelocity.pos");
  ASSERT_EQ(e.status, 0) << e.text;
  auto d = e.numbers({"D", "EffectiveVelocity", "SH", "0"});
  ASSERT_EQ(d.size(), 32u);
  const double u = 30.0, v = m.cur(2, 1), w = m.cur(3, 1);
  EXPECT_NEAR(d[28], std::sqrt(u * u + v * v + w * w), 1e-3);  // node 1 (corner 5 of gmsh's brick) at the last step
  EXPECT_TRUE(std::filesystem::exists(dir / "ShearStress 0003.pos"));

  Mesh none = results_test::tet_mesh(4);
  none.nel.clear();
  write(none, 7);
  auto lines = results_test::file_lines(dir / "Pressure 0007.pos");
  EXPECT_EQ(lines, (std::vector<std::string>{" View \"PressureTube\" {", "};"}));
  auto r = run_reader("pos", dir / "Pressure 0007.pos");
  EXPECT_EQ(r.status, 0) << r.text;
  EXPECT_EQ(r.with({"VIEW", "PressureTube"}).size(), 1u);
}

// Every record of every view has a positive volume in gmsh's own node order
// of its element (tetrahedron, prism, hexahedron), for every element kind as
// its kernel numbers it: 4- and 5-node cells (corner 1 at the origin of
// their volume coordinates), 10- and 11-node cells (corner 4 there: corners
// 2 and 3 of the fixture exchanged, with their edges), 8-node rows of bricks
// (nodes 1-4 on the top face), prisms either way round and tetrahedra, and
// 21-node bricks; the volumes add up to the mesh's. (Records of 10/11-node
// cells, of bricks and of prisms whose first triangle faced away from the
// second were inside out.)
TEST_F(ViewFiles, EveryRecordHasAPositiveGmshVolume) {
  auto kernel_order = [](Mesh m) {
    for (int I = 0; I < m.net(); ++I) {
      std::int32_t* el = &m.nel[(m.ndim + 1) * I];
      for (auto [a, b] : {std::pair{2, 3}, std::pair{5, 7}, std::pair{9, 10}}) std::swap(el[a - 1], el[b - 1]);
    }
    return m;
  };
  Mesh mixed = results_test::mixed_mesh();
  {
    // A second prism, its triangles taken the other way round.
    std::vector<std::int32_t> p;
    for (auto q : {std::array<double, 3>{7, 1, 1}, {6, 1, 1}, {6, 0, 1}, {7, 1, 0}, {6, 1, 0}, {6, 0, 0}})
      p.push_back(mixed.add_node(q[0], q[1], q[2]));
    mixed.add_element({p[0], p[2], p[1], p[1], p[3], p[5], p[4], p[4]});
    mixed.fill();
  }
  struct Case {
    const char* what;
    Mesh mesh;
    double volume;
  } cases[] = {{"tet4", results_test::tet_mesh(4), 1.0},
               {"tet5", results_test::tet_mesh(5), 1.0},
               {"tet10", kernel_order(results_test::tet_mesh(10)), 1.0},
               {"tet11", kernel_order(results_test::tet_mesh(11)), 1.0},
               {"8-node rows", mixed, 1.0 + 0.5 + 1.0 / 6 + 0.5},
               {"hex21", hex21_brick(), 1.0}};
  // Every view of a step takes its records from the same corners: the
  // pressure view, which every kind writes, stands for them.
  int K = 0;
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    write(c.mesh, ++K);
    {
      auto r = run_reader("posvol", dir / ("Pressure " + DIGIT4(K) + ".pos"));
      ASSERT_EQ(r.status, 0) << r.text;
      const auto vols = r.with({"VOL"});
      EXPECT_EQ(vols.size(), static_cast<std::size_t>(c.mesh.net()));
      double sum = 0.0;
      for (const auto& v : vols) {
        const double vol = std::stod(v.at(4));
        EXPECT_GT(vol, 0.0) << v[1] << " " << v[2] << " record " << v[3];
        sum += vol;
      }
      EXPECT_NEAR(sum, c.volume, 1e-4);
    }
  }
}

}  // namespace
}  // namespace golt
