// SOLP2D: the plane solid element loop of the coupling drivers
// (coupling_drivers.hpp). It forms and solves the linear elastic system of
// a plane solid meshed with 4-, 8- or 9-node quadrilaterals; the prescribed
// displacements are its only excitation.
//
//   1. Every element: the element stiffness S = sum w_i w_j det B^T D B over
//      the n x n Gauss rule (n = 2 for 4 nodes, 3 otherwise; the single-
//      precision points of gauss_tables.hpp, r outer), shape functions of
//      quad_shape (8 nodes the serendipity set, 9 the Lagrange set), packed
//      (PACKUT) and added into the symmetric skyline AU (ADDSTS).
//   2. Each prescribed record n: e = IDSOL(NZSOL(2, n), NZSOL(1, n)); when
//      e > 0, R(e) = 1.0E35 ZVSOL(n) and AU(MAXA(e)) = 1.0E35 (both replace).
//   3. SACTCL factorises and solves; U(i) += R(i).
//
// The solid is in plane strain. The integration weight has no radius
// factor, and B (4 x 2 NNOD, columns x, y of node 1, then node 2 ...) has
// the rows ex = dh/dx u, ey = dh/dy v, gxy = dh/dy u + dh/dx v, and a fourth
// row, the normal strain ez that D couples like ex and ey, which is zero.
// D is the isotropic matrix of E and NU with c = E (1 - NU) / ((1 + NU)
// (1 - 2 NU)): c on the normal diagonal, c NU / (1 - NU) between normal
// components, the shear modulus c (1 - 2 NU) / (2 (1 - NU)).
//
// Stops: a Jacobian determinant below zero at a Gauss point writes
// "DETERMINANT LESS THEN ZERO!!!" and "FOR ELEMENT NUMBER " e on the
// console, a zero one (or one that is not a number) "DETERMINANT EQUAL TO
// ZERO!!!" and the same element line; the run stops (EXIT_FATAL), nothing is
// written to a file. Before any element is formed, the argument checks of
// check_plane_solid refuse (message, EXIT_INPUT) an element node count other
// than 4, 8 or 9, ND other than 2 NNOD, an element node outside 1..NPS and
// a prescribed record whose node lies outside 1..NPS or whose component lies
// outside 1..3. An equation that nothing reaches (no stiffness, no load)
// takes a unit diagonal silently. After the factorisation a pivot stops the
// run (EXIT_FATAL, naming the equation, its node and component) when it is
// at or below 1.0E-10 of the shear share 2 G / c of its diagonal and of the
// solid's bending share (t / L)^3 (t and L its extents across and along),
// or within the rounding of the elimination (64 ulps per equation of its
// diagonal, so that the bound grows with NEQ), which takes in every
// negative pivot: the system is positive definite once the solid is held,
// and a negative pivot is one that rounding has turned. (SACTCL writes its
// "not positive definite" block for it on the console and goes on; the
// stop is here.) What the message blames comes from the supports, the
// material and the mesh, never from the value of the pivot or the equation
// count:
//   - supports (the fixed and prescribed x and y components of the nodes of
//     the elements) that leave a rigid motion of the plane free: " ... has
//     no stiffness to resist a rigid motion of the solid ...; give the
//     solid supports that hold it ...";
//   - otherwise, a pivot within the rounding: the message says that the
//     supports hold the solid and names the cause: nearly incompressible
//     where the shear share is below 1e-4 (PNU above about 0.49995: PNU and
//     c / G), slender where the bending share is below 1e-4 (L / t above
//     about 21: a cantilever's end pivots at about E t^3 / L^3), both, or
//     else a weakly held or ill-conditioned solid; a pivot below the floor
//     on a solid neither slender nor nearly incompressible is a part of it
//     that moves alone (held at one node, or joined to no other element).
// The ways out it gives: more supports along a slender solid (fixed codes
// or prescribed displacements); on 4-node cells also fewer, longer elements
// along it, which lock in bending and so stiffen it (a 1 x 2000 strip held
// at one end: 2 x 4000 square cells stop at PNU 0.3, 0.49 and 0.4999, 2 x
// 250 solve at 0.49), but on 8- and 9-node cells the message says that
// longer elements do not help (they do not lock: their bending pivot, 1.4e-7
// against a diagonal of 1e5 on the strip, is the strip's own); PNU further
// from 0.5 for a nearly incompressible one. The clamped strip on 8- and
// 9-node cells is named slender however its pivot came out (on 2 x 10 to 2 x
// 4000 cells at PNU 0.4999 and 0.49999 the elimination turns it negative on
// some, and the stop had told the strip it had no supports). More supports
// must hold the bending, that is the component across the strip: held
// across at its middle and at its pulled end as well, the 2 x 4000 strip
// solves on every kind at PNU 0.3, 0.49 and 0.4999 (its middle moves by half
// the pull to 4e-5 of it); held along it at its middle (the pulled
// component), which leaves the bending free, only the 4-node strip (locked)
// solves, and the 8- and 9-node strips stop as slender at each of those PNU.
// So a solid with PNU close to 0.5 held at its edges solves (PNU =
// 0.4999999999 on a bar), where a floor against the whole diagonal, which
// grows as c = E (1 - NU) / ((1 + NU) (1 - 2 NU)), took its locking for a
// rigid motion. Static element arrays,
// one vector of the NEQ diagonals a call; not reentrant.
#pragma once
#include <cstdint>

namespace golt {

// Arguments of SOLP2D in their order (numbers in brackets). 1, 21 and 22
// are not read.
struct SOLP2DArgs {
  const std::int32_t* IDSOL = nullptr;   // [2]  (3, NPS) equation numbers (< 1: none)
  const double* XSOL = nullptr;          // [3]  (3, NPS) node coordinates, x and y used
  const std::int32_t* NELSOL = nullptr;  // [4]  (NNOD + 1, NETS) element table
  const std::int32_t* MAXA = nullptr;    // [5]  (NEQ + 1) symmetric skyline addresses
  double* U = nullptr;                   // [6]  (NEQ) gains the solution
  double* AU = nullptr;                  // [7]  (NWK) zero on entry
  double* R = nullptr;                   // [8]  (NEQ) zero on entry; the solution on return
  const std::int32_t* NZSOL = nullptr;   // [9]  (3, NREC) node, component, (not read)
  const double* ZVSOL = nullptr;         // [10] (NREC) prescribed displacements
  double* S = nullptr;                   // [11] (ND, ND) scratch
  double* SP = nullptr;                  // [12] (ND (ND + 1) / 2) scratch
  std::int32_t NPS = 0;                  // [13] number of nodes (bounds the node numbers)
  std::int32_t NETS = 0;                 // [14]
  std::int32_t NNOD = 0;                 // [15] 4, 8 or 9
  std::int32_t ND = 0;                   // [16] 2 NNOD
  std::int32_t NEQ = 0;                  // [17]
  std::int32_t NREC = 0;                 // [18]
  double E = 0.0;                        // [19] Young's modulus
  double PNU = 0.0;                      // [20] Poisson's ratio
  std::int32_t NWK = 0;                  // [23]
};

void SOLP2D(SOLP2DArgs& a);

// The refusals of SOLP2D, for a caller that checks before it builds the
// profile: ROUTINE names the routine in the message.
void check_plane_solid(const char* ROUTINE, const std::int32_t* NELSOL, std::int32_t NETS,
                       std::int32_t NNOD, std::int32_t NPS, const std::int32_t* NZSOL,
                       const double* ZVSOL, std::int32_t NREC, double E, double PNU);

}  // namespace golt
