// One SOLTET call of the linear elastic solid model: a bar in uniaxial
// tension (the test case of tests/solid/model/soltet_test.cpp) on about
// 12,000 4-node tetrahedra (20 x 10 x 10 cells, six tetrahedra each) or
// 2,000 8-node hexahedra (20 x 10 x 10), with one layer of the region beside
// the solid at the loaded end, on the symmetric skyline path (SACTCL) and on
// the sparse path (Sparse Assembler + MUMPS, no skyline).
//
// Each case runs in a child process so that its peak resident size
// (ru_maxrss of the child) is its own. The row of SOLTET's loop table is
// wrapped to time the assembly; the rest of the call (numbering, profile,
// loads, factorisation and solution) is the total minus the assembly.
//
// Counters: NEQ, NWK (skyline terms; 1 on the sparse path), assembly and
// solution in ms, elements, peak MB.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "bench/child_run.hpp"
#include "driver/program_reset.hpp"
#include "base/common_records.hpp"
#include "base/platform/stop.hpp"
#include "base/platform/units.hpp"
#include "base/work_array.hpp"
#include "solid/model/solid_loop_table.hpp"
#include "solid/model/solid_records.hpp"
#include "solid/model/soltet.hpp"
#include "tests/solid/model/solid_fixture.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using golt::test::solid::Cell;

struct Figures {
  double total_s = 0.0;
  double assembly_s = 0.0;
  int neq = 0;
  int nwk = 0;
  int net = 0;
  int status = -1;
  double peak_mb = 0.0;
};

Figures g_fig;
golt::SolidLoopFn g_loop = nullptr;

void timed_loop(golt::SOLTETArgs& a, const golt::SolidSystem& s) {
  const auto t0 = Clock::now();
  g_loop(a, s);
  g_fig.assembly_s += std::chrono::duration<double>(Clock::now() - t0).count();
  g_fig.neq = s.NEQ;
  g_fig.nwk = s.NWK;
}

void run_case(Cell cell, int indspa) {
  golt::reset_common_records();
  golt::reset_work_array();
  golt::LANGUG.ISRPS = 1;
  golt::SOLMOD.MODSOL = golt::MODSOL_ELASTIC;
  golt::SPRSOL.INDSPA = indspa;
  auto bar = golt::test::solid::tension_bar(cell, 1.0, 6, 1, 20, 10, 10, 4.0, 2.0, 2.0);
  bar.a.NOSKYL = indspa;
  const golt::SolidLoopRow* row = golt::select_solid_loop(golt::MODSOL_ELASTIC, bar.m.nnod, 3);
  g_loop = row->run;
  golt::SolidLoopRow timed = *row;
  timed.run = timed_loop;
  golt::override_solid_loop(timed);
  g_fig = {};
  g_fig.net = bar.m.net;
  const auto t0 = Clock::now();
  try {
    golt::SOLTET(bar.a);
    g_fig.status = 0;
  } catch (const golt::RunStop& s) {
    g_fig.status = s.status == 0 ? 1 : s.status;
  }
  g_fig.total_s = std::chrono::duration<double>(Clock::now() - t0).count();
  golt::fio::flush_all();
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  g_fig.peak_mb = static_cast<double>(ru.ru_maxrss) / 1024.0;  // kB on Linux
}

void BM_SoltetBar(benchmark::State& state) {
  const Cell cell = state.range(0) == 4 ? Cell::Tet4 : Cell::Hex8;
  const int indspa = static_cast<int>(state.range(1));
  Figures f;
  for (auto _ : state) {
    rusage ru{};
    const bool got = golt::bench::run_in_child(f, ru, [&](int fd) {  // quiet console in the child
      const int quiet = open("/dev/null", O_WRONLY);
      dup2(quiet, 1);
      run_case(cell, indspa);
      (void)!write(fd, &g_fig, sizeof g_fig);
      _exit(0);
    });
    if (!got || f.status != 0) {
      state.SkipWithError(("SOLTET failed, status " + std::to_string(f.status)).c_str());
      return;
    }
    state.SetIterationTime(f.total_s);
  }
  state.SetLabel(std::string(cell == Cell::Tet4 ? "tet4" : "hex8") +
                 (indspa == 1 ? " sparse+MUMPS" : " sym skyline"));
  state.counters["elements"] = f.net;
  state.counters["NEQ"] = f.neq;
  state.counters["NWK"] = f.nwk;
  state.counters["asm_ms"] = 1e3 * f.assembly_s;
  state.counters["sol_ms"] = 1e3 * (f.total_s - f.assembly_s);
  state.counters["peak_MB"] = f.peak_mb;
}

BENCHMARK(BM_SoltetBar)
    ->ArgsProduct({{4, 8}, {0, 1}})
    ->ArgNames({"nodes", "indspa"})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
