// The lumped viscous operators of an element mesh: per element its viscous
// (and, on the plane, penalty) stiffness divided by the element's density,
// with the lumped nodal mass, the shortest element edge and the smallest
// kinematic viscosity. The explicit-implicit step's stable-step estimate
// (driver/explicit_step.hpp) takes lambda_max of ML^-1 K from them by the
// power iteration. Built by plane::viscous_operators (4-node plane
// elements, elements/plane/viscous_operators.hpp) and
// spatial::viscous_operators (8-node hexahedra,
// elements/spatial/viscous_operators.hpp).
#pragma once
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace golt::loop {

// The mesh the operators are formed on (arrays as the deck reader lays them
// out).
struct OperatorMesh {
  std::int32_t NET = 0, NP = 0;
  const std::int32_t* NEL = nullptr;  // (NDIM + 1, NET); plane material in word NDIM + 1
  const double* CORD = nullptr;       // (3, NP)
  double PENALT = 0.0;                // the plane penalty (0: the mixed form)
  double GUSM = 0.0, AMI = 0.0;       // density and viscosity of the hexahedra
  std::int32_t LISTING = 56;          // listing unit of the kernels' messages
};

// `blocks` per element (the plane u and v blocks, which differ by their
// penalty terms; one block for hexahedra), N x N each, divided by the
// element's density; the lumped nodal mass (NP, from 0); the shortest element edge
// and the smallest kinematic viscosity of the elements.
struct ViscousOperators {
  int N = 0, blocks = 0;
  std::vector<double> K;
  std::vector<double> mass;
  double h = HUGE_VAL;
  double nu = HUGE_VAL;
};

// The edges of the 4-node quadrilateral and the 8-node hexahedron, as pairs
// of corners from 0.
inline constexpr int QUAD_EDGES[4][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};
inline constexpr int HEX_EDGES[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                         {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

// The shortest of the edges (corner pairs, from 0) of an element row.
template <std::size_t E>
double shortest_edge(const double* CORD, const std::int32_t* row, const int (&edges)[E][2]) {
  double h = HUGE_VAL;
  for (const auto& e : edges) {
    const double* a = CORD + 3 * static_cast<std::int64_t>(row[e[0]] - 1);
    const double* b = CORD + 3 * static_cast<std::int64_t>(row[e[1]] - 1);
    h = std::min(h, std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                              (a[2] - b[2]) * (a[2] - b[2])));
  }
  return h;
}

}  // namespace golt::loop
