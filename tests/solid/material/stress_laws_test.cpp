// The stress laws on a material read through HOLZIN, against hand values:
// the bracketing of curve families by ratio, the loading and reverse
// regimes with their reduction factors, and the shear laws with the sign of
// the shear amount, the spatial one fed by FUNH3S's reference derivatives.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "solid/material/material_records.hpp"
#include "solid/material/solid_hexahedron.hpp"
#include "solid/material/stress_laws.hpp"
#include "tests/solid/material/material_fixture.hpp"

namespace golt {
namespace {

using test::material::Curve;
using test::material::line;
using test::material::MaterialDeck;
using test::material::MaterialTest;
using test::material::Points;
using test::material::ShearLevel;
using test::material::StretchLevel;
using test::solid::stop_of;

// Level 1: fibre curves of ratios 1.0, 1.5, 2.0 with slopes 10, 20, 40 on
// stretches 1..2, sheet curves of ratios 2.0, 1.5, 1.0 with slopes 5, 7, 11;
// reverse curves (hysteretic model) with a third of the fibre slopes.
// Level 2: one fibre curve (ratio 1, slope 30) and one sheet curve. Shear:
// one level of three curves, curve 2 with stress 2 at zero shear.
MaterialDeck family(int ISTRTYPE, int ISHRTYPE) {
  MaterialDeck d;
  d.ISTRTYPE = ISTRTYPE;
  d.ISHRTYPE = ISHRTYPE;
  StretchLevel l1;
  l1.number = 1;
  l1.fibre = {{1.0, line(1.0, 2.0, 10.0)}, {1.5, line(1.0, 2.0, 20.0)}, {2.0, line(1.0, 2.0, 40.0)}};
  l1.fibre_reverse = {{1.0, line(1.0, 2.0, 3.0)}, {1.5, line(1.0, 2.0, 6.0)}, {2.0, line(1.0, 2.0, 12.0)}};
  l1.sheet = {{2.0, line(1.0, 2.0, 5.0)}, {1.5, line(1.0, 2.0, 7.0)}, {1.0, line(1.0, 2.0, 11.0)}};
  l1.sheet_reverse = l1.sheet;
  StretchLevel l2;
  l2.number = 2;
  l2.fibre = {{1.0, line(1.0, 2.0, 30.0)}};
  l2.fibre_reverse = l2.fibre;
  l2.sheet = {{1.0, line(1.0, 2.0, 30.0)}};
  l2.sheet_reverse = l2.sheet;
  d.stretch = {l1, l2};
  ShearLevel s;
  s.curves = {Curve{0, {{0.0, 0.0}, {0.1, 5.0}, {0.2, 20.0}}},
              Curve{0, {{0.0, 2.0}, {0.1, 5.0}, {0.2, 20.0}}},
              Curve{0, {{0.0, 0.0}, {0.1, 5.0}, {0.2, 20.0}}}};
  d.shear = {s};
  ShearLevel r;
  r.curves = {Curve{0, {{0.0, 1.0}, {0.1, 3.0}, {0.2, 9.0}}}, s.curves[1], s.curves[2]};
  d.shear_reverse = {r};
  return d;
}

// Direction IFIB at stretch X and ratio v on every direction's level.
struct LawCase {
  const char* what;
  int IFIB, level;
  double X, v, S, T;
};

class StressLaws : public MaterialTest {
 protected:
  double CFAC[18] = {};
  std::int32_t LEVEL[3] = {1, 1, 1};

