// Whole plane solution of the lid-driven cavity at Re 100 on n x n 9-node
// elements (mixed corner pressures, pressures numbered last), on the
// unsymmetric skyline path (INDSPA = 0) and the sparse path (INDSPA = 1:
// Sparse Assembler + MUMPS).
//
// Each case runs the complete deck in a child process, so that its peak
// resident size (ru_maxrss of the child) is its own. The ELEM2D entry of the
// dispatch table is wrapped to time the assembly and count the Newton
// iterations; the rest of the run (factorisation and solution, update,
// input and output) is the total minus the assembly.
//
// Counters: iterations, equations NEQ, profile terms NWK (skyline), assembly
// and solution+rest in ms per iteration, total seconds, peak MB.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdio_ext.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "driver/common_records.hpp"
#include "driver/element_loop_dispatch.hpp"
#include "driver/main_program.hpp"
#include "driver/platform/stop.hpp"
#include "driver/work_array.hpp"
#include "elements/plane/elem2d.hpp"
#include "tests/support/plane_deck.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Figures {
  double total_s = 0.0;
  double assembly_s = 0.0;
  int calls = 0;
  int neq = 0;
  long long nwk = 0;
  int status = -1;
  char message[240] = {};  // last console line of a failed run
};

Figures g_fig;

void timed_elem2d(golt::StepContext& s, golt::IterationState& it) {
  const auto t0 = Clock::now();
  golt::ELEM2D(s, it);
  g_fig.assembly_s += std::chrono::duration<double>(Clock::now() - t0).count();
  ++g_fig.calls;
  g_fig.neq = it.NEQ;
  g_fig.nwk = it.NWK;
}

golt::test::PlaneDeck cavity(int n, int indspa) {
  golt::test::PlaneDeck d;
  d.title = "CAVITY RE 100";
  d.nodes = 9;
  d.nx = d.ny = n;
  d.visc = 0.01;
  d.epstr = 1e-7;
  d.indspa = indspa;
  d.fixed = [](double x, double y, int k) {
    if (k == 1 || k == 2) return x == 0.0 || x == 1.0 || y == 0.0 || y == 1.0;
    return k == 4 && x == 0.0 && y == 0.0;  // the pressure level
  };
  d.value = [](double x, double y, int k) {
    return (k == 1 && y == 1.0 && x > 0.0 && x < 1.0) ? 1.0 : 0.0;
  };
  return d;
}

// Runs FLMAIN on `deck` in the working directory, with the deck name and two
// defaults as console answers, and the console itself sent to "console.txt".
int run_deck(const std::string& deck) {
  {
    std::ofstream(".answers") << deck << "\n\n\n";
  }
  const int in = open(".answers", O_RDONLY);
  dup2(in, 0);
  close(in);
  const int out = open("console.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(out, 1);
  close(out);
  __fpurge(stdin);
  clearerr(stdin);
  golt::reset_common_records();
  golt::reset_work_array();
  const int status = golt::run_program(golt::FLMAIN);
  std::fflush(stdout);
  return status;
}

// The child: writes the deck into a fresh directory, runs it with the
// wrapped ELEM2D and sends the figures back through `fd`.
[[noreturn]] void child(int n, int indspa, int fd) {
  const fs::path dir = fs::temp_directory_path() / ("golt_cavity_bench_" + std::to_string(getpid()));
  fs::create_directories(dir);
  fs::current_path(dir);
  std::ofstream("cavity.dat") << cavity(n, indspa).text();
  golt::override_element_loop(golt::ElementLoop::ELEM2D, {timed_elem2d, true, false});
  g_fig = {};
  const auto t0 = Clock::now();
  g_fig.status = run_deck("cavity.dat");
  g_fig.total_s = std::chrono::duration<double>(Clock::now() - t0).count();
  if (g_fig.status != 0) {
    std::ifstream console("console.txt");
    std::string line, last;
    while (std::getline(console, line))
      if (line.find_first_not_of(' ') != std::string::npos) last = line;
    std::snprintf(g_fig.message, sizeof g_fig.message, "%s", last.c_str());
  }
  fs::current_path(dir.parent_path());
  std::error_code ec;
  fs::remove_all(dir, ec);
  (void)!write(fd, &g_fig, sizeof g_fig);
  _exit(0);
}

void BM_Cavity(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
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
      child(n, indspa, p[1]);
    }
    close(p[1]);
    const ssize_t got = read(p[0], &f, sizeof f);
    close(p[0]);
    int wstatus = 0;
    rusage ru{};
    wait4(pid, &wstatus, 0, &ru);
    if (got != static_cast<ssize_t>(sizeof f) || f.status != 0 || f.calls == 0) {
      state.SkipWithError(("run failed, status " + std::to_string(f.status) + ": " + f.message).c_str());
      return;
    }
    state.SetIterationTime(f.total_s);
    peak_mb = static_cast<double>(ru.ru_maxrss) / 1024.0;  // kB on Linux
  }
  state.SetLabel(indspa == 1 ? "sparse+MUMPS" : "unsym skyline");
  state.counters["iters"] = f.calls;
  state.counters["NEQ"] = f.neq;
  state.counters["NWK"] = static_cast<double>(f.nwk);
  state.counters["asm_ms_it"] = 1e3 * f.assembly_s / f.calls;
  state.counters["sol_ms_it"] = 1e3 * (f.total_s - f.assembly_s) / f.calls;
  state.counters["total_s"] = f.total_s;
  state.counters["peak_MB"] = peak_mb;
}

BENCHMARK(BM_Cavity)
    ->ArgsProduct({{16, 32, 64}, {1, 0}})
    ->ArgNames({"n", "indspa"})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
