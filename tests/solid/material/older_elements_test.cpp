// The older heart-muscle family: HOLZSTRESS factors and FIBROT shear
// amounts against hand values, KIN2D4 at known points, and HOLZ2D on small
// plane meshes under fields of known stretch and shear.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "solid/material/curve_lookups.hpp"
#include "solid/material/material_records.hpp"
#include "solid/material/older_factors.hpp"
#include "solid/material/older_plane_element.hpp"
#include "solid/model/solid_records.hpp"
#include "tests/solid/material/material_fixture.hpp"

namespace golt {
namespace {

using test::material::Curve;
using test::material::line;
using test::material::MaterialDeck;
using test::material::MaterialTest;
using test::material::ShearLevel;
using test::material::StretchLevel;
using test::solid::stop_of;

// Level 1: two fibre curves (loading slopes 10, 20; reverse 17.5, 14) and
// two sheet curves (6, 9; reverse 3, 4.5); level 2 one of each (fibre 8 /
// 2, sheet 4 / 1). All start at stretch 1 with stress 0 and end at 2.
// Shear: NCOMPONSH curves of one level, loading and reverse.
MaterialDeck hysteretic(int ISTRTYPE = 1, int NCOMPONSH = 2) {
  MaterialDeck d;
  d.ISTRTYPE = ISTRTYPE;
  d.ISHRTYPE = 1;
  d.NCOMPONSH = NCOMPONSH;
  StretchLevel l1;
  l1.number = 1;
  l1.fibre = {{1.0, line(1.0, 2.0, 10.0)}, {2.0, line(1.0, 2.0, 20.0)}};
  l1.fibre_reverse = {{1.0, line(1.0, 2.0, 17.5)}, {2.0, line(1.0, 2.0, 14.0)}};
  l1.sheet = {{2.0, line(1.0, 2.0, 6.0)}, {1.0, line(1.0, 2.0, 9.0)}};
  l1.sheet_reverse = {{2.0, line(1.0, 2.0, 3.0)}, {1.0, line(1.0, 2.0, 4.5)}};
  StretchLevel l2;
  l2.number = 2;
  l2.fibre = {{1.0, line(1.0, 2.0, 8.0)}};
  l2.fibre_reverse = {{1.0, line(1.0, 2.0, 2.0)}};
  l2.sheet = {{1.0, line(1.0, 2.0, 4.0)}};
  l2.sheet_reverse = {{1.0, line(1.0, 2.0, 1.0)}};
  d.stretch = {l1, l2};
  ShearLevel s, r;
  for (int j = 1; j <= NCOMPONSH; ++j) {
    s.curves.push_back(Curve{0, {{0.0, 0.0}, {1.0, 10.0 * j}}});
    r.curves.push_back(Curve{0, {{0.0, 0.0}, {1.0, 4.0 * j + 1.0}}});
  }
  d.shear = {s};
  d.shear_reverse = {r};
  return d;
}

class OlderFamily : public MaterialTest {
 protected:
  // HOLZSTRESS with F1..F3 preset to -99.
  std::vector<std::vector<double>> factors(int IFIB, const std::int32_t* LEVEL, double X1, double X2, double X3) {
    const HolzArrays m = arrays();
    std::vector<std::vector<double>> F(3, std::vector<double>(6, -99.0));
    HOLZSTRESS(m.NCURV, m.STRL, m.STRR, m.NPSTL, m.NPSTR, 0.0, LEVEL, X1, X2, X3, F[0].data(), F[1].data(),
               F[2].data(), LISTING, IFIB, 0.0);
    return F;
  }
};

TEST_F(OlderFamily, HolzstressFactorsPerCurve) {
  read(hysteretic().text(), 2);
  struct Case {
    const char* what;
    int IFIB, ILOADH;
    std::int32_t LEVEL[3];
    double X1, X2, X3;
    std::vector<double> F;  // the factors of the level's curves
  } cases[] = {
      // S1 = a (X - 1), S2 = b (X - 1): S1 / S2 = a / b in loading.
      {"loading: S1 / S2", 1, 1, {1, 2, 2}, 1.4, 9.0, 9.0, {10.0 / 17.5, 20.0 / 14.0}},
      // (yN - S2) / (yN - S1) = (10 - 7) / (10 - 4) and (20 - 5.6) / (20 - 8).
      {"reverse: (yN - S2) / (yN - S1)", 1, 2, {1, 2, 2}, 1.4, 9.0, 9.0, {0.5, 1.2}},
      {"any regime but 1 is reverse", 1, 0, {1, 2, 2}, 1.4, 9.0, 9.0, {0.5, 1.2}},
      {"a negative stretch at its absolute value", 1, 1, {1, 2, 2}, -1.4, 9.0, 9.0, {10.0 / 17.5, 20.0 / 14.0}},
      {"direction 2: the sheet curves of LEVEL(2)", 2, 1, {2, 1, 2}, 9.0, 1.5, 9.0, {2.0, 2.0}},
      {"direction 3: LEVEL(3), X3 and the sheet curves", 3, 1, {1, 1, 2}, 9.0, 1.9, 1.5, {4.0}},
      {"level 2 of the fibre in reverse", 1, 2, {2, 1, 1}, 1.5, 9.0, 9.0, {(8.0 - 1.0) / (8.0 - 4.0)}},
      // At the curves' common start (1, 0) both stresses vanish: the factor
      // is its limit, the slope ratio, the same on both sides and within
      // the lookup's tolerance of the start.
      {"loading at the curves' common start (1, 0)", 1, 1, {1, 2, 2}, 1.0, 9.0, 9.0, {10.0 / 17.5, 20.0 / 14.0}},
      {"loading just inside the start's tolerance", 1, 1, {1, 2, 2}, 1.0 + 5e-9, 9.0, 9.0, {10.0 / 17.5, 20.0 / 14.0}},
      {"loading 2e-8 right of the start", 1, 1, {1, 2, 2}, 1.0 + 2e-8, 9.0, 9.0, {10.0 / 17.5, 20.0 / 14.0}},
      {"loading 2e-8 left of the start", 1, 1, {1, 2, 2}, 1.0 - 2e-8, 9.0, 9.0, {10.0 / 17.5, 20.0 / 14.0}},
      // Both stresses below 1e-6 of the curves' largest, the denominator
      // (curve 2: 1.68E-5 at 1.0000012) smaller than the numerator: still
      // the ratio of two stresses that vanish together, not a pole.
      {"loading 1e-6 right of the start", 1, 1, {1, 2, 2}, 1.0 + 1e-6, 9.0, 9.0, {10.0 / 17.5, 20.0 / 14.0}},
      {"loading 1.2e-6 right of the start", 1, 1, {1, 2, 2}, 1.0000012, 9.0, 9.0, {10.0 / 17.5, 20.0 / 14.0}},
      {"loading 1.5e-6 right of the start", 1, 1, {1, 2, 2}, 1.0 + 1.5e-6, 9.0, 9.0, {10.0 / 17.5, 20.0 / 14.0}},
      {"sheet, loading 1.5e-6 right of the start", 2, 1, {2, 1, 2}, 9.0, 1.0 + 1.5e-6, 9.0, {2.0, 2.0}},
      // Near the reverse regime's pole the formula still holds: (10 - 17.325)
      // / (10 - 9.9) and (20 - 13.86) / (20 - 19.8).
      {"reverse at 1.99, near the pole", 1, 2, {1, 2, 2}, 1.99, 9.0, 9.0, {-73.25, 30.7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SOLCOM.ILOADH = c.ILOADH;
    const auto F = factors(c.IFIB, c.LEVEL, c.X1, c.X2, c.X3);
    for (int d = 1; d <= 3; ++d)
      for (int I = 0; I < 6; ++I) {
        const bool written = d == c.IFIB && I < static_cast<int>(c.F.size());
        if (written) EXPECT_NEAR(F[d - 1][I], c.F[I], 1e-12 * std::max(1.0, std::fabs(c.F[I]))) << "curve " << I + 1;
        else EXPECT_EQ(F[d - 1][I], -99.0) << "direction " << d << " curve " << I + 1;
      }
  }
}

// Curves that rise steeply from a common start and meet again at their last
// point (1.4, 1E4): in loading S1 / S2 = 2 on the first segment, however
// small both stresses are against 1E4; in reverse (yN - S2) / (yN - S1) =
// 93000 / 90000 on the last, up to the common end.
TEST_F(OlderFamily, HolzstressFactorsOfSteepCurves) {
  MaterialDeck d = hysteretic();
  d.stretch.resize(1);
  d.stretch[0].fibre = {{1.0, {{1.0, 0.0}, {1.1, 10.0}, {1.2, 100.0}, {1.3, 1e3}, {1.4, 1e4}}}};
  d.stretch[0].fibre_reverse = {{1.0, {{1.0, 0.0}, {1.1, 5.0}, {1.2, 60.0}, {1.3, 700.0}, {1.4, 1e4}}}};
  d.stretch[0].sheet = {d.stretch[0].sheet[0]};
  d.stretch[0].sheet_reverse = {d.stretch[0].sheet_reverse[0]};
  read(d.text(), 2);
  struct Case {
    int ILOADH;
    double X, F;
  } cases[] = {
      {1, 1.00012, 2.0}, {1, 1.00015, 2.0}, {1, 1.0002, 2.0}, {1, 1.05, 2.0},
      {2, 1.4 - 1.1e-7, 93.0 / 90.0}, {2, 1.4 - 1e-5, 93.0 / 90.0}, {2, 1.4, 93.0 / 90.0},
  };
  const std::int32_t LEVEL[3] = {1, 1, 1};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.ILOADH) + " at " + std::to_string(c.X));
    SOLCOM.ILOADH = c.ILOADH;
    EXPECT_NEAR(factors(1, LEVEL, c.X, 9.0, 9.0)[0][0], c.F, 1e-9);
  }
}

// Curves that rise over many decades from a common start, loading slope
// twice the reverse one on the first segment: S1 / S2 = 2 near the start
// however large the stresses grow beyond it (up to 1E6). Against the curves'
// largest stress the factor had been 1 (at 1 + 1e-7 .. 1 + 1e-5 and 1 +
// 1e-4 .. 1 + 1e-3) or a false pole (1 + 2e-5).
TEST_F(OlderFamily, HolzstressFactorsOfCurvesOverManyDecades) {
  using Points = std::vector<std::pair<double, double>>;
  const struct {
    const char* what;
    Points loading, reverse;
    std::vector<double> X;
  } curves[] = {
      {"six decades", {{1.0, 0.0}, {1.1, 1e-2}, {1.2, 1.0}, {1.3, 1e2}, {1.4, 1e4}, {1.5, 1e6}},
       {{1.0, 0.0}, {1.1, 5e-3}, {1.2, 0.6}, {1.3, 70.0}, {1.4, 9e3}, {1.5, 1e6}},
       {1.0 + 1e-7, 1.0 + 1e-6, 1.0 + 1e-5, 1.0 + 2e-5, 1.0 + 1e-4, 1.05}},
      {"ten decades", {{1.0, 0.0}, {1.1, 1e-4}, {1.2, 1e6}}, {{1.0, 0.0}, {1.1, 5e-5}, {1.2, 1e6}},
       {1.0 + 1e-4, 1.0 + 1e-3, 1.05}},
  };
  const std::int32_t LEVEL[3] = {1, 1, 1};
  SOLCOM.ILOADH = 1;
  for (const auto& c : curves) {
    SCOPED_TRACE(c.what);
    MaterialDeck d = hysteretic();
    d.stretch.resize(1);
    d.stretch[0].fibre = {{1.0, c.loading}};
    d.stretch[0].fibre_reverse = {{1.0, c.reverse}};
    d.stretch[0].sheet = {d.stretch[0].sheet[0]};
    d.stretch[0].sheet_reverse = {d.stretch[0].sheet_reverse[0]};
    read(d.text(), 2);
    for (double X : c.X) {
      SCOPED_TRACE(X);
      EXPECT_NEAR(factors(1, LEVEL, X, 9.0, 9.0)[0][0], 2.0, 1e-9);
    }
  }
}

// In reverse the factor (yN - S2) / (yN - S1) has a pole where the loading
// curve reaches its last stress (X = 2) while the reverse curve does not:
// the call stops there and within 1e-6 of the curves' abscissae of it, on
// both sides, instead of handing on -3.75E7 or +3.75E7, naming the stretch
// in full.
TEST_F(OlderFamily, HolzstressStopsAtTheReversePole) {
  read(hysteretic().text(), 2);
  SOLCOM.ILOADH = 2;
  const std::int32_t LEVEL[3] = {1, 2, 2};
  const struct {
    double X;
    const char* text;
  } cases[] = {{2.0, "2"}, {2.0 - 2e-8, "1.99999998"}, {2.0 + 1.2e-6, "2.0000012"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.X);
    const test::solid::Stop s = stop_of([&] { factors(1, LEVEL, c.X, 9.0, 9.0); });
    EXPECT_EQ(s.status, EXIT_FATAL);
    EXPECT_NE(s.console.find(std::string("HOLZSTRESS: DIRECTION 1, STRETCH LEVEL 1, CURVE 1 AT STRETCH ") + c.text +
                             ": THE HYSTERESIS FACTOR"),
              std::string::npos)
        << s.console;
    EXPECT_NE(s.console.find("HAS NO FINITE VALUE (ITS DENOMINATOR VANISHES)"), std::string::npos) << s.console;
  }
}

TEST_F(OlderFamily, HolzstressRefusesAMaterialWithoutReverseCurves) {
  read(hysteretic(2).text(), 2);
  const std::int32_t LEVEL[3] = {1, 1, 1};
  const test::solid::Stop s = stop_of([&] { factors(1, LEVEL, 1.4, 1.0, 1.0); });
  EXPECT_EQ(s.status, EXIT_FATAL);
  EXPECT_NE(s.console.find("HOLZSTRESS: THE MATERIAL HAS NO REVERSE STRETCH CURVES"), std::string::npos)
      << s.console;
}

// The derivatives of a bilinear element at a point, from KIN2D4 on the
// square [-1, 1]^2 (so that x, y derivatives equal r, s derivatives).
TEST_F(OlderFamily, FibrotShearAmountInAFrame) {
  const double X[4] = {1, -1, -1, 1}, Y[4] = {1, 1, -1, -1};
  KIN2D4Point p;
  p.R = 0.3, p.S = -0.2, p.XC = X, p.YC = Y, p.XR = X, p.YR = Y;
  KIN2D4(p);
  const double gamma = 0.04;
  double E[8];
  for (int k = 0; k < 4; ++k) E[2 * k] = gamma * Y[k], E[2 * k + 1] = 0.0;  // u = gamma y, v = 0
  const double c = std::cos(M_PI / 4), s = std::sin(M_PI / 4);
  struct Case {
    const char* what;
    double Q[4];  // column-major Q(2, 2), rows the two directions
    int ISW;
    double OUT;
  } cases[] = {
      {"identity: d v / d x", {1, 0, 0, 1}, 0, 0.0},
      {"identity swapped: d u / d y", {1, 0, 0, 1}, 1, gamma},
      {"45 degrees: w^T grad(u) u", {c, -s, s, c}, 0, gamma / 2},
      {"45 degrees swapped", {c, -s, s, c}, 1, gamma / 2},
      {"a negative shear gives its magnitude", {0, 1, 1, 0}, 0, gamma},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    double out = -1.0;
    FIBROT(E, p.DNDX, p.DNDY, k.Q, out, k.ISW);
    EXPECT_NEAR(out, k.OUT, 1e-15);
  }
}

TEST_F(OlderFamily, Kin2d4ShapeFunctionsAndDeformationGradient) {
  {
    SCOPED_TRACE("centre of the 9- and 8-node elements");
    const double X[9] = {1, -1, -1, 1, 0, -1, 0, 1, 0}, Y[9] = {1, 1, -1, -1, 1, 0, -1, 0, 0};
    KIN2D4Point p;
    p.XC = X, p.YC = Y, p.XR = X, p.YR = Y, p.NDIM = 9;
    KIN2D4(p);
    for (int k = 0; k < 8; ++k) EXPECT_NEAR(p.H[k], 0.0, 1e-15);
    EXPECT_EQ(p.H[8], 1.0);
    p.NDIM = 8;
    KIN2D4(p);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(p.H[k], -0.25, 1e-15);
    for (int k = 4; k < 8; ++k) EXPECT_NEAR(p.H[k], 0.5, 1e-15);
  }
  SOLSEG.ISOLKS = 1;
  const double XR[4] = {4, 0, 0, 4}, YR[4] = {2, 2, 0, 0};  // 4 x 2 rectangle
  {
    SCOPED_TRACE("undeformed rectangle: DET = 2, GRDDF2 = I");
    KIN2D4Point p;
    p.R = 0.4, p.S = 0.1, p.XC = XR, p.YC = YR, p.XR = XR, p.YR = YR;
    KIN2D4(p);
    EXPECT_NEAR(p.DET, 2.0, 1e-14);
    EXPECT_NEAR(SOLCOM.GRDDF2(1, 1), 1.0, 1e-15);
    EXPECT_NEAR(SOLCOM.GRDDF2(1, 2), 0.0, 1e-15);
    EXPECT_NEAR(SOLCOM.GRDDF2(2, 1), 0.0, 1e-15);
    EXPECT_NEAR(SOLCOM.GRDDF2(2, 2), 1.0, 1e-15);
  }
  {
    SCOPED_TRACE("simple shear x = X + g Y, stretch y = 1.5 Y: GRDDF2(i, j) = d x_j / d X_i");
    double XC[4], YC[4];
    for (int k = 0; k < 4; ++k) XC[k] = XR[k] + 0.3 * YR[k], YC[k] = 1.5 * YR[k];
    KIN2D4Point p;
    p.XC = XC, p.YC = YC, p.XR = XR, p.YR = YR;
    KIN2D4(p);
    EXPECT_NEAR(SOLCOM.GRDDF2(1, 1), 1.0, 1e-15);
    EXPECT_NEAR(SOLCOM.GRDDF2(1, 2), 0.0, 1e-15);
    EXPECT_NEAR(SOLCOM.GRDDF2(2, 1), 0.3, 1e-15);
    EXPECT_NEAR(SOLCOM.GRDDF2(2, 2), 1.5, 1e-15);
    EXPECT_NEAR(p.DET, 3.0, 1e-14);
  }
  {
    SCOPED_TRACE("clockwise element: the message, and the computation goes on");
    const double XW[4] = {0, 4, 4, 0};
    KIN2D4Point p;
    p.XC = XW, p.YC = YR, p.XR = XW, p.YR = YR, p.IEL = 7;
    const std::string out = test::solid::console_of([&] { KIN2D4(p); });
    EXPECT_NE(out.find(" DETERMINANTA MANJA OD NULE!!!\n ZA ELEMENT BROJ           7\n"), std::string::npos) << out;
    EXPECT_NEAR(p.DET, -2.0, 1e-14);
  }
}

// A plane mesh of nx x ny 4-node elements on [0, nx] x [0, ny] with its
// nodal arrays, moved by a displacement field.
struct PlaneMesh {
  int nx, ny, np, net;
  std::vector<double> cord, u, fibnd, slf, sls, sgm, facf, facs, shf;
  std::vector<std::int32_t> nel, ncnt, levnd, shlnd;
  static constexpr int LD = 7;
  PlaneMesh(int nx_, int ny_, double fx, double fy) : nx(nx_), ny(ny_) {
    np = (nx + 1) * (ny + 1);
    net = nx * ny;
    for (int j = 0; j <= ny; ++j)
      for (int i = 0; i <= nx; ++i) cord.insert(cord.end(), {double(i), double(j), 0.0});
    auto node = [&](int i, int j) { return j * (nx + 1) + i + 1; };
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i)
        for (int w : {node(i + 1, j + 1), node(i, j + 1), node(i, j), node(i + 1, j), 0}) nel.push_back(w);
    u.assign(2 * static_cast<std::size_t>(np), 0.0);
    fibnd.assign(2 * static_cast<std::size_t>(np), 0.0);
    for (int n = 0; n < np; ++n) fibnd[n] = fx, fibnd[n + np] = fy;
    slf.assign(np, 0.0), sls = slf, sgm = slf;
    facf.assign(LD * static_cast<std::size_t>(np), 0.0), facs = facf;
    shf.assign(4 * static_cast<std::size_t>(np), 0.0);
    ncnt.assign(np, 0);
    levnd.assign(2 * static_cast<std::size_t>(np), 1);
    shlnd.assign(np, 1);
  }
  template <class F>
  void move(F field) {
    for (int n = 0; n < np; ++n) field(cord[3 * n], cord[3 * n + 1], u[2 * n], u[2 * n + 1]);
  }
  HOLZ2DArgs args(int IPASS = 1, int NPASS = 1, int KSTEP = 1) {
    HOLZ2DArgs a;
    a.U = u.data(), a.CORD = cord.data(), a.NEL = nel.data();
    a.SLF = slf.data(), a.SLS = sls.data(), a.SGM = sgm.data(), a.NCNT = ncnt.data();
    a.FIBND = fibnd.data(), a.FACF = facf.data(), a.FACS = facs.data(), a.SHF = shf.data();
    a.LEVND = levnd.data(), a.SHLND = shlnd.data();
    a.NET = net, a.NP = np, a.NDIM = 4, a.NDC = 2, a.IPASS = IPASS, a.NPASS = NPASS, a.KSTEP = KSTEP;
    a.LD = LD;
    return a;
  }
  double shf_at(int row, int n, int K) const { return shf[(row - 1) + 2 * ((n - 1) + np * (K - 1))]; }
};

class Holz2d : public OlderFamily {
 protected:
  void SetUp() override {
    OlderFamily::SetUp();
    SOLSEG.ISOLKS = 1;
  }
};

TEST_F(Holz2d, StretchAlongTheFibresAtEveryNode) {
  read(hysteretic().text(), 2);
  const double th = 0.5, fx = std::cos(th), fy = std::sin(th);
  struct Case {
    const char* what;
    int IHYSTN;
    double lambda, expected;
  } cases[] = {
      {"undeformed", 0, 1.0, 1.0},
      {"undeformed, hysteresis on", 1, 1.0, 1.0},
      {"stretched 1.1", 1, 1.1, 1.1},
      {"compressed 0.9 is mirrored", 1, 0.9, 1.1},
      {"compressed 0.9 without hysteresis", 0, 0.9, 0.9},
      {"0.9999995 lies within the tolerance", 1, 0.9999995, 0.9999995},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SOLCOM.IHYSTN = c.IHYSTN;
    PlaneMesh m(2, 2, fx, fy);
    // u = (lambda - 1) (X . f) f: F = I + (lambda - 1) f f.
    m.move([&](double X, double Y, double& ux, double& uy) {
      const double s = (c.lambda - 1.0) * (X * fx + Y * fy);
      ux = s * fx, uy = s * fy;
    });
    HOLZ2DArgs a = m.args();
    HOLZ2D(a);
    for (int n = 1; n <= m.np; ++n) {
      EXPECT_NEAR(m.slf[n - 1], c.expected, 1e-12) << "node " << n;
      if (c.IHYSTN == 1) {
        EXPECT_NEAR(m.sls[n - 1], 1.0, 1e-12) << "node " << n;
        EXPECT_NEAR(m.sgm[n - 1], 0.0, 1e-12) << "node " << n;
      }
    }
    // Each point goes to its nearest corner: the mesh corners take one
    // point, the other boundary nodes two, the centre four.
    const std::vector<std::int32_t> counts{1, 2, 1, 2, 4, 2, 1, 2, 1};
    EXPECT_EQ(m.ncnt, counts);
  }
}

