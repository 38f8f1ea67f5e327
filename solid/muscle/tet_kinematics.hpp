// The point kernel of the 4-node tetrahedral muscle element (SOLTT1) and
// the Green-Lagrange strain of a linear strain-displacement matrix (ELGEOI,
// which nothing in the program calls).
//
// SOLTT1 at (R, S, T) of the parent tetrahedron: shape functions H (and a
// second set H2 whose first entry is 1 when MODE = 1), the Jacobians JX of
// the current and JR of the reference coordinates (JX(d, i) = sum_k
// P(d, k) XCUR(k, i), P the natural derivatives), DET = det JX times the
// single-precision 1/6, CDER = JX^-1 P and, into KINPNT
// (material_records.hpp), GRDDEF = JR^-1 JX (GRDDEF(j, i) = d x_i / d X_j),
// DERREF = JR^-1 P and BREF from DERREF; BCUR from CDER (entries of the
// pattern only: callers clear BCUR). Nodes beyond the fourth have zero
// derivatives. DETREF, when given, receives det JR times 1/6: SOLTT1 itself
// reports nothing, and its caller, which knows the element, stops the run
// when either determinant is not positive.
//
// Strain-displacement matrices B(6, 3 N) are in the Voigt order 11, 22, 33,
// 12, 23, 13 with engineering shears, columns node by node (x, y, z).
// Static work storage, no allocation; not reentrant.
#pragma once
#include <cstdint>

namespace golt {

// Node counts SOLTT1 serves: 4 to 8 (XREF has 8 rows); others stop the
// run (EXIT_INPUT).
void SOLTT1(double R, double S, double T, const double* XCUR, const double* XREF, double* H,
            double* BCUR, std::int32_t NNODE, double& DET, double* CDER, double* H2, std::int32_t MODE,
            double* DETREF = nullptr);

// The displacement gradient of ELGEOI's last call with MODE != 3:
// DSPGRD(j, i) = d u_i / d x_j, column-major.
struct DSPGRD_t {
  double G[9] = {};
  double operator()(int j, int i) const { return G[(j - 1) + 3 * (i - 1)]; }
};
inline DSPGRD_t DSPGRD;

// MODE != 3: the displacement gradient from B's derivative rows (1, 4, 6 of
// each node's x column) and U over the nodes with NEL(k, IEL) != 0 and the
// components whose IDFE flag is not 0 (into DSPGRD); B rewritten, for the
// nodes with NEL(k, IEL) != 0, as the derivative of the Green-Lagrange
// strain; E the Green-Lagrange strain (engineering shears). MODE = 3: E = B U
// over 3 N columns, B and DSPGRD untouched. NEL has NROW words a row; X is
// not read.
void ELGEOI(double* B, const std::int32_t* NEL, const std::int32_t* IDFE, const double* U, double* E,
            std::int32_t X, std::int32_t NROW, std::int32_t N, std::int32_t IEL, std::int32_t MODE);

}  // namespace golt
