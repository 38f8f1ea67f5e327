// Wall force totals: the pressure and shear totals of closed boxes against
// the divergence theorem, the consistent nodal forces of a wall face, the
// penalty and moving-mesh parts, and the refused argument lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "base/common_records.hpp"
#include "tools/post/tube_fixture.hpp"
#include "tools/post/wall_forces.hpp"

namespace golt {
namespace {

using post_test::current;
using post_test::expect_refusal;
using post_test::value_after;
using results_test::Mesh;

class WallForces : public post_test::PostTest {
 protected:
  void SetUp() override {
    PostTest::SetUp();
    LANGUG.ISRPS = 1;
  }
};

struct Totals {
  double F[3], S[3];
};

Totals read_totals(const std::string& path) {
  Totals t;
  const char* axis[3] = {"Fx= ", "Fy= ", "Fz= "};
  for (int k = 0; k < 3; ++k) {
    t.F[k] = value_after(path, std::string("total force ") + axis[k]);
    t.S[k] = value_after(path, std::string("total SHEAR force ") + axis[k]);
  }
  return t;
}

// Codes as read: velocity components fixed (1) where `wall`, free elsewhere.
template <class Wall>
std::vector<std::int32_t> codes(Mesh& m, Wall&& wall) {
  std::vector<std::int32_t> c(6 * m.np(), 0);
  for (int N = 1; N <= m.np(); ++N)
    if (wall(m.x(N)))
      for (int k = 0; k < 3; ++k) c[6 * (N - 1) + k] = 1;
  return c;
}

// The wall rule of a step on mesh M: prescribed-value records NZAD (node,
// degree of freedom, function 1) with values ZADVR, function 1 the constant
// 1, the current values of M's node records.
const WallRule& step_rule(Mesh& m, std::vector<std::int32_t>& nzad, std::vector<double>& zadvr) {
  static ICONTR ic;
  static RCONTR rc;
  static double DT = 1.0;
  static std::vector<double> tabf = {0.0, 1.0, 1.0e6, 1.0};
  static std::vector<std::int32_t> itfmax = {2};
  static StepContext s;
  ic = ICONTR{};
  ic.NPT = m.np();
  ic.NETIP = 3;
  ic.NUMZAD = static_cast<std::int32_t>(zadvr.size());
  ic.NTABFT = 1;
  s = StepContext{};
  s.ic = &ic;
  s.rc = &rc;
  s.IPER = 1;
  s.DT = &DT;
  s.step.period = 1, s.step.DT = DT;
  s.NZAD = nzad.data();
  s.ZADVR = zadvr.data();
  s.TABF = tabf.data();
  s.ITFMAX = itfmax.data();
  s.GNODE = m.gnode.data();
  s.CCORD = post_test::cord_of(m).p;
  return WallRule::of_step(s);
}

// Every row of M as its mirror image: words 2 and 4, 6 and 8 exchanged,
// the same cells with their corners the other way round (det J < 0).
void mirror_rows(Mesh& m) {
  for (int e = 0; e < m.net(); ++e) {
    std::swap(m.nel[9 * e + 1], m.nel[9 * e + 3]);
    std::swap(m.nel[9 * e + 5], m.nel[9 * e + 7]);
  }
}

// TOTFR2 under RULE; returns the printed totals.
Totals run_totfr2(Mesh& m, std::vector<std::int32_t>& idkod, const WallRule& rule = WallRule::none()) {
  std::vector<std::int32_t> indel(m.np());
  std::vector<double> fshear(3 * m.np(), 7.0);
  EXPECT_TRUE(post_test::open_new(40, "totals.txt"));
  TOTFR2(post_test::gnode_of(m), post_test::nel_of(m), IView2(idkod.data(), 6, m.np()),
         post_test::cord_of(m), 40, post_test::sile_of(m), post_test::shear_of(m), indel,
         RView2(fshear.data(), 3, m.np()), rule);
  fio::close_unit(40);
  return read_totals("totals.txt");
}

TEST_F(WallForces, Totfr2ClosedBoxGivesTheVolumeTimesThePressureGradient) {
  // 1 x 2 x 3 box of 2 x 2 x 2 bricks; every boundary node is a wall node.
  // The same on the mirrored rows (their face normals had pointed inwards:
  // -30 for +30 along z).
  for (bool mirrored : {false, true}) {
  SCOPED_TRACE(mirrored);
  Mesh m = post_test::extrude(post_test::grid(2, 2, 1.0, 2.0), 2, 1.5);
  if (mirrored) mirror_rows(m);
  auto on_boundary = [](const double* x) {
    return x[0] == 0.0 || x[0] == 1.0 || x[1] == 0.0 || x[1] == 2.0 || x[2] == 0.0 || x[2] == 3.0;
  };
  std::vector<std::int32_t> idkod = codes(m, on_boundary);
  const double tau[3] = {0.3, -0.2, 0.1}, area = 2 * (1 * 2 + 2 * 3 + 1 * 3), volume = 6.0;
  for (int N = 1; N <= m.np(); ++N) {
    current(m, 4, N) = 5.0 * m.x(N)[2] + 7.0;  // dp/dz = 5; the 160,000 offset cancels
    for (int k = 0; k < 3; ++k) m.shear[3 * (N - 1) + k] = tau[k];
  }
  std::fill(m.sile.begin(), m.sile.end(), 0.0);
  const Totals t = run_totfr2(m, idkod);
  const double gradient[3] = {0.0, 0.0, 5.0};
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(t.F[k], volume * gradient[k] + tau[k] * area, 1e-8) << k;
    EXPECT_NEAR(t.S[k], tau[k] * area, 1e-12) << k;
  }
  }
}

// The channel 0 < x < 2, 0 < y < 1, 0 < z < H between the walls z = 0 and
// z = H (the inlet, outlet and sides have free velocities, so no face of
// theirs is a wall), with the wall shear stress of its flow at the wall
// nodes and a uniform pressure: body-driven Poiseuille flow (tau = rho g H /
// 2 along x on both walls) puts rho g V on the walls, Couette flow (the
// plate z = H at speed U) +mu U A / H on the plate at rest and -mu U A / H
// on the moving one, on any number of layers.
TEST_F(WallForces, Totfr2ChannelWallsCarryTheBodyForceAndTheCouetteFriction) {
  const double H = 0.5, rho = 2.0, GX = 1.5, mu = 0.1, U = 3.0, A = 2.0;
  for (int nz : {2, 4}) {
    for (bool couette : {false, true}) {
      SCOPED_TRACE(std::to_string(nz) + (couette ? " layers, Couette" : " layers, Poiseuille"));
      Mesh m = post_test::extrude(post_test::grid(2, 1, 2.0, 1.0), nz, H / nz);
      auto wall = [H](const double* x) { return x[2] == 0.0 || std::fabs(x[2] - H) < 1e-12; };
      std::vector<std::int32_t> idkod = codes(m, wall);
      for (int N = 1; N <= m.np(); ++N) {
        current(m, 4, N) = 0.25;
        const bool top = std::fabs(m.x(N)[2] - H) < 1e-12;
        const double tau = couette ? (top ? -mu * U / H : mu * U / H) : rho * GX * H / 2;
        m.shear[3 * (N - 1)] = wall(m.x(N)) ? tau : 0.0;
        m.shear[3 * (N - 1) + 1] = m.shear[3 * (N - 1) + 2] = 0.0;
      }
      std::fill(m.sile.begin(), m.sile.end(), 0.0);
      const Totals t = run_totfr2(m, idkod);
      double plate[2] = {};  // along x: [z = 0, z = H]
      for (int N = 1; N <= m.np(); ++N)
        if (wall(m.x(N))) plate[std::fabs(m.x(N)[2] - H) < 1e-12] += m.sile[3 * (N - 1)];
      if (couette) {
        EXPECT_NEAR(plate[0], mu * U * A / H, 1e-9);
        EXPECT_NEAR(plate[1], -mu * U * A / H, 1e-9);
        EXPECT_NEAR(t.F[0], 0.0, 1e-9);
      } else {
        EXPECT_NEAR(t.F[0], rho * GX * A * H, 1e-9);
        EXPECT_NEAR(t.S[0], rho * GX * A * H, 1e-9);
        EXPECT_NEAR(plate[0], plate[1], 1e-9);
      }
      // The pressure (and its offset) pushes the two walls apart alone.
      EXPECT_NEAR(t.F[2], 0.0, 1e-6);
    }
  }
}

TEST_F(WallForces, Totfr2CountsTheWallFacesOfTheWallRule) {
  // One unit brick, every node a wall node, unit shear along x: each wall
  // face adds 1. A record at node 1 = (0, 0, 0) that prescribes a velocity
  // across the face x = 0 (along the faces y = 0 and z = 0) makes that face
  // an inlet; one of the value 0 (explicit zero records of a wall) leaves
  // the faces walls (a record had taken the three faces through node 1 off).
  Mesh m = post_test::extrude(post_test::grid(1, 1, 1.0, 1.0), 1, 1.0);
  ASSERT_EQ(m.x(1)[0] + m.x(1)[1] + m.x(1)[2], 0.0);
  std::vector<std::int32_t> idkod(6 * m.np(), 1);
  const struct {
    const char* what;
    int dof;
    double value;
    double faces;
  } cases[] = {
      {"no record", 0, 0.0, 6.0},
      {"u = 1 through the face x = 0", 1, 1.0, 5.0},
      {"u = 0", 1, 0.0, 6.0},
      {"a pressure", 4, 3.0, 6.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::fill(m.sile.begin(), m.sile.end(), 0.0);
    std::fill(m.shear.begin(), m.shear.end(), 1.0);
    std::fill(m.gnode.begin(), m.gnode.end(), 0.0);
    std::vector<std::int32_t> nzad;
    std::vector<double> zadvr;
    if (c.dof > 0) {
      nzad = {1, c.dof, 1};
      zadvr = {c.value};
      current(m, c.dof, 1) = c.value;
    }
    const Totals t = run_totfr2(m, idkod, step_rule(m, nzad, zadvr));
    EXPECT_NEAR(t.S[0], c.faces, 1e-12);
  }
  // Without a step's rule every face of wall nodes is a wall.
  std::fill(m.sile.begin(), m.sile.end(), 0.0);
  current(m, 1, 1) = 1.0;
  EXPECT_NEAR(run_totfr2(m, idkod).S[0], 6.0, 1e-12);
}

TEST_F(WallForces, Totfr2FaceAreaHasTheDiagonalInTheMiddle) {
  // One brick whose top face is the quadrilateral (0,0), (2,0), (2,2), (0,1)
  // of area 3 (4 by the two triangles of its cyclic corner order); only that
  // face is wall. Zero pressures still load it with 160,000 per unit area.
  Mesh m;
  const double q[4][2] = {{2, 2}, {0, 1}, {0, 0}, {2, 0}};  // corners of rows 1-4 and 5-8
  for (int z = 1; z >= 0; --z)
    for (const auto& c : q) m.add_node(c[0], c[1], z);
  m.add_element({1, 2, 3, 4, 5, 6, 7, 8});
  m.fill();
  std::vector<std::int32_t> idkod = codes(m, [](const double* x) { return x[2] == 1.0; });
  std::fill(m.gnode.begin(), m.gnode.end(), 0.0);
  std::fill(m.sile.begin(), m.sile.end(), 0.0);
  std::fill(m.shear.begin(), m.shear.end(), 0.0);
  for (int N = 1; N <= m.np(); ++N) m.shear[3 * (N - 1)] = 1.0;
  const Totals t = run_totfr2(m, idkod);
  EXPECT_NEAR(t.S[0], 3.0, 1e-12);
  EXPECT_NEAR(t.F[2], 160000.0 * 3.0, 1e-7);
  EXPECT_NEAR(t.F[0], 3.0, 1e-7);
}

TEST_F(WallForces, Totfr2DegenerateFaceAddsNothing) {
  // A prism in the 8-node layout (word 4 = word 3, word 8 = word 7), all
  // nodes wall: its collapsed face and the triangle whose first two corners
  // coincide have no normal.
  Mesh m;
  const double p[6][3] = {{1, 0, 1}, {0, 1, 1}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}};
  for (const auto& c : p) m.add_node(c[0], c[1], c[2]);
  m.add_element({1, 2, 3, 3, 4, 5, 6, 6});
  m.fill();
  std::vector<std::int32_t> idkod(6 * m.np(), 1);
  std::fill(m.sile.begin(), m.sile.end(), 0.0);
  const Totals t = run_totfr2(m, idkod);
  for (double v : m.sile) EXPECT_TRUE(std::isfinite(v));
  for (int k = 0; k < 3; ++k) EXPECT_TRUE(std::isfinite(t.F[k]) && std::isfinite(t.S[k])) << k;
}

// TOTFOR on a mesh (by default a box whose z = 0 face is the only wall).
struct Totfor {
  Mesh m;
  std::vector<std::int32_t> idkod, indel, ngpsil;
  std::vector<double> ske, vmesh, fshear, tabf;
  std::vector<std::int32_t> itfmax = {2, 2};
  SpatialLoopList a;
  Totfor() : Totfor(post_test::extrude(post_test::grid(2, 2, 1.0, 1.0), 2, 0.5), [](const double* x) {
      return x[2] == 0.0;
    }) {}
  template <class Wall>
  Totfor(Mesh mesh, Wall&& wall) : m(std::move(mesh)) {
    idkod = codes(m, wall);
    indel.assign(m.np(), 0);
    ske.assign(40 * 40, 0.0);
    vmesh.assign(3 * m.np(), 0.0);
    fshear.assign(3 * m.np(), 0.0);
    std::fill(m.gnode.begin(), m.gnode.end(), 0.0);
    std::fill(m.sile.begin(), m.sile.end(), 0.0);
    a.GNODE = post_test::gnode_of(m);
    a.NEL = post_test::nel_of(m);
    a.IDKOD = IView2(idkod.data(), 6, m.np());
    a.CCORD = post_test::cord_of(m);
    a.SKE = RView2(ske.data(), 40, 40);
    a.SILE = post_test::sile_of(m);
    a.NGAUSS = 2;
    a.GUSM = 1.0;
    a.NETIP = 3;
    a.IIZLAZ = 40;
    a.AMI = 0.01;
    a.NP = m.np();
    a.NDIM = 8;
    a.NET = m.net();
    a.ND = 40;
    a.NSTAC = 1;
    a.INDEL = indel;
    a.NZAD = IView2(nullptr, 3, 0);
    a.VMESH = RView2(vmesh.data(), 3, m.np());
    a.FSHEAR = RView2(fshear.data(), 3, m.np());
  }
  // Face pressures: function 1 the constant P1, function 2 the constant P2,
  // on the faces of the elements whose four corners satisfy `on_face`
  // (function 1 where `first`).
  template <class OnFace, class First>
  void face_pressures(double P1, double P2, OnFace&& on_face, First&& first) {
    tabf = {0.0, P1, 0.0, P2, 1.0e6, P1, 1.0e6, P2};
    ngpsil.clear();
    for (int e = 1; e <= m.net(); ++e) {
      std::vector<std::int32_t> corners;
      for (int k = 0; k < 8; ++k) {
        const std::int32_t N = m.nel[9 * (e - 1) + k];
        if (on_face(m.x(N))) corners.push_back(N);
      }
      if (corners.size() != 4) continue;
      const int f = first(m.x(corners[0])) ? 1 : 2;
      ngpsil.insert(ngpsil.end(), {e, corners[0], corners[1], corners[2], corners[3], f, 0, 0});
    }
    a.MAXSIL = static_cast<std::int32_t>(ngpsil.size() / 8);
    a.NGPSIL = IView2(ngpsil.data(), 8, a.MAXSIL);
    a.NTABFT = 2;
    a.ITFMAX = itfmax;
    a.TABF = tabf;
    a.TIME = 1.0;
  }
  // Prescribed-value records NZAD (node, degree of freedom, function 1)
  // with values ZADVR, function 1 the constant 1.
  void records(std::vector<std::int32_t>& nzad, std::vector<double>& zadvr) {
    tabf = {0.0, 1.0, 1.0e6, 1.0};
    itfmax = {2};
    a.NTABFT = 1;
    a.TABF = tabf;
    a.ITFMAX = itfmax;
    a.NUMZAD = static_cast<std::int32_t>(zadvr.size());
    a.NZAD = IView2(nzad.data(), 3, a.NUMZAD);
    a.ZADVR = zadvr;
  }
  Totals run() {
    EXPECT_TRUE(post_test::open_new(40, "totals.txt"));
    TOTFOR(a);
    fio::close_unit(40);
    return read_totals("totals.txt");
  }
};

TEST_F(WallForces, TotforWallFaceCarriesPressureTimesAreaRimAndCornersIncluded) {
  // Mixed form at rest under a uniform pressure: the consistent nodal forces
  // of the nine wall nodes add up to p0 A along the outward normal -z, and a
  // fluid at rest shears nothing.
  Totfor f;
  for (int N = 1; N <= f.m.np(); ++N) current(f.m, 4, N) = 3.0;
  const Totals t = f.run();
  const double expect[3] = {0.0, 0.0, -3.0};
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(t.F[k], expect[k], 1e-12) << k;
    EXPECT_NEAR(t.S[k], 0.0, 1e-12) << k;
  }
  for (int N = 1; N <= f.m.np(); ++N) {
    if (f.m.x(N)[2] > 0.0) {
      EXPECT_EQ(f.m.sile[3 * (N - 1) + 2], 0.0) << N;
    }
  }
}

