// FUNH3S: the point kernel of the hexahedral solid elements (8 or 21 nodes)
// of the solid and heart-muscle models.
//
// At one point (R, S, T) of the parent cube it forms the shape functions H
// and their parent derivatives (the family's functions, shared with FUNHEX
// through hexkernel::shape), the current Jacobian J (row i the derivative of
// the current position along natural coordinate i) with its determinant and
// inverse JC, the derivatives CDER with respect to the current coordinates
// and the strain-displacement matrix BCUR (rows exx, eyy, ezz, gxy, gyz, gzx;
// columns x, y, z of node 1, then node 2 ...). With IREF > 0 it also forms
// the reference Jacobian J0 and leaves in KINPNT (material_records.hpp) the
// transposed deformation gradient GRDDEF = J0^-1 J (GRDDEF(i, j) = d x_j /
// d X_i), the reference derivatives DERREF = J0^-1 P and the reference
// matrix BREF built from them; IREF <= 0 leaves KINPNT alone. With KFIX >= 1
// it evaluates the nodal pressures PF of one face: the area factor A = |n|
// (into DET) and the traction p n / A, n = R (gS x gT) for the face R = +-1
// (KFIX 1 and every value other than 2 and 3), S (gT x gR) for S = +-1
// (KFIX 2), T (gR x gS) for T = +-1 (KFIX 3), g the rows of J and p the face
// interpolation of PF.
//
// Node counts: 8 (trilinear) and 21 (with the centre node). Other counts are
// refused (status EXIT_INPUT): 9 to 20 nodes would carry the centre
// correction without a centre node, so that their functions do not sum to
// one. XREF has NDIM rows: (8, 3) for 8 nodes, (21, 3) for 21; DERREF and
// BREF of KINPNT hold 21 nodes.
//
// A current determinant below 1.0E-12 times the cube of the element's
// extent (solid/model/element_loop_parts.hpp: relative, so that a sound
// element in any unit passes), or a reference one when IREF > 0,
// writes "DETERMINANTE LESS THEN ZERO FOR ELEMENT" IEL on the console and
// the listing, then the determinant and the element's nodes and current
// coordinates on the listing; ISTOP = 1 then stops the run (EXIT_FATAL),
// otherwise the values computed go back. A face area factor not above
// 1.0E-12 times the square of the extent writes the face record to unit 3 (ILANG 0 the second language, 1
// English, any other value nothing) and stops the run (EXIT_FATAL).
//
// Static work storage, no allocation; not reentrant.
#pragma once
#include <cstdint>

#include "solid/material/material_records.hpp"

namespace golt {

// One point of FUNH3S; argument numbers in brackets.
struct SolidHexPoint {
  // Inputs.
  double R = 0.0, S = 0.0, T = 0.0;    // [1-3] the point
  const double* XCUR = nullptr;        // [4] current coordinates XCUR(21, 3)
  const double* XREF = nullptr;        // [5] reference coordinates XREF(NDIM, 3) (IREF > 0)
  std::int32_t KFIX = 0;               // [6] face: 0 none, 2 S = +-1, 3 T = +-1, other > 0 R = +-1
  std::int32_t IEL = 0;                // [15] element number (messages)
  std::int32_t NDIM = 8;               // [16] nodes: 8 or 21
  std::int32_t ILANG = 1;              // [17] face message: 0 second language, 1 English
  std::int32_t IIZLAZ = 56;            // [18] listing unit
  const std::int32_t* NEL = nullptr;   // [19] element table, LDNEL words per element (messages)
  const double* PF = nullptr;          // [26] nodal pressures of the face (4) (KFIX >= 1)
  std::int32_t IHC1 = 0;               // [27] } HC(1) = 1 when [28] is 3, NDIM is 8
  std::int32_t KHC1 = 0;               // [28] } and [27] is 1
  std::int32_t LDNEL = 0;              // [29] words per element of NEL
  std::int32_t IREF = 0;               // [30] > 0: J0, GRDDEF, DERREF, BREF
  std::int32_t ISTOP = 0;              // [31] 1: stop after a Jacobian message

  // Outputs. Argument 11 is not used.
  double CDER[3 * KIN_MAX_NODES] = {};       // [7] CDER(3, NDIM): d H_k / d x_i
  double CDER8[3 * 8] = {};                  // [8] the first 24 values of CDER
  double H[KIN_MAX_NODES] = {};              // [9] shape functions
  double HC[8] = {};                         // [10] corner functions without corrections
  double TX = 0.0, TY = 0.0, TZ = 0.0;       // [12-14] face traction
  double BCUR[6 * 3 * KIN_MAX_NODES] = {};   // [20] BCUR(6, 3 NDIM); entries outside the
                                             //      pattern are not written (callers clear)
  double HM[3 * 3 * KIN_MAX_NODES] = {};     // [21] HM(3, 3 NDIM), node by node (pattern only)
  double JC[9] = {};                         // [22] the current Jacobian, inverted
  double HP[KIN_MAX_NODES * 4] = {};         // [23] HP(21, 4): H and P side by side
  double DET = 0.0;                          // [24] det J, or the face area factor
  double DET0 = 0.0;                         // det J0 of the reference coordinates (IREF > 0, else 1)
  double HB[3 * 3 * KIN_MAX_NODES] = {};     // [25] HB(3, 3 NDIM), direction by direction

  double cder(int i, int k) const { return CDER[(i - 1) + 3 * (k - 1)]; }
  double bcur(int r, int c) const { return BCUR[(r - 1) + 6 * (c - 1)]; }
};

void FUNH3S(SolidHexPoint& p);

}  // namespace golt
