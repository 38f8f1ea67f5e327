// Whole decks of plane flow and conduction, solved by the program and
// compared with known answers: Poiseuille flow, conduction between two
// temperatures, the lid-driven cavity at Re 100, and the same problem on
// every solver path.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "base/control_blocks.hpp"
#include "base/work_array.hpp"
#include "support/plane_deck.hpp"
#include "support/test_support.hpp"

namespace golt {
namespace {

using test::PlaneDeck;

double value_at(int n, int k) { return test::node_value(n, k); }

struct Solved {
  int status;
  std::string listing;
};

Solved solve(const test::TempDir& dir, const PlaneDeck& deck) {
  test::write_file(dir / "case.dat", deck.text());
  Solved r;
  r.status = test::run_deck_in_process("case.dat");
  r.listing = test::read_file(dir / "case.lst");
  return r;
}

// Channel 0 <= x <= L, 0 <= y <= H: parabolic inflow, no-slip walls, outflow
// with v = 0 and free u. Exact: u = 4 U y (H - y) / H^2, p = 8 mu U (L - x) / H^2.
PlaneDeck poiseuille(int nodes, double penalty) {
  PlaneDeck d;
  d.title = "POISEUILLE";
  d.nodes = nodes;
  d.nx = nodes == 9 ? 4 : 16;
  d.ny = nodes == 9 ? 2 : 8;
  d.W = 4.0;
  d.H = 1.0;
  d.visc = 0.5;
  if (penalty > 0) {
    d.ipenal = 1;
    d.penalt = penalty;
  }
  const double L = d.W, H = d.H;
  d.fixed = [L, H](double x, double y, int k) {
    if (k == 1) return x == 0.0 || y == 0.0 || y == H;
    if (k == 2) return x == 0.0 || x == L || y == 0.0 || y == H;
    return false;
  };
  d.value = [H](double x, double y, int k) { return (k == 1 && x == 0.0) ? 4.0 * y * (H - y) / (H * H) : 0.0; };
  return d;
}

TEST(PlaneFlowDecks, PoiseuilleNineNodeMixedIsExact) {
  test::TempDir dir;
  const PlaneDeck d = poiseuille(9, 0.0);
  const Solved r = solve(dir, d);
  ASSERT_EQ(r.status, 0) << r.listing.substr(r.listing.size() > 3000 ? r.listing.size() - 3000 : 0);
  double err_u = 0.0, err_p = 0.0;
  for (int j = 0; j < d.my(); ++j)
    for (int i = 0; i < d.mx(); ++i) {
      const double x = d.x(i), y = d.y(j);
      err_u = std::max(err_u, std::fabs(value_at(d.node(i, j), 1) - 4.0 * y * (1.0 - y)));
      err_u = std::max(err_u, std::fabs(value_at(d.node(i, j), 2)));
      if (d.corner(i, j))
        err_p = std::max(err_p, std::fabs(value_at(d.node(i, j), 4) - 8.0 * d.visc * (d.W - x)));
    }
  // Exact up to the single-precision Gauss points and weights of the element.
  EXPECT_LT(err_u, 1e-7);
  EXPECT_LT(err_p, 1e-5 * 8.0 * d.visc * d.W);
  EXPECT_NE(r.listing.find("END OF ANALYSIS"), std::string::npos);
}

TEST(PlaneFlowDecks, PoiseuilleFourNodePenaltyWithinATenthOfAPercent) {
  test::TempDir dir;
  const PlaneDeck d = poiseuille(4, 1.0e6);
  const Solved r = solve(dir, d);
  ASSERT_EQ(r.status, 0);
  double err = 0.0;
  for (int j = 0; j < d.my(); ++j)
    for (int i = 0; i < d.mx(); ++i) {
      const double y = d.y(j);
      err = std::max(err, std::fabs(value_at(d.node(i, j), 1) - 4.0 * y * (1.0 - y)));
    }
  EXPECT_LT(err, 1e-3);  // the centreline velocity is 1
}

// Heat only (INDFL = 2) in the plate 0 < x < 2, 0 < y < 1 of 3 x 2
// elements: T = 4 at x = 0, 10 at x = 2, conductivity 3.
PlaneDeck conduction(int nodes) {
  PlaneDeck d;
  d.title = "CONDUCTION";
  d.indfl = 2;
  d.nodes = nodes;
  d.nx = 3;
  d.ny = 2;
  d.W = 2.0;
  d.cond = 3.0;
  const double W = d.W;
  d.fixed = [W](double x, double, int k) { return k == 5 && (x == 0.0 || x == W); };
  d.value = [W](double x, double, int k) { return k == 5 && x == W ? 10.0 : (k == 5 ? 4.0 : 0.0); };
  return d;
}

TEST(PlaneFlowDecks, ConductionGivesTheLinearProfile) {
  test::TempDir dir;
  const PlaneDeck d = conduction(9);
  const Solved r = solve(dir, d);
  ASSERT_EQ(r.status, 0);
  for (int j = 0; j < d.my(); ++j)
    for (int i = 0; i < d.mx(); ++i)
      EXPECT_NEAR(value_at(d.node(i, j), 5), 4.0 + 3.0 * d.x(i), 1e-10);
}

// The values of the universal file's dataset of the given title (the lines
// after its seven header lines, up to its delimiter), node numbers left out.
std::vector<double> universal_dataset(const std::string& file, const std::string& title) {
  const std::string text = test::read_file(file);
  std::vector<double> out;
  const std::size_t at = text.find(title);
  if (at == std::string::npos) return out;
  std::istringstream in(text.substr(at));
  std::string line;
  for (int k = 0; k < 7 && std::getline(in, line); ++k) {
  }
  bool values = false;  // node lines and value lines alternate
  while (std::getline(in, line) && line != "    -1") {
    if (values) {
      std::istringstream v(line);
      for (double x; v >> x;) out.push_back(x);
    }
    values = !values;
  }
  return out;
}

// A heat-only run under gravity (GY, IBOUND = 0, plane and axisymmetric)
// solves no flow: the universal file's wall forces are 0 at every node,
// where the body force alone put rho g times the node's area on each.
TEST(PlaneFlowDecks, HeatOnlyRunUnderGravityHasNoWallForces) {
  for (const int indax : {0, 1}) {
    SCOPED_TRACE(indax ? "axisymmetric" : "plane");
    test::TempDir dir;
    PlaneDeck d = conduction(indax ? 4 : 9);
    d.indax = indax;
    d.gy = -9.81;
    d.ibound = 0;
    const Solved r = solve(dir, d);
    ASSERT_EQ(r.status, 0);
    const std::vector<double> f = universal_dataset((dir / "GOLT0001.UNV").string(), " WALL FORCES AT NODES");
    ASSERT_EQ(f.size(), 3u * static_cast<std::size_t>(d.np()));
    for (std::size_t k = 0; k < f.size(); ++k) EXPECT_EQ(f[k], 0.0) << "node " << k / 3 + 1;
  }
}

TEST(PlaneFlowDecks, MixedFormWithoutPressuresLastIsWarnedOf) {
  test::TempDir dir;
  PlaneDeck d = poiseuille(9, 0.0);
  d.irest = 0;
  const std::string warning = "MIXED FORM WITH PRESSURES NOT NUMBERED LAST (MBAND=0)";
  d.mband = 1;
  EXPECT_EQ(solve(dir, d).listing.find(warning), std::string::npos);
  d.mband = 0;
  const Solved r = solve(dir, d);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.listing.find(warning), std::string::npos);
}

// Lid-driven cavity at Re 100 on 16 x 16 nine-node elements.
PlaneDeck cavity() {
  PlaneDeck d;
  d.title = "CAVITY RE 100";
  d.nodes = 9;
  d.nx = d.ny = 16;
  d.visc = 0.01;
  d.epstr = 1e-7;
  test::lid_driven_cavity(d);
  return d;
}

// Quadratic interpolation along a grid line of nodal values v(0..m-1) at
// spacing h, at the coordinate s.
double along(const std::vector<double>& v, double h, double s) {
  int e = static_cast<int>(s / (2 * h));
  if (e > static_cast<int>(v.size() - 3) / 2) e = static_cast<int>(v.size() - 3) / 2;
  const double t = s / h - 2 * e - 1;  // -1..1 over the element
  const double a = v[2 * e], b = v[2 * e + 1], c = v[2 * e + 2];
  return a * t * (t - 1) / 2 + b * (1 - t * t) + c * t * (t + 1) / 2;
}

TEST(PlaneFlowDecks, CavityAtRe100MatchesThePublishedCentrelines) {
  test::TempDir dir;
  const PlaneDeck d = cavity();
  const Solved r = solve(dir, d);
  ASSERT_EQ(r.status, 0);
  const int m = d.mx();
  const double h = 1.0 / (m - 1);
  std::vector<double> u_mid(m), v_mid(m);
  for (int j = 0; j < m; ++j) u_mid[j] = value_at(d.node((m - 1) / 2, j), 1);
  for (int i = 0; i < m; ++i) v_mid[i] = value_at(d.node(i, (m - 1) / 2), 2);
  // Fine-grid reference values of the Re 100 cavity (u on x = 0.5, v on y = 0.5).
  const double u_ref[][2] = {{0.9766, 0.84123}, {0.9531, 0.68717}, {0.8516, 0.23151},
                             {0.7344, 0.00332}, {0.6172, -0.13641}, {0.5, -0.20581},
                             {0.4531, -0.21090}, {0.2813, -0.15662}, {0.1719, -0.10150},
                             {0.1016, -0.06434}, {0.0625, -0.04192}};
  const double v_ref[][2] = {{0.9688, -0.05906}, {0.9531, -0.08864}, {0.9063, -0.16914},
                             {0.8594, -0.22445}, {0.8047, -0.24533}, {0.5, 0.05454},
                             {0.2344, 0.17527}, {0.1563, 0.16077}, {0.0938, 0.12317},
                             {0.0625, 0.09233}};
  for (const auto& p : u_ref) EXPECT_NEAR(along(u_mid, h, p[0]), p[1], 0.02) << "u at y=" << p[0];
  for (const auto& p : v_ref) EXPECT_NEAR(along(v_mid, h, p[0]), p[1], 0.02) << "v at x=" << p[0];
}

TEST(PlaneFlowDecks, EverySolverPathGivesTheSameCavity) {
  test::TempDir dir;
  PlaneDeck d = cavity();
  d.nx = d.ny = 6;
  d.visc = 0.02;
  struct Path {
    const char* name;
    int indsym, indspa, indfac, ialfa;
  } paths[] = {{"unsymmetric skyline", 0, 0, 0, 0}, {"sparse + MUMPS", 0, 1, 0, 0},
               {"factors reused", 0, 0, 1, 0}, {"increment factor 2/3", 0, 0, 0, 3}};
  std::vector<double> reference;
  for (const auto& p : paths) {
    d.indsym = p.indsym;
    d.indspa = p.indspa;
    d.indfac = p.indfac;
    d.ialfa = p.ialfa;
    d.maxit = 200;
    d.epstr = 1e-9;  // (below 1e-10 the input takes the default 1e-3)
    const Solved r = solve(dir, d);
    ASSERT_EQ(r.status, 0) << p.name;
    // The sparse path adds MUMPS's own memory to the report of step 1.
    const auto sparse = r.listing.find(" THE SPARSE SOLVER (MUMPS) NEEDS IN ADDITION");
    EXPECT_EQ(sparse != std::string::npos, p.indspa == 1) << p.name;
    if (sparse != std::string::npos) {
      EXPECT_LT(r.listing.find(" YOU NEED FOR SOLVING THIS PROBLEM"), sparse);
      const double estimate = std::stod(r.listing.substr(sparse + 45, 10));
      EXPECT_GT(estimate, 0.0) << r.listing.substr(sparse, 140);
    }
    std::vector<double> u;
    for (int n = 1; n <= d.np(); ++n) {
      u.push_back(value_at(n, 1));
      u.push_back(value_at(n, 2));
    }
    if (reference.empty()) {
      reference = u;
      continue;
    }
    double diff = 0.0;
    for (std::size_t i = 0; i < u.size(); ++i) diff = std::max(diff, std::fabs(u[i] - reference[i]));
    // Newton paths agree to round-off; linearly converging ones to their tolerance.
    EXPECT_LT(diff, p.indfac == 0 && p.ialfa == 0 ? 1e-10 : 1e-8) << p.name;
  }
}

}  // namespace
}  // namespace golt
