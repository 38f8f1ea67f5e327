// ELAL3D, the spatial moving-mesh loop, through whole decks: on a mesh at
// rest it solves the pipe of the hexahedron loop as that loop does, its
// nodal forces balance the loads where the residual vanishes, a pulsating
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
    override_element_loop(ElementLoop::ELAL3D, {capturing<ELAL3D>, true, false});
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

// A steady channel with convection: a plug inlet u = 1 at x = 0 between
// no-slip plates z = 0 and z = H, v = 0 on the sides y = 0 and y = W, a free
// outlet, and a body force along x and z. At every free velocity component
// the nodal forces are minus the body-force share of the node (rho g_a times
// the integral of its shape function) plus what is left of the residual: at
// the last iterate of the converged step, the assembled right-hand side.
TEST_F(Elal3dDeck, NodalForcesBalanceTheBodyForceAtFreeVelocities) {
  HexaDeck d;
  d.nx = 4, d.ny = 2, d.nz = 3;
  d.Lx = 2.0, d.Ly = 1.0, d.Lz = 1.0;
  d.iale = 2;
  d.visc = 0.1;
  d.dens = 1.2;
  d.gx = 0.3;
  d.gz = -0.5;
  d.epstr = 1e-10;
  d.fixed = [&d](double x, double y, double z, int q) {
    const bool plate = z < 1e-12 || z > d.Lz - 1e-12;
    if (q <= 3 && (x < 1e-12 || plate)) return true;
    return q == 2 && (y < 1e-12 || y > d.Ly - 1e-12);
  };
  d.value = [&d](double x, double, double z, int q) {
    return q == 1 && x < 1e-12 && z > 1e-12 && z < d.Lz - 1e-12 ? 1.0 : 0.0;
  };
  ASSERT_EQ(solve(d), 0);
  // The outflow carries the plug: the convection is really there.
  EXPECT_GT(test::node_value(d.node(d.nx, 1, 1), 1), 1.0);
  const double hx = d.Lx / d.nx, hy = d.Ly / d.ny, hz = d.Lz / d.nz;
  const double g[3] = {d.gx, 0.0, d.gz};
  int checked = 0;
  for (int k = 0; k <= d.nz; ++k)
    for (int j = 0; j <= d.ny; ++j)
      for (int i = 0; i <= d.nx; ++i) {
        // Integral of the node's shape function: the share of each brick.
        const double share = hx * hy * hz * ((i == 0 || i == d.nx) ? 0.5 : 1.0) *
                             ((j == 0 || j == d.ny) ? 0.5 : 1.0) * ((k == 0 || k == d.nz) ? 0.5 : 1.0);
        const int n = d.node(i, j, k);
        for (int a = 0; a < 3; ++a) {
          if (d.fixed(d.x(i), d.y(j), d.z(k), a + 1)) continue;
          ++checked;
          const double residual = cap.rhs.at(cap.id[6 * (n - 1) + a] - 1);
          EXPECT_NEAR(cap.sile[3 * (n - 1) + a] - residual, -d.dens * g[a] * share, 1e-8) << n << " " << a;
        }
      }
  EXPECT_GT(checked, 40);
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

}  // namespace
}  // namespace golt
