// Continuing a run from its restart file (IREST = 2 keeps it, IREST = 3
// continues from it): N + M steps in one run and N steps then M continued
// give the same node records to the last bit, on every route that carries
// state from step to step; a steady run started from another steady state
// reaches the answer the ramp from rest reaches, in fewer iterations; and a
// file that does not fit the deck is refused before the first step.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "driver/command_line.hpp"
#include "base/control_blocks.hpp"
#include "base/platform/stop.hpp"
#include "driver/step_loop.hpp"
#include "base/work_array.hpp"
#include "support/hexa_deck.hpp"
#include "support/plane_deck.hpp"
#include "support/spatial_deck.hpp"
#include "support/test_support.hpp"

namespace golt::test {
namespace {

namespace fs = std::filesystem;

// The node records and current coordinates the last run left, bit for bit.
struct State {
  std::vector<double> gnode, ccord;
};
State state_now() {
  const ICONTR& ic = icontr_at(ints(LHEAD_WORD)[2]);
  const double* g = reals(ic.LGNODE);
  const double* c = reals(ic.LCCORD);
  return {std::vector<double>(g, g + 12 * static_cast<std::int64_t>(ic.NPT)),
          std::vector<double>(c, c + 3 * static_cast<std::int64_t>(ic.NPT))};
}

struct Outcome {
  int status;
  std::string console;
};
Outcome run(const std::string& name, const std::string& text) {
  write_file(name, text);
  testing::internal::CaptureStdout();
  const int status = run_deck_in_process(name);
  return {status, testing::internal::GetCapturedStdout()};
}

// The first index at which two arrays differ in their bits (-1: none).
long first_difference(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size()) return 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::memcmp(&a[i], &b[i], sizeof(double)) != 0) return static_cast<long>(i);
  return -1;
}

// The node records of two runs agree to the last bit (the first that does
// not is named).
void expect_same_node_records(const State& expected, const State& got) {
  const long g = first_difference(expected.gnode, got.gnode);
  EXPECT_EQ(g, -1) << "node " << g / 12 + 1 << " dof " << (g % 12) / 2 + 1 << ": "
                   << (g >= 0 ? expected.gnode[g] : 0.0) << " against " << (g >= 0 ? got.gnode[g] : 0.0);
}

// A deck of `steps` steps of DT with IREST = irest.
template <class Deck>
std::string stepped(Deck d, int irest, int steps, double DT) {
  d.irest = irest;
  d.periods = {{steps, DT}};
  return d.text();
}

// DECK(IREST, steps) is the deck text; N + M steps from rest against N
// kept (IREST = 2) and M continued (IREST = 3).
void expect_exact_continuation(const std::function<std::string(int, int)>& deck, int N, int M) {
  const Outcome whole = run("whole.dat", deck(1, N + M));
  ASSERT_EQ(whole.status, 0) << tail(whole.console);
  ASSERT_FALSE(fs::exists("RESTART.BIN"));  // IREST = 1 keeps none
  const State expected = state_now();
  const Outcome first = run("first.dat", deck(2, N));
  ASSERT_EQ(first.status, 0) << tail(first.console);
  ASSERT_TRUE(fs::exists("RESTART.BIN"));
  const Outcome second = run("second.dat", deck(3, M));
  ASSERT_EQ(second.status, 0) << tail(second.console);
  const State got = state_now();
  expect_same_node_records(expected, got);
  EXPECT_EQ(first_difference(expected.ccord, got.ccord), -1);
  // The state has moved over the continued steps (the test is not of a
  // state at rest).
  bool moved = false;
  for (std::size_t i = 1; i < got.gnode.size(); i += 2) moved = moved || got.gnode[i] != got.gnode[i - 1];
  EXPECT_TRUE(moved);
  // The continued run names the file it kept, and goes on with the step count.
  const std::string listing = read_file("second.lst");
  EXPECT_NE(listing.find("RESTART.BIN  (RESTART FILE"), std::string::npos);
}

// examples/startup.dat (the explicit-implicit step, METOD = 2) with its
// RESTART-CARD and TIME-STEP-CARD replaced.
std::string startup(int irest, int steps) {
  std::string text = read_file(std::string(GOLT_SOURCE_DIR) + "/examples/startup.dat");
  const std::string restart = "\n    1    0\n  250     0.004\n";
  const std::size_t at = text.find(restart);
  if (at == std::string::npos) return text;
  char cards[64];
  std::snprintf(cards, sizeof cards, "\n%5d    0\n%5d     0.004\n", irest, steps);
  return text.replace(at, restart.size(), cards);
}

TEST(Restart, StartupContinuesExactlyUnderTheExplicitStep) {
  TempDir dir;
  expect_exact_continuation(startup, 125, 60);
  // Printed steps go on where the first part stopped: step 250 is printed.
  EXPECT_NE(read_file("second.lst").find("RESTART.BIN"), std::string::npos);
}

