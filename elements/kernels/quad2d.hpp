// Isoparametric kernel of the plane and axisymmetric quadrilateral (4 to 9
// nodes): shape functions, bilinear pressure functions, Jacobian, global
// derivatives and the element's velocity and temperature at one point of the
// parent square, and in side mode the side's line factor, outward normal,
// point pressure and wall or heat fluxes.
//
// Every plane element loop calls FUNQ2D at each integration point (and at
// points of loaded or wall sides); the caller owns one Quad2dPoint, fills its
// inputs once per element and its point (R, S) per call, and reads the
// outputs from the same struct. At the points of the Gauss rules the shape
// functions come from a table made once per rule and element kind
// (quad_rule_points). The kernel allocates nothing.
//
// Parent square and local nodes (r, s): 1 (1,1), 2 (-1,1), 3 (-1,-1),
// 4 (1,-1), mid-sides 5 (0,1), 6 (-1,0), 7 (0,-1), 8 (1,0), centre 9 (0,0).
#pragma once
#include <cstdint>

namespace golt {

inline constexpr int MAX_PLANE_NODES = 9;

// Which shape-function set quad_shape forms for more than four nodes.
enum class QuadSet {
  Lagrange9,   // the nine functions of the 9-node element, whatever NNOD is
  Serendip8,   // NNOD = 8: the serendipity element (centre function zero)
};

// Shape functions and parent derivatives at (r, s). NNOD <= 4 forms the four
// bilinear functions (entries 1..4 written); otherwise all nine entries are
// written (set Serendip8 with NNOD = 8 gives the 8-node serendipity functions
// and a zero ninth). Hr and Hs may be null when only values are wanted.
void quad_shape(double r, double s, std::int32_t NNOD, QuadSet set, double* H, double* Hr,
                double* Hs);

// One fixed reference point of a rule with the shape functions of an
// element kind there, computed once (quad_rule_points).
struct QuadRefPoint {
  double R = 0.0, S = 0.0;            // the point
  double WR = 0.0, WS = 0.0;          // the rule's weights of its r and s abscissae
  double H[MAX_PLANE_NODES] = {};     // quad_shape (Lagrange9 set) at (R, S)
  double Hr[MAX_PLANE_NODES] = {};    // dH/dr
  double Hs[MAX_PLANE_NODES] = {};    // dH/ds
  double HB[4] = {};                  // bilinear corner functions
};

// The n x n Gauss rule of the plane loops (order 1..3, gauss_tables.hpp) for
// an element of NNOD nodes (kind: <= 4 the bilinear functions, more the nine
// functions), tabulated once per process: point (ir, is) (1-based) is entry
// (ir - 1) * order + (is - 1), at r = plane_gauss_point(order, ir), s =
// plane_gauss_point(order, is), with WR, WS the two weights. An order outside
// 1..3 gives null.
const QuadRefPoint* quad_rule_points(std::int32_t NNOD, int order);

// One point of the plane kernel. Argument numbers of the routine's argument
// list are given in brackets.
struct Quad2dPoint {
  // Inputs.
  double R = 0.0;               // [1] r
  double S = 0.0;               // [2] s
  std::int32_t KSIDE = 0;       // [3] side mode: 0 interior; 1 wall side (velocity
                                //     fluxes, DUDN/DVDN); 2 heat-flux side; other: side
                                //     point without fluxes
  const double* UE = nullptr;   // [4] element unknowns: u(NNOD), v(NNOD), p(4), T(NNOD)
  const double* X = nullptr;    // [15] node x (radial) coordinates
  const double* Y = nullptr;    // [16] node y coordinates
  std::int32_t NNOD = 4;        // [26] element nodes (1..9; <= 4 is the 4-node element)
  double AMI = 0.0;             // [31] dynamic viscosity
  double PENALT = 0.0;          // [33] penalty factor
  std::int32_t INDAX = 0;       // [35] 1 axisymmetric
  double AKT = 0.0;             // [36] thermal conductivity
  double GUSM = 0.0;            // [37] density
  std::int32_t IUPW = 0;        // [38] 1 applies the streamline-upwind weighting
  std::int32_t IEL = 0;         // [39] element number (determinant message)
  std::int32_t IIZLAZ = 56;     // [40] listing unit (determinant message)

  // Outputs at every point.
  double H[MAX_PLANE_NODES] = {};   // [5] shape (or weighted) functions
  double HB[4] = {};                // [6] bilinear corner functions
  double HX[MAX_PLANE_NODES] = {};  // [7] dH/dx
  double HY[MAX_PLANE_NODES] = {};  // [8] dH/dy
  double U1 = 0.0;                  // [9] u at the point
  double V1 = 0.0;                  // [10] v at the point
  double DTDX = 0.0;                // [11]
  double DTDY = 0.0;                // [12]
  double DET = 0.0;                 // [13] Jacobian determinant
  double DUDX = 0.0;                // [19]
  double DVDY = 0.0;                // [20]
  double DUDY = 0.0;                // [21]
  double DVDX = 0.0;                // [22]

  // Outputs of side points only (KSIDE != 0); kept otherwise.
  double DL = 0.0;                  // [14] line factor: length of dx/dxi along the side
  double NX = 0.0, NY = 0.0;        // the side's unit outward normal (0 on a side of no length)
  double FLUX1 = 0.0;               // [17] mu du/dn (mode 1), k dT/dn (mode 2), else 0
  double FLUX2 = 0.0;               // [18] mu dv/dn (mode 1), else 0
  double SIDE0 = 0.0;               // [23] set to 0 on side points
  double PS = 0.0;                  // [34] pressure at the side point
};

// Evaluates the plane kernel at (q.R, q.S). A negative determinant is
// reported on the console and the listing and the computation goes on; a zero
// determinant gives zero global derivatives. In side mode 1 it also stores
// the normal derivatives of the tangential velocity in SIDDER.
void FUNQ2D(Quad2dPoint& q);

// FUNQ2D at a tabulated point: q.R and q.S are set to the point and its shape
// functions are taken from the table (which must be of q.NNOD's kind) instead
// of being formed again; every output is the one FUNQ2D gives there, to the
// bit.
void FUNQ2D(Quad2dPoint& q, const QuadRefPoint& at);

// Projection of N plane vectors (x block V(1..N), y block V(N+1..2N)) on the
// unit direction (C, S): OUT(1..2, i) = (C, S) (C x_i + S y_i). Q is not read.
void PROJDR(const double* Q, const double* V, double* OUT, std::int32_t N, double C, double S);

}  // namespace golt
