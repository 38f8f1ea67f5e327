// ELAL3D, the spatial moving-mesh loop, through whole decks: on a mesh at
// rest it solves the pipe of the hexahedron loop as that loop does, its
// nodal forces are the reaction of the loads (the force of the fluid on the
// walls, steady and transient), a pulsating
// box (the chamber motion with the mesh velocity of every iteration) keeps
// its volume balance through the open face, and the decks it cannot solve
// are refused at input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "driver/element_loop_dispatch.hpp"
#include "elements/spatial/elal3d.hpp"
#include "elements/spatial/hexa3d.hpp"
#include "elements/spatial/refused_deck.hpp"
#include "support/hexa_deck.hpp"
#include "support/plane_deck.hpp"
#include "support/test_support.hpp"

namespace golt {
namespace {

using test::HexaDeck;

// What the last call of a loop left: SHEAR, SILE, and, per step, the state
// of its last iteration.
struct Capture {
  std::vector<double> shear, sile, rhs;
  std::vector<std::int32_t> id;
  std::vector<std::vector<double>> step_state;  // per step: flux data (see box test)
  std::function<void(const StepContext&)> per_call;
};
Capture cap;

template <ElementLoopFn Loop>
void capturing(StepContext& s, IterationState& it) {
  Loop(s, it);
  cap.shear.assign(s.SHEAR, s.SHEAR + 3 * s.ic->NPT);
  cap.sile.assign(s.SILE, s.SILE + 3 * s.ic->NPT);
  cap.rhs.assign(s.R, s.R + it.NEQ);
  cap.id.assign(s.ID, s.ID + 6 * s.ic->NPT);
  if (cap.per_call) cap.per_call(s);
}

class Elal3dDeck : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_hexa_ = element_loop_entry(ElementLoop::HEXA3D);
    saved_elal_ = element_loop_entry(ElementLoop::ELAL3D);
    override_element_loop(ElementLoop::HEXA3D, {capturing<HEXA3D>, true, false});
    ElementLoopEntry elal = saved_elal_;
    elal.run = capturing<ELAL3D>;
    elal.forces = capturing<elal3d_forces>;
    override_element_loop(ElementLoop::ELAL3D, elal);
    cap = Capture{};
  }
  void TearDown() override {
    override_element_loop(ElementLoop::HEXA3D, saved_hexa_);
    override_element_loop(ElementLoop::ELAL3D, saved_elal_);
    cap = Capture{};
  }
  int solve(const HexaDeck& deck) {
    test::write_file(dir_ / "case.dat", deck.text());
    return test::run_deck_in_process("case.dat");
  }
  static std::vector<double> values(int np, int k) {
    std::vector<double> v;
    for (int n = 1; n <= np; ++n) v.push_back(test::node_value(n, k));
    return v;
  }
  test::TempDir dir_;
  ElementLoopEntry saved_hexa_, saved_elal_;
};

bool on_box(const HexaDeck& d, double x, double y, double z) {
  const double t = 1e-12;
  return x < t || y < t || z < t || x > d.Lx - t || y > d.Ly - t || z > d.Lz - t;
}

// The pipe of the hexahedron loop's tests (Poiseuille flow driven by GX on
// a wall-graded O-grid) with IALE = 2 on a mesh at rest: ELAL3D gives the
// velocities and the wall shear of HEXA3D to 1e-8, on the skyline pair and
// the sparse path.
TEST_F(Elal3dDeck, MeshAtRestReproducesTheHexahedronLoopOnThePipe) {
  const double R = 0.5, L = 1.0;
  const test::PipeMesh p = test::pipe_mesh(R, L, 4, 3, 2);
  HexaDeck d;
  d.own_nodes = p.nodes;
  d.own_rows = p.rows;
  d.visc = 0.02;
  d.gx = 0.1;
  d.epstr = 1e-10;
  auto wall = [R](double y, double z) { return std::hypot(y, z) > R * (1 - 1e-9); };
  d.fixed = [&](double, double y, double z, int q) { return q == 2 || q == 3 || (q == 1 && wall(y, z)); };
  const int np = static_cast<int>(p.nodes.size());
  ASSERT_EQ(solve(d), 0);
  const std::vector<double> u = values(np, 1), shear = cap.shear;
  double umax = 0.0;
  for (double x : u) umax = std::max(umax, std::fabs(x));
  ASSERT_GT(umax, 0.1);
  d.iale = 2;
  for (int indspa : {0, 1}) {
    SCOPED_TRACE("INDSPA=" + std::to_string(indspa));
    d.indspa = indspa;
    ASSERT_EQ(solve(d), 0);
    const std::vector<double> ua = values(np, 1);
    for (int n = 0; n < np; ++n) EXPECT_NEAR(ua[n], u[n], 1e-8 * umax) << n + 1;
    ASSERT_EQ(cap.shear.size(), shear.size());
    for (std::size_t i = 0; i < shear.size(); ++i) EXPECT_NEAR(cap.shear[i], shear[i], 1e-8) << i;
  }
}

