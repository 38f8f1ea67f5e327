// ELAL2D, the moving-mesh plane loop, and GPAL2D, its point correction: a
// mesh at rest gives the fixed-mesh solution of ELEM2D, a mesh carried
// rigidly with the fluid gives no residual and no correction, the nodal
// forces of Couette flow are the wall shear, side records, element counts and
// refused solver flags, and a whole deck with IALE = 2.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/platform/stop.hpp"
#include "base/utilities.hpp"
#include "elements/kernels/gauss_tables.hpp"
#include "elements/kernels/quad2d.hpp"
#include "elements/plane/elal2d.hpp"
#include "tests/elements/plane/plane_fixture.hpp"
#include "tests/support/plane_deck.hpp"
#include "tests/support/test_support.hpp"

namespace golt::test {
namespace {

bool near(double a, double b) { return std::fabs(a - b) < 1e-12; }

// The moving-mesh segments of a step beside a PlaneProblem, and the
// iteration of the driver with ELAL2D in place of ELEM2D.
struct MovingMesh {
  PlaneProblem& p;
  std::vector<double> LALEA, LALEB;
  explicit MovingMesh(PlaneProblem& pp) : p(pp), LALEA(3 * pp.NP, 0.0), LALEB(3 * pp.NP, 0.0) {
    p.s.LALEA = LALEA.data();
    p.s.LALEB = LALEB.data();
    ANCTRL.IALE = 2;
  }
  double iterate() {
    const bool reuse = p.it.INDFAC == 1 && p.it.ITER > 0;
    if (!reuse) {
      std::fill(p.AU.begin(), p.AU.end(), 0.0);
      std::fill(p.AL.begin(), p.AL.end(), 0.0);
    }
    std::fill(p.R.begin(), p.R.end(), 0.0);
    std::fill(p.SHEAR.begin(), p.SHEAR.end(), 0.0);
    std::fill(p.SILE.begin(), p.SILE.end(), 0.0);
    ELAL2D(p.s, p.it);
    p.solve(reuse);
    ADDINC(p.GNODE.data(), p.R.data(), p.ID.data(), p.NP);
    double mx = 0.0;
    for (int i = 0; i < p.NEQ; ++i) mx = std::max(mx, std::fabs(p.R[i]));
    return mx;
  }
  int iterations(double tol, int maxit = 60) {
    for (p.it.ITER = 0; p.it.ITER < maxit; ++p.it.ITER)
      if (iterate() <= tol && p.it.ITER >= 1) return p.it.ITER + 1;
    return maxit + 1;
  }
};

// Channel [0,2] x [0,1] with a uniform inflow U = 1 at x = 0 and no-slip
// walls: a developing flow whose convection does not vanish.
PlaneProblem developing_channel(int N, int nx, int ny, double penalt) {
  PlaneProblem p(N, nx, ny, 0.0, 2.0, 0.0, 1.0, penalt, false);
  p.material(1, 1.0, 0.05);
  auto wall = [](double, double y) { return near(y, 0.0) || near(y, 1.0); };
  p.fix_where([](double x, double) { return near(x, 0.0); }, 1, [](double, double) { return 1.0; });
  p.fix_where([](double x, double) { return near(x, 0.0); }, 2, [](double, double) { return 0.0; });
  p.fix_where(wall, 1, [](double, double) { return 0.0; });
  p.fix_where(wall, 2, [](double, double) { return 0.0; });
  return p;
}

// The control block's material words set to material 1 (ELAL2D takes each
// element's material; the buoyancy words stay the control block's).
void control_block_material(PlaneProblem& p) {
  p.rc.GUSM = MATPRP.DENS[0];
  p.rc.AMI = MATPRP.AMIMAT[0];
  p.rc.AKT = MATPRP.CONDUC[0];
  p.rc.CC = MATPRP.SPECH[0];
}

TEST(Elal2dFixedMesh, MeshAtRestGivesTheSolutionOfTheFixedMeshLoop) {
  struct Case { int N, nx, ny; double penalt, tol; };
  for (const Case c : {Case{9, 4, 2, 0.0, 1e-9}, Case{4, 12, 8, 1.0e6, 1e-7}}) {
    SCOPED_TRACE(c.N);
    PlaneProblem fixed = developing_channel(c.N, c.nx, c.ny, c.penalt);
    fixed.setup(Route::Unsymmetric);
    ASSERT_LT(fixed.newton(c.tol), 30);

    PlaneProblem moving = developing_channel(c.N, c.nx, c.ny, c.penalt);
    moving.setup(Route::Unsymmetric);
    control_block_material(moving);
    MovingMesh mm(moving);
    ASSERT_LT(mm.iterations(c.tol), 60);
    EXPECT_EQ(moving.it.element_counter, moving.NET + 1);
    double du = 0.0, umax = 0.0;
    for (int n = 1; n <= fixed.NP; ++n)
      for (int k : {1, 2, 4}) {
        du = std::max(du, std::fabs(moving.cur(n, k) - fixed.cur(n, k)));
        umax = std::max(umax, std::fabs(fixed.cur(n, k)));
      }
    EXPECT_LT(du, 1e-6 * umax);
    ANCTRL.IALE = 0;
  }
}

// The whole field moves with the mesh at one velocity: no relative velocity,
// no deformation, no acceleration, so the residual, the correction and the
// nodal forces all vanish, on a distorted mesh and in a transient step.
TEST(Elal2dRigidMotion, MeshCarriedWithTheFluidLeavesNoResidual) {
  PlaneProblem p(9, 2, 2, 0.0, 1.0, 0.0, 1.0, 0.0, false);
  p.map([](double x, double y) { return std::pair{x + 0.2 * x * y, y + 0.1 * x * x}; });
  p.material(1, 2.0, 0.3);
  const double U = 0.7, V = -0.4;
  for (int n = 1; n <= p.NP; ++n) {
    p.cur(n, 1) = p.prev(n, 1) = U;
    p.cur(n, 2) = p.prev(n, 2) = V;
  }
  p.setup(Route::Unsymmetric, /*steady=*/false);
  control_block_material(p);
  p.ic.KKORAK = 3;
  p.DT[0] = p.s.step.DT = 0.05;
  MovingMesh mm(p);
  for (int n = 1; n <= p.NP; ++n) {
    p.VMESH[3 * (n - 1)] = mm.LALEA[3 * (n - 1)] = U;
    p.VMESH[3 * (n - 1) + 1] = mm.LALEA[3 * (n - 1) + 1] = V;
    mm.LALEB[3 * (n - 1)] = U;
    mm.LALEB[3 * (n - 1) + 1] = V;
  }
  ELAL2D(p.s, p.it);
  for (int i = 0; i < p.NEQ; ++i) EXPECT_NEAR(p.R[i], 0.0, 1e-13) << i;
  for (double f : p.SILE) EXPECT_NEAR(f, 0.0, 1e-13);
  EXPECT_GT(p.AU[0] * p.AU[0] + p.AL[0] * p.AL[0] + 1.0, 1.0);  // the matrix was assembled
}

// GPAL2D on one 4-node square at its 2 x 2 points against values worked by
// hand: a shear flow u = (y, 0) with the pressure 0 under a mesh translating
// at w = (wx, wy) (LALEB = 0, previous values equal to the current ones):
// only the -(G b) part of the convective term remains, -rho (w . grad) u:
// the x rows add up to -rho wy times the area and the y rows to 0. A uniform
// mesh dilation of a fluid at rest with a constant pressure p gives the
// pressure term alone, whose x rows sum to zero but whose node 1 row is
// -eps p times the integral of dH1/dx.
TEST(Gpal2d, TranslationAndDilationTermsAgainstHandValues) {
  PlaneProblem p(4, 1, 1, 0.0, 2.0, 0.0, 2.0, 0.0, false);
  const int N = 4;
  const double rho = 1.5, DT = 0.1, wx = 0.3, wy = -0.8;
  std::vector<double> VMESH(3 * p.NP), LALEB(3 * p.NP, 0.0), UC(16, 0.0), UA(8, 0.0);
  for (int a = 0; a < N; ++a) {
    const int n = p.elem(1)[a];
    UC[a] = p.y(n);
    p.cur(n, 1) = p.y(n);
    VMESH[3 * (n - 1)] = wx;
    VMESH[3 * (n - 1) + 1] = wy;
    UA[a] = p.y(n);
  }
  Quad2dPoint q;
  double X[4], Y[4];
  for (int a = 0; a < N; ++a) {
    X[a] = p.x(p.elem(1)[a]);
    Y[a] = p.y(p.elem(1)[a]);
  }
  q.UE = UC.data();
  q.X = X;
  q.Y = Y;
  q.NNOD = 4;
  auto integrate = [&](double* Fm, const std::vector<double>& uc, const std::vector<double>& vm) {
    for (int ir = 1; ir <= 2; ++ir)
      for (int is = 1; is <= 2; ++is) {
        q.R = plane_gauss_point(2, ir);
        q.S = plane_gauss_point(2, is);
        FUNQ2D(q);
        const double dV = q.DET * plane_gauss_weight(2, ir) * plane_gauss_weight(2, is);
        GPAL2D(Fm, q.HX, q.HY, p.NEL.data(), N, p.GNODE.data(), vm.data(), LALEB.data(), uc.data(),
               q.H, 1, 2, rho, dV, q.HB, 1, DT, UA.data(), uc.data());
      }
  };
  double Fm[31] = {};
  integrate(Fm, UC, VMESH);
  double sx = 0.0, sy = 0.0;
  for (int a = 0; a < N; ++a) {
    sx += Fm[a];
    sy += Fm[N + a];
  }
  const double area = 4.0;
  EXPECT_NEAR(sx, -rho * wy * area, 1e-6);
  EXPECT_NEAR(sy, 0.0, 1e-12);

  // Dilation about the origin, fluid at rest, pressure p at corner 1 (NPR =
  // 1: P = H1 p1).
  const double eps = 0.01, p1 = 3.0;
  std::vector<double> uc0(16, 0.0), vm(3 * p.NP, 0.0);
  uc0[2 * N] = p1;
  for (int a = 0; a < N; ++a) {
    const int n = p.elem(1)[a];
    p.cur(n, 1) = 0.0;
    vm[3 * (n - 1)] = eps * p.x(n) / DT;
    vm[3 * (n - 1) + 1] = eps * p.y(n) / DT;
    UA[a] = 0.0;
  }
  double Fd[31] = {};
  q.UE = uc0.data();
  integrate(Fd, uc0, vm);
  // D = eps I: term 3 = dV P (eps - 2 eps) dH_a/dx_i = -eps dV P dH_a/dx_i;
  // the mesh velocity w and the relative velocity -w add, in term 2,
  // -(G b) = 0 (G = 0) and tr D (G c) = 0: only term 3 remains.
  // Node 1 (corner (2,2)), x row: -eps * int H1 p1 dH1/dx = -eps p1 *
  // int_0^2 int_0^2 (x y / 4)(y / 4) = -eps p1 * (2 * 8/3) / 16.
  EXPECT_NEAR(Fd[0], -eps * p1 * (2.0 * 8.0 / 3.0) / 16.0, 1e-8);
  double srow = 0.0;
  for (int a = 0; a < N; ++a) srow += Fd[a];
  EXPECT_NEAR(srow, 0.0, 1e-12);
}

// Plane Couette flow u = U y / H between a fixed wall (y = 0) and a moving
// one (y = H), at its exact state: the nodal forces of each wall add up to
// minus and plus the wall shear mu U / H times the length.
TEST(Elal2dNodalForces, CouetteWallsCarryTheWallShear) {
  const double mu = 0.2, U = 1.5, L = 2.0, H = 1.0;
  PlaneProblem p(9, 2, 2, 0.0, L, 0.0, H, 0.0, false);
  p.material(1, 1.0, mu);
  for (int n = 1; n <= p.NP; ++n) p.fix(n, 1, U * p.y(n) / H);
  p.setup(Route::Unsymmetric);
  control_block_material(p);
  MovingMesh mm(p);
  ELAL2D(p.s, p.it);
  double top = 0.0, bottom = 0.0;
  for (int n = 1; n <= p.NP; ++n) {
    if (near(p.y(n), H)) top += p.SILE[2 * (n - 1)];
    if (near(p.y(n), 0.0)) bottom += p.SILE[2 * (n - 1)];
  }
  EXPECT_NEAR(top, -mu * U / H * L, 1e-6);
  EXPECT_NEAR(bottom, mu * U / H * L, 1e-6);
  ANCTRL.IALE = 0;
}

// Without loads, time terms or mesh motion the residual of a node is minus
// its internal force, so at every free velocity the assembled residual is
// the nodal force, times 2 pi in an axisymmetric problem (forces per radian);
// with the penalty form this holds only if the matrix carries the penalty
// coupling of the two components, as the residual does.
TEST(Elal2dNodalForces, ForcesAreTheResidualPerRadian) {
  for (int indax : {0, 1})
    for (double penalt : {0.0, 1.0e3}) {
      SCOPED_TRACE(indax * 10 + (penalt > 0.0));
      const int N = penalt > 0.0 ? 4 : 9;
      PlaneProblem p(N, 3, 2, 0.5, 2.0, 0.0, 1.0, penalt, false);
      p.material(1, 1.3, 0.2);
      for (int n = 1; n <= p.NP; ++n) {
        p.cur(n, 1) = std::sin(p.x(n)) * p.y(n);
        p.cur(n, 2) = p.x(n) * p.x(n) - p.y(n);
        p.cur(n, 4) = p.x(n) + 2.0 * p.y(n);
      }
      p.setup(Route::Unsymmetric, true, indax);
      control_block_material(p);
      MovingMesh mm(p);
      ELAL2D(p.s, p.it);
      const double Fa = indax == 1 ? 2.0 * std::acos(-1.0) : 1.0;
      for (int n = 1; n <= p.NP; ++n)
        for (int k : {1, 2}) {
          const int eq = p.ID[6 * (n - 1) + k - 1];
          if (eq > 0) { EXPECT_NEAR(p.R[eq - 1], Fa * p.SILE[2 * (n - 1) + k - 1], 1e-9) << n; }
        }
      ANCTRL.IALE = 0;
    }
}

// The pressure enters the momentum rows once. With corner pressures and a
// penalty below 1 the coupling is that of the mixed form alone; with the
// penalty form (PENALT >= 1) the penalty term stands for the pressure, so
// the nodal pressures recovered after a step leave the residual unchanged.
TEST(Elal2dPressure, CouplingEntersOnceWhateverThePenalty) {
  auto residual = [](int N, double penalt, bool with_pressure) {
    PlaneProblem p = developing_channel(N, 2, 2, penalt);
    for (int n = 1; n <= p.NP; ++n) {
      p.cur(n, 1) = p.cur(n, 2) = 0.0;
      if (with_pressure) p.cur(n, 4) = 1.0 + p.x(n) * p.y(n);
    }
    p.setup(Route::Unsymmetric);
    control_block_material(p);
    MovingMesh mm(p);
    ELAL2D(p.s, p.it);
    ANCTRL.IALE = 0;
    return p.R;
  };
  const std::vector<double> mixed = residual(9, 0.0, true), both = residual(9, 0.5, true);
  ASSERT_EQ(mixed.size(), both.size());
  double norm = 0.0;
  for (std::size_t i = 0; i < mixed.size(); ++i) {
    EXPECT_NEAR(both[i], mixed[i], 1e-12) << i;
    norm += std::fabs(mixed[i]);
  }
  EXPECT_GT(norm, 0.1);
  const std::vector<double> bare = residual(4, 1.0e6, false), recovered = residual(4, 1.0e6, true);
  for (std::size_t i = 0; i < bare.size(); ++i) EXPECT_EQ(recovered[i], bare[i]) << i;
}

TEST(Elal2dSides, RecordsWithoutLoadAreEvaluatedAndListed) {
  // A channel side record with word 4 = 3: one NBREL line per side point
  // and no change of the residual; word 4 = 1 on the outlet adds mu du/dn.
  for (double penalt : {0.0, 1.0e6}) {
    SCOPED_TRACE(penalt);
    const int N = penalt > 1.0 ? 4 : 9;
    auto build = [&](int word4) {
      PlaneProblem p = developing_channel(N, 2, 1, penalt);
      if (word4 >= 0) {
        const std::int32_t* r = p.elem(2);
        p.NGPSIL.insert(p.NGPSIL.end(), {2, r[0], r[3], word4, 1, 0, 0, 0});
      }
      return p;
    };
    std::vector<double> base;
    for (int word4 : {-1, 3}) {
      PlaneProblem p = build(word4);
      p.setup(Route::Unsymmetric);
      control_block_material(p);
      MovingMesh mm(p);
      for (int n = 1; n <= p.NP; ++n) p.cur(n, 1) = p.y(n) * (1.0 - p.y(n)) * (1.0 + p.x(n));
      testing::internal::CaptureStdout();
      ELAL2D(p.s, p.it);
      const std::string out = testing::internal::GetCapturedStdout();
      std::size_t lines = 0;
      for (std::size_t at = out.find("NBREL="); at != std::string::npos; at = out.find("NBREL=", at + 1))
        ++lines;
      if (word4 < 0) {
        base = p.R;
        EXPECT_EQ(lines, 0u);
      } else {
        // PENALT <= 1: as many side points as the volume rule has (3 for
        // 9 nodes); PENALT > 1: one less (1 for 4 nodes).
        EXPECT_EQ(lines, penalt > 1.0 ? 1u : 3u);
        for (std::size_t i = 0; i < base.size(); ++i) EXPECT_DOUBLE_EQ(p.R[i], base[i]) << i;
      }
      ANCTRL.IALE = 0;
    }
  }
}

TEST(Elal2dEdges, EmptyGroupBadSideAndSymmetricSolver) {
  {
    PlaneProblem p = developing_channel(9, 1, 1, 0.0);
    p.setup(Route::Unsymmetric);
    MovingMesh mm(p);
    p.ic.NET = 0;
    ELAL2D(p.s, p.it);
    EXPECT_EQ(p.it.element_counter, 1);
    for (double r : p.R) EXPECT_EQ(r, 0.0);
    for (double a : p.AU) EXPECT_EQ(a, 0.0);
  }
  {
    PlaneProblem p = developing_channel(9, 2, 1, 0.0);
    p.NGPSIL.insert(p.NGPSIL.end(), {1, p.elem(1)[0], p.elem(1)[2], 1, 1, 0, 0, 0});  // a diagonal
    p.setup(Route::Unsymmetric);
    MovingMesh mm(p);
    testing::internal::CaptureStdout();
    EXPECT_THROW(ELAL2D(p.s, p.it), RunStop);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("SURFACE-TRACTION-CARD 1"), std::string::npos);
  }
  {
    PlaneProblem p = developing_channel(9, 1, 1, 0.0);
    p.setup(Route::Symmetric);
    MovingMesh mm(p);
    testing::internal::CaptureStdout();
    EXPECT_THROW(ELAL2D(p.s, p.it), RunStop);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("INDSYM=0"), std::string::npos);
  }
  ANCTRL.IALE = 0;
}