// A closed box whose floor is bent into a shallow V (its two facets 11
// degrees apart: one wall, one normal at the fold), at rest under a uniform
// pressure: the walls carry no net force and no shear, and the node on the
// fold has its force along its normal alone; at the edges and corners,
// where the floor meets the side walls, each wall has its own normal.
TEST_F(WallForces, TotforFoldOfAWallAndItsEdgesTakeTheirPressureAlongTheirNormals) {
  Mesh m = post_test::extrude(post_test::grid(2, 2, 1.0, 1.0), 2, 0.5);
  for (int N = 1; N <= m.np(); ++N)
    if (m.cord[3 * (N - 1) + 2] == 0.0) m.cord[3 * (N - 1) + 2] = 0.1 * std::fabs(m.cord[3 * (N - 1)] - 0.5);
  m.ccord = m.cord;
  Totfor f(m, [](const double* x) {
    return x[0] == 0.0 || x[0] == 1.0 || x[1] == 0.0 || x[1] == 1.0 || x[2] < 0.1 || x[2] == 1.0;
  });
  for (int N = 1; N <= f.m.np(); ++N) current(f.m, 4, N) = 3.0;
  const Totals t = f.run();
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(t.F[k], 0.0, 1e-12) << k;
    EXPECT_NEAR(t.S[k], 0.0, 1e-12) << k;
  }
  for (int N = 1; N <= f.m.np(); ++N) {
    const double* x = f.m.x(N);
    if (x[0] == 0.5 && x[1] == 0.5 && x[2] < 0.1) { EXPECT_LT(f.m.sile[3 * (N - 1) + 2], -0.5); }
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(f.fshear[3 * (N - 1) + k], 0.0, 1e-12) << N << " " << k;
  }
}

