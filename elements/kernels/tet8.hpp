// Kernels of the face-bubble (8-function) tetrahedron: the four vertex
// functions plus one bubble per face, H(5) = 27 R S T (face 1-2-3),
// H(6) = 27 R S L4 (1-2-4), H(7) = 27 R T L4 (1-3-4), H(8) = 27 S T L4
// (2-3-4), each vertex function reduced by a third of the bubbles of its three
// faces so that the eight functions sum to 1. Vertex 4 at R = S = T = 0.
// HP = (R, S, T, L4), with HP(1) = 1.0 for one constant pressure (NPRES = 1);
// TRAKT8 with NPRES = 8 interpolates the pressure with the eight velocity
// functions.
//
//   FUNTE8  domain kernel; TRAKT8 face kernel with t = p n - mu (grad v) n.
// Both report a flat J (tetk::flat with FLAT_REL_BUBBLE) and return with H, HP set and DET = det J;
// else DET = det J / 6.
//
// Inputs and outputs: tet_kernel.hpp.
#pragma once
#include "elements/kernels/tet_kernel.hpp"

namespace golt {

void FUNTE8(const TetIn& in, TetOut& out);
void TRAKT8(const TetIn& in, TetOut& out);

}  // namespace golt
