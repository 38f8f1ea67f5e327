// Reduction of the older macro-element loops (TETLP0, HEXLP0) to the corners.
// A generated node on an edge or a face of the tetrahedron is shared with
// the neighbours: its value is the mean of its corners' values, and so is its
// increment (tie), which keeps the mesh conforming, so that a linear field
// is reproduced. A generated node inside the element is the element's own:
// its positions are eliminated by static condensation with the inverse of
// their block (MINV).
#pragma once
#include <cstdint>

namespace golt::older_tet {

inline constexpr int MAX_KEPT = 16;
inline constexpr int MAX_INNER = 33;

// A position that follows the kept positions kept[0 .. n-1] with weight w
// each.
struct Tie {
  int position = 0;
  int n = 0;
  int kept[4] = {0, 0, 0, 0};
  double w = 0.0;
};

// S = T^T S T and FE = T^T FE for the ties: the rows and columns of each tied
// position are added, times w, to those of its kept positions, and cleared.
void tie(double* S, int ND, double* FE, const Tie* ties, int nt);

// S(ND, ND) column-major and FE(ND): the positions 0 .. nk-1 are kept, the
// positions inner[0 .. ni-1] (all at or beyond nk) eliminated; the other
// positions are left out (their increments are zero). C(nk, nk), column-major,
// and F(nk) receive
//   C = S_kk - S_ki S_ii^-1 S_ik,   F = FE_k - S_ki S_ii^-1 FE_i.
// Returns false when S_ii is singular or its condition number exceeds 1e13
// (C and F are then not written).
bool condense(const double* S, int ND, const double* FE, int nk, const int* inner, int ni, double* C,
              double* F);

}  // namespace golt::older_tet
