// The stress laws of the heart-muscle material: a stretch or a shear amount
// at a Gauss point turned into a stress and a tangent by the curves that
// HOLZIN read (material_input.hpp; arrays and control values of HOLZMT).
//   HOLZSTRESS2D3D  stretch of the fibre (IFIB 1) or a cross-fibre direction
//                   (2, 3): the stress of the ratio v interpolated between
//                   the two curves of the level whose ratios bracket it;
//   HOLZSTRESS3DSH  one shear component of a spatial element: the shear
//                   amount from the reference frame FRM0 (HOLZMT) and the
//                   reference derivatives DERREF (KINPNT), its strain row
//                   into DSHR (rows 4-9 of BFRM of HOLZMT);
//   HOLZSTRESS2DSH  one shear component of a plane element.
// Regime: R = 1 (loading curves) when the model has no hysteresis
// (ISTRTYPE / ISHRTYPE = 2), otherwise R = ILOADH of SOLCOM, and every value
// other than 1 takes the reverse curves and their ratios. Reduction factors
// (hysteretic model only): a loading curve is shrunk towards its last point,
// y'(k) = y(N) - (y(N) - y(k)) c, unless IFIRST = 1; a reverse stretch curve
// is scaled by c, a reverse shear curve shrunk towards its first point.
// With IFIRST = 1 a hysteretic loading shear curve is rescaled so that its
// stress at zero shear (SHZERO) becomes zero (first_loading_curve of
// curve_lookups.hpp, which stops, EXIT_INPUT, on a curve that ends at that
// stress and so has no such rescale). Each curve is copied into a
// static work array of 50 points and evaluated by curve_rule
// (curve_lookups.hpp) at the absolute value of its argument; the shear laws
// give back the sign of the shear amount to the stress, not to the slope.
//
// Failures: NPTMAXSTR (NPTMAXSH) above 50 writes the block " INCREASE
// DIMENSION OF WORKING ARRAY CURE1 ..." to the listing and stops; a fibre
// curve that holds no interval for the stretch writes " ERROR - SUBROUTINE
// HOLZSTRESS2D3D" with the regime, level, direction, point count and
// stretch and stops; a level, curve, direction or count outside the stored
// ranges (or a curve index beyond the six rows of CFAC in the hysteretic
// model) stops with a message naming the routine. All stops: EXIT_FATAL.
// Nothing here allocates.
#pragma once
#include <cstdint>

