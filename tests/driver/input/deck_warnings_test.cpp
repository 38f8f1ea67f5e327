// Decks that run but whose answer lacks something the deck cannot give are
// named at input, on the console and in the listing, check-only runs too: a
// mesh that moves under IALE = 0 (no convection relative to it), IALE = 1 on
// tetrahedra whose mesh stands still (no effect), a mixed-form deck whose
// pressure level nothing fixes (no pressure prescribed, every boundary
// velocity prescribed or every open tetrahedral face under a traction
// record), whose iteration-limit message says so again, the outlet model,
// which no loop applies, and distinct nodes at one point (the elements on
// either side do not connect). Decks that lack nothing get none of these
// warnings.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/common_records.hpp"

#include "support/deck_mutator.hpp"
#include "support/hexa_deck.hpp"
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

using Outcome = DeckOutcome;
Outcome run(const std::string& deck) { return run_deck(deck); }
bool has(const Outcome& r, const char* text) { return on_both(r, text); }
bool none(const Outcome& r, const char* text) { return on_neither(r, text); }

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
  // The explicit-implicit step takes IALE = 1, and refuses IALE = 2.
  PlaneDeck explicit_step = dilating_channel(0, 0);
  explicit_step.nodes = 4, explicit_step.metod = 2;
  const Outcome e = run(explicit_step.text());
  EXPECT_EQ(e.status, 0) << e.console;
  EXPECT_TRUE(has(e, "(THE MESH VELOCITY IS NOT SUBTRACTED FROM THE FLUID VELOCITY); SET IALE=1\n")) << e.console;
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

// The cell loop WEDS3D (prism rows, METOD = 4, penalty form) cuts its rows
// into tetrahedra, whose element has no convection relative to the mesh
// either: under the moving chamber (MODMOT = 4) IALE = 1 is refused naming
// the field (it had run as IALE = 0, every line of the console the same),
// IALE = 0 is told so in its warning (which had advised IALE = 1), and on a
// mesh at rest IALE = 1 reads as before, without a word.
TEST(MovingMesh, CellTablesAreToldTheirLoopHasNoConvectionRelativeToTheMesh) {
  auto cells = [](int iale, bool chamber) {
    HexaDeck d;
    d.irest = 0;
    d.metod = 4;
    d.nstac = chamber ? 0 : 1;
    d.iale = iale;
    if (chamber) d.modmot = 4;
    d.fixed = [](double, double, double z, int q) { return q <= 3 && (z == 0.0 || z == 1.0); };
    d.own_rows = prism_rows(d);
    return run(d.text());
  };
  const Outcome refused = cells(1, true);
  EXPECT_EQ(refused.status, 2) << refused.console;
  EXPECT_NE(refused.console.find("BASIC-DATA-1, field IALE: value 1 (convection relative to the mesh velocity) on "
                                 "the rows of the cell loop WEDS3D"),
            std::string::npos)
      << refused.console;
  const Outcome moving = cells(0, true);
  EXPECT_EQ(moving.status, 0) << moving.console;
  EXPECT_TRUE(has(moving, "(MODMOT=4 IN A TRANSIENT RUN), BUT IALE=0")) << moving.console;
  EXPECT_TRUE(has(moving, "THE CELL LOOP WEDS3D HAS NO SUCH TERM; 8-NODE HEXAHEDRA TAKE IT")) << moving.console;
  const Outcome still = cells(1, false);
  EXPECT_EQ(still.status, 0) << still.console;
  EXPECT_TRUE(none(still, MOVES) && none(still, NO_EFFECT)) << still.console;
}

