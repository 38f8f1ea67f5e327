// Hexahedron splits, generated nodes and the refining core (see hex_refine.hpp).
#include "tools/mesh/hex_refine.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "driver/control_cards.hpp"
#include "base/platform/format.hpp"
#include "base/platform/units.hpp"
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

namespace {

// The merge pass as stated: each kept node i marks every later node within the
// box with -c(i), so a node ends with the number of the last kept node that
// marked it. N(N-1)/2 comparisons. The box of a pair is the smaller of the
// two nodes' tolerances.
// TOL holds one tolerance a node (STRIDE 1) or one a coordinate (STRIDE 3).
inline double tol_at(std::span<const double> tol, int stride, std::size_t j, int k) {
  return tol[j * static_cast<std::size_t>(stride) + static_cast<std::size_t>(stride == 3 ? k : 0)];
}
inline bool within(std::span<const double> tol, int stride, std::size_t p, std::size_t q, double dx, double dy,
                   double dz) {
  return (std::fabs(dx) < std::min(tol_at(tol, stride, p, 0), tol_at(tol, stride, q, 0))) &
         (std::fabs(dy) < std::min(tol_at(tol, stride, p, 1), tol_at(tol, stride, q, 1))) &
         (std::fabs(dz) < std::min(tol_at(tol, stride, p, 2), tol_at(tol, stride, q, 2)));
}

std::int32_t merge_by_pairs(const std::vector<double>& x, const std::vector<double>& y,
                            const std::vector<double>& z, std::span<const double> tol, int stride,
                            std::int32_t* num) {
  const std::size_t n = x.size();
  for (std::size_t j = 0; j < n; ++j) num[j] = static_cast<std::int32_t>(j) + 1;
  std::int32_t c = 0;
  for (std::size_t i = 0; i + 1 < n; ++i) {
    // A node marked by an earlier one marks nothing itself.
    if (num[i] <= 0) continue;
    num[i] = ++c;
    const double xi = x[i], yi = y[i], zi = z[i];
    const std::int32_t mark = -c;
    for (std::size_t j = i + 1; j < n; ++j) {
      const bool hit = within(tol, stride, i, j, xi - x[j], yi - y[j], zi - z[j]);
      num[j] = hit ? mark : num[j];
    }
  }
  if (num[n - 1] > 0) num[n - 1] = ++c;
  return c;
}

struct Cell {
  std::int64_t i, j, k;
  bool operator==(const Cell&) const = default;
};
struct CellHash {
  std::size_t operator()(const Cell& c) const {
    std::uint64_t h = static_cast<std::uint64_t>(c.i) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<std::uint64_t>(c.j) + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
    h ^= static_cast<std::uint64_t>(c.k) + 0x94D049BB133111EBull + (h << 6) + (h >> 2);
    return static_cast<std::size_t>(h);
  }
};

}  // namespace

