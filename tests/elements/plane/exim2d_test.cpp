// The plane explicit-implicit step: the nodal routines, and whole decks
// solved by METOD = 2 against answers known exactly: start-up of a
// gravity-driven channel (each step equals the lumped one-dimensional
// explicit recurrence, and the flow settles on the Poiseuille parabola), and
// a closed box at rest under gravity (hydrostatic pressure, no velocity) on
// every numbering and solver variant the method meets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/platform/units.hpp"
#include "elements/loop/kept_factors.hpp"
#include "elements/plane/exim2d.hpp"
#include "elements/spatial/refused_deck.hpp"
#include "support/deck_mutator.hpp"
#include "support/plane_deck.hpp"
#include "support/test_support.hpp"

namespace golt {
namespace {

using test::PlaneDeck;

TEST(Exim2dNodal, UpdateSpreadAndNodalSum) {
  // EXPUPD: KOFF = 1 starts from the previous values, KOFF = 2 from the
  // current ones; a node of zero area takes no increment.
  std::vector<double> G(2 * 6 * 2, 0.0);
  auto g = [&](int i, int k, int n) -> double& { return G[(i - 1) + 2 * ((k - 1) + 6 * (n - 1))]; };
  for (int k = 1; k <= 3; ++k) {
    g(1, k, 1) = k;
    g(2, k, 1) = 10.0 * k;
    g(1, k, 2) = -1.0;
    g(2, k, 2) = 7.0;
  }
  const double R[6] = {2.0, 4.0, 6.0, 1.0, 1.0, 1.0};
  const double M[2] = {2.0, 0.0};
  const std::int32_t all_free[6] = {1, 1, 1, 1, 1, 1};
  EXPUPD(G.data(), R, M, 2, 1, all_free, 3);
  for (int k = 1; k <= 3; ++k) {
    EXPECT_DOUBLE_EQ(g(2, k, 1), k + k);
    EXPECT_DOUBLE_EQ(g(2, k, 2), -1.0);
  }
  EXPUPD(G.data(), R, M, 2, 2, all_free, 3);
  for (int k = 1; k <= 3; ++k) EXPECT_DOUBLE_EQ(g(2, k, 1), 3.0 * k);

  // A component without an equation (v of node 1, every one of node 2: a
  // wall the motion moves) keeps the value of the step's end, whichever
  // state the sub-step starts from; ID rows (6 words) read the same way.
  g(2, 2, 1) = 0.75;
  for (int k = 1; k <= 3; ++k) g(2, k, 2) = 0.5 * k;
  const std::int32_t ID[12] = {3, 0, 4, 1, 0, 0, 0, 0, 0, 2, 0, 0};
  EXPUPD(G.data(), R, M, 2, 1, ID, 6);
  EXPECT_DOUBLE_EQ(g(2, 1, 1), 2.0);
  EXPECT_DOUBLE_EQ(g(2, 2, 1), 0.75);
  EXPECT_DOUBLE_EQ(g(2, 3, 1), 6.0);
  for (int k = 1; k <= 3; ++k) EXPECT_DOUBLE_EQ(g(2, k, 2), 0.5 * k);

  // SPRDEL: a quarter to each node of a plane 4-node element, an eighth for
  // a spatial 8-node one, nothing otherwise.
  const std::int32_t NEL4[5] = {3, 1, 4, 2, 1};
  std::vector<double> A(4, 0.0);
  SPRDEL(A.data(), 2.0, NEL4, 4, 1, 2);
  for (double a : A) EXPECT_DOUBLE_EQ(a, 0.5);
  SPRDEL(A.data(), 2.0, NEL4, 4, 1, 3);
  for (double a : A) EXPECT_DOUBLE_EQ(a, 0.5);
  const std::int32_t NEL8[9] = {1, 2, 3, 4, 5, 6, 7, 8, 1};
  std::vector<double> B(8, 0.0);
  SPRDEL(B.data(), 1.0, NEL8, 8, 1, 3);
  for (double b : B) EXPECT_DOUBLE_EQ(b, 0.125);

  // ADDNV3: only flagged components receive their entries.
  std::vector<double> V(3 * 4, 0.0);
  std::vector<std::int32_t> flag(3 * 4, 1);
  flag[3 * 0 + 1] = 0;  // node 1: v fixed
  flag[3 * 3 + 0] = 0;  // node 4: u fixed
  double FE[12];
  for (int i = 0; i < 12; ++i) FE[i] = i + 1;
  ADDNV3(V.data(), FE, NEL4, 1, 4, flag.data());
  ADDNV3(V.data(), FE, NEL4, 1, 4, flag.data());
  // Local node i is global NEL4[i]; FE holds u(1..4), v(1..4), w(1..4).
  for (int i = 0; i < 4; ++i) {
    const int n = NEL4[i] - 1;
    for (int k = 0; k < 3; ++k)
      EXPECT_DOUBLE_EQ(V[3 * n + k], flag[3 * n + k] ? 2.0 * FE[4 * k + i] : 0.0) << n << k;
  }
}

// Channel 0 <= y <= H between no-slip walls, driven by the body force gx;
// the pressure is held at 0 on the two ends, where u is free (v free
// everywhere off the walls).
PlaneDeck gravity_channel(int steps, double dt) {
  PlaneDeck d;
  d.title = "GRAVITY CHANNEL";
  d.nodes = 4;
  d.nx = 2;
  d.ny = 8;
  d.W = 1.0;
  d.H = 1.0;
  d.nstac = 0;
  d.metod = 2;
  d.iale = 1;
  d.dens = 1.0;
  d.visc = 0.1;
  d.gx = 1.0;
  d.nprint = steps;   // the last step only
  d.periods = {{steps, dt}};
  const double W = d.W, H = d.H;
  d.fixed = [W, H](double x, double y, int k) {
    if (k == 1 || k == 2) return y == 0.0 || y == H;
    if (k == 4) return x == 0.0 || x == W;
    return false;
  };
  return d;
}

int run(const test::TempDir& dir, const PlaneDeck& d, std::string* listing = nullptr) {
  test::write_file(dir / "case.dat", d.text());
  const int status = test::run_deck_in_process("case.dat");
  if (listing) *listing = test::read_file(dir / "case.lst");
  return status;
}

TEST(Exim2dDecks, ChannelStartUpFollowsTheLumpedExplicitRecurrence) {
  const int steps = 25;
  const double dt = 0.02;
  const PlaneDeck d = gravity_channel(steps, dt);
  test::TempDir dir;
  std::string listing;
  ASSERT_EQ(run(dir, d, &listing), 0) << listing.substr(listing.size() > 3000 ? listing.size() - 3000 : 0);

  // Forward Euler with the lumped area: u_j += dt (g + nu (u_{j-1} - 2 u_j + u_{j+1}) / h^2).
  const int ny = d.ny;
  const double h = d.H / ny, nu = d.visc / d.dens;
  std::vector<double> u(ny + 1, 0.0), next(ny + 1, 0.0);
  for (int n = 0; n < steps; ++n) {
    for (int j = 1; j < ny; ++j) next[j] = u[j] + dt * (d.gx + nu * (u[j - 1] - 2 * u[j] + u[j + 1]) / (h * h));
    u = next;
  }
  double err = 0.0, vmax = 0.0, pmax = 0.0;
  for (int j = 0; j < d.my(); ++j)
    for (int i = 0; i < d.mx(); ++i) {
      err = std::max(err, std::fabs(test::node_value(d.node(i, j), 1) - u[j]));
      vmax = std::max(vmax, std::fabs(test::node_value(d.node(i, j), 2)));
      pmax = std::max(pmax, std::fabs(test::node_value(d.node(i, j), 4)));
    }
  ASSERT_GT(u[ny / 2], 0.3);  // the flow has started, far from steady
  EXPECT_LT(err, 1e-12);
  EXPECT_LT(vmax, 1e-12);
  EXPECT_LT(pmax, 1e-10);
}

TEST(Exim2dDecks, ChannelSettlesOnThePoiseuilleProfile) {
  const PlaneDeck d = gravity_channel(400, 0.05);
  test::TempDir dir;
  ASSERT_EQ(run(dir, d), 0);
  double err = 0.0;
  for (int j = 0; j < d.my(); ++j)
    for (int i = 0; i < d.mx(); ++i) {
      const double y = d.y(j);
      const double exact = d.dens * d.gx * y * (d.H - y) / (2.0 * d.visc);
      err = std::max(err, std::fabs(test::node_value(d.node(i, j), 1) - exact));
    }
  EXPECT_LT(err, 1e-7);
}

// A run that settles on a drive that stays the same says at its end that
// its steady state carries the step's DT error, and how to judge it; a run
// that ends while its flow still develops (the channel's start-up at t =
// 0.6, a tenth of its time scale H^2 / nu) says nothing of the kind.
TEST(Exim2dDecks, ARunThatSettlesSaysItsStateCarriesTheDtError) {
  const std::string note = " NOTE: THE EXPLICIT-IMPLICIT STEP (METOD=2) HAS SETTLED BY STEP ";
  {
    test::TempDir dir;
    std::string listing;
    ASSERT_EQ(run(dir, gravity_channel(400, 0.05), &listing), 0);
    const std::size_t at = listing.find(note + "400, THE LAST OF THE RUN");
    ASSERT_NE(at, std::string::npos) << listing.substr(listing.size() - 2000);
    EXPECT_NE(listing.find("CARRIES THE STEP'S ERROR IN DT = 5.0000E-02, OF FIRST ORDER", at), std::string::npos);
    EXPECT_NE(listing.find("RUN THE DECK AGAIN AT HALF AND AT A QUARTER OF THE DT (2.5000E-02, 1.2500E-02)", at),
              std::string::npos);
    // The change at half the DT is no measure of the error by itself.
    EXPECT_EQ(listing.find("TAKE THE CHANGE OF WHAT MATTERS AS THE SIZE OF ITS DT ERROR", at), std::string::npos);
    EXPECT_NE(listing.find("ITS DT ERROR IS ABOUT TWICE THE FIRST CHANGE", at), std::string::npos);
  }
  test::TempDir dir;
  std::string listing;
  ASSERT_EQ(run(dir, gravity_channel(60, 0.01), &listing), 0);
  EXPECT_EQ(listing.find(" NOTE:"), std::string::npos);
}

// Explicit Couette flow under the shear-thinning law (INDAMI = 1): wall
// y = 1 moving at U = 2, rho 2, AMI 0.5, settled. The rate is U everywhere;
// ShearStress on both walls is the law's (0.6125 + 0.174 sqrt(U))^2 =
// 0.7371, not AMI U = 1.
TEST(Exim2dDecks, CouetteWallShearUnderTheShearThinningLawIsTheLaws) {
  const int steps = 1200;
  PlaneDeck d = gravity_channel(steps, 0.04);
  d.gx = 0.0, d.dens = 2.0, d.visc = 0.5, d.indami = 1, d.ibound = 1;
  d.ny = 4;
  const double U = 2.0;
  d.value = [=](double, double y, int k) { return k == 1 && y == 1.0 ? U : 0.0; };
  test::TempDir dir;
  ASSERT_EQ(run(dir, d), 0);
  fio::close_all();
  const auto shear = test::vtk_vectors(test::last_vtk_file(dir.path()), "ShearStress");
  ASSERT_EQ(shear.size(), static_cast<std::size_t>(d.np()));
  const double root = 0.6125 + 0.174 * std::sqrt(U);
  for (const int j : {0, d.my() - 1})
    for (int i = 0; i < d.mx(); ++i)
      EXPECT_NEAR(std::fabs(shear[d.node(i, j) - 1][0]), root * root, 1e-5) << "node " << d.node(i, j);
}

// Closed box of density 2 under gy = -1, walls fixed, interior velocity
// free, pressure held at the level P in the top-left corner: p = P + rho
// |g| f (H - y), u = 0, with f = 1 - beta (T - theta0) the body force's
// factor (T held at its prescribed value, or 0 in a flow-only run). FORC2D
// puts the weight on the walls and nothing on the free nodes.
struct BoxCase {
  int iale, indsym, indfl;
  double beta = 0.0, teta0 = 0.0, T = 0.0, level = 0.0;
};

TEST(Exim2dDecks, ClosedBoxAtRestHoldsHydrostaticPressure) {
  // (With beta theta0 != 0 the step took rho g (1 + beta theta0) into the
  // momentum load but rho g into the pressure equation, and no buoyancy of
  // the held temperature: the fluid set off at rest. At a level P of 5 or
  // 101325 the pressure sub-step solved the free pressures as if the held
  // one were 0, and its gradient set the fluid moving.)
  for (const BoxCase c : {BoxCase{1, 0, 1}, BoxCase{1, 1, 1}, BoxCase{1, 0, 0}, BoxCase{1, 1, 0},
                          BoxCase{0, 0, 1}, BoxCase{0, 1, 0}, BoxCase{1, 0, 1, 0.5, 1.0},
                          BoxCase{1, 0, 0, 0.25, 1.0, 3.0}, BoxCase{1, 0, 1, 0.0, 0.0, 0.0, 5.0},
                          BoxCase{0, 1, 0, 0.0, 0.0, 0.0, 101325.0},
                          BoxCase{1, 0, 0, 0.25, 1.0, 3.0, 101325.0}}) {
    SCOPED_TRACE("IALE=" + std::to_string(c.iale) + " INDSYM=" + std::to_string(c.indsym) +
                 " INDFL=" + std::to_string(c.indfl) + " BETA=" + std::to_string(c.beta) +
                 " LEVEL=" + std::to_string(c.level));
    const double factor = 1.0 - c.beta * (c.T - c.teta0);
    PlaneDeck d;
    d.title = "HYDROSTATIC BOX";
    d.nodes = 4;
    d.nx = 4;
    d.ny = 4;
    d.nstac = 0;
    d.metod = 2;
    d.iale = c.iale;
    d.indsym = c.indsym;
    d.indfl = c.indfl;
    d.dens = 2.0;
    d.visc = 0.5;
    d.gy = -1.0;
    d.beta = c.beta;
    d.teta0 = c.teta0;
    d.periods = {{3, 0.01}};
    const double W = d.W, H = d.H, T = c.T, P = c.level;
    // Under INDFL = 0 every temperature is held (the step solves no heat,
    // and a free temperature is refused).
    const bool heat = c.indfl == 0;
    d.fixed = [W, H, T, heat](double x, double y, int k) {
      if (k == 1 || k == 2) return x == 0.0 || x == W || y == 0.0 || y == H;
      if (k == 4) return x == 0.0 && y == H;
      return k == 5 && (T != 0.0 || heat);
    };
    d.value = [T, P](double, double, int k) { return k == 5 ? T : k == 4 ? P : 0.0; };
    test::TempDir dir;
    std::string listing;
    ASSERT_EQ(run(dir, d, &listing), 0) << listing.substr(listing.size() > 3000 ? listing.size() - 3000 : 0);
    double err_p = 0.0, vel = 0.0, temp = 0.0, free = 0.0, weight = 0.0;
    for (int j = 0; j < d.my(); ++j)
      for (int i = 0; i < d.mx(); ++i) {
        const int n = d.node(i, j);
        err_p = std::max(err_p, std::fabs(test::node_value(n, 4) - P - 2.0 * factor * (H - d.y(j))));
        vel = std::max({vel, std::fabs(test::node_value(n, 1)), std::fabs(test::node_value(n, 2))});
        temp = std::max(temp, std::fabs(test::node_value(n, 5) - T));
        const double x = d.x(i), y = d.y(j);
        if (x == 0.0 || x == W || y == 0.0 || y == H) weight += test::node_force(n, 2);
        else free = std::max({free, std::fabs(test::node_force(n, 1)), std::fabs(test::node_force(n, 2))});
      }
    EXPECT_LT(err_p, 1e-10 * (1.0 + P));
    EXPECT_LT(vel, 1e-12 * (1.0 + P));
    EXPECT_EQ(temp, 0.0);  // the method leaves the temperature alone
    EXPECT_NEAR(weight, -2.0 * factor * W * H, 1e-6);
    EXPECT_LT(free, 1e-6);
  }
}

TEST(Exim2dDecks, SubStepsAreReportedInOrderAndNineNodeElementsAreRefused) {
  PlaneDeck d = gravity_channel(1, 0.01);
  test::TempDir dir;
  test::write_file(dir / "golt.dat", d.text());
  const test::RunResult r = test::run_golt(dir.path(), "\n\n\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  std::vector<std::size_t> at;
  for (const char* s : {"ISTEP= ", "ITER= "}) at.push_back(r.out.find(s));
  ASSERT_NE(at[0], std::string::npos);
  ASSERT_NE(at[1], std::string::npos);
  EXPECT_LT(at[0], at[1]);  // the sub-steps come before the progress line
  std::string order;
  for (std::size_t p = r.out.find("ISTEP="); p != std::string::npos; p = r.out.find("ISTEP=", p + 1)) {
    std::size_t q = r.out.find_first_not_of(' ', p + 6);
    order += r.out[q];
  }
  EXPECT_EQ(order, "2345");

  PlaneDeck nine = d;
  nine.nodes = 9;
  nine.nx = 1;
  nine.ny = 2;
  test::TempDir dir9;
  test::write_file(dir9 / "golt.dat", nine.text());
  const test::RunResult r9 = test::run_golt(dir9.path(), "\n\n\n");
  EXPECT_NE(r9.status, 0);
  EXPECT_NE((r9.out + r9.err).find("NEEDS 4-NODE ELEMENTS"), std::string::npos) << r9.out << r9.err;
}

// A side-heated box of 8 x 8 four-node elements, T = 1 held on x = 0, free
// elsewhere, run to t = 0.04 under INDFL = 0: the step never advances a
// temperature, so every free one stayed 0 while the buoyancy of the held
// wall drove |u| up to 10, with status 0 and no word. A deck that solves
// heat is refused before the first step, naming the free temperature; so
// is a heat-only deck. Held temperatures alone (every code 5 = 1) are no
// heat problem, and run (the hydrostatic box above).
TEST(Exim2dDecks, ADeckThatSolvesHeatIsRefused) {
  PlaneDeck d;
  d.title = "SIDE-HEATED BOX";
  d.nodes = 4;
  d.nx = d.ny = 8;
  d.nstac = 0;
  d.metod = 2;
  d.indfl = 0;
  d.dens = 2.0;
  d.visc = 0.02;
  d.gy = -10.0;
  d.beta = 1.0;
  d.periods = {{4, 0.01}};
  d.fixed = [](double x, double y, int k) {
    if (k == 1 || k == 2) return x == 0.0 || x == 1.0 || y == 0.0 || y == 1.0;
    if (k == 4) return x == 0.0 && y == 1.0;
    return k == 5 && x == 0.0;
  };
  d.value = [](double, double, int k) { return k == 5 ? 1.0 : 0.0; };
  test::expect_refused(d, "INDFL=0: THE PLANE EXPLICIT-IMPLICIT METHOD (METOD=2) SOLVES FLOW ONLY AND NEVER "
                          "ADVANCES TEMPERATURES, YET NODE 2 HAS A FREE ONE");
  PlaneDeck heat_only = d;
  heat_only.indfl = 2;
  test::expect_refused(heat_only, "INDFL=2: THE PLANE EXPLICIT-IMPLICIT METHOD (METOD=2) SOLVES FLOW ONLY");
}

// The number after `key` in `text` (0 when there is none).
double figure_after(const std::string& text, const std::string& key) {
  const std::size_t at = text.find(key);
  return at == std::string::npos ? 0.0 : std::strtod(text.c_str() + at + key.size(), nullptr);
}

// A 4:1 contraction of 16 x 8 four-node elements: the width 4 of x < 2
// narrows smoothly to 1 by x = 4 (L = 8), the inflow u = 1.5 (1 - eta^2)
// prescribed at x = 0 (mean 1), the outlet's pressures 0, rho 2, mu 0.02.
// The throat runs four times faster than the inlet's peak, which is the U
// the input's estimate takes: within that estimate the step blew up with no
// word at input ("... WITHIN THE STABLE STEP ESTIMATED ... YET THE STEP IS
// UNSTABLE"). The run watches its own largest speed and warns once, with
// the estimate that speed gives, where DT exceeds it; a DT below that
// estimate runs quiet.
PlaneDeck contraction(int steps, double dt, double visc = 0.02) {
  PlaneDeck d;
  d.title = "4:1 CONTRACTION";
  d.nodes = 4;
  d.nx = 16;
  d.ny = 8;
  d.W = 8.0;
  d.H = 1.0;
  d.nstac = 0;
  d.metod = 2;
  d.iale = 1;
  d.dens = 2.0;
  d.visc = visc;
  d.nprint = steps;
  d.periods = {{steps, dt}};
  const double pi = std::acos(-1.0);
  d.place = [pi](double x, double y) {
    const double t = std::clamp((x - 2.0) / 2.0, 0.0, 1.0);
    const double w = 4.0 - 3.0 * 0.5 * (1.0 - std::cos(pi * t));
    return std::pair{x, (y - 0.5) * w};
  };
  d.fixed = [](double x, double y, int k) {
    if (k == 1 || k == 2) return x == 0.0 || y == 0.0 || y == 1.0;
    return k == 4 && x == 8.0;
  };
  d.value = [](double x, double y, int k) { return k == 1 && x == 0.0 ? 6.0 * y * (1.0 - y) : 0.0; };
  return d;
}

TEST(Exim2dDecks, AFlowThatOutrunsItsPrescribedSpeedsIsWarnedOfOnce) {
  const std::string outrun = "THE FLOW RUNS AT ";
  struct Case {
    double dt;
    bool warned;
  } const cases[] = {{0.03, true}, {0.004, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dt);
    test::TempDir dir;
    test::write_file(dir / "golt.dat", contraction(10, c.dt).text());
    const test::RunResult r = test::run_golt(dir.path(), "\n\n\n", 60);
    // No word at input: the DT is within the estimate for the inlet's speed.
    const std::size_t input = r.out.find("ISTEP=");
    ASSERT_NE(input, std::string::npos) << test::tail(r.out);
    EXPECT_EQ(r.out.rfind("*** WARNING", input), std::string::npos) << r.out.substr(0, input);
    const std::size_t at = r.out.find(outrun);
    EXPECT_EQ(at != std::string::npos, c.warned) << test::tail(r.out);
    if (!c.warned) {
      EXPECT_EQ(r.status, 0) << test::tail(r.out);
      continue;
    }
    EXPECT_EQ(r.out.find(outrun, at + 1), std::string::npos);  // once
    const double U = figure_after(r.out, outrun);
    EXPECT_GT(U, 2.0 * 1.5);  // the throat's speed
    EXPECT_NE(r.out.find("THE LARGEST PRESCRIBED SPEED 1.5000E+00 OVER THE RUN"), std::string::npos);
    // The estimate at the throat's speed: the convective limit of the
    // shortest edge (the throat's 1/8) at that speed.
    const double nu = 0.01, h = 0.125;
    const double limit = figure_after(r.out, " THE ESTIMATE IS ");
    EXPECT_NEAR(limit, 0.34 * h / U + 4.0 * nu / (U * U), 2e-3 * limit);
    EXPECT_LT(limit, c.dt);
    EXPECT_NE(r.out.find("REDUCE DT BELOW", at), std::string::npos);
  }
}

// Warned that its own speed gives a smaller stable step than the input's
// estimate, a run that then stops unstable names that smaller estimate in
// its last line, not the input's (the contraction at mu 0.004, DT 0.025,
// still growing at its step 400, had said "... IS WITHIN THE STABLE STEP
// ESTIMATED ... (3.1888E-02)" after the warning of 1.1194E-02).
TEST(Exim2dDecks, AnUnstableStopAfterTheOutrunWarningNamesTheFlowsEstimate) {
  test::TempDir dir;
  test::write_file(dir / "golt.dat", contraction(400, 0.025, 0.004).text());
  const test::RunResult r = test::run_golt(dir.path(), "\n\n\n", 120);
  ASSERT_EQ(r.status, 1) << test::tail(r.out);
  const std::size_t warned = r.out.find("THE FLOW RUNS AT ");
  ASSERT_NE(warned, std::string::npos) << test::tail(r.out);
  const double flows = figure_after(r.out, " THE ESTIMATE IS ");
  const std::string stop = r.out.substr(r.out.find("*** THE EXPLICIT-IMPLICIT STEP (METOD=2)", warned));
  EXPECT_EQ(stop.find("IS WITHIN THE STABLE STEP"), std::string::npos) << stop;
  const std::string named = "IS ABOVE THE STABLE STEP ESTIMATED AT THE FLOW'S OWN SPEED U = ";
  ASSERT_NE(stop.find(named), std::string::npos) << stop;
  EXPECT_NEAR(figure_after(stop, named), figure_after(r.out, "THE FLOW RUNS AT "), 1e-3);
  EXPECT_NEAR(figure_after(stop, "REDUCE DT BELOW "), flows, 1e-3 * flows);
  EXPECT_LT(flows, 0.025);
}

// The viscous sub-steps are forward Euler steps with the lumped area: stable
// while DT lambda_max(ML^-1 K) / rho <= 2. On the gravity channel (8 layers
// of h = 1/8 between fixed walls, nu = 0.1) the highest mode is the layered
// one, lambda = 4 nu / h^2 sin^2(7 pi / 16): the stable step is 0.0812. A
// step above it is warned of at input, on the console and in the listing,
// and one below runs to the end without a word.
double channel_limit() {
  const double pi = std::acos(-1.0);
  const double h = 1.0 / 8, nu = 0.1;
  return 2.0 / (4 * nu / (h * h) * std::pow(std::sin(7 * pi / 16), 2));
}

TEST(Exim2dDecks, StepsAboveTheStableStepAreWarnedOf) {
  const double limit = channel_limit();
  const std::string warning = "*** WARNING: DT =";
  for (const double f : {0.9, 1.3}) {
    SCOPED_TRACE(f);
    PlaneDeck d = gravity_channel(400, f * limit);
    d.irest = 0;
    test::TempDir dir;
    test::write_file(dir / "golt.dat", d.text());
    const test::RunResult r = test::run_golt(dir.path(), "\n\n\n");
    EXPECT_EQ(r.status, 0) << test::tail(r.out);
    for (const std::string& text : {r.out, test::read_file(dir / "golt.lst")}) {
      if (f < 1.0) {
        EXPECT_EQ(text.find(warning), std::string::npos) << text.substr(0, 4000);
        continue;
      }
      ASSERT_NE(text.find(warning), std::string::npos) << text.substr(0, 4000);
      EXPECT_NEAR(figure_after(text, warning), f * limit, 1e-3);
      EXPECT_NEAR(figure_after(text, "STABLE STEP OF THE EXPLICIT-IMPLICIT METHOD (METOD=2), ESTIMATED AS"), limit,
                  0.005 * limit);
    }
  }
}

// The convection sub-step is explicit too. On the lid-driven cavity at Re
// 1000 (16 x 16 elements, h / U = 0.0625, Re_h = U h / nu = 62.5) run from
// rest to t = 300, DT 0.024 and 0.025 (0.38, 0.40 h/U) settle (the largest
// change of a velocity over 10-12 time units falls fourfold each time, to
// 1e-13; the least u on x = 0.5 -0.49278, -0.49288), DT 0.03 (0.48 h/U)
// holds four digits at t = 100, then grows (status 1 at t = 300), DT 0.035
// and 0.04 grow after t = 60-100, DT 0.05 swings by 1.5 % about a state
// 27 % off (-0.361) and 0.06 never settles; the viscous limit is 1.9. The
// estimate (0.34 + 4 / Re_h) h / U = 0.02525 lies between the DTs that hold
// and those that do not. Density 2 and viscosity 0.002: a viscosity taken
// for the kinematic one would give 0.02925 (the estimate's figure fails).
TEST(Exim2dDecks, TheConvectiveLimitLiesBetweenTheCavitysSoundAndWrongSteps) {
  const double h = 1.0 / 16, U = 1.0, nu = 0.001;
  const double limit = 0.34 * h / U + 4.0 * nu / (U * U);
  for (const double dt : {0.02, 0.025, 0.03, 0.035, 0.05, 0.06}) {
    SCOPED_TRACE(dt);
    PlaneDeck d = test::lid_driven_cavity(4, 16, U, 2.0 * nu);
    d.dens = 2.0;
    d.metod = 2, d.nstac = 0, d.irest = 0;
    d.periods = {{6000, dt}};
    test::TempDir dir;
    test::write_file(dir / "golt.dat", d.text());
    const test::RunResult r = test::run_golt(dir.path(), "\n\n\n");
    EXPECT_EQ(r.status, 0) << test::tail(r.out);
    if (dt < limit) {
      EXPECT_EQ(r.out.find("*** WARNING"), std::string::npos) << r.out.substr(0, 3000);
      continue;
    }
    EXPECT_NEAR(figure_after(r.out, "STABLE STEP OF THE EXPLICIT-IMPLICIT METHOD (METOD=2), ESTIMATED AS"), limit,
                1e-4 * limit)
        << r.out.substr(0, 3000);
    EXPECT_NEAR(figure_after(r.out, "THE CELL REYNOLDS NUMBER RE_H = U H/NU ="), U * h / nu, 0.01);
    EXPECT_NE(r.out.find("SETTLE TO ANOTHER STATE THAN THE STEADY ANSWER OF THE MESH"), std::string::npos);
    const double advice = figure_after(r.out, "REDUCE DT BELOW");
    EXPECT_LE(advice, limit);
    EXPECT_GT(advice, 0.999 * limit);
  }
}

TEST(Exim2dDecks, AStepJustAboveTheStableOneIsToldApartFromIt) {
  // DT within a unit of the estimate's fifth digit: the warning shows the
  // two as different figures (at four decimals both had read alike), and
  // its advice is a figure at or below the stable step, which no longer
  // warns.
  const std::string warning = "*** WARNING: DT = ", estimate = "ESTIMATED AS ", advice = "REDUCE DT BELOW ";
  auto figure = [](const std::string& text, const std::string& key) {
    const std::size_t at = text.find(key);
    return at == std::string::npos ? std::string() : text.substr(at + key.size(), text.find_first_of(" ,:\n", at + key.size()) - at - key.size());
  };
  auto console = [](double dt) {
    std::vector<std::string> lines = test::lines_of(gravity_channel(1, 1.0).text());
    char card[40];
    std::snprintf(card, sizeof card, "%5d%10.8f", 1, dt);
    for (std::string& l : lines)
      if (l.rfind("    1 1.000E+00", 0) == 0) l = card;
    std::string deck;
    for (const std::string& l : lines) deck += l + "\n";
    test::TempDir dir;
    test::write_file(dir / "golt.dat", deck);
    return test::run_golt(dir.path(), "\n\n\n").out;
  };
  const std::string far = console(1.3 * channel_limit());
  const double shown = std::strtod(figure(far, estimate).c_str(), nullptr);
  ASSERT_GT(shown, 0.0) << test::tail(far);
  EXPECT_NEAR(std::strtod(figure(far, warning).c_str(), nullptr), 1.3 * channel_limit(), 1e-5);
  EXPECT_EQ(figure(far, advice), figure(far, estimate));
  const double unit = std::pow(10.0, std::floor(std::log10(shown)) - 4);
  bool warned = false;
  for (int k = 1; k <= 10 && !warned; ++k) {
    const double dt = shown + 0.1 * k * unit;
    const std::string out = console(dt);
    if (out.find(warning) == std::string::npos) continue;
    warned = true;
    SCOPED_TRACE(dt);
    EXPECT_NEAR(std::strtod(figure(out, warning).c_str(), nullptr), dt, 1e-9);
    EXPECT_NE(figure(out, warning), figure(out, estimate)) << out.substr(0, 600);
    EXPECT_LT(std::strtod(figure(out, estimate).c_str(), nullptr), dt);
    const std::string below = figure(out, advice);
    EXPECT_EQ(console(std::strtod(below.c_str(), nullptr)).find(warning), std::string::npos) << below;
  }
  EXPECT_TRUE(warned);
}

// The start-up of the gravity channel on its own 8 layers, exact in time:
// the lumped recurrence of ChannelStartUpFollowsTheLumpedExplicitRecurrence
// with a step a thousandth of the stable one.
double centre_in_time(double t) {
  const int ny = 8;
  const double h = 1.0 / ny, nu = 0.1, g = 1.0, dt = channel_limit() / 1000;
  std::vector<double> u(ny + 1, 0.0), next(ny + 1, 0.0);
  for (double at = 0.0; at < t - 0.5 * dt; at += dt) {
    const double step = std::min(dt, t - at);
    for (int j = 1; j < ny; ++j) next[j] = u[j] + step * (g + nu * (u[j - 1] - 2 * u[j] + u[j + 1]) / (h * h));
    u = next;
  }
  return u[ny / 2];
}

// Above the stable step the fastest mode of the viscous sub-step grows by
// |1 - 2 DT / limit| a step and changes its sign in every step. Between
// 1.04 and 1.12 times the limit the start-up had run to its end with status
// 0 on that growth (the centre line at 2.5 where the steady speed is 1.25,
// at 1.12 times it on examples/startup.dat), and at 1.3 times it the step
// files had held velocities up to 1e3 before the stop. The run now stops as
// soon as the change of its velocities from step to step has reversed its
// sign and grown for a few steps, before its values leave the start-up: no
// step it writes is further from the start-up exact in time than about the
// first-order error of the step (1.6 % of the steady speed at 0.97 times
// the limit, which runs to its end; 2.1 to 2.5 % at the stops).
TEST(Exim2dDecks, StepsAboveTheStableStepStopBeforeTheirResultsGrow) {
  const double limit = channel_limit(), steady = 1.25;
  for (const double f : {0.97, 1.04, 1.12, 1.3}) {
    SCOPED_TRACE(f);
    PlaneDeck d = gravity_channel(60, f * limit);
    d.nprint = 1;
    d.ibound = 1;  // a VTK file per step
    test::TempDir dir;
    test::write_file(dir / "golt.dat", d.text());
    const test::RunResult r = test::run_golt(dir.path(), "\n\n\n");
    int files = 0;
    double worst = 0.0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
      const std::string name = e.path().filename().string();
      if (name.rfind("GOLT", 0) != 0 || e.path().extension() != ".vtk") continue;
      ++files;
      const int step = std::stoi(name.substr(4, 4));
      const test::VtkVelocities v = test::read_vtk_velocities(e.path());
      const double exact = centre_in_time(step * f * limit);
      for (std::size_t n = 0; n < v.points.size(); ++n)
        if (std::fabs(v.points[n][1] - 0.5) < 1e-9) worst = std::max(worst, std::fabs(v.velocity[n][0] - exact));
    }
    EXPECT_LT(worst, 0.03 * steady) << files << " files";
    if (f < 1.0) {
      EXPECT_EQ(r.status, 0) << test::tail(r.out);
      EXPECT_EQ(files, 60);
      continue;
    }
    EXPECT_EQ(r.status, 1) << test::tail(r.out);
    EXPECT_NE(r.out.find("*** THE EXPLICIT-IMPLICIT STEP (METOD=2) IS UNSTABLE IN STEP"), std::string::npos)
        << test::tail(r.out);
    EXPECT_NE(r.out.find("HAS REVERSED ITS SIGN AND GROWN"), std::string::npos) << test::tail(r.out);
    EXPECT_NE(r.out.find("IS ABOVE THE STABLE STEP OF THE METHOD, ESTIMATED AS"), std::string::npos);
    EXPECT_NE(r.out.find("REDUCE DT BELOW"), std::string::npos);
    EXPECT_EQ(r.out.find("NOT FINITE"), std::string::npos);
    EXPECT_NE(test::read_file(dir / "golt.lst").find("IS UNSTABLE IN STEP"), std::string::npos);
    EXPECT_LT(files, 60);
    // The step the reversals began after, whose files on may hold them.
    const double from = figure_after(r.out, "THE REVERSALS BEGAN AFTER STEP ");
    EXPECT_GT(from, 0.0) << test::tail(r.out);
    EXPECT_LT(from, figure_after(r.out, "IS UNSTABLE IN STEP "));
    EXPECT_NE(r.out.find("THE RESULTS WRITTEN FROM STEP " + std::to_string(static_cast<int>(from)) +
                         " ON MAY ALREADY HOLD THE GROWTH"),
              std::string::npos);
  }
}

// The same channel in micrometres (its lengths times 1e-6 and DT times
// 1e-12, g and the viscosity kept: its velocities are those of the metre
// deck times 1e-12, its fastest mode the same) stops in the same step, and
// runs to its end where the metre deck does. (The stop had judged the
// reversals against the convergence tests' velocity scale, whose regime
// turns with the units: the micrometre deck stopped in steps 41, 27 and 7
// of startup.dat at 1.04, 1.065 and 1.27 times its estimate, against 24,
// 18 and 7.)
TEST(Exim2dDecks, AnUnstableStepStopsInTheSameStepWhateverTheUnits) {
  // The channel of startup.dat: 2 x 16 elements, 0.25 x 1.
  const double pi = std::acos(-1.0), h = 1.0 / 16;
  const double limit = 2.0 / (4 * 0.1 / (h * h) * std::pow(std::sin(15 * pi / 32), 2));
  for (const double f : {0.97, 1.04, 1.065, 1.27}) {
    SCOPED_TRACE(f);
    int status[2] = {}, step[2] = {};
    for (const int micro : {0, 1}) {
      const double L = micro ? 1e-6 : 1.0;
      PlaneDeck d = gravity_channel(60, f * limit * L * L);
      d.ny = 16;
      d.W = 0.25 * L, d.H *= L;
      const double W = d.W, H = d.H;
      d.fixed = [W, H](double x, double y, int k) {
        if (k == 1 || k == 2) return y == 0.0 || y == H;
        if (k == 4) return x == 0.0 || x == W;
        return false;
      };
      test::TempDir dir;
      test::write_file(dir / "golt.dat", d.text());
      const test::RunResult r = test::run_golt(dir.path(), "\n\n\n");
      status[micro] = r.status;
      step[micro] = static_cast<int>(figure_after(r.out, "IS UNSTABLE IN STEP "));
    }
    EXPECT_EQ(status[0], f < 1.0 ? 0 : 1);
    EXPECT_EQ(status[1], status[0]);
    EXPECT_EQ(step[1], step[0]);
  }
}

// Where fluid enters through an open boundary (its velocity free, its
// pressure prescribed) the step is unstable, at any DT, above a cell
// Reynolds number of about 6. The gravity channel of examples/startup.dat
// (2 x 8 elements 1/8 long) with both ends open at Re 100 (centre speed 1,
// nu 0.01: cell Reynolds number 12.5) grows from rounding from t = 40 on and
// ran to 3e3 before the stop, which blamed a free pressure on an open outlet
// that the deck does not have. It now stops once its velocity passes what
// the flow can reach (here the steady centre speed), naming the open inflow
// and what works. At Re 40 (5), or with the inflow profile prescribed at
// Re 100, the channel runs to its end; with the outlet's pressure left free
// the stop names that.
TEST(Exim2dDecks, OpenInflowAboveItsReynoldsNumberIsStoppedNamingIt) {
  auto channel = [](double Re) {
    PlaneDeck d = gravity_channel(1500, 0.04);
    d.W = 0.25;
    d.fixed = [](double x, double y, int k) {
      if (k == 1 || k == 2) return y == 0.0 || y == 1.0;
      return k == 4 && (x == 0.0 || x == 0.25);
    };
    d.visc = 1.0 / Re;
    d.gx = 8.0 / Re;  // centre speed g H^2 / (8 nu) = 1
    return d;
  };
  struct Row {
    const char* what;
    PlaneDeck deck;
    int status;
    const char* cause;  // in the stop's message
  };
  PlaneDeck open = channel(100);
  open.nprint = 50;
  open.ibound = 1;  // a VTK file every 50 steps
  std::vector<Row> rows = {{"both ends open, Re 100", open, 1, "FLUID ENTERS THROUGH AN OPEN BOUNDARY"},
                           {"both ends open, Re 40", channel(40), 0, nullptr}};
  PlaneDeck inflow = channel(100);
  inflow.gx = 0.0;
  inflow.fixed = [](double x, double y, int k) {
    if (k == 1 || k == 2) return y == 0.0 || y == 1.0 || x == 0.0;
    return k == 4 && x == 0.25;
  };
  inflow.value = [](double x, double y, int k) { return k == 1 && x == 0.0 ? 4 * y * (1 - y) : 0.0; };
  rows.push_back({"the inflow profile prescribed, Re 100", inflow, 0, nullptr});
  PlaneDeck outlet = channel(100);
  outlet.fixed = [](double x, double y, int k) {
    if (k == 1 || k == 2) return y == 0.0 || y == 1.0;
    return k == 4 && x == 0.0;
  };
  rows.push_back({"the outlet's pressure free", outlet, 1, "ON AN OPEN BOUNDARY, WHERE THE VELOCITY IS FREE, HAS A FREE "
                                                           "PRESSURE, WHICH MAKES THE STEP UNSTABLE AT ANY DT"});
  std::string open_inflow;  // the console of the first row
  std::vector<std::pair<int, double>> written;  // its files: step, largest u
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    test::TempDir dir;
    test::write_file(dir / "golt.dat", row.deck.text());
    const test::RunResult r = test::run_golt(dir.path(), "\n\n\n");
    if (open_inflow.empty()) {
      open_inflow = r.out;
      for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
        const std::string name = e.path().filename().string();
        if (name.rfind("GOLT", 0) != 0 || e.path().extension() != ".vtk") continue;
        double u = 0.0;
        for (const auto& v : test::read_vtk_velocities(e.path()).velocity) u = std::max(u, v[0]);
        written.emplace_back(std::stoi(name.substr(4, 4)), u);
      }
    }
    EXPECT_EQ(r.status, row.status) << test::tail(r.out);
    EXPECT_EQ(r.out.find("*** WARNING"), std::string::npos) << r.out.substr(0, 3000);
    if (!row.cause) continue;
    EXPECT_NE(r.out.find(row.cause), std::string::npos) << test::tail(r.out);
    EXPECT_NE(r.out.find("IS WITHIN THE STABLE STEP"), std::string::npos);
    EXPECT_NE(r.out.find("OR SOLVE WITH METOD=1"), std::string::npos);
  }
  // The open inflow: the figure it is measured against, what works, and
  // the step at which it stops (u 1.3 against the steady 1.0).
  const std::string& out = open_inflow;
  EXPECT_NE(out.find("ABOVE A CELL REYNOLDS NUMBER OF ABOUT 6"), std::string::npos) << test::tail(out);
  EXPECT_NE(out.find("PRESCRIBE THE INFLOW VELOCITY THERE, MAKE THE ELEMENTS THERE SHORTER ACROSS THE BOUNDARY, "
                       "OR SOLVE WITH METOD=1"),
            std::string::npos);
  EXPECT_NE(out.find("BEYOND ANY SPEED THE FLOW CAN REACH"), std::string::npos);
  EXPECT_EQ(out.find("FREE PRESSURE"), std::string::npos);
  const std::size_t grew = out.find("THE LARGEST VELOCITY GREW FROM");
  ASSERT_NE(grew, std::string::npos) << test::tail(out);
  const double reached = figure_after(out.substr(grew), " TO ");
  EXPECT_GT(reached, 1.25);
  EXPECT_LT(reached, 1.4);
  EXPECT_NEAR(figure_after(out, "HERE ABOUT"), 12.5, 0.1);

