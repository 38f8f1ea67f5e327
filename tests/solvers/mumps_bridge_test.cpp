// The MUMPS bridge: a known 2 x 2 system, the sparse path against the
// unsymmetric skyline solver on the same elements, failures (singular
// matrix, short file) that stop the run after tearing the instance down,
// many set-up/solve/tear-down cycles (run under LeakSanitizer by the
// sanitizer build), and the analysis kept between iterations: reused only
// for the very pattern it was made for, giving the factors of a fresh
// analysis, and torn down by a failure and by the end of a run.
#include "solvers/mumps_bridge.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "bench/mesh_fixtures.hpp"
#include "base/platform/stop.hpp"
#include "base/platform/units.hpp"
#include "solvers/assembly.hpp"
#include "solvers/skyline_layouts.hpp"
#include "solvers/skyline_unsymmetric.hpp"
#include "solvers/sparse_assembler/sparse_assembler.hpp"
#include "support/test_support.hpp"

namespace golt {
namespace {

using test::TempDir;

// The iteration driver's order: count, write, kill; then the bridge when
// there is something to solve. R is replaced by the solution.
void solve_sparse(std::int32_t neq, std::vector<double>& R) {
  std::int32_t nz = 0;
  sparse_count(nz);
  sparse_write();
  sparse_kill();
  if (neq > 0 && nz > 0) {
    MUMINI(neq, nz);
    MUMRDM(nz);
    MUMFAC(MUMPAR);
    MUMSOL(R.data());
    MUMKIL();
  }
}

// Holds the console output of a block of the test (released on every exit
// path, so that a failed assertion does not leave a capture behind).
class ConsoleCapture {
 public:
  ConsoleCapture() { testing::internal::CaptureStdout(); }
  ~ConsoleCapture() {
    if (!taken_) text();
  }
  std::string text() {
    fio::flush_all();
    taken_ = true;
    return testing::internal::GetCapturedStdout();
  }

