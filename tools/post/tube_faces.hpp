// Geometric pieces of the tube tables: the area of a four-node face as two
// triangles, the same-side test of points in the plane, the wall-node tests
// and the wall force of one 8-node hexahedron.
//
// Face area: the triangles (P1, P2, P3) and (P2, P3, P4), each by Heron's
// formula with the absolute value under the root (a degenerate triangle,
// whose product may come out slightly negative, gives 0). They share P2-P3,
// so the sum is the quadrilateral's area when P2 and P3 are opposite corners;
// a face is therefore handed with a diagonal in the middle (corners a, b, d,
// c of a face a-b-c-d). A parallelogram gives its area in any order.
//
// Wall node of the tube tables: all three velocity components without an
// equation (ID(1..3, N) = 0) and one current velocity component at most
// 1.0E-10 in magnitude (the x-test reads component 1, the z-test component
// 3); the signed variants compare the value itself, so a negative velocity
// passes.
#pragma once
#include <cstdint>

#include "base/work_array.hpp"

namespace golt {

// The two-triangle area of the corners P1..P4 (three coordinates each).
double two_triangle_area(const double* P1, const double* P2, const double* P3, const double* P4);

// FACEAR: the two-triangle area of the nodes N1..N4 of XCRD (3, NP); NDIM is
// stored into NNFACE. Nodes outside XCRD are refused.
double FACEAR(RView2 XCRD, std::int32_t NDIM, std::int32_t N1, std::int32_t N2, std::int32_t N3,
              std::int32_t N4);

// SAMESD: A and B (x, y) lie strictly on the same side of the line through
// P0 and P1; a point on the line, or a result that is not a number, is not.
bool SAMESD(const double* P0, const double* P1, const double* A, const double* B);

// C lies strictly inside the triangle V1 V2 V3 (three same-side tests; a
// point on an edge is not inside).
bool inside_triangle(const double* V1, const double* V2, const double* V3, const double* C);

// The wall-node tests above.
enum class WallTest { X, Z, SignedX, SignedZ };
bool tube_wall_node(RView3 GNODE, IView2 ID, std::int64_t N, WallTest test);

// Wall force of element IE of an 8-node table: for every face of the table
// (8,4,5,1), (7,3,6,2), (6,2,5,1), (7,3,8,4), (3,2,4,1), (7,6,8,5) whose
// four corners pass TEST, its area times the mean of the corners' |SHEAR|.
// `force` and `area` are the sums over those faces.
struct HexWallForce {
  double force = 0.0;
  double area = 0.0;
};
HexWallForce hex_wall_force(RView3 GNODE, IView2 ID, RView2 XCRD, RView2 SHEAR, IView2 NEL,
                            std::int64_t IE, WallTest test);

}  // namespace golt
