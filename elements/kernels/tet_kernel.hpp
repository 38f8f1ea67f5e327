// Argument structs and common steps of the tetrahedron kernels.
//
// A tetrahedron kernel evaluates one element at one point given by volume
// coordinates (R, S, T): shape functions H, pressure functions HP, the
// Jacobian J(j, k) = sum_i dH(i)/dr_j * X(i, k) with its inverse, the volume
// factor DET (det J times 1/6, or as a kernel says), and the global
// derivatives G. A domain kernel adds the velocity at the point and its nine
// first derivatives; a face kernel, called at a point of a loaded face, adds
// the traction -p n + mu (grad v) n (or its negative) with n the unit normal
// of the face NODF.
//
// The 4- and 5-node kernels and TRAKT4/TRAKT5 place vertex 1 at
// R = S = T = 0; GRADT4 and the 8-, 10- and 11-node kernels place vertex 4
// there. Integrals are sums of integrand x rule weight x DET (tet_rules.hpp).
//
// The caller owns one TetIn and one TetOut and reuses them from point to
// point; the kernels keep their derivative tables and Jacobians on the stack
// and never allocate. When a kernel returns early on a failed determinant
// test, G, the velocity values and derivatives and the traction are zero,
// never left from an earlier call.
#pragma once
#include <cstdint>

namespace golt {

// Rows of the coordinate array X(21, 3): the largest spatial element.
inline constexpr int TET_MAXNOD = 21;

// Inputs of a tetrahedron kernel.
struct TetIn {
  double R = 0.0, S = 0.0, T = 0.0;   // volume coordinates of the point
  const double* X = nullptr;          // X(21, 3) node coordinates, column-major
  // Nodal values V(NNOD, 4), column-major with column length NNOD: u, v, w of
  // each node, then the pressures of the pressure nodes. FUNT10B reads
  // V(LD, NNOD) instead, node by node. May be null: the velocity outputs are
  // then zero.
  const double* V = nullptr;
  std::int32_t LDV = 0;               // column length of V when above 0 (else NNOD), so
                                      // that the corners of a larger element can be
                                      // evaluated with NNOD = 4
  std::int32_t NBREL = 0;             // element number, for the determinant message
  std::int32_t NNOD = 0;              // nodes passed; sums run over 1..NNOD (at most 21)
  std::int32_t NPRES = 4;             // pressure count: 1 constant, 4 linear, 8 (TRAKT8)
  std::int32_t LD = 3;                // FUNT10B: column length of V (3 at least)
  // Face kernels only (required there).
  const std::int32_t* NODF = nullptr; // global nodes of the face's three corners
  const double* CORD = nullptr;       // node coordinates (3, NP) of the mesh
  double AMI = 0.0;                   // dynamic viscosity mu
};

// Outputs of a tetrahedron kernel.
struct TetOut {
  double H[TET_MAXNOD] = {};          // shape functions
  double G[TET_MAXNOD][3] = {};       // G[i-1][k-1] = dH(i)/dx_k, i.e. G(3, NNOD) column-major
  double HP[8] = {};                  // pressure functions
  double H2[4] = {};                  // FUNTE4: second copy of the linear functions
  double DET = 0.0;                   // volume factor
  double u = 0.0, v = 0.0, w = 0.0;   // velocity at the point (domain kernels)
  double dudx = 0.0, dudy = 0.0, dudz = 0.0;  // velocity derivatives (domain and face)
  double dvdx = 0.0, dvdy = 0.0, dvdz = 0.0;
  double dwdx = 0.0, dwdy = 0.0, dwdz = 0.0;
  double TX = 0.0, TY = 0.0, TZ = 0.0;        // traction (face kernels)
};

// The common steps, shared by the kernels of tet4 .. tet10.
namespace tetk {

// Derivative table P[i][j] = dH(i+1)/dr_(j+1).
using DerivTable = double[TET_MAXNOD][3];

// NNOD checked against the coordinate rows (a stop when above 21).
int node_count(const TetIn& in);
// Clears H(1..n).
void clear_functions(TetOut& out, int n);
// Forms J from P and X over n nodes and inverts a copy: returns det J.
// A singular J (det exactly 0) gives a zero inverse, so that nothing derived
// from it is taken from a partly transformed matrix.
double jacobian(const TetIn& in, const DerivTable& P, int n, double Jinv[9]);
// The same, and in `tangents` the product of the squared lengths of the rows
// of J, the tangent vectors dx/dR, dx/dS, dx/dT at the point, for flat().
double jacobian(const TetIn& in, const DerivTable& P, int n, double Jinv[9], double& tangents);

// The kernels' determinant test, relative to the element's own size: det J
// is too small when |det J| is below `rel` times the product of the lengths
// of the tangent vectors, which bounds it (the volume of the box they span).
// The ratio is the element's shape at the point (about 0.7 for a regular
// tetrahedron, 0 for a flat one): neither the element's size nor the unit
// of length changes it, so a deck in micrometres or metres is judged alike.
// A zero (or not finite) determinant is always too small.
inline constexpr double FLAT_REL = 1.0e-12;       // the 4-, 5-, 10- and 11-node kernels
inline constexpr double FLAT_REL_BUBBLE = 1.0e-15;  // the face-bubble kernels, a thousand times lower
inline bool flat(double det, double tangents, double rel) { return !(det * det > rel * rel * tangents); }
// det of the 4x4 matrix with columns (1, X(j,1), X(j,2), X(j,3)), j = 1..4.
double vertex_det(const TetIn& in);
// "determinante less then zero for element" NBREL on the console.
void det_message(std::int32_t NBREL);
// G = Jinv * P over n nodes.
void global_derivatives(const double Jinv[9], const DerivTable& P, int n, TetOut& out);
// Nine velocity derivatives from G and V (column layout, or node layout with
// column length ld when ld > 0).
void velocity_derivatives(const TetIn& in, int n, int ld, TetOut& out);
// u, v, w from H and V (layouts as above).
void velocity_values(const TetIn& in, int n, int ld, TetOut& out);
// Face steps: unit normal of NODF, pressure from the first m entries of HP
// and V(., 4), the velocity derivatives, and the traction times sign.
void face_traction(const TetIn& in, int n, int m, double sign, TetOut& out);
// Early return of a failed determinant test: DET keeps det J, the derived
// outputs are zero.
void fail_outputs(TetOut& out, double det, int n);

}  // namespace tetk
}  // namespace golt
