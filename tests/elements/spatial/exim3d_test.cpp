// EXIM3D, the spatial explicit-implicit step, through whole decks: the
// start-up of a channel flow against its series solution (first order in
// the step), the parabola it ends on, a closed box under gravity that stays
// at rest with the hydrostatic pressure, the solve paths agreeing, the wall
// shear of Couette flow in its result file, and the decks the method cannot
// solve refused at input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/platform/units.hpp"
#include "elements/loop/kept_factors.hpp"
#include "elements/spatial/refused_deck.hpp"
#include "output/results/results_fixture.hpp"
#include "support/hexa_deck.hpp"
#include "support/plane_deck.hpp"
#include "support/test_support.hpp"

namespace golt {
namespace {

using test::HexaDeck;

class Exim3dDeck : public ::testing::Test {
 protected:
  int solve(const HexaDeck& deck) {
    test::write_file(dir_ / "case.dat", deck.text());
    return test::run_deck_in_process("case.dat");
  }
  test::TempDir dir_;
};

constexpr double TOL = 1e-12;

// Plates at y = 0 and y = H (no slip), free-slip sides z = 0 and z = Lz
// (w = 0), open ends x = 0 and x = Lx with p = 0, driven by GX from rest;
// NY layers across the channel, DT the step, STEPS steps.
HexaDeck channel(int ny, double dt, int steps) {
  HexaDeck d;
  d.nx = 2, d.ny = ny, d.nz = 1;
  d.Lx = 0.5, d.Ly = 1.0, d.Lz = 0.25;
  d.metod = 2;
  d.nstac = 0;
  d.ipenal = 0;
  d.penalt = 0.0;
  d.visc = 1.0;
  d.dens = 1.0;
  d.gx = 1.0;
  d.nprint = steps;
  d.periods = {{steps, dt}};
  // (By value: the deck is returned.)
  const double H = d.Ly, Lz = d.Lz, Lx = d.Lx;
  d.fixed = [H, Lz](double, double y, double z, int q) {
    const bool plate = y < TOL || y > H - TOL;
    return (q <= 3 && plate) || (q == 3 && (z < TOL || z > Lz - TOL));
  };
  d.free_pressure = [Lx](double x, double, double) { return x > TOL && x < Lx - TOL; };
  return d;
}

// u(y, t) of the start-up from rest (nu = mu / rho, g the acceleration).
double series(double y, double t, double H, double nu, double g) {
  const double pi = std::acos(-1.0);
  double u = g * y * (H - y) / (2 * nu);
  for (int n = 1; n < 400; n += 2)
    u -= 4 * g * H * H / (nu * pi * pi * pi * n * n * n) * std::sin(n * pi * y / H) *
         std::exp(-n * n * pi * pi * nu * t / (H * H));
  return u;
}

std::vector<double> profile(const HexaDeck& d) {
  std::vector<double> u;
  for (int j = 0; j <= d.ny; ++j) u.push_back(test::node_value(d.node(1, j, 0), 1));
  return u;
}

// At t = 0.02 and 0.2 H^2 / nu the profile is within 1 % of the series
// (of its centre value), the error of the step is of first order (halving
// DT halves it), and the flow ends on the parabola.
TEST_F(Exim3dDeck, ChannelStartUpFollowsTheSeriesSolution) {
  const int ny = 16;
  for (double t : {0.02, 0.2}) {
    SCOPED_TRACE("t = " + std::to_string(t));
    HexaDeck d = channel(ny, 0.0005, static_cast<int>(std::lround(t / 0.0005)));
    ASSERT_EQ(solve(d), 0);
    const std::vector<double> u = profile(d);
    const double ref = series(0.5, t, 1.0, 1.0, 1.0);
    for (int j = 0; j <= ny; ++j) EXPECT_NEAR(u[j], series(d.y(j), t, 1.0, 1.0, 1.0), 0.01 * ref) << j;
  }
  // First order: the centre value at t = 0.02 for DT, DT/2, DT/4.
  double c[3];
  for (int i = 0; i < 3; ++i) {
    const double dt = 0.002 / (1 << i);
    ASSERT_EQ(solve(channel(ny, dt, static_cast<int>(std::lround(0.02 / dt)))), 0);
    c[i] = test::node_value(channel(ny, dt, 1).node(1, ny / 2, 0), 1);
  }
  const double order = std::log2((c[0] - c[1]) / (c[1] - c[2]));
  EXPECT_NEAR(order, 1.0, 0.15) << c[0] << " " << c[1] << " " << c[2];
  // Steady state: linear elements give the parabola at the nodes.
  HexaDeck d = channel(ny, 0.0015, 1000);  // stable below 0.5 h^2 / nu
  ASSERT_EQ(solve(d), 0);
  const std::vector<double> u = profile(d);
  for (int j = 0; j <= ny; ++j) EXPECT_NEAR(u[j], d.y(j) * (1 - d.y(j)) / 2, 1e-6) << j;
}

// Couette flow from rest: the plate y = H slides at u = 1, mu = 0.5. Once
// steady (t = 6 H^2 / nu) the step's wall shear is mu U / H along x on the
// lower plate and its opposite on the upper one at every plate node, zero
// elsewhere (the step had left the whole field at 0).
TEST_F(Exim3dDeck, CouetteWallShearInTheResultFile) {
  HexaDeck d = channel(4, 0.02, 300);
  d.gx = 0.0;
  d.visc = 0.5;
  d.ibound = 1;
  d.value = [](double, double y, double, int q) { return q == 1 && y > 1.0 - TOL ? 1.0 : 0.0; };
  ASSERT_EQ(solve(d), 0);
  fio::close_all();
  const auto r = results_test::run_reader("vtk", dir_ / "GOLT0300.vtk");
  ASSERT_EQ(r.status, 0) << r.text;
  int plate = 0;
  for (const auto& row : r.with({"X"})) {
    const double y = std::stod(row[3]);
    const double want = y < TOL ? 0.5 : y > 1.0 - TOL ? -0.5 : 0.0;
    plate += want != 0.0;
    const auto tau = r.numbers({"V", "ShearStress", row[1]});
    ASSERT_EQ(tau.size(), 3u);
    EXPECT_NEAR(tau[0], want, 1e-7) << "node " << row[1];
    EXPECT_NEAR(tau[1], 0.0, 1e-7) << "node " << row[1];
    EXPECT_NEAR(tau[2], 0.0, 1e-7) << "node " << row[1];
  }
  EXPECT_EQ(plate, 2 * (d.nx + 1) * (d.nz + 1));
}

// The same start-up on both skylines, the sparse path, and with the
// velocity numbering kept apart (IALE = 1): one answer.
TEST_F(Exim3dDeck, SolvePathsAgree) {
  struct Path {
    int indsym, indspa, iale;
  };
  const Path paths[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 1, 1}};
  std::vector<double> first, p_first;
  for (const Path& p : paths) {
    SCOPED_TRACE("INDSYM=" + std::to_string(p.indsym) + " INDSPA=" + std::to_string(p.indspa) +
                 " IALE=" + std::to_string(p.iale));
    HexaDeck d = channel(8, 0.002, 10);
    d.indsym = p.indsym, d.indspa = p.indspa, d.iale = p.iale;
    d.gy = 0.3;  // a pressure field as well
    ASSERT_EQ(solve(d), 0);
    std::vector<double> u, pr;
    for (int n = 1; n <= d.np(); ++n) {
      u.push_back(test::node_value(n, 1));
      pr.push_back(test::node_value(n, 4));
    }
    if (first.empty()) first = u, p_first = pr;
    for (int n = 0; n < d.np(); ++n) {
      EXPECT_NEAR(u[n], first[n], 1e-11) << n + 1;
      EXPECT_NEAR(pr[n], p_first[n], 1e-10) << n + 1;
    }
  }
}

// The channel in the pulsating chamber (MODMOT = 1: the mesh scaled about
// the origin): its plates, fixed with no record, move with the mesh, at the
// velocity (v, and w off z = 0) the chamber motion gives them, as in the
// penalty twin (HEXA3D, METOD = 1) of the same deck. (The explicit step had
// put them back to their velocity of the step's start: 0 on the plate
// y = H, where the twin moves at 0.05.)
TEST_F(Exim3dDeck, WallsTheChamberMovesTakeItsVelocity) {
  auto pulsating = [](HexaDeck d) {
    d.modmot = 1, d.tperm = 1.0, d.volchg = 0.1, d.dmot = 1.0;
    d.gx = 0.0;
    return d;
  };
  HexaDeck twin = pulsating(channel(4, 0.01, 20));
  twin.metod = 1, twin.ipenal = 1, twin.penalt = 1e6;
  ASSERT_EQ(solve(twin), 0);
  std::vector<double> plate, side;  // v and w on the plate y = H at z = Lz
  for (int i = 0; i <= twin.nx; ++i) {
    plate.push_back(test::node_value(twin.node(i, twin.ny, twin.nz), 2));
    side.push_back(test::node_value(twin.node(i, twin.ny, twin.nz), 3));
  }
  ASSERT_GT(plate[1], 0.01);
  ASSERT_GT(side[1], 0.001);
  HexaDeck d = pulsating(channel(4, 0.01, 20));
  ASSERT_EQ(solve(d), 0);
  for (int i = 0; i <= d.nx; ++i) {
    EXPECT_NEAR(test::node_value(d.node(i, d.ny, d.nz), 2), plate[i], 1e-12) << "plate node " << i;
    EXPECT_NEAR(test::node_value(d.node(i, d.ny, d.nz), 3), side[i], 1e-12) << "plate node " << i;
  }
}

// The pressure matrix of the step is the same at every step of a mesh at
// rest: the step factorises it once and solves with its factors after that
// (a step of 12 x 12 x 12 bricks had cost 13-15 s on the skyline pair, the
// factorisation nearly all of it), on every route: both skylines, with the
// pressures on the coupled system's profile (IALE = 0) or on their own
// (IALE = 1), and the sparse path, whose MUMPS instance keeps the factors.
// The node records are those of the run made to factorise at every step, to
// the last bit, at a density and a viscosity apart from 1 and with a
// pressure field (GY). In the pulsating chamber the mesh moves in every
// step, and every step factorises.
TEST_F(Exim3dDeck, ThePressureMatrixIsFactorisedOnceOnAMeshAtRest) {
  constexpr int STEPS = 8;
  auto run = [&](const HexaDeck& d, bool reuse, std::vector<double>& records) {
    loop::set_explicit_factor_reuse(reuse);
    const std::int64_t before = loop::explicit_pressure_factorisations();
    const int status = solve(d);
    loop::set_explicit_factor_reuse(true);
    EXPECT_EQ(status, 0);
    records = test::node_records();
    return loop::explicit_pressure_factorisations() - before;
  };
  auto same_bits = [](const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
  };
  struct Path {
    int indsym, indspa, iale;
    bool moves;
  };
  const Path paths[] = {{0, 0, 0, false}, {1, 0, 0, false}, {0, 0, 1, false}, {0, 1, 0, false},
                        {0, 1, 1, false}, {0, 0, 0, true},  {0, 1, 0, true}};
  for (const Path& p : paths) {
    SCOPED_TRACE("INDSYM=" + std::to_string(p.indsym) + " INDSPA=" + std::to_string(p.indspa) +
                 " IALE=" + std::to_string(p.iale) + (p.moves ? ", the pulsating chamber" : ""));
    HexaDeck d = channel(4, 0.01, STEPS);
    d.indsym = p.indsym, d.indspa = p.indspa, d.iale = p.iale;
    d.dens = 2.0, d.visc = 0.5;
    d.gy = 0.3;
    d.nprint = 1;
    if (p.moves) d.modmot = 1, d.tperm = 1.0, d.volchg = 0.1, d.dmot = 1.0;
    std::vector<double> kept, fresh;
    EXPECT_EQ(run(d, true, kept), p.moves ? STEPS : 1);
    EXPECT_EQ(run(d, false, fresh), STEPS);
    EXPECT_TRUE(same_bits(kept, fresh));
    // The flow has started (u at the centre line).
    EXPECT_GT(kept[1 + 2 * 6 * (d.node(1, 2, 0) - 1)], 1e-3);
  }
}

// A closed box under gravity along x and z, with the body force's factor
// 1 - beta (T - T0) (T the start temperature, which the method keeps), and
// one pressure fixed: the fluid stays at rest and the pressure is
// hydrostatic, rho (1 - beta (T - T0)) g . (x - x1). (The step took the
// factor 1 + beta T0 whatever the temperature.)
TEST_F(Exim3dDeck, ClosedBoxUnderGravityStaysAtRest) {
  // The pressure held at the origin at the level P: the field shifts by P
  // (at 5 and 101325 the pressure sub-step had solved the free pressures as
  // if the held one were 0, and set the fluid moving).
  for (const auto& [T, P] : {std::pair{0.0, 0.0}, {35.0, 0.0}, {0.0, 5.0}, {35.0, 101325.0}}) {
    SCOPED_TRACE("T = " + std::to_string(T) + ", P = " + std::to_string(P));
    HexaDeck d;
    d.nx = 3, d.ny = 2, d.nz = 3;
    d.Lx = 1.5, d.Ly = 1.0, d.Lz = 1.2;
    d.metod = 2;
    d.nstac = 0;
    d.ipenal = 0;
    d.penalt = 0.0;
    d.dens = 1.3;
    d.visc = 0.1;
    d.gx = 0.5;
    d.gz = -9.81;
    d.beta = 0.01;
    d.teta0 = 20.0;
    d.initial_t = T;
    d.periods = {{5, 0.01}};
    d.nprint = 5;
    d.fixed = [&d](double x, double y, double z, int q) {
      return q <= 3 && (x < TOL || y < TOL || z < TOL || x > d.Lx - TOL || y > d.Ly - TOL || z > d.Lz - TOL);
    };
    d.free_pressure = [](double x, double y, double z) { return x > TOL || y > TOL || z > TOL; };
    d.pressure_values = true;
    d.value = [P](double, double, double, int q) { return q == 4 ? P : 0.0; };
    ASSERT_EQ(solve(d), 0);
    const double f = d.dens * (1 - d.beta * (T - d.teta0));
    for (int k = 0; k <= d.nz; ++k)
      for (int j = 0; j <= d.ny; ++j)
        for (int i = 0; i <= d.nx; ++i) {
          const int n = d.node(i, j, k);
          for (int q = 1; q <= 3; ++q) EXPECT_NEAR(test::node_value(n, q), 0.0, 1e-11 * (1.0 + P)) << n;
          EXPECT_NEAR(test::node_value(n, 4), P + f * (d.gx * d.x(i) + d.gz * d.z(k)), 1e-9 * (1.0 + P)) << n;
        }
  }
}

// The number after `key` in `text` (0 when there is none).
double figure_after(const std::string& text, const std::string& key) {
  const std::size_t at = text.find(key);
  return at == std::string::npos ? 0.0 : std::strtod(text.c_str() + at + key.size(), nullptr);
}

constexpr const char* WARNING = "*** WARNING: DT =";
constexpr const char* ESTIMATE = "STABLE STEP OF THE EXPLICIT-IMPLICIT METHOD (METOD=2), ESTIMATED AS";

// The channel's viscous sub-steps are stable while DT <= 2 / lambda_max, the
// layered mode of the 15 free layers of h = 1/16 (nu = 1): lambda = 4 nu /
// h^2 sin^2(15 pi / 32), 0.001972. A step above it is warned of at input
// (check-only runs too), on the console and in the listing; the steps of the
// steady run above (0.0015) are not. Under the pulsating chamber (VOLCHG 7:
// the mesh at 1 - k = 2/3 of its size at the start and once a period) the
// stable step is that of the smallest mesh, (1 - k)^2 times the deck's, and
// 0.0015 is warned of too (the input had estimated it on the deck's
// coordinates).
TEST_F(Exim3dDeck, StepsAboveTheStableStepAreWarnedOfAtInput) {
  const double pi = std::acos(-1.0);
  const double limit = 2.0 / (4.0 * 256.0 * std::pow(std::sin(15 * pi / 32), 2));
  struct Row {
    double dt;
    int modmot;
    double estimate;  // 0: no warning
  } const rows[] = {{0.0015, 0, 0.0}, {0.004, 0, limit}, {0.0015, 2, limit * 4.0 / 9.0}};
  for (const Row& row : rows) {
    SCOPED_TRACE("DT = " + std::to_string(row.dt) + ", MODMOT = " + std::to_string(row.modmot));
    HexaDeck d = channel(16, row.dt, 1000);
    d.irest = 0;
    d.modmot = row.modmot;
    d.volchg = 7.0;
    test::TempDir dir;
    test::write_file(dir / "golt.dat", d.text());
    const test::RunResult r = test::run_golt(dir.path(), "\n\n\n", 60);
    EXPECT_EQ(r.status, 0) << test::tail(r.out);
    const std::string listing = test::read_file(dir / "golt.lst");
    for (const std::string& text : {r.out, listing}) {
      if (row.estimate == 0.0) {
        EXPECT_EQ(text.find(WARNING), std::string::npos) << text.substr(0, 4000);
        continue;
      }
      ASSERT_NE(text.find(WARNING), std::string::npos) << text.substr(0, 4000);
      EXPECT_NEAR(figure_after(text, WARNING), row.dt, 1e-6);
      EXPECT_NEAR(figure_after(text, ESTIMATE), row.estimate, 0.005 * row.estimate);
    }
  }
}

// examples/pipe.dat under the explicit-implicit step, as a new user runs it:
// the mixed form, transient, the pressures free but at the inlet x = 0, one
// result file per step; DT = 0.5 is far above the step's limit (3.55e-3,
// the largest eigenvalue of the lumped viscous operator; measured: 3.5e-3
// runs 1500 steps, 4e-3 blows up in 136). It had written GOLT0001.vtk to
// GOLT0007.vtk with |u| up to 9e97 before the NaN stop in step 8; now the
// run is warned of at input and stops in the step that blows up, before it
// writes it, naming DT and the limit. The answer is 0.31.
std::string pipe_explicit(double dt, int steps) {
  std::istringstream in(test::read_file(test::source_path("examples/pipe.dat")));
  std::string deck;
  int card = 0;  // cards read (comments skipped)
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l[0] == 'C') continue;
    ++card;
    char b[160];
    std::istringstream fields(l);
    std::vector<std::string> f{std::istream_iterator<std::string>(fields), {}};
    if (card == 3) {
      l = "       819    1    1    0    1    1    1    0    0    1";  // NSTAC 0, IPENAL 0
    } else if (card == 4) {
      l = "    1    0    0   30       0.00.00000001    2    1    0    0    0";  // METOD 2
    } else if (card == 6) {
      std::snprintf(b, sizeof b, "%5d%10.3E", steps, dt);
      l = b;
    } else if (card >= 7 && card < 7 + 819) {
      if (std::stod(f[6]) != 0.0) f[4] = "0";  // a free pressure
      l.clear();
      for (const std::string& w : f) l += w + " ";
    } else if (l.rfind("    1    1    8", 0) == 0) {
      l = "    1    1    8       0.0";  // the mixed form
    }
    deck += l + "\n";
  }
  return deck;
}