  // The growth shows in the files written before the stop (their largest u
  // past the steady 1.0, which the start-up from rest never passes); the
  // stop names the step it grew from, before the first file it spoiled and
  // after every file that is sound, so that the user knows which to
  // distrust.
  const std::string since = "(THE ROOT OF THE SUM OF ITS SQUARES OVER EVERY NODE) HAS GROWN SINCE STEP ";
  ASSERT_NE(out.find(since), std::string::npos) << test::tail(out);
  const int from = static_cast<int>(figure_after(out, since));
  EXPECT_NE(out.find("THE RESULTS WRITTEN FROM STEP " + std::to_string(from) + " ON MAY ALREADY HOLD THE GROWTH"),
            std::string::npos);
  int spoiled = 0, sound = 0;  // the first spoiled file's step, the last sound one's
  for (const auto& [step, u] : written) {
    if (u > 1.001) spoiled = spoiled ? std::min(spoiled, step) : step;
    else sound = std::max(sound, step);
  }
  ASSERT_GT(spoiled, 0) << written.size() << " files";
  EXPECT_LT(sound, spoiled);
  EXPECT_LT(from, spoiled);
  // Not long before them either: within two print intervals of the last
  // file under 1.001 (step 1350, which holds 0.1 % of growth already; the
  // stop names step 1277, and comes at 1489).
  EXPECT_GT(from, sound - 100);
}

