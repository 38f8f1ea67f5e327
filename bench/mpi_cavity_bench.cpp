// The 3-D lid-driven cavity at Re 100 on 16^3 cubes, each cut into six
// 10-node tetrahedra (Kuhn split, mixed form, 112,724 unknowns), steady
// Newton iterations on the sparse path (INDSPA = 1), solved by golt (P = 0
// below) and by golt-mpi under mpirun on P = 1, 2, 4 and 8 processes.
//
// Each run's parts, summed over its iterations, on rank 0:
//   assembly     the element loop and its adds into the Sparse Assembler:
//                from "Initializing Sparse Assembler..." on the console to
//                the opening of "sparse.bin" for writing, or where no file
//                is written (golt-mpi on several processes) to the
//                iteration's first call into MUMPS, so that the handing of
//                the entries to the processes' instances is in it;
//   write        "sparse.bin" written (opened to closed);
//   read         "sparse.bin" read back by the bridge (opened to closed);
//   analysis, factorisation, solve
//                the calls into MUMPS with JOB = 1, 2 and 3 (on rank 0,
//                which takes part in each and returns when it is done);
// the opening, closing and MUMPS calls are timed by bench/mumps_job_clock.cpp,
// loaded into the program with LD_PRELOAD (the program itself is unchanged).
// Memory: the peak resident set of every rank (each under /usr/bin/time), in
// MB: rank 0's, the largest of the others, and their sum; MUMPS's own
// allocation on the largest other rank (INFO(16) of its first
// factorisation, from the listing's share lines). cpu_s: user + system time
// summed over the ranks. The machine's load average at the start goes with
// the figures (load_1min): the times of a shared machine are its load's.
// After the runs a table of them is printed, with the speed-up of each
// against golt's wall time.
//
//   GOLT_MPI_CAVITY_N   cubes a side (default 16)
//   GOLT_MPI_BENCH_BINARY  the golt-mpi to run (default: this tree's)
//   --benchmark_filter=BM_MpiCavity/P:4   one case
//
// Measured on an idle machine of 8 cores (one run each, one after the
// other), in s and MB:
//
//   P     wall  speedup  assembly  write  read  analysis  factor  solve  peak r0  peak other  sum
//   golt  118.4  1.00     3.78     1.17   0.26   3.64     107.7   0.96    2350       -        2350
//   1     118.0  1.00     3.24     1.22   0.28   4.01     106.9   1.02    2392       -        2392
//   2      81.1  1.46     3.38     1.25   0.24   3.71      70.0   0.79    2157     1690       3846
//   4      48.9  2.42     3.59     1.25   0.30   3.87      37.4   0.54    1227      881       3790
//   8      40.1  2.95     3.88     1.44   0.30   3.70      27.8   0.52    1181      510       4346
//
// GOLT_MPI_CAVITY_N=20 (216,024 unknowns): golt 458 s and 5730 MB; P = 4
// 175 s, rank 0 2884 MB, others up to 2208 MB; P = 8 140 s, rank 0 3144 MB,
// others up to 1206 MB, 10460 MB in all.
//
// On the same machine shared with other work (load 4 to 19): golt 212 s,
// P = 4 105 s, P = 8 184 s, the memory as above.
//
// Five Newton iterations; the first (from rest, no convective terms) has a
// pattern of its own and is analysed apart.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/lid_cavity_deck.hpp"
#include "bench/machine_load.hpp"
#include "tests/support/test_support.hpp"

