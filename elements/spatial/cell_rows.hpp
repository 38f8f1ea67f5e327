// Rows of 8-node element tables (and 6-node cell tables read in that
// layout): a row is a tetrahedron when its fifth word is 0 (corners in words
// 1-4, the words after them 0), a prism when word 4 = word 3 and word 8 =
// word 7 (end triangles 1-2-3 and 5-6-7, word 5 opposite word 1, 6 opposite
// 2, 7 opposite 3), otherwise a hexahedron.
#pragma once
#include <cstdint>
#include <string>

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

// Which rows a spatial 6- or 8-node table may hold, by the loop that will
// take it: the hexahedron loop takes hexahedra only, each with a material of
// the material table; the cell loops take tetrahedron rows as well (fifth
// word and after 0), and in 8-node tables every other row must be a prism,
// since a real hexahedron would be cut as one and lose two nodes. A row
// a b c c d d d d (a tetrahedron written as a collapsed hexahedron, whose
// top triangle as a prism is one point) is refused as that in every 8-node
// table, with the tetrahedron row a b c d 0 0 0 0 as the way.
// MovingHexahedra and ExplicitHexahedra: 8-node rows of the moving-mesh
// loop (IALE = 2) and of the explicit-implicit step (METOD = 2), which map
// them as hexahedra too.
enum class CellTable { Other, Hexahedra, Cells6, Cells8, MovingHexahedra, ExplicitHexahedra };

// The table kind of a spatial group of NP2DMX nodes per row under the
// method METOD and the penalty factor PENALT (IALE = 2 and METOD = 2 go to
// other loops).
CellTable cell_table(std::int32_t NETIP, std::int32_t METOD, std::int32_t IALE, double PENALT,
                     std::int32_t NP2DMX);

// Checks row words 1..NP2DMX + 1 of one element of a table of kind T:
// empty when the row is fine, otherwise what is wrong, with WORD the row
// word (1-based) at fault. Node words of rows the table cannot take as
// tetrahedra must lie in 1..NP.
std::string cell_row_error(const std::int32_t* ROW, std::int32_t NP2DMX, CellTable T, std::int32_t NP,
                           std::int32_t NMATT, int& WORD);

// Refusals of whole spatial 6- and 8-node groups, before any step: 6-node
// cells (their equal-order pair is unstable: outside the segregated method
// the one-tetrahedron element's coupled vector is no residual, and under it
// the coupled iteration that confirms the state is singular); surface tractions in a hexahedron run (the loop applies none);
// a hexahedron or 8-node cell run (penalty form, no pressure equations) with
// a node whose pressure is free, which would leave an empty matrix row; the
// same for the explicit-implicit step (METOD = 2, plane or spatial) in the
// penalty form, which solves the mixed form only. ID (6, NP) in the
// input numbering. Empty when the group is fine.
std::string cell_group_error(std::int32_t NETIP, std::int32_t METOD, std::int32_t IALE, double PENALT,
                             std::int32_t NDIM, std::int32_t MAXSIL, const std::int32_t* ID,
                             std::int32_t NP);

}  // namespace golt
