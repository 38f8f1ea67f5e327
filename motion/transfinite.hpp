// Transfinite (bilinearly blended Coons) interpolation of the interior nodes
// of a structured block from the nodes on its four boundary lines, for use
// after the boundary has moved. Coordinates are three per node (x, y, z),
// node after node, as in CCORD. No routine of a run calls them.
//
// TFINTP: a block of NX + 1 lines of NY + 1 nodes each; node (i, j) is node
// K0 + i (NY + 1) + j + 1. For every component c = 1..NC and every interior
// node (s = i/NX, t = j/NY):
//   X = (1-s) [X(0,j) - (1-t) P00 - t P0N] + s [X(NX,j) - t PNN - (1-t) PN0]
//     + (1-t) X(i,0) + t X(i,NY)
// with the four corner values P. Only boundary values enter, so the order of
// the interior nodes does not matter; boundary nodes and every node outside
// the block are left alone. NX or NY below 2 leaves nothing to do.
//
// TFILIN: the structured plane mesh of the built-in wall motions, lines of
// NODLIN + 1 nodes (WALMOT) from node 1 on, NL = N / (NODLIN + 1) lines. The
// first node of every interior line but the last gets its reference y times
// R, the ratio of current to reference y at node N - NODLIN; then x and y are
// interpolated as TFINTP does with K0 = 0, NX = NL - 1, NY = NODLIN.
// N < 1 changes nothing; NODLIN < 1, and a zero reference y where the ratio is
// needed, stop the run with a message naming the value.
#pragma once
#include <cstdint>

namespace golt {

// The second argument is not read.
void TFINTP(double* X, const void* unused, std::int32_t NX, std::int32_t NY, std::int32_t K0, std::int32_t NC);

// The third argument is not read.
void TFILIN(double* X, const double* XREF, const void* unused, std::int32_t N);

}  // namespace golt
