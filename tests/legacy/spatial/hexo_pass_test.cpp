// The pass systems of HEXO32 and HEXO34 driven pass by pass, as a caller of
// a fractional-step scheme does (hexo_rig.hpp): each pass assembled on its
// own numbering, solved, and written back with UPDOLD (HEXO32) or left in
// the element pressures and node records (HEXO34).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "base/common_records.hpp"
#include "base/platform/units.hpp"
#include "elements/kernels/gauss_tables.hpp"
#include "elements/kernels/hexahedron_face.hpp"
#include "legacy/spatial/hexo31.hpp"
#include "legacy/spatial/hexo33.hpp"
#include "legacy/spatial/updold.hpp"
#include "hexo_rig.hpp"
#include "support/stop_capture.hpp"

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

// Plane Poiseuille flow along y between the walls z = 0 and Lz (the sides
// x slipping), fed the profile v = A z (Lz - z) at y = 0, the outlet y = 1
// open with its pressures fixed at 0 (rho = 1, mu = 0.5, A = 2, Lz = 1
// unless given), on 1 x ny x nz bricks 0.5 wide.
struct FedChannel {
  HexaDeck d;
  std::vector<bool> corner;
  double A = 2.0, mu = 0.5;
  FedChannel(int nodes, int ny, int nz, double Lz = 1.0, double rho = 1.0, double visc = 0.5, double a = 2.0)
      : A(a), mu(visc) {
    d.nodes = nodes;
    d.nx = 1, d.ny = ny, d.nz = nz;
    d.Lx = 0.5, d.Ly = 1.0, d.Lz = Lz;
    d.dens = rho, d.visc = mu;
    d.penalt = 0.0;
    d.free_pressure = [](double, double y, double) { return y < 1.0 - 1e-12; };
    d.fixed = [Lz](double x, double y, double z, int q) {
      const bool wall = z < 1e-12 || z > Lz - 1e-12;
      const bool side = x < 1e-12 || x > 0.5 - 1e-12;
      return q == 5 || (q <= 3 && (wall || y < 1e-12 || (q == 1 && side)));
    };
    d.value = [a, Lz](double, double y, double z, int q) { return q == 2 && y < 1e-12 ? a * z * (Lz - z) : 0.0; };
  }
  double v(double z) const { return A * z * (d.Lz - z); }
  // The cycle 1, 0, 2 of every step, each pass solved on its own equations
  // and written back, `steps` steps of DT from rest (from the exact
  // velocity with the pressure 0 when `developed`).
  void run(HexoRig& rig, int steps, double DT, bool developed = false) {
    INDFLB.INDFL = 1;
    if (developed)
      for (int n = 1; n <= rig.NP; ++n) {
        const double z = rig.x(n, 2);
        rig.g(1, 2, n) = rig.g(2, 2, n) = v(z);
      }
    corner.assign(rig.NP + 1, false);
    for (int e = 1; e <= rig.NET; ++e)
      for (int i = 0; i < 8; ++i) corner[rig.NEL[(rig.NDIM + 1) * (e - 1) + i]] = true;
    for (int k = 0; k < steps; ++k) {
      rig.next_step(DT);
      for (int pass : {1, 0, 2}) {
        if (pass == 0) rig.number([&](int n, int q) { return q == 4 && corner[n] && rig.free(n, 4); });
        else rig.number([&](int n, int q) { return q <= 3 && rig.free(n, q); });
        rig.assemble([pass](StepContext& s, IterationState& it) { HEXO32(s, it, {pass, 4}); });
        rig.solve();
        UPDOLD(rig.GNODE.data(), rig.R.data(), rig.ID.data(), rig.NP);
      }
    }
  }
};

