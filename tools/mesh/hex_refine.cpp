// Hexahedron splits, generated nodes and the refining core (see hex_refine.hpp).
#include "tools/mesh/hex_refine.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "tools/mesh/mesh_tool_frame.hpp"

namespace golt {

namespace {

constexpr int EDGES[12][2] = {{1, 2}, {2, 3}, {3, 4}, {4, 1}, {5, 6}, {6, 7},
                              {7, 8}, {8, 5}, {1, 5}, {2, 6}, {3, 7}, {4, 8}};
constexpr int FACES[6][4] = {{1, 2, 3, 4}, {2, 3, 7, 6}, {5, 6, 7, 8},
                             {1, 4, 8, 5}, {1, 2, 6, 5}, {3, 4, 8, 7}};

// Faces of a piece (a b c d): abc, abd, acd, bcd.
constexpr int PIECE_FACES[4][3] = {{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}};

constexpr double ONE_THIRD = 0.3333333333333333;

GeneratedNode slot_node(int slot) {
  GeneratedNode g;
  if (slot < 21) {
    g.count = 2;
    g.corner[0] = static_cast<std::int8_t>(EDGES[slot - 9][0]);
    g.corner[1] = static_cast<std::int8_t>(EDGES[slot - 9][1]);
    g.factor = 0.5;
    g.and_codes = true;
  } else if (slot < BODY_CENTRE_SLOT) {
    g.count = 4;
    for (int k = 0; k < 4; ++k) g.corner[k] = static_cast<std::int8_t>(FACES[slot - 21][k]);
    g.factor = 0.25;
    g.and_codes = true;
  } else {
    g.count = 8;
    for (int k = 0; k < 8; ++k) g.corner[k] = static_cast<std::int8_t>(k + 1);
    g.factor = 0.125;
    g.and_codes = false;
  }
  return g;
}

GeneratedNode piece_centroid(const int (&piece)[4]) {
  GeneratedNode g;
  g.count = 4;
  for (int k = 0; k < 4; ++k) g.corner[k] = static_cast<std::int8_t>(piece[k]);
  g.factor = 0.25;
  g.and_codes = false;
  return g;
}

GeneratedNode face_centroid(const int (&piece)[4], int face) {
  GeneratedNode g;
  g.count = 3;
  for (int k = 0; k < 3; ++k) g.corner[k] = static_cast<std::int8_t>(piece[PIECE_FACES[face][k]]);
  g.factor = ONE_THIRD;
  g.and_codes = true;
  return g;
}

// The generated nodes of every refining converter, in order of creation.
struct GeneratedTables {
  std::vector<GeneratedNode> list[13];
  GeneratedTables() {
    for (int s = 9; s <= 26; ++s) list[6].push_back(slot_node(s));
    for (int s = 9; s <= 20; ++s) list[7].push_back(slot_node(s));
    list[7].push_back(slot_node(BODY_CENTRE_SLOT));
    for (int s = 9; s <= 27; ++s) list[8].push_back(slot_node(s));
    for (const auto& p : SIX_SPLIT_B) list[9].push_back(piece_centroid(p));
    for (const auto& p : FIVE_SPLIT) list[10].push_back(piece_centroid(p));
    for (const auto& p : SIX_SPLIT_B)
      for (int f = 0; f < 4; ++f) list[11].push_back(face_centroid(p, f));
    list[12] = list[8];
    for (const auto& p : SIX_SPLIT_B) list[12].push_back(piece_centroid(p));
  }
};

const GeneratedTables& tables() {
  static const GeneratedTables t;
  return t;
}

constexpr RefiningKind KINDS[] = {
    {6, 18, 2.5e-5, false, FIVE_SPLIT, 5},  {7, 13, 1.5e-5, false, nullptr, 1},
    {8, 19, 2.5e-5, false, SIX_SPLIT_B, 6}, {9, 6, 2.5e-5, false, SIX_SPLIT_B, 6},
    {10, 5, 2.5e-5, false, FIVE_SPLIT, 5},  {11, 24, 2.5e-5, true, SIX_SPLIT_B, 6},
    {12, 25, 2.5e-5, false, SIX_SPLIT_B, 6}};

// The inlet cross-section and the one next to it.
constexpr std::int32_t SECTION = 116;

}  // namespace

int middle_slot(int x, int y) {
  if (x == y) return 0;
  for (int e = 0; e < 12; ++e)
    if ((EDGES[e][0] == x && EDGES[e][1] == y) || (EDGES[e][0] == y && EDGES[e][1] == x))
      return 9 + e;
  for (int f = 0; f < 6; ++f) {
    bool hx = false, hy = false;
    for (int k = 0; k < 4; ++k) {
      hx = hx || FACES[f][k] == x;
      hy = hy || FACES[f][k] == y;
    }
    if (hx && hy) return 21 + f;
  }
  return BODY_CENTRE_SLOT;
}

void tet10_slots(const int (&p)[4], int (&slots)[10]) {
  for (int k = 0; k < 4; ++k) slots[k] = p[k];
  slots[4] = middle_slot(p[0], p[1]);
  slots[5] = middle_slot(p[1], p[2]);
  slots[6] = middle_slot(p[2], p[0]);
  slots[7] = middle_slot(p[0], p[3]);
  slots[8] = middle_slot(p[1], p[3]);
  slots[9] = middle_slot(p[2], p[3]);
}

const RefiningKind& refining_kind(int converter) {
  for (const RefiningKind& k : KINDS)
    if (k.converter == converter) return k;
  return KINDS[0];
}

std::span<const GeneratedNode> generated_nodes(int converter) {
  if (converter < 6 || converter > 12) return {};
  return tables().list[converter];
}

void generated_position(const GeneratedNode& g, const double (&X)[8][3], double (&P)[3]) {
  for (int d = 0; d < 3; ++d) {
    double s = 0.0;
    for (int k = 0; k < g.count; ++k) s += X[g.corner[k] - 1][d];
    P[d] = s * g.factor;
  }
}

void generated_codes(const GeneratedNode& g, const std::int32_t (&K)[8][4], std::int32_t (&C)[4]) {
  for (int d = 0; d < 3; ++d) {
    std::int32_t c = g.and_codes ? 1 : 0;
    if (g.and_codes)
      for (int k = 0; k < g.count; ++k) c = c & (K[g.corner[k] - 1][d] == 1 ? 1 : 0);
    C[d] = c;
  }
  C[3] = 1;
}

void input_node_codes(const RefiningKind& kind, const RView2& CORD, const IView2& NEL,
                      std::int32_t NP, std::int32_t NET, const IView2& ID, const IView2& KOD,
                      const RView2& XYZ, const IView2& KELEM) {
  for (std::int32_t i = 1; i <= NET; ++i)
    for (int k = 1; k <= 8; ++k) KELEM(k, i) = NEL(k, i);
  for (std::int32_t n = 1; n <= NP; ++n) {
    for (int d = 1; d <= 3; ++d) {
      XYZ(d, n) = CORD(d, n);
      KOD(d, n) = fixed_code(ID(d, n));
    }
    KOD(4, n) = kind.pressure_fixed ? 1 : 0;
  }
}

void inlet_outlet_codes(std::int32_t NP, const IView2& ID, const IView2& KOD) {
  for (std::int32_t i = 1; i <= SECTION; ++i) {
    KOD(4, i) = 1;
    KOD(4, NP + 1 - i) = 1;
    for (int d = 1; d <= 3; ++d) KOD(d, i) = fixed_code(ID(d, i + SECTION));
  }
}

void generate_nodes(const RefiningKind& kind, std::int32_t& NP, std::int32_t NET,
                    const IView2& KOD, const RView2& XYZ, const IView2& KELEM) {
  const std::int32_t NP0 = NP;
  const std::int32_t G = kind.G;
  const std::span<const GeneratedNode> gen = generated_nodes(kind.converter);
  double X[8][3];
  std::int32_t K[8][4];
  double P[3];
  std::int32_t C[4];
  for (std::int32_t i = 1; i <= NET; ++i) {
    // Nothing is shared between hexahedra here: a node on a common edge or
    // face is generated by each of them and merged later.
    for (int k = 0; k < 8; ++k) {
      const std::int32_t c = KELEM(k + 1, i);
      for (int d = 0; d < 3; ++d) X[k][d] = XYZ(d + 1, c);
      for (int d = 0; d < 4; ++d) K[k][d] = KOD(d + 1, c);
    }
    for (std::int32_t j = 1; j <= G; ++j) {
      const GeneratedNode& g = gen[static_cast<std::size_t>(j - 1)];
      const std::int32_t num = NP0 + G * (i - 1) + j;
      generated_position(g, X, P);
      generated_codes(g, K, C);
      for (int d = 0; d < 3; ++d) XYZ(d + 1, num) = P[d];
      for (int d = 0; d < 4; ++d) KOD(d + 1, num) = C[d];
      KELEM(8 + j, i) = num;
    }
  }
  NP = NP0 + G * NET;
}

// The exchange sort, swap for swap, without scanning every pair: at step i
// the node at place i is exchanged with the first later node strictly lower
// than it, then with the first node after that one strictly lower than the
// new one, and so on. A tree of minima over the places finds each of those
// nodes in log N steps, so a step costs its exchanges (at most the number of
// distinct heights below the node) rather than N - i comparisons.
void order_by_height(const RView2& XYZ, std::int32_t N, std::span<std::int32_t> NODORD) {
  if (N <= 0) return;
  const std::size_t n = static_cast<std::size_t>(N);
  std::vector<double> h(n);
  std::int32_t* ord = NODORD.data();
  for (std::size_t j = 0; j < n; ++j) {
    ord[j] = static_cast<std::int32_t>(j) + 1;
    h[j] = XYZ(3, static_cast<std::int64_t>(j) + 1);
  }
  // A NaN height is lower than nothing and nothing is lower than it: in the
  // tree it counts as +infinity, and as a candidate it ends its step.
  constexpr double INF = std::numeric_limits<double>::infinity();
  std::size_t P = 1;
  while (P < n) P *= 2;
  std::vector<double> tree(2 * P, INF);
  for (std::size_t j = 0; j < n; ++j) tree[P + j] = std::isnan(h[j]) ? INF : h[j];
  for (std::size_t k = P - 1; k >= 1; --k) tree[k] = std::min(tree[2 * k], tree[2 * k + 1]);
  auto update = [&](std::size_t j) {
    std::size_t k = P + j;
    tree[k] = std::isnan(h[j]) ? INF : h[j];
    for (k /= 2; k >= 1; k /= 2) tree[k] = std::min(tree[2 * k], tree[2 * k + 1]);
  };
  // The first place >= lo whose height is below v (n when there is none).
  auto first_below = [&](std::size_t lo, double v) {
    std::size_t k = P + lo;
    if (lo >= n) return n;
    if (tree[k] < v) return lo;
    // Up while k is a right child or its right sibling holds nothing below v.
    while (true) {
      if (k == 1) return n;
      if ((k & 1) == 0 && tree[k + 1] < v) {
        k = k + 1;
        break;
      }
      k /= 2;
    }
    // Down to the leftmost leaf below v.
    while (k < P) k = tree[2 * k] < v ? 2 * k : 2 * k + 1;
    return k - P < n ? k - P : n;
  };
  for (std::size_t i = 0; i + 1 < n; ++i) {
    std::size_t p = i;
    while (!std::isnan(h[i])) {
      const std::size_t j = first_below(p + 1, h[i]);
      if (j >= n) break;
      std::swap(h[i], h[j]);
      std::swap(ord[i], ord[j]);
      update(i);
      update(j);
      p = j;
    }
  }
}

}  // namespace golt