// 2 x 2 x 2 bricks of 8 nodes and side SCALE (check-only), the nine nodes of
// the section x = SCALE / 2 given twice when UNMERGED, the downstream bricks
// taking the copies: the two halves do not connect. The velocities of the
// section are fixed (a baffle): with them free it is a slit, refused
// (conforming_mesh_test).
HexaDeck bricks(double scale, bool unmerged) {
  HexaDeck h;
  h.irest = 0;
  h.Lx = h.Ly = h.Lz = scale;
  h.fixed = [scale](double x, double, double, int dof) { return dof <= 3 && std::fabs(x - scale / 2) < 1e-9 * scale; };
  if (!unmerged) return h;
  const auto num = h.numbering();
  h.own_nodes.resize(num.size());
  for (const auto& [g, n] : num)
    h.own_nodes[n - 1] = {h.x(std::get<0>(g)), h.y(std::get<1>(g)), h.z(std::get<2>(g))};
  h.own_rows = h.rows();
  const int np = static_cast<int>(h.own_nodes.size());
  std::vector<int> copy(static_cast<std::size_t>(np) + 1, 0);
  for (int n = 1; n <= np; ++n)
    if (h.own_nodes[n - 1][0] == h.x(1)) {
      h.own_nodes.push_back(h.own_nodes[n - 1]);
      copy[n] = static_cast<int>(h.own_nodes.size());
    }
  for (auto& row : h.own_rows) {
    double x = 0.0;
    for (int w = 0; w < 8; ++w) x += h.own_nodes[row[w] - 1][0] / 8;
    if (x > h.x(1))
      for (int w = 0; w < 8; ++w)
        if (row[w] <= np && copy[row[w]] != 0) row[w] = copy[row[w]];
  }
  return h;
}

