// The decks that the Krylov route (--solver=krylov) takes, checked at input
// in this process with the choice set as the command line sets it (the test
// programs have no Krylov solver; the input check does not ask for one).
//   - Each road it cannot take is refused with status 2, naming the card,
//     the field and the loop, in a check-only run and in a solving one
//     alike: the skyline routes, the penalty form, the loops with no sparse
//     assembly (ELAL2D, EXIM2D), the explicit-implicit step (EXIM3D), the
//     segregated passes (SEGR2D, SEGR3D, WEDS3D).
//   - The sound side: every row of the table of accepted combinations is
//     taken or refused as its fields say (the coupled mixed form on the
//     sparse route taken), and every example deck as well, as it is and
//     with INDSPA = 1; the direct route takes them all.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "base/platform/stop.hpp"
#include "base/platform/units.hpp"
#include "driver/command_line.hpp"
#include "solvers/krylov_bridge.hpp"
#include "support/combination_rows.hpp"
#include "support/hexa_deck.hpp"
#include "support/plane_deck.hpp"
#include "support/test_support.hpp"

namespace golt {
namespace {

using namespace test::combinations;

constexpr const char* CHECK_ONLY_END = "The control for input data is finished";

bool comment(const std::string& line) {
  return line.size() >= 2 && line[0] == 'C' && (line[1] == ' ' || line[1] == '*' || line[1] == '-');
}

// The deck with columns FROM..TO of its card INDEX (0 the title, 2
// BASIC-DATA-1, 3 BASIC-DATA-2, 4 the RESTART-CARD; comments not counted)
// set to VALUE.
std::string with_field(const std::string& deck, int index, int from, int to, int value) {
  std::istringstream in(deck);
  std::string out, text;
  for (int card = 0; std::getline(in, text);) {
    if (!comment(text) && card++ == index) {
      if (static_cast<int>(text.size()) < to) text.resize(to, ' ');
      const std::string v = std::to_string(value);
      text.replace(from - 1, to - from + 1, std::string(to - from + 1 - v.size(), ' ') + v);
    }
    out += text + "\n";
  }
  return out;
}
std::string check_only(const std::string& deck) { return with_field(deck, 4, 1, 5, 0); }
std::string sparse(const std::string& deck) { return with_field(deck, 3, 61, 65, 1); }
// The line of card INDEX in the deck (1-based).
long line_of(const std::string& deck, int index) {
  std::istringstream in(deck);
  std::string text;
  for (long line = 1, card = 0; std::getline(in, text); ++line)
    if (!comment(text) && card++ == index) return line;
  return 0;
}

struct Checked {
  int status = -1;
  std::string console;
};

// The deck run in this process with the solver CHOICE, as the command line
// sets it for the run (and put back after).
Checked run_with(SolverChoice choice, const std::string& deck) {
  test::TempDir dir;
  test::write_file(dir / "case.dat", deck);
  const RunOptions saved = RUN_OPTIONS;
  RUN_OPTIONS.solver = choice;
  testing::internal::CaptureStdout();
  Checked c;
  c.status = test::run_deck_in_process("case.dat");
  c.console = testing::internal::GetCapturedStdout();
  RUN_OPTIONS = saved;
  fio::close_all();
  return c;
}

const Row& row_of(Kind kind, bool penalty, int metod, int iale, Route route, bool transient, Field field) {
  static const std::vector<Row> rows = table();
  for (const Row& r : rows)
    if (r.kind == kind && r.penalty == penalty && r.metod == metod && r.iale == iale && r.route == route &&
        r.transient == transient && r.field == field)
      return r;
  throw std::logic_error("no such row in the table of accepted combinations");
}

std::string deck_of_row(const Row& r) {
  std::vector<Node> nodes;
  return deck_of(r, nodes);
}

// ---------------------------------------------------------------------------
// One deck for each road the Krylov route cannot take: the message after
// "*** INPUT ERROR in deck line N, ", N the line of the card named (the
// BASIC-DATA cards; -1: not checked).

struct Road {
  const char* what;
  Row row;
  int card;  // 2 BASIC-DATA-1, 3 BASIC-DATA-2, -1 the GROUP-MATERIAL-CARD
  std::string message;
};

const std::string DIRECT = "; run the deck with --solver=direct";
const std::string COUPLED_ONLY =
    ": the Krylov route (--solver=krylov) solves the coupled flow and heat system of the coupled iterations "
    "(METOD = 1) alone" + DIRECT;
std::string skyline(const char* loop) {
  return std::string("BASIC-DATA-2, field INDSPA: value 0 (the skyline solvers) in ") + loop +
         ": the Krylov route (--solver=krylov) solves the sparse route's systems: set INDSPA = 1, or run the deck "
         "with --solver=direct";
}
std::string penalty(const char* value, const char* loop) {
  return std::string("GROUP-MATERIAL-CARD, field PENALT: value ") + value + " (the penalty form) in " + loop +
         ": the penalty form has no pressure unknowns for the Krylov route's Schur complement, and its matrix is "
         "ill-conditioned by design (PENALT over the viscosity); the Krylov route (--solver=krylov) takes the "
         "mixed form (PENALT below 1) and heat alone (INDFL = 2)" + DIRECT;
}
std::string no_sparse_assembly(const char* field, const char* loop) {
  return std::string(field) + " selects " + loop +
         ", which has no sparse assembly (it solves on the skyline solvers only): the Krylov route "
         "(--solver=krylov) solves the sparse route's systems (INDSPA = 1) alone" + DIRECT;
}
std::string segregated(const char* loop) {
  return std::string("BASIC-DATA-2, field METOD: value 4 (the segregated passes) selects ") + loop +
         ", whose passes solve the pressure and each velocity apart" + COUPLED_ONLY + " (or METOD = 1)";
}

TEST(KrylovRoute, EachRoadItCannotTakeIsRefusedNamingTheLoopAndTheField) {
  using K = Kind;
  using F = Field;
  const std::vector<Road> roads = {
      {"skyline, plane", row_of(K::Q9, MIXED, 1, 0, SKY, STEADY, F::Couette), 3, skyline("ELEM2D")},
      {"symmetric skyline, tetrahedra", row_of(K::TET10, MIXED, 1, 0, SYM, STEADY, F::Inlet), 3, skyline("TETR3D")},
      {"penalty form, plane, sparse", row_of(K::Q4, PENALTY, 1, 0, SPA, STEADY, F::Inlet), -1,
       penalty("1E+08", "ELEM2D")},
      {"penalty form, hexahedra, sparse", row_of(K::HEX8, PENALTY, 1, 0, SPA, STEADY, F::Inlet), -1,
       penalty("1E+08", "HEXA3D")},
      {"penalty form, moving hexahedra", row_of(K::HEX8, PENALTY, 1, 2, SPA, TRANSIENT, F::Chamber), -1,
       penalty("1E+08", "ELAL3D")},
      {"moving plane mesh, skyline", row_of(K::Q9, MIXED, 1, 2, SKY, STEADY, F::Body), 2,
       "BASIC-DATA-1, field IALE: " + no_sparse_assembly("value 2 (the moving-mesh loops)", "ELAL2D")},
      // Refused on the direct route too (ELAL2D has no sparse assembly):
      // the Krylov route's refusal comes first, with the same cause.
      {"moving plane mesh, sparse", row_of(K::Q9, MIXED, 1, 2, SPA, STEADY, F::Couette), 2,
       "BASIC-DATA-1, field IALE: " + no_sparse_assembly("value 2 (the moving-mesh loops)", "ELAL2D")},
      {"explicit-implicit, plane", row_of(K::Q4, MIXED, 2, 0, SKY, TRANSIENT, F::Rest), 3,
       "BASIC-DATA-2, field METOD: " + no_sparse_assembly("value 2 (the explicit-implicit step)", "EXIM2D")},
      {"explicit-implicit, hexahedra, sparse", row_of(K::HEX8, MIXED, 2, 1, SPA, TRANSIENT, F::Rest), 3,
       "BASIC-DATA-2, field METOD: value 2 (the explicit-implicit step) selects EXIM3D, which solves one "
       "pressure system a step and keeps its factors for the steps after" + COUPLED_ONLY},
      {"segregated, plane, skyline", row_of(K::Q9, MIXED, 4, 0, SKY, STEADY, F::Couette), 3, segregated("SEGR2D")},
      {"segregated, plane penalty, sparse", row_of(K::Q9, PENALTY, 4, 0, SPA, STEADY, F::Inlet), 3,
       segregated("SEGR2D")},
      {"segregated, tetrahedra, sparse", row_of(K::TET10, MIXED, 4, 0, SPA, STEADY, F::Inlet), 3,
       segregated("SEGR3D")},
      {"segregated, prism rows, sparse", row_of(K::PRISM, PENALTY, 4, 0, SPA, STEADY, F::Inlet), 3,
       segregated("WEDS3D")},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.what);
    const std::string deck = deck_of_row(road.row);
    const std::string at = road.card < 0 ? "" : "*** INPUT ERROR in deck line " +
                                                    std::to_string(line_of(deck, road.card)) + ", ";
    // Check-only and solving runs alike, before the check-only stop.
    for (const std::string& text : {check_only(deck), deck}) {
      const Checked c = run_with(SolverChoice::Krylov, text);
      EXPECT_EQ(c.status, EXIT_INPUT) << test::tail(c.console);
      EXPECT_NE(c.console.find(at + road.message), std::string::npos) << test::tail(c.console);
      EXPECT_EQ(c.console.find(CHECK_ONLY_END), std::string::npos);
      EXPECT_EQ(sparse_solver(), SolverChoice::Direct);
    }
    // The direct route takes the deck's check-only run.
    const Checked direct = run_with(SolverChoice::Direct, check_only(deck));
    EXPECT_EQ(direct.status, 0) << test::tail(direct.console);
  }
}

// ---------------------------------------------------------------------------
// The sound side.

// What the Krylov route does with a row, from the row's own fields: the
// field it is refused at, or "" where it is taken (the coupled iterations
// of the mixed form on the sparse route).
std::string refused_at(const Row& r) {
  if (plane(r.kind) && r.iale == 2) return "BASIC-DATA-1, field IALE: value 2 (the moving-mesh loops) selects ELAL2D";
  if (r.metod == 2) return "BASIC-DATA-2, field METOD: value 2 (the explicit-implicit step) selects EXIM";
  if (r.metod == 4) return "BASIC-DATA-2, field METOD: value 4 (the segregated passes) selects ";
  if (r.penalty) return "GROUP-MATERIAL-CARD, field PENALT: value ";
  if (r.route != Route::Sparse) return "BASIC-DATA-2, field INDSPA: value 0 (the skyline solvers) in ";
  return "";
}

TEST(KrylovRoute, EveryRowOfTheAcceptedCombinationsAsItsFieldsSay) {
  int taken = 0, refused = 0;
  for (const Row& r : table()) {
    if (r.refused) continue;  // refused at input on either route
    SCOPED_TRACE(describe(r));
    const std::string deck = check_only(deck_of_row(r));
    const Checked c = run_with(SolverChoice::Krylov, deck);
    const std::string at = refused_at(r);
    if (at.empty()) {
      ++taken;
      EXPECT_EQ(c.status, 0) << test::tail(c.console);
      EXPECT_NE(c.console.find(CHECK_ONLY_END), std::string::npos) << test::tail(c.console);
      EXPECT_EQ(c.console.find("--solver"), std::string::npos) << test::tail(c.console);
    } else {
      ++refused;
      EXPECT_EQ(c.status, EXIT_INPUT) << test::tail(c.console);
      EXPECT_NE(c.console.find(at), std::string::npos) << at << "\n" << test::tail(c.console);
      EXPECT_NE(c.console.find("run the deck with --solver=direct"), std::string::npos) << test::tail(c.console);
      const Checked direct = run_with(SolverChoice::Direct, deck);
      EXPECT_EQ(direct.status, 0) << test::tail(direct.console);
    }
  }
  // Every kind of the mixed form on the sparse route (9-node plane and
  // axisymmetric, 5- and 10-node tetrahedra): the table's rows of them.
  EXPECT_GE(taken, 10);
  EXPECT_GE(refused, 50);
}

// Heat alone has no penalty term whatever PENALT says: the hexahedron
// loops, which take their rows in the penalty form only, are taken for it
// (a conduction block, T fixed on two faces); their flow is not.
TEST(KrylovRoute, HeatAloneInTheLoopsOfThePenaltyForm) {
  for (const int iale : {0, 2}) {
    SCOPED_TRACE(iale == 0 ? "HEXA3D" : "ELAL3D");
    test::HexaDeck d;
    d.indfl = 2, d.iale = iale, d.indspa = 1, d.irest = 0, d.penalt = 1e6;
    d.fixed = [](double x, double, double, int q) { return q == 5 && (x < 1e-12 || x > 1 - 1e-12); };
    d.value = [](double x, double, double, int q) { return q == 5 && x < 1e-12 ? 1.0 : 0.0; };
    const Checked heat = run_with(SolverChoice::Krylov, d.text());
    EXPECT_EQ(heat.status, 0) << test::tail(heat.console);
    EXPECT_NE(heat.console.find(CHECK_ONLY_END), std::string::npos) << test::tail(heat.console);
  }
}

// The example decks, as they are and with INDSPA = 1: the coupled mixed
// form and heat alone are taken on the sparse route; the others name their
// road (the segregated prisms, the penalty pipe, the explicit-implicit
// start-up of 4-node elements, which has no sparse assembly).
TEST(KrylovRoute, TheExampleDecks) {
  struct Example {
    const char* deck;
    const char* as_is;       // "" taken
    const char* on_sparse;   // with INDSPA = 1; "" taken
  };
  const char* const SEGREGATED_PRISMS = "BASIC-DATA-2, field METOD: value 4 (the segregated passes) selects WEDS3D";
  const char* const PENALTY_PIPE = "GROUP-MATERIAL-CARD, field PENALT: value 1E+06 (the penalty form) in HEXA3D";
  const char* const EXPLICIT_PLANE =
      "BASIC-DATA-2, field METOD: value 2 (the explicit-implicit step) selects EXIM2D, which has no sparse assembly";
  const std::vector<Example> examples = {
      {"cavity.dat", "field INDSPA: value 0 (the skyline solvers) in ELEM2D", ""},
      {"channel.dat", "field INDSPA: value 0 (the skyline solvers) in ELEM2D", ""},
      {"conduction.dat", "field INDSPA: value 0 (the skyline solvers) in ELEM2D", ""},  // heat alone
      {"couette.dat", SEGREGATED_PRISMS, SEGREGATED_PRISMS},
      {"duct.dat", "field INDSPA: value 0 (the skyline solvers) in TETR3D", ""},
      {"heated.dat", "", ""},  // the sparse route already
      {"pipe.dat", PENALTY_PIPE, PENALTY_PIPE},
      {"startup.dat", EXPLICIT_PLANE, EXPLICIT_PLANE},
  };
  // A run starts on the direct route whatever an earlier one chose.
  set_sparse_solver(SolverChoice::Krylov);
  const Checked first = run_with(SolverChoice::Direct, check_only(test::read_file(test::source_path("examples/cavity.dat"))));
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(sparse_solver(), SolverChoice::Direct);
  for (const Example& e : examples) {
    const std::string deck = check_only(test::read_file(test::source_path(std::string("examples/") + e.deck)));
    for (const bool on_sparse : {false, true}) {
      SCOPED_TRACE(std::string(e.deck) + (on_sparse ? " with INDSPA = 1" : ""));
      const char* expected = on_sparse ? e.on_sparse : e.as_is;
      const Checked c = run_with(SolverChoice::Krylov, on_sparse ? sparse(deck) : deck);
      if (*expected == 0) {
        EXPECT_EQ(c.status, 0) << test::tail(c.console);
        EXPECT_NE(c.console.find(CHECK_ONLY_END), std::string::npos) << test::tail(c.console);
      } else {
        EXPECT_EQ(c.status, EXIT_INPUT) << test::tail(c.console);
        EXPECT_NE(c.console.find(expected), std::string::npos) << test::tail(c.console);
      }
    }
  }
}

}  // namespace
}  // namespace golt