// The largest velocity magnitude of a VTK result file (infinite when a
// value does not read as a finite number).
double largest_velocity(const std::filesystem::path& file) {
  double peak = 0.0;
  for (const auto& v : test::read_vtk_velocities(file).velocity)
    peak = std::max(peak, std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]));
  return peak;
}

TEST_F(Exim3dDeck, PipeExampleIsStoppedBeforeItWritesABlownUpStep) {
  test::write_file(dir_ / "golt.dat", pipe_explicit(0.5, 20));
  const test::RunResult r = test::run_golt(dir_.path(), "\n\n\n", 120);
  EXPECT_EQ(r.status, 1) << test::tail(r.out);
  EXPECT_NE(r.out.find(WARNING), std::string::npos) << r.out.substr(0, 4000);
  const double limit = figure_after(r.out, ESTIMATE);
  EXPECT_GT(limit, 3.4e-3);
  EXPECT_LT(limit, 3.7e-3);
  EXPECT_NE(r.out.find("*** THE EXPLICIT-IMPLICIT STEP (METOD=2) HAS BLOWN UP IN STEP"), std::string::npos)
      << test::tail(r.out);
  EXPECT_NE(r.out.find("DT = 5.0000E-01 IS ABOVE THE STABLE STEP"), std::string::npos) << test::tail(r.out);
  EXPECT_NE(r.out.find("REDUCE DT BELOW"), std::string::npos) << test::tail(r.out);
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir_.path())) {
    const std::string name = e.path().filename().string();
    if (name.rfind("GOLT", 0) != 0 || e.path().extension() != ".vtk") continue;
    ++files;
    EXPECT_LT(largest_velocity(e.path()), 1e6) << name;
  }
  EXPECT_GE(files, 1);
}

