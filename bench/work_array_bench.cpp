// Cost of the work array: reserving it and carving a small problem must
// touch little memory. Reports the peak resident set of the process after
// carving (counter "peak_rss_MiB") beside the 1.4 GB the array spans.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "base/work_array.hpp"

namespace {

double peak_rss_mib() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_maxrss / 1024.0;
}

void BM_CarveSmallProblem(benchmark::State& state) {
  for (auto _ : state) {
    std::int32_t lmax = 153, lp = 0;
    // A plane problem of 2,000 nodes: the usual input segments.
    golt::MEMORY(lp, lmax, 6 * 2000, 1, golt::NTOT, 56);
    golt::MEMORY(lp, lmax, 3 * 2000, 2, golt::NTOT, 56);
    golt::MEMORY(lp, lmax, 12 * 2000, 2, golt::NTOT, 56);
    double* g = golt::reals(lp);
    for (int i = 0; i < 12 * 2000; ++i) g[i] = 1.0;
    benchmark::DoNotOptimize(g);
  }
  state.counters["peak_rss_MiB"] = peak_rss_mib();
  state.counters["array_MiB"] = golt::NTOT * 4.0 / (1024.0 * 1024.0);
}
BENCHMARK(BM_CarveSmallProblem);

}  // namespace