  HOLZSTRESS2D3DArgs stretch_args(int IFIB, double X, double v) {
    const HolzArrays m = arrays();
    HOLZSTRESS2D3DArgs a;
    a.NCURV = m.NCURV, a.STRL = m.STRL, a.STRR = m.STRR, a.NPSTL = m.NPSTL, a.NPSTR = m.NPSTR;
    a.RATIO = m.RATIO, a.CFAC = CFAC, a.LEVEL = LEVEL;
    a.X1 = a.X2 = a.X3 = X;
    a.RA = a.RB = v;
    a.S1 = a.S2 = a.S3 = a.T1 = a.T2 = a.T3 = -99.0;
    a.IIZLAZ = LISTING;
    a.IFIB = IFIB;
    return a;
  }
  // Stress and tangent of direction IFIB.
  std::pair<double, double> law(int IFIB, double X, double v) {
    HOLZSTRESS2D3DArgs a = stretch_args(IFIB, X, v);
    HOLZSTRESS2D3D(a);
    const double S[3] = {a.S1, a.S2, a.S3}, T[3] = {a.T1, a.T2, a.T3};
    for (int d = 1; d <= 3; ++d) {
      if (d == IFIB) continue;
      EXPECT_EQ(S[d - 1], -99.0) << "direction " << d << " written";
      EXPECT_EQ(T[d - 1], -99.0) << "direction " << d << " written";
    }
    return {S[IFIB - 1], T[IFIB - 1]};
  }
  void expect(const LawCase& c) {
    SCOPED_TRACE(c.what);
    LEVEL[0] = LEVEL[1] = LEVEL[2] = c.level;
    const auto [S, T] = law(c.IFIB, c.X, c.v);
    EXPECT_NEAR(S, c.S, 1e-12);
    EXPECT_NEAR(T, c.T, 1e-12);
  }
};

TEST_F(StressLaws, CurveFamiliesBracketedByRatio) {
  read(family(2, 2).text());
  SOLCOM.ILOADH = 0;  // no hysteresis: the loading curves whatever ILOADH holds
  const LawCase cases[] = {
      // Curves 1 and 2, t = 0.4: S = 2 + 0.4 (4 - 2), T = X (10 + 0.4 10).
      {"fibre between two curves", 1, 1, 1.2, 1.2, 2.8, 1.2 * 14.0},
      {"fibre matches curve 2 within 1.0E-6: tangent X T", 1, 1, 1.2, 1.5000005, 4.0, 1.2 * 20.0},
      {"fibre below the first ratio: curve 1, tangent T", 1, 1, 1.2, 0.8, 2.0, 10.0},
      {"fibre above the last ratio: curve 3, tangent T", 1, 1, 1.2, 2.5, 8.0, 40.0},
      {"fibre at a negative stretch: value at |X|, tangent with the sign", 1, 1, -1.2, 1.2, 2.8, -1.2 * 14.0},
      // Sheet curves 2 and 3, t = 0.6: S = 0.7 + 0.6 (1.1 - 0.7), T = X (7 + 0.6 4).
      {"direction 2 between two curves", 2, 1, 1.1, 1.2, 0.94, 1.1 * 9.4},
      {"direction 3 takes RB and the sheet curves", 3, 1, 1.1, 1.2, 0.94, 1.1 * 9.4},
      {"direction 2 above the first ratio: curve 1", 2, 1, 1.1, 2.5, 0.5, 5.0},
      {"direction 2 below the last ratio: curve 3", 2, 1, 1.1, 0.5, 1.1, 11.0},
      {"direction 2 matches curve 2: tangent T", 2, 1, 1.1, 1.5, 0.7, 7.0},
      {"one-curve level, fibre match: X T", 1, 2, 1.2, 1.0, 6.0, 1.2 * 30.0},
      {"one-curve level, fibre above: T", 1, 2, 1.2, 1.7, 6.0, 30.0},
      {"one-curve level, fibre below: T", 1, 2, 1.2, 0.5, 6.0, 30.0},
      {"one-curve level, direction 2", 2, 2, 1.2, 1.7, 6.0, 30.0},
  };
  for (const LawCase& c : cases) expect(c);
}

TEST_F(StressLaws, LoadingAndReverseRegimes) {
  read(family(1, 2).text());
  for (double& c : CFAC) c = 0.5;
  struct Case {
    LawCase law;
    std::int32_t ILOADH, IFIRST;
  } cases[] = {
      {{"first loading: the loading curves as read", 1, 1, 1.2, 1.2, 2.8, 1.2 * 14.0}, 1, 1},
      // y' = y(N) - (y(N) - y) 0.5: curve of slope a gives 0.6 a at 1.2, slope a / 2.
      {{"loading: shrunk towards the last point", 1, 1, 1.2, 1.2, 6.0 + 0.4 * 6.0, 1.2 * 7.0}, 1, 0},
      // Reverse curves of slopes 3, 6 scaled by 0.5.
      {{"ILOADH = 0: the reverse curves, scaled", 1, 1, 1.2, 1.2, 0.3 + 0.4 * 0.3, 1.2 * 2.1}, 0, 0},
      {{"ILOADH = 2: the reverse curves", 1, 1, 1.2, 1.2, 0.3 + 0.4 * 0.3, 1.2 * 2.1}, 2, 1},
  };
  for (const Case& c : cases) {
    SOLCOM.ILOADH = c.ILOADH, SOLCOM.IFIRST = c.IFIRST;
    expect(c.law);
  }
}

TEST_F(StressLaws, RefusesCurvesBeyondTheWorkArrays) {
  read(family(2, 2).text());
  HOLZMT.NPTMAXSTR = 51;
  HOLZSTRESS2D3DArgs a = stretch_args(1, 1.2, 1.2);
  EXPECT_EQ(stop_of([&] { HOLZSTRESS2D3D(a); }).status, EXIT_FATAL);
  EXPECT_NE(listing().find(" INCREASE DIMENSION OF WORKING ARRAY CURE1 IN SUBROUTINE HOLZSTRESS\n"
                           " MAX NUMBER OF POINTS ON STRETCH CURVES IS GT TNAN 50\n"
                           " MAX NUMBER OF POINTS  NPTMAXSTR=   51\n STOP\n"),
            std::string::npos)
      << listing();
  HOLZMT.NPTMAXSTR = 2;
  LEVEL[0] = 3;  // two levels stored
  a = stretch_args(1, 1.2, 1.2);
  EXPECT_EQ(stop_of([&] { HOLZSTRESS2D3D(a); }).status, EXIT_FATAL);
}

// Plane shear law with A = I, B = 0, F = I: the shear amount is E(2) + E(8).
TEST_F(StressLaws, PlaneShearOddInTheShearAmount) {
  struct Case {
    const char* what;
    int ISHRTYPE, ILOADH, IFIRST, ISH;
    double ESH, S, DS;
  } cases[] = {
      {"no hysteresis", 2, 0, 0, 1, 0.05, 2.5, 50.0},
      {"negative amount: negated stress, same slope", 2, 0, 0, 1, -0.05, -2.5, 50.0},
      // Reverse curve (0, 1), (0.1, 3) shrunk towards its first point by 0.5.
      {"reverse regime", 1, 0, 0, 1, 0.05, 1.5, 10.0},
      // y' = 20 - (20 - y) 0.5 at y = 2.5.
      {"loading regime, shrunk towards the last point", 1, 1, 0, 1, -0.05, -11.25, 25.0},
      // Curve 2 has stress 2 at zero shear: c = 20 / 18 makes it 0 there.
      {"first loading: zero stress at zero shear", 1, 1, 1, 2, 0.05, 20.0 - 16.5 * 20.0 / 18.0,
       30.0 * 20.0 / 18.0},
      {"first loading without hysteresis: as read", 2, 1, 1, 2, 0.05, 3.5, 30.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    read(family(2, c.ISHRTYPE).text(), 2);
    SOLCOM.ILOADH = c.ILOADH, SOLCOM.IFIRST = c.IFIRST;
    const HolzArrays m = arrays();
    const double I2[4] = {1.0, 0.0, 0.0, 1.0}, Z[4] = {};
    double E[8] = {};
    E[1] = c.ESH;
    double CF[12];
    for (double& f : CF) f = 0.5;
    HOLZSTRESS2DSHArgs a;
    a.SHL = m.SHL, a.SHR = m.SHR, a.NPSHL = m.NPSHL, a.NPSHR = m.NPSHR, a.CF = CF;
    a.A = I2, a.B = Z, a.E = E, a.F = I2;
    a.IIZLAZ = LISTING, a.L = 1, a.ISH = c.ISH;
    HOLZSTRESS2DSH(a);
    EXPECT_NEAR(a.S, c.S, 1e-12);
    EXPECT_NEAR(a.DS, c.DS, 1e-9);
    EXPECT_EQ(a.G[1], 1.0);
    EXPECT_EQ(a.G[7], 1.0);
  }
  // A stress at zero shear equal to the curve's last (20) leaves the first
  // loading no rescale, c = 20 / (20 - 20): the law stops naming the curve
  // instead of returning NaN. (The reader refuses such a curve; a caller
  // that sets SHZERO itself meets the stop.)
  read(family(2, 1).text(), 2);
  SOLCOM.ILOADH = 1, SOLCOM.IFIRST = 1;
  HOLZMT.SHZERO(1, 2) = 20.0;
  const HolzArrays m = arrays();
  const double I2[4] = {1.0, 0.0, 0.0, 1.0}, Z[4] = {};
  double E[8] = {}, CF[12] = {};
  E[1] = 0.05;
  HOLZSTRESS2DSHArgs a;
  a.SHL = m.SHL, a.SHR = m.SHR, a.NPSHL = m.NPSHL, a.NPSHR = m.NPSHR, a.CF = CF;
  a.A = I2, a.B = Z, a.E = E, a.F = I2;
  a.IIZLAZ = LISTING, a.L = 1, a.ISH = 2;
  a.S = -99.0;
  const auto stop = stop_of([&] { HOLZSTRESS2DSH(a); });
  EXPECT_EQ(stop.status, EXIT_INPUT);
  EXPECT_NE(stop.console.find(": SHEAR LEVEL 1, CURVE 2: THE LOADING CURVE ENDS AT 20, ITS STRESS AT ZERO SHEAR"),
            std::string::npos)
      << stop.console;
  EXPECT_EQ(a.S, -99.0);
}

// A shear curve given over both signs, (-0.2, -1), (0, 0), (0.2, 3), read
// through HOLZIN, is the curve (0, 0), (0.2, 3) for every shear amount:
// zero stress at zero shear, and at a point 0.75, 1.5 and 2.85 at 0.05, 0.1
// and 0.19 (its first segment's line would give 0.25, 0.5 and 0.95).
TEST_F(StressLaws, ShearCurveGivenOverBothSigns) {
  for (const bool both : {false, true}) {
    SCOPED_TRACE(both ? "given over both signs" : "given from 0");
    MaterialDeck d = family(2, 2);
    const Points curve = both ? Points{{-0.2, -1.0}, {0.0, 0.0}, {0.2, 3.0}} : Points{{0.0, 0.0}, {0.2, 3.0}};
    for (auto& c : d.shear[0].curves) c.points = curve;
    read(d.text(), 2);
    EXPECT_EQ(HOLZMT.SHZERO(1, 1), 0.0);
    const HolzArrays m = arrays();
    const double I2[4] = {1.0, 0.0, 0.0, 1.0}, Z[4] = {};
    double CF[12] = {};
    for (const auto& [gamma, stress] : {std::pair{0.05, 0.75}, {0.1, 1.5}, {0.19, 2.85}, {-0.1, -1.5}}) {
      double E[8] = {};
      E[1] = gamma;
      HOLZSTRESS2DSHArgs a;
      a.SHL = m.SHL, a.SHR = m.SHR, a.NPSHL = m.NPSHL, a.NPSHR = m.NPSHR, a.CF = CF;
      a.A = I2, a.B = Z, a.E = E, a.F = I2;
      a.IIZLAZ = LISTING, a.L = 1, a.ISH = 1;
      HOLZSTRESS2DSH(a);
      EXPECT_NEAR(a.S, stress, 1e-12) << gamma;
      EXPECT_NEAR(a.DS, 15.0, 1e-9) << gamma;
    }
  }
}

// A distorted reference hexahedron sheared along a in the direction b of an
// orthonormal frame: u = gamma (b . X) a. With DERREF from FUNH3S the
// spatial shear law finds the shear amount a . grad(u) b = gamma exactly.
TEST_F(StressLaws, SpatialShearFromReferenceDerivatives) {
  read(family(2, 2).text());
  const double c = std::cos(0.3), s = std::sin(0.3);
  const double frame[3][3] = {{c, s, 0.0}, {-s, c, 0.0}, {0.0, 0.0, 1.0}};  // rows: fibre, normal, sheet
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) HOLZMT.FRM0(i + 1, j + 1) = frame[i][j];
  const double corner[8][3] = {{1.1, 0.9, 1.0}, {-1.0, 1.0, 1.2}, {-0.9, -1.1, 0.8}, {1.0, -1.0, 1.0},
                               {1.0, 1.2, -1.0}, {-1.1, 1.0, -0.9}, {-1.0, -0.9, -1.0}, {0.9, -1.0, -1.1}};
  double X[21 * 3] = {}, XR[8 * 3];
  for (int k = 0; k < 8; ++k)
    for (int j = 0; j < 3; ++j) X[k + 21 * j] = XR[k + 8 * j] = corner[k][j];
  SolidHexPoint p;
  p.R = 0.3, p.S = -0.2, p.T = 0.5;
  p.XCUR = X, p.XREF = XR, p.NDIM = 8, p.IREF = 1, p.IIZLAZ = LISTING;
  FUNH3S(p);
  for (double gamma : {0.05, -0.05}) {
    SCOPED_TRACE(gamma);
    const int IA = 1, IB = 2;
    double E[24];
    for (int k = 0; k < 8; ++k) {
      double bx = 0.0;
      for (int j = 0; j < 3; ++j) bx += frame[IB - 1][j] * corner[k][j];
      for (int i = 0; i < 3; ++i) E[i + 3 * k] = gamma * bx * frame[IA - 1][i];
    }
    const HolzArrays m = arrays();
    double G[24];
    HOLZSTRESS3DSHArgs a;
    a.SHL = m.SHL, a.NPSHL = m.NPSHL, a.U = p.CDER, a.E = E, a.F = HOLZMT.FRM0_, a.G = G;
    a.IIZLAZ = LISTING, a.L = 1, a.ISH = 3, a.IA = IA, a.IB = IB, a.N = 8;
    HOLZSTRESS3DSH(a);
    EXPECT_NEAR(a.S, gamma > 0 ? 2.5 : -2.5, 1e-11);
    EXPECT_NEAR(a.DS, 50.0, 1e-9);
    // Its strain row: G(i, k) = F(IA, i) (F(IB, .) . CDER(., k)), also in row 3 + ISH of BFRM.
    for (int k = 1; k <= 8; ++k)
      for (int i = 1; i <= 3; ++i) {
        double fb = 0.0;
        for (int j = 1; j <= 3; ++j) fb += frame[IB - 1][j - 1] * p.cder(j, k);
        EXPECT_NEAR(G[(i - 1) + 3 * (k - 1)], frame[IA - 1][i - 1] * fb, 1e-14);
        EXPECT_EQ(HOLZMT.BFRM(3 + 3, 3 * (k - 1) + i), G[(i - 1) + 3 * (k - 1)]);
      }
  }
}

}  // namespace
}  // namespace golt
