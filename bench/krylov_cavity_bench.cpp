// golt-mpi's two routes on the 3-D lid-driven cavity at Re 100 (n^3 cubes,
// each cut into six 10-node tetrahedra, mixed form, steady Newton
// iterations on the sparse path): --solver=direct (parallel MUMPS, every
// process's own entries, no "sparse.bin") and --solver=krylov (PETSc: FGMRES with the
// Schur field split, BoomerAMG on the velocity block and on the Schur
// complement's approximation), at each size and process count asked for.
//
//   GOLT_KRYLOV_CAVITY_N      cubes a side, a comma-separated list (default 16)
//   GOLT_KRYLOV_CAVITY_P      processes, a comma-separated list (default 4)
//   GOLT_KRYLOV_CAVITY_ROUTE  direct, krylov or both (default both)
//   GOLT_KRYLOV_CAVITY_BINARY another golt-mpi to run (an earlier build, to
//                             compare with; default this tree's)
//   GOLT_KRYLOV_CAVITY_STEPS  time steps by BDF2 from rest (default 0: steady)
//   GOLT_KRYLOV_CAVITY_DT     their DT (default 0.1)
//   --benchmark_filter=BM_KrylovCavity/route:1   the Krylov route alone
//
// The ranks are bound to cores of their own (mpirun --bind-to core). Each
// run's figures:
//   wall        the whole run (input, every iteration, the output)
//   iterations  Newton iterations ("Initializing Sparse Assembler..." lines)
//   assembly    the element loop and its adds, summed over the iterations:
//               from "Initializing Sparse Assembler..." to the next console
//               line (on the direct route that line follows the hand-over
//               of the entries, which is in the figure; the direct route's
//               analysis, factorisation and solution are timed apart by
//               bench/mpi_cavity_bench.cpp). Where the Krylov route shares
//               the loop between the ranks ("THE ELEMENT LOOP TETR3D RUNS
//               ON P PROCESSES"), the slowest share, the sums of the
//               right-hand side and the totals, and the entries' way to the
//               owners of their rows, merged there ("Nonzero count: ...");
//               else rank 0's loop over every element and its extraction of
//               the entries
//   broadcast   what comes before each iteration's assembly: the gap from
//               the console line before "Initializing Sparse Assembler..."
//               to it, summed over the iterations (the first iteration's
//               only where the loop is shared: its gap follows the line
//               that says so). Where the loop is shared, the workers' copy
//               of the work array, the records and the step's words;
//               else the progress lines' writing and the clearing alone
//   distribute  PETSc's MatAssemblyBegin/End of the distributed matrix
//               (the largest over the ranks, from -log_view)
//   pc_setup    PCSetUp, the preconditioner's set-up (BoomerAMG's
//               hierarchies, the Schur approximation), largest over ranks
//   ksp_solve   KSPSolve less PCSetUp: the Krylov iterations
//   krylov/it   the Krylov iterations of each Newton iteration, as the
//               console lines "KRYLOV SOLVE: k ITERATIONS ..." give them
//   peaks       the peak resident set of every rank (/usr/bin/time), MB
//
// Measured figures: see docs/DECKS.md, section 9.4, and README.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/lid_cavity_deck.hpp"
#include "bench/machine_load.hpp"
#include "tests/support/test_support.hpp"

namespace {

using Clock = std::chrono::steady_clock;

std::vector<int> list_from(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  std::string s = v != nullptr && *v != '\0' ? v : fallback;
  std::vector<int> out;
  std::stringstream in(s);
  std::string item;
  while (std::getline(in, item, ','))
    if (!item.empty()) out.push_back(std::atoi(item.c_str()));
  return out;
}

struct Run {
  int n = 0, P = 0;
  bool krylov = false;
  double wall = 0, assembly = 0, broadcast = 0, distribute = 0, pc_setup = 0, ksp_solve = 0;
  int iterations = 0, status = -1;
  std::vector<int> krylov_iterations;
  std::vector<double> peak_mb;
  std::string last;
  double cpu_s = 0;
  double load = 0;
};

using golt::bench::load_average;

// The console of the run, read line by line as it comes.
void console_run(const std::string& command, Run& r) {
  const Clock::time_point start = Clock::now();
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return;
  char line[4096];
  bool in_assembly = false, shared = false;
  Clock::time_point assembly_start{}, previous = start;
  while (std::fgets(line, sizeof line, pipe)) {
    const Clock::time_point now = Clock::now();
    const std::string s(line);
    if (in_assembly) {
      r.assembly += std::chrono::duration<double>(now - assembly_start).count();
      in_assembly = false;
    }
    if (s.find("THE ELEMENT LOOP TETR3D RUNS ON") != std::string::npos) shared = true;
    if (s.find("Initializing Sparse Assembler...") != std::string::npos) {
      if (r.iterations > 0 || shared) r.broadcast += std::chrono::duration<double>(now - previous).count();
      ++r.iterations;
      in_assembly = true;
      assembly_start = now;
    }
    previous = now;
    int k = 0;
    if (std::sscanf(line, " KRYLOV SOLVE: %d ITERATIONS", &k) == 1) r.krylov_iterations.push_back(k);
    if (s.find_first_not_of(" \n") != std::string::npos) r.last = s;
  }
  r.status = pclose(pipe);
  r.wall = std::chrono::duration<double>(Clock::now() - start).count();
}

// The largest time over the ranks of a PETSc event, from -log_view's table
// ("EventName  count ratio  max-time ratio ...").
double event_time(const std::string& file, const char* event) {
  std::ifstream in(file);
  std::string line;
  double t = 0.0;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string name;
    double count = 0, ratio = 0, max_time = 0;
    if (words >> name >> count >> ratio >> max_time && name == event) t += max_time;
  }
  return t;
}

