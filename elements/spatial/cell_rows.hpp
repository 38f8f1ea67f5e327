// Rows of 8-node element tables (and 6-node cell tables read in that
// layout): a row is a tetrahedron when its fifth word is 0 (corners in words
// 1-4, the words after them 0), a prism when word 4 = word 3 and word 8 =
// word 7 (end triangles 1-2-3 and 5-6-7, word 5 opposite word 1, 6 opposite
// 2, 7 opposite 3), otherwise a hexahedron.
#pragma once
#include <cstdint>

namespace golt {

enum class CellKind { Tetrahedron, Prism, Hexahedron };

inline CellKind cell_kind(const std::int32_t* ROW) {
  if (ROW[4] == 0) return CellKind::Tetrahedron;
  if (ROW[3] == ROW[2] && ROW[7] == ROW[6]) return CellKind::Prism;
  return CellKind::Hexahedron;
}

// The prism as three tetrahedra (row words): they fill it without overlap.
inline constexpr int PRISM_TETRAHEDRA[3][4] = {{1, 2, 3, 7}, {1, 2, 7, 6}, {1, 5, 6, 7}};

// A 6-node row (words 1-6: triangles 1-2-3 and 4-5-6) in the 8-node layout.
inline constexpr int SIX_TO_EIGHT[8] = {1, 2, 3, 3, 4, 5, 6, 6};

}  // namespace golt