// A closed box at rest under gravity, the hydrostatic pressure p = 5 + rho
// GZ z of the mixed form (the discrete solution: linear in the corner
// pressures): the walls carry the weight rho GZ V and no shear. Buoyancy
// with a uniform temperature at TETAO changes nothing.
TEST_F(WallForces, TotforClosedBoxAtRestCarriesTheWeightWithoutShear) {
  for (double beta : {0.0, 0.01}) {
    SCOPED_TRACE(beta);
    Totfor f(post_test::extrude(post_test::grid(2, 2, 1.0, 1.0), 2, 0.5), [](const double* x) {
      return x[0] == 0.0 || x[0] == 1.0 || x[1] == 0.0 || x[1] == 1.0 || x[2] == 0.0 || x[2] == 1.0;
    });
    f.a.GUSM = 1.2;
    f.a.GZ = -10.0;
    f.a.BETA = beta;
    f.a.TETAO = 20.0;
    for (int N = 1; N <= f.m.np(); ++N) {
      current(f.m, 4, N) = 5.0 - 12.0 * f.m.x(N)[2];
      current(f.m, 5, N) = 20.0;
    }
    const Totals t = f.run();
    const double weight = 1.2 * -10.0;  // rho GZ V, V = 1
    EXPECT_NEAR(t.F[0], 0.0, 1e-12);
    EXPECT_NEAR(t.F[1], 0.0, 1e-12);
    EXPECT_NEAR(t.F[2], weight, 1e-11);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(t.S[k], 0.0, 1e-12) << k;
  }
}