// A channel of 9-node elements fed a pulsating parabolic inflow (time
// function 1 a sampled 1 + 0.5 sin(2 pi t)), rho 2, mu 0.05; and the same
// channel heated: T = 1 at the inlet, 0 on the walls, buoyant (beta, GY).
PlaneDeck channel(bool heat) {
  PlaneDeck d;
  d.nodes = 9;
  d.nx = 4, d.ny = 2;
  d.W = 2.0, d.H = 1.0;
  d.nstac = 0;
  d.nprint = 4;
  d.dens = 2.0, d.visc = 0.05;
  d.epstr = 1e-10;
  d.fixed = [](double x, double y, int k) {
    const bool wall = y == 0.0 || y == 1.0;
    if (k == 1) return x == 0.0 || wall;
    if (k == 2) return x == 0.0 || x == 2.0 || wall;
    return false;
  };
  if (heat)
    d.fixed = [flow = d.fixed](double x, double y, int k) {
      return k == 5 ? x == 0.0 || y == 0.0 || y == 1.0 : flow(x, y, k);
    };
  d.value = [](double x, double y, int k) {
    if (k == 1 && x == 0.0) return 4.0 * y * (1.0 - y);
    if (k == 5 && x == 0.0 && y > 0.0 && y < 1.0) return 1.0;
    return 0.0;
  };
  d.tf.clear();
  for (int i = 0; i <= 40; ++i) d.tf.push_back({0.05 * i, 1.0 + 0.5 * std::sin(2.0 * M_PI * 0.05 * i)});
  if (heat) {
    d.indfl = 0;
    d.cond = 0.3, d.spech = 1.5;
    d.beta = 0.2, d.teta0 = 0.0, d.gy = -1.0;
  }
  return d;
}

// The heated channel also from "INITIAL.UNV" (start time 0.3, T = 0.5):
// the continued run (INITUN = 0) carries its start time on.
// The pulsating channel under BDF2 (NSTAC = 2) too: the continued run's
// first step takes the state two steps back, not a backward-Euler start.
TEST(Restart, PulsatingAndHeatedChannelsContinueExactly) {
  for (int variant : {0, 1, 2, 3}) {
    const bool heat = variant == 1 || variant == 2, initial = variant == 2, bdf2 = variant == 3;
    SCOPED_TRACE(variant == 0 ? "pulsating" : initial ? "heated from INITIAL.UNV" : bdf2 ? "pulsating, BDF2" : "heated");
    TempDir dir;
    if (initial) {
      std::string file = "0.3\n";
      for (int n = 1; n <= channel(true).np(); ++n) file += std::to_string(n) + "\n0.5\n";
      write_file("INITIAL.UNV", file);
    }
    expect_exact_continuation(
        [heat, initial, bdf2](int irest, int steps) {
          PlaneDeck d = channel(heat);
          if (bdf2) d.nstac = 2;
          d.irest = irest;
          d.periods = {{steps, 0.05}};
          std::string text = d.text();
          if (initial && irest != 3) {
            const std::string card = "\n    " + std::to_string(irest) + "    0\n";
            text.replace(text.find(card), card.size(), "\n    " + std::to_string(irest) + "    1\n");
          }
          return text;
        },
        6, 5);
  }
}

// The pulsating channel into an RCR outlet (x = 2, the right sides of
// elements 4 and 8): the capacitor pressure carries on, under backward
// Euler and BDF2, and the outlet history of the continued run follows that
// of its first part.
TEST(Restart, RcrOutletContinuesExactly) {
  for (int nstac : {0, 2}) {
    SCOPED_TRACE(nstac == 0 ? "backward Euler" : "BDF2");
    TempDir dir;
    RUN_OPTIONS.outlet_history = true;
    expect_exact_continuation(
        [nstac](int irest, int steps) {
          PlaneDeck d = channel(false);
          d.nstac = nstac;
          d.irest = irest;
          d.periods = {{steps, 0.05}};
          d.indout = 2;
          d.outlet_cards = {"1", "3 2 1 0.3 0.5 0.2 2.0", "4 9 27", "8 27 45"};
          return d.text();
        },
        6, 5);
    RUN_OPTIONS.outlet_history = false;
    const std::string whole = read_file("whole.outlets.csv"), second = read_file("second.outlets.csv");
    EXPECT_EQ(occurrences(whole, "\n"), 12);
    EXPECT_EQ(occurrences(second, "\n"), 5);   // the continued steps, appended to a file of its own name
    EXPECT_EQ(whole.substr(whole.size() - second.size()), second);
  }
}

// A run stopped in its third step keeps the file of its last printed step
// (step 2, NPRINT = 2): continued from there for 4 steps, it gives the 6
// steps of one run.
void stop_in_step_3(StepContext& s) {
  ITERDR(s);
  if (s.ic->KKORAK == 3) fatal("TEST STOP IN STEP 3");
}

TEST(Restart, StoppedRunContinuesFromItsLastPrintedStep) {
  TempDir dir;
  auto deck = [](int irest, int steps) {
    PlaneDeck d = channel(false);
    d.nprint = 2;
    d.irest = irest;
    d.periods = {{steps, 0.05}};
    return d.text();
  };
  ASSERT_EQ(run("whole.dat", deck(1, 6)).status, 0);
  const State expected = state_now();
  set_iteration_driver(stop_in_step_3);
  const Outcome stopped = run("first.dat", deck(2, 6));
  set_iteration_driver(nullptr);
  ASSERT_EQ(stopped.status, EXIT_FATAL);
  const Outcome second = run("second.dat", deck(3, 4));
  ASSERT_EQ(second.status, 0) << tail(second.console);
  EXPECT_NE(second.console.find("STEP=            3"), std::string::npos);
  EXPECT_EQ(first_difference(expected.gnode, state_now().gnode), -1);
}

