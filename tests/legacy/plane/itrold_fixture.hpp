// Running decks with the earlier iteration driver ITROLD installed in the
// place of ITERDR, as a caller does: the caller owns the arrays of the
// segregated cycle (sized from the problem at step 1 and kept from step to
// step), hands the step driver's repeat flag as IFIRST, and runs the deck in
// process, each run in its own temporary directory.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "driver/step_loop.hpp"
#include "legacy/plane/itrold.hpp"
#include "support/test_support.hpp"
#include "support/plane_deck.hpp"

namespace golt::test {

struct OldDriverCaller {
  std::vector<double> PDIAG, PRITIS, BGRAD;
  std::vector<std::int32_t> IEQPRS;
  std::vector<double> PRIT;  // the step's element pressures after the last call
  // Called before ITROLD at every step (for a test's initial state).
  std::function<void(StepContext&)> before_step;
  int calls = 0;

  static OldDriverCaller& current() {
    static OldDriverCaller c;
    return c;
  }
  static void call(StepContext& s) {
    OldDriverCaller& c = current();
    ++c.calls;
    if (s.ic->KKORAK == 1 && *s.repeat == 1) {
      c.PDIAG.assign(2 * static_cast<std::size_t>(s.ic->NPT), 0.0);
      c.PRITIS.assign(2 * static_cast<std::size_t>(s.ic->NET), 0.0);
      c.BGRAD.assign(8 * static_cast<std::size_t>(s.ic->NET), 0.0);
      c.IEQPRS.assign(s.ic->NET, 0);
    }
    if (c.before_step) c.before_step(s);
    // The call as the header shows it, the arrays handed in place.
    ITROLD(s, {{c.PDIAG.data(), c.IEQPRS.data(), c.PRITIS.data(), c.BGRAD.data()}, *s.repeat});
    c.PRIT.assign(s.PRIT, s.PRIT + static_cast<std::int64_t>(s.ic->NET) * s.ic->IDPRIT);
  }
};

struct DeckRun {
  int status = -1;
  std::string console, listing;
};

// The element pressures PRIT of the last step of a run with ITERDR.
inline std::vector<double>& iterdr_pressures() {
  static std::vector<double> p;
  return p;
}
inline void iterdr_keeping_pressures(StepContext& s) {
  ITERDR(s);
  iterdr_pressures().assign(s.PRIT, s.PRIT + static_cast<std::int64_t>(s.ic->NET) * s.ic->IDPRIT);
}

// Runs the deck text with ITERDR (old = false; the element pressures of the
// last step are kept in iterdr_pressures) or ITROLD (old = true) in a
// temporary directory of its own.
inline DeckRun run_deck_with(const std::string& deck, bool old) {
  TempDir dir;
  write_file(dir / "case.dat", deck);
  OldDriverCaller::current().calls = 0;
  set_iteration_driver(old ? &OldDriverCaller::call : &iterdr_keeping_pressures);
  testing::internal::CaptureStdout();
  DeckRun r;
  r.status = run_deck_in_process("case.dat");
  r.console = testing::internal::GetCapturedStdout();
  set_iteration_driver(nullptr);
  r.listing = read_file(dir / "case.lst");
  return r;
}

// Every node record value (previous and current, six kinds) of the problem
// the work array holds.
inline std::vector<double> node_records(int np) {
  std::vector<double> g;
  for (int n = 1; n <= np; ++n)
    for (int k = 1; k <= 6; ++k) g.push_back(node_value(n, k));
  return g;
}

inline double poiseuille(double y) { return 4.0 * y * (1.0 - y); }

// Channel [0,2] x [0,1]: parabolic inflow, no-slip walls, free outlet.
inline PlaneDeck channel(int nodes, int nx, int ny) {
  PlaneDeck d;
  d.title = "CHANNEL";
  d.nodes = nodes;
  d.nx = nx;
  d.ny = ny;
  d.W = 2.0;
  d.visc = 0.1;
  d.fixed = [](double x, double y, int k) {
    return (k == 1 || k == 2) && (x == 0.0 || y == 0.0 || y == 1.0);
  };
  d.value = [](double x, double y, int k) { return k == 1 && x == 0.0 ? poiseuille(y) : 0.0; };
  return d;
}

}  // namespace golt::test
