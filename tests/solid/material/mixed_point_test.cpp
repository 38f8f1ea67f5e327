// HOLZSHM against a dense evaluation of its split form, over a table of the
// volumetric cases, with rows and columns of no equation left alone.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "solid/material/mixed_point.hpp"
#include "tests/solid/material/material_fixture.hpp"

namespace golt {
namespace {

using test::solid::stop_of;

// Each case of the first test runs HOLZSHM on one synthetic point and rebuilds the force vector
// and the 24 x 24 matrix with plain loops for comparison; the second test passes counts out of
// range and expects a stop. Strain rows, LM and moduli are shared by the cases, while the arrays
// the call changes are made afresh for each one.
class MixedPoint : public test::solid::SolidTest {};

TEST_F(MixedPoint, SplitFormContribution) {
  // Strain rows of one point: arbitrary, the deviatoric rows 1-3 differing
  // from the normal rows, the shear rows shared.
  std::vector<double> B(9 * 24), BD(10 * 24);
  for (int c = 0; c < 24; ++c)
    for (int r = 0; r < 9; ++r) {
      B[r + 9 * c] = std::sin(1.0 + r + 0.7 * c);
      BD[r + 10 * c] = r < 3 ? std::cos(2.0 + r - 0.3 * c) : B[r + 9 * c];
    }
  std::vector<std::int32_t> LM(24);
  // Columns 3, 8, 13, 18 and 23 get equation number 0. They must drop out of SKE, yet FE is still
  // expected to receive their forces.
  for (int i = 0; i < 24; ++i) LM[i] = (i % 5 == 3) ? 0 : i + 1;
  const double D0[9] = {10, 20, 30, 4, 5, 6, 7, 8, 9};
  const double WDET = 0.25;
  // With one point the second value is the bulk modulus: 3000 * -0.01 = -30. The two-point curve
  // has slope 40 / 0.02 = 2000, and its stress takes the sign of EV, giving -20 or 20 at 0.01.
  const std::vector<double> modulus = {0.0, 3000.0}, curve = {0.0, 0.0, 0.02, 40.0};
  const double p = 5.0;
  struct Case {
    const char* what;
    std::vector<double> S;
    const std::vector<double>* compc;
    std::int32_t NPTC, ICOMP, NN;
    double EV, pm, K;  // expected mean stress and bulk tangent
  } cases[] = {
      {"hydrostatic stress, one-point curve: volumetric term only", {p, p, p, 0, 0, 0, 0, 0, 0}, &modulus, 1, 1,
       8, -0.01, -30.0, 3000.0},
      {"two-point curve, compressed", {1, 2, 3, 4, 5, 6, 7, 8, 9}, &curve, 2, 1, 8, -0.01, -20.0, 2000.0},
      {"two-point curve, stretched", {1, 2, 3, 4, 5, 6, 7, 8, 9}, &curve, 2, 1, 8, 0.01, 20.0, 2000.0},
      {"no point on the curve", {1, 2, 3, 4, 5, 6, 7, 8, 9}, &curve, 0, 1, 8, 0.01, 0.0, 0.0},
      {"ICOMP = 0: no volumetric part", {p, p, p, 0, 0, 0, 0, 0, 0}, &modulus, 1, 0, 8, -0.01, 0.0, 0.0},
      {"right-hand side of four nodes", {1, -2, 3, 4, 5, 6, 7, 8, 9}, &modulus, 1, 1, 4, 0.002, 6.0, 3000.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The nonzero presets 7 and 1 show that the call adds to SKE and FE instead of overwriting
    // them.
    std::vector<double> SKE(24 * 24, 7.0), FE(24, 1.0), W(9 * 24), D(D0, D0 + 9);
    HOLZSHMArgs a;
    a.B = B.data(), a.BD = BD.data(), a.S = c.S.data(), a.D = D.data(), a.COMPC = *c.compc;
    a.SKE = SKE.data(), a.W = W.data(), a.LM = LM.data(), a.FE = FE.data();
    a.WDET = WDET, a.NN = c.NN, a.NPTC = c.NPTC, a.ICOMP = c.ICOMP, a.EV = c.EV;
    HOLZSHM(a);
    // Dense reference.
    const double sm = (c.S[0] + c.S[1] + c.S[2]) / 3.0;
    double SD[9];
    for (int i = 0; i < 9; ++i) SD[i] = WDET * (i < 3 ? c.S[i] - sm : c.S[i]);
    auto vol = [&](int col) { return B[9 * col] + B[1 + 9 * col] + B[2 + 9 * col]; };
    for (int col = 0; col < 24; ++col) {
      double f = 1.0;
      // NN limits the forces only: with four nodes FE changes in columns 0-11, while the stiffness
      // is still expected in full.
      if (col < 3 * c.NN) {
        for (int r = 0; r < 9; ++r) f -= BD[r + 10 * col] * SD[r];
        f -= vol(col) * WDET * c.pm;
      }
      EXPECT_NEAR(FE[col], f, 1e-11) << col;
    }
    // The factor is 2/3 rounded to single precision; an exact 2/3 would miss the tolerances below.
    const double dev = 0.6666666865348816 * WDET;
    for (int r = 0; r < 24; ++r)
      for (int col = 0; col < 24; ++col) {
        double k = 7.0;
        if (LM[r] != 0 && LM[col] != 0) {
          for (int i = 0; i < 3; ++i) k += BD[i + 10 * r] * dev * D0[i] * BD[i + 10 * col];
          for (int i = 3; i < 9; ++i) k += B[i + 9 * r] * WDET * D0[i] * B[i + 9 * col];
          k += vol(r) * WDET * c.K * vol(col);
        }
        EXPECT_NEAR(SKE[r + 24 * col], k, 1e-9) << r << "," << col;
      }
    // D comes back scaled in place, so a caller must refill it before the next call: D[3] = 4
    // becomes 1.
    for (int i = 0; i < 9; ++i) EXPECT_DOUBLE_EQ(D[i], (i < 3 ? dev : WDET) * D0[i]);
  }
}

TEST_F(MixedPoint, RefusesCountsBeyondItsRoom) {
  std::vector<double> B(9 * 24), BD(10 * 24), S(9), D(9), SKE(576), W(216), FE(24), C(4);
  std::vector<std::int32_t> LM(24, 1);
  struct Case {
    // Nine nodes would need 27 columns of the 24, and three curve points six values where C holds
    // four.
    std::int32_t NN, NPTC;
  } cases[] = {{9, 1}, {-1, 1}, {8, 51}, {8, 3}};
  for (const Case& c : cases) {
    HOLZSHMArgs a;
    a.B = B.data(), a.BD = BD.data(), a.S = S.data(), a.D = D.data(), a.COMPC = C;
    a.SKE = SKE.data(), a.W = W.data(), a.LM = LM.data(), a.FE = FE.data();
    a.NN = c.NN, a.NPTC = c.NPTC, a.ICOMP = 1;
    EXPECT_EQ(stop_of([&] { HOLZSHM(a); }).status, EXIT_INPUT) << c.NN << " " << c.NPTC;
  }
}

}  // namespace
}  // namespace golt
