// Values that a deck reads but that would not mean what they say: the start
// temperature of a 3-D heat deck on its fixed temperatures, values on
// degrees of freedom no loop solves, values given at the corners of
// quadratic sides only, the axis of an axisymmetric group, free-layout
// cards that would drop or leave unset what was typed, NSTAC = 1 under the
// explicit step, and start values of "INITIAL.UNV" that are no numbers. The
// sound decks beside each rule run quiet.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "support/deck_mutator.hpp"
#include "support/plane_deck.hpp"
#include "support/spatial_deck.hpp"
#include "support/test_support.hpp"

namespace golt::test {
namespace {

// TEXT with its line OLD replaced by NEW (empty when OLD is not a line of it).
std::string with_line(const std::string& text, const std::string& old_line, const std::string& new_line) {
  std::string out;
  bool found = false;
  for (const std::string& l : lines_of(text)) {
    if (!found && l == old_line) {
      out += new_line + "\n";
      found = true;
    } else {
      out += l + "\n";
    }
  }
  return found ? out : std::string();
}

bool refused(const DeckOutcome& r, const std::string& text) {
  return r.status == 2 && r.console.find(text) != std::string::npos;
}

// A cube of 2 x 2 x 2 bricks of 10-node tetrahedra that solves heat, T = 1
// on x = 0 (cards) and fixed on x = 1 with no card (so 0), the start value
// T = 0.5 on the INITIAL-VALUE-CARD: steady conduction gives T = 1 - x at
// every node whatever the start, and the wall x = 1 stays at 0.
TEST(StartTemperature, ASpatialHeatDeckSeedsOnlyItsFreeTemperatures) {
  for (const int indfl : {2, 0}) {
    SCOPED_TRACE(indfl);
    SpatialDeck d;
    d.kind = 10;
    d.indfl = indfl;
    d.cond = 2.5, d.spech = 3.0, d.dens = 1.7, d.visc = 0.3;
    d.initial_t = 0.5;
    d.fixed = [](double x, double, double, int q) { return q <= 3 || (q == 5 && (near(x, 0.0) || near(x, 1.0))); };
    d.value = [](double x, double, double, int q) { return q == 5 && near(x, 0.0) ? 1.0 : 0.0; };
    TempDir dir;
    write_file(dir / "cube.dat", d.text());
    testing::internal::CaptureStdout();
    const int status = run_deck_in_process("cube.dat");
    const std::string console = testing::internal::GetCapturedStdout();
    ASSERT_EQ(status, 0) << tail(console);
    const auto coords = d.coordinates();
    double worst = 0.0;
    for (int n = 1; n <= d.np(); ++n) worst = std::max(worst, std::abs(node_value(n, 5) - (1.0 - coords[n - 1][0])));
    EXPECT_LT(worst, 1e-9);
    // The same deck with a value on degree of freedom 6 (which the VTK file
    // shows as ElPotential, the temperature) for one on 5: refused.
    if (indfl != 2) continue;
    d.irest = 0;
    std::string six;
    for (const std::string& l : lines_of(d.text())) {
      const std::size_t at = l.find(" 5 1 1");
      six += (six.find(" 6 1 1") == std::string::npos && at != std::string::npos && at + 6 == l.size()
                  ? l.substr(0, at) + " 6 1 1"
                  : l) +
             "\n";
    }
    const DeckOutcome r = run_deck(six);
    EXPECT_TRUE(refused(r, "degree of freedom 6 (the electric potential) is given 1, but no element loop solves "
                           "degree of freedom 6"))
        << r.console;
  }
}

// The lid-driven cavity of 4 x 4 nine-node elements, check-only: the lid's
// inner nodes carry u = 1 on cards "n 1 1 1".
PlaneDeck cavity() {
  PlaneDeck d = lid_driven_cavity(9, 4);
  d.irest = 0;
  return d;
}

// Free-layout cards that would drop a value or leave one unset, values on a
// degree of freedom no plane loop solves, and a node or degree of freedom
// out of range (named at its field, not as a missing card).
TEST(PrescribedValueCard, WhatWouldReadWrongIsRefusedAtItsField) {
  const PlaneDeck d = cavity();
  const std::string deck = d.text();
  const int lid = d.node(3, d.my() - 1);   // a mid-side node of the lid, x = 0.375
  const std::string card = std::to_string(lid) + " 1 1 1";
  const std::string at = std::to_string(lid);
  const struct {
    std::string line, says;
  } cases[] = {
      {at + " 1 1 0 .75", "field VALUE: '0' is followed by '.75', a fifth value, but the card takes 4"},
      {at + ",1,1,,0.75", "field VALUE: no value: a null value (a doubled comma"},
      {at + " 1 1 / 0.75", "field VALUE: no value: the slash after 3 of the 4 values ends the card"},
      {at + " 7 1 1", "PRESCRIBED-VALUE-CARD, field DOF: value 7 is outside 1..6"},
      {at + " 3 1 0.5", "the z velocity) is given 0.5, but a plane group (NETIP = 2 on the GROUP-CARD) has no z "
                        "velocity, so the value would be dropped; the pressure is degree of freedom 4"},
      {at + " 6 1 0.5", "degree of freedom 6 (the electric potential) is given 0.5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string text = with_line(deck, card, c.line);
    ASSERT_FALSE(text.empty());
    const DeckOutcome r = run_deck(text);
    EXPECT_TRUE(refused(r, c.says)) << r.console;
    EXPECT_EQ(r.console.find("is missing"), std::string::npos) << r.console;
  }
  // A comment after the values, and a value of 0 on degree of freedom 3,
  // read as before.
  for (const std::string& line : {card + " ! lid", at + " 3 1 0"}) {
    const DeckOutcome r = run_deck(with_line(deck, card, line));
    EXPECT_EQ(r.status, 0) << line << "\n" << r.console;
  }
}

// TEXT with code 3 of every node card whose first code is 0 (the interior
// of the lid-driven cavity) set to 0: the z velocity left free there.
std::string with_free_w(const std::string& text) {
  std::string out;
  for (const std::string& l : lines_of(text)) {
    int n = 0, c[5] = {};
    char rest[200] = "";
    if (std::sscanf(l.c_str(), "%d %d %d %d %d %d %199[^\n]", &n, &c[0], &c[1], &c[2], &c[3], &c[4], rest) == 7 &&
        c[0] == 0 && c[2] == 1) {
      char line[260];
      std::snprintf(line, sizeof line, "%d %d %d 0 %d %d %s", n, c[0], c[1], c[3], c[4], rest);
      out += std::string(line) + "\n";
    } else {
      out += l + "\n";
    }
  }
  return out;
}

// A free z velocity (code 3 = 0) in a plane or axisymmetric group has no
// term in any plane loop: the check-only run had passed it with status 0 and
// every solving run (skyline, sparse, segregated, plane or axisymmetric)
// stopped with a singular matrix and no cause named. Refused at the first
// such node's card; an axisymmetric group says it has no swirl, and so does
// a value of w given on a card there. The same decks with w fixed solve, and
// the explicit-implicit step, which runs a free w to the same answer, takes
// it.
TEST(NodeCard, AFreeZVelocityOfAPlaneOrAxisymmetricGroupIsRefused) {
  const struct {
    int indax, indspa, metod;
    const char* says;
  } cases[] = {
      {0, 0, 1, "a plane group (NETIP = 2 on the GROUP-CARD) has no z velocity, so no element gives its equation a "
                "term and the system is singular: fix w (code 3 = 1) at every node ("},
      {0, 1, 1, "a plane group (NETIP = 2 on the GROUP-CARD) has no z velocity"},
      {0, 0, 4, "a plane group (NETIP = 2 on the GROUP-CARD) has no z velocity"},
      {1, 0, 1, "an axisymmetric group (INDAX = 1 on the GROUP-CARD) has no circumferential (swirl) velocity, so no "
                "element gives its equation a term and the system is singular: fix w (code 3 = 1) at every node (the "
                "axisymmetric form has no swirl: Taylor-Couette flow, swirling inflows and rotating discs cannot be "
                "posed)"},
      {1, 1, 1, "an axisymmetric group (INDAX = 1 on the GROUP-CARD) has no circumferential (swirl) velocity"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "INDAX " << c.indax << " INDSPA " << c.indspa << " METOD " << c.metod);
    PlaneDeck d = lid_driven_cavity(9, 4, 1.0, 0.3);
    d.dens = 2.0;
    d.indax = c.indax, d.indspa = c.indspa, d.metod = c.metod;
    if (c.metod == 4) d.nodes = 4, d.nprint = 0;
    const std::string sound = d.text();
    const std::string free_w = with_free_w(sound);
    ASSERT_NE(free_w, sound);
    // The first interior node, 4 x 4 elements: node (1, 1) of the grid.
    const std::string node = "NODE-CARD, field CODE 3: node " + std::to_string(d.node(1, 1)) +
                             " has a free z velocity w (code 3 = 0), but ";
    const DeckOutcome r = run_deck(free_w);
    EXPECT_TRUE(refused(r, node + c.says)) << r.console;
    EXPECT_NE(r.console.find(" nodes in all have this fault)"), std::string::npos) << r.console;
    if (c.metod != 1) continue;
    const DeckOutcome s = run_deck(sound);
    EXPECT_EQ(s.status, 0) << tail(s.console);
  }
  // A value of w on a card of an axisymmetric group.
  PlaneDeck d = cavity();
  d.indax = 1;
  const int lid = d.node(3, d.my() - 1);
  const DeckOutcome r = run_deck(with_line(d.text(), std::to_string(lid) + " 1 1 1", std::to_string(lid) + " 3 1 0.5"));
  EXPECT_TRUE(refused(r, "the z velocity) is given 0.5, but an axisymmetric group (INDAX = 1 on the GROUP-CARD) has "
                         "no circumferential (swirl) velocity, so the value would be dropped"))
      << r.console;
  // The explicit-implicit step (4-node elements) with w free at every
  // interior node: the same velocities as with w fixed (to the rounding of
  // the other numbering).
  PlaneDeck e = lid_driven_cavity(4, 4, 1.0, 0.3);
  e.dens = 2.0;
  e.metod = 2, e.nstac = 0, e.periods = {{5, 0.01}}, e.nprint = 5;
  std::vector<double> u[2];
  for (int k = 0; k < 2; ++k) {
    TempDir dir;
    write_file(dir / "case.dat", k == 0 ? e.text() : with_free_w(e.text()));
    testing::internal::CaptureStdout();
    const int status = run_deck_in_process("case.dat");
    const std::string console = testing::internal::GetCapturedStdout();
    ASSERT_EQ(status, 0) << tail(console);
    for (int n = 1; n <= e.mx() * e.my(); ++n) u[k].push_back(node_value(n, 1));
  }
  EXPECT_NE(u[0][static_cast<std::size_t>(e.node(2, 3) - 1)], 0.0);
  for (std::size_t i = 0; i < u[0].size(); ++i) EXPECT_NEAR(u[1][i], u[0][i], 1e-12) << "node " << i + 1;
}

TEST(NodeCard, ANumberPastTheCoordinatesOrAnUnsetCoordinateIsRefused) {
  const std::string deck = cavity().text();
  const std::string first = "1 1 1 1 1 0 0 0 0";
  ASSERT_FALSE(with_line(deck, first, first).empty());
  DeckOutcome r = run_deck(with_line(deck, first, "1 1 1 1 1 0 0 0 0 5"));
  EXPECT_TRUE(refused(r, "NODE-CARD, field Z: '0' is followed by '5', a tenth value")) << r.console;
  r = run_deck(with_line(deck, first, "1 1 1 1 1 0 0 0 /"));
  EXPECT_TRUE(refused(r, "NODE-CARD, field Z: no value: the slash after 8 of the 9 values")) << r.console;
  // A blank typed into the last coordinate (0.25 as "0.2 5").
  r = run_deck(with_line(deck, first, "1 1 1 1 1 0 0.0 0.0 0.2 5"));
  EXPECT_TRUE(refused(r, "NODE-CARD, field Z: '0.2' is followed by '5', a tenth value")) << r.console;
  // A comment, and the mark that the mesh tools write after coordinates
  // with points (I5), read as before.
  for (const char* line : {"1 1 1 1 1 0 0 0 0 corner", "1 1 1 1 1 0   0.0000000   0.0000000   0.0000000    8"}) {
    r = run_deck(with_line(deck, first, line));
    EXPECT_EQ(r.status, 0) << line << "\n" << r.console;
  }
}

// The lid's speed at the corners of its nine-node sides only: the mid-side
// nodes, fixed with no card, hold u = 0. The sound cavity (every lid node
// carries its card, the lid's end corners belong to the walls at rest), the
// cavity whose lid corners carry the lid speed too (the side down each wall
// has an end at 0) and the cavity with all its lid nodes moving stay quiet.
TEST(CornerOnlyValues, AreWarnedOfOnQuadraticSidesAndFaces) {
  constexpr const char* HELD = "WITH NO PRESCRIBED-VALUE-CARD, SO IT IS HELD AT 0";
  PlaneDeck d = cavity();
  DeckOutcome r = run_deck(d.text());
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(on_neither(r, HELD)) << r.console;
  d.value = [](double, double y, int k) { return k == 1 && y == 1.0 ? 1.0 : 0.0; };
  r = run_deck(d.text());
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(on_neither(r, HELD)) << r.console;
  d.value = [&](double x, double y, int k) {
    const bool corner = std::fmod(x * 4.0 + 1e-12, 1.0) < 1e-9;
    return k == 1 && y == 1.0 && x > 0.0 && x < 1.0 && corner ? 1.0 : 0.0;
  };
  r = run_deck(d.text());
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(on_both(r, "CARRIES U = 1 AT EVERY CORNER, BUT ITS MID-SIDE NODE")) << r.console;
  EXPECT_TRUE(on_both(r, "(2 MID-SIDE AND EDGE NODES IN ALL)")) << r.console;

  // A duct of 10-node tetrahedra fed at x = 0: a uniform speed or a profile
  // at the corners of its inlet faces only (warned), and at every inlet node
  // (quiet). The profile at the corners alone had run with status 0 to a
  // peak of 0.018 at mid-length for 2.1 at the inlet.
  SpatialDeck duct = square_duct(10, 4, 2, 2.0, true);
  duct.irest = 0;
  const auto base = duct.fixed;
  duct.fixed = [base](double x, double y, double z, int q) { return base(x, y, z, q) || (q == 1 && near(x, 0.0)); };
  for (const bool profile : {false, true})
    for (const bool corners_only : {true, false}) {
      SCOPED_TRACE(std::string(profile ? "profile" : "uniform") + (corners_only ? ", corners only" : ", every node"));
      duct.value = [profile, corners_only](double x, double y, double z, int q) {
        const bool inner = y > 1e-9 && y < 1 - 1e-9 && z > 1e-9 && z < 1 - 1e-9;
        const bool corner = std::fmod(y * 4 + 1e-12, 1.0) < 1e-9 && std::fmod(z * 4 + 1e-12, 1.0) < 1e-9;
        const double u = profile ? 36.0 * y * (1 - y) * z * (1 - z) : 1.0;
        return q == 1 && near(x, 0.0) && inner && (corner || !corners_only) ? u : 0.0;
      };
      r = run_deck(duct.text());
      EXPECT_EQ(r.status, 0) << r.console;
      EXPECT_EQ(on_both(r, "BETWEEN THEM HAS U FIXED (CODE 1 = 1) WITH NO PRESCRIBED-VALUE-CARD"), corners_only)
          << r.console;
      if (corners_only && !profile) {
        EXPECT_TRUE(on_both(r, "CARRIES U = 1 AT ITS CORNERS")) << r.console;
      }
    }
}

// A channel of 9-node elements, 4 across, fed at x = 0 with the parabola
// 4 y (1 - y) on the inlet's corner nodes alone (0.75, 1, 0.75), its mid-side
// nodes fixed with no card: the inlet carried 0.208 for 0.667 without a
// word. Warned of, naming the side, its values and the node held at 0; the
// same profile given at every inlet node stays quiet.
TEST(CornerOnlyValues, AProfileAtTheCornersOfAnInletIsWarnedOf) {
  PlaneDeck d;
  d.nodes = 9, d.nx = 4, d.ny = 4, d.W = 2.0, d.H = 1.0, d.irest = 0;
  d.dens = 2.0, d.visc = 0.3;
  d.fixed = [](double x, double y, int k) { return k <= 2 && (x == 0.0 || y == 0.0 || y == 1.0); };
  for (const bool corners_only : {true, false}) {
    SCOPED_TRACE(corners_only ? "corners only" : "every node");
    d.value = [corners_only](double x, double y, int k) {
      const bool corner = std::fmod(y * 4.0 + 1e-12, 1.0) < 1e-9;
      return k == 1 && x == 0.0 && (corner || !corners_only) ? 4.0 * y * (1.0 - y) : 0.0;
    };
    const DeckOutcome r = run_deck(d.text());
    EXPECT_EQ(r.status, 0) << r.console;
    if (!corners_only) {
      EXPECT_TRUE(on_neither(r, "SO IT IS HELD AT 0")) << r.console;
      continue;
    }
    // The sides 0.25-0.5 and 0.5-0.75, the first named with its corners in
    // the element's order; those that meet the walls have an end at 0.
    const auto side = [&](int a, int b, const char* values) {
      return "WITH CORNERS " + std::to_string(d.node(0, a)) + " AND " + std::to_string(d.node(0, b)) + " CARRIES U = " +
             values + " AT ITS CORNERS, BUT ITS MID-SIDE NODE " + std::to_string(d.node(0, 3)) +
             " HAS U FIXED (CODE 1 = 1) WITH NO PRESCRIBED-VALUE-CARD, SO IT IS HELD AT 0 "
             "(2 MID-SIDE AND EDGE NODES IN ALL)";
    };
    EXPECT_TRUE(on_both(r, side(2, 4, "0.75 AND 1")) || on_both(r, side(4, 2, "1 AND 0.75"))) << r.console;
    EXPECT_TRUE(on_both(r, "GIVE THE MID-SIDE AND EDGE NODES THEIR VALUES ON PRESCRIBED-VALUE-CARDS TOO")) << r.console;
  }
}

// An axisymmetric pipe (x the radius, 0..0.5; y the axis, 0..1), fed at
// y = 0 with its profile, open at y = 1: the sound deck fixes u on the
// axis and runs quiet; the faults beside it are refused or warned of.
PlaneDeck axisymmetric_pipe() {
  PlaneDeck d;
  d.indax = 1, d.irest = 0, d.nodes = 9, d.nx = 2, d.ny = 2, d.W = 0.5, d.visc = 0.1;
  d.fixed = [](double x, double y, int k) {
    if (k == 1) return x == 0.0 || x == 0.5 || y == 0.0;
    if (k == 2) return x == 0.5 || y == 0.0;
    return false;
  };
  d.value = [](double x, double y, int k) { return k == 2 && y == 0.0 ? 1.0 - 4.0 * x * x : 0.0; };
  return d;
}

TEST(AxisymmetricGroup, TheAxisAndTheRadiusMeanWhatTheySay) {
  constexpr const char* FREE_U = "NODES ON THE AXIS (X = 0) LEAVE THE RADIAL VELOCITY U FREE";
  constexpr const char* RADIAL_GX = "OF AN AXISYMMETRIC GROUP (INDAX = 1) ACTS ALONG THE RADIUS X";
  DeckOutcome r = run_deck(axisymmetric_pipe().text());
  EXPECT_EQ(r.status, 0) << r.console;
  EXPECT_TRUE(on_neither(r, FREE_U) && on_neither(r, RADIAL_GX)) << r.console;

  PlaneDeck d = axisymmetric_pipe();
  d.fixed = [](double x, double y, int k) { return (k == 1 && (x == 0.5 || y == 0.0)) || (k == 2 && (x == 0.5 || y == 0.0)); };
  r = run_deck(d.text());
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(on_both(r, FREE_U)) << r.console;

  d = axisymmetric_pipe();
  d.gx = 0.8;
  r = run_deck(d.text());
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(on_both(r, RADIAL_GX)) << r.console;

  d = axisymmetric_pipe();
  d.place = [](double x, double y) { return std::pair{x - 0.1, y}; };
  r = run_deck(d.text());
  EXPECT_TRUE(refused(r, "NODE-CARD, field X: node 1 lies at x = -0.1, but an axisymmetric group")) << r.console;

  // A pipe meshed along x, its inflow given as u on the inlet x = 0.
  d = axisymmetric_pipe();
  d.value = [](double x, double y, int k) { return k == 1 && x == 0.0 && y > 0.0 ? 1.0 : 0.0; };
  d.fixed = [](double x, double y, int k) { return k <= 2 && (x == 0.0 || x == 0.5 || y == 0.0); };
  r = run_deck(d.text());
  EXPECT_TRUE(refused(r, "lies on the axis (x = 0), and this card gives its radial velocity u (degree of "
                         "freedom 1) the value 1"))
      << r.console;
}

// A channel of 8 x 2 four-node elements made periodic by reusing the
// inlet's node numbers in the last column: those elements reach back
// across the mesh (inverted), and the refusal says that the program has no
// periodic condition.
TEST(PeriodicMesh, ReusedNodeNumbersAreToldThatNoPeriodicConditionExists) {
  PlaneDeck d;
  d.nodes = 4, d.nx = 8, d.ny = 2, d.H = 0.25, d.irest = 0;
  d.fixed = [](double, double y, int k) { return k <= 2 && (y == 0.0 || y == 0.25); };
  std::string deck = d.text();
  for (int ey = 0; ey < d.ny; ++ey) {
    const int e = ey * d.nx + d.nx;
    char old_card[80], new_card[80];
    std::snprintf(old_card, sizeof old_card, "%10d%10d%10d%10d%10d%10d", e, d.node(8, ey + 1), d.node(7, ey + 1),
                  d.node(7, ey), d.node(8, ey), 1);
    std::snprintf(new_card, sizeof new_card, "%10d%10d%10d%10d%10d%10d", e, d.node(0, ey + 1), d.node(7, ey + 1),
                  d.node(7, ey), d.node(0, ey), 1);
    deck = with_line(deck, old_card, new_card);
    ASSERT_FALSE(deck.empty());
  }
  const DeckOutcome r = run_deck(deck);
  EXPECT_TRUE(refused(r, "if the mesh reuses the node numbers of one boundary on the opposite one to make the flow "
                         "periodic, note that the program has no periodic condition"))
      << r.console;
  EXPECT_TRUE(refused(r, "(elements that reach across the mesh: the program has no periodic condition)")) << r.console;
}

TEST(ExplicitStep, NstacOneIsSaidToBeTransient) {
  constexpr const char* SAYS = "NSTAC = 1 (STEADY) ON BASIC-DATA-1 IS NOT TAKEN BY THE EXPLICIT-IMPLICIT STEP";
  PlaneDeck d = lid_driven_cavity(4, 4, 1.0, 0.1);
  d.irest = 0, d.metod = 2, d.periods = {{10, 0.01}};
  for (const int nstac : {1, 0}) {
    d.nstac = nstac;
    const DeckOutcome r = run_deck(d.text());
    EXPECT_EQ(r.status, 0) << r.console;
    EXPECT_EQ(on_both(r, SAYS), nstac == 1) << r.console;
  }
}

// A negative NKORP lowers the numbers of the steps after it; lowered below
// 1 the steps would write their result files under others' names (step -1
// as GOLT0001.vtk, whose step 1 then found it open and stopped) and steps
// numbered 0 would be made. Refused at the negative card; lowering the
// numbers to 1 again, or by fewer, still reads.
TEST(TimeStepCard, ANegativeCountMayNotLowerTheStepNumbersBelowOne) {
  struct Case {
    std::vector<std::pair<int, double>> periods;
    bool sound;
  };
  const std::vector<Case> cases = {
      {{{5, 0.01}, {-5, 0.01}, {5, 0.01}}, true},             // steps 1-5 again
      {{{5, 0.01}, {-1, 0.01}, {5, 0.01}}, true},             // step 5 again
      {{{3, 0.01}, {-3, 0.01}, {0, 0.01}, {2, 0.01}}, true},  // steps 1-2 again
      {{{5, 0.01}, {-6, 0.01}, {5, 0.01}}, false},            // a step 0
      {{{5, 0.01}, {-7, 0.01}, {5, 0.01}}, false},            // steps -1 to 3
      {{{-1, 0.01}, {5, 0.01}}, false},                       // before any step
      {{{3, 0.01}, {-2, 0.01}, {-2, 0.01}, {3, 0.01}}, false},
  };
  for (const Case& c : cases) {
    PlaneDeck d = lid_driven_cavity(4, 2, 1.0, 0.1);
    d.irest = 0, d.nstac = 0, d.nprint = 1;
    d.periods = c.periods;
    const DeckOutcome r = run_deck(d.text());
    SCOPED_TRACE(d.periods.size());
    if (c.sound) {
      EXPECT_EQ(r.status, 0) << r.console;
    } else {
      EXPECT_TRUE(refused(r, "TIME-STEP-CARD, field NKORP: the negative counts before period")) << r.console;
      EXPECT_NE(r.console.find("the step numbers start at 1"), std::string::npos) << r.console;
    }
  }
}

// "INITIAL.UNV" holds a start time and node temperatures: values that are
// no finite number, and a start before t = 0, are refused naming the record.
TEST(InitialFile, NonFiniteValuesAndANegativeStartAreRefused) {
  PlaneDeck d = lid_driven_cavity(9, 1, 1.0, 0.1);
  d.indfl = 2, d.nstac = 0, d.periods = {{1, 0.1}};
  const auto walls = d.fixed;
  d.fixed = [walls](double x, double y, int k) { return walls(x, y, k) || (k == 5 && x == 0.0); };
  const std::string deck = with_line(d.text(), "    1    0", "    1    1");
  ASSERT_FALSE(deck.empty());
  auto file = [&](const std::string& start, const std::string& t3) {
    std::string f = start + "\n";
    for (int n = 1; n <= d.np(); ++n) f += std::to_string(n) + "\n" + (n == 3 ? t3 : std::string("0.5")) + "\n";
    return f;
  };
  const struct {
    std::string file, says;
  } cases[] = {
      {file("INF", "0.5"), "INITIAL.UNV, RECORD 1: START TIME INF IS NOT A FINITE NUMBER"},
      {file("0.0", "nan"), "INITIAL.UNV, RECORD 7: TEMPERATURE nan IS NOT A FINITE NUMBER"},
      {file("-0.25", "0.5"), "INITIAL.UNV, RECORD 1: START TIME -0.25 IS BELOW 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    TempDir dir;
    write_file(dir / "golt.dat", deck);
    write_file(dir / "INITIAL.UNV", c.file);
    const RunResult r = run_golt(dir.path(), "golt.dat\n\n\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE((r.out + r.err).find(c.says), std::string::npos) << r.out << r.err;
  }
  TempDir dir;
  write_file(dir / "golt.dat", deck);
  write_file(dir / "INITIAL.UNV", file("0.25", "0.5"));
  const RunResult r = run_golt(dir.path(), "golt.dat\n\n\n");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
}

}  // namespace
}  // namespace golt::test
