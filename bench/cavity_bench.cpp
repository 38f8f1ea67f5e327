// Whole plane solution of the lid-driven cavity at Re 100 on n x n 9-node
// elements (mixed corner pressures, pressures numbered last), on the sparse
// path (INDSPA = 1: Sparse Assembler + MUMPS) and the unsymmetric skyline
// path (INDSPA = 0), with the phases of every Newton iteration, the page
// faults per iteration, the whole run's wall time and peak memory
// (bench/whole_run.hpp says how each is taken).
//
// Filter with --benchmark_filter=Sparse/n:80 and so on; run a case a few
// times (--benchmark_repetitions) when the machine is shared.
#include "bench/whole_run.hpp"
#include "elements/plane/elem2d.hpp"
#include "tests/support/plane_deck.hpp"

namespace {

golt::test::PlaneDeck cavity(int n, int indspa) {
  golt::test::PlaneDeck d;
  d.title = "CAVITY RE 100";
  d.nodes = 9;
  d.nx = d.ny = n;
  d.visc = 0.01;
  d.epstr = 1e-7;
  d.indspa = indspa;
  golt::test::lid_driven_cavity(d);
  return d;
}

void run_case(benchmark::State& state, int indspa) {
  const int n = static_cast<int>(state.range(0));
  golt::bench::run_whole(state, cavity(n, indspa).text(), golt::ElementLoop::ELEM2D, golt::ELEM2D,
                         indspa == 1);
}

void BM_CavitySparse(benchmark::State& state) { run_case(state, 1); }
void BM_CavitySkyline(benchmark::State& state) { run_case(state, 0); }

BENCHMARK(BM_CavitySparse)
    ->ArgName("n")
    ->Arg(32)
    ->Arg(64)
    ->Arg(80)
    ->Arg(96)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CavitySkyline)
    ->ArgName("n")
    ->Arg(32)
    ->Arg(64)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
