// --wall-shear-indices=T0:T1 against exact values. Plane Couette flow between
// plates y = 0 and y = H, the top plate driven at U f(t), solved steady at
// each step (the flow follows the plate at once), so the wall shear at every
// plate node is mu U f(t) / H exactly and the trapezoid rule is exact where
// f is linear between the steps: a steady plate gives TAWSS = mu U / H,
// OSI = 0, RRT = H / (mu U); a zero-mean triangle wave OSI = 1/2 (and no
// RRT); a wave with a mean f_m and |f| mean a, OSI = (1 - f_m / a) / 2.
// Womersley flow in an axisymmetric pipe against the Bessel series of its
// wall shear, at two meshes.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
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

// Womersley flow in the frame of the wall: an axisymmetric pipe of radius R
// (x the radius, y the axis, INDAX = 1) whose wall slides along the axis at
// W0 sin(omega t), driven by the body force rho g along it as well, both
// ends open. The flow is the same at every section (no convection, p = 0),
// so it is the sum of Poiseuille's v = rho g (R^2 - r^2) / (4 mu) and the
// oscillation rho v_t = mu (v_rr + v_r / r) with v(R) = W0 sin(omega t),
// which in the wall's frame is Womersley's flow under the pressure gradient
// rho W'(t). Periodic regime: v = Re[-i W0 J0(beta r) / J0(beta R)
// e^{i omega t}], beta^2 = -i omega / nu, and the shear of the fluid on the
// wall (along the axis, along the fluid's motion relative to the wall) is
//   tau(t) = m + Re[c e^{i omega t}],  m = rho g R / 2,
//   c = -i mu W0 beta J1(beta R) / J0(beta R),
// J0 and J1 by their series at complex argument (below). Over one period,
// with A = |c|: the mean of |tau| is (2/pi) (sqrt(A^2 - m^2) + m asin(m/A))
// where |m| < A, so TAWSS is that and OSI = (1 - m / TAWSS) / 2; m = 0
// (no body force) is a zero-mean oscillation, OSI = 1/2.
std::complex<double> bessel_series(int n, std::complex<double> z) {
  // J_n(z) = sum_k (-1)^k (z/2)^(2k+n) / (k! (k+n)!)
  std::complex<double> term = std::pow(z / 2.0, n), sum = 0.0;
  for (int k = 1; k <= n; ++k) term /= static_cast<double>(k);
  for (int k = 0; k < 60; ++k) {
    sum += term;
    term *= -(z / 2.0) * (z / 2.0) / (static_cast<double>(k + 1) * static_cast<double>(k + 1 + n));
  }
  return sum;
}

struct Womersley {
  double tawss, osi, rrt;
};

// The pipe on nr x 1 nine-node elements, stepped by BDF2 at `per_period`
// steps a period from rest for two periods (the start-up decays as
// exp(-5.78 nu t / R^2), by 1E-8 in them) and the indices taken over the
// third; the largest errors over the wall's nodes: of TAWSS relative to the
// exact value, of OSI, and of RRT relative to 1/m (for m = 0 the largest
// RRT, which is written 0 there). `exact` gets the exact TAWSS and OSI.
Womersley womersley_pipe(double g, int nr, int per_period, Womersley& exact) {
  constexpr double R = 0.5, L = 0.25, rho = 1.25, mu = 0.5, W0 = 0.8, T = 1.0;
  const double omega = 2 * M_PI / T, DT = T / per_period;
  const std::complex<double> beta = std::sqrt(std::complex<double>(0.0, -omega * rho / mu));
  const std::complex<double> c =
      std::complex<double>(0.0, -1.0) * mu * W0 * beta * bessel_series(1, beta * R) / bessel_series(0, beta * R);
  const double m = rho * g * R / 2, A = std::abs(c);
  exact.tawss = std::fabs(m) < A ? 2 / M_PI * (std::sqrt(A * A - m * m) + m * std::asin(m / A)) : std::fabs(m);
  exact.osi = 0.5 * (1 - std::fabs(m) / exact.tawss);
  exact.rrt = m == 0.0 ? 0.0 : 1 / std::fabs(m);

  PlaneDeck d;
  d.nx = nr, d.ny = 1, d.nodes = 9, d.W = R, d.H = L, d.indax = 1;
  d.dens = rho, d.visc = mu, d.gy = g;
  d.nstac = 2, d.epstr = 1e-10;
  d.periods = {{3 * per_period, DT}};
  std::vector<std::pair<double, double>> wave;
  for (int n = 0; n <= 3 * per_period + 1; ++n) wave.push_back({n * DT, std::sin(omega * n * DT)});
  d.more_tf = {wave};
  d.fixed = [](double x, double, int k) { return (k == 1 && (x == 0.0 || x == R)) || (k == 2 && x == R); };
  d.value = [](double x, double, int k) { return k == 2 && x == R ? W0 : 0.0; };
  d.tf_of = [](double x, double, int k) { return k == 2 && x == R ? 2 : 1; };
  TempDir dir;
  write_file(dir / "pipe.dat", d.text());
  char span[64];
  std::snprintf(span, sizeof span, "--wall-shear-indices=%.6g:%.6g", 2 * T - DT / 2, 3 * T + DT / 2);
  const RunResult r = run_golt_with(dir.path(), {span, "pipe.dat"});
  EXPECT_EQ(r.status, 0) << tail(r.out);
  EXPECT_NE(r.out.find("(" + std::to_string(per_period + 1) + " STEPS)"), std::string::npos) << tail(r.out);
  auto fields = read_indices(dir / "pipe.wss.vtk");
  if (fields["TAWSS"].size() != static_cast<std::size_t>(d.np())) {
    ADD_FAILURE() << "the indices file holds " << fields["TAWSS"].size() << " points";
    return {1.0, 1.0, 1.0};
  }
  Womersley error{0.0, 0.0, 0.0};
  for (int j = 0; j < d.my(); ++j) {
    const std::size_t n = static_cast<std::size_t>(d.node(d.mx() - 1, j) - 1);
    error.tawss = std::max(error.tawss, std::fabs(fields["TAWSS"][n] - exact.tawss) / exact.tawss);
    error.osi = std::max(error.osi, std::fabs(fields["OSI"][n] - exact.osi));
    error.rrt = std::max(error.rrt, m == 0.0 ? std::fabs(fields["RRT"][n]) : std::fabs(fields["RRT"][n] * std::fabs(m) - 1));
    // The axis (u held) is no wall.
    EXPECT_EQ(fields["TAWSS"][static_cast<std::size_t>(d.node(0, j) - 1)], 0.0);
  }
  return error;
}

