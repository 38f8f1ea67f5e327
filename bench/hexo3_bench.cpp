// The earlier hexahedral loops HEXO31, HEXO33 and HEXA3O beside HEXA3D: one
// iteration's element work on a box of 32^3 8-node hexahedra in the penalty
// form (Couette data: u given on the walls, a field in the interior, flow
// and heat), every loop on the same route (the right-hand side after
// iteration 0, the matrix of each element formed and routed, so that the
// figure is the loop's own work and not the solver's storage).
#include <benchmark/benchmark.h>

#include "base/common_records.hpp"
#include "driver/element_loop_dispatch.hpp"
#include "elements/spatial/hexa3d.hpp"
#include "legacy/spatial/hexa3o.hpp"
#include "legacy/spatial/hexo31.hpp"
#include "legacy/spatial/hexo33.hpp"
#include "tests/legacy/spatial/hexo_rig.hpp"

#ifndef GOLT_HEX_BOX
#define GOLT_HEX_BOX 32
#endif

namespace {

template <golt::ElementLoopFn F>
void BM_HexBoxIteration(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  golt::test::HexaDeck d;
  d.nx = d.ny = d.nz = n;
  d.indfl = 0;
  d.fixed = [](double x, double y, double z, int q) {
    const double t = 1e-12;
    return q <= 3 && (x < t || y < t || z < t || x > 1 - t || y > 1 - t || z > 1 - t);
  };
  d.value = [](double, double, double z, int q) { return q == 1 ? z : 0.0; };
  golt::test::HexoRig rig(d, 0, false, false);
  for (int N = 1; N <= rig.NP; ++N) rig.g(2, 1, N) = rig.x(N, 2);
  rig.it.INDFAC = 1;
  rig.it.ITER = 1;
  golt::MATPRP.NMATT = 1;
  for (auto _ : state) {
    rig.assemble(F);
    benchmark::ClobberMemory();
  }
  state.counters["elements"] = rig.NET;
  state.counters["s_per_el"] =
      benchmark::Counter(rig.NET, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_HexBoxIteration<golt::HEXA3D>)->Name("HEXA3D")->Arg(GOLT_HEX_BOX)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HexBoxIteration<golt::HEXO31>)->Name("HEXO31")->Arg(GOLT_HEX_BOX)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HexBoxIteration<golt::HEXO33>)->Name("HEXO33")->Arg(GOLT_HEX_BOX)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HexBoxIteration<golt::HEXA3O>)->Name("HEXA3O")->Arg(GOLT_HEX_BOX)->Unit(benchmark::kMillisecond);

}  // namespace
