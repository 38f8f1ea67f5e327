// The sparse path of whole runs: a lid-driven cavity just large enough
// (about 5,000 equations) for a MUMPS build with several orderings to pick a
// threaded graph partitioner by itself. The same deck gives the same listing
// to the byte in two runs; MUMPS orders with PORD and the process keeps to
// one thread; a second run in the same process starts from nothing. The
// Newton iterations of a run share one analysis of their pattern, and a run
// that stops leaves no MUMPS instance behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>

#include "driver/platform/units.hpp"
#include "solvers/mumps_bridge.hpp"
#include "support/plane_deck.hpp"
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

}  // namespace
}  // namespace golt