// A whole deck with IALE = 2 and no wall motion solves through the program
// and gives the fixed-mesh answer of the same deck with IALE = 0.
TEST(Elal2dDeck, MovingMeshDeckAtRestMatchesTheFixedMeshDeck) {
  PlaneDeck d;
  d.nx = 4;
  d.ny = 2;
  d.W = 2.0;
  d.visc = 0.05;
  d.fixed = [](double x, double y, int k) {
    return (k <= 2) && (near(x, 0.0) || near(y, 0.0) || near(y, 1.0));
  };
  d.value = [](double x, double y, int k) {
    return k == 1 && near(x, 0.0) && !near(y, 0.0) && !near(y, 1.0) ? 1.0 : 0.0;
  };
  std::vector<double> result[2];
  for (int iale : {0, 2}) {
    TempDir dir;
    d.iale = iale;
    write_file(dir / "case.dat", d.text());
    testing::internal::CaptureStdout();
    const int status = run_deck_in_process("case.dat");
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(status, 0) << iale;
    for (int n = 1; n <= d.np(); ++n)
      for (int k : {1, 2}) result[iale / 2].push_back(node_value(n, k));
  }
  ASSERT_EQ(result[0].size(), result[1].size());
  for (std::size_t i = 0; i < result[0].size(); ++i) EXPECT_NEAR(result[1][i], result[0][i], 1e-6) << i;
}

