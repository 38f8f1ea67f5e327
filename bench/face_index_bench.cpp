// The face index of a structured box of 8-node hexahedra (n bricks a side):
// building it (every face found and sorted) against the geometric search of
// its boundary faces for faces that meet on part of their extent, on a sound
// box, on one whose mid-plane x = 1/2 has its nodes doubled (n^2 faces
// meeting there), and on one whose doubled nodes are moved 2 % of a brick
// along x (n^2 faces facing each other across the gap). The search looks only at boundary faces (6 n^2), so it
// should cost a small share of the build (6 n^3 faces).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "elements/element_topology.hpp"

namespace {

struct Box {
  std::vector<double> cord;
  std::vector<std::int32_t> nel;
  std::int32_t net = 0;
};

Box box(int n, int mode) {
  const bool doubled = mode != 0;
  Box b;
  const int m = n + 1;
  auto id = [m](int i, int j, int k) { return 1 + i + m * (j + m * k); };
  for (int k = 0; k < m; ++k)
    for (int j = 0; j < m; ++j)
      for (int i = 0; i < m; ++i) b.cord.insert(b.cord.end(), {double(i) / n, double(j) / n, double(k) / n});
  const std::int32_t grid = m * m * m;
  // The copies of the mid-plane's nodes, for the bricks beyond it.
  const int mid = n / 2;
  std::vector<std::int32_t> copy(static_cast<std::size_t>(grid) + 1, 0);
  if (doubled)
    for (int k = 0; k < m; ++k)
      for (int j = 0; j < m; ++j) {
        const std::int32_t p = id(mid, j, k);
        b.cord.insert(b.cord.end(), {b.cord[3 * (p - 1)] + (mode == 2 ? 0.02 / n : 0.0), b.cord[3 * (p - 1) + 1],
                                     b.cord[3 * (p - 1) + 2]});
        copy[static_cast<std::size_t>(p)] = static_cast<std::int32_t>(b.cord.size() / 3);
      }
  static constexpr int C[8][3] = {{1, 1, 1}, {0, 1, 1}, {0, 0, 1}, {1, 0, 1}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}};
  for (int k = 0; k < n; ++k)
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        for (const auto& c : C) {
          std::int32_t node = id(i + c[0], j + c[1], k + c[2]);
          if (doubled && i >= mid && copy[static_cast<std::size_t>(node)]) node = copy[static_cast<std::size_t>(node)];
          b.nel.push_back(node);
        }
        b.nel.push_back(1);
        ++b.net;
      }
  return b;
}

void BM_FaceIndexBuild(benchmark::State& state) {
  const Box b = box(static_cast<int>(state.range(0)), 0);
  for (auto _ : state) {
    golt::FaceIndex f;
    f.build(3, 8, b.net, b.nel.data());
    benchmark::DoNotOptimize(f);
  }
}
BENCHMARK(BM_FaceIndexBuild)->Arg(40)->Arg(80)->Unit(benchmark::kMillisecond);

void BM_BoundaryContacts(benchmark::State& state) {
  const Box b = box(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  golt::FaceIndex f;
  f.build(3, 8, b.net, b.nel.data());
  std::size_t found = 0;
  for (auto _ : state) {
    const auto contacts = f.boundary_contacts(b.cord.data());
    found = contacts.size();
    benchmark::DoNotOptimize(contacts.data());
  }
  state.counters["contacts"] = static_cast<double>(found);
}
BENCHMARK(BM_BoundaryContacts)->Args({40, 0})->Args({80, 0})->Args({80, 1})->Args({80, 2})->Unit(benchmark::kMillisecond);

}  // namespace
