// Assembly per Newton iteration of the older spatial loops (TETR3O, TETLP0,
// HEXLP0) beside TETR3D, each run in the TETR3D slot on the same deck: an
// n x n x n box of linear tetrahedra (six per cube; 48,000 at n = 20) in the
// penalty form with a moving lid, on the sparse path. loop_ms is the element
// loop of one iteration, loop_us_el its value per element. bench/whole_run.hpp
// says how the phases are taken.
#include "bench/whole_run.hpp"
#include "elements/spatial/tetr3d.hpp"
#include "legacy/spatial/hexlp0.hpp"
#include "legacy/spatial/tetlp0.hpp"
#include "legacy/spatial/tetr3o.hpp"
#include "tests/support/spatial_deck.hpp"

namespace {

std::string lid_box(int n) {
  golt::test::SpatialDeck d;
  d.title = "LID-DRIVEN BOX";
  d.nx = d.ny = d.nz = n;
  d.indspa = 1;
  d.epstr = 1e-4;
  // HEXLP0's whole-tetrahedron term weighs 8e4 PENALT.
  d.penalt = 100.0;
  d.fixed = [](double x, double y, double z, int k) {
    const bool face = x == 0.0 || x == 1.0 || y == 0.0 || y == 1.0 || z == 0.0 || z == 1.0;
    return k <= 3 && face;
  };
  d.value = [](double, double, double z, int k) { return k == 1 && z == 1.0 ? 1.0 : 0.0; };
  return d.text();
}

void run(benchmark::State& state, golt::ElementLoopFn loop) {
  const int n = static_cast<int>(state.range(0));
  golt::bench::run_whole(state, lid_box(n), golt::ElementLoop::TETR3D, loop, true);
  state.counters["elements"] = 6.0 * n * n * n;
  state.counters["loop_us_el"] = state.counters["loop_ms"] * 1e3 / (6.0 * n * n * n);
}

void BM_Tetr3d(benchmark::State& s) { run(s, golt::TETR3D); }
void BM_Tetr3o(benchmark::State& s) { run(s, golt::TETR3O); }
void BM_Tetlp0(benchmark::State& s) { run(s, golt::TETLP0); }
void BM_Hexlp0(benchmark::State& s) { run(s, golt::HEXLP0); }

#define OLDER_SPATIAL_BENCH(fn) \
  BENCHMARK(fn)->ArgName("n")->Arg(10)->Arg(20)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond)
OLDER_SPATIAL_BENCH(BM_Tetr3d);
OLDER_SPATIAL_BENCH(BM_Tetr3o);
OLDER_SPATIAL_BENCH(BM_Tetlp0);
OLDER_SPATIAL_BENCH(BM_Hexlp0);

}  // namespace
