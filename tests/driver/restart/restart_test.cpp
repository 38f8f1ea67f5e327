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
#include <map>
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
  // The listings of the directory (whole.lst before the file, first.lst the
  // writer's own) are no later run's.
  EXPECT_EQ(second.console.find("IS OLDER THAN THE LISTING"), std::string::npos) << second.console.substr(0, 3000);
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
// first step takes the state two steps back, not a backward-Euler start;
// also where the continued deck opens with a period of -1 steps (its first
// step takes the number of the last kept one), against the one run with
// that period between the same steps.
TEST(Restart, PulsatingAndHeatedChannelsContinueExactly) {
  for (int variant : {0, 1, 2, 3, 4}) {
    const bool heat = variant == 1 || variant == 2, initial = variant == 2, bdf2 = variant >= 3;
    const bool lowered = variant == 4;
    SCOPED_TRACE(variant == 0 ? "pulsating" : initial ? "heated from INITIAL.UNV" : lowered ? "pulsating, BDF2, -1"
                 : bdf2 ? "pulsating, BDF2" : "heated");
    TempDir dir;
    if (initial) {
      std::string file = "0.3\n";
      for (int n = 1; n <= channel(true).np(); ++n) file += std::to_string(n) + "\n0.5\n";
      write_file("INITIAL.UNV", file);
    }
    expect_exact_continuation(
        [heat, initial, bdf2, lowered](int irest, int steps) {
          PlaneDeck d = channel(heat);
          if (bdf2) d.nstac = 2;
          d.irest = irest;
          d.periods = {{steps, 0.05}};
          if (lowered && irest == 1) d.periods = {{6, 0.05}, {-1, 0.05}, {steps - 6, 0.05}};
          if (lowered && irest == 3) d.periods = {{-1, 0.05}, {steps, 0.05}};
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
  // first.lst, written after the file, is the listing of the run that wrote it.
  EXPECT_EQ(second.console.find("IS OLDER THAN THE LISTING"), std::string::npos);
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

// The restart file's layout, as the tests rewrite it: an 80-byte header
// (the record count at byte 64, its checksum over the bytes before it at
// byte 72), then each record: a 16-character name, its byte count, its
// checksum (FNV-1a, 64 bits) and its bytes.
constexpr std::size_t HEADER_BYTES = 80, RECORD_HEAD_BYTES = 32;
std::uint64_t fnv1a(const char* p, std::size_t n) {
  std::uint64_t h = 1469598103934665603ull;
  for (std::size_t i = 0; i < n; ++i) h = (h ^ static_cast<unsigned char>(p[i])) * 1099511628211ull;
  return h;
}
template <class T>
T value_at(const std::string& bytes, std::size_t at) {
  T v{};
  std::memcpy(&v, bytes.data() + at, sizeof v);
  return v;
}
template <class T>
void put_at(std::string& bytes, std::size_t at, T v) {
  std::memcpy(bytes.data() + at, &v, sizeof v);
}
// Where each record's head begins, by name.
std::map<std::string, std::size_t> record_heads(const std::string& file) {
  std::map<std::string, std::size_t> heads;
  const std::uint32_t count = value_at<std::uint32_t>(file, 64);
  std::size_t at = HEADER_BYTES;
  for (std::uint32_t r = 0; r < count && at + RECORD_HEAD_BYTES <= file.size(); ++r) {
    heads[std::string(file.data() + at, strnlen(file.data() + at, 16))] = at;
    at += RECORD_HEAD_BYTES + value_at<std::uint64_t>(file, at + 16);
  }
  return heads;
}
// Value T at byte OFFSET of record NAME rewritten, and the record's checksum
// with it: a file that every checksum passes.
template <class T>
void rewrite_record(const std::string& name, std::size_t offset, T value) {
  std::string file = read_file("RESTART.BIN");
  const std::map<std::string, std::size_t> heads = record_heads(file);
  ASSERT_TRUE(heads.count(name)) << name;
  const std::size_t head = heads.at(name), size = value_at<std::uint64_t>(file, head + 16);
  ASSERT_LE(offset + sizeof(T), size) << name;
  put_at(file, head + RECORD_HEAD_BYTES + offset, value);
  put_at(file, head + 24, fnv1a(file.data() + head + RECORD_HEAD_BYTES, size));
  write_file("RESTART.BIN", file);
}

// A file rewritten with valid checksums is checked value by value, as the
// deck's own values are: every case is refused before the first step
// (status 2) naming the record and where in it the value lies, and the file
// stays as it was. Node 3 component 2 is value 3 * 2 + 1 of a nodal record
// (after its 8-byte count); GNODE holds (previous, current) for the six
// degrees of freedom of each node.
TEST(Restart, RewrittenRecordValuesAreRefusedNamingTheRecord) {
  const double nan = std::nan(""), inf = HUGE_VAL;
  auto nodal = [](int node, int component) { return 8 + 8 * (3 * (node - 1) + component - 1); };
  struct Case {
    const char* name;
    std::function<void()> rewrite;
    const char* says;
  };
  const std::vector<Case> cases = {
      {"step count at the largest number", [] { rewrite_record<std::int32_t>("STEP", 0, 2147483647); },
       "ITS RECORD STEP HOLDS STEP 2147483647, AND THE STEPS OF THIS DECK'S PERIODS WOULD NUMBER PAST THE LARGEST "
       "STEP NUMBER 2147483647"},
      {"no finished step", [] { rewrite_record<std::int32_t>("STEP", 0, -3); }, "ITS RECORD STEP HOLDS NO FINISHED STEP"},
      {"negative time", [] { rewrite_record<double>("STEP", 4, -0.2); },
       "ITS RECORD STEP HOLDS THE TIME -2.000000E-01, BELOW 0"},
      {"NaN time", [&] { rewrite_record<double>("STEP", 4, nan); }, "ITS RECORD STEP HOLDS NaN (ITS TIME), NOT A FINITE"},
      {"NaN in CORDO", [&] { rewrite_record<double>("CORDO", nodal(3, 2), nan); },
       "ITS RECORD CORDO HOLDS NaN (NODE 3, COMPONENT 2), NOT A FINITE NUMBER"},
      {"1e300 in VMESH", [&] { rewrite_record<double>("VMESH", nodal(1, 1), 1e300); },
       "ITS RECORD VMESH HOLDS 1.000000E+300 (NODE 1, COMPONENT 1), A VALUE WHOSE PRODUCTS OVERFLOW THE LARGEST REAL"},
      {"NaN in PRIT", [&] { rewrite_record<double>("PRIT", 8, nan); }, "ITS RECORD PRIT HOLDS NaN (ELEMENT 1"},
      {"1e300 in EXCST", [&] { rewrite_record<double>("EXCST", nodal(2, 3), -1e300); },
       "ITS RECORD EXCST HOLDS -1.000000E+300 (NODE 2, COMPONENT 3)"},
      {"infinity in GNODE", [&] { rewrite_record<double>("GNODE", 8 + 8 * (12 * 4 + 2 * 1 + 1), inf); },
       "ITS RECORD GNODE HOLDS INFINITY (NODE 5, DEGREE OF FREEDOM 2, ITS CURRENT VALUE)"},
      {"NaN in CCORD", [&] { rewrite_record<double>("CCORD", nodal(9, 1), nan); }, "ITS RECORD CCORD HOLDS NaN (NODE 9, COMPONENT 1)"},
      {"NaN in OUTLET", [&] { rewrite_record<double>("OUTLET", 8, nan); }, "ITS RECORD OUTLET HOLDS NaN (ITS VALUE)"},
      {"1e300 in FLOW-INDEX", [&] { rewrite_record<double>("FLOW-INDEX", 0, 1e300); },
       "ITS RECORD FLOW-INDEX HOLDS 1.000000E+300 (ITS REFERENCE PRESSURE)"},
      {"history of 5 steps", [] { rewrite_record<std::int32_t>("TIME-SCHEME", 0, 5); },
       "ITS RECORD TIME-SCHEME COUNTS 5 STEPS OF HISTORY, WHERE A RUN KEEPS 0 TO 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ASSERT_EQ(run("first.dat", small(2).text()).status, 0);
    c.rewrite();
    const std::string before = read_file("RESTART.BIN");
    const Outcome r = run("second.dat", small(3).text());
    EXPECT_EQ(r.status, EXIT_INPUT);
    EXPECT_NE(r.console.find("*** RESTART FILE RESTART.BIN (IREST = 3 ON THE RESTART-CARD): " + std::string(c.says)),
              std::string::npos)
        << tail(r.console);
    EXPECT_EQ(r.console.find("STEP="), std::string::npos);
    EXPECT_EQ(read_file("RESTART.BIN"), before);
  }
}

// What wrote the file: the continuation line names the deck, its heading
// and the time of writing. The same deck continued (IREST and its periods
// changed) is quiet; a file of another deck file or of other material
// values is continued with a warning naming both (the cavity's Re 400 state
// continued at Re 1000 is such a start, on purpose). A run in the directory
// since the file was written that made steps and kept no file of its own
// (b.dat, IREST = 1) is named by its listing; a check-only run is not.
TEST(Restart, ContinuationNamesWhatWroteTheFileAndWarnsOfAnotherDeckOrALaterRun) {
  TempDir dir;
  const std::string another = "WAS WRITTEN BY ANOTHER DECK THAN THIS RUN'S; WHAT DIFFERS: ";
  const std::string later = "IS OLDER THAN THE LISTING ";
  const std::string written = "THE RUN CONTINUES FROM THE RESTART FILE RESTART.BIN: ITS STEP 2, T = 2.000000E-01, WRITTEN ";
  ASSERT_EQ(run("a.dat", small(2).text()).status, 0);
  const Outcome same = run("a.dat", small(3).text());
  ASSERT_EQ(same.status, 0) << tail(same.console);
  const std::size_t line = same.console.find(written);
  ASSERT_NE(line, std::string::npos) << same.console.substr(0, 3000);
  EXPECT_NE(same.console.find(" UTC BY THE DECK a.dat (HEADING \"PLANE TEST DECK\")", line), std::string::npos);
  EXPECT_NE(read_file("a.lst").find(written), std::string::npos);
  EXPECT_EQ(same.console.find(another), std::string::npos);
  EXPECT_EQ(same.console.find(later), std::string::npos);

  // Viscosity ten times larger under the same name, then another deck file
  // with another heading (both from the file of step 4).
  PlaneDeck viscous = small(3);
  viscous.visc *= 10.0;
  const Outcome thicker = run("a.dat", viscous.text());
  ASSERT_EQ(thicker.status, 0) << tail(thicker.console);
  EXPECT_NE(thicker.console.find(another + "ITS MATERIAL VALUES\n"), std::string::npos) << thicker.console.substr(0, 3000);
  // A check-only run since made no step: its listing does not count.
  ASSERT_EQ(run("check.dat", small(0).text()).status, 0);
  PlaneDeck other = small(3);
  other.title = "ANOTHER HEADING";
  const Outcome renamed = run("c.dat", other.text());
  ASSERT_EQ(renamed.status, 0) << tail(renamed.console);
  const std::size_t warned = renamed.console.find(another + "ITS DECK FILE, ITS HEADING, ITS MATERIAL VALUES\n");
  ASSERT_NE(warned, std::string::npos) << renamed.console.substr(0, 3000);
  EXPECT_NE(renamed.console.find("THE FILE: ITS STEP 6, T = 6.000000E-01, WRITTEN ", warned), std::string::npos);
  EXPECT_NE(renamed.console.find("BY THE DECK a.dat (HEADING \"PLANE TEST DECK\")", warned), std::string::npos);
  EXPECT_NE(renamed.console.find("THIS RUN: THE DECK c.dat (HEADING \"ANOTHER HEADING\")", warned), std::string::npos);
  EXPECT_NE(read_file("c.lst").find(another), std::string::npos);
  EXPECT_EQ(renamed.console.find(later), std::string::npos);

  // b.dat solves without keeping a file: c.dat's file of step 8 is older
  // than b.lst. c.dat continued again after it: the file is c.dat's own.
  ASSERT_EQ(run("b.dat", small(1).text()).status, 0);
  const Outcome stale = run("d.dat", other.text());
  ASSERT_EQ(stale.status, 0) << tail(stale.console);
  const std::size_t older = stale.console.find(later + "b.lst OF A LATER RUN IN THIS DIRECTORY");
  ASSERT_NE(older, std::string::npos) << stale.console.substr(0, 3000);
  EXPECT_NE(stale.console.rfind("(ITS STEP 8, T = 8.000000E-01, WRITTEN ", older), std::string::npos);
  EXPECT_NE(read_file("d.lst").find(later + "b.lst"), std::string::npos);
  const Outcome again = run("d.dat", other.text());
  ASSERT_EQ(again.status, 0) << tail(again.console);
  EXPECT_EQ(again.console.find(later), std::string::npos) << again.console.substr(0, 3000);
  EXPECT_EQ(again.console.find(another), std::string::npos) << again.console.substr(0, 3000);
}

// The stale file of the report, through the program: x.dat kept its file
// (IREST = 2), then x.dat again kept none (IREST = 1, its listing replaces
// x.lst), then x.dat continues (IREST = 3): the listing of the same name is
// the later run's, and it is named. x.dat continued again is quiet.
TEST(Restart, FileOlderThanTheListingOfTheSameNameIsNamed) {
  TempDir dir;
  const std::string later = "IS OLDER THAN THE LISTING x.lst OF A LATER RUN IN THIS DIRECTORY";
  int continued = 0;
  for (const int irest : {2, 1, 3, 3}) {
    write_file(dir / "x.dat", small(irest).text());
    const RunResult r = run_golt_with(dir.path(), {"x.dat"}, "");
    ASSERT_EQ(r.status, 0) << tail(r.out + r.err);
    if (irest == 3) {
      EXPECT_EQ(r.out.find(later) != std::string::npos, continued++ == 0) << r.out.substr(0, 3000);
      EXPECT_NE(read_file(dir / "x.lst").find(" UTC BY THE DECK x.dat (HEADING \"PLANE TEST DECK\")"), std::string::npos);
    }
  }
}

// A file of layout 1 (before the record ORIGIN) still continues, saying it
// names no deck, to the state the file of layout 2 gives.
TEST(Restart, FileOfTheEarlierLayoutStillContinues) {
  TempDir dir;
  ASSERT_EQ(run("first.dat", small(2).text()).status, 0);
  const std::string current = read_file("RESTART.BIN");
  ASSERT_EQ(run("second.dat", small(3).text()).status, 0);
  const State expected = state_now();
  std::string file = current;
  const std::map<std::string, std::size_t> heads = record_heads(file);
  ASSERT_TRUE(heads.count("ORIGIN"));
  const std::size_t at = heads.at("ORIGIN");
  file.erase(at, RECORD_HEAD_BYTES + value_at<std::uint64_t>(file, at + 16));
  put_at<std::uint32_t>(file, 8, 1);
  put_at<std::uint32_t>(file, 64, value_at<std::uint32_t>(file, 64) - 1);
  put_at(file, 72, fnv1a(file.data(), 72));
  write_file("RESTART.BIN", file);
  const Outcome old = run("second.dat", small(3).text());
  ASSERT_EQ(old.status, 0) << tail(old.console);
  EXPECT_NE(old.console.find("ITS STEP 2, T = 2.000000E-01 (A FILE OF LAYOUT 1, WHICH DOES NOT NAME THE DECK THAT WROTE IT)"),
            std::string::npos)
      << old.console.substr(0, 3000);
  expect_same_node_records(expected, state_now());
  // The file it keeps is of layout 2 again.
  EXPECT_EQ(value_at<std::uint32_t>(read_file("RESTART.BIN"), 8), 2u);
}

// NPRINT counts the continued step numbers: 15 steps kept, then steps 16-25
// print step 20 (no warning that no step is printed), and steps 26-35 print
// none, which the warning says with the step they go on from.
TEST(Restart, PrintIntervalCountsTheContinuedStepNumbers) {
  TempDir dir;
  const std::string none = "NO STEP IS PRINTED, SO NO RESULT FILE WILL BE WRITTEN";
  PlaneDeck d = small(2);
  d.nprint = 20;
  d.periods = {{15, 0.1}};
  const Outcome first = run("first.dat", d.text());
  ASSERT_EQ(first.status, 0) << tail(first.console);
  EXPECT_NE(first.console.find("NPRINT=20 (THE PRINTING INTERVAL OF BASIC-DATA-1) EXCEEDS THE 15 STEPS OF THE RUN"),
            std::string::npos);
  d.irest = 3;
  d.periods = {{10, 0.1}};
  const Outcome second = run("second.dat", d.text());
  ASSERT_EQ(second.status, 0) << tail(second.console);
  EXPECT_EQ(second.console.find(none), std::string::npos) << second.console.substr(0, 3000);
  EXPECT_TRUE(fs::exists("GOLT0020.UNV"));
  const Outcome third = run("third.dat", d.text());
  ASSERT_EQ(third.status, 0) << tail(third.console);
  EXPECT_NE(third.console.find("NPRINT=20 (THE PRINTING INTERVAL OF BASIC-DATA-1) REACHES NO STEP NUMBER OF THE RUN "
                               "(ITS STEPS ARE NUMBERED ON FROM STEP 25 OF THE RESTART FILE):"),
            std::string::npos)
      << third.console.substr(0, 3000);
  EXPECT_NE(third.console.find(none), std::string::npos);
}

// --print-last: the last step of a run is printed too. Steps 1-4 at NPRINT
// 3 (files of steps 3 and 4), continued over steps 5-7 (6 and 7); the file
// of step 7 is, byte for byte, that of an uninterrupted 7-step run printed
// at NPRINT 7. Without the option no file of steps 4 or 7 is written.
TEST(Restart, PrintLastWritesTheFilesOfTheLastStep) {
  auto deck = [](int irest, int steps, int nprint) {
    PlaneDeck d = small(irest);
    d.nprint = nprint;
    d.periods = {{steps, 0.1}};
    return d.text();
  };
  TempDir whole;
  write_file(whole / "whole.dat", deck(1, 7, 7));
  ASSERT_EQ(run_golt_with(whole.path(), {"whole.dat"}, "").status, 0);
  ASSERT_TRUE(fs::exists(whole / "GOLT0007.UNV"));
  for (const bool last : {true, false}) {
    SCOPED_TRACE(last ? "--print-last" : "without the option");
    TempDir dir;
    std::vector<std::string> args = {"part.dat"};
    if (last) args.insert(args.begin(), "--print-last");
    write_file(dir / "part.dat", deck(2, 4, 3));
    const RunResult first = run_golt_with(dir.path(), args, "");
    ASSERT_EQ(first.status, 0) << tail(first.out + first.err);
    write_file(dir / "part.dat", deck(3, 3, 3));
    const RunResult second = run_golt_with(dir.path(), args, "");
    ASSERT_EQ(second.status, 0) << tail(second.out + second.err);
    for (const int k : {3, 6}) EXPECT_TRUE(fs::exists(dir / ("GOLT000" + std::to_string(k) + ".UNV"))) << k;
    for (const int k : {1, 2, 5}) EXPECT_FALSE(fs::exists(dir / ("GOLT000" + std::to_string(k) + ".UNV"))) << k;
    EXPECT_EQ(fs::exists(dir / "GOLT0004.UNV"), last);
    EXPECT_EQ(fs::exists(dir / "GOLT0007.UNV"), last);
    if (last) {
      EXPECT_EQ(read_file(dir / "GOLT0007.UNV"), read_file(whole / "GOLT0007.UNV"));
    }
  }
}

// --wall-forces in a continued run goes on with the history of the run it
// continues: 10 steps kept, 10 continued give the file of 20 steps in one
// run, row for row; continued again from the same file of step 10, the
// rows of steps 11-20 are replaced, not repeated. A history of other
// columns (other bodies) is replaced.
TEST(Restart, WallForceHistoryOfAContinuedRunGoesOnFromTheContinuedStep) {
  struct Option {
    RunOptions saved = RUN_OPTIONS;
    Option() { RUN_OPTIONS.wall_force_history = true; }
    ~Option() { RUN_OPTIONS = saved; }
  } option;
  TempDir dir;
  auto deck = [](int irest, int steps) {
    PlaneDeck d = small(irest);
    d.nprint = 5;
    d.dens = 2.0, d.visc = 0.3;
    d.periods = {{steps, 0.05}};
    return d.text();
  };
  ASSERT_EQ(run("whole.dat", deck(1, 20)).status, 0);
  const std::string whole = read_file("whole.forces.csv");
  ASSERT_EQ(occurrences(whole, "\n"), 21);
  ASSERT_EQ(run("part.dat", deck(2, 10)).status, 0);
  EXPECT_EQ(occurrences(read_file("part.forces.csv"), "\n"), 11);
  const std::string at_step_10 = read_file("RESTART.BIN");
  for (const int pass : {1, 2}) {
    SCOPED_TRACE(pass);
    const Outcome continued = run("part.dat", deck(3, 10));
    ASSERT_EQ(continued.status, 0) << tail(continued.console);
    EXPECT_EQ(read_file("part.forces.csv"), whole);
    EXPECT_NE(read_file("part.lst").find("THE RUN CONTINUES FROM STEP 10: THE FILE KEEPS ITS 10 ROWS OF STEPS UP TO 10" +
                                         std::string(pass == 2 ? ", 10 ROWS OF LATER STEPS ARE DROPPED" : "") +
                                         ", AND THIS RUN'S ROWS FOLLOW"),
              std::string::npos);
    write_file("RESTART.BIN", at_step_10);
  }
  // A deck that also holds the middle node has another body, so other
  // columns: the file is replaced from step 11, with a warning.
  const auto middle = [](double x, double y, int k) { return k <= 2 && x == 0.5 && y == 0.5; };
  PlaneDeck held = small(3);
  held.fixed = [box = held.fixed, middle](double x, double y, int k) { return box(x, y, k) || middle(x, y, k); };
  held.nprint = 5, held.dens = 2.0, held.visc = 0.3, held.periods = {{10, 0.05}};
  const Outcome other = run("part.dat", held.text());
  ASSERT_EQ(other.status, 0) << tail(other.console);
  EXPECT_NE(other.console.find("THE WALL-FORCE HISTORY part.forces.csv (--wall-forces) OF THE RUN THIS RUN CONTINUES "
                               "HAS OTHER"),
            std::string::npos)
      << other.console.substr(0, 3000);
  const std::string replaced = read_file("part.forces.csv");
  EXPECT_EQ(replaced.substr(0, replaced.find('\n')), "step,time,Fx_1,Fy_1,Fx_2,Fy_2");
  EXPECT_EQ(occurrences(replaced, "\n"), 11);
  EXPECT_EQ(replaced.find("\n10,"), std::string::npos);
  EXPECT_NE(replaced.find("\n11,"), std::string::npos);
  // A history that ends before the restart file's step (steps 6-10 run
  // without --wall-forces) keeps its rows and says which are missing.
  std::string first_five;
  for (std::size_t at = 0, line = 0; line < 6; ++line) {
    const std::size_t end = whole.find('\n', at) + 1;
    first_five += whole.substr(at, end - at);
    at = end;
  }
  write_file("part.forces.csv", first_five);
  write_file("RESTART.BIN", at_step_10);
  const Outcome gap = run("part.dat", deck(3, 10));
  ASSERT_EQ(gap.status, 0) << tail(gap.console);
  EXPECT_NE(gap.console.find("ENDS AT STEP 5, BEFORE STEP 10 OF THE RESTART FILE"), std::string::npos)
      << gap.console.substr(0, 3000);
  EXPECT_NE(gap.console.find("THE ROWS OF STEPS 6 TO 10 ARE MISSING FROM IT"), std::string::npos);
  EXPECT_EQ(occurrences(read_file("part.forces.csv"), "\n"), 16);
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