// The channel with both ends open, as on the plane (Exim2dDecks): at Re
// 100 (centre speed 1, elements 1/8 long, cell Reynolds number 12.5) the
// step grows from rounding, whatever DT, and is stopped naming the open
// inflow; at Re 40 (cell Reynolds number 5) it runs to its end.
TEST_F(Exim3dDeck, OpenInflowAboveItsCellReynoldsNumberIsNamed) {
  double stop_from = -1.0;  // the step the stop names at Re 100
  for (const double Re : {100.0, 40.0}) {
    SCOPED_TRACE(Re);
    HexaDeck d = channel(8, 0.08, 1000);
    d.nx = 4;
    d.visc = 1.0 / Re;
    d.gx = 8.0 / Re;
    test::TempDir dir;
    test::write_file(dir / "golt.dat", d.text());
    const test::RunResult r = test::run_golt(dir.path(), "\n\n\n", 120);
    EXPECT_EQ(r.out.find(WARNING), std::string::npos) << r.out.substr(0, 3000);
    if (Re < 45.0) {
      EXPECT_EQ(r.status, 0) << test::tail(r.out);
      continue;
    }
    EXPECT_EQ(r.status, 1) << test::tail(r.out);
    EXPECT_NE(r.out.find("FLUID ENTERS THROUGH AN OPEN BOUNDARY"), std::string::npos) << test::tail(r.out);
    EXPECT_NE(r.out.find("ABOVE A CELL REYNOLDS NUMBER OF ABOUT 6"), std::string::npos);
    EXPECT_NEAR(figure_after(r.out, "HERE ABOUT"), 12.5, 0.1);
    // The step the growth began from, before the stop's.
    const double from = figure_after(r.out, "(THE ROOT OF THE SUM OF ITS SQUARES OVER EVERY NODE) HAS GROWN SINCE STEP ");
    EXPECT_GT(from, 0.0) << test::tail(r.out);
    stop_from = from;
    EXPECT_LT(from, figure_after(r.out, "HAS BLOWN UP IN STEP "));
  }
  // Cut short before the stop (step 930), the Re 100 run ends as the stop
  // does, naming the same step (it had ended with status 0).
  HexaDeck d = channel(8, 0.08, 900);
  d.nx = 4;
  d.visc = 0.01;
  d.gx = 0.08;
  test::TempDir dir;
  test::write_file(dir / "golt.dat", d.text());
  const test::RunResult r = test::run_golt(dir.path(), "\n\n\n", 120);
  EXPECT_EQ(r.status, 1) << test::tail(r.out);
  EXPECT_NE(r.out.find("*** THE EXPLICIT-IMPLICIT STEP (METOD=2) IS STILL GROWING IN STEP 900, THE LAST OF THE RUN"),
            std::string::npos)
      << test::tail(r.out);
  EXPECT_NE(r.out.find("FLUID ENTERS THROUGH AN OPEN BOUNDARY"), std::string::npos);
  const double from = figure_after(r.out, "(THE ROOT OF THE SUM OF ITS SQUARES OVER EVERY NODE) HAS GROWN SINCE STEP ");
  EXPECT_EQ(from, stop_from) << test::tail(r.out);
  EXPECT_NE(r.out.find("THE RESULTS OF STEP 900 ARE NOT WRITTEN"), std::string::npos);
}

