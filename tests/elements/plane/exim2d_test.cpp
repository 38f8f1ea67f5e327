// The plane explicit-implicit step: the nodal routines, and whole decks
// solved by METOD = 2 against answers known exactly: start-up of a
// gravity-driven channel (each step equals the lumped one-dimensional
// explicit recurrence, and the flow settles on the Poiseuille parabola), and
// a closed box at rest under gravity (hydrostatic pressure, no velocity) on
// every numbering and solver variant the method meets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "elements/plane/exim2d.hpp"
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
  EXPUPD(G.data(), R, M, 2, 1);
  for (int k = 1; k <= 3; ++k) {
    EXPECT_DOUBLE_EQ(g(2, k, 1), k + k);
    EXPECT_DOUBLE_EQ(g(2, k, 2), -1.0);
  }
  EXPUPD(G.data(), R, M, 2, 2);
  for (int k = 1; k <= 3; ++k) EXPECT_DOUBLE_EQ(g(2, k, 1), 3.0 * k);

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
  d.nprint = 99999;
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

// Closed box of density 2 under gy = -1, walls fixed, interior velocity
// free, pressure held at 0 in the top-left corner: p = rho |g| f (H - y),
// u = 0, with f = 1 - beta (T - theta0) the body force's factor (T held at
// its prescribed value, or 0 in a flow-only run). FORC2D puts the weight on
// the walls and nothing on the free nodes.
struct BoxCase {
  int iale, indsym, indfl;
  double beta = 0.0, teta0 = 0.0, T = 0.0;
};

TEST(Exim2dDecks, ClosedBoxAtRestHoldsHydrostaticPressure) {
  // (With beta theta0 != 0 the step took rho g (1 + beta theta0) into the
  // momentum load but rho g into the pressure equation, and no buoyancy of
  // the held temperature: the fluid set off at rest.)
  for (const BoxCase c : {BoxCase{1, 0, 1}, BoxCase{1, 1, 1}, BoxCase{1, 0, 0}, BoxCase{1, 1, 0},
                          BoxCase{0, 0, 1}, BoxCase{0, 1, 0}, BoxCase{1, 0, 1, 0.5, 1.0},
                          BoxCase{1, 0, 0, 0.25, 1.0, 3.0}}) {
    SCOPED_TRACE("IALE=" + std::to_string(c.iale) + " INDSYM=" + std::to_string(c.indsym) +
                 " INDFL=" + std::to_string(c.indfl) + " BETA=" + std::to_string(c.beta));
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
    const double W = d.W, H = d.H, T = c.T;
    d.fixed = [W, H, T](double x, double y, int k) {
      if (k == 1 || k == 2) return x == 0.0 || x == W || y == 0.0 || y == H;
      if (k == 4) return x == 0.0 && y == H;
      return k == 5 && T != 0.0;
    };
    d.value = [T](double, double, int k) { return k == 5 ? T : 0.0; };
    test::TempDir dir;
    std::string listing;
    ASSERT_EQ(run(dir, d, &listing), 0) << listing.substr(listing.size() > 3000 ? listing.size() - 3000 : 0);
    double err_p = 0.0, vel = 0.0, temp = 0.0, free = 0.0, weight = 0.0;
    for (int j = 0; j < d.my(); ++j)
      for (int i = 0; i < d.mx(); ++i) {
        const int n = d.node(i, j);
        err_p = std::max(err_p, std::fabs(test::node_value(n, 4) - 2.0 * factor * (H - d.y(j))));
        vel = std::max({vel, std::fabs(test::node_value(n, 1)), std::fabs(test::node_value(n, 2))});
        temp = std::max(temp, std::fabs(test::node_value(n, 5) - T));
        const double x = d.x(i), y = d.y(j);
        if (x == 0.0 || x == W || y == 0.0 || y == H) weight += test::node_force(n, 2);
        else free = std::max({free, std::fabs(test::node_force(n, 1)), std::fabs(test::node_force(n, 2))});
      }
    EXPECT_LT(err_p, 1e-10);
    EXPECT_LT(vel, 1e-12);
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

// The number after `key` in `text` (0 when there is none).
double figure_after(const std::string& text, const std::string& key) {
  const std::size_t at = text.find(key);
  return at == std::string::npos ? 0.0 : std::strtod(text.c_str() + at + key.size(), nullptr);
}

// The viscous sub-steps are forward Euler steps with the lumped area: stable
// while DT lambda_max(ML^-1 K) / rho <= 2. On the gravity channel (8 layers
// of h = 1/8 between fixed walls, nu = 0.1) the highest mode is the layered
// one, lambda = 4 nu / h^2 sin^2(7 pi / 16): the stable step is 0.0812. A
// step above it is warned of at input, on the console and in the listing;
// one a little below runs to the end without a word; one above it is
// stopped, naming DT and the limit, before it writes a step whose values
// have blown up (they had grown to the NaN stop).
TEST(Exim2dDecks, StepsAboveTheStableStepAreWarnedOfAndStopped) {
  const double pi = std::acos(-1.0);
  const double h = 1.0 / 8, nu = 0.1;
  const double limit = 2.0 / (4 * nu / (h * h) * std::pow(std::sin(7 * pi / 16), 2));
  const std::string warning = "*** WARNING: DT =";
  {
    test::TempDir dir;
    test::write_file(dir / "golt.dat", gravity_channel(400, 0.9 * limit).text());
    const test::RunResult r = test::run_golt(dir.path(), "\n\n\n");
    EXPECT_EQ(r.status, 0) << test::tail(r.out);
    EXPECT_EQ(r.out.find(warning), std::string::npos) << r.out.substr(0, 4000);
    EXPECT_EQ(test::read_file(dir / "golt.lst").find(warning), std::string::npos);
  }
  test::TempDir dir;
  test::write_file(dir / "golt.dat", gravity_channel(400, 1.3 * limit).text());
  const test::RunResult r = test::run_golt(dir.path(), "\n\n\n");
  const std::string listing = test::read_file(dir / "golt.lst");
  for (const std::string& text : {r.out, listing}) {
    const std::size_t at = text.find(warning);
    ASSERT_NE(at, std::string::npos) << text.substr(0, 4000);
    EXPECT_NEAR(figure_after(text, warning), 1.3 * limit, 1e-3);
    EXPECT_NEAR(figure_after(text, "STABLE STEP OF THE EXPLICIT-IMPLICIT METHOD (METOD=2), ESTIMATED AS"), limit,
                0.005 * limit);
  }
  EXPECT_EQ(r.status, 1) << test::tail(r.out);
  EXPECT_NE(r.out.find("*** THE EXPLICIT-IMPLICIT STEP (METOD=2) HAS BLOWN UP IN STEP"), std::string::npos)
      << test::tail(r.out);
  EXPECT_NE(r.out.find("REDUCE DT BELOW"), std::string::npos) << test::tail(r.out);
  EXPECT_EQ(r.out.find("NOT FINITE"), std::string::npos) << test::tail(r.out);
  EXPECT_NE(listing.find("HAS BLOWN UP"), std::string::npos);
}

}  // namespace
}  // namespace golt
