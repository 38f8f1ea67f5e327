// Plane quadrilateral kernels: the flow kernel FUNQ2D (4 and 9 nodes), the
// stream-function kernel FUNQ2P (4, 8 serendipity and 9 nodes), the upwind
// weighting SUPG2D and the Gauss tables, checked against exact values on
// distorted elements.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/common_records.hpp"
#include "base/platform/stop.hpp"
#include "base/platform/units.hpp"
#include "elements/kernels/gauss_tables.hpp"
#include "elements/kernels/quad2d.hpp"
#include "elements/kernels/quad2d_stream.hpp"
#include "elements/kernels/supg2d.hpp"
#include "support/test_support.hpp"

namespace golt {
namespace {

// Rows follow the local node numbering: corners counterclockwise from (1, 1), then the mid-sides
// of sides 1-2, 2-3, 3-4 and 4-1, then the centre. A kernel of 4, 8 or 9 nodes takes the first
// rows, so the order must not change.
constexpr double PARENT[9][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}, {0, 1},
                                 {-1, 0}, {0, -1}, {1, 0},  {0, 0}};

// The kernels receive raw pointers into these vectors, so a Geometry has to outlive each point
// record that refers to it and must not be resized meanwhile.
struct Geometry {
  std::vector<double> x, y;
};

// Nodes placed by a map of the parent square, optionally with the mid-side
// and centre nodes moved off it (curved sides).
Geometry place(int nnod, const std::function<void(double, double, double&, double&)>& map,
               bool curved = false) {
  Geometry g;
  g.x.resize(nnod);
  g.y.resize(nnod);
  for (int i = 0; i < nnod; ++i) map(PARENT[i][0], PARENT[i][1], g.x[i], g.y[i]);
  // Corners stay where the map puts them, so for four nodes the flag changes nothing. The offset
  // tables have five entries, for indices 4 to 8, which limits nnod to 9.
  if (curved && nnod > 4) {
    const double dx[5] = {0.10, -0.07, -0.05, 0.08, 0.05};
    const double dy[5] = {0.15, 0.04, 0.10, -0.06, -0.05};
    for (int i = 4; i < nnod; ++i) {
      g.x[i] += dx[i - 4];
      g.y[i] += dy[i - 4];
    }
  }
  return g;
}

// A straight-sided, non-parallelogram quadrilateral (bilinear map).
void bilinear_map(double r, double s, double& x, double& y) {
  const double cx[4] = {2.2, -0.8, -1.1, 1.5}, cy[4] = {1.9, 1.3, -0.9, -1.2};
  // Bilinear weights in the corner order of PARENT: at (r, s) = (1, 1) they are (1, 0, 0, 0),
  // which returns corner 1, (2.2, 1.9).
  const double h[4] = {(1 + r) * (1 + s) / 4, (1 - r) * (1 + s) / 4, (1 - r) * (1 - s) / 4,
                       (1 + r) * (1 - s) / 4};
  x = y = 0;
  for (int i = 0; i < 4; ++i) x += h[i] * cx[i], y += h[i] * cy[i];
}
// Area of that quadrilateral (shoelace).
double bilinear_area() {
  const double cx[4] = {2.2, -0.8, -1.1, 1.5}, cy[4] = {1.9, 1.3, -0.9, -1.2};
  // The four cross terms are 4.38, 2.15, 2.67 and 5.49, which gives 14.69 / 2 = 7.345. The sum is
  // positive because the corners run counterclockwise. The corner table repeats the one in
  // bilinear_map, and the two must be changed together.
  double a = 0;
  for (int i = 0; i < 4; ++i) a += cx[i] * cy[(i + 1) % 4] - cx[(i + 1) % 4] * cy[i];
  return a / 2;
}
// The Jacobian is constant here, with determinant 1.2 * 0.9 - 0.4 * 0.2 = 1, so the parent square
// becomes a parallelogram.
void affine_map(double r, double s, double& x, double& y) {
  x = 1.2 * r + 0.4 * s + 0.3;
  y = 0.2 * r + 0.9 * s - 0.1;
}

// One plane kernel evaluated at a point: values, global derivatives, det J.
struct PlanePoint {
  double H[9], HX[9], HY[9], DET;
};
using PlaneKernel = std::function<PlanePoint(const Geometry&, int, double, double)>;

// Adapts FUNQ2D to the common signature. The state vector stays zero because just the functions,
// their derivatives and the determinant are passed on. Its 31 entries hold the largest case: 9 u,
// 9 v, 4 corner pressures and 9 temperatures.
PlanePoint eval_funq2d(const Geometry& g, int nnod, double r, double s) {
  static double ue[3 * 9 + 4] = {};
  Quad2dPoint q;
  q.R = r;
  q.S = s;
  q.UE = ue;
  q.X = g.x.data();
  q.Y = g.y.data();
  q.NNOD = nnod;
  FUNQ2D(q);
  PlanePoint p{};
  for (int i = 0; i < nnod; ++i) p.H[i] = q.H[i], p.HX[i] = q.HX[i], p.HY[i] = q.HY[i];
  p.DET = q.DET;
  return p;
}

// Adapts FUNQ2P, whose global derivatives are called DNX and DNY, so that the same tests run on
// both kernels. Entries from nnod upwards stay zero through the value-initialised result.
PlanePoint eval_funq2p(const Geometry& g, int nnod, double r, double s) {
  Quad2pPoint q;
  q.R = r;
  q.S = s;
  q.X = g.x.data();
  q.Y = g.y.data();
  q.NNOD = nnod;
  FUNQ2P(q);
  PlanePoint p{};
  for (int i = 0; i < nnod; ++i) p.H[i] = q.H[i], p.HX[i] = q.DNX[i], p.HY[i] = q.DNY[i];
  p.DET = q.DET;
  return p;
}

struct PlaneCase {
  const char* name;
  PlaneKernel kernel;
  int nnod;
  // On a bilinear map x * x contains r^2 s^2. The nine-node Lagrange functions span that term,
  // while the eight-node serendipity and the four-node ones do not.
  bool quadratic_on_bilinear;  // reproduces quadratics on a straight-sided quadrilateral
  // An affine map keeps a quadratic in x, y a quadratic in r, s, which eight nodes suffice for.
  // The four-node functions lack r^2 and s^2 and fail even here.
  bool quadratic_on_affine;    // reproduces quadratics on a parallelogram
};

const PlaneCase PLANE_CASES[] = {
    {"FUNQ2D_4", eval_funq2d, 4, false, false},
    {"FUNQ2D_9", eval_funq2d, 9, true, true},
    {"FUNQ2P_4", eval_funq2p, 4, false, false},
    {"FUNQ2P_8", eval_funq2p, 8, false, true},
    {"FUNQ2P_9", eval_funq2p, 9, true, true},
};

// The points include the parent centre, which is node 9, and the corner (1, -1), which is node 4,
// so interior, nodal and boundary positions are all covered.
const double SAMPLE[][2] = {{0.3, -0.6}, {-0.9, 0.2}, {0.0, 0.0}, {0.77, 0.77}, {1.0, -1.0}};

class PlaneKinds : public ::testing::TestWithParam<PlaneCase> {};

TEST_P(PlaneKinds, PartitionOfUnityAndKronecker) {
  const PlaneCase& c = GetParam();
  const Geometry g = place(c.nnod, bilinear_map, true);
  for (const auto& pt : SAMPLE) {
    const PlanePoint p = c.kernel(g, c.nnod, pt[0], pt[1]);
    double sh = 0, sx = 0, sy = 0;
    // The derivative sums must vanish because the functions add up to the constant 1. This holds
    // whatever the shape of the element, hence the curved geometry.
    for (int i = 0; i < c.nnod; ++i) sh += p.H[i], sx += p.HX[i], sy += p.HY[i];
    EXPECT_NEAR(sh, 1.0, 1e-14);
    EXPECT_NEAR(sx, 0.0, 1e-13);
    EXPECT_NEAR(sy, 0.0, 1e-13);
  }
  for (int k = 0; k < c.nnod; ++k) {
    const PlanePoint p = c.kernel(g, c.nnod, PARENT[k][0], PARENT[k][1]);
    for (int i = 0; i < c.nnod; ++i) EXPECT_NEAR(p.H[i], i == k ? 1.0 : 0.0, 1e-15) << k << " " << i;
  }
}

// Position and field are interpolated with the same functions, so a linear field and its constant
// gradient come out exact even with curved sides. An error in the inverse Jacobian would show up
// in vx or vy.
TEST_P(PlaneKinds, ReproducesLinearFieldsOnCurvedElement) {
  const PlaneCase& c = GetParam();
  const Geometry g = place(c.nnod, bilinear_map, true);
  auto f = [](double x, double y) { return 0.7 - 1.3 * x + 2.1 * y; };
  for (const auto& pt : SAMPLE) {
    const PlanePoint p = c.kernel(g, c.nnod, pt[0], pt[1]);
    double x = 0, y = 0, v = 0, vx = 0, vy = 0;
    for (int i = 0; i < c.nnod; ++i) {
      // The field is sampled at the displaced node positions, not at their parent images. The
      // comparison point (x, y) is interpolated in the same way.
      const double fi = f(g.x[i], g.y[i]);
      x += p.H[i] * g.x[i], y += p.H[i] * g.y[i];
      v += p.H[i] * fi, vx += p.HX[i] * fi, vy += p.HY[i] * fi;
    }
    EXPECT_NEAR(v, f(x, y), 1e-13);
    EXPECT_NEAR(vx, -1.3, 1e-12);
    EXPECT_NEAR(vy, 2.1, 1e-12);
  }
}

TEST_P(PlaneKinds, ReproducesQuadraticFields) {
  const PlaneCase& c = GetParam();
  auto f = [](double x, double y) { return 0.5 * x * x - 1.5 * x * y + 0.25 * y * y + x; };
  auto fx = [](double x, double y) { return x - 1.5 * y + 1.0; };
  auto fy = [](double x, double y) { return -1.5 * x + 0.5 * y; };
  for (int which = 0; which < 2; ++which) {
    // Pass 0 uses the bilinear element and pass 1 the parallelogram. The four-node rows skip both
    // and so check nothing here, and FUNQ2P_8 runs pass 1 alone.
    const bool applies = which == 0 ? c.quadratic_on_bilinear : c.quadratic_on_affine;
    if (!applies) continue;
    // Sides stay straight: moving the mid-side nodes would make the map itself quadratic, and
    // quadratics in x, y would leave the span of the functions.
    const Geometry g = place(c.nnod, which == 0 ? bilinear_map : affine_map);
    for (const auto& pt : SAMPLE) {
      const PlanePoint p = c.kernel(g, c.nnod, pt[0], pt[1]);
      double x = 0, y = 0, v = 0, vx = 0, vy = 0;
      for (int i = 0; i < c.nnod; ++i) {
        const double fi = f(g.x[i], g.y[i]);
        x += p.H[i] * g.x[i], y += p.H[i] * g.y[i];
        v += p.H[i] * fi, vx += p.HX[i] * fi, vy += p.HY[i] * fi;
      }
      EXPECT_NEAR(v, f(x, y), 1e-12) << which;
      EXPECT_NEAR(vx, fx(x, y), 1e-12) << which;
      EXPECT_NEAR(vy, fy(x, y), 1e-12) << which;
    }
  }
}

// Mid-side and centre nodes lie on the bilinear map, so det J is linear in r and s for each
// kernel. The three-point rule integrates that exactly, up to the rounding of its tabulated
// values.
TEST_P(PlaneKinds, DeterminantIntegratesToArea) {
  const PlaneCase& c = GetParam();
  const Geometry g = place(c.nnod, bilinear_map);
  double area = 0;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      area += plane_gauss_weight(3, i) * plane_gauss_weight(3, j) *
              c.kernel(g, c.nnod, plane_gauss_point(3, i), plane_gauss_point(3, j)).DET;
  // The single-precision weights carry a relative error of about 1e-8.
  EXPECT_NEAR(area, bilinear_area(), 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Kernels, PlaneKinds, ::testing::ValuesIn(PLANE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// The tabulated rule points give FUNQ2D's outputs to the bit, for both
// element kinds, every rule order and point, with and without the upwind weighting
// and in side mode, on a curved element with a non-trivial state.
TEST(QuadRuleTables, SameOutputsToTheBitAsTheKernelAtThePoint) {
  test::TempDir dir;  // a negative determinant would be reported on unit 56
  double ue[3 * 9 + 4];
  // Distinct non-zero entries make a mixed-up index visible in the outputs. Four nodes read the
  // first 2 * 4 + 4 + 4 = 16 entries, nine nodes all 31.
  for (int i = 0; i < 31; ++i) ue[i] = std::sin(1.7 * i + 0.3);
  // Comparing bytes is stricter than ==: it tells -0.0 from 0.0 and accepts equal NaN patterns,
  // which == would reject.
  auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  // Orders outside 1 to 3 yield a null pointer, so a caller has to test the result before indexing
  // it.
  EXPECT_EQ(quad_rule_points(9, 0), nullptr);
  EXPECT_EQ(quad_rule_points(4, 4), nullptr);
  for (int nnod : {4, 9})
    for (int order = 1; order <= 3; ++order)
      for (int mode : {0, 1, 2}) {
        SCOPED_TRACE("nodes " + std::to_string(nnod) + " order " + std::to_string(order) + " mode " +
                     std::to_string(mode));
        const Geometry g = place(nnod, bilinear_map, true);
        const QuadRefPoint* rule = quad_rule_points(nnod, order);
        ASSERT_NE(rule, nullptr);
        // The R index varies slowest. For order 3, k = 5 gives R from point 5 / 3 + 1 = 2 and S
        // from point 5 % 3 + 1 = 3.
        for (int k = 0; k < order * order; ++k) {
          Quad2dPoint a, b;
          for (Quad2dPoint* q : {&a, &b}) {
            q->UE = ue;
            q->X = g.x.data();
            q->Y = g.y.data();
            q->NNOD = nnod;
            q->AMI = 0.3;
            q->AKT = 0.2;
            q->GUSM = 1.1;
            q->PENALT = mode == 2 ? 1e6 : 0.0;
            q->IUPW = mode == 1 ? 1 : 0;
            q->KSIDE = mode == 2 ? 1 : 0;
          }
          a.R = plane_gauss_point(order, k / order + 1);
          a.S = plane_gauss_point(order, k % order + 1);
          // Record a gets its point from the caller, while b gets it from the table entry. R and S
          // of b are never set here, so comparing them below shows that the overload stores the
          // point in the record.
          FUNQ2D(a);
          FUNQ2D(b, rule[k]);
          ASSERT_GT(a.DET, 0.0);
          EXPECT_TRUE(same(rule[k].WR, plane_gauss_weight(order, k / order + 1)));
          EXPECT_TRUE(same(rule[k].WS, plane_gauss_weight(order, k % order + 1)));
          EXPECT_TRUE(same(a.R, b.R) && same(a.S, b.S));
          for (int i = 0; i < nnod; ++i)
            EXPECT_TRUE(same(a.H[i], b.H[i]) && same(a.HX[i], b.HX[i]) && same(a.HY[i], b.HY[i])) << i;
          for (int i = 0; i < 4; ++i) EXPECT_TRUE(same(a.HB[i], b.HB[i]));
          // Pointers to members let one loop compare the scalar outputs. A new scalar output has
          // to be added to this list to be covered.
          for (auto m : {&Quad2dPoint::DET, &Quad2dPoint::U1, &Quad2dPoint::V1, &Quad2dPoint::DTDX,
                         &Quad2dPoint::DTDY, &Quad2dPoint::DUDX, &Quad2dPoint::DVDY, &Quad2dPoint::DUDY,
                         &Quad2dPoint::DVDX, &Quad2dPoint::DL, &Quad2dPoint::FLUX1, &Quad2dPoint::FLUX2,
                         &Quad2dPoint::PS})
            EXPECT_TRUE(same(a.*m, b.*m));
        }
      }
}

TEST(GaussTables, SinglePrecisionValuesAndWeightSums) {
  // The tables hold values rounded to single precision and widened again, so the comparison is
  // exact. Point 1 of the two-point rule is the positive one, whereas in the three-point rule the
  // positive point comes last.
  EXPECT_EQ(plane_gauss_point(2, 1), static_cast<double>(static_cast<float>(1.0 / std::sqrt(3.0))));
  EXPECT_EQ(plane_gauss_point(3, 3), static_cast<double>(static_cast<float>(std::sqrt(0.6))));
  EXPECT_EQ(plane_gauss_weight(3, 1), static_cast<double>(5.0f / 9.0f));
  for (int n = 1; n <= 3; ++n) {
    double w = 0;
    for (int i = 1; i <= n; ++i) w += plane_gauss_weight(n, i);
    EXPECT_NEAR(w, 2.0, 1e-7);
  }
  for (int n = 1; n <= 5; ++n) {
    double w = 0, x2 = 0;
    for (int i = 1; i <= n; ++i) {
      w += hex_gauss_weight(n, i);
      x2 += hex_gauss_weight(n, i) * hex_gauss_point(n, i) * hex_gauss_point(n, i);
      // A value that survives the round trip through float was representable in single precision
      // to begin with.
      EXPECT_EQ(hex_gauss_point(n, i), static_cast<double>(static_cast<float>(hex_gauss_point(n, i))));
    }
    EXPECT_NEAR(w, 2.0, 1e-6);
    // The integral of x^2 over (-1, 1) is 2/3. The one-point rule samples just the midpoint and
    // yields 0, so it is left out.
    if (n >= 2) {
      EXPECT_NEAR(x2, 2.0 / 3.0, 1e-6);
    }
  }
}

// The unit square x = r, y = s turned by an angle and scaled.
Geometry turned_square(int nnod, double angle, double scale) {
  // The rotation keeps the element counterclockwise and the Jacobian determinant is scale^2. The
  // centre lands at (3, -1), so code that confuses parent and global coordinates fails.
  return place(nnod, [=](double r, double s, double& x, double& y) {
    x = scale * (std::cos(angle) * r - std::sin(angle) * s) + 3.0;
    y = scale * (std::sin(angle) * r + std::cos(angle) * s) - 1.0;
  });
}

// GoogleTest builds a new fixture for each test, so ue starts at zero every time. Within one test,
// q and ue keep their values between kernel calls, and setup does not clear them.
struct SideFixture : ::testing::Test {
  double ue[3 * 9 + 4] = {};
  Quad2dPoint q;
  // Stores pointers into g, so pass a named Geometry that lives as long as q is used, not a
  // temporary.
  void setup(const Geometry& g, int nnod) {
    q.X = g.x.data();
    q.Y = g.y.data();
    q.NNOD = nnod;
    q.UE = ue;
  }
};

TEST_F(SideFixture, NormalsAndLineFactorsOfTurnedScaledElements) {
  for (int nnod : {4, 9}) {
    for (double angle : {0.0, 0.6, 2.5}) {
      const double scale = 1.7;
      const Geometry g = turned_square(nnod, angle, scale);
      setup(g, nnod);
      q.R = 1.0;
      q.S = 0.3;
      // T = x: the heat flux along the outward normal.
      for (int i = 0; i < nnod; ++i) ue[2 * nnod + 4 + i] = g.x[i];
      // Temperatures start after 2 * nnod velocities and 4 pressures: index 12 for four nodes, 22
      // for nine. With T = x the gradient is (1, 0), so the flux is AKT times the x component of
      // the normal.
      q.KSIDE = 2;
      q.AKT = 2.0;
      FUNQ2D(q);
      EXPECT_NEAR(q.DET, scale * scale, 1e-13);
      // DL is the side length per unit of parent coordinate: the side measures 2 * 1.7 = 3.4 over
      // a parent length of 2.
      EXPECT_NEAR(q.DL, scale, 1e-13);
      EXPECT_NEAR(q.FLUX1, 2.0 * std::cos(angle), 1e-12);  // n = (cos, sin)
      EXPECT_EQ(q.FLUX2, 0.0);
      EXPECT_EQ(q.SIDE0, 0.0);
      q.R = -0.2;
      q.S = -1.0;
      FUNQ2D(q);
      EXPECT_NEAR(q.DL, scale, 1e-13);
      EXPECT_NEAR(q.FLUX1, 2.0 * std::sin(angle), 1e-12);  // n = (sin, -cos)
    }
  }
}

TEST_F(SideFixture, WallSideFluxesAndTangentialDerivatives) {
  // Shear flow u = y, v = 0 over the square x = r, y = s, viscosity 3: on the
  // side s = -1 (normal (0, -1)) mu du/dn = -3 and the tangential velocity is
  // the whole velocity, so DUDN = -1.
  const Geometry g = turned_square(9, 0.0, 1.0);
  setup(g, 9);
  // turned_square shifts y by -1, so adding 1 gives u = s at each node, from -1 on the tested side
  // to 1 on the opposite one.
  for (int i = 0; i < 9; ++i) ue[i] = g.y[i] + 1.0;
  q.KSIDE = 1;
  q.AMI = 3.0;
  q.R = 0.4;
  q.S = -1.0;
  FUNQ2D(q);
  EXPECT_NEAR(q.FLUX1, -3.0, 1e-13);
  EXPECT_NEAR(q.FLUX2, 0.0, 1e-13);
  EXPECT_NEAR(SIDDER.DUDN, -1.0, 1e-13);
  EXPECT_NEAR(SIDDER.DVDN, 0.0, 1e-13);
  // Side mode 2 leaves SIDDER alone; side mode 0 leaves every side output.
  SIDDER.DUDN = 42.0;
  // SIDDER is a record shared between calls, so the marker value placed in it shows whether this
  // call writes to it.
  q.KSIDE = 2;
  FUNQ2D(q);
  EXPECT_EQ(SIDDER.DUDN, 42.0);
  // Marker values no calculation here would give: exact equality afterwards proves that the fields
  // were not written.
  q.DL = q.FLUX1 = q.FLUX2 = q.SIDE0 = q.PS = 99.0;
  q.KSIDE = 0;
  FUNQ2D(q);
  EXPECT_EQ(q.DL, 99.0);
  EXPECT_EQ(q.FLUX1, 99.0);
  EXPECT_EQ(q.FLUX2, 99.0);
  EXPECT_EQ(q.SIDE0, 99.0);
  EXPECT_EQ(q.PS, 99.0);
}

TEST_F(SideFixture, FourNodeElementLeavesUpperFunctionsAndOffSidePointUsesSFrame) {
  const Geometry g = turned_square(4, 0.0, 1.0);
  setup(g, 4);
  // Markers in the five unused slots show that the four-node branch writes H[0] to H[3] and
  // nothing beyond.
  for (int i = 4; i < 9; ++i) q.H[i] = -7.0;
  q.R = 0.0;
  q.S = 0.5;  // not on a side: the s-frame with the factor s, a normal of length 0.5
  for (int i = 0; i < 4; ++i) ue[2 * 4 + 4 + i] = g.y[i];  // T = y
  q.KSIDE = 2;
  q.AKT = 1.0;
  FUNQ2D(q);
  // At (0, 0.5) the upper corners get (1 + 0.5) / 4 = 0.375 and the lower ones (1 - 0.5) / 4 =
  // 0.125.
  const double expect[4] = {0.375, 0.375, 0.125, 0.125};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(q.H[i], expect[i]);
    EXPECT_EQ(q.HB[i], q.H[i]);
  }
  for (int i = 4; i < 9; ++i) EXPECT_EQ(q.H[i], -7.0);
  EXPECT_NEAR(q.FLUX1, 0.5, 1e-14);
}

TEST_F(SideFixture, SidePressureByPenaltyFactor) {
  // u = 2x, v = -y + 1 on the square x = r + 2 (x from 1 to 3), y = s.
  const Geometry g = place(4, [](double r, double s, double& x, double& y) { x = r + 2.0, y = s; });
  setup(g, 4);
  // The divergence is 2 - 1 = 1 everywhere, and at the tested point x = 3, u = 6. The penalty
  // results below follow from these numbers.
  for (int i = 0; i < 4; ++i) {
    ue[i] = 2.0 * g.x[i];
    ue[4 + i] = -g.y[i] + 1.0;
    ue[8 + i] = 10.0 * (i + 1);  // corner pressures
  }
  q.KSIDE = 3;
  q.R = 1.0;
  q.S = 0.0;  // midpoint of side 4-1: p = (p1 + p4)/2 = 25
  // A factor below 1 selects interpolation of the corner pressures, here (10 + 40) / 2. Exactly 1
  // gives zero, and a larger factor gives minus the factor times the divergence.
  q.PENALT = 0.5;
  FUNQ2D(q);
  EXPECT_NEAR(q.PS, 25.0, 1e-13);
  q.PENALT = 1.0;
  FUNQ2D(q);
  EXPECT_EQ(q.PS, 0.0);
  q.PENALT = 100.0;
  FUNQ2D(q);
  EXPECT_NEAR(q.PS, -100.0 * (2.0 - 1.0), 1e-11);
  // INDAX adds the hoop term 6 / 3 = 2 to the divergence, so the pressure goes from -100 to -300.
  q.INDAX = 1;  // adds u / x = 2
  FUNQ2D(q);
  EXPECT_NEAR(q.PS, -100.0 * (2.0 - 1.0 + 2.0), 1e-11);
}

TEST_F(SideFixture, AxisymmetricPressureOnTheAxisIsFinite) {
  // Element touching the axis x = 0, radial velocity u = x (zero on the
  // axis): the term u/x takes its limit du/dx = 1 there.
  const Geometry g = place(4, [](double r, double s, double& x, double& y) { x = r + 1.0, y = s; });
  setup(g, 4);
  for (int i = 0; i < 4; ++i) ue[i] = g.x[i];
  q.KSIDE = 3;
  // R = -1 puts the point at x = 0, where u / x would be 0 / 0. With the limit 1 the sum is 2 and
  // the pressure -20.
  q.R = -1.0;
  q.S = 0.2;
  q.PENALT = 10.0;
  q.INDAX = 1;
  FUNQ2D(q);
  EXPECT_NEAR(q.PS, -10.0 * (1.0 + 1.0), 1e-12);
}

TEST_F(SideFixture, CollapsedElementAndSideGiveFiniteZeroDerivatives) {
  Geometry g;
  // All four nodes coincide, so both the Jacobian and the side tangent are zero. The kernel has to
  // avoid dividing by either, and the derivatives must be exactly zero, not merely finite.
  g.x = {1, 1, 1, 1};
  g.y = {0, 0, 0, 0};
  setup(g, 4);
  q.KSIDE = 1;
  q.R = 1.0;
  q.S = 0.0;
  FUNQ2D(q);
  EXPECT_EQ(q.DET, 0.0);
  EXPECT_EQ(q.DL, 0.0);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(q.HX[i], 0.0);
    EXPECT_EQ(q.HY[i], 0.0);
  }
  EXPECT_TRUE(std::isfinite(q.FLUX1) && std::isfinite(SIDDER.DUDN) && std::isfinite(q.PS));
}

TEST(Funq2dDeterminant, ClockwiseElementIsReportedAndGoesOn) {
  test::TempDir dir;
  // The listing unit must be open before the kernel runs, because IIZLAZ below directs the message
  // to it as well as to the console.
  ASSERT_TRUE(fio::open_unit(56, {(dir / "listing.lst").string(), fio::Status::Replace}));
  // Mirror image x = -r, y = s: det J = -1.
  const Geometry g = place(4, [](double r, double s, double& x, double& y) { x = -r, y = s; });
  double ue[16] = {};
  for (int i = 0; i < 4; ++i) ue[i] = 3.0 * g.x[i];
  Quad2dPoint q;
  q.X = g.x.data();
  q.Y = g.y.data();
  q.UE = ue;
  q.NNOD = 4;
  q.IEL = 17;
  q.IIZLAZ = 56;
  q.R = 0.2;
  q.S = -0.4;
  testing::internal::CaptureStdout();
  FUNQ2D(q);
  // Console output goes through the unit's buffer, so it is flushed before the capture ends. Unit
  // 56 is likewise closed before its file is read back.
  fio::flush_unit(6);
  const std::string console = testing::internal::GetCapturedStdout();
  fio::close_unit(56);
  EXPECT_NEAR(q.DET, -1.0, 1e-15);
  EXPECT_NEAR(q.DUDX, 3.0, 1e-14);  // derivatives stay right with the negative det
  EXPECT_NE(console.find("DETERMINANTE = "), std::string::npos);
  EXPECT_NE(console.find("DETERMINANTE LESS THEN ZERO FOR ELEMENT NUMBER  "), std::string::npos);
  EXPECT_NE(console.find("17"), std::string::npos);
  const std::string lst = test::read_file(dir / "listing.lst");
  EXPECT_NE(lst.find("DETERMINANTE LESS THEN ZERO FOR ELEMENT NUMBER"), std::string::npos);
  EXPECT_NE(lst.find("      NODES:       COORDINATES (X,Y):  "), std::string::npos);
  EXPECT_NE(lst.find("         1    -0.10000D+01  0.10000D+01"), std::string::npos) << lst;
  EXPECT_NE(lst.find("         4    -0.10000D+01 -0.10000D+01"), std::string::npos) << lst;
}

TEST(Supg2d, WeightsAlongTheReferenceVelocity) {
  const Geometry g = turned_square(4, 0.0, 1.0);
  double h[4], hx[4], hy[4], hr[4], hs[4];
  quad_shape(0.3, 0.1, 4, QuadSet::Lagrange9, h, hr, hs);
  // On this unscaled, unturned square the Jacobian is the identity, so the parent derivatives
  // serve directly as global ones.
  for (int i = 0; i < 4; ++i) hx[i] = hr[i], hy[i] = hs[i];
  struct Case {
    double u3, u4, v3, v4;  // velocities of nodes 3, 4 (the side s = -1)
    double expect_factor;   // W = H + factor * (ur HX + vr HY) / |ur|
  } cases[] = {
      {1.0, 1.0, 0.0, 0.0, 2.0},        // uniform (1, 0): W = H + 2 HX
      {0.0, 0.0, 0.0, 0.0, 0.0},        // at rest
      {1e-10, 1e-10, 0.0, 0.0, 2.0},    // speed exactly 1.0E-10 is weighted
      {0.9e-10, 0.9e-10, 0.0, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    double u[4] = {5.0, -5.0, c.u3, c.u4}, v[4] = {4.0, 4.0, c.v3, c.v4};  // nodes 1, 2 do not count
    double w[4];
    // SUPG2D adds to w in place, so each case starts from the unweighted functions.
    for (int i = 0; i < 4; ++i) w[i] = h[i];
    SUPG2D(g.x.data(), g.y.data(), u, v, w, hx, hy, 4, 0.0, 1.0, 1.0);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(w[i], h[i] + c.expect_factor * hx[i], 1e-15);
  }
  // No density: no term rather than an infinite one.
  double u[4] = {1, 1, 1, 1}, v[4] = {};
  double w[4] = {h[0], h[1], h[2], h[3]};
  SUPG2D(g.x.data(), g.y.data(), u, v, w, hx, hy, 4, 0.0, 0.0, 1.0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(w[i], h[i]);
}

TEST(Supg2d, FlowKernelAppliesItToTheFunctionsOnly) {
  const Geometry g = turned_square(9, 0.0, 1.0);
  double ue[31] = {};
  for (int i = 0; i < 9; ++i) ue[i] = 1.0;
  Quad2dPoint plain, upw;
  for (Quad2dPoint* q : {&plain, &upw}) {
    q->X = g.x.data();
    q->Y = g.y.data();
    q->UE = ue;
    q->NNOD = 9;
    q->R = 0.5;
    q->S = 0.25;
    q->AMI = 0.3;
    q->GUSM = 2.0;
  }
  // This flag is the one difference between the two records, so any deviation in the outputs comes
  // from the weighting.
  upw.IUPW = 1;
  FUNQ2D(plain);
  FUNQ2D(upw);
  for (int i = 0; i < 9; ++i) {
    EXPECT_NEAR(upw.H[i], plain.H[i] + 0.3 * plain.HX[i], 1e-15);
    EXPECT_EQ(upw.HX[i], plain.HX[i]);
  }
  for (int i = 0; i < 4; ++i) EXPECT_EQ(upw.HB[i], plain.HB[i]);
  // The point velocity is formed with the weighted functions: sum W = 1 + 0.3 sum HX.
  EXPECT_NEAR(upw.U1, 1.0, 1e-14);
}

TEST(Projdr, ProjectsOnTheDirection) {
  // Input holds both x components first and then both y components, while the output is written
  // vector by vector. The dot products with (0.6, 0.8) are 0.6 + 2.4 = 3 and 1.2 - 0.8 = 0.4.
  const double v[4] = {1.0, 2.0, 3.0, -1.0};  // vectors (1, 3) and (2, -1)
  double out[4];
  const double c = 0.6, s = 0.8;
  PROJDR(nullptr, v, out, 2, c, s);
  EXPECT_NEAR(out[0], c * 3.0, 1e-15);
  EXPECT_NEAR(out[1], s * 3.0, 1e-15);
  EXPECT_NEAR(out[2], c * 0.4, 1e-15);
  EXPECT_NEAR(out[3], s * 0.4, 1e-15);
}

TEST(Funq2p, OperatorsOfTheUnitSquare) {
  const Geometry g = turned_square(4, 0.0, 1.0);
  Quad2pPoint p;
  p.X = g.x.data();
  p.Y = g.y.data();
  p.NNOD = 4;
  p.R = 1.0;
  p.S = 1.0;
  FUNQ2P(p);
  // Both operators are stored by columns, three per node for psi, u and v: BS has 2 rows and BB
  // has 3. Entry (k, j) is therefore BS[2 * j + k] or BB[3 * j + k], counting from zero.
  EXPECT_EQ(p.DET, 1.0);
  // Node 1 at (1, 1): G holds (0.5, 0.5), (-1, 0), (0, -1) in columns 1-3.
  EXPECT_EQ(p.BS[0], 0.5);
  EXPECT_EQ(p.BS[1], 0.5);
  EXPECT_EQ(p.BS[2], -1.0);
  EXPECT_EQ(p.BS[3], 0.0);
  EXPECT_EQ(p.BS[4], 0.0);
  EXPECT_EQ(p.BS[5], -1.0);
  // B column 2 of node 1 (-dH/dx, 0, -dH/dy), column 3 (0, -dH/dy, -dH/dx).
  EXPECT_EQ(p.BB[3], -0.5);
  EXPECT_EQ(p.BB[4], 0.0);
  EXPECT_EQ(p.BB[5], -0.5);
  EXPECT_EQ(p.BB[6], 0.0);
  EXPECT_EQ(p.BB[7], -0.5);
  EXPECT_EQ(p.BB[8], -0.5);
  // BBT is the transpose with a fixed column length of 27, the 3 * 9 unknowns of the largest
  // element, even when only 12 are in use.
  for (int j = 0; j < 12; ++j)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(p.BBT[27 * k + j], p.BB[3 * j + k]);
  // Applied to nodal (psi, u, v) = (x + 2y, u = x, v = -y) the operators give
  // grad psi - (u, v) and -(du/dx, dv/dy, du/dy + dv/dx) at any point.
  p.R = 0.3;
  p.S = -0.2;
  FUNQ2P(p);
  double qv[12];
  for (int i = 0; i < 4; ++i) qv[3 * i] = g.x[i] + 2 * g.y[i], qv[3 * i + 1] = g.x[i], qv[3 * i + 2] = -g.y[i];
  double gs[2] = {}, bs[3] = {};
  for (int j = 0; j < 12; ++j) {
    for (int k = 0; k < 2; ++k) gs[k] += p.BS[2 * j + k] * qv[j];
    for (int k = 0; k < 3; ++k) bs[k] += p.BB[3 * j + k] * qv[j];
  }
  // The square is centred at (3, -1), so this is (3.3, -1.2). The expected grad psi - (u, v) is
  // then (1 - 3.3, 2 - 1.2) = (-2.3, 0.8).
  const double x = 0.3 + 3.0, y = -0.2 - 1.0;  // the point in the turned square
  EXPECT_NEAR(gs[0], 1.0 - x, 1e-14);
  EXPECT_NEAR(gs[1], 2.0 - (-y), 1e-14);
  EXPECT_NEAR(bs[0], -1.0, 1e-14);
  EXPECT_NEAR(bs[1], 1.0, 1e-14);
  EXPECT_NEAR(bs[2], 0.0, 1e-14);
}

TEST(Funq2p, CentreValuesOfSerendipityAndLagrange) {
  const Geometry g8 = turned_square(8, 0.0, 1.0), g9 = turned_square(9, 0.0, 1.0);
  Quad2pPoint p;
  p.X = g8.x.data();
  p.Y = g8.y.data();
  p.NNOD = 8;
  FUNQ2P(p);
  // The serendipity values still sum to one: 4 * (-0.25) + 4 * 0.5 = 1. The ninth function must
  // read zero for eight nodes.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(p.H[i], -0.25);
  for (int i = 4; i < 8; ++i) EXPECT_EQ(p.H[i], 0.5);
  EXPECT_EQ(p.H[8], 0.0);
  p.X = g9.x.data();
  p.Y = g9.y.data();
  p.NNOD = 9;
  FUNQ2P(p);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(p.H[i], 0.0);
  EXPECT_EQ(p.H[8], 1.0);
}

TEST(Funq2p, ClockwiseElementStopsTheRun) {
  // Mirroring y reverses the node order and makes det J = -1. FUNQ2D reports such an element and
  // continues, while FUNQ2P ends the run by throwing RunStop.
  const Geometry g = place(4, [](double r, double s, double& x, double& y) { x = r, y = -s; });
  Quad2pPoint p;
  p.X = g.x.data();
  p.Y = g.y.data();
  p.NNOD = 4;
  p.IEL = 23;
  testing::internal::CaptureStdout();
  EXPECT_THROW(FUNQ2P(p), RunStop);
  fio::flush_unit(6);
  const std::string console = testing::internal::GetCapturedStdout();
  EXPECT_NE(console.find("DETERMINANT LESS THEN ZERO!!!"), std::string::npos);
  EXPECT_NE(console.find("FOR ELEMENT NUMBER "), std::string::npos);
  EXPECT_NE(console.find("23"), std::string::npos);
  // The kernel is called again to get hold of the exception object, since EXPECT_THROW checks the
  // type but does not give access to the status.
  try {
    FUNQ2P(p);
  } catch (const RunStop& s) {
    EXPECT_NE(s.status, 0);
  }
}

TEST(PlaneKernels, NodeCountOutsideTheScratchStopsCleanly) {
  double x[12] = {}, ue[40] = {};
  Quad2dPoint q;
  q.X = q.Y = x;
  q.UE = ue;
  // Twelve nodes exceed the nine entries of the function arrays, and zero nodes are refused below.
  // The coordinate array has 12 entries, so the count alone is what the kernel rejects.
  q.NNOD = 12;
  testing::internal::CaptureStdout();
  EXPECT_THROW(FUNQ2D(q), RunStop);
  Quad2pPoint p;
  p.X = p.Y = x;
  p.NNOD = 0;
  EXPECT_THROW(FUNQ2P(p), RunStop);
  fio::flush_unit(6);
  testing::internal::GetCapturedStdout();
}

}  // namespace
}  // namespace golt
