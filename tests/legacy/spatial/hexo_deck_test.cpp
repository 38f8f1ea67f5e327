// The earlier coupled hexahedral loops HEXO31, HEXO33 and HEXA3O run by the
// program in the place of HEXA3D (override_element_loop), on box decks of
// 8- and 21-node hexahedra in the penalty form: Couette flow and its wall
// shear on every solver route, conduction, and plane Poiseuille flow.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "driver/element_loop_dispatch.hpp"
#include "legacy/spatial/hexa3o.hpp"
#include "legacy/spatial/hexo31.hpp"
#include "legacy/spatial/hexo33.hpp"
#include "support/hexa_deck.hpp"
#include "support/plane_deck.hpp"
#include "support/test_support.hpp"

namespace golt {
namespace {

using test::HexaDeck;

std::vector<double> last_shear;
template <ElementLoopFn F>
void capturing(StepContext& s, IterationState& it) {
  F(s, it);
  last_shear.assign(s.SHEAR, s.SHEAR + 3 * s.ic->NPT);
}

struct Loop {
  const char* name;
  ElementLoopFn run;
};
constexpr Loop LOOPS[] = {{"HEXO31", capturing<HEXO31>}, {"HEXO33", capturing<HEXO33>},
                          {"HEXA3O", capturing<HEXA3O>}};

class HexoDeck : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = element_loop_entry(ElementLoop::HEXA3D); }
  void TearDown() override { override_element_loop(ElementLoop::HEXA3D, saved_); }
  // Runs the deck with `loop` in the hexahedron slot; true when it ended
  // normally.
  bool solve(const HexaDeck& deck, const Loop& loop) {
    override_element_loop(ElementLoop::HEXA3D, {loop.run, true, false});
    test::TempDir dir;
    test::write_file(dir / "case.dat", deck.text());
    last_shear.clear();
    testing::internal::CaptureStdout();
    const int status = test::run_deck_in_process("case.dat");
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 0) << test::tail(console);
    return status == 0;
  }
  static double shear(int n, int k) { return last_shear.at(3 * (n - 1) + (k - 1)); }
  ElementLoopEntry saved_;
};

bool on_box(const HexaDeck& d, double x, double y, double z) {
  const double t = 1e-12;
  return x < t || y < t || z < t || x > d.Lx - t || y > d.Ly - t || z > d.Lz - t;
}

// u = U z / H given on the whole boundary: every node takes it on both
// skylines and the sparse path, and the wall shear at the plates' inner
// corner nodes is mu U / H on the lower plate and its opposite above.
TEST_F(HexoDeck, CouetteFlowAndItsWallShearOnEveryRoute) {
  struct Route {
    int indsym, indspa;
  };
  for (int nodes : {8, 21})
    for (const Loop& loop : LOOPS) {
      HexaDeck d;
      d.nodes = nodes;
      d.nx = d.ny = d.nz = nodes == 8 ? 3 : 2;
      d.Lx = 2.0, d.Ly = 1.5, d.Lz = 1.0;
      d.visc = 0.5;
      d.dens = 2.0;
      const double U = 1.5;
      d.fixed = [&d](double x, double y, double z, int q) { return q <= 3 && on_box(d, x, y, z); };
      d.value = [&d, U](double, double, double z, int q) { return q == 1 ? U * z / d.Lz : 0.0; };
      for (Route r : {Route{0, 0}, Route{1, 0}, Route{0, 1}}) {
        SCOPED_TRACE(std::string(loop.name) + ", " + std::to_string(nodes) + " nodes, INDSYM=" +
                     std::to_string(r.indsym) + " INDSPA=" + std::to_string(r.indspa));
        d.indsym = r.indsym;
        d.indspa = r.indspa;
        if (!solve(d, loop)) continue;
        for (int k = 0; k < d.gz_n(); ++k)
          for (int j = 0; j < d.gy_n(); ++j)
            for (int i = 0; i < d.gx_n(); ++i) {
              if (!d.used(i, j, k)) continue;
              const int n = d.node(i, j, k);
              EXPECT_NEAR(test::node_value(n, 1), U * d.z(k) / d.Lz, 1e-9);
              EXPECT_NEAR(test::node_value(n, 2), 0.0, 1e-9);
              EXPECT_NEAR(test::node_value(n, 3), 0.0, 1e-9);
            }
        // The run stops at the deck's EPSTR = 1e-8; the wall shear, a derivative of
        // the velocity over the cell, carries that to about ten times as much.
        const int s = d.sub();
        for (int j = s; j < d.gy_n() - 1; j += s)
          for (int i = s; i < d.gx_n() - 1; i += s) {
            EXPECT_NEAR(shear(d.node(i, j, 0), 1), d.visc * U / d.Lz, 1e-7);
            EXPECT_NEAR(shear(d.node(i, j, d.gz_n() - 1), 1), -d.visc * U / d.Lz, 1e-7);
            EXPECT_NEAR(shear(d.node(i, j, 0), 2), 0.0, 1e-9);
          }
      }
    }
}

