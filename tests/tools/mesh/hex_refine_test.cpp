// One hexahedron cut and refined, and the merge and card order of the
// refining core, against the numbers worked out by hand for a unit cube and
// two cubes side by side.
#include "tools/mesh/hex_refine.hpp"

#include <gtest/gtest.h>

#include <array>
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "tools/mesh/mesh_test_support.hpp"
#include "tools/mesh/node_merge.hpp"

namespace golt {
namespace {

using Corners = std::array<std::array<double, 3>, 8>;

// Unit cube: 1 (0,0,0), 2 (1,0,0), 3 (1,1,0), 4 (0,1,0), 5-8 above them.
Corners unit_cube() {
  return {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}};
}

// A sheared parallelepiped spanned by a, b, c from o (volume a . (b x c) = 2.4).
Corners parallelepiped() {
  const double o[3] = {0.3, -1.0, 2.0}, a[3] = {2.0, 0.0, 0.0}, b[3] = {0.5, 1.5, 0.0},
               c[3] = {0.3, -0.2, 0.8};
  Corners X{};
  for (int q = 0; q < 3; ++q) {
    X[0][q] = o[q];
    X[1][q] = o[q] + a[q];
    X[2][q] = o[q] + a[q] + b[q];
    X[3][q] = o[q] + b[q];
    for (int k = 0; k < 4; ++k) X[4 + k][q] = X[k][q] + c[q];
  }
  return X;
}

template <std::size_t P>
std::vector<double> piece_volumes(const Corners& X, const int (&split)[P][4]) {
  std::vector<double> v;
  for (const auto& p : split)
    v.push_back(test::tet_volume(X[p[0] - 1].data(), X[p[1] - 1].data(), X[p[2] - 1].data(),
                                 X[p[3] - 1].data()));
  return v;
}

TEST(HexSplits, PiecesFillTheHexahedronWithOneSignEach) {
  struct Case {
    const char* name;
    Corners X;
    double volume;
  };
  for (const Case& c : {Case{"unit cube", unit_cube(), 1.0}, Case{"parallelepiped", parallelepiped(), 2.4}}) {
    SCOPED_TRACE(c.name);
    // Order A runs its pieces counter-clockwise, order B and the five-split
    // the other way round.
    struct Split {
      std::vector<double> v;
      double sign;
    };
    for (const Split& s : {Split{piece_volumes(c.X, SIX_SPLIT_A), 1.0}, Split{piece_volumes(c.X, SIX_SPLIT_B), -1.0},
                           Split{piece_volumes(c.X, FIVE_SPLIT), -1.0}}) {
      double sum = 0.0;
      for (double v : s.v) {
        EXPECT_GT(s.sign * v, 0.0);
        sum += v;
      }
      EXPECT_NEAR(sum, s.sign * c.volume, 1e-12);
    }
    // The interior piece of the five-split takes a third of the volume.
    EXPECT_NEAR(piece_volumes(c.X, FIVE_SPLIT)[3], -c.volume / 3.0, 1e-12);
  }
}

TEST(HexSplits, TenNodeTetrahedraInSlots) {
  const int five[5][10] = {{1, 3, 8, 4, 21, 26, 24, 12, 11, 20}, {1, 2, 6, 3, 9, 18, 25, 21, 10, 22},
                           {1, 5, 8, 6, 17, 16, 24, 25, 13, 23}, {1, 3, 6, 8, 21, 22, 25, 24, 26, 23},
                           {3, 6, 8, 7, 22, 23, 26, 19, 14, 15}};
  const int six[6][10] = {{1, 4, 2, 5, 12, 21, 9, 17, 24, 25}, {2, 4, 3, 5, 21, 11, 10, 25, 24, 27},
                          {2, 6, 5, 7, 18, 13, 25, 22, 14, 23}, {4, 7, 5, 8, 26, 23, 24, 20, 15, 16},
                          {2, 5, 3, 7, 25, 27, 10, 22, 23, 19}, {3, 5, 4, 7, 27, 24, 11, 19, 23, 26}};
  int slots[10];
  for (int s = 0; s < 5; ++s) {
    tet10_slots(FIVE_SPLIT[s], slots);
    for (int k = 0; k < 10; ++k) EXPECT_EQ(slots[k], five[s][k]) << "five-split piece " << s + 1;
  }
  for (int s = 0; s < 6; ++s) {
    tet10_slots(SIX_SPLIT_B[s], slots);
    for (int k = 0; k < 10; ++k) EXPECT_EQ(slots[k], six[s][k]) << "six-split piece " << s + 1;
  }
}

struct Hex {
  double X[8][3];
};
Hex hex_of(const Corners& c) {
  Hex h;
  for (int k = 0; k < 8; ++k)
    for (int q = 0; q < 3; ++q) h.X[k][q] = c[k][q];
  return h;
}

TEST(HexSplits, GeneratedNodesOfTheUnitCube) {
  // MERG06 on the unit cube: slots 9-26 at the places worked out by hand.
  const double expected[18][3] = {{0.5, 0, 0}, {1, 0.5, 0}, {0.5, 1, 0}, {0, 0.5, 0}, {0.5, 0, 1},
                                  {1, 0.5, 1}, {0.5, 1, 1}, {0, 0.5, 1}, {0, 0, 0.5}, {1, 0, 0.5},
                                  {1, 1, 0.5}, {0, 1, 0.5}, {0.5, 0.5, 0}, {1, 0.5, 0.5}, {0.5, 0.5, 1},
                                  {0, 0.5, 0.5}, {0.5, 0, 0.5}, {0.5, 1, 0.5}};
  const Hex cube = hex_of(unit_cube());
  const auto& X = cube.X;
  const auto gen = generated_nodes(6);
  ASSERT_EQ(gen.size(), 18u);
  for (int j = 0; j < 18; ++j) {
    double P[3];
    generated_position(gen[static_cast<std::size_t>(j)], X, P);
    for (int q = 0; q < 3; ++q) EXPECT_EQ(P[q], expected[j][q]) << "node " << 9 + j;
  }
  // Counts a hexahedron of every refining converter, and where the
  // centroids of MERG12 and the face centroids of MERG11 lie.
  const int G[13] = {0, 0, 0, 0, 0, 0, 18, 13, 19, 6, 5, 24, 25};
  for (int m = 6; m <= 12; ++m) EXPECT_EQ(static_cast<int>(generated_nodes(m).size()), G[m]) << m;
  double P[3];
  generated_position(generated_nodes(12)[19], X, P);  // centroid of piece 1 (1 4 2 5)
  EXPECT_EQ(P[0], 0.25);
  EXPECT_EQ(P[1], 0.25);
  EXPECT_EQ(P[2], 0.25);
  generated_position(generated_nodes(11)[3], X, P);   // t(bcd) of piece 1: corners 4 2 5
  EXPECT_EQ(P[0], (0.0 + 1.0 + 0.0) * 0.3333333333333333);
  EXPECT_EQ(P[2], 1.0 * 0.3333333333333333);
  generated_position(generated_nodes(7)[12], X, P);   // MERG07's body centre
  EXPECT_EQ(P[0], 0.5);
  EXPECT_EQ(P[2], 0.5);
}

TEST(HexSplits, CodesOfGeneratedNodes) {
  // Corner codes: every corner fixed in all three components, except
  // corner 2 free in x.
  std::int32_t K[8][4];
  for (auto& k : K) k[0] = k[1] = k[2] = 1, k[3] = 0;
  K[1][0] = 0;
  struct Case {
    int converter, index;  // generated node (0-based) of a converter
    std::int32_t codes[4];
  } cases[] = {
      {6, 0, {0, 1, 1, 1}},   // edge 1-2 takes corner 2's free x
      {6, 2, {1, 1, 1, 1}},   // edge 3-4: all corners fixed
      {6, 12, {0, 1, 1, 1}},  // face centre of 1-2-3-4
      {6, 15, {1, 1, 1, 1}},  // face centre of 1-4-8-5
      {8, 18, {0, 0, 0, 1}},  // body centre: free whatever the corners
      {9, 5, {0, 0, 0, 1}},   // piece centroid: free
      {11, 3, {0, 1, 1, 1}},  // face centroid 4-2-5 of piece 1
      {11, 20, {1, 1, 1, 1}}, // face centroid 3-5-4 of piece 6
  };
  for (const Case& c : cases) {
    std::int32_t C[4];
    generated_codes(generated_nodes(c.converter)[static_cast<std::size_t>(c.index)], K, C);
    for (int q = 0; q < 4; ++q) EXPECT_EQ(C[q], c.codes[q]) << "MERG" << c.converter << " node " << c.index;
  }
}

// ---- the core --------------------------------------------------------------------

struct Work {
  std::vector<std::int32_t> kod, kelem, newnum, nodord;
  std::vector<double> xyz;
  std::int32_t N, G;
  Work(std::int32_t n, std::int32_t net, std::int32_t g)
      : kod(4 * n), kelem((8 + g) * net), newnum(n), nodord(n), xyz(3 * n), N(n), G(g) {}
  IView2 KOD() { return IView2(kod.data(), 4, N); }
  IView2 KELEM() { return IView2(kelem.data(), 8 + G, kelem.size() / (8 + G)); }
  RView2 XYZ() { return RView2(xyz.data(), 3, N); }
};

// The unit cube with its corners as nodes 1-8.
test::HexMesh part_cube() {
  test::HexMesh m;
  for (const auto& p : unit_cube()) m.add_node(p[0], p[1], p[2]);
  m.add_hexahedron({1, 2, 3, 4, 5, 6, 7, 8});
  return m;
}

// The mesh refined as MERG06 does, without the inlet and outlet rules.
Work refine06(test::HexMesh& m) {
  const RefiningKind& kind = refining_kind(6);
  Work w(m.NP + kind.G * m.NET, m.NET, kind.G);
  input_node_codes(kind, m.CORD(), m.NEL(), m.NP, m.NET, m.ID(), w.KOD(), w.XYZ(), w.KELEM());
  std::int32_t NP = m.NP;
  generate_nodes(kind, NP, m.NET, w.KOD(), w.XYZ(), w.KELEM());
  EXPECT_EQ(NP, w.N);
  return w;
}

TEST(RefiningCore, SingleCubeKeepsEveryNodeAndOrdersTheCardsByHeight) {
  test::HexMesh m = part_cube();
  Work w = refine06(m);
  ASSERT_EQ(w.N, 26);
  EXPECT_EQ(merge_coincident(w.XYZ(), w.N, 2.5e-5, w.newnum), 26);
  for (int n = 1; n <= 26; ++n) EXPECT_EQ(w.newnum[static_cast<std::size_t>(n - 1)], n);
  order_by_height(w.XYZ(), w.N, w.nodord);
  const std::vector<std::int32_t> expected = {1,  2,  3,  4,  9,  10, 11, 12, 21, 18, 19, 20, 17,
                                              22, 24, 25, 26, 6,  7,  8,  13, 14, 23, 15, 16, 5};
  EXPECT_EQ(w.nodord, expected);
}

TEST(RefiningCore, TwoCubesShareTheirCommonFaceNodes) {
  // The second cube's corners 2, 9, 10, 3, 6, 11, 12, 7.
  test::HexMesh m = part_cube();
  const std::int32_t n9 = m.add_node(2, 0, 0), n10 = m.add_node(2, 1, 0), n11 = m.add_node(2, 0, 1),
                     n12 = m.add_node(2, 1, 1);
  m.add_hexahedron({2, n9, n10, 3, 6, n11, n12, 7});
  Work w = refine06(m);
  EXPECT_EQ(w.N, 48);
  EXPECT_EQ(merge_coincident(w.XYZ(), w.N, 2.5e-5, w.newnum), 43);
  // The second cube's midpoints of 2-3, 6-7, 2-6, 3-7 (its slots 12, 16, 17,
  // 20) and its centre of 2-3-7-6 (slot 24) merge into the first cube's
  // slots 10, 14, 18, 19 and 22.
  const std::int32_t first = 12, second = 30;  // indices of slot 9 (nodes 13 and 31)
  const std::pair<int, int> merged[] = {{12, 10}, {16, 14}, {17, 18}, {20, 19}, {24, 22}};
  for (auto [mine, theirs] : merged) {
    const std::int32_t kept = w.newnum[static_cast<std::size_t>(first + theirs - 9)];
    EXPECT_GT(kept, 0);
    EXPECT_EQ(w.newnum[static_cast<std::size_t>(second + mine - 9)], -kept) << "slot " << mine;
  }
  renumber_records(w.KELEM(), 26, 2, w.newnum);
  IView2 K = w.KELEM();
  EXPECT_EQ(K(24, 2), K(22, 1));
  EXPECT_EQ(K(1, 2), 2);
  for (int s = 1; s <= 26; ++s) {
    EXPECT_GE(K(s, 2), 1);
    EXPECT_LE(K(s, 2), 43);
  }
}

TEST(RefiningCore, MergeIsAStrictPerCoordinateBoxAndKeepsTheLowestNode) {
  const double T = 2.5e-5;
  struct Case {
    const char* what;
    std::vector<std::array<double, 3>> nodes;
    std::vector<std::int32_t> newnum;
  } cases[] = {
      {"exactly T apart in one coordinate", {{0, 0, 0}, {T, 0, 0}}, {1, 2}},
      {"just under T in every coordinate (a box, not a sphere)", {{0, 0, 0}, {0.99 * T, 0.99 * T, 0.99 * T}}, {1, -1}},
      {"just over T in z", {{0, 0, 0}, {0, 0, 1.01 * T}}, {1, 2}},
      {"two coincident input nodes: later numbers drop by one", {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}}, {1, -1, 2}},
      {"within T of two kept nodes: the later one wins", {{0, 0, 0}, {1.6 * T, 0, 0}, {0.8 * T, 0, 0}}, {1, 2, -2}},
      {"a merged node marks nothing", {{0, 0, 0}, {0.8 * T, 0, 0}, {1.6 * T, 0, 0}}, {1, -1, 2}},
      {"three at one place", {{5, 5, 5}, {5, 5, 5}, {5, 5, 5}}, {1, -1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<double> xyz;
    for (const auto& p : c.nodes) xyz.insert(xyz.end(), p.begin(), p.end());
    const std::int32_t N = static_cast<std::int32_t>(c.nodes.size());
    std::vector<std::int32_t> newnum(c.nodes.size());
    std::int32_t kept = merge_coincident(RView2(xyz.data(), 3, N), N, T, newnum);
    EXPECT_EQ(newnum, c.newnum);
    std::int32_t expected_kept = 0;
    for (std::int32_t v : c.newnum) expected_kept += v > 0;
    EXPECT_EQ(kept, expected_kept);
  }
}

// The same strict box on cells of 0.01, with each node's tolerance from
// node_tolerances: two hexahedra meshed apart, the second's face on the
// plane x = 0 moved by D. Just under T the four face nodes merge (12 nodes
// remain), at exactly T and beyond they stay (16); the tolerance scaled to
// the cells (1e-5) had kept them apart at 0.99 T. Cells of 10 um keep the
// scaled tolerance: D = 5 um, which T would join, stays apart there.
TEST(RefiningCore, MergeIsAStrictBoxOnCellsOfAnySize) {
  const double T = 2.5e-5;
  struct Case {
    double h, d;
    std::int32_t kept;
  } cases[] = {{0.01, 0.99 * T, 12}, {0.01, T, 16}, {0.01, 1.01 * T, 16}, {1e-5, 0.0, 12}, {1e-5, 5e-6, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE("h = " + std::to_string(c.h) + ", D = " + std::to_string(c.d));
    std::vector<double> xyz;
    for (const auto& xs : {std::array<double, 2>{-c.h, 0.0}, std::array<double, 2>{c.d, c.d + c.h}})
      for (int k = 0; k < 2; ++k)
        for (int j = 0; j < 2; ++j)
          for (int i = 0; i < 2; ++i) xyz.insert(xyz.end(), {xs[i], c.h * j, c.h * k});
    std::vector<std::int32_t> rec = {1, 2, 4, 3, 5, 6, 8, 7, 9, 10, 12, 11, 13, 14, 16, 15};
    std::vector<double> tol(16);
    std::vector<std::int32_t> newnum(16);
    const RView2 XYZ(xyz.data(), 3, 16);
    node_tolerances(XYZ, 16, IView2(rec.data(), 8, 2), 8, 8, 2, T, tol);
    EXPECT_EQ(merge_coincident(XYZ, 16, tol, newnum), c.kept);
  }
}

// The merge and the card order as the procedure states them, pair by pair.
std::vector<std::int32_t> merge_by_pairs(const std::vector<double>& xyz, double T) {
  const std::size_t n = xyz.size() / 3;
  std::vector<std::int32_t> num(n);
  for (std::size_t j = 0; j < n; ++j) num[j] = static_cast<std::int32_t>(j) + 1;
  std::int32_t c = 0;
  for (std::size_t i = 0; i + 1 < n; ++i) {
    if (num[i] > 0) num[i] = ++c;
    for (std::size_t j = i + 1; j < n; ++j)
      if (std::fabs(xyz[3 * i] - xyz[3 * j]) < T && std::fabs(xyz[3 * i + 1] - xyz[3 * j + 1]) < T &&
          std::fabs(xyz[3 * i + 2] - xyz[3 * j + 2]) < T && num[i] > 0)
        num[j] = -num[i];
  }
  if (num[n - 1] > 0) num[n - 1] = c + 1;
  return num;
}

std::vector<std::int32_t> exchange_sort(const std::vector<double>& xyz) {
  const std::size_t n = xyz.size() / 3;
  std::vector<std::int32_t> ord(n);
  for (std::size_t j = 0; j < n; ++j) ord[j] = static_cast<std::int32_t>(j) + 1;
  for (std::size_t i = 0; i + 1 < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j)
      if (xyz[3 * (ord[j] - 1) + 2] < xyz[3 * (ord[i] - 1) + 2]) std::swap(ord[i], ord[j]);
  return ord;
}

TEST(RefiningCore, MergeAndOrderMatchThePairwiseProcedure) {
  const double T = 2.5e-5;
  std::mt19937 rng(29);
  // Points near a coarse lattice with few heights: clusters within T,
  // neighbours at about T (some just over, some just under), chains where a
  // node lies within T of two kept nodes, exact duplicates, ties everywhere.
  auto cloud = [&](std::size_t n) {
    std::vector<double> xyz;
    std::uniform_int_distribution<int> site(0, 6), level(0, 4), kind(0, 5);
    std::uniform_real_distribution<double> jitter(-1.2 * T, 1.2 * T);
    for (std::size_t k = 0; k < n; ++k) {
      double p[3] = {0.5 * site(rng), 0.5 * site(rng), 0.25 * level(rng)};
      switch (kind(rng)) {
        case 0: break;                                    // on the lattice
        case 1: p[0] += jitter(rng); break;               // near it in x
        case 2: for (double& v : p) v += jitter(rng); break;
        case 3: p[1] += T; break;                         // exactly T off
        case 4: if (!xyz.empty()) for (int q = 0; q < 3; ++q) p[q] = xyz[xyz.size() - 3 + q] + 0.6 * T; break;
        default: if (!xyz.empty()) for (int q = 0; q < 3; ++q) p[q] = xyz[3 * (k / 2) + q]; break;
      }
      xyz.insert(xyz.end(), p, p + 3);
    }
    return xyz;
  };
  for (std::size_t n : {1u, 2u, 7u, 300u, 2000u}) {
    for (int round = 0; round < 3; ++round) {
      std::vector<double> xyz = cloud(n);
      if (round == 2 && n > 2) {
        xyz[5] = std::nan("");  // a coordinate that is not a number
        xyz[6] = 1.0e300;       // and one too large for a cell
      }
      const std::int32_t N = static_cast<std::int32_t>(n);
      const RView2 XYZ(xyz.data(), 3, N);
      std::vector<std::int32_t> num(n), ord(n);
      const std::int32_t kept = merge_coincident(XYZ, N, T, num);
      const std::vector<std::int32_t> expected = merge_by_pairs(xyz, T);
      ASSERT_EQ(num, expected) << n << " nodes, round " << round;
      EXPECT_EQ(kept, *std::max_element(expected.begin(), expected.end()));
      order_by_height(XYZ, N, ord);
      ASSERT_EQ(ord, exchange_sort(xyz)) << n << " nodes, round " << round;
    }
  }
}

}  // namespace
}  // namespace golt