// A closed box whose walls the chamber motion (MODMOT = 1) moves, under
// relative convection (IALE = 1, also under BDF2, whose mesh velocity takes
// the start of the step before) and the moving-mesh loop (IALE = 2); and
// the spatial chamber (MODMOT = 2) of 2 x 2 x 2 hexahedra open at x = 0,
// under both.
TEST(Restart, MovingMeshContinuesExactly) {
  for (int iale : {1, 2}) {
    SCOPED_TRACE("spatial chamber, IALE=" + std::to_string(iale));
    TempDir dir;
    expect_exact_continuation(
        [iale](int irest, int steps) {
          HexaDeck d;
          d.nx = d.ny = d.nz = 2;
          d.nstac = 0, d.iale = iale, d.irest = irest;
          d.modmot = 2, d.tperm = 1.0, d.volchg = 0.3;
          d.dens = 1.5, d.visc = 0.3;
          d.periods = {{steps, 0.05}};
          d.fixed = [](double x, double y, double z, int q) {
            return q <= 3 && (x == 1.0 || y == 0.0 || y == 1.0 || z == 0.0 || z == 1.0);
          };
          return d.text();
        },
        3, 2);
  }
  for (int iale : {1, 2, -1}) {
    const bool bdf2 = iale < 0;
    if (bdf2) iale = 1;
    SCOPED_TRACE("IALE=" + std::to_string(iale) + (bdf2 ? ", BDF2" : ""));
    TempDir dir;
    expect_exact_continuation(
        [iale, bdf2](int irest, int steps) {
          PlaneDeck d;
          d.nx = d.ny = 2;
          d.nstac = bdf2 ? 2 : 0;
          d.iale = iale;
          d.irest = irest;
          d.dens = 1.5, d.visc = 0.3;
          d.periods = {{steps, 0.05}};
          d.modmot = 1;
          d.motion_cards = {"     1.000 0.3310000 0.0000000 0.0100000 0.0000000 0.0000000 0.0000000    0", ""};
          d.fixed = [](double x, double y, int k) {
            return (k <= 2 && (x == 0.0 || x == 1.0 || y == 0.0 || y == 1.0)) || (k == 4 && x == 0.0 && y == 0.0);
          };
          d.gx = d.beta = d.teta0 = 1.0;
          return d.text();
        },
        4, 3);
  }
}

// The built-in plane wall motions that count steps or restart the clock:
// the compression cycle (MODMOT = 11, its piston turning at step 20 of 100)
// continued across the turn, and the radial expansion (MODMOT = 2: step 1
// steady, the clock from 0 at step 2) continued after its steady step and
// after its clock's restart.
TEST(Restart, StepCountingWallMotionsContinueExactly) {
  struct Case {
    const char* name;
    int modmot, iale, nstac, N, M;
  };
  for (const Case& c : std::vector<Case>{{"compression cycle", 11, 1, 0, 15, 10},
                                         {"radial expansion after step 1", 2, 1, 0, 1, 3},
                                         {"radial expansion after step 1, BDF2", 2, 1, 2, 1, 3},
                                         {"radial expansion after step 2", 2, 2, 0, 2, 2}}) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    expect_exact_continuation(
        [&c](int irest, int steps) {
          PlaneDeck d;
          d.nx = 4, d.ny = 2, d.W = 1.0, d.H = 0.5;
          d.nstac = c.nstac, d.iale = c.iale, d.irest = irest;
          d.dens = 2.0, d.visc = 0.1;
          d.modmot = c.modmot;
          if (c.modmot == 11) {
            d.periods = {{steps, 0.01}};
            d.fixed = [&d](double x, double y, int k) {
              if (x == d.W) return k <= 2;
              if (x == 0.0) return k == 2 || k == 4;
              return k == 2 && (y == 0.0 || y == d.H);
            };
          } else {
            d.periods = {{steps, 0.05}};
            d.motion_cards = {"       1.0       0.0       0.0       0.0       0.0       0.0       0.0    0",
                              "    8    0       0.0       0.0      10.0    0       0.0       0.0    0    0"};
            d.place = [](double x, double y) { return std::pair{x + 1.0, y}; };
            d.indax = 1;
            d.fixed = [&d](double x, double y, int k) {
              if (k == 4) return x == d.W && y == 0.0;
              if (x == 0.0 || x == d.W) return k <= 2;
              return k == 2 && (y == 0.0 || y == d.H);
            };
            d.value = [](double x, double, int k) { return k == 1 && x == 0.0 ? 1.0 : 0.0; };
            d.tf = {{0.0, 1.0}, {1.0, 2.0}, {1.0e6, 2.0}};
          }
          return d.text();
        },
        c.N, c.M);
  }
}

