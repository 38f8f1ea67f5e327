// Wall-face counts of 8-node tables: bricks, prism rows (the collapsed face
// left out) and tetrahedron rows, with the wall nodes taken from the codes
// as read; the flow test of wall faces through a whole run.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "base/platform/stop.hpp"
#include "base/platform/units.hpp"
#include "elements/spatial/wall_faces.hpp"
#include "output/results/results_fixture.hpp"
#include "support/hexa_deck.hpp"
#include "support/plane_deck.hpp"
#include "support/spatial_deck.hpp"
#include "support/test_support.hpp"

namespace golt {
namespace {

// The plane mesh turned about the origin by `angle` as its node cards are
// written (PlaneDeck::place).
std::function<std::pair<double, double>(double, double)> turned(double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  return [=](double x, double y) { return std::pair{c * x - s * y, s * x + c * y}; };
}

using results_test::Mesh;

std::vector<std::int32_t> count(Mesh& m, std::vector<std::int32_t>& codes) {
  std::vector<std::int32_t> indel(m.np(), -1);
  WALLHX(IView2(m.nel.data(), m.ndim + 1, m.net()), indel.data(), m.net(), m.np(), m.ndim,
         IView2(codes.data(), 6, m.np()), WallRule::none());
  return indel;
}

TEST(WallFaces, CountsPerNodeOfBrickPrismAndTetrahedronRows) {
  // Brick on nodes 1-8, prism on 9-14 as (9,10,11,11,12,13,14,14),
  // tetrahedron on 15-18 with words 5-8 zero.
  Mesh m = results_test::mixed_mesh();
  struct Case {
    const char* what;
    int free_node;                    // a node whose first velocity code is 0 (none: 0)
    std::vector<std::int32_t> expect;  // counts of nodes 1..18
  };
  const Case cases[] = {
      // Every brick corner lies on three faces; prism corners 9, 10, 12, 13
      // on two quadrilaterals and a triangle, 11 and 14 once on each
      // quadrilateral and twice on their triangle, not on the collapsed face.
      {"all nodes fixed", 0, {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 4, 3, 3, 4, 0, 0, 0, 0}},
      // Brick node 1 free: faces 1, 3 and 5 (those through corner 1) drop.
      {"brick corner free", 1, {0, 1, 2, 1, 1, 2, 3, 2, 3, 3, 4, 3, 3, 4, 0, 0, 0, 0}},
      // Prism node 11 (words 3 and 4) free: both quadrilaterals through it and
      // its triangle drop, leaving face 3 (9,10,13,12) and the triangle
      // 12-13-14, which counts node 14 in both its places.
      {"prism corner free", 11, {3, 3, 3, 3, 3, 3, 3, 3, 1, 1, 0, 2, 2, 2, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::int32_t> codes(6 * m.np(), 1);
    if (c.free_node) codes[6 * (c.free_node - 1)] = 0;
    EXPECT_EQ(count(m, codes), c.expect);
  }
}

TEST(WallFaces, MarksComeFromTheCodesNotFromTheNumbering) {
  // In a pressure pass no node has a velocity equation (ID(1..3) = 0
  // everywhere); the codes still tell the free nodes apart.
  Mesh m = results_test::mixed_mesh();
  std::fill(m.id.begin(), m.id.end(), 0);
  std::vector<std::int32_t> codes(6 * m.np(), 0);
  EXPECT_EQ(count(m, codes), std::vector<std::int32_t>(m.np(), 0));
}

TEST(WallFaces, RowsOfFewerThanEightNodesStop) {
  Mesh m = results_test::tet_mesh(4);
  std::vector<std::int32_t> codes(6 * m.np(), 1), indel(m.np());
  try {
    WALLHX(IView2(m.nel.data(), 5, m.net()), indel.data(), m.net(), m.np(), 4, IView2(codes.data(), 6, m.np()), WallRule::none());
    FAIL() << "no stop";
  } catch (const RunStop& s) {
    EXPECT_NE(s.status, 0);
  }
}

}  // namespace
}  // namespace golt

namespace golt {
namespace {

constexpr double PI = 3.14159265358979323846;

// Runs DECK in this process in DIR (the working directory): its exit
// status, and its console in CONSOLE; the result files are closed.
int run_in(const test::TempDir& dir, const std::string& deck, std::string& console) {
  test::write_file(dir / "case.dat", deck);
  testing::internal::CaptureStdout();
  const int status = test::run_deck_in_process("case.dat");
  console = testing::internal::GetCapturedStdout();
  fio::close_all();
  return status;
}

// The flow test of the step as a whole run of the plane deck D leaves it
// (the test must not fail to run).
const WallRule& rule_after_run(const test::PlaneDeck& d) {
  test::TempDir dir;
  std::string console;
  EXPECT_EQ(run_in(dir, d.text(), console), 0) << test::tail(console);
  const ICONTR& ic = icontr_at(ints(LHEAD_WORD)[2]);
  return WallRule::in_force(ic.NPT, reals(ic.LGNODE));
}

// Whether the rule finds a flow through the side of D's grid points (i0, j0)
// and (i1, j1), corners of one element.
bool side_flows(const WallRule& rule, const test::PlaneDeck& d, int i0, int j0, int i1, int j1) {
  const std::int32_t corners[2] = {d.node(i0, j0), d.node(i1, j1)};
  const std::int32_t nodes[3] = {corners[0], corners[1], d.node((i0 + i1) / 2, (j0 + j1) / 2)};
  return rule.flows_through(nodes, 3, corners, 2);
}

// A plane channel of 9-node elements fed at x = 0 with u = 4 y (1 - y) and
// pushed by its top plate sliding at u = 1 (both through time function 1),
// run in two steps to a time at which that function is 0. The inlet side
// still carries a flow through it (the records count at every step of the
// run, not only at the moment); the sliding plate's side and the bottom
// wall's do not.
TEST(WallFaces, AnInletWhoseTimeFunctionIsZeroNowIsStillNoWall) {
  test::PlaneDeck d;
  d.nodes = 9;
  d.nx = 2, d.ny = 1;
  d.fixed = [](double x, double y, int k) { return k <= 2 && (x == 0.0 || y == 0.0 || y == 1.0); };
  d.value = [](double x, double y, int k) {
    if (k != 1) return 0.0;
    return y == 1.0 ? 1.0 : x == 0.0 ? 4.0 * y * (1.0 - y) : 0.0;
  };
  d.tf = {{0.0, 1.0}, {0.5, 1.0}, {1.0, 0.0}, {1.0e6, 0.0}};
  d.periods = {{2, 0.5}};
  const WallRule& rule = rule_after_run(d);
  EXPECT_EQ(test::node_value(d.node(0, 1), 1), 0.0);  // no inflow at this time
  auto flows = [&](int i0, int j0, int i1, int j1) { return side_flows(rule, d, i0, j0, i1, j1); };
  EXPECT_TRUE(flows(0, 0, 0, 2));   // the inlet
  EXPECT_FALSE(flows(0, 2, 2, 2));  // the sliding plate
  EXPECT_FALSE(flows(0, 0, 2, 0));  // the bottom wall
}

// Records of one node's components on different time functions: the side
// is judged by the velocity they give together at the times the run takes
// (from its first step to its last), not by each function's part alone, nor
// by the value of the moment, nor at points of their tables the run never
// reaches. The channel of the test above, its bottom side y' = 0 (a wall,
// at rest, unless a case prescribes its velocity).
TEST(WallFaces, RecordsOnSeveralTimeFunctionsAreJudgedByTheVelocityTheyGiveTogether) {
  using Table = std::vector<std::pair<double, double>>;
  using Periods = std::vector<std::pair<int, double>>;
  const Table constant = {{0.0, 1.0}, {1.0e6, 1.0}};
  const double c45 = std::cos(PI / 4), s45 = std::sin(PI / 4);
  struct Case {
    const char* what;
    double turn;
    double u, v;     // the values of the bottom side's records
    Table fu, fv;    // their time functions (2 and 3)
    Periods periods;
    bool flows;
  };
  const Case cases[] = {
      // (u, v) = 0.5 (cos, sin) 30 degrees along the side turned by 30
      // degrees, forwards, then back through zero: v alone crosses the side
      // at 60 degrees.
      {"a turned wall sliding to and fro", PI / 6, 0.5 * std::cos(PI / 6), 0.5 * std::sin(PI / 6),
       {{0.0, 1.0}, {1.0, -0.3}, {1.0e6, -0.3}}, {{0.0, 1.0}, {1.0, -0.3}, {1.0e6, -0.3}}, {{2, 0.5}}, false},
      // An inflow v = 1 through the side, ramped in over 1 < t < 2, beside a
      // constant tangential u = 0.5: the run's second step takes it.
      {"an inflow ramped in later beside a sliding part", 0.0, 0.5, 1.0, constant,
       {{0.0, 0.0}, {1.0, 0.0}, {2.0, 1.0}, {1.0e6, 1.0}}, {{2, 1.0}}, true},
      // A constant inflow v = 0.55 under a tangential u that reverses from
      // 1 at the first step to -1 at the second: at both steps it leans 29
      // degrees off the side, but on the way it crosses it straight.
      {"a constant inflow under a reversing sliding part", 0.0, 1.0, 0.55,
       {{0.0, 1.0}, {1.0, 1.0}, {2.0, -1.0}, {1.0e6, -1.0}}, constant, {{2, 1.0}}, true},
      // A plate turned by 45 degrees sliding along itself at 1, its v
      // ramped in over 0 < t < 1, before the run's only step: at the step
      // it slides, though at t = 0 its velocity would cross the side.
      {"a sliding plate whose ramp ends by the first step", PI / 4, c45, s45, constant,
       {{0.0, 0.0}, {1.0, 1.0}, {1.0e6, 1.0}}, {{1, 1.0}}, false},
      // The same plate whose v drops out at t = 2-3, after the run's last
      // step at t = 1.
      {"a sliding plate whose motion changes after the run", PI / 4, c45, s45, constant,
       {{0.0, 1.0}, {2.0, 1.0}, {3.0, 0.0}, {1.0e6, 0.0}}, {{2, 0.5}}, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    test::PlaneDeck d;
    d.nodes = 9;
    d.nx = 2, d.ny = 1;
    d.place = turned(k.turn);
    d.periods = k.periods;
    d.fixed = [](double x, double y, int q) { return q <= 2 && (x == 0.0 || y == 0.0 || y == 1.0); };
    d.value = [&](double, double y, int q) { return y != 0.0 ? 0.0 : q == 1 ? k.u : q == 2 ? k.v : 0.0; };
    d.tf_of = [](double, double, int q) { return q + 1; };
    d.more_tf = {k.fu, k.fv};
    EXPECT_EQ(side_flows(rule_after_run(d), d, 0, 0, 2, 0), k.flows);
  }
}

using Vec3 = std::array<double, 3>;

// Time functions 2 and 3, both constant 1: the records of v and of w.
const std::vector<std::vector<std::pair<double, double>>> TWO_CONSTANTS = {{{0.0, 1.0}, {1.0e6, 1.0}},
                                                                            {{0.0, 1.0}, {1.0e6, 1.0}}};

// A whole run: its status and console, and the node coordinates and wall
// shear of its last printed step's VTK file.
struct ShearRun {
  int status = -1;
  std::string console;
  std::vector<Vec3> x, shear;
};

ShearRun run_for_shear(const std::string& deck) {
  test::TempDir dir;
  ShearRun r;
  r.status = run_in(dir, deck, r.console);
  const auto file = test::last_vtk_file(dir.path());
  if (file.empty()) return r;
  r.x = test::vtk_vectors(file, "POINTS");
  r.shear = test::vtk_vectors(file, "ShearStress");
  return r;
}

// Couette flow between oblique plates, on every route that finds wall
// faces: the box [0,Lx] x [0,Ly] x [0,H] turned by 45 degrees about x, its
// plate z' = H sliding at U = 1 along y', whose v and w sit on time
// functions 2 and 3 (constant 1): each alone crosses the plate at 45
// degrees, their sum slides along it. The plate z' = 0 is at rest, the ends
// y' = 0 and y' = Ly carry the profile U z'/H in and out (on the same
// functions) with the pressure level (1 where the form takes records), the
// sides x = 0 and x = Lx hold u = 0. The wall shear is
// mu U / H along the flow on the lower plate and its opposite on the upper
// one at every plate node, edges included, and zero at the ends' other
// nodes: the ends are no walls. (The sliding plate counted as a flow face
// before: its shear was 0.)
template <class Deck>
void oblique_couette(Deck& d, double H) {
  d.visc = 0.5;
  d.ibound = 1;  // VTK result files
  d.place = [](const Vec3& c) {  // turned about the x axis by 45 degrees
    const double h = std::sqrt(0.5);
    return Vec3{c[0], h * (c[1] - c[2]), h * (c[1] + c[2])};
  };
  const double Lx = d.Lx, Ly = d.Ly;
  d.fixed = [=](double x, double y, double z, int q) {
    const bool plate = test::near(z, 0.0) || test::near(z, H), end = test::near(y, 0.0) || test::near(y, Ly);
    if (q <= 3) return plate || end || (q == 1 && (test::near(x, 0.0) || test::near(x, Lx)));
    return q == 4 && end;
  };
  d.value = [=](double, double, double z, int q) {
    return q == 2 || q == 3 ? z / H * std::sqrt(0.5) : q == 4 ? 1.0 : 0.0;
  };
  d.tf_of = [](double, double, double, int q) { return q == 2 || q == 3 ? q : 1; };
  d.more_tf = TWO_CONSTANTS;
}

TEST(WallFaces, ObliqueSlidingPlateOnTwoTimeFunctionsIsAWallOnEveryRoute) {
  struct Route {
    const char* name;
    std::function<std::string()> deck;
    double tol;
  };
  const double H = 1.0;
  auto hexa = [H](std::function<void(test::HexaDeck&)> edit) {
    return [H, edit] {
      test::HexaDeck d;
      d.nx = 2, d.ny = 2, d.nz = 2;
      d.Ly = 2.0, d.Lz = H;
      d.epstr = 1e-9;
      oblique_couette(d, H);
      edit(d);
      return d.text();
    };
  };
  auto tetra = [H](int kind, int metod) {
    return [H, kind, metod] {
      test::SpatialDeck d;
      d.kind = kind;
      d.nx = 2, d.ny = 2, d.nz = 2;
      d.Ly = 2.0, d.Lz = H;
      d.epstr = 1e-9;
      if (kind == 10) d.ipenal = 0, d.penalt = 0.0;
      if (metod == 4) d.metod = 4, d.relaxw = 0.01, d.epstr = 1e-6, d.periods = {{300, 1.0}}, d.nprint = 5;
      oblique_couette(d, H);
      return d.text();
    };
  };
  const Route routes[] = {
      {"8-node hexahedra, HEXA3D", hexa([](test::HexaDeck&) {}), 1e-7},
      {"8-node hexahedra on a moving-mesh loop at rest, ELAL3D", hexa([](test::HexaDeck& d) { d.iale = 2; }), 1e-7},
      {"prism cells, WEDS3D", hexa([](test::HexaDeck& d) {
         d.metod = 4, d.penalt = 1.0e4, d.relaxw = 0.01, d.epstr = 1e-10;
         d.periods = {{40, 1.0}}, d.nprint = 40;
         d.own_rows = test::prism_rows(d);
       }), 1e-7},
      {"8-node hexahedra, explicit-implicit step EXIM3D", hexa([](test::HexaDeck& d) {
         d.metod = 2, d.nstac = 0, d.ipenal = 0, d.penalt = 0.0;
         d.periods = {{300, 0.02}}, d.nprint = 300;
         d.free_pressure = [Ly = d.Ly](double, double y, double) { return !test::near(y, 0.0) && !test::near(y, Ly); };
       }), 1e-6},
      {"4-node tetrahedra, TETR3D", tetra(4, 1), 1e-7},
      {"10-node tetrahedra, TETR3D", tetra(10, 1), 1e-7},
      {"10-node tetrahedra, segregated SEGR3D", tetra(10, 4), 1e-6},
  };
  const double c = std::cos(PI / 4), s = std::sin(PI / 4), tau = 0.5;
  for (const Route& route : routes) {
    SCOPED_TRACE(route.name);
    const ShearRun r = run_for_shear(route.deck());
    ASSERT_EQ(r.status, 0) << test::tail(r.console);
    ASSERT_FALSE(r.x.empty());
    ASSERT_EQ(r.shear.size(), r.x.size());
    int plate = 0;
    for (std::size_t n = 0; n < r.x.size(); ++n) {
      // Back to the box's frame. The plate nodes on the sides x = 0 and Lx
      // are left out: where a tetrahedron's four corners all lie on the
      // boundary (the plate's edge and the end's), its faces on the sides
      // share in their mean.
      const double x = r.x[n][0], y = c * r.x[n][1] + s * r.x[n][2], z = -s * r.x[n][1] + c * r.x[n][2];
      if ((test::near(x, 0.0) || test::near(x, 1.0)) && (test::near(z, 0.0) || std::fabs(z - H) < 1e-9)) continue;
      const double want = test::near(z, 0.0) ? tau : std::fabs(z - H) < 1e-9 ? -tau : 0.0;
      plate += want != 0.0;
      const Vec3 expect = {0.0, want * c, want * s};
      for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(r.shear[n][k], expect[k], route.tol) << "node " << n + 1 << " at y' " << y << " z' " << z;
    }
    EXPECT_GT(plate, 0);
  }
}

// The pulsating chamber (MODMOT = 1: the mesh scaled about the origin,
// every prescribed value times the inflow factor that fills it, 1.6 at its
// peak here) of 2 x 2 x 2 hexahedra, walls on every face but the open one
// x = 1, fed through the middle node of the face x = 0, which slides along
// it with the chamber. Over a period of 40 steps that inlet stays an inlet
// (no shear at its middle node) at every step whose inflow is above a tenth
// of its peak, under IALE = 0 and on the moving-mesh loop. (Before, it was
// a wall at the two steps next to the inflow's turns, 10 and 30.)
TEST(WallFaces, AnInletOfThePulsatingChamberStaysAnInletAsItsInflowSwings) {
  for (const int iale : {0, 2}) {
    SCOPED_TRACE("IALE=" + std::to_string(iale));
    test::HexaDeck d;
    d.modmot = 1, d.tperm = 1.0, d.volchg = 0.1, d.dmot = 0.1;
    d.nstac = 0, d.iale = iale;
    d.periods = {{40, 0.025}}, d.nprint = 1, d.ibound = 1;
    d.visc = 0.1;
    d.fixed = [](double x, double y, double z, int q) {
      const bool side = x < 1e-12 || y < 1e-12 || y > 1 - 1e-12 || z < 1e-12 || z > 1 - 1e-12;
      return q <= 3 && side && x < 1 - 1e-12;
    };
    d.value = [](double x, double y, double z, int q) {
      return q == 1 && x == 0.0 && test::near(y, 0.5) && test::near(z, 0.5) ? 1e-4 : 0.0;
    };
    test::TempDir dir;
    std::string console;
    ASSERT_EQ(run_in(dir, d.text(), console), 0) << test::tail(console);
    const int N = d.node(0, 1, 1);
    std::vector<double> inflow, shear;
    for (int K = 1; K <= 40; ++K) {
      char name[16];
      std::snprintf(name, sizeof name, "GOLT%04d.vtk", K);
      const auto u = test::vtk_vectors(dir / name, "Velocities"), t = test::vtk_vectors(dir / name, "ShearStress");
      ASSERT_FALSE(u.empty() || t.empty()) << name;
      inflow.push_back(u[N - 1][0]);
      shear.push_back(std::hypot(t[N - 1][0], t[N - 1][1], t[N - 1][2]));
    }
    double peak = 0.0;
    for (double v : inflow) peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 1.0);
    for (int K = 1; K <= 40; ++K)
      if (std::fabs(inflow[K - 1]) > 0.1 * peak) {
        EXPECT_EQ(shear[K - 1], 0.0) << "step " << K << ", inflow " << inflow[K - 1];
      }
  }
}

// The plane case: examples/channel.dat (8 x 4 nine-node elements over
// 4 x 1, mu = 0.1) as Couette flow turned by 45 degrees, the plate y' = 1
// sliding at U = 1 along itself with u on time function 2 and v on 3, the
// inlet x' = 0 fed the profile U y' (same functions), the outlet x' = 4
// open. The wall shear is mu U / H = 0.1 along the flow on the lower wall
// and its opposite on the plate, at every node of both, on the coupled loop
// and on the moving-mesh loop at rest. (The plate's sides counted as flow
// sides before: 0 at every plate node. Holding the outlet's v at 0, as the
// unturned deck does, restrains the flow there once turned: that deck's
// plate mean 0.108 is no exact answer.)
TEST(WallFaces, ObliqueSlidingPlaneWallOnTwoTimeFunctionsIsAWall) {
  const double c = std::cos(PI / 4), s = std::sin(PI / 4), tau = 0.1;
  for (const int iale : {0, 2}) {
    SCOPED_TRACE("IALE=" + std::to_string(iale));
    test::PlaneDeck d;
    d.nx = 8, d.ny = 4;
    d.W = 4.0;
    d.visc = 0.1;
    d.iale = iale;
    d.ibound = 1;
    d.place = turned(PI / 4);
    d.fixed = [](double x, double y, int k) { return k <= 2 && (x == 0.0 || y == 0.0 || y == 1.0); };
    d.value = [=](double, double y, int k) { return k == 1 ? c * y : k == 2 ? s * y : 0.0; };
    d.tf_of = [](double, double, int k) { return k + 1; };
    d.more_tf = TWO_CONSTANTS;
    const ShearRun r = run_for_shear(d.text());
    ASSERT_EQ(r.status, 0) << test::tail(r.console);
    ASSERT_EQ(r.shear.size(), static_cast<std::size_t>(d.np()));
    for (int i = 0; i < d.mx(); ++i)
      for (int j : {0, d.my() - 1}) {
        const double want = j == 0 ? tau : -tau;
        const Vec3& t = r.shear[d.node(i, j) - 1];
        EXPECT_NEAR(t[0], want * c, 1e-6) << "node " << d.node(i, j);
        EXPECT_NEAR(t[1], want * s, 1e-6) << "node " << d.node(i, j);
      }
  }
}

}  // namespace
}  // namespace golt