 private:
  bool taken_ = false;
};

void write_triples(const std::vector<std::vector<double>>& triples) {
  sparse_init(0);
  for (const auto& t : triples) sparse_add(static_cast<std::int32_t>(t[0]), static_cast<std::int32_t>(t[1]), t[2]);
}

TEST(MumpsBridge, TwoByTwoKnownSolution) {
  TempDir dir;
  ConsoleCapture console;
  write_triples({{1, 1, 4.0}, {1, 2, 1.0}, {2, 1, 2.0}, {2, 2, 3.0}});
  std::vector<double> x = {5.0, 5.0};
  solve_sparse(2, x);
  const std::string out = console.text();
  EXPECT_NEAR(x[0], 1.0, 1e-14);
  EXPECT_NEAR(x[1], 1.0, 1e-14);
  EXPECT_FALSE(mumps_instance_live());
  EXPECT_EQ(MUMPAR.irn, nullptr);
  EXPECT_EQ(MUMPAR.rhs, nullptr);
  // The console lines, in order.
  std::size_t at = 0;
  for (const char* line : {"Initializing Sparse Assembler...\n", "Killing Sparse Assembler...\n",
                           " Initializing solver...", " Starting analysis...", " Starting factorization...",
                           " Killing solver..."}) {
    const std::size_t p = out.find(line, at);
    ASSERT_NE(p, std::string::npos) << line << " in\n" << out;
    at = p + 1;
  }
}

// Assembles the same elements into the skyline pair (ADDSTF) and into the
// Sparse Assembler, and solves by UACTCL and by MUMPS.
void compare_with_skyline(fixtures::ElementSet s, std::uint64_t seed) {
  TempDir dir;
  test::Profile p = test::unsymmetric_profile(s);
  std::vector<double> AU(p.nwk + 1, 0.0), AL(p.nwk + 1, 0.0), Rsky(s.neq, 0.0), Rsp(s.neq, 0.0);
  std::vector<double> S(static_cast<std::size_t>(s.nd) * s.nd), FE(s.nd);
  ConsoleCapture console;
  sparse_init(0);
  for (std::int32_t e = 1; e <= s.ne; ++e) {
    fixtures::fill_element_matrix(seed, e, s.nd, false, S.data());
    fixtures::fill_element_vector(seed, e, s.nd, FE.data());
    ADDSTF(AU.data(), Rsky.data(), AL.data(), S.data(), FE.data(), p.maxa.data(), s.element_lm(e), s.nd, 1);
    sparse_add_element(s.nd, s.element_lm(e), S.data());
    ADDRHS(Rsp.data(), FE.data(), s.element_lm(e), s.nd);
  }
  ASSERT_EQ(Rsky, Rsp);
  std::vector<double> A, R0;
  fixtures::dense_assembly(s, seed, false, A, R0);

  UACTCL(AU.data(), AL.data(), Rsky.data(), p.maxa.data(), s.neq, 1);
  UACTCL(AU.data(), AL.data(), Rsky.data(), p.maxa.data(), s.neq, 2);
  solve_sparse(s.neq, Rsp);

  double scale = 0.0;
  for (double v : Rsky) scale = std::max(scale, std::abs(v));
  ASSERT_GT(scale, 0.0);
  for (std::int32_t i = 0; i < s.neq; ++i) ASSERT_NEAR(Rsp[i], Rsky[i], 1e-10 * scale) << "equation " << i + 1;
  // And the MUMPS solution satisfies the dense system.
  const std::int64_t n = s.neq;
  double worst = 0.0;
  for (std::int64_t i = 0; i < n; ++i) {
    double r = -R0[i];
    for (std::int64_t j = 0; j < n; ++j) r += A[i + j * n] * Rsp[j];
    worst = std::max(worst, std::abs(r));
  }
  EXPECT_LT(worst, 1e-10 * s.nd);
}

TEST(MumpsBridge, AgreesWithUnsymmetricSkylineOnRandomElements) {
  fixtures::ElementSet s = fixtures::random_set(7, 25, 80, 4, 3);
  // Every equation must belong to some element, or the system is singular.
  std::vector<char> seen(s.neq + 1, 0);
  for (std::int32_t e = 1; e <= s.ne; ++e)
    for (std::int32_t i = 0; i < s.nd; ++i) seen[std::max(0, s.element_lm(e)[i])] = 1;
  ASSERT_EQ(std::count(seen.begin() + 1, seen.end(), 1), s.neq);
  compare_with_skyline(s, 11);
}

TEST(MumpsBridge, AgreesWithUnsymmetricSkylineOnPlaneMesh) {
  compare_with_skyline(fixtures::quad9_mesh(4, 3), 5);
}

// A solver failure's console: "Killing solver..." once, then the error line.
void expect_torn_down_once_before_the_error(const std::string& out) {
  const std::size_t kill = out.find(" Killing solver...");
  const std::size_t error = out.find(" ERROR IN SOLVER EXECUTION - STOPPING CALCULATION");
  ASSERT_NE(kill, std::string::npos) << out;
  ASSERT_NE(error, std::string::npos) << out;
  EXPECT_LT(kill, error);
  EXPECT_EQ(out.find(" Killing solver...", kill + 1), std::string::npos) << "torn down twice";
}

TEST(MumpsBridge, SingularMatrixStopsAfterTearDown) {
  TempDir dir;
  ConsoleCapture console;
  // The second row is missing from the file.
  write_triples({{1, 1, 4.0}, {1, 2, 1.0}});
  std::vector<double> x = {5.0, 5.0};
  int status = 0;
  try {
    solve_sparse(2, x);
    FAIL() << "singular system solved";
  } catch (const RunStop& stop) {
    status = stop.status;
  }
  const std::string out = console.text();
  EXPECT_NE(status, 0);
  EXPECT_FALSE(mumps_instance_live());
  EXPECT_EQ(MUMPAR.a, nullptr);
  expect_torn_down_once_before_the_error(out);
}

// A caller that asks for it gets a singular matrix back, with MUMPS's own
// codes, the instance torn down, to report it in its own words; a caller
// that does not stops as above.
TEST(MumpsBridge, SingularMatrixIsHandedBackToACallerThatAsks) {
  TempDir dir;
  ConsoleCapture console;
  write_triples({{1, 1, 1.0}, {1, 2, 2.0}, {2, 1, 2.0}, {2, 2, 4.0}});  // rank 1
  std::int32_t nz = 0;
  sparse_count(nz);
  sparse_write();
  sparse_kill();
  MUMINI(2, nz);
  MUMRDM(nz);
  bool singular = false;
  MUMFAC(MUMPAR, &singular);
  const std::string out = console.text();
  EXPECT_TRUE(singular);
  EXPECT_EQ(mumps_failure_info().info1, -10);
  EXPECT_FALSE(mumps_instance_live());
  EXPECT_FALSE(mumps_instance_kept());
  EXPECT_NE(out.find(" Killing solver..."), std::string::npos) << out;
  EXPECT_EQ(out.find("ERROR IN SOLVER EXECUTION"), std::string::npos) << out;
  // A sound system after it: factorised and solved afresh.
  write_triples({{1, 1, 4.0}, {1, 2, 1.0}, {2, 1, 2.0}, {2, 2, 3.0}});
  std::vector<double> x = {5.0, 5.0};
  ConsoleCapture quiet;
  solve_sparse(2, x);
  EXPECT_NEAR(x[0], 1.0, 1e-14);
  EXPECT_NEAR(x[1], 1.0, 1e-14);
}

// The same stop in a child process ends it with a non-zero exit status.
TEST(MumpsBridgeDeathTest, SingularMatrixExitsNonZero) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto run = [] {
    TempDir dir;
    const int status = run_program([] {
      write_triples({{1, 1, 1.0}, {1, 2, 2.0}, {2, 1, 2.0}, {2, 2, 4.0}});  // rank 1
      std::vector<double> x = {1.0, 2.0};
      solve_sparse(2, x);
    });
    std::exit(status);
  };
  EXPECT_EXIT(run(), [](int st) { return WIFEXITED(st) && WEXITSTATUS(st) != 0; }, "");
}

// The process under an address-space limit (ulimit -v) that leaves no room
// for the BLAS library's work buffer (128 MB): OpenBLAS maps it in the
// factorisation's first dgemm and, when the map fails, tries again without
// end; golt spun there for ever, deaf to SIGTERM. The run stops with the
// solver's error instead, before MUMPS starts. The limit is what the child
// holds and 64 MB; an alarm ends a child that hangs.
TEST(MumpsBridgeDeathTest, NoRoomForTheBlasBufferStopsWithTheSolversError) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "AddressSanitizer's shadow memory does not run under an address-space limit";
#endif
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto run = [] {
    alarm(60);
    TempDir dir;
    long held_kb = 0;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("VmSize:", 0) == 0) held_kb = std::atol(line.c_str() + 7);
    const rlim_t limit = static_cast<rlim_t>(held_kb + 64 * 1024) * 1024;
    const rlimit as{limit, limit};
    if (held_kb <= 0 || setrlimit(RLIMIT_AS, &as) != 0) std::exit(99);
    ConsoleCapture console;
    const int code = run_program([] {
      const fixtures::ElementSet s = fixtures::quad9_mesh(8, 8);
      std::vector<double> S(static_cast<std::size_t>(s.nd) * s.nd), R(s.neq, 1.0);
      sparse_init(0);
      for (std::int32_t e = 1; e <= s.ne; ++e) {
        fixtures::fill_element_matrix(3, e, s.nd, false, S.data());
        sparse_add_element(s.nd, s.element_lm(e), S.data());
      }
      solve_sparse(s.neq, R);
    });
    std::fputs(console.text().c_str(), stderr);
    std::exit(code);
  };
  EXPECT_EXIT(run(), testing::ExitedWithCode(1),
              "THE BLAS WORK BUFFER OF 128 MB DOES NOT FIT IN THE ADDRESS SPACE LEFT TO THE PROCESS \\(ulimit -v\\)"
              "(.|\n)*Killing solver(.|\n)*ERROR IN SOLVER EXECUTION - STOPPING CALCULATION");
}

