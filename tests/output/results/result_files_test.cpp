// Per-step result files: universal files checked by a strict reader of the
// dataset layouts, VTK files read by meshio, names and units of step files.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "base/common_records.hpp"
#include "driver/program_reset.hpp"
#include "base/platform/child_run.hpp"
#include "base/platform/stop.hpp"
#include "base/platform/format.hpp"
#include "output/result_files.hpp"
#include "output/results/results_fixture.hpp"
#include "support/plane_deck.hpp"
#include "support/test_support.hpp"

namespace golt {
namespace {

using results_test::Mesh;
using results_test::run_reader;

class ResultFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    fio::close_all();
    reset_common_records();
    LANGUG.ISRPS = 1;
  }
  void TearDown() override { fio::close_all(); }
  // One printed step of mesh `m` through STAGP1.
  std::int32_t step(const Mesh& m, int K, double penalt = 0.0, int ibound = 0) {
    std::int32_t unit = 59;
    STAGP1(m.gnode.data(), title, 0.5 * K, K, 1, m.np(), unit, 1, m.net(), m.nel.data(),
           m.prit.data(), m.ccord.data(), m.cord.data(), m.ndim, m.netip, penalt, m.idprit,
           LANGUG.ISRPS, m.sile.data(), m.shear.data(), m.id.data(), ibound);
    return unit;
  }
  std::string title = std::string("RESULT FILE TEST") + std::string(114, ' ');
  test::TempDir dir;
};

TEST(StepNames, FourDigitTextAndUnitsClearOfFixedUnits) {
  const std::pair<int, const char*> names[] = {{7, "0007"}, {1234, "1234"}, {0, "0000"}, {12345, "12345"}};
  for (auto [n, s] : names) EXPECT_EQ(DIGIT4(n), s);
  EXPECT_EQ(step_file_unit(1), 101);
  EXPECT_EQ(step_file_unit(41), 141);
  for (int K : {42, 677, 887, 888}) {
    const int u = step_file_unit(K);
    EXPECT_TRUE(u != 142 && u != 777 && u != 987 && u != 988) << K;
    EXPECT_NE(u, step_file_unit(K + 1));
  }
}

