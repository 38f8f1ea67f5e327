// Face area, same-side test, wall-node tests and the wall force of one
// hexahedron (see tube_faces.hpp).
#include "tools/post/tube_faces.hpp"

#include <cmath>

#include "base/common_records.hpp"
#include "elements/spatial/wall_faces.hpp"
#include "tools/post/post_arguments.hpp"

namespace golt {

namespace {

// Computes face areas, in-plane side tests and the wall shear force on a hexahedron.
// hex_wall_force classifies the element's corners with tube_wall_node, then weights the area of
// each face whose corners all pass by their mean shear magnitude. inside_triangle is three SAMESD
// calls, one per edge. The functions work on what they are handed; only FACEAR writes shared
// state, the NNFACE record.
double distance(const double* a, const double* b) {
  const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

double norm3(const double* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

}  // namespace

double two_triangle_area(const double* P1, const double* P2, const double* P3, const double* P4) {
  const double d12 = distance(P1, P2), d23 = distance(P2, P3), d13 = distance(P1, P3);
  const double d34 = distance(P3, P4), d24 = distance(P2, P4);
  const double s = (d12 + d23 + d13) * 0.5;
  // For sides 3, 4 and 5, s is 6 and the product is 3 * 6 * 2 * 1 = 36, giving an area of 6.
  const double area1 = std::sqrt(std::fabs((s - d12) * s * (s - d23) * (s - d13)));
  const double t = (d23 + d34 + d24) * 0.5;
  const double area2 = std::sqrt(std::fabs((t - d23) * t * (t - d34) * (t - d24)));
  return area1 + area2;
}

double FACEAR(RView2 XCRD, std::int32_t NDIM, std::int32_t N1, std::int32_t N2, std::int32_t N3,
              std::int32_t N4) {
  NNFACE = NDIM;
  for (std::int32_t N : {N1, N2, N3, N4}) post::require_range("FACEAR", "NODES", N, N, XCRD.n2, "NP");
  return two_triangle_area(&XCRD(1, N1), &XCRD(1, N2), &XCRD(1, N3), &XCRD(1, N4));
}

bool SAMESD(const double* P0, const double* P1, const double* A, const double* B) {
  const double dx = P1[0] - P0[0], dy = P1[1] - P0[1];
  // The cross product's sign tells the side: for the line (0,0)-(1,0), A = (0,1) gives 1 and B =
  // (0,-1) gives -1, so the product is negative and the test fails.
  const double cA = (A[1] - P0[1]) * dx - (A[0] - P0[0]) * dy;
  const double cB = (B[1] - P0[1]) * dx - dy * (B[0] - P0[0]);
  return cA * cB > 0.0;
}

bool inside_triangle(const double* V1, const double* V2, const double* V3, const double* C) {
  // The vertex opposite each edge marks the inner side, so the corners may run in either
  // direction. A triangle of zero area contains no point.
  return SAMESD(V1, V2, C, V3) && SAMESD(V2, V3, C, V1) && SAMESD(V3, V1, C, V2);
}

bool tube_wall_node(RView3 GNODE, IView2 ID, std::int64_t N, WallTest test) {
  if (ID(1, N) != 0 || ID(2, N) != 0 || ID(3, N) != 0) return false;
  const bool x = test == WallTest::X || test == WallTest::SignedX;
  const double v = GNODE(2, x ? 1 : 3, N);
  const bool signed_test = test == WallTest::SignedX || test == WallTest::SignedZ;
  return (signed_test ? v : std::fabs(v)) <= 1.0e-10;
}

HexWallForce hex_wall_force(RView3 GNODE, IView2 ID, RView2 XCRD, RView2 SHEAR, IView2 NEL,
                            std::int64_t IE, WallTest test) {
  bool wall[8];
  // Corners are tested once up front, since each belongs to three faces.
  for (int i = 0; i < 8; ++i) wall[i] = tube_wall_node(GNODE, ID, NEL(i + 1, IE), test);
  HexWallForce out;
  for (const auto& face : HEX_WALL_FACE) {
    if (!(wall[face[0] - 1] && wall[face[1] - 1] && wall[face[2] - 1] && wall[face[3] - 1]))
      continue;
    std::int32_t n[4];
    double tau = 0.0;
    for (int k = 0; k < 4; ++k) {
      // Face entries count from 1, which fits NEL directly, whereas wall[] above needs the - 1.
      n[k] = NEL(face[k], IE);
      tau += norm3(&SHEAR(1, n[k]));
    }
    const double area =
        two_triangle_area(&XCRD(1, n[0]), &XCRD(1, n[1]), &XCRD(1, n[2]), &XCRD(1, n[3]));
    // Here tau is the sum over four corners: an area of 2 with magnitudes 1, 2, 3 and 2 adds 2 *
    // 0.25 * 8 = 4.
    out.force += area * 0.25 * tau;
    out.area += area;
  }
  return out;
}

}  // namespace golt
