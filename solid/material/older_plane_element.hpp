// The older plane heart-muscle element: HOLZ2D evaluates, over a plane mesh
// of 4-node quadrilaterals, the fibre stretch, the cross-fibre stretch and
// two shear amounts at the 2 x 2 Gauss points, hands each point's values to
// the element corner nearest to it and averages them at the nodes
// (older_nodal_sums.hpp); in the steps chosen for it, it also collects the
// hysteresis factors of the stretch curves (HOLZSTRESS, older_factors.hpp)
// and of the shear curves (CURLK2, curve_lookups.hpp). It assembles nothing.
// KIN2D4 is its point kernel, a 4- to 9-node quadrilateral that also forms
// the plane transposed deformation gradient GRDDF2 of SOLCOM. Library
// routines that nothing in golt calls.
//
// What a caller does: reads the material (HOLZIN, material_input.hpp),
// clears SLF, SLS, SGM, NCNT, FACF, FACS and SHF, sets ILOADH, KSTLOD,
// KSTREV, IHYSTN of SOLCOM and ISOLKS >= 1 of SOLSEG, passes the
// displacements U(NDC, NP), reference coordinates CORD(3, NP), elements
// NEL(NDIM + 1, NET), nodal fibre directions FIBND (node N: FIBND(N) and
// FIBND(N + NP ISOLKS)), stretch levels LEVND(NDC, NP) (1 fibre, 2 cross)
// and shear levels SHLND(NP), and calls once per pass; the pass with IPASS
// >= NPASS averages.
//
// At point g (R outer, S inner at +-0.577350269189626; g = 1..4 paired with
// the corner at position (3, 2, 4, 1)(g), whose levels the point uses):
//   f = sum H(k) fibre(k) made unit; e = F f (F the deformation gradient,
//   e_j = sum_i GRDDF2(i, j) f_i), lambda_f = |e|, ef = e / lambda_f;
//   IHYSTN = 1: m = (-ef_2, ef_1), lambda_s = |F m|, both mirrored (below 1
//   by more than 1.0E-6 in single precision: 2 - lambda); the factors of
//   HOLZSTRESS with X1 = lambda_f, X2 = X3 = lambda_s; the shear amounts
//   gamma_1 = |d(ef . u)/dm|, gamma_2 = |d(m . u)/d ef| (both the first when
//   NCOMPONSH = 1), on shear curve 1 or K, with CURLK2's factors.
// The fibre is carried by F itself, so a fibre along a simple shear's
// direction keeps its length.
//
// Refusals before any element (message, EXIT_INPUT): NDIM other than 4 (the
// element arrays hold 4 nodes), ISOLKS < 1 (GRDDF2 would never be formed),
// NDC < 2, with the stretch flag NCURVESTR above 6 (the point's factor
// arrays) or LD below NCURVESTR + 1, an element node outside 1..NP. KIN2D4
// writes "DETERMINANTA MANJA OD NULE!!!" and "ZA ELEMENT BROJ" IEL on the
// console for a negative current determinant and goes on. At a point,
// HOLZ2D stops (older_point_check, as HOLZ3D does: " HOLZ2D: element e,
// point g: " and the fault, EXIT_INPUT) on a flat reference element or a
// collapsed current one (|determinant| below 1.0E-12 times the square of
// the element's extent) and on a zero fibre direction, each of which would
// hand on non-finite stretches and shear amounts. HOLZ2D hands
// HOLZSTRESS the listing unit 56 and KIN2D4 a plane element (IAX 0).
// Static element and point arrays; no allocation; not reentrant.
#pragma once
#include <cstdint>

namespace golt {

inline constexpr int KIN2D4_MAX_NODES = 9;

// KIN2D4 (R, S, H, X4, DNDX, DNDY, DET, XC, YC, XR, YR, B, BT, X14, RAD,
// DNDR, DNDS, NDIM, IAX, IEL); X4 and X14 are not read.
struct KIN2D4Point {
  // Inputs.
  double R = 0.0, S = 0.0;
  const double* XC = nullptr;  // current nodal coordinates (NDIM)
  const double* YC = nullptr;
  const double* XR = nullptr;  // reference nodal coordinates (NDIM)
  const double* YR = nullptr;
  std::int32_t NDIM = 4;       // 4..9 nodes (8: the serendipity set)
  std::int32_t IAX = 0;        // 1 axisymmetric: RAD from the current y
  std::int32_t IEL = 0;        // element number (message)
  double RAD = 0.0;            // in/out: the radius (kept when IAX != 1)
  // Outputs.
  double H[KIN2D4_MAX_NODES] = {}, DNDR[KIN2D4_MAX_NODES] = {}, DNDS[KIN2D4_MAX_NODES] = {};
  double DNDX[KIN2D4_MAX_NODES] = {}, DNDY[KIN2D4_MAX_NODES] = {};  // current x, y derivatives
  double DET = 0.0;                                                 // current Jacobian determinant
  double DET0 = 0.0;  // reference Jacobian determinant (with ISOLKS >= 1, else 0)
  double B[4 * 2 * KIN2D4_MAX_NODES] = {};   // B(4, 2 NDIM): ex, ey, gxy, hoop (pattern only)
  double BT[2 * KIN2D4_MAX_NODES * 4] = {};  // BT(2 NDIM, 4)
};

// With ISOLKS >= 1 also GRDDF2 = J0^-1 J into SOLCOM.
void KIN2D4(KIN2D4Point& p);

struct HOLZ2DArgs {
  std::int32_t* A = nullptr;             // 1  work array of the material (null: the program's)
  const double* U = nullptr;             // 2  U(NDC, NP)
  const double* CORD = nullptr;          // 3  CORD(3, NP)
  const std::int32_t* NEL = nullptr;     // 4  NEL(NDIM + 1, NET)
  double* SLF = nullptr;                 // 5  (NP)
  double* SLS = nullptr;                 // 6  (NP)
  double* SGM = nullptr;                 // 7  (NP)
  std::int32_t* NCNT = nullptr;          // 8  (NP)
  const double* FIBND = nullptr;         // 9  (NP (ISOLKS + 1)) at least
  double* FACF = nullptr;                // 10 FACF(LD, NP)
  double* FACS = nullptr;                // 11 FACS(LD, NP)
  double* SHF = nullptr;                 // 12 SHF(2, NP, 2)
  const std::int32_t* LEVND = nullptr;   // 13 LEVND(NDC, NP)
  const std::int32_t* SHLND = nullptr;   // 14 SHLND(NP)
  std::int32_t NET = 0;                  // 15
  std::int32_t NP = 0;                   // 16
  std::int32_t NDIM = 4;                 // 17
  std::int32_t NDC = 2;                  // 18
  std::int32_t IPASS = 0;                // 19
  std::int32_t NPASS = 0;                // 20
  std::int32_t KSTEP = 0;                // 21
  std::int32_t LD = 0;                   // 22
};

void HOLZ2D(HOLZ2DArgs& a);

}  // namespace golt
