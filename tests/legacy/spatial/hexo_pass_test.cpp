// The pass systems of HEXO32 and HEXO34 driven pass by pass, as a caller of
// a fractional-step scheme does (hexo_rig.hpp): each pass assembled on its
// own numbering, solved, and written back with UPDOLD (HEXO32) or left in
// the element pressures and node records (HEXO34).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "driver/common_records.hpp"
#include "elements/kernels/gauss_tables.hpp"
#include "elements/kernels/hexahedron_face.hpp"
#include "legacy/spatial/hexo31.hpp"
#include "legacy/spatial/hexo33.hpp"
#include "legacy/spatial/updold.hpp"
#include "hexo_rig.hpp"

namespace golt {
namespace {

using test::HexaDeck;
using test::HexoRig;

constexpr double PI = 3.14159265358979323846;

bool on_box(const HexaDeck& d, double x, double y, double z) {
  const double t = 1e-12;
  return x < t || y < t || z < t || x > d.Lx - t || y > d.Ly - t || z > d.Lz - t;
}

// The discrete divergence of the current velocities against the corner
// functions, int HP_i div u, summed at every node; its Euclidean norm.
double divergence_norm(HexoRig& rig) {
  std::vector<double> d(rig.NP, 0.0);
  static double X[21 * 3], U[92];
  for (int e = 1; e <= rig.NET; ++e) {
    const std::int32_t* row = &rig.NEL[(rig.NDIM + 1) * (e - 1)];
    std::fill_n(U, 92, 0.0);
    for (int i = 0; i < 8; ++i)
      for (int c = 0; c < 3; ++c) {
        X[21 * c + i] = rig.x(row[i], c);
        U[8 * c + i] = rig.g(2, c + 1, row[i]);
      }
    HexPoint h;
    h.X = X;
    h.U = U;
    h.NNOD = 8;
    h.NPF = 8;
    for_each_hex_gauss_point(2, [&](double r, double s, double t, double w) {
      h.R = r, h.S = s, h.T = t;
      FUNH21(h);
      for (int i = 0; i < 8; ++i) d[row[i] - 1] += h.HP[i] * (h.DUDX + h.DVDY + h.DWDZ) * w * h.DET;
    });
  }
  double s = 0.0;
  for (double v : d) s += v * v;
  return std::sqrt(s);
}

// A unit box of n^3 bricks in the mixed form (the pressure passes carry the
// pressure; a penalty term would act in every pass).
HexaDeck box(int n) {
  HexaDeck d;
  d.nx = d.ny = d.nz = n;
  d.penalt = 0.0;
  d.fixed = [](double, double, double, int q) { return q == 5; };
  return d;
}

// u* = (sin pi x sin pi y sin pi z, 0, 0), at rest on the walls, projected:
// pass 0 gives the pressure (one corner fixed), pass 2 the corrected
// velocity. The divergence falls well below that of u*.
TEST(Hexo32, OneProjectionLowersTheDiscreteDivergence) {
  HexaDeck d = box(4);
  HexoRig rig(d);
  INDFLB.INDFL = 1;
  rig.next_step(0.1);
  for (int n = 1; n <= rig.NP; ++n) {
    const double v = std::sin(PI * rig.x(n, 0)) * std::sin(PI * rig.x(n, 1)) * std::sin(PI * rig.x(n, 2));
    rig.g(1, 1, n) = rig.g(2, 1, n) = v;
  }
  const double before = divergence_norm(rig);
  auto wall = [&](int n) { return on_box(d, rig.x(n, 0), rig.x(n, 1), rig.x(n, 2)); };
  rig.number([](int n, int q) { return q == 4 && n > 1; });
  rig.assemble([](StepContext& s, IterationState& it) { HEXO32(s, it, {0, 4}); });
  rig.solve();
  UPDOLD(rig.GNODE.data(), rig.R.data(), rig.ID.data(), rig.NP);
  rig.number([&](int n, int q) { return q <= 3 && !wall(n); });
  rig.assemble([](StepContext& s, IterationState& it) { HEXO32(s, it, {2, 4}); });
  rig.solve();
  UPDOLD(rig.GNODE.data(), rig.R.data(), rig.ID.data(), rig.NP);
  const double after = divergence_norm(rig);
  EXPECT_LT(after, 0.5 * before) << "before " << before << ", after " << after;
}

// A uniform velocity and pressure, every velocity free, stay as they are
// through every pass. The passes solve for values and lift no prescribed
// value, so passes 1 and 0 take the pressure at rest (in pass 1 a uniform
// pressure pushes on the free boundary; in pass 0 the one fixed pressure
// would not be lifted); pass 2 keeps any uniform pressure, and pass 5 with
// uniform fifth values leaves the inner nodes alone.
TEST(Hexo32, AUniformStateIsAFixedPointOfEveryPass) {
  const double u0[3] = {1.0, 0.5, -0.25};
  for (int pass : {1, 0, 2, 5}) {
    SCOPED_TRACE("PASS " + std::to_string(pass));
    const double p0 = pass == 1 || pass == 0 ? 0.0 : 2.0;
    HexaDeck d = box(3);
    HexoRig rig(d);
    INDFLB.INDFL = 1;
    rig.next_step(0.1);
    for (int n = 1; n <= rig.NP; ++n) {
      for (int q = 1; q <= 3; ++q) rig.g(1, q, n) = rig.g(2, q, n) = u0[q - 1];
      rig.g(1, 4, n) = rig.g(2, 4, n) = p0;
      rig.g(2, 5, n) = 0.7;
    }
    auto wall = [&](int n) { return on_box(d, rig.x(n, 0), rig.x(n, 1), rig.x(n, 2)); };
    if (pass == 0) rig.number([](int n, int q) { return q == 4 && n > 1; });
    else rig.number([](int, int q) { return q <= 3; });
    rig.assemble([pass](StepContext& s, IterationState& it) { HEXO32(s, it, {pass, 4}); });
    if (pass != 5) {
      rig.solve();
      UPDOLD(rig.GNODE.data(), rig.R.data(), rig.ID.data(), rig.NP);
    }
    for (int n = 1; n <= rig.NP; ++n) {
      if (pass == 5 && wall(n)) continue;
      for (int q = 1; q <= 3; ++q) EXPECT_NEAR(rig.g(2, q, n), u0[q - 1], 1e-12) << "node " << n;
      EXPECT_NEAR(rig.g(2, 4, n), p0, 1e-12) << "node " << n;
    }
  }
}

// One cube, every node free, a velocity with divergence: the pressure
// correction of pass 4 is the same with 2 and 3 Gauss points (its matrix
// formed once per element, not once per point), and pass 5 applies it so that the element's divergence is
// gone: a second pass 4 finds no correction.
TEST(Hexo34, PressureCorrectionRemovesTheElementDivergence) {
  double dp[2] = {};
  for (int ng : {2, 3}) {
    SCOPED_TRACE("NGAUSS " + std::to_string(ng));
    HexaDeck d = box(1);
    d.Lx = 1.0, d.Ly = 0.8, d.Lz = 1.2;
    d.penalt = 0.0;
    d.visc = 0.3;
    HexoRig rig(d);
    rig.it.NGAUSS = ng;
    INDFLB.INDFL = 1;
    rig.next_step(0.05);
    for (int n = 1; n <= rig.NP; ++n) {
      const double x = rig.x(n, 0), y = rig.x(n, 1), z = rig.x(n, 2);
      const double u[3] = {0.5 + x * y, 2.0 * y - z, 0.3 * x * z};
      for (int q = 1; q <= 3; ++q) rig.g(1, q, n) = rig.g(2, q, n) = u[q - 1];
    }
    rig.number([](int, int q) { return q <= 3; });
    auto pass = [&](int p) {
      rig.assemble([p](StepContext& s, IterationState& it) { HEXO34(s, it, {p, 0, 4}); });
    };
    pass(4);
    dp[ng - 2] = rig.PRIT[1];
    EXPECT_NE(dp[ng - 2], 0.0);
    EXPECT_EQ(rig.PRIT[0], dp[ng - 2]);
    pass(5);
    pass(4);
    EXPECT_NEAR(rig.PRIT[1], 0.0, 1e-12 * std::fabs(dp[ng - 2]));
  }
  // The same to the rounding of the single-precision Gauss weights.
  EXPECT_NEAR(dp[0], dp[1], 1e-7 * std::fabs(dp[0]));
}

// A uniform velocity (given on the walls) and a zero element pressure stay
// as they are through the velocity, estimate, correction and update passes.
TEST(Hexo34, AUniformStateIsAFixedPointOfEveryPass) {
  const double u0[3] = {1.0, -0.5, 0.25};
  for (int pass : {1, 0, 4, 5}) {
    SCOPED_TRACE("IPASS " + std::to_string(pass));
    HexaDeck d = box(3);
    d.penalt = 0.0;
    d.fixed = [&d](double x, double y, double z, int q) { return q == 5 || (q <= 3 && on_box(d, x, y, z)); };
    d.value = [&u0](double, double, double, int q) { return q <= 3 ? u0[q - 1] : 0.0; };
    HexoRig rig(d);
    INDFLB.INDFL = 1;
    SEGPAR.CMIX1 = SEGPAR.CMIX2 = SEGPAR.CMIX3 = 0.3;
    SEGPAR.RELAXW = 0.5;
    rig.next_step(0.1);
    for (int n = 1; n <= rig.NP; ++n)
      for (int q = 1; q <= 3; ++q) rig.g(1, q, n) = rig.g(2, q, n) = u0[q - 1];
    auto wall = [&](int n) { return on_box(d, rig.x(n, 0), rig.x(n, 1), rig.x(n, 2)); };
    rig.number([&](int n, int q) { return q <= 3 && !wall(n); });
    rig.assemble([pass](StepContext& s, IterationState& it) { HEXO34(s, it, {pass, 0, 4}); });
    if (pass == 1) {
      rig.solve();
      UPDOLD(rig.GNODE.data(), rig.R.data(), rig.ID.data(), rig.NP);
    }
    for (int n = 1; n <= rig.NP; ++n)
      for (int q = 1; q <= 3; ++q) EXPECT_NEAR(rig.g(2, q, n), u0[q - 1], 1e-12) << "node " << n;
    for (int e = 1; e <= rig.NET; ++e) EXPECT_NEAR(rig.PRIT[2 * (e - 1)], 0.0, 1e-12);
  }
}

}  // namespace
}  // namespace golt