// Poiseuille flow u = c z (H - z) in the channel 0 < x < 2, 0 < y < 1,
// 0 < z < H of 2 x 1 bricks on nz layers, walls z = 0 and z = H (mu = 1):
// driven by the pressure p = G (2 - x) (face pressures 2 G at the inlet, 0
// at the outlet; c = G / 2) or by the body force rho GX (c = rho GX / 2).
// The nodal field is the discrete solution; the walls take the whole
// driving force, dp H W or rho GX V, whatever the number of layers and in
// either form. The walls are flat: the whole force along the flow is
// friction, and so is the shear total (it had been the viscous rows of the
// wall layer alone, (1 - 1/nz) of it). Mirrored rows (corners the other way
// round) give the same forces; the kernel had refused their determinant at
// every point and the totals had been 0 for 6 and -0.5 for 2.
TEST_F(WallForces, TotforPoiseuilleWallForceIsTheDrivingForceOnAnyNumberOfLayers) {
  struct Case {
    const char* what;
    double H, G, rho, GX;
    int nz;
    double PENALT, force;
    bool mirrored = false;
  } cases[] = {
      {"pressure-driven, 4 layers, mixed, mirrored rows", 1.0, 3.0, 1.0, 0.0, 4, 0.0, 6.0, true},
      {"body-driven, 4 layers, penalty, mirrored rows", 0.5, 0.0, 2.0, 1.0, 4, 1.0e6, 2.0, true},
      {"pressure-driven, 2 layers, mixed", 1.0, 3.0, 1.0, 0.0, 2, 0.0, 6.0},
      {"pressure-driven, 4 layers, mixed", 1.0, 3.0, 1.0, 0.0, 4, 0.0, 6.0},
      {"pressure-driven, 4 layers, penalty", 1.0, 3.0, 1.0, 0.0, 4, 1.0e6, 6.0},
      {"body-driven, 4 layers, penalty", 0.5, 0.0, 2.0, 1.0, 4, 1.0e6, 2.0},
      {"body-driven, 8 layers, penalty", 0.5, 0.0, 2.0, 1.0, 8, 1.0e6, 2.0},
      {"body-driven, 8 layers, mixed", 0.5, 0.0, 2.0, 1.0, 8, 0.0, 2.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const double H = c.H;
    Totfor f(post_test::extrude(post_test::grid(2, 1, 2.0, 1.0), c.nz, H / c.nz),
             [H](const double* x) { return x[2] == 0.0 || std::fabs(x[2] - H) < 1e-12; });
    if (c.mirrored) mirror_rows(f.m);
    f.a.AMI = 1.0;
    f.a.GUSM = c.rho;
    f.a.FB2 = c.GX;
    f.a.PENALT = c.PENALT;
    const double curvature = (c.G + c.rho * c.GX) / 2.0;
    for (int N = 1; N <= f.m.np(); ++N) {
      const double* x = f.m.x(N);
      current(f.m, 1, N) = curvature * x[2] * (H - x[2]);
      current(f.m, 4, N) = c.G * (2.0 - x[0]);
    }
    if (c.G != 0.0)
      f.face_pressures(2.0 * c.G, 0.0, [](const double* x) { return x[0] == 0.0 || x[0] == 2.0; },
                       [](const double* x) { return x[0] == 0.0; });
    const Totals t = f.run();
    EXPECT_NEAR(t.F[0], c.force, 1e-9);
    EXPECT_NEAR(t.F[1], 0.0, 1e-9);
    EXPECT_NEAR(t.F[2], 0.0, 1e-9);
    EXPECT_NEAR(t.S[0], c.force, 1e-9);
    EXPECT_NEAR(t.S[2], 0.0, 1e-9);
  }
}

// Couette flow u = U z between the plate z = 0 at rest and the plate z = 1
// moving at U = 1.5 (mu = 0.01, A = 1): +mu U A / H on the plate at rest,
// -mu U A / H on the moving one, all of it friction, whether the plates'
// values come as prescribed-value records (the moving plate's U, explicit
// zero values on the plate at rest) or not. The records had taken their
// plates off the wall.
TEST_F(WallForces, TotforCouettePlatesCarryTheirForceWithTheirRecords) {
  const double U = 1.5, force = 0.01 * U;
  for (bool records : {false, true}) {
    SCOPED_TRACE(records);
    Totfor f(post_test::extrude(post_test::grid(2, 2, 1.0, 1.0), 2, 0.5),
             [](const double* x) { return x[2] == 0.0 || x[2] == 1.0; });
    std::vector<std::int32_t> nzad;
    std::vector<double> zadvr;
    for (int N = 1; N <= f.m.np(); ++N) {
      const double z = f.m.x(N)[2];
      current(f.m, 1, N) = U * z;
      if (records && (z == 0.0 || z == 1.0))
        for (int q = 1; q <= 3; ++q) {
          nzad.insert(nzad.end(), {N, q, 1});
          zadvr.push_back(q == 1 ? U * z : 0.0);
        }
    }
    f.records(nzad, zadvr);
    const Totals t = f.run();
    double plate[2][2] = {};  // [rest, moving][force, shear] along x
    for (int N = 1; N <= f.m.np(); ++N) {
      const double z = f.m.x(N)[2];
      if (z != 0.0 && z != 1.0) continue;
      plate[z == 1.0][0] += f.m.sile[3 * (N - 1)];
      plate[z == 1.0][1] += f.fshear[3 * (N - 1)];
    }
    for (int k = 0; k < 2; ++k) {
      EXPECT_NEAR(plate[0][k], force, 1e-12) << k;
      EXPECT_NEAR(plate[1][k], -force, 1e-12) << k;
    }
    EXPECT_NEAR(t.F[0], 0.0, 1e-12);
    EXPECT_NEAR(t.S[0], 0.0, 1e-12);
  }
}

TEST_F(WallForces, TotforPenaltyPartIsTheDifferenceOfTotalAndShear) {
  // u = (x, 0, 0): div u = 1, so the penalty rows of the wall nodes add up to
  // PENALT times the integral of dN/dz, -A on the wall; nothing along x.
  Totfor f;
  f.a.PENALT = 1000.0;
  for (int N = 1; N <= f.m.np(); ++N) current(f.m, 1, N) = f.m.x(N)[0];
  const Totals t = f.run();
  EXPECT_NEAR(t.F[2] - t.S[2], 1000.0, 1e-9);
  EXPECT_NEAR(t.F[0] - t.S[0], 0.0, 1e-9);
}

TEST_F(WallForces, TotforIsTheMomentumResidualOfTheCurrentState) {
  // The wall z = 0 under the bottom layer of height h = 0.5, where the wall
  // nodes' shape functions add up to 1 - z / h: the wall's share of the
  // residual of a field in the element space, in closed form.
  struct Case {
    const char* what;
    double (*u)(const double* x);   // current x velocity
    double (*u0)(const double* x);  // previous x velocity
    int NSTAC, IALE;
    double Fx;
    bool bdf2 = false;  // the state two steps back 0.2, A0 = 3/2, BETA = 1/3 (a constant step)
  };
  const Case cases[] = {
      // Couette u = z: the viscous wall force mu A, steady or transient at
      // rest in time (no M U / DT of the current values).
      {"steady Couette", [](const double* x) { return x[2]; }, [](const double* x) { return x[2]; }, 1, 0, 0.01},
      {"transient Couette, U = U0", [](const double* x) { return x[2]; }, [](const double* x) { return x[2]; }, 0,
       0, 0.01},
      // Uniform u = 1 from rest: -rho (U - U0) / DT times the integral of
      // 1 - z / h, A h / 2 = 0.25.
      {"uniform start from rest", [](const double*) { return 1.0; }, [](const double*) { return 0.0; }, 0, 0,
       -0.25 / 0.1},
      // Under BDF2 from 0.2 and 0.5 to 1: -rho (3 U - 4 U0 + U-1) / (2 DT) =
      // -6 times 0.25 (backward Euler's (U - U0) / DT would give -5).
      {"uniform acceleration, BDF2", [](const double*) { return 1.0; }, [](const double*) { return 0.5; }, 0, 0,
       -6.0 * 0.25, true},
      // u = (x, 0, 0): the convective term rho u du/dx = rho x once,
      // -rho (1/2) (h / 2).
      {"convection", [](const double* x) { return x[0]; }, [](const double* x) { return x[0]; }, 1, 0, -0.125},
      // The mesh moving with the fluid: no relative convection.
      {"convection with the mesh", [](const double* x) { return x[0]; }, [](const double* x) { return x[0]; }, 1,
       1, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Totfor f;
    for (int N = 1; N <= f.m.np(); ++N) {
      current(f.m, 1, N) = c.u(f.m.x(N));
      f.m.gnode[12 * (N - 1)] = c.u0(f.m.x(N));  // previous value, GNODE(1, 1, N)
      f.vmesh[3 * (N - 1)] = c.u(f.m.x(N));
    }
    f.a.NSTAC = c.NSTAC;
    f.a.DT = 0.1;
    f.a.IALE = c.IALE;
    std::vector<double> two_back(6 * static_cast<std::size_t>(f.m.np()), 0.0);
    for (int N = 1; N <= f.m.np(); ++N) two_back[6 * (N - 1)] = 0.2;  // u; v and w at rest
    if (c.bdf2) f.a.SCHEME = {1.5, 1.0 / 3.0, two_back.data()};
    const Totals t = f.run();
    EXPECT_NEAR(t.F[0], c.Fx, 1e-12);
    EXPECT_NEAR(t.S[0], c.Fx, 1e-12);  // no penalty term: the same rows
    EXPECT_NEAR(t.F[1], 0.0, 1e-12);
    EXPECT_NEAR(t.F[2], 0.0, 1e-12);
  }
}

TEST_F(WallForces, RefusedArgumentLists) {
  struct Case {
    const char* words;
    void (*spoil)(SpatialLoopList&);
  };
  const Case cases[] = {
      {"NDIM = 9", [](SpatialLoopList& a) { a.NDIM = 9; }},
      {"ND = 39", [](SpatialLoopList& a) { a.ND = 39; }},
      {"NETIP = 2", [](SpatialLoopList& a) { a.NETIP = 2; }},
      {"NGAUSS = 6", [](SpatialLoopList& a) { a.NGAUSS = 6; }},
      {"DT = 0", [](SpatialLoopList& a) { a.NSTAC = 0; }},
      {"NET = -1: A COUNT OF ELEMENTS CANNOT BE NEGATIVE", [](SpatialLoopList& a) { a.NET = -1; }},
      {"SKE HANDED OVER AS (40, 40), (41, 41)", [](SpatialLoopList& a) { a.ND = 41; }},
      {"FACE RECORD 1: TIME FUNCTION 3 IS OUTSIDE 1..2", [](SpatialLoopList& a) { a.NGPSIL(6, 1) = 3; }},
      {"FACE RECORD 2: ELEMENT 9 IS OUTSIDE 1..8", [](SpatialLoopList& a) { a.NGPSIL(1, 2) = 9; }},
      {"ARE NOT THE CORNERS OF ONE FACE OF ELEMENT 2", [](SpatialLoopList& a) { a.NGPSIL(1, 1) = 2; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    Totfor f;
    f.face_pressures(1.0, 2.0, [](const double* x) { return x[0] == 0.0; }, [](const double*) { return true; });
    c.spoil(f.a);
    expect_refusal([&] { TOTFOR(f.a); }, c.words);
  }
}

// No elements is a normal call: nothing is added, the totals are the sums of
// SILE as it came in, and the shear lines zero (FSHEAR cleared), as TOTFR2
// prints them.
TEST_F(WallForces, TotforWithoutElementsPrintsTheIncomingSums) {
  Totfor f;
  for (int N = 1; N <= f.m.np(); ++N)
    for (int k = 0; k < 3; ++k) f.m.sile[3 * (N - 1) + k] = 0.5 * (k + 1);
  std::fill(f.fshear.begin(), f.fshear.end(), 7.0);
  const std::vector<double> before = f.m.sile;
  f.a.NET = 0;
  const Totals t = f.run();
  for (int k = 0; k < 3; ++k) {
    EXPECT_DOUBLE_EQ(t.F[k], 0.5 * (k + 1) * f.m.np()) << k;
    EXPECT_EQ(t.S[k], 0.0) << k;
  }
  EXPECT_EQ(f.m.sile, before);
  for (double v : f.fshear) EXPECT_EQ(v, 0.0);
}

// The annulus 1 < r < 2 of AROUND x ACROSS quadrilaterals (r outward, the
// angle counterclockwise, the ring closed).
post_test::Section annulus_section(int around, int across) {
  post_test::Section s;
  const double pi = 3.14159265358979323846;
  for (int j = 0; j < around; ++j)
    for (int i = 0; i <= across; ++i) {
      const double r = 1.0 + static_cast<double>(i) / across, t = 2.0 * pi * j / around;
      s.xy.push_back({r * std::cos(t), r * std::sin(t)});
    }
  auto n = [&](int i, int j) { return (j % around) * (across + 1) + i; };
  for (int j = 0; j < around; ++j)
    for (int i = 0; i < across; ++i) s.quads.push_back({n(i, j), n(i + 1, j), n(i + 1, j + 1), n(i, j + 1)});
  return s;
}

// A layer of height 0.25 of the annulus of 48 x 4 bricks (mu = 1, Stokes
// flow), both cylinders walls whose velocities come as prescribed-value
// records, the nodes holding u_theta = A r + B / r: the forces are the
// fluid's traction, mu (grad u + grad u^T) n, on the turning walls too.
// - Rigid rotation (A = 1, B = 0) has no stress: 0 at every node and in
//   every total, where the Laplacian form's reaction alone leaves 2 mu Omega
//   along the motion on each wall.
// - Circular Couette flow, inner cylinder turning (Omega = 1): the torques
//   of the two walls balance, 4 pi mu B times the height, B = 4/3, within
//   1 % (-4.2055 and +4.1893 for 4.1888 on the nodal exact field); the
//   Laplacian form alone gave the turning wall 2 pi mu Omega R^2 times the
//   height less.
TEST_F(WallForces, TotforTurningWallsOfAnAnnulusCarryTheFluidsTraction) {
  const double H = 0.25, mu = 1.0;
  auto radius = [](const double* x) { return std::hypot(x[0], x[1]); };
  auto wall = [&](const double* x) { return std::fabs(radius(x) - 1.0) < 1e-9 || std::fabs(radius(x) - 2.0) < 1e-9; };
  for (const bool rigid : {true, false}) {
    SCOPED_TRACE(rigid ? "rigid rotation" : "inner cylinder turning");
    const double A = rigid ? 1.0 : -1.0 / 3.0, B = rigid ? 0.0 : 4.0 / 3.0;
    Totfor f(post_test::extrude(annulus_section(48, 4), 1, H), wall);
    f.a.GUSM = 0.0;
    f.a.AMI = mu;
    std::vector<std::int32_t> nzad;
    std::vector<double> zadvr;
    for (int N = 1; N <= f.m.np(); ++N) {
      const double* x = f.m.x(N);
      const double r = radius(x), ut = A * r + B / r;
      const double v[3] = {-ut * x[1] / r, ut * x[0] / r, 0.0};
      for (int q = 1; q <= 3; ++q) {
        current(f.m, q, N) = v[q - 1];
        if (wall(x)) {
          nzad.insert(nzad.end(), {N, q, 1});
          zadvr.push_back(v[q - 1]);
        }
      }
    }
    f.records(nzad, zadvr);
    const Totals t = f.run();
    double torque[2] = {};  // inner, outer
    for (int N = 1; N <= f.m.np(); ++N) {
      const double* x = f.m.x(N);
      const double* F = &f.m.sile[3 * (N - 1)];
      if (rigid)
        for (int k = 0; k < 3; ++k) {
          EXPECT_NEAR(F[k], 0.0, 1e-12) << "node " << N;
          EXPECT_NEAR(f.fshear[3 * (N - 1) + k], 0.0, 1e-12) << "node " << N;
        }
      if (wall(x)) torque[radius(x) > 1.5] += x[0] * F[1] - x[1] * F[0];
    }
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(t.F[k], 0.0, 1e-9) << k;
      if (rigid) { EXPECT_NEAR(t.S[k], 0.0, 1e-9) << k; }
    }
    const double T = 4.0 * 3.14159265358979323846 * mu * B * H;
    EXPECT_NEAR(torque[0], -T, 0.01 * T + 1e-12);
    EXPECT_NEAR(torque[1], T, 0.01 * T + 1e-12);
  }
}

// The extensional Stokes cube, 4^3 bricks, u = (-2x, y, z) at every node
// (mu 0.3, rho 0, p = 0), every boundary node a wall node given its
// velocity by records: the consistent nodal force of the fluid's traction
// -sigma n (sigma = mu diag(-4, 2, 2)) is h^2 / 4 of it from each boundary
// square at the node. The faces x = 1, y = 1, z = 1 are crossed by the
// prescribed velocity (no walls: their nodes take no force); a wall node on
// their edges takes its share of them too, the part mu (grad u)^T n
// included, which the Laplacian form leaves out (its edge share of x = 1
// was 0.5 of 4 mu h^2 / 4 along x).
TEST_F(WallForces, TotforWallNodesOnTheEdgesOfFacesThePrescribedVelocityCrossesTakeTheirTraction) {
  const int n = 4;
  const double h = 1.0 / n, mu = 0.3;
  auto boundary = [](const double* x) {
    for (int k = 0; k < 3; ++k)
      if (std::fabs(x[k]) < 1e-12 || std::fabs(x[k] - 1.0) < 1e-12) return true;
    return false;
  };
  Totfor f(post_test::extrude(post_test::grid(n, n, 1.0, 1.0), n, h), boundary);
  f.a.GUSM = 0.0;
  f.a.AMI = mu;
  std::vector<std::int32_t> nzad;
  std::vector<double> zadvr;
  std::vector<double> exact(3 * f.m.np(), 0.0);
  for (int N = 1; N <= f.m.np(); ++N) {
    const double* x = f.m.x(N);
    const double v[3] = {-2 * x[0], x[1], x[2]};
    for (int q = 1; q <= 3; ++q) {
      current(f.m, q, N) = v[q - 1];
      if (boundary(x) && v[q - 1] != 0.0) {
        nzad.insert(nzad.end(), {N, q, 1});
        zadvr.push_back(v[q - 1]);
      }
    }
    // The boundary squares at N: on a face x_k = 0 or 1 the node has up to
    // four, one for each free coordinate's side that stays in the cube.
    const double sigma[3] = {-4 * mu, 2 * mu, 2 * mu};
    for (int k = 0; k < 3; ++k)
      for (const double side : {0.0, 1.0}) {
        if (std::fabs(x[k] - side) > 1e-12) continue;
        int squares = 1;
        for (int j = 0; j < 3; ++j)
          if (j != k) squares *= (x[j] > 1e-12 && x[j] < 1 - 1e-12) ? 2 : 1;
        const double normal = side == 0.0 ? -1.0 : 1.0;
        exact[3 * (N - 1) + k] += -sigma[k] * normal * squares * h * h / 4;
      }
  }
  f.records(nzad, zadvr);
  const Totals t = f.run();
  double want[3] = {};
  int wall = 0, off = 0;
  for (int N = 1; N <= f.m.np(); ++N) {
    const bool on_wall = f.indel[N - 1] != 0;
    wall += on_wall, off += boundary(f.m.x(N)) && !on_wall;
    for (int k = 0; k < 3; ++k) {
      const double w = on_wall ? exact[3 * (N - 1) + k] : 0.0;
      want[k] += w;
      EXPECT_NEAR(f.m.sile[3 * (N - 1) + k], w, 1e-6 * mu) << "node " << N << ", component " << k;
    }
  }
  // Walls x = 0, y = 0, z = 0 (the velocity slides along them); the other
  // faces' nodes off them take nothing.
  EXPECT_EQ(wall, 3 * 25 - 3 * 5 + 1);
  EXPECT_EQ(off, 98 - wall);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(t.F[k], want[k], 1e-6 * mu) << k;
}

// The same cube with x = 0 a slip wall: its inner nodes hold u alone (v and
// w free, their natural condition dv/dx = dw/dx = 0 met by the field). They
// take the rows of u, the normal traction -sigma_xx n_x of their squares
// (-4 mu over the face, mu du_n/dn = -mu (dv/dy + dw/dz) = -2 mu of it),
// into the total force and not into the friction; their v and w take none.
TEST_F(WallForces, TotforSlipWallNodesTakeTheNormalTractionOfTheirPrescribedComponent) {
  const int n = 4;
  const double h = 1.0 / n, mu = 0.3;
  auto near = [](double a, double b) { return std::fabs(a - b) < 1e-12; };
  auto boundary = [&](const double* x) {
    for (int k = 0; k < 3; ++k)
      if (near(x[k], 0.0) || near(x[k], 1.0)) return true;
    return false;
  };
  auto inner = [&](double v) { return v > 1e-12 && v < 1 - 1e-12; };
  auto slip = [&](const double* x) { return near(x[0], 0.0) && inner(x[1]) && inner(x[2]); };
  Totfor f(post_test::extrude(post_test::grid(n, n, 1.0, 1.0), n, h), boundary);
  f.a.GUSM = 0.0;
  f.a.AMI = mu;
  std::vector<std::int32_t> nzad;
  std::vector<double> zadvr;
  for (int N = 1; N <= f.m.np(); ++N) {
    const double* x = f.m.x(N);
    if (slip(x)) f.idkod[6 * (N - 1) + 1] = f.idkod[6 * (N - 1) + 2] = 0;
    const double v[3] = {-2 * x[0], x[1], x[2]};
    for (int q = 1; q <= 3; ++q) {
      current(f.m, q, N) = v[q - 1];
      if (f.idkod[6 * (N - 1) + q - 1] != 0 && v[q - 1] != 0.0) {
        nzad.insert(nzad.end(), {N, q, 1});
        zadvr.push_back(v[q - 1]);
      }
    }
  }
  f.records(nzad, zadvr);
  std::fill(f.fshear.begin(), f.fshear.end(), 0.0);
  const Totals t = f.run();
  double face = 0.0, shear = 0.0;
  int count = 0;
  for (int N = 1; N <= f.m.np(); ++N) {
    if (!slip(f.m.x(N))) continue;
    ++count;
    EXPECT_EQ(f.indel[N - 1], 0);
    // Four squares of h^2 / 4 each: 4 mu h^2 at every inner node.
    EXPECT_NEAR(f.m.sile[3 * (N - 1)], -4 * mu * h * h, 1e-6 * mu) << "node " << N;
    EXPECT_EQ(f.m.sile[3 * (N - 1) + 1], 0.0);
    EXPECT_EQ(f.m.sile[3 * (N - 1) + 2], 0.0);
    face += f.m.sile[3 * (N - 1)];
    for (int k = 0; k < 3; ++k) shear = std::max(shear, std::fabs(f.fshear[3 * (N - 1) + k]));
  }
  EXPECT_EQ(count, (n - 1) * (n - 1));
  EXPECT_NEAR(face, -4 * mu * (1 - h) * (1 - h), 1e-6 * mu);
  EXPECT_EQ(shear, 0.0) << "a slip wall has no friction";
  // and the printed total holds them.
  double sum_x = 0.0;
  for (int N = 1; N <= f.m.np(); ++N) sum_x += f.m.sile[3 * (N - 1)];
  EXPECT_NEAR(t.F[0], sum_x, 1e-6 * mu);
}

TEST_F(WallForces, QuadarIsTheTwoTriangleArea) {
  Mesh m;
  for (auto c : {std::array<double, 2>{0, 0}, {2, 0}, {2, 2}, {0, 1}}) m.add_node(c[0], c[1], 0.0);
  m.fill();
  EXPECT_NEAR(QUADAR(post_test::cord_of(m), 1, 2, 4, 3), 3.0, 1e-14);
  EXPECT_NEAR(QUADAR(post_test::cord_of(m), 1, 2, 3, 4), 4.0, 1e-14);
}

}  // namespace
}  // namespace golt