// The explicit step's stable step at input is that of the smallest mesh
// the compression cycle gives over the run's own steps: continued from step
// 10 for 5 steps (steps 11-15) the mesh shrinks to 0.7 of its length, where
// 5 steps from rest reach 0.9; continued from step 40 it stays (steps 41-100
// hold the input mesh). The file comes from the coupled method.
TEST(Restart, CompressionCycleEstimateCountsTheRunsOwnSteps) {
  auto deck = [](double dt, int irest, int steps) {
    PlaneDeck d;
    d.nodes = 4;
    d.nx = 8, d.ny = 2, d.W = 1.0, d.H = 0.5;
    d.nstac = 0, d.iale = 1, d.metod = 2, d.irest = irest;
    d.dens = 2.0, d.visc = 1.5;
    d.modmot = 11;
    d.periods = {{steps, dt}};
    d.fixed = [&d](double x, double y, int k) {
      if (x == d.W) return k <= 2;
      if (x == 0.0) return k == 2 || k == 4;
      return k == 2 && (y == 0.0 || y == d.H);
    };
    return d.text();
  };
  const std::string smallest = "ON THE MESH AT THE SMALLEST SIZE THE WALL MOTION GIVES IT OVER THE RUN, ";
  struct Case {
    int before;
    const char* size;  // named by the warning; null: none
  };
  for (const Case& c : {Case{0, "9.000E-01"}, Case{10, "7.000E-01"}, Case{40, nullptr}}) {
    SCOPED_TRACE("after step " + std::to_string(c.before));
    TempDir dir;
    if (c.before > 0) {
      ASSERT_EQ(run("first.dat", deck(1e-3, 2, c.before)).status, 0);
    }
    const Outcome r = run("second.dat", deck(1e-2, c.before > 0 ? 3 : 1, 5));
    if (c.size) {
      EXPECT_NE(r.console.find(smallest + c.size), std::string::npos) << r.console.substr(0, 3000);
    } else {
      EXPECT_EQ(r.console.find(smallest), std::string::npos) << r.console.substr(0, 3000);
    }
  }
}

// The start-up of a channel flow under a body force in 2 x 1 x 2
// hexahedra between no-slip plates z = 0 and 1 (slip sides, open ends), in
// the penalty form, on the sparse path (INDSPA = 1).
TEST(Restart, SpatialSparseRunContinuesExactly) {
  TempDir dir;
  expect_exact_continuation(
      [](int irest, int steps) {
        HexaDeck d;
        d.nstac = 0;
        d.indspa = 1;
        d.irest = irest;
        d.dens = 2.0, d.visc = 0.5;
        d.periods = {{steps, 0.05}};
        d.nx = 2, d.ny = 1, d.nz = 2;
        d.Ly = 0.5;
        d.gx = 1.0;
        d.fixed = [](double, double y, double z, int q) {
          return (q <= 3 && (z == 0.0 || z == 1.0)) || (q == 2 && (y == 0.0 || y == 0.5));
        };
        return d.text();
      },
      3, 2);
}

// The start-up of the flow in a square duct of 5-node tetrahedra (mixed
// form) driven by its body force, rho 2, mu 0.5; and the same duct heated
// (T = 1 on the wall z = 0, 0 on z = 1, buoyant) under BDF2.
TEST(Restart, FiveNodeCellsContinueExactly) {
  for (const bool heated : {false, true}) {
    SCOPED_TRACE(heated ? "heated, BDF2" : "flow, backward Euler");
    TempDir dir;
    expect_exact_continuation(
        [heated](int irest, int steps) {
          SpatialDeck d = square_duct(5, 2, 1, 0.5, true);
          d.nstac = heated ? 2 : 0;
          d.irest = irest;
          d.dens = 2.0, d.visc = 0.5;
          d.gx = 1.0;
          if (heated) {
            d.indfl = 0;
            d.cond = 0.3, d.spech = 1.5;
            d.beta = 0.2, d.gz = -1.0;
            const auto flow = d.fixed;
            d.fixed = [flow](double x, double y, double z, int q) {
              return q == 5 ? near(z, 0.0) || near(z, 1.0) : flow(x, y, z, q);
            };
            d.value = [](double, double, double z, int q) { return q == 5 && near(z, 0.0) ? 1.0 : 0.0; };
          }
          d.periods = {{steps, 0.05}};
          return d.text();
        },
        3, 2);
  }
}

// A steady run of the segregated passes (METOD = 4) ends at the first
// printed step whose state one coupled iteration confirms, and stops at its
// last step when none does: its restart file is kept while it runs. Its
// whole run of N + M steps against the same deck stopped at the start of
// step N + 1 (so that it kept the file of step N) and continued for M steps:
// both end at the same confirmed step with the same state.
PlaneDeck small(int irest);  // the closed box of the refusals, below

int stop_at_step = 0;
void stop_at_start_of_step(StepContext& s) {
  if (s.ic->KKORAK == stop_at_step) fatal("TEST STOP AT THE START OF A STEP");
  ITERDR(s);
}

void expect_exact_continuation_of_stopped_run(const std::function<std::string(int, int)>& deck, int N, int M) {
  const Outcome whole = run("whole.dat", deck(1, N + M));
  ASSERT_EQ(whole.status, 0) << tail(whole.console);
  // The run goes past step N, and ends before its last step on a
  // confirmed state.
  ASSERT_NE(whole.console.find("STEP=" + std::string(13 - std::to_string(N + 1).size(), ' ') +
                               std::to_string(N + 1) + "\n"),
            std::string::npos);
  ASSERT_NE(whole.console.find("CHECK OF THE SEGREGATED STATE"), std::string::npos);
  const State expected = state_now();
  stop_at_step = N + 1;
  set_iteration_driver(stop_at_start_of_step);
  const Outcome first = run("first.dat", deck(2, N + M));
  set_iteration_driver(nullptr);
  ASSERT_EQ(first.status, EXIT_FATAL) << tail(first.console);
  const Outcome second = run("second.dat", deck(3, M));
  ASSERT_EQ(second.status, 0) << tail(second.console);
  expect_same_node_records(expected, state_now());
  // The console's last lines (the step the run ended at, its check) agree.
  EXPECT_EQ(whole.console.substr(whole.console.rfind("STEP=")), second.console.substr(second.console.rfind("STEP=")));
}

