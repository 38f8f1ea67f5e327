// The lumped viscous operators of 4-node plane elements
// (elements/plane/viscous_operators.hpp), against exact values: K / rho is
// (mu / rho) times the Laplacian's stiffness, so a constant field is in its
// null space and u = x gives u^T K u = (mu / rho) * area; the lumped mass
// is a quarter of each element's area at its corners.
#include "elements/plane/viscous_operators.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/common_records.hpp"

namespace golt {
namespace {

TEST(PlaneViscousOperators, LaplacianOverDensityAndLumpedAreaOnTwoRectangles) {
  const MATPRP_t saved = MATPRP;
  MATPRP.DENS[0] = 2.0, MATPRP.AMIMAT[0] = 0.3;  // nu = 0.15
  // Two 2 x 0.5 rectangles side by side, counterclockwise.
  const std::vector<double> CORD = {0, 0, 0, 2, 0, 0, 4, 0, 0, 4, 0.5, 0, 2, 0.5, 0, 0, 0.5, 0};
  const std::vector<std::int32_t> NEL = {1, 2, 5, 6, 1, 2, 3, 4, 5, 1};
  loop::OperatorMesh m;
  m.NET = 2, m.NP = 6, m.NEL = NEL.data(), m.CORD = CORD.data();
  loop::ViscousOperators op;
  plane::viscous_operators(m, op);
  MATPRP = saved;
  ASSERT_EQ(op.N, 4);
  ASSERT_EQ(op.blocks, 2);
  ASSERT_EQ(op.mass.size(), 6u);
  const double mass[] = {0.25, 0.5, 0.25, 0.25, 0.5, 0.25};
  for (int n = 0; n < 6; ++n) EXPECT_NEAR(op.mass[n], mass[n], 1e-14) << n;
  EXPECT_DOUBLE_EQ(op.h, 0.5);
  EXPECT_DOUBLE_EQ(op.nu, 0.15);
  for (int e = 0; e < 2; ++e)
    for (int block = 0; block < 2; ++block) {
      const double* K = op.K.data() + (2 * e + block) * 16;
      const std::int32_t* row = NEL.data() + 5 * e;
      double form_x = 0.0, form_y = 0.0;
      for (int a = 0; a < 4; ++a) {
        double constant = 0.0;
        for (int b = 0; b < 4; ++b) {
          constant += K[4 * a + b];
          form_x += CORD[3 * (row[a] - 1)] * K[4 * a + b] * CORD[3 * (row[b] - 1)];
          form_y += CORD[3 * (row[a] - 1) + 1] * K[4 * a + b] * CORD[3 * (row[b] - 1) + 1];
        }
        EXPECT_NEAR(constant, 0.0, 1e-14);
      }
      EXPECT_NEAR(form_x, 0.15 * 1.0, 1e-13);  // (mu / rho) * area, |grad x| = 1
      EXPECT_NEAR(form_y, 0.15 * 1.0, 1e-13);
    }
}

}  // namespace
}  // namespace golt