// From rest, the cycle settles on the exact v and on p = 2 (1 - y) at the
// corners (8-node bricks are nodally exact on the one-dimensional profile,
// 21-node ones hold it). The passes lift the values they leave out (the
// inflow profile): without that the predictor's mass rows had carried
// M v_inlet as a force of order 1 / DT, and the cycle settled on v = 0.643
// mid-channel with an inlet pressure of -16 at DT 0.01 (-191 at 0.001). The
// pressure pass of 21-node bricks had taken the Laplacian of the corners'
// shape functions for that of the trilinear pressure functions: it
// outweighed G^T M^-1 G up to 2.4 times on 4 x 4 bricks (3.1 on 6 x 6; the
// mended one 0.94 and 0.96, 8-node bricks 0.86 and 0.93), so that the
// projection amplified the divergence from step to step at any DT: the
// 4 x 4 channel went to NaN from step 8 at DT 0.005, 0.001 and 0.0002.
// It holds now below the explicit predictor's own limit (2.0e-3 on 4 x 4
// bricks; see Hexo32.AnUnstablePredictorStopsNamingItsStep).
TEST(Hexo32, ProfileFedChannelSettlesOnPoiseuille) {
  struct Case {
    int nodes, ny, nz, steps;
    double DT, tol_v, tol_p;
    bool developed;  // from the exact velocity, the pressure 0
  } cases[] = {
      // The 8-node cycle is still closing in after 400 steps (by 4e-5 in v).
      {8, 2, 4, 400, 0.01, 1e-3, 0.05, false},
      {21, 2, 2, 400, 0.01, 1e-6, 1e-5, false},
      {21, 4, 4, 100, 0.002, 1e-6, 1e-5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.nodes << " nodes, " << c.ny << " x " << c.nz << ", DT " << c.DT);
    FedChannel ch(c.nodes, c.ny, c.nz);
    HexoRig rig(ch.d);
    ch.run(rig, c.steps, c.DT, c.developed);
    for (int n = 1; n <= rig.NP; ++n) {
      const double y = rig.x(n, 1), z = rig.x(n, 2);
      EXPECT_NEAR(rig.g(2, 2, n), ch.v(z), c.tol_v) << "node " << n;
      EXPECT_NEAR(rig.g(2, 1, n), 0.0, c.tol_v) << "node " << n;
      EXPECT_NEAR(rig.g(2, 3, n), 0.0, c.tol_v) << "node " << n;
      if (ch.corner[n]) { EXPECT_NEAR(rig.g(2, 4, n), 2.0 * ch.mu * ch.A * (1.0 - y), c.tol_p) << "node " << n; }
    }
  }
}

// Above the limit of the explicit predictor (the smallest element estimate
// 2 / lambda(M^-1 K) or above it), the cycle may grow from step to step.
// The fed 4 x 4 channel of 21-node bricks at DT 0.005 (1.86 times its
// estimate 2.694e-3) reached a speed of 5.3 at step 10, 3.7e31 at step 20
// and 1.4e241 at step 23 before the non-finite stop fired at step 24; 8-node
// bricks at twice their estimate alike. Its inflow peak is 0.5: a speed 100
// times that is growth, and the run stops there, a few steps after the
// growth leaves the drive behind, naming the step, DT and the estimate.
// Values no longer finite (here one handed in) still stop naming the
// element's estimate.
TEST(Hexo32, AGrowingPredictorStopsLongBeforeItOverflows) {
  constexpr const char* GROWS = "HEXO32: THE VELOCITY PREDICTOR (PASS 1) GROWS WITHOUT BOUND: AT ITS STEP ";
  const struct {
    int nodes;
    double DT;
    const char* estimate;
    const char* stop;
  } cases[] = {{21, 0.005, "2.694E-03", GROWS},
               {21, 0.01, "2.694E-03", GROWS},
               // Twice the estimate on 8-node bricks: the growth alternates
               // from step to step, and that stop comes first (at speeds of 24).
               {8, 0.0185, "9.259E-03", "HEXO32: THE VELOCITY PREDICTOR (PASS 1) ALTERNATES FROM STEP TO STEP"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.nodes << " nodes, DT " << c.DT);
    FedChannel ch(c.nodes, 4, 4);
    HexoRig rig(ch.d);
    double largest = 0.0;
    const std::string out = test::stop_text([&] { ch.run(rig, 2000, c.DT); });
    for (int n = 1; n <= rig.NP; ++n)
      for (int q = 1; q <= 3; ++q) largest = std::max(largest, std::fabs(rig.g(1, q, n)));
    EXPECT_NE(out.find(c.stop), std::string::npos) << out;
    if (c.stop == GROWS) {
      EXPECT_NE(out.find("THAN 1.000E+02 TIMES THE 5.000E-01 THAT DRIVES THE FLOW"), std::string::npos) << out;
    }
    char dt[16];
    std::snprintf(dt, sizeof dt, "%.3E", c.DT);
    EXPECT_NE(out.find("DT = " + std::string(dt) + " IS ABOVE THE ESTIMATE 2 / LAMBDA(M^-1 K) = " + c.estimate),
              std::string::npos)
        << out;
    // The stop comes while the values are of the order of the bound, not
    // of an overflow.
    EXPECT_LT(largest, 1e6);
  }
  FedChannel ch(21, 2, 2);
  HexoRig rig(ch.d);
  rig.g(2, 2, rig.NP / 2) = std::nan("");
  const std::string out = test::stop_text([&] { ch.run(rig, 1, 0.001); });
  EXPECT_NE(out.find("ARE NO LONGER FINITE: THE VELOCITY PREDICTOR (PASS 1) TAKES VISCOSITY AND CONVECTION "
                     "EXPLICITLY"),
            std::string::npos)
      << out;
}

