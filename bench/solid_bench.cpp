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
#include <vector>

#include "driver/common_records.hpp"
#include "driver/platform/stop.hpp"
#include "driver/platform/units.hpp"
#include "driver/work_array.hpp"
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
  const int nx = 20, ny = 10, nz = 10;
  auto m = golt::test::solid::box_mesh(cell, nx, ny, nz, 4.0, 2.0, 2.0,
                                       [&](int i, int, int) { return i < nx - 1 ? 2 : 1; });
  const double xs = 4.0 * (nx - 1) / nx;  // the loaded end
  for (int n = 1; n <= m.np; ++n)
    for (int k = 0; k < 3; ++k) m.rec(n, 6 + k) = m.x(n, k) == 0.0 ? 1 : 0;
  std::vector<double> FSOL(3 * m.np, 0.0), USOL(3 * m.np, 0.0);
  for (int e = 1; e <= m.net; ++e) {
    if (m.row(e)[m.nnod] != 2) continue;
    for (const auto& f : golt::test::solid::faces_on_plane_x(m, e, xs))
      for (int n : f.nodes) FSOL[3 * (n - 1)] += f.area / f.nodes.size() / 1.0e-5;
  }
  std::vector<std::int32_t> IDSOL(3 * m.np), MAXA(3 * m.np + 1), MHT(3 * m.np + 1);
  golt::SOLTETArgs a;
  a.NODREC = m.nodrec.data();
  a.IDSOL = IDSOL.data();
  a.CORD = m.cord.data();
  a.USOL = USOL.data();
  a.NEL = m.nel.data();
  a.MAXA = MAXA.data();
  a.NP = m.np;
  a.NET = m.net;
  a.NNOD = m.nnod;
  a.MHT = MHT.data();
  a.FSOL = FSOL.data();
  a.NDOF = 3;
  a.LMAX = 1;
  a.NTOT = golt::NTOT;
  a.NDIM = m.nnod;
  a.IIZLAZ = 6;
  a.NOSKYL = indspa;
  const golt::SolidLoopRow* row = golt::select_solid_loop(golt::MODSOL_ELASTIC, m.nnod, 3);
  g_loop = row->run;
  golt::SolidLoopRow timed = *row;
  timed.run = timed_loop;
  golt::override_solid_loop(timed);
  g_fig = {};
  g_fig.net = m.net;
  const auto t0 = Clock::now();
  try {
    golt::SOLTET(a);
    g_fig.status = 0;
  } catch (const golt::RunStop& s) {
    g_fig.status = s.status == 0 ? 1 : s.status;
  }
  g_fig.total_s = std::chrono::duration<double>(Clock::now() - t0).count();
  golt::fio::flush_all();
}

[[noreturn]] void child(Cell cell, int indspa, int fd) {
  const int quiet = open("/dev/null", O_WRONLY);
  dup2(quiet, 1);
  close(quiet);
  run_case(cell, indspa);
  (void)!write(fd, &g_fig, sizeof g_fig);
  _exit(0);
}

void BM_SoltetBar(benchmark::State& state) {
  const Cell cell = state.range(0) == 4 ? Cell::Tet4 : Cell::Hex8;
  const int indspa = static_cast<int>(state.range(1));
  Figures f;
  double peak_mb = 0.0;
  for (auto _ : state) {
    int p[2];
    if (pipe(p) != 0) {
      state.SkipWithError("pipe");
      return;
    }
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
      close(p[0]);
      child(cell, indspa, p[1]);
    }
    close(p[1]);
    const ssize_t got = read(p[0], &f, sizeof f);
    close(p[0]);
    int wstatus = 0;
    rusage ru{};
    wait4(pid, &wstatus, 0, &ru);
    if (got != static_cast<ssize_t>(sizeof f) || f.status != 0) {
      state.SkipWithError(("SOLTET failed, status " + std::to_string(f.status)).c_str());
      return;
    }
    state.SetIterationTime(f.total_s);
    peak_mb = static_cast<double>(ru.ru_maxrss) / 1024.0;  // kB on Linux
  }
  state.SetLabel(std::string(cell == Cell::Tet4 ? "tet4" : "hex8") +
                 (indspa == 1 ? " sparse+MUMPS" : " sym skyline"));
  state.counters["elements"] = f.net;
  state.counters["NEQ"] = f.neq;
  state.counters["NWK"] = f.nwk;
  state.counters["asm_ms"] = 1e3 * f.assembly_s;
  state.counters["sol_ms"] = 1e3 * (f.total_s - f.assembly_s);
  state.counters["peak_MB"] = peak_mb;
}

BENCHMARK(BM_SoltetBar)
    ->ArgsProduct({{4, 8}, {0, 1}})
    ->ArgNames({"nodes", "indspa"})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
