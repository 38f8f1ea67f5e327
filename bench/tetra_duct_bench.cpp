// Whole runs of the square duct of 10-node tetrahedra in the mixed form
// (P2 velocity, P1 pressure), n cells a side and n/2 along, driven by the
// body force GX: per Newton iteration the element loop, the Sparse
// Assembler with "sparse.bin" out and in (store_file_ms), the MUMPS
// analysis and the factorisation with the solution, and the run's peak
// memory; the unsymmetric skyline at n = 4 only. bench/whole_run.hpp says
// how the phases are taken.
#include "bench/whole_run.hpp"
#include "elements/spatial/tetr3d.hpp"
#include "tests/support/spatial_deck.hpp"

namespace {

std::string duct(int n, bool sparse) {
  golt::test::SpatialDeck d = golt::test::square_duct(10, n, n / 2, 0.5, true);
  d.indspa = sparse ? 1 : 0;
  d.gx = 1.0;
  d.epstr = 1e-6;
  return d.text();
}

void BM_TetraDuct10(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const bool sparse = state.range(1) == 1;
  golt::bench::run_whole(state, duct(n, sparse), golt::ElementLoop::TETR3D, golt::TETR3D, sparse);
  state.counters["elements"] = 6.0 * n * n * (n / 2);
}
BENCHMARK(BM_TetraDuct10)
    ->ArgNames({"n", "sparse"})
    ->Args({4, 0})
    ->Args({4, 1})
    ->Args({8, 1})
    ->Args({16, 1})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