namespace golt {

struct HOLZSTRESS2D3DArgs {
  const std::int32_t* NCURV = nullptr;  // NCURV(NLEVELSTR): curves of each level
  const double* STRL = nullptr;         // loading stretch curves
  const double* STRR = nullptr;         // reverse stretch curves (ISTRTYPE = 1)
  const std::int32_t* NPSTL = nullptr;  // their point counts
  const std::int32_t* NPSTR = nullptr;
  double X6 = 0.0;                      // not used
  const double* RATIO = nullptr;        // RATIO(2, NLEVELSTR, NCURVESTR, 2)
  const double* CFAC = nullptr;         // CFAC(6, 3) factors (read when ISTRTYPE = 1)
  const std::int32_t* LEVEL = nullptr;  // LEVEL(3): stretch level of each direction
  double X1 = 0.0, X2 = 0.0, X3 = 0.0;  // stretches of directions 1 (fibre), 2, 3
  double RA = 0.0;                      // ratio value of directions 1 and 2
  double RB = 0.0;                      // ratio value of direction 3
  double S1 = 0.0, S2 = 0.0, S3 = 0.0;  // out: stresses (only direction IFIB written)
  double T1 = 0.0, T2 = 0.0, T3 = 0.0;  // out: tangents (only direction IFIB written)
  std::int32_t IIZLAZ = 56;             // listing unit
  std::int32_t IFIB = 1;                // direction 1, 2 or 3
  double X23 = 0.0;                     // not used
};

// Stress and tangent of direction IFIB. The fibre direction searches the
// level's curves in increasing order of ratio, directions 2 and 3 the
// sheet curves in decreasing order; a ratio within 1.0E-6 of a curve's takes
// that curve alone (fibre tangent X T), one outside the range the end curve
// (tangent T), otherwise t = (v - R(IL)) / (R(IU) - R(IL)) interpolates the
// stress, and the tangent is X (T(IL) + t (T(IU) - T(IL))).
void HOLZSTRESS2D3D(HOLZSTRESS2D3DArgs& a);

// The room test of the stretch laws (HOLZSTRESS2D3D, HOLZSTRESS): NPTMAXSTR
// above 50 writes the " INCREASE DIMENSION OF WORKING ARRAY CURE1 ... IN
// SUBROUTINE HOLZSTRESS" block to IIZLAZ and stops (EXIT_FATAL).
void check_stretch_room(std::int32_t IIZLAZ);

struct HOLZSTRESS2DSHArgs {
  const double* SHL = nullptr;          // loading shear curves
  const double* SHR = nullptr;          // reverse shear curves (ISHRTYPE = 1)
  const std::int32_t* NPSHL = nullptr;
  const std::int32_t* NPSHR = nullptr;
  double X5 = 0.0;                      // not used
  const double* CF = nullptr;           // factors: element 2 ISH is read (ISHRTYPE = 1)
  const double* A = nullptr;            // A(2, 2)
  const double* B = nullptr;            // B(2, 2)
  const double* E = nullptr;            // E(8)
  const double* F = nullptr;            // F(2, 2): rows u and w
  double G[8] = {};                     // out: strain row of the shear amount
  double S = 0.0, DS = 0.0;             // out: shear stress and its slope
  std::int32_t IIZLAZ = 56;             // listing unit
  std::int32_t L = 0;                   // shear level
  std::int32_t ISWAP = 0;               // 1 exchanges the two rows of F
  std::int32_t ISH = 0;                 // shear curve
};

// With u, w the rows of F: P(., j) = u(1) A(., j) + u(2) B(., j),
// G(m + 2(i-1) + 4(j-1)) = P(i, j) w(m), ESH = G . E; S and DS from curve
// ISH of level L at |ESH|, S negated when ESH < 0.
void HOLZSTRESS2DSH(HOLZSTRESS2DSHArgs& a);

struct HOLZSTRESS3DSHArgs {
  const double* SHL = nullptr;
  const double* SHR = nullptr;
  const std::int32_t* NPSHL = nullptr;
  const std::int32_t* NPSHR = nullptr;
  double X5 = 0.0;                      // not used
  const double* CF = nullptr;           // factors: element 2 ISH is read (ISHRTYPE = 1)
  const double* U = nullptr;            // U(3, N): derivatives w.r.t. current coordinates
  const double* E = nullptr;            // E(3, N): nodal displacements
  const double* F = nullptr;            // F(3, 3): deformed frame, one direction per row
  double* G = nullptr;                  // out: G(3, N)
  double S = 0.0, DS = 0.0;             // out: shear stress and its slope
  std::int32_t IIZLAZ = 56;             // listing unit
  std::int32_t L = 0;                   // shear level
  std::int32_t ISH = 0;                 // shear curve, 1..6
  std::int32_t IA = 0, IB = 0;          // the two axes (rows of F and FRM0), 1..3
  std::int32_t N = 0;                   // element nodes, at most 8 (the room of DSHR)
};

// G(i, k) = F(IA, i) sum_j F(IB, j) U(j, k), written also to DSHR(ISH, i, k);
// ESH = sum_k sum_i H(i, k) E(i, k) with H(i, k) = FRM0(IA, i) sum_j
// FRM0(IB, j) DERREF(j, k) (0 when N <= 0); S, DS as in HOLZSTRESS2DSH.
void HOLZSTRESS3DSH(HOLZSTRESS3DSHArgs& a);

}  // namespace golt