struct Table {
  std::vector<Run> runs;
  ~Table() {
    if (runs.empty()) return;
    std::printf("\n%-6s %4s %3s %8s %5s %9s %9s %10s %9s %10s %9s %10s %10s  %s\n", "route", "n", "P", "wall_s",
                "newton", "assembly", "broadcast", "distribute", "pc_setup", "ksp_solve", "peak_r0", "peak_other", "load",
                "krylov/it");
    for (const Run& r : runs) {
      double other = 0;
      for (std::size_t k = 1; k < r.peak_mb.size(); ++k) other = std::max(other, r.peak_mb[k]);
      std::string its;
      for (int k : r.krylov_iterations) {
        if (!its.empty()) its += ' ';
        its += std::to_string(k);
      }
      std::printf("%-6s %4d %3d %8.1f %5d %9.2f %9.2f %10.2f %9.2f %10.2f %9.0f %10.0f %10.1f  %s%s\n",
                  r.krylov ? "krylov" : "direct", r.n, r.P, r.wall, r.iterations, r.assembly, r.broadcast, r.distribute,
                  r.pc_setup, r.ksp_solve, r.peak_mb.empty() ? 0.0 : r.peak_mb[0], other, r.load, its.c_str(),
                  r.status == 0 ? "" : "  (did not end normally)");
    }
    std::fflush(stdout);
  }
};
Table table;

void BM_KrylovCavity(benchmark::State& state) {
  Run r;
  r.krylov = state.range(0) == 1;
  r.n = static_cast<int>(state.range(1));
  r.P = static_cast<int>(state.range(2));
  golt::test::TempDir dir;
  const char* steps = std::getenv("GOLT_KRYLOV_CAVITY_STEPS");
  const char* dt = std::getenv("GOLT_KRYLOV_CAVITY_DT");
  std::ofstream(dir / "cavity.dat") << golt::bench::lid_cavity_deck(
      r.n, steps != nullptr ? std::atoi(steps) : 0, dt != nullptr && *dt != '\0' ? std::atof(dt) : 0.1);
  const std::string log = (dir / "petsc_log.txt").string();
  const std::string time_rank = "/usr/bin/time -a -o peaks.txt -f \"RANK ${OMPI_COMM_WORLD_RANK:-0} %M %U %S\" ";
  const std::string bind = r.P <= static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN)) ? "--bind-to core" : "--bind-to none";
  std::string command = "cd " + dir.path().string();
  command += " && env OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1";
  if (r.krylov) command += " PETSC_OPTIONS=\"${PETSC_OPTIONS:-} -log_view :" + log + "\"";
  command += " mpirun --oversubscribe " + bind + " -np " + std::to_string(r.P);
  const char* binary = std::getenv("GOLT_KRYLOV_CAVITY_BINARY");
  command += " sh -c '" + time_rank + (binary != nullptr && *binary != '\0' ? binary : GOLT_MPI_BINARY);
  command += r.krylov ? " --solver=krylov" : " --solver=direct";
  command += " cavity.dat' < /dev/null 2>/dev/null";
  r.load = load_average();
  for (auto _ : state) {
    console_run(command, r);
    state.SetIterationTime(r.wall);
  }
  golt::bench::rank_figures((dir / "peaks.txt").string(), r.peak_mb, r.cpu_s);
  if (r.krylov) {
    r.distribute = event_time(log, "MatAssemblyBegin") + event_time(log, "MatAssemblyEnd");
    r.pc_setup = event_time(log, "PCSetUp");
    r.ksp_solve = std::max(0.0, event_time(log, "KSPSolve") - r.pc_setup);
  }
  table.runs.push_back(r);
  if (r.status != 0) {
    state.SkipWithError(("the run did not end normally: " + r.last).c_str());
    return;
  }
  double other = 0;
  for (std::size_t k = 1; k < r.peak_mb.size(); ++k) other = std::max(other, r.peak_mb[k]);
  state.counters["wall_s"] = r.wall;
  state.counters["newton"] = r.iterations;
  state.counters["assembly_s"] = r.assembly;
  state.counters["broadcast_s"] = r.broadcast;
  state.counters["pc_setup_s"] = r.pc_setup;
  state.counters["ksp_solve_s"] = r.ksp_solve;
  state.counters["peak_rank0_MB"] = r.peak_mb.empty() ? 0.0 : r.peak_mb[0];
  state.counters["peak_other_MB"] = other;
  state.counters["load_1min"] = r.load;
}

void cases(benchmark::internal::Benchmark* b) {
  const char* route = std::getenv("GOLT_KRYLOV_CAVITY_ROUTE");
  const std::string which = route != nullptr && *route != '\0' ? route : "both";
  for (int n : list_from("GOLT_KRYLOV_CAVITY_N", "16"))
    for (int P : list_from("GOLT_KRYLOV_CAVITY_P", "4"))
      for (int k = 0; k < 2; ++k)
        if (which == "both" || (which == "krylov") == (k == 1)) b->Args({k, n, P});
}
BENCHMARK(BM_KrylovCavity)
    ->ArgNames({"route", "n", "P"})
    ->Apply(cases)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace
