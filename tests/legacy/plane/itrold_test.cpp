// ITROLD in the place of ITERDR on whole decks: the same answers and the
// same console on every solver path, the iteration limit, the staggered
// flow and heat phases, and what it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "base/common_records.hpp"
#include "base/control_blocks.hpp"
#include "base/work_array.hpp"
#include "driver/element_loop_dispatch.hpp"
#include "itrold_fixture.hpp"
#include "support/hexa_deck.hpp"
#include "support/spatial_deck.hpp"

namespace golt {
namespace {

using test::DeckRun;
using test::run_deck_with;

using test::channel;
using test::poiseuille;

using test::occurrences;
using test::tail;

TEST(ItroldInPlaceOfIterdr, MixedPoiseuilleAlikeOnEverySolverPath) {
  struct Path {
    const char* name;
    int indsym, indspa, indfac;
  } paths[] = {{"unsymmetric skyline", 0, 0, 0},
               {"symmetric skyline", 1, 0, 0},
               {"sparse + MUMPS", 0, 1, 0},
               {"factors of iteration 0 kept", 0, 0, 1},
               {"sparse path with INDFAC = 1", 0, 1, 1}};
  for (const Path& p : paths) {
    SCOPED_TRACE(p.name);
    test::PlaneDeck d = channel(9, 4, 2);
    d.dens = 1.0;  // convection: Newton iterations
    d.periods = {{2, 1.0}};
    d.indsym = p.indsym;
    d.indspa = p.indspa;
    d.indfac = p.indfac;
    const DeckRun ref = run_deck_with(d.text(), false);
    ASSERT_EQ(ref.status, 0) << tail(ref.console);
    const std::vector<double> want = test::node_records(d.np());
    const DeckRun old = run_deck_with(d.text(), true);
    ASSERT_EQ(old.status, 0) << tail(old.console);
    EXPECT_EQ(test::OldDriverCaller::current().calls, 2);
    const std::vector<double> got = test::node_records(d.np());
    for (std::size_t i = 0; i < want.size(); ++i) ASSERT_NEAR(got[i], want[i], 1e-12) << i;
    for (int j = 0; j < d.my(); ++j)
      for (int i = 0; i < d.mx(); ++i)
        EXPECT_NEAR(test::node_value(d.node(i, j), 1), poiseuille(d.y(j)), 1e-6);
    EXPECT_EQ(old.console, ref.console);
    EXPECT_GT(occurrences(old.console, "ITER="), 2);
  }
}

// The pulsating inflow row: ITROLD solves with the rows in the step's
// previous state as ITERDR does (both as with the rows given as records).
TEST(ItroldInPlaceOfIterdr, PulsatingInflowRowAlike) {
  const std::string deck = test::inflow_row_deck(true, 0.1);
  const DeckRun ref = run_deck_with(deck, false);
  ASSERT_EQ(ref.status, 0) << tail(ref.console);
  const std::vector<double> want = test::node_records(81);
  const DeckRun old = run_deck_with(deck, true);
  ASSERT_EQ(old.status, 0) << tail(old.console);
  const std::vector<double> got = test::node_records(81);
  for (std::size_t i = 0; i < want.size(); ++i) ASSERT_NEAR(got[i], want[i], 1e-9) << i;
}

// Plane Couette flow between the plates y = 0 (at rest) and y = 1 (moving
// at U along x) on 4-node tetrahedra in the penalty form.
TEST(ItroldInPlaceOfIterdr, TetrahedralCouetteAlike) {
  test::SpatialDeck d;
  d.title = "COUETTE";
  d.nx = 3, d.ny = 2, d.nz = 1;
  d.Lx = 2.0;
  d.visc = 0.1;
  const double U = 1.5;
  d.fixed = [](double, double y, double, int k) { return k <= 3 && (y == 0.0 || y == 1.0); };
  d.value = [U](double, double y, double, int k) { return k == 1 && y == 1.0 ? U : 0.0; };
  for (int spa : {0, 1}) {
    SCOPED_TRACE("INDSPA=" + std::to_string(spa));
    d.indspa = spa;
    const DeckRun ref = run_deck_with(d.text(), false);
    ASSERT_EQ(ref.status, 0) << tail(ref.console);
    const std::vector<double> want = test::node_records(d.np());
    const DeckRun old = run_deck_with(d.text(), true);
    ASSERT_EQ(old.status, 0) << tail(old.console);
    const std::vector<double> got = test::node_records(d.np());
    for (int n = 1; n <= d.np(); ++n) {
      for (int k : {1, 2, 3, 5}) ASSERT_NEAR(got[6 * (n - 1) + k - 1], want[6 * (n - 1) + k - 1], 1e-12);
      // ITROLD sets the penalty pressures to 0 once the printed step's files are written.
      EXPECT_EQ(got[6 * (n - 1) + 3], 0.0);
    }
    for (int k = 0; k <= d.nz; ++k)
      for (int j = 0; j <= d.ny; ++j)
        for (int i = 0; i <= d.nx; ++i)
          EXPECT_NEAR(test::node_value(d.node(i, j, k), 1), U * d.y(j), 1e-9);
    EXPECT_EQ(old.console, ref.console);
  }
}

// The value printed after TEXT on the last line that holds it.
double printed_after(const std::string& text, const std::string& what) {
  const std::size_t at = text.rfind(what);
  if (at == std::string::npos) return std::nan("");
  return std::stod(text.substr(at + what.size()));
}

// Couette flow u = U z / H between the plates z = 0 (at rest) and z = H on
// 8-node hexahedra, the exact field given on the whole boundary: the
// hexahedron loop (HEXA3D), the moving-mesh loop with the mesh at rest
// (ELAL3D) and, driven by GX from rest, the explicit-implicit loop (EXIM3D)
// give ITERDR's node records and console. After every solution the wall
// force totals are on the listing. The walls: both plates and the side
// faces y = 0 and 1.5, along which the prescribed velocities slide (the end
// faces x = 0 and 2, which they cross, are the flow's inlet and outlet);
// the plate at rest is dragged along x by mu U A / H, the moving one held
// back as much, and the totals are 0. (The moving plate's records had taken
// it off the wall, with the side faces: the totals were the mu U A / H of
// the plate at rest alone.)
TEST(ItroldInPlaceOfIterdr, HexahedralLoopsAlikeWithTheirWallForceTotals) {
  auto couette = [](int iale) {
    test::HexaDeck d;
    d.nx = 3, d.ny = 2, d.nz = 3;
    d.Lx = 2.0, d.Ly = 1.5, d.Lz = 1.0;
    d.visc = 0.5;
    d.dens = 2.0;
    d.iale = iale;
    d.fixed = [](double x, double y, double z, int q) {
      const double t = 1e-12;
      return q <= 3 && (x < t || y < t || z < t || x > 2.0 - t || y > 1.5 - t || z > 1.0 - t);
    };
    d.value = [](double, double, double z, int q) { return q == 1 ? 1.5 * z : 0.0; };
    return d;
  };
  test::HexaDeck explicit_channel;
  {
    test::HexaDeck& d = explicit_channel;
    d.nx = 2, d.ny = 4, d.nz = 1;
    d.Lx = 0.5, d.Ly = 1.0, d.Lz = 0.25;
    d.metod = 2, d.nstac = 0, d.ipenal = 0, d.penalt = 0.0, d.gx = 1.0;
    d.periods = {{3, 0.01}};
    d.fixed = [](double, double y, double z, int q) {
      return (q <= 3 && (y < 1e-12 || y > 1.0 - 1e-12)) || (q == 3 && (z < 1e-12 || z > 0.25 - 1e-12));
    };
    d.free_pressure = [](double x, double, double) { return x > 1e-12 && x < 0.5 - 1e-12; };
  }
  const struct {
    const char* loop;
    test::HexaDeck deck;
    bool couette;
  } cases[] = {{"HEXA3D", couette(0), true}, {"ELAL3D", couette(2), true}, {"EXIM3D", explicit_channel, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.loop);
    const DeckRun ref = run_deck_with(c.deck.text(), false);
    ASSERT_EQ(ref.status, 0) << tail(ref.console);
    const std::vector<double> want = test::node_records(c.deck.np());
    const DeckRun old = run_deck_with(c.deck.text(), true);
    ASSERT_EQ(old.status, 0) << tail(old.console);
    const std::vector<double> got = test::node_records(c.deck.np());
    double largest = 0.0;
    for (std::size_t i = 0; i < want.size(); ++i) {
      // ITROLD sets the penalty pressures to 0 once the printed step's files are written.
      if (i % 6 == 3 && c.deck.penalt > 1.0) {
        EXPECT_EQ(got[i], 0.0);
        continue;
      }
      ASSERT_NEAR(got[i], want[i], 1e-12) << i;
      largest = std::max(largest, std::fabs(want[i]));
    }
    EXPECT_GT(largest, 1e-3);
    EXPECT_EQ(old.console, ref.console);
    // One set of totals per step, the wall's whatever else the loop left in SILE.
    EXPECT_EQ(occurrences(old.listing, "total force Fx= "), c.deck.periods[0].first);
    if (!c.couette) continue;
    for (const char* zero : {"total force Fx= ", "total SHEAR force Fx= ", "total force Fy= ", "total force Fz= ",
                             "total SHEAR force Fz= "})
      EXPECT_NEAR(printed_after(old.listing, zero), 0.0, 1e-6) << zero;
  }
}

// Node value k of node n in the previous-step slot, GNODE(1, k, n).
double previous_value(int n, int k) {
  const ICONTR& ic = icontr_at(ints(LHEAD_WORD)[2]);
  return reals(ic.LGNODE)[2 * ((k - 1) + 6 * static_cast<std::int64_t>(n - 1))];
}

// The wall force totals carry the loads: plane Poiseuille flow driven by GX
// = 1 in the channel 2 x 1 x 0.5 (rho = 2, mu = 1) between the walls z = 0
// and z = 0.5 on 4 and 8 layers, and a closed box at rest under GZ = -10
// (rho = 1.2), both in the penalty form of HEXA3D: the walls carry the
// driving force rho GX V = 2 and the weight rho GZ V = -12 on any number of
// layers. The walls are flat, so the whole force along the flow is
// friction: the shear total is the force; the box at rest has none.
// Explicit zero records ("n q 1 0") on the wall nodes, on both walls or on
// the upper one, change nothing: the wall rule, not a record, tells a wall
// from an inlet (they had taken the walls off: 0 and 1 of the 2). The
// start-up from rest over five steps of 0.01 on 8 layers: the totals are
// the momentum balance rho GX V - rho d/dt int u (the shear total had been
// the viscous rows alone, 0.257 of a force of 0.507).
TEST(ItroldInPlaceOfIterdr, HexahedralWallForceTotalsCarryTheBodyForce) {
  const double t = 1e-12;
  const struct {
    const char* what;
    int nz;
    bool records, upper_only, start_up;
  } cases[] = {
      {"4 layers", 4, false, false, false},
      {"8 layers", 8, false, false, false},
      {"4 layers, zero records on the walls", 4, true, false, false},
      {"4 layers, zero records on the upper wall", 4, true, true, false},
      {"start-up, 8 layers", 8, false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::HexaDeck d;
    const int nz = c.nz;
    d.nx = 2, d.ny = 1, d.nz = nz;
    d.Lx = 2.0, d.Ly = 1.0, d.Lz = 0.5;
    d.dens = 2.0, d.gx = 1.0;
    d.fixed = [t](double, double y, double z, int q) {
      return (q <= 3 && (z < t || z > 0.5 - t)) || (q == 2 && (y < t || y > 1.0 - t));
    };
    if (c.records)
      d.zero_record = [t, c](double, double, double z, int q) {
        return q <= 3 && (z > 0.5 - t || (!c.upper_only && z < t));
      };
    const double DT = 0.01;
    if (c.start_up) {
      d.nstac = 0;
      d.periods = {{5, DT}};
    }
    const DeckRun old = run_deck_with(d.text(), true);
    ASSERT_EQ(old.status, 0) << tail(old.console);
    const double Fx = printed_after(old.listing, "total force Fx= ");
    double want = 2.0;
    if (c.start_up) {
      // rho GX V less rho / DT times the change of int u over the last step
      // (the trapezoidal weights of the trilinear functions).
      auto weight = [](int i, int n, double L) { return (i == 0 || i == n ? 0.5 : 1.0) * L / n; };
      for (int k = 0; k <= nz; ++k)
        for (int j = 0; j <= 1; ++j)
          for (int i = 0; i <= 2; ++i) {
            const int n = d.node(i, j, k);
            const double du = test::node_value(n, 1) - previous_value(n, 1);
            want -= 2.0 / DT * du * weight(i, 2, 2.0) * weight(j, 1, 1.0) * weight(k, nz, 0.5);
          }
      EXPECT_GT(want, 0.5);  // (1.35 of the steady 2)
      EXPECT_LT(want, 1.9);
    } else {
      // The nodal parabola u = rho GX z (H - z) / (2 mu) at mid-channel.
      EXPECT_NEAR(test::node_value(d.node(1, 0, nz / 2), 1), 2.0 * 0.25 * 0.25 / 2.0, 1e-6);
    }
    EXPECT_NEAR(Fx, want, 1e-6);
    EXPECT_NEAR(printed_after(old.listing, "total SHEAR force Fx= "), want, 1e-6);
    for (const char* zero : {"total force Fy= ", "total force Fz= ", "total SHEAR force Fz= "})
      EXPECT_NEAR(printed_after(old.listing, zero), 0.0, 1e-6) << zero;
  }
  test::HexaDeck box;
  box.dens = 1.2, box.gz = -10.0;
  box.penalt = 1e8;  // the penalty velocities at rest, and their friction, go as 1 / PENALT
  box.fixed = [t](double x, double y, double z, int q) {
    return q <= 3 && (x < t || y < t || z < t || x > 1.0 - t || y > 1.0 - t || z > 1.0 - t);
  };
  const DeckRun old = run_deck_with(box.text(), true);
  ASSERT_EQ(old.status, 0) << tail(old.console);
  EXPECT_NEAR(printed_after(old.listing, "total force Fz= "), -12.0, 1e-6);
  for (const char* zero : {"total force Fx= ", "total force Fy= ", "total SHEAR force Fx= ",
                           "total SHEAR force Fy= ", "total SHEAR force Fz= "})
    EXPECT_NEAR(printed_after(old.listing, zero), 0.0, 1e-6) << zero;
}

// A repeated step (IREPT = 1) through a check valve: a vertical strip of
// 5 x 3 penalty elements, plug inflow v = -1 at the top y = 3, no-slip
// sides, a free outlet at y = 0; the middle element of the middle row
// (material 2) is the valve, read open. The first pass solves the open
// strip, the switch BCSWIT finds the flow downward in the row and closes the
// valve (its nodes at rest), and the repeat solves around it: ITERDR's
// answer on the strip read closed. (A valve read closed cannot open: the
// deck's numbering has no room for the equations it would add.)
TEST(ItroldRepeatedStep, CheckValveClosesAndTheRepeatSolvesAroundIt) {
  test::PlaneDeck d;
  d.nodes = 4, d.nx = 5, d.ny = 3, d.W = 5.0, d.H = 3.0;
  d.ipenal = 1, d.penalt = 1e8, d.dens = 0.0;
  d.more_visc = {d.visc};  // material 2, the valve, is material 1 again
  d.strip_order = true;
  d.material_at = [](double xc, double yc) { return xc > 2.0 && xc < 3.0 && yc > 1.0 && yc < 2.0 ? 2 : 1; };
  auto valve = [](double x, double y) { return x >= 2.0 && x <= 3.0 && y >= 1.0 && y <= 2.0; };
  auto open = [](double x, double y, int k) { return (k == 1 || k == 2) && (x == 0.0 || x == 5.0 || y == 3.0); };
  d.value = [](double x, double y, int k) { return k == 2 && y == 3.0 && x > 0.0 && x < 5.0 ? -1.0 : 0.0; };
  d.fixed = [&](double x, double y, int k) { return open(x, y, k) || ((k == 1 || k == 2) && valve(x, y)); };
  const DeckRun ref = run_deck_with(d.text(), false);
  ASSERT_EQ(ref.status, 0) << tail(ref.console);
  const std::vector<double> want = test::node_records(d.np());

  d.fixed = open;
  struct Reset {
    ~Reset() {
      ANCTRL.IREPT = 0;
      test::OldDriverCaller::current().before_step = nullptr;
    }
  } reset;
  std::vector<double> first_pass;
  test::OldDriverCaller::current().before_step = [&](StepContext& s) {
    ANCTRL.IREPT = 1;
    if (*s.repeat == 0) first_pass.assign(s.TT1, s.TT1 + s.ic->NEQF);
  };
  const DeckRun old = run_deck_with(d.text(), true);
  ASSERT_EQ(old.status, 0) << tail(old.console);
  EXPECT_EQ(test::OldDriverCaller::current().calls, 2);
  const std::vector<double> got = test::node_records(d.np());
  for (std::size_t i = 0; i < want.size(); ++i)
    if (i % 6 != 3) { ASSERT_NEAR(got[i], want[i], 1e-9) << i; }  // (the penalty pressures are set to 0)
  // The valve is closed; the flow goes round it.
  EXPECT_EQ(test::node_value(d.node(2, 2), 2), 0.0);
  EXPECT_LT(test::node_value(d.node(1, 2), 2), -1.0);
  // The first pass returned TT1 = TT10 (zero at this first step).
  ASSERT_FALSE(first_pass.empty());
  for (double t : first_pass) EXPECT_EQ(t, 0.0);
}

TEST(ItroldInPlaceOfIterdr, IterationLimitStopsOnBothOutputs) {
  // A deck's MAXIT of 0 means the default 15: the caller sets the word.
  test::PlaneDeck d = channel(9, 4, 2);
  d.dens = 1.0;
  test::OldDriverCaller::current().before_step = [](StepContext& s) { s.ic->MAXIT = 0; };
  const DeckRun r = run_deck_with(d.text(), true);
  test::OldDriverCaller::current().before_step = nullptr;
  EXPECT_EQ(r.status, 1);
  const std::string limit = "IT IS ACHIEVED MAXIMUM     0 ITERATIONS WITHOUT MAKING CONVERGENCE !!";
  EXPECT_NE(r.console.find(limit), std::string::npos);
  EXPECT_NE(r.listing.find(limit), std::string::npos);
  // Iteration 0 ran with its progress lines before the stop.
  EXPECT_EQ(occurrences(r.console, "ITER="), 1);
}


// INDFL = 0: every step iterates the flow phase (velocities only, transient)
// and then the heat phase (temperatures only, steady). 9-node penalty
// channel between walls at temperatures 0 (y = 0) and 1 (y = 1): the
// velocity tends to Poiseuille flow and the temperature is exactly linear,
// since the flow carries heat along the isotherms.
TEST(ItroldStaggered, FlowThenHeatEveryStep) {
  test::PlaneDeck d = channel(9, 4, 2);
  d.indfl = 0;
  d.ipenal = 1;
  d.penalt = 1.0e8;
  d.epstr = 1.0e-6;
  d.nstac = 0;
  d.periods = {{5, 100.0}};
  d.cond = 0.7;
  d.spech = 2.0;
  const auto flow_fixed = d.fixed;
  // v = 0 everywhere: free, it would be round-off of the penalty form
  // (about 1e-16 PENALT), which no relative test can see converge.
  d.fixed = [flow_fixed](double x, double y, int k) {
    return k == 5 ? (y == 0.0 || y == 1.0) : k == 2 || flow_fixed(x, y, k);
  };
  const auto flow_value = d.value;
  d.value = [flow_value](double x, double y, int k) {
    return k == 5 ? y : flow_value(x, y, k);
  };
  const DeckRun r = run_deck_with(d.text(), true);
  ASSERT_EQ(r.status, 0) << tail(r.console, 3000);
  // Two series of iterations per step, each from ITER= 0.
  EXPECT_EQ(occurrences(r.console, " ITER=            0\n"), 10);
  for (int j = 0; j < d.my(); ++j)
    for (int i = 0; i < d.mx(); ++i) {
      const int n = d.node(i, j);
      EXPECT_NEAR(test::node_value(n, 1), poiseuille(d.y(j)), 1e-6) << n;
      EXPECT_NEAR(test::node_value(n, 5), d.y(j), 1e-10) << n;
    }
  // The heat phase leaves the steady indicator set.
  EXPECT_EQ(icontr_at(ints(LHEAD_WORD)[2]).NSTAC, 1);
}


TEST(ItroldRefuses, CombinationsItCannotRunSoundly) {
  struct Row {
    const char* what;
    ItroldCase c;
    const char* message;  // "" when the case runs
  };
  auto with = [](auto change) {
    ItroldCase c;
    change(c);
    return c;
  };
  auto cycle = [&](auto change) {
    return with([&](ItroldCase& c) {
      c.METOD = 4;
      c.PENALT = 1.0;
      change(c);
    });
  };
  auto repeat = [&](auto change) {
    return with([&](ItroldCase& c) {
      c.IREPT = 1;
      c.PENALT = 1e8;
      change(c);
    });
  };
  const Row rows[] = {
      {"coupled plane", with([](ItroldCase&) {}), ""},
      {"cycle", cycle([](ItroldCase&) {}), ""},
      {"staggered penalty", with([](ItroldCase& c) { c.INDFL = 0; c.PENALT = 1e6; }), ""},
      {"staggered mixed", with([](ItroldCase& c) { c.INDFL = 0; c.NDIM = 9; }),
       "THE STAGGERED FLOW PHASE (INDFL=0) NUMBERS VELOCITIES ONLY"},
      {"staggered explicit", with([](ItroldCase& c) { c.INDFL = 0; c.PENALT = 1e6; c.METOD = 2; }),
       "THE STAGGERED PHASES (INDFL=0) RUN THE COUPLED METHOD ONLY"},
      {"spatial cycle", cycle([](ItroldCase& c) { c.NETIP = 3; }), "IS PLANE ONLY"},
      {"moving-mesh cycle", cycle([](ItroldCase& c) { c.IALE = 2; }), "HAS NO MOVING-MESH FORM"},
      {"9-node cycle", cycle([](ItroldCase& c) { c.NDIM = 9; }), "4-NODE ELEMENTS ONLY"},
      {"symmetric cycle", cycle([](ItroldCase& c) { c.INDSYM = 1; }), "SET INDSYM=0"},
      {"sparse cycle", cycle([](ItroldCase& c) { c.INDSPA = 1; }), "SET INDSPA=0"},
      {"cycle with heat", cycle([](ItroldCase& c) { c.INDFL = 2; }), "SOLVES FLOW ONLY"},
      {"axisymmetric cycle", cycle([](ItroldCase& c) { c.INDAX = 1; }), "IS NOT AXISYMMETRIC"},
      {"cycle with tractions", cycle([](ItroldCase& c) { c.MAXSIL = 2; }), "THE DECK HAS 2 SURFACE-TRACTION CARDS"},
      {"cycle without arrays", cycle([](ItroldCase& c) { c.cycle_arrays = false; }), "NEEDS THE CALLER'S ARRAYS"},
      {"hexahedra", with([](ItroldCase& c) { c.NETIP = 3; c.NDIM = 8; c.PENALT = 1e6; }), ""},
      {"spatial moving mesh", with([](ItroldCase& c) { c.NETIP = 3; c.NDIM = 8; c.IALE = 2; }), ""},
      {"spatial explicit", with([](ItroldCase& c) { c.NETIP = 3; c.NDIM = 8; c.METOD = 2; }), ""},
      {"moving mesh, sparse", with([](ItroldCase& c) { c.IALE = 2; c.INDSPA = 1; }),
       "THE ELEMENT LOOP ELAL2D HAS NO SPARSE ASSEMBLY"},
      {"repeated step", repeat([](ItroldCase&) {}), ""},
      {"repeated step, spatial", repeat([](ItroldCase& c) { c.NETIP = 3; c.NDIM = 8; }),
       "READS A PLANE STRIP OF 4-NODE ELEMENTS"},
      {"repeated step, 9-node", repeat([](ItroldCase& c) { c.NDIM = 9; }), "READS A PLANE STRIP OF 4-NODE ELEMENTS"},
      {"repeated step, mixed", repeat([](ItroldCase& c) { c.PENALT = 0.0; }), "USE THE PENALTY FORM"},
      {"repeated step, heat", repeat([](ItroldCase& c) { c.INDFL = 2; }), "WITHOUT HEAT (INDFL=1)"},
      {"repeated step, explicit", repeat([](ItroldCase& c) { c.METOD = 2; }), "OF METOD=1 ONLY"},
      {"repeated step, symmetric", repeat([](ItroldCase& c) { c.INDSYM = 1; }), "SET INDSYM=0"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const std::string why = itrold_combination_error(r.c);
    if (*r.message == '\0') EXPECT_EQ(why, "");
    else EXPECT_NE(why.find(r.message), std::string::npos) << why;
  }
}

TEST(ItroldRefuses, AtTheFirstStep) {
  struct Case {
    const char* what;
    test::PlaneDeck deck;
    int status;
    const char* message;
  };
  test::PlaneDeck symmetric = channel(4, 8, 4);
  symmetric.metod = 4;
  symmetric.ipenal = 1;
  symmetric.penalt = 1.0;
  symmetric.indsym = 1;
  // One row of two elements: every node is on a wall or the inlet, so the
  // coupled system has no equations, and the node system of the diagonal
  // coefficients (one equation per node) cannot live in its room.
  test::PlaneDeck small = symmetric;
  small.indsym = 0;
  small.nx = 2;
  small.ny = 1;
  // The cavity whose lid's end nodes are at rest (they belong to the side
  // walls): no field of these elements is divergence free.
  test::PlaneDeck cavity = test::lid_driven_cavity(4, 8, 1.0, 0.5);
  cavity.metod = 4;
  cavity.ipenal = 1;
  cavity.penalt = 1.0;
  const Case cases[] = {
      {"no divergence-free field", cavity, 1,
       "*** ITROLD: STEP 1: THE PRESSURE CORRECTION OF THE SEGREGATED CYCLE HAS NO SOLUTION"},
      {"refused combination", symmetric, 2,
       "*** ITROLD: THE SEGREGATED CYCLE (METOD=4) SOLVES UNSYMMETRIC SYSTEMS IN AU AND AL: SET INDSYM=0"},
      {"no room", small, 1,
       "*** ITROLD: THE NODE SYSTEM OF THE DIAGONAL COEFFICIENTS (EL2DO3) NEEDS 6 EQUATIONS, BUT THE STEP'S "
       "MATRIX SEGMENTS, LAID OUT FOR THE COUPLED EQUATIONS, HOLD 0 EQUATIONS AND 0 TERMS: THE CYCLE'S NODE AND "
       "ELEMENT SYSTEMS (ONE EQUATION PER NODE, PER ELEMENT) MUST FIT IN THEM, SO A MESH WITH MORE NODES OR "
       "ELEMENTS THAN COUPLED EQUATIONS CANNOT RUN IT"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DeckRun r = run_deck_with(c.deck.text(), true);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.console.find(c.message), std::string::npos) << tail(r.console, 2000);
    EXPECT_NE(r.listing.find(c.message), std::string::npos);
  }
}

}  // namespace
}  // namespace golt
