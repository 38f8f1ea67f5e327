// HEXA3O in a caller of its own (hexo_rig.hpp): a channel driven by a
// constant face pressure at its inlet over two steps, and the mixed form
// with one element pressure reproducing Couette flow (with HEXO31 and
// HEXO33 beside it).
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "driver/common_records.hpp"
#include "driver/element_loop_dispatch.hpp"
#include "legacy/spatial/hexa3o.hpp"
#include "legacy/spatial/hexo31.hpp"
#include "legacy/spatial/hexo33.hpp"
#include "hexo_rig.hpp"

namespace golt {
namespace {

using test::HexaDeck;
using test::HexoRig;

// Plane Poiseuille flow along y between the plates z = 0, H (side walls x
// slipping), driven by the pressure P on the inlet face y = 0, the outlet
// free: the flow rate per width is P H^3 / (12 mu L). The residual carries
// the face pressure of the step, so the second step keeps the first one's
// flow.
TEST(Hexa3o, ChannelDrivenByAConstantInletFacePressure) {
  const double P = 3.0, mu = 0.5, H = 1.0, Ly = 2.0;
  HexaDeck d;
  d.nx = 1, d.ny = 3, d.nz = 6;
  d.Lx = 0.25, d.Ly = Ly, d.Lz = H;
  d.visc = mu;
  d.fixed = [H](double x, double, double z, int q) {
    const bool plate = z < 1e-12 || z > H - 1e-12;
    const bool side = x < 1e-12 || x > 0.25 - 1e-12;
    return q == 5 || (q <= 3 && (plate || (q == 1 && side)));
  };
  HexoRig rig(d, 0);
  rig.face_value(P);
  // Inlet faces: s = -1 (corners 3, 4, 8, 7) of the first row of bricks;
  // one record more that names no face of its element (skipped).
  std::vector<std::array<int, 8>> inlet;
  for (int e = 1; e <= rig.NET; ++e) {
    const std::int32_t* r = &rig.NEL[(rig.NDIM + 1) * (e - 1)];
    if (rig.x(r[2], 1) < 1e-12) inlet.push_back({e, r[2], r[3], r[7], r[6], 2, 0, 0});
  }
  ASSERT_EQ(inlet.size(), 6u);
  inlet.push_back({1, rig.NEL[0], rig.NEL[2], rig.NEL[4], rig.NEL[6], 2, 0, 0});
  rig.faces(inlet);
  INDFLB.INDFL = 1;
  auto flux = [&] {
    double q = 0.0;
    for (int k = 0; k < d.nz; ++k)
      q += 0.5 * (rig.g(2, 2, d.node(0, 2, k)) + rig.g(2, 2, d.node(0, 2, k + 1))) * (H / d.nz);
    return q;
  };
  const double exact = P * H * H * H / (12.0 * mu * Ly);
  rig.next_step(1000.0);
  EXPECT_GT(rig.iterate(HEXA3O), 0);
  const double q1 = flux();
  rig.next_step(1000.0);
  EXPECT_GT(rig.iterate(HEXA3O), 0);
  const double q2 = flux();
  EXPECT_NEAR(q2, q1, 1e-3 * exact);
  EXPECT_NEAR(q2, exact, 0.04 * exact);
}

// Couette flow u = U z / H in the mixed form (PENALT = 0) with one pressure
// per element: the 9-node rows of HEXA3O (the pressure at node 9), HEXO31
// (the node of the word after the nodes) and HEXO33 (the first node), the
// sides free. Velocities to round-off, pressures zero.
TEST(Hexa3o, MixedFormWithOneElementPressureReproducesCouette) {
  struct Case {
    const char* what;
    ElementLoopFn loop;
    int nodes;
    bool ninth;
  } cases[] = {
      {"HEXA3O, 9-node rows", HEXA3O, 8, true},
      {"HEXO31, 8 nodes", HEXO31, 8, false},
      {"HEXO33, 8 nodes", HEXO33, 8, false},
      {"HEXO31, 21 nodes", HEXO31, 21, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HexaDeck d;
    d.nodes = c.nodes;
    d.nx = d.ny = d.nz = 2;
    d.Lz = 1.5;
    d.penalt = 0.0;
    const double U = 2.0;
    // The plates carry the velocities; the sides are free (the Couette
    // field has no traction there), so that the pressure is determined.
    d.fixed = [&d](double, double, double z, int q) {
      return q == 5 || (q <= 3 && (z < 1e-12 || z > d.Lz - 1e-12));
    };
    d.value = [&d, U](double, double, double z, int q) { return q == 1 ? U * z / d.Lz : 0.0; };
    HexoRig rig(d, c.ninth ? 0 : -1, c.ninth);
    INDFLB.INDFL = 1;
    // The element pressures: node 9 or the first node of every row.
    std::set<int> pressure;
    for (int e = 1; e <= rig.NET; ++e) pressure.insert(rig.NEL[(rig.NDIM + 1) * (e - 1) + (c.ninth ? 8 : 0)]);
    rig.number([&](int n, int q) {
      return q == 4 ? pressure.count(n) > 0 : rig.IDKOD[6 * (n - 1) + q - 1] == 0;
    });
    EXPECT_GT(rig.iterate(c.loop), 0);
    for (int k = 0; k < d.gz_n(); ++k)
      for (int j = 0; j < d.gy_n(); ++j)
        for (int i = 0; i < d.gx_n(); ++i) {
          if (!d.used(i, j, k)) continue;
          const int n = d.node(i, j, k);
          EXPECT_NEAR(rig.g(2, 1, n), U * d.z(k) / d.Lz, 1e-10);
          EXPECT_NEAR(rig.g(2, 2, n), 0.0, 1e-10);
          EXPECT_NEAR(rig.g(2, 3, n), 0.0, 1e-10);
        }
    for (int n : pressure) EXPECT_NEAR(rig.g(2, 4, n), 0.0, 1e-9);
  }
}

}  // namespace
}  // namespace golt
