// The lookup rule on the material's curves (CURLKP, SHRLKP, CURZER, CURLK2)
// against hand values, including curves that span zero.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "solid/material/curve_lookups.hpp"
#include "solid/material/material_records.hpp"
#include "tests/solid/material/material_fixture.hpp"

namespace golt {
namespace {

using test::material::MaterialTest;
using test::material::Points;
using test::solid::stop_of;

std::vector<double> pairs(const Points& p) {
  std::vector<double> v;
  for (auto [x, y] : p) v.insert(v.end(), {x, y});
  return v;
}

class CurveLookups : public MaterialTest {};

TEST_F(CurveLookups, RuleOnCurvesAtAbsoluteArgument) {
  const Points one = {{2.0, 10.0}};
  const Points rising = {{1.0, 0.0}, {1.2, 2.0}, {1.5, 8.0}};
  const Points spanning = {{-0.2, -1.0}, {-0.1, 0.0}, {0.2, 6.0}};
  const Points odd = {{-0.2, -1.0}, {0.0, 0.0}, {0.2, 3.0}};
  struct Case {
    const char* what;
    const Points* curve;
    double X, Y, DY;
  } cases[] = {
      {"one point: the secant", &one, 0.3, 10.0, 5.0},
      {"one point, negative argument", &one, -7.0, 10.0, 5.0},
      {"left of the curve: line through points 1, 2", &rising, 0.9, -1.0, 10.0},
      {"negative argument looked up at its size", &rising, -1.3, 4.0, 20.0},
      {"right of the curve: line through the last two", &rising, 1.6, 10.0, 20.0},
      {"within TOL of a point: the first interval wins", &rising, 1.2 + 5.0e-9, 2.0, 10.0},
      {"inside the first interval", &rising, 1.1, 1.0, 10.0},
      // A negative first abscissa: every |X| lies right of the curve's start,
      // so a curve that spans zero is read by its segments, continuous at
      // |x(1)| (the line through points 1, 2 would give 1.5, 1.9995 and
      // 3.0015 for the first three of the second curve).
      {"curve spanning zero: the segment that holds |X|", &spanning, 0.05, 3.0, 20.0},
      {"curve spanning zero, negative argument", &spanning, -0.05, 3.0, 20.0},
      {"curve spanning zero at zero", &spanning, 0.0, 2.0, 20.0},
      {"curve spanning zero at |x(1)|", &spanning, 0.2, 6.0, 20.0},
      {"curve spanning zero beyond its end", &spanning, 0.21, 6.0 + 0.01 * 20.0, 20.0},
      {"odd curve at 0.1", &odd, 0.1, 1.5, 15.0},
      {"odd curve just left of |x(1)|", &odd, 0.1999, 2.9985, 15.0},
      {"odd curve just right of |x(1)|", &odd, 0.2001, 3.0015, 15.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<double> v = pairs(*c.curve);
    double Y = -99.0, DY = -99.0;
    std::int32_t IERR = -1;
    CURLKP(v.data(), c.X, Y, DY, static_cast<std::int32_t>(c.curve->size()), IERR);
    EXPECT_EQ(IERR, 0);
    EXPECT_NEAR(Y, c.Y, 1e-12);
    EXPECT_NEAR(DY, c.DY, 1e-9);
  }
  // |X| exactly TOL beyond an end point lies on the end segment's line (it
  // meets neither the extension tests nor an interval); so does a value that
  // rounding puts just there.
  const std::vector<double> v = pairs({{-1.0, 0.0}, {0.0, 1.0}});
  const std::vector<double> w = pairs({{1.0, 0.0}, {2.0, 4.0}});
  struct Edge {
    const char* what;
    const std::vector<double>* curve;
    double X, Y;
  } edges[] = {
      {"TOL beyond the last abscissa", &v, CURVE_TOL, 1.0 + CURVE_TOL},
      {"TOL beyond the last abscissa of a rising curve", &w, 2.0 + CURVE_TOL, 4.0 + 4.0 * CURVE_TOL},
      {"TOL before the first abscissa", &w, 1.0 - CURVE_TOL, -4.0 * CURVE_TOL},
  };
  for (const Edge& e : edges) {
    SCOPED_TRACE(e.what);
    double Y = 7.0, DY = 8.0;
    std::int32_t IERR = -1;
    CURLKP(e.curve->data(), e.X, Y, DY, 2, IERR);
    EXPECT_EQ(IERR, 0);
    EXPECT_NEAR(Y, e.Y, 1e-14);
    EXPECT_NEAR(DY, e.curve == &v ? 1.0 : 4.0, 1e-6);
  }
}

TEST_F(CurveLookups, CompressibilityLookupBothWays) {
  const std::vector<double> modulus = pairs({{0.0, 3000.0}});
  const std::vector<double> curve = pairs({{0.0, 0.0}, {0.02, 40.0}});
  struct Case {
    const char* what;
    const std::vector<double>* c;
    std::int32_t N, MODE;
    double X, Y;           // inputs (X for the inverse, Y for the direct mode)
    double X_out, Y_out, DY_out;
  } cases[] = {
      {"direct, one point: the modulus", &modulus, 1, 2, 0.0, -0.01, -30.0, -0.01, 3000.0},
      {"direct, two points, odd in the strain", &curve, 2, 2, 0.0, -0.01, -20.0, -0.01, 2000.0},
      {"inverse, two points, on the stress", &curve, 2, 1, -20.0, 0.0, 20.0, 0.01, 0.0005},
      {"inverse, one point", &modulus, 1, 0, -5.0, 1.0, 5.0, 0.0, 0.0},
      {"no point: slope 0 only", &curve, 0, 2, 4.0, 0.5, 4.0, 0.5, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    double X = c.X, Y = c.Y, DY = -1.0;
    SHRLKP(c.c->data(), X, c.N, Y, DY, c.MODE);
    EXPECT_NEAR(X, c.X_out, 1e-12);
    EXPECT_NEAR(Y, c.Y_out, 1e-15);
    EXPECT_NEAR(DY, c.DY_out, 1e-9);
  }
  double X = 0.0, Y = 0.0, DY = 0.0;
  EXPECT_NE(stop_of([&] { SHRLKP(curve.data(), X, 51, Y, DY, 2); }).status, -1);
}

// One level of three loading curves: the stress of each at zero shear.
TEST_F(CurveLookups, ZeroShearStressOfALevel) {
  const Points curves[3] = {{{0.0, 0.5}, {0.1, 1.5}, {0.3, 2.5}},
                            {{-0.2, -1.0}, {0.0, 0.0}, {0.2, 3.0}},
                            {{-0.2, -1.0}, {-0.1, 0.0}, {0.2, 6.0}}};
  const ShearShape sh{1, 3, 3};
  std::vector<double> SH(sh.curve_size());
  std::vector<std::int32_t> NPSH(sh.count_size(), 3);
  for (int j = 1; j <= 3; ++j)
    for (int k = 1; k <= 3; ++k) {
      SH[sh.curve(1, j, k, 1)] = curves[j - 1][k - 1].first;
      SH[sh.curve(1, j, k, 2)] = curves[j - 1][k - 1].second;
    }
  CURZER(SH.data(), NPSH.data(), 1, 3, 3, 1);
  EXPECT_DOUBLE_EQ(HOLZMT.SHZERO(1, 1), 0.5);
  EXPECT_DOUBLE_EQ(HOLZMT.SHZERO(1, 2), 0.0);
  // A first abscissa below zero: zero lies in the interval that holds it
  // (2.0), not on the line through the first two points (1.0).
  EXPECT_NEAR(HOLZMT.SHZERO(1, 3), 2.0, 1e-12);
  // SHZERO holds 5 levels by 6 curves.
  EXPECT_NE(stop_of([&] { CURZER(SH.data(), NPSH.data(), 6, 3, 3, 6); }).status, -1);
}

TEST_F(CurveLookups, HysteresisFactorOfAShearCurve) {
  // Level 1, curve 1: loading (0, 1), (1, 3); reverse (0, 0.5), (1, 5).
  const ShearShape sh{1, 1, 2};
  std::vector<double> SHL = {0.0, 1.0, 1.0, 3.0}, SHR = {0.0, 1.0, 0.5, 5.0};  // (L, I, K, J)
  std::vector<std::int32_t> NP = {2};
  ASSERT_EQ(sh.curve(1, 1, 2, 1), 1);
  HOLZMT.NLEVELSH = 1, HOLZMT.NCOMPONSH = 1, HOLZMT.NPTMAXSH = 2, HOLZMT.ISHRTYPE = 1;
  HOLZMT.SHZERO(1, 1) = 1.0;
  struct Case {
    const char* what;
    std::int32_t ILOADH, IFIRST;
    double FAC;
  } cases[] = {
      // S1 = 2, S2 = 2.75: (rN - S2) / (rN - S1). With IFIRST = 1 the loading
      // curve becomes (0, 0), (1, 3): S1 = 1.5.
      {"reverse regime, loading curve as read", 0, 0, (5.0 - 2.75) / (5.0 - 2.0)},
      {"reverse regime after a first loading: loading curve rescaled", 2, 1, (5.0 - 2.75) / (5.0 - 1.5)},
      {"first loading: zero stress at zero shear", 1, 1, (1.5 - 0.5) / (2.75 - 0.5)},
      {"loading", 1, 0, (2.0 - 0.5) / (2.75 - 0.5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SOLCOM.ILOADH = c.ILOADH, SOLCOM.IFIRST = c.IFIRST;
    double FAC = 0.0;
    CURLK2(SHL.data(), SHR.data(), NP.data(), NP.data(), 0.0, -0.5, FAC, 1, 1);
    EXPECT_NEAR(FAC, c.FAC, 1e-14);
  }
  // Where the factor's denominator vanishes. Curves from a common point
  // (loading (0, 0.5), (1, 3) or (1, 5.5) against the reverse curve, all
  // 0.5 at 0): the limit, the slope ratio 2.5 / 4.5 or 5 / 4.5, on both
  // sides of the point, at it, and where both stresses have left it by less
  // than 1e-6 of the curves' largest (5.5) with the denominator the smaller.
  // The same for curves from a common stress of 1E6 (loading slope 0.5,
  // reverse 0.45): their differences are small against their stresses, but
  // well above the stresses' rounding (the factor had been 1 up to 2e-6).
  // A denominator that vanishes alone is a pole: a flat reverse curve in
  // loading (S2 - r1 = 0 everywhere), a loading stress at the reverse
  // curve's last in reverse: the run stops instead of taking the factor 1.
  {
    std::vector<double> common = {0.0, 1.0, 0.5, 3.0};  // loading (0, 0.5), (1, 3)
    std::vector<double> steeper = {0.0, 1.0, 0.5, 5.5};  // loading (0, 0.5), (1, 5.5)
    std::vector<double> high = {0.0, 1.0, 1e6, 1e6 + 0.5}, high_reverse = {0.0, 1.0, 1e6, 1e6 + 0.45};
    SOLCOM.ILOADH = 1, SOLCOM.IFIRST = 0;
    const struct {
      const std::vector<double>* loading;
      double X, FAC;
      const std::vector<double>* reverse = nullptr;  // SHR
    } near[] = {{&common, 0.0, 2.5 / 4.5},     {&common, 1e-9, 2.5 / 4.5},    {&common, 1e-7, 2.5 / 4.5},
                {&common, 0.25, 2.5 / 4.5},    {&steeper, 1e-6, 5.0 / 4.5},   {&steeper, 1.15e-6, 5.0 / 4.5},
                {&steeper, 1.2e-6, 5.0 / 4.5}, {&steeper, 1.3e-6, 5.0 / 4.5}, {&steeper, -1.2e-6, 5.0 / 4.5},
                {&high, 1e-7, 0.5 / 0.45, &high_reverse}, {&high, 1e-6, 0.5 / 0.45, &high_reverse},
                {&high, 1e-5, 0.5 / 0.45, &high_reverse}};
    for (const auto& c : near) {
      SCOPED_TRACE(c.X);
      double FAC = -1.0;
      CURLK2(c.loading->data(), (c.reverse ? c.reverse : &SHR)->data(), NP.data(), NP.data(), 0.0, c.X, FAC, 1, 1);
      EXPECT_NEAR(FAC, c.FAC, 1e-9);
    }
    std::vector<double> flat = {0.0, 1.0, 2.75, 2.75};  // reverse (0, 2.75), (1, 2.75)
    std::vector<double> last = {0.0, 1.0, 0.5, 2.0};    // reverse ends at S1 = 2
    const struct {
      const char* what;
      std::int32_t ILOADH;
      const std::vector<double>* reverse;
    } poles[] = {{"loading on a flat reverse curve", 1, &flat}, {"reverse at the reverse curve's last stress", 0, &last}};
    for (const auto& c : poles) {
      SCOPED_TRACE(c.what);
      SOLCOM.ILOADH = c.ILOADH;
      double FAC = -1.0;
      const auto s = stop_of([&] { CURLK2(SHL.data(), c.reverse->data(), NP.data(), NP.data(), 0.0, 0.5, FAC, 1, 1); });
      EXPECT_EQ(s.status, EXIT_FATAL);
      EXPECT_NE(s.console.find("CURLK2: SHEAR LEVEL 1, CURVE 1 AT SHEAR 0.5: THE HYSTERESIS FACTOR"), std::string::npos)
          << s.console;
      EXPECT_NE(s.console.find("HAS NO FINITE VALUE"), std::string::npos) << s.console;
      EXPECT_EQ(FAC, -1.0);
    }
    // A loading curve that leaves the flat reverse curve's stress at X = 0:
    // the message gives the factor's numerator and denominator there, not
    // their slopes (it had printed 0.25 / 0).
    std::vector<double> leaving = {0.0, 1.0, 2.75, 3.0};  // loading (0, 2.75), (1, 3)
    SOLCOM.ILOADH = 1;
    double FAC = -1.0;
    const auto s = stop_of([&] { CURLK2(leaving.data(), flat.data(), NP.data(), NP.data(), 0.0, 0.0, FAC, 1, 1); });
    EXPECT_EQ(s.status, EXIT_FATAL);
    EXPECT_NE(s.console.find("AT SHEAR 0: THE HYSTERESIS FACTOR 0 / 0 HAS NO FINITE VALUE"), std::string::npos)
        << s.console;
  }
  // A first loading rescales the loading curve to zero stress at zero shear
  // keeping its last stress, c = yN / (yN - SHZERO): a curve that ends at
  // its stress at zero shear (SHZERO = 2 from CURZER) has no such c. The run
  // stops naming the curve instead of returning -nan (at 0.25 and 0.5), or
  // a pole of the wrong cause at 0.25 for the curve through (0.5, 4).
  {
    SOLCOM.ILOADH = 1, SOLCOM.IFIRST = 1;
    const ShearShape sh3{1, 1, 3};
    const std::vector<double> flat = {0.0, 1.0, 2.0, 2.0};             // (0, 2), (1, 2)
    const std::vector<double> arch = {0.0, 0.5, 1.0, 2.0, 4.0, 2.0};   // (0, 2), (0.5, 4), (1, 2)
    const std::vector<double> reverse3 = {0.0, 0.5, 1.0, 0.5, 2.75, 5.0};
    const struct {
      const std::vector<double>* loading;
      const std::vector<double>* reverse;
      std::int32_t n;
      double X;
    } curves[] = {{&flat, &SHR, 2, 0.25}, {&flat, &SHR, 2, 0.5}, {&arch, &reverse3, 3, 0.25}, {&arch, &reverse3, 3, 0.5}};
    for (const auto& c : curves) {
      SCOPED_TRACE(std::to_string(c.n) + " points at " + std::to_string(c.X));
      std::vector<std::int32_t> counts = {c.n};
      HOLZMT.NPTMAXSH = c.n;
      ASSERT_EQ(sh3.curve(1, 1, 2, 1), 1);
      CURZER(c.loading->data(), counts.data(), 1, 1, c.n, 1);
      ASSERT_EQ(HOLZMT.SHZERO(1, 1), 2.0);
      double FAC = -1.0;
      const auto s = stop_of([&] { CURLK2(c.loading->data(), c.reverse->data(), counts.data(), counts.data(), 0.0, c.X, FAC, 1, 1); });
      EXPECT_EQ(s.status, EXIT_INPUT);
      EXPECT_NE(s.console.find("CURLK2: SHEAR LEVEL 1, CURVE 1: THE LOADING CURVE ENDS AT 2, ITS STRESS AT ZERO SHEAR "
                               "(SHZERO = 2)"),
                std::string::npos)
          << s.console;
      EXPECT_EQ(FAC, -1.0);
    }
    HOLZMT.NPTMAXSH = 2;
  }
  // Without reverse curves there is nothing to compare with.
  HOLZMT.ISHRTYPE = 2;
  double FAC = 0.0;
  const auto s = stop_of([&] { CURLK2(SHL.data(), nullptr, NP.data(), nullptr, 0.0, 0.5, FAC, 1, 1); });
  EXPECT_EQ(s.status, EXIT_FATAL);
  EXPECT_NE(s.console.find("NO REVERSE SHEAR CURVES"), std::string::npos) << s.console;
}

}  // namespace
}  // namespace golt
