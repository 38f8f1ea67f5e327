// Outlets through the whole program (ELEM2D, plane and axisymmetric, nine-
// node elements, which hold the developed flows exactly): pressure outlets
// that drive Poiseuille flow, a resistance outlet behind a developed inflow,
// an RCR outlet fed a pulsatile flow against the exact solution of its
// equation, pressure-driven flows into resistances and an RCR far above the
// domain's own (the resistance in the Newton matrix, on every solver
// route; tetrahedra too), backflow stabilisation, and the refusals of the
// outlet cards.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/platform/units.hpp"
#include "driver/command_line.hpp"
#include "elements/loop/outlets.hpp"
#include "support/plane_deck.hpp"
#include "support/spatial_deck.hpp"
#include "support/test_support.hpp"

namespace golt {
namespace {

using test::PlaneDeck;
constexpr double PI = 3.14159265358979323846;

// The OUTLET-FACE-CARDs of the end x = W (right) or x = 0 (left) of a plane
// deck, or of the ends y = 0 (bottom) and y = H (top).
enum class End { Left, Right, Bottom, Top };
std::vector<std::string> end_faces(const PlaneDeck& d, End end) {
  std::vector<std::string> cards;
  const int s = d.nodes == 9 ? 2 : 1;
  const bool across = end == End::Left || end == End::Right;
  for (int k = 0; k < (across ? d.ny : d.nx); ++k) {
    const int ex = across ? (end == End::Left ? 0 : d.nx - 1) : k;
    const int ey = across ? k : (end == End::Bottom ? 0 : d.ny - 1);
    const int e = ey * d.nx + ex + 1;
    int a = 0, b = 0;
    const int i0 = ex * s, j0 = ey * s, i1 = i0 + s, j1 = j0 + s;
    if (end == End::Left) a = d.node(i0, j0), b = d.node(i0, j1);
    if (end == End::Right) a = d.node(i1, j0), b = d.node(i1, j1);
    if (end == End::Bottom) a = d.node(i0, j0), b = d.node(i1, j0);
    if (end == End::Top) a = d.node(i0, j1), b = d.node(i1, j1);
    cards.push_back(std::to_string(e) + " " + std::to_string(a) + " " + std::to_string(b));
  }
  return cards;
}

void add_outlet(PlaneDeck& d, const std::string& card, const std::vector<std::string>& faces) {
  d.outlet_cards.push_back(card);
  d.outlet_cards.insert(d.outlet_cards.end(), faces.begin(), faces.end());
}

void finish(PlaneDeck& d, int count) {
  d.indout = 2;
  d.outlet_cards.insert(d.outlet_cards.begin(), std::to_string(count));
}

constexpr double RHO = 2.5, MU = 0.3;

// The plane channel [0, L] x [0, H], walls no-slip, v = 0 on the ends.
PlaneDeck channel(double L, double H) {
  PlaneDeck d;
  d.nx = 4, d.ny = 2, d.W = L, d.H = H;
  d.dens = RHO, d.visc = MU;
  d.fixed = [L, H](double x, double y, int k) {
    if (k == 1) return y == 0.0 || y == H;
    if (k == 2) return y == 0.0 || y == H || x == 0.0 || x == L;
    return false;
  };
  return d;
}

// The axisymmetric pipe: x the radius 0..a, y the axis 0..L; the axis u = 0,
// the wall no-slip, u = 0 on the ends.
PlaneDeck pipe(double a, double L) {
  PlaneDeck d;
  d.nx = 2, d.ny = 4, d.W = a, d.H = L;
  d.indax = 1;
  d.dens = RHO, d.visc = MU;
  d.fixed = [a, L](double x, double y, int k) {
    if (k == 1) return x == 0.0 || x == a || y == 0.0 || y == L;
    if (k == 2) return x == a;
    return false;
  };
  return d;
}

struct Outcome {
  int status = -1;
  std::vector<outlets::Outlet> out;
  std::string listing, history;
  int iterations = 0;   // the Newton iterations of the run (its console's "ITER=" lines)
};

// Runs DECK (a file of the current directory) in this process, counting
// its iterations.
int run_counting(const char* deck, int& iterations) {
  testing::internal::CaptureStdout();
  const int status = test::run_deck_in_process(deck);
  fio::flush_all();
  iterations = test::occurrences(testing::internal::GetCapturedStdout(), " ITER=");
  return status;
}

// HISTORY: with --outlets, and the history file read back; STALE, when
// given, is the history an earlier run left in the directory.
Outcome run(const PlaneDeck& d, bool history = false, const char* stale = nullptr) {
  test::TempDir dir;
  { std::ofstream("golt.dat") << d.text(); }
  if (stale != nullptr) std::ofstream("golt.outlets.csv") << stale;
  Outcome r;
  RUN_OPTIONS.outlet_history = history;
  r.status = run_counting("golt.dat", r.iterations);
  RUN_OPTIONS.outlet_history = false;
  r.out = outlets::all();
  r.listing = test::read_file("golt.lst");
  if (history) r.history = test::read_file("golt.outlets.csv");
  return r;
}

// The pressure at the corner node nearest (x, y).
double pressure_at(const PlaneDeck& d, double x, double y) {
  int best = 1;
  double dist = 1e300;
  for (int j = 0; j < d.my(); j += 2)
    for (int i = 0; i < d.mx(); i += 2) {
      const double r = std::hypot(d.x(i) - x, d.y(j) - y);
      if (r < dist) dist = r, best = d.node(i, j);
    }
  return test::node_value(best, 4);
}

TEST(Outlets, PressureOutletsDrivePoiseuilleFlow) {
  const double dp = 0.9;
  {  // plane channel: Q per unit width = dp H^3 / (12 mu L)
    const double L = 2.0, H = 0.8;
    PlaneDeck d = channel(L, H);
    add_outlet(d, "1 2 1 0.9 /", end_faces(d, End::Left));
    add_outlet(d, "1 2 1 0.0 /", end_faces(d, End::Right));
    finish(d, 2);
    const Outcome r = run(d);
    ASSERT_EQ(r.status, 0) << r.listing.substr(r.listing.size() > 3000 ? r.listing.size() - 3000 : 0);
    ASSERT_EQ(r.out.size(), 2u);
    const double Q = dp * H * H * H / (12.0 * MU * L);
    EXPECT_NEAR(r.out[1].Q, Q, 1e-7 * Q);
    EXPECT_NEAR(r.out[0].Q, -Q, 1e-7 * Q);
    EXPECT_NEAR(pressure_at(d, 0.0, 0.0), dp, 1e-7);
    EXPECT_NEAR(pressure_at(d, L, H / 2), 0.0, 1e-7);
    EXPECT_NE(r.listing.find("OUTLET 1: PRESSURE, 2 SIDES, AREA 0.8, P_D = 0.9 X TIME FUNCTION 1\n"
                             "       SIDES, ELEMENT (CORNERS): 1 (1 19), 5 (19 37)\n"),
              std::string::npos)
        << r.listing;
  }
  {  // axisymmetric pipe: Q = pi a^4 dp / (8 mu L)
    const double a = 0.5, L = 3.0;
    PlaneDeck d = pipe(a, L);
    add_outlet(d, "1 2 1 0.9 /", end_faces(d, End::Bottom));
    add_outlet(d, "1 2 1 0.0 /", end_faces(d, End::Top));
    finish(d, 2);
    const Outcome r = run(d);
    ASSERT_EQ(r.status, 0) << r.listing.substr(r.listing.size() > 3000 ? r.listing.size() - 3000 : 0);
    const double Q = PI * std::pow(a, 4) * dp / (8.0 * MU * L);
    EXPECT_NEAR(r.out[1].Q, Q, 1e-6 * Q);
    EXPECT_NEAR(r.out[0].Q, -Q, 1e-6 * Q);
  }
}

// A run that accepts no step leaves no rows of an earlier run of the same
// name behind: the history is started once the input is accepted.
TEST(Outlets, HistoryOfARunThatAcceptsNoStepHoldsItsHeaderAlone) {
  PlaneDeck d = channel(2.0, 0.8);
  add_outlet(d, "1 2 1 0.9 /", end_faces(d, End::Left));
  add_outlet(d, "1 2 1 0.0 /", end_faces(d, End::Right));
  finish(d, 2);
  d.maxit = 1;
  d.epstr = 1e-14;
  const Outcome r = run(d, true, "step,time,Q1,P1,Q2,P2\n1,1,0.5,0.9,-0.5,0\n");
  ASSERT_NE(r.status, 0) << r.listing.substr(r.listing.size() > 3000 ? r.listing.size() - 3000 : 0);
  EXPECT_EQ(r.history, "step,time,Q1,P1,Q2,P2\n");
}

TEST(Outlets, ResistanceOutletBehindDevelopedInflow) {
  const double Q = 0.35, R = 4.0, Pd = 0.7;
  {  // plane: P = Pd + R Q at the outlet, P + 12 mu L Q / H^3 at the inlet
    const double L = 2.0, H = 0.8;
    PlaneDeck d = channel(L, H);
    auto fixed = d.fixed;
    d.fixed = [fixed, L](double x, double y, int k) { return fixed(x, y, k) || (k == 1 && x == 0.0); };
    d.value = [Q, H](double x, double y, int k) { return k == 1 && x == 0.0 ? 6.0 * Q * y * (H - y) / (H * H * H) : 0.0; };
    add_outlet(d, "2 2 1 0.7 4.0 /", end_faces(d, End::Right));
    finish(d, 1);
    const Outcome r = run(d);
    ASSERT_EQ(r.status, 0) << r.listing.substr(r.listing.size() > 3000 ? r.listing.size() - 3000 : 0);
    EXPECT_NEAR(r.out[0].Q, Q, 1e-9);
    EXPECT_NEAR(r.out[0].P, Pd + R * Q, 1e-8);
    EXPECT_NEAR(pressure_at(d, L, 0.0), Pd + R * Q, 1e-7);
    EXPECT_NEAR(pressure_at(d, 0.0, H), Pd + R * Q + 12.0 * MU * L * Q / (H * H * H), 1e-6);
  }
  {  // axisymmetric: the inlet P + 8 mu L Q / (pi a^4)
    const double a = 0.5, L = 3.0;
    PlaneDeck d = pipe(a, L);
    auto fixed = d.fixed;
    d.fixed = [fixed](double x, double y, int k) { return fixed(x, y, k) || (k == 2 && y == 0.0); };
    d.value = [Q, a](double x, double y, int k) {
      return k == 2 && y == 0.0 ? 2.0 * Q / (PI * a * a) * (1.0 - x * x / (a * a)) : 0.0;
    };
    add_outlet(d, "2 2 1 0.7 4.0 /", end_faces(d, End::Top));
    finish(d, 1);
    const Outcome r = run(d);
    ASSERT_EQ(r.status, 0) << r.listing.substr(r.listing.size() > 3000 ? r.listing.size() - 3000 : 0);
    EXPECT_NEAR(r.out[0].Q, Q, 1e-9);
    EXPECT_NEAR(pressure_at(d, 0.0, L), Pd + R * Q, 1e-6);
    EXPECT_NEAR(pressure_at(d, a, 0.0), Pd + R * Q + 8.0 * MU * L * Q / (PI * std::pow(a, 4)), 1e-5);
  }
}

// A rigid channel fed Q(t) = Q0 + Q1 sin(w t) into an RCR outlet: P at
// T = 1 against the exact solution of C dPc/dt = Q - (Pc - Pd)/Rd, Pc(0) =
// Pd, P = Pc + Rp Q, at two steps; the error falls as DT (backward Euler)
// or DT^2 (BDF2).
double rcr_error(int nstac, int steps) {
  const double Q0 = 1.0, Q1 = 0.5, w = 2.0 * PI, Rp = 0.5, C = 0.5, Rd = 2.0, Pd = 0.3, T = 1.0;
  const double L = 2.0, H = 0.8;
  PlaneDeck d = channel(L, H);
  d.nstac = nstac;
  d.nprint = 0;
  d.periods = {{steps, T / steps}};
  auto fixed = d.fixed;
  d.fixed = [fixed, L](double x, double y, int k) { return fixed(x, y, k) || (k == 1 && x == 0.0); };
  d.value = [H](double x, double y, int k) { return k == 1 && x == 0.0 ? 6.0 * y * (H - y) / (H * H * H) : 0.0; };
  d.tf_of = [](double, double, int k) { return k == 1 ? 2 : 1; };
  std::vector<std::pair<double, double>> q;
  for (int n = 0; n <= steps; ++n) q.push_back({T * n / steps, Q0 + Q1 * std::sin(w * T * n / steps)});
  d.more_tf = {q};
  add_outlet(d, "3 2 1 0.3 0.5 0.5 2.0", end_faces(d, End::Right));
  finish(d, 1);
  const Outcome r = run(d, true);
  // One line a step after the header, the last at T with the final Q and P.
  EXPECT_EQ(test::occurrences(r.history, "\n"), steps + 1);
  EXPECT_EQ(r.history.rfind("step,time,Q1,P1\n", 0), 0u);
  EXPECT_NE(r.history.find("\n" + std::to_string(steps) + ","), std::string::npos) << r.history;
  EXPECT_EQ(r.status, 0) << r.listing.substr(r.listing.size() > 3000 ? r.listing.size() - 3000 : 0);
  if (r.out.empty()) return 1e300;
  const double a = 1.0 / (Rd * C), b = Q1 / C;
  const double x = Rd * Q0 * (1.0 - std::exp(-a * T)) +
                   b * (a * std::sin(w * T) - w * std::cos(w * T) + w * std::exp(-a * T)) / (a * a + w * w);
  const double Qt = Q0 + Q1 * std::sin(w * T);
  EXPECT_NEAR(r.out[0].Q, Qt, 1e-7);
  return std::fabs(r.out[0].P - (Pd + x + Rp * Qt));
}

TEST(Outlets, RcrOutletFollowsItsEquationToTheSchemesOrder) {
  const double be1 = rcr_error(0, 40), be2 = rcr_error(0, 80);
  const double bd1 = rcr_error(2, 40), bd2 = rcr_error(2, 80);
  EXPECT_LT(be1, 0.01);
  EXPECT_NEAR(be1 / be2, 2.0, 0.2);
  EXPECT_NEAR(bd1 / bd2, 4.0, 0.4);
  EXPECT_LT(bd2, be2 / 4);
}

// A square duct of 10-node tetrahedra driven by pressure outlets on its two
// ends gives the flow of the same duct driven by the body force
// G = dp / (rho L) (the two differ by a linear pressure, which the cells
// hold), and the series answer Q = 0.0351443 dp / (mu L) within the mesh's
// error. (11-node cells run the penalty form only, which takes no outlets.)
TEST(Outlets, TetrahedralDuctDrivenByEndPressures) {
  const double L = 2.0, dp = 0.9;
  auto duct = [&] {
    test::SpatialDeck d = test::square_duct(10, 2, 2, L, true);
    d.dens = RHO, d.visc = MU;
    auto fixed = d.fixed;
    d.fixed = [fixed](double x, double y, double z, int k) { return k != 4 && fixed(x, y, z, k); };
    return d;
  };
  // The end faces x = 0 and x = L.
  test::SpatialDeck d = duct();
  std::vector<std::string> ends[2];
  const int last = d.m() * d.nx;
  for (int side = 0; side < 2; ++side)
    for (const auto& r : d.face_records([&](int i, int, int) { return i == (side == 0 ? 0 : last); }))
      ends[side].push_back(std::to_string(r[0]) + " " + std::to_string(r[1]) + " " + std::to_string(r[2]) + " " +
                           std::to_string(r[3]));
  ASSERT_EQ(ends[0].size(), 8u);
  d.outlet_cards = {"2", "1 8 1 0.9 /"};
  d.outlet_cards.insert(d.outlet_cards.end(), ends[0].begin(), ends[0].end());
  d.outlet_cards.push_back("1 8 1 0.0 /");
  d.outlet_cards.insert(d.outlet_cards.end(), ends[1].begin(), ends[1].end());
  test::TempDir dir;
  { std::ofstream("golt.dat") << d.text(); }
  ASSERT_EQ(test::run_deck_in_process("golt.dat"), 0) << test::tail(test::read_file("golt.lst"));
  const std::vector<outlets::Outlet> out = outlets::all();
  ASSERT_EQ(out.size(), 2u);
  EXPECT_NEAR(out[0].area, 1.0, 1e-12);
  EXPECT_NEAR(out[1].Q, -out[0].Q, 1e-10);

  test::SpatialDeck g = duct();
  g.gx = dp / (RHO * L);
  { std::ofstream("body.dat") << g.text(); }
  ASSERT_EQ(test::run_deck_in_process("body.dat"), 0);
  const double Qbody = test::inlet_flow_rate(g, [](int n) { return test::node_value(n, 1); });
  EXPECT_NEAR(out[1].Q, Qbody, 1e-7 * Qbody);
  // Two cells a side hold the series answer to 5 %.
  EXPECT_NEAR(out[1].Q, 0.0351443 * dp / (MU * L), 0.06 * 0.0351443 * dp / (MU * L));
}

// The solver routes: the unsymmetric skyline pair (with the factors of
// iteration 0 reused, INDFAC = 1, too), the symmetric skyline (the mean of
// the matrix and its transpose) and the sparse route.
struct Route {
  const char* name;
  int indsym, indspa, indfac;
};
constexpr Route ROUTES[] = {{"skyline pair", 0, 0, 0},
                            {"skyline pair, INDFAC 1", 0, 0, 1},
                            {"symmetric skyline", 1, 0, 0},
                            {"sparse", 0, 1, 0}};

// A channel and a pipe driven by an inlet pressure into a resistance, R up
// to 100 times their own (R_c = 12 mu L / H^3, R_p = 8 mu L / (pi a^4)):
// the resistance in the Newton matrix makes the iteration converge at any
// R (the coupling through the right-hand side alone stops converging above
// R_c), to Q = (dp - P_d) / (R_c + R) and P = P_d + R Q exactly.
TEST(Outlets, PressureDrivenFlowIntoAResistance) {
  const double dp = 0.9, Pd = 0.2;
  for (const Route& route : ROUTES)
    for (const bool axi : {false, true}) {
      if (axi && route.indsym == 1) continue;  // refused at input: the axisymmetric matrix is unsymmetric
      const double L = axi ? 3.0 : 2.0, H = axi ? 0.5 : 0.8;
      const double Rc = axi ? 8.0 * MU * L / (PI * std::pow(H, 4)) : 12.0 * MU * L / (H * H * H);
      for (const double ratio : {0.3, 1.5, 10.0, 100.0}) {
        const double R = ratio * Rc;
        SCOPED_TRACE(std::string(route.name) + (axi ? ", pipe" : ", channel") + ", R/Rc " + std::to_string(ratio));
        PlaneDeck d = axi ? pipe(H, L) : channel(L, H);
        d.indsym = route.indsym, d.indspa = route.indspa, d.indfac = route.indfac;
        d.maxit = 8;
        char card[80];
        std::snprintf(card, sizeof card, "2 2 1 %.3f %.17g /", Pd, R);
        add_outlet(d, "1 2 1 0.9 /", end_faces(d, axi ? End::Bottom : End::Left));
        add_outlet(d, card, end_faces(d, axi ? End::Top : End::Right));
        finish(d, 2);
        const Outcome r = run(d);
        ASSERT_EQ(r.status, 0) << test::tail(r.listing);
        const double Q = (dp - Pd) / (Rc + R);
        EXPECT_NEAR(r.out[1].Q, Q, 1e-6 * Q);
        EXPECT_NEAR(r.out[0].Q, -Q, 1e-6 * Q);
        EXPECT_NEAR(r.out[1].P, Pd + R * r.out[1].Q, 1e-12 * (Pd + R * Q));
        EXPECT_NEAR(pressure_at(d, axi ? 0.0 : L, axi ? L : H / 2), Pd + R * Q, 1e-6 * dp);
        // Newton's convergence: the iterations do not grow with R.
        EXPECT_LE(r.iterations, 5);
      }
    }
}

// A pipe driven by an inlet pressure into a physiological RCR outlet
// (R_p + RD 100 times the pipe's resistance), started from rest, under
// backward Euler and BDF2: every step converges in Newton's iterations
// (the coupling through the right-hand side alone diverged), and the
// history's P follows the time-discrete RCR equation of its own Q at every
// step, P_c(0) = P_d; the flow tends to dp / (R_pipe + R_p + RD).
TEST(Outlets, PressureDrivenPipeIntoAPhysiologicalRcr) {
  const double a = 0.5, L = 3.0, dp = 0.9, Pd = 0.2, DT = 0.05;
  const double Rpipe = 8.0 * MU * L / (PI * std::pow(a, 4));
  const double Rp = 10.0 * Rpipe, Rd = 90.0 * Rpipe, C = 0.1 / Rd;
  for (const int nstac : {0, 2}) {
    SCOPED_TRACE(nstac);
    PlaneDeck d = pipe(a, L);
    d.nstac = nstac;
    d.nprint = 0;
    d.maxit = 8;
    const int steps = 40;
    d.periods = {{steps, DT}};
    char card[120];
    std::snprintf(card, sizeof card, "3 2 1 %.3f %.17g %.17g %.17g", Pd, Rp, C, Rd);
    add_outlet(d, "1 2 1 0.9 /", end_faces(d, End::Bottom));
    add_outlet(d, card, end_faces(d, End::Top));
    finish(d, 2);
    const Outcome r = run(d, true);
    ASSERT_EQ(r.status, 0) << test::tail(r.listing);
    EXPECT_LE(r.iterations, 4 * steps);
    std::istringstream lines(r.history);
    std::string line;
    std::getline(lines, line);   // the header
    double Pc = Pd, Pc_prev = Pd;
    int n = 0;
    while (std::getline(lines, line)) {
      double t = 0, Q1 = 0, P1 = 0, Q = 0, P = 0;
      ASSERT_EQ(std::sscanf(line.c_str(), "%d,%lf,%lf,%lf,%lf,%lf", &n, &t, &Q1, &P1, &Q, &P), 6) << line;
      const bool bdf2 = nstac == 2 && n > 1;
      const double next = bdf2 ? (Q + Pd / Rd + C * (4.0 * Pc - Pc_prev) / (2.0 * DT)) / (1.5 * C / DT + 1.0 / Rd)
                               : (Q + Pd / Rd + C * Pc / DT) / (C / DT + 1.0 / Rd);
      Pc_prev = Pc, Pc = next;
      EXPECT_NEAR(P, Pc + Rp * Q, 1e-12) << line;
      EXPECT_NEAR(Q1, -Q, 1e-12) << line;
    }
    EXPECT_EQ(n, steps);
    // 40 steps are 20 of the RCR's times RD C: the steady flow.
    const double Qs = (dp - Pd) / (Rpipe + Rp + Rd);
    EXPECT_NEAR(r.out[1].Q, Qs, 1e-6 * Qs);
  }
}

// The square duct of 10-node tetrahedra driven by an inlet pressure into a
// resistance 10 and 100 times its own (R_h = dp / Q of the duct between two
// pressures, on this mesh): Newton's iteration converges, on every route,
// to Q = (dp - P_d) / (R_h + R) and P = P_d + R Q.
TEST(Outlets, TetrahedralDuctIntoAResistance) {
  const double L = 2.0, dp = 0.9, Pd = 0.2;
  auto duct = [&](const std::string& outlet, const Route& route) {
    test::SpatialDeck d = test::square_duct(10, 2, 2, L, true);
    d.dens = RHO, d.visc = MU;
    d.indsym = route.indsym, d.indspa = route.indspa, d.indfac = route.indfac;
    d.maxit = 8;
    auto fixed = d.fixed;
    d.fixed = [fixed](double x, double y, double z, int k) { return k != 4 && fixed(x, y, z, k); };
    const int last = d.m() * d.nx;
    std::vector<std::string> ends[2];
    for (int side = 0; side < 2; ++side)
      for (const auto& r : d.face_records([&](int i, int, int) { return i == (side == 0 ? 0 : last); }))
        ends[side].push_back(std::to_string(r[0]) + " " + std::to_string(r[1]) + " " + std::to_string(r[2]) + " " +
                             std::to_string(r[3]));
    d.outlet_cards = {"2", "1 8 1 0.9 /"};
    d.outlet_cards.insert(d.outlet_cards.end(), ends[0].begin(), ends[0].end());
    d.outlet_cards.push_back(outlet);
    d.outlet_cards.insert(d.outlet_cards.end(), ends[1].begin(), ends[1].end());
    return d;
  };
  for (const Route& route : ROUTES) {
    SCOPED_TRACE(route.name);
    test::TempDir dir;
    { std::ofstream("golt.dat") << duct("1 8 1 0.0 /", route).text(); }
    int base_iterations = 0, iterations = 0;
    ASSERT_EQ(run_counting("golt.dat", base_iterations), 0) << test::tail(test::read_file("golt.lst"));
    const double Rh = dp / outlets::all()[1].Q;
    for (const double ratio : {10.0, 100.0}) {
      SCOPED_TRACE(ratio);
      char card[80];
      std::snprintf(card, sizeof card, "2 8 1 %.3f %.17g /", Pd, ratio * Rh);
      { std::ofstream("golt.dat") << duct(card, route).text(); }
      ASSERT_EQ(run_counting("golt.dat", iterations), 0) << test::tail(test::read_file("golt.lst"));
      const outlets::Outlet o = outlets::all()[1];
      const double Q = (dp - Pd) / (Rh + ratio * Rh);
      // The duct's flow is not exactly straight between the cells: its
      // convection a little apart from the pressure-only run's.
      EXPECT_NEAR(o.Q, Q, 1e-5 * Q);
      EXPECT_NEAR(o.P, Pd + ratio * Rh * o.Q, 1e-12);
      EXPECT_LE(iterations, base_iterations + 1);
    }
  }
}

// Backflow stabilisation. A channel and a pipe driven backwards, the flow
// entering through the outlet of the higher pressure: with BETA the
// entering flow meets the traction beta rho (u.n) u / 2, whose work takes
// beta rho/2 int |u.n| |u|^2 dA out of the flow's energy, so that the
// driving pressure falls by beta rho/2 int |u|^3 dA / Q: (27/35) beta rho U^2
// for the channel's parabola, beta rho U^2 for the pipe's (U = Q / area),
// Q = (dp - that) / R_c (to the small change of the profile that the
// uneven traction makes near the end). Newton's iteration keeps converging
// in a few iterations on every route. Where the flow leaves, the term is
// nothing: the forward flow is the same to the last bit with and without it.
TEST(Outlets, BackflowStabilisationTakesTheEnteringFlowsEnergy) {
  const double dp = 0.9;
  for (const Route& route : ROUTES)
    for (const bool axi : {false, true}) {
      if (axi && route.indsym == 1) continue;  // refused at input
      const double L = axi ? 3.0 : 2.0, H = axi ? 0.5 : 0.8;
      const double Rc = axi ? 8.0 * MU * L / (PI * std::pow(H, 4)) : 12.0 * MU * L / (H * H * H);
      const double area = axi ? PI * H * H : H, loss = axi ? 1.0 : 27.0 / 35.0;
      for (const double beta : {1.0, 4.0}) {
        SCOPED_TRACE(std::string(route.name) + (axi ? ", pipe" : ", channel") + ", beta " + std::to_string(beta));
        PlaneDeck d = axi ? pipe(H, L) : channel(L, H);
        d.indsym = route.indsym, d.indspa = route.indspa, d.indfac = route.indfac;
        d.maxit = 20;
        add_outlet(d, "1 2 1 0.0 /", end_faces(d, axi ? End::Bottom : End::Left));
        add_outlet(d, "1 2 1 0.9 0 0 0 " + std::to_string(beta), end_faces(d, axi ? End::Top : End::Right));
        finish(d, 2);
        const Outcome r = run(d);
        ASSERT_EQ(r.status, 0) << test::tail(r.listing);
        // Newton's (the factors of iteration 0, from rest, hold no backflow:
        // INDFAC = 1 converges, linearly).
        if (route.indfac == 0) {
          EXPECT_LE(r.iterations, 6);
        }
        double Q = dp / Rc;   // the estimate: Q Rc = dp - loss beta rho (Q / area)^2
        for (int k = 0; k < 60; ++k) Q = (dp - loss * beta * RHO * (Q / area) * (Q / area)) / Rc;
        const double Qr = -r.out[1].Q;   // entering through the outlet
        EXPECT_LT(Qr, dp / Rc);
        EXPECT_NEAR(dp / Rc - Qr, dp / Rc - Q, 0.03 * (dp / Rc - Q));
        if (beta == 4.0) {
          EXPECT_NE(r.listing.find(", BACKFLOW BETA = 4\n"), std::string::npos) << r.listing;
        }
      }
      // Forward: the flow leaves through the outlet that has BETA.
      std::vector<double> state[2];
      for (const double beta : {0.0, 1.0}) {
        PlaneDeck d = axi ? pipe(H, L) : channel(L, H);
        d.indsym = route.indsym, d.indspa = route.indspa, d.indfac = route.indfac;
        add_outlet(d, "1 2 1 0.9 /", end_faces(d, axi ? End::Bottom : End::Left));
        add_outlet(d, "2 2 1 0.2 " + std::to_string(3.0 * Rc) + " 0 0 " + std::to_string(beta),
                   end_faces(d, axi ? End::Top : End::Right));
        finish(d, 2);
        const Outcome r = run(d);
        ASSERT_EQ(r.status, 0) << test::tail(r.listing);
        std::vector<double>& v = state[beta == 0.0 ? 0 : 1];
        for (int n = 1; n <= d.np(); ++n)
          for (int k : {1, 2, 4}) v.push_back(test::node_value(n, k));
        v.push_back(r.out[1].Q), v.push_back(r.out[1].P);
      }
      EXPECT_EQ(state[0], state[1]);
    }
}

// A flow past a step (the inlet the upper half of x = 0, the lower half a
// wall) into a pressure outlet two step heights downstream, its inflow
// decelerating and reversing (cos 2 pi t / 1.5), at Re = rho U h / mu 2500:
// the eddies cross the outlet and flow enters through it. Without
// stabilisation the energy they carry in grows until the iterations of a
// step diverge; with BETA 1 the run ends its steps, the speed bounded by a
// small multiple of the inflow's (1.5).
TEST(Outlets, BackflowStabilisationCarriesAReversingFlowPastAStep) {
  const double L = 2.0, H = 1.0, DT = 0.05;
  const int steps = 40;
  for (const double beta : {0.0, 1.0}) {
    SCOPED_TRACE(beta);
    PlaneDeck d;
    d.nx = 8, d.ny = 4, d.W = L, d.H = H;
    d.dens = RHO, d.visc = 0.0005;
    d.maxit = 20;
    d.nstac = 0, d.nprint = 0;
    d.periods = {{steps, DT}};
    d.fixed = [H](double x, double y, int k) { return (k == 1 || k == 2) && (y == 0.0 || y == H || x == 0.0); };
    d.value = [H](double x, double y, int k) {
      const double s = (y - H / 2) / (H / 2);
      return k == 1 && x == 0.0 && s > 0.0 && s < 1.0 ? 6.0 * s * (1.0 - s) : 0.0;
    };
    d.tf_of = [](double, double, int k) { return k == 1 ? 2 : 1; };
    std::vector<std::pair<double, double>> q;
    for (int n = 0; n <= steps; ++n) q.push_back({DT * n, std::cos(2.0 * PI * DT * n / 1.5)});
    d.more_tf = {q};
    add_outlet(d, "1 4 1 0.0 0 0 0 " + std::to_string(beta), end_faces(d, End::Right));
    finish(d, 1);
    const Outcome r = run(d, true);
    if (beta == 0.0) {
      EXPECT_NE(r.status, 0);
      EXPECT_LT(test::occurrences(r.history, "\n"), steps + 1);
      continue;
    }
    ASSERT_EQ(r.status, 0) << test::tail(r.listing);
    EXPECT_EQ(test::occurrences(r.history, "\n"), steps + 1);
    double speed = 0.0;
    for (int n = 1; n <= d.np(); ++n) speed = std::max(speed, std::hypot(test::node_value(n, 1), test::node_value(n, 2)));
    EXPECT_LT(speed, 3.0 * 1.5);
  }
}

struct Refusal {
  const char* what;
  std::vector<std::string> cards;   // the block after the count card
  const char* message;
};

TEST(Outlets, RefusedCardsNameTheCardAndField) {
  const double L = 2.0, H = 0.8;
  const PlaneDeck base = channel(L, H);
  const std::vector<std::string> right = end_faces(base, End::Right);
  const std::vector<Refusal> cases = {
      {"negative R", {"2 2 1 0.0 -1.0 /", right[0], right[1]}, "OUTLET-CARD, field R"},
      {"C zero", {"3 2 1 0.0 1.0 0.0 1.0", right[0], right[1]}, "OUTLET-CARD, field C"},
      {"missing time function", {"1 2 7 0.0 /", right[0], right[1]}, "OUTLET-CARD, field TIME FUNCTION"},
      {"inner side", {"1 1 1 0.0 /", "1 " + std::to_string(base.node(2, 0)) + " " + std::to_string(base.node(2, 2))},
       "is shared by another element"},
      {"wall side", {"1 1 1 0.0 /", "1 " + std::to_string(base.node(0, 0)) + " " + std::to_string(base.node(2, 0))},
       "OUTLET-FACE-CARD, field NODE 1"},
      {"side twice", {"1 2 1 0.0 /", right[0], right[0]}, "belongs to an outlet already"},
      {"negative BETA", {"1 2 1 0.0 0 0 0 -1", right[0], right[1]}, "OUTLET-CARD, field BETA: value -1 is not a finite"},
      {"BETA not finite", {"2 2 1 0.0 1.0 0 0 nan", right[0], right[1]}, "OUTLET-CARD, field BETA"},
      {"a ninth value", {"2 2 1 0.0 1.0 0 0 1 2", right[0], right[1]}, "OUTLET-CARD, field BETA"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.what);
    PlaneDeck d = base;
    d.outlet_cards = c.cards;
    finish(d, 1);
    const Outcome r = run(d);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.listing.find(c.message), std::string::npos) << r.listing.substr(r.listing.size() > 1500 ? r.listing.size() - 1500 : 0);
  }
  {  // a loop that takes no outlets: the segregated passes
    PlaneDeck d = base;
    d.metod = 4;
    d.nstac = 0;
    d.periods = {{2, 0.1}};
    add_outlet(d, "1 2 1 0.0 /", right);
    finish(d, 1);
    const Outcome r = run(d);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.listing.find("the loop SEGR2D of this run takes no outlets"), std::string::npos)
        << r.listing.substr(r.listing.size() > 1500 ? r.listing.size() - 1500 : 0);
  }
}

}  // namespace
}  // namespace golt
