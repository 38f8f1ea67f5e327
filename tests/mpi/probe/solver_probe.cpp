// A caller of the parallel solver bridge for the tests that run under
// mpirun: the main program of golt-mpi with two things a test needs and the
// executable must not have.
//
//   solver_probe deck [krylov]
//                         runs the program on the console answers of its
//                         standard input, as golt-mpi does, then writes the
//                         node records GNODE(2, 6, NP) of the work array at
//                         full precision to "nodes.bin", and the count of
//                         MUMPS analyses the run made to "analyses"
//   solver_probe decks N [krylov]
//                         runs the decks "case.dat" of the directories
//                         row1 .. rowN in turn in this one MPI run (the
//                         workers serve them all), each as golt-mpi runs its
//                         deck, and writes its node records to "nodes.bin"
//                         and its exit status to "status" there
//   solver_probe short-space
//                         solves a system whose factorisation outgrows the
//                         working space its analysis forecast, and prints
//                         how many factorisations it took and the error
//   solver_probe solid    solves, through the solid model's solve
//                         (solid_solve, the sparse path), a symmetric
//                         positive definite system whose solution is known,
//                         twice, and prints the largest error relative to the
//                         largest component of the solution
//   solver_probe address-space
//                         prints the address space each rank holds once MPI
//                         has started ("ADDRESS SPACE OF RANK r: n KB", the
//                         VmSize of /proc/self/status) and ends
//
// With `krylov` the runs solve the sparse route's flow systems on the Krylov
// route, as golt-mpi --solver=krylov does.
//
// Every rank but 0 serves the solver, as in golt-mpi.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/common_records.hpp"
#include "driver/command_line.hpp"
#include "driver/main_program.hpp"
#include "base/platform/stop.hpp"
#include "solid/model/solid_solve.hpp"
#include "solvers/krylov_bridge.hpp"
#include "solvers/mumps_bridge.hpp"
#include "solvers/sparse_assembler/sparse_assembler.hpp"
#include "support/plane_deck.hpp"

namespace {

void write_node_records() {
  const std::vector<double> g = golt::test::node_records();
  if (std::FILE* f = std::fopen("nodes.bin", "wb")) {
    std::fwrite(g.data(), sizeof(double), g.size(), f);
    std::fclose(f);
  }
  if (std::FILE* f = std::fopen("analyses", "w")) {
    std::fprintf(f, "%lld\n", static_cast<long long>(golt::mumps_analysis_count()));
    std::fclose(f);
  }
}

// A grid of n^3 unknowns joined along the grid lines by two-unknown
// elements k [1 -1; -1 1] of varying k, each unknown also held by a spring
// of its own: K x = R with R formed from the chosen x.
double solid_error() {
  constexpr int n = 14;
  const int neq = n * n * n;
  auto at = [](int i, int j, int k) { return 1 + i + n * (j + n * k); };
  std::vector<double> x(neq), R(neq, 0.0);
  for (int e = 0; e < neq; ++e) x[e] = 1.0 + std::sin(0.3 * e) + 0.01 * e;
  golt::SPRSOL.INDSPA = 1;
  golt::sparse_init(0);
  int element = 0;
  auto add = [&](int a, int b) {
    const double k = 1.0 + 0.5 * std::sin(0.7 * ++element);
    const std::int32_t LM[2] = {a, b};
    const double KE[4] = {k, -k, -k, k};
    golt::sparse_add_element(2, LM, KE);
    R[a - 1] += k * (x[a - 1] - x[b - 1]);
    R[b - 1] += k * (x[b - 1] - x[a - 1]);
  };
  for (int k = 0; k < n; ++k)
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        if (i + 1 < n) add(at(i, j, k), at(i + 1, j, k));
        if (j + 1 < n) add(at(i, j, k), at(i, j + 1, k));
        if (k + 1 < n) add(at(i, j, k), at(i, j, k + 1));
        const std::int32_t LM[1] = {at(i, j, k)};
        const double c = 0.05 + 0.01 * (LM[0] % 7);
        golt::sparse_add_element(1, LM, &c);
        R[LM[0] - 1] += c * x[LM[0] - 1];
      }
  golt::SolidSystem s;
  s.R = R.data();
  s.NEQ = neq;
  golt::solid_solve(s);
  double worst = 0.0, largest = 0.0;
  for (int e = 0; e < neq; ++e) {
    worst = std::max(worst, std::abs(R[e] - x[e]));
    largest = std::max(largest, std::abs(x[e]));
  }
  return worst / largest;
}

void print_address_space(int rank) {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (f == nullptr) return;
  char line[256];
  long kb = -1;
  while (std::fgets(line, sizeof line, f) != nullptr)
    if (std::sscanf(line, "VmSize: %ld kB", &kb) == 1) break;
  std::fclose(f);
  std::printf("ADDRESS SPACE OF RANK %d: %ld KB\n", rank, kb);
  std::fflush(stdout);
}