// A body-driven flow between no-slip walls: the channel 0 <= y <= 1 (x in
// [0, 2], both ends open) driven along x, or the pipe of radius 1 (x the
// radius, y in [0, 2]) driven along its axis, with g_eff the body force per
// unit mass, rho g (1 - beta (T - theta0)) / rho.
struct BodyDriven {
  bool pipe;
  int nodes;
  double penalt;
  bool buoyancy;  // T = 3 held, theta0 = 1, beta = 0.25: half of g
};

PlaneDeck body_driven(const BodyDriven& c, double g_eff) {
  PlaneDeck d;
  d.nodes = c.nodes;
  d.penalt = c.penalt;
  d.ipenal = c.penalt >= 1.0 ? 1 : 0;
  const bool pipe = c.pipe, buoyancy = c.buoyancy;
  d.indax = pipe ? 1 : 0;
  d.nx = pipe ? 2 : 4;
  d.ny = pipe ? 4 : 2;
  (pipe ? d.H : d.W) = 2.0;
  // Without buoyancy the constant part alone, 1 + beta theta0 = 2 (T = 0,
  // no heat rows).
  d.indfl = buoyancy ? 0 : 1;
  d.beta = buoyancy ? 0.25 : 1.0;
  d.teta0 = 1.0;
  (pipe ? d.gy : d.gx) = g_eff / (buoyancy ? 0.5 : 2.0);
  d.fixed = [pipe, buoyancy](double x, double y, int k) {
    if (k == 5) return buoyancy;
    if (pipe) return (k <= 2 && near(x, 1.0)) || (k == 1 && near(x, 0.0));
    return k <= 2 && (near(y, 0.0) || near(y, 1.0));
  };
  d.value = [](double, double, int k) { return k == 5 ? 3.0 : 0.0; };
  return d;
}