namespace {

using Clock = std::chrono::steady_clock;

using golt::bench::load_average;

double seconds(Clock::time_point t) { return std::chrono::duration<double>(t.time_since_epoch()).count(); }

struct Parts {
  double wall = 0, assembly = 0, write = 0, read = 0, analysis = 0, factorisation = 0, solve = 0;
  int iterations = 0, analyses = 0, status = -1;
  std::string last;  // the last console line
  std::vector<double> iteration_starts;  // "Initializing Sparse Assembler..." (steady clock, s)
  // The memory report: MUMPS's allocation over all processes (INFOG(19)),
  // the matrix records on rank 0, and the largest share of a rank but 0.
  double mumps_mb = 0, records_mb = 0, worker_share_mb = 0;
  std::vector<double> peak_mb;  // by rank
  double cpu_s = 0;
};

// Runs the shell command, reading its console line by line as it comes.
void console_run(const std::string& command, Parts& p) {
  const Clock::time_point start = Clock::now();
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return;
  char line[4096];
  while (std::fgets(line, sizeof line, pipe)) {
    const Clock::time_point now = Clock::now();
    const std::string s(line);
    p.last = s;
    double estimate = 0, allocated = 0, records = 0, factors = 0;
    int rank = 0;
    if (std::sscanf(line, " THE SPARSE SOLVER (MUMPS) NEEDS IN ADDITION %lf MB (ANALYSIS ESTIMATE, INFOG(17)), %lf MB "
                          "ALLOCATED (INFOG(19)), %lf",
                    &estimate, &allocated, &records) == 3) {
      p.mumps_mb = allocated;
      p.records_mb = records;
    }
    if (std::sscanf(line, " PROCESS %d: %lf MB OF FACTORS (INFO(9)), %lf MB ESTIMATED (INFO(15)), %lf", &rank, &factors,
                    &estimate, &allocated) == 4 &&
        rank > 0)
      p.worker_share_mb = std::max(p.worker_share_mb, allocated);
    if (s.find("Initializing Sparse Assembler...") != std::string::npos) {
      p.iteration_starts.push_back(seconds(now));
      ++p.iterations;
    }
  }
  p.status = pclose(pipe);
  p.wall = std::chrono::duration<double>(Clock::now() - start).count();
}

// The parts from the clock's events (bench/mumps_job_clock.cpp).
void clocked_parts(const std::string& file, Parts& p) {
  std::ifstream in(file);
  std::string word;
  std::size_t next_start = 0;
  double opened = 0;
  while (in >> word) {
    if (word == "job") {
      int job = 0;
      double t0 = 0, t1 = 0;
      in >> job >> t0 >> t1;
      // Without the file the element loop ends at the iteration's first
      // call into MUMPS (the set-up, JOB = -1, aside).
      if (job > 0 && next_start < p.iteration_starts.size() && p.iteration_starts[next_start] <= t0 &&
          (next_start + 1 >= p.iteration_starts.size() || t0 < p.iteration_starts[next_start + 1]))
        p.assembly += t0 - p.iteration_starts[next_start++];
      if (job == 1) {
        p.analysis += t1 - t0;
        ++p.analyses;
      }
      if (job == 2) p.factorisation += t1 - t0;
      if (job == 3) p.solve += t1 - t0;
    } else if (word == "open" || word == "close") {
      char mode = 0;
      double t = 0;
      in >> mode >> t;
      if (word == "open") {
        opened = t;
        // The element loop ends where its store starts to be written.
        if (mode == 'w' && next_start < p.iteration_starts.size() && p.iteration_starts[next_start] <= t)
          p.assembly += t - p.iteration_starts[next_start++];
      } else {
        (mode == 'w' ? p.write : p.read) += t - opened;
      }
    }
  }
}

// The runs of this process, printed as one table when it ends.
struct Row {
  int P;
  Parts parts;
  double load;
};
struct Table {
  std::vector<Row> rows;
  ~Table() {
    if (rows.empty()) return;
    double golt_wall = 0;
    for (const Row& r : rows)
      if (r.P == 0) golt_wall = r.parts.wall;
    std::printf("\n%-5s %8s %8s %9s %7s %7s %9s %8s %7s %9s %10s %9s %9s %6s\n", "P", "wall_s", "speedup", "assembly",
                "write", "read", "analysis", "factor", "solve", "peak_r0", "peak_other", "peak_sum", "cpu_s", "load");
    for (const Row& r : rows) {
      const Parts& p = r.parts;
      double other = 0, sum = 0;
      for (std::size_t k = 0; k < p.peak_mb.size(); ++k) {
        sum += p.peak_mb[k];
        if (k > 0) other = std::max(other, p.peak_mb[k]);
      }
      char speedup[16] = "-";
      if (golt_wall > 0 && p.wall > 0) std::snprintf(speedup, sizeof speedup, "%.2f", golt_wall / p.wall);
      std::printf("%-5s %8.1f %8s %9.2f %7.2f %7.2f %9.2f %8.2f %7.2f %9.0f %10.0f %9.0f %9.1f %6.1f\n",
                  r.P == 0 ? "golt" : std::to_string(r.P).c_str(), p.wall, speedup, p.assembly, p.write, p.read,
                  p.analysis, p.factorisation, p.solve, p.peak_mb.empty() ? 0.0 : p.peak_mb[0], other, sum, p.cpu_s,
                  r.load);
    }
    std::fflush(stdout);
  }
};
Table table;

void BM_MpiCavity(benchmark::State& state) {
  const int P = static_cast<int>(state.range(0));
  const char* size = std::getenv("GOLT_MPI_CAVITY_N");
  const int n = size ? std::atoi(size) : 16;
  golt::test::TempDir dir;
  std::ofstream(dir / "cavity.dat") << golt::bench::lid_cavity_deck(n);
  std::ofstream(dir / "answers") << "cavity.dat\n\n\n\n\n";
  const std::string clock = (dir / "clock.txt").string();
  const std::string time_rank = "/usr/bin/time -a -o peaks.txt -f \"RANK ${OMPI_COMM_WORLD_RANK:-0} %M %U %S\" env "
                                "LD_PRELOAD=" GOLT_JOB_CLOCK_LIBRARY " GOLT_JOB_CLOCK=" +
                                clock + " ";
  const char* chosen = std::getenv("GOLT_MPI_BENCH_BINARY");
  const std::string mpi_binary = chosen != nullptr ? chosen : GOLT_MPI_BINARY;
  std::string command;
  if (P == 0) {
    command = "cd " + dir.path().string() + " && " + time_rank + GOLT_BINARY + " < answers 2>/dev/null";
  } else {
    command = "cd " + dir.path().string() +
              " && env OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1 mpirun --oversubscribe --bind-to none -np " +
              std::to_string(P) + " sh -c '" + time_rank + mpi_binary + "' < answers 2>/dev/null";
  }
  const double load = load_average();
  Parts p;
  for (auto _ : state) {
    p = Parts{};
    std::remove(clock.c_str());
    std::remove((dir / "peaks.txt").c_str());
    console_run(command, p);
    state.SetIterationTime(p.wall);
  }
  clocked_parts(clock, p);
  golt::bench::rank_figures((dir / "peaks.txt").string(), p.peak_mb, p.cpu_s);
  if (p.status != 0) {
    state.SkipWithError(("the run did not end normally: " + p.last).c_str());
    return;
  }
  double other = 0, sum = 0;
  for (std::size_t k = 0; k < p.peak_mb.size(); ++k) {
    sum += p.peak_mb[k];
    if (k > 0) other = std::max(other, p.peak_mb[k]);
  }
  state.counters["wall_s"] = p.wall;
  state.counters["assembly_s"] = p.assembly;
  state.counters["write_s"] = p.write;
  state.counters["read_s"] = p.read;
  state.counters["analysis_s"] = p.analysis;
  state.counters["factor_s"] = p.factorisation;
  state.counters["solve_s"] = p.solve;
  state.counters["iterations"] = p.iterations;
  state.counters["analyses"] = p.analyses;
  state.counters["peak_rank0_MB"] = p.peak_mb.empty() ? 0.0 : p.peak_mb[0];
  state.counters["peak_other_MB"] = other;
  state.counters["peak_sum_MB"] = sum;
  state.counters["cpu_s"] = p.cpu_s;
  state.counters["load_1min"] = load;
  state.counters["mumps_MB"] = p.mumps_mb;
  state.counters["records_MB"] = p.records_mb;
  state.counters["worker_mumps_MB"] = p.worker_share_mb;
  std::string ranks;
  for (double mb : p.peak_mb) ranks += (ranks.empty() ? "" : " ") + std::to_string(static_cast<int>(mb + 0.5));
  state.SetLabel("MB by rank: " + ranks);
  table.rows.push_back(Row{P, p, load});
}
BENCHMARK(BM_MpiCavity)
    ->ArgName("P")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace
