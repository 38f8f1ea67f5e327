// Static condensation of the older macro-element loops (TETLP0, HEXLP0): the
// element matrix of the corners and the generated nodes is reduced to the
// corners by eliminating the generated positions with the inverse of their
// block (MINV).
#pragma once
#include <cstdint>

namespace golt::older_tet {

inline constexpr int MAX_KEPT = 16;
inline constexpr int MAX_INNER = 33;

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
