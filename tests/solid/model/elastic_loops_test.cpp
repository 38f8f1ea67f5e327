// The elastic matrix, the point stiffness and the elastic element loops of
// the solid model, against hand values and the properties every stiffness
// matrix must have.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "driver/common_records.hpp"
#include "solid/model/elastic_matrix.hpp"
#include "solid/model/element_loops.hpp"
#include "solvers/skyline_profile.hpp"
#include "solvers/sparse_assembler/sparse_assembler.hpp"
#include "tests/solid/model/solid_fixture.hpp"
#include "tests/solid/model/solid_test_support.hpp"

namespace golt {
namespace {

using test::solid::Cell;
using test::solid::SolidTest;
using test::solid::stop_of;

double d(const double* D, int i, int j) { return D[(i - 1) + 6 * (j - 1)]; }

TEST(Elas6, HandValuesAndZeroPattern) {
  struct Case {
    double E, nu, d11, d12, g;
  } cases[] = {
      {1.0, 0.49, 17.114093959731527, 16.442953020134212, 0.3355704697986577},
      {10.0, 0.49, 171.14093959731525, 164.42953020134212, 3.3557046979865763},
      {2.0, 0.25, 2.4, 0.8, 0.8},  // lambda = 0.8, mu = 0.8
  };
  for (const Case& c : cases) {
    double D[36];
    for (double& v : D) v = 99.0;
    ELAS6(D, c.E, c.nu);
    for (int i = 1; i <= 6; ++i)
      for (int j = 1; j <= 6; ++j) {
        double want = 0.0;
        if (i <= 3 && j <= 3) want = i == j ? c.d11 : c.d12;
        if (i > 3 && i == j) want = c.g;
        EXPECT_NEAR(d(D, i, j), want, 1e-15 * c.d11) << "E " << c.E << " (" << i << "," << j << ")";
      }
  }
}

// INTEGK adds W B^T D B at the packed positions of pairs with equations and
// leaves every other position as it was.
TEST(Integk, PackedUpperTriangleOfEquationPairs) {
  constexpr int ND = 12;
  double B[6 * ND], D[36];
  for (int k = 0; k < 6 * ND; ++k) B[k] = std::sin(1.0 + 0.37 * k);
  ELAS6(D, 3.0, 0.3);
  const std::int32_t LM[ND] = {1, 0, 2, 3, -4, 5, 0, 6, 7, 8, 9, 0};
  const double W = 0.7;
  std::vector<double> SP(ND * (ND + 1) / 2, 5.0);
  INTEGK(SP.data(), B, D, LM, W, ND, 6, 6);
  int p = 0;
  for (int i = 0; i < ND; ++i)
    for (int j = i; j < ND; ++j, ++p) {
      double want = 5.0;
      if (LM[i] != 0 && LM[j] != 0) {
        double s = 0.0;
        for (int a = 0; a < 6; ++a)
          for (int b = 0; b < 6; ++b) s += B[a + 6 * i] * D[a + 6 * b] * B[b + 6 * j];
        want += W * s;
      }
      EXPECT_NEAR(SP[p], want, 1e-12) << "(" << i + 1 << "," << j + 1 << ")";
    }
  EXPECT_EQ(p, 78);

  const std::int32_t none[ND] = {};
  std::vector<double> untouched(78, 5.0);
  INTEGK(untouched.data(), B, D, none, W, ND, 6, 6);
  for (double v : untouched) EXPECT_EQ(v, 5.0);
}

class ElasticLoops : public SolidTest {};

// The stiffness of one free unit-cube hexahedron, read back from the Sparse
// Assembler, and the same through the skyline: symmetric, rows summing to
// zero (a rigid translation costs no force), positive diagonal.
TEST_F(ElasticLoops, UnitCubeHexahedronStiffness) {
  auto m = test::solid::box_mesh(Cell::Hex8, 1, 1, 1, 1.0, 1.0, 1.0, [](int, int, int) { return 2; });
  std::vector<std::int32_t> ID(24);
  for (int i = 0; i < 24; ++i) ID[i] = i + 1;
  std::vector<double> R(24, 3.0);
  SolidLoopArgs a;
  a.IDSOL = ID.data();
  a.CORD = m.cord.data();
  a.NEL = m.nel.data();
  a.R = R.data();
  a.NET = 1;
  a.NNOD = 8;
  a.NEQ = 24;
  a.NDIM = 8;
  a.IIZLAZ = 6;

  SPRSOL.INDSPA = 1;
  test::solid::console_of([&] { INTGKH(a); });
  double K[24][24];
  for (int i = 0; i < 24; ++i)
    for (int j = 0; j < 24; ++j) K[i][j] = sparse_value(i + 1, j + 1);
  sparse_kill();
  for (double r : R) EXPECT_EQ(r, 0.0);

  // Skyline route: one full column per equation.
  SPRSOL.INDSPA = 0;
  std::vector<std::int32_t> MAXA(25), MHT(25);
  std::int32_t NWK = 0;
  MAXATS(MAXA.data(), MHT.data(), ID.data(), m.nel.data(), 1, 8, 24, NWK, 3);
  std::vector<double> AU(NWK, 1.0);
  a.AU = AU.data();
  a.MAXA = MAXA.data();
  a.NWK = NWK;
  INTGKH(a);

  double scale = 0.0;
  for (int i = 0; i < 24; ++i) scale = std::max(scale, K[i][i]);
  ASSERT_GT(scale, 0.0);
  for (int i = 0; i < 24; ++i) {
    EXPECT_GT(K[i][i], 0.0);
    double row = 0.0;
    for (int j = 0; j < 24; ++j) {
      row += K[i][j];
      EXPECT_NEAR(K[i][j], K[j][i], 1e-13 * scale);
      const int lo = std::min(i, j) + 1, hi = std::max(i, j) + 1;
      EXPECT_NEAR(AU[MAXA[hi - 1] + hi - lo - 1], K[i][j], 1e-13 * scale);
    }
    EXPECT_NEAR(row, 0.0, 1e-13 * scale) << "row " << i + 1;
  }
}

TEST_F(ElasticLoops, NodeCountsWithoutAnIntegrationStop) {
  SolidLoopArgs a;
  a.NDIM = 9;
  struct Case {
    void (*loop)(const SolidLoopArgs&);
    int nnod;
    const char* text;
  } cases[] = {
      {SOLLPT, 6, "SOLLPT: NO TETRAHEDRAL KERNEL FOR 6 NODES PER ELEMENT"},
      {SOLTLP, 9, "SOLTLP: NO TETRAHEDRAL KERNEL FOR 9 NODES PER ELEMENT"},
      {INTGKH, 9, "INTGKH: 9 NODES PER ELEMENT: ONLY 8-NODE HEXAHEDRA"},
      {SOLHEX, 20, "SOLHEX: 20 NODES PER ELEMENT: ONLY 8-NODE HEXAHEDRA"},
  };
  for (const Case& c : cases) {
    a.NNOD = c.nnod;
    const auto s = stop_of([&] { c.loop(a); });
    EXPECT_EQ(s.status, EXIT_INPUT) << c.text;
    EXPECT_NE(s.console.find(c.text), std::string::npos) << s.console;
  }
}

// A flat hexahedron is reported by the kernel and stops the loop.
TEST_F(ElasticLoops, DegenerateHexahedronStops) {
  auto m = test::solid::box_mesh(Cell::Hex8, 1, 1, 1, 1.0, 1.0, 1.0, [](int, int, int) { return 1; });
  for (int n = 1; n <= m.np; ++n) m.x(n, 2) = 0.0;  // every node on z = 0
  std::vector<std::int32_t> ID(24, 0);
  std::vector<double> R(1), AU(1);
  std::vector<std::int32_t> MAXA(2, 1);
  SolidLoopArgs a;
  a.IDSOL = ID.data();
  a.CORD = m.cord.data();
  a.NEL = m.nel.data();
  a.R = R.data();
  a.AU = AU.data();
  a.MAXA = MAXA.data();
  a.NET = 1;
  a.NNOD = 8;
  a.NDIM = 8;
  a.IIZLAZ = 6;
  const auto s = stop_of([&] { SOLHEX(a); });
  EXPECT_EQ(s.status, EXIT_FATAL);
  EXPECT_NE(s.console.find("DETERMINANTE LESS THEN ZERO FOR ELEMENT"), std::string::npos);
  EXPECT_NE(s.console.find("SOLHEX: ELEMENT 1 IS DEGENERATE OR INVERTED"), std::string::npos);
}

}  // namespace
}  // namespace golt
