// The merge of coincident nodes, the sizes of records and nodes, and the
// refusals of merges that would collapse an element (see node_merge.hpp).
#include "tools/mesh/node_merge.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "driver/control_cards.hpp"
#include "tools/mesh/mesh_tool_frame.hpp"

namespace golt {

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

}  // namespace golt
