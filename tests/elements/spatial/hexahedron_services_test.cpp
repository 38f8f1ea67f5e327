// The services of the hexahedron loop that act on one element or the
// whole table after a step: WSSHEX and WSSH21 (wall shear of one brick and
// one prism against the analytic value of a shear flow) and PRES3D (penalty pressure of brick,
// prism and tetrahedron rows of one 8-node table).
#include <gtest/gtest.h>

#include <vector>

#include "elements/kernels/hexahedron.hpp"
#include "elements/spatial/cell_rows.hpp"
#include "elements/spatial/penalty_pressure_hex.hpp"
#include "elements/spatial/wall_faces.hpp"
#include "elements/spatial/wall_shear_hex.hpp"
#include "output/results/results_fixture.hpp"

namespace golt {
namespace {

using results_test::Mesh;

// One unit brick with the shear flow u = gamma z (v = w = 0); the face
// z = 0 (words 5-8) is the wall by its codes unless `free_corner` names one of
// its nodes. Returns SHEAR after WALLHX and WSSHEX.
std::vector<double> brick_shear(double gamma, double mu, int free_corner, int indel_scale = 1) {
  Mesh m;
  std::vector<int> ids;
  results_test::add_brick(m, 0, 0, 0, &ids);
  m.fill();
  std::vector<std::int32_t> codes(6 * m.np(), 0);
  for (int w = 5; w <= 8; ++w)
    if (w != free_corner)
      for (int k = 0; k < 3; ++k) codes[6 * (ids[w - 1] - 1) + k] = 1;
  std::vector<std::int32_t> indel(m.np(), 0);
  WALLHX(IView2(m.nel.data(), 9, 1), indel.data(), 1, m.np(), 8, IView2(codes.data(), 6, m.np()), WallRule::none());
  for (auto& c : indel) c *= indel_scale;
  double X[21 * 3] = {}, U[4 * 8 + 8] = {};
  for (int a = 0; a < 8; ++a) {
    const double* x = m.x(ids[a]);
    for (int k = 0; k < 3; ++k) X[a + 21 * k] = x[k];
    U[a] = gamma * x[2];
  }
  std::vector<double> shear(3 * m.np(), 0.0);
  WallShearHex a;
  a.NEL = m.nel.data();
  a.IDKOD = IView2(codes.data(), 6, m.np());
  a.X = X;
  a.U = U;
  a.MU = mu;
  a.IEL = 1;
  a.SHEAR = shear.data();
  a.INDEL = indel.data();
  HexPoint h;
  WSSHEX(a, h);
  return shear;
}

TEST(WallShearHex, ShearFlowOverOneBrick) {
  const double gamma = 3.0, mu = 0.25;
  struct Case {
    const char* what;
    int free_corner, indel_scale;
    double wall;  // x-component expected at each wall node
  } cases[] = {
      {"wall face z = 0", 0, 1, mu * gamma},
      {"counts of two faces halve the share", 0, 2, mu * gamma / 2},
      {"three wall corners make no wall face", 7, 1, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<double> s = brick_shear(gamma, mu, c.free_corner, c.indel_scale);
    for (int N = 1; N <= 8; ++N) {
      const bool wall = N >= 5;
      EXPECT_NEAR(s[3 * (N - 1)], wall ? c.wall : 0.0, 1e-12) << "node " << N;
      EXPECT_NEAR(s[3 * (N - 1) + 1], 0.0, 1e-12);
      EXPECT_NEAR(s[3 * (N - 1) + 2], 0.0, 1e-12);
    }
  }
}

// One prism (the brick's half y >= x: words 1, 2, 3, 3 over 5, 6, 7, 7) in a
// shear flow across its wall: u = gamma z over the triangle z = 0, or
// v = gamma x over the quadrilateral x = 0. Each wall node's tangential
// share is mu gamma, the repeated corner's two places included; the
// collapsed face 3-3-7-7 adds nothing.
TEST(WallShearHex, ShearFlowOverOnePrism) {
  const double gamma = 2.0, mu = 0.5;
  const double c[6][3] = {{1, 1, 1}, {0, 1, 1}, {0, 0, 1}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}};
  struct Case {
    const char* what;
    int axis;       // coordinate that is 0 on the wall
    int component;  // tangential velocity component, 0-based
  } cases[] = {{"triangle z = 0, u = gamma z", 2, 0}, {"quadrilateral x = 0, v = gamma x", 0, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Mesh m;
    std::vector<std::int32_t> n;
    for (auto& p : c) n.push_back(m.add_node(p[0], p[1], p[2]));
    const std::vector<std::int32_t> row = {n[0], n[1], n[2], n[2], n[3], n[4], n[5], n[5]};
    m.add_element(row);
    m.fill();
    std::vector<std::int32_t> codes(6 * m.np(), 0);
    for (int a = 0; a < 6; ++a)
      if (c[a][k.axis] == 0.0)
        for (int q = 0; q < 3; ++q) codes[6 * (n[a] - 1) + q] = 1;
    std::vector<std::int32_t> indel(m.np(), 0);
    WALLHX(IView2(m.nel.data(), 9, 1), indel.data(), 1, m.np(), 8, IView2(codes.data(), 6, m.np()), WallRule::none());
    double X[21 * 3] = {}, U[4 * 8 + 8] = {};
    for (int a = 0; a < 8; ++a) {
      const double* x = m.x(row[a]);
      for (int q = 0; q < 3; ++q) X[a + 21 * q] = x[q];
      U[8 * k.component + a] = gamma * x[k.axis];
    }
    std::vector<double> shear(3 * m.np(), 0.0);
    WallShearHex w;
    w.NEL = m.nel.data();
    w.IDKOD = IView2(codes.data(), 6, m.np());
    w.X = X;
    w.U = U;
    w.MU = mu;
    w.IEL = 1;
    w.SHEAR = shear.data();
    w.INDEL = indel.data();
    HexPoint h;
    WSSH21(w, h);
    for (int a = 0; a < 6; ++a) {
      const bool wall = c[a][k.axis] == 0.0;
      for (int q = 0; q < 3; ++q)
        EXPECT_NEAR(shear[3 * (n[a] - 1) + q], wall && q == k.component ? mu * gamma : 0.0, 1e-12)
            << "corner " << a + 1 << " component " << q + 1;
    }
  }
}

TEST(PenaltyPressureHex, MinusLambdaDivergenceOnEveryRowKind) {
  // Brick, prism (word 4 = word 3, word 8 = word 7) and tetrahedron (word 5 = 0).
  Mesh m = results_test::mixed_mesh();
  // A linear field of divergence 2 - 0.5 + 0.25 = 1.75 on the current coordinates.
  for (int N = 1; N <= m.np(); ++N) {
    const double* x = &m.ccord[3 * (N - 1)];
    double* g = &m.gnode[12 * (N - 1)];
    g[1] = 2 * x[0] + x[1];
    g[3] = -0.5 * x[1] + x[2];
    g[5] = 0.25 * x[2] + x[0];
  }
  const double lambda = 1.0e4;
  // The previous step's values are replaced, not added to.
  PRES3D(m.gnode.data(), m.nel.data(), m.ccord.data(), m.id.data(), m.prit.data(), m.net(), 8,
         m.idprit, lambda, 56, 1.0, 1);
  for (int e = 0; e < m.net(); ++e) {
    SCOPED_TRACE(e + 1);
    EXPECT_NEAR(m.prit[m.idprit * e], -lambda * 1.75, 1e-9);
    EXPECT_EQ(m.prit[m.idprit * e + 1], 100.0 * (e + 1) + 2);  // other slots untouched
  }
}

TEST(PenaltyPressureHex, PrismCutFillsThePrism) {
  // A prism with unequal ends (a slanted frustum, plane sides): every sample
  // point inside it lies in exactly one of the three tetrahedra, and all
  // three have one orientation.
  double P[6][3] = {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}};
  for (int c = 0; c < 3; ++c) {
    const double centre[3] = {2.0 / 3, 1.0 / 3, 0}, shift[3] = {0.3, 0.1, 1.5};
    for (int k = 0; k < 3; ++k) P[3 + c][k] = 0.4 * centre[k] + 0.6 * P[c][k] + shift[k];
  }
  double X[3][4][3];
  int sign = 0;
  for (int t = 0; t < 3; ++t) {
    double V[4][3] = {};
    for (int c = 0; c < 4; ++c)
      for (int k = 0; k < 3; ++k) X[t][c][k] = P[SIX_TO_EIGHT[PRISM_TETRAHEDRA[t][c] - 1] - 1][k];
    double vol6 = 0.0;
    linear_tet_divergence(X[t], V, vol6);
    ASSERT_NE(vol6, 0.0);
    if (sign == 0) sign = vol6 > 0 ? 1 : -1;
    EXPECT_EQ(sign, vol6 > 0 ? 1 : -1) << "tetrahedron " << t + 1;
  }
  // Barycentric inside test by signed volumes.
  auto vol = [](const double* a, const double* b, const double* c, const double* d) {
    double u[3], v[3], w[3];
    for (int k = 0; k < 3; ++k) { u[k] = b[k] - a[k]; v[k] = c[k] - a[k]; w[k] = d[k] - a[k]; }
    return u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) + u[2] * (v[0] * w[1] - v[1] * w[0]);
  };
  auto inside = [&](const double (&T)[4][3], const double* p) {
    const double V = vol(T[0], T[1], T[2], T[3]);
    const double l[4] = {vol(p, T[1], T[2], T[3]) / V, vol(T[0], p, T[2], T[3]) / V,
                         vol(T[0], T[1], p, T[3]) / V, vol(T[0], T[1], T[2], p) / V};
    return l[0] > 0 && l[1] > 0 && l[2] > 0 && l[3] > 0;
  };
  int samples = 0;
  for (int i = 0; i < 7; ++i)
    for (int j = 0; i + j < 7; ++j)
      for (int h = 0; h < 7; ++h) {
        // Point of the triangle (a, b) at height c, between the two ends.
        const double a = (i + 0.31) / 8, b = (j + 0.27) / 8, c = (h + 0.43) / 7.2;
        double p[3];
        for (int k = 0; k < 3; ++k) {
          const double lo = (1 - a - b) * P[0][k] + a * P[1][k] + b * P[2][k];
          const double hi = (1 - a - b) * P[3][k] + a * P[4][k] + b * P[5][k];
          p[k] = (1 - c) * lo + c * hi;
        }
        int in = 0;
        for (const auto& T : X) in += inside(T, p) ? 1 : 0;
        EXPECT_EQ(in, 1) << a << " " << b << " " << c;
        ++samples;
      }
  EXPECT_GT(samples, 100);
}

}  // namespace
}  // namespace golt
