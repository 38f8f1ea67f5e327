// Reverse Cuthill-McKee order of mesh nodes (node_ordering.hpp).
#include "solvers/node_ordering.hpp"

#include <algorithm>

namespace golt {

namespace {

// The mesh as seen from its nodes: the elements of node n (0-based) are
// elem[first[n]] .. elem[first[n+1]-1]; degree[n] counts its distinct
// neighbours; mark[] is a visit stamp per node.
struct Graph {
  const std::int32_t* NEL;
  std::int64_t row;  // words per element row
  std::int32_t NDIM, NP;
  std::int32_t* first;   // NP + 1
  std::int32_t* elem;    // incidences
  std::int32_t* degree;  // NP
  std::int32_t* mark;    // NP
  std::int32_t stamp = 0;

  bool node(std::int32_t v) const { return v >= 1 && v <= NP; }

  // Calls visit(m) for every neighbour m (0-based) of node n not yet marked
  // with the current stamp, marking it.
  template <class Visit>
  void neighbours(std::int32_t n, Visit&& visit) {
    for (std::int32_t k = first[n]; k < first[n + 1]; ++k) {
      const std::int32_t* nodes = NEL + row * elem[k];
      for (std::int32_t i = 0; i < NDIM; ++i) {
        const std::int32_t v = nodes[i];
        if (!node(v) || mark[v - 1] == stamp) continue;
        mark[v - 1] = stamp;
        visit(v - 1);
      }
    }
  }
};

// Breadth-first sweep from `start` over the nodes not yet placed (mark !=
// placed), writing them into queue[]: the unvisited neighbours of each node
// in turn, by increasing degree, ties by number (the Cuthill-McKee order).
// Returns the count; `last_level` is where the last level begins in queue[]
// and `levels` the number of levels.
std::int32_t sweep(Graph& g, std::int32_t start, std::int32_t* queue, std::int32_t placed,
                   std::int32_t& last_level, std::int32_t& levels) {
  const std::int32_t s = ++g.stamp;
  auto unplaced = [&](std::int32_t m) { return g.mark[m] != placed; };
  std::int32_t head = 0, tail = 0;
  g.mark[start] = s;
  queue[tail++] = start;
  levels = 0;
  last_level = 0;
  while (head < tail) {
    const std::int32_t level_end = tail;
    last_level = head;
    ++levels;
    for (; head < level_end; ++head) {
      const std::int32_t from = tail;
      const std::int32_t n = queue[head];
      for (std::int32_t k = g.first[n]; k < g.first[n + 1]; ++k) {
        const std::int32_t* nodes = g.NEL + g.row * g.elem[k];
        for (std::int32_t i = 0; i < g.NDIM; ++i) {
          const std::int32_t v = nodes[i];
          if (!g.node(v) || g.mark[v - 1] == s || !unplaced(v - 1)) continue;
          g.mark[v - 1] = s;
          queue[tail++] = v - 1;
        }
      }
      std::sort(queue + from, queue + tail, [&](std::int32_t a, std::int32_t b) {
        return g.degree[a] != g.degree[b] ? g.degree[a] < g.degree[b] : a < b;
      });
    }
  }
  return tail;
}

}  // namespace

std::int64_t rcm_work_words(std::int32_t NP, std::int32_t NET, std::int32_t NDIM) {
  return (static_cast<std::int64_t>(NP) + 1) + static_cast<std::int64_t>(NET) * NDIM + 2LL * NP;
}

void reverse_cuthill_mckee(const std::int32_t* NEL, std::int32_t NDIM, std::int32_t NET, std::int32_t NP,
                           std::int32_t* ORDER, std::int32_t* IW) {
  if (NP <= 0) return;
  Graph g{NEL, static_cast<std::int64_t>(NDIM) + 1, NDIM, NP, IW, nullptr, nullptr, nullptr};
  g.elem = g.first + NP + 1;
  g.degree = g.elem + static_cast<std::int64_t>(NET) * NDIM;
  g.mark = g.degree + NP;

  // Node -> elements.
  std::fill_n(g.first, NP + 1, 0);
  for (std::int64_t e = 0; e < NET; ++e)
    for (std::int32_t i = 0; i < NDIM; ++i) {
      const std::int32_t v = NEL[g.row * e + i];
      if (g.node(v)) ++g.first[v];
    }
  for (std::int32_t n = 1; n <= NP; ++n) g.first[n] += g.first[n - 1];
  // degree[] holds the fill position while the incidences are placed.
  std::copy_n(g.first, NP, g.degree);
  for (std::int64_t e = 0; e < NET; ++e)
    for (std::int32_t i = 0; i < NDIM; ++i) {
      const std::int32_t v = NEL[g.row * e + i];
      if (g.node(v)) g.elem[g.degree[v - 1]++] = static_cast<std::int32_t>(e);
    }
  // An element naming a node twice is counted twice above; harmless.

  // Degrees: distinct neighbours.
  std::fill_n(g.mark, NP, 0);
  g.stamp = 0;
  for (std::int32_t n = 0; n < NP; ++n) {
    ++g.stamp;
    g.mark[n] = g.stamp;
    std::int32_t d = 0;
    g.neighbours(n, [&](std::int32_t) { ++d; });
    g.degree[n] = d;
  }

  // Placed nodes carry the stamp `placed`; sweeps use stamps above it.
  const std::int32_t placed = -1;
  std::fill_n(g.mark, NP, 0);
  g.stamp = 0;
  std::int32_t done = 0;
  std::int32_t* queue = ORDER;  // each part's sweep is written where its nodes go
  for (std::int32_t seed = 0; seed < NP && done < NP; ++seed) {
    if (g.mark[seed] == placed) continue;
    // The part of `seed`: start from its node of least degree, then move to
    // the least-degree node of the last level while that lengthens the sweep.
    std::int32_t last = 0, levels = 0;
    std::int32_t count = sweep(g, seed, queue + done, placed, last, levels);
    std::int32_t start = queue[done];
    for (std::int32_t k = 1; k < count; ++k)
      if (g.degree[queue[done + k]] < g.degree[start]) start = queue[done + k];
    count = sweep(g, start, queue + done, placed, last, levels);
    for (int tries = 0; tries < 8; ++tries) {
      std::int32_t far = queue[done + last];
      for (std::int32_t k = last + 1; k < count; ++k)
        if (g.degree[queue[done + k]] < g.degree[far]) far = queue[done + k];
      std::int32_t far_last = 0, far_levels = 0;
      sweep(g, far, queue + done, placed, far_last, far_levels);
      if (far_levels <= levels) {
        count = sweep(g, start, queue + done, placed, last, levels);
        break;
      }
      start = far;
      last = far_last;
      levels = far_levels;
    }
    for (std::int32_t k = 0; k < count; ++k) g.mark[queue[done + k]] = placed;
    done += count;
  }
  std::reverse(ORDER, ORDER + NP);
  for (std::int32_t k = 0; k < NP; ++k) ++ORDER[k];
}

}  // namespace golt
