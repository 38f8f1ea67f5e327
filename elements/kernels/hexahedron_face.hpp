// Second hexahedron kernel FUNH21, used by the cell loops at domain points
// and at face points (wall force, wall shear), and HEXFAC, which finds the
// face of an 8-node hexahedron that carries a 4-node surface record.
//
// FUNH21 shares the node numbering, shape functions, element unknowns and
// face formulas of FUNHEX (hexahedron.hpp) and its HexPoint. It differs in:
// NPF pressure functions (NPF = 1: one constant pressure, HP(1) = 1), no test
// of the volume determinant (a singular Jacobian gives zero derivatives), an
// upwind term without a scale factor, and the traction F1-F3 formed only for
// fluid-only problems (INDFL = 1). LISTING and NEL are not read.
#pragma once
#include <cstdint>

#include "elements/kernels/hexahedron.hpp"

namespace golt {

// Evaluates the kernel at (h.R, h.S, h.T). A face whose area factor is not
// above HEX_FLAT_REL times the product of its tangent lengths (hexahedron.hpp)
// writes its record to unit 3 and stops the run.
void FUNH21(HexPoint& h);

// Faces of the 8-node hexahedron (1: r = 1, 2: r = -1, 3: s = 1, 4: s = -1,
// 5: t = 1, 6: t = -1) by their corner nodes.
inline constexpr int HEX_FACE_CORNERS[6][4] = {{1, 4, 8, 5}, {2, 3, 7, 6}, {1, 2, 6, 5},
                                               {3, 4, 8, 7}, {1, 2, 3, 4}, {5, 6, 7, 8}};

// NEL the element table with NNOD + 1 words per element; SREC the surface
// record (element, then the four nodes of the face). IFACE receives the last
// face (in the order 1..6) all four of whose corners match the record's
// nodes; it is left unchanged when no face matches.
void HEXFAC(const std::int32_t* NEL, std::int32_t NNOD, const std::int32_t* SREC,
            std::int32_t& IFACE);

}  // namespace golt
