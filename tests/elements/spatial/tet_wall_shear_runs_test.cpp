// Wall shear stress of whole tetrahedral runs, read from the VTK result
// file: the square duct against its series solution at every wall node of a
// section (corners of the cells and edge nodes alike), on the coupled loop
// of 10- and 4-node cells and on the segregated loop, and Couette flow, whose
// shear the cells give exactly.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/platform/units.hpp"
#include "output/results/results_fixture.hpp"
#include "support/plane_deck.hpp"
#include "support/spatial_deck.hpp"
#include "support/test_support.hpp"

namespace golt {
namespace {

using test::near;
using Vec = std::array<double, 3>;

struct Solved {
  int status = -1;
  std::string console;
  std::vector<Vec> x, shear;  // by node - 1, from GOLT0001.vtk
};

Solved solve(test::SpatialDeck d) {
  d.ibound = 1;
  if (d.metod != 4) d.nprint = 1;
  test::TempDir dir;
  test::write_file(dir / "case.dat", d.text());
  testing::internal::CaptureStdout();
  Solved r;
  r.status = test::run_deck_in_process("case.dat");
  r.console = testing::internal::GetCapturedStdout();
  fio::close_all();
  // The last printed step's file.
  std::string name = "GOLT0001.vtk";
  for (int K = 2; K <= 99; ++K) {
    char b[16];
    std::snprintf(b, sizeof b, "GOLT%04d.vtk", K);
    if (std::filesystem::exists(dir / b)) name = b;
  }
  const auto v = results_test::run_reader("vtk", dir / name);
  EXPECT_EQ(v.status, 0) << v.text;
  for (const auto& row : v.with({"X"})) r.x.push_back({std::stod(row[2]), std::stod(row[3]), std::stod(row[4])});
  r.shear.resize(r.x.size(), Vec{0, 0, 0});
  for (const auto& row : v.with({"V", "ShearStress"}))
    r.shear.at(std::stoul(row[2])) = {std::stod(row[3]), std::stod(row[4]), std::stod(row[5])};
  return r;
}

// The series wall shear of the square duct of side 1 under G/mu = 1 at the
// point s along a wall (0 and 1 the duct's edges): (4/pi^2) sum over odd m of
// tanh(m pi/2) sin(m pi s) / m^2, 0.337657 at the middle.
double series_shear(double s) {
  const double pi = 3.14159265358979323846;
  double t = 0.0;
  for (int m = 1; m <= 20001; m += 2) t += std::tanh(m * pi / 2) * std::sin(m * pi * s) / (double(m) * m);
  return 4.0 / (pi * pi) * t;
}

// The developed duct along x, driven by GX = 1 (rho = mu = 1), 2 cells
// along its length 0.25. At every wall node of the section x = 0.125 (cell
// corners at even grid indices of the quadratic cells, edge nodes between)
// the shear lies along the flow, within a band of the series value, the band
// a share of the largest value 0.337657. The bands are those of three kinds
// of wall node: the duct's edges (on two walls, series 0), the nodes next to
// them, and the rest of each side. Next to the edges the field has its
// r^2 log r corner term, which no local recovery of the cells' field follows
// at these meshes (the cells' own interpolant of the series field gives the
// same values there); the linear cells' face gradient is that of their
// chord, which falls short by G h / 2 (19 % at 8 a side).
TEST(TetWallShearRun, SquareDuctSectionMatchesTheSeriesAtEveryWallNode) {
  struct Case {
    const char* what;
    int kind, n, metod;
    double band[3];  // side, next to an edge, on an edge
  };
  const Case cases[] = {
      // Measured: 4.5 %, 15.5 %, 30.9 % (coupled and segregated alike).
      {"10-node, coupled", 10, 4, 1, {0.05, 0.20, 0.35}},
      {"10-node, segregated", 10, 4, 4, {0.05, 0.20, 0.35}},
      // Measured: 29 %, 15 %, 42 %.
      {"4-node, coupled", 4, 8, 1, {0.32, 0.32, 0.45}},
  };
  const double tau_max = 0.337657;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::SpatialDeck d = test::square_duct(c.kind, c.n, 2, 0.25, c.kind == 10);
    d.gx = 1.0;
    d.epstr = 1e-6;
    if (c.metod == 4) {
      d.metod = 4;
      d.relaxw = 0.01;
      d.periods = {{100, 1.0}};
      d.nprint = 5;
    }
    const Solved r = solve(d);
    ASSERT_EQ(r.status, 0) << test::tail(r.console);
    const double h = 1.0 / (d.m() * c.n);  // grid step
    int nodes = 0, edge_nodes = 0;
    double worst[3] = {0, 0, 0};
    for (std::size_t n = 0; n < r.x.size(); ++n) {
      const Vec& x = r.x[n];
      if (!near(x[0], 0.125)) continue;
      const bool ywall = near(x[1], 0.0) || near(x[1], 1.0), zwall = near(x[2], 0.0) || near(x[2], 1.0);
      if (!ywall && !zwall) continue;
      ++nodes;
      // Edge nodes of the quadratic cells lie at odd grid indices.
      edge_nodes += d.quadratic() && (std::lround(x[1] / h) % 2 == 1 || std::lround(x[2] / h) % 2 == 1);
      // Along the wall: the other coordinate (0 and 1 the duct's edges).
      const double along = ywall ? x[2] : x[1];
      const int kind = ywall && zwall ? 2 : (along < 1.5 * h || along > 1 - 1.5 * h) ? 1 : 0;
      const double want = kind == 2 ? 0.0 : series_shear(along);
      const double err = std::fabs(r.shear[n][0] - want) / tau_max;
      worst[kind] = std::max(worst[kind], err);
      EXPECT_LE(err, c.band[kind]) << "node " << n + 1 << " at y " << x[1] << " z " << x[2] << ": "
                                   << r.shear[n][0] << ", series " << want;
      EXPECT_LE(std::hypot(r.shear[n][1], r.shear[n][2]) / tau_max, 1e-2) << "node " << n + 1;
    }
    std::printf("%s: worst wall-shear error (share of the largest value) side %.1f %%, next to an edge "
                "%.1f %%, on an edge %.1f %%\n",
                c.what, 100 * worst[0], 100 * worst[1], 100 * worst[2]);
    EXPECT_EQ(nodes, 4 * d.m() * c.n);
    EXPECT_EQ(edge_nodes, c.kind == 10 ? 2 * c.n * 2 : 0);
  }
}

// The duct fed at x = 0 with its developed profile (every velocity component
// prescribed there, the pressure given at the outlet x = L only): the inlet
// is no wall. Its ring node in the middle of the wall z = 0 takes the shear
// of the wall faces alone, within 5 % of the developed value at the same
// place downstream, and the inlet's inner nodes hold no shear at all. Before,
// the inlet faces counted as walls of near-zero shear: the ring node held
// half the developed value and the inner nodes up to 0.015.
TEST(TetWallShearRun, PrescribedInletIsNoWall) {
  const double L = 0.5;
  test::SpatialDeck d = test::square_duct(10, 4, 4, L, true);
  d.epstr = 1e-6;
  d.fixed = [L](double x, double y, double z, int dof) {
    const bool wall = near(y, 0.0) || near(y, 1.0) || near(z, 0.0) || near(z, 1.0);
    if (dof == 1) return wall || near(x, 0.0);
    if (dof <= 3) return wall || near(x, 0.0) || near(x, L);
    return dof == 4 && near(x, L);
  };
  d.value = [](double x, double y, double z, int dof) {
    return dof == 1 && near(x, 0.0) ? test::square_duct_velocity(y, z) : 0.0;
  };
  const Solved r = solve(d);
  ASSERT_EQ(r.status, 0) << test::tail(r.console);
  double ring = 0.0, developed = 0.0, inner = 0.0;
  int found = 0;
  for (std::size_t n = 0; n < r.x.size(); ++n) {
    const Vec& x = r.x[n];
    if (near(x[1], 0.5) && near(x[2], 0.0) && near(x[0], 0.0)) ring = r.shear[n][0], ++found;
    if (near(x[1], 0.5) && near(x[2], 0.0) && near(x[0], 0.25)) developed = r.shear[n][0], ++found;
    const bool on_wall = near(x[1], 0.0) || near(x[1], 1.0) || near(x[2], 0.0) || near(x[2], 1.0);
    if (near(x[0], 0.0) && !on_wall)
      inner = std::max(inner, std::hypot(r.shear[n][0], r.shear[n][1], r.shear[n][2]));
  }
  ASSERT_EQ(found, 2);
  std::printf("ring node %.5f, developed %.5f (series 0.337657), inner inlet nodes up to %.3g\n", ring,
              developed, inner);
  EXPECT_NEAR(developed, 0.337657, 0.05 * 0.337657);
  EXPECT_NEAR(ring, developed, 0.05 * developed);
  EXPECT_EQ(inner, 0.0);
}

// Couette flow u = U z / H between the plates z = 0 (at rest) and z = H
// (sliding), mu = 0.5: the shear mu U / H along x on the lower plate and its
// opposite on the upper one, exact at every plate node, zero elsewhere, on
// linear cells, cells with a bubble (their corners' field) and quadratic
// cells. The
// side faces hold v = 0, the end faces u and w at the exact values, so the
// plates are the only walls.
TEST(TetWallShearRun, CouetteShearIsExactAtEveryPlateNode) {
  for (const int kind : {4, 5, 10}) {
    SCOPED_TRACE(kind);
    test::SpatialDeck d;
    d.kind = kind;
    d.nx = 2, d.ny = 2, d.nz = 2;
    d.visc = 0.5;
    d.epstr = 1e-9;
    if (kind != 4) d.ipenal = 0, d.penalt = 0.0, d.material = 0;
    d.fixed = [](double x, double y, double z, int k) {
      if (near(z, 0.0) || near(z, 1.0)) return k <= 3;
      if (near(x, 0.0) || near(x, 1.0)) return k == 1 || k == 3;
      if (near(y, 0.0) || near(y, 1.0)) return k == 2;
      return k == 4 && x == 0.0 && y == 0.0 && z == 0.0;
    };
    d.value = [](double, double, double z, int k) { return k == 1 ? z : 0.0; };
    const Solved r = solve(d);
    ASSERT_EQ(r.status, 0) << test::tail(r.console);
    int plate = 0;
    for (std::size_t n = 0; n < r.x.size(); ++n) {
      const double z = r.x[n][2];
      const double want = near(z, 0.0) ? 0.5 : near(z, 1.0) ? -0.5 : 0.0;
      plate += want != 0.0;
      EXPECT_NEAR(r.shear[n][0], want, 1e-7) << "node " << n + 1;
      EXPECT_NEAR(r.shear[n][1], 0.0, 1e-7) << "node " << n + 1;
      EXPECT_NEAR(r.shear[n][2], 0.0, 1e-7) << "node " << n + 1;
    }
    const int side = d.m() * 2 + 1;
    EXPECT_EQ(plate, 2 * side * side);
  }
}

}  // namespace
}  // namespace golt