TEST(MumpsBridge, ShortFileStopsWithEndOfFile) {
  TempDir dir;
  ConsoleCapture console;
  write_triples({{1, 1, 4.0}, {2, 2, 3.0}});
  std::int32_t nz = 0;
  sparse_count(nz);
  sparse_write();
  sparse_kill();
  MUMINI(2, nz + 1);  // one record more than the file holds
  EXPECT_TRUE(mumps_instance_live());
  try {
    MUMRDM(nz + 1);
    FAIL() << "read past the end of sparse.bin";
  } catch (const RunStop& stop) {
    EXPECT_NE(stop.status, 0);
  }
  const std::string out = console.text();
  EXPECT_NE(out.find("END OF FILE ON UNIT 987"), std::string::npos) << out;
  EXPECT_FALSE(mumps_instance_live());
  EXPECT_FALSE(fio::is_open(MUMPS_MATRIX_UNIT));
}

TEST(MumpsBridge, MissingFileStops) {
  TempDir dir;
  ConsoleCapture console;
  MUMINI(1, 1);
  EXPECT_THROW(MUMRDM(1), RunStop);
  EXPECT_FALSE(mumps_instance_live());
}

// Many iterations of the sparse path with a size that changes every time:
// each cycle allocates anew and releases everything (LeakSanitizer checks
// the release in the sanitizer build).
TEST(MumpsBridge, ManyCyclesWithChangingSizes) {
  TempDir dir;
  ConsoleCapture console;
  for (int cycle = 0; cycle < 150; ++cycle) {
    const std::int32_t n = 1 + cycle % 17;
    // Tridiagonal: 4 on the diagonal, -1 beside it; x = 1 gives R = A * 1.
    sparse_init(0);
    std::vector<double> R(n);
    for (std::int32_t i = 1; i <= n; ++i) {
      sparse_add(i, i, 4.0);
      R[i - 1] = 4.0;
      if (i > 1) sparse_add(i, i - 1, -1.0), R[i - 1] -= 1.0;
      if (i < n) sparse_add(i, i + 1, -1.0), R[i - 1] -= 1.0;
    }
    solve_sparse(n, R);
    for (std::int32_t i = 0; i < n; ++i) ASSERT_NEAR(R[i], 1.0, 1e-13) << "cycle " << cycle;
  }
  EXPECT_FALSE(mumps_instance_live());
}

