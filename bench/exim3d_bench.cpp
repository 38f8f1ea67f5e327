// The explicit-implicit step EXIM3D in whole runs of a channel start-up
// (plates y = 0 and 1, free-slip sides, open ends with p = 0, driven by GX)
// on n x n x n bricks, 5 steps at 0.4 h^2 / nu, on the sparse path. loop_ms
// is the whole step (the driver calls EXIM3D once per step); the pressure
// sub-step's assembly store, analysis, factorisation and solution are the
// store_file, analysis and factor_solve phases; explicit_ms is the rest of
// the step: the four element passes and the nodal updates.
//
// The pressure matrix is the same at every step of a mesh at rest: the
// step factorises it once (elements/loop/kept_factors.hpp). Skyline/n:12
// runs the same channel on the unsymmetric skyline pair (IALE = 0: the
// pressures on the coupled system's profile, numbered last), for 2 and for
// 12 steps: step_s is the cost of a step once the factors are in hand, and
// first_s that of the first step (its factorisation); cpu_* the same from
// the children's CPU time.
#include "bench/whole_run.hpp"
#include "elements/spatial/exim3d.hpp"
#include "tests/support/hexa_deck.hpp"

namespace {

golt::test::HexaDeck channel(int n, int indspa, int steps) {
  golt::test::HexaDeck d;
  d.title = "EXPLICIT-IMPLICIT CHANNEL";
  d.nx = d.ny = d.nz = n;
  d.metod = 2;
  d.nstac = 0;
  d.ipenal = 0;
  d.penalt = 0.0;
  d.gx = 1.0;
  d.indspa = indspa;
  const double h = 1.0 / n;
  d.periods = {{steps, 0.4 * h * h}};
  d.nprint = steps;
  d.fixed = [](double, double y, double z, int q) {
    return (q <= 3 && (y < 1e-12 || y > 1 - 1e-12)) || (q == 3 && (z < 1e-12 || z > 1 - 1e-12));
  };
  d.free_pressure = [](double x, double, double) { return x > 1e-12 && x < 1 - 1e-12; };
  return d;
}

void BM_Exim3dChannelStep(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  golt::bench::run_whole(state, channel(n, 1, 5).text(), golt::ElementLoop::EXIM3D, golt::EXIM3D, true);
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

void BM_Exim3dChannelSkyline(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  golt::bench::Figures f;
  double t2 = 0.0, t12 = 0.0, c2 = 0.0, c12 = 0.0;
  auto run_time = [&](int steps, double& cpu) {
    return golt::bench::timed_run(state, channel(n, 0, steps).text(), golt::ElementLoop::EXIM3D, golt::EXIM3D, f,
                                  cpu);
  };
  for (auto _ : state) {
    t2 = run_time(2, c2);
    if (t2 < 0.0) return;
    t12 = run_time(12, c12);
    if (t12 < 0.0) return;
    state.SetIterationTime(t2 + t12);
  }
  state.counters["elements"] = n * n * n;
  state.counters["NEQ"] = f.neq;
  state.counters["NWK"] = static_cast<double>(f.nwk);
  state.counters["t2_s"] = t2;
  state.counters["t12_s"] = t12;
  state.counters["step_s"] = (t12 - t2) / 10.0;
  state.counters["first_s"] = t2 - 2.0 * (t12 - t2) / 10.0;
  // The same from the children's CPU time, steadier on a shared machine.
  state.counters["cpu_step_s"] = (c12 - c2) / 10.0;
  state.counters["cpu_first_s"] = c2 - 2.0 * (c12 - c2) / 10.0;
}
BENCHMARK(BM_Exim3dChannelSkyline)
    ->ArgName("n")
    ->Arg(12)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
