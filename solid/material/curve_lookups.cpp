/*
 * Evaluates piecewise-linear material curves and derives from them the shear stress at zero shear
 * and the hysteresis factor between a loading and a reverse curve. Lookups go through curve_rule,
 * which takes interleaved abscissa and value pairs; the shear routines first gather a strided
 * curve into that form with load_curve. CURZER must have filled HOLZMT.SHZERO before CURLK2
 * handles a first loading, since the rescaling reads it. The static work buffers make SHRLKP,
 * CURZER and CURLK2 not reentrant.
 */
#include "solid/material/curve_lookups.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "driver/control_cards.hpp"
#include "base/platform/format.hpp"
#include "base/platform/stop.hpp"

namespace golt {

// Looks up |X| and returns value and slope; the slope is taken with respect to |X|, so the caller
// handles the sign. With points (1, 10) and (3, 20), X = -2 gives Y = 15 and DY = 5. On false, Y
// and DY keep what the caller put there.
bool curve_rule(const double* CURVE, double X, double& Y, double& DY, std::int32_t N) {
  if (N < 1) return false;
  auto x = [CURVE](int k) { return CURVE[2 * (k - 1)]; };
  auto y = [CURVE](int k) { return CURVE[2 * (k - 1) + 1]; };
  if (N == 1) {
    Y = y(1);
    DY = y(1) / x(1);
    return true;
  }
  const double ax = std::fabs(X);
  // Left of the curve up to |x(1) - TOL|. A curve whose first abscissa lies
  // below zero has every |X| right of its start: it is read by its segments
  // (the line through points 1 and 2 up to |x(1)| would be wrong wherever
  // the curve bends between x(1) and |x(1)|, and discontinuous at |x(1)|).
  if (x(1) >= 0.0 && std::fabs(x(1) - CURVE_TOL) > ax) {
    DY = (y(2) - y(1)) / (x(2) - x(1));
    Y = y(2) - (x(2) - ax) * DY;
    return true;
  }
  // Beyond the last point the last segment is extended: with points (1, 10) and (3, 20), |X| = 5
  // gives 10 + 4 * 5 = 30.
  if (ax > x(N) + CURVE_TOL) {
    DY = (y(N) - y(N - 1)) / (x(N) - x(N - 1));
    Y = y(N - 1) + (ax - x(N - 1)) * DY;
    return true;
  }
  for (int k = 1; k < N; ++k) {
    const double x0 = x(k), x1 = x(k + 1);
    double value;
    // Within the tolerance of a point its tabulated value is returned exactly. At an inner point
    // the left segment is met first, so DY is the slope on the left of the kink.
    if (std::fabs(x0 - ax) < CURVE_TOL) value = y(k);
    else if (std::fabs(x1 - ax) < CURVE_TOL) value = y(k + 1);
    else if (x0 <= ax && ax <= x1) value = y(k) + (ax - x0) / (x1 - x0) * (y(k + 1) - y(k));
    else continue;
    Y = value;
    DY = (y(k + 1) - y(k)) / (x1 - x0);
    return true;
  }
  // |X| exactly TOL outside an end point meets none of the tests above (nor
  // does a value that rounding puts there): it lies on the end segment's line.
  if (ax > x(N)) {
    DY = (y(N) - y(N - 1)) / (x(N) - x(N - 1));
    Y = y(N - 1) + (ax - x(N - 1)) * DY;
    return true;
  }
  if (ax < x(1)) {  // x(1) > 0 here
    DY = (y(2) - y(1)) / (x(2) - x(1));
    Y = y(2) - (x(2) - ax) * DY;
    return true;
  }
  // Reached for instance when X is not a number, since every comparison above is then false.
  return false;
}

void material_range_check(const char* ROUTINE, const char* NAME, std::int64_t VALUE, std::int64_t LO,
                          std::int64_t HI) {
  if (VALUE >= LO && VALUE <= HI) return;
  fatal(std::string(" ") + ROUTINE + ": " + NAME + " = " + std::to_string(VALUE) + " OUTSIDE " +
        std::to_string(LO) + ".." + std::to_string(HI));
}

void CURLKP(const double* CURVE, double X, double& Y, double& DY, std::int32_t N, std::int32_t& IERR) {
  IERR = curve_rule(CURVE, X, Y, DY, N) ? 0 : 1;
}

// MODE 2 takes the strain in Y and returns the stress in X; any other mode takes the stress in X,
// returns the strain in Y and leaves |X| in the caller's X. With N = 0 only DY is set.
void SHRLKP(const double* CURVE, double& X, std::int32_t N, double& Y, double& DY, std::int32_t MODE) {
  static double work[2 * HOLZ_CURVE_POINTS];
  material_range_check("SHRLKP", "N", N, 0, HOLZ_CURVE_POINTS);
  if (N == 0) {
    DY = 0.0;
    return;
  }
  if (MODE == 2) {
    if (N == 1) {
      X = Y * CURVE[1];
      DY = CURVE[1];
      return;
    }
    // The lookup uses |Y|, so the sign of Y is put back on the result, which makes the curve odd.
    if (curve_rule(CURVE, Y, X, DY, N) && Y < 0.0) X = -X;
    return;
  }
  X = std::fabs(X);
  if (N == 1) {
    Y = CURVE[0];
    DY = CURVE[0] / CURVE[1];
    return;
  }
  // Columns exchanged: abscissa the mean stress, value the volumetric strain.
  for (int k = 0; k < N; ++k) {
    work[2 * k] = CURVE[2 * k + 1];
    work[2 * k + 1] = CURVE[2 * k];
  }
  curve_rule(work, X, Y, DY, N);
}

// A single point gives its own value; with more, the curve is read at zero, extended from its
// first segment if it starts to the right of it.
double zero_shear_stress(const double* WORK, std::int32_t N) {
  double y = WORK[1], dy = 0.0;
  if (N > 1) curve_rule(WORK, 0.0, y, dy, N);
  return y;
}

void CURZER(const double* SH, const std::int32_t* NPSH, std::int32_t NLEVELSH, std::int32_t NCOMPONSH,
            std::int32_t NPTMAXSH, std::int32_t L) {
  static double work[2 * HOLZ_CURVE_POINTS];
  material_range_check("CURZER", "L", L, 1, std::min(NLEVELSH, HOLZ_SHEAR_LEVELS));
  material_range_check("CURZER", "NCOMPONSH", NCOMPONSH, 0, HOLZ_SHEAR_CURVES);
  const ShearShape sh{NLEVELSH, NCOMPONSH, NPTMAXSH};
  for (int J = 1; J <= NCOMPONSH; ++J) {
    const std::int32_t n = NPSH[sh.count(L, J)];
    material_range_check("CURZER", "NUMBER OF POINTS", n, 1, std::min(NPTMAXSH, HOLZ_CURVE_POINTS));
    // The strides are differences of sh.curve offsets, so the gathering follows whatever storage
    // order ShearShape defines.
    load_curve(SH + sh.curve(L, J, 1, 1), sh.curve(L, J, 2, 1) - sh.curve(L, J, 1, 1),
               sh.curve(L, J, 1, 2) - sh.curve(L, J, 1, 1), n, work);
    HOLZMT.SHZERO(L, J) = zero_shear_stress(work, n);
  }
}

void CURLK2(const double* SHL, const double* SHR, const std::int32_t* NPSHL, const std::int32_t* NPSHR,
            double /*X5*/, double X, double& FAC, std::int32_t L, std::int32_t J) {
  static double work[2 * HOLZ_CURVE_POINTS];
  if (HOLZMT.ISHRTYPE != 1 || SHR == nullptr || NPSHR == nullptr)
    fatal(" CURLK2: THE MATERIAL HAS NO REVERSE SHEAR CURVES (ISHRTYPE=" + std::to_string(HOLZMT.ISHRTYPE) +
          "); THE HYSTERESIS FACTOR NEEDS THEM");
  const ShearShape sh = shear_shape();
  material_range_check("CURLK2", "L", L, 1, std::min<std::int64_t>(sh.NL, HOLZ_SHEAR_LEVELS));
  material_range_check("CURLK2", "J", J, 1, std::min<std::int64_t>(sh.NC, HOLZ_SHEAR_CURVES));
  const std::int64_t kstep = sh.curve(L, J, 2, 1) - sh.curve(L, J, 1, 1);
  const std::int64_t jstep = sh.curve(L, J, 1, 2) - sh.curve(L, J, 1, 1);
  const std::int32_t room = std::min<std::int32_t>(HOLZMT.NPTMAXSH, HOLZ_CURVE_POINTS);

  const std::int32_t nl = NPSHL[sh.count(L, J)];
  material_range_check("CURLK2", "NUMBER OF POINTS", nl, 1, room);
  load_curve(SHL + sh.curve(L, J, 1, 1), kstep, jstep, nl, work);
  // Only the loading curve is rescaled, and before it is read, so that S1 and D1 belong to the
  // rescaled curve.
  if (HOLZMT.ISHRTYPE == 1 && SOLCOM.IFIRST == 1) first_loading_curve(work, nl, HOLZMT.SHZERO(L, J), "CURLK2", L, J);
  double S1 = 0.0, D1 = 0.0, xscale = 0.0;
  if (!curve_rule(work, X, S1, D1, nl)) S1 = D1 = 0.0;
  // The largest abscissa has to be collected now, because work is overwritten by the reverse curve
  // below.
  for (int k = 0; k < nl; ++k) {
    xscale = std::max(xscale, std::fabs(work[2 * k]));
  }

  const std::int32_t nr = NPSHR[sh.count(L, J)];
  material_range_check("CURLK2", "NUMBER OF POINTS", nr, 1, room);
  load_curve(SHR + sh.curve(L, J, 1, 1), kstep, jstep, nr, work);
  double S2 = 0.0, D2 = 0.0;
  if (!curve_rule(work, X, S2, D2, nr)) S2 = D2 = 0.0;
  for (int k = 0; k < nr; ++k) {
    xscale = std::max(xscale, std::fabs(work[2 * k]));
  }
  // Both end stresses come from the reverse curve, which work holds by now. Loading measures S1
  // and S2 from its first stress r1; otherwise S2 and S1 are measured back from its last stress
  // rn, with the slopes negated to match.
  const double r1 = work[1], rn = work[2 * nr - 1];
  const bool loading = SOLCOM.ILOADH == 1;
  const double n1 = std::fabs(S1), n2 = std::fabs(S2);
  FAC = hysteresis_factor(loading ? S1 - r1 : rn - S2, loading ? S2 - r1 : rn - S1, loading ? D1 : -D2,
                          loading ? D2 : -D1, loading ? n1 + std::fabs(r1) : std::fabs(rn) + n2,
                          loading ? n2 + std::fabs(r1) : std::fabs(rn) + n1, xscale, "CURLK2", [&] {
                            return "SHEAR LEVEL " + std::to_string(L) + ", CURVE " + std::to_string(J) +
                                   " AT SHEAR " + exact_real_text(X);
                          });
}

void hysteresis_pole(const char* WHO, const std::string& WHERE, double NUM, double DEN) {
  fatal(std::string(" ") + WHO + ": " + WHERE + ": THE HYSTERESIS FACTOR " + real_text(NUM) + " / " +
        real_text(DEN) + " HAS NO FINITE VALUE (ITS DENOMINATOR VANISHES) - STOP");
}

// False when YN and SHZ agree to within the relative tolerance, or are both zero; the divisor YN -
// SHZ would then be useless.
bool first_loading_rescalable(double YN, double SHZ) {
  return std::fabs(YN - SHZ) > FACTOR_TOL * std::max(std::fabs(YN), std::fabs(SHZ));
}

void first_loading_curve(double* WORK, std::int32_t N, double SHZ, const char* WHO, std::int32_t L,
                         std::int32_t J) {
  if (std::fabs(SHZ) <= SHZERO_TOL) return;
  const double yn = WORK[2 * N - 1];
  if (!first_loading_rescalable(yn, SHZ))
    fatal(std::string(" ") + WHO + ": SHEAR LEVEL " + std::to_string(L) + ", CURVE " + std::to_string(J) +
              ": THE LOADING CURVE ENDS AT " + real_text(yn) + ", ITS STRESS AT ZERO SHEAR (SHZERO = " +
              real_text(SHZ) +
              "): A FIRST LOADING (IFIRST = 1) CANNOT RESCALE IT TO ZERO STRESS AT ZERO SHEAR KEEPING ITS LAST "
              "STRESS (THE FACTOR Y(N) / (Y(N) - SHZERO) HAS NO VALUE) - STOP",
          EXIT_INPUT);
  // Stretches the distances from the last stress, which stays fixed while SHZ maps to zero. With
  // yn = 10 and SHZ = 2, c = 1.25: a stress of 2 becomes 0, 6 becomes 5 and 10 stays 10.
  const double c = yn / (yn - SHZ);
  for (int k = 0; k < N; ++k) WORK[2 * k + 1] = yn - (yn - WORK[2 * k + 1]) * c;
}

}  // namespace golt
