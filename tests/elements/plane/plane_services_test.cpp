// The companions of the plane loop: the Casson viscosity, the relative
// convective velocity, the penalty pressure recovery points, the wall
// quantity's side rules, and the input checks of element kinds and side
// loads.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/platform/stop.hpp"
#include "elements/kernels/quad2d.hpp"
#include "elements/plane/casson.hpp"
#include "elements/plane/elem2d.hpp"
#include "elements/plane/pres2d.hpp"
#include "elements/plane/plane_element.hpp"
#include "elements/plane/wss2d.hpp"
#include "elements/spatial/wall_faces.hpp"
#include "tests/elements/plane/plane_fixture.hpp"
#include "tests/support/test_support.hpp"

namespace golt::test {
namespace {

TEST(Casson, ViscosityFromTheShearRate) {
  // Gradient of u = s y (DX, DY of the unit square's bilinear functions at
  // its centre applied to nodal u = s y).
  const double DX[4] = {0.5, -0.5, -0.5, 0.5}, DY[4] = {0.5, 0.5, -0.5, -0.5};
  struct Case { double s; double expect; };
  ELM2DC.NNOD2D = 4;
  ELM2DC.IOUT2D = 6;
  for (const Case c : {Case{1.0, 0.61858225}, Case{1.0e8, 0.174 * 0.174 + 2 * 0.174 * 0.6125 / 1.0e4 +
                                                           0.6125 * 0.6125 / 1.0e8}}) {
    const double VE[8] = {c.s, c.s, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    ELM2DC.AMIEL = -1.0;
    CASSON(DX, DY, VE);
    EXPECT_NEAR(ELM2DC.AMIEL, c.expect, 1e-12 * c.expect) << c.s;
  }
  // Large rates approach the Casson viscosity 0.174^2.
  EXPECT_NEAR(ELM2DC.AMIEL, 0.030276, 1e-4);
}

TEST(Casson, RatesBelowTheThresholdLeaveTheViscosity) {
  const double DX[4] = {0.5, -0.5, -0.5, 0.5}, DY[4] = {0.5, 0.5, -0.5, -0.5};
  ELM2DC.NNOD2D = 4;
  ELM2DC.IOUT2D = 6;
  // Rigid rotation u = -y, v = x: no rate of deformation.
  const double rot[8] = {-1.0, -1.0, 0.0, 0.0, 1.0, 0.0, 0.0, 1.0};
  ELM2DC.AMIEL = 7.0;
  CASSON(DX, DY, rot);
  EXPECT_EQ(ELM2DC.AMIEL, 7.0);
  // Simple shear of rate 0.99e-8 does not compute, 1e-8 does.
  for (const double s : {0.99e-8, 1.0e-8}) {
    const double VE[8] = {s, s, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    ELM2DC.AMIEL = 7.0;
    CASSON(DX, DY, VE);
    EXPECT_EQ(ELM2DC.AMIEL == 7.0, s < 1.0e-8) << s;
  }
  // The node count 0 that a run leaves in place: never any change.
  ELM2DC.NNOD2D = 0;
  const double VE[8] = {1, 1, 0, 0, 0, 0, 0, 0};
  ELM2DC.AMIEL = 7.0;
  CASSON(DX, DY, VE);
  EXPECT_EQ(ELM2DC.AMIEL, 7.0);
}

TEST(Casson, SpatialFormMatchesThePlaneOneAndKeepsBelowThreshold) {
  // One "node" whose derivatives pick the gradient directly: u = y.
  const double DN[3] = {0.0, 1.0, 0.0};
  const double VE[3] = {1.0, 0.0, 0.0};
  double mu = -1.0;
  CASS3D(DN, VE, mu, 1);
  EXPECT_NEAR(mu, 0.61858225, 1e-12);
  const double still[3] = {0.0, 0.0, 0.0};
  CASS3D(DN, still, mu, 1);
  EXPECT_NEAR(mu, 0.61858225, 1e-12);
}

TEST(Relv2d, VelocityRelativeToTheMesh) {
  const double A[8] = {1, 2, 3, 4, 10, 20, 30, 40};
  const double B[8] = {1, 1, 1, 1, 5, 5, 5, 5};
  const double H[4] = {0.1, 0.2, 0.3, 0.4};
  double U = -1, V = -1;
  RELV2D(A, B, U, V, 4, H);
  EXPECT_DOUBLE_EQ(U, 0.1 * 0 + 0.2 * 1 + 0.3 * 2 + 0.4 * 3);
  EXPECT_DOUBLE_EQ(V, 0.1 * 5 + 0.2 * 15 + 0.3 * 25 + 0.4 * 35);
  RELV2D(A, B, U, V, 0, H);
  EXPECT_EQ(U, 0.0);
  EXPECT_EQ(V, 0.0);
}

TEST(PlaneChecks, ElementKindsThatCannotBeSolved) {
  struct Case { int ndim; double penalt; int indfl; bool ok; };
  for (const Case c : {Case{9, 0.0, 0, true}, Case{9, 1.0e6, 0, true}, Case{9, 0.5, 0, true},
                       Case{4, 1.0e6, 0, true}, Case{4, 1.0, 0, true}, Case{4, 0.0, 2, true},
                       Case{4, 0.0, 0, false}, Case{4, 0.5, 1, false}, Case{8, 1.0e6, 0, false},
                       Case{6, 0.0, 0, false}}) {
    const std::string msg = plane_element_combination_error(c.ndim, c.penalt, c.indfl);
    EXPECT_EQ(msg.empty(), c.ok) << c.ndim << " " << c.penalt << " " << msg;
    if (c.ndim == 4 && !c.ok) {
      EXPECT_NE(msg.find("PENALTY"), std::string::npos) << msg;
    }
  }
}

TEST(PlaneChecks, SideLoadRecordsMustBeASideOfTheirElementWithATimeFunction) {
  PlaneProblem p(4, 2, 1, 0.0, 2.0, 0.0, 1.0, 1.0e6, false);
  const std::int32_t* e1 = p.elem(1);
  struct Case { std::int32_t rec[8]; std::string expect; };
  const Case cases[] = {
      {{1, e1[2], e1[1], 1, 0, 0, 0, 0}, ""},
      {{1, e1[0], e1[3], 2, 0, 0, 0, 0}, ""},
      {{1, e1[0], e1[2], 1, 0, 0, 0, 0}, "NOT THE CORNERS OF ONE SIDE OF ELEMENT 1"},
      {{2, e1[1], e1[2], 1, 0, 0, 0, 0}, "NOT THE CORNERS OF ONE SIDE OF ELEMENT 2"},
      {{1, e1[2], e1[1], 3, 0, 0, 0, 0}, "FIELD 4 (TIME FUNCTION) = 3"},
      {{1, e1[2], e1[1], 0, 0, 0, 0, 0}, "FIELD 4 (TIME FUNCTION) = 0"},
      {{3, e1[2], e1[1], 1, 0, 0, 0, 0}, "ELEMENT 3 IS NOT 1 TO 2"},
  };
  for (const Case& c : cases) {
    const std::string msg = plane_side_load_error(c.rec, 1, p.NEL.data(), 4, p.NET, 2);
    if (c.expect.empty()) {
      EXPECT_EQ(msg, "");
    } else {
      EXPECT_NE(msg.find(c.expect), std::string::npos) << msg;
      EXPECT_NE(msg.find("SURFACE-TRACTION-CARD 1"), std::string::npos) << msg;
    }
  }
  // The loop itself stops on such a record rather than integrating garbage.
  p.side_load(1, e1[0], e1[2], 1);
  p.setup(Route::Unsymmetric);
  EXPECT_THROW(ELEM2D(p.s, p.it), RunStop);
}

TEST(PlaneChecks, LoopRefusesElementKindsItCannotIntegrate) {
  PlaneProblem p(4, 1, 1, 0.0, 1.0, 0.0, 1.0, 1.0e6, false);
  p.setup(Route::Unsymmetric);
  p.ic.NDES = 31;  // a 9-node layout for 4-node elements
  EXPECT_THROW(ELEM2D(p.s, p.it), RunStop);
  p.ic.NDES = 16;
  p.it.NGAUSS = 0;  // the driver leaves it unset for unknown node counts
  EXPECT_THROW(ELEM2D(p.s, p.it), RunStop);
  p.it.NGAUSS = 2;
  p.elem(1)[4] = 21;  // material beyond the table
  EXPECT_THROW(ELEM2D(p.s, p.it), RunStop);
}

// Penalty pressures of one unit-square element (x = (1+r)/2, y = (1+s)/2)
// for velocity fields given as functions of the node coordinates.
std::vector<double> penalty_pressures(int N, int indax, double lambda,
                                      double (*u)(double, double), double (*v)(double, double)) {
  PlaneProblem p(N, 1, 1, 0.0, 1.0, 0.0, 1.0, lambda, false);
  p.setup(Route::Unsymmetric, true, indax);
  for (int n = 1; n <= p.NP; ++n) {
    p.cur(n, 1) = u(p.x(n), p.y(n));
    p.cur(n, 2) = v(p.x(n), p.y(n));
  }
  PRES2D(p.s, p.it);
  return std::vector<double>(p.PRIT.begin(), p.PRIT.begin() + (N == 4 ? 1 : 4));
}

TEST(Pres2d, PressureIsMinusLambdaTimesTheDivergenceAtTheReducedPoints) {
  const double lam = 1.0e3, g = 0.5773502588272095;
  // Divergence-free: zero, whatever lambda.
  for (int N : {4, 9})
    for (double pr : penalty_pressures(N, 0, lam, [](double x, double) { return x; },
                                       [](double, double y) { return -y; }))
      EXPECT_NEAR(pr, 0.0, 1e-9);
  // 4 nodes: one value at the centre.
  const auto p4 = penalty_pressures(4, 0, lam, [](double x, double) { return x; },
                                    [](double, double) { return 0.0; });
  ASSERT_EQ(p4.size(), 1u);
  EXPECT_NEAR(p4[0], -lam, 1e-9);
  // 9 nodes, u = x^2: the four points in the order (+,+), (+,-), (-,+), (-,-).
  const auto p9 = penalty_pressures(9, 0, lam, [](double x, double) { return x * x; },
                                    [](double, double) { return 0.0; });
  const double xp = (1.0 + g) / 2.0, xm = (1.0 - g) / 2.0;
  const double expect[4] = {-lam * 2 * xp, -lam * 2 * xp, -lam * 2 * xm, -lam * 2 * xm};
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(p9[k], expect[k], 1e-9) << k;
  // Axisymmetric: u = x adds u/x = 1 to the divergence.
  const auto pa = penalty_pressures(9, 1, lam, [](double x, double) { return x; },
                                    [](double, double) { return 0.0; });
  for (double pr : pa) EXPECT_NEAR(pr, -2.0 * lam, 1e-9);
}

// One unit-square element whose four corners are all wall corners, with
// u = y: the fluid's shear on the walls is mu (du/dy + dv/dx) = mu, along
// x on the bottom (+) and the top (-), along y on the sides x = 0 (+) and
// x = 1 (-), where the wall's velocity, normal to it, changes along it.
TEST(Wss2d, EverySideRuleGivesTheMeanOverTheSide) {
  struct Case { int N; int ngauss; double penalt; };
  const double mu = 0.7;
  for (const Case c : {Case{4, 2, 0.0}, Case{4, 2, 1.0e6}, Case{9, 3, 0.0}, Case{9, 3, 1.0e6}}) {
    PlaneProblem p(c.N, 1, 1, 0.0, 1.0, 0.0, 1.0, c.penalt, false);
    for (int k = 1; k <= 4; ++k) {
      p.fix(p.elem(1)[k - 1], 1, p.y(p.elem(1)[k - 1]));
      p.fix(p.elem(1)[k - 1], 2, 0.0);
    }
    p.setup(Route::Unsymmetric);
    for (int n = 1; n <= p.NP; ++n) p.cur(n, 1) = p.y(n);
    plane::ElementValues ev;
    plane::gather_element(p.s, 1, c.N, false, false, ev);
    Quad2dPoint q;
    q.UE = ev.UC;
    q.X = ev.X;
    q.Y = ev.Y;
    q.NNOD = c.N;
    q.AMI = mu;
    q.PENALT = c.penalt;
    WSS2D(p.elem(1), p.ID.data(), q, p.SHEAR.data(), p.INDEL.data(), c.ngauss, WallRule::none(), false);
    const int* e = p.elem(1);
    EXPECT_NEAR(p.SHEAR[3 * (e[2] - 1)], mu, 1e-6) << c.N << " " << c.penalt;   // bottom
    EXPECT_NEAR(p.SHEAR[3 * (e[3] - 1)], mu, 1e-6) << c.N << " " << c.penalt;
    EXPECT_NEAR(p.SHEAR[3 * (e[0] - 1)], -mu, 1e-6) << c.N << " " << c.penalt;  // top
    EXPECT_NEAR(p.SHEAR[3 * (e[1] - 1)], -mu, 1e-6) << c.N << " " << c.penalt;
    for (int k = 0; k < 4; ++k)
      EXPECT_NEAR(p.SHEAR[3 * (e[k] - 1) + 1], p.x(e[k]) > 0.5 ? -mu : mu, 1e-6) << c.N << " " << c.penalt;
    for (int k = 4; k < c.N; ++k) EXPECT_EQ(p.SHEAR[3 * (e[k] - 1)], 0.0);  // mid-side, centre
  }
  // An element without a wall side leaves SHEAR alone.
  PlaneProblem p(4, 1, 1, 0.0, 1.0, 0.0, 1.0, 1.0e6, false);
  p.setup(Route::Unsymmetric);
  plane::ElementValues ev;
  plane::gather_element(p.s, 1, 4, false, false, ev);
  Quad2dPoint q;
  q.UE = ev.UC;
  q.X = ev.X;
  q.Y = ev.Y;
  q.NNOD = 4;
  q.AMI = mu;
  p.SHEAR.assign(p.SHEAR.size(), 3.0);
  WSS2D(p.elem(1), p.ID.data(), q, p.SHEAR.data(), p.INDEL.data(), 2, WallRule::none(), false);
  for (double v : p.SHEAR) EXPECT_EQ(v, 3.0);
}

}  // namespace
}  // namespace golt::test

namespace golt::test {
namespace {

// The increment factor scales the steady blocks of the element matrix only:
// not the mass/DT blocks, not the buoyancy coupling, not the vector.
TEST(Elem2dIncrementFactor, ScalesTheSteadyBlocksOnly) {
  auto assemble = [](bool steady, double alfa, std::vector<double>& au, std::vector<double>& al,
                     std::vector<double>& r) {
    PlaneProblem p(9, 1, 1, 0.0, 1.0, 0.0, 1.0, 0.0, true);
    p.material(1, 1.3, 0.2, 0.4, 2.0);
    p.setup(Route::Unsymmetric, steady);
    p.rc.BETA = 0.01;
    p.rc.FB3 = -9.81;
    p.DT[0] = p.s.step.DT = 0.1;
    for (int n = 1; n <= p.NP; ++n) {
      p.cur(n, 1) = 0.3 * p.y(n) - 0.1 * p.x(n);
      p.cur(n, 2) = 0.2 * p.x(n) * p.y(n);
      p.cur(n, 5) = p.x(n) + 1.0;
    }
    p.it.ITER = 2;
    p.it.ALFA = alfa;
    ELEM2D(p.s, p.it);
    au = p.AU;
    al = p.AL;
    r = p.R;
  };
  // Transient (t) and steady (s) matrices at alpha = 1, 1/2, 0: with K the
  // steady blocks, M the mass/DT blocks and B the buoyancy coupling,
  // t(a) = a K + M + B and s(a) = a K + B.
  std::vector<double> t1, tl1, r1, th, tlh, rh, t0, tl0, r0, s1, sl1, rs, s0, sl0, rs0;
  assemble(false, 1.0, t1, tl1, r1);
  assemble(false, 0.5, th, tlh, rh);
  assemble(false, 0.0, t0, tl0, r0);
  assemble(true, 1.0, s1, sl1, rs);
  assemble(true, 0.0, s0, sl0, rs0);
  ASSERT_EQ(t1.size(), th.size());
  double buoyancy = 0.0;
  for (std::size_t i = 0; i < t1.size(); ++i) {
    const double tol = 1e-12 * (1.0 + std::fabs(t1[i]));
    EXPECT_NEAR(t0[i], t1[i] - s1[i] + s0[i], tol) << i;
    EXPECT_NEAR(tl0[i], tl1[i] - sl1[i] + sl0[i], tol) << i;
    EXPECT_NEAR(th[i], t0[i] + 0.5 * (s1[i] - s0[i]), tol) << i;
    EXPECT_NEAR(tlh[i], tl0[i] + 0.5 * (sl1[i] - sl0[i]), tol) << i;
    buoyancy = std::max(buoyancy, std::fabs(s0[i]) + std::fabs(sl0[i]));
  }
  EXPECT_GT(buoyancy, 0.0);
  for (std::size_t i = 0; i < r1.size(); ++i) {
    EXPECT_EQ(rh[i], r1[i]);
    EXPECT_EQ(r0[i], r1[i]);
  }
}

}  // namespace
}  // namespace golt::test