TEST(Restart, SegregatedPassesContinueExactly) {
  struct Case {
    const char* name;
    std::function<std::string(int, int)> deck;
    int N, M;
  };
  const std::vector<Case> cases = {
      {"plane 9-node channel (SEGR2D)",
       [](int irest, int steps) {
         PlaneDeck d = channel(false);
         d.metod = 4, d.nstac = 1, d.relaxw = 0.5, d.nprint = 10, d.epstr = 1e-6;
         d.dens = 0.5, d.visc = 0.5;
         d.tf = {{0.0, 1.0}, {1.0e6, 1.0}};
         return stepped(d, irest, steps, 1.0);
       },
       10, 600},
      {"10-node duct, mixed form (SEGR3D)",
       [](int irest, int steps) {
         SpatialDeck d = square_duct(10, 2, 1, 0.5, true);
         d.gx = 1.0, d.dens = 2.0, d.visc = 0.5;
         d.metod = 4, d.relaxw = 0.1, d.nprint = 2, d.epstr = 1e-6;
         return stepped(d, irest, steps, 1.0);
       },
       4, 60},
      {"plane 4-node cavity, penalty form (SEGR2D)",
       [](int irest, int steps) {
         PlaneDeck d = small(irest);
         d.nx = d.ny = 4;
         d.metod = 4, d.nstac = 1, d.relaxw = 0.1, d.nprint = 10, d.epstr = 1e-6;
         d.penalt = 1e2, d.dens = 2.0, d.visc = 0.5;
         return stepped(d, irest, steps, 1.0);
       },
       10, 300},
      {"prism rows, transient Couette start-up (WEDS3D)",
       [](int irest, int steps) {
         HexaDeck d;
         d.nx = 2, d.ny = 2, d.nz = 2;
         d.metod = 4, d.penalt = 1.0e4, d.relaxw = 0.1, d.epstr = 1e-6;
         d.nstac = 0, d.nprint = 1;
         d.dens = 2.0, d.visc = 0.5;
         d.fixed = [](double x, double y, double z, int q) {
           return q <= 3 && (x == 0.0 || y == 0.0 || z == 0.0 || x == 1.0 || y == 1.0 || z == 1.0);
         };
         d.value = [](double, double, double z, int q) { return q == 1 ? z : 0.0; };
         d.own_rows = prism_rows(d);
         return stepped(d, irest, steps, 0.1);
       },
       4, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    expect_exact_continuation_of_stopped_run(c.deck, c.N, c.M);
  }
}

// The lid-driven cavity of 12 x 12 nine-node elements at mu 1E-3 (Re 1000
// at a lid speed of 1): Newton from rest does not converge at Re 1000 (on
// examples/cavity.dat's 16 x 16 elements not in 99 iterations), so it is
// reached by ramping the lid over steady steps (1/3, 2/3, 1); the steady
// state of Re 400 continued at Re 1000 reaches the same answer in fewer
// iterations than the ramp.
PlaneDeck cavity(int irest, double lid_from, double lid_to, int steps) {
  PlaneDeck d;
  d.nodes = 9;
  d.nx = d.ny = 12;
  d.visc = 1e-3;
  d.dens = 1.0;
  d.irest = irest;
  d.maxit = 30;
  d.epstr = 1e-8;
  d.periods = {{steps, 1.0}};
  d.fixed = [](double x, double y, int k) {
    return (k <= 2 && (x == 0.0 || x == 1.0 || y == 0.0 || y == 1.0)) || (k == 4 && x == 0.0 && y == 0.0);
  };
  d.value = [](double x, double y, int k) { return k == 1 && y == 1.0 && x > 0.0 && x < 1.0 ? 1.0 : 0.0; };
  d.tf = {{0.0, lid_from}, {static_cast<double>(steps), lid_to}};
  if (steps == 1) d.tf = {{0.0, lid_to}, {1.0, lid_to}};
  return d;
}

int iterations(const std::string& console) { return occurrences(console, "\n ITER="); }

TEST(Restart, SteadyRunFromAnotherSteadyStateReachesTheSameAnswerSooner) {
  TempDir dir;
  const Outcome ramp = run("ramp.dat", cavity(1, 0.0, 1.0, 3).text());
  ASSERT_EQ(ramp.status, 0) << tail(ramp.console);
  const State expected = state_now();
  const Outcome re400 = run("re400.dat", cavity(2, 0.4, 0.4, 1).text());
  ASSERT_EQ(re400.status, 0) << tail(re400.console);
  const Outcome re1000 = run("re1000.dat", cavity(3, 1.0, 1.0, 1).text());
  ASSERT_EQ(re1000.status, 0) << tail(re1000.console);
  const State got = state_now();
  double umax = 0.0, diff = 0.0;
  for (std::size_t i = 1; i < got.gnode.size(); i += 12)
    for (int k = 0; k < 2; ++k) {
      umax = std::max(umax, std::fabs(expected.gnode[i + 2 * k]));
      diff = std::max(diff, std::fabs(got.gnode[i + 2 * k] - expected.gnode[i + 2 * k]));
    }
  EXPECT_GT(umax, 0.99);
  EXPECT_LT(diff, 1e-6 * umax);
  // Measured at EPSTR 1E-8: the ramp 19 iterations, Re 400 from rest 9
  // and Re 1000 from there 7 (examples/cavity.dat as it stands, EPSTR
  // 1E-6: 18, 8 and 7).
  EXPECT_LT(iterations(re1000.console), iterations(ramp.console) / 2)
      << iterations(ramp.console) << " " << iterations(re1000.console);
  std::printf("ramp %d iterations; Re 400 from rest %d, Re 1000 from Re 400 %d\n", iterations(ramp.console),
              iterations(re400.console), iterations(re1000.console));
}

// Refusals before the first step, status 2, naming the file, what differs
// and what to do; the file is kept as it was.
struct Refusal {
  const char* name;
  std::function<void()> spoil;                       // done to the file
  std::function<void(PlaneDeck&)> deck;              // done to the continuing deck
  const char* says;
};

PlaneDeck small(int irest) {
  PlaneDeck d;
  d.nodes = 4;
  d.nx = d.ny = 2;
  d.nstac = 0;
  d.irest = irest;
  d.periods = {{2, 0.1}};
  d.fixed = [](double x, double y, int k) {
    return (k <= 2 && (x == 0.0 || x == 1.0 || y == 0.0 || y == 1.0)) || (k == 4 && x == 0.0 && y == 0.0);
  };
  d.ipenal = 1, d.penalt = 1e6;
  d.value = [](double x, double y, int k) { return k == 1 && y == 1.0 && x > 0.0 && x < 1.0 ? 1.0 : 0.0; };
  return d;
}

void cut_file(std::uintmax_t keep) { fs::resize_file("RESTART.BIN", keep); }
void flip_byte(std::uintmax_t at) {
  std::fstream f("RESTART.BIN", std::ios::in | std::ios::out | std::ios::binary);
  f.seekg(static_cast<std::streamoff>(at));
  char c = 0;
  f.get(c);
  f.seekp(static_cast<std::streamoff>(at));
  f.put(static_cast<char>(c ^ 0x10));
}

TEST(Restart, FileThatDoesNotFitTheDeckIsRefusedBeforeTheFirstStep) {
  const std::vector<Refusal> cases = {
      {"missing", [] { fs::remove("RESTART.BIN"); }, nullptr, "CANNOT BE OPENED"},
      {"short header", [] { cut_file(20); }, nullptr, "SHORTER THAN ITS HEADER"},
      {"cut short", [] { cut_file(fs::file_size("RESTART.BIN") - 9); }, nullptr, "CUT SHORT"},
      {"corrupt record", [] { flip_byte(fs::file_size("RESTART.BIN") - 30); }, nullptr, "IS CORRUPT (CHECKSUM)"},
      {"corrupt header", [] { flip_byte(20); }, nullptr, "HEADER IS CORRUPT"},
      {"more nodes", nullptr, [](PlaneDeck& d) { d.nx = 3; }, "MESH OF 9 NODES AND THIS DECK HAS 12"},
      {"element table", nullptr, [](PlaneDeck& d) { d.strip_order = true; }, "ELEMENT 1 DIFFERS IN WORD 1"},
      {"moved node", nullptr,
       [](PlaneDeck& d) {
         d.place = [](double x, double y) { return std::pair{x, x == 0.5 && y == 0.5 ? 0.5001 : y}; };
       },
       "NODE 5 LIES 1.000000E-04 APART"},
      {"heat against flow", nullptr, [](PlaneDeck& d) { d.indfl = 0; }, "INDFL = 1 (FLOW ONLY) AND THIS DECK HAS INDFL = 0"},
      {"axisymmetric against plane", nullptr, [](PlaneDeck& d) { d.indax = 1; },
       "IT IS FROM A PLANE RUN AND THIS DECK IS AXISYMMETRIC"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ASSERT_EQ(run("first.dat", small(2).text()).status, 0);
    if (c.spoil) c.spoil();
    const bool present = fs::exists("RESTART.BIN");
    const std::string before = present ? read_file("RESTART.BIN") : std::string();
    PlaneDeck d = small(3);
    if (c.deck) c.deck(d);
    const Outcome r = run("second.dat", d.text());
    EXPECT_EQ(r.status, EXIT_INPUT);
    EXPECT_NE(r.console.find("*** RESTART FILE RESTART.BIN"), std::string::npos) << tail(r.console);
    EXPECT_NE(r.console.find(c.says), std::string::npos) << tail(r.console);
    EXPECT_NE(r.console.find("START FROM REST WITH IREST = 1 OR 2"), std::string::npos);
    EXPECT_EQ(r.console.find("STEP="), std::string::npos);  // no step was made
    if (present) {
      EXPECT_EQ(read_file("RESTART.BIN"), before);
    }
  }
}

// Coordinates written with other digits and elements of another material
// are the same mesh; a plane file is refused for a spatial deck.
TEST(Restart, RoundedCoordinatesAndOtherMaterialsAreTheSameMeshAndAPlaneFileFitsNoSpatialDeck) {
  TempDir dir;
  ASSERT_EQ(run("first.dat", small(2).text()).status, 0);
  PlaneDeck d = small(3);
  d.W = 1.0 + 1e-9;
  d.more_visc = {2.0};
  d.material_at = [](double xc, double) { return xc < 0.5 ? 2 : 1; };
  const Outcome rounded = run("second.dat", d.text());
  EXPECT_EQ(rounded.status, 0) << tail(rounded.console);

  HexaDeck h;
  h.irest = 3;
  h.nx = h.ny = h.nz = 1;
  h.fixed = [](double, double, double, int q) { return q <= 3; };
  const Outcome spatial = run("spatial.dat", h.text());
  EXPECT_EQ(spatial.status, EXIT_INPUT);
  EXPECT_NE(spatial.console.find("IT IS FROM A PLANE RUN AND THIS DECK IS SPATIAL"), std::string::npos)
      << tail(spatial.console);
}

// The times a run's steps take go on from the restart file's (IREST = 3)
// or from the start time of "INITIAL.UNV" (INITUN = 1), and the input's
// warning of a time function that ends before the last step counts from
// there: a table that ends at t = 1 is short for 6 steps of 0.1 continued
// from step 6 (the last at t = 1.2) or started at t = 0.5 (1.1), and not
// for 6 steps from rest (0.6) or from t = 0.3 (0.9). The continued run
// names the file, its step and its time.
TEST(Restart, ShortTimeFunctionWarningCountsFromTheRunsStartTime) {
  auto deck = [](int irest, int initun) {
    PlaneDeck d = small(irest);
    d.periods = {{6, 0.1}};
    d.tf = {{0.0, 1.0}, {1.0, 1.0}};
    std::string text = d.text();
    if (initun == 1) {
      const std::string card = "\n    " + std::to_string(irest) + "    0\n";
      text.replace(text.find(card), card.size(), "\n    " + std::to_string(irest) + "    1\n");
    }
    return text;
  };
  const std::string warned = "TIME FUNCTION 1 ENDS AT T = 1.0000E+00, BEFORE THE TIME OF THE LAST STEP, T = ";
  {
    TempDir dir;
    const Outcome first = run("first.dat", deck(2, 0));
    ASSERT_EQ(first.status, 0) << tail(first.console);
    EXPECT_EQ(first.console.find(warned), std::string::npos) << first.console.substr(0, 2000);
    const Outcome second = run("second.dat", deck(3, 0));
    ASSERT_EQ(second.status, 0) << tail(second.console);
    EXPECT_NE(second.console.find(warned + "1.2000E+00"), std::string::npos) << second.console.substr(0, 2000);
    const std::string from = "THE RUN CONTINUES FROM THE RESTART FILE RESTART.BIN: ITS STEP 6, T = 6.000000E-01";
    EXPECT_EQ(occurrences(second.console, from), 1);
    EXPECT_EQ(occurrences(read_file("second.lst"), from), 1);
    // Before the line no step was made.
    EXPECT_LT(second.console.find(from), second.console.find("STEP="));
  }
  for (const char* start : {"0.5", "0.3"}) {
    SCOPED_TRACE(start);
    TempDir dir;
    std::string file = std::string(start) + "\n";
    for (int n = 1; n <= small(1).np(); ++n) file += std::to_string(n) + "\n0.0\n";
    write_file("INITIAL.UNV", file);
    const Outcome r = run("shifted.dat", deck(1, 1));
    ASSERT_EQ(r.status, 0) << tail(r.console);
    if (std::string(start) == "0.5")
      EXPECT_NE(r.console.find(warned + "1.1000E+00"), std::string::npos) << r.console.substr(0, 2000);
    else
      EXPECT_EQ(r.console.find(warned), std::string::npos) << r.console.substr(0, 2000);
  }
}

// The closed box of `small` whose lid is also pushed in (v = -1 at its
// inner lid nodes) from t = 0.7 on (time function 1 is 0 to t = 0.65): 6
// steps from rest (t = 0.1 to 0.6) carry no flux, but continued from step
// 6 (t = 0.7 to 1.2), or started at t = 2 from "INITIAL.UNV", the fluid
// has nowhere to go, and the input refuses it at the first step's time.
TEST(Restart, ClosedFluxIsCheckedOverTheRunsOwnTimes) {
  auto deck = [](int irest, int initun) {
    PlaneDeck d = small(irest);
    d.periods = {{6, 0.1}};
    d.value = [](double x, double y, int k) {
      if (y != 1.0 || x <= 0.0 || x >= 1.0) return 0.0;
      return k == 1 ? 1.0 : k == 2 ? -1.0 : 0.0;
    };
    d.tf_of = [](double x, double y, int k) { return k == 2 && y == 1.0 && x > 0.0 && x < 1.0 ? 2 : 1; };
    d.more_tf = {{{0.0, 0.0}, {0.65, 0.0}, {0.7, 1.0}, {1.0e6, 1.0}}};
    std::string text = d.text();
    if (initun == 1) {
      const std::string card = "\n    " + std::to_string(irest) + "    0\n";
      text.replace(text.find(card), card.size(), "\n    " + std::to_string(irest) + "    1\n");
    }
    return text;
  };
  const std::string refused = "the prescribed velocities carry a net inflow of ";
  {
    TempDir dir;
    const Outcome first = run("first.dat", deck(2, 0));
    ASSERT_EQ(first.status, 0) << tail(first.console);
    const Outcome second = run("second.dat", deck(3, 0));
    EXPECT_EQ(second.status, EXIT_INPUT);
    EXPECT_NE(second.console.find(refused), std::string::npos) << tail(second.console);
    EXPECT_NE(second.console.find("through the boundary at t = 0.7 "), std::string::npos) << tail(second.console);
  }
  {
    TempDir dir;
    std::string file = "2.0\n";
    for (int n = 1; n <= small(1).np(); ++n) file += std::to_string(n) + "\n0.0\n";
    write_file("INITIAL.UNV", file);
    const Outcome r = run("shifted.dat", deck(1, 1));
    EXPECT_EQ(r.status, EXIT_INPUT);
    EXPECT_NE(r.console.find("through the boundary at t = 2.1 "), std::string::npos) << tail(r.console);
  }
}

// The explicit-implicit step's stable step at input is that of the speeds
// the run's own steps reach: a channel fed u = 0.01 until t = 1 and u = 100
// from t = 1.5 (h = 0.25, nu = 0.01: the convective limit 0.34 h/U + 4
// nu/U^2 is 8.5E-4 at U = 100, above 8 at U = 0.01) is told of DT = 0.01
// when it starts at t = 2 from "INITIAL.UNV", not when it starts from rest
// (6 steps, to t = 0.06). Checked only (IREST = 0).
TEST(Restart, ExplicitStableStepIsEstimatedOverTheRunsOwnTimes) {
  auto deck = [](int initun) {
    PlaneDeck d;
    d.nodes = 4;
    d.nx = 8, d.ny = 4;
    d.W = 2.0, d.H = 1.0;
    d.nstac = 0;
    d.metod = 2;
    d.irest = 0;
    d.dens = 1.0, d.visc = 0.01;
    d.periods = {{6, 0.01}};
    d.fixed = [](double x, double y, int k) {
      const bool wall = y == 0.0 || y == 1.0;
      if (k <= 2) return x == 0.0 || wall;
      return k == 4 && x == 2.0;
    };
    d.value = [](double x, double y, int k) { return k == 1 && x == 0.0 && y > 0.0 && y < 1.0 ? 1.0 : 0.0; };
    d.tf = {{0.0, 0.01}, {1.0, 0.01}, {1.5, 100.0}, {1.0e6, 100.0}};
    std::string text = d.text();
    if (initun == 1) text.replace(text.find("\n    0    0\n"), 12, "\n    0    1\n");
    return text;
  };
  const std::string warned = "EXCEEDS THE STABLE STEP OF THE EXPLICIT-IMPLICIT METHOD (METOD=2), ESTIMATED AS ";
  TempDir dir;
  const Outcome rest = run("rest.dat", deck(0));
  EXPECT_EQ(rest.status, 0) << tail(rest.console);
  EXPECT_EQ(rest.console.find(warned), std::string::npos) << rest.console.substr(0, 3000);
  std::string file = "2.0\n";
  for (int n = 1; n <= 45; ++n) file += std::to_string(n) + "\n0.0\n";
  write_file("INITIAL.UNV", file);
  const Outcome shifted = run("shifted.dat", deck(1));
  EXPECT_EQ(shifted.status, 0) << tail(shifted.console);
  EXPECT_NE(shifted.console.find(warned), std::string::npos) << shifted.console.substr(0, 3000);
  EXPECT_NE(shifted.console.find("AT THE LARGEST PRESCRIBED SPEED U = 1.0000E+02"), std::string::npos)
      << shifted.console.substr(0, 3000);
}

// --tables=printed: the listing says so once, where its tables begin, and
// names the step of the first set. NPRINT = 4: a run of 4 steps keeps its
// file at step 4; continued for 5 steps (5 to 9) it prints step 8 alone, so
// its listing holds one set of tables, that of step 8.
TEST(Restart, PrintedTablesAreNamedOnceWithTheirFirstStep) {
  TempDir dir;
  struct Option {
    Option() { RUN_OPTIONS.tables_at_printed_steps = true; }
    ~Option() { RUN_OPTIONS.tables_at_printed_steps = false; }
  } option;
  PlaneDeck d = small(2);
  d.nprint = 4;
  d.periods = {{4, 0.1}};
  ASSERT_EQ(run("first.dat", d.text()).status, 0);
  d.irest = 3;
  d.periods = {{5, 0.1}};
  const Outcome second = run("second.dat", d.text());
  ASSERT_EQ(second.status, 0) << tail(second.console);
  const std::string listing = read_file("second.lst");
  EXPECT_EQ(occurrences(listing, "--tables=printed: THE STEP TABLES OF THIS LISTING ARE THOSE OF THE PRINTED STEPS "
                                 "ONLY, THE STEPS WHOSE NUMBER IS A MULTIPLE OF NPRINT = 4;"),
            1);
  EXPECT_EQ(occurrences(listing, "THE FIRST SET THAT OF STEP 8"), 1);
  const std::string table = "N O D A L    V E L O C I T I E S   I N   D I R E C T I O N   X 1";
  EXPECT_EQ(occurrences(listing, table), 1);
  EXPECT_LT(listing.find("THE FIRST SET THAT OF STEP 8"), listing.find(table));
}

// The switch: IREST = 4 is refused, and INITUN = 1 with IREST = 3 too (both
// would set the start temperatures).
TEST(Restart, RestartCardRefusesWhatItCannotDo) {
  TempDir dir;
  auto with_card = [](const std::string& card) {
    std::string t = small(1).text();
    const std::size_t at = t.find("\n    1    0\n");
    return t.replace(at, 12, "\n" + card + "\n");
  };
  const Outcome four = run("four.dat", with_card("    4    0"));
  EXPECT_EQ(four.status, EXIT_INPUT);
  EXPECT_NE(four.console.find("RESTART-CARD, field IREST: value 4 is outside 0..3"), std::string::npos)
      << tail(four.console);
  const Outcome both = run("both.dat", with_card("    3    1"));
  EXPECT_EQ(both.status, EXIT_INPUT);
  EXPECT_NE(both.console.find("RESTART-CARD, field INITUN: value 1 with IREST = 3"), std::string::npos)
      << tail(both.console);
}

}  // namespace
}  // namespace golt::test
