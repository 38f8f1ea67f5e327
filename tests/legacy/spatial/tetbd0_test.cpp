// TETBD0 on one cell of every tetrahedral kind, values node by node: a
// uniform velocity leaves no residual (each kernel reads the values in its
// own layout), the body force sums to rho g V on each axis, and the pressure
// positions stay empty.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "legacy/spatial/tetlp0.hpp"
#include "support/spatial_deck.hpp"

namespace golt {
namespace {

TEST(Tetbd0, UniformFlowLeavesOnlyTheBodyForce) {
  for (int kind : {4, 5, 8, 10, 11}) {
    SCOPED_TRACE(kind);
    test::SpatialDeck d;
    d.kind = kind;
    d.nx = d.ny = d.nz = 1;
    const test::SpatialDeck::Cell cell = d.cells()[0];
    constexpr int nd = 4;
    const int n = kind, ND = n * nd;
    std::vector<double> X(21 * 3, 0.0), U(ND), S(ND * ND), FE(ND);
    std::vector<std::int32_t> kod(ND, 0);
    for (int i = 0; i < n; ++i) {
      for (int c = 0; c < 3; ++c) X[i + 21 * c] = cell.c[i][c];
      U[i * nd + 0] = 1.0, U[i * nd + 1] = -2.0, U[i * nd + 2] = 0.5, U[i * nd + 3] = 7.0;
    }
    Tetbd0Args a;
    a.NDIM = n;
    a.NDOFN = nd;
    a.NDES = ND;
    a.VALNEW = a.VALOLD = U.data();
    a.XEL = X.data();
    a.KODEL = kod.data();
    a.NBREL = 1;
    a.corners = cell.n;
    a.GUSM = 1.5;
    a.AMI = 0.7;
    a.g[0] = 1.0, a.g[1] = 2.0, a.g[2] = 3.0;
    a.PENALT = 1e3;
    a.SKE = S.data();
    a.FE = FE.data();
    TETBD0(a);
    const double V = 1.0 / 6.0;  // a sixth of the unit cube
    for (int c = 0; c < 3; ++c) {
      double sum = 0.0;
      for (int i = 0; i < n; ++i) sum += FE[i * nd + c];
      EXPECT_NEAR(sum, a.GUSM * a.g[c] * V, 1e-6) << c;
    }
    // Each node's share of the body force alone: no convective, viscous or
    // penalty residual of the uniform field.
    std::vector<double> again(ND);
    a.g[0] = a.g[1] = a.g[2] = 0.0;
    a.FE = again.data();
    TETBD0(a);
    for (int r = 0; r < ND; ++r) EXPECT_NEAR(again[r], 0.0, 1e-9) << r;
    for (int i = 0; i < n; ++i)
      for (int c = 0; c < ND; ++c) {
        EXPECT_EQ(S[(i * nd + 3) + c * ND], 0.0);
        EXPECT_EQ(S[c + (i * nd + 3) * ND], 0.0);
      }
  }
}

}  // namespace
}  // namespace golt
