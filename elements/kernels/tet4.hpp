// Kernels of the linear (4-node) tetrahedron.
//
//   FUNTE4  domain kernel, vertex 1 at R = S = T = 0: H = (1-R-S-T, R, S, T);
//           no determinant test; DET = det J x 0.1666666716337204 (1/6 held in
//           single precision). HP(1) is 1.0 for one constant pressure
//           (NPRES = 1), else 1-R-S-T; H2 receives a copy of the linear
//           functions.
//   GRADT4  domain kernel, vertex 4 at R = S = T = 0: H = HP = (R, S, T,
//           1-R-S-T); a flat J (tetk::flat, FLAT_REL) reports the element and
//           returns with H, HP set and DET = det J; else DET = det J / 6.
//   TRAKT4  face kernel with FUNTE4's functions: a flat J reports
//           the element and goes on; DET = 0.1666666716337204 x det of the
//           4x4 vertex matrix; traction t = -p n + mu (grad v) n, p from
//           NPRES pressures.
//
// Inputs and outputs: tet_kernel.hpp.
#pragma once
#include "elements/kernels/tet_kernel.hpp"

namespace golt {

void FUNTE4(const TetIn& in, TetOut& out);
void GRADT4(const TetIn& in, TetOut& out);
void TRAKT4(const TetIn& in, TetOut& out);

}  // namespace golt