// A fibre stretch with a simple shear along the fibre, x = l X + g Y: F f =
// (l, 0) gives lambda_f = l (a gradient applied transposed would give
// sqrt(l^2 + g^2)); the current normal m = (0, 1) is carried to (g, 1). The
// shear amounts are g / l (along m of the fibre displacement) and 0, or
// g / l twice with one shear curve; the factors are those of HOLZSTRESS and
// CURLK2 at these values, averaged over two passes.
TEST_F(Holz2d, StretchWithShearAlongTheFibreAndTheShearCurves) {
  const double l = 1.2, g = 0.2, ls = std::sqrt(1.0 + g * g), gamma = g / l;
  for (int NCOMPONSH : {1, 2}) {
    SCOPED_TRACE("NCOMPONSH = " + std::to_string(NCOMPONSH));
    read(hysteretic(1, NCOMPONSH).text(), 2);
    SOLCOM.IHYSTN = 1;
    SOLCOM.ILOADH = 1;
    SOLCOM.KSTLOD = 3;
    PlaneMesh m(2, 1, 1.0, 0.0);
    m.move([&](double X, double Y, double& ux, double& uy) { ux = (l - 1.0) * X + g * Y, uy = 0.0; });
    for (int pass = 1; pass <= 2; ++pass) {
      HOLZ2DArgs a = m.args(pass, 2, 3);
      HOLZ2D(a);
    }
    const HolzArrays arr = arrays();
    double fac1 = 0, fac2 = 0;
    CURLK2(arr.SHL, arr.SHR, arr.NPSHL, arr.NPSHR, 0.0, gamma, fac1, 1, 1);
    CURLK2(arr.SHL, arr.SHR, arr.NPSHL, arr.NPSHR, 0.0, NCOMPONSH == 1 ? gamma : 0.0, fac2, 1,
           NCOMPONSH == 1 ? 1 : 2);
    const std::int32_t LEVEL[3] = {1, 1, 1};
    const auto FF = factors(1, LEVEL, l, ls, ls), FS = factors(2, LEVEL, l, ls, ls);
    for (int n = 1; n <= m.np; ++n) {
      SCOPED_TRACE("node " + std::to_string(n));
      EXPECT_NEAR(m.slf[n - 1], l, 1e-12);
      EXPECT_NEAR(m.sls[n - 1], ls, 1e-12);
      EXPECT_NEAR(m.sgm[n - 1], NCOMPONSH == 1 ? gamma : gamma / 2, 1e-12);
      EXPECT_NEAR(m.shf_at(1, n, 1), gamma, 1e-12);
      EXPECT_NEAR(m.shf_at(1, n, 2), NCOMPONSH == 1 ? gamma : 0.0, 1e-12);
      EXPECT_NEAR(m.shf_at(2, n, 1), fac1, 1e-12);
      if (std::isnan(fac2)) EXPECT_TRUE(std::isnan(m.shf_at(2, n, 2)));  // no shear: 0 / 0
      else EXPECT_NEAR(m.shf_at(2, n, 2), fac2, 1e-12);
      EXPECT_NEAR(m.facf[PlaneMesh::LD * (n - 1)], l, 1e-12);
      EXPECT_NEAR(m.facs[PlaneMesh::LD * (n - 1)], ls, 1e-12);
      for (int I = 1; I <= 2; ++I) {
        EXPECT_NEAR(m.facf[PlaneMesh::LD * (n - 1) + I], FF[0][I - 1], 1e-12);
        EXPECT_NEAR(m.facs[PlaneMesh::LD * (n - 1) + I], FS[1][I - 1], 1e-12);
      }
    }
  }
}

TEST_F(Holz2d, FactorsOnlyInTheChosenStep) {
  read(hysteretic().text(), 2);
  SOLCOM.IHYSTN = 1;
  SOLCOM.ILOADH = 1;
  SOLCOM.KSTLOD = 5;
  PlaneMesh m(1, 1, 1.0, 0.0);
  m.move([&](double, double Y, double& ux, double&) { ux = 0.1 * Y; });
  HOLZ2DArgs a = m.args(1, 1, 4);
  HOLZ2D(a);
  for (double v : m.facf) EXPECT_EQ(v, 0.0);
  for (double v : m.facs) EXPECT_EQ(v, 0.0);
  for (double v : m.shf) EXPECT_EQ(v, 0.0);
  // A node with one point keeps its sum: that point's values.
  for (int n = 1; n <= 4; ++n) {
    EXPECT_EQ(m.ncnt[n - 1], 1);
    EXPECT_NEAR(m.sgm[n - 1], 0.05, 1e-12);
  }
}

// At rest (U = 0) every point sits at the curves' common start: the stretch
// rows hold 1, the shear rows 0, and the factor rows the limits there, the
// slope ratios of loading to reverse curve (fibre 10 / 17.5 and 20 / 14,
// sheet 6 / 3 and 9 / 4.5, shear 10 / 5 and 20 / 9), not 1. Stretched
// alike in every direction by 1 + e, the stretch factors stay those ratios
// (the curves are lines from the start) however small e is.
TEST_F(Holz2d, FactorRowsAtAndNearRest) {
  read(hysteretic().text(), 2);
  SOLCOM.IHYSTN = 1, SOLCOM.ILOADH = 1, SOLCOM.KSTLOD = 1;
  const double FF[2] = {10.0 / 17.5, 20.0 / 14.0}, FS[2] = {2.0, 2.0}, SF[2] = {2.0, 20.0 / 9.0};
  for (const double e : {0.0, 5e-7, 1.5e-6, 1e-5}) {
    SCOPED_TRACE(e);
    PlaneMesh m(1, 1, 1.0, 0.0);
    m.move([e](double X, double Y, double& ux, double& uy) { ux = e * X, uy = e * Y; });
    HOLZ2DArgs a = m.args();
    HOLZ2D(a);
    for (int n = 1; n <= m.np; ++n) {
      SCOPED_TRACE("node " + std::to_string(n));
      ASSERT_EQ(m.ncnt[n - 1], 1);
      EXPECT_NEAR(m.facf[PlaneMesh::LD * (n - 1)], 1.0 + e, 1e-15);
      EXPECT_NEAR(m.facs[PlaneMesh::LD * (n - 1)], 1.0 + e, 1e-15);
      for (int I = 1; I <= 2; ++I) {
        EXPECT_NEAR(m.facf[PlaneMesh::LD * (n - 1) + I], FF[I - 1], 1e-9);
        EXPECT_NEAR(m.facs[PlaneMesh::LD * (n - 1) + I], FS[I - 1], 1e-9);
      }
      for (int K = 1; K <= 2; ++K) {
        EXPECT_NEAR(m.shf_at(1, n, K), 0.0, 1e-15);
        EXPECT_NEAR(m.shf_at(2, n, K), SF[K - 1], 1e-14);
      }
    }
  }
}

