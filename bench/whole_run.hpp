// Whole runs of a deck for the benchmarks, with the phases of every Newton
// iteration timed where the program calls them (header of one benchmark
// executable each: it defines dmumps_c and the linker's wrappers).
//
// Each run goes in a child process, so that its peak resident size
// (ru_maxrss of the child) and its page faults are its own.
//   - the element loop: the dispatch table entry of the loop is wrapped (it
//     forms every element and adds it into the store or the skyline), and
//     so is the entry's wall shear of the accepted state, where it has one
//     (once a step, after convergence);
//   - the MUMPS jobs: dmumps_c is defined here and forwards to the library
//     (analysis JOB = 1, also counted; factorisation JOB = 2 and solution
//     JOB = 3; set-up and tear-down JOB = -1, -2);
//   - the Sparse Assembler's count, write of "sparse.bin" and release, the
//     bridge's read of the file, and the stream function: the linker wraps
//     those entry points (bench/CMakeLists.txt, --wrap).
// Minor page faults (getrusage) are read at the start of every element loop:
// faults_it1 and faults_it2 are those of the first two iterations (the
// first meets every array, the second lays the store out at the sizes the
// first found), faults_it their mean over the later ones, the steady state
// (the last iteration, which ends in the output, is left out).
#pragma once
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <dmumps_c.h>
#include <fcntl.h>
#include <stdio_ext.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/child_run.hpp"
#include "driver/program_reset.hpp"
#include "base/common_records.hpp"
#include "driver/element_loop_dispatch.hpp"
#include "driver/main_program.hpp"
#include "base/platform/stop.hpp"
#include "base/work_array.hpp"

namespace golt::bench {

using Clock = std::chrono::steady_clock;

enum Phase { LOOP, ANALYSIS, FACTOR_SOLVE, MUMPS_LIFE, STORE_FILE, STREAM_FN, WALL_SHEAR, PHASES };

inline constexpr int MAX_ITERS = 64;

struct Figures {
  double total_s = 0.0;
  double phase_s[PHASES] = {};
  long phase_faults[PHASES] = {};
  long faults_at_loop[MAX_ITERS + 1] = {};  // minor faults at the start of each loop call
  long phase_faults_at_loop[MAX_ITERS + 1][PHASES] = {};  // phase_faults then
  int calls = 0;
  int wall_shear_calls = 0;  // fills of SHEAR by the entry's wall shear
  int analyses = 0;  // MUMPS analyses (JOB = 1) of the run
  int neq = 0;
  int nz = 0;  // matrix entries of the last sparse solve
  long long nwk = 0;
  int status = -1;
  char message[240] = {};  // last console line of a failed run
};

inline Figures g_fig;
inline void (*g_loop)(StepContext&, IterationState&) = nullptr;
inline void (*g_wall_shear)(StepContext&, IterationState&) = nullptr;

inline long minor_faults() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_minflt;
}

// Times one call into phase p.
template <class F>
void timed(Phase p, F&& call) {
  const long f0 = minor_faults();
  const auto t0 = Clock::now();
  call();
  g_fig.phase_s[p] += std::chrono::duration<double>(Clock::now() - t0).count();
  g_fig.phase_faults[p] += minor_faults() - f0;
}

inline void timed_loop(StepContext& s, IterationState& it) {
  if (g_fig.calls < MAX_ITERS) {
    g_fig.faults_at_loop[g_fig.calls] = minor_faults();
    std::copy_n(g_fig.phase_faults, PHASES, g_fig.phase_faults_at_loop[g_fig.calls]);
  }
  timed(LOOP, [&] { g_loop(s, it); });
  ++g_fig.calls;
  g_fig.neq = it.NEQ;
  g_fig.nwk = it.NWK;
}

inline void timed_wall_shear(StepContext& s, IterationState& it) {
  timed(WALL_SHEAR, [&] { g_wall_shear(s, it); });
  ++g_fig.wall_shear_calls;
}

}  // namespace golt::bench

// The program's calls into MUMPS pass through here.
extern "C" void dmumps_c(DMUMPS_STRUC_C* id) {
  using golt::bench::Phase;
  using Fn = void (*)(DMUMPS_STRUC_C*);
  static const Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "dmumps_c"));
  const Phase p = id->job == 1                      ? golt::bench::ANALYSIS
                  : (id->job == 2 || id->job == 3) ? golt::bench::FACTOR_SOLVE
                                                    : golt::bench::MUMPS_LIFE;
  if (id->job == 1) ++golt::bench::g_fig.analyses;
  golt::bench::timed(p, [&] { real(id); });
}