// A system in coordinate form with the exact solution x* = 1 + sin(i)/2,
// diagonally dominant, its values depending on `seed`: the diagonal, the
// entries (i, i + d) for the offsets d and the entries of `pairs`, row by
// row. 40 equations are enough for the pattern not to be complete (PORD
// orders it).
struct Coordinates {
  std::int32_t n = 0;
  std::vector<std::int32_t> irn, jcn;
  std::vector<double> a, rhs, exact;
};

Coordinates banded(std::int32_t n, const std::vector<int>& offsets, int seed,
                   const std::vector<std::pair<int, int>>& pairs = {}) {
  std::vector<std::pair<int, int>> entries;
  for (std::int32_t i = 1; i <= n; ++i) {
    entries.emplace_back(i, i);
    for (int d : offsets)
      if (i + d >= 1 && i + d <= n) entries.emplace_back(i, i + d);
  }
  entries.insert(entries.end(), pairs.begin(), pairs.end());
  std::sort(entries.begin(), entries.end());
  Coordinates c;
  c.n = n;
  for (std::int32_t i = 0; i < n; ++i) c.exact.push_back(1.0 + 0.5 * std::sin(i + 1.0));
  c.rhs.assign(n, 0.0);
  for (auto [i, j] : entries) {
    const double v = i == j ? 6.0 + 0.1 * seed : -1.0 + 0.3 * std::sin(seed * 1.7 + i * 0.9 + j);
    c.irn.push_back(i);
    c.jcn.push_back(j);
    c.a.push_back(v);
    c.rhs[i - 1] += v * c.exact[j - 1];
  }
  return c;
}

// Structurally symmetric, as the element matrices make it: a tridiagonal
// band and one more pair of entries.
Coordinates symmetric(std::int32_t n, int seed, int i, int j) { return banded(n, {-1, 1}, seed, {{i, j}, {j, i}}); }

Coordinates reversed(Coordinates c) {
  std::reverse(c.irn.begin(), c.irn.end());
  std::reverse(c.jcn.begin(), c.jcn.end());
  std::reverse(c.a.begin(), c.a.end());
  return c;
}

