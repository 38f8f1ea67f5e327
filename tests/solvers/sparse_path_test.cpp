// The sparse path of whole runs: a lid-driven cavity just large enough
// (about 5,000 equations) for a MUMPS build with several orderings to pick a
// threaded graph partitioner by itself. The same deck gives the same listing
// to the byte in two runs; MUMPS orders with PORD and the process keeps to
// one thread; a second run in the same process starts from nothing. The
// Newton iterations of a run share one analysis of their pattern, and a run
// that stops leaves no MUMPS instance behind. A mesh whose skyline profile
// would pass 2^31 terms solves on the sparse path, which needs none.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "base/platform/units.hpp"
#include "solvers/mumps_bridge.hpp"
#include "support/plane_deck.hpp"
#include "support/spatial_deck.hpp"
#include "support/test_support.hpp"

namespace golt {
namespace {

// The lid-driven cavity at Re 100 on n x n 9-node elements.
test::PlaneDeck cavity(int n) {
  test::PlaneDeck d;
  d.title = "CAVITY RE 100 SPARSE";
  d.nodes = 9;
  d.nx = d.ny = n;
  d.visc = 0.01;
  d.epstr = 1e-6;
  d.indspa = 1;
  d.fixed = [](double x, double y, int k) {
    if (k == 1 || k == 2) return x == 0.0 || x == 1.0 || y == 0.0 || y == 1.0;
    return k == 4 && x == 0.0 && y == 0.0;
  };
  d.value = [](double x, double y, int k) { return (k == 1 && y == 1.0 && x > 0.0 && x < 1.0) ? 1.0 : 0.0; };
  return d;
}

std::string cavity_deck() { return cavity(24).text(); }

int threads_of_this_process() {
  const std::filesystem::directory_iterator tasks("/proc/self/task");
  return static_cast<int>(std::distance(begin(tasks), end(tasks)));
}

TEST(SparsePath, TwoRunsOfOneDeckGiveTheSameListing) {
  const std::string deck = cavity_deck();
  std::string listing[2];
  for (std::string& l : listing) {
    test::TempDir dir;
    test::write_file(dir / "cavity.dat", deck);
    const test::RunResult r = test::run_golt(dir.path(), "cavity.dat\n\n\n");
    ASSERT_EQ(r.status, 0) << r.out;
    l = test::read_file(dir / "cavity.lst");
  }
  ASSERT_NE(listing[0].find("ITERATION"), std::string::npos);
  EXPECT_TRUE(listing[0] == listing[1]) << "the listings of two runs differ";
}

TEST(SparsePath, OrdersWithPordOnOneThreadAndStartsAfreshInTheSameProcess) {
  const std::string deck = cavity_deck();
  std::string listing[2];
  for (std::string& l : listing) {
    test::TempDir dir;
    test::write_file(dir / "cavity.dat", deck);
    ASSERT_EQ(test::run_deck_in_process("cavity.dat"), 0);
    l = test::read_file(dir / "cavity.lst");
    // INFOG(7): the ordering MUMPS actually used in the last analysis.
    EXPECT_EQ(MUMPAR.infog[6], 4) << "not PORD";
    EXPECT_EQ(threads_of_this_process(), 1);
    EXPECT_FALSE(mumps_instance_live());
    EXPECT_EQ(MUMPAR.irn, nullptr);
  }
  EXPECT_TRUE(listing[0] == listing[1]) << "the second run in one process differs from the first";
}

std::size_t occurrences(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

// A small cavity at Re 100. The first Newton iteration starts from rest, so
// its matrix lacks the convective entries (the store keeps no exact zero):
// that pattern and the next are analysed (no more than these two), the
// later iterations reuse the second analysis. The run that converges and
// the one stopped at its iteration limit (MAXIT = 4) both end with no
// instance set up, and the second converging run in the process analyses
// afresh.
TEST(SparsePath, NewtonIterationsShareOneAnalysisAndAStoppedRunLeavesNoInstance) {
  struct Case {
    const char* what;
    int maxit;
    bool stops;
  };
  for (const Case& c : {Case{"converging", 30, false}, Case{"converging again", 30, false},
                        Case{"stopped at the iteration limit", 4, true}}) {
    test::PlaneDeck d = cavity(4);
    d.epstr = 1e-10;
    d.maxit = c.maxit;
    test::TempDir dir;
    test::write_file(dir / "small.dat", d.text());
    const std::int64_t before = mumps_analysis_count();
    testing::internal::CaptureStdout();
    const int status = test::run_deck_in_process("small.dat");
    fio::flush_all();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status != 0, c.stops) << c.what << "\n" << out;
    const std::size_t factorisations = occurrences(out, " Starting factorization...");
    EXPECT_GE(factorisations, 4u) << c.what;
    EXPECT_LE(mumps_analysis_count() - before, 2) << c.what;
    EXPECT_EQ(occurrences(out, " Starting analysis..."), factorisations) << c.what;
    EXPECT_FALSE(mumps_instance_live()) << c.what;
    EXPECT_FALSE(mumps_instance_kept()) << c.what;
  }
}

// Conduction along a bar of 10-node cells (1 x 1 x 4000 cells), T = 0 at
// x = 0 and 1 at the far end, its nodes numbered in a random order: about
// 72,000 equations whose skyline profile would hold some 2.3e9 terms, more
// than 32-bit addresses reach. The sparse path builds no profile and gives
// the linear answer; a skyline solver refuses the deck at input.
std::string scrambled_bar(int indspa, std::vector<std::array<double, 3>>& at) {
  test::SpatialDeck d;
  d.kind = 10;
  d.nx = 4000, d.ny = d.nz = 1;
  d.Lx = 1000.0;
  d.indfl = 2, d.indspa = indspa;
  const double L = d.Lx;
  d.fixed = [L](double x, double, double, int dof) { return dof == 5 && (x == 0.0 || x == L); };
  d.value = [L](double x, double, double, int) { return x / L; };
  const auto xyz = d.coordinates();
  std::vector<int> renumber(xyz.size());
  std::iota(renumber.begin(), renumber.end(), 1);
  std::shuffle(renumber.begin(), renumber.end(), std::mt19937(38));
  at.assign(xyz.size(), {});
  for (std::size_t n = 0; n < xyz.size(); ++n) at[renumber[n] - 1] = xyz[n];
  std::string deck;
  auto fixed = [&](int n, int dof) { return d.fixed(at[n - 1][0], at[n - 1][1], at[n - 1][2], dof) || dof == 4; };
  d.head_cards(deck, at, fixed);
  d.group_cards(deck, d.net(), 10);
  int e = 0;
  for (const auto& c : d.cells()) {
    char b[16];
    std::snprintf(b, sizeof b, "%10d", ++e);
    deck += b;
    for (int v = 0; v < 10; ++v) {
      std::snprintf(b, sizeof b, "%10d", renumber[c.n[v] - 1]);
      deck += b;
    }
    deck += '\n';
  }
  d.tail_cards(deck, at, [&](int n, int dof) { return dof == 5 && fixed(n, dof); });
  return deck;
}

TEST(SparsePath, AMeshBeyondTheSkylineProfileSolves) {
  std::vector<std::array<double, 3>> at;
  {
    test::TempDir dir;
    test::write_file(dir / "bar.dat", scrambled_bar(1, at));
  ASSERT_EQ(test::run_deck_in_process("bar.dat"), 0) << test::tail(test::read_file(dir / "bar.lst"));
    double worst = 0.0;
    for (std::size_t n = 0; n < at.size(); ++n)
      worst = std::max(worst, std::fabs(test::node_value(static_cast<int>(n) + 1, 5) - at[n][0] / 1000.0));
    EXPECT_LT(worst, 1e-9);
  }
  {
    test::TempDir dir;
    test::write_file(dir / "bar.dat", scrambled_bar(0, at));
    const test::RunResult r = test::run_golt(dir.path(), "bar.dat\n\n\n", 60);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("NO MEMORY FOR SOLVING THE PROBLEM!!!"), std::string::npos) << r.out;
    // The way out is named, on the console and in the listing.
    const char* advice = "SOLVE THE DECK WITH THE SPARSE SOLVER, INDSPA=1 ON BASIC-DATA-2 (OR RENUMBER THE NODES";
    EXPECT_NE(r.out.find(advice), std::string::npos) << r.out;
    EXPECT_NE(test::read_file(dir / "bar.lst").find(advice), std::string::npos);
    EXPECT_EQ(r.out.find("ITER="), std::string::npos);
  }
}

}  // namespace
}  // namespace golt
