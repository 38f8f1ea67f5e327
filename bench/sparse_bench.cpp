// The sparse path: element-by-element assembly into the Sparse Assembler
// (plane 9-node quadrilaterals and spatial 8-node hexahedra), and one whole
// iteration of the sparse path on hexahedral meshes of three sizes:
// assemble, count + write "sparse.bin" + release, then MUMPS set-up and
// read, analysis + factorisation, solution and tear-down. Each phase is
// timed on its own (seconds per iteration, counters *_s) so that the
// assembler's share can be set against the factorisation's; peak_rss_MB is
// the process's peak resident set (getrusage) after the run.
//
// The Sparse Assembler and MUMPS bridge print their progress lines on the
// console; run with the console sent elsewhere and the results to a file:
//   sparse_bench --benchmark_out=sparse.json > /dev/null
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/mesh_fixtures.hpp"
#include "solvers/assembly.hpp"
#include "solvers/mumps_bridge.hpp"
#include "solvers/sparse_assembler/sparse_assembler.hpp"

namespace {

using golt::fixtures::ElementSet;
using Clock = std::chrono::steady_clock;

double peak_rss_mb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// A pool of element matrices cycled through the elements, so that the
// benchmark times the assembler and not the matrix generator.
struct ElementPool {
  std::int32_t nd = 0;
  std::vector<double> S;
  static constexpr std::int32_t SIZE = 64;
  explicit ElementPool(std::int32_t n) : nd(n), S(static_cast<std::size_t>(n) * n * SIZE) {
    for (std::int32_t k = 0; k < SIZE; ++k)
      golt::fixtures::fill_element_matrix(3, k + 1, nd, false, S.data() + static_cast<std::size_t>(k) * nd * nd);
  }
  const double* matrix(std::int32_t e) const {
    return S.data() + static_cast<std::size_t>(e % SIZE) * nd * nd;
  }
};

// Works in a scratch directory of its own, so "sparse.bin" lands there.
struct ScratchDir {
  std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::path dir;
  ScratchDir() {
    dir = std::filesystem::temp_directory_path() / ("golt-sparse-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
  }
  ~ScratchDir() {
    std::filesystem::current_path(previous);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

void assemble(const ElementSet& s, const ElementPool& pool) {
  golt::sparse_init(0);
  for (std::int32_t e = 1; e <= s.ne; ++e) golt::sparse_add_element(s.nd, s.element_lm(e), pool.matrix(e));
}

void run_assembly(benchmark::State& state, const ElementSet& s) {
  const ElementPool pool(s.nd);
  std::int32_t nz = 0;
  for (auto _ : state) {
    assemble(s, pool);
    golt::sparse_count(nz);
    golt::sparse_kill();
  }
  const double adds = static_cast<double>(s.element_entries());
  state.counters["entries_per_s"] = benchmark::Counter(adds, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["equations"] = s.neq;
  state.counters["nonzeros"] = nz;
  state.counters["peak_rss_MB"] = peak_rss_mb();
}

void BM_AssembleQuad9(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  run_assembly(state, golt::fixtures::quad9_mesh(n, n));
}
BENCHMARK(BM_AssembleQuad9)->Arg(20)->Arg(60)->Arg(120)->Unit(benchmark::kMillisecond);

void BM_AssembleHex8(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  run_assembly(state, golt::fixtures::hex8_mesh(n, n, n));
}
BENCHMARK(BM_AssembleHex8)->Arg(8)->Arg(16)->Arg(24)->Unit(benchmark::kMillisecond);

// One iteration of the sparse path, as the iteration driver runs it.
void BM_SparsePathHex8(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  const ElementSet s = golt::fixtures::hex8_mesh(n, n, n);
  const ElementPool pool(s.nd);
  std::vector<double> R0(s.neq, 0.0), R(s.neq), FE(s.nd);
  for (std::int32_t e = 1; e <= s.ne; ++e) {
    golt::fixtures::fill_element_vector(5, e, s.nd, FE.data());
    golt::ADDRHS(R0.data(), FE.data(), s.element_lm(e), s.nd);
  }
  ScratchDir scratch;
  double t_assemble = 0, t_write = 0, t_kill = 0, t_read = 0, t_factor = 0, t_solve = 0;
  std::int32_t nz = 0;
  for (auto _ : state) {
    R = R0;
    const auto t0 = Clock::now();
    assemble(s, pool);
    const auto t1 = Clock::now();
    golt::sparse_count(nz);
    golt::sparse_write();
    const auto tw = Clock::now();
    golt::sparse_kill();
    const auto t2 = Clock::now();
    golt::MUMINI(s.neq, nz);
    golt::MUMRDM(nz);
    const auto t3 = Clock::now();
    golt::MUMFAC(golt::MUMPAR);
    const auto t4 = Clock::now();
    golt::MUMSOL(R.data());
    golt::MUMKIL();
    const auto t5 = Clock::now();
    auto sec = [](auto a, auto b) { return std::chrono::duration<double>(b - a).count(); };
    t_assemble += sec(t0, t1);
    t_write += sec(t1, tw);
    t_kill += sec(tw, t2);
    t_read += sec(t2, t3);
    t_factor += sec(t3, t4);
    t_solve += sec(t4, t5);
    benchmark::DoNotOptimize(R.data());
  }
  const auto avg = benchmark::Counter::kAvgIterations;
  state.counters["assemble_s"] = benchmark::Counter(t_assemble, avg);
  state.counters["count_write_s"] = benchmark::Counter(t_write, avg);
  state.counters["kill_s"] = benchmark::Counter(t_kill, avg);
  state.counters["mumps_init_read_s"] = benchmark::Counter(t_read, avg);
  state.counters["analyse_factorise_s"] = benchmark::Counter(t_factor, avg);
  state.counters["solve_kill_s"] = benchmark::Counter(t_solve, avg);
  state.counters["equations"] = s.neq;
  state.counters["nonzeros"] = nz;
  state.counters["peak_rss_MB"] = peak_rss_mb();
}
BENCHMARK(BM_SparsePathHex8)->Arg(8)->Arg(14)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