// The same map without comparing every pair. Taking the nodes in order, a
// node is marked exactly when a kept node before it lies within the box, and
// it ends with the number of the last such kept node (the kept nodes are
// numbered in order, so that is the highest number among them); otherwise it
// is kept with the next number. The kept nodes wait in cells of side 2T, T the
// largest tolerance, so that the nodes within the box of a node lie in its own
// cell or a neighbouring one (the cell indices of two coordinates less than T
// apart differ by at most one, roundings included). Coordinates that are not
// finite, or too large for a cell index, take the pass over all pairs.
namespace {

std::int32_t merge_within(const RView2& XYZ, std::int32_t N, std::span<const double> TOL, int stride,
                          std::span<std::int32_t> NEWNUM) {
  if (N <= 0) return 0;
  const std::size_t n = static_cast<std::size_t>(N);
  std::vector<double> x(n), y(n), z(n);
  double T = 0.0;
  for (std::size_t j = 0; j < n * static_cast<std::size_t>(stride); ++j) T = std::max(T, TOL[j]);
  bool hashable = T > 0.0 && std::isfinite(T);
  const double cell = 2.0 * T;
  constexpr double LIMIT = 4.0e15;  // cell indices stay exact integers
  for (std::size_t j = 0; j < n; ++j) {
    x[j] = XYZ(1, static_cast<std::int64_t>(j) + 1);
    y[j] = XYZ(2, static_cast<std::int64_t>(j) + 1);
    z[j] = XYZ(3, static_cast<std::int64_t>(j) + 1);
    for (double v : {x[j], y[j], z[j]})
      if (!(std::fabs(v / cell) < LIMIT)) hashable = false;
  }
  std::int32_t* num = NEWNUM.data();
  if (!hashable) return merge_by_pairs(x, y, z, TOL, stride, num);

  std::unordered_map<Cell, std::vector<std::int32_t>, CellHash> kept;
  kept.reserve(n);
  std::int32_t c = 0;
  for (std::size_t j = 0; j < n; ++j) {
    const Cell home{static_cast<std::int64_t>(std::floor(x[j] / cell)),
                    static_cast<std::int64_t>(std::floor(y[j] / cell)),
                    static_cast<std::int64_t>(std::floor(z[j] / cell))};
    std::int64_t last = -1;
    for (std::int64_t di = -1; di <= 1; ++di)
      for (std::int64_t dj = -1; dj <= 1; ++dj)
        for (std::int64_t dk = -1; dk <= 1; ++dk) {
          const auto it = kept.find({home.i + di, home.j + dj, home.k + dk});
          if (it == kept.end()) continue;
          for (std::int32_t k : it->second) {
            const std::size_t q = static_cast<std::size_t>(k);
            if (k > last && within(TOL, stride, q, j, x[q] - x[j], y[q] - y[j], z[q] - z[j])) last = k;
          }
        }
    if (last >= 0) {
      num[j] = -num[static_cast<std::size_t>(last)];
    } else {
      num[j] = ++c;
      kept[home].push_back(static_cast<std::int32_t>(j));
    }
  }
  return c;
}

}  // namespace

std::int32_t merge_coincident(const RView2& XYZ, std::int32_t N, std::span<const double> TOL,
                              std::span<std::int32_t> NEWNUM) {
  return merge_within(XYZ, N, TOL, 1, NEWNUM);
}

std::int32_t merge_coincident_by_axis(const RView2& XYZ, std::int32_t N, std::span<const double> TOL3,
                                      std::span<std::int32_t> NEWNUM) {
  return merge_within(XYZ, N, TOL3, 3, NEWNUM);
}

std::int32_t merge_coincident(const RView2& XYZ, std::int32_t N, double T,
                              std::span<std::int32_t> NEWNUM) {
  if (N <= 0) return 0;
  const std::vector<double> tol(static_cast<std::size_t>(N), T);
  return merge_coincident(XYZ, N, tol, NEWNUM);
}

double record_size(const RView2& XYZ, const IView2& REC, std::int32_t corners, std::int32_t e) {
  double best = std::numeric_limits<double>::infinity();
  for (std::int32_t a = 1; a <= corners; ++a)
    for (std::int32_t b = a + 1; b <= corners; ++b) {
      const std::int32_t p = REC(a, e), q = REC(b, e);
      if (p == q) continue;
      double d2 = 0.0;
      for (int k = 1; k <= 3; ++k) {
        const double d = XYZ(k, p) - XYZ(k, q);
        d2 += d * d;
      }
      const double d = std::sqrt(d2);
      if (d > 0.0 && d < best) best = d;
    }
  return best;
}

namespace {

// OUT(n) = the least VALUE(e) of the records e that hold node n among their
// first ENTRIES; a node of no record takes the least of all (NONE without
// records).
template <class Value>
void least_of_records(std::int32_t N, const IView2& REC, std::int32_t entries, std::int32_t NET, double none,
                      Value value, std::span<double> OUT) {
  const std::size_t n = static_cast<std::size_t>(std::max(N, 0));
  for (std::size_t j = 0; j < n; ++j) OUT[j] = std::numeric_limits<double>::infinity();
  std::vector<bool> held(n, false);
  double smallest = none;
  for (std::int32_t e = 1; e <= NET; ++e) {
    const double v = value(e);
    smallest = std::min(smallest, v);
    for (std::int32_t k = 1; k <= entries; ++k) {
      const std::size_t j = static_cast<std::size_t>(REC(k, e) - 1);
      OUT[j] = std::min(OUT[j], v);
      held[j] = true;
    }
  }
  for (std::size_t j = 0; j < n; ++j)
    if (!held[j]) OUT[j] = smallest;
}

}  // namespace

