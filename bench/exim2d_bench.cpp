// The plane explicit-implicit step EXIM2D in whole runs of the lid-driven
// cavity at Re 100 (rho 1, mu 0.01, lid u = 1 with its corners at 0, one
// pressure fixed) on n x n 4-node elements, METOD = 2, MBAND = 1 (the
// pressures numbered last, as the mixed form asks of the skyline solvers),
// on the unsymmetric skyline.
//
// The pressure system of the step is the same at every step on a mesh at
// rest; the step factors it once. BM_Exim2dCavity times one run (loop_ms is
// the whole step: the driver calls EXIM2D once per step); BM_Exim2dCavityRuns
// runs the deck for 20 and for 200 steps and reports both whole-run times
// (t20_s, t200_s) and their ratio, and the same from the children's CPU
// time (cpu_*): with the factors of the first step reused the ratio is about
// 2, where it was 9-12 when every step factorised anew.
#include "bench/whole_run.hpp"
#include "elements/plane/exim2d.hpp"
#include "tests/support/plane_deck.hpp"

namespace {

golt::test::PlaneDeck cavity(int n, int steps) {
  golt::test::PlaneDeck d;
  d.title = "EXPLICIT-IMPLICIT CAVITY RE 100";
  d.nodes = 4;
  d.nx = d.ny = n;
  d.nstac = 0;
  d.metod = 2;
  d.mband = 1;
  d.visc = 0.01;
  // A quarter of h / U, within the viscous limit of the mesh.
  d.periods = {{steps, 0.25 / n}};
  d.nprint = steps;
  golt::test::lid_driven_cavity(d);
  return d;
}

void BM_Exim2dCavity(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const int steps = static_cast<int>(state.range(1));
  golt::bench::run_whole(state, cavity(n, steps).text(), golt::ElementLoop::EXIM2D, golt::EXIM2D, false);
}
BENCHMARK(BM_Exim2dCavity)
    ->ArgNames({"n", "steps"})
    ->Args({16, 20})
    ->Args({32, 20})
    ->Args({32, 200})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_Exim2dCavityRuns(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  double t20 = 0.0, t200 = 0.0, c20 = 0.0, c200 = 0.0;
  golt::bench::Figures f;
  auto run_time = [&](int steps, double& cpu) {
    return golt::bench::timed_run(state, cavity(n, steps).text(), golt::ElementLoop::EXIM2D, golt::EXIM2D, f,
                                  cpu);
  };
  for (auto _ : state) {
    t20 = run_time(20, c20);
    if (t20 < 0.0) return;
    t200 = run_time(200, c200);
    if (t200 < 0.0) return;
    state.SetIterationTime(t20 + t200);
  }
  state.counters["t20_s"] = t20;
  state.counters["t200_s"] = t200;
  state.counters["ratio_200_20"] = t200 / t20;
  state.counters["step_ms"] = 1e3 * (t200 - t20) / 180.0;
  // The same from the children's CPU time, steadier on a shared machine.
  state.counters["cpu_ratio_200_20"] = c200 / c20;
  state.counters["cpu_step_ms"] = 1e3 * (c200 - c20) / 180.0;
}
BENCHMARK(BM_Exim2dCavityRuns)
    ->ArgName("n")
    ->Arg(16)
    ->Arg(32)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
