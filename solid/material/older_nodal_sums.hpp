// The collection and averaging steps that the older heart-muscle elements
// HOLZ2D (older_plane_element.hpp) and HOLZ3D (older_spatial_element.hpp)
// share. Each Gauss point hands its values to one node n of its element:
//   IHYSTN != 1  SLF(n) += lambda_1, NCNT(n) += 1;
//   IHYSTN = 1   with the stretch flag, for every direction d: FACd(1, n) +=
//                lambda_d and FACd(1 + I, n) += the factor of stretch curve I
//                (I = 1..NCURVESTR); with the shear flag, for every shear
//                component K: SHF(1, n, K) += gamma_K, SHF(2, n, K) += its
//                factor; then SLS(n) += lambda_2, SGM(n) += the mean of the
//                gammas, SLF(n) += lambda_1, NCNT(n) += 1.
// The pass IPASS >= NPASS divides every sum of a node with c = NCNT(n) > 1
// once by c (the factor rows and shear rows only under their flags); nodes
// with c <= 1 keep their sums.
//
// Collection flags: both need (ILOADH = 1 and KSTEP = KSTLOD) or (ILOADH = 2
// and KSTEP = KSTREV); the stretch flag also ISTRTYPE = 1 and the shear flag
// ISHRTYPE = 1.
#pragma once
#include <cstdint>

namespace golt {

inline constexpr int OLDER_CURVES = 6;       // factor slots of a point (FF, FS, F1..F3)
inline constexpr int OLDER_SHEAR_COMPONENTS = 6;

struct OlderFlags {
  bool stretch = false;
  bool shear = false;
};
OlderFlags older_flags(std::int32_t KSTEP);

// The caller's nodal arrays (NP nodes).
struct OlderNodalSums {
  double* SLF = nullptr;
  double* SLS = nullptr;
  double* SGM = nullptr;
  std::int32_t* NCNT = nullptr;
  double* FAC[3] = {};          // FACd(LD, NP), NDIR of them
  int NDIR = 0;                 // 2 plane (fibre, cross-fibre), 3 spatial
  std::int32_t LD = 0;
  double* SHF = nullptr;        // SHF(2, NP, NSHEAR)
  int NSHEAR = 0;               // 2 plane, 6 spatial
  std::int32_t NP = 0;
};

// The values of one point.
struct OlderPoint {
  double lambda[3] = {};                              // stretches of the directions
  double F[3][OLDER_CURVES] = {};                     // stretch-curve factors per direction
  double gamma[OLDER_SHEAR_COMPONENTS] = {};          // shear amounts
  double shear_factor[OLDER_SHEAR_COMPONENTS] = {};   // their factors
};

// Adds point p to node n (1-based).
void older_add_point(const OlderNodalSums& s, std::int32_t n, const OlderPoint& p, const OlderFlags& flags);

// The averaging of the last pass.
void older_average(const OlderNodalSums& s, const OlderFlags& flags);

// Stops the run, naming routine, element and node, when a word of the element
// table NEL(STRIDE, NET) among its first NODES is outside 1..NP.
void older_check_element_nodes(const char* routine, const std::int32_t* NEL, int nodes, int stride,
                               std::int32_t NET, std::int32_t NP);

// The point check of the older elements: a fault code of the frame
// routines (solid/muscle/frame_routines.hpp) other than FRAME_OK stops the
// run (EXIT_INPUT) with " ROUTINE: element E, point G: " and the fault's
// text, instead of handing on the non-finite stretches it would give.
void older_point_check(const char* routine, std::int32_t e, int g, int fault);
// The element's fault at a point, from the determinants of its reference
// and current Jacobians against the extents of the two (NDIM 2 or 3):
// FRAME_FLAT_REFERENCE or FRAME_COLLAPSED when |det| / extent^NDIM is below
// 1.0E-12 (an inverted element, det < 0, is no fault here), else FRAME_OK.
int older_element_fault(double DET0, double REF_EXTENT, double DET, double CUR_EXTENT, int NDIM);

// A stretch below 1 by more than TOL is evaluated as 2 - lambda.
inline double older_mirror(double lambda, double tol) { return 1.0 - lambda > tol ? 2.0 - lambda : lambda; }

}  // namespace golt
