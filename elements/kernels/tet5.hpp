// Kernels of the MINI (5-node) tetrahedron: the linear velocity field of the
// four vertices enriched with the bubble B = 256 L1 R S T of local node 5,
// H(i) = L_i - B/4 (i = 1..4), H(5) = B; pressure linear over the vertices,
// HP = (1-R-S-T, R, S, T). Vertex 1 at R = S = T = 0.
//
//   FUNTE5  domain kernel; TRAKT5 face kernel (t = -p n + mu (grad v) n, four
//           vertex pressures).
// Both report a flat J (tetk::flat, FLAT_REL) and go on; DET = 0.1666666716337204 x det of
// the 4x4 vertex matrix, so it does not depend on where the bubble node lies,
// while G comes from J over all five nodes.
//
// Inputs and outputs: tet_kernel.hpp.
#pragma once
#include "elements/kernels/tet_kernel.hpp"

namespace golt {

void FUNTE5(const TetIn& in, TetOut& out);
void TRAKT5(const TetIn& in, TetOut& out);

}  // namespace golt
