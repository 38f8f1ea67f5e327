// TETBD0 on one cell of every tetrahedral kind, values node by node: a
// uniform velocity leaves no residual (each kernel reads the values in its
// own layout), the body force sums to rho g V on each axis, and the pressure
// positions stay empty.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "legacy/spatial/tetlp0.hpp"
#include "support/spatial_deck.hpp"
#include "support/stop_capture.hpp"

namespace golt {
namespace {

// The first cell of a unit box of one kind, its values node by node (u, v,
// w, p) from VALUES(node coordinates) and TETBD0's arguments for it.
struct OneCell {
  static constexpr int nd = 4;
  test::SpatialDeck d;
  test::SpatialDeck::Cell cell;
  int n, ND;
  std::vector<double> X, U, S, FE, cord;
  std::vector<std::int32_t> kod;
  Tetbd0Args a;
  template <class Values>
  OneCell(int kind, Values values) {
    d.kind = kind;
    d.nx = d.ny = d.nz = 1;
    cell = d.cells()[0];
    n = kind, ND = n * nd;
    X.assign(21 * 3, 0.0), U.assign(ND, 0.0), S.assign(ND * ND, 0.0), FE.assign(ND, 0.0);
    kod.assign(ND, 0);
    for (const auto& c : d.coordinates()) cord.insert(cord.end(), c.begin(), c.end());
    for (int i = 0; i < n; ++i) {
      for (int c = 0; c < 3; ++c) X[i + 21 * c] = cell.c[i][c];
      const std::array<double, 4> v = values(cell.c[i]);
      std::copy(v.begin(), v.end(), U.begin() + i * nd);
    }
    a.NDIM = n;
    a.NDOFN = nd;
    a.NDES = ND;
    a.VALNEW = a.VALOLD = U.data();
    a.XEL = X.data();
    a.KODEL = kod.data();
    a.NBREL = 1;
    a.corners = cell.n;
    a.CCORD = cord.data();
    a.PENALT = 1e3;
    a.SKE = S.data();
    a.FE = FE.data();
  }
};

TEST(Tetbd0, UniformFlowLeavesOnlyTheBodyForce) {
  for (int kind : {4, 5, 8, 10, 11}) {
    SCOPED_TRACE(kind);
    OneCell one(kind, [](const double*) { return std::array<double, 4>{1.0, -2.0, 0.5, 7.0}; });
    Tetbd0Args& a = one.a;
    const int n = one.n, ND = one.ND, nd = OneCell::nd;
    const std::vector<double>& FE = one.FE;
    const std::vector<double>& S = one.S;
    a.GUSM = 1.5;
    a.AMI = 0.7;
    a.g[0] = 1.0, a.g[1] = 2.0, a.g[2] = 3.0;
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

// A loaded face of each kind the body takes, in turn each face of the cell:
// with the pressure p0 and the shear flow u = (g z, 0, 0), the face loads
// add up to the traction -p0 n + mu (grad u) n times the face area, n the
// face's outward normal; the 11-node cell, which has no face kernel, stops
// with a message.
TEST(Tetbd0, LoadedFaceResultantIsTheTractionTimesTheArea) {
  const double p0 = 3.0, g = 0.8, mu = 0.7;
  for (int kind : {4, 5, 8, 10, 11}) {
    OneCell one(kind, [&](const double* x) { return std::array<double, 4>{g * x[2], 0.0, 0.0, p0}; });
    Tetbd0Args& a = one.a;
    const test::SpatialDeck::Cell& cell = one.cell;
    const int n = one.n, nd = OneCell::nd;
    std::vector<double> FE(one.ND), FE0(one.ND);
    a.GUSM = 0.0;
    a.AMI = mu;
    a.FE = FE0.data();
    TETBD0(a);
    static constexpr int faces[4][3] = {{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}};
    for (const auto& f : faces) {
      SCOPED_TRACE(testing::Message() << kind << "-node cell, face " << f[0] + 1 << f[1] + 1 << f[2] + 1);
      const std::int32_t rec[8] = {1, cell.n[f[0]], cell.n[f[1]], cell.n[f[2]], 0, 1, 1, 1};
      a.NGPSIL = rec;
      a.MAXSIL = 1;
      a.FE = FE.data();
      if (kind == 11) {
        const std::string out = test::stop_text([&] { TETBD0(a); });
        EXPECT_NE(out.find("TETBD0"), std::string::npos) << out;
        break;
      }
      TETBD0(a);
      const std::array<double, 3> nA = test::SpatialDeck::outward_area_vector(cell, f);
      const double want[3] = {-p0 * nA[0] + mu * g * nA[2], -p0 * nA[1], -p0 * nA[2]};
      for (int c = 0; c < 3; ++c) {
        double sum = 0.0;
        for (int i = 0; i < n; ++i) sum += FE[i * nd + c] - FE0[i * nd + c];
        EXPECT_NEAR(sum, want[c], 1e-9) << c;
      }
    }
  }
}

}  // namespace
}  // namespace golt
