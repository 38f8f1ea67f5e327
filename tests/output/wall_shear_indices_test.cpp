// --wall-shear-indices=T0:T1 against exact values. Plane Couette flow between
// plates y = 0 and y = H, the top plate driven at U f(t), solved steady at
// each step (the flow follows the plate at once), so the wall shear at every
// plate node is mu U f(t) / H exactly and the trapezoid rule is exact where
// f is linear between the steps: a steady plate gives TAWSS = mu U / H,
// OSI = 0, RRT = H / (mu U); a zero-mean triangle wave OSI = 1/2 (and no
// RRT); a wave with a mean f_m and |f| mean a, OSI = (1 - f_m / a) / 2.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "output/wall_shear_indices.hpp"
#include "support/plane_deck.hpp"
#include "support/test_support.hpp"

namespace golt::test {
namespace {

constexpr double RHO = 1.7, MU = 0.3, U = 2.0, H = 0.5;

PlaneDeck couette(const std::vector<std::pair<double, double>>& f, int steps) {
  PlaneDeck d;
  d.nx = 2, d.ny = 2, d.nodes = 9, d.W = 1.0, d.H = H;
  d.dens = RHO, d.visc = MU;
  d.periods = {{steps, 0.125}};
  d.more_tf = {f};
  d.fixed = [](double, double y, int k) { return k <= 2 && (y == 0.0 || y == H); };
  d.value = [](double, double y, int k) { return k == 1 && y == H ? U : 0.0; };
  d.tf_of = [](double, double y, int k) { return k == 1 && y == H ? 2 : 1; };
  return d;
}

// The point fields of the indices file, by name.
std::map<std::string, std::vector<double>> read_indices(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::map<std::string, std::vector<double>> out;
  std::string word;
  long n = 0;
  while (in >> word) {
    if (word == "POINT_DATA") in >> n;
    if (word == "SCALARS") {
      std::string name, type, one, lookup, table;
      in >> name >> type >> one >> lookup >> table;
      std::vector<double>& v = out[name];
      v.resize(static_cast<std::size_t>(n));
      for (double& x : v) in >> x;
    }
  }
  return out;
}

struct Case {
  const char* name;
  std::vector<std::pair<double, double>> f;
  int steps;
  const char* span;
  double tawss, osi, rrt;   // at every plate node; rrt 0: unbounded
};

TEST(WallShearIndices, CouetteFlowGivesTheExactIndicesAtEveryPlateNode) {
  const double tau = MU * U / H;
  // The first step is at t = 0.125. The triangle wave spans the steps 1-9.
  // f: 1 to t = 0.5, down to -1 at 0.75 and back to 1 at 1 (zeros at 0.625
  // and 0.875, on steps): mean 1/2, mean of |f| 3/4.
  const std::vector<Case> cases = {
      {"steady plate", {{0.0, 1.0}, {10.0, 1.0}}, 4, "0.125:0.5", tau, 0.0, 1.0 / tau},
      {"zero-mean triangle wave", {{0.125, 0.0}, {0.375, 1.0}, {0.875, -1.0}, {1.125, 0.0}}, 9, "0:2", 0.5 * tau, 0.5, 0.0},
      {"wave with a mean", {{0.0, 1.0}, {0.5, 1.0}, {0.75, -1.0}, {1.0, 1.0}}, 8, "0.125:1", -1, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_file(dir / "plates.dat", couette(c.f, c.steps).text());
    const RunResult r = run_golt_with(dir.path(), {std::string("--wall-shear-indices=") + c.span, "plates.dat"});
    ASSERT_EQ(r.status, 0) << tail(r.out);
    EXPECT_NE(r.out.find("WALL SHEAR INDICES OVER T"), std::string::npos) << tail(r.out);
    EXPECT_NE(read_file(dir / "plates.lst").find("plates.wss.vtk"), std::string::npos);
    auto fields = read_indices(dir / "plates.wss.vtk");
    ASSERT_EQ(fields["TAWSS"].size(), static_cast<std::size_t>(couette(c.f, c.steps).np()));
    double tawss = c.tawss, osi = c.osi, rrt = c.rrt;
    if (tawss < 0) {   // over [0.125, 1] (T = 0.875): int f = 0.5 - 0.125, int |f| = 0.75 - 0.125
      const double T = 0.875, If = 0.375, Iabs = 0.625;
      tawss = tau * Iabs / T, osi = 0.5 * (1.0 - If / Iabs), rrt = T / (tau * If);
    }
    const PlaneDeck d = couette(c.f, c.steps);
    int plate_nodes = 0;
    for (int j : {0, d.my() - 1})
      for (int i = 0; i < d.mx(); ++i) {
        const std::size_t n = static_cast<std::size_t>(d.node(i, j) - 1);
        EXPECT_NEAR(fields["TAWSS"][n], tawss, 1e-6 * tau) << i << " " << j;
        EXPECT_NEAR(fields["OSI"][n], osi, 1e-6) << i << " " << j;
        EXPECT_NEAR(fields["RRT"][n], rrt, 1e-6 * (rrt + 1.0)) << i << " " << j;
        ++plate_nodes;
      }
    EXPECT_EQ(plate_nodes, 2 * d.mx());
    // Inside the fluid there is no wall and no index.
    EXPECT_EQ(fields["TAWSS"][static_cast<std::size_t>(d.node(2, 2) - 1)], 0.0);
  }
}

TEST(WallShearIndices, RefusedWhereNoShearIsFormedAndIntervalsThatHoldNoSteps) {
  TempDir dir;
  PlaneDeck d = couette({{0.0, 1.0}, {10.0, 1.0}}, 2);
  write_file(dir / "plates.dat", d.text());
  for (const char* bad : {"--wall-shear-indices=1", "--wall-shear-indices=2:1", "--wall-shear-indices=a:b",
                          "--wall-shear-indices=0:inf", "--wall-shear-indices"}) {
    const RunResult r = run_golt_with(dir.path(), {bad, "plates.dat"});
    EXPECT_EQ(r.status, 2) << bad;
    EXPECT_NE(r.err.find("--wall-shear-indices"), std::string::npos) << bad << r.err;
  }
  // One step in the interval: a warning, no file, status 0.
  const RunResult one = run_golt_with(dir.path(), {"--wall-shear-indices=0.2:0.3", "plates.dat"});
  EXPECT_EQ(one.status, 0);
  EXPECT_NE(one.out.find("WHICH NEEDS TWO"), std::string::npos) << tail(one.out);
  EXPECT_FALSE(std::filesystem::exists(dir / "plates.wss.vtk"));
  // The plane segregated passes form no wall shear.
  d.metod = 4;
  write_file(dir / "passes.dat", d.text());
  const RunResult seg = run_golt_with(dir.path(), {"--wall-shear-indices=0:1", "passes.dat"});
  EXPECT_EQ(seg.status, 2) << tail(seg.out);
  EXPECT_NE(seg.out.find("SEGR2D"), std::string::npos) << tail(seg.out);
}

TEST(WallShearIndices, IndexValuesAtTheirLimits) {
  // A steady shear: OSI 0, RRT = 1 / TAWSS; a pure oscillation: OSI 1/2, RRT
  // unbounded (written 0); a node without shear: all 0.
  const WallShearIndexValues steady = wall_shear_index_values(3.0, 3.0, 2.0);
  EXPECT_DOUBLE_EQ(steady.tawss, 1.5);
  EXPECT_DOUBLE_EQ(steady.osi, 0.0);
  EXPECT_DOUBLE_EQ(steady.rrt, 1.0 / 1.5);
  const WallShearIndexValues swing = wall_shear_index_values(3.0, 0.0, 2.0);
  EXPECT_DOUBLE_EQ(swing.osi, 0.5);
  EXPECT_EQ(swing.rrt, 0.0);
  const WallShearIndexValues none = wall_shear_index_values(0.0, 0.0, 2.0);
  EXPECT_EQ(none.tawss, 0.0);
  EXPECT_EQ(none.osi, 0.0);
}

}  // namespace
}  // namespace golt::test
