// Whole runs of the square duct of 10-node tetrahedra in the mixed form
// (P2 velocity, P1 pressure), n cells a side and n/2 along, driven by the
// body force GX: per Newton iteration the element loop, the Sparse
// Assembler with "sparse.bin" out and in (store_file_ms), the MUMPS
// analysis and the factorisation with the solution, and the run's peak
// memory; the unsymmetric skyline at n = 4 only; the wall shear of the
// accepted state, once a step (wall_shear_ms, shear_per_loop). The same duct by the
// segregated passes (METOD = 4, RELAXW 0.01) from rest on the sparse path,
// per pass (one solve each; the last solve is the coupled check's), until
// one coupled iteration changes the state by less than 1e-3 (EPSTR, checked
// at every step): total_s against the coupled run's. bench/whole_run.hpp
// says how the phases are taken.
#include "bench/whole_run.hpp"
#include "elements/spatial/segr3d.hpp"
#include "elements/spatial/tetr3d.hpp"
#include "tests/support/spatial_deck.hpp"

namespace {

golt::test::SpatialDeck duct_deck(int n, bool sparse) {
  golt::test::SpatialDeck d = golt::test::square_duct(10, n, n / 2, 0.5, true);
  d.indspa = sparse ? 1 : 0;
  d.gx = 1.0;
  d.epstr = 1e-6;
  return d;
}
std::string duct(int n, bool sparse) { return duct_deck(n, sparse).text(); }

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

void BM_TetraDuct10Segregated(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  golt::test::SpatialDeck d = duct_deck(n, true);
  d.metod = 4;
  d.relaxw = 0.01;
  d.epstr = 1e-3;
  d.periods = {{50, 1.0}};
  golt::bench::run_whole(state, d.text(), golt::ElementLoop::SEGR3D, golt::SEGR3D, true);
  state.counters["elements"] = 6.0 * n * n * (n / 2);
}
BENCHMARK(BM_TetraDuct10Segregated)
    ->ArgNames({"n"})
    ->Arg(8)
    ->Arg(16)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