TEST_F(Exim3dDeck, DecksTheMethodCannotSolveAreRefused) {
  struct Refusal {
    const char* what;
    std::function<void(HexaDeck&)> edit;
    const char* message;
  } cases[] = {
      {"21-node rows", [](HexaDeck& d) { d.nodes = 21; d.nx = d.ny = 1; }, "NEEDS 8-NODE HEXAHEDRA"},
      {"temperatures", [](HexaDeck& d) { d.indfl = 0; }, "NEVER ADVANCES TEMPERATURES"},
      {"no pressure equations", [](HexaDeck& d) { d.ipenal = 1; d.penalt = 1e6; }, "NEEDS PRESSURE EQUATIONS"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.what);
    HexaDeck d = channel(2, 0.001, 1);
    c.edit(d);
    test::expect_refused(d, c.message);
  }
}

// The step reads field 7 (the y flag) of a traction record alone: a record
// with 0 there loads nothing, whatever fields 6 and 8 hold, and is refused
// naming field 7 (before: status 0, the record doing nothing); with 1 there
// the deck runs.
TEST_F(Exim3dDeck, TractionRecordsWithoutTheYFlagAreRefused) {
  for (const int fy : {0, 1}) {
    SCOPED_TRACE("field 7 = " + std::to_string(fy));
    HexaDeck d = channel(2, 0.001, 1);
    const auto rows = d.rows();
    for (int e = 0; e < d.net(); ++e)
      if (e % d.nx == d.nx - 1)
        d.tractions.push_back({e + 1, rows[e][0], rows[e][3], rows[e][7], rows[e][4], 1, fy, 1});
    if (fy == 0) {
      test::expect_refused(d, "field FIELD 7: value 0: the explicit-implicit step EXIM3D reads field 7");
      continue;
    }
    test::TempDir dir;
    test::write_file(dir / "golt.dat", d.text());
    const test::RunResult r = test::run_golt(dir.path(), "\n\n\n", 60);
    EXPECT_EQ(r.status, 0) << test::tail(r.out);
  }
}

}  // namespace
}  // namespace golt