void node_sizes(const RView2& XYZ, std::int32_t N, const IView2& REC, std::int32_t entries,
                std::int32_t corners, std::int32_t NET, std::span<double> SIZE) {
  // A record whose nodes all lie at one place has no size of its own (INF).
  least_of_records(N, REC, entries, NET, std::numeric_limits<double>::infinity(),
                   [&](std::int32_t e) { return record_size(XYZ, REC, corners, e); }, SIZE);
}

// Whether T, in place of the smaller tolerance TSMALL, would join two
// differently numbered nodes among the first ENTRIES of record e: two nodes
// at least TSMALL apart in some coordinate (which TSMALL keeps apart) but
// less than T apart in every one.
bool joins_within_record(const RView2& XYZ, const IView2& REC, std::int32_t entries, std::int32_t e,
                         double TSMALL, double T) {
  for (std::int32_t a = 1; a <= entries; ++a)
    for (std::int32_t b = a + 1; b <= entries; ++b) {
      const std::int32_t p = REC(a, e), q = REC(b, e);
      if (p == q) continue;
      double apart = 0.0;
      for (int k = 1; k <= 3; ++k) apart = std::max(apart, std::fabs(XYZ(k, p) - XYZ(k, q)));
      if (apart >= TSMALL && apart < T) return true;
    }
  return false;
}

void node_tolerances(const RView2& XYZ, std::int32_t N, const IView2& REC, std::int32_t entries,
                     std::int32_t corners, std::int32_t NET, double T, std::span<double> TOL) {
  least_of_records(N, REC, entries, NET, T,
                   [&](std::int32_t e) {
                     const double L = record_size(XYZ, REC, corners, e);
                     const double t = std::isfinite(L) ? std::min(T, RELATIVE_MERGE_TOLERANCE * L) : T;
                     return t < T && !joins_within_record(XYZ, REC, entries, e, t, T) ? T : t;
                   },
                   TOL);
}

void node_axis_tolerances(const RView2& XYZ, std::int32_t N, const IView2& REC, std::int32_t entries,
                          std::int32_t NET, double T, std::span<double> TOL3) {
  const std::size_t n = static_cast<std::size_t>(std::max(N, 0));
  constexpr double INF = std::numeric_limits<double>::infinity();
  std::fill(TOL3.begin(), TOL3.begin() + static_cast<std::ptrdiff_t>(3 * n), INF);
  std::vector<bool> held(n, false);
  double least[3] = {T, T, T};
  for (std::int32_t e = 1; e <= NET; ++e) {
    // Each pair of the record at distinct places that the box t still holds
    // together is parted along the coordinate it differs most in.
    double t[3] = {T, T, T};
    for (std::int32_t a = 1; a <= entries; ++a)
      for (std::int32_t b = a + 1; b <= entries; ++b) {
        const std::int32_t p = REC(a, e), q = REC(b, e);
        if (p == q) continue;
        double d[3];
        int far = 0;
        bool inside = true;
        for (int k = 0; k < 3; ++k) {
          d[k] = std::fabs(XYZ(k + 1, p) - XYZ(k + 1, q));
          inside = inside && d[k] < t[k];
          if (d[k] > d[far]) far = k;
        }
        if (inside && d[far] > 0.0) t[far] = std::min(t[far], RELATIVE_MERGE_TOLERANCE * d[far]);
      }
    for (int k = 0; k < 3; ++k) least[k] = std::min(least[k], t[k]);
    for (std::int32_t a = 1; a <= entries; ++a) {
      const std::size_t j = static_cast<std::size_t>(REC(a, e) - 1);
      held[j] = true;
      for (int k = 0; k < 3; ++k) TOL3[3 * j + static_cast<std::size_t>(k)] = std::min(TOL3[3 * j + k], t[k]);
    }
  }
  for (std::size_t j = 0; j < n; ++j)
    if (!held[j])
      for (int k = 0; k < 3; ++k) TOL3[3 * j + static_cast<std::size_t>(k)] = least[k];
}

