// The process-wide records of the heart-muscle material and of the point
// kinematics of the solid elements:
//   HOLZMT  the material: control values read by HOLZIN (material_input.hpp),
//           segment pointers of its curves in the work array, the zero-shear
//           stresses, and the Gauss-point data of the muscle element (the
//           reference frame FRM0, the frame strain rows BFRM with the shear
//           rows DSHR, the moduli DT9, the stresses SIG9, NNOEL);
//   KINPNT  the kinematics of the current integration point, left by the
//           point kernels (FUNH3S, solid_hexahedron.hpp) for the Gauss-point
//           routines, the fibre frame and the shear law;
//   SOLCOM  the fields of the solid-model common that the loading and
//           hysteresis logic reads: ILOADH, IFIRST, KSTLOD, KSTREV, IHYSTN,
//           and the plane deformation gradient GRDDF2.
// All three are zero at program start; reset_common_records() calls
// reset_material_records(), which puts them back to zero. Nothing in the
// program assigns ILOADH or IFIRST: a driver that tracks loading and
// unloading sets them (1 loading, 1 first loading).
//
// Arrays are column-major and 1-based in meaning; the accessors below take
// the 1-based indices. Deformation gradients are stored transposed:
// GRDDEF(i, j) (and GRDDF2(i, j)) is the derivative of current coordinate j
// with respect to reference coordinate i.
//
// Curve storage (segments of the work array carved by HOLZIN, index order
// as the helpers StretchShape and ShearShape give it):
//   STRL, STRR (IFIB, L, I, K, J)  (2, NLEVELSTR, NCURVESTR, NPTMAXSTR, 2)
//   NPSTL, NPSTR (IFIB, L, I)      (2, NLEVELSTR, NCURVESTR)
//   RATIO (IFIB, L, I, R)          (2, NLEVELSTR, NCURVESTR, 2), R 1 loading, 2 reverse
//   SHL, SHR (L, I, K, J)          (NLEVELSH, NCOMPONSH, NPTMAXSH, 2)
//   NPSHL, NPSHR (L, I)            (NLEVELSH, NCOMPONSH)
//   COMPC (J, K)                   (2, NPTMAXC)
// IFIB 1 fibre, 2 sheet; L level; I curve; K point; J 1 abscissa, 2 stress.
#pragma once
#include <cstdint>