// One iteration of the sparse path on `c`: its records written to
// "sparse.bin" in their order and read back by MUMRDM, or, `direct`, put
// straight into the instance's arrays (as sparse_extract does). Returns the
// solution.
std::vector<double> solve_coordinates(const Coordinates& c, bool direct = false) {
  const auto nz = static_cast<std::int32_t>(c.a.size());
  if (!direct) {
    std::ofstream file(SPARSE_FILE, std::ios::binary);
    for (std::size_t k = 0; k < c.a.size(); ++k) {
      file.write(reinterpret_cast<const char*>(&c.irn[k]), 4);
      file.write(reinterpret_cast<const char*>(&c.jcn[k]), 4);
      file.write(reinterpret_cast<const char*>(&c.a[k]), 8);
    }
  }
  MUMINI(c.n, nz);
  if (direct) {
    std::copy(c.irn.begin(), c.irn.end(), MUMPAR.irn);
    std::copy(c.jcn.begin(), c.jcn.end(), MUMPAR.jcn);
    std::copy(c.a.begin(), c.a.end(), MUMPAR.a);
  } else {
    MUMRDM(nz);
  }
  MUMFAC(MUMPAR);
  std::vector<double> x = c.rhs;
  MUMSOL(x.data());
  MUMKIL();
  return x;
}

void expect_exact(const Coordinates& c, const std::vector<double>& x, const char* label) {
  for (std::int32_t i = 0; i < c.n; ++i) ASSERT_NEAR(x[i], c.exact[i], 1e-12) << label << ", equation " << i + 1;
}

// Every iteration prints the same four lines, whether it analyses or not.
void expect_solver_lines(const std::string& out, const char* label) {
  std::size_t at = 0;
  for (const char* line : {" Initializing solver...", " Starting analysis...", " Starting factorization...",
                           " Killing solver..."}) {
    const std::size_t p = out.find(line, at);
    ASSERT_NE(p, std::string::npos) << label << ": " << line << " in\n" << out;
    at = p + 1;
  }
}

TEST(MumpsBridgeKeptAnalysis, ReusedOnlyForTheSamePatternAndGivesTheFactorsOfAFreshAnalysis) {
  TempDir dir;
  release_sparse_path_memory();
  struct Case {
    const char* what;
    Coordinates system;
    bool analysed;  // this iteration analyses
    bool kept;      // and keeps the instance for the next
    bool direct = false;
  };
  const Case cases[] = {
      {"first pattern", symmetric(40, 1, 1, 40), true, true},
      {"same pattern, new values", symmetric(40, 2, 1, 40), false, true},
      {"same pattern, values again new", symmetric(40, 3, 1, 40), false, true},
      {"same N and NZ, other entries", symmetric(40, 4, 1, 39), true, true},
      {"that pattern again", symmetric(40, 5, 1, 39), false, true},
      {"the same entries in another order", reversed(symmetric(40, 6, 1, 39)), true, true},
      {"one equation more", symmetric(41, 7, 1, 39), true, true},
      {"the first pattern again", symmetric(40, 8, 1, 40), true, true},
      // Arrays filled by the caller: nothing compared them with the analysis.
      {"the same pattern put into the arrays directly", symmetric(40, 9, 1, 40), true, true, true},
      {"and read from the file again", symmetric(40, 10, 1, 40), false, true},
      // MUMPS weighs the values of a structurally unsymmetric matrix in its
      // analysis (a column permutation and a scaling from them): such an
      // analysis serves one factorisation only.
      {"unsymmetric pattern", banded(40, {1, -2}, 11), true, false},
      {"the unsymmetric pattern again", banded(40, {1, -2}, 12), true, false},
      {"a symmetric pattern after it", symmetric(40, 13, 1, 40), true, true},
  };
  std::vector<std::vector<double>> solution;
  for (const Case& c : cases) {
    ConsoleCapture console;
    const std::int64_t before = mumps_analysis_count();
    solution.push_back(solve_coordinates(c.system, c.direct));
    EXPECT_EQ(mumps_analysis_count() - before, c.analysed ? 1 : 0) << c.what;
    expect_exact(c.system, solution.back(), c.what);
    expect_solver_lines(console.text(), c.what);
    EXPECT_FALSE(mumps_instance_live()) << c.what;
    EXPECT_EQ(mumps_instance_kept(), c.kept) << c.what;
    EXPECT_EQ(MUMPAR.irn, nullptr) << c.what;
  }
  // Each system solved again by an instance that starts from nothing: the
  // same solution to the bit.
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    ConsoleCapture console;
    release_sparse_path_memory();
    const std::int64_t before = mumps_analysis_count();
    const std::vector<double> fresh = solve_coordinates(cases[k].system);
    EXPECT_EQ(mumps_analysis_count() - before, 1);
    EXPECT_EQ(std::memcmp(fresh.data(), solution[k].data(), fresh.size() * sizeof(double)), 0)
        << cases[k].what << ": not the solution of a fresh analysis";
  }
  release_sparse_path_memory();
  EXPECT_FALSE(mumps_instance_kept());
}