WrittenMoves written_moves(const RView2& XYZ, std::span<const std::int32_t> nodes, std::span<const double> SIZE,
                           std::string_view field, bool distinct) {
  const std::string layout = "(3(1X," + std::string(field) + "))";
  WrittenMoves m;
  // Each node's written place beside its place in memory.
  std::vector<std::pair<std::array<double, 3>, std::array<double, 3>>> written;
  written.reserve(nodes.size());
  for (const std::int32_t n : nodes) {
    std::vector<std::string> line = fio::format_lines(layout, {XYZ(1, n), XYZ(2, n), XYZ(3, n)});
    // A D exponent (D13.5) reads as an E one.
    if (!line.empty())
      for (char& ch : line.front())
        if (ch == 'D') ch = 'E';
    std::array<double, 3> w{};
    const char* p = line.empty() ? "" : line.front().c_str();
    for (int k = 0; k < 3; ++k) {
      char* end = nullptr;
      w[k] = std::strtod(p, &end);
      // A field the reader cannot take back (asterisks) holds nothing.
      if (end == p) {
        m.unreadable = true;
        return m;
      }
      p = end;
      const double moved = std::fabs(w[k] - XYZ(k + 1, n));
      const double size = SIZE[static_cast<std::size_t>(n - 1)];
      if (moved > 0.0) m.share = std::max(m.share, size > 0.0 ? moved / size : std::numeric_limits<double>::infinity());
    }
    written.push_back({w, {XYZ(1, n), XYZ(2, n), XYZ(3, n)}});
  }
  if (!distinct) return m;
  // Nodes at distinct places must stay apart in the file: a written place
  // that holds nodes of more than one place in memory joins them all.
  // Nodes that coincide in memory (two blocks each with its own nodes on a
  // seam) are not joined by the writing.
  std::sort(written.begin(), written.end());
  for (std::size_t a = 0; a < written.size();) {
    std::size_t b = a + 1;
    bool apart = false;
    for (; b < written.size() && written[b].first == written[a].first; ++b)
      apart = apart || written[b].second != written[a].second;
    if (apart) m.joined += static_cast<std::int64_t>(b - a);
    a = b;
  }
  return m;
}

bool WrittenMoves::holds() const { return !unreadable && !(share > WRITTEN_SHARE) && joined == 0; }

bool written_coordinates_hold(const RView2& XYZ, std::span<const std::int32_t> nodes,
                              std::span<const double> SIZE, std::string_view field) {
  return written_moves(XYZ, nodes, SIZE, field).holds();
}

std::string_view written_field(std::string_view routine, std::string_view what, const RView2& XYZ,
                               std::span<const std::int32_t> nodes, std::span<const double> SIZE,
                               std::string_view field, bool distinct) {
  if (written_moves(XYZ, nodes, SIZE, field, distinct).holds()) return field;
  fio::write_free(fio::CONSOLE_OUT,
                  {std::string(" ").append(routine) + ": THE " + std::string(what) + " ARE WRITTEN IN " +
                   FULL_PRECISION_FIELD + ": IN " + std::string(field) +
                   (distinct ? " THE COORDINATES WOULD MOVE A NODE BY MORE THAN " + real_text(WRITTEN_SHARE) +
                                   " OF ITS SHORTEST EDGE, OR JOIN TWO NODES"
                             : " THE VALUES WOULD MOVE BY MORE THAN " + real_text(WRITTEN_SHARE) +
                                   " OF THE LARGEST OF THEM")});
  return FULL_PRECISION_FIELD;
}

std::string_view value_field(std::string_view routine, std::string_view what, std::span<const double> values,
                             std::string_view field) {
  // Each value as the first coordinate of a node of its own, held to its
  // own size (zeros write exactly).
  const std::size_t n = values.size();
  std::vector<double> v(3 * n, 0.0), size(n);
  std::vector<std::int32_t> nodes(n);
  for (std::size_t j = 0; j < n; ++j) {
    v[3 * j] = values[j];
    size[j] = std::fabs(values[j]);
    nodes[j] = static_cast<std::int32_t>(j + 1);
  }
  const RView2 V(v.data(), 3, static_cast<std::int32_t>(n));
  if (written_moves(V, nodes, size, field, false).holds()) return field;
  fio::write_free(fio::CONSOLE_OUT,
                  {std::string(" ").append(routine) + ": THE " + std::string(what) + " ARE WRITTEN IN " +
                   FULL_PRECISION_FIELD + ": IN " + std::string(field) + " A VALUE WOULD MOVE BY MORE THAN " +
                   real_text(WRITTEN_SHARE) + " OF ITSELF OR NOT FIT THE FIELD"});
  return FULL_PRECISION_FIELD;
}

