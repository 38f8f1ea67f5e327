/*
 * Turns a stretch or a shear amount into a stress and a tangent by copying the material curves
 * concerned, one at a time, into a static work array, adjusting them there for the hysteresis
 * regime and evaluating them. The two shear laws differ in how they form the shear amount and its
 * strain row, then meet in shear_stress. Room checks come first because the work array has a fixed
 * size. Shapes, regime switches and reference data come from global records, which must be filled
 * beforehand, and calls must not overlap.
 */
#include "solid/material/stress_laws.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "base/platform/format.hpp"
#include "base/platform/stop.hpp"
#include "solid/material/curve_lookups.hpp"
#include "solid/material/material_records.hpp"

namespace golt {

namespace {

// Ratio tolerance of a curve match.
constexpr double RATIO_TOL = 1.0e-6;

// The curve being evaluated, copied (and reduced) from the material arrays.
double work[2 * HOLZ_CURVE_POINTS];

// y'(k) = y(N) - (y(N) - y(k)) c: shrunk towards the last point.
void shrink_to_last(std::int32_t n, double c) {
  // The last point maps to itself. With ordinates 2, 6, 10 and c = 0.5 the curve becomes 6, 8, 10.
  if (c == 1.0) return;
  const double yn = work[2 * n - 1];
  for (int k = 0; k < n; ++k) work[2 * k + 1] = yn - (yn - work[2 * k + 1]) * c;
}

// Both shear laws print the name HOLZSTRESS2DSH.
void check_shear_room(std::int32_t IIZLAZ) {
  if (HOLZMT.NPTMAXSH <= HOLZ_CURVE_POINTS) return;
  fio::write_fmt(IIZLAZ,
                 "(' INCREASE DIMENSION OF WORKING ARRAY CURE1 IN',' SUBROUTINE HOLZSTRESS2DSH'/"
                 "' MAX NUMBER OF POINTS ON SHEAR CURVES IS GT TNAN 50'/"
                 "' MAX NUMBER OF POINTS  NPTMAXSH=',I5/' STOP')",
                 {HOLZMT.NPTMAXSH});
  stop_run(EXIT_FATAL);
}

// Steps shared by the two shear laws: the working curve of shear curve ISH
// of level L in the current regime, evaluated at |ESH|; the stress takes the
// sign of ESH.
void shear_stress(const char* who, const double* SHL, const double* SHR, const std::int32_t* NPSHL,
                  const std::int32_t* NPSHR, const double* CF, std::int32_t L, std::int32_t ISH, double ESH,
                  double& S, double& DS) {
  // Both indices are held to the stored shape and to the fixed table size, since they also address
  // HOLZMT records such as SHZERO.
  const ShearShape sh = shear_shape();
  material_range_check(who, "L", L, 1, std::min<std::int64_t>(sh.NL, HOLZ_SHEAR_LEVELS));
  material_range_check(who, "ISH", ISH, 1, std::min<std::int64_t>(sh.NC, HOLZ_SHEAR_CURVES));
  const bool hysteretic = HOLZMT.ISHRTYPE == 1;
  // Without hysteresis the regime is always loading, so SHR, NPSHR and CF are not read and may
  // stay null.
  const bool loading = !hysteretic || SOLCOM.ILOADH == 1;
  // Counted from 0, so ISH = 3 reads CF[5], the sixth value.
  const double c = hysteretic ? CF[2 * ISH - 1] : 1.0;
  const double* src = loading ? SHL : SHR;
  const std::int32_t* counts = loading ? NPSHL : NPSHR;
  if (src == nullptr || counts == nullptr)
    fatal(std::string(" ") + who + ": NO REVERSE SHEAR CURVES FOR THE REVERSE REGIME");
  const std::int32_t n = counts[sh.count(L, ISH)];
  material_range_check(who, "NUMBER OF POINTS", n, 1, sh.NP);
  // Both strides are differences of neighbouring positions, so the storage order of the curves
  // stays a matter of ShearShape.
  load_curve(src + sh.curve(L, ISH, 1, 1), sh.curve(L, ISH, 2, 1) - sh.curve(L, ISH, 1, 1),
             sh.curve(L, ISH, 1, 2) - sh.curve(L, ISH, 1, 1), n, work);
  if (!loading) {
    // Shrunk towards the first point.
    const double y1 = work[1];
    // The first point stays fixed: ordinates 4, 8 with c = 0.5 become 4, 6.
    if (c != 1.0)
      for (int k = 0; k < n; ++k) work[2 * k + 1] = y1 + (work[2 * k + 1] - y1) * c;
  } else if (SOLCOM.IFIRST != 1) {
    // Without hysteresis c is 1 and the curve is left unchanged.
    shrink_to_last(n, c);
  } else if (hysteretic) {
    first_loading_curve(work, n, HOLZMT.SHZERO(L, ISH), who, L, ISH);
  }
  S = 0.0;
  DS = 0.0;
  // S and DS are zeroed first so that both are defined whatever curve_rule reports; its result
  // does not stop the run here, unlike for the fibre stretch.
  curve_rule(work, ESH, S, DS, n);
  // The curve is used as an odd function: the stress changes sign with the shear, while the slope
  // is the same on both sides.
  if (ESH < 0.0) S = -S;
}

}  // namespace

void check_stretch_room(std::int32_t IIZLAZ) {
  if (HOLZMT.NPTMAXSTR <= HOLZ_CURVE_POINTS) return;
  fio::write_fmt(IIZLAZ,
                 "(' INCREASE DIMENSION OF WORKING ARRAY CURE1',' IN SUBROUTINE HOLZSTRESS'/"
                 "' MAX NUMBER OF POINTS ON STRETCH CURVES IS GT TNAN 50'/"
                 "' MAX NUMBER OF POINTS  NPTMAXSTR=',I5/' STOP')",
                 {HOLZMT.NPTMAXSTR});
  stop_run(EXIT_FATAL);
}

void HOLZSTRESS2D3D(HOLZSTRESS2D3DArgs& a) {
  const HOLZMT_t& m = HOLZMT;
  check_stretch_room(a.IIZLAZ);
  const char* who = "HOLZSTRESS2D3D";
  material_range_check(who, "IFIB", a.IFIB, 1, 3);
  const StretchShape sh = stretch_shape();
  // Each check precedes the index it guards: IFIB before LEVEL, L before NCURV, and NC before the
  // ratios are searched.
  const std::int32_t L = a.LEVEL[a.IFIB - 1];
  material_range_check(who, "LEVEL", L, 1, sh.NL);
  const std::int32_t NC = a.NCURV[L - 1];
  material_range_check(who, "NUMBER OF CURVES", NC, 1, sh.NC);

  const std::int32_t R = m.ISTRTYPE == 2 ? 1 : SOLCOM.ILOADH;
  const bool loading = R == 1;
  const bool hysteretic = m.ISTRTYPE == 1;
  // Every regime other than loading reads the reverse curves and their ratios.
  const int regime = loading ? 1 : 2;
  // Directions 2 and 3 share the second curve set but keep their own stretch, ratio value, level
  // and factor column.
  const int D = a.IFIB == 1 ? 1 : 2;
  const double X = a.IFIB == 1 ? a.X1 : a.IFIB == 2 ? a.X2 : a.X3;
  const double v = a.IFIB == 3 ? a.RB : a.RA;
  auto ratio = [&](int I) { return a.RATIO[sh.ratio(D, L, I, regime)]; };

  // Bracketing curves.
  int IL = 1, IU = 1;
  bool matched = false;
  if (D == 1) {
    // With ratios 0.5, 1, 2, a value of 0.8 gives curves 1 and 2, 3 gives curve 3 alone, and 0.4
    // skips the search and keeps curve 1.
    if (!(ratio(1) > v)) {
      for (int I = 1; I <= NC; ++I) {
        const double r = ratio(I);
        // Tested before the end-of-range case, so a value just above the last ratio still counts
        // as a match, which changes the tangent.
        if (std::fabs(r - v) <= RATIO_TOL) {
          IL = IU = I;
          matched = true;
          break;
        }
        if (v > r && I == NC) {
          IL = IU = NC;
          break;
        }
        if (r > v) {
          IU = I;
          IL = I == 1 ? 1 : I - 1;
          break;
        }
      }
    }
  } else if (!(v > ratio(1))) {
    // The mirror search: with ratios 2, 1, 0.5, a value of 0.8 gives curves 2 and 3, and 0.3 gives
    // curve 3 alone. No match flag is needed, because the tangent here does not depend on it.
    for (int I = 1; I <= NC; ++I) {
      const double r = ratio(I);
      if (r > v && I == NC) {
        IL = IU = NC;
        break;
      }
      if (std::fabs(r - v) <= RATIO_TOL) {
        IL = IU = I;
        break;
      }
      if (v > r) {
        IU = I;
        IL = I == 1 ? 1 : I - 1;
        break;
      }
    }
  }

  // Value and slope of curve C at |X|.
  auto evaluate = [&](int C, double& S, double& T) {
    // Each call overwrites the work array, so the results of one curve must be taken out before
    // the next is evaluated.
    const double* src = loading ? a.STRL : a.STRR;
    const std::int32_t* counts = loading ? a.NPSTL : a.NPSTR;
    if (src == nullptr || counts == nullptr)
      fatal(" HOLZSTRESS2D3D: NO REVERSE STRETCH CURVES FOR THE REVERSE REGIME");
    const std::int32_t n = counts[sh.count(D, L, C)];
    material_range_check(who, "NUMBER OF POINTS", n, 1, sh.NP);
    double c = 1.0;
    if (hysteretic) {
      // CFAC has a fixed number of rows, which the stored curve count may exceed, so the row is
      // checked before it is read.
      material_range_check(who, "CURVE (ROWS OF CFAC)", C, 1, HOLZ_FACTOR_CURVES);
      c = a.CFAC[(C - 1) + HOLZ_FACTOR_CURVES * (a.IFIB - 1)];
    }
    load_curve(src + sh.curve(D, L, C, 1, 1), sh.curve(D, L, C, 2, 1) - sh.curve(D, L, C, 1, 1),
               sh.curve(D, L, C, 1, 2) - sh.curve(D, L, C, 1, 1), n, work);
    if (loading) {
      if (SOLCOM.IFIRST != 1) shrink_to_last(n, c);
    } else if (hysteretic) {
      for (int k = 0; k < n; ++k) work[2 * k + 1] *= c;
    }
    S = 0.0;
    T = 0.0;
    // A failed lookup stops the run for the fibre alone; directions 2 and 3 go on with what S and
    // T hold.
    if (!curve_rule(work, X, S, T, n) && D == 1) {
      fio::write_fmt(a.IIZLAZ,
                     "(/' ERROR - SUBROUTINE HOLZSTRESS2D3D'/"
                     "' LOADING REGIME ........           ILOADH=',I5/"
                     "' SHEAR LEVEL...............      LEVELSGA=',I5/"
                     "' DIRECTION (1-FIBER, 2-SHEET)..      IFIB=',I5/"
                     "' NUMBER OF POINTS.........           NPTC=',I5/"
                     "' STRETCH  ..........               ALAMDA=',D12.3/' STOP')",
                     {R, L, a.IFIB, n, a.X1});
      stop_run(EXIT_FATAL);
    }
  };

  double S = 0.0, T = 0.0;
  if (IL == IU) {
    evaluate(IL, S, T);
    // An exact match and an end curve both arrive with IL == IU; matched tells them apart, and
    // only the match multiplies the slope by the stretch.
    if (D == 1 && matched) T *= X;
  } else {
    double SL, TL, SU, TU;
    evaluate(IL, SL, TL);
    evaluate(IU, SU, TU);
    // For v = 0.8 between ratios 0.5 and 1, t = 0.6, so stresses 10 and 20 give 16. With
    // decreasing ratios both differences change sign and t still lies between 0 and 1.
    const double t = (v - ratio(IL)) / (ratio(IU) - ratio(IL));
    S = SL + t * (SU - SL);
    T = X * (TL + t * (TU - TL));
  }
  if (a.IFIB == 1) {
    a.S1 = S;
    a.T1 = T;
  } else if (a.IFIB == 2) {
    a.S2 = S;
    a.T2 = T;
  } else {
    a.S3 = S;
    a.T3 = T;
  }
}

void HOLZSTRESS2DSH(HOLZSTRESS2DSHArgs& a) {
  check_shear_room(a.IIZLAZ);
  const double* F = a.F;  // F(2, 2), column-major
  // F is stored by columns, so its first row is F[0], F[2]. The swap acts on these copies and
  // leaves the caller's F as it was.
  double u[2] = {F[0], F[2]}, w[2] = {F[1], F[3]};
  if (a.ISWAP == 1) std::swap(u, w);
  double esh = 0.0;
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 2; ++i) {
      const double p = u[0] * a.A[i + 2 * j] + u[1] * a.B[i + 2 * j];
      for (int mm = 0; mm < 2; ++mm) {
        // The index m runs fastest, then i, then j: m = 0, i = 1, j = 1 lands in G[6].
        const int n = mm + 2 * i + 4 * j;
        a.G[n] = p * w[mm];
      }
    }
  for (int n = 0; n < 8; ++n) esh += a.G[n] * a.E[n];
  shear_stress("HOLZSTRESS2DSH", a.SHL, a.SHR, a.NPSHL, a.NPSHR, a.CF, a.L, a.ISH, esh, a.S, a.DS);
}

