// The update, convergence test and displacement print of the heart-muscle
// iterations: the norm rules of SOLCNV, the update rule of SOLUPD, and the
// transcript of a step on the console and the listing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/platform/units.hpp"
#include "solid/model/solid_update.hpp"
#include "tests/solid/model/solid_test_support.hpp"
#include "tests/support/test_support.hpp"

namespace golt {
namespace {

using test::solid::console_of;

class SolidUpdate : public test::solid::ListingTest {};

// CONV after iteration 0 set NORM0 = |VTOT| and iteration 1 brought DU;
// the floors in units of the step's velocity scale (1 unless given).
TEST_F(SolidUpdate, ConvergenceRules) {
  struct Case {
    double norm0, dnorm, tol;
    int conv;
    double scale = 1.0;
  } cases[] = {
      {1.0, 1e-3, 1e-2, 1},    // DNORM <= TOL NORM0
      {1.0, 1e-3, 1e-4, 0},    // DNORM above TOL NORM0
      {0.0, 5.0, 1e-9, 1},     // a zero first increment converges at once
      {5e-11, 5.0, 1e-9, 1},   // NORM0 below 1.0E-10 as well
      {1e-6, 1e-6, 1e-9, 1},   // both norms at most 1.0E-6, whatever TOL
      {1e-6, 2e-6, 1.0, 0},    // DNORM above 1.0E-6: TOL decides
      {1e-6, 2e-6, 2.0, 1},
      {2e-6, 1e-7, 1e-3, 0},   // NORM0 above 1.0E-6: TOL decides
      // A muscle bar in a unit 1E5 times smaller with DTSOL = 100 (scale
      // 4E-7): its first correction is no longer below the floors.
      {4.49e-7, 2.883e-7, 1e-8, 0, 4e-7},
      {1e-13, 1e-13, 1e-9, 1, 4e-7},  // both at most 1.0E-6 of the scale
      {1e-17, 5.0, 1e-9, 1, 4e-7},    // NORM0 below 1.0E-10 of the scale
      {0.0, 5.0, 1e-9, 1, 0.0},       // a zero first increment on any scale
  };
  for (const Case& c : cases) {
    const double vtot[2] = {0.6 * c.norm0, 0.8 * c.norm0};
    const double du[2] = {0.0, c.dnorm};
    std::int32_t conv = -1;
    console_of([&] {
      SOLCNV(vtot, du, conv, 0, c.tol, LISTING, 3, 1, 2, c.scale);
      EXPECT_EQ(conv, 0);  // iteration 0 never converges
      SOLCNV(vtot, du, conv, 1, c.tol, LISTING, 3, 1, 2, c.scale);
    });
    EXPECT_EQ(conv, c.conv) << c.norm0 << " " << c.dnorm << " " << c.tol << " " << c.scale;
  }
}

TEST_F(SolidUpdate, UpdateTakesFlaggedNodesAndEquations) {
  const std::int32_t NFLSOL[3] = {1, 0, 4};
  const std::int32_t IDS2[9] = {1, 0, 2, 3, 4, 5, -1, 6, 0};
  const double DU[6] = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6};
  std::vector<double> TR(9, 7.0), VL(9, 1.0), X0(9, 3.0);
  SOLUPD(TR.data(), X0.data(), VL.data(), NFLSOL, IDS2, DU, 6, 2.0, 3);
  const double vl[9] = {1.1, 1.0, 1.2, 1.0, 1.0, 1.0, 1.0, 1.6, 1.0};
  const double tr[9] = {5.2, 7.0, 5.4, 7.0, 7.0, 7.0, 7.0, 6.2, 7.0};
  for (int q = 0; q < 9; ++q) {
    EXPECT_DOUBLE_EQ(VL[q], vl[q]) << q;
    EXPECT_DOUBLE_EQ(TR[q], tr[q]) << q;
  }
  double C[3] = {1.0, 2.0, 3.0};
  const double B[3] = {0.5, -2.0, 1e-3};
  VADD(C, C, B, 3);
  EXPECT_DOUBLE_EQ(C[0], 1.5);
  EXPECT_DOUBLE_EQ(C[1], 0.0);
  EXPECT_DOUBLE_EQ(C[2], 3.001);
}

// One step of three iterations, then the displacement table of the two
// flagged nodes; the console has the convergence table only.
TEST_F(SolidUpdate, StepTranscript) {
  const double vtot[2] = {3.0e-3, 4.0e-3};
  const double du1[2] = {1.0e-4, 0.0};
  const double du2[2] = {0.0, 1.2346e-9};
  std::int32_t conv = 0;
  const std::string console = console_of([&] {
    SOLCNV(vtot, vtot, conv, 0, 1e-5, LISTING, 3, 12, 2);
    SOLCNV(vtot, du1, conv, 1, 1e-5, LISTING, 3, 12, 2);
    SOLCNV(vtot, du2, conv, 2, 1e-5, LISTING, 3, 12, 2);
  });
  EXPECT_EQ(conv, 1);
  const std::int32_t NFLSOL[3] = {2, 0, 1};
  const double TR[9] = {1.0, -0.5, 2.5e-7, 9.0, 9.0, 9.0, 0.0, 1.0e10, -3.25};
  const double VL[9] = {0.1, 0.2, 0.3, 9.0, 9.0, 9.0, -1.0e-3, 0.0, 12345.0};
  SOLDSP(TR, VL, NFLSOL, 3, 12, 3, 1.0, LISTING);

  const std::string table =
      "\n"
      "          STEP   ITER  DOF   UNBAL NORM     NORM     UNBAL NORM/NORM\n";
  const std::string lines =
      "            12      0 VTOT   5.0000D-03  5.0000D-03     1.0000D+00\n"
      "                    1 VTOT   1.0000D-04  5.0000D-03     2.0000D-02\n"
      "                    2 VTOT   1.2346D-09  5.0000D-03     2.4692D-07\n";
  // Console: header, then each line, each written before its listing twin.
  EXPECT_EQ(console, table + lines);
  EXPECT_EQ(listing(), table + lines +
                           "\n"
                           " DISPLACEMENTS OF SOLID: STEP, TIME =     12     0.1000D+01\n"
                           "NODE                     TRANSLATIONS                             VELOCITIES\n"
                           "      1       1.0000D+00 -5.0000D-01  2.5000D-07       1.0000D-01  2.0000D-01  3.0000D-01\n"
                           "      3       0.0000D+00  1.0000D+10 -3.2500D+00      -1.0000D-03  0.0000D+00  1.2345D+04\n");
}

}  // namespace
}  // namespace golt