// The unit box of 16 x 16 elements (nu 0.5) under the plane dilation
// (MODMOT = 1) about its corner: the mesh starts the run at 1 - k of its
// size and returns to it every period, so its stable step is (1 - k)^2
// that of the deck's coordinates (y alone dilating: between the two). The
// box holds the shear flow u = y on its walls, which the dilation's inflow
// factor scales (VOLBAS makes its largest value 1.78); VOLCHG 11.7 gives
// k = 0.40. The input had estimated the step on the deck's coordinates
// (3.958e-3, no warning at DT 2e-3), and the run stopped in step 17 quoting
// 1.4686e-3.
PlaneDeck dilating_box(double dt, int wmp31, double volchg, bool tuned_inflow = true) {
  PlaneDeck d;
  d.nodes = 4;
  d.nx = d.ny = 16;
  d.nstac = 0;
  d.metod = 2;
  d.iale = 1;
  d.visc = 0.5;
  d.periods = {{100, dt}};
  d.nprint = 100;
  d.modmot = 1;
  const double pi = std::acos(-1.0);
  const double a = std::cbrt(1.0 + volchg), k = (a - 1) / (a + 1);
  // The inflow factor 3 w V0 k g^2 cos / (pi D^2 / 4) with D = 1 and
  // V0 = VOLBAS + pi / 2 + 2500 VOLCHG 1.70710856: V0 = pi / (24 pi k).
  const double volbas = tuned_inflow ? 1.0 / (24.0 * k) - pi / 2 - 2500 * volchg * 1.7071085623775817 : 0.0;
  char c1[120], c2[120];
  std::snprintf(c1, sizeof c1, "%10.3f%10.7f%10.7f%10.7f%10.7f%10.7f%10.7f%5d", 1.0, volchg, 0.0, 1.0, 0.0, 0.0, 0.0,
                wmp31);
  std::snprintf(c2, sizeof c2, "%5d%5d%10.7f%10.7f%10.7f%5d%10.3f", 0, 0, 0.0, 0.0, 0.0, 0, volbas);
  d.motion_cards = {c1, c2};
  d.fixed = [](double x, double y, int q) {
    if (q == 1 || q == 2) return x == 0.0 || x == 1.0 || y == 0.0 || y == 1.0;
    return q == 4 && x == 0.0 && y == 0.0;
  };
  d.value = [](double, double y, int q) { return q == 1 ? y : 0.0; };
  return d;
}