std::string node_card_layout(std::string_view routine, const RView2& XYZ, std::span<const std::int32_t> nodes,
                             std::span<const double> SIZE, std::string_view field) {
  return "(I10,5I5,3(1X," + std::string(written_field(routine, "NODE CARDS", XYZ, nodes, SIZE, field)) + "))";
}

void report_fixed_field(std::string_view routine, std::string_view file, const RView2& XYZ,
                        std::span<const std::int32_t> nodes, std::span<const double> SIZE, std::string_view field) {
  const WrittenMoves m = written_moves(XYZ, nodes, SIZE, field);
  if (m.holds() || m.unreadable) return;
  fio::write_free(fio::CONSOLE_OUT,
                  {std::string(" ").append(routine) + ": \"" + std::string(file) + "\" KEEPS ITS LAYOUT " +
                   std::string(field) + ", WHICH MOVES A NODE BY UP TO " + real_text(m.share) +
                   " OF ITS SHORTEST EDGE (OR OF ITS DISTANCE TO THE NEAREST NODE)" +
                   (m.joined > 0 ? " AND WRITES " + std::to_string(m.joined) + " OF ITS " +
                                       std::to_string(nodes.size()) + " NODES AT THE PLACE OF ANOTHER"
                                 : std::string())});
}

WrittenNodes::WrittenNodes(const RView2& CORD, const IView2* NEL, std::int32_t NDIM, std::int32_t NP,
                           std::int32_t NET, const double (&scale)[3])
    : w(3 * static_cast<std::size_t>(std::max(NP, 0))), size(static_cast<std::size_t>(std::max(NP, 0))),
      nodes(static_cast<std::size_t>(std::max(NP, 0))), W(w.data(), 3, NP) {
  for (std::int32_t j = 1; j <= NP; ++j) {
    nodes[static_cast<std::size_t>(j - 1)] = j;
    for (int d = 1; d <= 3; ++d) W(d, j) = scale[d - 1] * CORD(d, j);
  }
  if (NEL)
    node_sizes(W, NP, *NEL, NDIM, NDIM, NET, size);
  else
    nearest_spacing(W, nodes, size);
}

namespace {

// All nearest neighbours among distinct places, on a k-d tree: the places
// are split at the median of their widest coordinate, level by level, and
// each place searches the tree for the nearest other, pruning every part
// farther than the best found. O(n log n) for the meshes the writers take,
// whatever their layout (a column of nodes along one line had made a sweep
// along x quadratic: 3 x 100,000 nodes, 173 s).
class PlaceTree {
 public:
  explicit PlaceTree(std::vector<std::array<double, 3>> places) : p_(std::move(places)) {
    order_.resize(p_.size());
    for (std::size_t i = 0; i < order_.size(); ++i) order_[i] = static_cast<std::int32_t>(i);
    axis_.assign(p_.size(), 0);
    build(0, order_.size());
  }
  // The distance from place i to the nearest other place.
  double nearest(std::size_t i) const {
    double best2 = std::numeric_limits<double>::infinity();
    search(0, order_.size(), p_[i], i, best2);
    return std::sqrt(best2);
  }

 private:
  std::vector<std::array<double, 3>> p_;
  std::vector<std::int32_t> order_;  // the tree: the middle of each range is its split
  std::vector<int> axis_;            // split axis of the place at the middle of each range

  void build(std::size_t lo, std::size_t hi) {
    if (hi - lo < 2) return;
    double mn[3], mx[3];
    for (int k = 0; k < 3; ++k) mn[k] = mx[k] = p_[order_[lo]][k];
    for (std::size_t i = lo; i < hi; ++i)
      for (int k = 0; k < 3; ++k) {
        mn[k] = std::min(mn[k], p_[order_[i]][k]);
        mx[k] = std::max(mx[k], p_[order_[i]][k]);
      }
    int a = 0;
    for (int k = 1; k < 3; ++k)
      if (mx[k] - mn[k] > mx[a] - mn[a]) a = k;
    const std::size_t mid = lo + (hi - lo) / 2;
    std::nth_element(order_.begin() + static_cast<std::ptrdiff_t>(lo), order_.begin() + static_cast<std::ptrdiff_t>(mid),
                     order_.begin() + static_cast<std::ptrdiff_t>(hi),
                     [&](std::int32_t u, std::int32_t v) { return p_[u][a] < p_[v][a]; });
    axis_[mid] = a;
    build(lo, mid);
    build(mid + 1, hi);
  }
  void search(std::size_t lo, std::size_t hi, const std::array<double, 3>& q, std::size_t self, double& best2) const {
    while (hi > lo) {
      const std::size_t mid = lo + (hi - lo) / 2;
      const std::int32_t c = order_[mid];
      if (static_cast<std::size_t>(c) != self) {
        double d2 = 0.0;
        for (int k = 0; k < 3; ++k) d2 += (p_[c][k] - q[k]) * (p_[c][k] - q[k]);
        if (d2 < best2) best2 = d2;
      }
      if (hi - lo == 1) return;
      const int a = axis_[mid];
      const double off = q[a] - p_[c][a];
      // The near side first; the far side only while it can hold a nearer place.
      const bool left = off <= 0.0;
      if (left) search(lo, mid, q, self, best2);
      else search(mid + 1, hi, q, self, best2);
      if (off * off >= best2) return;
      if (left) lo = mid + 1;
      else hi = mid;
    }
  }
};

}  // namespace

