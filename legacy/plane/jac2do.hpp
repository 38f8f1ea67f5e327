// JAC2DO: the point kernel of the older plane loops EL2DO1 and EL2DO2
// (el2do.hpp). It is the plane kernel FUNQ2D (the same Lagrange shape
// functions of quad_shape, Jacobian, global derivatives, side frame, side
// pressure and normal derivatives of the tangential velocity) with what the
// older loops read beside it:
//
//   HP       the pressure functions: the bilinear corner functions, except
//            HP(1) = 1 on a 4-node element;
//   DFDX/Y   the gradient of the electric potential phi, when the element
//            values carry the potentials (4N + 4 entries);
//   TRX/TRY  on a traction side (mode 1) the traction mu dv/dn - p n;
//   QH       on a heat side (mode 2) the heat flux -k dT/dn, 0 on a traction
//            side.
//
// A zero Jacobian determinant is reported on the console and the listing as a
// negative one is, and the derivatives are zero (FUNQ2D's rule); a side of
// zero length factor is reported the same way and its normal, traction and
// flux are zero. An interior point leaves the side outputs as they were.
#pragma once
#include <cstdint>

#include "elements/kernels/quad2d.hpp"

namespace golt {

struct Jac2doPoint : Quad2dPoint {
  // Input: the potentials phi(1..N), or null when the element has none.
  const double* PHI = nullptr;
  // Outputs.
  double HP[4] = {};
  double DFDX = 0.0, DFDY = 0.0;
  double TRX = 0.0, TRY = 0.0;  // side points only
  double QH = 0.0;              // side points only
};

// At (p.R, p.S), side mode p.KSIDE (0 interior, 1 traction side, 2 heat side).
void JAC2DO(Jac2doPoint& p);
// The same at a tabulated rule point (quad_rule_points of p.NNOD's kind).
void JAC2DO(Jac2doPoint& p, const QuadRefPoint& at);

}  // namespace golt
