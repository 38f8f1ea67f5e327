// Runs that fail must say so: whole decks through the program that diverge,
// cannot be solved by their method, or do not converge end with a message
// and a non-zero status, never with a normal end; and a deck converges the
// same in any consistent units.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/deck_mutator.hpp"
#include "support/plane_deck.hpp"
#include "support/spatial_deck.hpp"
#include "support/test_support.hpp"

namespace golt {
namespace {

struct Outcome {
  int status;
  std::string console, listing;
};

Outcome run(const std::string& deck) {
  test::TempDir dir;
  test::write_file(dir / "run.dat", deck);
  testing::internal::CaptureStdout();
  Outcome r;
  r.status = test::run_deck_in_process("run.dat");
  r.console = testing::internal::GetCapturedStdout();
  r.listing = test::read_file(dir / "run.lst");
  return r;
}

using test::tail;
int count(const std::string& text, const std::string& what) { return test::occurrences(text, what); }

TEST(RunFailures, EveryFailingDeckEndsWithItsMessageAndStatus) {
  struct Case {
    const char* what;
    std::string deck;
    int status;
    std::vector<std::string> messages;  // all on the console
    bool tables = true;  // a step converged before the stop, so the listing has its tables
    std::vector<std::string> absent = {};  // on the console nowhere
  };
  std::vector<Case> cases;
  {
    // Time steps far beyond the explicit limit (8.2e-3): warned of at
    // input; the first step multiplies the lid speed by 1700, and the run
    // stops there, before the step's results are written (the velocities
    // had grown by orders of magnitude every step until they overflowed).
    test::PlaneDeck d = test::lid_driven_cavity(4, 8, 1.0, 1.0);
    d.metod = 2;
    d.nstac = 0;
    d.periods = {{200, 1.0}};
    cases.push_back({"explicit-implicit step beyond its limit", d.text(), 1,
                     {"*** WARNING: DT = 1.0000E+00 OF PERIOD 1 EXCEEDS THE STABLE STEP OF THE EXPLICIT-IMPLICIT "
                      "METHOD (METOD=2), ESTIMATED AS 8.2144E-03",
                      "*** THE EXPLICIT-IMPLICIT STEP (METOD=2) HAS BLOWN UP IN STEP 1: THE LARGEST VELOCITY GREW "
                      "FROM 1.0000E+00 TO"},
                     false});
  }
  {
    test::PlaneDeck d = test::lid_driven_cavity(9, 4, 1.0, 0.01);
    d.metod = 4;
    d.periods = {{12, 1.0}};
    cases.push_back({"segregated passes from rest", d.text(), 1,
                     {"*** THE SEGREGATED PASSES DID NOT CONVERGE BY THE LAST STEP (STEP 12): "
                      "THE PASS TEST FAILS"}});
    // A loose tolerance and a lighter relaxation: the pass test holds at
    // the printed steps 12 and 16, the coupled check does not, and the
    // passes go on to the end.
    d.epstr = 1e-1;
    d.relaxw = 0.9;
    d.nprint = 4;
    d.periods = {{16, 1.0}};
    cases.push_back({"segregated passes whose pass test holds", d.text(), 1,
                     {"NOT YET STEADY",
                      "*** THE SEGREGATED PASSES DID NOT CONVERGE BY THE LAST STEP (STEP 16): "
                      "THE PASS TEST HOLDS, BUT ONE COUPLED ITERATION STILL CHANGES THE X VELOCITY"}});
    // One step is one round of passes: the stop says to give more steps.
    d.nprint = 0;
    d.periods = {{1, 1.0}};
    cases.push_back({"one step of segregated passes", d.text(), 1,
                     {"*** THE SEGREGATED PASSES DID NOT CONVERGE BY THE LAST STEP (STEP 1): ",
                      "EACH STEP IS ONE ROUND OF PASSES: GIVE THE RUN MORE STEPS (A STEADY RUN STOPS AT THE FIRST "
                      "PRINTED STEP THAT IS STEADY), OR SOLVE WITH METOD=1"}});
    d.epstr = 1e-8;
    d.relaxw = 1.5;
    cases.push_back({"a relaxation weight outside (0, 1)", d.text(), 2, {"RELAXW=1.5"}});
    // The passes form no temperature equations: a free temperature would
    // keep its initial value and the confirming iteration always fail.
    d.relaxw = 0.5;
    d.indfl = 0;
    // (The bottom wall's temperature fixed: steady heat needs one.)
    d.fixed = [walls = d.fixed](double x, double y, int k) { return walls(x, y, k) || (k == 5 && y == 0.0); };
    cases.push_back({"segregated passes with a free temperature", d.text(), 2,
                     {"HAS A FREE TEMPERATURE, BUT THE SEGREGATED PASSES (METOD=4) FORM NO TEMPERATURE "
                      "EQUATIONS"}});
  }
  {
    // Penalty tetrahedra have no segregated passes: the deck is pointed to
    // the coupled method.
    test::SpatialDeck d;
    d.metod = 4;
    cases.push_back({"segregated method on penalty tetrahedra", d.text(), 2,
                     {"TETRAHEDRA IN THE PENALTY FORM (PENALT>=1) HAVE NO SEGREGATED PASSES: "
                      "SOLVE THEM WITH THE COUPLED METHOD, METOD=1"}});
    // Mixed 4-node cells: the coupled check of the segregated state would
    // meet a singular system.
    d = test::square_duct(4, 2, 1, 0.5, true);
    d.metod = 4;
    d.gx = 1.0;
    cases.push_back({"segregated method on mixed 4-node tetrahedra", d.text(), 2,
                     {"4-NODE TETRAHEDRA HAVE NO STABLE MIXED FORM"}});
    // 10-node cells from rest under the blank relaxation weight (0.999):
    // three steps move the flow by a few thousandths of the way.
    d = test::square_duct(10, 2, 1, 0.5, true);
    d.metod = 4;
    d.gx = 1.0;
    d.indspa = 1;
    d.periods = {{3, 1.0}};
    cases.push_back({"segregated 10-node duct stopped early", d.text(), 1,
                     {"*** THE SEGREGATED PASSES DID NOT CONVERGE BY THE LAST STEP (STEP 3)"}});
  }
  {
    test::PlaneDeck d = test::lid_driven_cavity(4, 4, 1.0, 0.01);
    d.metod = 2;
    d.nstac = 0;
    d.periods = {{2, 0.01}};
    d.ipenal = 1;
    d.penalt = 1e6;
    cases.push_back({"explicit-implicit step in the penalty form", d.text(), 2,
                     {"(METOD=2) NEEDS PRESSURE EQUATIONS"}});
    d.ipenal = 0;
    d.penalt = 0.0;
    d.fixed = [](double x, double y, int k) {
      if (k == 1 || k == 2) return x == 0.0 || x == 1.0 || y == 0.0 || y == 1.0;
      return k == 4;
    };
    cases.push_back({"explicit-implicit step with every pressure prescribed", d.text(), 2,
                     {"(METOD=2) NEEDS PRESSURE EQUATIONS"}});
    // Free pressures under the penalty form: the step would take the
    // penalty term explicitly, and its norms ran to 1e125 with status 0.
    d = test::lid_driven_cavity(4, 4, 1.0, 0.01);
    d.metod = 2;
    d.nstac = 0;
    d.periods = {{2, 0.01}};
    d.penalt = 1e6;
    cases.push_back({"explicit-implicit step in the penalty form with free pressures", d.text(), 2,
                     {"HAS A FREE PRESSURE (CODE 4 = 0): THE PENALTY FORM OF THE EXPLICIT-IMPLICIT STEP (METOD=2)"}});
    // The same under the coupled and the segregated methods: the plane loops'
    // penalty form has no pressure rows, so the system was singular.
    for (const int metod : {1, 4}) {
      d = test::lid_driven_cavity(9, 4, 1.0, 0.01);
      d.metod = metod;
      d.penalt = 1e6;
      cases.push_back({"plane penalty form with free pressures", d.text(), 2,
                       {"HAS A FREE PRESSURE (CODE 4 = 0): THE PENALTY FORM OF THE PLANE LOOPS HAS NO PRESSURE "
                        "EQUATIONS; FIX EVERY PRESSURE (CODE 4 = 1, OR IPENAL=1), OR LEAVE PENALT BLANK OR AT MOST 1 "
                        "FOR THE MIXED FORM"}});
    }
  }
  {
    // The 3-D Re 100 cavity on the symmetric skyline, which solves the mean
    // of the matrix and its transpose: from iteration 4 on the Newton
    // increments grow in every iteration (to 1e27 by the limit of 40), and
    // the run stops as diverging within a dozen iterations.
    test::SpatialDeck d;
    d.kind = 10;
    d.ipenal = 0;
    d.penalt = 0.0;
    d.material = 0;
    d.nx = d.ny = d.nz = 2;
    d.visc = 0.01;
    d.indsym = 1;
    d.maxit = 40;
    d.fixed = [](double x, double y, double z, int dof) {
      const auto wall = [](double c) { return test::near(c, 0.0) || test::near(c, 1.0); };
      return (dof <= 3 && (wall(x) || wall(y) || wall(z))) || (dof == 4 && x + y + z == 0.0);
    };
    d.value = [](double x, double y, double z, int dof) {
      return dof == 1 && test::near(z, 1.0) && x > 0.0 && x < 1.0 && y > 0.0 && y < 1.0 ? 1.0 : 0.0;
    };
    cases.push_back({"3-D cavity at Re 100 on the symmetric skyline", d.text(), 1,
                     {"*** WARNING: INDSYM=1 SOLVES THE MEAN OF THE MATRIX AND ITS TRANSPOSE",
                      "*** THE ITERATIONS DIVERGE IN STEP 1: THE INCREMENT NORM GREW IN EACH OF THE LAST",
                      // The ways out, as the MAXIT stop names them.
                      "SET INDSYM=0 (THE UNSYMMETRIC SKYLINE PAIR, OR INDSPA=1 FOR THE SPARSE SOLVER); ELSE RAMP THE "
                      "PRESCRIBED VALUES OVER THE STEPS WITH A TIME FUNCTION (EACH STEP STARTS FROM THE STATE OF THE "
                      "STEP BEFORE), REFINE THE MESH AND CHECK THE UNITS (docs/DECKS.md, SECTION 9.5)"},
                     false});
  }
  {
    // A singular system on each solver route: the stop names the causes the
    // deck has, and the sparse route reports it as the skylines do, with
    // MUMPS's own code (it had stopped with only "ERROR IN SOLVER
    // EXECUTION"). The cavity solves heat in a transient run with neither
    // conductivity nor heat capacity, so its free temperatures have no terms;
    // the deck numbers its pressures last (MBAND = 1), which the hint had
    // named all the same. A node that no element holds, with a free x
    // velocity, had stopped so too; it is refused at its NODE-CARD now.
    test::PlaneDeck d = test::lid_driven_cavity(9, 2, 1.0, 0.1);
    d.indfl = 0;
    d.nstac = 0;
    d.periods = {{1, 0.1}};
    d.cond = 0.0;
    d.spech = 0.0;
    struct Route {
      const char* what;
      int indsym, indspa;
      const char* says;
    } const routes[] = {
        {"unsymmetric skyline", 0, 0, "*** THE MATRIX OF THE SYSTEM IS SINGULAR IN STEP 1, ITERATION 0: ITS"},
        {"symmetric skyline", 1, 0, "*** THE MATRIX OF THE SYSTEM IS SINGULAR IN STEP 1, ITERATION 0: ITS"},
        {"sparse", 0, 1,
         "*** THE MATRIX OF THE SYSTEM IS SINGULAR IN STEP 1, ITERATION 0 (THE SPARSE SOLVER'S ERROR INFO(1) = -10"},
    };
    for (const Route& route : routes) {
      d.indsym = route.indsym;
      d.indspa = route.indspa;
      cases.push_back({route.what, d.text(), 1,
                       {route.says, "IN THIS DECK: A TEMPERATURE WITHOUT CONDUCTIVITY (CONDUC = 0 OF MATERIAL 1)"},
                       false,
                       {"MBAND", "ERROR IN SOLVER EXECUTION"}});
      test::PlaneDeck orphan = test::lid_driven_cavity(9, 2, 1.0, 0.1);
      orphan.indsym = route.indsym;
      orphan.indspa = route.indspa;
      std::vector<std::string> lines = test::lines_of(orphan.text());
      lines[2].replace(0, 10, "        26");  // NP
      lines.insert(lines.begin() + 5 + static_cast<long>(orphan.periods.size()) + 25, "26 0 1 1 1 1 2.0 2.0 0");
      std::string deck;
      for (const std::string& l : lines) deck += l + "\n";
      cases.push_back({route.what, deck, 2,
                       {"NODE-CARD: field CODE 1: node 26 has a free x velocity (code 1 = 0), but no element holds "
                        "it"},
                       false,
                       {"SINGULAR"}});
    }
    // Pressures numbered before their velocities (MBAND = 0): a zero pivot of
    // the skyline, and the hint names that.
    d = test::lid_driven_cavity(9, 2, 1.0, 0.1);
    d.mband = 0;
    cases.push_back({"MBAND = 0 on the skyline", d.text(), 1,
                     {"*** THE MATRIX OF THE SYSTEM IS SINGULAR IN STEP 1, ITERATION 0",
                      "IN THIS DECK: PRESSURE EQUATIONS NUMBERED BEFORE THEIR VELOCITIES: SET MBAND=1"},
                     false,
                     {"NO ELEMENT HOLDS"}});
    // A viscosity past the pivot limit of the mixed form's pressures (mu/h
    // of about 5E18 on the skyline pair, 5E13 on the symmetric skyline):
    // the hint names it, and no free degree of freedom without terms, which
    // the deck does not have.
    for (const auto& [indsym, mu] : {std::pair{0, 1e20}, std::pair{1, 1e15}}) {
      d = test::lid_driven_cavity(9, 2, 1.0, mu);
      d.indsym = indsym;
      cases.push_back({indsym ? "viscosity past the limit, symmetric skyline" : "viscosity past the limit, skyline pair",
                       d.text(), 1,
                       {"*** THE MATRIX OF THE SYSTEM IS SINGULAR IN STEP 1, ITERATION 0",
                        indsym ? "MU/H OF ABOUT 5E+13" : "MU/H OF ABOUT 5E+18",
                        "(IN THIS DECK: THE VISCOSITY AMI = 1.000E+"},
                       false,
                       {"WITHOUT TERMS", "NO ELEMENT HOLDS", "MBAND"}});
    }
  }
  {
    // A system that holds values which are not finite has no solution, and
    // the stop names that, the entry and the deck's value behind it, on
    // every solver route: a lid at 1E300 overflows the right-hand side (the
    // skylines had stopped on 4-node penalty and 9-node mixed elements with
    // "THE MATRIX OF THE SYSTEM IS SINGULAR ... NO CAUSE OF EITHER WAS
    // FOUND", the other routes with a NaN solution); a density of 1E300 over
    // a step of 1E-15 overflows the mass matrix of a fluid at rest, whose
    // right-hand side stays 0 (every route had called it singular).
    struct Form {
      const char* what;
      test::PlaneDeck deck;
      const char* says;
      const char* value;
      bool dense = false;  // the density card written as 1E300 (its F10.4 field takes it so)
    };
    test::PlaneDeck penalty = test::lid_driven_cavity(4, 4, 1e300, 0.01);
    penalty.ipenal = 1, penalty.penalt = 1e6;
    penalty.fixed = [](double x, double y, int k) {
      return k == 4 || ((k == 1 || k == 2) && (x == 0.0 || x == 1.0 || y == 0.0 || y == 1.0));
    };
    test::PlaneDeck segregated = penalty;
    segregated.metod = 4, segregated.relaxw = 0.01;
    test::PlaneDeck dense = test::lid_driven_cavity(9, 2, 0.0, 0.01);
    dense.ipenal = 1, dense.penalt = 1e6, dense.fixed = penalty.fixed;
    dense.nstac = 0, dense.periods = {{1, 1e-15}};
    const char* lid = "THE LARGEST VALUE THE TERMS TAKE FROM THE DECK AND THE STATE IS THE PRESCRIBED X VELOCITY OF NODE";
    const Form forms[] = {
        {"4-node penalty, lid 1E300", penalty,
         "*** THE SYSTEM IS NOT FINITE IN STEP 1, ITERATION 0: ITS RIGHT-HAND SIDE IS NaN IN THE EQUATION OF THE X "
         "VELOCITY OF NODE 17, SO IT HAS NO SOLUTION",
         lid},
        {"4-node penalty, segregated passes, lid 1E300", segregated,
         "*** THE SYSTEM IS NOT FINITE IN STEP 1, ITERATION 0, PASS 2: ITS RIGHT-HAND SIDE IS NaN IN THE EQUATION OF "
         "THE X VELOCITY OF NODE 17",
         lid},
        {"9-node mixed, lid 1E300", test::lid_driven_cavity(9, 4, 1e300, 0.01),
         "*** THE SYSTEM IS NOT FINITE IN STEP 1, ITERATION 0: ITS RIGHT-HAND SIDE IS NaN IN THE EQUATION OF THE X "
         "VELOCITY OF NODE 56",
         lid},
        {"9-node penalty at rest, density 1E300, DT 1E-15", dense,
         "*** THE SYSTEM IS NOT FINITE IN STEP 1, ITERATION 0: ITS MATRIX IS Infinity IN ROW 1, COLUMN ",
         "IS THE DENSITY DENS OF MATERIAL 1, 1.000E+300", true},
    };
    for (const Form& f : forms)
      for (const auto& [indsym, indspa] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{0, 1}}) {
        if (f.deck.metod == 4 && indspa == 1) continue;
        test::PlaneDeck d = f.deck;
        d.indsym = indsym, d.indspa = indspa;
        std::string text = d.text();
        if (f.dense) text.replace(text.find("\n    1.0000    0\n"), 17, "\n  1.0E+300    0\n");
        cases.push_back({f.what, text, 1,
                         {f.says, f.value, "WRITE THE DECK IN UNITS THAT KEEP ITS VALUES AND THEIR PRODUCTS FAR BELOW THAT"},
                         false,
                         {"SINGULAR"}});
      }
    // A body force of 1E300 leaves the system finite and overflows the
    // solution: that stop names the value too.
    test::SpatialDeck duct = test::square_duct(10, 2, 1, 0.5, true);
    duct.gx = 1e300;
    cases.push_back({"10-node duct, GX 1E300", duct.text(), 1,
                     {"*** THE SOLUTION IS NOT FINITE IN STEP 1, ITERATION 0: THE NORM OF THE X VELOCITY OVERFLOWS (IN "
                      "THIS DECK: THE BODY FORCE GX, 1.000E+300, A VALUE WHOSE PRODUCTS OVERFLOW THE LARGEST REAL"},
                     false});
  }
  {
    // 5-node cells whose bubbles have v and w held, on the plate z = 0 of a
    // column with v and w held at every node: four corner pressures have
    // no equation, the velocities converge and the pressure does not. The
    // stop names the held bubbles: the skylines meet a zero pivot (the
    // hint had found no cause), the sparse route the iteration limit (its
    // advice had been a smaller DT). Their bubbles free, such decks run (the
    // plate against Stokes' second problem: tests/elements/bdf2).
    test::SpatialDeck d;
    d.kind = 5;
    d.nx = d.ny = 1, d.nz = 4;
    d.Lx = d.Ly = 0.25;
    d.ipenal = 0, d.penalt = 0.0, d.material = 0;
    d.dens = 2.0, d.visc = 0.6;
    d.fixed = [](double, double, double z, int k) { return k == 2 || k == 3 || (k == 1 && (z == 0.0 || z == 1.0)); };
    d.value = [](double, double, double z, int k) { return k == 1 && z == 0.0 ? 0.8 : 0.0; };
    const std::string held =
        "THE VELOCITY BUBBLES (THE FIFTH NODES) OF 24 OF THE 24 5-NODE CELLS HAVE THEIR Y AND Z VELOCITY HELD (CODES 2 "
        "AND 3 = 1 ON THEIR NODE-CARDS, FIRST AT NODE 21): A BUBBLE'S VELOCITY IS WHAT TIES ITS CELL'S CORNER "
        "PRESSURES IN THE MIXED FORM";
    const char* singular = "*** THE MATRIX OF THE SYSTEM IS SINGULAR IN STEP 1, ITERATION 0: ITS SOLUTION IS NOT DEFINED";
    cases.push_back({"5-node column, bubbles held, steady, skyline pair", d.text(), 1, {singular, held}, false,
                     {"NO CAUSE OF EITHER"}});
    d.nstac = 0, d.periods = {{10, 0.1}};
    d.indsym = 1;
    cases.push_back({"5-node column, bubbles held, transient, symmetric skyline", d.text(), 1, {singular, held}, false,
                     {"NO CAUSE OF EITHER"}});
    d.indsym = 0, d.indspa = 1;
    cases.push_back({"5-node column, bubbles held, transient, sparse", d.text(), 1,
                     {"IT IS ACHIEVED MAXIMUM    30 ITERATIONS", " THE PRESSURE DOES NOT CONVERGE, AND IN THIS DECK " + held},
                     false,
                     {"TAKE A SMALLER DT", "RAMP THE PRESCRIBED VALUES"}});
  }
  {
    // The sparse route's other failures name MUMPS's codes, the phase and
    // what to do (they had printed only "ERROR IN SOLVER EXECUTION -
    // STOPPING CALCULATION"): examples/cavity.dat at AMI 1E-9 (Re 1E11)
    // delays its pivots past the working space of the analysis, steady and
    // at DT 1000.
    std::string deck = test::read_file(test::source_path("examples/cavity.dat"));
    auto replace = [&deck](const std::string& from, const std::string& to) {
      const std::size_t at = deck.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      deck.replace(at, from.size(), to);
    };
    replace("0.0  0.000001    1    1    0    0    0", "0.0  0.000001    1    1    0    0    1");
    replace("       0.0       0.0       0.0      0.01       0.0       0.0",
            "       0.0       0.0       0.0    1.0E-9       0.0       0.0");
    const std::vector<std::string> says = {
        "ERROR IN SOLVER EXECUTION - STOPPING CALCULATION\n     THE SPARSE SOLVER (MUMPS) FAILED IN ITS "
        "FACTORISATION (JOB = 2): INFO(1) = -9, INFO(2) = ",
        "WAS TOO SMALL BY ", "PIVOTS DELAYED FAR PAST THE ESTIMATE ARE THE MARK OF A MATRIX NEAR SINGULAR",
        "AND THE UNITS (WORK OUT RE = RHO U L / MU", "(docs/DECKS.md, SECTION 9.5)"};
    cases.push_back({"cavity at AMI 1E-9 on the sparse route, steady", deck, 1, says, false});
    replace("      1089    1    1    1", "      1089    1    1    0");
    replace("\n    1       1.0\n", "\n    1    1000.0\n");
    cases.push_back({"cavity at AMI 1E-9 on the sparse route, DT 1000", deck, 1, says, false});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome r = run(c.deck);
    EXPECT_EQ(r.status, c.status) << tail(r.console);
    for (const std::string& m : c.messages)
      EXPECT_NE(r.console.find(m), std::string::npos) << m << "\n" << tail(r.console);
    for (const std::string& m : c.absent) EXPECT_EQ(r.console.find(m), std::string::npos) << m << "\n" << tail(r.console);
    // The stop's own message (the last one) also ends the listing.
    if (c.status == 1) { EXPECT_NE(r.listing.find(c.messages.back()), std::string::npos); }
    EXPECT_EQ(r.console.find("END OF CALCULATION"), std::string::npos);
    // The listing written before the stop is intact and holds no NaN table.
    EXPECT_EQ(count(r.listing, "NaN"), count(r.listing, " IS NaN"));
    if (c.status == 1 && c.tables) {
      EXPECT_NE(r.listing.find("N O D A L    V E L O C I T I E S"), std::string::npos);
    }
  }
}

TEST(RunFailures, DivergingNewtonNeverEndsNormally) {
  // Re 100000 on a coarse mesh, steady, from rest: the Newton iterations
  // wander; the iteration limit or the finiteness guard ends the run.
  test::PlaneDeck d = test::lid_driven_cavity(9, 8, 1.0, 1e-5);
  d.maxit = 30;
  const Outcome r = run(d.text());
  EXPECT_EQ(r.status, 1);
  const bool limit = r.listing.find("IT IS ACHIEVED MAXIMUM    30 ITERATIONS") != std::string::npos;
  const bool guard = r.listing.find("*** THE SOLUTION IS NOT FINITE") != std::string::npos;
  EXPECT_TRUE(limit || guard) << tail(r.console);
  EXPECT_EQ(r.console.find("END OF CALCULATION"), std::string::npos);
}

TEST(RunFailures, CavityConvergesAlikeInSmallUnits) {
  // Re 100 in unit scale and with the lid at 1e-6 (viscosity 1e-8): the
  // same iterations, and the same answer in units of the lid speed (the
  // pressure in units of rho U^2).
  struct Solution {
    int iterations;
    std::vector<double> u, v, p;
  };
  auto solve = [](double U) {
    const test::PlaneDeck d = test::lid_driven_cavity(9, 8, U, 0.01 * U);
    const Outcome r = run(d.text());
    EXPECT_EQ(r.status, 0) << tail(r.console);
    Solution s{count(r.console, " ITER="), {}, {}, {}};
    for (int n = 1; n <= d.np(); ++n) {
      s.u.push_back(test::node_value(n, 1) / U);
      s.v.push_back(test::node_value(n, 2) / U);
      s.p.push_back(test::node_value(n, 4) / (U * U));
    }
    return s;
  };
  const Solution unit = solve(1.0), small = solve(1e-6);
  EXPECT_GE(unit.iterations, 4);
  EXPECT_EQ(small.iterations, unit.iterations);
  double du = 0, umin = 0, dp = 0, pmax = 0;
  for (std::size_t i = 0; i < unit.u.size(); ++i) {
    du = std::max({du, std::fabs(small.u[i] - unit.u[i]), std::fabs(small.v[i] - unit.v[i])});
    dp = std::max(dp, std::fabs(small.p[i] - unit.p[i]));
    umin = std::min(umin, unit.u[i]);
    pmax = std::max(pmax, std::fabs(unit.p[i]));
  }
  EXPECT_LT(du, 1e-9);
  EXPECT_LT(dp, 1e-9 * pmax);
  EXPECT_LT(umin, -0.2);  // the return flow of the primary vortex
}

TEST(RunFailures, StiffPenaltyCavityWithHeatConvergesAtTheRoundingOfItsSolve) {
  // The side-heated cavity at Ra 1e4 (Pr 0.71) on 8 x 8 nine-node elements
  // in the penalty form. At PENALT 1e9 (PENALT / mu 1.4e9) the Newton
  // increments settle from iteration 6 at the rounding of the solve, 1.3e-7
  // of the velocity and 2e-8 of the temperature, above EPSTR 1e-8: the run
  // went to the iteration limit. It now ends there, with the answer of a
  // softer penalty run that converges below the rounding.
  auto cavity = [](double penalt, double epstr) {
    test::PlaneDeck d;
    d.nodes = 9;
    d.nx = d.ny = 8;
    d.indfl = 0;
    d.ipenal = 1;
    d.penalt = penalt;
    d.epstr = epstr;
    d.visc = 0.71;
    d.gy = -1e4 * 0.71;
    d.beta = 1.0;
    d.teta0 = 0.5;
    d.fixed = [](double x, double y, int k) {
      if (k == 1 || k == 2) return x == 0.0 || x == 1.0 || y == 0.0 || y == 1.0;
      return k == 5 && (x == 0.0 || x == 1.0);
    };
    d.value = [](double x, double, int k) { return k == 5 && x == 0.0 ? 1.0 : 0.0; };
    return d;
  };
  const test::PlaneDeck soft = cavity(1e6, 1e-6), stiff = cavity(1e9, 1e-8);
  Outcome r = run(soft.text());
  ASSERT_EQ(r.status, 0) << tail(r.console);
  std::vector<double> u, T;
  for (int n = 1; n <= soft.np(); ++n) u.push_back(test::node_value(n, 1)), T.push_back(test::node_value(n, 5));
  r = run(stiff.text());
  ASSERT_EQ(r.status, 0) << tail(r.console);
  EXPECT_LE(count(r.console, " ITER="), 8);
  double du = 0.0, dT = 0.0, umax = 0.0;
  for (int n = 1; n <= stiff.np(); ++n) {
    du = std::max(du, std::fabs(test::node_value(n, 1) - u[n - 1]));
    dT = std::max(dT, std::fabs(test::node_value(n, 5) - T[n - 1]));
    umax = std::max(umax, std::fabs(u[n - 1]));
  }
  EXPECT_GT(umax, 10.0);  // the convection roll
  EXPECT_LT(du, 1e-4 * umax);
  EXPECT_LT(dT, 1e-4);
}

}  // namespace
}  // namespace golt