TEST(Exim2dDecks, StableStepOfADilatingMeshIsThatOfItsSmallestState) {
  const char* estimate = "STABLE STEP OF THE EXPLICIT-IMPLICIT METHOD (METOD=2), ESTIMATED AS";
  const double deck = 3.958e-3, k = (std::cbrt(12.7) - 1) / (std::cbrt(12.7) + 1);
  struct Row {
    const char* what;
    PlaneDeck d;
    double estimate;  // the warning's, 0 for none
    int status;       // of the run
  };
  PlaneDeck still = dilating_box(2e-3, 0, 11.7);
  still.modmot = 0;
  still.motion_cards.clear();
  const Row rows[] = {
      {"both axes dilating, DT 2e-3", dilating_box(2e-3, 0, 11.7), deck * (1 - k) * (1 - k), 1},
      {"both axes dilating, DT 1.3e-3", dilating_box(1.3e-3, 0, 11.7), 0.0, 0},
      {"y alone dilating, DT 2e-3", dilating_box(2e-3, 2, 11.7), -1.0, 1},
      {"the mesh at rest, DT 2e-3", still, 0.0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    for (const int irest : {0, 1}) {
      PlaneDeck d = row.d;
      d.irest = irest;
      test::TempDir dir;
      test::write_file(dir / "golt.dat", d.text());
      const test::RunResult r = test::run_golt(dir.path(), "\n\n\n");
      EXPECT_EQ(r.status, irest == 0 ? 0 : row.status) << test::tail(r.out);
      const double warned = figure_after(r.out, estimate);
      if (row.estimate == 0.0) {
        EXPECT_EQ(r.out.find("*** WARNING"), std::string::npos) << r.out.substr(0, 3000);
        continue;
      }
      if (row.estimate > 0.0) { EXPECT_NEAR(warned, row.estimate, 2e-3 * row.estimate); }
      EXPECT_GT(warned, deck * (1 - k) * (1 - k) * 0.999);
      EXPECT_LT(warned, 0.9 * deck);
      EXPECT_NE(r.out.find("ON THE MESH AT THE SMALLEST SIZE THE WALL MOTION GIVES IT OVER THE RUN, 6.0"),
                std::string::npos);
      if (irest == 0) continue;
      // The stop quotes the estimate on the mesh of its step, as the input
      // did, or the smaller one at the flow's own speed where the run warned
      // of that.
      const std::size_t stop = r.out.find("IS ABOVE THE STABLE STEP OF THE METHOD, ESTIMATED");
      ASSERT_NE(stop, std::string::npos) << test::tail(r.out);
      const double quoted = figure_after(r.out.substr(stop).substr(r.out.substr(stop).find(" AS ")), " AS ");
      const std::size_t outrun = r.out.find("THE FLOW RUNS AT ");
      if (outrun == std::string::npos) {
        EXPECT_NEAR(quoted, warned, 0.03 * warned);
      } else {
        const double flows = figure_after(r.out.substr(outrun), " THE ESTIMATE IS ");
        EXPECT_LT(flows, 1.03 * warned);
        EXPECT_NEAR(quoted, flows, 1e-3 * flows);
        EXPECT_NE(r.out.find("ESTIMATED AT THE FLOW'S OWN SPEED U = ", stop), std::string::npos);
      }
    }
  }
  // MODMOT = 1 scales the prescribed values by the dilation's inflow factor
  // (2.4e5 at its largest with VOLBAS = 0): the convective limit takes it.
  PlaneDeck d = dilating_box(1.3e-3, 0, 11.7, false);
  d.irest = 0;
  test::TempDir dir;
  test::write_file(dir / "golt.dat", d.text());
  const test::RunResult r = test::run_golt(dir.path(), "\n\n\n");
  EXPECT_NE(r.out.find("THE CONVECTIVE LIMIT (0.34 + 4/RE_H) H/U OF THE SHORTEST ELEMENT EDGE"), std::string::npos) << r.out.substr(0, 3000);
  EXPECT_GT(figure_after(r.out, "AT THE LARGEST PRESCRIBED SPEED U ="), 1e5);
}

// The gravity channel under the plane dilation of y (MODMOT = 1,
// WMP31 = 2): its walls, fixed with no record, move with the mesh, and the
// top one at the motion's rate. The walls take the velocity the wall
// motion gives them, as in the coupled method's twin (4-node penalty,
// METOD = 1, IALE = 1) of the same deck: the same rule. (The explicit step had put
// them back to their velocity of the step's start in every sub-step: 0 at
// the top wall in every step under IALE = 0, the start time's rate for
// ever under IALE = 1.)
TEST(Exim2dDecks, WallsTheMotionMovesTakeItsVelocity) {
  auto dilating = [](PlaneDeck d) {
    d.modmot = 1;
    char c1[120], c2[120];
    std::snprintf(c1, sizeof c1, "%10.3f%10.7f%10.7f%10.7f%10.7f%10.7f%10.7f%5d", 1.0, 1.0, 0.0, 1.0, 0.0, 0.0,
                  0.0, 2);
    std::snprintf(c2, sizeof c2, "%5d%5d%10.7f%10.7f%10.7f%5d%10.3f", 0, 0, 0.0, 0.0, 0.0, 0, 0.0);
    d.motion_cards = {c1, c2};
    d.gx = 0.0;
    d.nprint = 1;
    return d;
  };
  // 0.3 s: the top wall moves at 0.62 (the dilation about y = 0, its rate
  // near the largest).
  PlaneDeck twin = dilating(gravity_channel(20, 0.015));
  twin.metod = 1;
  twin.ipenal = 1;
  twin.penalt = 1e6;
  test::TempDir twin_dir;
  ASSERT_EQ(run(twin_dir, twin), 0);
  std::vector<double> wall, field;
  for (int i = 0; i < twin.mx(); ++i) wall.push_back(test::node_value(twin.node(i, twin.my() - 1), 2));
  for (int n = 1; n <= twin.mx() * twin.my(); ++n)
    for (const int k : {1, 2}) field.push_back(test::node_value(n, k));
  ASSERT_GT(wall[0], 0.3);
  double off[2] = {};  // the largest distance from the twin's field under IALE 0 and 1
  for (const int iale : {0, 1}) {
    SCOPED_TRACE("IALE=" + std::to_string(iale));
    PlaneDeck d = dilating(gravity_channel(20, 0.015));
    d.iale = iale;
    test::TempDir dir;
    ASSERT_EQ(run(dir, d), 0);
    for (int i = 0; i < d.mx(); ++i) {
      EXPECT_NEAR(test::node_value(d.node(i, d.my() - 1), 2), wall[i], 1e-12 * wall[0]) << "top node " << i;
      EXPECT_EQ(test::node_value(d.node(i, 0), 2), 0.0) << "bottom node " << i;
    }
    // The flow between them carries the wall's motion.
    EXPECT_GT(test::node_value(d.node(0, d.my() / 2), 2), 0.2 * wall[0]);
    for (int n = 1, j = 0; n <= d.mx() * d.my(); ++n)
      for (const int k : {1, 2}) off[iale] = std::max(off[iale], std::fabs(test::node_value(n, k) - field[j++]));
  }
  // Under IALE = 1 the step convects relative to the mesh velocity, as the
  // twin does, and comes nearer its field (0.14 against 0.20 of IALE = 0,
  // the convection of a mesh at rest; the two had been one answer).
  EXPECT_LT(off[1], 0.85 * off[0]);
}



// examples/startup.dat with STEPS steps of DT, printed every NPRINT, and
// the FLUID-CARD's GX and AMI when given (gx > 0).
std::string startup_deck(int steps, double dt, int nprint, double gx = 0.0, double ami = 0.0) {
  std::string text;
  for (const std::string& line : test::lines_of(test::read_file(test::source_path("examples/startup.dat")))) {
    char b[120];
    std::string l = line;
    if (l.rfind("        51    1    1    0    1  125", 0) == 0) {
      std::snprintf(b, sizeof b, "%10d%5d%5d%5d%5d%5d%5d%5d%5d%5d", 51, 1, 1, 0, 1, nprint, 1, 0, 0, 1);
      l = b;
    } else if (l == "  250     0.004") {
      std::snprintf(b, sizeof b, "%5d%10.4f", steps, dt);
      l = b;
    } else if (gx > 0.0 && l.rfind("       1.0       0.0       0.0       0.1", 0) == 0) {
      std::snprintf(b, sizeof b, "%10.4f%10.4f%10.4f%10.4f%10.4f%10.4f", gx, 0.0, 0.0, ami, 0.0, 0.0);
      l = b;
    }
    text += l + "\n";
  }
  return text;
}

// A run that ends while its step grows ends as the stop does, with status 1,
// naming the step the growth began from: startup.dat at Re 100 (GX 0.08,
// AMI 0.01), whose open inflow grows from rounding from step 1101 on and
// is stopped in step 1262, run for 1240 steps only, had ended with status 0,
// its last step's u 1.0901 against the steady 0.992 and v 0.0294 where 0 is
// exact. Sound runs stay quiet wherever they end: the start-up at DT 0.004,
// at 0.018 to its steady state (its change falls to rounding) and at 0.0197
// (just within its stable step, 0.019723); a channel fed by a pulsating
// inflow profile, whose change over a step rises tenfold and more from its
// least with the drive, cut short at such a rise (at a rise of the change
// from the drive's turning point, and at the start of a drive rising from
// 0). (The Re 40 and profile-fed Re 100 channels, and the dilating boxes,
// run to their ends in the tests above.)
TEST(Exim2dDecks, ARunThatEndsWhileItsStepGrowsEndsWithStatus1) {
  test::TempDir dir;
  test::write_file(dir / "golt.dat", startup_deck(1240, 0.04, 50, 0.08, 0.01));
  const test::RunResult r = test::run_golt(dir.path(), "\n\n\n");
  EXPECT_EQ(r.status, 1) << test::tail(r.out);
  EXPECT_NE(r.out.find("*** THE EXPLICIT-IMPLICIT STEP (METOD=2) IS STILL GROWING IN STEP 1240, THE LAST OF THE RUN"),
            std::string::npos)
      << test::tail(r.out);
  EXPECT_NE(r.out.find("WHILE ITS DRIVE STAYS THE SAME"), std::string::npos);
  EXPECT_NE(r.out.find("FLUID ENTERS THROUGH AN OPEN BOUNDARY"), std::string::npos);
  EXPECT_NE(r.out.find("THE RESULTS OF STEP 1240 ARE NOT WRITTEN"), std::string::npos);
  // Two quantities, each under its own name: the largest change of one
  // velocity over the last step, and the norm of the change of all of them,
  // which grew to at least that. (Both had been "the change of the
  // velocities over a step".)
  const double largest = figure_after(r.out, "THE LARGEST CHANGE OF ONE FREE VELOCITY OVER THE STEP IS");
  const std::size_t norm = r.out.find("THE NORM OF THE CHANGE OF THE FREE VELOCITIES OVER A STEP");
  ASSERT_NE(norm, std::string::npos) << test::tail(r.out);
  EXPECT_GT(largest, 0.0);
  EXPECT_GE(figure_after(r.out.substr(norm), " TO "), largest);
  EXPECT_NE(test::read_file(dir / "golt.lst").find("IS STILL GROWING IN STEP 1240"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir / "GOLT1240.vtk"));
  // The step it names lies between the last sound file and the first one
  // the growth spoiled (u above the steady 0.992 of the centre line), as
  // the stop's does when the run goes on to it.
  const std::string since = "(THE ROOT OF THE SUM OF ITS SQUARES OVER EVERY NODE) HAS GROWN SINCE STEP ";
  const int from = static_cast<int>(figure_after(r.out, since));
  EXPECT_NE(r.out.find("THE RESULTS WRITTEN FROM STEP " + std::to_string(from) + " ON MAY ALREADY HOLD THE GROWTH"),
            std::string::npos)
      << test::tail(r.out);
  int spoiled = 0, sound = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    const std::string name = e.path().filename().string();
    if (name.rfind("GOLT", 0) != 0 || e.path().extension() != ".vtk") continue;
    double u = 0.0;
    for (const auto& v : test::read_vtk_velocities(e.path()).velocity) u = std::max(u, v[0]);
    const int step = std::stoi(name.substr(4, 4));
    if (u > 0.995) spoiled = spoiled ? std::min(spoiled, step) : step;
    else sound = std::max(sound, step);
  }
  ASSERT_GT(spoiled, 0);
  EXPECT_LT(sound, spoiled);
  EXPECT_LT(from, spoiled);
  EXPECT_GT(from, sound - 150);

  // The sound runs.
  const double pi = std::acos(-1.0);
  auto pulsating = [pi](int steps, bool from_rest) {
    PlaneDeck d = gravity_channel(steps, 0.04);
    d.W = 0.25;
    d.visc = 0.01;
    d.gx = 0.0;
    d.fixed = [](double x, double y, int k) {
      if (k == 1 || k == 2) return y == 0.0 || y == 1.0 || x == 0.0;
      return k == 4 && x == 0.25;
    };
    d.value = [](double x, double y, int k) { return k == 1 && x == 0.0 ? 4 * y * (1 - y) : 0.0; };
    // Period 4: 40 points a period.
    d.tf.clear();
    for (int i = 0; i <= 40 * 4; ++i) {
      const double t = 0.1 * i, phase = 2 * pi * t / 4;
      d.tf.push_back({t, from_rest ? 1 - std::cos(phase) : 1 + 0.5 * std::sin(phase)});
    }
    return d.text();
  };
  const std::pair<const char*, std::string> sound_runs[] = {
      {"startup.dat", startup_deck(250, 0.004, 125)},
      {"startup.dat at DT 0.018 to its steady state", startup_deck(2000, 0.018, 2000)},
      {"startup.dat at DT 0.0197", startup_deck(1000, 0.0197, 1000)},
      {"a pulsating inflow, cut at a rise of its change", pulsating(252, false)},
      {"an inflow rising from rest, cut in its rise", pulsating(27, true)},
  };
  for (const auto& [what, deck] : sound_runs) {
    SCOPED_TRACE(what);
    test::TempDir sound_dir;
    test::write_file(sound_dir / "golt.dat", deck);
    const test::RunResult q = test::run_golt(sound_dir.path(), "\n\n\n");
    EXPECT_EQ(q.status, 0) << test::tail(q.out);
    EXPECT_EQ(q.out.find("***"), std::string::npos) << test::tail(q.out);
  }
}