// Linker-wrapped entry points (mangled names of golt::sparse_count(int&),
// sparse_write(), sparse_kill(), MUMRDM(const int&) and STREAM(...)).
extern "C" {
void __real__ZN4golt12sparse_countERi(std::int32_t&);
void __real__ZN4golt12sparse_writeEv();
void __real__ZN4golt11sparse_killEv();
void __real__ZN4golt6MUMRDMERKi(const std::int32_t&);
void __real__ZN4golt6STREAMEPdPKdPKiiiRiilRKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEidii(
    double*, const double*, const std::int32_t*, std::int32_t, std::int32_t, std::int32_t&, std::int32_t,
    std::int64_t, const std::string&, std::int32_t, double, std::int32_t, std::int32_t);

void __wrap__ZN4golt12sparse_countERi(std::int32_t& nz) {
  golt::bench::timed(golt::bench::STORE_FILE, [&] { __real__ZN4golt12sparse_countERi(nz); });
  golt::bench::g_fig.nz = nz;
}
void __wrap__ZN4golt12sparse_writeEv() {
  golt::bench::timed(golt::bench::STORE_FILE, [] { __real__ZN4golt12sparse_writeEv(); });
}
void __wrap__ZN4golt11sparse_killEv() {
  golt::bench::timed(golt::bench::STORE_FILE, [] { __real__ZN4golt11sparse_killEv(); });
}
void __wrap__ZN4golt6MUMRDMERKi(const std::int32_t& nz) {
  golt::bench::timed(golt::bench::STORE_FILE, [&] { __real__ZN4golt6MUMRDMERKi(nz); });
}
void __wrap__ZN4golt6STREAMEPdPKdPKiiiRiilRKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEidii(
    double* GNODE, const double* CCORD, const std::int32_t* NEL, std::int32_t NDIM, std::int32_t NET,
    std::int32_t& LMAX0, std::int32_t NP, std::int64_t NTOT, const std::string& TITLE, std::int32_t KKORAK,
    double TIME, std::int32_t INDSC, std::int32_t INDAX) {
  golt::bench::timed(golt::bench::STREAM_FN, [&] {
    __real__ZN4golt6STREAMEPdPKdPKiiiRiilRKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEidii(
        GNODE, CCORD, NEL, NDIM, NET, LMAX0, NP, NTOT, TITLE, KKORAK, TIME, INDSC, INDAX);
  });
}
}

