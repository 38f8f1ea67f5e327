// The explicit-implicit step EXIM3D in whole runs of a channel start-up
// (plates y = 0 and 1, free-slip sides, open ends with p = 0, driven by GX)
// on n x n x n bricks, 5 steps at 0.4 h^2 / nu, on the sparse path. loop_ms
// is the whole step (the driver calls EXIM3D once per step); the pressure
// sub-step's assembly store, analysis, factorisation and solution are the
// store_file, analysis and factor_solve phases; explicit_ms is the rest of
// the step: the four element passes and the nodal updates.
#include "bench/whole_run.hpp"
#include "elements/spatial/exim3d.hpp"
#include "tests/support/hexa_deck.hpp"

namespace {

void BM_Exim3dChannelStep(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  golt::test::HexaDeck d;
  d.title = "EXPLICIT-IMPLICIT CHANNEL";
  d.nx = d.ny = d.nz = n;
  d.metod = 2;
  d.nstac = 0;
  d.ipenal = 0;
  d.penalt = 0.0;
  d.gx = 1.0;
  d.indspa = 1;
  const double h = 1.0 / n;
  d.periods = {{5, 0.4 * h * h}};
  d.nprint = 5;
  d.fixed = [](double, double y, double z, int q) {
    return (q <= 3 && (y < 1e-12 || y > 1 - 1e-12)) || (q == 3 && (z < 1e-12 || z > 1 - 1e-12));
  };
  d.free_pressure = [](double x, double, double) { return x > 1e-12 && x < 1 - 1e-12; };
  golt::bench::run_whole(state, d.text(), golt::ElementLoop::EXIM3D, golt::EXIM3D, true);
  state.counters["elements"] = n * n * n;
  state.counters["explicit_ms"] = state.counters["loop_ms"] - state.counters["analysis_ms"] -
                                  state.counters["factor_solve_ms"] - state.counters["mumps_life_ms"] -
                                  state.counters["store_file_ms"];
}
BENCHMARK(BM_Exim3dChannelStep)
    ->ArgName("n")
    ->Arg(8)
    ->Arg(12)
    ->Arg(16)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
