// Single view files of one result field of a spatial model in the parsed
// Gmsh view format, beside the per-step views of the result output: each
// routine opens its file on unit 14 (an existing file is replaced), writes
// the view line, one item per element in element order and "};", and closes
// it.
//
//   POSPRS  "Pressure.pos", view "PressureTube": per 5-node tetrahedron one
//           scalar tetrahedron (SS) over nodes 1-4 carrying at all four
//           corners the current pressure of node 5.
//   POSVV2  "VectorVelocity " + DIGIT4(step) + ".pos", view "VectorVelocity":
//           per 5-node tetrahedron four vector tetrahedra (VS) over the row
//           places (1,2,3,5), (1,2,4,5), (1,3,4,5), (2,3,4,5) with the current
//           velocities of their nodes.
//   POSWF   "WallForce.pos", view "Wall Force": per 8-node hexahedron one
//           scalar hexahedron (SH) carrying |F| at its nodes; with NDIM not 8
//           nothing is written and no file is opened.
//
// Numbers are written as the result output writes them (E13.5; values below
// 1e-99 as 0, a three-digit exponent with its letter where one is needed).
// A caller supplies GNODE (2, 6, NP) or F (3, NP), NEL (NDIM+1, NET) and CORD
// (3, NP) as views; rows shorter than the element kind and nodes outside
// 1..NP are refused before the file is opened.
#pragma once
#include <cstdint>

#include "base/work_array.hpp"

namespace golt {

void POSPRS(RView3 GNODE, IView2 NEL, RView2 CORD);
void POSVV2(RView3 GNODE, IView2 NEL, RView2 CORD, std::int32_t KKORAK);
void POSWF(RView2 F, IView2 NEL, RView2 CORD);

}  // namespace golt
