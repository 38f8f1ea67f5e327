// HOLZSTRESS and FIBROT of the older heart-muscle elements (see the header).
#include "solid/material/older_factors.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "driver/control_cards.hpp"
#include "base/platform/stop.hpp"
#include "solid/material/curve_lookups.hpp"
#include "solid/material/material_records.hpp"
#include "solid/material/stress_laws.hpp"

namespace golt {

// Looks up each curve pair of the direction's level at the same stretch and turns the two stresses
// into one factor. Only the F array chosen by IFIB is written, in entries 1 to NC, so it needs
// room for that many.
void HOLZSTRESS(const std::int32_t* NCURV, const double* STRL, const double* STRR, const std::int32_t* NPSTL,
                const std::int32_t* NPSTR, double /*X6*/, const std::int32_t* LEVEL, double X1, double X2, double X3,
                double* F1, double* F2, double* F3, std::int32_t IIZLAZ, std::int32_t IFIB, double /*X16*/) {
  static double work[2 * HOLZ_CURVE_POINTS];
  const char* who = "HOLZSTRESS";
  check_stretch_room(IIZLAZ);
  if (HOLZMT.ISTRTYPE != 1 || STRR == nullptr || NPSTR == nullptr)
    fatal(" HOLZSTRESS: THE MATERIAL HAS NO REVERSE STRETCH CURVES (ISTRTYPE=" + std::to_string(HOLZMT.ISTRTYPE) +
          "); THE HYSTERESIS FACTORS NEED THEM");
  // Must precede the read of LEVEL, which IFIB indexes.
  material_range_check(who, "IFIB", IFIB, 1, 3);
  const StretchShape sh = stretch_shape();
  const std::int32_t R = SOLCOM.ILOADH;
  const std::int32_t L = LEVEL[IFIB - 1];
  material_range_check(who, "LEVEL", L, 1, sh.NL);
  const std::int32_t NC = NCURV[L - 1];
  // A negative count is treated as zero: it passes the check, the loop does not run and F stays as
  // it was.
  material_range_check(who, "NUMBER OF CURVES", std::max(NC, 0), 0, sh.NC);
  const int D = IFIB == 1 ? 1 : 2;
  const double X = std::fabs(IFIB == 1 ? X1 : IFIB == 2 ? X2 : X3);
  double* F = IFIB == 1 ? F1 : IFIB == 2 ? F2 : F3;

  double value = 0.0, slope = 0.0;  // a lookup without an interval keeps the preceding value
  for (std::int32_t I = 1; I <= NC; ++I) {
    const std::int64_t first = sh.curve(D, L, I, 1, 1);
    // The strides pick one curve out of the interleaved array. With 2 levels, 3 curves and 10
    // points, successive points lie 12 reals apart and the stresses start 120 reals after the
    // abscissae.
    const std::int64_t kstep = sh.curve(D, L, I, 2, 1) - first, jstep = sh.curve(D, L, I, 1, 2) - first;
    const std::int32_t nl = NPSTL[sh.count(D, L, I)];
    material_range_check(who, "NUMBER OF POINTS", nl, 1, sh.NP);
    load_curve(STRL + first, kstep, jstep, nl, work);
    curve_rule(work, X, value, slope, nl);
    // These must be saved before work is refilled with the reverse curve. Work holds abscissa and
    // stress in pairs, so the last stress sits at 2 nl - 1, a valid index because nl is at least
    // 1.
    const double S1 = value, D1 = slope, yN = work[2 * nl - 1];
    double xscale = 0.0;
    for (int k = 0; k < nl; ++k) {
      xscale = std::max(xscale, std::fabs(work[2 * k]));
    }
    const std::int32_t nr = NPSTR[sh.count(D, L, I)];
    material_range_check(who, "NUMBER OF POINTS", nr, 1, sh.NP);
    load_curve(STRR + first, kstep, jstep, nr, work);
    curve_rule(work, X, value, slope, nr);
    const double S2 = value, D2 = slope;
    // The scale spans both curves, so it continues from the loading maximum instead of restarting.
    for (int k = 0; k < nr; ++k) {
      xscale = std::max(xscale, std::fabs(work[2 * k]));
    }
    // S1 / S2 in loading, (yN - S2) / (yN - S1) in reverse; near a point
    // where the denominator vanishes, its limit or a stop (hysteresis_factor).
    const bool loading = R == 1;
    const double n1 = std::fabs(S1), n2 = std::fabs(S2);
    // With S1 = 4, S2 = 3 and yN = 10 the factor is 4/3 in loading and 7/6 in reverse. The reverse
    // slopes are negated because yN is constant, and the sizes add magnitudes so that they stay
    // large when the difference itself cancels.
    F[I - 1] = hysteresis_factor(loading ? S1 : yN - S2, loading ? S2 : yN - S1, loading ? D1 : -D2,
                                 loading ? D2 : -D1, loading ? n1 : std::fabs(yN) + n2,
                                 loading ? n2 : std::fabs(yN) + n1, xscale, who, [&] {
                                   return "DIRECTION " + std::to_string(IFIB) + ", STRETCH LEVEL " +
                                          std::to_string(L) + ", CURVE " + std::to_string(I) + " AT STRETCH " +
                                          exact_real_text(X);
                                 });
  }
}

// The nodal terms keep their signs until the sum is complete, so opposite contributions cancel;
// only the total loses its sign.
double plane_shear_amount(const double* u, const double* w, const double* DX, const double* DY, const double* E,
                          int N) {
  double sum = 0.0;
  for (int k = 0; k < N; ++k) sum += (u[0] * DX[k] + u[1] * DY[k]) * (w[0] * E[2 * k] + w[1] * E[2 * k + 1]);
  return std::fabs(sum);
}

void FIBROT(const double* E, const double* A, const double* B, const double* Q, double& OUT, std::int32_t ISW) {
  // Q(2, 2) column-major: row 1 = (Q[0], Q[2]), row 2 = (Q[1], Q[3]).
  const double r1[2] = {Q[0], Q[2]}, r2[2] = {Q[1], Q[3]};
  // With Q the identity, ISW = 1 gives the size of the y derivative of the x displacement, and
  // other values give that of the x derivative of the y displacement.
  OUT = ISW == 1 ? plane_shear_amount(r2, r1, A, B, E, 4) : plane_shear_amount(r1, r2, A, B, E, 4);
}

}  // namespace golt
