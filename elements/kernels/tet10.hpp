// Kernels of the quadratic tetrahedra. Vertex 4 at R = S = T = 0 (L1 = R,
// L2 = S, L3 = T, L4 = 1-R-S-T); edge nodes 5 (1-2), 6 (2-3), 7 (3-1),
// 8 (1-4), 9 (2-4), 10 (3-4); node 11 of the 11-node element at the centre.
// Vertex functions (2 L_i - 1) L_i, edge functions 4 L_i L_j; the 11-node
// element adds the bubble B = 256 R S T L4: vertices + B/8, edges - B/4,
// H(11) = B. Pressure linear over the vertices, HP = (R, S, T, L4).
//
//   FUNT10   10-node domain kernel.
//   FUNT11   11-node domain kernel.
//   TRAK10   10-node face kernel, t = p n - mu (grad v) n from the four
//            vertex pressures.
//   FUNT10B  FUNT10 reading the velocities node by node, V(LD, NNOD).
//   FUNT10S  a 10-node variant with vertex 1 at the origin (L1 = 1-R-S-T,
//            L2 = R, L3 = S, L4 = T), HP = (L1, R, S, T), edge functions
//            4 L1 R, 4 R S (1-T), 4 L1 S, 4 R T (1-S), 4 S T (1-R), 4 L1 T and
//            vertex functions the linear ones less half their three edge
//            functions; DET = det of the 4x4 vertex matrix / 6.
// All report a flat J (tetk::flat, FLAT_REL) and return with H, HP set and DET = det J;
// else DET = det J / 6 (FUNT10S: as said).
//
// Inputs and outputs: tet_kernel.hpp.
#pragma once
#include "elements/kernels/tet_kernel.hpp"

namespace golt {

void FUNT10(const TetIn& in, TetOut& out);
void FUNT11(const TetIn& in, TetOut& out);
void TRAK10(const TetIn& in, TetOut& out);
void FUNT10B(const TetIn& in, TetOut& out);
void FUNT10S(const TetIn& in, TetOut& out);
// det J of the 10-node map (11-node with NNOD = 11) at the point, without the
// test or its message: the geometric check of the mesh uses it.
double tet_quadratic_map_det(const TetIn& in);

}  // namespace golt