namespace golt {

// Room of the fixed arrays.
inline constexpr int HOLZ_SHEAR_LEVELS = 5;   // rows of SHZERO
inline constexpr int HOLZ_SHEAR_CURVES = 6;   // columns of SHZERO, shear components
inline constexpr int HOLZ_CURVE_POINTS = 50;  // work arrays of the lookups and laws
inline constexpr int HOLZ_FACTOR_CURVES = 6;  // rows of the reduction factors CFAC(6, 3)
inline constexpr int HOLZ_ELEMENT_NODES = 8;  // BFRM(9, 24) and DSHR serve 8 nodes
inline constexpr int KIN_MAX_NODES = 21;      // DERREF(3, 21), BREF(6, 63)

struct HOLZMT_t {
  // Control card.
  std::int32_t ISTRTYPE = 0;   // stretch model: 1 hysteretic, 2 no hysteresis
  std::int32_t NLEVELSTR = 0;  // stretch levels
  std::int32_t NCURVESTR = 0;  // largest number of curves of one stretch level
  std::int32_t NPTMAXSTR = 0;  // largest number of points of one stretch curve
  std::int32_t ISHRTYPE = 0;   // shear model: 1 hysteretic, 2 no hysteresis
  std::int32_t NLEVELSH = 0;   // shear levels
  std::int32_t NPTMAXSH = 0;   // largest number of points of one shear curve
  std::int32_t NCOMPONSH = 0;  // shear curves per shear level (1, 2 plane; 3, 6 spatial)
  std::int32_t IPENALTYH = 0;  // 0 none, 1 penalty, -1 deviatoric 1 (compressibility curve), -2 deviatoric 2
  std::int32_t ICOMPRESH = 0;  // compressible material: 0 no, 1 yes
  std::int32_t MIXHOLZ = 0;    // mixed formulation: 0 no, 1 all components, 2 with EZZ
  std::int32_t IPOISSON = 0;   // 0 compressibility curve, 1 Poisson ratio
  std::int32_t NPTMAXC = 0;    // points of the compressibility curve
  // Constants card.
  double PENALTYFAH = 0.0;     // penalty factor for incompressibility
  double POISSONH = 0.0;       // Poisson ratio for compressibility
  // Segment pointers into the work array (1-based words; see the header).
  std::int32_t LSTRL = 0, LSTRR = 0, LNPSTL = 0, LNPSTR = 0, LNCURV = 0, LSTRMX = 0, LRATIO = 0,
               LCOMPC = 0, LSHRL = 0, LSHRR = 0, LNPSHL = 0, LNPSHR = 0, LSHRMX = 0;
  std::int32_t IRATIO = 0;     // 1: the curve ratios are stored as read
  // Hysteresis factors of the muscle element's points, set by the caller
  // that tracks the loading history (nothing in the program sets them; a
  // hysteretic material at the muscle element stops without them):
  // LCFACF, LCFACN, LCFACS the stretch factors of the fibre, normal and
  // sheet axes, NCFSLT values per slot (one value per curve of a level,
  // NCURVESTR..6) and one slot per node; LSFAC the shear factors, pairs
  // (2, NSFSTR, NCOMPONSH): NSFSTR slots (at least NP) for each curve.
  std::int32_t LCFACF = 0, LCFACN = 0, LCFACS = 0, LSFAC = 0;
  std::int32_t NCFSLT = 0, NSFSTR = 0;
  // SHZERO(L, J): stress at zero shear of loading shear curve J of level L.
  double SHZERO_[HOLZ_SHEAR_LEVELS * HOLZ_SHEAR_CURVES] = {};

  // Gauss-point data of the muscle element.
  double FIB0[3] = {}, NOR0[3] = {}, SHE0[3] = {};  // reference fibre, normal, sheet
  double FRM0_[9] = {};        // FRM0(3, 3): rows FIB0, NOR0, SHE0
  // BFRM(9, 24): rows 1-3 the normal-strain rows of the frame, row 3 + k the
  // strain row of shear component k. Rows 4-9 are the array DSHR(9, 3, 8)
  // of the shear law: DSHR(ISH, i, k) is BFRM(3 + ISH, 3(k - 1) + i).
  double BFRM_[9 * 3 * HOLZ_ELEMENT_NODES] = {};
  double DT9[10] = {};         // moduli: three normal, six shear, the volumetric K
  double SIG9[9] = {};         // stresses: three normal, six shear
  std::int32_t NNOEL = 0;      // nodes per element, set by the calling loop

  double& SHZERO(int L, int J) { return SHZERO_[(L - 1) + HOLZ_SHEAR_LEVELS * (J - 1)]; }
  double SHZERO(int L, int J) const { return SHZERO_[(L - 1) + HOLZ_SHEAR_LEVELS * (J - 1)]; }
  double& FRM0(int i, int j) { return FRM0_[(i - 1) + 3 * (j - 1)]; }
  double FRM0(int i, int j) const { return FRM0_[(i - 1) + 3 * (j - 1)]; }
  double& BFRM(int r, int c) { return BFRM_[(r - 1) + 9 * (c - 1)]; }
  double BFRM(int r, int c) const { return BFRM_[(r - 1) + 9 * (c - 1)]; }
  // ISH 1..6, i 1..3, k 1..8.
  double& DSHR(int ISH, int i, int k) { return BFRM(3 + ISH, 3 * (k - 1) + i); }
  double DSHR(int ISH, int i, int k) const { return BFRM(3 + ISH, 3 * (k - 1) + i); }
};

struct KINPNT_t {
  double GRDDEF_[9] = {};                    // GRDDEF(3, 3), transposed gradient
  double ALAMDAF3D = 0.0;                    // fibre stretch of the point
  double DERREF_[3 * KIN_MAX_NODES] = {};    // DERREF(3, NNODE): reference derivatives
  double BREF_[6 * 3 * KIN_MAX_NODES] = {};  // BREF(6, 3 NNODE) from DERREF, Voigt rows