// T linear in x, y, z given on the boundary, the velocities at rest: every
// node takes it.
TEST_F(HexoDeck, ConductionGivesTheExactLinearField) {
  auto T = [](double x, double y, double z) { return 1.0 + 2.0 * x + 3.0 * y - 0.5 * z; };
  for (const Loop& loop : LOOPS) {
    SCOPED_TRACE(loop.name);
    HexaDeck d;
    d.nx = 3, d.ny = 2, d.nz = 2;
    d.Lx = 1.0, d.Ly = 2.0, d.Lz = 1.5;
    d.indfl = 2;
    d.cond = 2.5;
    d.fixed = [&d](double x, double y, double z, int q) { return q <= 3 || (q == 5 && on_box(d, x, y, z)); };
    d.value = [&T](double x, double y, double z, int q) { return q == 5 ? T(x, y, z) : 0.0; };
    if (!solve(d, loop)) continue;
    for (int k = 0; k <= d.nz; ++k)
      for (int j = 0; j <= d.ny; ++j)
        for (int i = 0; i <= d.nx; ++i)
          EXPECT_NEAR(test::node_value(d.node(i, j, k), 5), T(d.x(i), d.y(j), d.z(k)), 1e-9);
  }
}

// Plane Poiseuille flow along y between the plates z = 0 and z = H, driven
// by the body force FB2 = g on v, the side walls x = 0, Lx slipping (u = 0),
// the ends free: v = rho g z (H - z) / (2 mu). HEXO33 with 21-node rows
// holds the parabola to the order of 1/PENALT; with 8-node rows the flow
// rate of the nodal values (trapezoidal across the gap) errs as h^2.
TEST_F(HexoDeck, PlanePoiseuilleBetweenPlates) {
  const double rho = 1.0, mu = 0.5, g = 2.0, H = 1.0;
  auto exact = [&](double z) { return rho * g * z * (H - z) / (2.0 * mu); };
  auto deck = [&](int nodes, int nz) {
    HexaDeck d;
    d.nodes = nodes;
    d.nx = 1, d.ny = 2, d.nz = nz;
    d.Lx = 0.5, d.Ly = 1.0, d.Lz = H;
    d.dens = rho, d.visc = mu, d.gx = g;
    d.fixed = [H](double x, double, double z, int q) {
      const bool plate = z < 1e-12 || z > H - 1e-12;
      const bool side = x < 1e-12 || x > 0.5 - 1e-12;
      return q <= 3 && (plate || (q == 1 && side));
    };
    return d;
  };
  {
    HexaDeck d = deck(21, 2);
    if (solve(d, LOOPS[1]))
      for (int k = 0; k < d.gz_n(); ++k)
        for (int j = 0; j < d.gy_n(); ++j)
          for (int i = 0; i < d.gx_n(); ++i) {
            if (!d.used(i, j, k)) continue;
            EXPECT_NEAR(test::node_value(d.node(i, j, k), 2), exact(d.z(k)), 1e-5);
            EXPECT_NEAR(test::node_value(d.node(i, j, k), 3), 0.0, 1e-5);
          }
  }
  const double Q = rho * g * H * H * H / (12.0 * mu);
  std::vector<double> err;
  for (int nz : {2, 4, 8}) {
    HexaDeck d = deck(8, nz);
    if (!solve(d, LOOPS[1])) return;
    double q = 0.0;
    for (int k = 0; k < nz; ++k)
      q += 0.5 * (test::node_value(d.node(0, 1, k), 2) + test::node_value(d.node(0, 1, k + 1), 2)) * (H / nz);
    err.push_back(std::fabs(q - Q) / Q);
  }
  EXPECT_GT(err[0] / err[1], 3.5);
  EXPECT_GT(err[1] / err[2], 3.5);
}

}  // namespace
}  // namespace golt