// The moving-mesh loop on a mesh at rest drives these flows by the whole
// body force, as every plane loop does: the exact profile (u = 4y(1 - y),
// v = 1 - r^2), and FORC2D's wall force is the weight the wall carries,
// rho g_eff H L / 2 on each channel wall, rho g_eff pi R^2 L over the pipe
// wall (its nodes hold it / (4 pi^2 r)), the free nodes none. (The loop took
// rho beta theta0 g for the whole body force: the flow stood still, and the
// wall force reported what the loop never applied.)
TEST(Elal2dDeck, BodyForceDrivesChannelAndPipeWithTheirWallForces) {
  const double pi = std::acos(-1.0);
  for (const BodyDriven c :
       {BodyDriven{false, 9, 0.0, false}, BodyDriven{false, 9, 0.0, true}, BodyDriven{false, 9, 1e7, false},
        BodyDriven{false, 9, 1e7, true}, BodyDriven{false, 4, 1e7, false}, BodyDriven{false, 4, 1e7, true},
        BodyDriven{true, 9, 0.0, false}, BodyDriven{true, 9, 0.0, true}, BodyDriven{true, 9, 1e7, false},
        BodyDriven{true, 9, 1e7, true}}) {
    SCOPED_TRACE(std::string(c.pipe ? "pipe " : "channel ") + std::to_string(c.nodes) + " nodes, PENALT " +
                 std::to_string(c.penalt) + (c.buoyancy ? ", buoyancy" : ""));
    const double g_eff = c.pipe ? 4.0 : 8.0;
    PlaneDeck d = body_driven(c, g_eff);
    d.iale = 2;
    TempDir dir;
    write_file(dir / "case.dat", d.text());
    testing::internal::CaptureStdout();
    const int status = run_deck_in_process("case.dat");
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(status, 0) << tail(out);
    const int along = c.pipe ? 2 : 1;
    double err = 0.0, wall = 0.0, free = 0.0;
    for (int j = 0; j < d.my(); ++j)
      for (int i = 0; i < d.mx(); ++i) {
        const int n = d.node(i, j);
        const double x = d.x(i), y = d.y(j);
        const double exact = c.pipe ? 1.0 - x * x : 4.0 * y * (1.0 - y);
        err = std::max({err, std::fabs(node_value(n, along) - exact), std::fabs(node_value(n, 3 - along))});
        const bool on_wall = c.pipe ? near(x, 1.0) : near(y, 0.0) || near(y, 1.0);
        if (on_wall) wall += node_force(n, along);
        else free = std::max(free, std::fabs(node_force(n, along)));
      }
    // Both channel walls, or the pipe wall of radius 1.
    const double weight = c.pipe ? g_eff * pi * 2.0 / (4.0 * pi * pi) : g_eff * 2.0;
    EXPECT_LT(err, 1e-6);
    EXPECT_NEAR(wall, weight, 1e-5 * weight);
    EXPECT_LT(free, 1e-6 * weight);
  }
}

// The body-driven channel started from rest under wall motion 1 (the mesh
// dilating in y): the moving-mesh loop's flow is that of the relative
// convection (IALE = 1) within the terms of the step. (It did not move.)
TEST(Elal2dDeck, BodyDrivenChannelStartsUpUnderTheWallMotion) {
  PlaneDeck d = body_driven(BodyDriven{false, 9, 0.0, false}, 8.0);
  d.nstac = 0;
  d.periods = {{10, 0.05}};
  d.modmot = 1;
  d.motion_cards = {"     1.000 0.1000000 0.0000000 1.0000000 0.0000000 0.0000000 0.0000000    2", "    0"};
  double largest[3] = {};
  for (int iale : {1, 2}) {
    d.iale = iale;
    TempDir dir;
    write_file(dir / "case.dat", d.text());
    testing::internal::CaptureStdout();
    const int status = run_deck_in_process("case.dat");
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(status, 0) << tail(out);
    for (int n = 1; n <= d.np(); ++n) largest[iale] = std::max(largest[iale], node_value(n, 1));
  }
  EXPECT_GT(largest[1], 0.5);
  EXPECT_NEAR(largest[2], largest[1], 0.01 * largest[1]);
}

}  // namespace
}  // namespace golt::test
