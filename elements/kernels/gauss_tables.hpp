// Gauss-Legendre tables of the element loops.
//
// The program holds its abscissae and weights as single-precision numbers
// widened to 64-bit reals, and every loop integrates with exactly these
// values (0.5773502588272095, not 1/sqrt(3) to double precision), so that
// results match the stored constants bit for bit.
//
// Plane loops: orders 1 to 3, indexed [order-1][point-1]; order 2 lists +g
// before -g, order 3 runs -g, 0, +g. The same table serves r and s.
//
// Spatial (hexahedron) loops: orders 1 to 5 in one list of 15 points, each
// order ascending, with the start offsets 0, 1, 3, 6, 10 of the orders.
#pragma once

namespace golt {

inline constexpr int PLANE_GAUSS_MAX_ORDER = 3;

inline constexpr double PLANE_GAUSS_POINT[3][3] = {
    {0.0, 0.0, 0.0},
    {0.5773502588272095, -0.5773502588272095, 0.0},
    {-0.7745966911315918, 0.0, 0.7745966911315918},
};

inline constexpr double PLANE_GAUSS_WEIGHT[3][3] = {
    {2.0, 0.0, 0.0},
    {1.0, 1.0, 0.0},
    {0.5555555820465088, 0.8888888955116272, 0.5555555820465088},
};

// Point `point` (1-based) of the plane rule of order `order` (1..3).
constexpr double plane_gauss_point(int order, int point) {
  return PLANE_GAUSS_POINT[order - 1][point - 1];
}
constexpr double plane_gauss_weight(int order, int point) {
  return PLANE_GAUSS_WEIGHT[order - 1][point - 1];
}

inline constexpr int HEX_GAUSS_MAX_ORDER = 5;

inline constexpr double HEX_GAUSS_POINT[15] = {
    0.0,
    -0.5773502588272095, 0.5773502588272095,
    -0.7745966911315918, 0.0, 0.7745966911315918,
    -0.8611363172531128, -0.3399810492992401, 0.3399810492992401, 0.8611363172531128,
    -0.9061798453330994, -0.5384693145751953, 0.0, 0.5384693145751953, 0.9061798453330994,
};

inline constexpr double HEX_GAUSS_WEIGHT[15] = {
    2.0,
    1.0, 1.0,
    0.5555555820465088, 0.8888888955116272, 0.5555555820465088,
    0.3478548526763916, 0.6521451473236084, 0.6521451473236084, 0.3478548526763916,
    0.2369268834590912, 0.47862866520881653, 0.5688889026641846, 0.47862866520881653,
    0.2369268834590912,
};

// Start offset of each order's points in the lists above (order 1..5).
inline constexpr int HEX_GAUSS_OFFSET[5] = {0, 1, 3, 6, 10};

constexpr double hex_gauss_point(int order, int point) {
  return HEX_GAUSS_POINT[HEX_GAUSS_OFFSET[order - 1] + point - 1];
}
constexpr double hex_gauss_weight(int order, int point) {
  return HEX_GAUSS_WEIGHT[HEX_GAUSS_OFFSET[order - 1] + point - 1];
}

// Runs f(r, s, t, w) at every point of the product rule of the given order
// (r outermost, t innermost), w the product of the three weights.
template <class F>
void for_each_hex_gauss_point(int order, F&& f) {
  for (int i = 1; i <= order; ++i)
    for (int j = 1; j <= order; ++j)
      for (int k = 1; k <= order; ++k)
        f(hex_gauss_point(order, i), hex_gauss_point(order, j), hex_gauss_point(order, k),
          hex_gauss_weight(order, i) * hex_gauss_weight(order, j) * hex_gauss_weight(order, k));
}

}  // namespace golt
