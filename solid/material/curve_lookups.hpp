// Lookups on the piecewise-linear curves of the heart-muscle material.
//
// Every property of the material is a curve of N points (x(k), y(k)) with
// ascending abscissae (material_input.hpp refuses any other). One lookup
// rule, curve_rule, evaluates such a curve at |X| (a curve describes an even
// function of its argument; the sign is the caller's business), with the
// tolerance CURVE_TOL (1.0E-8 held in single precision):
//   1. N = 1: Y = y(1), DY = y(1) / x(1), the secant through the origin;
//   2. left of the curve, x(1) >= 0 and |x(1) - TOL| > |X|: the line
//      through points 1, 2;
//   3. right of the curve, |X| > x(N) + TOL: the line through N - 1, N;
//   4. otherwise the first interval k that holds |X|: |x(k) - |X|| < TOL
//      gives y(k), |x(k+1) - |X|| < TOL gives y(k+1), x(k) <= |X| <= x(k+1)
//      interpolates; DY is the interval's slope in all three.
//   5. |X| beyond an end point that no test above catches (exactly TOL
//      outside it, or put there by rounding): the end segment's line, as in
//      2 and 3;
//   6. no interval otherwise (abscissae out of order): Y and DY unchanged,
//      the rule reports failure.
// A curve whose first abscissa lies below zero (one given over both signs
// of its argument, such as an odd shear curve) has every |X| right of its
// start: it is read by its segments, the points left of zero serving only
// as the left end of the segment that crosses zero, and its zero-shear
// stress (CURZER) is the value of that segment at zero. (Taking such a
// curve as "left of the curve" up to |x(1)|, on the line through its first
// two points, would make the stress wrong wherever the curve bends between
// x(1) and |x(1)|, and discontinuous at |x(1)|.) The material reader takes
// such curves. Curves that start at or right of 0 are read as described,
// with the left test of rule 2.
//
// CURLKP is the rule with an error flag; SHRLKP the direct and inverse
// lookup on the compressibility curve; CURZER the zero-shear stresses of one
// shear level (SHZERO of HOLZMT); CURLK2 the hysteresis factor of one shear
// curve for the older element family (hysteresis_factor where the ratio
// has no denominator). The stress laws (stress_laws.hpp) and
// HOLZSHM (mixed_point.hpp) use the same rule. Routines that read the
// strided curve arrays of the material copy one curve into a static work
// array of HOLZ_CURVE_POINTS (50) pairs first; a count above that stops the
// run with a message naming the routine. Nothing here allocates.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "solid/material/material_records.hpp"