void HOLZSTRESS3DSH(HOLZSTRESS3DSHArgs& a) {
  check_shear_room(a.IIZLAZ);
  const char* who = "HOLZSTRESS3DSH";
  // A negative N passes as 0: the node loop does not run and the shear amount is zero. The upper
  // limit protects DSHR, written below.
  material_range_check(who, "N", std::max(a.N, 0), 0, HOLZ_ELEMENT_NODES);
  // shear_stress checks ISH too, but only after the loop has used it as a row of DSHR.
  material_range_check(who, "ISH", a.ISH, 1, HOLZ_SHEAR_CURVES);
  material_range_check(who, "IA", a.IA, 1, 3);
  material_range_check(who, "IB", a.IB, 1, 3);
  const double* F = a.F;  // F(3, 3): F(r, c) = F[(r - 1) + 3 (c - 1)]
  auto f = [F](int r, int c) { return F[(r - 1) + 3 * (c - 1)]; };
  double esh = 0.0;
  for (int k = 1; k <= a.N; ++k) {
    double fu = 0.0, f0 = 0.0;
    for (int j = 1; j <= 3; ++j) {
      fu += f(a.IB, j) * a.U[(j - 1) + 3 * (k - 1)];
      // DERREF must belong to this same point; FUNH3S leaves it in KINPNT when IREF > 0.
      f0 += HOLZMT.FRM0(a.IB, j) * KINPNT.DERREF(j, k);
    }
    for (int i = 1; i <= 3; ++i) {
      // g, built on the deformed frame, is the strain row handed back; h, built on the reference
      // frame, serves only to sum the shear amount.
      const double g = f(a.IA, i) * fu;
      const double h = HOLZMT.FRM0(a.IA, i) * f0;
      esh += h * a.E[(i - 1) + 3 * (k - 1)];
      a.G[(i - 1) + 3 * (k - 1)] = g;
      HOLZMT.DSHR(a.ISH, i, k) = g;
    }
  }
  shear_stress(who, a.SHL, a.SHR, a.NPSHL, a.NPSHR, a.CF, a.L, a.ISH, esh, a.S, a.DS);
}

}  // namespace golt
