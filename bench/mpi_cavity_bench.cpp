// The 3-D lid-driven cavity at Re 100 on 16^3 cubes, each cut into six
// 10-node tetrahedra (Kuhn split, mixed form, 112,724 unknowns), steady
// Newton iterations on the sparse path (INDSPA = 1), solved by golt (P = 0
// below) and by golt-mpi under mpirun on P = 1, 2, 4 and 8 processes.
//
// Counters: the run's wall time; its parts, from the time each console line
// arrives, summed over the iterations: assembly (an iteration's start to
// "Killing Sparse Assembler...", which includes writing "sparse.bin"),
// file_read (to "Starting analysis...": MUMRDM reading "sparse.bin"),
// analysis (to "Starting factorization..."), factor_solve (to "Killing
// solver..."); the peak resident memory of rank 0 and the largest of the
// other ranks (each rank under /usr/bin/time), in MB; and the iterations.
// The machine's load average at the start goes with the figures
// (load_1min): the times of a shared machine are its load's.
//
//   GOLT_MPI_CAVITY_N   cubes a side (default 16)
//
// Measured on 8 cores (load average at the start of each run; one run
// each; memory does not depend on the load):
//
//   P     wall    assembly  read   analysis  factor+solve  peak r0  peak other  load
//   golt   132 s   6.0 s    0.7 s   3.3 s     121 s        2490 MB     -        0.9
//   2       98 s   8.0 s    1.0 s   3.9 s      83 s        2293 MB   2912 MB    2.8
//   4       51 s   5.7 s    0.7 s   3.2 s      40 s        1364 MB   1492 MB    2.0
//   8      127 s   18 s     3.1 s   12 s       89 s        1316 MB    934 MB    9-15
//
// At load 17 to 45 (other builds): golt 1185 s, P = 4 484 s, P = 8 623 s
// (other ranks 808 MB).
// 61.85 MB of matrix records (16 bytes an entry) for 112,724 unknowns.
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

#include "tests/support/spatial_deck.hpp"
#include "tests/support/test_support.hpp"

namespace {

using Clock = std::chrono::steady_clock;

std::string cavity_deck(int n) {
  golt::test::SpatialDeck d;
  d.title = "3-D LID-DRIVEN CAVITY RE 100, 10-NODE TETRAHEDRA";
  d.kind = 10;
  d.nx = d.ny = d.nz = n;
  d.ipenal = 0;
  d.penalt = 0.0;
  d.indspa = 1;
  d.visc = 0.01;
  d.epstr = 1e-6;
  d.fixed = [](double x, double y, double z, int k) {
    if (k <= 3) return x == 0.0 || x == 1.0 || y == 0.0 || y == 1.0 || z == 0.0 || z == 1.0;
    return k == 4 && x == 0.0 && y == 0.0 && z == 0.0;  // the pressure level
  };
  d.value = [](double x, double y, double z, int k) {
    return k == 1 && z == 1.0 && x > 0.0 && x < 1.0 && y > 0.0 && y < 1.0 ? 1.0 : 0.0;
  };
  return d.text();
}

double load_average() {
  double l = 0.0;
  if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(f, "%lf", &l) != 1) l = 0.0;
    std::fclose(f);
  }
  return l;
}

struct Parts {
  double wall = 0, assembly = 0, file_read = 0, analysis = 0, factor_solve = 0;
  int iterations = 0, status = -1;
  std::string last;  // the last console line
  // The memory report: MUMPS's allocation over all processes (INFOG(19)),
  // the matrix records on rank 0, and the largest share of a rank but 0.
  double mumps_mb = 0, records_mb = 0, worker_share_mb = 0;
};

// Runs the shell command, reading its console line by line as it comes.
Parts timed_run(const std::string& command) {
  Parts p;
  const Clock::time_point start = Clock::now();
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return p;
  char line[4096];
  Clock::time_point mark = start;
  double* part = nullptr;
  auto at = [&](double* next) {
    const Clock::time_point now = Clock::now();
    if (part) *part += std::chrono::duration<double>(now - mark).count();
    mark = now;
    part = next;
  };
  while (std::fgets(line, sizeof line, pipe)) {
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
      at(&p.assembly);
      ++p.iterations;
    } else if (s.find("Killing Sparse Assembler...") != std::string::npos) {
      at(nullptr);
    } else if (s.find("Initializing solver...") != std::string::npos) {
      at(&p.file_read);
    } else if (s.find("Starting analysis...") != std::string::npos) {
      at(&p.analysis);
    } else if (s.find("Starting factorization...") != std::string::npos) {
      at(&p.factor_solve);
    } else if (s.find("Killing solver...") != std::string::npos) {
      at(nullptr);
    }
  }
  p.status = pclose(pipe);
  p.wall = std::chrono::duration<double>(Clock::now() - start).count();
  return p;
}

// Peak resident set of each rank, from /usr/bin/time's lines "RANK r KB".
void peaks(const std::string& file, double& rank0_mb, double& others_mb) {
  std::ifstream in(file);
  std::string word;
  rank0_mb = others_mb = 0;
  for (int r; in >> word >> r;) {
    double kb = 0;
    in >> kb;
    if (word != "RANK") continue;
    if (r == 0) rank0_mb = kb / 1024.0;
    else others_mb = std::max(others_mb, kb / 1024.0);
  }
}

void BM_MpiCavity(benchmark::State& state) {
  const int P = static_cast<int>(state.range(0));
  const char* size = std::getenv("GOLT_MPI_CAVITY_N");
  const int n = size ? std::atoi(size) : 16;
  golt::test::TempDir dir;
  std::ofstream(dir / "cavity.dat") << cavity_deck(n);
  std::ofstream(dir / "answers") << "cavity.dat\n\n\n\n\n";
  const std::string time_rank = "/usr/bin/time -a -o peaks.txt -f \"RANK ${OMPI_COMM_WORLD_RANK:-0} %M\" ";
  std::string command;
  if (P == 0) {
    command = "cd " + dir.path().string() + " && " + time_rank + GOLT_BINARY + " < answers 2>/dev/null";
  } else {
    command = "cd " + dir.path().string() +
              " && env OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1 mpirun --oversubscribe --bind-to none -np " +
              std::to_string(P) + " sh -c '" + time_rank + GOLT_MPI_BINARY + "' < answers 2>/dev/null";
  }
  const double load = load_average();
  Parts p;
  for (auto _ : state) {
    p = timed_run(command);
    state.SetIterationTime(p.wall);
  }
  double rank0 = 0, others = 0;
  peaks((dir / "peaks.txt").string(), rank0, others);
  if (p.status != 0) state.SkipWithError(("the run did not end normally: " + p.last).c_str());
  state.counters["wall_s"] = p.wall;
  state.counters["assembly_s"] = p.assembly;
  state.counters["file_read_s"] = p.file_read;
  state.counters["analysis_s"] = p.analysis;
  state.counters["factor_solve_s"] = p.factor_solve;
  state.counters["iterations"] = p.iterations;
  state.counters["peak_rank0_MB"] = rank0;
  state.counters["peak_other_MB"] = others;
  state.counters["load_1min"] = load;
  state.counters["mumps_MB"] = p.mumps_mb;
  state.counters["records_MB"] = p.records_mb;
  state.counters["worker_mumps_MB"] = p.worker_share_mb;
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
