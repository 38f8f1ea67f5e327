// Hexahedron kernels FUNHEX and FUNH21 (8 and 21 nodes) with their face
// quantities, PERPAX, HEXFAC and the spatial upwind helpers, checked against
// exact values on distorted, rotated and scaled elements.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>

#include "base/common_records.hpp"
#include "base/platform/stop.hpp"
#include "base/platform/units.hpp"
#include "elements/kernels/gauss_tables.hpp"
#include "elements/kernels/hexahedron.hpp"
#include "elements/kernels/hexahedron_face.hpp"
#include "elements/kernels/supg2d.hpp"
#include "support/test_support.hpp"

namespace golt {
namespace {

constexpr double PARENT[21][3] = {
    {1, 1, 1},   {-1, 1, 1},  {-1, -1, 1}, {1, -1, 1},  {1, 1, -1},  {-1, 1, -1}, {-1, -1, -1},
    {1, -1, -1}, {0, 1, 1},   {-1, 0, 1},  {0, -1, 1},  {1, 0, 1},   {0, 1, -1},  {-1, 0, -1},
    {0, -1, -1}, {1, 0, -1},  {1, 1, 0},   {-1, 1, 0},  {-1, -1, 0}, {1, -1, 0},  {0, 0, 0}};

using Map = std::function<std::array<double, 3>(double, double, double)>;

// Node coordinates X(21, 3) of the nodes placed by a map of the parent cube;
// `curve` moves the nodes beyond the corners off the map.
struct Coords {
  double X[63] = {};
  double x(int i) const { return X[i]; }
  double y(int i) const { return X[21 + i]; }
  double z(int i) const { return X[42 + i]; }
};
Coords place(const Map& map, bool curve = false) {
  Coords c;
  for (int i = 0; i < 21; ++i) {
    auto p = map(PARENT[i][0], PARENT[i][1], PARENT[i][2]);
    if (curve && i >= 8) {
      p[0] += 0.03 * ((i * 7) % 5 - 2);
      p[1] += 0.02 * ((i * 3) % 5 - 2);
      p[2] += 0.025 * ((i * 11) % 5 - 2);
    }
    c.X[i] = p[0], c.X[21 + i] = p[1], c.X[42 + i] = p[2];
  }
  return c;
}

// Trilinear image of the parent cube with corners moved off a box.
std::array<double, 3> trilinear(double r, double s, double t) {
  const double d[8][3] = {{0.1, -0.05, 0.08}, {-0.07, 0.12, 0.0},  {0.05, 0.04, -0.1},
                          {-0.02, -0.09, 0.06}, {0.09, 0.03, -0.04}, {0.0, -0.06, 0.11},
                          {-0.08, 0.07, 0.02},  {0.04, 0.0, -0.07}};
  std::array<double, 3> p = {1.5 * r + 0.2 * s + 1.0, 1.1 * s - 0.1 * t, 0.8 * t + 0.1 * r};
  for (int i = 0; i < 8; ++i) {
    const double g = (1 + PARENT[i][0] * r) * (1 + PARENT[i][1] * s) * (1 + PARENT[i][2] * t) / 8;
    for (int k = 0; k < 3; ++k) p[k] += g * d[i][k];
  }
  return p;
}
std::array<double, 3> affine(double r, double s, double t) {
  return {1.5 * r + 0.2 * s + 0.1 * t + 1.0, 0.3 * r + 1.1 * s - 0.1 * t, 0.1 * r + 0.2 * s + 0.8 * t};
}

struct HexCase {
  const char* name;
  void (*kernel)(HexPoint&);
  int nnod;
};
const HexCase HEX_CASES[] = {
    {"FUNHEX_8", FUNHEX, 8}, {"FUNHEX_21", FUNHEX, 21}, {"FUNH21_8", FUNH21, 8}, {"FUNH21_21", FUNH21, 21}};

const double SAMPLE[][3] = {{0.3, -0.6, 0.1}, {-0.9, 0.2, 0.7}, {0, 0, 0}, {0.77, 0.77, -0.77}, {1, -1, 1}};

struct HexKinds : ::testing::TestWithParam<HexCase> {
  double u[4 * 21 + 8] = {};
  HexPoint h;
  void eval(const Coords& c, double r, double s, double t) {
    h.X = c.X;
    h.U = u;
    h.NNOD = GetParam().nnod;
    h.R = r, h.S = s, h.T = t;
    GetParam().kernel(h);
  }
};

TEST_P(HexKinds, PartitionOfUnityAndKronecker) {
  const int n = GetParam().nnod;
  const Coords c = place(trilinear, true);
  for (const auto& p : SAMPLE) {
    eval(c, p[0], p[1], p[2]);
    double sum = 0, g[3] = {};
    for (int i = 0; i < 21; ++i) sum += h.H[i];
    for (int i = 1; i <= n; ++i)
      for (int k = 1; k <= 3; ++k) g[k - 1] += h.gd(k, i);
    EXPECT_NEAR(sum, 1.0, 1e-14);
    for (double gk : g) EXPECT_NEAR(gk, 0.0, 1e-12);
    double w = 0;
    for (int i = 0; i < 8; ++i) w += h.HP[i];
    EXPECT_NEAR(w, 1.0, 1e-14);  // the trilinear corner set
  }
  for (int k = 0; k < n; ++k) {
    eval(c, PARENT[k][0], PARENT[k][1], PARENT[k][2]);
    for (int i = 0; i < n; ++i) EXPECT_NEAR(h.H[i], i == k ? 1.0 : 0.0, 1e-15) << k << " " << i;
  }
  if (n == 8) {
    eval(c, 0, 0, 0);
    for (int i = 0; i < 8; ++i) {
      EXPECT_EQ(h.H[i], 0.125);
      EXPECT_EQ(h.HP[i], 0.125);
    }
    for (int i = 8; i < 21; ++i) EXPECT_EQ(h.H[i], 0.0);
  }
}

TEST_P(HexKinds, ReproducesLinearFieldsOnCurvedElement) {
  const int n = GetParam().nnod;
  const Coords c = place(trilinear, true);
  // u = 1 + 2x - y + 0.5z, v = -x + 3z, w = 4y, T = x + y + z.
  for (int i = 0; i < n; ++i) {
    u[i] = 1 + 2 * c.x(i) - c.y(i) + 0.5 * c.z(i);
    u[n + i] = -c.x(i) + 3 * c.z(i);
    u[2 * n + i] = 4 * c.y(i);
    u[3 * n + 8 + i] = c.x(i) + c.y(i) + c.z(i);
  }
  for (const auto& p : SAMPLE) {
    eval(c, p[0], p[1], p[2]);
    double x = 0, y = 0, z = 0;
    for (int i = 0; i < n; ++i) x += h.H[i] * c.x(i), y += h.H[i] * c.y(i), z += h.H[i] * c.z(i);
    EXPECT_NEAR(h.U1, 1 + 2 * x - y + 0.5 * z, 1e-13);
    EXPECT_NEAR(h.U2, -x + 3 * z, 1e-13);
    EXPECT_NEAR(h.U3, 4 * y, 1e-13);
    const double expect[12] = {2, -1, 0.5, -1, 0, 3, 0, 4, 0, 1, 1, 1};
    const double got[12] = {h.DUDX, h.DUDY, h.DUDZ, h.DVDX, h.DVDY, h.DVDZ,
                            h.DWDX, h.DWDY, h.DWDZ, h.DTDX, h.DTDY, h.DTDZ};
    for (int k = 0; k < 12; ++k) EXPECT_NEAR(got[k], expect[k], 1e-12) << k;
  }
}

TEST_P(HexKinds, DeterminantIntegratesToVolume) {
  const int n = GetParam().nnod;
  // A frustum: square z = 1 of side 2a, square z = -1 of side 2b; volume
  // h (A1 + sqrt(A1 A2) + A2) / 3 with h = 2.
  const double a = 0.6, b = 1.4;
  const Coords c = place([&](double r, double s, double t) {
    const double half = (a * (1 + t) + b * (1 - t)) / 2;
    return std::array<double, 3>{half * r, half * s, t};
  });
  const double exact = 2.0 * (4 * a * a + 4 * a * b + 4 * b * b) / 3.0;
  double vol = 0;
  const int order = n == 8 ? 2 : 3;
  for (int i = 1; i <= order; ++i)
    for (int j = 1; j <= order; ++j)
      for (int k = 1; k <= order; ++k) {
        eval(c, hex_gauss_point(order, i), hex_gauss_point(order, j), hex_gauss_point(order, k));
        vol += hex_gauss_weight(order, i) * hex_gauss_weight(order, j) * hex_gauss_weight(order, k) *
               h.DET;
      }
  EXPECT_NEAR(vol, exact, 1e-6 * exact);
}

TEST_P(HexKinds, FaceNormalsAndAreasOfRotatedScaledElements) {
  // Cube of edge 2k turned by a rotation Q: the face xi = +-1 has the normal
  // +-Q e_xi and the area factor k^2.
  const double k = 1.3;
  const double ax = 0.4, ay = -0.9, az = 2.1;
  auto rot = [&](const std::array<double, 3>& v) {
    std::array<double, 3> p = v;
    double y = std::cos(ax) * p[1] - std::sin(ax) * p[2], z = std::sin(ax) * p[1] + std::cos(ax) * p[2];
    p[1] = y, p[2] = z;
    double x = std::cos(ay) * p[0] + std::sin(ay) * p[2];
    z = -std::sin(ay) * p[0] + std::cos(ay) * p[2];
    p[0] = x, p[2] = z;
    x = std::cos(az) * p[0] - std::sin(az) * p[1];
    y = std::sin(az) * p[0] + std::cos(az) * p[1];
    p[0] = x, p[1] = y;
    return p;
  };
  const Coords c = place([&](double r, double s, double t) {
    auto p = rot({k * r, k * s, k * t});
    return std::array<double, 3>{p[0] + 5, p[1] - 2, p[2] + 1};
  });
  INDFLB.INDFL = 1;  // FUNHEX returns the normal in F1-F3
  for (int sel : {1, 2, 3, 4}) {
    for (double side : {1.0, -1.0}) {
      const int dir = sel == 4 ? 0 : sel - 1;
      double p[3] = {0.2, -0.35, 0.5};
      p[dir] = side;
      h.KFIX = sel;
      eval(c, p[0], p[1], p[2]);
      std::array<double, 3> e = {0, 0, 0};
      e[dir] = side;
      const auto n = rot(e);
      EXPECT_NEAR(h.AREA, k * k, 1e-13) << sel;
      EXPECT_NEAR(h.DET, k * k * k, 1e-13);
      if (GetParam().kernel == FUNHEX) {
        EXPECT_NEAR(h.F1, n[0], 1e-14) << sel << " " << side;
        EXPECT_NEAR(h.F2, n[1], 1e-14);
        EXPECT_NEAR(h.F3, n[2], 1e-14);
      }
    }
  }
  INDFLB.INDFL = 0;
}

TEST_P(HexKinds, TractionTangentialDerivativesAndHeatFluxOnAFace) {
  const int n = GetParam().nnod;
  const bool funhex = GetParam().kernel == FUNHEX;
  const Coords c = place([](double r, double s, double t) { return std::array<double, 3>{r, s, t}; });
  // u = x + 2y + z, v = 3x, w = 0, p = 5 at every corner, T = 2x + 3y + 4z.
  for (int i = 0; i < n; ++i) {
    u[i] = c.x(i) + 2 * c.y(i) + c.z(i);
    u[n + i] = 3 * c.x(i);
    u[3 * n + 8 + i] = 2 * c.x(i) + 3 * c.y(i) + 4 * c.z(i);
  }
  for (int i = 0; i < 8; ++i) u[3 * n + i] = 5.0;
  h.MU = 0.5;
  // Face r = 1, n = e_x: traction (-5 + mu du/dx, mu dv/dx, mu dw/dx).
  h.KFIX = 1;
  INDFLB.INDFL = funhex ? 0 : 1;
  h.NPF = 8;
  eval(c, 1.0, 0.1, -0.3);
  EXPECT_NEAR(h.F1, -5 + 0.5 * 1, 1e-12);
  EXPECT_NEAR(h.F2, 0.5 * 3, 1e-12);
  EXPECT_NEAR(h.F3, 0.0, 1e-12);
  EXPECT_NEAR(h.DTDN, 2.0, 1e-12);
  // Tangential part of the velocity w.r.t. e_x is (0, v, w) = (0, 3x, 0);
  // its x-derivative is (0, 3, 0).
  EXPECT_NEAR(h.TAU[0], 0.0, 1e-12);
  EXPECT_NEAR(h.TAU[1], 3.0, 1e-12);
  EXPECT_NEAR(h.TAU[2], 0.0, 1e-12);
  // Face s = -1, n = -e_y.
  h.KFIX = 2;
  eval(c, 0.4, -1.0, 0.2);
  EXPECT_NEAR(h.DTDN, -3.0, 1e-12);
  EXPECT_NEAR(h.F1, -5 * 0 - 0.5 * 2, 1e-12);
  EXPECT_NEAR(h.F2, 5.0 - 0.0, 1e-12);
  // The other INDFL value leaves F1-F3 as the caller had them.
  INDFLB.INDFL = funhex ? 2 : 0;
  h.F1 = h.F2 = h.F3 = 77.0;
  eval(c, 0.4, -1.0, 0.2);
  EXPECT_EQ(h.F1, 77.0);
  EXPECT_EQ(h.F3, 77.0);
  INDFLB.INDFL = 0;
  // A velocity along the normal has no tangential part: u = (0, 0, z) on t = 1.
  for (int i = 0; i < 4 * n + 8; ++i) u[i] = 0.0;
  for (int i = 0; i < n; ++i) u[2 * n + i] = c.z(i);
  h.KFIX = 3;
  eval(c, 0.1, 0.2, 1.0);
  for (double t : h.TAU) EXPECT_NEAR(t, 0.0, 1e-12);
  // Interior points clear TAU and leave the face outputs.
  h.KFIX = 0;
  h.AREA = 55.0;
  eval(c, 0.1, 0.2, 0.3);
  EXPECT_EQ(h.AREA, 55.0);
  EXPECT_EQ(h.TAU[0], 0.0);
}

TEST_P(HexKinds, UpwindWeightsSetEveryEntry) {
  const int n = GetParam().nnod;
  const bool funhex = GetParam().kernel == FUNHEX;
  const Coords c = place(trilinear);
  for (int i = 0; i < n; ++i) u[i] = 2.0, u[n + i] = -1.0, u[2 * n + i] = 0.5;
  h.MU = 0.25;
  h.UPW = 1;
  for (int i = 0; i < 21; ++i) h.HP[i] = 1e6;  // left from an earlier element
  eval(c, 0.2, 0.3, -0.4);
  const double speed = std::sqrt(4 + 1 + 0.25);
  const double f = funhex ? 2.0 / 0.25 : 1.0;
  for (int i = 1; i <= n; ++i) {
    const double base = i <= 8 ? (1 + PARENT[i - 1][0] * 0.2) * (1 + PARENT[i - 1][1] * 0.3) *
                                     (1 + PARENT[i - 1][2] * -0.4) / 8
                               : 0.0;
    const double conv = 2.0 * h.gd(1, i) - 1.0 * h.gd(2, i) + 0.5 * h.gd(3, i);
    EXPECT_NEAR(h.HP[i - 1], base + f * conv / speed, 1e-12) << i;
  }
  // At rest (speed not above 1.0E-15) the corner set stays trilinear.
  for (int i = 0; i < 3 * n; ++i) u[i] = 0.0;
  u[0] = 1e-16;
  eval(c, 0.2, 0.3, -0.4);
  double w = 0;
  for (int i = 0; i < 8; ++i) w += h.HP[i];
  EXPECT_NEAR(w, 1.0, 1e-15);
}

INSTANTIATE_TEST_SUITE_P(Kernels, HexKinds, ::testing::ValuesIn(HEX_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Hex21, QuadraticFieldsOnAParallelepiped) {
  const Coords c = place(affine);
  auto f = [](double x, double y, double z) { return x * x - 2 * x * y + 0.5 * z * z + y * z + x; };
  double u[92] = {};
  for (int i = 0; i < 21; ++i) u[i] = f(c.x(i), c.y(i), c.z(i));
  HexPoint h;
  h.X = c.X;
  h.U = u;
  h.NNOD = 21;
  for (const auto& p : SAMPLE) {
    h.R = p[0], h.S = p[1], h.T = p[2];
    FUNHEX(h);
    double x = 0, y = 0, z = 0;
    for (int i = 0; i < 21; ++i) x += h.H[i] * c.x(i), y += h.H[i] * c.y(i), z += h.H[i] * c.z(i);
    EXPECT_NEAR(h.U1, f(x, y, z), 1e-12);
    EXPECT_NEAR(h.DUDX, 2 * x - 2 * y + 1, 1e-12);
    EXPECT_NEAR(h.DUDY, -2 * x + z, 1e-12);
    EXPECT_NEAR(h.DUDZ, z + y, 1e-12);
  }
}

TEST(Funh21, OneConstantPressure) {
  const Coords c = place([](double r, double s, double t) { return std::array<double, 3>{r, s, t}; });
  double u[40] = {};
  u[24] = 9.0;  // the single pressure; the other seven entries are not read
  for (int i = 25; i < 32; ++i) u[i] = 1e9;
  HexPoint h;
  h.X = c.X;
  h.U = u;
  h.NNOD = 8;
  h.NPF = 1;
  h.KFIX = 3;
  h.R = 0.3, h.S = -0.2, h.T = 1.0;
  INDFLB.INDFL = 1;
  FUNH21(h);
  INDFLB.INDFL = 0;
  EXPECT_EQ(h.HP[0], 1.0);
  EXPECT_NEAR(h.F3, -9.0, 1e-14);  // -p n with n = e_z
  EXPECT_NEAR(h.F1, 0.0, 1e-14);
}

// The mirror image of the cube: det J = -1.
Coords inverted_cube() {
  return place([](double r, double s, double t) { return std::array<double, 3>{-r, s, t}; });
}

TEST(FunhexDeterminant, InvertedElementIsReportedWithItsNodesAndOutputsZeroed) {
  test::TempDir dir;
  ASSERT_TRUE(fio::open_unit(56, {(dir / "listing.lst").string(), fio::Status::Replace}));
  const Coords c = inverted_cube();
  std::int32_t nel[2 * 9];
  for (int i = 0; i < 9; ++i) nel[i] = 0, nel[9 + i] = 100 + i + 1;  // element 2: nodes 101..108
  double u[40];
  for (double& v : u) v = 1.0;
  HexPoint h;
  h.X = c.X;
  h.U = u;
  h.NNOD = 8;
  h.IEL = 2;
  h.NEL = nel;
  h.KFIX = 1;
  h.R = 1.0;
  h.LISTING = 56;
  h.DUDX = h.DTDX = h.AREA = h.F1 = h.DTDN = 123.0;
  for (double& g : h.GD) g = 123.0;
  testing::internal::CaptureStdout();
  FUNHEX(h);
  fio::flush_unit(6);
  const std::string console = testing::internal::GetCapturedStdout();
  fio::close_unit(56);
  EXPECT_EQ(h.DET, -1.0);
  EXPECT_EQ(h.DUDX, 0.0);
  EXPECT_EQ(h.DTDX, 0.0);
  EXPECT_EQ(h.AREA, 0.0);
  EXPECT_EQ(h.F1, 0.0);
  EXPECT_EQ(h.DTDN, 0.0);
  for (int i = 0; i < 24; ++i) EXPECT_EQ(h.GD[i], 0.0);
  EXPECT_NEAR(h.U1, 1.0, 1e-15);  // formed before the test
  EXPECT_NE(console.find("DETERMINANTE LESS THEN ZERO FOR ELEMENT "), std::string::npos);
  const std::string lst = test::read_file(dir / "listing.lst");
  EXPECT_NE(lst.find("DETERMINANTE= "), std::string::npos);
  EXPECT_NE(lst.find("NODES  COORDINATES"), std::string::npos);
  EXPECT_NE(lst.find("  101 -0.10000D+01  0.10000D+01  0.10000D+01"), std::string::npos) << lst;
  EXPECT_NE(lst.find("  101 -1.000000  1.000000  1.000000"), std::string::npos) << lst;
  EXPECT_NE(lst.find("  108 -0.10000D+01 -0.10000D+01 -0.10000D+01"), std::string::npos) << lst;
}

TEST(Funh21Determinant, InvertedElementGoesOnWithTheNegativeDeterminant) {
  const Coords c = inverted_cube();
  double u[40] = {};
  for (int i = 0; i < 8; ++i) u[i] = 4.0 * c.x(i);
  HexPoint h;
  h.X = c.X;
  h.U = u;
  h.NNOD = 8;
  h.R = 0.1, h.S = 0.2, h.T = 0.3;
  testing::internal::CaptureStdout();
  FUNH21(h);
  fio::flush_unit(6);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(h.DET, -1.0);
  EXPECT_NEAR(h.DUDX, 4.0, 1e-14);
  // A flat element: MINV meets a zero pivot; derivatives are zero, not garbage.
  Coords flat = place([](double r, double s, double) { return std::array<double, 3>{r, s, 0.0}; });
  h.X = flat.X;
  FUNH21(h);
  EXPECT_EQ(h.DET, 0.0);
  for (int i = 0; i < 24; ++i) EXPECT_EQ(h.GD[i], 0.0);
}

// FUNH21 makes no volume test: a face collapsed to a point reaches the
// face test, which writes its record to unit 3 and stops.
TEST(FaceStop, CollapsedFaceWritesFort3AndStops) {
  for (int lang : {0, 1}) {
    SCOPED_TRACE(lang);
    test::TempDir dir;
    Coords c = place([](double r, double s, double t) {
      const double f = (1 - r) / 2;
      return std::array<double, 3>{r, f * s, f * t};
    });
    double u[40] = {};
    HexPoint h;
    h.X = c.X;
    h.U = u;
    h.NNOD = 8;
    h.IEL = 12;
    h.LANG = lang;
    h.KFIX = 1;
    h.R = 1.0, h.S = 0.5, h.T = -0.25;
    EXPECT_THROW(FUNH21(h), RunStop);
    fio::close_unit(3);
    const std::string text = test::read_file(dir / "fort.3");
    if (lang == 1) {
      EXPECT_NE(text.find(" ** ERROR **: JACOBIAN EQUAL OR LESS THEN ZERO\n FOR ELEMENT No.   12\n"),
                std::string::npos)
          << text;
    } else {
      EXPECT_NE(text.find(" ** GRESKA **: JAKOBIJAN JEDNAK ILI MANJI OD NULE\n ZA ELEMENT No.   12\n"),
                std::string::npos)
          << text;
    }
    EXPECT_NE(text.find("         KFIX=    1\n            R=   1.00000\n            S=   0.50000\n"
                        "            T=  -0.25000\n          DET="),
              std::string::npos)
        << text;
  }
}

// The kernels judge an element by its shape, not by its size: the distorted
// element scaled to a side of 1e-8 or 1e4 passes FUNHEX's determinant test
// and both kernels' face test with its determinant, derivatives and face
// area scaled exactly (an absolute 1.0E-15 had reported every element below
// a side of about 2e-5 and stopped on faces below about 6e-8); a nearly
// flat element (tangent vectors nearly coplanar, det J 1e-13 of their
// lengths' product) and the mirrored one are reported at every size, and a
// face collapsed to a point is caught by FUNHEX's determinant test.
TEST(FunhexDeterminant, RelativeToTheElementsSize) {
  test::TempDir dir;
  ASSERT_TRUE(fio::open_unit(56, {(dir / "listing.lst").string(), fio::Status::Replace}));
  double u[4 * 21 + 8] = {};
  auto eval = [&](void (*kernel)(HexPoint&), const Coords& c, int nnod, int kfix, std::string& console) {
    HexPoint h;
    h.X = c.X;
    h.U = u;
    h.NNOD = nnod;
    h.KFIX = kfix;
    h.LISTING = 56;
    h.R = kfix == 1 ? 1.0 : 0.3, h.S = -0.6, h.T = 0.1;
    testing::internal::CaptureStdout();
    bool stopped = false;
    try {
      kernel(h);
    } catch (const RunStop&) {
      stopped = true;
    }
    fio::flush_unit(6);
    console = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(stopped) << "the face test stopped the run";
    return h;
  };
  const double ratio = 1e-13;
  INDFLB.INDFL = 1;  // F1-F3: FUNHEX the unit normal, FUNH21 the traction (0 here)
  for (int nnod : {8, 21})
    for (void (*kernel)(HexPoint&) : {FUNHEX, FUNH21}) {
      SCOPED_TRACE(testing::Message() << (kernel == FUNHEX ? "FUNHEX " : "FUNH21 ") << nnod);
      std::string console;
      const HexPoint ref = eval(kernel, place(trilinear, true), nnod, 1, console);
      for (double L : {1e-8, 1e-6, 1.0, 1e4}) {
        SCOPED_TRACE(L);
        Coords c = place(trilinear, true);
        for (double& x : c.X) x *= L;
        const HexPoint h = eval(kernel, c, nnod, 1, console);
        EXPECT_EQ(console, "");
        EXPECT_NEAR(h.DET, L * L * L * ref.DET, 1e-13 * L * L * L * ref.DET);
        EXPECT_NEAR(h.AREA, L * L * ref.AREA, 1e-13 * L * L * ref.AREA);
        for (int i = 0; i < 3 * nnod; ++i) EXPECT_NEAR(L * h.GD[i], ref.GD[i], 1e-12 * (1 + std::fabs(ref.GD[i])));
        EXPECT_NEAR(h.F1, ref.F1, 1e-13);  // the unit normal (INDFL = 1)
        if (kernel != FUNHEX) continue;
        // Columns (1, 0, 0), (0, 1, 0), (1, 1, e) of the map: |det J| = ratio x lengths.
        const double e = ratio * std::sqrt(2.0);
        const Coords flat = place([L, e](double r, double s, double t) {
          return std::array<double, 3>{L * (r + t), L * (s + t), L * e * t};
        });
        eval(kernel, flat, nnod, 0, console);
        EXPECT_NE(console.find("DETERMINANTE LESS THEN ZERO FOR ELEMENT"), std::string::npos);
        const Coords mirrored = place([L](double r, double s, double t) {
          return std::array<double, 3>{-L * r, L * s, L * t};
        });
        eval(kernel, mirrored, nnod, 0, console);
        EXPECT_NE(console.find("DETERMINANTE LESS THEN ZERO FOR ELEMENT"), std::string::npos);
        const Coords pointed = place([L](double r, double s, double t) {
          const double f = (1 - r) / 2;
          return std::array<double, 3>{L * r, L * f * s, L * f * t};
        });
        const HexPoint p = eval(kernel, pointed, nnod, 1, console);  // no stop
        EXPECT_NE(console.find("DETERMINANTE LESS THEN ZERO FOR ELEMENT"), std::string::npos);
        EXPECT_EQ(p.AREA, 0.0);
      }
    }
  INDFLB.INDFL = 0;
  fio::close_unit(56);
}

// The tangential parts of small vectors (the nodal velocities of a deck in
// small units) are those of the vectors scaled: no size is "practically
// zero" (below 1.0E-9 the parts had been cubed away).
TEST(Perpax, TangentialPartsOfSmallVectors) {
  const double e[3] = {0.0, 0.6, 0.8};
  const double a[6] = {2.0, 1.0, 0.0, 1.0, 0.0, 1.0};
  double ref[6];
  PERPAX(e, a, ref, 2);
  for (double s : {1e-10, 1e-14, 1e-20}) {
    double as[6], out[6];
    for (int i = 0; i < 6; ++i) as[i] = s * a[i];
    PERPAX(e, as, out, 2);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(out[i], s * ref[i], 1e-15 * s) << s << " " << i;
  }
}

TEST(Perpax, TangentialParts) {
  const double e[3] = {0.0, 0.6, 0.8};
  // Nodes: a = E, a perpendicular to E, a general vector; blocks x, y, z.
  const double a[9] = {0.0, 2.0, 1.0, 0.6, 0.0, 1.0, 0.8, 0.0, 1.0};
  double out[9];
  PERPAX(e, a, out, 3);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(out[k], 0.0, 1e-15);
  EXPECT_NEAR(out[3], 2.0, 1e-15);
  EXPECT_NEAR(out[4], 0.0, 1e-15);
  EXPECT_NEAR(out[5], 0.0, 1e-15);
  const double dn = 0.6 + 0.8;  // (1, 1, 1) . E
  EXPECT_NEAR(out[6], 1.0, 1e-15);
  EXPECT_NEAR(out[7], 1.0 - dn * 0.6, 1e-15);
  EXPECT_NEAR(out[8], 1.0 - dn * 0.8, 1e-15);
}

TEST(Hexfac, FindsTheFaceOfASurfaceRecord) {
  // Two elements of 8 nodes (rows of 9 words); element 2 has nodes 11..18.
  std::int32_t nel[18] = {1, 2, 3, 4, 5, 6, 7, 8, 1, 11, 12, 13, 14, 15, 16, 17, 18, 1};
  for (int f = 0; f < 6; ++f) {
    std::int32_t srec[5] = {2, 0, 0, 0, 0};
    for (int b = 0; b < 4; ++b) srec[1 + (b + f) % 4] = 10 + HEX_FACE_CORNERS[f][b];
    std::int32_t face = -1;
    HEXFAC(nel, 8, srec, face);
    EXPECT_EQ(face, f + 1);
  }
  const std::int32_t shuffled[5] = {2, 17, 15, 18, 16};
  std::int32_t face = 0;
  HEXFAC(nel, 8, shuffled, face);
  EXPECT_EQ(face, 6);
  const std::int32_t none[5] = {2, 11, 12, 17, 18};  // not the corners of one face
  face = -3;
  HEXFAC(nel, 8, none, face);
  EXPECT_EQ(face, -3);
}

TEST(SpatialUpwindHelpers, CentreUpwindingAndApproximations) {
  EXPECT_EQ(doubly_asymptotic(0.5), 0.0);
  EXPECT_EQ(doubly_asymptotic(-1.0), 0.0);
  EXPECT_DOUBLE_EQ(doubly_asymptotic(4.0), 0.75);
  EXPECT_DOUBLE_EQ(doubly_asymptotic(-4.0), -0.75);
  const double a[3] = {1, 2, 3}, b[3] = {1, -1, -1};
  double e[3];
  unit_direction(a, b, e);
  EXPECT_NEAR(e[1], 0.6, 1e-15);
  EXPECT_NEAR(e[2], 0.8, 1e-15);
  unit_direction(a, a, e);
  EXPECT_EQ(e[0], 0.0);

  // Cube of edge 2: uniform flow (0, 3, 0), P = 1. The element size along y
  // is |y1 - y8| = 2, so alpha = 3, tau = 2 * 3 * (coth 3 - 1/3) / 2 and
  // W_i += tau dH_i/dy.
  const Coords c = place([](double r, double s, double t) { return std::array<double, 3>{r, s, t}; });
  double u[8] = {}, v[8], w[8] = {}, wf[8], gd[24];
  for (int i = 0; i < 8; ++i) v[i] = 3.0, wf[i] = 0.125;
  hex_centre_upwind(c.X, u, v, w, wf, gd, 8, 1.0);
  const double tau = 2.0 * 3.0 * (1.0 / std::tanh(3.0) - 1.0 / 3.0) / 2.0;
  for (int i = 0; i < 8; ++i) {
    EXPECT_NEAR(gd[3 * i + 1], 0.125 * PARENT[i][1], 1e-15);
    EXPECT_NEAR(wf[i], 0.125 + tau * 0.125 * PARENT[i][1], 1e-14);
  }
  double out[3];
  double hh[8];
  for (double& x : hh) x = 0.125;
  spatial_field_point(c.X, hh, out, 8);
  for (double o : out) EXPECT_NEAR(o, 0.0, 1e-15);
}

TEST(HexKernels, NodeCountOutsideTheScratchStopsCleanly) {
  double x[63] = {}, u[120] = {};
  HexPoint h;
  h.X = x;
  h.U = u;
  h.NNOD = 27;
  testing::internal::CaptureStdout();
  EXPECT_THROW(FUNHEX(h), RunStop);
  h.NNOD = 4;
  EXPECT_THROW(FUNH21(h), RunStop);
  fio::flush_unit(6);
  testing::internal::GetCapturedStdout();
}

}  // namespace
}  // namespace golt
