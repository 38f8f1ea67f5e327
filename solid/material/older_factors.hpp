// The two small routines of the older heart-muscle element family
// (older_plane_element.hpp, older_spatial_element.hpp):
//   HOLZSTRESS  at the stretch of one direction, one hysteresis factor per
//               curve of the direction's stretch level, from the loading and
//               the reverse stretch curve of the material (HOLZMT arrays);
//   FIBROT      the magnitude of one shear amount of a 4-node plane element
//               in a frame: |d(w . u_h) / d(u-direction)|.
//
// HOLZSTRESS, direction IFIB (1 fibre, 2 and 3 the cross-fibre directions,
// which read the sheet curves, D = 2): L = LEVEL(IFIB), X = |X1|, |X2| or
// |X3|; for each curve I = 1..NCURV(L): S1 on the loading curve, yN its last
// stress, S2 on the reverse curve, by the lookup rule of curve_lookups.hpp
// (a lookup without an interval keeps the value of the preceding lookup of
// the call, 0 before the first); the factor S1 / S2 in loading (ILOADH = 1),
// (yN - S2) / (yN - S1) otherwise, into F1(I), F2(I) or F3(I). Where the
// denominator vanishes (curve_lookups.hpp, hysteresis_factor, as CURLK2):
// at a point both stresses share (in loading the curves' common start) the
// factor is its limit, the ratio of the slopes, on both sides alike; where
// only the denominator vanishes (in reverse, the loading curve at its last
// stress while the reverse curve is not) the factor has a pole and the run
// stops naming the direction, level, curve and stretch.
//
// Stops: NPTMAXSTR above 50 (the CURE1 block on IIZLAZ, check_stretch_room);
// a material without reverse stretch curves (ISTRTYPE = 2): there is
// nothing to compare, so the call stops with " HOLZSTRESS: THE MATERIAL HAS
// NO REVERSE STRETCH CURVES ..." instead of reading curves that were never
// read in (the older elements call it only for ISTRTYPE = 1); a level,
// curve count or point count outside the stored ranges; a pole of a
// factor. All EXIT_FATAL.
// Static work array of 50 points; no allocation; not reentrant.
#pragma once
#include <cstdint>

namespace golt {

// HOLZSTRESS(NCURV, STRL, STRR, NPSTL, NPSTR, X6, LEVEL, X1, X2, X3, F1, F2,
// F3, IIZLAZ, IFIB, X16); X6 and X16 are not read.
void HOLZSTRESS(const std::int32_t* NCURV, const double* STRL, const double* STRR, const std::int32_t* NPSTL,
                const std::int32_t* NPSTR, double X6, const std::int32_t* LEVEL, double X1, double X2, double X3,
                double* F1, double* F2, double* F3, std::int32_t IIZLAZ, std::int32_t IFIB, double X16);

// OUT = |sum_k (u . (A(k), B(k))) (w . (E(2k - 1), E(2k)))|, k = 1..4, with u
// and w rows 1 and 2 of Q(2, 2) (rows 2 and 1 when ISW = 1); E(8) the nodal
// displacements, A and B the x and y derivatives of the four shape functions.
void FIBROT(const double* E, const double* A, const double* B, const double* Q, double& OUT, std::int32_t ISW);

// The plane shear amount of FIBROT for N nodes: u the derivative direction,
// w the displacement direction, DX, DY the shape-function derivatives, E
// the displacements (x, y node by node). Shared with HOLZ2D.
double plane_shear_amount(const double* u, const double* w, const double* DX, const double* DY, const double* E,
                          int N);

}  // namespace golt
