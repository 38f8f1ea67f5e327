// Prescribed values that contradict the rest of the deck are refused or
// warned of at input, check-only runs too: a closed flow on a fixed mesh
// whose prescribed velocities carry a net flux (nowhere for the fluid to
// go), one degree of freedom given two values, every pressure fixed in the
// mixed form of the segregated passes, and a printing interval no step
// reaches. The sound decks next to each rule (the lid-driven cavity, a
// closed box at rest, Couette flow between turning cylinders, balanced
// inflow rows, the moving meshes, open flows, one value repeated) stay
// quiet.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "support/deck_mutator.hpp"
#include "support/hexa_deck.hpp"
#include "support/plane_deck.hpp"
#include "support/spatial_deck.hpp"
#include "support/test_support.hpp"

namespace golt::test {
namespace {

constexpr const char* NET_FLUX = "the prescribed velocities carry a net";
constexpr const char* OVER = "OVER-CONSTRAINS THE FLOW";

bool refused_with(const DeckOutcome& r, const std::string& text) {
  return r.status == 2 && r.console.find(text) != std::string::npos;
}

// The unit box of 4 x 4 nine-node elements, every boundary velocity fixed,
// p fixed at the corner (0, 0), check-only; `u_left` on the inner nodes of
// x = 0 (a piston whose mesh does not move), `u_right` on those of x = 1.
PlaneDeck closed_box(double u_left, double u_right) {
  PlaneDeck d;
  d.irest = 0;
  d.fixed = [](double x, double y, int k) {
    if (k <= 2) return x == 0.0 || x == 1.0 || y == 0.0 || y == 1.0;
    return k == 4 && x == 0.0 && y == 0.0;
  };
  d.value = [=](double x, double y, int k) {
    if (k != 1 || y == 0.0 || y == 1.0) return 0.0;
    return x == 0.0 ? u_left : x == 1.0 ? u_right : 0.0;
  };
  return d;
}

// Concentric cylinders R1 = 1, R2 = 2 of nr x nt nine-node elements (curved
// sides: every node on its circle), both walls fixed, p fixed at one corner,
// check-only; the inner wall turns at `w1`, the outer at `w2` (u = -w y,
// v = w x at the wall nodes).
std::string annulus(double w1, double w2, int nr = 2, int nt = 8) {
  const int mr = 2 * nr + 1, mt = 2 * nt;
  auto node = [&](int i, int j) { return (j % mt) * mr + i + 1; };
  const double pi = 3.14159265358979323846;
  std::string d;
  char b[256];
  auto card = [&](const char* fmt, auto... a) {
    std::snprintf(b, sizeof b, fmt, a...);
    d += b;
    d += '\n';
  };
  card("COUETTE BETWEEN CYLINDERS");
  card("%5d", 2);
  card("%10d%5d%5d%5d%5d%5d%5d%5d%5d%5d", mr * mt, 1, 1, 1, 1, 1, 1, 0, 0, 0);
  card("%5d%5d%5d%5d%10s%10.3E%5d%5d%5d%5d%5d", 0, 0, 0, 30, "", 1e-8, 1, 1, 0, 0, 0);
  card("%5d%5d", 0, 0);
  card("%5d%10.3E", 1, 1.0);
  std::string pv;
  int records = 0;
  for (int j = 0; j < mt; ++j)
    for (int i = 0; i < mr; ++i) {
      const double r = 1.0 + static_cast<double>(i) / (mr - 1), t = 2 * pi * j / mt;
      const double x = r * std::cos(t), y = r * std::sin(t);
      const bool wall = i == 0 || i == mr - 1, corner = i % 2 == 0 && j % 2 == 0;
      const int p = !corner || (i == 0 && j == 0) ? 1 : 0;
      card("%d %d %d 1 %d 0 %.17g %.17g 0", node(i, j), wall, wall, p, x, y);
      const double w = i == 0 ? w1 : i == mr - 1 ? w2 : 0.0;
      if (!wall || w == 0.0) continue;
      char v[120];
      std::snprintf(v, sizeof v, "%d 1 1 %.17g\n%d 2 1 %.17g\n", node(i, j), -w * y, node(i, j), w * x);
      pv += v, records += 2;
    }
  card("%5d%10d%5d%5d", 2, nr * nt, 0, 0);
  card("%5d%5d%5d%10.3E", 1, 1, 9, 0.0);
  int e = 0;
  for (int et = 0; et < nt; ++et)
    for (int er = 0; er < nr; ++er) {
      const int i0 = 2 * er, j0 = 2 * et, i1 = i0 + 2, j1 = j0 + 2;
      card("%10d%10d%10d%10d%10d%10d", ++e, node(i1, j1), node(i0, j1), node(i0, j0), node(i1, j0), 1);
      card("%5d%5d%5d%5d%5d", node(i0 + 1, j1), node(i0, j0 + 1), node(i0 + 1, j0), node(i1, j0 + 1),
           node(i0 + 1, j0 + 1));
    }
  card("%10.4f%5d", 1.0, 0);
  card("%10.3E%10.3E%10.3E%10.3E%10.3E%10.3E", 0.0, 0.0, 0.0, 1.0, 0.0, 0.0);
  card("%5d%10d%5d", records, 0, 0);
  d += pv;
  card("%10.3f%10.3f%10.3f%10.3f%10.3f", 0.0, 0.0, 0.0, 0.0, 0.0);
  time_function_cards(d, {{0.0, 1.0}, {1.0e6, 1.0}}, {});
  card("STOP");
  return d;
}

// The piston of a fixed mesh: u = 1 on the inner nodes of x = 0 and every
// other boundary velocity 0. The flux through x = 0 is 1 - 2 h/6 = 0.9167
// (h = 0.25 the element side; the corner nodes stand still), and nothing
// leaves: the run had given 0.9392 through x = 0.5, velocities up to 7.9
// and p 125.6, with status 0. The same in the penalty form, and the
// radius-weighted flux of an axisymmetric ring.
TEST(ClosedFlux, APrescribedNetFluxThroughAClosedFixedBoundaryIsRefusedWithTheFluxAndItsScale) {
  const DeckOutcome piston = run_deck(closed_box(1.0, 0.0).text());
  EXPECT_TRUE(refused_with(piston, "PRESCRIBED-VALUE-CARD: field VALUE: the prescribed velocities carry a net "
                                   "inflow of 0.9167 through the boundary"))
      << piston.console;
  EXPECT_NE(piston.console.find("of its scale 4, the largest prescribed speed 1 times the boundary's length 4"),
            std::string::npos)
      << piston.console;
  EXPECT_NE(piston.console.find("no boundary is open"), std::string::npos);
  PlaneDeck penalty = closed_box(1.0, 0.0);
  penalty.ipenal = 1, penalty.penalt = 1e6;
  EXPECT_TRUE(refused_with(run_deck(penalty.text()), NET_FLUX));
  // 4-node elements, and flow in through both ends.
  PlaneDeck linear = closed_box(1.0, -1.0);
  linear.nodes = 4;
  EXPECT_TRUE(refused_with(run_deck(linear.text()), "inflow of 1.5 through"));

  // A ring R = 1..2 (x the radius) with the same speed in through its inner
  // wall and out through its outer one: balanced in the plane, a net outflow
  // of the radius difference in the axisymmetric group; u = 1/R balances
  // the axisymmetric one instead.
  auto ring = [](int indax, double u_out) {
    PlaneDeck d = closed_box(1.0, u_out);
    d.indax = indax;
    d.place = [](double x, double y) { return std::pair{x + 1.0, y}; };
    return d.text();
  };
  EXPECT_EQ(run_deck(ring(0, 1.0)).status, 0);
  const DeckOutcome axisymmetric = run_deck(ring(1, 1.0));
  EXPECT_TRUE(refused_with(axisymmetric, "outflow of 0.9167 through")) << axisymmetric.console;
  EXPECT_NE(axisymmetric.console.find("the flux weighted by the radius x"), std::string::npos);
  EXPECT_EQ(run_deck(ring(1, 0.5)).status, 0);
  EXPECT_TRUE(refused_with(run_deck(ring(0, 0.5)), NET_FLUX));
  // The piston in micrometres: the same share of its scale.
  PlaneDeck micro = closed_box(1e-3, 0.0);
  micro.place = [](double x, double y) { return std::pair{1e-6 * x, 1e-6 * y}; };
  EXPECT_TRUE(refused_with(run_deck(micro.text()), "(22.92 % of its scale")) << run_deck(micro.text()).console;

  // A box of 10-node tetrahedra whose x = 0 face pushes in, every wall
  // fixed; the same box with its lid y = 1 sliding along x is sound.
  auto box = [](bool piston) {
    SpatialDeck d;
    d.kind = 10, d.nx = d.ny = d.nz = 2;
    d.ipenal = 0, d.penalt = 0.0, d.material = 0, d.irest = 0;
    d.fixed = [](double x, double y, double z, int dof) {
      const bool wall = near(x, 0) || near(x, 1) || near(y, 0) || near(y, 1) || near(z, 0) || near(z, 1);
      if (dof <= 3) return wall;
      return dof == 4 && near(x, 0) && near(y, 0) && near(z, 0);
    };
    d.value = [piston](double x, double y, double z, int dof) {
      const bool inner = !near(y, 0) && !near(y, 1) && !near(z, 0) && !near(z, 1);
      if (piston) return dof == 1 && near(x, 0) && inner ? 1.0 : 0.0;
      return dof == 1 && near(y, 1) && !near(x, 0) && !near(x, 1) && !near(z, 0) && !near(z, 1) ? 1.0 : 0.0;
    };
    return run_deck(d.text());
  };
  const DeckOutcome spatial = box(true);
  EXPECT_TRUE(refused_with(spatial, "the boundary's area 6")) << spatial.console;
  // The moving-mesh loops (IALE = 2) on a mesh that no wall motion moves
  // (MODMOT = 0): the mesh is fixed, and the same pistons are refused
  // (before: the plane one and a penalty cube ran with status 0, the
  // cube's p about 5.6E5 and v, w 0.145 where they are 0).
  PlaneDeck still_mesh = closed_box(1.0, 0.0);
  still_mesh.ipenal = 1, still_mesh.penalt = 1e6, still_mesh.iale = 2;
  EXPECT_TRUE(refused_with(run_deck(still_mesh.text()), NET_FLUX)) << run_deck(still_mesh.text()).console;
  HexaDeck cube;
  cube.nx = cube.ny = cube.nz = 2, cube.iale = 2, cube.irest = 0;
  cube.fixed = [](double x, double y, double z, int dof) {
    return dof <= 3 && (near(x, 0) || near(x, 1) || near(y, 0) || near(y, 1) || near(z, 0) || near(z, 1));
  };
  cube.value = [](double x, double y, double z, int dof) {
    return dof == 1 && near(x, 0) && !near(y, 0) && !near(y, 1) && !near(z, 0) && !near(z, 1) ? 1.0 : 0.0;
  };
  const DeckOutcome moving_loop_cube = run_deck(cube.text());
  EXPECT_TRUE(refused_with(moving_loop_cube, NET_FLUX)) << moving_loop_cube.console;
  const DeckOutcome lid = box(false);
  EXPECT_EQ(lid.status, 0) << lid.console;
  EXPECT_EQ(lid.console.find(NET_FLUX), std::string::npos);
}

TEST(ClosedFlux, SoundClosedAndOpenFlowsStayQuiet) {
  auto quiet = [](const std::string& what, const std::string& deck) {
    const DeckOutcome r = run_deck(deck);
    EXPECT_EQ(r.status, 0) << what << "\n" << tail(r.console);
    EXPECT_EQ(r.console.find(NET_FLUX), std::string::npos) << what;
  };
  for (int nodes : {4, 9}) {
    PlaneDeck cavity = lid_driven_cavity(nodes, 4);
    cavity.irest = 0;
    quiet("lid-driven cavity", cavity.text());
  }
  quiet("closed box at rest", closed_box(0.0, 0.0).text());
  quiet("plug flow through a box", closed_box(1.0, 1.0).text());
  quiet("inner cylinder turning", annulus(1.0, 0.0));
  quiet("outer cylinder turning", annulus(0.0, 2.0));
  quiet("both cylinders turning", annulus(3.0, -1.0, 3, 12));
  // The closed box whose bottom and top rows carry the same inflow on a
  // sine, and its twin whose rows the pulsating inflow row writes.
  quiet("balanced rows on a sine", inflow_row_deck(false, 0.0));
  quiet("the pulsating inflow row", inflow_row_deck(true, 0.0));
  // An open outlet: the piston pushes the fluid out through x = 1.
  PlaneDeck channel = closed_box(1.0, 0.0);
  channel.fixed = [](double x, double y, int k) {
    if (k <= 2) return x == 0.0 || y == 0.0 || y == 1.0;
    return false;
  };
  quiet("an open channel", channel.text());
  // The piston of a moving mesh (the dilation, MODMOT = 1) changes the
  // volume: not checked.
  PlaneDeck moving = closed_box(1.0, 0.0);
  moving.nstac = 0, moving.iale = 1, moving.periods = {{2, 0.05}};
  moving.modmot = 1;
  moving.motion_cards = {"     1.000 0.1000000 0.0000000 1.0000000 0.0000000 0.0000000 0.0000000    1", "    0"};
  quiet("a dilating box", moving.text());
}

// The net flux on a time function: the bottom row's inflow on a sine and the
// top row's outflow on a cosine balance at no time but the crossings.
TEST(ClosedFlux, IsLookedAtOverTheTimesOfTheRun) {
  std::string deck = inflow_row_deck(false, 0.0);
  ASSERT_FALSE(deck.empty());
  // The top row's records (nodes 73-80) on function 1, the constant 1: the
  // bottom one's sine is 0 at t = 0.
  std::string out;
  for (const std::string& l : lines_of(deck)) {
    int n = 0, k = 0, tf = 0;
    double v = 0;
    std::string line = l;
    if (std::sscanf(l.c_str(), "%d %d %d %lf", &n, &k, &tf, &v) == 4 && n >= 73 && n <= 80 && k == 2 && tf == 2)
      line = std::to_string(n) + " 2 1 " + l.substr(l.rfind(' ') + 1);
    out += line + "\n";
  }
  const DeckOutcome r = run_deck(out);
  EXPECT_TRUE(refused_with(r, "outflow of")) << r.console;
}

// One degree of freedom on two cards: node 10's u given 0.75, then 5; the
// step had taken 5 without a word. The same value twice stays quiet, and so
// does 0 on two functions.
TEST(PrescribedTwice, TwoDifferentValuesOfOneDegreeOfFreedomAreRefusedNamingBothCards) {
  PlaneDeck d = lid_driven_cavity(9, 2);
  d.irest = 0;
  d.more_tf = {{{0.0, 0.0}, {1.0, 1.0}}};
  const std::string base = d.text();
  auto with_records = [&](const std::string& extra) {
    // Two more records after the count card's existing ones.
    std::vector<std::string> lines = lines_of(base);
    std::string out;
    bool counted = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      std::string l = lines[i];
      int numzad = 0, numst = 0, indout = 0;
      if (!counted && i + 1 < lines.size() && l.size() == 20 &&
          std::sscanf(l.c_str(), "%5d%10d%5d", &numzad, &numst, &indout) == 3 && numst == 0 &&
          lines[i + 1].find(" 1 1 ") != std::string::npos) {
        char b[40];
        std::snprintf(b, sizeof b, "%5d%10d%5d", numzad + 2, numst, indout);
        out += std::string(b) + "\n" + extra;
        counted = true;
        continue;
      }
      out += l + "\n";
    }
    EXPECT_TRUE(counted);
    return out;
  };
  // Node 22 is the lid's mid-side node (0.25, 1) of the 5 x 5 grid, node 10 the wall node (1, 0.25).
  const DeckOutcome differ = run_deck(with_records("22 1 1 0.75\n22 1 1 5\n"));
  EXPECT_TRUE(refused_with(differ, "PRESCRIBED-VALUE-CARD: field VALUE: node 22, degree of freedom 1 (the x "
                                   "velocity) is prescribed 5 (time function 1) here and 0.75 (time function 1) on "
                                   "the PRESCRIBED-VALUE-CARD of deck line"))
      << differ.console;
  const DeckOutcome function = run_deck(with_records("22 1 1 1\n22 1 2 1\n"));
  EXPECT_TRUE(refused_with(function, "(time function 2) here and 1 (time function 1)")) << function.console;
  for (const char* same : {"22 1 1 1\n22 1 1 1\n", "10 1 1 0\n10 1 2 0\n"}) {
    const DeckOutcome r = run_deck(with_records(same));
    EXPECT_EQ(r.status, 0) << same << r.console;
  }
}

// METOD = 4 in the mixed form with every pressure fixed ran to its last
// step and stopped with status 1, unnamed; METOD = 1 refuses it. The
// penalty form fixes every pressure by design (examples/couette.dat).
TEST(SegregatedPasses, EveryPressureFixedInTheMixedFormIsRefusedAsInTheCoupledForm) {
  for (int metod : {1, 4}) {
    PlaneDeck d = lid_driven_cavity(9, 2);
    d.irest = 0;
    d.metod = metod;
    d.fixed = [](double x, double y, int k) {
      if (k == 1 || k == 2) return x == 0.0 || x == 1.0 || y == 0.0 || y == 1.0;
      return k == 4;
    };
    const DeckOutcome r = run_deck(d.text());
    EXPECT_TRUE(refused_with(r, "NODE-CARD, field CODE 4: node 1 has its pressure fixed (code 4 = 1), as have all"))
        << "METOD " << metod << "\n" << r.console;
  }
  std::string couette = read_file(source_path("examples/couette.dat"));
  const DeckOutcome r = run_deck(couette);
  EXPECT_EQ(r.status, 0) << tail(r.console);
}

// NPRINT = 200 in a 100-step run wrote no result file; only the end of the
// listing said "NO RESULT FILES".
TEST(PrintInterval, LongerThanTheRunIsWarnedOfAtInput) {
  constexpr const char* WARNED = "*** WARNING: NPRINT=";
  auto deck = [](int nprint, std::vector<std::pair<int, double>> periods) {
    PlaneDeck d = lid_driven_cavity(4, 2);
    d.irest = 0, d.nstac = 0;
    d.nprint = nprint;
    d.periods = std::move(periods);
    return run_deck(d.text());
  };
  const DeckOutcome r = deck(200, {{60, 0.01}, {40, 0.02}});
  EXPECT_EQ(r.status, 0) << r.console;
  EXPECT_TRUE(on_both(r, " *** WARNING: NPRINT=200 (THE PRINTING INTERVAL OF BASIC-DATA-1) EXCEEDS THE 100 STEPS OF "
                         "THE RUN:"))
      << r.console;
  EXPECT_TRUE(on_both(r, "NO RESULT FILE WILL BE WRITTEN; SET NPRINT TO AT MOST 100 (0 PRINTS EVERY STEP)"));
  for (int nprint : {0, 1, 37, 100}) {
    const DeckOutcome q = deck(nprint, {{60, 0.01}, {40, 0.02}});
    EXPECT_EQ(q.status, 0) << nprint;
    EXPECT_TRUE(on_neither(q, WARNED)) << nprint << "\n" << q.console;
  }
  // A negative count lowers the step numbers after it: 3 - 2 + 3 reaches
  // step 4 (NPRINT = 4 prints it), never 5.
  EXPECT_TRUE(on_neither(deck(4, {{3, 0.1}, {-2, 0.1}, {3, 0.1}}), WARNED));
  EXPECT_TRUE(on_both(deck(5, {{3, 0.1}, {-2, 0.1}, {3, 0.1}}), "REACHES NO STEP NUMBER OF THE RUN"));
}

// A run of one step: the warning counts it as one step.
TEST(PrintInterval, LongerThanARunOfOneStepSaysOneStep) {
  PlaneDeck d = lid_driven_cavity(4, 2);
  d.irest = 0, d.nstac = 0;
  d.nprint = 2;
  d.periods = {{1, 0.01}};
  const DeckOutcome r = run_deck(d.text());
  EXPECT_EQ(r.status, 0) << r.console;
  EXPECT_TRUE(on_both(r, "(THE PRINTING INTERVAL OF BASIC-DATA-1) EXCEEDS THE 1 STEP OF THE RUN:")) << r.console;
  EXPECT_TRUE(on_both(r, "SET NPRINT TO AT MOST 1 (0 PRINTS EVERY STEP)")) << r.console;
}

// A profile-fed 10-node duct whose outlet carries traction records, with
// the four inlet corner pressures fixed: it lost 42-52 % of its flow with
// no warning (the same deck with an open outlet is warned). The driven duct
// whose end pressures lie on its record faces stays quiet.
TEST(OverConstrainedPressure, AFixedPressureOffRecordFacesIsWarnedOf) {
  SpatialDeck d = square_duct(10, 2, 2, 1.0, true);
  d.irest = 0;
  d.fixed = [](double x, double y, double z, int dof) {
    const bool wall = near(y, 0.0) || near(y, 1.0) || near(z, 0.0) || near(z, 1.0);
    const bool end = near(x, 0.0) || near(x, 1.0);
    if (dof <= 3) return wall || (end && dof >= 2) || (near(x, 0.0) && dof == 1);
    return dof == 4 && near(x, 0.0) && (near(y, 0.0) || near(y, 1.0)) && (near(z, 0.0) || near(z, 1.0));
  };
  d.value = [](double x, double y, double z, int dof) {
    return dof == 1 && near(x, 0.0) ? 1.6 * y * (1 - y) * z * (1 - z) : 0.0;
  };
  d.tractions = d.face_records([&d](int i, int, int) { return i == 2 * d.nx; });
  const DeckOutcome r = run_deck(d.text());
  EXPECT_EQ(r.status, 0) << r.console;
  EXPECT_TRUE(on_both(r, " AND AT 3 MORE NODES OVER-CONSTRAINS THE FLOW:")) << r.console;
  EXPECT_TRUE(on_both(r, "THE FLOW LEAVES THROUGH FACES UNDER SURFACE-TRACTION-CARDS")) << r.console;
  EXPECT_TRUE(on_both(r, "PRESCRIBE PRESSURES AT THE CORNER NODES OF THE RECORD FACES"));

  SpatialDeck driven = square_duct(10, 2, 2, 2.0, true);
  driven.irest = 0;
  driven.value = [](double x, double, double, int dof) { return dof == 4 && near(x, 0) ? 2.0 : 0.0; };
  driven.tractions = driven.face_records([&driven](int i, int, int) { return i == 0 || i == 2 * driven.nx; });
  const DeckOutcome q = run_deck(driven.text());
  EXPECT_EQ(q.status, 0) << q.console;
  EXPECT_TRUE(on_neither(q, OVER)) << q.console;
}

}  // namespace
}  // namespace golt::test