// A flow on a drive that stays the same, which neither settles nor grows,
// is warned of at the run's end (status 0): the lid-driven cavity at Re
// 2000 (density 2, viscosity 0.001) on 16 x 16 four-node elements from rest
// at DT 0.022 = 0.35 h/U, within the estimated stable step 0.0232, never
// settles: from t = 44 on, the largest change of one free velocity over a
// step stays at 0.06-0.2 of the lid's speed (it had ended with status 0 and
// no word). At that change a velocity changes by some 385 times U over the
// run; the same cavity at DT 0.0075 = 0.12 h/U, which settles, at most 4.8
// times wherever it is cut, and most so at step 1080 (t = 8.1), while it
// still develops from rest: that cut stays quiet.
TEST(Exim2dDecks, AFlowThatNeitherSettlesNorGrowsOnASteadyDriveIsWarnedOf) {
  auto cavity = [](int steps, double dt) {
    PlaneDeck d = test::lid_driven_cavity(4, 16, 1.0, 0.001);
    d.dens = 2.0;
    d.metod = 2, d.nstac = 0, d.nprint = steps;
    d.periods = {{steps, dt}};
    return d.text();
  };
  test::TempDir dir;
  test::write_file(dir / "golt.dat", cavity(2500, 0.022));
  const test::RunResult r = test::run_golt(dir.path(), "\n\n\n");
  EXPECT_EQ(r.status, 0) << test::tail(r.out);
  const std::string warning =
      "*** WARNING: THE EXPLICIT-IMPLICIT STEP (METOD=2) HAS NOT SETTLED BY STEP 2500, THE LAST OF THE RUN, ALTHOUGH "
      "ITS DRIVE HAS STAYED THE SAME SINCE STEP 1 (NO PRESCRIBED VALUE CHANGING, NO MESH MOTION, DT = 2.2000E-02)";
  for (const std::string& text : {r.out, test::read_file(dir / "golt.lst")}) {
    ASSERT_NE(text.find(warning), std::string::npos) << test::tail(text);
    const std::string from = text.substr(text.find(warning));
    // The steps it compares: the second and the last quarter of the steps
    // 2 to 2500.
    EXPECT_NE(from.find("IN STEPS 626 TO 1250 AND IS STILL"), std::string::npos) << from.substr(0, 2000);
    EXPECT_NE(from.find("IN STEPS 1876 TO 2500 (THE LARGEST VELOCITY U IS"), std::string::npos);
    const double earlier = figure_after(from, "THE LARGEST CHANGE OF ONE FREE VELOCITY OVER A STEP WAS");
    const double still = figure_after(from, "AND IS STILL");
    EXPECT_GT(still, 10.0 * earlier);
    EXPECT_GT(still, 0.05);  // of the lid's speed 1
    // The figure it judges by: that change over DT, times the time since
    // step 1, over U.
    const double U = figure_after(from, "(THE LARGEST VELOCITY U IS");
    EXPECT_NEAR(figure_after(from, "A VELOCITY CHANGES BY"), still / U * 2499, 0.01 * still / U * 2499);
    EXPECT_NE(from.find("RUN IT AGAIN WITH A SMALLER DT (1.1000E-02, HALF OF IT), OR SOLVE WITH METOD=1"),
              std::string::npos);
    EXPECT_NE(from.find("VORTEX SHEDDING"), std::string::npos);
  }

  test::TempDir sound_dir;
  test::write_file(sound_dir / "golt.dat", cavity(1080, 0.0075));
  const test::RunResult q = test::run_golt(sound_dir.path(), "\n\n\n");
  EXPECT_EQ(q.status, 0) << test::tail(q.out);
  EXPECT_EQ(q.out.find("***"), std::string::npos) << test::tail(q.out);
}