// The seven result datasets of a spatial brick mesh: strict layout, record
// 6 against the values per node, and the values themselves.
TEST_F(ResultFiles, UniversalStepFilesOfASpatialMesh) {
  Mesh m;
  m.ndim = 8;
  results_test::add_brick(m, 0, 0, 0);
  results_test::add_brick(m, 1, 0, 0);
  m.fill();
  m.gnode[1] = 1.0e-120;  // tiny: written as 0
  m.gnode[3] = -2.5e120;  // huge: three exponent digits with their letter
  ANCTRL.NPRINT = 5;
  EXPECT_EQ(step(m, 5), 105);
  EXPECT_TRUE(fio::is_open(105));
  EXPECT_EQ(step(m, 10), 110);
  EXPECT_FALSE(fio::is_open(105));  // closed once the file of step 10 is open
  EXPECT_TRUE(fio::is_open(110));
  fio::close_all();
  for (const char* f : {"GOLT0005.UNV", "GOLT0010.UNV"}) {
    auto r = run_reader("unv", dir / f);
    ASSERT_EQ(r.status, 0) << f << "\n" << r.text;
    std::vector<int> order;
    for (auto& row : r.with({"DS"})) order.push_back(std::stoi(row[2]));
    EXPECT_EQ(order, (std::vector<int>{15, 757, 71, 55, 57, 55, 55, 55, 55, 55}));
  }
  auto r = run_reader("unv", dir / "GOLT0010.UNV");
  // Record 6 of each result dataset.
  EXPECT_EQ(r.numbers({"R6", "4"}), (std::vector<double>{1, 1, 2, 11, 4, 3}));
  EXPECT_EQ(r.numbers({"R6", "5"}), (std::vector<double>{1, 1, 4, 20, 2, 6}));
  EXPECT_EQ(r.numbers({"R6", "7"}), (std::vector<double>{2, 1, 2, 12, 2, 3}));
  EXPECT_EQ(r.numbers({"R6", "9"}), (std::vector<double>{2, 1, 2, 123, 2, 3}));
  EXPECT_EQ(r.numbers({"R6", "10"}), (std::vector<double>{1, 1, 3, 8, 2, 6}));
  EXPECT_EQ(r.numbers({"R7", "6"}), (std::vector<double>{1, 1, 10}));
  EXPECT_DOUBLE_EQ(r.numbers({"R8", "4"})[0], 5.0);
  // Velocities at full precision; the tiny and the huge value.
  EXPECT_EQ(r.numbers({"N", "4", "1"}), (std::vector<double>{0.0, -2.5e120, m.cur(3, 1)}));
  const double* x5 = m.x(5);
  auto v5 = r.numbers({"N", "4", "5"});
  EXPECT_NEAR(v5[0], Mesh::vx(x5), 1e-12);
  EXPECT_NEAR(v5[2], Mesh::vz(x5), 1e-12);
  // Spatial 8-node elements in the mixed form: the corner pressures of
  // each brick at its eight nodes.
  EXPECT_EQ(r.with({"EN", "5"}).size(), 2u);
  auto e2 = r.numbers({"N", "5", "2"});
  ASSERT_EQ(e2.size(), 48u);
  for (int j = 0; j < 8; ++j) EXPECT_NEAR(e2[6 * j], m.cur(4, m.nel[9 + j]), 1e-5 * std::fabs(m.cur(4, m.nel[9 + j])));
  // Temperature (two decimals), shear, the pressure itself (not its change
  // over the step), wall forces, displacement.
  EXPECT_NEAR(r.numbers({"N", "6", "3"})[0], m.cur(5, 3), 0.5);
  EXPECT_EQ(r.numbers({"N", "7", "2"}), (std::vector<double>{0.2, 0.4, 0.6}));
  EXPECT_NEAR(r.numbers({"N", "8", "4"})[0], m.cur(4, 4), 1e-9);
  EXPECT_EQ(r.numbers({"N", "9", "2"}), (std::vector<double>{-2, -4, -6}));
  auto d = r.numbers({"N", "10", "2"});
  ASSERT_EQ(d.size(), 6u);
  EXPECT_NEAR(d[1], -0.02 * m.x(2)[1], 1e-9);
  EXPECT_EQ(d[3] + d[4] + d[5], 0.0);
}

// Dataset 57 of 9-node plane elements: mid-side means of the corner
// pressures, or the element's four pressures in the order 1, 3, 4, 2; and
// NPRINT = 0 appends the results of every step to the graphics file.
TEST_F(ResultFiles, PlaneElementPressuresAndTheGraphicsFile) {
  Mesh m = results_test::plane_mesh(9, 2, 1);
  fio::OpenSpec how;
  how.path = (dir / "g.unv").string();
  how.status = fio::Status::Replace;
  ASSERT_TRUE(fio::open_unit(59, how));
  ANCTRL.NPRINT = 0;
  EXPECT_EQ(step(m, 1, 0.0), 59);
  EXPECT_EQ(step(m, 2, 1.0e6), 59);
  fio::close_unit(59);
  EXPECT_FALSE(std::filesystem::exists(dir / "GOLT0001.UNV"));
  auto r = run_reader("unv", dir / "g.unv");
  ASSERT_EQ(r.status, 0) << r.text;
  EXPECT_EQ(r.with({"DS"}).size(), 14u);
  // Step 1: 8 values a group, corner, mean, corner ...
  auto e1 = r.with({"EN", "2", "1"});
  ASSERT_EQ(e1.size(), 1u);
  EXPECT_EQ(e1[0][3], "8");
  const auto& el = m.nel;
  auto p = [&](int j) { return m.cur(4, el[j - 1]); };
  auto v = r.numbers({"N", "2", "1"});
  ASSERT_EQ(v.size(), 48u);
  EXPECT_NEAR(v[0], p(1), 1e-4);
  EXPECT_NEAR(v[6], (p(1) + p(2)) / 2, 1e-4);
  EXPECT_EQ(v[1] + v[2] + v[3] + v[4] + v[5], 0.0);
  // Step 2 (penalty): the element's pressure at the eight nodes, the
  // bilinear field through its four points on the rectangle, PRIT(1..4) =
  // 201..204 at (r, s) = (g, g), (g, -g), (-g, g), (-g, -g): p = 202.5 - (r
  // + s/2)/g at nodes 1, 5, 2, 6, 3, 7, 4, 8. (The four values stood at the
  // corners, the nodes 1.7 times as far from the centre.)
  auto w = r.numbers({"N", "9", "2"});
  ASSERT_EQ(w.size(), 48u);
  const double g = 0.5773502588272095;
  const double rn[8] = {1, 0, -1, -1, -1, 0, 1, 1}, sn[8] = {1, 1, 1, 0, -1, -1, -1, 0};
  for (int k = 0; k < 8; ++k) EXPECT_NEAR(w[6 * k], 202.5 - (rn[k] + sn[k] / 2) / g, 1e-3) << k;
  // Plane vectors: the third velocity and the last four displacements are 0.
  EXPECT_EQ(r.numbers({"N", "1", "4"})[2], 0.0);
  auto d = r.numbers({"N", "7", "4"});
  EXPECT_EQ(d[2] + d[3] + d[4] + d[5], 0.0);
}

// meshio reads the VTK file of every element kind with its cell type, node
// lists and point data.
TEST_F(ResultFiles, VtkFilesOfEveryElementKind) {
  struct Case {
    const char* name;
    Mesh mesh;
    std::vector<std::pair<std::string, int>> cells;
  };
  Mesh bricks;
  bricks.ndim = 8;
  results_test::add_brick(bricks, 0, 0, 0);
  results_test::add_brick(bricks, 0, 0, 1);
  bricks.fill();
  bricks.gnode[1] = 1.234e7;  // beyond any fixed-point field
  Case cases[] = {
      {"bricks", bricks, {{"hexahedron", 2}}},
      {"mixed", results_test::mixed_mesh(), {{"hexahedron", 1}, {"wedge", 1}, {"tetra", 1}}},
      {"tet4", results_test::tet_mesh(4), {{"tetra", 5}}},
      {"tet5", results_test::tet_mesh(5), {{"tetra", 5}}},
      {"tet10", results_test::tet_mesh(10), {{"tetra10", 5}}},
      {"quad4", results_test::plane_mesh(4, 2, 2), {{"quad", 4}}},
      {"quad9", results_test::plane_mesh(9, 2, 1), {{"quad9", 2}}},
  };
  ANCTRL.NPRINT = 1;
  int K = 0;
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    ++K;
    EXPECT_EQ(step(c.mesh, K, 0.0, 1), 100 + K);
    fio::close_all();
    const Mesh& m = c.mesh;
    auto r = run_reader("vtk", dir / ("GOLT" + DIGIT4(K) + ".vtk"));
    ASSERT_EQ(r.status, 0) << r.text;
    EXPECT_EQ(r.numbers({"POINTS"}), (std::vector<double>{static_cast<double>(m.np())}));
    std::vector<std::pair<std::string, int>> cells;
    for (auto& row : r.with({"CELLS"})) cells.emplace_back(row[1], std::stoi(row[2]));
    EXPECT_EQ(cells, c.cells);
    for (const char* a : {"Velocities", "ShearStress", "Displacements"})
      EXPECT_EQ(r.numbers({"PD", a}), (std::vector<double>{3}));
    const int N = m.np();
    auto vel = r.numbers({"V", "Velocities", std::to_string(N - 1)});
    EXPECT_NEAR(vel[0], m.cur(1, N), 1e-7);
    EXPECT_EQ(vel[2], m.netip == 3 ? m.cur(3, N) : 0.0);
    EXPECT_NEAR(r.numbers({"V", "Pressures", "0"})[0], m.cur(4, 1), 1e-7);
    EXPECT_NEAR(r.numbers({"V", "ElPotential", "1"})[0], m.cur(5, 2), 1e-7);
    auto dsp = r.numbers({"V", "Displacements", "1"});
    EXPECT_NEAR(dsp[0], m.ccord[3] - m.cord[3], 1e-12);
    EXPECT_NEAR(r.numbers({"X", "1"})[0], m.ccord[3], 1e-12);
  }
  // The prism's nodes, zero-based: the VTK wedge's first triangle faces away
  // from the second, as words 1 2 3 do from 5 6 7; meshio turns both
  // triangles round into its own order.
  auto r = run_reader("vtk", dir / "GOLT0002.vtk");
  const auto& el = cases[1].mesh.nel;
  std::vector<double> wedge;
  for (int j : {1, 3, 2, 5, 7, 6}) wedge.push_back(el[9 + j - 1] - 1);
  EXPECT_EQ(r.numbers({"CONN", "wedge", "0"}), wedge);
  auto b = run_reader("vtk", dir / "GOLT0001.vtk");
  EXPECT_NEAR(b.numbers({"V", "Velocities", "0"})[0], 1.234e7, 1e-3);
}

// A 21-node brick on the unit cube: the corners of add_brick, the mid-side
// nodes 9-20 in the kernel's order, the centre 21.
Mesh hex21_mesh() {
  Mesh m;
  m.ndim = 21;
  std::vector<int> c;
  Mesh corners;
  corners.ndim = 8;
  results_test::add_brick(corners, 0, 0, 0, &c);
  for (int n = 1; n <= 8; ++n) m.add_node(corners.x(n)[0], corners.x(n)[1], corners.x(n)[2]);
  const int edges[12][2] = {{1, 2}, {2, 3}, {3, 4}, {4, 1}, {5, 6}, {6, 7},
                            {7, 8}, {8, 5}, {1, 5}, {2, 6}, {3, 7}, {4, 8}};
  std::vector<std::int32_t> nodes{1, 2, 3, 4, 5, 6, 7, 8};
  for (auto& e : edges) {
    const double* a = m.x(e[0]);
    const double* b = m.x(e[1]);
    nodes.push_back(m.add_node((a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2));
  }
  nodes.push_back(m.add_node(0.5, 0.5, 0.5));
  m.add_element(nodes);
  m.fill();
  return m;
}

// In a run the pressure is an unknown of the element corners only: the other
// nodes hold 0. The VTK file carries there the pressure the element's corners
// give (the mean of the side's or edge's two, the centre's mean of all), which
// for the linear field of the fixture is the field itself. With the penalty
// form the nodal pressures stand as they are.
TEST_F(ResultFiles, VtkPressureBetweenTheCornersIsInterpolated) {
  struct Case {
    const char* name;
    Mesh mesh;
    int corners;   // nodes per element that carry a pressure
  };
  Case cases[] = {{"quad9", results_test::plane_mesh(9, 2, 2), 4},
                  {"tet5", results_test::tet_mesh(5), 4},
                  {"tet10", results_test::tet_mesh(10), 4},
                  {"tet11", results_test::tet_mesh(11), 4},
                  {"hex21", hex21_mesh(), 8}};
  ANCTRL.NPRINT = 1;
  int K = 0;
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Mesh& m = c.mesh;
    std::vector<bool> corner(m.np() + 1, false);
    for (int I = 0; I < m.net(); ++I)
      for (int j = 0; j < c.corners; ++j) corner[m.nel[(m.ndim + 1) * I + j]] = true;
    for (int N = 1; N <= m.np(); ++N)
      if (!corner[N]) m.gnode[12 * (N - 1) + 7] = 0.0;
    for (double penalt : {0.0, 1.0e6}) {
      ++K;
      step(m, K, penalt, 1);
      fio::close_all();
      auto r = run_reader("vtk", dir / ("GOLT" + DIGIT4(K) + ".vtk"));
      ASSERT_EQ(r.status, 0) << r.text;
      for (int N = 1; N <= m.np(); ++N) {
        const double want = penalt > 1.0 ? m.cur(4, N) : Mesh::pr(m.x(N));
        EXPECT_NEAR(r.numbers({"V", "Pressures", std::to_string(N - 1)})[0], want, 1e-7)
            << "node " << N << (penalt > 1.0 ? " penalty" : "");
      }
    }
  }
}