namespace golt::bench {

// Runs FLMAIN on `deck` in the working directory, with the deck name and two
// defaults as console answers, and the console itself sent to "console.txt".
inline int run_deck(const std::string& deck) {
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
  reset_common_records();
  reset_work_array();
  const int status = run_program(FLMAIN);
  std::fflush(stdout);
  return status;
}

// The child: writes the deck into a fresh directory, runs it with the loop
// `which` timed and sends the figures back through `fd`.
[[noreturn]] inline void child(const std::string& deck_text, ElementLoop which,
                               void (*loop)(StepContext&, IterationState&), int fd) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("golt_whole_run_bench_" + std::to_string(getpid()));
  fs::create_directories(dir);
  fs::current_path(dir);
  std::ofstream("bench.dat") << deck_text;
  g_loop = loop;
  const ElementLoopEntry entry = element_loop_entry(which);
  g_wall_shear = entry.wall_shear;
  override_element_loop(which, {timed_loop, entry.sparse_route, entry.solves_itself,
                                entry.wall_shear ? timed_wall_shear : nullptr});
  g_fig = {};
  const auto t0 = Clock::now();
  g_fig.status = run_deck("bench.dat");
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

// Runs the deck once in a child with the loop `which` timed, its figures
// into `f` and the child's user + system time into `cpu_s`: the whole run's
// wall time, or -1 when the run fails (the benchmark is then skipped with
// its status and last console line).
inline double timed_run(benchmark::State& state, const std::string& deck_text, ElementLoop which,
                        void (*loop)(StepContext&, IterationState&), Figures& f, double& cpu_s) {
  rusage ru{};
  const bool got = run_in_child(f, ru, [&](int fd) { child(deck_text, which, loop, fd); });
  if (!got || f.status != 0) {
    state.SkipWithError(("run failed, status " + std::to_string(f.status) + ": " + f.message).c_str());
    return -1.0;
  }
  cpu_s = ru.ru_utime.tv_sec + ru.ru_stime.tv_sec + 1e-6 * (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec);
  return f.total_s;
}

// Runs the deck once per benchmark iteration and sets the counters (ms per
// Newton iteration unless said): loop_ms, analysis_ms, factor_solve_ms,
// mumps_life_ms, store_file_ms (count + write + release + read back),
// analyses (MUMPS analyses of the run; the bridge keeps one while the
// pattern stays the same), stream_ms (whole call), rest_ms (everything else: update, convergence,
// input, output), total_s, cpu_s (the child's user + system time, steadier
// than wall time on a shared machine), peak_MB, faults_it, faults_it1, iters, NEQ, NZ;
// faults_it2; flt_loop, flt_mumps, flt_store: the part of faults_it in those
// phases; where the loop's entry fills the wall shear after convergence,
// wall_shear_ms (one fill) and shear_per_loop (that against loop_ms).
inline void run_whole(benchmark::State& state, const std::string& deck_text, ElementLoop which,
                      void (*loop)(StepContext&, IterationState&), bool sparse) {
  Figures f;
  double peak_mb = 0.0, cpu_s = 0.0;
  for (auto _ : state) {
    rusage ru{};
    const bool got = bench::run_in_child(f, ru, [&](int fd) { child(deck_text, which, loop, fd); });
    if (!got || f.status != 0 || f.calls == 0) {
      state.SkipWithError(("run failed, status " + std::to_string(f.status) + ": " + f.message).c_str());
      return;
    }
    state.SetIterationTime(f.total_s);
    peak_mb = static_cast<double>(ru.ru_maxrss) / 1024.0;  // kB on Linux
    cpu_s = ru.ru_utime.tv_sec + ru.ru_stime.tv_sec + 1e-6 * (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec);
  }
  const double it = f.calls;
  double phases = 0.0;
  for (double s : f.phase_s) phases += s;
  auto ms = [&](double s) { return 1e3 * s / it; };
  state.SetLabel(sparse ? "sparse+MUMPS" : "unsym skyline");
  state.counters["iters"] = f.calls;
  state.counters["NEQ"] = f.neq;
  if (!sparse) state.counters["NWK"] = static_cast<double>(f.nwk);
  if (sparse) state.counters["NZ"] = f.nz;
  state.counters["loop_ms"] = ms(f.phase_s[LOOP]);
  if (sparse) {
    state.counters["analyses"] = f.analyses;
    state.counters["analysis_ms"] = ms(f.phase_s[ANALYSIS]);
    state.counters["factor_solve_ms"] = ms(f.phase_s[FACTOR_SOLVE]);
    state.counters["mumps_life_ms"] = ms(f.phase_s[MUMPS_LIFE]);
    state.counters["store_file_ms"] = ms(f.phase_s[STORE_FILE]);
  }
  state.counters["stream_ms"] = 1e3 * f.phase_s[STREAM_FN];
  if (f.wall_shear_calls > 0) {
    const double fill_ms = 1e3 * f.phase_s[WALL_SHEAR] / f.wall_shear_calls;
    state.counters["wall_shear_ms"] = fill_ms;
    state.counters["shear_per_loop"] = fill_ms / ms(f.phase_s[LOOP]);
  }
  state.counters["rest_ms"] = ms(f.total_s - phases);
  state.counters["total_s"] = f.total_s;
  state.counters["cpu_s"] = cpu_s;
  state.counters["peak_MB"] = peak_mb;
  const int calls = std::min(f.calls, MAX_ITERS);
  auto faults_of = [&](int c) { return static_cast<double>(f.faults_at_loop[c] - f.faults_at_loop[c - 1]); };
  if (calls >= 2) state.counters["faults_it1"] = faults_of(1);
  if (calls >= 3) state.counters["faults_it2"] = faults_of(2);
  if (calls >= 4) {
    const double steady = calls - 3;
    state.counters["faults_it"] = static_cast<double>(f.faults_at_loop[calls - 1] - f.faults_at_loop[2]) / steady;
    // Where they fall.
    auto in = [&](Phase p) {
      return static_cast<double>(f.phase_faults_at_loop[calls - 1][p] - f.phase_faults_at_loop[2][p]) / steady;
    };
    state.counters["flt_loop"] = in(LOOP);
    if (sparse) {
      state.counters["flt_mumps"] = in(ANALYSIS) + in(FACTOR_SOLVE) + in(MUMPS_LIFE);
      state.counters["flt_store"] = in(STORE_FILE);
    }
  }
}

}  // namespace golt::bench
