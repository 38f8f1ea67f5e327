// The lumped viscous operators of 8-node hexahedra
// (elements/spatial/viscous_operators.hpp), against exact values: K is
// (mu / rho) times the Laplacian's stiffness, so a constant field is in its
// null space and u = x gives u^T K u = (mu / rho) * volume; the lumped mass
// is an eighth of the volume at each corner.
#include "elements/spatial/viscous_operators.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace golt {
namespace {

TEST(HexahedronViscousOperators, LaplacianOverDensityAndLumpedVolumeOnABrick) {
  // A 2 x 0.5 x 0.25 brick: the top face counterclockwise seen from above,
  // then the bottom (the hexahedra's node order).
  const std::vector<double> CORD = {0, 0,   0.25, 2, 0,   0.25, 2, 0.5, 0.25, 0, 0.5, 0.25,
                                    0, 0,   0,    2, 0,   0,    2, 0.5, 0,    0, 0.5, 0};
  const std::vector<std::int32_t> NEL = {1, 2, 3, 4, 5, 6, 7, 8, 1};
  loop::OperatorMesh m;
  m.NET = 1, m.NP = 8, m.NEL = NEL.data(), m.CORD = CORD.data();
  m.GUSM = 2.0, m.AMI = 0.3;  // nu = 0.15
  loop::ViscousOperators op;
  spatial::viscous_operators(m, op);
  ASSERT_EQ(op.N, 8);
  ASSERT_EQ(op.blocks, 1);
  ASSERT_EQ(op.mass.size(), 8u);
  const double V = 2.0 * 0.5 * 0.25;
  for (int n = 0; n < 8; ++n) EXPECT_NEAR(op.mass[n], V / 8.0, 1e-14) << n;
  EXPECT_DOUBLE_EQ(op.h, 0.25);
  EXPECT_DOUBLE_EQ(op.nu, 0.15);
  for (int c = 0; c < 3; ++c) {
    double form = 0.0;
    for (int a = 0; a < 8; ++a) {
      double constant = 0.0;
      for (int b = 0; b < 8; ++b) {
        constant += op.K[8 * a + b];
        form += CORD[3 * a + c] * op.K[8 * a + b] * CORD[3 * b + c];
      }
      EXPECT_NEAR(constant, 0.0, 1e-13);
    }
    EXPECT_NEAR(form, 0.15 * V, 1e-13) << c;  // (mu / rho) * volume, |grad x_c| = 1
  }
}

}  // namespace
}  // namespace golt
