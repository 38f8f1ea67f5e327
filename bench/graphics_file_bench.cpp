// Cost of the graphics file's mesh part (nodes, constraint flags, elements)
// for a structured brick mesh of n x n x n cells, written to /dev/null.
// Items processed = nodes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "base/platform/units.hpp"
#include "output/graphics_file.hpp"

namespace {

void BM_GraphicsMeshPart(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const int m = n + 1;
  // With n = 20 this is 21^3 = 9261 nodes and 8000 elements. The mesh is built before the timed
  // loop, so only the writing is measured.
  const std::int32_t NP = m * m * m, NET = n * n * n;
  std::vector<double> cord(3 * NP);
  std::vector<std::int32_t> id(6 * NP), nel(9 * NET);
  // Numbers start at 1 and i runs fastest: for m = 21, node (1, 2, 0) is 1 + 1 + 42 = 44.
  auto node = [&](int i, int j, int k) { return 1 + i + m * (j + m * k); };
  for (int k = 0; k < m; ++k)
    for (int j = 0; j < m; ++j)
      for (int i = 0; i < m; ++i) {
        const int N = node(i, j, k);
        cord[3 * (N - 1)] = 0.1 * i;
        cord[3 * (N - 1) + 1] = 0.1 * j;
        cord[3 * (N - 1) + 2] = -0.1 * k;
        // Five of the six entries are set and the sixth stays zero from the vector. At i = 0,
        // entries 0 and 4 are zero and the others hold N.
        for (int d = 0; d < 5; ++d) id[6 * (N - 1) + d] = (i + d) % 4 ? N : 0;
      }
  std::int32_t* e = nel.data();
  for (int k = 0; k < n; ++k)
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        // The four corners at k + 1 come first, then the four at k in the same circuit; a trailing
        // 1 completes the stride of nine that nel is sized for.
        const int row[9] = {node(i + 1, j + 1, k + 1), node(i, j + 1, k + 1), node(i, j, k + 1),
                            node(i + 1, j, k + 1),     node(i + 1, j + 1, k), node(i, j + 1, k),
                            node(i, j, k),             node(i + 1, j, k),     1};
        for (int w : row) *e++ = w;
      }
  golt::fio::OpenSpec how;
  how.path = "/dev/null";
  how.status = golt::fio::Status::Old;
  constexpr int unit = 59;
  if (!golt::fio::open_unit(unit, how)) {
    state.SkipWithError("cannot open /dev/null");
    return;
  }
  std::int32_t np2dmx = 8;
  for (auto _ : state) {
    golt::TGRAFC(cord.data(), NP, unit);
    golt::TGRBFC(cord.data(), NP, unit, id.data());
    golt::TGRELE(nel.data(), np2dmx, NET, 1, unit, 3, np2dmx);
  }
  golt::fio::close_unit(unit);
  // Counting NP per pass makes the rate nodes per second, comparable between the two mesh sizes.
  state.SetItemsProcessed(state.iterations() * NP);
}
BENCHMARK(BM_GraphicsMeshPart)->Arg(20)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace
