// The 3-D example decks of examples/, as make_decks.py writes them, solved by
// the program and compared with their known answers: the developed flow in a
// square duct of 10-node tetrahedra (its series flow rate and centreline
// speed), Poiseuille flow in a pipe of 8-node hexahedra on an O-grid (its
// flow rate and parabola), and Couette flow on prism cells under the
// segregated method (exact at the nodes). Each run works in its own
// temporary directory; the VTK result files of the tetrahedra, hexahedra
// and prisms hold cells of positive VTK volume, the edge nodes in place.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/control_blocks.hpp"
#include "base/platform/units.hpp"
#include "base/work_array.hpp"
#include "output/results/results_fixture.hpp"
#include "support/hexa_deck.hpp"
#include "support/plane_deck.hpp"
#include "support/test_support.hpp"

namespace golt {
namespace {

class SpatialExample : public ::testing::Test {
 protected:
  // Writes the decks with the generator in the temporary directory and
  // solves `deck` there in this process (the results are then read from
  // the node records at full precision).
  int solve(const std::string& deck) {
    generate();
    return run(deck);
  }
  void generate() {
    const std::string cmd =
        "/usr/bin/python3 " + test::source_path("examples/make_decks.py").string() + " --out .";
    const test::RunResult g = test::run_command(dir.path(), cmd);
    EXPECT_EQ(g.status, 0) << g.err;
  }
  int run(const std::string& deck) {
    testing::internal::CaptureStdout();
    const int status = test::run_deck_in_process(deck + ".dat");
    console = testing::internal::GetCapturedStdout();
    return status;
  }
  static double value(int n, int k) { return test::node_value(n, k); }
  static double coord(int n, int i) {
    const ICONTR& ic = icontr_at(ints(1)[2]);
    return reals(ic.LCORD)[(i - 1) + 3 * (n - 1)];
  }
  static int nodes() { return icontr_at(ints(1)[2]).NPT; }
  bool has_vtk(const std::string& name) const { return std::filesystem::exists(dir / name); }
  // The cells of type `type` in the VTK file `name` as meshio reads them:
  // how many, how many have a VTK volume that is not positive (the triple
  // product at the first corner: its edges to corners 2, 3, 4 of a
  // tetrahedron or of a wedge, to 2, 4, 5 of a hexahedron), and how many
  // have an edge node off the middle of its VTK edge (quadratic tetrahedra).
  // meshio hands wedges over in its own order, each triangle's corners 2
  // and 3 exchanged from VTK's (whose first triangle turns away from the
  // second), so that a VTK-positive wedge has a positive product there.
  struct VtkCells {
    int cells = 0, inverted = 0, misplaced = 0;
  };
  void expect_sound_vtk_cells(const std::string& type, int cells,
                              const std::string& file = "GOLT0001.vtk") const {
    const VtkCells c = vtk_cells(file, type);
    EXPECT_EQ(c.cells, cells);
    EXPECT_EQ(c.inverted, 0) << "cells of negative VTK volume";
    EXPECT_EQ(c.misplaced, 0) << "cells with an edge node off its edge";
  }
  VtkCells vtk_cells(const std::string& name, const std::string& type) const {
    fio::close_all();
    const auto r = results_test::run_reader("vtk", dir / name);
    EXPECT_EQ(r.status, 0) << r.text;
    std::vector<std::array<double, 3>> x;
    for (const auto& row : r.with({"X"})) x.push_back({std::stod(row[2]), std::stod(row[3]), std::stod(row[4])});
    const bool hexa = type == "hexahedron";
    static constexpr int EDGES[6][2] = {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}};
    VtkCells out;
    for (const auto& row : r.with({"CONN", type})) {
      ++out.cells;
      auto at = [&](int k) { return x.at(std::stoul(row.at(3 + k))); };
      const auto o = at(0), a = at(1), b = at(hexa ? 3 : 2), c = at(hexa ? 4 : 3);
      double e[3][3];
      for (int q = 0; q < 3; ++q) e[0][q] = a[q] - o[q], e[1][q] = b[q] - o[q], e[2][q] = c[q] - o[q];
      const double v = e[0][0] * (e[1][1] * e[2][2] - e[1][2] * e[2][1]) -
                       e[0][1] * (e[1][0] * e[2][2] - e[1][2] * e[2][0]) +
                       e[0][2] * (e[1][0] * e[2][1] - e[1][1] * e[2][0]);
      out.inverted += v > 0.0 ? 0 : 1;
      if (type != "tetra10") continue;
      bool off = false;
      for (int m = 0; m < 6; ++m)
        for (int q = 0; q < 3; ++q)
          off = off || std::fabs(at(4 + m)[q] - (at(EDGES[m][0])[q] + at(EDGES[m][1])[q]) / 2) > 1e-12;
      out.misplaced += off ? 1 : 0;
    }
    return out;
  }

  test::TempDir dir;
  std::string console;
};

// Square duct, side 1, developed flow under GX = 1 with rho = mu = 1: the
// flow rate is 0.0351443 and the centreline speed 0.0736714 (series
// values), in each section on cell faces; v, w and p vanish up to the
// discretisation. The flow rate is the exact integral of the quadratic
// field over the section: its bricks' squares are cut along the diagonal
// from (y0, z0) to (y1, z1), and each quadratic triangle integrates as a
// third of its area times the sum of its three edge mid-node values.
TEST_F(SpatialExample, SquareDuctOfTenNodeTetrahedraGivesTheSeriesFlowRate) {
  ASSERT_EQ(solve("duct"), 0) << test::tail(console);
  constexpr int M = 16;  // grid intervals a side (8 cells)
  const double h = 1.0 / M;
  // The nodes of each grid line (y, z) along the duct, x = 0 first.
  std::map<std::pair<int, int>, std::map<double, int>> line;
  for (int n = 1; n <= nodes(); ++n) {
    const int j = static_cast<int>(std::lround(coord(n, 2) / h));
    const int k = static_cast<int>(std::lround(coord(n, 3) / h));
    line[{j, k}][coord(n, 1)] = n;
  }
  ASSERT_EQ(line.size(), static_cast<std::size_t>((M + 1) * (M + 1)));
  // The velocity u at grid point (j, k) of the section with x index i.
  auto u = [&](int i, int j, int k) { return value(std::next(line.at({j, k}).begin(), i)->second, 1); };
  for (int i : {0, 2, 4}) {  // the sections on cell faces
    double q = 0.0;
    for (int b = 0; b < M; b += 2)
      for (int a = 0; a < M; a += 2) {
        const double t1 = u(i, a + 1, b) + u(i, a + 2, b + 1) + u(i, a + 1, b + 1);
        const double t2 = u(i, a, b + 1) + u(i, a + 1, b + 2) + u(i, a + 1, b + 1);
        q += (2 * h) * (2 * h) / 2 / 3 * (t1 + t2);
      }
    std::printf("section %d: Q %.7g (%.3f %%), centre %.7g (%.3f %%)\n", i, q, 100 * (q / 0.0351443 - 1),
                u(i, M / 2, M / 2), 100 * (u(i, M / 2, M / 2) / 0.0736714 - 1));
    EXPECT_NEAR(q, 0.0351443, 5e-4 * 0.0351443) << "section " << i;  // -0.043 %
    EXPECT_NEAR(u(i, M / 2, M / 2), 0.0736714, 2e-4 * 0.0736714) << "section " << i;
  }
  double cross = 0.0, p = 0.0;
  for (int n = 1; n <= nodes(); ++n) {
    cross = std::max({cross, std::fabs(value(n, 2)), std::fabs(value(n, 3))});
    p = std::max(p, std::fabs(value(n, 4)));
  }
  // Zero in the answer; the cells leave 1.2e-5 and 2.4e-3.
  EXPECT_LT(cross, 2e-4 * 0.0736714);
  EXPECT_LT(p, 5e-3);
  expect_sound_vtk_cells("tetra10", 768);
}

// The duct under the segregated passes (METOD = 4, RELAXW 0.1, steady),
// its wall y = 0 sliding along x at 1e-5: the flow its body force drives
// runs 7e3 times faster than that wall. The divergence stop, which took
// the largest prescribed speed alone for the flow's scale, stopped it at
// step 1; the speed the body force drives, g d^2 / (2 nu), is in the scale
// now, and the passes reach the series centreline speed (the wall's 1e-5
// moves it by less than the mesh's error).
TEST_F(SpatialExample, SquareDuctUnderTheSegregatedPassesWithASlowWallIsNoDivergence) {
  generate();
  std::string deck;
  std::vector<int> wall;
  {
    const std::string text = test::read_file(dir / "duct.dat");
    std::vector<std::string> lines;
    for (std::size_t a = 0, b; a < text.size(); a = b + 1) {
      b = text.find('\n', a);
      if (b == std::string::npos) b = text.size();
      lines.push_back(text.substr(a, b - a));
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string& l = lines[i];
      std::string next = i + 1 < lines.size() ? lines[i + 1] : "";
      int n, c[5];
      double x, y, z;
      if (l[0] != 'C' && std::sscanf(l.c_str(), "%d %d %d %d %d %d %lf %lf %lf", &n, &c[0], &c[1], &c[2], &c[3],
                                     &c[4], &x, &y, &z) == 9 && y == 0.0)
        wall.push_back(n);
      deck += l + "\n";
      if (l.rfind("C  BASIC-DATA-1", 0) == 0) {
        deck += "      1445    1    1    1    1   10    1    0    0    1\n";
        ++i;
      } else if (l.rfind("C  BASIC-DATA-2", 0) == 0) {
        deck += "    1    0    0   30       0.0  0.000001    4    1    0    0    0   0.10000\n";
        ++i;
      } else if (l.rfind("C  RESTART-CARD", 0) == 0) {
        deck += lines[i + 1] + "\n" + "  400       1.0\n";
        i += 2;
      } else if (l.rfind("C  BOUNDARY-COUNT-CARD", 0) == 0) {
        char b[64];
        std::snprintf(b, sizeof b, "%5d%10d%5d\n", static_cast<int>(wall.size()), 0, 0);
        deck += b;
        for (int w : wall) deck += std::to_string(w) + " 1 1 1e-5\n";
        ++i;
      }
    }
  }
  ASSERT_EQ(wall.size(), 85u);
  test::write_file(dir / "duct4.dat", deck);
  ASSERT_EQ(run("duct4"), 0) << test::tail(console);
  EXPECT_EQ(console.find("DIVERGE"), std::string::npos);
  // The centreline (y, z) = (0.5, 0.5).
  double centre = 0.0;
  int on_line = 0;
  for (int n = 1; n <= nodes(); ++n)
    if (coord(n, 2) == 0.5 && coord(n, 3) == 0.5) centre = std::max(centre, value(n, 1)), ++on_line;
  EXPECT_EQ(on_line, 5);
  EXPECT_NEAR(centre, 0.0736714, 2e-4 * 0.0736714);
}

// Pipe of radius 0.5 under GX = 0.1, mu = 0.02 on the O-grid of 32 segments
// (the mesh of test::pipe_mesh, which the deck's generator builds alike):
// the flow rate pi R^4 G / (8 mu) within 2 % (the 32-gon alone holds 1.3 %
// less), the same in each section, the axis speed G R^2 / (4 mu) and the
// nodal velocities near the parabola.
TEST_F(SpatialExample, PipeOfHexahedraGivesThePoiseuilleFlowRate) {
  ASSERT_EQ(solve("pipe"), 0) << test::tail(console);
  // An open flow in the penalty form: its pressures carry no alternating
  // mode, and the run says nothing of one.
  EXPECT_EQ(console.find("*** WARNING"), std::string::npos) << test::tail(console);
  const double R = 0.5, G = 0.1, mu = 0.02, pi = std::acos(-1.0);
  const test::PipeMesh p = test::pipe_mesh(R, 1.0, 8, 6, 2);
  ASSERT_EQ(nodes(), static_cast<int>(p.nodes.size()));
  for (int n = 1; n <= nodes(); ++n)
    for (int i = 1; i <= 3; ++i) ASSERT_NEAR(coord(n, i), p.nodes[n - 1][i - 1], 1e-12) << n;
  for (int layer = 0; layer <= 2; ++layer) {
    const double q = test::section_flow_rate(p, layer, [](int n) { return value(n, 1); });
    // -1.95 %: the 32-gon alone holds 1.3 % less.
    EXPECT_NEAR(q / (pi * std::pow(R, 4) * G / (8 * mu)), 1.0, 0.02) << "section " << layer;
  }
  double worst = 0.0;
  for (int n = 1; n <= nodes(); ++n) {
    const double r2 = coord(n, 2) * coord(n, 2) + coord(n, 3) * coord(n, 3);
    worst = std::max(worst, std::fabs(value(n, 1) - G * (R * R - r2) / (4 * mu)));
  }
  const double axis = G * R * R / (4 * mu);
  EXPECT_LT(worst, 0.015 * axis);                                         // 1.04 %
  EXPECT_NEAR(value(p.node((9 * 9 + 1) / 2, 1), 1), axis, 0.01 * axis);  // the axis node: -0.36 %
  expect_sound_vtk_cells("hexahedron", 512);
}

// Couette flow u = U z / H on prism cells under the segregated method: the
// passes reach the exact field at the nodes, a printed step's coupled
// iteration confirms it, and the run ends normally there.
TEST_F(SpatialExample, CouetteOnPrismCellsIsExactAtTheNodes) {
  ASSERT_EQ(solve("couette"), 0) << test::tail(console);
  EXPECT_GE(test::occurrences(console, "CHECK OF THE SEGREGATED STATE BY ONE COUPLED ITERATION"), 1);
  ASSERT_EQ(nodes(), 64);
  for (int n = 1; n <= nodes(); ++n) {
    EXPECT_NEAR(value(n, 1), coord(n, 3), 1e-9) << n;
    EXPECT_NEAR(value(n, 2), 0.0, 1e-9) << n;
    EXPECT_NEAR(value(n, 3), 0.0, 1e-9) << n;
  }
  // The result file of every printed step (NPRINT = 10) up to the last.
  int printed = 0;
  char name[16], last[16] = "";
  for (int K = 10; K <= 100; K += 10) {
    std::snprintf(name, sizeof name, "GOLT%04d.vtk", K);
    if (!has_vtk(name)) continue;
    ++printed;
    std::snprintf(last, sizeof last, "%s", name);
  }
  ASSERT_GE(printed, 1);
  expect_sound_vtk_cells("wedge", 54, last);
}

}  // namespace
}  // namespace golt
