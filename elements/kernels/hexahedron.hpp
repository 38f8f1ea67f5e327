// Isoparametric kernel of the 8- and 21-node hexahedron at one point of the
// parent cube, with face quantities and optional streamline-upwind weights.
//
// FUNHEX (called by the spatial hexahedron loops, the wall-shear routines and
// the penalty pressure recovery) returns the shape functions H, the eight
// trilinear corner functions HP (the pressure functions, or with upwinding
// the weighting functions), the Jacobian determinant, the global derivatives
// and the velocity and temperature gradients of the element at (r, s, t).
// With a face selector KFIX > 0 it also returns the face's area factor, its
// outward unit normal n, the traction -p n + mu (grad v) n (or n itself,
// by INDFL), n . grad T and the normal derivatives of the tangential
// velocity. FUNH21 (hexahedron_face.hpp) is its twin and shares HexPoint.
//
// Local nodes: corners 1-4 at t = 1 with (r, s) = (1,1), (-1,1), (-1,-1),
// (1,-1), corners 5-8 below them at t = -1, mid-side nodes 9-20 (9 between 1
// and 2, ..., 16 between 8 and 5, 17-20 between 1-5, 2-6, 3-7, 4-8), node 21
// at the centre. Node coordinates come as X(21, 3) (leading dimension 21
// whatever NNOD is); the element unknowns as u, v, w (NNOD each), eight
// corner pressures, T (NNOD): 4 NNOD + 8 entries.
#pragma once
#include <cstdint>

namespace golt {

inline constexpr int MAX_HEX_NODES = 21;

// One point of the hexahedron kernels; argument numbers in brackets.
struct HexPoint {
  // Inputs.
  double R = 0.0, S = 0.0, T = 0.0;      // [1-3]
  const double* X = nullptr;             // [5] node coordinates (21, 3), column-major
  std::int32_t KFIX = 0;                 // [6] face selector: <= 0 interior; 1, 2, 3 the
                                         //     face r, s, t = +-1; other positive as 1
  const double* U = nullptr;             // [13] element unknowns (4 NNOD + 8)
  std::int32_t IEL = 0;                  // [18] element number
  double MU = 0.0;                       // [28] dynamic viscosity
  std::int32_t NNOD = 8;                 // [29] nodes, 8 to 21
  std::int32_t LANG = 1;                 // [30] ISRPS: 1 English, 0 second language
  std::int32_t LISTING = 56;             // [31] listing unit (FUNHEX only)
  std::int32_t UPW = 0;                  // [32] 1 applies the upwind weighting
  const std::int32_t* NEL = nullptr;     // [33] element table (NNOD + 1, *) (FUNHEX only)
  std::int32_t NPF = 8;                  // [39] pressure functions, 1 or 8 (FUNH21 only)
  bool CORNER_GRADIENTS = false;         // also form GP, the gradients of the corner functions

  // Outputs.
  double DET = 0.0;                      // [4] Jacobian determinant
  double GD[3 * MAX_HEX_NODES] = {};     // [7] (3, NNOD): GD[3(i-1) + k-1] = dH_i/dx_k
  double U1 = 0.0, U2 = 0.0, U3 = 0.0;   // [8-10] velocity at the point
  double H[MAX_HEX_NODES] = {};          // [11] shape functions
  double HP[MAX_HEX_NODES] = {};         // [12] corner (pressure / weighting) functions
  double AREA = 0.0;                     // [14] face area factor
  double F1 = 0.0, F2 = 0.0, F3 = 0.0;   // [15-17] traction or normal (by INDFL)
  double DUDX = 0.0, DUDY = 0.0, DUDZ = 0.0;  // [19-21]
  double DVDX = 0.0, DVDY = 0.0, DVDZ = 0.0;  // [22-24]
  double DWDX = 0.0, DWDY = 0.0, DWDZ = 0.0;  // [25-27]
  double TAU[3] = {};                    // [34] face: normal derivatives of the
                                         //      tangential velocity components
  double DTDX = 0.0, DTDY = 0.0, DTDZ = 0.0;  // [35-37]
  double DTDN = 0.0;                     // [38] face: n . grad T
  double NF[3] = {};                     // face: the unit outward normal
  // On request (CORNER_GRADIENTS): GP[3(a-1) + k-1] = dG_a/dx_k of the
  // eight trilinear corner functions G_a (HP without upwinding), through
  // the element's own map; for NNOD = 8 the first 24 entries of GD. (With
  // more nodes the shape functions H of the corners are not G_a.)
  double GP[3 * 8] = {};

  double gd(int k, int i) const { return GD[3 * (i - 1) + (k - 1)]; }
};

// The kernels' tests of the element's shape, relative to its own size so
// that a sound mesh passes in any unit of length: the determinant against
// HEX_FLAT_REL times the product of the lengths of the three tangent
// vectors dx/dr, dx/ds, dx/dt at the point (which bounds it), the face area
// factor against HEX_FLAT_REL times the product of the lengths of its two
// tangent vectors.
inline constexpr double HEX_FLAT_REL = 1.0e-12;

// Evaluates the kernel at (h.R, h.S, h.T). A determinant not above
// HEX_FLAT_REL times the product of the tangent lengths (zero and negative
// included: a collapsed or inverted element) is
// reported on the console and the listing with the element's node table, and
// the call returns with the derivative, gradient and face outputs zeroed; a
// face whose area factor is not above HEX_FLAT_REL times the product of its
// tangent lengths (a collapsed face) writes its record to unit 3 and
// stops the run. Reads INDFLB.INDFL.
void FUNHEX(HexPoint& h);

// Tangential parts of N nodal vectors with respect to the direction E (unit
// length): A holds an x block, a y block and a z block of N entries; for each
// node OUT(1..3, i) = (d . a) d with d the unit part of a perpendicular to E:
// the part of a perpendicular to E, 0 when a lies along E. No threshold on
// its size: a field of small velocities (a deck in small units) keeps its
// tangential parts, which the wall shear is formed from.
void PERPAX(const double* E, const double* A, double* OUT, std::int32_t N);

namespace hexkernel {

// The two members of the family differ in these points only.
enum class Variant { FUNHEX, FUNH21 };

// The shared body of FUNHEX and FUNH21.
void evaluate(HexPoint& h, Variant v);

// Shape functions of the hexahedron at (r, s, t): the eight trilinear corner
// functions G into W (8 entries), and into H (21 entries, all written) the
// trilinear set for NNOD = 8 or the full 21-node set otherwise; dH (3, 21),
// when given, receives the parent derivatives of H.
void shape(double r, double s, double t, int nnod, double* H, double* W, double* dH);

}  // namespace hexkernel

}  // namespace golt
