// Wall faces of 8-node hexahedra: which faces of an element row lie on the
// wall, and WALLHX, the count of wall faces at every node that the wall-shear
// and wall-force routines divide or select by.
//
// A wall node is a node whose three velocity codes as read (IDKOD(1..3, N))
// are all non-zero: every velocity component is fixed or prescribed, so it
// has no equation in the input numbering. The marks come from the codes and
// not from ID, because the segregated passes renumber ID per pass (in the
// pressure pass no node has a velocity equation). A wall face is a face whose
// four corners are wall nodes.
//
// The table is read in the 8-node layout (words 1-8 of a row; rows of 9, 20
// or 21 nodes have their corners there too):
// - a row whose fifth word is 0 (a tetrahedron in an 8-node table) has no
//   faces here; a corner word 0 is never a wall node;
// - a face with fewer than three distinct corners is no face: the face 3-4-8-7
//   of a prism row (word 4 = word 3, word 8 = word 7) collapses to an edge and
//   is not counted, while the prism's two triangles (a repeated corner) are;
//   a repeated corner counts once per place, since the wall-shear routines
//   hand it one share per place of the face.
#pragma once
#include <cstdint>

#include "driver/work_array.hpp"

namespace golt {

// Corners of the six faces in table order (local node numbers of the row):
// face 1 r = +1, 2 r = -1, 3 s = +1, 4 s = -1, 5 t = +1, 6 t = -1. In every
// face the second and third corners are the ends of a diagonal.
inline constexpr int HEX_WALL_FACE[6][4] = {{8, 4, 5, 1}, {7, 3, 6, 2}, {6, 2, 5, 1},
                                            {7, 3, 8, 4}, {3, 2, 4, 1}, {7, 6, 8, 5}};

// Node N (0 for an empty word) is a wall node by its velocity codes.
inline bool wall_node(IView2 IDKOD, std::int64_t N) {
  return N != 0 && IDKOD(1, N) != 0 && IDKOD(2, N) != 0 && IDKOD(3, N) != 0;
}

// The wall faces of one element row (ROW = NEL(1.., IE), at least 8 words):
// bit f-1 is set for each wall face f of HEX_WALL_FACE.
unsigned hex_wall_faces(const std::int32_t* ROW, IView2 IDKOD);

// INDEL(1..NP) := the number of wall faces, over the elements 1..NET of NEL
// (NDIM + 1, NET), that contain each node. NDIM below 8 stops the run.
void WALLHX(IView2 NEL, std::int32_t* INDEL, std::int32_t NET, std::int32_t NP,
            std::int32_t NDIM, IView2 IDKOD);

}  // namespace golt