TEST(CoincidentNodes, AnUnmergedSectionIsWarnedOfInAnyUnits) {
  for (double scale : {1.0, 1e-6}) {
    SCOPED_TRACE(scale);
    const Outcome r = run(bricks(scale, true).text());
    EXPECT_EQ(r.status, 0) << r.console;
    EXPECT_TRUE(has(r, "*** WARNING: 9 NODES LIE AT THE POINT OF ANOTHER NODE")) << r.console;
    EXPECT_TRUE(has(r, "NODE 28 AT NODE 2 (X, Y, Z = ")) << r.console;
    EXPECT_TRUE(has(r, "THE ELEMENTS ON EITHER SIDE DO NOT CONNECT THERE"));
    // The merged mesh in the same units (its nodes half the side apart): none.
    const Outcome m = run(bricks(scale, false).text());
    EXPECT_EQ(m.status, 0) << m.console;
    EXPECT_TRUE(none(m, "*** WARNING")) << m.console;
    // The merged mesh with its first layer of bricks 5e-9 of the side
    // thick: the nodes across it are that near, but each brick holds both
    // (they had been warned of as not connecting).
    HexaDeck thin = bricks(scale, true);
    thin.own_nodes.resize(static_cast<std::size_t>(bricks(scale, false).np()));
    thin.own_rows = bricks(scale, false).rows();
    for (auto& xyz : thin.own_nodes)
      if (xyz[0] == thin.x(1)) xyz[0] = thin.x(0) + 5e-9 * scale;
    const Outcome t = run(thin.text());
    EXPECT_EQ(t.status, 0) << t.console;
    EXPECT_TRUE(none(t, "AT THE POINT OF ANOTHER NODE")) << t.console;
  }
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
  // The undetermined level is the cause, and the only way out given: the
  // general advice (ramp, refine, check the units) would point elsewhere.
  for (const std::string* out : {&solved.listing, &solved.console}) {
    EXPECT_EQ(out->find("RAMP THE PRESCRIBED VALUES"), std::string::npos) << tail(*out);
    EXPECT_NE(out->find("THE PRESSURE LEVEL IS UNDETERMINED (NO PRESSURE PRESCRIBED", out->find("IT IS ACHIEVED MAXIMUM")),
              std::string::npos)
        << tail(*out);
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

// A time function whose table ends before the last step's time holds its
// last value from there on: a run that steps in time is told so at input.
// Tables that reach the last step (at its summed time too) and steady runs,
// whose step time only scales the loads, are not.
TEST(TimeFunctions, ATableEndingBeforeTheLastStepIsWarnedOf) {
  constexpr const char* SHORT = "*** WARNING: TIME FUNCTION 1 ENDS AT T = ";
  struct Row {
    const char* what;
    int nstac;
    std::pair<int, double> period;
    std::vector<std::pair<double, double>> tf;
    bool warned;
  };
  const std::vector<Row> rows = {
      {"transient, the table ends at t = 1 of 2", 0, {4, 0.5}, {{0.0, 0.0}, {1.0, 0.5}}, true},
      {"transient, the table covers the run", 0, {4, 0.5}, {{0.0, 0.0}, {1.0, 1.0}, {1.0e6, 1.0}}, false},
      // 0.1 + 0.1 + 0.1 sums to a little above 0.3.
      {"transient, the table ends at the summed time of step 3", 0, {3, 0.1}, {{0.0, 0.0}, {0.3, 1.0}}, false},
      {"steady, the table ends at t = 1 of 2", 1, {4, 0.5}, {{0.0, 0.0}, {1.0, 1.0}}, false},
  };
  for (const Row& row : rows) {
    PlaneDeck d = lid_driven_cavity(9, 2, 1.0, 1.0);
    d.irest = 0;
    d.nstac = row.nstac;
    d.periods = {row.period};
    d.tf = row.tf;
    const Outcome r = run(d.text());
    EXPECT_EQ(r.status, 0) << row.what << "\n" << r.console;
    if (!row.warned) {
      EXPECT_TRUE(none(r, SHORT)) << row.what << "\n" << r.console;
      continue;
    }
    EXPECT_TRUE(has(r, "*** WARNING: TIME FUNCTION 1 ENDS AT T = 1.0000E+00, BEFORE THE TIME OF THE LAST STEP, T = "
                       "2.0000E+00"))
        << row.what << "\n" << r.console;
    EXPECT_TRUE(has(r, "FROM T = 1.0000E+00 ON ITS LAST VALUE, 5.0000E-01, IS HELD (NOT EXTRAPOLATED)"));
    EXPECT_EQ(r.console.find(SHORT), r.console.rfind(SHORT)) << "once";
  }
}

// Decks that fix the level or have none to fix get no warning: a corner
// pressure given, an outflow whose velocity is free (with a plane traction
// record on it too: the plane records keep the natural condition), the
// penalty form, heat only.
TEST(PressureLevel, DecksThatFixTheLevelOrHaveNoneAreNotWarned) {
  std::vector<std::pair<const char*, PlaneDeck>> decks;
  PlaneDeck given = lid_driven_cavity(9, 2, 1.0, 1.0);
  decks.push_back({"corner pressure given", given});
  PlaneDeck outflow = cavity_without_pressure();
  outflow.fixed = [](double x, double y, int k) {
    return (k == 1 || k == 2) && (x == 0.0 || y == 0.0 || y == 1.0);
  };
  decks.push_back({"outflow free", outflow});
  // Element 2 of the 2 x 2 mesh, its side on x = 1, a heat flux into it
  // (the deck solves heat, its temperature held at x = 0).
  outflow.traction_cards = {"         2        15         5         1"};
  outflow.indfl = 0;
  outflow.fixed = [walls = outflow.fixed](double x, double y, int k) { return walls(x, y, k) || (k == 5 && x == 0.0); };
  decks.push_back({"outflow free under a plane record", outflow});
  PlaneDeck penalty = cavity_without_pressure();
  penalty.nodes = 4;
  penalty.ipenal = 1;
  penalty.penalt = 1.0e6;
  decks.push_back({"penalty form", penalty});
  PlaneDeck heat = cavity_without_pressure();
  heat.indfl = 2;
  heat.visc = 0.0;
  heat.fixed = [walls = heat.fixed](double x, double y, int k) { return walls(x, y, k) || (k == 5 && x == 0.0); };
  decks.push_back({"heat only", heat});
  for (auto& [what, d] : decks) {
    d.irest = 0;
    const Outcome r = run(d.text());
    EXPECT_EQ(r.status, 0) << what << "\n" << r.console;
    EXPECT_TRUE(none(r, LEVEL)) << what << "\n" << r.console;
  }
}

// Traction records fix no level where the flow is closed: a plane record on
// the lid of the closed cavity (a side heat flux in ELEM2D) leaves it as
// undetermined as without the record.
TEST(PressureLevel, APlaneRecordOnAClosedFlowIsWarned) {
  PlaneDeck loaded = cavity_without_pressure();
  loaded.irest = 0;
  loaded.traction_cards = {"         3        23        21         1"};   // element 3, its upper side
  loaded.indfl = 0;   // the record is a heat flux: the deck solves heat, held at x = 0
  loaded.fixed = [walls = loaded.fixed](double x, double y, int k) { return walls(x, y, k) || (k == 5 && x == 0.0); };
  const Outcome r = run(loaded.text());
  EXPECT_EQ(r.status, 0) << r.console;
  EXPECT_TRUE(has(r, LEVEL)) << r.console;
  EXPECT_TRUE(has(r, "BOUNDARY NODE HAS ITS VELOCITIES PRESCRIBED"));
}

// The duct of 10-node cells (2 x 2 cells a side, 2 along) with an inlet
// profile, no slip on its walls and an open outlet x = 1 (v = w = 0, u
// free), no pressure prescribed, with a traction record on each outlet face:
// on tetrahedra a record loads its face with the traction of the current
// state, which takes the natural condition away, so nothing fixes the
// pressure (the iterations ran to the limit of 30 with a pressure norm of
// 1.2e16). Leaving one outlet face without a record, or prescribing one
// outlet pressure, fixes it: the same deck converges in 3 iterations.
SpatialDeck recorded_outlet(bool one_pressure, bool every_face) {
  SpatialDeck d = square_duct(10, 2, 2, 1.0, true);
  d.fixed = [one_pressure](double x, double y, double z, int dof) {
    const bool wall = near(y, 0.0) || near(y, 1.0) || near(z, 0.0) || near(z, 1.0);
    const bool end = near(x, 0.0) || near(x, 1.0);
    if (dof <= 3) return wall || (end && dof >= 2) || (near(x, 0.0) && dof == 1);
    return dof == 4 && one_pressure && near(x, 1.0) && near(y, 0.0) && near(z, 0.0);
  };
  d.value = [](double x, double y, double z, int dof) {
    return dof == 1 && near(x, 0.0) ? 1.6 * y * (1 - y) * z * (1 - z) : 0.0;
  };
  d.tractions = d.face_records([&d](int i, int, int) { return i == 2 * d.nx; });
  if (!every_face) d.tractions.pop_back();
  return d;
}

TEST(PressureLevel, TractionRecordsOnEveryOpenTetrahedralFaceAreWarnedOf) {
  const Outcome undetermined = run(recorded_outlet(false, true).text());
  EXPECT_EQ(undetermined.status, 1) << tail(undetermined.console);
  EXPECT_TRUE(has(undetermined, LEVEL)) << undetermined.console;
  EXPECT_TRUE(has(undetermined, "OPEN FACE (A BOUNDARY FACE WITH A FREE VELOCITY) CARRIES A SURFACE-TRACTION-CARD"));
  EXPECT_TRUE(has(undetermined, "PRESCRIBE THE PRESSURE AT THE CORNER NODES OF THE RECORD FACES"));
  const std::size_t limit = undetermined.listing.find("IT IS ACHIEVED MAXIMUM");
  ASSERT_NE(limit, std::string::npos) << tail(undetermined.listing);
  EXPECT_NE(undetermined.listing.find("EVERY OPEN FACE UNDER A SURFACE-TRACTION-CARD", limit), std::string::npos);
  for (const auto& [what, d] : {std::pair{"one outlet pressure", recorded_outlet(true, true)},
                                std::pair{"one outlet face without a record", recorded_outlet(false, false)}}) {
    const Outcome r = run(d.text());
    EXPECT_EQ(r.status, 0) << what << "\n" << tail(r.console);
    EXPECT_TRUE(none(r, LEVEL)) << what;
    EXPECT_LE(occurrences(r.console, " ITER="), 5) << what;
  }
}

// A pressure fixed off the open boundary of a flow whose open boundary
// sets the level takes the place of a continuity equation: examples/
// channel.dat with node 1's pressure fixed lost 11 % of its flow rate (Q =
// 0.592 at the outlet for 0.667) with no message. Warned of naming the
// node, plane and spatial; not the bundled decks, which fix pressures only
// on their open ends or nowhere, nor the closed flows whose level one
// fixed pressure sets.
TEST(OverConstrainedPressure, AFixedPressureOffTheOpenBoundaryIsWarnedNamingTheNode) {
  constexpr const char* OVER = "OVER-CONSTRAINS THE FLOW";
  // A bundled deck, check-only, with the NODE-CARD `from` replaced by `to`.
  auto example = [](const char* name, const std::string& from = "", const std::string& to = "") {
    std::string text;
    bool restart = false;
    for (std::string l : lines_of(read_file(source_path(std::string("examples/") + name)))) {
      if (restart && l[0] != 'C') l = "    0    0", restart = false;
      if (l.rfind("C  RESTART-CARD", 0) == 0) restart = true;
      if (!from.empty() && l == from) l = to;
      text += l + "\n";
    }
    return text;
  };
  const Outcome channel = run(example("channel.dat", "1 1 1 1 0 0 0.0 0.0 0.0", "1 1 1 1 1 0 0.0 0.0 0.0"));
  EXPECT_EQ(channel.status, 0) << channel.console;
  EXPECT_TRUE(has(channel, "*** WARNING: THE PRESSURE FIXED AT NODE 1 (CODE 4 = 1) OVER-CONSTRAINS THE FLOW:"))
      << channel.console;
  EXPECT_TRUE(has(channel, "ALREADY SETS THE PRESSURE LEVEL"));
  EXPECT_TRUE(has(channel, "FREE IT (CODE 4 = 0)"));
  // The 10-node duct driven by GX, both ends open, with a corner pressure
  // fixed inside and one on a wall.
  SpatialDeck duct = square_duct(10, 2, 2, 1.0, true);
  duct.gx = 1.0;
  duct.irest = 0;
  duct.fixed = [walls = duct.fixed](double x, double y, double z, int dof) {
    return walls(x, y, z, dof) || (dof == 4 && near(x, 0.5) && (near(y, 0.5) || near(y, 0.0)) && near(z, 0.5));
  };
  const Outcome spatial = run(duct.text());
  EXPECT_EQ(spatial.status, 0) << spatial.console;
  EXPECT_TRUE(has(spatial, "*** WARNING: THE PRESSURE FIXED AT NODE ")) << spatial.console;
  EXPECT_TRUE(has(spatial, " AND AT 1 MORE NODES OVER-CONSTRAINS THE FLOW:")) << spatial.console;

  for (const char* name : {"channel.dat", "startup.dat", "duct.dat", "cavity.dat", "heated.dat", "pipe.dat"}) {
    const Outcome r = run(example(name));
    EXPECT_EQ(r.status, 0) << name << "\n" << r.console;
    EXPECT_TRUE(none(r, OVER)) << name << "\n" << r.console;
  }
  const Outcome recorded = run(recorded_outlet(true, true).text());   // the level at an outlet under records
  EXPECT_TRUE(none(recorded, OVER)) << recorded.console;
  // The duct driven by p = 2 prescribed on its inlet faces, which carry
  // traction records, to p = 0 at its open outlet: the inlet pressures are
  // the faces' condition and drive the flow (warned before, although the
  // flow rate is right).
  SpatialDeck driven = square_duct(10, 2, 2, 2.0, true);
  driven.irest = 0;
  driven.value = [](double x, double, double, int dof) { return dof == 4 && near(x, 0) ? 2.0 : 0.0; };
  driven.tractions = driven.face_records([](int i, int, int) { return i == 0; });
  const Outcome inlet = run(driven.text());
  EXPECT_EQ(inlet.status, 0) << inlet.console;
  EXPECT_TRUE(none(inlet, OVER)) << inlet.console;
}

// INDOUT = 1 is read, but no element loop of a run applies the outlet
// model: the input says so, check-only runs too. COUT1 = 0 had left an
// infinite outlet value behind in every step (1 / COUT1), unnoticed; the
// model now gives it none.
TEST(OutletModel, IsWarnedOfAsNotAppliedAndItsValueStaysFinite) {
  constexpr const char* NOT_APPLIED = "*** WARNING: INDOUT=1 (THE LUMPED OUTLET MODEL, COUT1-COUT3) IS READ, BUT NO "
                                      "ELEMENT LOOP OF A RUN";
  PlaneDeck d = lid_driven_cavity(9, 2, 1.0, 1.0);
  d.nstac = 0;
  d.periods = {{2, 0.1}};
  const Outcome plain = run(d.text());
  EXPECT_EQ(plain.status, 0) << tail(plain.console);
  EXPECT_TRUE(none(plain, NOT_APPLIED));
  d.indout = 1;
  d.cout1 = 0.0, d.cout2 = 1.0, d.cout3 = 1.0;
  TempDir dir;
  write_file(dir / "outlet.dat", d.text());
  testing::internal::CaptureStdout();
  const int status = run_deck_in_process("outlet.dat");
  const std::string console = testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 0) << tail(console);
  EXPECT_NE(console.find(NOT_APPLIED), std::string::npos) << console;
  EXPECT_NE(read_file(dir / "outlet.lst").find(NOT_APPLIED), std::string::npos);
  EXPECT_TRUE(std::isfinite(OUTLET.OUTVAL)) << OUTLET.OUTVAL;
}

// A body force along a velocity that every node has fixed (a plane habit
// carried into a spatial deck: w fixed everywhere while GZ drives it) ran to
// a fluid at rest with no word of it. The same deck with the force along a
// free velocity, and a plane channel whose walls alone fix v, stay quiet.
TEST(BodyForce, AlongAVelocityFixedAtEveryNodeIsWarnedOf) {
  constexpr const char* ALONG = "*** WARNING: THE BODY FORCE GZ = 1.0000E+00 (FLUID-CARD, DECK LINE";
  constexpr const char* FIXED = "ACTS ALONG THE Z VELOCITY, WHICH EVERY NODE HAS FIXED (CODE 3 = 1)";
  constexpr const char* ANY = "*** WARNING: THE BODY FORCE";
  SpatialDeck duct;
  duct.kind = 10, duct.nx = 1, duct.ny = duct.nz = 2, duct.irest = 0;
  duct.ipenal = 0, duct.penalt = 0.0, duct.material = 0;
  duct.visc = 0.5, duct.dens = 2.0, duct.gz = 1.0;
  auto walls = [](double, double y, double z) { return near(y, 0) || near(y, 1) || near(z, 0) || near(z, 1); };
  duct.fixed = [walls](double x, double y, double z, int dof) {
    if (dof == 3) return true;   // w fixed at every node
    if (dof <= 2) return walls(x, y, z);
    return dof == 4 && near(x, 0);
  };
  const Outcome fixed_w = run(duct.text());
  EXPECT_EQ(fixed_w.status, 0) << fixed_w.console;
  EXPECT_TRUE(has(fixed_w, ALONG)) << fixed_w.console;
  EXPECT_TRUE(has(fixed_w, FIXED)) << fixed_w.console;
  duct.gz = 0.0, duct.gx = 1.0;   // along the free u
  EXPECT_TRUE(none(run(duct.text()), ANY));

  // The plane analogue: GY with v fixed at every node, then v free inside.
  PlaneDeck channel;
  channel.nodes = 9, channel.nx = 2, channel.ny = 2, channel.irest = 0;
  channel.gy = -9.81, channel.visc = 0.5, channel.dens = 2.0;
  channel.fixed = [](double, double y, int k) { return k == 2 || (k == 1 && (y == 0.0 || y == 1.0)); };
  const Outcome fixed_v = run(channel.text());
  EXPECT_TRUE(has(fixed_v, "*** WARNING: THE BODY FORCE GY = -9.8100E+00")) << fixed_v.console;
  EXPECT_TRUE(has(fixed_v, "ACTS ALONG THE Y VELOCITY, WHICH EVERY NODE HAS FIXED (CODE 2 = 1)")) << fixed_v.console;
  channel.fixed = [](double, double y, int k) { return k <= 2 && (y == 0.0 || y == 1.0); };
  EXPECT_TRUE(none(run(channel.text()), ANY));
}

}  // namespace
}  // namespace golt::test
