// The elastic matrix, the point stiffness and the elastic element loops of
// the solid model, against hand values and the properties every stiffness
// matrix must have.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/common_records.hpp"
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

// The dense element matrix of one element whose 3 NNOD components are
// equations 1..3 NNOD, read back from the Sparse Assembler after `loop`.
std::vector<double> element_matrix(void (*loop)(const SolidLoopArgs&), int nnod, const double* cord,
                                   std::int32_t kind) {
  const int nd = 3 * nnod;
  std::vector<std::int32_t> ID(nd), NEL(nnod + 1);
  for (int i = 0; i < nd; ++i) ID[i] = i + 1;
  for (int i = 0; i < nnod; ++i) NEL[i] = i + 1;
  NEL[nnod] = kind;
  std::vector<double> R(nd);
  const SolidLoopArgs a{.IDSOL = ID.data(), .CORD = cord, .NEL = NEL.data(), .R = R.data(), .NET = 1,
                        .NNOD = nnod, .NEQ = nd, .NDIM = nnod, .IIZLAZ = 6};
  SPRSOL.INDSPA = 1;
  std::vector<double> K(nd * nd);
  test::solid::console_of([&] {
    loop(a);
    for (int i = 0; i < nd; ++i)
      for (int j = 0; j < nd; ++j) K[i + nd * j] = sparse_value(i + 1, j + 1);
    sparse_kill();
  });
  for (double r : R) EXPECT_EQ(r, 0.0);  // stiffness only
  return K;
}

// Symmetry, a positive diagonal, and the six rigid motions (three
// translations, three rotations u = w x (x - c)) in the null space.
void expect_stiffness(const std::vector<double>& K, int nnod, const double* cord, const char* what) {
  const int nd = 3 * nnod;
  double scale = 0.0;
  for (int i = 0; i < nd; ++i) {
    EXPECT_GT(K[i + nd * i], 0.0) << what;
    scale = std::max(scale, K[i + nd * i]);
    for (int j = 0; j < nd; ++j) EXPECT_NEAR(K[i + nd * j], K[j + nd * i], 1e-13 * scale) << what;
  }
  for (int mode = 0; mode < 6; ++mode) {
    std::vector<double> u(nd);
    for (int n = 0; n < nnod; ++n) {
      const double* x = cord + 3 * n;
      const double w[3] = {mode == 3 ? 1.0 : 0.0, mode == 4 ? 1.0 : 0.0, mode == 5 ? 1.0 : 0.0};
      const double r[3] = {x[0] - 0.3, x[1] - 0.2, x[2] - 0.1};
      const double rot[3] = {w[1] * r[2] - w[2] * r[1], w[2] * r[0] - w[0] * r[2], w[0] * r[1] - w[1] * r[0]};
      for (int k = 0; k < 3; ++k) u[3 * n + k] = mode < 3 ? (mode == k ? 1.0 : 0.0) : rot[k];
    }
    for (int i = 0; i < nd; ++i) {
      double f = 0.0;
      for (int j = 0; j < nd; ++j) f += K[i + nd * j] * u[j];
      EXPECT_NEAR(f, 0.0, 1e-12 * scale) << what << " mode " << mode << " row " << i + 1;
    }
  }
}

// Every node count of the tetrahedral loop, on a general tetrahedron with
// its higher nodes where their kernel puts them (bubble at the centroid,
// face bubbles at the face centroids, edge nodes at the mid-edges): the
// element arrays hold up to 33 degrees of freedom.
TEST_F(ElasticLoops, TetrahedronStiffnessOfEveryNodeCount) {
  const double v[4][3] = {{0.1, 0.0, 0.2}, {1.3, 0.1, 0.0}, {0.2, 1.1, 0.3}, {0.3, 0.2, 1.4}};
  auto mean = [&](std::initializer_list<int> ids, double* out) {
    for (int k = 0; k < 3; ++k) {
      out[k] = 0.0;
      for (int i : ids) out[k] += v[i][k] / ids.size();
    }
  };
  for (int nnod : {4, 5, 8, 10, 11}) {
    std::vector<double> cord(3 * nnod);
    // 4 and 5 nodes: vertex 1 at the origin of the volume coordinates
    // (order as given); 8, 10, 11: vertex 4 there (the same tetrahedron
    // with vertex 1 moved last keeps its orientation).
    const int order[4] = {1, 2, 3, 0};
    for (int i = 0; i < 4; ++i)
      for (int k = 0; k < 3; ++k) cord[3 * i + k] = nnod <= 5 ? v[i][k] : v[order[i]][k];
    auto at = [&](int node) { return &cord[3 * (node - 1)]; };
    const int o1 = order[0], o2 = order[1], o3 = order[2], o4 = order[3];
    if (nnod == 5) mean({0, 1, 2, 3}, at(5));
    if (nnod == 8) {
      mean({o1, o2, o3}, at(5));
      mean({o1, o2, o4}, at(6));
      mean({o1, o3, o4}, at(7));
      mean({o2, o3, o4}, at(8));
    }
    if (nnod >= 10) {
      const int edges[6][2] = {{o1, o2}, {o2, o3}, {o3, o1}, {o1, o4}, {o2, o4}, {o3, o4}};
      for (int e = 0; e < 6; ++e) mean({edges[e][0], edges[e][1]}, at(5 + e));
      if (nnod == 11) mean({0, 1, 2, 3}, at(11));
    }
    const std::string what = std::to_string(nnod) + " nodes";
    expect_stiffness(element_matrix(SOLLPT, nnod, cord.data(), KIND_SOLID), nnod, cord.data(), what.c_str());
  }
}