  double& GRDDEF(int i, int j) { return GRDDEF_[(i - 1) + 3 * (j - 1)]; }
  double GRDDEF(int i, int j) const { return GRDDEF_[(i - 1) + 3 * (j - 1)]; }
  double& DERREF(int i, int k) { return DERREF_[(i - 1) + 3 * (k - 1)]; }
  double DERREF(int i, int k) const { return DERREF_[(i - 1) + 3 * (k - 1)]; }
  double& BREF(int r, int c) { return BREF_[(r - 1) + 6 * (c - 1)]; }
  double BREF(int r, int c) const { return BREF_[(r - 1) + 6 * (c - 1)]; }
};

struct SOLCOM_t {
  std::int32_t ILOADH = 0;  // loading regime: 1 loading, any other value reverse
  std::int32_t IFIRST = 0;  // 1 first loading
  std::int32_t KSTLOD = 0;  // step at which the loading-regime factors are collected
  std::int32_t KSTREV = 0;  // step at which the reverse-regime factors are collected
  std::int32_t IHYSTN = 0;  // 1: mirror stretches below 1 and collect the factors
  double GRDDF2_[4] = {};   // GRDDF2(2, 2), plane transposed gradient

  double& GRDDF2(int i, int j) { return GRDDF2_[(i - 1) + 2 * (j - 1)]; }
  double GRDDF2(int i, int j) const { return GRDDF2_[(i - 1) + 2 * (j - 1)]; }
};

inline HOLZMT_t HOLZMT;
inline KINPNT_t KINPNT;
inline SOLCOM_t SOLCOM;

// Puts HOLZMT, KINPNT and SOLCOM back to zero (called by reset_common_records()).
void reset_material_records();

// Index (0-based) of an entry of the stretch arrays of one material.
struct StretchShape {
  std::int64_t NL = 0, NC = 0, NP = 0;  // NLEVELSTR, NCURVESTR, NPTMAXSTR
  // STRL / STRR (IFIB, L, I, K, J)
  std::int64_t curve(int IFIB, int L, int I, int K, int J) const {
    return (IFIB - 1) + 2 * ((L - 1) + NL * ((I - 1) + NC * ((K - 1) + NP * (J - 1))));
  }
  // NPSTL / NPSTR (IFIB, L, I)
  std::int64_t count(int IFIB, int L, int I) const { return (IFIB - 1) + 2 * ((L - 1) + NL * (I - 1)); }
  // RATIO (IFIB, L, I, R)
  std::int64_t ratio(int IFIB, int L, int I, int R) const {
    return (IFIB - 1) + 2 * ((L - 1) + NL * ((I - 1) + NC * (R - 1)));
  }
  std::int64_t curve_size() const { return 2 * NL * NC * NP * 2; }
  std::int64_t count_size() const { return 2 * NL * NC; }
  std::int64_t ratio_size() const { return 2 * NL * NC * 2; }
};

// Index (0-based) of an entry of the shear arrays.
struct ShearShape {
  std::int64_t NL = 0, NC = 0, NP = 0;  // NLEVELSH, NCOMPONSH, NPTMAXSH
  // SHL / SHR (L, I, K, J)
  std::int64_t curve(int L, int I, int K, int J) const {
    return (L - 1) + NL * ((I - 1) + NC * ((K - 1) + NP * (J - 1)));
  }
  // NPSHL / NPSHR (L, I)
  std::int64_t count(int L, int I) const { return (L - 1) + NL * (I - 1); }
  std::int64_t curve_size() const { return NL * NC * NP * 2; }
  std::int64_t count_size() const { return NL * NC; }
};

// The shapes of the material in HOLZMT.
inline StretchShape stretch_shape() { return {HOLZMT.NLEVELSTR, HOLZMT.NCURVESTR, HOLZMT.NPTMAXSTR}; }
inline ShearShape shear_shape() { return {HOLZMT.NLEVELSH, HOLZMT.NCOMPONSH, HOLZMT.NPTMAXSH}; }

}  // namespace golt
