// Row rules of the spatial cell tables (see cell_rows.hpp).
#include "elements/spatial/cell_rows.hpp"

namespace golt {

CellTable cell_table(std::int32_t NETIP, std::int32_t METOD, std::int32_t IALE, double PENALT,
                     std::int32_t NP2DMX) {
  if (NETIP == 3 && NP2DMX == 8 && METOD == 2) return CellTable::ExplicitHexahedra;
  if (NETIP == 3 && NP2DMX == 8 && IALE == 2) return CellTable::MovingHexahedra;
  if (NETIP != 3 || METOD == 2 || IALE == 2) return CellTable::Other;
  if (NP2DMX == 6 && PENALT < 1.0) return CellTable::Cells6;
  if (NP2DMX == 8 && PENALT >= 1.0) return METOD == 4 ? CellTable::Cells8 : CellTable::Hexahedra;
  return CellTable::Other;
}

std::string cell_row_error(const std::int32_t* ROW, std::int32_t NP2DMX, CellTable T, std::int32_t NP,
                           std::int32_t NMATT, int& WORD) {
  const bool cells = T == CellTable::Cells6 || T == CellTable::Cells8;
  const bool tet = cells && NP2DMX >= 5 && ROW[4] == 0;
  for (int w = 1; w <= NP2DMX; ++w) {
    WORD = w;
    const std::int32_t n = ROW[w - 1];
    if (tet && w >= 5) {
      if (n != 0)
        return "value " + std::to_string(n) +
               ": a tetrahedron row (fifth word 0) has no node after its fourth";
      continue;
    }
    if (n < 1 || n > NP)
      return "value " + std::to_string(n) + " is outside 1.." + std::to_string(NP) +
             (cells && w >= 5 ? " (a tetrahedron row has 0 from the fifth word on)" : "");
  }
  const bool hexahedra = T == CellTable::Hexahedra || T == CellTable::MovingHexahedra ||
                         T == CellTable::ExplicitHexahedra;
  if ((hexahedra || T == CellTable::Cells8) && NP2DMX == 8 && ROW[3] == ROW[2] && ROW[5] == ROW[4] &&
      ROW[6] == ROW[4] && ROW[7] == ROW[4]) {
    // A tetrahedron written as a collapsed hexahedron (a b c c d d d d): read
    // as a prism, its top triangle is one point, so that every loop refuses
    // it, the cell loop as a prism of zero volume.
    WORD = 5;
    // Such rows come from cutting hexahedra into five tetrahedra each, whose
    // pieces do not match across a face two translated hexahedra share: as
    // tetrahedron rows a b c d 0 0 0 0 they are refused as non-conforming on
    // any mesh with inner faces, so the advice is the hexahedra themselves.
    return "this row a b c c d d d d (word 4 = word 3, words 5-8 one node) is a tetrahedron written as a "
           "collapsed hexahedron, which no loop takes (as a prism its top triangle is one point); if it was "
           "cut from a hexahedral mesh, solve the hexahedra it was cut from as 8-node rows (the hexahedron "
           "loop: METOD=1, penalty form): the tetrahedra of such a cut do not match across the faces inside "
           "the mesh, and as rows a b c d 0 0 0 0 (words 5-8 zero, the cell loop WEDS3D, METOD=4) they are "
           "refused as non-conforming; a tetrahedral mesh whose cells match across their faces is taken in "
           "those rows or as 4-node tetrahedra (NP2DMX=4)";
  }
  if (T == CellTable::Cells8 && !tet && !(ROW[3] == ROW[2] && ROW[7] == ROW[6])) {
    WORD = ROW[3] != ROW[2] ? 4 : 8;
    return "the segregated cell loop takes tetrahedra (words 5-8 zero) and prisms (word 4 = word 3, "
           "word 8 = word 7) only: this hexahedron would be cut as a prism and lose two nodes";
  }
  if (hexahedra && NP2DMX == 8 && (ROW[3] == ROW[2] || ROW[7] == ROW[6])) {
    // A cell-table prism: these loops would map it as a brick whose
    // Jacobian vanishes along the collapsed edge (the hexahedron loop
    // stopped in the run, the other two went on with status 0).
    WORD = ROW[3] == ROW[2] ? 4 : 8;
    const char* loop = T == CellTable::Hexahedra         ? "the hexahedron loop (METOD=1, PENALT>=1)"
                       : T == CellTable::MovingHexahedra ? "the moving-mesh loop (IALE=2)"
                                                         : "the explicit-implicit step (METOD=2)";
    const char* way = T == CellTable::MovingHexahedra
                          ? "the cell loop WEDS3D (METOD=4) solves prism rows on a mesh at rest (IALE 0 or 1)"
                          : "solve prism rows with METOD=4 in the penalty form (the cell loop WEDS3D)";
    return std::string(loop) +
           " takes hexahedra only: this row is a prism (word 4 = word 3, word 8 = word 7), whose "
           "collapsed edge gives the brick map no Jacobian; " + way;
  }
  // The material word of a hexahedron row names a material of the deck in
  // every loop that maps the rows as hexahedra (the moving-mesh loop and the
  // explicit-implicit step take the last material's values, but a word
  // outside the table is a row written for another deck).
  if (hexahedra) {
    WORD = NP2DMX + 1;
    const std::int32_t m = ROW[NP2DMX];
    const std::int32_t top = NMATT < 20 ? NMATT : 20;
    if (m < 1 || m > top)
      return "material " + std::to_string(m) + " is outside 1.." + std::to_string(top) +
             " (the materials of the deck)";
  }
  WORD = 0;
  return {};
}

std::string cell_group_error(std::int32_t NETIP, std::int32_t METOD, std::int32_t IALE, double PENALT,
                             std::int32_t NDIM, std::int32_t MAXSIL, const std::int32_t* ID,
                             std::int32_t NP) {
  const CellTable t = cell_table(NETIP, METOD, IALE, PENALT, NDIM);
  if (t == CellTable::Cells6)
    return std::string("6-NODE CELLS (NP2DMX=6) HAVE NO STABLE MIXED FORM: ") +
           (METOD == 4 ? ""
                       : "UNDER METOD=" + std::to_string(METOD) +
                             " THE ONE-TETRAHEDRON ELEMENT ASSEMBLES NO RESIDUAL, AND UNDER METOD=4 ") +
           "THE COUPLED ITERATION THAT CONFIRMS A SEGREGATED STATE CANNOT BE SOLVED (ITS EQUAL-ORDER "
           "PRESSURE IS SINGULAR); WRITE THE PRISMS AS 8-NODE ROWS (WORD 4 = WORD 3, WORD 8 = WORD 7) IN "
           "THE PENALTY FORM (IPENAL=1, PENALT>1) WITH METOD=4";
  // The explicit-implicit steps (plane and spatial) in the penalty form: the
  // plane step would take the penalty term explicitly (its norms ran to
  // 1e125 with a normal end), the spatial one couples no pressure at all.
  const bool explicit_penalty = METOD == 2 && PENALT >= 1.0 && (NETIP == 2 || NETIP == 3);
  // The plane loops in the penalty form build no pressure rows either: a
  // free pressure is an equation without terms (a singular system).
  const bool plane_penalty = NETIP == 2 && PENALT >= 1.0;
  if (t != CellTable::Hexahedra && t != CellTable::Cells8 && !explicit_penalty && !plane_penalty) return {};
  // Neither the hexahedron loop nor the cell loop reads traction records: a
  // load would be dropped without a word.
  if ((t == CellTable::Hexahedra || t == CellTable::Cells8) && MAXSIL > 0)
    return std::string(t == CellTable::Hexahedra ? "THE HEXAHEDRON LOOP" : "THE CELL LOOP WEDS3D") +
           " APPLIES NO SURFACE TRACTIONS: THE DECK HAS " + std::to_string(MAXSIL) +
           " SURFACE-TRACTION-CARDS (SET THEIR COUNT TO 0)";
  for (std::int32_t N = 1; N <= NP; ++N)
    if (ID[6 * static_cast<std::int64_t>(N - 1) + 3] != 0)
      return "NODE " + std::to_string(N) + " HAS A FREE PRESSURE (CODE 4 = 0): THE PENALTY FORM OF THE " +
             (explicit_penalty ? std::string("EXPLICIT-IMPLICIT STEP (METOD=2)")
              : plane_penalty            ? std::string("PLANE LOOPS")
              : t == CellTable::Hexahedra ? std::string("HEXAHEDRON LOOP")
                                          : std::string("CELL LOOP WEDS3D")) +
             " HAS NO PRESSURE EQUATIONS; " +
             (explicit_penalty ? "SOLVE THE MIXED FORM (IPENAL=0, PENALT=0) WITH METOD=2, OR FIX EVERY PRESSURE "
                                 "(CODE 4 = 1, OR IPENAL=1) AND SOLVE WITH METOD=1"
                               : "FIX EVERY PRESSURE (CODE 4 = 1, OR IPENAL=1), OR LEAVE PENALT BLANK OR AT MOST 1 "
                                 "FOR THE MIXED FORM");
  return {};
}

}  // namespace golt