// The step's pressure equation takes the pressure of an open boundary as
// prescribed: startup.dat with the pressures of the open ends' wall corners
// (nodes 1, 3, 49, 51) left free ran to status 0 with no word, its flow
// off near them. The input warns, naming a node; the deck as shipped, whose
// open ends hold every pressure, stays quiet (the sound runs above).
TEST(Exim2dDecks, AFreePressureWhereAWallMeetsTheOpenBoundaryIsWarnedOf) {
  std::string deck = startup_deck(250, 0.004, 125);
  for (const char* corner : {"1 1 1 1 1 0 0.0 0.0 0.0", "3 1 1 1 1 0 0.25 0.0 0.0", "49 1 1 1 1 0 0.0 1.0 0.0",
                             "51 1 1 1 1 0 0.25 1.0 0.0"}) {
    std::string freed = corner;
    freed[freed.find(" 1 0 ") + 1] = '0';
    const std::size_t at = deck.find(std::string("\n") + corner + "\n");
    ASSERT_NE(at, std::string::npos) << corner;
    deck.replace(at + 1, freed.size(), freed);
  }
  test::TempDir dir;
  test::write_file(dir / "golt.dat", deck);
  const test::RunResult r = test::run_golt(dir.path(), "\n\n\n");
  EXPECT_EQ(r.status, 0) << test::tail(r.out);
  EXPECT_NE(r.out.find("*** WARNING: NODE 1 (AND 3 MORE) LIES ON AN OPEN BOUNDARY WITH ITS VELOCITIES FIXED"),
            std::string::npos)
      << r.out.substr(0, 3000);
  EXPECT_NE(r.out.find("PRESCRIBE THE PRESSURE OF EVERY NODE OF THE OPEN BOUNDARY"), std::string::npos);
  EXPECT_NE(test::read_file(dir / "golt.lst").find("LIES ON AN OPEN BOUNDARY WITH ITS VELOCITIES FIXED"),
            std::string::npos);
}