// Bricks of 8 and 21 nodes in the kernel's order (nodes 1-4 on the top
// face) go to VTK with the bottom face first, so that its normal points
// towards the top (a positive VTK volume), and the edge nodes of the
// quadratic brick follow their edges in VTK's order.
TEST_F(ResultFiles, VtkBricksArePositiveWithTheirEdgeNodesInPlace) {
  Mesh hex8;
  hex8.ndim = 8;
  results_test::add_brick(hex8, 0, 0, 0);
  hex8.fill();
  struct Case {
    const char* name;
    Mesh mesh;
    const char* type;
  } cases[] = {{"hex8", hex8, "hexahedron"}, {"hex21", hex21_mesh(), "hexahedron20"}};
  // VTK's edges of the quadratic hexahedron.
  constexpr int EDGES[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  ANCTRL.NPRINT = 1;
  int K = 0;
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    step(c.mesh, ++K, 1.0e6, 1);
    fio::close_all();
    auto r = run_reader("vtk", dir / ("GOLT" + DIGIT4(K) + ".vtk"));
    ASSERT_EQ(r.status, 0) << r.text;
    auto conn = r.numbers({"CONN", c.type, "0"});
    ASSERT_GE(conn.size(), 8u);
    auto at = [&](int k) {
      auto x = r.numbers({"X", std::to_string(static_cast<int>(conn.at(k)))});
      return std::array<double, 3>{x[0], x[1], x[2]};
    };
    const auto o = at(0), a = at(1), b = at(3), d = at(4);
    const double e[3][3] = {{a[0] - o[0], a[1] - o[1], a[2] - o[2]},
                            {b[0] - o[0], b[1] - o[1], b[2] - o[2]},
                            {d[0] - o[0], d[1] - o[1], d[2] - o[2]}};
    EXPECT_GT(e[0][0] * (e[1][1] * e[2][2] - e[1][2] * e[2][1]) - e[0][1] * (e[1][0] * e[2][2] - e[1][2] * e[2][0]) +
                  e[0][2] * (e[1][0] * e[2][1] - e[1][1] * e[2][0]),
              0.0);
    if (conn.size() == 20) {
      for (int m = 0; m < 12; ++m)
        for (int q = 0; q < 3; ++q)
          EXPECT_NEAR(at(8 + m)[q], (at(EDGES[m][0])[q] + at(EDGES[m][1])[q]) / 2, 1e-12) << "edge " << m;
    }
  }
}

// The plane wall quantity sits at the corners of a wall side (both velocity
// components without an equation); the side's mid-side node gets their mean,
// unless it holds a value of its own. Other nodes keep theirs. The universal
// file and the VTK file carry the same values.
TEST_F(ResultFiles, PlaneWallQuantityAlongAWallSideInEveryFormat) {
  Mesh m = results_test::plane_mesh(9, 2, 1);   // nodes 1-5 on the wall y = 0
  for (int N = 1; N <= 5; ++N) m.id[6 * (N - 1)] = m.id[6 * (N - 1) + 1] = 0;
  for (int k = 0; k < 3; ++k) m.shear[3 * 1 + k] = 0.0;   // node 2: between corners 1 and 3
  for (int N : {7, 9}) for (int k = 0; k < 3; ++k) m.shear[3 * (N - 1) + k] = 0.0;   // off the wall
  const std::vector<double> given = m.shear;
  plane_midside_wall_shear(m.shear.data(), m.np(), m.nel.data(), m.net(), m.ndim, m.id.data(), m.gnode.data());
  ANCTRL.NPRINT = 1;
  step(m, 1, 0.0, 1);
  step(m, 2, 0.0, 0);
  fio::close_all();
  auto r = run_reader("vtk", dir / "GOLT0001.vtk");
  ASSERT_EQ(r.status, 0) << r.text;
  auto u = run_reader("unv", dir / "GOLT0002.UNV");
  ASSERT_EQ(u.status, 0) << u.text;
  for (const bool vtk : {true, false}) {
    SCOPED_TRACE(vtk ? "VTK" : "universal");
    auto tau = [&](int N) {
      return vtk ? r.numbers({"V", "ShearStress", std::to_string(N - 1)}) : u.numbers({"N", "7", std::to_string(N)});
    };
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(tau(2)[k], (given[k] + given[6 + k]) / 2, 1e-5);
      EXPECT_NEAR(tau(4)[k], given[9 + k], 1e-5);   // its own value
      EXPECT_NEAR(tau(3)[k], given[6 + k], 1e-5);   // a corner
      EXPECT_EQ(tau(7)[k], 0.0);
      EXPECT_EQ(tau(9)[k], 0.0);
    }
  }
}

// A plane channel of 9-node elements, [0,2] x [0,1] in 4 x 2, fed with the
// parabola u = 4 y (1 - y) at x = 0, walls y = 0 and 1, a free outlet, mu =
// 0.1, through the whole program: the wall nodes hold the exact wall shear
// 0.4 at the corners and the mid-side nodes alike, the inlet's own, with all
// its velocities prescribed, is no wall side, so its nodes off the walls hold
// none (its mid-side nodes next to the walls took half the wall's value
// when it counted).
TEST_F(ResultFiles, VtkWallQuantityOfAChannelWithAPrescribedInlet) {
  test::PlaneDeck d;
  d.nodes = 9;
  d.nx = 4, d.ny = 2;
  d.W = 2.0, d.H = 1.0;
  d.visc = 0.1;
  d.ibound = 1;
  d.fixed = [](double x, double y, int k) { return k <= 2 && (x == 0.0 || y == 0.0 || y == 1.0); };
  d.value = [](double x, double y, int k) { return k == 1 && x == 0.0 ? 4.0 * y * (1.0 - y) : 0.0; };
  test::write_file(dir / "channel.dat", d.text());
  testing::internal::CaptureStdout();
  const int status = test::run_deck_in_process("channel.dat");
  const std::string console = testing::internal::GetCapturedStdout();
  ASSERT_EQ(status, 0) << console;
  fio::close_all();
  auto r = run_reader("vtk", dir / "GOLT0001.vtk");
  ASSERT_EQ(r.status, 0) << r.text;
  auto tau = [&](int i, int j) { return r.numbers({"V", "ShearStress", std::to_string(d.node(i, j) - 1)}); };
  for (int i = 0; i < d.mx(); ++i) {
    EXPECT_NEAR(std::fabs(tau(i, 0)[0]), 0.4, 1e-6) << "bottom node " << i;
    EXPECT_NEAR(std::fabs(tau(i, d.my() - 1)[0]), 0.4, 1e-6) << "top node " << i;
  }
  for (int j = 1; j + 1 < d.my(); ++j)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(tau(0, j)[k], 0.0) << "inlet node " << j;
}