// Just above the estimate 2 / lambda(M^-1 K) (1.122e-2 on 21-node bricks
// 0.5 x 0.25 x 0.25, rho 2.5, mu 0.3) the channel across 4 bricks fed the
// profile of peak 1 need not grow to NaN: at DT 0.014 and 0.015 (bricks
// along the channel) the predictor locked into an oscillation alternating
// from step to step (v off by up to 4.7), and the calls ended with status 0
// after 1500 steps. Here, bricks across it, 0.015 and 0.016 alternate. Now an
// alternation that keeps its size over 20 steps stops the run (status 1),
// naming it, DT and the estimate; below the estimate (DT 0.01, and 8-node
// bricks at 0.03 under their 3.858e-2) the cycle settles on the exact
// profile without a word. (Above the estimate a run may still hold: the
// 21-node 2 x 2 channel of ProfileFedChannelSettlesOnPoiseuille runs at DT
// 0.01 over its estimate of 8.08e-3, which is why DT above the estimate
// alone is neither a stop nor a warning.)
TEST(Hexo32, APredictorLockedInAnAlternationStopsNamingIt) {
  auto channel = [](int nodes) {
    FedChannel ch(nodes, 1, 4, 1.0, 2.5, 0.3, 4.0);
    ch.d.Ly = 0.25;
    ch.d.free_pressure = [](double, double y, double) { return y < 0.25 - 1e-12; };
    return ch;
  };
  for (double DT : {0.015, 0.016}) {
    SCOPED_TRACE(DT);
    FedChannel ch = channel(21);
    HexoRig rig(ch.d);
    const std::string out = test::stop_text([&] { ch.run(rig, 1500, DT); });
    EXPECT_NE(out.find("HEXO32: THE VELOCITY PREDICTOR (PASS 1) ALTERNATES FROM STEP TO STEP WITHOUT DECAY"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("DT = " + std::string(DT == 0.015 ? "1.500" : "1.600") +
                       "E-02 IS ABOVE THE ESTIMATE 2 / LAMBDA(M^-1 K) = 1.122E-02"),
              std::string::npos)
        << out;
  }
  const struct {
    int nodes;
    double DT;
  } sound[] = {{21, 0.01}, {8, 0.03}};
  for (const auto& c : sound) {
    SCOPED_TRACE(testing::Message() << c.nodes << " nodes, DT " << c.DT);
    FedChannel ch = channel(c.nodes);
    HexoRig rig(ch.d);
    testing::internal::CaptureStdout();
    ch.run(rig, 600, c.DT);
    fio::flush_all();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("HEXO32"), std::string::npos) << out;
    for (int n = 1; n <= rig.NP; ++n) EXPECT_NEAR(rig.g(2, 2, n), ch.v(rig.x(n, 2)), 1e-5) << "node " << n;
  }
}