// The channel of the wall-force tests: 2 x 1 x nz bricks over 1 x 0.5 x 1
// between no-slip plates z = 0 and z = 1 (the plate z = 1 sliding at
// `lid`), slip sides y = 0 and y = 0.5 (v = 0), open ends, MU 0.5, PENALT
// 1E8, IALE = 2 on a mesh at rest.
HexaDeck wall_force_channel(int nz, double lid) {
  HexaDeck d;
  d.nx = 2, d.ny = 1, d.nz = nz;
  d.Lx = 1.0, d.Ly = 0.5, d.Lz = 1.0;
  d.iale = 2;
  d.visc = 0.5;
  d.penalt = 1e8;
  d.epstr = 1e-10;
  d.fixed = [](double, double y, double z, int q) {
    const bool plate = z < 1e-12 || z > 1 - 1e-12;
    return (q <= 3 && plate) || (q == 2 && (y < 1e-12 || y > 0.5 - 1e-12));
  };
  d.value = [lid](double, double, double z, int q) { return q == 1 && z > 1 - 1e-12 ? lid : 0.0; };
  return d;
}

// What the nodal forces of a run hold: the x-sums over the plates z = 0 and
// z = 1, and the largest force at a free velocity component.
struct PlateForces {
  double bottom = 0.0, top = 0.0, free = 0.0;
};
PlateForces plate_forces(const HexaDeck& d) {
  PlateForces f;
  for (int k = 0; k <= d.nz; ++k)
    for (int j = 0; j <= d.ny; ++j)
      for (int i = 0; i <= d.nx; ++i) {
        const int n = d.node(i, j, k);
        const double* F = &cap.sile.at(3 * (n - 1));
        if (k == 0) f.bottom += F[0];
        if (k == d.nz) f.top += F[0];
        for (int a = 0; a < 3; ++a)
          if (!d.fixed(d.x(i), d.y(j), d.z(k), a + 1)) f.free = std::max(f.free, std::fabs(F[a]));
      }
  return f;
}

