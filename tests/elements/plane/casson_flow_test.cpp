// The shear-thinning (Casson) viscosity in whole plane runs: fully developed
// flow driven by a body force in a plane channel and an axisymmetric pipe,
// against the flow rate that the law gives in closed form, and against the
// Newtonian run of the same deck.
//
// With the wall shear stress tau(y) = rho g y the law sqrt(tau) = a + b
// sqrt(gamma) (a = 0.6125, b = 0.174) gives the shear rate
// gamma = ((sqrt(tau) - a) / b)^2 outside the plug tau < a^2, and the flow
// rate is an integral of it: Q = 2 int y gamma dy over the half-channel,
// Q = pi int r^2 gamma dr over the pipe (tau = rho g r / 2).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "base/platform/units.hpp"

#include "support/plane_deck.hpp"
#include "support/test_support.hpp"

namespace golt::test {
namespace {

constexpr double A = 0.6125, B = 0.174;
constexpr double PI = 3.14159265358979323846;

// Channel of half-height h, tau = G y.
double casson_channel_rate(double G, double h) {
  const double y0 = A * A / G;
  auto F = [&](double y) {
    return G * y * y * y / 3.0 - 0.8 * A * std::sqrt(G) * std::pow(y, 2.5) + A * A * y * y / 2.0;
  };
  return 2.0 * (F(h) - F(y0)) / (B * B);
}

// Pipe of radius R, tau = G r / 2.
double casson_pipe_rate(double G, double R) {
  const double g = G / 2.0, r0 = A * A / g;
  auto F = [&](double r) {
    return g * std::pow(r, 4) / 4.0 - 4.0 / 7.0 * A * std::sqrt(g) * std::pow(r, 3.5) +
           A * A * r * r * r / 3.0;
  };
  return PI * (F(R) - F(r0)) / (B * B);
}

// Flow rate through a grid line of a 9-node deck: Simpson's rule on each
// element (exact for the quadratic velocity, and for r times it).
double flow_rate(const PlaneDeck& d, bool pipe) {
  double q = 0.0;
  const int n = pipe ? d.mx() : d.my();
  for (int k = 0; k + 2 < n; k += 2) {
    double f[3], c[3];
    for (int m = 0; m < 3; ++m) {
      c[m] = pipe ? d.x(k + m) : d.y(k + m);
      const double v = pipe ? node_value(d.node(k + m, 0), 2) : node_value(d.node(0, k + m), 1);
      f[m] = pipe ? 2.0 * PI * c[m] * v : v;
    }
    q += (c[2] - c[0]) / 6.0 * (f[0] + 4.0 * f[1] + f[2]);
  }
  return q;
}

struct FlowRun {
  int status;
  double rate;
};

FlowRun solve(const PlaneDeck& d, bool pipe) {
  TempDir dir;
  write_file(dir / "flow.dat", d.text());
  FlowRun r{run_deck_in_process("flow.dat"), 0.0};
  if (r.status == 0) r.rate = flow_rate(d, pipe);
  return r;
}

// The wall stress is a hundred times the yield stress: the plug (y < 0.01)
// lies inside the first row of integration points.
constexpr double G_CHANNEL = 37.5, G_PIPE = 75.0, MU_NEWTON = 0.05;

PlaneDeck base(bool pipe) {
  PlaneDeck d;
  d.nodes = 9;
  d.maxit = 60;
  d.epstr = 1e-7;
  d.visc = MU_NEWTON;
  if (pipe) {  // x the radius 0..1, y the axis; only the axial velocity is free
    d.nx = 8, d.ny = 1, d.W = 1.0, d.H = 0.5;
    d.indax = 1;
    d.gy = G_PIPE;
    d.fixed = [](double x, double, int dof) { return dof == 1 || (dof == 2 && x > 1.0 - 1e-12); };
  } else {  // walls y = 0 and 2, flow along x
    d.nx = 1, d.ny = 8, d.W = 0.5, d.H = 2.0;
    d.gx = G_CHANNEL;
    d.fixed = [](double, double y, int dof) { return dof == 2 || (dof == 1 && (y < 1e-12 || y > 2.0 - 1e-12)); };
  }
  return d;
}

TEST(CassonFlow, ChannelAndPipeCarryTheFlowRateOfTheLaw) {
  for (const bool pipe : {false, true}) {
    SCOPED_TRACE(pipe ? "axisymmetric pipe" : "plane channel");
    PlaneDeck d = base(pipe);
    const FlowRun newton = solve(d, pipe);
    ASSERT_EQ(newton.status, 0);
    const double q_newton =
        pipe ? PI * G_PIPE / (8.0 * MU_NEWTON) : 2.0 * G_CHANNEL / (3.0 * MU_NEWTON);
    EXPECT_NEAR(newton.rate, q_newton, 1e-6 * q_newton);

    d.indami = 1;
    const FlowRun casson = solve(d, pipe);
    ASSERT_EQ(casson.status, 0);
    const double q_casson = pipe ? casson_pipe_rate(G_PIPE, 1.0) : casson_channel_rate(G_CHANNEL, 1.0);
    EXPECT_NEAR(casson.rate, q_casson, 0.01 * q_casson);
    EXPECT_GT(std::fabs(casson.rate - newton.rate), 0.1 * q_casson);
  }
}

// The law's iterations converge linearly (its viscosity is taken from the
// last iterate): a run that reaches MAXIT is told to give a larger MAXIT,
// not to ramp its Reynolds number, and with the MAXIT it is told it ends
// on the law's flow rate.
TEST(CassonFlow, TheIterationLimitAdvisesALargerMaxit) {
  PlaneDeck d = base(false);
  d.indami = 1;
  d.maxit = 8;
  TempDir dir;
  write_file(dir / "flow.dat", d.text());
  testing::internal::CaptureStdout();
  const int status = run_deck_in_process("flow.dat");
  const std::string console = testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 1);
  const std::size_t at = console.find("CONVERGE LINEARLY, BY A STEADY FACTOR AN ITERATION: GIVE A LARGER MAXIT (E.G. ");
  ASSERT_NE(at, std::string::npos) << tail(console);
  EXPECT_NE(console.find("THE SHEAR-THINNING LAW (INDAMI = 1)"), std::string::npos);
  EXPECT_EQ(console.find("RAMP"), std::string::npos);
  d.maxit = std::stoi(console.substr(at + 78));
  EXPECT_EQ(d.maxit, 32);
  const FlowRun advised = solve(d, false);
  ASSERT_EQ(advised.status, 0);
  EXPECT_NEAR(advised.rate, casson_channel_rate(G_CHANNEL, 1.0), 0.01 * casson_channel_rate(G_CHANNEL, 1.0));
}

// Runs deck D in a directory of its own; the ShearStress of its last VTK
// file by node - 1 (empty when the run fails). The work array keeps the
// run's results.
std::vector<std::array<double, 3>> run_shear(const PlaneDeck& d) {
  TempDir dir;
  write_file(dir / "case.dat", d.text());
  if (run_deck_in_process("case.dat") != 0) return {};
  fio::close_all();
  return vtk_vectors(last_vtk_file(dir.path()), "ShearStress");
}

// The channel or pipe of base() under the law with rho 2, g 25 and AMI 2,
// its VTK files written; 4-node elements in the penalty form, 32 across.
PlaneDeck wall_deck(bool pipe, int nodes) {
  PlaneDeck d = base(pipe);
  d.nodes = nodes;
  if (nodes == 4) (pipe ? d.nx : d.ny) = 32, d.penalt = 1e7, d.ipenal = 1;
  (pipe ? d.gy : d.gx) = 25.0;
  d.dens = 2.0, d.visc = 2.0, d.indami = 1, d.ibound = 1;
  return d;
}

// The wall shear under the law is the law's viscosity times the wall's shear
// rate, not the material's rest viscosity (AMI) times it. In the channel,
// rho 2 and GX 25 on the half-height 1 put the wall stress at
// rho GX h = 50 whatever the law; the wall's nodal forces add up to that
// stress times the wall's length 0.5. The 9-node wall shear gives the
// stress within 0.03 %, the 4-node one (32 elements across) the stress at the
// first element's middle, 48.4375, to 1e-6. In Couette flow (wall y = 1 moving at
// U = 2) the rate is U everywhere and the stress the law's
// (0.6125 + 0.174 sqrt(U))^2 = 0.7367. AMI is 2 and 0.5, apart from the
// law's values; the 4-node elements in the penalty form. The axisymmetric
// pipe of radius 1 (rho 2, GY 25) has the wall stress rho GY R / 2 = 25:
// 24.9975 on 9-node elements, 24.6073 on 4-node ones against the stress
// half an element in, 24.6094. (The wall shear took AMI times the rate: 2755 in the
// channel, 1.0 in Couette.)
TEST(CassonFlow, WallShearAndWallForcesAreTheLawsStress) {
  for (const int nodes : {9, 4}) {
    SCOPED_TRACE(std::to_string(nodes) + "-node elements");
    {
      const PlaneDeck d = wall_deck(false, nodes);
      const auto shear = run_shear(d);
      ASSERT_EQ(shear.size(), static_cast<std::size_t>(d.np()));
      const double stress = 2.0 * 25.0 * 1.0;
      // The bilinear element's gradient is its secant: the stress a half
      // element in from the wall, rho GX (h - dy/2).
      const double dy = d.H / d.ny;
      const double wall_stress = nodes == 9 ? stress : 2.0 * 25.0 * (1.0 - dy / 2.0);
      double force = 0.0;
      for (int i = 0; i < d.mx(); ++i) force += node_force(d.node(i, 0), 1);
      EXPECT_NEAR(force, stress * d.W, 1e-5 * stress * d.W);
      for (const int j : {0, d.my() - 1})
        for (int i = 0; i < d.mx(); ++i)
          EXPECT_NEAR(std::fabs(shear[d.node(i, j) - 1][0]), wall_stress, 1e-3 * wall_stress) << "row " << j;
    }
    {  // the axisymmetric pipe of radius 1: wall stress rho GY R / 2 = 25
      const PlaneDeck d = wall_deck(true, nodes);
      const auto shear = run_shear(d);
      ASSERT_EQ(shear.size(), static_cast<std::size_t>(d.np()));
      const double dr = d.W / d.nx;
      const double wall_stress = 2.0 * 25.0 * (nodes == 9 ? 1.0 : 1.0 - dr / 2.0) / 2.0;
      for (int j = 0; j < d.my(); ++j) {
        const double t = shear[d.node(d.mx() - 1, j) - 1][1];
        EXPECT_NEAR(std::fabs(t), wall_stress, 1e-3 * wall_stress) << "node " << d.node(d.mx() - 1, j);
      }
    }
    {
      PlaneDeck d;
      d.nodes = nodes;
      d.nx = 1, d.ny = 4, d.W = 0.5, d.H = 1.0;
      if (nodes == 4) d.penalt = 1e7, d.ipenal = 1;
      d.maxit = 60, d.epstr = 1e-9;
      d.dens = 2.0, d.visc = 0.5, d.indami = 1, d.ibound = 1;
      const double U = 2.0;
      d.fixed = [](double, double y, int dof) { return dof == 2 || (dof == 1 && (y < 1e-12 || y > 1.0 - 1e-12)); };
      d.value = [=](double, double y, int dof) { return dof == 1 && y > 1.0 - 1e-12 ? U : 0.0; };
      const auto shear = run_shear(d);
      ASSERT_EQ(shear.size(), static_cast<std::size_t>(d.np()));
      const double root = A + B * std::sqrt(U);
      const double mu_law = root * root / U;
      for (const int j : {0, d.my() - 1})
        for (int i = 0; i < d.mx(); ++i)
          EXPECT_NEAR(std::fabs(shear[d.node(i, j) - 1][0]), mu_law * U, 1e-6) << "row " << j;
    }
  }
}

}  // namespace
}  // namespace golt::test
