// A spatial flow deck solves the same in any length unit: the square duct
// driven by the body force GX (u ~ G a^2 / mu, the wall shear ~ G a) on
// every element kind of the spatial loops, solved with its coordinates as
// they stand and scaled by 1e-6 (a duct of 1 micrometre side written in
// metres): the velocity field is the unscaled one times s^2 and the wall
// shear the unscaled one times s, to rounding, with no determinant message.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "driver/element_loop_dispatch.hpp"
#include "elements/spatial/hexa3d.hpp"
#include "elements/spatial/tetr3d.hpp"
#include "elements/spatial/wall_shear_tet.hpp"
#include "support/hexa_deck.hpp"
#include "support/plane_deck.hpp"
#include "support/spatial_deck.hpp"
#include "support/test_support.hpp"

namespace golt {
namespace {

// SHEAR as the run left it: HEXA3D accumulates it as it goes, the
// tetrahedral loop fills it after convergence.
std::vector<double> last_shear;
void hexa3d_capturing(StepContext& s, IterationState& it) {
  HEXA3D(s, it);
  last_shear.assign(s.SHEAR, s.SHEAR + 3 * s.ic->NPT);
}
void tet_wall_shear_capturing(StepContext& s, IterationState& it) {
  tet_wall_shear(s, it);
  last_shear.assign(s.SHEAR, s.SHEAR + 3 * s.ic->NPT);
}

struct Field {
  int status = -1;
  std::string console;
  std::vector<double> u;      // u, v, w of every node
  std::vector<double> shear;  // SHEAR of every node
};

// The duct of side a = s along x, length s/2: no slip on the walls
// y, z = 0, s; v = w = 0 on the end faces; rho GX = mu = 10. The density
// is small (1e-4, GX = 1e5) so that convection, which the scaling does not
// keep (Re ~ s^3), stays below the comparison: the cells' developed flow is
// not exactly the same in every section, and at rho = 1 the cross flow
// that convection drives moves u by some 1e-6 between s = 1 and s = 0.1.
void duct_conditions(test::SpatialCards& d, double s) {
  d.gx = 1.0e5;
  d.dens = 1.0e-4;
  d.visc = 10.0;
  d.fixed = [s](double x, double y, double z, int dof) {
    auto at = [s](double c, double v) { return std::fabs(c / s - v) < 1e-9; };
    const bool wall = at(y, 0) || at(y, 1) || at(z, 0) || at(z, 1);
    const bool end = at(x, 0) || at(x, 0.5);
    if (dof <= 3) return wall || (end && dof >= 2);
    return dof == 4 && end;  // the mixed forms: p = 0 at both ends
  };
}

struct Kind {
  const char* what;
  int nodes;   // 8: hexahedra; else tetrahedra
  bool mixed;  // the mixed form (else the penalty form)
  // The route: the pressure pivots of the mixed form scale with the cube of
  // the length (about 1e-22 here), which the skyline solvers' zero-pivot
  // test must take relative to its column.
  int indspa = 0;
};

std::string deck_text(const Kind& k, double s) {
  if (k.nodes == 8) {
    test::HexaDeck d;
    d.nx = 2, d.ny = d.nz = 4;
    d.Lx = 0.5 * s, d.Ly = d.Lz = s;
    duct_conditions(d, s);
    d.indspa = k.indspa;
    return d.text();
  }
  test::SpatialDeck d = test::square_duct(k.nodes, 4, 2, 0.5, k.mixed);
  d.Lx = 0.5 * s, d.Ly = d.Lz = s;
  duct_conditions(d, s);
  d.indspa = k.indspa;
  return d.text();
}

class LengthUnits : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_hexa_ = element_loop_entry(ElementLoop::HEXA3D);
    saved_tetra_ = element_loop_entry(ElementLoop::TETR3D);
    override_element_loop(ElementLoop::HEXA3D, {hexa3d_capturing, true, false});
    ElementLoopEntry t = saved_tetra_;
    t.wall_shear = tet_wall_shear_capturing;
    override_element_loop(ElementLoop::TETR3D, t);
  }
  void TearDown() override {
    override_element_loop(ElementLoop::HEXA3D, saved_hexa_);
    override_element_loop(ElementLoop::TETR3D, saved_tetra_);
  }
  Field solve(const Kind& k, double s) {
    test::TempDir dir;
    test::write_file(dir / "case.dat", deck_text(k, s));
    last_shear.clear();
    Field f;
    testing::internal::CaptureStdout();
    f.status = test::run_deck_in_process("case.dat");
    f.console = testing::internal::GetCapturedStdout();
    const int np = icontr_at(ints(LHEAD_WORD)[2]).NPT;
    for (int n = 1; n <= np; ++n)
      for (int dof = 1; dof <= 3; ++dof) f.u.push_back(test::node_value(n, dof));
    f.shear = last_shear;
    return f;
  }
  ElementLoopEntry saved_hexa_, saved_tetra_;
};

// Largest |a - factor b| over the largest |factor b|.
double relative_difference(const std::vector<double>& a, const std::vector<double>& b, double factor) {
  double diff = 0.0, size = 0.0;
  for (std::size_t i = 0; i < b.size(); ++i) {
    diff = std::max(diff, std::fabs(a.at(i) - factor * b[i]));
    size = std::max(size, std::fabs(factor * b[i]));
  }
  return size > 0.0 ? diff / size : diff;
}

TEST_F(LengthUnits, DuctFlowScalesWithTheSquareOfTheLength) {
  const Kind kinds[] = {
      {"8-node hexahedra, penalty form", 8, false},
      {"4-node tetrahedra, penalty form", 4, false},
      {"10-node tetrahedra, penalty form", 10, false},
      {"11-node tetrahedra, penalty form", 11, false},
      {"10-node tetrahedra, mixed form, sparse route", 10, true, 1},
      {"5-node tetrahedra, mixed form, sparse route", 5, true, 1},
      {"10-node tetrahedra, mixed form, skyline", 10, true, 0},
      {"5-node tetrahedra, mixed form, skyline", 5, true, 0},
  };
  const double s = 1e-6;
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.what);
    const Field one = solve(k, 1.0);
    ASSERT_EQ(one.status, 0) << test::tail(one.console);
    const Field small = solve(k, s);
    EXPECT_EQ(small.status, 0) << test::tail(small.console);
    EXPECT_EQ(test::occurrences(small.console, "DETERMINANTE"), 0);
    EXPECT_EQ(test::occurrences(small.console, "determinante"), 0);
    const double umax = *std::max_element(one.u.begin(), one.u.end());
    EXPECT_GT(umax, 0.01);  // the duct flows: 0.0737 G a^2 / mu on the axis
    EXPECT_LT(relative_difference(small.u, one.u, s * s), 1e-9);
    // The wall shear of the converged state, where the loop gives it.
    ASSERT_EQ(small.shear.size(), one.shear.size());
    if (!one.shear.empty()) {
      EXPECT_GT(*std::max_element(one.shear.begin(), one.shear.end()), 0.05);
      EXPECT_LT(relative_difference(small.shear, one.shear, s), 1e-9);
    }
  }
}

}  // namespace
}  // namespace golt