// A flat reference element, a collapsed current one and zero nodal fibres
// leave a point without a deformation gradient, derivatives or a direction:
// HOLZ2D stops naming the element and the point, as HOLZ3D does, instead of
// returning NaN stretches with status 0.
TEST_F(Holz2d, StopsWhereAPointHasNoFrame) {
  read(hysteretic().text(), 2);
  SOLCOM.IHYSTN = 1, SOLCOM.ILOADH = 1, SOLCOM.KSTLOD = 1;
  struct Case {
    const char* what;
    std::function<void(PlaneMesh&)> edit;
    const char* text;
  } cases[] = {
      {"flat reference element", [](PlaneMesh& m) { for (int n = 0; n < m.np; ++n) m.cord[3 * n + 1] = 0.0; },
       "element 1, point 1: THE REFERENCE ELEMENT IS FLAT"},
      {"collapsed current element", [](PlaneMesh& m) { m.move([](double, double Y, double&, double& uy) { uy = -Y; }); },
       "element 1, point 1: THE CURRENT ELEMENT IS COLLAPSED"},
      {"zero nodal fibres", [](PlaneMesh& m) { std::fill(m.fibnd.begin(), m.fibnd.end(), 0.0); },
       "element 1, point 1: THE FIBRE DIRECTION AT A POINT IS ZERO"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlaneMesh m(1, 1, 1.0, 0.0);
    c.edit(m);
    HOLZ2DArgs a = m.args();
    const test::solid::Stop s = stop_of([&] { HOLZ2D(a); });
    EXPECT_EQ(s.status, EXIT_INPUT);
    EXPECT_NE(s.console.find(std::string("HOLZ2D: ") + c.text), std::string::npos) << s.console;
    for (double v : m.slf) EXPECT_EQ(v, 0.0);
  }
}

TEST_F(Holz2d, RefusesWhatItsArraysCannotHold) {
  read(hysteretic().text(), 2);
  SOLCOM.IHYSTN = 1, SOLCOM.ILOADH = 1, SOLCOM.KSTLOD = 1;
  struct Case {
    const char* what;
    std::function<void(PlaneMesh&, HOLZ2DArgs&)> edit;
    const char* text;
  } cases[] = {
      {"8-node elements", [](PlaneMesh&, HOLZ2DArgs& a) { a.NDIM = 8; }, "NDIM = 8"},
      {"no deformation gradient", [](PlaneMesh&, HOLZ2DArgs&) { SOLSEG.ISOLKS = 0; }, "ISOLKS = 0"},
      {"more than 6 curves", [](PlaneMesh&, HOLZ2DArgs&) { HOLZMT.NCURVESTR = 7; }, "NCURVESTR = 7"},
      {"factor rows too few", [](PlaneMesh&, HOLZ2DArgs& a) { a.LD = 2; }, "LD = 2"},
      {"node outside 1..NP", [](PlaneMesh& m, HOLZ2DArgs&) { m.nel[2] = 99; }, "element 1, node 3 is 99"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SOLSEG.ISOLKS = 1;
    HOLZMT.NCURVESTR = 2;
    PlaneMesh m(1, 1, 1.0, 0.0);
    HOLZ2DArgs a = m.args();
    c.edit(m, a);
    const test::solid::Stop s = stop_of([&] { HOLZ2D(a); });
    EXPECT_EQ(s.status, EXIT_INPUT);
    EXPECT_NE(s.console.find(std::string("HOLZ2D: ") + c.text), std::string::npos) << s.console;
  }
}

}  // namespace
}  // namespace golt
