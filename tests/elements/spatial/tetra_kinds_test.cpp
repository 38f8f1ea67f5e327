// Whole spatial decks of every tetrahedral kind solved by the program and
// compared with known answers: a quadratic harmonic temperature (exact for
// the quadratic cells on every route, second order for the linear ones),
// plane Poiseuille flow in the mixed form of 10-node cells (exact, with
// traction records on any face in any node order), the square duct of the
// table of kinds and forms, and the excitation model on a uniform potential.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "elements/spatial/excitation.hpp"
#include "support/hexa_deck.hpp"
#include "support/plane_deck.hpp"
#include "support/spatial_deck.hpp"
#include "support/test_support.hpp"

namespace golt {
namespace {

using test::near;
using test::SpatialDeck;

struct Solved {
  int status = -1;
  std::string listing;
};

Solved solve_deck(const std::string& text) {
  test::TempDir dir;
  test::write_file(dir / "case.dat", text);
  Solved r;
  r.status = test::run_deck_in_process("case.dat");
  r.listing = test::read_file(dir / "case.lst");
  return r;
}
Solved solve(const SpatialDeck& d) { return solve_deck(d.text()); }

// Largest nodal error of degree of freedom dof against exact(x, y, z), over
// the nodes where `where` holds.
template <class Exact, class Where>
double max_error(const SpatialDeck& d, int dof, Exact exact, Where where) {
  const auto xyz = d.coordinates();
  double e = 0.0;
  for (int n = 1; n <= d.np(); ++n) {
    const auto& c = xyz[n - 1];
    if (!where(n)) continue;
    e = std::max(e, std::fabs(test::node_value(n, dof) - exact(c[0], c[1], c[2])));
  }
  return e;
}

bool on_box(const SpatialDeck& d, double x, double y, double z) {
  return near(x, 0) || near(y, 0) || near(z, 0) || near(x, d.Lx) || near(y, d.Ly) || near(z, d.Lz);
}

// Every route of the loop: skyline pair, symmetric skyline, sparse path, and
// the factors of iteration 0 reused.
struct Route {
  int indsym, indspa, indfac;
};
// INDSYM 2: any value but 1 is the unsymmetric pair, as 0.
constexpr Route ROUTES[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {2, 0, 0}};

double harmonic(double x, double y, double z) { return x * x - y * y + 2.0 * y * z; }

SpatialDeck conduction(int kind, int n) {
  SpatialDeck d;
  d.kind = kind;
  d.nx = d.ny = d.nz = n;
  d.Lx = 1.0, d.Ly = 1.5, d.Lz = 1.25;
  d.indfl = 2;
  d.cond = 2.5;
  d.penalt = kind == 5 ? 0.0 : 1.0e6;  // 5-node cells have no penalty form
  d.fixed = [d](double x, double y, double z, int dof) { return dof == 5 && on_box(d, x, y, z); };
  d.value = [](double x, double y, double z, int) { return harmonic(x, y, z); };
  return d;
}

// T = x^2 - y^2 + 2yz on the faces of a box: the quadratic cells take it at
// every node to round-off on every route (skyline pair, symmetric skyline,
// sparse, and factors of iteration 0 reused). A steady run carries no
// excitation source: iteration 0 gives the exact field, iteration 1
// confirms.
TEST(TetraKinds, QuadraticCellsReproduceAQuadraticHarmonicTemperature) {
  for (int kind : {10, 11})
    for (const Route& r : ROUTES) {
      SCOPED_TRACE(testing::Message() << kind << " nodes, INDSYM " << r.indsym << " INDSPA " << r.indspa
                                      << " INDFAC " << r.indfac);
      SpatialDeck d = conduction(kind, 2);
      d.indsym = r.indsym, d.indspa = r.indspa, d.indfac = r.indfac;
      const Solved run = solve(d);
      ASSERT_EQ(run.status, 0) << test::tail(run.listing);
      EXPECT_LT(max_error(d, 5, harmonic, [](int) { return true; }), 1e-12);
      EXPECT_EQ(test::occurrences(run.listing, "zapre="), 2);
    }
}

// Transient conduction at steps far longer than the excitation model's
// recovery time (13.2 DT = 13.2): from rest the box relaxes to its steady
// harmonic field, which the quadratic cells hold exactly, under backward
// Euler and BDF2, on the skyline and the sparse route. The source enters
// iteration 0 of each step and the next takes it out; its recovery variable
// must stay bounded meanwhile (stepped explicitly it grew twelvefold a step,
// and by step 30 the field was lost to its round-off, 1E+10 off, with the
// run ending normally).
TEST(TetraKinds, LongStepsOfTransientConductionReachTheSteadyField) {
  for (int kind : {10, 11})
    for (int nstac : {0, 2})
      for (int indspa : {0, 1}) {
        SCOPED_TRACE(testing::Message() << kind << " nodes, NSTAC " << nstac << ", INDSPA " << indspa);
        SpatialDeck d = conduction(kind, 2);
        d.nstac = nstac, d.indspa = indspa;
        d.dens = 1.5, d.spech = 2.0;
        d.periods = {{30, 1.0}};
        d.nprint = 30;
        d.epstr = 1e-10;
        const Solved run = solve(d);
        ASSERT_EQ(run.status, 0) << test::tail(run.listing);
        EXPECT_LT(max_error(d, 5, harmonic, [](int) { return true; }), 1e-10);
      }
}

// The linear cells converge at second order: the field at the cell centres
// (the mean of the corners, or the bubble node's own value), compared with
// the exact one. (On this structured mesh their corner values happen to be
// exact.)
TEST(TetraKinds, LinearCellsConvergeAtSecondOrder) {
  for (int kind : {4, 5}) {
    SCOPED_TRACE(kind);
    double e[2];
    for (int k = 0; k < 2; ++k) {
      SpatialDeck d = conduction(kind, 3 << k);
      d.indspa = 1;
      ASSERT_EQ(solve(d).status, 0);
      e[k] = 0.0;
      for (const auto& c : d.cells()) {
        double x[3] = {}, mean = 0.0;
        for (int v = 0; v < 4; ++v) {
          mean += test::node_value(c.n[v], 5) / 4.0;
          for (int q = 0; q < 3; ++q) x[q] += c.c[v][q] / 4.0;
        }
        const double value = kind == 5 ? test::node_value(c.n[4], 5) : mean;
        e[k] = std::max(e[k], std::fabs(value - harmonic(x[0], x[1], x[2])));
      }
    }
    EXPECT_GT(e[0], 1e-4);
    EXPECT_GT(e[0] / e[1], 3.5) << e[0] << " " << e[1];
  }
}

// Plane Poiseuille flow between y = 0 and y = h in 10-node mixed cells:
// u = G/(2 mu) y (h - y), p = p_in - G x. Driven by the body force GX with
// p = 0 at both ends, or by the end pressures with traction records on the
// end faces in scrambled node order (the end faces' records give the
// boundary term of the pressure; a record on a wall, whose rows are all
// prescribed, would do nothing and is refused at input).
TEST(TetraKinds, PoiseuilleIsExactInTenNodeMixedCells) {
  const double G = 0.6, mu = 0.5, h = 1.0, L = 2.0;
  for (int drive = 0; drive < 2; ++drive)
    for (const Route& r : ROUTES) {
      // The symmetric solver cannot take the face loads of the end faces,
      // whose velocities are free: refused at input (tetra_input_test).
      if (drive == 1 && r.indsym == 1) continue;
      SCOPED_TRACE(testing::Message() << (drive ? "end pressures" : "GX") << ", INDSYM " << r.indsym
                                      << " INDSPA " << r.indspa << " INDFAC " << r.indfac);
      SpatialDeck d;
      d.kind = 10;
      d.nx = 2, d.ny = 2, d.nz = 1;
      d.Lx = L, d.Ly = h, d.Lz = 0.5;
      d.ipenal = 0, d.penalt = 0.0, d.material = 0;
      d.visc = mu;
      d.indsym = r.indsym, d.indspa = r.indspa, d.indfac = r.indfac;
      d.gx = drive ? 0.0 : G;
      const double p_in = drive ? G * L : 0.0;
      d.fixed = [=](double x, double y, double z, int dof) {
        if (near(y, 0) || near(y, h)) return dof <= 3;
        if (dof == 3) return near(z, 0) || near(z, 0.5) || near(x, 0) || near(x, L);
        if (dof == 2 || dof == 4) return near(x, 0) || near(x, L);
        return false;
      };
      d.value = [=](double x, double, double, int dof) { return dof == 4 && near(x, 0) ? p_in : 0.0; };
      if (drive) {
        // Faces on one boundary plane each (a face whose corners lie on
        // two different walls is inside the fluid).
        const int ends[2][2] = {{0, 0}, {0, 2 * d.nx}};
        for (const auto& [axis, at] : ends)
          for (const auto& r : d.face_records([axis, at](int i, int j, int) { return (axis ? j : i) == at; }))
            d.tractions.push_back(r);
        std::reverse(d.tractions.begin(), d.tractions.end());
        for (std::size_t r = 0; r < d.tractions.size(); ++r)
          std::rotate(d.tractions[r].begin() + 1, d.tractions[r].begin() + 1 + r % 3, d.tractions[r].begin() + 4);
      }
      const Solved run = solve(d);
      ASSERT_EQ(run.status, 0) << test::tail(run.listing);
      auto u = [=](double, double y, double) { return G / (2 * mu) * y * (h - y); };
      auto zero = [](double, double, double) { return 0.0; };
      auto p = [=](double x, double, double) { return p_in - (drive ? G * x : 0.0); };
      auto all = [](int) { return true; };
      EXPECT_LT(max_error(d, 1, u, all), 1e-12);
      EXPECT_LT(max_error(d, 2, zero, all), 1e-12);
      EXPECT_LT(max_error(d, 3, zero, all), 1e-12);
      EXPECT_LT(max_error(d, 4, p, [&d](int n) { return d.pressure_node(n); }), 1e-11);
    }
}

// A closed box of mixed cells (10 nodes unless `kind` says), no slip on its
// walls (the lid z = Lz moving at u = lid), under a body force along z, its
// pressure fixed to 0 at the top corner x = y = 0.
SpatialDeck closed_box(double rho, double mu, double gz, double lid, int kind = 10, int n = 2) {
  SpatialDeck d;
  d.kind = kind;
  d.nx = d.ny = d.nz = n;
  d.Lx = 1.0, d.Ly = 0.75, d.Lz = 0.5;
  d.ipenal = 0, d.penalt = 0.0, d.material = 0;
  d.dens = rho, d.visc = mu, d.gz = gz;
  d.fixed = [d](double x, double y, double z, int dof) {
    if (dof <= 3) return on_box(d, x, y, z);
    return dof == 4 && near(x, 0) && near(y, 0) && near(z, d.Lz);
  };
  d.value = [d, lid](double, double, double z, int dof) { return dof == 1 && near(z, d.Lz) ? lid : 0.0; };
  return d;
}

// At rest: u = 0 and the hydrostatic p = rho GZ (z - Lz), which the cells
// hold exactly. The velocities of the answer are the rounding of the solve,
// so the run converges only on the velocity scale of its pressure and body
// force: iteration 1 confirms iteration 0, in any units.
TEST(TetraKinds, ClosedBoxAtRestConvergesToTheHydrostaticPressure) {
  struct Case {
    const char* what;
    double rho, mu, gz;
  } const cases[] = {
      {"unit fluid", 1.0, 1.0, -1.0},
      {"water in SI units", 1000.0, 1.0e-3, -9.81},
      {"a viscous fluid in small units", 1.0e-3, 50.0, -2.0e-4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SpatialDeck d = closed_box(c.rho, c.mu, c.gz, 0.0);
    const Solved run = solve(d);
    ASSERT_EQ(run.status, 0) << test::tail(run.listing);
    EXPECT_EQ(test::occurrences(run.listing, "zapre="), 2);
    const double P = c.rho * std::fabs(c.gz) * d.Lz;
    auto p = [&](double, double, double z) { return c.rho * c.gz * (z - d.Lz); };
    EXPECT_LT(max_error(d, 4, p, [&d](int n) { return d.pressure_node(n); }), 1e-12 * P);
    auto zero = [](double, double, double) { return 0.0; };
    for (int k = 1; k <= 3; ++k) EXPECT_LT(max_error(d, k, zero, [](int) { return true; }), 1e-14 * P * d.Lz / c.mu);
  }
}

// A box of 10-node mixed cells at rest, no slip on five walls and no body
// force, open at x = Lx (traction records) with its pressure given there
// as p0: u = 0 and p = p0 exactly, whatever p0, on straight-sided and on
// curved cells. The curved ones: every node written through the quadratic
// map (x, y + c (Lx - x) z, z + c (Lx - x) y), so the edge nodes leave their
// edges' midpoints in directions that vary from edge to edge, as on a
// wall's curve, and the open face stays flat with straight edges. (A bend
// along one direction, as `bend` makes, keeps the cofactors of the map
// linear and the 4-point rule exact for a uniform pressure.) The curved
// cells' coupling had been taken on the 4-point rule, which integrates it
// only on an affine map: a uniform pressure was not balanced, and p0 drove
// a flow of its own (|u| 4.7E-5 p0 h / mu at c = 0.3, p off by 1.1E-4 p0).
TEST(TetraKinds, UniformPressureLevelRestsOnCurvedCells) {
  const double rho = 1.3, mu = 0.4;
  for (double c : {0.0, 0.3})
    for (double p0 : {1.0e3, 1.0e5}) {
      SCOPED_TRACE(testing::Message() << "curvature " << c << ", p0 " << p0);
      SpatialDeck d;
      d.kind = 10;
      d.nx = d.ny = d.nz = 2;
      d.Lx = 1.0, d.Ly = 0.75, d.Lz = 0.5;
      d.place = [c, L = d.Lx](const std::array<double, 3>& x) {
        return std::array<double, 3>{x[0], x[1] + c * (L - x[0]) * x[2], x[2] + c * (L - x[0]) * x[1]};
      };
      d.ipenal = 0, d.penalt = 0.0, d.material = 0;
      d.dens = rho, d.visc = mu;
      d.fixed = [d](double x, double y, double z, int dof) {
        if (dof <= 3) return near(x, 0) || near(y, 0) || near(y, d.Ly) || near(z, 0) || near(z, d.Lz);
        return dof == 4 && near(x, d.Lx);
      };
      d.value = [p0](double, double, double, int dof) { return dof == 4 ? p0 : 0.0; };
      for (const auto& r : d.face_records([&d](int i, int, int) { return i == 2 * d.nx; })) d.tractions.push_back(r);
      const Solved run = solve(d);
      ASSERT_EQ(run.status, 0) << test::tail(run.listing);
      auto zero = [](double, double, double) { return 0.0; };
      auto level = [p0](double, double, double) { return p0; };
      double u = 0.0;
      for (int k = 1; k <= 3; ++k) u = std::max(u, max_error(d, k, zero, [](int) { return true; }));
      const double p = max_error(d, 4, level, [&d](int n) { return d.pressure_node(n); });
      std::printf("box at rest, curvature %.1f, p0 %.0e: |u| %.2e p0 h / mu, |p - p0| %.2e p0\n", c, p0,
                  u * mu / (p0 * 0.25), p / p0);
      EXPECT_LT(u, 1e-12 * p0 * 0.25 / mu);
      EXPECT_LT(p, 1e-12 * p0);
    }
}

// 5-node cells end their step with the pressure of their coupled iterations:
// at rest under gravity the hydrostatic rho |g| (Lz - z), which their
// degree-4 rule balances against the body force exactly, and in Couette flow
// (u = U z / Lz given on every face) 0. (A pressure-only phase after the
// coupled one had ended with p = 0 at rest and |p| up to 28 in Couette flow.)
TEST(TetraKinds, FiveNodeCellsEndWithTheRightPressure) {
  {
    SCOPED_TRACE("closed box at rest");
    const SpatialDeck d = closed_box(1.0, 1.0, -1.0, 0.0, 5, 3);
    const Solved run = solve(d);
    ASSERT_EQ(run.status, 0) << test::tail(run.listing);
    auto p = [&](double, double, double z) { return d.Lz - z; };
    EXPECT_LT(max_error(d, 4, p, [&d](int n) { return d.pressure_node(n); }), 1e-12 * d.Lz);
  }
  {
    SCOPED_TRACE("Couette flow");
    const double U = 2.0;
    SpatialDeck d = closed_box(1.0, 0.5, 0.0, U, 5, 3);
    d.value = [&d, U](double, double, double z, int dof) { return dof == 1 ? U * z / d.Lz : 0.0; };
    const Solved run = solve(d);
    ASSERT_EQ(run.status, 0) << test::tail(run.listing);
    auto zero = [](double, double, double) { return 0.0; };
    EXPECT_LT(max_error(d, 4, zero, [&d](int n) { return d.pressure_node(n); }), 1e-12);
    auto u = [&](double, double, double z) { return U * z / d.Lz; };
    EXPECT_LT(max_error(d, 1, u, [](int) { return true; }), 1e-12);
  }
}

// A slow lid in the same box of water (Re 100 on the box): the flow is its
// own, far below the velocity scale of the hydrostatic pressure, and Newton
// needs several iterations for it. With room for two it must end as not
// converged (the message, a non-zero status); with room enough it converges.
TEST(TetraKinds, SlowLidUnderGravityIsJudgedOnItsOwnVelocity) {
  for (int maxit : {1, 30}) {
    SCOPED_TRACE(maxit);
    SpatialDeck d = closed_box(1000.0, 1.0e-3, -9.81, 1.0e-4);
    d.maxit = maxit;
    const Solved run = solve(d);
    if (maxit == 1) {
      EXPECT_EQ(run.status, 1);
      EXPECT_NE(run.listing.find("ITERATIONS WITHOUT MAKING CONVERGENCE"), std::string::npos);
    } else {
      ASSERT_EQ(run.status, 0) << test::tail(run.listing);
      EXPECT_GT(test::occurrences(run.listing, "zapre="), 3);
    }
  }
}

// A closed unit box of n^3 bricks at rest under gravity along y (rho 1.2,
// mu 0.5, FB2 -9.81) in the penalty form, no slip on every wall: the largest
// nodal speed. The velocity scale of the load is rho |g| L^2 / mu = 23.5.
template <class Deck>
double penalty_box_at_rest(Deck d, int n, double lambda) {
  d.nx = d.ny = d.nz = n;
  d.Lx = d.Ly = d.Lz = 1.0;
  d.ipenal = 1, d.penalt = lambda, d.material = 1;
  d.dens = 1.2, d.visc = 0.5, d.gy = -9.81;
  d.fixed = [](double x, double y, double z, int dof) {
    auto wall = [](double c) { return near(c, 0.0) || near(c, 1.0); };
    return dof <= 3 && (wall(x) || wall(y) || wall(z));
  };
  const Solved run = solve_deck(d.text());
  EXPECT_EQ(run.status, 0) << test::tail(run.listing);
  const int np = icontr_at(ints(LHEAD_WORD)[2]).NPT;
  double u = 0.0;
  for (int node = 1; node <= np; ++node)
    for (int k = 1; k <= 3; ++k) u = std::max(u, std::fabs(test::node_value(node, k)));
  return u;
}

// The penalty forms hold the fluid at rest up to their own compressibility:
// the hydrostatic pressure is -lambda div u, so |u| falls as 1/lambda (4-,
// 10-node cells and 8-node bricks: 2.2e-6, 4.4e-6, 5.9e-6 at 1e6, a thousand
// times less at 1e9). 11-node cells integrate the penalty term with the
// 4-point rule of degree 2, which with their bubble keeps them free of the
// locking of the 4- and 10-node penalty forms, but which does not integrate
// the hydrostatic pressure against the quartic bubble exactly: the body
// force is not wholly balanced by the penalty pressure, and the rest drives
// a slow circulation whatever lambda is (|u| 0.0185 on 2^3 bricks, 0.0067
// on 6^3: the rule's consistency error, falling with the mesh). The exact
// 11-point rule holds the box (|u| 4.7e-6 at 1e6) but locks.
TEST(TetraKinds, PenaltyFormsHoldAClosedBoxAtRest) {
  const double U = 1.2 * 9.81 / 0.5, mu = 0.5;
  for (double lambda : {1e6, 1e9}) {
    SCOPED_TRACE(lambda);
    for (int kind : {4, 10}) {
      SCOPED_TRACE(kind);
      SpatialDeck d;
      d.kind = kind;
      EXPECT_LT(penalty_box_at_rest(d, 2, lambda), U * mu / lambda);
    }
    test::HexaDeck h;
    EXPECT_LT(penalty_box_at_rest(h, 2, lambda), U * mu / lambda) << "8-node bricks";
  }
  SpatialDeck d;
  d.kind = 11;
  const double coarse = penalty_box_at_rest(d, 2, 1e6);
  EXPECT_NEAR(penalty_box_at_rest(d, 2, 1e9), coarse, 1e-3 * coarse);  // not the penalty's own
  EXPECT_LT(coarse, 1e-3 * U);
  EXPECT_LT(penalty_box_at_rest(d, 4, 1e6), 0.6 * coarse);  // the rule's, falling with the mesh
}

// ---- the square duct --------------------------------------------------------

constexpr double DUCT_Q = 0.0351443;  // flow rate of the unit square, G/mu = 1

double flow_rate(const SpatialDeck& d) {
  return test::inlet_flow_rate(d, [](int n) { return test::node_value(n, 1); });
}

struct DuctResult {
  int status = -1;
  double q = 0.0, gradient = 0.0;
  bool warned = false;
};

// Driven by GX = 1 (p = 0 at both ends), or, in the mixed forms, by the end
// pressures 2 and 0 over a length of 2 with traction records on the end faces
// (the gradient comes back at the middle section).
DuctResult duct(int kind, int n, bool mixed, bool by_pressure) {
  // The penalty forms over two cells, so that the cross-flow components
  // have free nodes inside (one cell: every node lies on an end face).
  const int along = by_pressure || !mixed ? 2 : 1;
  const double L = by_pressure ? 2.0 : static_cast<double>(along) / n;
  SpatialDeck d = test::square_duct(kind, n, along, L, mixed);
  d.indspa = 1;
  d.visc = 1.0;
  if (by_pressure) {
    d.value = [](double x, double, double, int dof) { return dof == 4 && near(x, 0) ? 2.0 : 0.0; };
    d.tractions = d.face_records([&d](int i, int, int) { return i == 0 || i == d.m() * d.nx; });
  } else {
    d.gx = 1.0;
  }
  const Solved run = solve(d);
  DuctResult r;
  r.status = run.status;
  // The input warning reaches the console and the listing.
  r.warned = run.listing.find("TETRAHEDRA IN THE PENALTY FORM") != std::string::npos;
  if (r.status != 0) return r;
  r.q = flow_rate(d);
  if (by_pressure) {
    // Mean pressure of the corner nodes of the middle section, over L/2.
    double s = 0.0;
    int m = 0;
    const auto xyz = d.coordinates();
    for (int node = 1; node <= d.np(); ++node)
      if (d.pressure_node(node) && near(xyz[node - 1][0], 1.0)) {
        s += test::node_value(node, 4);
        ++m;
      }
    r.gradient = (2.0 - s / m) / 1.0;
  }
  return r;
}

TEST(TetraKinds, SquareDuctFlowRateOfTheMixedForms) {
  {
    const DuctResult r = duct(10, 8, true, false);
    ASSERT_EQ(r.status, 0);
    EXPECT_NEAR(r.q, DUCT_Q, 1e-3 * DUCT_Q);
    EXPECT_FALSE(r.warned);
  }
  {
    const DuctResult r = duct(10, 4, true, true);
    ASSERT_EQ(r.status, 0);
    EXPECT_NEAR(r.q, DUCT_Q, 2e-2 * DUCT_Q);
    EXPECT_NEAR(r.gradient, 1.0, 1e-2);
  }
  for (bool by_pressure : {false, true}) {
    SCOPED_TRACE(by_pressure);
    const DuctResult r = duct(5, 16, true, by_pressure);
    ASSERT_EQ(r.status, 0);
    EXPECT_NEAR(r.q, DUCT_Q, 2e-2 * DUCT_Q);
    if (by_pressure) {
      EXPECT_NEAR(r.gradient, 1.0, 2e-2);
    }
  }
}

// The penalty forms: reported, and within 5 % at 16 cells a side (the
// structured duct hides the locking that the input warns of for 4- and
// 10-node cells; the warning of every kind says that the pressure is not
// usable).
TEST(TetraKinds, SquareDuctOfThePenaltyForms) {
  for (int kind : {4, 10, 11}) {
    const DuctResult r = duct(kind, 16, false, false);
    ASSERT_EQ(r.status, 0) << kind;
    const double error = std::fabs(r.q - DUCT_Q) / DUCT_Q;
    std::printf("square duct, %d-node penalty form, 16 cells a side: Q = %.6g (error %.2f %%)\n", kind, r.q,
                100 * error);
    EXPECT_LT(error, 0.05) << kind;
    EXPECT_TRUE(r.warned) << kind;
  }
}

// Plane Poiseuille flow between y = 0 and 1, fed with u = 4 y (1 - y) at
// x = 0 and open at x = 2 (w = 0 on z = 0 and 0.5): p = 4 (2 - x), a drop
// of 8. 11-node cells in the penalty form, 4 x 2 x 1 bricks, straight-sided
// and with their inner edge nodes off their edges (curved cells). The
// penalty term had been taken on the 5-point rule, whose centroid weight
// -0.8 makes it indefinite on a curved cell, and the pressure recovered at
// the points of another rule: on the curved cells u came 0.15 off and the
// inner pressures up to 1.1e4, status 0. Both now as on straight cells: u
// within 0.04 and the inner pressures within 0.7 (constant cell pressures
// averaged at the nodes).
TEST(TetraKinds, ElevenNodePenaltyCellsHoldPoiseuilleOnCurvedCells) {
  for (double bend : {0.0, 0.1}) {
    SCOPED_TRACE(bend);
    SpatialDeck d;
    d.kind = 11;
    d.nx = 4, d.ny = 2, d.nz = 1;
    d.Lx = 2.0, d.Ly = 1.0, d.Lz = 0.5;
    d.bend = bend;
    d.indspa = 1, d.material = 0, d.visc = 0.5;
    d.fixed = [](double x, double y, double z, int dof) {
      if (near(y, 0) || near(y, 1) || near(x, 0)) return dof <= 3;
      return dof == 3 && (near(z, 0) || near(z, 0.5));
    };
    d.value = [](double x, double y, double, int dof) { return dof == 1 && near(x, 0) ? 4 * y * (1 - y) : 0.0; };
    const Solved run = solve(d);
    ASSERT_EQ(run.status, 0) << test::tail(run.listing);
    auto u = [](double, double y, double) { return 4 * y * (1 - y); };
    auto p = [](double x, double, double) { return 4 * (2 - x); };
    const auto xyz = d.coordinates();
    auto inner = [&xyz](int n) { return xyz[n - 1][0] > 0.4 && xyz[n - 1][0] < 1.6; };
    EXPECT_LT(max_error(d, 1, u, [](int) { return true; }), 0.04);
    EXPECT_LT(max_error(d, 4, p, inner), 0.7);
  }
}

// A stiff penalty (PENALT / mu = 5e7): the cross-flow components, zero in the
// answer, carry rounding of about 1e-8 of the axial speed, far above their
// own floor. Judged against the velocity as a whole they pass, and the run
// converges in a few iterations to the duct's flow rate G / mu Q.
TEST(TetraKinds, StiffPenaltyDuctConvergesDespiteCrossFlowRounding) {
  SpatialDeck d = test::square_duct(10, 4, 2, 0.5, false);
  d.visc = 0.02;
  d.gx = 1.0;
  const Solved run = solve(d);
  ASSERT_EQ(run.status, 0) << test::tail(run.listing);
  EXPECT_LE(test::occurrences(run.listing, "zapre="), 5);
  EXPECT_NEAR(flow_rate(d), DUCT_Q / 0.02, 1e-2 * DUCT_Q / 0.02);
}

// ---- natural convection ----------------------------------------------------------

// Nu = 1 + <u T> / alpha over the cube, from the nodes on a grid of m
// intervals a side: by Simpson's rule for the quadratic cells (m even), by
// the trapezoidal rule for the trilinear ones.
double nusselt(const std::vector<std::array<double, 3>>& xyz, int m, bool simpson) {
  const double h = 1.0 / m;
  double s = 0.0;
  for (std::size_t n = 0; n < xyz.size(); ++n) {
    double w = 1.0;
    for (double c : xyz[n]) {
      const long i = std::lround(c * m);
      const bool end = i == 0 || i == m;
      w *= simpson ? h / 3 * (end ? 1 : i % 2 ? 4 : 2) : (end ? h / 2 : h);
    }
    const int node = static_cast<int>(n) + 1;
    s += w * test::node_value(node, 1) * test::node_value(node, 5);
  }
  return 1.0 + s;
}

// Steady natural convection at Ra 1e4 on 10-node mixed cells converges in a
// few Newton iterations (the heat rows carry their velocity columns) to the
// Nusselt number of 8-node hexahedra on the same grid of nodes.
TEST(TetraKinds, SteadyNaturalConvectionConvergesAsOnHexahedra) {
  SpatialDeck t;
  t.kind = 10, t.nx = t.ny = t.nz = 4;
  t.ipenal = 0, t.penalt = 0.0, t.material = 0;
  test::natural_convection_cube(t);
  const Solved tr = solve(t);
  ASSERT_EQ(tr.status, 0) << test::tail(tr.listing);
  EXPECT_LE(test::occurrences(tr.listing, "zapre="), 7);
  const double nu_tet = nusselt(t.coordinates(), 2 * t.nx, true);

  test::HexaDeck x;
  x.nodes = 8, x.nx = x.ny = x.nz = 8;
  test::natural_convection_cube(x);
  {
    test::TempDir dir;
    test::write_file(dir / "case.dat", x.text());
    ASSERT_EQ(test::run_deck_in_process("case.dat"), 0);
    std::vector<std::array<double, 3>> xyz(static_cast<std::size_t>(x.np()));
    for (const auto& [g, n] : x.numbering())
      xyz[n - 1] = {x.x(std::get<0>(g)), x.y(std::get<1>(g)), x.z(std::get<2>(g))};
    const double nu_hex = nusselt(xyz, x.nx, false);
    std::printf("natural convection Ra 1e4: Nu %.5f (10-node cells), %.5f (8-node hexahedra)\n", nu_tet,
                nu_hex);
    EXPECT_GT(nu_hex, 1.5);
    EXPECT_NEAR(nu_tet, nu_hex, 2e-2 * nu_hex);
  }
}

// ---- excitation ---------------------------------------------------------------

// A uniform potential in an insulated box follows the model's two equations,
// stepped as the model orders them: w first, from the step-start potential,
// then V explicitly with the source of the step start,
//   w' = w + 13.2 DT (u - w),   V' = V + DT S(V, w') / (rho c),
// u = (V + 0.085) / 0.12, S = (-2600 (0.13 - u)(1 - u) - 1000 w)(V + 0.085),
// with the model's single-precision constants. Each step is accepted after
// iteration 0 (a loose EPSTR), the only iteration that carries the source. The
// potential starts from the INITIAL-VALUE-CARD's T at every node.
TEST(TetraKinds, UniformPotentialFollowsTheExcitationModel) {
  const double DT = 2e-4, rho = 1.5, c = 2.0;
  for (int kind : {4, 10})
    for (double start : {0.0, -0.05}) {
      SCOPED_TRACE(testing::Message() << kind << " nodes, V from " << start);
      SpatialDeck d;
      d.kind = kind;
      d.nx = d.ny = d.nz = 2;
      d.indfl = 2, d.nstac = 0;
      d.periods = {{20, DT}};
      d.nprint = 20;
      d.epstr = 10.0;
      d.dens = rho, d.spech = c;
      // Conduction leaves the uniform field alone and damps the round-off
      // modes that an explicit source would grow on the quadratic cells,
      // whose mass block has negative corner row sums.
      d.cond = 100.0;
      d.initial_t = start;
      const Solved run = solve(d);
      ASSERT_EQ(run.status, 0) << test::tail(run.listing);
      double V = start, w = 0.0;
      for (int step = 1; step <= 20; ++step) {
        const double u = (V + 0.08500000089406967) / 0.11999999731779099;
        w = w + 13.199999928474426 * DT * (u - w);
        const double s = V + 0.08500000089406967;
        const double S = (0.0 - 2599.9999046325684 * (0.12999999523162842 - u) * (1.0 - u) - 1000.0 * w) * s;
        V = V + DT * S / (rho * c);
      }
      EXPECT_GT(std::fabs(V), 1e-3);
      EXPECT_LT(max_error(d, 5, [V](double, double, double) { return V; }, [](int) { return true; }), 1e-13);
      EXPECT_EQ(test::occurrences(run.listing, "zapre="), 20);  // one iteration a step
    }
}

// A column of cells without conductivity (CONDUC 0): nothing ties a node to
// its neighbours but the time term, so a uniform potential must stay uniform
// and follow the model's own recurrence at every node, on every tetrahedral
// kind, route and scheme. Backward Euler: w by forward Euler from the
// step-start potential, then V' = V + DT S(V, w') / (rho c). BDF2 (constant
// DT): its first step is backward Euler's; after it w takes the two-step
// Adams-Bashforth step and the source the potential extrapolated to the
// step's end, (3 V' - 4 V + V_) / (2 DT) = S(2 V - V_, w') / (rho c).
// (The 10-node cells' mass on their 4-point rule has rank 4: with nothing
// else in the temperature rows their system was singular, or its solution
// spread from -0.025 to 0.012 in step 1 and overflowed by step 4.)
TEST(TetraKinds, UniformPotentialStaysUniformWithoutConduction) {
  const double DT = 2e-4, rho = 1.5, c = 2.0;
  const int steps = 20;
  auto source = [](double V, double w) {
    const double s = V + 0.08500000089406967, u = s / 0.11999999731779099;
    return (0.0 - 2599.9999046325684 * (0.12999999523162842 - u) * (1.0 - u) - 1000.0 * w) * s;
  };
  auto scaled = [](double V) { return (V + 0.08500000089406967) / 0.11999999731779099; };
  const double f = 13.199999928474426 * DT;
  double euler = 0.0, bdf2 = 0.0;
  {
    double V = 0.0, w = 0.0;
    for (int step = 1; step <= steps; ++step) {
      w = w + f * (scaled(V) - w);
      V = V + DT * source(V, w) / (rho * c);
    }
    euler = V;
  }
  {
    double Vm = 0.0, wm = 0.0, w = f * scaled(0.0);
    double V = DT * source(0.0, w) / (rho * c);
    for (int step = 2; step <= steps; ++step) {
      const double w1 = w + f * (1.5 * (scaled(V) - w) - 0.5 * (scaled(Vm) - wm));
      const double V1 = (4.0 * V - Vm + 2.0 * DT * source(2.0 * V - Vm, w1) / (rho * c)) / 3.0;
      Vm = V, wm = w, V = V1, w = w1;
    }
    bdf2 = V;
  }
  ASSERT_NEAR(euler, 0.0299, 1e-4);
  ASSERT_GT(std::fabs(bdf2 - euler), 1e-4);
  for (int kind : {4, 5, 10, 11})
    for (int nstac : {0, 2})
      for (int indspa : {0, 1}) {
        SCOPED_TRACE(testing::Message() << kind << " nodes, NSTAC " << nstac << ", INDSPA " << indspa);
        SpatialDeck d;
        d.kind = kind;
        d.nx = d.ny = 1, d.nz = 3;
        d.Lz = 3.0;
        d.indfl = 2, d.nstac = nstac;
        d.indspa = indspa;
        d.periods = {{steps, DT}};
        d.nprint = steps;
        d.epstr = 1.0e3;  // each step accepted after iteration 0, which carries the source
        d.dens = rho, d.spech = c, d.cond = 0.0;
        d.penalt = kind == 5 ? 0.0 : 1.0e6;
        const Solved run = solve(d);
        EXPECT_EQ(run.status, 0) << test::tail(run.listing);
        if (run.status != 0) continue;
        const double V = nstac == 2 ? bdf2 : euler;
        EXPECT_LT(max_error(d, 5, [V](double, double, double) { return V; }, [](int) { return true; }), 1e-12);
      }
}

// The same uniform potential against the model's two equations integrated
// finely (classical Runge-Kutta at 1/2000 of the coarsest step), from V = 0
// over its rise to t = 0.004 (V 0.0296), at 20, 40 and 80 steps, on 4- and
// 10-node cells: backward Euler (NSTAC = 0) halves its error with DT, BDF2
// (NSTAC = 2) quarters it (7.5e-5, 1.8e-5, 4.6e-6).
// The explicit source of a BDF2 step stands for the step's end: it takes
// the potential extrapolated there and w the two-step Adams-Bashforth step.
// (The source at the time term's previous values u*, as the gather hands
// them, left BDF2 first order: errors 4.9e-4, 2.5e-4, 1.2e-4.)
TEST(TetraKinds, ExcitationSourceKeepsTheOrderOfTheTimeScheme) {
  const double rho = 1.5, c = 2.0, T = 0.004;
  auto model = [rho, c](const std::array<double, 2>& y) {
    const double s = y[0] + 0.08500000089406967, u = s / 0.11999999731779099;
    const double S = (0.0 - 2599.9999046325684 * (0.12999999523162842 - u) * (1.0 - u) - 1000.0 * y[1]) * s;
    return std::array<double, 2>{S / (rho * c), 13.199999928474426 * (u - y[1])};
  };
  std::array<double, 2> y{0.0, 0.0};
  const int fine = 40000;
  const double h = T / fine;
  for (int i = 0; i < fine; ++i) {
    auto at = [&](const std::array<double, 2>& k, double f) {
      return std::array<double, 2>{y[0] + f * k[0], y[1] + f * k[1]};
    };
    const auto k1 = model(y), k2 = model(at(k1, h / 2)), k3 = model(at(k2, h / 2)), k4 = model(at(k3, h));
    for (int q = 0; q < 2; ++q) y[q] += h / 6 * (k1[q] + 2 * k2[q] + 2 * k3[q] + k4[q]);
  }
  const double V = y[0];
  for (const int kind : {4, 10}) {
    for (const int nstac : {0, 2}) {
      SCOPED_TRACE(testing::Message() << kind << " nodes, " << (nstac == 2 ? "BDF2" : "backward Euler"));
      std::vector<double> errors;
      for (const int steps : {20, 40, 80}) {
        SpatialDeck d;
        d.kind = kind;
        d.nx = d.ny = d.nz = 2;
        d.indfl = 2, d.nstac = nstac;
        d.periods = {{steps, T / steps}};
        d.nprint = steps;
        d.epstr = 10.0;  // each step accepted after iteration 0, which carries the source
        d.dens = rho, d.spech = c, d.cond = 100.0;
        const Solved run = solve(d);
        ASSERT_EQ(run.status, 0) << test::tail(run.listing);
        errors.push_back(max_error(d, 5, [V](double, double, double) { return V; }, [](int) { return true; }));
      }
      for (int i = 0; i + 1 < 3; ++i) {
        const double ratio = errors[i] / errors[i + 1];
        if (nstac == 2) EXPECT_GT(ratio, 3.7) << errors[i] << " " << errors[i + 1];
        else EXPECT_NEAR(ratio, 2.0, 0.1) << errors[i] << " " << errors[i + 1];
      }
      EXPECT_LT(errors[2], nstac == 2 ? 1e-5 : 1e-4);
    }
  }
}

// The same rise under BDF2 in 40 steps to t = 0.004, once as one period and
// once with a period of -1 steps after step 20, which gives step 21 the
// number 20 (docs/DECKS.md 4.6): the steps taken are the same, so is the
// potential. The history of the source (and of the time term) had been
// shifted once per step number, and stayed a step stale from there on.
TEST(TetraKinds, ExcitationSourceUnderBdf2FollowsTheStepsTakenAcrossALoweredNumber) {
  const double DT = 1.0e-4;
  for (const int kind : {4, 10}) {
    SCOPED_TRACE(testing::Message() << kind << " nodes");
    std::vector<double> V[2];
    for (const bool lowered : {false, true}) {
      SpatialDeck d;
      d.kind = kind;
      d.nx = d.ny = d.nz = 2;
      d.indfl = 2, d.nstac = 2;
      d.periods = lowered ? std::vector<std::pair<int, double>>{{20, DT}, {-1, DT}, {20, DT}}
                          : std::vector<std::pair<int, double>>{{40, DT}};
      d.nprint = lowered ? 39 : 40;
      d.epstr = 10.0;
      d.dens = 1.5, d.spech = 2.0, d.cond = 100.0;
      const Solved run = solve(d);
      ASSERT_EQ(run.status, 0) << test::tail(run.listing);
      for (int n = 1; n <= d.np(); ++n) V[lowered].push_back(test::node_value(n, 5));
    }
    EXPECT_GT(std::fabs(V[0][0]), 1e-2);
    for (std::size_t n = 0; n < V[0].size(); ++n) EXPECT_NEAR(V[1][n], V[0][n], 1e-14) << "node " << n + 1;
  }
}

// The source itself: none at V = -0.085 (the model's stored constant), where
// the recovery variable decays as w (1 - 13.2 DT); at step 1 w starts from 0.
TEST(TetraKinds, ExcitationSourceVanishesAtTheRestingPotential) {
  const double rest = -0.08500000089406967, DT = 0.01;
  double GNODE[12] = {};
  GNODE[9] = rest;  // current potential of node 1
  double W[3] = {0.5, 0.25, 0.0};
  EXCREC(W, 1, GNODE, 1, DT);
  EXPECT_EQ(W[0], 0.0);
  EXPECT_EQ(W[1], 0.0);
  W[0] = 0.5;
  EXCREC(W, 1, GNODE, 2, DT);
  EXPECT_DOUBLE_EQ(W[0], 0.5 * (1.0 - 13.199999928474426 * DT));
  const std::int32_t NEL[5] = {1, 1, 1, 1, 0};
  double FE[20] = {}, U0[20] = {};
  for (int i = 16; i < 20; ++i) U0[i] = rest;
  const double share[4] = {0.25, 0.25, 0.25, 0.25};
  EXCSRC(FE, U0, W, NEL, 4, 1, 4, share);
  for (double f : FE) EXPECT_EQ(f, 0.0);
}

// A step past the recovery time 1/13.2 relaxes w to u at once, under
// either scheme (stepped explicitly it swung past u and grew); a shorter
// step keeps the explicit step.
TEST(TetraKinds, ALongStepRelaxesTheRecoveryVariableToThePotential) {
  const double V = 0.02, u = (V + 0.08500000089406967) / 0.11999999731779099;
  double GNODE[12] = {};
  GNODE[9] = V;
  const double UPREV2[6] = {0.0, 0.0, 0.0, 0.0, 0.01, 0.0};
  for (const double* history : {static_cast<const double*>(nullptr), UPREV2}) {
    SCOPED_TRACE(history == nullptr ? "backward Euler" : "BDF2");
    double W[3] = {0.5, 0.25, 0.0};
    EXCREC(W, 1, GNODE, 2, 1.0, history, history == nullptr ? 0.0 : 1.0);
    EXPECT_EQ(W[0], u);
    W[0] = 0.5, W[1] = 0.25;
    const double DT = 0.05;
    EXCREC(W, 1, GNODE, 2, DT, history, 0.0);
    EXPECT_DOUBLE_EQ(W[0], 0.5 + 13.199999928474426 * DT * (u - 0.5));
  }
}

}  // namespace
}  // namespace golt