// A uniform velocity and pressure, every velocity free, stay as they are
// through every pass. Pass 1 takes the pressure at rest (a uniform pressure
// pushes on the free boundary); passes 0 and 2 keep any uniform pressure
// (pass 0 lifts its one fixed pressure), and pass 5 with uniform fifth
// values leaves the inner nodes alone.
TEST(Hexo32, AUniformStateIsAFixedPointOfEveryPass) {
  const double u0[3] = {1.0, 0.5, -0.25};
  for (int pass : {1, 0, 2, 5}) {
    SCOPED_TRACE("PASS " + std::to_string(pass));
    const double p0 = pass == 1 ? 0.0 : 2.0;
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

// Heat on a mesh translating at w = (0.4, -0.3, 0.2) (IALE = 1), the fluid
// at rest: T = 1 + 2x - y + 0.5z, held at the box's nodes at their new
// places, is carried by the relative convection -w . grad T alone, so the
// inner node of a 2^3 box, started from its value at its old place, takes
// the value at its new one (density, conductivity and heat capacity apart
// from 1). Its heat rows had convected with the fluid's velocity, 0, in
// their residual: the inner node was 0.16 off.
TEST(Hexo34, HeatOnATranslatingMeshIsCarriedByTheRelativeConvection) {
  const double w[3] = {0.4, -0.3, 0.2}, DT = 0.05;
  auto T = [](double x, double y, double z) { return 1.0 + 2.0 * x - y + 0.5 * z; };
  HexaDeck d = box(2);
  d.dens = 1.7, d.cond = 0.6, d.spech = 2.5;
  d.indfl = 0;
  // The velocities held at 0; T held on the walls at its new places.
  d.fixed = [&d](double x, double y, double z, int q) { return q <= 3 || (q == 5 && on_box(d, x, y, z)); };
  d.value = [&](double x, double y, double z, int q) {
    return q == 5 ? T(x + w[0] * DT, y + w[1] * DT, z + w[2] * DT) : 0.0;
  };
  HexoRig rig(d);
  ANCTRL.IALE = 1;
  rig.next_step(DT);
  // The step starts from T at the old places, the inner node's guess too.
  std::vector<double> moved(rig.CORD);
  for (int n = 1; n <= rig.NP; ++n) {
    for (int c = 0; c < 3; ++c) {
      moved[3 * (n - 1) + c] += w[c] * DT;
      rig.VMESH[3 * (n - 1) + c] = w[c];
    }
    rig.g(1, 5, n) = T(rig.x(n, 0), rig.x(n, 1), rig.x(n, 2));
    if (rig.free(n, 5)) rig.g(2, 5, n) = rig.g(1, 5, n);
  }
  rig.s.CCORD = moved.data();
  EXPECT_GT(rig.iterate([](StepContext& s, IterationState& it) { HEXO34(s, it, {1, 0, 4}); }), 0);
  ANCTRL.IALE = 0;
  int inner = 0;
  for (int n = 1; n <= rig.NP; ++n) {
    if (!rig.free(n, 5)) continue;
    ++inner;
    const double* x = &moved[3 * (n - 1)];
    EXPECT_NEAR(rig.g(2, 5, n), T(x[0], x[1], x[2]), 1e-12);
  }
  EXPECT_EQ(inner, 1);
}

// The velocity passes of both members, as a fractional-step caller runs
// them in a flow without pressure (the pressures fixed at 0): HEXO32's
// predictor (pass 1) then its correction (pass 2), each solved and written
// back; HEXO34's velocity pass (IPASS 1, no relaxation), solved and
// written back. HAS chooses the velocity equations.
void velocity_step(HexoRig& rig, bool hexo32, double DT, const std::function<bool(int, int)>& has) {
  rig.next_step(DT);
  rig.number(has);
  const std::vector<int> passes = hexo32 ? std::vector<int>{1, 2} : std::vector<int>{1};
  for (int pass : passes) {
    if (hexo32) rig.assemble([pass](StepContext& s, IterationState& it) { HEXO32(s, it, {pass, 4}); });
    else rig.assemble([](StepContext& s, IterationState& it) { HEXO34(s, it, {1, 0, 4}); });
    rig.solve();
    UPDOLD(rig.GNODE.data(), rig.R.data(), rig.ID.data(), rig.NP);
  }
}

struct Member {
  const char* name;
  bool hexo32;
};
constexpr Member MEMBERS[] = {{"HEXO32", true}, {"HEXO34", false}};

// A free box falling under FB2 = 10 from rest gains v = FB2 DT in one step,
// whatever the step, and keeps it through the correction.
TEST(HexoVelocityPasses, FreeFallGainsTheBodyForceTimesTheStep) {
  for (const Member& m : MEMBERS)
    for (double DT : {0.1, 0.025}) {
      SCOPED_TRACE(std::string(m.name) + " DT=" + std::to_string(DT));
      HexaDeck d = box(2);
      HexoRig rig(d);
      INDFLB.INDFL = 1;
      SEGPAR.CMIX1 = SEGPAR.CMIX2 = SEGPAR.CMIX3 = 0.0;
      rig.rc.FB2 = 10.0;
      velocity_step(rig, m.hexo32, DT, [](int, int q) { return q <= 3; });
      for (int n = 1; n <= rig.NP; ++n) {
        EXPECT_NEAR(rig.g(2, 2, n), 10.0 * DT, 1e-12) << n;
        EXPECT_NEAR(rig.g(2, 1, n), 0.0, 1e-12) << n;
      }
    }
}

// Plane Poiseuille flow driven by FB2 along y between the plates x = 0 and
// x = 1 (v = 0), u and w held at 0: from rest, step after step, the flow
// settles on v = rho g x (1 - x) / (2 mu) at the nodes (linear elements are
// nodally exact here) at either step size: the explicit predictor of HEXO32
// and the implicit velocity pass of HEXO34.
TEST(HexoVelocityPasses, BodyForceChannelSettlesOnTheParabolaAtEveryStep) {
  const struct {
    Member m;
    double DT[2];
  } cases[] = {{MEMBERS[0], {0.02, 0.01}}, {MEMBERS[1], {0.5, 0.1}}};
  for (const auto& c : cases)
    for (double DT : c.DT) {
      SCOPED_TRACE(std::string(c.m.name) + " DT=" + std::to_string(DT));
      HexaDeck d;
      d.nx = 4, d.ny = 1, d.nz = 1;
      d.Ly = d.Lz = 0.5;
      d.penalt = 0.0;
      d.visc = 0.25;
      d.fixed = [](double, double, double, int q) { return q == 5; };
      HexoRig rig(d);
      INDFLB.INDFL = 1;
      SEGPAR.CMIX1 = SEGPAR.CMIX2 = SEGPAR.CMIX3 = 0.0;
      rig.rc.FB2 = 2.0;
      auto has = [&rig](int n, int q) { return q == 2 && rig.x(n, 0) > 1e-12 && rig.x(n, 0) < 1.0 - 1e-12; };
      const int steps = static_cast<int>(std::lround(10.0 / DT));
      for (int k = 0; k < steps; ++k) velocity_step(rig, c.m.hexo32, DT, has);
      for (int n = 1; n <= rig.NP; ++n) {
        const double x = rig.x(n, 0);
        EXPECT_NEAR(rig.g(2, 2, n), 2.0 * x * (1.0 - x) / (2.0 * 0.25), 1e-7) << n;
      }
    }
}

// The penalty term acts over the step: u = (x, 0, 0) without viscosity,
// PENALT = 0.5, moves by a change of the order of DT in one velocity pass,
// twice as large at twice the step.
TEST(HexoVelocityPasses, PenaltyTermMovesTheVelocityInProportionToTheStep) {
  for (const Member& m : MEMBERS) {
    SCOPED_TRACE(m.name);
    double change[2] = {};
    for (int k = 0; k < 2; ++k) {
      const double DT = 1e-6 * (k + 1);
      HexaDeck d = box(2);
      d.penalt = 0.5;
      d.visc = 0.0;
      HexoRig rig(d);
      INDFLB.INDFL = 1;
      SEGPAR.CMIX1 = SEGPAR.CMIX2 = SEGPAR.CMIX3 = 0.0;
      for (int n = 1; n <= rig.NP; ++n) rig.g(2, 1, n) = rig.x(n, 0);
      velocity_step(rig, m.hexo32, DT, [](int, int q) { return q <= 3; });
      for (int n = 1; n <= rig.NP; ++n)
        for (int q = 1; q <= 3; ++q)
          change[k] = std::max(change[k], std::fabs(rig.g(2, q, n) - (q == 1 ? rig.x(n, 0) : 0.0)));
    }
    EXPECT_GT(change[0], 0.0);
    EXPECT_LT(change[0], 10.0 * 1e-6);
    EXPECT_NEAR(change[1] / change[0], 2.0, 1e-3);
  }
}

}  // namespace
}  // namespace golt
