// Decks that run but whose answer lacks something the deck cannot give are
// named at input, on the console and in the listing, check-only runs too: a
// mesh that moves under IALE = 0 (no convection relative to it), IALE = 1 on
// tetrahedra whose mesh stands still (no effect), and a mixed-form deck whose
// pressure level nothing fixes (no pressure prescribed, every boundary
// velocity prescribed), whose iteration-limit message says so again. Decks
// that lack nothing get none of these warnings.
#include <gtest/gtest.h>

#include <string>

#include "support/deck_mutator.hpp"
#include "support/plane_deck.hpp"
#include "support/spatial_deck.hpp"
#include "support/test_support.hpp"

namespace golt::test {
namespace {

constexpr const char* MOVES = "*** WARNING: THE MESH MOVES (";
constexpr const char* LACK = "THE RESULTS LACK THE CONVECTION";
constexpr const char* NO_EFFECT = "*** WARNING: IALE=1 HAS NO EFFECT ON TETRAHEDRA";
constexpr const char* LEVEL = "*** WARNING: THE PRESSURE LEVEL IS UNDETERMINED";
constexpr const char* FIX_ONE = "PRESCRIBE ONE PRESSURE (CODE 4 = 1 AT ONE CORNER NODE)";

struct Outcome {
  int status;
  std::string console, listing;
};

// The deck through the program (console answers: the deck, then defaults).
Outcome run(const std::string& deck) {
  TempDir dir;
  write_file(dir / "golt.dat", deck);
  const RunResult r = run_golt(dir.path(), "\n\n\n", 120);
  return {r.status, r.out + r.err, read_file(dir / "golt.lst")};
}

bool has(const Outcome& r, const char* text) {
  return r.console.find(text) != std::string::npos && r.listing.find(text) != std::string::npos;
}
bool none(const Outcome& r, const char* text) {
  return r.console.find(text) == std::string::npos && r.listing.find(text) == std::string::npos;
}

// The plane dilation (MODMOT = 1, WMP31 = 2: the y coordinates stretch) in
// a transient check-only run of the channel.
PlaneDeck dilating_channel(int iale, int nstac) {
  PlaneDeck d;
  d.nodes = 9;
  d.nx = 2, d.ny = 2;
  d.nstac = nstac;
  d.iale = iale;
  d.irest = 0;
  d.periods = {{2, 0.05}};
  d.modmot = 1;
  d.motion_cards = {"     1.000 0.1000000 0.0000000 1.0000000 0.0000000 0.0000000 0.0000000    2", "    0"};
  d.fixed = [](double, double y, int k) { return (k == 1 || k == 2) && (y == 0.0 || y == 1.0); };
  return d;
}

TEST(MovingMesh, UnderIaleZeroIsWarnedOfNamingIaleAndWhatTheResultsLack) {
  const Outcome r = run(dilating_channel(0, 0).text());
  EXPECT_EQ(r.status, 0) << r.console;
  EXPECT_TRUE(has(r, MOVES)) << r.console;
  EXPECT_TRUE(has(r, "(MODMOT=1 IN A TRANSIENT RUN), BUT IALE=0")) << r.console;
  EXPECT_TRUE(has(r, LACK));
  EXPECT_TRUE(has(r, "SET IALE=1 OR IALE=2"));
  // The mesh velocity taken into account, or no motion in a steady run.
  for (const auto& [iale, nstac] : {std::pair{1, 0}, std::pair{2, 0}, std::pair{0, 1}}) {
    const Outcome q = run(dilating_channel(iale, nstac).text());
    EXPECT_EQ(q.status, 0) << q.console;
    EXPECT_TRUE(none(q, MOVES)) << "IALE " << iale << ", NSTAC " << nstac << "\n" << q.console;
  }
}

// The tetrahedra of the check-only deck of tests/driver/input/decks with
// BASIC-DATA-1 and the GROUP-CARD replaced (the chamber, MODMOT = 4, reads
// two WALL-MOTION-CARDs).
std::string tetrahedra(const std::string& basic1, bool chamber) {
  std::vector<std::string> lines = lines_of(read_file(source_path("tests/driver/input/decks/tet_check.dat")));
  lines[3] = basic1;
  if (chamber) lines[12] = "    3         2    0    4\n       1.0\n    0";
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

TEST(MovingMesh, TetrahedraAreToldTheirLoopsHaveNoConvectionRelativeToTheMesh) {
  // The chamber moves the mesh of a transient run under IALE = 0.
  const Outcome moving = run(tetrahedra("         5    1    1    0    1    1    1    1    0    0", true));
  EXPECT_EQ(moving.status, 0) << moving.console;
  EXPECT_TRUE(has(moving, "(MODMOT=4 IN A TRANSIENT RUN), BUT IALE=0")) << moving.console;
  EXPECT_TRUE(has(moving, "TETRAHEDRA HAVE NO SUCH TERM; 8-NODE HEXAHEDRA TAKE IT WITH IALE=1"));
  // IALE = 1 on a mesh that stands still: no effect (a moving one is refused).
  const Outcome fixed = run(tetrahedra("         5    1    1    1    1    1    1    1    1    0", false));
  EXPECT_EQ(fixed.status, 0) << fixed.console;
  EXPECT_TRUE(has(fixed, NO_EFFECT)) << fixed.console;
  EXPECT_TRUE(none(fixed, MOVES));
  const Outcome plain = run(tetrahedra("         5    1    1    1    1    1    1    1    0    0", false));
  EXPECT_TRUE(none(plain, NO_EFFECT) && none(plain, MOVES)) << plain.console;
}

// The lid-driven cavity of 9-node elements without its corner pressure:
// every boundary velocity prescribed, no pressure.
PlaneDeck cavity_without_pressure() {
  PlaneDeck d = lid_driven_cavity(9, 2, 1.0, 1.0);
  d.fixed = [](double x, double y, int k) {
    return (k == 1 || k == 2) && (x == 0.0 || x == 1.0 || y == 0.0 || y == 1.0);
  };
  return d;
}

TEST(PressureLevel, UndeterminedIsWarnedOfAndTheIterationLimitRepeatsIt) {
  PlaneDeck d = cavity_without_pressure();
  d.irest = 0;
  const Outcome check = run(d.text());
  EXPECT_EQ(check.status, 0) << check.console;
  EXPECT_TRUE(has(check, LEVEL)) << check.console;
  EXPECT_TRUE(has(check, FIX_ONE));

  // Solved: the pressure takes any level, and the iterations never settle.
  d.irest = 1;
  d.maxit = 4;
  const Outcome solved = run(d.text());
  EXPECT_EQ(solved.status, 1) << tail(solved.console);
  const std::size_t limit = solved.listing.find("IT IS ACHIEVED MAXIMUM");
  ASSERT_NE(limit, std::string::npos) << tail(solved.listing);
  EXPECT_NE(solved.listing.find("THE PRESSURE LEVEL IS UNDETERMINED", limit), std::string::npos)
      << tail(solved.listing);
  EXPECT_NE(solved.console.find("PRESCRIBE ONE PRESSURE", solved.console.find("IT IS ACHIEVED MAXIMUM")),
            std::string::npos);
  // Between the two, on both outputs, the line that points to the ways out.
  for (const std::string* out : {&solved.listing, &solved.console}) {
    const std::size_t way_out = out->find("RAMP THE PRESCRIBED VALUES OVER THE STEPS WITH A TIME FUNCTION");
    ASSERT_NE(way_out, std::string::npos) << tail(*out);
    EXPECT_GT(way_out, out->find("IT IS ACHIEVED MAXIMUM")) << tail(*out);
    EXPECT_LT(way_out, out->find("THE PRESSURE LEVEL IS UNDETERMINED (NO PRESSURE PRESCRIBED")) << tail(*out);
  }
}

TEST(PressureLevel, TheTetrahedralDuctWithEveryBoundaryVelocityGivenIsWarned) {
  SpatialDeck duct = square_duct(10, 1, 2, 2.0, true);
  duct.irest = 0;
  const Outcome open = run(duct.text());   // pressures at both ends, outflow free
  EXPECT_EQ(open.status, 0) << open.console;
  EXPECT_TRUE(none(open, LEVEL)) << open.console;
  duct.fixed = [](double x, double y, double z, int dof) {
    const bool boundary = near(x, 0.0) || near(x, 2.0) || near(y, 0.0) || near(y, 1.0) || near(z, 0.0) ||
                          near(z, 1.0);
    return dof <= 3 && boundary;
  };
  const Outcome closed = run(duct.text());
  EXPECT_EQ(closed.status, 0) << closed.console;
  EXPECT_TRUE(has(closed, LEVEL)) << closed.console;
}

// Decks that fix the level or have none to fix get no warning: a corner
// pressure given, an outflow whose velocity is free, the penalty form, heat
// only, a traction record.
TEST(PressureLevel, DecksThatFixTheLevelOrHaveNoneAreNotWarned) {
  std::vector<std::pair<const char*, PlaneDeck>> decks;
  PlaneDeck given = lid_driven_cavity(9, 2, 1.0, 1.0);
  decks.push_back({"corner pressure given", given});
  PlaneDeck outflow = cavity_without_pressure();
  outflow.fixed = [](double x, double y, int k) {
    return (k == 1 || k == 2) && (x == 0.0 || y == 0.0 || y == 1.0);
  };
  decks.push_back({"outflow free", outflow});
  PlaneDeck penalty = cavity_without_pressure();
  penalty.nodes = 4;
  penalty.ipenal = 1;
  penalty.penalt = 1.0e6;
  decks.push_back({"penalty form", penalty});
  PlaneDeck heat = cavity_without_pressure();
  heat.indfl = 2;
  heat.visc = 0.0;
  decks.push_back({"heat only", heat});
  for (auto& [what, d] : decks) {
    d.irest = 0;
    const Outcome r = run(d.text());
    EXPECT_EQ(r.status, 0) << what << "\n" << r.console;
    EXPECT_TRUE(none(r, LEVEL)) << what << "\n" << r.console;
  }
  // A traction record on the lid (element 3 of the 2 x 2 mesh, its upper side).
  PlaneDeck loaded = cavity_without_pressure();
  loaded.irest = 0;
  loaded.traction_cards = {"         3        23        21         1"};
  const Outcome r = run(loaded.text());
  EXPECT_EQ(r.status, 0) << r.console;
  EXPECT_TRUE(none(r, LEVEL)) << r.console;
}

}  // namespace
}  // namespace golt::test
