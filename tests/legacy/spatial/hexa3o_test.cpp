// HEXA3O in a caller of its own (hexo_rig.hpp): a channel driven by a
// constant face pressure at its inlet over two steps, the mixed form
// with one element pressure reproducing Couette flow (with HEXO31 and
// HEXO33 beside it), and channels whose ends are open with free pressures
// in every form of the coupled members, beside HEXA3D.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "base/common_records.hpp"
#include "driver/element_loop_dispatch.hpp"
#include "elements/spatial/hexa3d.hpp"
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

// Plane Poiseuille flow along y between the walls z = 0 and 1 (the sides
// x slipping), its ends open with no pressure prescribed anywhere: driven
// by the body force (rho g = 2 on v, FB2; HEXA3D takes the same along y in
// FB3), or fed the profile at y = 0 with the outlet y = 1 open. The exact
// answer v = 2 z (1 - z), u = w = 0, with p = 0, or p = 2 (1 - y), is
// nodal on 8-node bricks (the bilinear field is exact at the nodes of a
// one-dimensional profile) and in the space of 21-node ones; the element
// pressures, constant functions, take the exact pressure at the centroid.
// The coupled members' continuity rows are -int HP div u, not integrated by
// parts, so an open end stays open (TETR3O's rows close it,
// tetr3o_test.cpp): the mixed forms (9-node HEXA3O, HEXO31 and HEXO33) and
// the penalty forms (8-node HEXA3O, HEXA3D) give the exact answer, the
// penalty forms to the order of 1/PENALT. The fed channel leaves out the
// 21-node bricks: one constant pressure cannot carry the linear pressure
// across their quadratic test functions, and v errs by 0.14 (of 0.5) on
// 2 cells along the flow and 0.04 on 4, the same with the outlet profile
// prescribed too (the element's own error, not the open end's).
TEST(Hexa3o, OpenEndsWithFreePressuresGiveThePoiseuilleAnswer) {
  struct Case {
    const char* what;
    ElementLoopFn loop;
    int nodes;
    bool ninth;   // 9-node rows: the pressure at node 9
    int word;     // the word after the nodes (HexoRig): 0 the material, -1 the first node
    bool mixed;   // one free pressure per element (else the penalty form)
    bool y_force; // the body force along y in FB3 (HEXA3D), else in FB2
  } cases[] = {
      {"HEXA3O, 9-node rows", HEXA3O, 8, true, 0, true, false},
      {"HEXO31, 8 nodes", HEXO31, 8, false, -1, true, false},
      {"HEXO31, 21 nodes", HEXO31, 21, false, -1, true, false},
      {"HEXO33, 8 nodes", HEXO33, 8, false, -1, true, false},
      {"HEXA3O, 8 nodes, penalty", HEXA3O, 8, false, 0, false, false},
      {"HEXA3D, 8 nodes, penalty", HEXA3D, 8, false, 0, false, true},
  };
  const double A = 2.0, mu = 0.5, G = 2.0 * mu * A;  // v = A z (1 - z), -dp/dy = G
  for (const bool fed : {false, true})
    for (const Case& c : cases) {
      if (fed && c.nodes == 21) continue;
      SCOPED_TRACE(std::string(c.what) + (fed ? ", fed the profile" : ", driven by the body force"));
      HexaDeck d;
      d.nodes = c.nodes;
      d.nx = 1, d.ny = 2, d.nz = c.nodes == 21 ? 2 : 4;
      d.Lx = 0.5, d.Ly = 1.0, d.Lz = 1.0;
      d.dens = 1.0, d.visc = mu;
      d.penalt = c.mixed ? 0.0 : 1.0e6;
      d.free_pressure = [](double, double, double) { return true; };
      d.fixed = [fed](double x, double y, double z, int q) {
        const bool wall = z < 1e-12 || z > 1.0 - 1e-12;
        const bool side = x < 1e-12 || x > 0.5 - 1e-12;
        const bool inlet = fed && y < 1e-12;
        return q == 5 || (q <= 3 && (wall || inlet || (q == 1 && side)));
      };
      d.value = [A, fed](double, double y, double z, int q) {
        return fed && q == 2 && y < 1e-12 ? A * z * (1.0 - z) : 0.0;
      };
      HexoRig rig(d, c.word, c.ninth);
      INDFLB.INDFL = 1;
      if (!fed) (c.y_force ? rig.rc.FB3 : rig.rc.FB2) = 2.0 * mu * A;
      // The element pressures: node 9 or the first node of every row, by
      // element; none in the penalty form.
      std::vector<int> pressure;
      if (c.mixed)
        for (int e = 1; e <= rig.NET; ++e) pressure.push_back(rig.NEL[(rig.NDIM + 1) * (e - 1) + (c.ninth ? 8 : 0)]);
      std::set<int> has(pressure.begin(), pressure.end());
      ASSERT_EQ(has.size(), pressure.size());
      rig.number([&](int n, int q) { return q == 4 ? has.count(n) > 0 : rig.free(n, q); });
      ASSERT_GT(rig.iterate(c.loop), 0);
      double ev = 0.0, ew = 0.0;
      for (int k = 0; k < d.gz_n(); ++k)
        for (int j = 0; j < d.gy_n(); ++j)
          for (int i = 0; i < d.gx_n(); ++i) {
            if (!d.used(i, j, k)) continue;
            const int n = d.node(i, j, k);
            ev = std::max(ev, std::fabs(rig.g(2, 2, n) - A * d.z(k) * (1.0 - d.z(k))));
            ew = std::max({ew, std::fabs(rig.g(2, 1, n)), std::fabs(rig.g(2, 3, n))});
          }
      // The Gauss tables are single-precision values widened.
      const double tol = c.mixed ? 1e-7 : 1e-5;
      EXPECT_LT(ev, tol);
      EXPECT_LT(ew, tol);
      for (int e = 1; e <= static_cast<int>(pressure.size()); ++e) {
        const std::int32_t* r = &rig.NEL[(rig.NDIM + 1) * (e - 1)];
        double yc = 0.0;
        for (int a = 0; a < 8; ++a) yc += rig.x(r[a], 1) / 8.0;
        EXPECT_NEAR(rig.g(2, 4, pressure[e - 1]), fed ? G * (1.0 - yc) : 0.0, 1e-7) << "element " << e;
      }
    }
}

}  // namespace
}  // namespace golt