// The nodal forces are the reaction of the loads: the force the fluid
// exerts on each plate, on any number of layers, and none at free nodes.
// The body force (GX 1, rho 1) puts rho g V / 2 = 0.25 on each plate; a
// traction of 1 along x on the outlet face (Stokes flow) the same 0.5 in
// all; Couette flow (the plate z = 1 at speed 1) MU U A / H = 0.25 on the
// plate at rest, along the motion, and -0.25 on the moving one.
TEST_F(Elal3dDeck, WallForcesAreTheReactionOfTheLoads) {
  struct Case {
    const char* what;
    int nz;
    double gx, lid;
    bool outlet_traction;
    double bottom, top;
  };
  const Case cases[] = {
      {"body force, 4 layers", 4, 1.0, 0.0, false, 0.25, 0.25},
      {"body force, 8 layers", 8, 1.0, 0.0, false, 0.25, 0.25},
      {"Couette flow", 4, 0.0, 1.0, false, 0.25, -0.25},
      {"traction on the outlet", 4, 0.0, 0.0, true, 0.25, 0.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HexaDeck d = wall_force_channel(c.nz, c.lid);
    d.gx = c.gx;
    if (c.outlet_traction) {
      d.dens = 0.0;
      // The outlet faces x = 1 of the bricks ex = 1: the kernel's face of
      // corners 1, 4, 8, 5, loaded along x (the unit outward normal there).
      const auto rows = d.rows();
      for (int e = 0; e < d.net(); ++e)
        if (e % d.nx == d.nx - 1) d.tractions.push_back({e + 1, rows[e][0], rows[e][3], rows[e][7], rows[e][4], 1, 0, 0});
    }
    ASSERT_EQ(solve(d), 0);
    const PlateForces f = plate_forces(d);
    EXPECT_NEAR(f.bottom, c.bottom, 1e-6);
    EXPECT_NEAR(f.top, c.top, 1e-6);
    EXPECT_LT(f.free, 1e-6);
  }
}

// An annulus 1 < r < 2 of 4 x 64 x 1 bricks, 0.25 high, between slip planes
// z = 0 and z = 0.25 (w = 0), its cylinders turning at surface speeds wi and
// wo (u = -s y / r, v = s x / r), MU 0.1, rho 1, PENALT 1E6, steady, IALE =
// 2 on a mesh at rest.
HexaDeck turning_annulus(double wi, double wo) {
  const double H = 0.25;
  HexaDeck d;
  test::annulus_mesh(d, 4, 64, H);
  d.iale = 2;
  d.visc = 0.1;
  d.dens = 1.0;
  d.penalt = 1e6;
  // The user's tolerance: the step converges at iteration 1, whose
  // increment is of the order of the tolerance.
  d.epstr = 1e-6;
  auto wall = [](double x, double y) { const double r = std::hypot(x, y); return r < 1 + 1e-9 || r > 2 - 1e-9; };
  d.fixed = [=](double x, double y, double z, int q) {
    return (q <= 3 && wall(x, y)) || (q == 3 && (z < 1e-12 || z > H - 1e-12));
  };
  d.value = [=](double x, double y, double, int q) {
    if (q > 2 || !wall(x, y)) return 0.0;
    const double r = std::hypot(x, y), sp = r < 1.5 ? wi : wo;
    return q == 1 ? -sp * y / r : sp * x / r;
  };
  return d;
}

// What the nodal forces of the annulus hold: per cylinder (0 inner, 1
// outer) the sum of the radial forces and the torque about the axis, and
// the largest force at a free velocity component.
struct AnnulusForces {
  double radial[2] = {}, torque[2] = {}, free = 0.0;
};
AnnulusForces annulus_forces(const HexaDeck& d) {
  AnnulusForces f;
  for (std::size_t n = 0; n < d.own_nodes.size(); ++n) {
    const auto& x = d.own_nodes[n];
    const double* F = &cap.sile.at(3 * n);
    const double r = std::hypot(x[0], x[1]);
    for (int a = 0; a < 3; ++a)
      if (!d.fixed(x[0], x[1], x[2], a + 1)) f.free = std::max(f.free, std::fabs(F[a]));
    if (r > 1 + 1e-9 && r < 2 - 1e-9) continue;
    const int c = r < 1.5 ? 0 : 1;
    f.radial[c] += (F[0] * x[0] + F[1] * x[1]) / r;
    f.torque[c] += x[0] * F[1] - x[1] * F[0];
  }
  return f;
}

// Flows of the annulus at rho = 1, where the convection matters: the nodal
// forces are those of the converged state. A rigid rotation (both cylinders
// at angular speed 1) has no stress but its pressure rho w^2 r^2 / 2 + c:
// no force at a free node (the iterations' residual, of the state before
// their last increment, left rho w^2 r dV on every one), and the cylinders
// carry that pressure, so that the mean outward radial tractions of the
// outer one and of the inner one add up to p(2) - p(1) = 3/2 (both point
// outward: the penalty pressure has mean 0, -0.75 at the inner one, where
// the fluid pulls the wall outward; 1.1895 and 2.3411 in all). Circular
// Couette flow (the inner cylinder at speed 1, the outer at rest): no force
// at a free node, and the torques balance and are the exact 4 pi mu B H
// with u = A r + B / r, B = 4/3, on the inner one against the motion.
TEST_F(Elal3dDeck, WallForcesOfATurningAnnulusAreThoseOfTheConvergedState) {
  const double pi = std::acos(-1.0), H = 0.25;
  const double area[2] = {2 * pi * 1 * H, 2 * pi * 2 * H};
  {
    SCOPED_TRACE("rigid rotation");
    const HexaDeck d = turning_annulus(1.0, 2.0);
    ASSERT_EQ(solve(d), 0);
    const AnnulusForces f = annulus_forces(d);
    EXPECT_LT(f.free, 1e-8);
    EXPECT_NEAR(f.radial[1] / area[1] + f.radial[0] / area[0], 1.5, 0.005 * 1.5);
    for (int c = 0; c < 2; ++c) EXPECT_NEAR(f.torque[c], 0.0, 1e-6);
  }
  {
    SCOPED_TRACE("circular Couette flow");
    const HexaDeck d = turning_annulus(1.0, 0.0);
    ASSERT_EQ(solve(d), 0);
    const AnnulusForces f = annulus_forces(d);
    EXPECT_LT(f.free, 1e-8);
    const double exact = 4 * pi * 0.1 * (4.0 / 3.0) * H;
    EXPECT_NEAR(f.torque[0] + f.torque[1], 0.0, 1e-3 * exact);
    EXPECT_NEAR(f.torque[1], exact, 0.005 * exact);
    EXPECT_NEAR(-f.torque[0], exact, 0.005 * exact);
  }
}

// A heat-only run (INDFL = 2) under gravity solves no flow: no node carries
// a force, where the body force alone would have put rho g on every node.
TEST_F(Elal3dDeck, HeatOnlyRunHasNoWallForces) {
  HexaDeck d = wall_force_channel(2, 0.0);
  d.indfl = 2;
  d.gx = 1.0;
  d.fixed = [](double x, double, double, int q) { return q == 5 && (x < 1e-12 || x > 1 - 1e-12); };
  d.value = [](double x, double, double, int q) { return q == 5 && x < 1e-12 ? 1.0 : 0.0; };
  ASSERT_EQ(solve(d), 0);
  ASSERT_FALSE(cap.sile.empty());
  for (double f : cap.sile) EXPECT_EQ(f, 0.0);
  EXPECT_NEAR(test::node_value(d.node(1, 0, 0), 5), 0.5, 1e-9);
}

// A transient step (the body-driven channel's second step of 0.05 from
// rest): the plates take the body force less the rate of change of the
// fluid's momentum, rho g V - rho sum_J m_J (u_J - u0_J) / DT with m_J the
// integral of node J's shape function, and the free nodes nothing.
TEST_F(Elal3dDeck, WallForcesOfATransientStepTakeTheInertia) {
  HexaDeck d = wall_force_channel(4, 0.0);
  d.gx = 1.0;
  d.nstac = 0;
  const double DT = 0.05;
  d.periods = {{2, DT}};
  std::vector<double> gnode;
  cap.per_call = [&](const StepContext& s) { gnode.assign(s.GNODE, s.GNODE + 12 * s.ic->NPT); };
  ASSERT_EQ(solve(d), 0);
  const double hx = d.Lx / d.nx, hy = d.Ly / d.ny, hz = d.Lz / d.nz;
  double rate = 0.0;  // d/dt of the x-momentum
  for (int k = 0; k <= d.nz; ++k)
    for (int j = 0; j <= d.ny; ++j)
      for (int i = 0; i <= d.nx; ++i) {
        const double m = hx * hy * hz * ((i == 0 || i == d.nx) ? 0.5 : 1.0) *
                         ((j == 0 || j == d.ny) ? 0.5 : 1.0) * ((k == 0 || k == d.nz) ? 0.5 : 1.0);
        const int n = d.node(i, j, k);
        const double u = gnode[1 + 12 * (n - 1)], u0 = gnode[12 * (n - 1)];
        rate += d.dens * m * (u - u0) / DT;
      }
  // The flow is still far from steady: the inertia is not small.
  ASSERT_GT(rate, 0.2);
  const PlateForces f = plate_forces(d);
  EXPECT_NEAR(f.bottom + f.top, d.dens * d.gx * d.Lx * d.Ly * d.Lz - rate, 1e-6);
  EXPECT_NEAR(f.bottom, f.top, 1e-9);
  EXPECT_LT(f.free, 1e-6);
}

// A pulsating box: [0, 1] x [-1/2, 1/2]^2 breathing with the chamber motion
// (every node moved radially from the origin by the common factor s(t)),
// walls on five faces (the chamber motion gives them its velocity), the face
// x = 0 open. At every step of one period the outflow relative to the mesh
// through the open face, int (u - w) . n dA, balances the rate of volume
// change -dV/dt = -3 s^2 s' V0 within 1 % of its amplitude, on ELAL3D
// (IALE = 2) and on HEXA3D with the convection relative to the mesh
// (IALE = 1). The open face passes through the centre of the motion, so its
// own motion is tangential: the balance is that of the walls' volume rate.
// The moving walls count as walls in every call.
TEST_F(Elal3dDeck, PulsatingBoxBalancesTheVolumeRateThroughItsOpenFace) {
  HexaDeck d;
  // Even counts: on odd ones the one-point penalty of the trilinear brick
  // cannot close every element's balance near the corners (1 % leaks).
  d.nx = d.ny = d.nz = 4;
  const int steps = 20;
  d.nstac = 0;
  d.modmot = 2;
  d.tperm = 1.0;
  d.volchg = 0.3;
  d.periods = {{steps, d.tperm / steps}};
  d.visc = 1.0;
  d.dens = 1.0;
  d.epstr = 1e-6;
  // The box's own coordinates, shifted in y and z about the origin.
  d.own_nodes.clear();
  for (int k = 0; k <= d.nz; ++k)
    for (int j = 0; j <= d.ny; ++j)
      for (int i = 0; i <= d.nx; ++i) d.own_nodes.push_back({d.x(i), d.y(j) - 0.5, d.z(k) - 0.5});
  d.own_rows = d.rows();
  d.fixed = [](double x, double y, double z, int q) {
    const double t = 1e-12;
    return q <= 3 && (x > 1 - t || std::fabs(y) > 0.5 - t || std::fabs(z) > 0.5 - t);
  };
  const double w = 2 * std::acos(-1.0) / d.tperm, a = std::cbrt(1 + d.volchg), k = (a - 1) / (a + 1);
  // Per step: (outflow relative to the mesh, -dV/dt).
  std::vector<std::pair<double, double>> balance;
  // The fewest wall faces the loop counted at the middles of the walls x = 1
  // and y = 1/2: their prescribed velocity, the chamber's, moves them normal
  // to themselves with the mesh, and they stay walls (four faces each).
  std::int32_t fewest_faces = 99;
  cap.per_call = [&](const StepContext& s) {
    for (const int n : {d.node(d.nx, 2, 2), d.node(2, d.ny, 2)}) fewest_faces = std::min(fewest_faces, s.INDEL[n - 1]);
    const double* CC = s.CCORD;
    double q = 0.0;
    const double g = 1.0 / std::sqrt(3.0);
    for (int j = 0; j < d.ny; ++j)
      for (int kk = 0; kk < d.nz; ++kk) {
        const int n[4] = {d.node(0, j, kk), d.node(0, j + 1, kk), d.node(0, j + 1, kk + 1), d.node(0, j, kk + 1)};
        const double dy = CC[3 * (n[1] - 1) + 1] - CC[3 * (n[0] - 1) + 1];
        const double dz = CC[3 * (n[3] - 1) + 2] - CC[3 * (n[0] - 1) + 2];
        for (double r : {-g, g})
          for (double t : {-g, g}) {
            const double N[4] = {(1 - r) * (1 - t) / 4, (1 + r) * (1 - t) / 4, (1 + r) * (1 + t) / 4,
                                 (1 - r) * (1 + t) / 4};
            double un = 0.0;  // (u - w) . n with n = -x
            for (int c = 0; c < 4; ++c)
              un -= N[c] * (s.GNODE[1 + 2 * 6 * (n[c] - 1)] - s.VMESH[3 * (n[c] - 1)]);
            q += un * dy * dz / 4;
          }
      }
    const double T = s.rc->VVREME, phi = w * (T - d.tperm / 4);
    const double sc = 1 + k * std::sin(phi), rate = 3 * sc * sc * w * k * std::cos(phi);
    const std::size_t K = static_cast<std::size_t>(s.ic->KKORAK);
    if (balance.size() < K) balance.resize(K);
    balance[K - 1] = {q, -rate};
  };
  for (int iale : {2, 1}) {
    SCOPED_TRACE("IALE=" + std::to_string(iale));
    d.iale = iale;
    balance.clear();
    ASSERT_EQ(solve(d), 0);
    ASSERT_EQ(balance.size(), static_cast<std::size_t>(steps));
    const double amplitude = 3 * (1 + k) * (1 + k) * w * k;
    for (int K = 0; K < steps; ++K)
      EXPECT_NEAR(balance[K].first, balance[K].second, 0.01 * amplitude) << "step " << K + 1;
    EXPECT_EQ(fewest_faces, 4);
    fewest_faces = 99;
  }
}

// A refused deck: status 2 and the reason on the console.
struct Refusal {
  const char* what;
  std::function<void(HexaDeck&)> edit;
  const char* message;
};

TEST_F(Elal3dDeck, DecksTheLoopCannotSolveAreRefused) {
  const Refusal cases[] = {
      {"21-node rows", [](HexaDeck& d) { d.nodes = 21; d.nx = d.ny = d.nz = 1; }, "TAKES 8-NODE HEXAHEDRA"},
      {"symmetric solver", [](HexaDeck& d) { d.indsym = 1; }, "NEEDS THE UNSYMMETRIC SOLVER"},
      {"penalty with free pressures",
       [](HexaDeck& d) {
         d.ipenal = 0;  // (IPENAL = 1 fixes every pressure itself)
         d.free_pressure = [](double x, double, double) { return x > 0.0; };
       },
       "FIX THE PRESSURE OF EVERY NODE"},
      {"mixed form",
       [](HexaDeck& d) {
         d.ipenal = 0;
         d.penalt = 0.0;
         d.free_pressure = [](double x, double, double) { return x > 0.0; };
       },
       "LEAVE THE PRESSURE UNDETERMINED"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.what);
    HexaDeck d;
    d.iale = 2;
    d.fixed = [&d](double x, double y, double z, int q) { return q <= 3 && on_box(d, x, y, z); };
    c.edit(d);
    test::expect_refused(d, c.message);
  }
}

// Records on the faces x = 1 of a 2 x 2 x 2 box (the kernel's face of
// corners 1, 4, 8, 5) with the direction flags fx, fy, fz.
void outlet_records(HexaDeck& d, int fx, int fy, int fz) {
  const auto rows = d.rows();
  for (int e = 0; e < d.net(); ++e)
    if (e % d.nx == d.nx - 1)
      d.tractions.push_back({e + 1, rows[e][0], rows[e][3], rows[e][7], rows[e][4], fx, fy, fz});
}

// Traction records that load no equation are refused, naming the card and
// the field (before: status 0, the records doing nothing): flags (0, 0, 0),
// any record of a heat-only run (ELAL3D loads no face there), and flags
// that load only components fixed on the whole face (u held on x = 1, its
// centre node's v and w free). The same records with a flag on a free
// component solve.
TEST_F(Elal3dDeck, TractionRecordsThatLoadNothingAreRefused) {
  struct Case {
    const char* what;
    int indfl, fx, fy, fz;
    const char* message;  // "": the deck solves
  };
  const Case cases[] = {
      {"flags (0, 0, 0)", 1, 0, 0, 0,
       "field FIELD 6: value 0: the record's direction flags (0, 0, 0) in fields 6-8 load no direction (the loop "
       "ELAL3D loads a face with the traction of the current state only in the directions whose flag is 1)"},
      {"a heat-only run", 2, 1, 1, 1, "and this run solves heat only (INDFL = 2), so the traction enters no equation"},
      {"x alone, u held on the face", 1, 1, 0, 0,
       "has its x velocity fixed (code 1 = 1), the only direction the record's flags (1, 0, 0) load, so the "
       "traction enters no equation"},
      {"x and z, u held on the face, w free at its centre", 1, 1, 0, 1, ""},
      {"y alone, v free at the face's centre", 1, 0, 1, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HexaDeck d;
    d.iale = 2;
    d.indfl = c.indfl;
    d.fixed = [&d](double x, double y, double z, int q) {
      if (q == 5) return x == 0.0;
      const bool outlet = x == d.Lx && y > 0.0 && y < d.Ly && z > 0.0 && z < d.Lz;
      return q <= 3 && on_box(d, x, y, z) && (!outlet || q == 1);
    };
    outlet_records(d, c.fx, c.fy, c.fz);
    if (*c.message != '\0') {
      test::expect_refused(d, c.message);
      continue;
    }
    EXPECT_EQ(solve(d), 0);
  }
}

}  // namespace
}  // namespace golt
