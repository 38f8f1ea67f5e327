// The least-squares misfit of the pressure-mode check (elements/pressure_mode.hpp)
// against exact values: a checkerboard +-a over the centres of a patch
// measures a, whatever linear field lies under it; a linear field alone
// measures nothing; places that do not span the space measure nothing.
#include <gtest/gtest.h>

#include <cmath>

#include "elements/pressure_mode.hpp"

namespace golt {
namespace {

TEST(PressureModeMisfit, CheckerboardOverALinearFieldMeasuresItsSize) {
  // The eight centres about a node of a sheared brick mesh (a parallelepiped
  // patch), and the four of a parallelogram one.
  double x3[24], p3[8], lin3[8], x2[8], p2[4];
  for (int k = 0; k < 8; ++k) {
    const int i = k & 1, j = (k >> 1) & 1, l = (k >> 2) & 1;
    const double a = 0.1 * i + 0.03 * j, b = 0.2 * j + 0.05 * l, c = 0.15 * l + 0.02 * i;
    x3[3 * k] = a, x3[3 * k + 1] = b, x3[3 * k + 2] = c;
    const double sign = (i + j + l) % 2 == 0 ? 1.0 : -1.0;
    lin3[k] = 3.0 - 40.0 * a + 7.0 * b + 11.0 * c;
    p3[k] = lin3[k] + 2.5e4 * sign;
    if (l == 0) {
      x2[2 * (k & 3)] = a, x2[2 * (k & 3) + 1] = b;
      p2[k & 3] = 1.0 + 5.0 * a - 2.0 * b - 0.75 * sign;
    }
  }
  EXPECT_NEAR(linear_misfit(x3, 3, 8, p3), 2.5e4, 1e-9 * 2.5e4);
  EXPECT_NEAR(linear_misfit(x2, 2, 4, p2), 0.75, 1e-12);
  EXPECT_NEAR(linear_misfit(x3, 3, 8, lin3), 0.0, 1e-12);
  // The eight places in one plane: no linear field in space is fitted.
  for (int k = 0; k < 8; ++k) x3[3 * k + 2] = 0.0;
  EXPECT_EQ(linear_misfit(x3, 3, 8, p3), 0.0);
}

}  // namespace
}  // namespace golt