// The pressure matrix of the step (the Laplacian of the corner functions)
// is the same at every step of a mesh at rest: the step factorises it once
// and reduces with its factors after that, where it had factorised it at
// every step (0.58 s of a 32 x 32 cavity's step, 97 % of it). The run's
// node records are those of the run made to factorise at every step, to
// the last bit, on each route of the step: the unsymmetric and the
// symmetric skyline, the pressures on the coupled system's profile
// (IALE = 0) and on their own (IALE = 1); with the lid ramped up over the
// first steps (the right-hand side changes, the matrix does not), the
// pressure held at 3 and the printed steps' stream function (which works
// in the memory behind the step's segments) run at every step. A mesh
// that the wall motion moves factorises at every step.
std::int64_t factorisations_of(const test::TempDir& dir, const PlaneDeck& d, bool reuse,
                               std::vector<double>& records) {
  loop::set_explicit_factor_reuse(reuse);
  const std::int64_t before = loop::explicit_pressure_factorisations();
  const int status = run(dir, d);
  loop::set_explicit_factor_reuse(true);
  EXPECT_EQ(status, 0);
  records = test::node_records();
  return loop::explicit_pressure_factorisations() - before;
}

void expect_same_bits(const std::vector<double>& a, const std::vector<double>& b) {
  ASSERT_EQ(a.size(), b.size());
  int differ = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::memcmp(&a[i], &b[i], sizeof(double)) != 0 && ++differ <= 5)
      ADD_FAILURE() << "record word " << i << ": " << a[i] << " against " << b[i];
  EXPECT_EQ(differ, 0);
}

