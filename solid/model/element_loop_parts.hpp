// The steps the elastic solid loops share (element_loops.hpp): starting the
// system, the gather of one element, the strain-displacement matrix, and the
// assembly route by INDSPA. A loop file holds only its rule and kernel.
#pragma once
#include <cstdint>

#include "solid/model/element_loops.hpp"

namespace golt::solidloop {

// Largest element: the 11-node tetrahedron, 33 degrees of freedom.
inline constexpr int MAXNOD = 11;
inline constexpr int MAXND = 3 * MAXNOD;
inline constexpr int MAXPACK = MAXND * (MAXND + 1) / 2;
// Rows of the kernels' coordinate array X(21, 3).
inline constexpr int XROWS = 21;

// One element's arrays, over its first ND = 3 NNOD degrees of freedom.
struct Element {
  std::int32_t LM[MAXND];   // IDSOL(1..3, node) of the element's nodes in order
  double X[XROWS * 3];      // X(i, k) = CORD(k, node i), column-major
  double SP[MAXPACK];       // packed upper triangle of the element matrix
  double SKE[MAXND * MAXND];// SP unpacked (ND x ND, column-major) for the Sparse Assembler
  double FE[MAXND];         // element vector, zero
  double B[6 * MAXND];      // B(6, ND) of the current point
};

// Stops (naming `who`) when NNOD exceeds the node slots NDIM or the arrays.
void check_element_rows(const char* who, const SolidLoopArgs& a);
// R = 0 and, on the skyline path, AU = 0; on the sparse path sparse_init(0).
void start_system(const SolidLoopArgs& a);
// The kind word of element e (1-based).
std::int32_t element_kind(const SolidLoopArgs& a, std::int32_t e);
// LM and X of element e; SP and FE zeroed over ND.
void gather(const SolidLoopArgs& a, std::int32_t e, Element& el);
// The largest extent of the bounding box of N points in NDIM coordinates,
// coordinate k of point i at X[i NODE_STRIDE + k COORD_STRIDE].
double box_extent(const double* X, std::int64_t NODE_STRIDE, std::int64_t COORD_STRIDE, std::int64_t N, int ndim);
// The size of an element: the largest extent of its bounding box, over the
// first NNOD rows of its coordinates X(LD, NDIM) (column-major).
inline double element_extent(const double* X, int ld, int nnod, int ndim) { return box_extent(X, 1, ld, nnod, ndim); }
// A Jacobian determinant against the element's size: DET / EXTENT^NDIM,
// the same for an element and a copy of it scaled by any factor.
double relative_det(double det, double extent, int ndim);
// Below this relative determinant an element is flat (a determinant of
// coordinates known to round-off cannot be told from zero).
inline constexpr double DET_REL = 1.0e-12;
// Stops the run (naming `who` and element e) when the Jacobian determinant
// of a point against the element's EXTENT (element_extent) is below
// DET_REL, or not a number: a flat or inverted element has no stiffness to
// give, and its loads would be dropped or turned. The test is relative, so
// that a sound mesh in any unit passes.
void check_point_det(const char* who, std::int32_t e, double det, double extent);
// B(6, 3 nnod) from the global derivatives G, three a node (d/dx, d/dy,
// d/dz), rows 11, 22, 33, 12, 23, 13; every entry of the ND columns is set.
void strain_displacement(const double* G, int nnod, double* B);
// The sparse path unpacks SP into SKE and adds it to the Sparse Assembler
// (FE by ADDRHS); the skyline path adds SP and FE by ADDSTS.
void assemble(const SolidLoopArgs& a, Element& el, int nd);

}  // namespace golt::solidloop

namespace golt::solidloop {

// The drivers' check of the element table before any work (stops naming
// `who`, EXIT_INPUT): NNOD in 1..NDIM, NP and NET not negative, every one of
// the first NDIM slots of a row 0..NP, and none of the first NNOD slots of
// an element of kind 1 or 2 empty.
void check_element_table(const char* who, const std::int32_t* NEL, std::int32_t NET,
                         std::int32_t NDIM, std::int32_t NNOD, std::int32_t NP);

}  // namespace golt::solidloop
