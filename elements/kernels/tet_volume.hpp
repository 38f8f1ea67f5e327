// Six times the signed volume of a tetrahedron, det(b - a, c - a, d - a):
// positive when corners a, b, c run counter-clockwise seen from d. Each
// corner points to its x, y, z.
#pragma once

namespace golt {

inline double tet_volume6(const double* a, const double* b, const double* c, const double* d) {
  double e[3][3];
  for (int k = 0; k < 3; ++k) {
    e[0][k] = b[k] - a[k];
    e[1][k] = c[k] - a[k];
    e[2][k] = d[k] - a[k];
  }
  return e[0][0] * (e[1][1] * e[2][2] - e[1][2] * e[2][1]) - e[0][1] * (e[1][0] * e[2][2] - e[1][2] * e[2][0]) +
         e[0][2] * (e[1][0] * e[2][1] - e[1][1] * e[2][0]);
}

}  // namespace golt