TEST(Exim2dDecks, ThePressureMatrixIsFactorisedOnceOnAMeshAtRest) {
  constexpr int STEPS = 12;
  PlaneDeck cavity;
  cavity.title = "CAVITY, KEPT FACTORS";
  cavity.nodes = 4;
  cavity.nx = cavity.ny = 8;
  cavity.nstac = 0;
  cavity.metod = 2;
  cavity.dens = 2.5;
  cavity.visc = 0.04;
  cavity.nprint = 1;
  cavity.periods = {{STEPS, 0.02}};
  cavity.tf = {{0.0, 0.0}, {0.1, 1.0}, {1.0e6, 1.0}};
  test::lid_driven_cavity(cavity);
  const auto lid = cavity.value;
  cavity.value = [lid](double x, double y, int k) { return k == 4 ? 3.0 : lid(x, y, k); };
  struct Row {
    const char* what;
    int iale, indsym;
  };
  for (const Row& row : {Row{"coupled profile, unsymmetric skyline", 0, 0},
                         Row{"coupled profile, symmetric skyline", 0, 1},
                         Row{"pressures alone, unsymmetric skyline", 1, 0}}) {
    SCOPED_TRACE(row.what);
    PlaneDeck d = cavity;
    d.iale = row.iale;
    d.indsym = row.indsym;
    test::TempDir dir;
    std::vector<double> kept, fresh;
    EXPECT_EQ(factorisations_of(dir, d, true, kept), 1);
    EXPECT_EQ(factorisations_of(dir, d, false, fresh), STEPS);
    expect_same_bits(kept, fresh);
    // The lid has set the fluid below it moving.
    EXPECT_GT(kept[1 + 2 * 6 * (d.node(4, 7) - 1)], 1e-3);
  }
  // The dilating box: its mesh moves in every step.
  PlaneDeck moving = dilating_box(1.3e-3, 0, 11.7);
  moving.periods = {{6, 1.3e-3}};
  moving.nprint = 1;
  test::TempDir dir;
  std::vector<double> kept, fresh;
  EXPECT_EQ(factorisations_of(dir, moving, true, kept), 6);
  EXPECT_EQ(factorisations_of(dir, moving, false, fresh), 6);
  expect_same_bits(kept, fresh);
}

}  // namespace
}  // namespace golt