namespace golt {

inline constexpr double CURVE_TOL = 9.99999993922529e-9;
// 1.0E-11 held in single precision: the zero-shear threshold.
inline constexpr double SHZERO_TOL = 9.999999960041972e-12;

// The lookup rule on CURVE (2, N) at |X|. Returns false (Y, DY unchanged)
// when no interval holds |X| (abscissae out of order) or N < 1.
bool curve_rule(const double* CURVE, double X, double& Y, double& DY, std::int32_t N);

// Copies N points of a strided curve into WORK (2, N): x(k) at
// FIRST[(k - 1) KSTEP], y(k) at FIRST[(k - 1) KSTEP + JSTEP].
inline void load_curve(const double* FIRST, std::int64_t KSTEP, std::int64_t JSTEP, std::int32_t N,
                       double* WORK) {
  for (std::int32_t k = 0; k < N; ++k) {
    WORK[2 * k] = FIRST[k * KSTEP];
    WORK[2 * k + 1] = FIRST[k * KSTEP + JSTEP];
  }
}

// Stops the run (EXIT_FATAL) with " ROUTINE: NAME = value OUTSIDE lo..hi"
// on the console and the listing when VALUE lies outside LO..HI: the guard
// of the routines of this family against counts and indices beyond the room
// of their arrays.
void material_range_check(const char* ROUTINE, const char* NAME, std::int64_t VALUE, std::int64_t LO,
                          std::int64_t HI);

// CURVE (2, N); IERR 0 found, 1 no interval holds |X| (Y, DY unchanged).
void CURLKP(const double* CURVE, double X, double& Y, double& DY, std::int32_t N, std::int32_t& IERR);

// Compressibility curve CURVE (2, N): row 1 volumetric strain, row 2 mean
// stress. MODE 2 (direct): Y the volumetric strain in, X the mean stress out
// (odd in Y), DY its slope; N = 1: X = Y y(1), DY = y(1). Any other MODE
// (inverse): X the mean stress in (replaced by |X|), Y the strain out, DY
// its slope; N = 1: Y = x(1), DY = x(1) / y(1). N = 0 sets DY = 0 only.
// Without an interval the outputs keep their values. N above 50 stops.
void SHRLKP(const double* CURVE, double& X, std::int32_t N, double& Y, double& DY, std::int32_t MODE);

// SHZERO(L, J), J = 1..NCOMPONSH, of loading shear curves SH (NLEVELSH,
// NCOMPONSH, NPTMAXSH, 2) with counts NPSH (NLEVELSH, NCOMPONSH): each
// curve's value at zero shear by the rule. L outside 1..min(NLEVELSH, 5),
// NCOMPONSH above 6 or a count outside 1..min(NPTMAXSH, 50) stops.
void CURZER(const double* SH, const std::int32_t* NPSH, std::int32_t NLEVELSH, std::int32_t NCOMPONSH,
            std::int32_t NPTMAXSH, std::int32_t L);
// The stress at zero shear of a curve WORK (2, N), N >= 1, by the rule (a
// one-point curve: its stress), as CURZER takes it.
double zero_shear_stress(const double* WORK, std::int32_t N);

// A hysteresis factor NUM / DEN of the older family (HOLZSTRESS, CURLK2) at
// abscissa X on a pair of curves whose abscissae reach XSCALE at most (in
// size), DNUM and DDEN the slopes of NUM and DEN at X, NSIZE and DSIZE the
// sizes of the stresses that NUM and DEN were formed from at X (|S1| + |r1|
// for S1 - r1): their rounding is ROUNDING_TOL of those sizes, and of the
// abscissa along the slope. The factor is the ratio itself except within
// the neighbourhood FACTOR_TOL XSCALE of a point where its denominator
// vanishes (taken along the denominator's line through X, within its
// rounding):
//   - where the numerator vanishes at that point too (the two curves start
//     from a common point, or meet there): the factor is its limit, the
//     slope ratio DNUM / DDEN, which on a common segment is the ratio
//     itself; with both stresses flat at zero (curves that coincide) it is
//     1, the curve unchanged (any factor scales a zero stress alike);
//   - otherwise the factor has a pole: the run stops (EXIT_FATAL) with
//     " WHO: WHERE: THE HYSTERESIS FACTOR num / den HAS NO FINITE VALUE (ITS
//     DENOMINATOR VANISHES) - STOP", num and den the values at X, instead
//     of handing on an unbounded factor; WHERE() names the place, with the
//     abscissa in full (exact_real_text). So does a flat zero denominator
//     under a numerator that is not.
// The neighbourhood is one of abscissae, and the rounding one of the local
// stresses, not of the curves' largest: two stresses that vanish together
// are small together, and a ratio of small stresses is as good as any other
// until rounding, however many decades the curves rise over beyond X.
inline constexpr double FACTOR_TOL = 1.0e-6;
inline constexpr double ROUNDING_TOL = 64.0 * 2.220446049250313e-16;
[[noreturn]] void hysteresis_pole(const char* WHO, const std::string& WHERE, double NUM, double DEN);
template <class Where>
double hysteresis_factor(double NUM, double DEN, double DNUM, double DDEN, double NSIZE, double DSIZE,
                         double XSCALE, const char* WHO, Where&& WHERE);

// The first-loading rescale of loading shear curve J of level L (its N
// points in WORK (2, N)) to zero stress at zero shear, keeping its last
// stress: y'(k) = y(N) - (y(N) - y(k)) c with c = y(N) / (y(N) - SHZ), SHZ
// its stress at zero shear; nothing changes when |SHZ| <= SHZERO_TOL. A
// curve whose last stress is its stress at zero shear (within FACTOR_TOL of
// their size) has no such rescale: the run stops (EXIT_INPUT) with " WHO:
// SHEAR LEVEL L, CURVE J: ..." naming both stresses, where c would be
// infinite and the curve NaN. The material reader refuses such a curve of
// a hysteretic material (material_input.hpp); the stop is for callers that
// set SHZERO themselves.
bool first_loading_rescalable(double YN, double SHZ);
void first_loading_curve(double* WORK, std::int32_t N, double SHZ, const char* WHO, std::int32_t L,
                         std::int32_t J);

// Hysteresis factor FAC of shear curve J of level L at shear amount X, from
// the loading curves SHL and the reverse curves SHR (shaped as HOLZMT
// gives them): S1 on the loading curve (rescaled to zero stress at zero
// shear when |SHZERO(L, J)| > 1.0E-11, ISHRTYPE = 1 and IFIRST = 1), S2 on
// the reverse curve with first and last stresses r1, rN; FAC = (S1 - r1) /
// (S2 - r1) when ILOADH = 1, else (rN - S2) / (rN - S1); near a point where
// the denominator vanishes, hysteresis_factor's limit or stop. X5 is not
// read. A loading curve that cannot be rescaled stops (first_loading_curve).
// A material without reverse shear curves (ISHRTYPE != 1) stops the run
// with a message, as do L, J or a count outside the stored ranges.
void CURLK2(const double* SHL, const double* SHR, const std::int32_t* NPSHL, const std::int32_t* NPSHR,
            double X5, double X, double& FAC, std::int32_t L, std::int32_t J);

// ---- inline definitions ------------------------------------------------------

template <class Where>
double hysteresis_factor(double NUM, double DEN, double DNUM, double DDEN, double NSIZE, double DSIZE,
                         double XSCALE, const char* WHO, Where&& WHERE) {
  const double dx = FACTOR_TOL * XSCALE;
  const double ntol = ROUNDING_TOL * (NSIZE + std::fabs(DNUM) * XSCALE);
  const double dtol = ROUNDING_TOL * (DSIZE + std::fabs(DDEN) * XSCALE);
  if (std::fabs(DEN) > std::fabs(DDEN) * dx + dtol) return NUM / DEN;
  // The denominator's zero lies within dx of X (or it is flat at zero): the
  // step h to it along its line, and the numerator there.
  const bool sloped = std::fabs(DDEN) * dx > dtol;
  const double h = sloped ? std::clamp(DEN / DDEN, -dx, dx) : 0.0;
  const double num0 = NUM - DNUM * h;
  if (std::fabs(num0) <= std::fabs(DNUM) * dx + ntol) {
    if (sloped) return DNUM / DDEN;
    if (std::fabs(DNUM) * dx <= ntol) return 1.0;
  }
  hysteresis_pole(WHO, WHERE(), NUM, DEN);
}

}  // namespace golt
