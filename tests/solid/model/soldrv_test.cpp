// SOLDRV as a caller runs it: the patch test of a distorted cube driven on
// its boundary by a uniform displacement gradient, partly prescribed codes,
// and its refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/common_records.hpp"
#include "base/work_array.hpp"
#include "solid/model/soldrv.hpp"
#include "tests/solid/model/solid_fixture.hpp"
#include "tests/solid/model/solid_test_support.hpp"

namespace golt {
namespace {

using test::solid::Cell;
using test::solid::console_of;
using test::solid::SolidMesh;
using test::solid::stop_of;

constexpr std::int32_t FIRST_FREE = 501;

struct Region : test::solid::SoldrvCall {
  explicit Region(SolidMesh mesh) : SoldrvCall(std::move(mesh), 6, FIRST_FREE) {}
};

class Soldrv : public test::solid::SolidTest {};

// Boundary nodes (codes 1, 1, 1) driven to x + G x for a general uniform G:
// the linear field is in every element's space, so each free node lands on
// it, and every velocity is the increment over DT.
TEST_F(Soldrv, PatchTestOfDistortedCube) {
  const double G[3][3] = {{0.012, -0.004, 0.007}, {0.003, -0.009, 0.011}, {-0.006, 0.005, 0.008}};
  for (Cell cell : {Cell::Tet4, Cell::Tet5, Cell::Hex8})
    for (int path = 0; path < 2; ++path) {
      test::solid::SolidTest::clean();
      SPRSOL.INDSPA = path;
      auto m = test::solid::box_mesh(cell, 3, 3, 3, 1.0, 1.2, 0.9, [](int, int, int) { return 1; }, 0.2);
      Region r(std::move(m));
      auto field = [&](int n, int k) {
        double s = 0.0;
        for (int c = 0; c < 3; ++c) s += G[k][c] * r.m.x(n, c);
        return s;
      };
      int free_nodes = 0;
      for (int n = 1; n <= r.m.np; ++n) {
        const bool boundary = r.m.on_boundary(n);
        free_nodes += !boundary;
        for (int k = 0; k < 3; ++k) {
          r.m.rec(n, 1 + k) = boundary ? 1 : 0;
          if (boundary) r.CNEW[3 * (n - 1) + k] = r.m.x(n, k) + field(n, k);
        }
      }
      ASSERT_GT(free_nodes, 0);
      const std::string console = console_of([&] { SOLDRV(r.a); });
      EXPECT_EQ(console.find("NOT POSITIVE"), std::string::npos) << console;
      double scale = 0.0, worst = 0.0, worst_v = 0.0;
      for (int n = 1; n <= r.m.np; ++n)
        for (int k = 0; k < 3; ++k) {
          const int q = 3 * (n - 1) + k;
          const double d = field(n, k);
          scale = std::max(scale, std::fabs(d));
          worst = std::max(worst, std::fabs(r.CNEW[q] - r.m.x(n, k) - d));
          worst_v = std::max(worst_v, std::fabs(r.VMSH[q] - d / r.a.DT));
        }
      const char* name = cell == Cell::Tet4 ? "tet4" : cell == Cell::Tet5 ? "tet5" : "hex8";
      // The hexahedral loop integrates with the single-precision Gauss
      // abscissae (0.5773502588 for 1/sqrt(3), a^2 off by 3.6E-8): the
      // 2-point rule then misses the quadratic terms of a distorted cell's
      // Jacobian cofactors by that much, and the patch test holds to about
      // 6E-11 here (with exact abscissae well within 1E-12).
      const double tol = cell == Cell::Hex8 ? 2e-10 : 1e-12;
      EXPECT_LT(worst, tol * scale) << name << " path " << path;
      EXPECT_LT(worst_v, 2 * tol * scale) << name << " path " << path;
      EXPECT_GT(r.a.LMAX, FIRST_FREE);  // AU and R stay carved
    }
}

// One hexahedron of the region: the bottom (codes 1, 1, 1) lifted by d, the
// top with codes (1, 1, 0) free in z only, which then follows the rigid lift;
// a node of a solid element (kind 2) and a node in no element get nothing.
TEST_F(Soldrv, PartlyPrescribedCodes) {
  auto m = test::solid::box_mesh(Cell::Hex8, 2, 1, 1, 2.0, 1.0, 1.0, [](int i, int, int) { return i == 0 ? 1 : 2; });
  m.np += 1;
  m.cord.resize(3 * m.np, 0.5);
  m.nodrec.resize(11 * m.np, 0);
  m.grid.push_back({-1, -1, -1});
  const double d = 0.01;
  for (const auto& mode : {0, 1}) {
    SPRSOL.INDSPA = mode;
    Region r(m);
    for (int n = 1; n <= r.m.np; ++n) {
      const bool bottom = r.m.x(n, 2) == 0.0;
      r.m.rec(n, 1) = r.m.rec(n, 2) = 1;
      r.m.rec(n, 3) = bottom ? 1 : 0;
      r.m.rec(n, 11) = 9;
      if (bottom)
        for (int k = 0; k < 3; ++k) r.CNEW[3 * (n - 1) + k] = r.m.x(n, k) + (k == 2 ? d : 0.0);
    }
    console_of([&] { SOLDRV(r.a); });
    for (int n = 1; n <= r.m.np; ++n) {
      const bool region = n != r.m.np && r.m.x(n, 0) <= 1.0;
      const bool bottom = r.m.x(n, 2) == 0.0;
      EXPECT_EQ(r.m.rec(n, 11), region ? 1 : 0) << "node " << n;
      for (int k = 0; k < 3; ++k) {
        const int q = 3 * (n - 1) + k;
        const bool equation = region && (bottom || k == 2);
        EXPECT_EQ(r.IDSOL[q] != 0, equation) << "node " << n << " component " << k + 1;
        if (equation) {
          const double lift = k == 2 ? d : 0.0;
          EXPECT_NEAR(r.CNEW[q], r.m.x(n, k) + lift, 1e-14);
          EXPECT_NEAR(r.VMSH[q], lift / r.a.DT, 1e-13);
        } else {
          EXPECT_EQ(r.CNEW[q], bottom ? r.m.x(n, k) + (k == 2 ? d : 0.0) : -5.0) << "node " << n;
          EXPECT_EQ(r.VMSH[q], -6.0);
        }
      }
    }
  }
}

// A region of kind-2 elements only: no node of the region, no equation;
// CNEW, VMSH and LMAX stay as they were.
TEST_F(Soldrv, NoEquationLeavesOutputs) {
  Region r(test::solid::box_mesh(Cell::Tet4, 1, 1, 1, 1.0, 1.0, 1.0, [](int, int, int) { return 2; }));
  for (int path = 0; path < 2; ++path) {
    SPRSOL.INDSPA = path;
    EXPECT_EQ(console_of([&] { SOLDRV(r.a); }), "");
    for (double v : r.CNEW) EXPECT_EQ(v, -5.0);
    for (double v : r.VMSH) EXPECT_EQ(v, -6.0);
    EXPECT_EQ(r.a.LMAX, FIRST_FREE);
  }
}

TEST_F(Soldrv, Refusals) {
  struct Case {
    const char* text;
    void (*set)(Region&);
  } cases[] = {
      {"SOLDRV: 9 NODES PER ELEMENT: ONLY 8-NODE HEXAHEDRA ARE INTEGRATED",
       [](Region& r) { r.a.NNOD = 9; r.a.NDIM = 9; }},
      {"SOLDRV: NO ELEMENT LOOP FOR NNOD = 8, NDOF = 2", [](Region& r) { r.a.NDOF = 2; }},
      {"SOLDRV: NO ELEMENT LOOP FOR NNOD = 6, NDOF = 3", [](Region& r) { r.a.NNOD = 6; }},
      {"SOLDRV: THE TIME STEP DT = 0.000000 GIVES NO VELOCITY", [](Region& r) { r.a.DT = 0.0; }},
      {"SOLDRV: 8 NODES PER ELEMENT IN ROWS OF 4 NODE SLOTS", [](Region& r) { r.a.NDIM = 4; }},
  };
  for (const Case& c : cases) {
    Region r(test::solid::box_mesh(Cell::Hex8, 1, 1, 1, 1.0, 1.0, 1.0, [](int, int, int) { return 1; }));
    c.set(r);
    const auto s = stop_of([&] { SOLDRV(r.a); });
    EXPECT_EQ(s.status, EXIT_INPUT) << c.text;
    EXPECT_NE(s.console.find(c.text), std::string::npos) << s.console;
    EXPECT_EQ(r.a.LMAX, FIRST_FREE);
  }
}

}  // namespace
}  // namespace golt
