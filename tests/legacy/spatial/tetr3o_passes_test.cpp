// TETR3O's segregated passes (METOD = 4), which no deck brings to the
// TETR3D slot, on one unit tetrahedron of test-owned arrays: the
// pressure-correction rows are -0.01 int psi div u, and the velocity
// correction moves only the component along the gradient of the corrector.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "driver/common_records.hpp"
#include "driver/control_blocks.hpp"
#include "legacy/spatial/tetr3o.hpp"

namespace golt {
namespace {

// One tetrahedron (0,0,0), (1,0,0), (0,1,0), (0,0,1); velocities and
// pressures have equations 1..16; only the right-hand side is assembled
// (INDFAC = 1 after iteration 0).
struct OneTet {
  ICONTR ic{};
  RCONTR rc{};
  std::vector<double> gnode = std::vector<double>(2 * 6 * 4, 0.0);
  std::vector<std::int32_t> id = std::vector<std::int32_t>(6 * 4, 0);
  std::vector<std::int32_t> nel = {1, 2, 3, 4, 0};
  std::vector<double> cord = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  std::vector<double> ske = std::vector<double>(45 * 45, 0.0);
  std::vector<double> r = std::vector<double>(16, 0.0);
  double dt[1] = {1.0};
  StepContext s;
  IterationState it;

  OneTet(int pass) {
    ic.NDIM = 4, ic.NDES = 45, ic.NET = 1, ic.NPT = 4, ic.NSTAC = 1;
    rc.GUSM = 1.0, rc.AMI = 1.0, rc.PENALT = 0.0;
    for (int n = 0; n < 4; ++n)
      for (int k = 0; k < 4; ++k) id[k + 6 * n] = 1 + k * 4 + n;
    s.ic = &ic, s.rc = &rc;
    s.GNODE = gnode.data(), s.ID = id.data(), s.NEL = nel.data();
    s.CORD = s.CCORD = cord.data();
    s.SKE = ske.data(), s.R = r.data(), s.DT = dt, s.IPER = 1;
    it.ITER = 1, it.INDFAC = 1, it.method_word = 4, it.IPCODE = pass;
  }
  double& value(int n, int k) { return gnode[1 + 2 * ((k - 1) + 6 * (n - 1))]; }
  void run() {
    const auto spa = SPRSOL.INDSPA;
    const auto sym = SOLFLG.INDSYM;
    SPRSOL.INDSPA = 0, SOLFLG.INDSYM = 0;
    TETR3O(s, it);
    SPRSOL.INDSPA = spa, SOLFLG.INDSYM = sym;
  }
};

TEST(Tetr3oPasses, PressureCorrectionRowsCarryTheDivergence) {
  const double x[4] = {0, 1, 0, 0}, y[4] = {0, 0, 1, 0}, z[4] = {0, 0, 0, 1};
  // u = (x, y, -2 z) has no divergence; u = (x, 0, 0) has 1.
  for (bool divergent : {false, true}) {
    SCOPED_TRACE(divergent);
    OneTet t(4);
    for (int n = 1; n <= 4; ++n) {
      t.value(n, 1) = x[n - 1];
      t.value(n, 2) = divergent ? 0.0 : y[n - 1];
      t.value(n, 3) = divergent ? 0.0 : -2.0 * z[n - 1];
    }
    t.run();
    for (int eq = 1; eq <= 12; ++eq) EXPECT_EQ(t.r[eq - 1], 0.0) << eq;  // no gradient under code 4
    // int psi_p = V / 4 = 1 / 24 for each corner function.
    for (int p = 13; p <= 16; ++p) EXPECT_NEAR(t.r[p - 1], divergent ? -0.01 / 24.0 : 0.0, 1e-9) << p;
  }
}

TEST(Tetr3oPasses, VelocityCorrectionFollowsTheCorrectorsGradient) {
  const double x[4] = {0, 1, 0, 0};
  for (bool uniform : {true, false}) {
    SCOPED_TRACE(uniform);
    OneTet t(5);
    // The corrector rides on the fifth value of the pressure nodes.
    for (int n = 1; n <= 4; ++n) t.value(n, 5) = uniform ? 2.0 : x[n - 1];
    t.run();
    for (int n = 1; n <= 4; ++n) {
      EXPECT_NEAR(t.value(n, 2), 0.0, 1e-12);
      EXPECT_NEAR(t.value(n, 3), 0.0, 1e-12);
      if (uniform) EXPECT_NEAR(t.value(n, 1), 0.0, 1e-12);
      else EXPECT_GT(t.value(n, 1), 0.0);
    }
  }
}

}  // namespace
}  // namespace golt
