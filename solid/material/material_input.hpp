// Input of the heart-muscle material: the control card, the constants card,
// the stretch levels with their fibre and sheet curves (loading, and reverse
// for the hysteretic model), the compressibility curve and the shear levels
// with their loading (and reverse) curves. Library routines; nothing in
// golt calls them.
//
// A caller opens the material cards on a formatted unit IUNIT and calls
// HOLZIN, which reads every card through RDCARD (comment cards skipped),
// echoes it to the listing IIZLAZ, carves the curve segments from the work
// array through MEMORY in this order (a segment that is not needed gets the
// pointer of the next free word and no words):
//   density (1 real), NCURV (NLEVELSTR integers), STRL, NPSTL, [STRR, NPSTR
//   when ISTRTYPE = 1], STRETCHMAX, RATIO, [COMPC (2, NPTMAXC) when
//   IPOISSON = 0 or IPENALTYH < 0], SHL, NPSHL, [SHR, NPSHR when
//   ISHRTYPE = 1], SHEARMAX
// and fills HOLZMT (material_records.hpp: control values, pointers, IRATIO,
// SHZERO). Everything later (the stress laws, the lookups, the muscle
// element) reads HOLZMT; holz_arrays() turns its pointers into arrays.
//
// Card layouts (fixed columns):
//   MATERIAL-CONTROL-CARD (13I5): ISTRTYPE NLEVELSTR NCURVESTR NPTMAXSTR
//       ISHRTYPE NLEVELSH NPTMAXSH NCOMPONSH IPENALTYH ICOMPRESH MIXHOLZ
//       IPOISSON NPTMAXC
//   MATERIAL-CONSTANTS-CARD (3F10.2): density, PENALTYFAH, POISSONH
//       (IPENALTYH = 1 with PENALTYFAH <= 1 takes 100000)
//   per stretch level, in any order of level numbers:
//     STRETCH-LEVEL-CARD (2I5, F10.2): level L, number of curves, STRETCHMAX
//     fibre loading curves, [fibre reverse curves], sheet loading curves,
//     [sheet reverse curves], each curve:
//       STRETCH-CURVE-CARD (2I5, F10.2): curve number, points NPT, ratio
//       NPT STRETCH-POINT-CARDs (2F10.2): stretch, stress
//   only when IPENALTYH = -1 (NPTMAXC = 0 then reads one point):
//     NPTMAXC COMPRESSIBILITY-POINT-CARDs (2F10.2): volumetric strain,
//       mean stress (one point: the modulus or the coefficient)
//   per shear level I = 1..NLEVELSH, then again for the reverse curves when
//   ISHRTYPE = 1 (the reverse level card's columns 6-15 are not read):
//     SHEAR-LEVEL-CARD (I5, F10.2): level number (= I), SHEARMAX
//     NCOMPONSH curves: SHEAR-CURVE-CARD (2I5): curve number (= its
//       position), NPT; NPT SHEAR-POINT-CARDs (2F10.2): shear amount, stress
//
// Refusals (a deck error naming the deck line, the card and the field;
// status EXIT_INPUT): a switch outside its set (ISTRTYPE, ISHRTYPE 1 or 2;
// IPENALTYH -2..1; ICOMPRESH, IPOISSON 0 or 1; MIXHOLZ 0..2); a count
// outside its room (NLEVELSTR, NCURVESTR >= 1, NCURVESTR <= 6 with the
// hysteretic model (six reduction factors per direction), NPTMAXSTR and
// NPTMAXSH 1..50, NLEVELSH 1..5, NCOMPONSH 1..6, NPTMAXC 0..50); a stretch
// level number outside 1..NLEVELSTR or given twice; a level with no curve
// or more than NCURVESTR; a curve or shear-level number that is not its
// running position; a curve of no point or more than the declared maximum;
// abscissae that do not ascend strictly; a one-point stretch or shear curve
// at abscissa 0 (its secant slope divides by zero); fibre ratios of a level
// that do not increase, sheet ratios that do not decrease; with the
// hysteretic shear model (ISHRTYPE = 1), a loading shear curve of one point
// whose stress is not zero (the first-loading rescale cannot keep a single
// stress: give the curve two or more points), and a loading shear curve that ends at
// its stress at zero shear (within 1.0E-6 of their size, that stress not
// zero), refused on its last SHEAR-POINT-CARD, field STRESS: its first
// loading rescale y(N) / (y(N) - SHZERO) has no value. A spatial problem
// (NETIP = 3) with NCOMPONSH other than 3 or 6 writes the block " INCORECT
// DATA FOR NCOMPONSH FOR 3D MODEL" to the listing and stops (EXIT_INPUT).
// A missing card is a deck error; MEMORY stops when the work array is full.
#pragma once
#include <cstdint>

