// Decks that read and would run with status 0 on a wrong answer, made from
// the test meshes, each next to the sound deck it was made from: elements
// that repeat or overlap, and free pressures that no element carries, are
// refused (distinct nodes at one point are warned of: deck_warnings_test);
// a nonzero pressure prescribed where the boundary's velocity is free (the natural condition
// of an open boundary holds there too) is refused on every form and method,
// while a pressure of 0 there, a pressure where every velocity is fixed or
// inside, and the body force that drives the same flow, still run to their
// answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "support/deck_mutator.hpp"
#include "support/hexa_deck.hpp"
#include "support/plane_deck.hpp"
#include "support/spatial_deck.hpp"
#include "support/test_support.hpp"

namespace golt::test {
namespace {

constexpr const char* REFUSED = "the mesh is refused before any step";
constexpr const char* WARNING = "*** WARNING: ";

using Outcome = DeckOutcome;
Outcome run(const std::string& deck) { return run_deck(deck); }
bool says(const Outcome& r, const std::string& text) { return on_both(r, text); }

// The 10-node duct of examples/duct.dat's kind: 2 x 2 cells a side, 2
// along, mixed form, driven by GX (check-only).
SpatialDeck duct() {
  SpatialDeck d = square_duct(10, 2, 2, 1.0, true);
  d.gx = 1.0;
  d.irest = 0;
  return d;
}

// 2 x 2 x 2 bricks of 8 nodes (the penalty form), check-only.
HexaDeck bricks() {
  HexaDeck h;
  h.irest = 0;
  h.gx = 1.0;
  h.fixed = [](double, double y, double z, int dof) {
    return dof <= 3 && (near(y, 0.0) || near(y, 1.0) || near(z, 0.0) || near(z, 1.0));
  };
  return h;
}

// A 10-node cell over the face (grid corners 000, 220, 222) of the first
// brick's two cells along its diagonal, on the side of the first of them,
// whose fourth corner is 202: it overlaps both.
SpatialDeck::Cell cell_over_a_face(const SpatialDeck& d) {
  const int g[4][3] = {{0, 0, 0}, {2, 2, 0}, {2, 0, 2}, {2, 2, 2}};   // det < 0: the 10-node kernels' sign
  static constexpr int edges[6][2] = {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}};
  SpatialDeck::Cell c{};
  for (int v = 0; v < 4; ++v) c.n[v] = d.node(g[v][0], g[v][1], g[v][2]);
  for (int e = 0; e < 6; ++e) {
    const int* a = g[edges[e][0]];
    const int* b = g[edges[e][1]];
    c.n[4 + e] = d.node((a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2);
  }
  return c;
}

TEST(OverlappingElements, ElementsThatRepeatOrOverlapAreRefusedNamingBoth) {
  struct Case {
    const char* what;
    std::string deck;
    std::vector<std::string> says;
  };
  std::vector<Case> cases;
  SpatialDeck copied = duct();
  copied.edit_cells = [](std::vector<SpatialDeck::Cell>& c) { c.push_back(c[46]); };
  cases.push_back({"element 49 of the duct a copy of element 47", copied.text(),
                   {"ELEMENT-CARD, element 49 (nodes", "it has the corners of element 47 (deck line",
                    "1 element has the corners of another element"}});
  SpatialDeck replaced = duct();
  replaced.edit_cells = [](std::vector<SpatialDeck::Cell>& c) { c[47] = c[46]; };
  cases.push_back({"element 48 of the duct replaced by a copy of element 47", replaced.text(),
                   {"ELEMENT-CARD, element 48 (nodes", "it has the corners of element 47"}});
  HexaDeck bricked = bricks();
  bricked.edit_rows = [](std::vector<std::vector<int>>& r) { r[7] = r[6]; };
  cases.push_back({"brick 8 replaced by a copy of brick 7", bricked.text(),
                   {"ELEMENT-CARD, element 8 (nodes", "it has the corners of element 7"}});
  SpatialDeck over = duct();
  over.edit_cells = [&over](std::vector<SpatialDeck::Cell>& c) { c[47] = cell_over_a_face(over); };
  cases.push_back({"element 48 of the duct replaced by a cell over a face of two others", over.text(),
                   {"its face of corners", "as well, but a face bounds two elements at most (one on either side)",
                    "2 faces join elements that overlap"}});
  for (const Case& c : cases) {
    const Outcome r = run(c.deck);
    EXPECT_EQ(r.status, 2) << c.what << "\n" << r.console;
    for (const std::string& s : c.says) EXPECT_TRUE(says(r, s)) << c.what << ": " << s << "\n" << r.console;
    EXPECT_TRUE(says(r, REFUSED)) << c.what;
  }
  // The meshes they were made from.
  for (const std::string& deck : {duct().text(), bricks().text()}) {
    const Outcome r = run(deck);
    EXPECT_EQ(r.status, 0) << r.console;
    EXPECT_EQ(r.console.find("INPUT ERROR"), std::string::npos) << r.console;
    EXPECT_EQ(r.console.find(WARNING), std::string::npos) << r.console;
  }
}

// examples/channel.dat with every pressure free (code 4 = 0): the skyline
// route had stopped with "THE MATRIX OF THE SYSTEM IS SINGULAR ... MBAND=1",
// the sparse route with "ERROR IN SOLVER EXECUTION".
TEST(FreePressures, EveryPressureOfTheChannelFreeIsRefusedAtItsFirstMidSideNode) {
  std::vector<std::string> lines = lines_of(read_file(source_path("examples/channel.dat")));
  int node_cards = 0;
  for (std::string& l : lines) {
    int n = 0, c[5] = {};
    if (l[0] != 'C' && std::sscanf(l.c_str(), "%d %d %d %d %d %d", &n, c, c + 1, c + 2, c + 3, c + 4) == 6 &&
        l.find('.') != std::string::npos) {
      l[l.find(' ', l.find(' ', l.find(' ', l.find(' ') + 1) + 1) + 1) + 1] = '0';
      ++node_cards;
    }
  }
  ASSERT_EQ(node_cards, 153);
  for (const char* route : {"    1    0    0    0", "    1    0    0    1"}) {
    std::vector<std::string> deck = lines;
    for (std::string& l : deck)
      if (l.rfind("    1    0    0   30", 0) == 0) l = l.substr(0, l.size() - 20) + route;
    std::string text;
    for (const std::string& l : deck) text += l + "\n";
    const Outcome r = run(text);
    EXPECT_EQ(r.status, 2) << route << "\n" << r.console;
    EXPECT_TRUE(says(r, "*** INPUT ERROR in deck line 23, NODE-CARD, field CODE 4: node 2 has a free pressure "
                        "(code 4 = 0), but no pressure function of 9-node quadrilaterals belongs to it "
                        "(pressures live at the corners; it is a mid-side node of element 1)"))
        << r.console;
    EXPECT_TRUE(says(r, "(108 nodes in all have this fault)"));
    EXPECT_EQ(r.console.find("ITER="), std::string::npos);
  }
}

// The plane channel 0 <= x <= 4 of 8 x 4 nine-node elements (mu = 0.1),
// walls y = 0 and 1, both ends open (velocities free, pressures fixed),
// p = `p_in` at x = 0 and 0 at x = 4; with gx the equivalent body force.
PlaneDeck open_channel(double p_in, double gx) {
  PlaneDeck d;
  d.nx = 8, d.ny = 4, d.W = 4.0, d.visc = 0.1, d.gx = gx;
  d.fixed = [](double x, double y, int k) {
    if (k == 1 || k == 2) return y == 0.0 || y == 1.0;
    return k == 4 && (x == 0.0 || x == 4.0);
  };
  d.value = [p_in](double x, double, int k) { return k == 4 && x == 0.0 ? p_in : 0.0; };
  return d;
}

// examples/startup.dat (the explicit-implicit step on 4-node elements)
// driven by p = 0.25 at its open end x = 0 in place of GX = 1.
std::string startup_by_pressure() {
  std::string text;
  std::vector<std::string> lines = lines_of(read_file(source_path("examples/startup.dat")));
  for (std::string& l : lines) {
    if (l == "       1.0       0.0       0.0       0.1       0.0       0.0")
      l = "       0.0       0.0       0.0       0.1       0.0       0.0";
    if (l == "    0         0    0") {
      l = "   15         0    0";
      for (int n = 4; n <= 46; n += 3) l += "\n" + std::to_string(n) + " 4 1 0.25";
    }
    text += l + "\n";
  }
  return text;
}

TEST(OpenBoundaryPressure, ANonzeroPressureWhereTheVelocityIsFreeIsRefusedOnEveryForm) {
  struct Case {
    const char* what;
    std::string deck;
    const char* says;
    const char* force = "GX";   // the body force along the open face's normal
  };
  std::vector<Case> cases;
  PlaneDeck channel = open_channel(3.2, 0.0);
  channel.irest = 0;
  cases.push_back({"plane, coupled", channel.text(),
                   "field VALUE: value 3.2 (time function 1): a nonzero pressure at node 1, which lies on an open "
                   "boundary face of the mesh: node 35 of that face has its x velocity free (code 1 = 0), where "
                   "the natural condition"});
  // Only the inlet's wall corners, whose own velocities are fixed, at 3.2.
  PlaneDeck corners = open_channel(0.0, 0.0);
  corners.irest = 0;
  corners.value = [](double x, double y, int k) { return k == 4 && x == 0.0 && (y == 0.0 || y == 1.0) ? 3.2 : 0.0; };
  cases.push_back({"plane, the inlet's wall corners only", corners.text(),
                   "a nonzero pressure at node 1, which lies on an open boundary face of the mesh: node 35"});
  PlaneDeck pipe = open_channel(3.2, 0.0);
  pipe.indax = 1;
  pipe.irest = 0;
  pipe.W = 0.5;
  pipe.fixed = [](double x, double y, int k) {   // axis x = 0, wall x = 0.5, ends y = 0 and 1
    if (k == 1) return x == 0.0 || x == 0.5;
    if (k == 2) return x == 0.5;
    return k == 4 && (y == 0.0 || y == 1.0);
  };
  pipe.value = [](double, double y, int k) { return k == 4 && y == 0.0 ? 3.2 : 0.0; };
  cases.push_back({"axisymmetric, coupled", pipe.text(),
                   "a nonzero pressure at node 1, which lies on the boundary of the mesh with its y velocity free "
                   "(code 2 = 0)",
                   "GY"});
  PlaneDeck penalty = open_channel(3.2, 0.0);
  penalty.irest = 0;
  penalty.nodes = 4, penalty.ipenal = 1, penalty.penalt = 1e6;
  cases.push_back({"plane, penalty form", penalty.text(),
                   "the penalty form has no pressure unknowns, so the value acts on no equation"});
  PlaneDeck ramp = open_channel(3.2, 0.0);
  ramp.irest = 0;
  ramp.tf = {{0.0, 0.0}, {1.0, 1.0}, {1e6, 1.0}};
  cases.push_back({"a ramp from 0", ramp.text(), "a nonzero pressure at node 1"});
  cases.push_back({"plane, explicit-implicit (startup.dat)", startup_by_pressure(),
                   "value 0.25 (time function 1): a nonzero pressure at node 4"});
  // Its advice for METOD = 2: the open ends' pressures prescribed 0 (a free
  // one there makes the explicit step unstable at any DT), not "0 or free".
  cases.push_back({"plane, explicit-implicit: what the ends need", startup_by_pressure(),
                   "with both ends open (their pressures prescribed 0: the explicit-implicit step, METOD = 2, is "
                   "unstable with a free pressure on an open boundary)"});
  // The duct driven by its end pressures 2 and 0, the end faces open (u
  // free, v = w = 0): traction records on them take the state's traction,
  // and only the outlet has one here.
  SpatialDeck ends = square_duct(10, 2, 2, 2.0, true);
  ends.irest = 0;
  ends.value = [](double x, double, double, int dof) { return dof == 4 && near(x, 0) ? 2.0 : 0.0; };
  ends.tractions = ends.face_records([&ends](int i, int, int) { return i == ends.m() * ends.nx; });
  cases.push_back({"spatial 10-node cells, coupled", ends.text(),
                   "a nonzero pressure at node 1, which lies on an open boundary face of the mesh: node 61 of "
                   "that face has its x velocity free (code 1 = 0), where the natural condition of an open "
                   "boundary, mu du/dn - p n = 0, holds as well"});
  // Only the inlet's wall edges (every velocity fixed there) at 2.
  SpatialDeck edges = ends;
  edges.value = [](double x, double y, double z, int dof) {
    return dof == 4 && near(x, 0) && (near(y, 0) || near(y, 1) || near(z, 0) || near(z, 1)) ? 2.0 : 0.0;
  };
  cases.push_back({"spatial, the inlet's wall edges only", edges.text(),
                   "a nonzero pressure at node 1, which lies on an open boundary face of the mesh"});
  for (const Case& c : cases) {
    const Outcome r = run(c.deck);
    EXPECT_EQ(r.status, 2) << c.what << "\n" << r.console;
    EXPECT_TRUE(says(r, "PRESCRIBED-VALUE-CARD, field VALUE")) << c.what << "\n" << r.console;
    EXPECT_TRUE(says(r, c.says)) << c.what << "\n" << r.console;
    EXPECT_TRUE(says(r, std::string("the equivalent body force ") + c.force +
                            " = dp/(rho L) on the FLUID-CARD with both ends open"))
        << c.what;
  }
}

// Pressure records that act on no equation, and pressure codes that leave
// continuity none, each refused at its card; next to them the same decks
// with the value 0 or one pressure free still run.
TEST(PressureRecords, ThatActOnNoEquationOrLeaveNoFreePressureAreRefused) {
  struct Case {
    const char* what;
    std::string deck;
    int status;
    const char* says;   // "" with status 0: no INPUT ERROR
  };
  std::vector<Case> cases;
  // The closed 9-node cavity, level 0 at (0, 0), and p = `p` at the
  // mid-side node (0.25, 0.5) inside.
  auto mid_side = [](double p, int metod = 1) {
    PlaneDeck d = lid_driven_cavity(9, 2, 1.0, 1.0);
    d.irest = 0;
    d.metod = metod;
    d.fixed = [walls = d.fixed](double x, double y, int k) { return walls(x, y, k) || (k == 4 && x == 0.25 && y == 0.5); };
    d.value = [lid = d.value, p](double x, double y, int k) { return k == 4 && x == 0.25 ? p : lid(x, y, k); };
    return d.text();
  };
  cases.push_back({"9-node mid-side node", mid_side(2.0), 2,
                   "PRESCRIBED-VALUE-CARD, field VALUE: value 2 (time function 1): a pressure at node 12, which "
                   "carries no pressure of 9-node quadrilaterals (pressures live at the corners; it is a mid-side "
                   "node of element 1): the value is never used"});
  cases.push_back({"9-node mid-side node, value 0", mid_side(0.0), 0, ""});
  // The segregated passes dropped the value with no message.
  cases.push_back({"9-node mid-side node, METOD 4", mid_side(2.0, 4), 2,
                   "value 2 (time function 1): a pressure at node 12, which carries no pressure of 9-node "
                   "quadrilaterals"});
  cases.push_back({"9-node mid-side node, METOD 4, value 0", mid_side(0.0, 4), 0, ""});
  // The decks of spatial cells write no pressure records: one is put in
  // place of the record u = 7.5 at node 3 or 2 (on a wall).
  auto record_in_place = [](std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find("\n" + from + "\n");
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at + 1, from.size(), to);
  };
  SpatialDeck duct10 = duct();
  duct10.value = [](double x, double y, double z, int dof) {
    return dof == 1 && near(x, 0.5) && near(y, 0) && near(z, 0) ? 7.5 : 0.0;
  };
  // Node 62, the edge node (0.25, 0.5, 0.5) inside.
  cases.push_back({"10-node edge node", record_in_place(duct10.text(), "3 1 1 7.5", "62 4 1 2"), 2,
                   "a pressure at node 62, which carries no pressure of 10-node tetrahedra (pressures live at "
                   "the corners; it is an edge node of element"});
  cases.push_back({"10-node edge node, value 0", record_in_place(duct10.text(), "3 1 1 7.5", "62 4 1 0"), 0, ""});
  // The penalty form: no pressure unknowns anywhere, inside as well.
  auto penalty = [](double p) {
    PlaneDeck d = lid_driven_cavity(4, 2, 1.0, 1.0);
    d.irest = 0;
    d.ipenal = 1, d.penalt = 1e6;
    d.fixed = [walls = d.fixed](double x, double y, int k) { return walls(x, y, k) || (k == 4 && x == 0.5 && y == 0.5); };
    d.value = [lid = d.value, p](double x, double y, int k) { return k == 4 && x == 0.5 && y == 0.5 ? p : lid(x, y, k); };
    return d.text();
  };
  cases.push_back({"penalty form, inside", penalty(5.0), 2,
                   "value 5 (time function 1): a pressure at node 5: the penalty form has no pressure unknowns, so "
                   "the value acts on no equation"});
  cases.push_back({"penalty form, inside, value 0", penalty(0.0), 0, ""});
  HexaDeck bricked = bricks();   // p = 5 at the centre node, 14
  bricked.value = [](double x, double y, double z, int dof) {
    return dof == 1 && near(x, 0.5) && near(y, 0) && near(z, 0) ? 7.5 : 0.0;
  };
  cases.push_back({"penalty form, 8-node bricks", record_in_place(bricked.text(), "2 1 1 7.5", "14 4 1 5"), 2,
                   "a pressure at node 14: the penalty form has no pressure unknowns"});
  // Every pressure fixed (code 4 = 1) in the mixed form: the closed cavity
  // (next to it the cavity with its level alone fixed) and the open channel.
  auto all_fixed = [](PlaneDeck d) {
    d.irest = 0;
    d.fixed = [walls = d.fixed](double x, double y, int k) { return k == 4 || walls(x, y, k); };
    return d.text();
  };
  cases.push_back({"closed cavity, every pressure fixed", all_fixed(lid_driven_cavity(9, 2, 1.0, 1.0)), 2,
                   "NODE-CARD, field CODE 4: node 1 has its pressure fixed (code 4 = 1), as have all 9 nodes that "
                   "carry a pressure of 9-node quadrilaterals"});
  PlaneDeck level = lid_driven_cavity(9, 2, 1.0, 1.0);
  level.irest = 0;
  cases.push_back({"closed cavity, its level fixed", level.text(), 0, ""});
  cases.push_back({"open channel, every pressure fixed", all_fixed(open_channel(0.0, 0.8)), 2,
                   "as have all 45 nodes that carry a pressure of 9-node quadrilaterals: in the mixed form"});
  // The duct driven by GX = 1 with traction records on its end faces: a
  // record face whose pressure nothing prescribes imposes no condition, and
  // the run gave the fluid at rest (u = 7e-16 for a centre speed of 0.0737)
  // with status 0. Its end pressures prescribed, it has Poiseuille.
  auto recorded_ends = [](bool inlet_record, bool end_pressures, int kind = 10) {
    SpatialDeck d = square_duct(kind, 2, 2, 1.0, true);
    d.irest = 0;
    d.gx = 1.0;
    d.fixed = [walls = d.fixed, end_pressures](double x, double y, double z, int dof) {
      if (dof != 4) return walls(x, y, z, dof);
      if (near(x, 0.5)) return !end_pressures && near(y, 0.0) && near(z, 0.0);
      return end_pressures && walls(x, y, z, dof);
    };
    d.tractions = d.face_records([&d, inlet_record](int i, int, int) { return (inlet_record && i == 0) || i == 2 * d.nx; });
    return d;
  };
  constexpr const char* UNSET =
      "field CODE 4: node 1 has a free pressure (code 4 = 0) on an open face under a SURFACE-TRACTION-CARD, and no "
      "pressure of that face is prescribed";
  cases.push_back({"records on both ends, GX, one pressure inside", recorded_ends(true, false).text(), 2, UNSET});
  cases.push_back({"5-node cells, records on both ends, GX, one pressure inside", recorded_ends(true, false, 5).text(),
                   2, "no pressure of that face is prescribed"});
  cases.push_back({"5-node cells, records on both ends, GX, end pressures prescribed",
                   recorded_ends(true, true, 5).text(), 0, ""});
  SpatialDeck one_end = recorded_ends(false, false);
  one_end.fixed = [walls = one_end.fixed](double x, double y, double z, int dof) {
    return walls(x, y, z, dof) || (dof == 4 && near(x, 0.0));   // the inlet open at p = 0, no record
  };
  cases.push_back({"a record on the outlet, GX, the inlet open", one_end.text(), 2,
                   "no velocity prescribed nonzero the flow is not determined"});
  cases.push_back({"records on both ends, GX, end pressures prescribed", recorded_ends(true, true).text(), 0, ""});
  // Every pressure fixed: on the record faces of a duct one cell long they
  // are the faces' conditions (refused before as leaving no continuity
  // equation; such a duct of 4 x 4 cells a side driven by its end
  // pressures has the centre speed 0.0709, 3.7 % under Poiseuille's),
  // while one inside still leaves continuity none.
  SpatialDeck short_duct = square_duct(10, 2, 1, 0.5, true);
  short_duct.irest = 0;
  short_duct.gx = 1.0;
  short_duct.tractions = short_duct.face_records([](int i, int, int) { return i == 0; });
  for (const auto& r : short_duct.face_records([](int i, int, int) { return i == 2; })) short_duct.tractions.push_back(r);
  cases.push_back({"records on both ends, one cell long, every pressure on them", short_duct.text(), 0, ""});
  SpatialDeck all_fixed_records = recorded_ends(true, true);
  all_fixed_records.fixed = [walls = all_fixed_records.fixed](double x, double y, double z, int dof) {
    return dof == 4 || walls(x, y, z, dof);
  };
  cases.push_back({"records on both ends, every pressure fixed, some inside", all_fixed_records.text(), 2,
                   "the pressures of faces under SURFACE-TRACTION-CARDs (the end pressures that drive the flow) may "
                   "stay fixed"});
  for (const Case& c : cases) {
    const Outcome r = run(c.deck);
    EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.console;
    if (c.status == 0) EXPECT_EQ(r.console.find("INPUT ERROR"), std::string::npos) << c.what << "\n" << r.console;
    else EXPECT_TRUE(says(r, c.says)) << c.what << "\n" << r.console;
  }
}

// Velocities and pressures of the node records after an in-process run.
struct Nodes {
  int status = -1;
  std::vector<double> u, v, p;
};
Nodes solve(const PlaneDeck& d) {
  TempDir dir;
  write_file(dir / "case.dat", d.text());
  testing::internal::CaptureStdout();
  Nodes r;
  r.status = run_deck_in_process("case.dat");
  const std::string console = testing::internal::GetCapturedStdout();
  EXPECT_EQ(console.find("INPUT ERROR"), std::string::npos) << console;
  for (int n = 1; r.status == 0 && n <= d.np(); ++n) {
    r.u.push_back(node_value(n, 1));
    r.v.push_back(node_value(n, 2));
    r.p.push_back(node_value(n, 4));
  }
  return r;
}

TEST(OpenBoundaryPressure, TheSoundNeighboursRunToTheirAnswers) {
  // The same channel driven by GX = dp/(rho L) = 3.2/4 with p = 0 at both
  // ends: the parabola u = 4 y (1 - y) and p = 0.
  const PlaneDeck channel = open_channel(0.0, 0.8);
  const Nodes c = solve(channel);
  ASSERT_EQ(c.status, 0);
  for (int j = 0; j < channel.my(); ++j)
    for (int i = 0; i < channel.mx(); ++i) {
      const double y = channel.y(j);
      EXPECT_NEAR(c.u[channel.node(i, j) - 1], 4 * y * (1 - y), 1e-6) << i << " " << j;
      EXPECT_NEAR(c.p[channel.node(i, j) - 1], 0.0, 1e-6);
    }
  // A time function that is 0 throughout prescribes p = 0.
  PlaneDeck zero = open_channel(3.2, 0.8);
  zero.tf = {{0.0, 0.0}, {1e6, 0.0}};
  zero.irest = 0;
  const Outcome z = run(zero.text());
  EXPECT_EQ(z.status, 0) << z.console;
  EXPECT_EQ(z.console.find("INPUT ERROR"), std::string::npos) << z.console;

  // The pressure level of a closed cavity set to 5 at a corner whose
  // velocities are all fixed, at an inner corner node, and, axisymmetric,
  // at a node of the axis (its radial velocity fixed, the axial one free
  // along the axis): the velocities of the level 0, the pressures 5 above.
  struct Level {
    const char* what;
    double x, y;
    int indax;
  };
  for (const Level& l : {Level{"wall corner", 0.0, 0.0, 0}, Level{"inner node", 0.5, 0.5, 0},
                         Level{"axis node", 0.0, 0.5, 1}}) {
    SCOPED_TRACE(l.what);
    Nodes at[2];
    for (int k = 0; k < 2; ++k) {
      PlaneDeck d = lid_driven_cavity(9, 2, 1.0, 1.0);
      d.indax = l.indax;
      const double level = 5.0 * k;
      d.fixed = [l](double x, double y, int q) {
        if (q == 1) return x == 0.0 || x == 1.0 || y == 0.0 || y == 1.0;
        if (q == 2) return (x == 0.0 && l.indax == 0) || x == 1.0 || y == 0.0 || y == 1.0;
        return q == 4 && x == l.x && y == l.y;
      };
      d.value = [l, level](double x, double y, int q) {
        if (q == 1 && y == 1.0 && x > 0.0 && x < 1.0) return 1.0;
        return q == 4 && x == l.x && y == l.y ? level : 0.0;
      };
      at[k] = solve(d);
      ASSERT_EQ(at[k].status, 0);
    }
    PlaneDeck d = lid_driven_cavity(9, 2);
    for (int n = 1; n <= d.np(); ++n) {
      EXPECT_NEAR(at[1].u[n - 1], at[0].u[n - 1], 1e-7) << n;
      EXPECT_NEAR(at[1].v[n - 1], at[0].v[n - 1], 1e-7) << n;
      const int i = (n - 1) % d.mx(), j = (n - 1) / d.mx();
      if (d.corner(i, j)) { EXPECT_NEAR(at[1].p[n - 1], at[0].p[n - 1] + 5.0, 1e-6) << n; }
    }
  }
}

}  // namespace
}  // namespace golt::test