// The pipe with a mean flow (g = 2: m = 0.625 against A = 1.3372, alpha =
// R sqrt(omega rho / mu) = 1.98; the shear turns back for a third of the
// period): TAWSS 0.946088, OSI 0.169693, RRT 1/m = 1.6. On two meshes, the cells
// and the steps halved together (2 cells and 50 steps a period, 4 and 100),
// the errors fall by the schemes' second order (TAWSS 1.3E-3 and 3.3E-4,
// OSI 4.2E-4 and 1.1E-4; at 4 cells the error is mostly BDF2's in time).
// Without the body force the oscillation has no mean: OSI = 1/2 (to the
// round-off of the trapezoid sums over a period) and no RRT.
TEST(WallShearIndices, WomersleyPipeGivesTheExactIndicesAndConvergesWithTheMesh) {
  Womersley exact{}, exact_fine{};
  const Womersley coarse = womersley_pipe(2.0, 2, 50, exact), fine = womersley_pipe(2.0, 4, 100, exact_fine);
  std::printf("Womersley TAWSS %.6f OSI %.6f; errors of TAWSS, OSI, RRT: coarse %.2e %.2e %.2e, fine %.2e %.2e %.2e\n",
              exact.tawss, exact.osi, coarse.tawss, coarse.osi, coarse.rrt, fine.tawss, fine.osi, fine.rrt);
  EXPECT_NEAR(exact.tawss, 0.946088, 1e-6);
  EXPECT_NEAR(exact.osi, 0.169693, 1e-6);
  EXPECT_LT(coarse.tawss, 2.5e-3);
  EXPECT_LT(coarse.osi, 1e-3);
  EXPECT_LT(fine.tawss, 6e-4);
  EXPECT_LT(fine.osi, 2e-4);
  EXPECT_LT(fine.tawss, coarse.tawss / 3);
  EXPECT_LT(fine.osi, coarse.osi / 3);
  EXPECT_LT(coarse.rrt, 1e-6);   // T / |int tau dt| = 1 / m: the oscillation integrates to 0 over a period
  EXPECT_LT(fine.rrt, 1e-6);
  Womersley exact_swing{};
  const Womersley swing = womersley_pipe(0.0, 4, 100, exact_swing);
  std::printf("zero mean: TAWSS %.6f, errors of TAWSS, OSI %.2e %.2e, RRT %.2e\n", exact_swing.tawss, swing.tawss,
              swing.osi, swing.rrt);
  EXPECT_DOUBLE_EQ(exact_swing.osi, 0.5);
  EXPECT_LT(swing.osi, 1e-6);
  EXPECT_LT(swing.tawss, 6e-4);
  EXPECT_EQ(swing.rrt, 0.0);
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