// The same through "sparse.bin", as the iteration driver solves.
TEST(MumpsBridgeKeptAnalysis, FileReadSystemsOfOnePatternAnalysedOnce) {
  TempDir dir;
  ConsoleCapture console;
  release_sparse_path_memory();
  const std::int64_t before = mumps_analysis_count();
  for (int seed = 1; seed <= 3; ++seed) {
    const Coordinates c = banded(30, {-3, -1, 1, 3}, seed);
    sparse_init(0);
    for (std::size_t k = 0; k < c.a.size(); ++k) sparse_add(c.irn[k], c.jcn[k], c.a[k]);
    std::vector<double> x = c.rhs;
    solve_sparse(c.n, x);
    expect_exact(c, x, "file");
  }
  EXPECT_EQ(mumps_analysis_count() - before, 1);
  release_sparse_path_memory();
}

// A singular matrix on the kept pattern: the failure of the factorisation
// alone tears the kept instance down and stops the run as any other.
TEST(MumpsBridgeKeptAnalysis, FailureOnAKeptAnalysisTearsTheInstanceDown) {
  TempDir dir;
  release_sparse_path_memory();
  Coordinates c = symmetric(40, 1, 1, 40);
  {
    ConsoleCapture console;
    expect_exact(c, solve_coordinates(c), "before the failure");
  }
  ASSERT_TRUE(mumps_instance_kept());
  for (std::size_t k = 0; k < c.a.size(); ++k)
    if (c.irn[k] == 7) c.a[k] = 0.0;  // row 7 empty in value, not in pattern
  const std::int64_t before = mumps_analysis_count();
  int status = 0;
  ConsoleCapture console;
  try {
    solve_coordinates(c);
    ADD_FAILURE() << "singular system solved";
  } catch (const RunStop& stop) {
    status = stop.status;
  }
  const std::string out = console.text();
  EXPECT_NE(status, 0);
  EXPECT_EQ(mumps_analysis_count(), before) << "the kept analysis was not used";
  EXPECT_FALSE(mumps_instance_live());
  EXPECT_FALSE(mumps_instance_kept());
  EXPECT_EQ(MUMPAR.a, nullptr);
  expect_torn_down_once_before_the_error(out);
}

// An iteration stopped between MUMINI and MUMFAC while an analysis is kept:
// the end of the run leaves nothing set up, and so does the next MUMINI
// when no end of run came between; either way the next system is analysed
// afresh and solved right.
TEST(MumpsBridgeKeptAnalysis, InterruptedIterationLeavesNoInstanceBehind) {
  TempDir dir;
  ConsoleCapture console;
  const Coordinates c = symmetric(40, 1, 1, 40);
  const auto nz = static_cast<std::int32_t>(c.a.size());
  for (const bool end_of_run : {true, false}) {
    release_sparse_path_memory();
    expect_exact(c, solve_coordinates(c), "first");
    ASSERT_TRUE(mumps_instance_kept());
    MUMINI(c.n, nz);  // the iteration that does not get to MUMFAC
    std::copy(c.irn.begin(), c.irn.end(), MUMPAR.irn);
    std::copy(c.jcn.begin(), c.jcn.end(), MUMPAR.jcn);
    EXPECT_TRUE(mumps_instance_live());
    if (end_of_run) {
      release_sparse_path_memory();
      EXPECT_FALSE(mumps_instance_live());
      EXPECT_FALSE(mumps_instance_kept());
      EXPECT_EQ(MUMPAR.irn, nullptr);
    }
    const std::int64_t before = mumps_analysis_count();
    expect_exact(c, solve_coordinates(c), end_of_run ? "after the end of the run" : "next iteration");
    EXPECT_EQ(mumps_analysis_count() - before, 1) << end_of_run;
  }
  release_sparse_path_memory();
}

}  // namespace
}  // namespace golt