// A result part that a stop cuts short is not left behind: a step file is
// removed, results appended to the graphics file are cut back to the end of
// the last complete step. The writes fail here on a full device and on the
// file-size limit.
void append_two_steps_under_a_size_limit() {
  static Mesh m = results_test::plane_mesh(9, 2, 1);
  reset_common_records();
  LANGUG.ISRPS = 1;
  fio::OpenSpec how;
  how.path = "g.unv";
  how.status = fio::Status::Replace;
  if (!fio::open_unit(59, how)) _exit(99);
  const std::string title(130, ' ');
  std::int32_t unit = 59;
  auto step = [&](int K) {
    STAGP1(m.gnode.data(), title, 0.5 * K, K, 1, m.np(), unit, 1, m.net(), m.nel.data(), m.prit.data(),
           m.ccord.data(), m.cord.data(), m.ndim, m.netip, 0.0, m.idprit, 1, m.sile.data(),
           m.shear.data(), m.id.data(), 0);
  };
  step(1);
  fio::flush_all();
  const auto size = std::filesystem::file_size("g.unv");
  test::write_file("step1.size", std::to_string(size));
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit limit = {static_cast<rlim_t>(size + 3000), static_cast<rlim_t>(size + 3000)};
  setrlimit(RLIMIT_FSIZE, &limit);
  step(2);   // stops: the file may not grow by a whole step
}

TEST_F(ResultFiles, AResultCutShortByAStopIsNotLeftBehind) {
  Mesh m = results_test::plane_mesh(9, 2, 1);
  std::filesystem::create_symlink("/dev/full", dir / "GOLT0001.vtk");
  ANCTRL.NPRINT = 1;
  EXPECT_THROW(step(m, 1, 0.0, 1), RunStop);
  fio::close_all();
  EXPECT_FALSE(std::filesystem::is_symlink(dir / "GOLT0001.vtk"));
  // The failed write marks the run, and only that run: the next run in
  // the process starts clean (it had ended with status 1 after a sound run).
  EXPECT_TRUE(fio::output_failed());
  reset_common_records();
  EXPECT_FALSE(fio::output_failed());

  const auto r = test::run_child(append_two_steps_under_a_size_limit);
  EXPECT_EQ(r.status, EXIT_FATAL) << r.console;
  EXPECT_NE(r.console.find("WRITE ERROR"), std::string::npos) << r.console;
  EXPECT_EQ(std::to_string(std::filesystem::file_size(dir / "g.unv")), test::read_file(dir / "step1.size"));
  auto g = run_reader("unv", dir / "g.unv");
  ASSERT_EQ(g.status, 0) << g.text;
  EXPECT_EQ(g.with({"DS"}).size(), 7u);
}

TEST_F(ResultFiles, KindsWithoutAVtkCellAreRefused) {
  EXPECT_EQ(result_files_input_error(0, 3, 7), "");
  EXPECT_EQ(result_files_input_error(1, 3, 8), "");
  EXPECT_EQ(result_files_input_error(1, 2, 9), "");
  EXPECT_NE(result_files_input_error(1, 3, 7).find("7 NODES"), std::string::npos);
  EXPECT_NE(result_files_input_error(1, 2, 3), "");
  Mesh m = results_test::tet_mesh(4);
  m.ndim = 3;
  m.nel.assign(4, 1);
  ANCTRL.NPRINT = 1;
  try {
    step(m, 1, 0.0, 1);
    ADD_FAILURE() << "no stop";
  } catch (const RunStop& s) {
    EXPECT_NE(s.status, 0);
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "GOLT0001.vtk"));
}

}  // namespace
}  // namespace golt

namespace golt {
namespace {

// The strict reader itself refuses the faults it is there to catch.
TEST(UniversalReader, RefusesInconsistentHeaders) {
  test::TempDir dir;
  const std::string ids = "T\n L\n D\n E\n C\n";
  const std::string node = "         1\n  1.00000E+00\n";
  struct Case {
    const char* what;
    std::string r6, r7, data;
    int status;
  };
  const Case cases[] = {
      {"valid", "         2         1         1         5         2         1", "         1         1         4", node, 0},
      {"data type 3", "         2         1         1         5         3         1", "         1         1         4", node, 1},
      {"scalar of 3 values", "         2         1         1        12         2         3", "         1         1         4", node, 1},
      {"record 7 count", "         2         1         1         5         2         1", "         1         1         4         4", node, 1},
      {"exponent without its letter", "         2         1         1         5         2         1", "         1         1         4", "         1\n  1.00000-120\n", 1},
  };
  for (const auto& c : cases) {
    test::write_file(dir / "f.unv", "    -1\n    55\n" + ids + c.r6 + "\n" + c.r7 + "\n  0.00000E+00\n" + c.data + "    -1\n");
    auto r = results_test::run_reader("unv", dir / "f.unv");
    EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.text;
  }
}


// Node labels: datasets 71 and 55 name nodes of dataset 15 (double or single
// layout), dataset 57 names elements of dataset 71 with their node count.
TEST(UniversalReader, ChecksLabelsAgainstNodesAndElements) {
  test::TempDir dir;
  auto node15 = [](int n, const char* x) {
    return fio::format_lines("(4I10)", {n, 0, 0, 8}).front() + x + "  0.00000E+00  0.00000E+00\n";
  };
  auto ds15 = [&](std::initializer_list<int> nodes) {
    std::string s = "    -1\n    15\n";
    for (int n : nodes) s += node15(n, "  0.10000E+01");
    return s + "    -1\n";
  };
  auto ds71 = [](std::initializer_list<int> nodes) {
    std::string s = "    -1\n    71\n" +
                    fio::format_lines("(8I10)", {1, 27, 44, 1, 1, 8, static_cast<int>(nodes.size())}).front() + "\n";
    std::vector<fio::Item> v(nodes.begin(), nodes.end());
    return s + fio::format_lines("(8I10)", v).front() + "\n    -1\n";
  };
  const std::string ids = "T\n L\n D\n E\n C\n";
  auto ds55 = [&](int node) {
    return "    -1\n    55\n" + ids + fio::format_lines("(6I10)", {1, 1, 1, 5, 2, 1}).front() + "\n" +
           fio::format_lines("(6I10)", {1, 1, 4}).front() + "\n  0.00000E+00\n" +
           fio::format_lines("(I10)", {node}).front() + "\n  1.00000E+00\n    -1\n";
  };
  auto ds57 = [&](int el, int nn) {
    std::string s = "    -1\n    57\n" + ids + fio::format_lines("(6I10)", {1, 1, 4, 20, 2, 6}).front() +
                    "\n" + fio::format_lines("(6I10)", {1, 1, 4}).front() + "\n     0.00E+00\n" +
                    fio::format_lines("(4I10)", {el, 1, nn, 6}).front() + "\n";
    for (int k = 0; k < nn; ++k) s += "  1.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00\n";
    return s + "    -1\n";
  };
  struct Case {
    const char* what;
    std::string file;
    int status;
  };
  const Case cases[] = {
      {"valid", ds15({5, 6, 7, 8}) + ds71({5, 6, 7, 8}) + ds55(6) + ds57(1, 4), 0},
      {"71 names a node outside 15", ds15({5, 6, 7, 8}) + ds71({4, 6, 7, 8}), 1},
      {"55 names a node outside 15", ds15({5, 6, 7, 8}) + ds55(9), 1},
      {"15 names a node twice", ds15({5, 6, 6, 8}), 1},
      {"57 element not in 71", ds15({5, 6, 7, 8}) + ds71({5, 6, 7, 8}) + ds57(2, 4), 1},
      {"57 node count against 71", ds15({5, 6, 7, 8}) + ds71({5, 6, 7, 8}) + ds57(1, 3), 1},
      {"15 exponent without its letter", "    -1\n    15\n" + node15(1, "  0.10000-120") + "    -1\n", 1},
      {"no 15: labels unchecked", ds71({4, 6, 7, 8}) + ds55(9), 0},
  };
  for (const auto& c : cases) {
    test::write_file(dir / "f.unv", c.file);
    auto r = results_test::run_reader("unv", dir / "f.unv");
    EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.text;
  }
}

}  // namespace
}  // namespace golt