int run_decks(int count) {
  for (int i = 1; i <= count; ++i) {
    const std::string dir = "row" + std::to_string(i);
    if (chdir(dir.c_str()) != 0) return 1;
    const int status = golt::test::run_deck_in_process("case.dat");
    write_node_records();
    if (std::FILE* f = std::fopen("status", "w")) {
      std::fprintf(f, "%d\n", status);
      std::fclose(f);
    }
    if (chdir("..") != 0) return 1;
  }
  return 0;
}

// A system whose factorisation outgrows the working space its analysis
// forecast: the 5-point pattern of an m x m grid with the diagonal entries
// of every second unknown 1e-12, analysed without the column permutation
// and the scaling that would bring large entries to the diagonal (ICNTL(6)
// and ICNTL(8) = 0) and factorised by threshold pivoting at 1 (CNTL(1)):
// every pivot is the largest entry of its column, so the tiny diagonal
// entries are passed over and their eliminations delayed to later fronts,
// which the forecast knows nothing of. x is chosen and b = A x; the solution
// of A y = b is compared with x. Prints the factorisations the one MUMFAC
// ran (2: the working space was short and it ran again with 250 %).
void short_working_space() {
  constexpr int m = 50, n = m * m;
  std::vector<std::int32_t> I, J;
  std::vector<double> A;
  auto at = [](int i, int j) { return 1 + i + m * j; };
  for (int j = 0; j < m; ++j)
    for (int i = 0; i < m; ++i) {
      const int r = at(i, j);
      auto add = [&](int c, double v) {
        I.push_back(r);
        J.push_back(c);
        A.push_back(v);
      };
      add(r, r % 2 == 0 ? 1e-12 : 4.0 + 0.1 * std::sin(r));
      for (const auto& [di, dj] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}})
        if (i + di >= 0 && i + di < m && j + dj >= 0 && j + dj < m) {
          const int c = at(i + di, j + dj);
          add(c, -1.0 - 0.5 * std::sin(0.3 * r + 0.7 * c));
        }
    }
  std::vector<double> x(n), b(n, 0.0);
  for (int e = 0; e < n; ++e) x[e] = 1.0 + std::sin(0.1 * e);
  for (std::size_t k = 0; k < A.size(); ++k) b[I[k] - 1] += A[k] * x[J[k] - 1];
  const std::int32_t nz = static_cast<std::int32_t>(A.size());
  golt::MUMINI(n, nz);
  std::copy(I.begin(), I.end(), golt::MUMPAR.irn);
  std::copy(J.begin(), J.end(), golt::MUMPAR.jcn);
  std::copy(A.begin(), A.end(), golt::MUMPAR.a);
  golt::MUMPAR.icntl[5] = 0;  // ICNTL(6): no column permutation
  golt::MUMPAR.icntl[7] = 0;  // ICNTL(8): no scaling
  golt::MUMPAR.cntl[0] = 1.0; // CNTL(1): the largest entry of the column
  const std::int64_t before = golt::mumps_factorisation_count();
  golt::MUMFAC(golt::MUMPAR);
  const std::int64_t runs = golt::mumps_factorisation_count() - before;
  golt::MUMSOL(b.data());
  golt::MUMKIL();
  double worst = 0.0, largest = 0.0;
  for (int e = 0; e < n; ++e) {
    worst = std::max(worst, std::abs(b[e] - x[e]));
    largest = std::max(largest, std::abs(x[e]));
  }
  std::printf("SHORT WORKING SPACE ON %d PROCESSES: %lld FACTORISATIONS, RELATIVE ERROR %.3e\n",
              golt::solver_process_count(), static_cast<long long>(runs), worst / largest);
  golt::release_sparse_path_memory();
}

bool solid_mode = false;

void body() {
  if (!solid_mode) {
    const int status = golt::run_program(golt::FLMAIN);
    write_node_records();
    golt::stop_run(status);
  }
  const double first = solid_error();
  const double second = solid_error();
  std::printf("SOLID SOLVE ON %d PROCESSES: RELATIVE ERRORS %.3e %.3e\n", golt::solver_process_count(), first,
              second);
  golt::release_sparse_path_memory();
}

}  // namespace

int main(int argc, char** argv) {
  const int rank = golt::solver_processes_start(argc, argv);
  const bool address_space = argc > 1 && std::strcmp(argv[1], "address-space") == 0;
  if (address_space) print_address_space(rank);
  if (rank != 0) return golt::serve_solver();
  if (address_space) return golt::solver_processes_end(0);
  if (argc > 1 && std::strcmp(argv[argc - 1], "krylov") == 0) {
    golt::RUN_OPTIONS.solver = golt::SolverChoice::Krylov;
    golt::set_sparse_solver(golt::SolverChoice::Krylov);
  }
  if (argc > 1 && std::strcmp(argv[1], "short-space") == 0)
    return golt::solver_processes_end(golt::run_program(short_working_space));
  if (argc > 2 && std::strcmp(argv[1], "decks") == 0) return golt::solver_processes_end(run_decks(std::atoi(argv[2])));
  solid_mode = argc > 1 && std::strcmp(argv[1], "solid") == 0;
  return golt::solver_processes_end(golt::run_program(body));
}