void nearest_spacing(const RView2& XYZ, std::span<const std::int32_t> nodes, std::span<double> SIZE) {
  // Nodes at one place share their distance to the nearest other place.
  std::vector<std::pair<std::array<double, 3>, std::int32_t>> at;
  at.reserve(nodes.size());
  for (const std::int32_t n : nodes) at.push_back({{XYZ(1, n), XYZ(2, n), XYZ(3, n)}, n});
  std::sort(at.begin(), at.end());
  std::vector<std::array<double, 3>> places;
  std::vector<std::size_t> place_of(at.size());
  for (std::size_t i = 0; i < at.size(); ++i) {
    if (places.empty() || places.back() != at[i].first) places.push_back(at[i].first);
    place_of[i] = places.size() - 1;
  }
  const PlaceTree tree(places);
  std::vector<double> best(places.size());
  for (std::size_t i = 0; i < places.size(); ++i) best[i] = tree.nearest(i);
  for (std::size_t i = 0; i < at.size(); ++i) SIZE[static_cast<std::size_t>(at[i].second - 1)] = best[place_of[i]];
}

bool joined_places(const std::int32_t* nodes, int count, std::span<const std::int32_t> NEWNUM, int& a, int& b) {
  auto merged = [&](std::int32_t n) {
    const std::int32_t m = NEWNUM[static_cast<std::size_t>(n - 1)];
    return m < 0 ? -m : m;
  };
  for (a = 0; a < count; ++a)
    for (b = a + 1; b < count; ++b)
      if (nodes[a] != nodes[b] && merged(nodes[a]) == merged(nodes[b])) return true;
  return false;
}

void refuse_joined(std::string_view routine, const std::string& what, std::int32_t p, std::int32_t q, int a,
                   int b, double tolerance) {
  refuse_mesh(routine, "the merge of coincident nodes would join nodes " + std::to_string(p) + " and " +
                           std::to_string(q) + " (places " + std::to_string(a) + " and " + std::to_string(b) +
                           ") of " + what + ", which lie within the merge tolerance " + real_text(tolerance) +
                           " of each other in every coordinate; the element would collapse, so nothing is "
                           "written");
}

void refuse_joined_nodes(std::string_view routine, const IView2& REC, std::int32_t entries, std::int32_t NET,
                         std::span<const std::int32_t> NEWNUM, std::span<const double> TOL) {
  for (std::int32_t e = 1; e <= NET; ++e) {
    const std::int32_t* nodes = &REC(1, e);
    int a = 0, b = 0;
    if (!joined_places(nodes, entries, NEWNUM, a, b)) continue;
    const std::int32_t p = nodes[a], q = nodes[b];
    refuse_joined(routine, "element " + std::to_string(e), p, q, a + 1, b + 1,
                  std::min(TOL[static_cast<std::size_t>(p - 1)], TOL[static_cast<std::size_t>(q - 1)]));
  }
}

void renumber_records(const IView2& KELEM, std::int32_t entries, std::int32_t NET,
                      std::span<const std::int32_t> NEWNUM) {
  for (std::int32_t i = 1; i <= NET; ++i)
    for (std::int32_t k = 1; k <= entries; ++k) {
      const std::int32_t m = NEWNUM[static_cast<std::size_t>(KELEM(k, i) - 1)];
      KELEM(k, i) = m < 0 ? -m : m;
    }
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
