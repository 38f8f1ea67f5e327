// Time functions: linear interpolation inside the table, the nearest end
// outside it (with the two listing messages), and the prescribed values.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/common_records.hpp"
#include "driver/program_reset.hpp"
#include "base/platform/stop.hpp"
#include "base/platform/units.hpp"
#include "base/time_functions.hpp"
#include "motion/pulsating_chamber.hpp"
#include "support/test_support.hpp"

namespace golt {
namespace {

constexpr int MSG_UNIT = 77;  // never opened: its records go to fort.77

// TABF(2, NTABFT, MAXTFT) from one list of points per function.
std::vector<double> make_tabf(const std::vector<std::vector<std::pair<double, double>>>& fns,
                              int maxtft) {
  const int ntabft = static_cast<int>(fns.size());
  std::vector<double> tabf(2 * ntabft * maxtft, 0.0);
  for (int kf = 0; kf < ntabft; ++kf)
    for (std::size_t j = 0; j < fns[kf].size(); ++j) {
      tabf[0 + 2 * (kf + ntabft * j)] = fns[kf][j].first;
      tabf[1 + 2 * (kf + ntabft * j)] = fns[kf][j].second;
    }
  return tabf;
}

int count(const std::string& text, const std::string& what) { return test::occurrences(text, what); }

// Number of time-function messages written so far (each is two records).
int message_count(const test::TempDir& dir) {
  fio::close_unit(MSG_UNIT);
  if (!fio::file_exists((dir / "fort.77").string())) return 0;
  const std::string text = test::read_file(dir / "fort.77");
  const int n = count(text, " WRONG DATA INPUT FOR TIME FUNCTION\n");
  EXPECT_EQ(count(text, " TIME STEP OVER SIZE OF TIME FUNCTION\n"), n);
  return n;
}

struct Case {
  const char* name;
  std::vector<std::pair<double, double>> points;
  double T;
  double expected;
  bool message;
};

TEST(TimeFunction, TableOfCases) {
  const std::vector<std::pair<double, double>> ramp = {{0.0, 0.0}, {1.0, 10.0}, {2.0, 30.0}};
  const std::vector<Case> cases = {
      {"inner interval", ramp, 0.5, 5.0, false},
      {"second interval", ramp, 1.5, 20.0, false},
      {"inner point exactly", ramp, 1.0, 10.0, false},
      {"last point exactly", ramp, 2.0, 30.0, false},
      {"last point within rounding", ramp, 2.0 * (1.0 - 4e-16), 30.0, false},
      {"beyond the last point", ramp, 3.0, 30.0, true},
      {"before the first point", {{0.5, 4.0}, {1.0, 8.0}}, 0.2, 4.0, true},
      {"one-point function", {{0.0, 7.0}}, 0.3, 7.0, true},
      {"no points", {}, 0.3, 0.0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const auto tabf = make_tabf({c.points}, 3);
    double F = -999.0, T = c.T;
    TIMFUN(tabf.data(), F, T, static_cast<int>(c.points.size()), 1, 1, MSG_UNIT);
    EXPECT_NEAR(F, c.expected, 1e-12);
    EXPECT_EQ(T, c.T);
    EXPECT_EQ(message_count(dir), c.message ? 1 : 0);
  }
}

TEST(TimeFunction, AccumulatedStepTimeReachesTheLastPoint) {
  // Twenty steps of 0.1 sum to just below 2.0; the table ends at 2.0.
  test::TempDir dir;
  const auto tabf = make_tabf({{{0.0, 1.0}, {2.0, 5.0}}}, 2);
  double T = 0.0;
  for (int i = 0; i < 20; ++i) T += 0.1;
  ASSERT_NE(T, 2.0);
  double F = 0.0;
  TIMFUN(tabf.data(), F, T, 2, 1, 1, MSG_UNIT);
  EXPECT_NEAR(F, 5.0, 1e-12);
  EXPECT_EQ(message_count(dir), 0);
}

// A time at or below zero reads as 1e-20, inside a table that starts at 0,
// and the caller's step time is left as it was (it is passed by value).
TEST(TimeFunction, ZeroTimeTakesTheFirstValue) {
  test::TempDir dir;
  const auto tabf = make_tabf({{{0.0, 3.0}, {1.0, 4.0}}}, 2);
  double F = 0.0;
  TIMFUN(tabf.data(), F, 0.0, 2, 1, 1, MSG_UNIT);
  EXPECT_NEAR(F, 3.0, 1e-15);
  EXPECT_EQ(message_count(dir), 0);
}

TEST(TimeFunction, SecondFunctionOfTheTableIsReadWithItsStride) {
  test::TempDir dir;
  const auto tabf =
      make_tabf({{{0.0, 0.0}, {1.0, 1.0}}, {{0.0, 100.0}, {1.0, 200.0}, {2.0, 0.0}}}, 3);
  double F = 0.0, T = 1.5;
  TIMFUN(tabf.data(), F, T, 3, 2, 2, MSG_UNIT);
  EXPECT_NEAR(F, 100.0, 1e-12);
}

// The listing notes every evaluation outside a table; the console is told
// once per function, at its first, with the function, the time and the value
// held.
TEST(TimeFunction, FirstOverrunOfEachFunctionIsToldOnTheConsole) {
  test::TempDir dir;
  reset_time_function_overruns();
  const auto tabf = make_tabf({{{0.0, 0.0}, {1.0, 2.0}}, {{0.0, 5.0}, {4.0, 6.0}}}, 2);
  testing::internal::CaptureStdout();
  double F = 0.0;
  for (double T : {0.5, 1.5, 2.5, 3.5}) TIMFUN(tabf.data(), F, T, 2, 1, 2, MSG_UNIT);
  TIMFUN(tabf.data(), F, 4.5, 2, 2, 2, MSG_UNIT);
  fio::flush_all();
  const std::string console = testing::internal::GetCapturedStdout();
  EXPECT_EQ(message_count(dir), 4);
  EXPECT_EQ(count(console, " *** TIME FUNCTION "), 2) << console;
  EXPECT_NE(console.find(" *** TIME FUNCTION 1 IS EVALUATED AT T = 1.5000E+00, OUTSIDE ITS TABLE (T = 0.0000E+00 TO "
                         "1.0000E+00): THE VALUE OF ITS NEAREST END, 2.0000E+00, IS HELD"),
            std::string::npos)
      << console;
  EXPECT_NE(console.find(" *** TIME FUNCTION 2 IS EVALUATED AT T = 4.5000E+00"), std::string::npos) << console;
  reset_time_function_overruns();
}

// A function without points has no table: the listing says so after its
// two messages, as the console does once (before, the listing spoke only of
// a time step over the size of the function).
TEST(TimeFunction, AnEmptyFunctionIsNamedOnTheListing) {
  test::TempDir dir;
  reset_time_function_overruns();
  const auto tabf = make_tabf({{{0.0, 5.0}, {4.0, 6.0}}, {}}, 2);
  testing::internal::CaptureStdout();
  double F = -1.0;
  TIMFUN(tabf.data(), F, 1.0, 0, 2, 2, MSG_UNIT);
  TIMFUN(tabf.data(), F, 2.0, 0, 2, 2, MSG_UNIT);
  EXPECT_EQ(F, 0.0);
  // A function with points evaluated outside its table keeps its messages.
  TIMFUN(tabf.data(), F, 5.0, 2, 1, 2, MSG_UNIT);
  fio::flush_all();
  const std::string console = testing::internal::GetCapturedStdout();
  EXPECT_EQ(message_count(dir), 3);
  const std::string listing = test::read_file(dir / "fort.77");
  EXPECT_EQ(count(listing, " *** TIME FUNCTION 2 HAS NO POINTS: ITS VALUE AT T = "), 2) << listing;
  EXPECT_NE(listing.find("HAS NO POINTS: ITS VALUE AT T = 2.0000E+00 IS TAKEN AS 0"), std::string::npos) << listing;
  EXPECT_EQ(count(listing, "HAS NO POINTS"), 2) << listing;
  EXPECT_EQ(count(console, " *** TIME FUNCTION 2 HAS NO POINTS"), 1) << console;
  reset_time_function_overruns();
}

class PrescribedValues : public ::testing::Test {
 protected:
  void SetUp() override { reset_common_records(); }
  void TearDown() override { reset_common_records(); }
};

TEST_F(PrescribedValues, CurrentSlotsTakeAmplitudeTimesFunctionAndLaterRecordsWin) {
  test::TempDir dir;
  const int NP = 2;
  std::vector<double> gnode(12 * NP, -1.0);
  const auto tabf = make_tabf({{{0.0, 0.0}, {1.0, 2.0}}, {{0.0, 1.0}, {1.0, 1.0}}}, 2);
  const std::vector<std::int32_t> itfmax = {2, 2};
  // node, dof, function
  const std::vector<std::int32_t> nzad = {2, 1, 1, 1, 5, 2, 2, 1, 2};
  const std::vector<double> zadvr = {3.0, 40.0, 7.0};
  double T = 0.5;
  ZADVRE(gnode.data(), zadvr.data(), nzad.data(), tabf.data(), T, itfmax.data(), 2, MSG_UNIT, 3,
         NP, nullptr);
  auto g = [&](int i, int k, int n) { return gnode[(i - 1) + 2 * ((k - 1) + 6 * (n - 1))]; };
  EXPECT_DOUBLE_EQ(g(2, 1, 2), 7.0);   // the later record for node 2, dof 1
  EXPECT_DOUBLE_EQ(g(2, 5, 1), 40.0);
  EXPECT_DOUBLE_EQ(g(1, 1, 2), -1.0);  // previous values untouched
  EXPECT_DOUBLE_EQ(g(2, 2, 2), -1.0);
  EXPECT_EQ(message_count(dir), 0);
}

TEST_F(PrescribedValues, PulsatingChamberScalesEveryValue) {
  test::TempDir dir;
  WALMOT.MODMOT = 1;
  WALMOT.TPERM = 0.8;
  WALMOT.DMOT = 0.02;
  WALMOT.VOLCHG = 0.5;
  WALMOT.VOLBAS = 1e-4;
  std::vector<double> gnode(12, 0.0);
  const auto tabf = make_tabf({{{0.0, 1.0}, {1.0, 1.0}}}, 2);
  const std::vector<std::int32_t> itfmax = {2};
  const std::vector<std::int32_t> nzad = {1, 3, 1, 1, 5, 1};
  const std::vector<double> zadvr = {2.0, 3.0};
  double T = 0.1;
  ZADVRE(gnode.data(), zadvr.data(), nzad.data(), tabf.data(), T, itfmax.data(), 1, MSG_UNIT, 2,
         1, nullptr);
  const double c = PULFLX(0.1);
  ASSERT_TRUE(std::isfinite(c));
  ASSERT_NE(c, 1.0);
  EXPECT_DOUBLE_EQ(gnode[1 + 2 * 2], 2.0 * c);
  EXPECT_DOUBLE_EQ(gnode[1 + 2 * 4], 3.0 * c);
}

TEST_F(PrescribedValues, RecordOutsideTheTablesStopsTheRun) {
  test::TempDir dir;
  std::vector<double> gnode(12, 0.0);
  const auto tabf = make_tabf({{{0.0, 1.0}, {1.0, 1.0}}}, 2);
  const std::vector<std::int32_t> itfmax = {2};
  const std::vector<double> zadvr = {1.0};
  for (const std::vector<std::int32_t>& bad :
       {std::vector<std::int32_t>{2, 1, 1}, {1, 7, 1}, {1, 1, 2}, {0, 1, 1}}) {
    double T = 0.5;
    EXPECT_THROW(ZADVRE(gnode.data(), zadvr.data(), bad.data(), tabf.data(), T, itfmax.data(), 1,
                        MSG_UNIT, 1, 1, nullptr),
                 RunStop);
  }
}

}  // namespace
}  // namespace golt
