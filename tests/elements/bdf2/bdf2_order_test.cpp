// The second-order time scheme (NSTAC = 2, BDF2) through whole decks against
// exact transient solutions, at rho and mu apart from 1: the error falls
// four times when DT halves (backward Euler's, NSTAC = 0, two times), on the
// plane and axisymmetric loops (4- and 9-node, mixed and penalty, IALE 0 and
// 1, a mesh the wall motion moves under IALE 1) and the 3-D loops of METOD = 1 (HEXA3D, TETR3D; Womersley flow in a
// 3-D pipe on HEXA3D). Where the scheme is not built the deck is refused at
// NSTAC.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <utility>
#include <string>
#include <tuple>
#include <vector>

#include "driver/iteration_driver.hpp"
#include "driver/step_loop.hpp"
#include "support/hexa_deck.hpp"
#include "support/plane_deck.hpp"
#include "support/spatial_deck.hpp"
#include "support/test_support.hpp"

namespace golt {
namespace {

using test::PlaneDeck;
constexpr double PI = 3.141592653589793;

template <class Deck>
int run(const Deck& d, std::string* listing = nullptr) {
  test::TempDir dir;
  test::write_file(dir / "case.dat", d.text());
  const int status = test::run_deck_in_process("case.dat");
  if (listing) *listing = test::read_file(dir / "case.lst");
  return status;
}

std::string tail(const std::string& s) { return s.substr(s.size() > 3000 ? s.size() - 3000 : 0); }

// The modal amplitudes of u_t = nu u_yy + c s(t) from rest, each mode
// a' = -lambda a + s(t), for s = cos(w t):
double cos_response(double lambda, double w, double t) {
  return (lambda * std::cos(w * t) + w * std::sin(w * t) - lambda * std::exp(-lambda * t)) / (lambda * lambda + w * w);
}

// A time function as a table with a point at every step time of the finest
// run (so that its linear interpolation is exact where the steps read it).
// The step sizes of the runs are written exactly in the E10.3 of the
// period cards (1/20, 1/40, 1/80, 1/160), so the steps fall on its points.
std::vector<std::pair<double, double>> table(const std::function<double(double)>& f, double t_end, int points) {
  std::vector<std::pair<double, double>> p;
  for (int k = 0; k <= points; ++k) p.emplace_back(t_end * k / points, f(t_end * k / points));
  p.emplace_back(1.0e6, f(t_end));
  return p;
}

constexpr double T_END = 1.0;
constexpr int FINEST = 160;         // a multiple of the step counts of every run
constexpr double OMEGA = 2.0 * PI;  // one period over the run

// The periods of a run of `steps` steps to T_END, and its last step printed:
// one period, or, while `renumbered` is set, the same steps in two periods
// with a period of -1 steps between them, which lowers the numbers of the
// steps after it (docs/DECKS.md 4.6): the first step of the second period
// takes the number of the last of the first. The steps and their times
// are the same, so is the answer.
bool renumbered = false;
template <class Deck>
void take_steps(Deck& d, int steps) {
  const double DT = T_END / steps;
  if (renumbered)
    d.periods = {{steps / 2, DT}, {-1, DT}, {steps - steps / 2, DT}};
  else
    d.periods = {{steps, DT}};
  d.nprint = renumbered ? steps - 1 : steps;
}

// The layer 0 < y < H of a plane group one element long (x along the flow),
// v held at 0, u held at 0 on y = H; rho 2, mu 0.3 (nu 0.15).
PlaneDeck layer(int nodes, bool penalty, int nstac, int steps) {
  PlaneDeck d;
  d.nodes = nodes;
  d.nx = 1, d.ny = nodes == 9 ? 16 : 128;
  d.W = 0.25, d.H = 1.0;
  d.nstac = nstac;
  d.dens = 2.0, d.visc = 0.3;
  if (penalty) d.ipenal = 1, d.penalt = 1.0e8;
  take_steps(d, steps);
  return d;
}

// The largest error of dof k over the nodes of the grid column i = 0.
double column_error(const PlaneDeck& d, int k, const std::function<double(double)>& exact) {
  double e = 0.0;
  for (int j = 0; j < d.my(); ++j) e = std::max(e, std::fabs(test::node_value(d.node(0, j), k) - exact(d.y(j))));
  return e;
}

// 1. Start-up from rest of plane Poiseuille flow under the body acceleration
// G. With `wall` the error of the wall force instead: the sum of the nodal
// wall forces (FORC2D) of the wall y = 0 against its shear times W, rho G H/2
// less the decaying modes mu 4 G e^(-lambda_n t) / (H lambda_n).
double startup(int nodes, bool penalty, int iale, int nstac, int steps, bool wall = false) {
  PlaneDeck d = layer(nodes, penalty, nstac, steps);
  d.title = "START-UP OF PLANE POISEUILLE FLOW";
  d.iale = iale;
  d.gx = 1.5;
  const double W = d.W, H = d.H, G = d.gx, nu = d.visc / d.dens;
  d.fixed = [W, H, penalty](double x, double y, int k) {
    if (k == 1) return y == 0.0 || y == H;
    if (k == 2) return true;
    return !penalty && k == 4 && (x == 0.0 || x == W);
  };
  std::string listing;
  EXPECT_EQ(run(d, &listing), 0) << tail(listing);
  if (wall) {
    double force = 0.0, shear = d.dens * G * H / 2.0;
    for (int i = 0; i < d.mx(); ++i) force += test::node_force(d.node(i, 0), 1);
    for (int n = 1; n < 300; n += 2) {
      const double lambda = nu * n * n * PI * PI / (H * H);
      shear -= d.visc * 4.0 * G * std::exp(-lambda * T_END) / (H * lambda);
    }
    return std::fabs(force - shear * W);
  }
  return column_error(d, 1, [&](double y) {
    double u = 0.0;
    for (int n = 1; n < 300; n += 2) {
      const double lambda = nu * n * n * PI * PI / (H * H);
      u += 4.0 / (n * PI) * G * (1.0 - std::exp(-lambda * T_END)) / lambda * std::sin(n * PI * y / H);
    }
    return u;
  });
}

// Womersley flow from rest, -dp/dx = rho G cos(wt), in the frame of the
// walls: u = w + (G/w) sin(wt), w the flow of walls sliding at
// -(G/w) sin(wt) without the force (docs/DECKS.md, section 8.2). The exact u
// is the sum of the modes phi_n with c_n G times the response to cos(wt).
constexpr double G_OSC = 0.75;

// 2. The plane channel 0 < y < H (both ends open).
double womersley_channel(int nstac, int steps) {
  PlaneDeck d = layer(9, false, nstac, steps);
  d.title = "WOMERSLEY FLOW IN A PLANE CHANNEL";
  const double H = d.H, nu = d.visc / d.dens;
  d.fixed = [H](double, double y, int k) { return k == 2 || (k == 1 && (y == 0.0 || y == H)); };
  d.value = [](double, double, int k) { return k == 1 ? -G_OSC / OMEGA : 0.0; };
  d.more_tf = {table([](double t) { return std::sin(OMEGA * t); }, T_END, FINEST)};
  d.tf_of = [](double, double, int k) { return k == 1 ? 2 : 1; };
  std::string listing;
  EXPECT_EQ(run(d, &listing), 0) << tail(listing);
  const double plug = G_OSC / OMEGA * std::sin(OMEGA * T_END);
  double e = 0.0;
  for (int j = 0; j < d.my(); ++j) {
    double u = 0.0;
    for (int n = 1; n < 300; n += 2) {
      const double lambda = nu * n * n * PI * PI / (H * H);
      u += 4.0 / (n * PI) * G_OSC * cos_response(lambda, OMEGA, T_END) * std::sin(n * PI * d.y(j) / H);
    }
    e = std::max(e, std::fabs(test::node_value(d.node(0, j), 1) + plug - u));
  }
  return e;
}

// The Womersley flow of the pipe of radius R at T_END in the walls' frame,
// at the radius r: the modes J0(j_n r / R), c_n = 2 / (j_n J1(j_n)),
// lambda_n = nu j_n^2 / R^2.
double womersley_pipe_exact(double r, double R, double nu) {
  static const std::vector<double> zeros = [] {
    std::vector<double> z;
    for (int n = 1; z.size() < 80; ++n) {
      double a = (n - 0.25) * PI;  // near the n-th zero of J0; Newton on J0 (J0' = -J1)
      for (int it = 0; it < 30; ++it) a += std::cyl_bessel_j(0.0, a) / std::cyl_bessel_j(1.0, a);
      z.push_back(a);
    }
    return z;
  }();
  double u = -G_OSC / OMEGA * std::sin(OMEGA * T_END);
  for (double j : zeros)
    u += 2.0 / (j * std::cyl_bessel_j(1.0, j)) * std::cyl_bessel_j(0.0, j * r / R) * G_OSC *
         cos_response(nu * j * j / (R * R), OMEGA, T_END);
  return u;
}

// 3. The pipe of radius R (axisymmetric, x the radius, the axis along y;
// both ends open).
double womersley_pipe(int nstac, int steps) {
  PlaneDeck d;
  d.title = "WOMERSLEY FLOW IN A PIPE";
  d.nodes = 9;
  d.nx = 8, d.ny = 1;
  d.W = 1.0, d.H = 0.25;
  d.indax = 1;
  d.nstac = nstac;
  d.dens = 2.0, d.visc = 0.3;
  d.periods = {{steps, T_END / steps}};
  d.nprint = steps;
  const double R = d.W, nu = d.visc / d.dens;
  d.fixed = [R](double x, double, int k) { return k == 1 || (k == 2 && x == R); };
  d.value = [](double, double, int k) { return k == 2 ? -G_OSC / OMEGA : 0.0; };
  d.more_tf = {table([](double t) { return std::sin(OMEGA * t); }, T_END, FINEST)};
  d.tf_of = [](double, double, int k) { return k == 2 ? 2 : 1; };
  std::string listing;
  EXPECT_EQ(run(d, &listing), 0) << tail(listing);
  double e = 0.0;
  for (int i = 0; i < d.mx(); ++i)
    e = std::max(e, std::fabs(test::node_value(d.node(i, 0), 2) - womersley_pipe_exact(d.x(i), R, nu)));
  return e;
}

// The oscillating wall y = 0 at U sin(wt) beside the wall y = H at rest,
// from rest: U sin(wt) (1 - y/H) plus the modes sin(n pi y/H) of
// -(2 / (n pi)) U w cos(wt). Dof k (u, or the temperature) with the
// diffusivity kappa.
double oscillating_wall_exact(double y, double H, double U, double kappa) {
  double u = U * std::sin(OMEGA * T_END) * (1.0 - y / H);
  for (int n = 1; n < 2000; ++n) {
    const double lambda = kappa * n * n * PI * PI / (H * H);
    u -= 2.0 / (n * PI) * U * OMEGA * cos_response(lambda, OMEGA, T_END) * std::sin(n * PI * y / H);
  }
  return u;
}

// Runs D with dof k of the wall y = 0 at A sin(wt) and returns the error of
// dof k against oscillating_wall_exact.
double oscillating_wall(PlaneDeck& d, int k, double A, double kappa) {
  d.value = [k, A](double, double y, int q) { return q == k && y == 0.0 ? A : 0.0; };
  d.more_tf = {table([](double t) { return std::sin(OMEGA * t); }, T_END, FINEST)};
  d.tf_of = [k](double, double, int q) { return q == k ? 2 : 1; };
  std::string listing;
  EXPECT_EQ(run(d, &listing), 0) << tail(listing);
  const double H = d.H;
  return column_error(d, k, [&](double y) { return oscillating_wall_exact(y, H, A, kappa); });
}

// 4. Stokes' second problem: the plate y = 0 oscillating in its plane. With
// `split` the run takes its time in two cycles of DT then 2 DT (the
// variable-step form at every change of the step).
double stokes_second(int nstac, int steps, bool split = false) {
  PlaneDeck d = layer(9, false, nstac, steps);
  if (split) {
    d.periods.clear();
    for (int c = 0; c < 2; ++c) {
      d.periods.emplace_back(steps / 4, T_END / steps);
      d.periods.emplace_back(steps / 8, 2.0 * T_END / steps);
    }
  }
  d.title = "STOKES SECOND PROBLEM";
  const double W = d.W, H = d.H, U = 0.8, nu = d.visc / d.dens;
  d.fixed = [W, H](double x, double y, int k) {
    if (k == 1) return y == 0.0 || y == H;
    if (k == 2) return true;
    return k == 4 && (x == 0.0 || x == W);
  };
  return oscillating_wall(d, 1, U, nu);
}

// 5. A conduction transient (heat only, rho 2, c 3, k 0.9: kappa 0.15): the
// face y = 0 at T = A sin(wt), the face y = H at 0.
double conduction(int nstac, int steps) {
  PlaneDeck d = layer(4, false, nstac, steps);
  d.title = "CONDUCTION TRANSIENT";
  d.indfl = 2;
  d.cond = 0.9, d.spech = 3.0;
  const double H = d.H, A = 2.0, kappa = d.cond / (d.dens * d.spech);
  d.fixed = [H](double, double y, int k) { return k == 5 ? (y == 0.0 || y == H) : k <= 2; };
  return oscillating_wall(d, 5, A, kappa);
}

// 5b. A shear flow on a moving mesh (IALE = 1): the dilation of the
// channel of bumps (MODMOT = 5, no bumps) scales x and y by s = 1 + k sin(wt)
// (TPERM 1, VOLCHG 0.3: k = 0.0437), and the flow v = x^2 + 2 nu t, u = 0,
// p = 0 (rho 2, mu 0.3: nu 0.15) solves the equations on the moving nodes,
// which take the relative convection -w . grad v. The 9-node elements, kept
// rectangles, hold it exactly in space: what is left is the error in time,
// of the time term and of the mesh velocity w both. The walls x = 0 and
// x = s(t) hold v on time functions (u on records of 0, so that the motion
// gives them no wall velocity), y = 0 and y = s(t) H are open; the start
// v = x^2 is written into the node records before step 1.
const PlaneDeck* shear_deck = nullptr;
void shear_start(StepContext& s) {
  if (s.ic->KKORAK == 1)
    for (int j = 0; j < shear_deck->my(); ++j)
      for (int i = 0; i < shear_deck->mx(); ++i)
        s.GNODE[12 * (shear_deck->node(i, j) - 1) + 3] = shear_deck->x(i) * shear_deck->x(i);
  ITERDR(s);
}
double dilating_shear(int nstac, int steps) {
  PlaneDeck d = layer(9, false, nstac, steps);
  d.title = "SHEAR FLOW ON A DILATING MESH";
  d.nx = 4, d.ny = 1, d.W = 1.0, d.H = 0.25;
  d.iale = 1;
  const double nu = d.visc / d.dens, a = std::cbrt(1.3), k = (a - 1.0) / (a + 1.0);
  d.modmot = 5;
  d.motion_cards = {"     1.000 0.3000000 0.0000000 0.0000000 0.0000000 0.0000000 0.0000000    0",
                    "    0    0 0.0000000 0.0000000 0.0000000    0 0.0000000 0.0000000    0    0"};
  const double W = d.W;
  d.fixed = [W](double x, double y, int q) {
    return q == 1 || (q == 2 && (x == 0.0 || x == W)) || (q == 4 && x == 0.0 && y == 0.0);
  };
  d.zero_velocity_records = true;
  d.value = [](double, double, int q) { return q == 2 ? 1.0 : 0.0; };
  d.more_tf = {table([nu](double t) { return 2.0 * nu * t; }, T_END, FINEST),
               table([nu, k](double t) {
                 const double s = 1.0 + k * std::sin(OMEGA * t);
                 return s * s + 2.0 * nu * t;
               }, T_END, FINEST)};
  d.tf_of = [W](double x, double, int q) { return q != 2 ? 1 : x == W ? 3 : 2; };
  test::TempDir dir;
  test::write_file(dir / "case.dat", d.text());
  test::write_file(dir / "CONST.TXT", "1.0\n0.0\n0.5\n0.0\n");
  shear_deck = &d;
  set_iteration_driver(&shear_start);
  EXPECT_EQ(test::run_deck_in_process("case.dat"), 0) << tail(test::read_file(dir / "case.lst"));
  set_iteration_driver(nullptr);
  const ICONTR& ic = icontr_at(ints(1)[2]);
  const double* X = reals(ic.LCCORD);
  double e = 0.0;
  for (int n = 1; n <= d.np(); ++n) {
    const double x = X[3 * (n - 1)];
    e = std::max({e, std::fabs(test::node_value(n, 2) - (x * x + 2.0 * nu * T_END)), std::fabs(test::node_value(n, 1))});
  }
  return e;
}

// 6. The Taylor-Green vortex on the unit square, a solution of the full
// equations (convection included): u = -cos(pi x) sin(pi y) F, v = sin(pi x)
// cos(pi y) F, F = exp(-2 pi^2 nu t); the velocities held on the boundary on
// F, the pressure -(rho/4)(cos 2 pi x + cos 2 pi y) F^2 at the corner
// (0, 0); the initial field is written into the node records before step 1.
const PlaneDeck* vortex_deck = nullptr;
void vortex_start(StepContext& s) {
  if (s.ic->KKORAK == 1)
    for (int j = 0; j < vortex_deck->my(); ++j)
      for (int i = 0; i < vortex_deck->mx(); ++i) {
        const double x = vortex_deck->x(i), y = vortex_deck->y(j);
        double* g = s.GNODE + 12 * (vortex_deck->node(i, j) - 1);
        g[1] = -std::cos(PI * x) * std::sin(PI * y);
        g[3] = std::sin(PI * x) * std::cos(PI * y);
      }
  ITERDR(s);
}
// The largest errors of the velocities and of the corner pressures at t_end.
std::pair<double, double> taylor_green_run(int nstac, int steps) {
  PlaneDeck d;
  d.title = "TAYLOR-GREEN VORTEX";
  d.nodes = 9;
  d.nx = d.ny = 10;
  d.nstac = nstac;
  d.dens = 2.0, d.visc = 1.0;
  const double t_end = 0.2;
  d.periods = {{steps, t_end / steps}};
  d.nprint = steps;
  const double rho = d.dens, nu = d.visc / d.dens;
  auto F = [nu](double t) { return std::exp(-2.0 * PI * PI * nu * t); };
  d.fixed = [](double x, double y, int k) {
    if (k <= 2) return x == 0.0 || x == 1.0 || y == 0.0 || y == 1.0;
    return k == 4 && x == 0.0 && y == 0.0;
  };
  d.value = [rho](double x, double y, int k) {
    if (k == 1) return -std::cos(PI * x) * std::sin(PI * y);
    if (k == 2) return std::sin(PI * x) * std::cos(PI * y);
    return k == 4 ? -rho / 2.0 : 0.0;
  };
  d.more_tf = {table(F, t_end, 32), table([&](double t) { return F(t) * F(t); }, t_end, 32)};
  d.tf_of = [](double, double, int k) { return k == 4 ? 3 : 2; };
  vortex_deck = &d;
  set_iteration_driver(&vortex_start);
  std::string listing;
  EXPECT_EQ(run(d, &listing), 0) << tail(listing);
  set_iteration_driver(nullptr);
  double ev = 0.0, ep = 0.0;
  for (int j = 0; j < d.my(); ++j)
    for (int i = 0; i < d.mx(); ++i) {
      const double x = d.x(i), y = d.y(j), f = F(t_end);
      if (d.corner(i, j))
        ep = std::max(ep, std::fabs(test::node_value(d.node(i, j), 4) +
                                    rho / 4.0 * (std::cos(2.0 * PI * x) + std::cos(2.0 * PI * y)) * f * f));
      ev = std::max({ev, std::fabs(test::node_value(d.node(i, j), 1) + std::cos(PI * x) * std::sin(PI * y) * f),
                     std::fabs(test::node_value(d.node(i, j), 2) - std::sin(PI * x) * std::cos(PI * y) * f)});
    }
  return {ev, ep};
}

// The velocity error, or the pressure's; one run gives both.
double taylor_green(int nstac, int steps, bool pressure = false) {
  static std::map<std::pair<int, int>, std::pair<double, double>> runs;
  const auto key = std::make_pair(nstac, steps);
  if (!runs.count(key)) runs[key] = taylor_green_run(nstac, steps);
  return pressure ? runs[key].second : runs[key].first;
}

// 7. Stokes' second problem in 3-D: the plate z = 0 of a column 1 x 1 x nz
// oscillating along x (u free on the side faces, v and w held at 0), rho 2,
// mu 1 (nu 0.5) unless given; the error over the nodes of the column's edge
// x = y = 0. With `faces_only` v and w are held on the column's side faces
// only, so that nodes inside the column keep them free.
template <class Deck>
double plate_3d(Deck& d, int nstac, int steps, const std::function<int(int)>& node_at, int points,
                double rho = 2.0, double mu = 1.0, bool faces_only = false) {
  d.title = "STOKES SECOND PROBLEM IN 3-D";
  d.nstac = nstac;
  d.dens = rho, d.visc = mu;
  take_steps(d, steps);
  const double H = d.Lz, U = 0.8, nu = d.visc / d.dens, Lx = d.Lx, Ly = d.Ly;
  d.fixed = [=](double x, double y, double z, int k) {
    const bool side = x == 0.0 || x == Lx || y == 0.0 || y == Ly;
    return ((k == 2 || k == 3) && (side || !faces_only)) || (k == 1 && (z == 0.0 || z == H));
  };
  d.value = [U](double, double, double z, int k) { return k == 1 && z == 0.0 ? U : 0.0; };
  d.more_tf = {table([](double t) { return std::sin(OMEGA * t); }, T_END, FINEST)};
  d.tf_of = [](double, double, double, int k) { return k == 1 ? 2 : 1; };
  std::string listing;
  EXPECT_EQ(run(d, &listing), 0) << tail(listing);
  double e = 0.0;
  for (int k = 0; k < points; ++k) {
    const double z = H * k / (points - 1);
    e = std::max(e, std::fabs(test::node_value(node_at(k), 1) - oscillating_wall_exact(z, H, U, nu)));
  }
  return e;
}
double hexa_plate(int nstac, int steps) {
  test::HexaDeck d;
  d.nodes = 8;
  d.nx = d.ny = 1, d.nz = 64;
  d.Lx = d.Ly = 0.25;
  d.ipenal = 1, d.penalt = 1.0e8;
  return plate_3d(d, nstac, steps, [&d](int k) { return d.node(0, 0, k); }, d.gz_n());
}
// TETR3D on the kind `kind`: 4 and 11 nodes in the penalty form, 5 and 10 in
// the mixed form; the linear kinds on a finer column. The 5-node cells at
// rho 1.6, mu 0.8 (nu 0.5 again: a factor of either dropped changes nu), their
// bubbles (the nodes inside the column) free: a bubble's velocity is what
// tests its cell's pressure gradient, and with v and w held at the bubbles
// too, four corner pressures of the column have no equation (the run stops
// as singular or at the iteration limit; tests/driver/run_failures_test).
double tetra_plate(int kind, int nstac, int steps) {
  test::SpatialDeck d;
  d.kind = kind;
  d.nx = d.ny = 1, d.nz = kind == 4 || kind == 5 ? 64 : 16;
  d.Lx = d.Ly = 0.25;
  if (kind == 5) {
    d.material = 0;  // the word after the nodes blank: each corner its own pressure
    // The bubbles are numbered after the grid, so that the skyline would
    // reach from each to its corners.
    d.indspa = 1;
  }
  if (kind == 4 || kind == 11)
    d.ipenal = 1, d.penalt = 1.0e8;
  else
    d.ipenal = 0, d.penalt = 0.0;
  const bool bubbles = kind == 5;
  return plate_3d(d, nstac, steps, [&d](int k) { return d.node(0, 0, k); }, d.gz_points(), bubbles ? 1.6 : 2.0,
                  bubbles ? 0.8 : 1.0, bubbles);
}

// 7b. Steps far below rho h^2 / mu on the kinds with a bubble: Stokes' first
// problem (the plate z = 0 set moving at 0.8 from rest, z = 1 at rest) on a
// column of 5-node cells in the mixed form, 16 cells thick, or 11-node cells
// in the penalty form, 8 thick (rho 1.6, mu 0.8), to t = 2E-4, in steps of
// 4E-6 to 1E-6 where rho h^2 / mu is 7.8E-3 (h = 1/16): the layer far
// thinner than a cell. At a fixed time the state must converge as DT falls;
// the u of every node, or an empty vector where the run did not end
// normally.
std::vector<double> bubble_plate_at_small_steps(int kind, int nstac, int steps) {
  test::SpatialDeck d;
  d.kind = kind;
  d.nx = d.ny = 1, d.nz = kind == 11 ? 8 : 16;
  d.Lx = d.Ly = 0.25;
  if (kind == 11)
    d.ipenal = 1, d.penalt = 1.0e8;
  else
    d.ipenal = 0, d.penalt = 0.0, d.material = 0;
  d.title = "STOKES FIRST PROBLEM AT SMALL STEPS";
  d.dens = 1.6, d.visc = 0.8;
  d.nstac = nstac;
  d.periods = {{steps, 2.0e-4 / steps}};
  d.nprint = steps;
  const double Lx = d.Lx, Ly = d.Ly;
  d.fixed = [=](double x, double y, double z, int k) {
    const bool side = x == 0.0 || x == Lx || y == 0.0 || y == Ly;
    return ((k == 2 || k == 3) && side) || (k == 1 && (z == 0.0 || z == 1.0));
  };
  d.value = [](double, double, double z, int k) { return k == 1 && z == 0.0 ? 0.8 : 0.0; };
  std::string listing;
  if (run(d, &listing) != 0) return {};
  std::vector<double> u;
  for (int n = 1; n <= d.np(); ++n) u.push_back(test::node_value(n, 1));
  return u;
}

// 8. The pipe in 3-D: radius R along x on an O-grid of 8-node hexahedra
// (test::pipe_mesh, 16-gon wall), two cells long, both ends open; u held
// on the wall at -(G/w) sin(wt), v and w held at 0 (the developed flow), the
// penalty form. The mesh's own error is above the time error of the finer
// steps, so the error of a run is taken against the time-exact flow of the
// same mesh, over the nodes of the section x = 0: the Richardson value
// (4 u(DT) - u(2 DT)) / 3 of the BDF2 runs at PIPE_REF and PIPE_REF / 2
// steps, whose own time error is of order DT^3 (it is within 3e-8 of that
// of the runs at 320 and 160 steps, 4e-4 of the error of the finest
// measured run). That flow is itself the Womersley flow to within the
// mesh's error (below).
constexpr int PIPE_REF = 160;
test::PipeMesh womersley_pipe_mesh() { return test::pipe_mesh(1.0, 0.5, 4, 4, 2); }
std::vector<double> womersley_pipe_3d_solve(int nstac, int steps) {
  const test::PipeMesh p = womersley_pipe_mesh();
  test::HexaDeck d;
  d.title = "WOMERSLEY FLOW IN A 3-D PIPE";
  d.own_nodes = p.nodes;
  d.own_rows = p.rows;
  d.ipenal = 1, d.penalt = 1.0e8;
  d.nstac = nstac;
  d.dens = 2.0, d.visc = 0.3;
  d.periods = {{steps, T_END / steps}};
  d.nprint = steps;
  auto wall = [](double y, double z) { return std::hypot(y, z) > 1.0 - 1e-9; };
  d.fixed = [wall](double, double y, double z, int k) { return k == 2 || k == 3 || (k == 1 && wall(y, z)); };
  d.value = [](double, double, double, int k) { return k == 1 ? -G_OSC / OMEGA : 0.0; };
  d.more_tf = {table([](double t) { return std::sin(OMEGA * t); }, T_END, PIPE_REF)};
  d.tf_of = [](double, double, double, int k) { return k == 1 ? 2 : 1; };
  std::string listing;
  EXPECT_EQ(run(d, &listing), 0) << tail(listing);
  std::vector<double> u;
  for (int n = 1; n <= p.per_section; ++n) u.push_back(test::node_value(p.node(n, 0), 1));
  return u;
}
// The runs, each once.
const std::vector<double>& womersley_pipe_3d_run(int nstac, int steps) {
  static std::map<std::pair<int, int>, std::vector<double>> runs;
  const auto key = std::make_pair(nstac, steps);
  if (!runs.count(key)) runs[key] = womersley_pipe_3d_solve(nstac, steps);
  return runs[key];
}
const std::vector<double>& womersley_pipe_3d_reference() {
  static const std::vector<double> ref = [] {
    std::vector<double> fine = womersley_pipe_3d_run(2, PIPE_REF);
    const std::vector<double>& half = womersley_pipe_3d_run(2, PIPE_REF / 2);
    for (std::size_t n = 0; n < fine.size(); ++n) fine[n] = (4.0 * fine[n] - half[n]) / 3.0;
    return fine;
  }();
  return ref;
}
double womersley_pipe_3d(int nstac, int steps) {
  const std::vector<double>& u = womersley_pipe_3d_run(nstac, steps);
  const std::vector<double>& ref = womersley_pipe_3d_reference();
  double e = 0.0;
  for (std::size_t n = 0; n < u.size(); ++n) e = std::max(e, std::fabs(u[n] - ref[n]));
  return e;
}

struct OrderCase {
  const char* name;
  std::function<double(int nstac, int steps)> error;
  int coarse;      // steps of the coarsest run; the others take 2x and 4x
  int runs = 3;    // 2: the third would meet the mesh's floor
};

// The errors of the runs at DT, DT/2 (, DT/4), and their ratios.
void expect_order(const OrderCase& c, int nstac, double low, double high) {
  double e[3] = {0.0, 0.0, 0.0};
  for (int r = 0; r < c.runs; ++r) e[r] = c.error(nstac, c.coarse << r);
  std::printf("%-52s NSTAC %d: %.3e %.3e %.3e  ratios", c.name, nstac, e[0], e[1], e[2]);
  for (int r = 1; r < c.runs; ++r) {
    std::printf(" %.2f", e[r - 1] / e[r]);
    EXPECT_GT(e[r - 1] / e[r], low) << c.name;
    EXPECT_LT(e[r - 1] / e[r], high) << c.name;
  }
  std::printf("\n");
}

void expect_second_order(const std::vector<OrderCase>& cases) {
  for (const OrderCase& c : cases) expect_order(c, 2, 3.4, 5.5);
}

TEST(SecondOrderTime, PlaneChannelStartUpOnEveryKindAndForm) {
  const std::vector<OrderCase> cases = {
      {"start-up, 9-node mixed", [](int n, int s) { return startup(9, false, 0, n, s); }, 20},
      {"start-up, 9-node penalty", [](int n, int s) { return startup(9, true, 0, n, s); }, 20},
      {"start-up, 4-node penalty", [](int n, int s) { return startup(4, true, 0, n, s); }, 10},
      {"start-up, 9-node mixed, IALE = 1", [](int n, int s) { return startup(9, false, 1, n, s); }, 20},
      {"start-up, wall force (FORC2D)", [](int n, int s) { return startup(9, false, 0, n, s, true); }, 20},
  };
  expect_second_order(cases);
  // Backward Euler on the same deck is first order.
  expect_order(cases[0], 0, 1.8, 2.2);
}

TEST(SecondOrderTime, OscillatingFlowsAndConduction) {
  expect_second_order({
      {"Womersley, plane channel", womersley_channel, 20},
      {"Womersley, axisymmetric pipe", womersley_pipe, 20},
      {"Stokes' second problem", [](int n, int s) { return stokes_second(n, s); }, 20},
      {"Stokes' second problem, DT and 2 DT by turns", [](int n, int s) { return stokes_second(n, s, true); },
       40},
      {"conduction transient", conduction, 10},
  });
}

// The mesh velocity had stayed the backward difference of the coordinates
// over one step under BDF2 too: 5.3e-3, 2.6e-3, 1.2e-3 (first order, and
// above backward Euler's own error); with the scheme's difference 7.9e-5,
// 1.9e-5, 4.5e-6.
TEST(SecondOrderTime, MovingMeshVelocityUnderIale1) {
  const OrderCase c{"shear flow on a dilating mesh, IALE = 1", dilating_shear, 20};
  expect_order(c, 2, 3.4, 5.5);
  expect_order(c, 0, 1.8, 2.2);
}

TEST(SecondOrderTime, TaylorGreenVortex) {
  expect_second_order({
      {"Taylor-Green vortex", [](int n, int s) { return taylor_green(n, s); }, 8},
      {"Taylor-Green vortex, pressure", [](int n, int s) { return taylor_green(n, s, true); }, 8, 2},
  });
}

TEST(SecondOrderTime, SpatialLoops) {
  expect_second_order({
      {"Stokes' second problem, HEXA3D 8-node", hexa_plate, 10},
      {"Stokes' second problem, TETR3D 4-node", [](int n, int s) { return tetra_plate(4, n, s); }, 10},
      {"Stokes' second problem, TETR3D 10-node", [](int n, int s) { return tetra_plate(10, n, s); }, 10},
      {"Stokes' second problem, TETR3D 11-node", [](int n, int s) { return tetra_plate(11, n, s); }, 10},
  });
}

// The 5-node cells (the mixed form, their bubbles free): second order under
// BDF2, first under backward Euler, against the exact solution.
TEST(SecondOrderTime, FiveNodeTetrahedra) {
  const OrderCase c{"Stokes' second problem, TETR3D 5-node", [](int n, int s) { return tetra_plate(5, n, s); }, 10};
  expect_order(c, 2, 3.4, 5.5);
  expect_order(c, 0, 1.8, 2.2);
}

// The bubble kinds at steps far below rho h^2 / mu: the difference of the
// states at t = 2E-4 after 50, 100 and 200 steps halves with DT under
// backward Euler and falls four times under BDF2, as on the kinds without a
// bubble. Their time terms had taken the mass of the 11-point rule, which is
// indefinite: both kinds blew up (|u| of 1E4 to 1E7 and a stop); and the
// 5-node cells' bubble spring had taken a thousandth of the time term too,
// so that their difference grew as DT fell (8E-3 then 1.4E-2).
// (One test a kind and scheme, so that a runner of several jobs takes them
// side by side.)
void expect_convergence_at_small_steps(int kind, int nstac, double low, double high) {
  const std::vector<double> u50 = bubble_plate_at_small_steps(kind, nstac, 50),
                            u100 = bubble_plate_at_small_steps(kind, nstac, 100),
                            u200 = bubble_plate_at_small_steps(kind, nstac, 200);
  ASSERT_FALSE(u50.empty() || u100.empty() || u200.empty()) << "a run did not end normally";
  double coarse = 0.0, fine = 0.0, peak = 0.0;
  for (std::size_t n = 0; n < u50.size(); ++n) {
    coarse = std::max(coarse, std::fabs(u50[n] - u100[n]));
    fine = std::max(fine, std::fabs(u100[n] - u200[n]));
    peak = std::max(peak, std::fabs(u200[n]));
  }
  std::printf("%d-node cells, NSTAC %d, small steps: differences %.3e %.3e  ratio %.2f\n", kind, nstac, coarse, fine,
              coarse / fine);
  // No faster than the plate that drives it.
  EXPECT_LE(peak, 0.8 + 1e-12);
  EXPECT_GT(coarse / fine, low);
  EXPECT_LT(coarse / fine, high);
}

TEST(SecondOrderTime, FiveNodeBubblesConvergeAtSmallStepsUnderBackwardEuler) {
  expect_convergence_at_small_steps(5, 0, 1.8, 2.2);
}
TEST(SecondOrderTime, FiveNodeBubblesConvergeAtSmallStepsUnderBdf2) { expect_convergence_at_small_steps(5, 2, 3.4, 5.5); }
TEST(SecondOrderTime, ElevenNodeBubblesConvergeAtSmallStepsUnderBackwardEuler) {
  expect_convergence_at_small_steps(11, 0, 1.8, 2.2);
}
TEST(SecondOrderTime, ElevenNodeBubblesConvergeAtSmallStepsUnderBdf2) {
  expect_convergence_at_small_steps(11, 2, 3.4, 5.5);
}

TEST(SecondOrderTime, WomersleyPipe3D) {
  const OrderCase c{"Womersley, 3-D pipe, HEXA3D 8-node", womersley_pipe_3d, 20};
  expect_order(c, 2, 3.4, 5.5);
  expect_order(c, 0, 1.8, 2.2);
  const test::PipeMesh p = womersley_pipe_mesh();
  const std::vector<double>& ref = womersley_pipe_3d_reference();
  double e = 0.0, amp = 0.0;
  for (int n = 1; n <= p.per_section; ++n) {
    const auto& x = p.section[n - 1];
    const double exact = womersley_pipe_exact(std::hypot(x[0], x[1]), 1.0, 0.3 / 2.0);
    e = std::max(e, std::fabs(ref[n - 1] - exact));
    amp = std::max(amp, std::fabs(exact));
  }
  // The mesh's error: 11 % of the largest speed on this 16-gon (5 % on the
  // 32-gon of pipe_mesh(1.0, 0.5, 8, 6, 2)), 50 times the time error of the
  // finest BDF2 run above.
  std::printf("time-exact flow of the mesh against the Womersley flow: %.3e (largest speed %.3e)\n", e, amp);
  EXPECT_LT(e, 0.15 * amp);
}

// A period of -1 steps lowers the numbers of the steps after it, so that a
// step takes the number of the one before it. The history had been shifted
// once per step number: the renumbered step kept it two steps stale with the
// last step's coefficients, and the start-up went first order (1.28e-2,
// 5.9e-3, 2.8e-3 at 20, 40, 80 steps, for 4.35e-4, 1.05e-4, 2.6e-5 without
// the period), the other routes a step stale too. The history follows the steps
// taken: each loop that takes BDF2 (plane and 3-D, the wall force, the mesh
// velocity of IALE = 1, the excitation source) gives the answer of the
// straight run, and keeps the order.
TEST(SecondOrderTime, HistoryFollowsTheStepsTakenNotTheirNumbers) {
  const std::vector<OrderCase> cases = {
      {"start-up, 9-node mixed", [](int n, int s) { return startup(9, false, 0, n, s); }, 20},
      {"start-up, 4-node penalty", [](int n, int s) { return startup(4, true, 0, n, s); }, 10},
      {"start-up, 9-node mixed, IALE = 1", [](int n, int s) { return startup(9, false, 1, n, s); }, 20},
      {"start-up, wall force (FORC2D)", [](int n, int s) { return startup(9, false, 0, n, s, true); }, 20},
      {"shear flow on a dilating mesh, IALE = 1", dilating_shear, 20},
      {"Stokes' second problem, HEXA3D 8-node", hexa_plate, 10},
      {"Stokes' second problem, TETR3D 10-node", [](int n, int s) { return tetra_plate(10, n, s); }, 10},
  };
  for (const OrderCase& c : cases) {
    const double straight = c.error(2, c.coarse);
    renumbered = true;
    const double lowered = c.error(2, c.coarse);
    renumbered = false;
    std::printf("%-52s straight %.3e, a period of -1 between %.3e\n", c.name, straight, lowered);
    EXPECT_NEAR(lowered, straight, 1e-6 * straight + 1e-14) << c.name;
  }
  renumbered = true;
  expect_order(cases[0], 2, 3.4, 5.5);
  renumbered = false;
}

// Run long enough, the start-up settles on the Poiseuille parabola under
// either scheme, and on the state of the steady run (NSTAC = 1).
TEST(SecondOrderTime, SteadyStateIsTheSameUnderEitherScheme) {
  std::vector<double> u[3];
  for (int nstac : {0, 1, 2}) {
    PlaneDeck d = layer(9, false, nstac, nstac == 1 ? 1 : 200);
    d.periods = {{nstac == 1 ? 1 : 200, 0.25}};
    d.gx = 1.5;
    const double W = d.W, H = d.H, nu = d.visc / d.dens;
    d.fixed = [W, H](double x, double y, int k) {
      if (k == 1) return y == 0.0 || y == H;
      if (k == 2) return true;
      return k == 4 && (x == 0.0 || x == W);
    };
    std::string listing;
    ASSERT_EQ(run(d, &listing), 0) << tail(listing);
    for (int j = 0; j < d.my(); ++j) {
      u[nstac].push_back(test::node_value(d.node(0, j), 1));
      EXPECT_NEAR(u[nstac].back(), d.gx / (2.0 * nu) * d.y(j) * (H - d.y(j)), 1e-9) << "NSTAC " << nstac;
    }
  }
  for (std::size_t j = 0; j < u[0].size(); ++j) {
    EXPECT_NEAR(u[2][j], u[0][j], 1e-11);
    EXPECT_NEAR(u[2][j], u[1][j], 1e-11);
  }
}

// NSTAC = 2 where no loop takes it is refused at input, naming the field and
// what takes it; out of range as before.
TEST(SecondOrderTime, RefusedWhereTheSchemeIsNotBuilt) {
  struct Refusal {
    int metod, iale, nstac;
    const char* says;
  };
  for (const Refusal& c : {Refusal{2, 0, 2, "with METOD = 2 on BASIC-DATA-2: the explicit-implicit step"},
                           Refusal{4, 0, 2, "with METOD = 4 on BASIC-DATA-2: the segregated passes"},
                           Refusal{1, 2, 2, "with IALE = 2: the moving-mesh loops"},
                           Refusal{1, 0, 3, "value 3 is outside 0..2"}}) {
    PlaneDeck d = layer(9, false, c.nstac, 4);
    d.metod = c.metod, d.iale = c.iale;
    d.fixed = [](double, double y, int k) { return k == 2 || (k == 1 && (y == 0.0 || y == 1.0)); };
    const test::DeckOutcome r = test::run_deck(d.text());
    EXPECT_EQ(r.status, 2) << r.console;
    EXPECT_NE(r.console.find("BASIC-DATA-1, field NSTAC"), std::string::npos) << r.console;
    EXPECT_NE(r.console.find(c.says), std::string::npos) << r.console;
    if (c.nstac == 2) {
      EXPECT_NE(r.console.find("METOD = 1 and IALE = 0 or 1"), std::string::npos) << r.console;
    }
  }
}

}  // namespace
}  // namespace golt