// One free unit-cube hexahedron: symmetric, every row summing to zero (rigid
// translations) and rotations free of force; the skyline route holds the
// same matrix as the Sparse Assembler.
TEST_F(ElasticLoops, UnitCubeHexahedronStiffness) {
  auto m = test::solid::box_mesh(Cell::Hex8, 1, 1, 1, 1.0, 1.0, 1.0, [](int, int, int) { return 2; });
  std::vector<double> local(24);  // coordinates in the element's node order
  for (int i = 0; i < 8; ++i)
    for (int k = 0; k < 3; ++k) local[3 * i + k] = m.x(m.row(1)[i], k);
  const std::vector<double> K = element_matrix(INTGKH, 8, local.data(), KIND_SOLID);
  expect_stiffness(K, 8, local.data(), "hex8");

  SPRSOL.INDSPA = 0;
  std::vector<std::int32_t> ID(24), NEL = {1, 2, 3, 4, 5, 6, 7, 8, KIND_SOLID};
  for (int i = 0; i < 24; ++i) ID[i] = i + 1;
  std::vector<std::int32_t> MAXA(25), MHT(25);
  std::int32_t NWK = 0;
  MAXATS(MAXA.data(), MHT.data(), ID.data(), NEL.data(), 1, 8, 24, NWK, 3);
  std::vector<double> AU(NWK, 1.0), R(24, 3.0);
  INTGKH({.IDSOL = ID.data(), .CORD = local.data(), .NEL = NEL.data(), .MAXA = MAXA.data(),
          .AU = AU.data(), .R = R.data(), .NET = 1, .NNOD = 8, .NEQ = 24, .NWK = NWK, .NDIM = 8,
          .IIZLAZ = 6});
  for (double r : R) EXPECT_EQ(r, 0.0);
  for (int i = 1; i <= 24; ++i)
    for (int j = i; j <= 24; ++j) EXPECT_EQ(AU[MAXA[j - 1] + j - i - 1], K[(i - 1) + 24 * (j - 1)]);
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
  const SolidLoopArgs a{.IDSOL = ID.data(), .CORD = m.cord.data(), .NEL = m.nel.data(),
                        .MAXA = MAXA.data(), .AU = AU.data(), .R = R.data(), .NET = 1, .NNOD = 8,
                        .NDIM = 8, .IIZLAZ = 6};
  const auto s = stop_of([&] { SOLHEX(a); });
  EXPECT_EQ(s.status, EXIT_FATAL);
  EXPECT_NE(s.console.find("DETERMINANTE LESS THEN ZERO FOR ELEMENT"), std::string::npos);
  EXPECT_NE(s.console.find("SOLHEX: ELEMENT 1 IS DEGENERATE OR INVERTED"), std::string::npos);
}

// A flat or inverted tetrahedron stops both tetrahedral loops, naming it:
// the second of two elements, the first sound.
TEST_F(ElasticLoops, FlatOrInvertedTetrahedronStops) {
  struct Case {
    const char* what;
    void (*loop)(const SolidLoopArgs&);
    std::int32_t kind;
    double z4;                 // height of node 4 of element 2 (flat at 0)
    std::int32_t second[4];    // element 2's nodes
    const char* text;
  } cases[] = {
      {"flat, the solid", SOLLPT, KIND_SOLID, 0.0, {1, 2, 3, 5}, "SOLLPT: ELEMENT 2 IS DEGENERATE OR INVERTED"},
      {"inverted, the solid", SOLLPT, KIND_SOLID, 1.0, {1, 3, 2, 5}, "SOLLPT: ELEMENT 2 IS DEGENERATE OR INVERTED"},
      {"flat, the region", SOLTLP, KIND_REGION, 0.0, {1, 2, 3, 5}, "SOLTLP: ELEMENT 2 IS DEGENERATE OR INVERTED"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Nodes 1-4 the unit corner tetrahedron; node 5 above or in the plane
    // of nodes 1-3.
    std::vector<double> cord = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0.3, 0.3, c.z4};
    std::vector<std::int32_t> NEL = {1, 2, 3, 4, c.kind, c.second[0], c.second[1], c.second[2], c.second[3], c.kind};
    std::vector<std::int32_t> ID(15, 0);
    std::vector<double> R(1), AU(1);
    std::vector<std::int32_t> MAXA(2, 1);
    SPRSOL.INDSPA = 0;
    const SolidLoopArgs a{.IDSOL = ID.data(), .CORD = cord.data(), .NEL = NEL.data(), .MAXA = MAXA.data(),
                          .AU = AU.data(), .R = R.data(), .NET = 2, .NNOD = 4, .NDIM = 4, .IIZLAZ = 6};
    const auto s = stop_of([&] { c.loop(a); });
    EXPECT_EQ(s.status, EXIT_FATAL);
    EXPECT_NE(s.console.find(c.text), std::string::npos) << s.console;
  }
}

}  // namespace
}  // namespace golt
