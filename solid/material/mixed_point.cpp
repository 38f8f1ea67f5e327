/*
 * Adds one Gauss point's internal forces and tangent to the element arrays FE and SKE. The
 * stresses are weighted first, the mean stress and bulk modulus then come from the curve, FE is
 * updated, and the stiffness follows in a normal and a shear pass that reuse W. D is scaled in
 * place, so it must hold unweighted moduli on entry, and the file-level buffers rule out
 * concurrent calls.
 */
#include "solid/material/mixed_point.hpp"

#include <cmath>
#include <string>

#include "base/platform/stop.hpp"
#include "solid/material/curve_lookups.hpp"

namespace golt {

namespace {

constexpr int ND = 24;
constexpr double TWO_THIRDS = 0.6666666865348816;  // 2/3 in single precision

double SD[9];
double VOL[ND];
double curve[2 * HOLZ_CURVE_POINTS];

}  // namespace

void HOLZSHM(HOLZSHMArgs& a) {
  if (a.NN < 0 || a.NN > 8)
    fatal(" HOLZSHM: NN = " + std::to_string(a.NN) + " OUTSIDE 0..8 (AN 8-NODE ELEMENT)", EXIT_INPUT);
  // The negative test comes first because the cast would turn a negative NPTC into a huge count.
  // Three points need six reals.
  if (a.ICOMP > 0 &&
      (a.NPTC < 0 || a.NPTC > HOLZ_CURVE_POINTS || 2 * static_cast<std::size_t>(a.NPTC) > a.COMPC.size()))
    fatal(" HOLZSHM: NPTC = " + std::to_string(a.NPTC) + " POINTS; THE COMPRESSIBILITY CURVE HOLDS " +
              std::to_string(a.COMPC.size() / 2) + " AND THE WORK ARRAY 50",
          EXIT_INPUT);
  const double w = a.WDET;
  auto B = [&a](int r, int c) { return a.B[(r - 1) + 9 * (c - 1)]; };
  auto BD = [&a](int r, int c) { return a.BD[(r - 1) + 10 * (c - 1)]; };
  auto W = [&a](int r, int c) -> double& { return a.W[(r - 1) + 9 * (c - 1)]; };
  auto SKE = [&a](int r, int c) -> double& { return a.SKE[(r - 1) + ND * (c - 1)]; };

  const double sm = (a.S[0] + a.S[1] + a.S[2]) / 3.0;
  // Normal stresses 30, 0, 0 have mean 10, so SD gets w times 20, -10, -10.
  for (int i = 0; i < 3; ++i) SD[i] = w * (a.S[i] - sm);
  for (int i = 3; i < 9; ++i) SD[i] = w * a.S[i];
  for (int i = 3; i < 9; ++i) a.D[i] = w * a.D[i];
  for (int c = 1; c <= ND; ++c) VOL[c - 1] = B(1, c) + B(2, c) + B(3, c);

  double pm = 0.0, K = 0.0;
  if (a.ICOMP > 0) {
    if (a.NPTC == 1) {
      K = a.COMPC[1];
      pm = a.EV * K;
    } else if (a.NPTC >= 2) {
      for (int k = 0; k < 2 * a.NPTC; ++k) curve[k] = a.COMPC[k];
      if (!curve_rule(curve, a.EV, pm, K, a.NPTC)) pm = K = 0.0;
      // K is not negated with pm, since the slope of an odd curve is the same on both sides of
      // zero.
      if (a.EV < 0.0) pm = -pm;
    }
  }

  for (int c = 1; c <= 3 * a.NN; ++c) {
    double sum = 0.0;
    for (int r = 1; r <= 9; ++r) sum += BD(r, c) * SD[r - 1];
    a.FE[c - 1] = a.FE[c - 1] - sum - VOL[c - 1] * w * pm;
  }

  // SKE(r, c) += sum_i M(i, r) W(i, c), i = i0..i1, over the rows and
  // columns that have an equation; with vol also VOL(r) WDET K VOL(c).
  auto add = [&](const double* M, int ld, int i0, int i1, bool vol) {
    for (int r = 1; r <= ND; ++r) {
      if (a.LM[r - 1] == 0) continue;
      for (int c = 1; c <= ND; ++c) {
        if (a.LM[c - 1] == 0) continue;
        double sum = 0.0;
        for (int i = i0; i <= i1; ++i) sum += M[(i - 1) + ld * (r - 1)] * W(i, c);
        SKE(r, c) += sum;
        if (vol) SKE(r, c) += VOL[r - 1] * w * K * VOL[c - 1];
      }
    }
  };
  // Normal part, deviatoric.
  for (int i = 0; i < 3; ++i) a.D[i] = TWO_THIRDS * w * a.D[i];
  for (int c = 1; c <= ND; ++c)
    for (int i = 1; i <= 3; ++i) W(i, c) = a.D[i - 1] * BD(i, c);
  // Only this pass carries the bulk term; adding it in the shear pass too would count it twice.
  add(a.BD, 10, 1, 3, a.ICOMP > 0);
  // Shear part.
  for (int c = 1; c <= ND; ++c)
    for (int i = 4; i <= 9; ++i) W(i, c) = B(i, c) * a.D[i - 1];
  add(a.B, 9, 4, 9, false);
}

}  // namespace golt