namespace golt {

// The material arrays in the work array (null for a segment not carved).
struct HolzArrays {
  double* DENS = nullptr;
  std::int32_t* NCURV = nullptr;
  double* STRL = nullptr;
  std::int32_t* NPSTL = nullptr;
  double* STRR = nullptr;
  std::int32_t* NPSTR = nullptr;
  double* STRETCHMAX = nullptr;
  double* RATIO = nullptr;
  double* COMPC = nullptr;
  double* SHL = nullptr;
  std::int32_t* NPSHL = nullptr;
  double* SHR = nullptr;
  std::int32_t* NPSHR = nullptr;
  double* SHEARMAX = nullptr;
};

// The arrays of the material HOLZIN read, from the pointers of HOLZMT and the
// density pointer LDENS; A the work array (word 1 at A[0]; null: the
// program's).
HolzArrays holz_arrays(std::int32_t* A, std::int32_t LDENS);

// Reads the whole material. LMAX the next free word (in/out), LDENS out the
// density pointer, NTOT the limit handed to MEMORY, NETIP 3 for a spatial
// problem.
void HOLZIN(std::int32_t* A, std::int32_t& LMAX, std::int32_t& LDENS, std::int32_t IUNIT,
            std::int32_t IIZLAZ, std::int64_t NTOT, std::int32_t NETIP);

// The NCUR curves of stretch level L, direction IFIB, regime IREG (1 loading,
// 2 reverse) into CURV (shaped as STRL), NPTS (as NPSTL) and RAT (as RATIO)
// with the given dimensions; sets IRATIO to 1.
void HOLZCR(double* CURV, std::int32_t* NPTS, double* RAT, std::int32_t NLEVELSTR, std::int32_t NCURVESTR,
            std::int32_t NPTMAXSTR, std::int32_t NCUR, std::int32_t IUNIT, std::int32_t IIZLAZ,
            std::int32_t L, std::int32_t IFIB, std::int32_t IREG, std::int32_t& IRATIO);

// Arguments of HOLZCV: X (not read), the arrays in the order of HolzArrays
// (DENS a one-element array; the reverse arrays read only when the model is
// hysteretic, COMPC only when IPENALTYH = -1), the units.
struct HOLZCVArgs {
  const void* X = nullptr;
  HolzArrays ARR;
  std::int32_t IUNIT = 0;
  std::int32_t IIZLAZ = 56;
};

// Everything after the carving (constants card to reverse shear curves) on
// the given arrays, with the control values of HOLZMT.
void HOLZCV(const HOLZCVArgs& a);

// The NCOMPONSH curves of shear level L into SH (shaped as SHL) and NPSH (as
// NPSHL). (HOLZCV refuses the loading curves that a first loading cannot
// rescale; HOLZC1 reads either set and checks no rescale.)
void HOLZC1(double* SH, std::int32_t* NPSH, std::int32_t NLEVELSH, std::int32_t NCOMPONSH,
            std::int32_t NPTMAXSH, std::int32_t IUNIT, std::int32_t IIZLAZ, std::int32_t L);

// The NPTMAXC point cards of the compressibility curve into COMPC (2, NPTMAXC).
void HOLZC2(double* COMPC, std::int32_t NPTMAXC, std::int32_t IUNIT, std::int32_t IIZLAZ);

}  // namespace golt
