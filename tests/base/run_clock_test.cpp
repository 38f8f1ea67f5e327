// The run clock: the walk of the periods and steps (base/run_clock.hpp).
#include "base/run_clock.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace golt {
namespace {

struct Seen {
  std::int32_t period, number, made;
  double time, DT;
};

std::vector<Seen> walk(const RunClock& clock) {
  std::vector<Seen> seen;
  clock.each([&](const RunStep& s) { seen.push_back({s.period, s.number, s.made, s.time, s.DT}); });
  return seen;
}

// The step numbers and periods of the walk against the rule of the
// TIME-STEP-CARDs: period I makes NKORP(I) steps, a negative count makes none
// and lowers the numbers of the steps after it, 0 adds nothing.
TEST(RunClock, StepNumbersAndPeriodsFollowTheCounts) {
  struct Case {
    const char* what;
    std::vector<std::int32_t> nkorp;
    std::int32_t start;
    std::vector<std::int32_t> numbers, periods;
    std::int32_t end;  // K after the walk
  };
  const std::vector<Case> cases = {
      {"one period", {3}, 0, {1, 2, 3}, {1, 1, 1}, 3},
      {"a negative count between two periods", {3, -1, 2}, 0, {1, 2, 3, 3, 4}, {1, 1, 1, 3, 3}, 4},
      {"a leading negative count and an empty period", {-2, 0, 3}, 0, {-1, 0, 1}, {3, 3, 3}, 1},
      {"a trailing negative count lowers no step", {2, 3, -4}, 0, {1, 2, 3, 4, 5}, {1, 1, 2, 2, 2}, 1},
      {"two negative counts in a row", {2, -1, -1, 2}, 0, {1, 2, 1, 2}, {1, 1, 4, 4}, 2},
      {"a continued run starts after its file's step", {2, -1, 1}, 7, {8, 9, 9}, {1, 1, 3}, 9},
      {"no step", {0, -3}, 0, {}, {}, -3},
  };
  const std::vector<double> dt(8, 0.25);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunClock clock;
    clock.steps = c.start;
    clock = clock.with_periods(c.nkorp.data(), dt.data(), static_cast<std::int32_t>(c.nkorp.size()));
    const std::vector<Seen> seen = walk(clock);
    ASSERT_EQ(seen.size(), c.numbers.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
      EXPECT_EQ(seen[i].number, c.numbers[i]) << i;
      EXPECT_EQ(seen[i].period, c.periods[i]) << i;
      EXPECT_EQ(seen[i].made, static_cast<std::int32_t>(i) + 1) << i;  // distinct where numbers repeat
    }
    EXPECT_EQ(clock.count(), static_cast<std::int64_t>(c.numbers.size()));
    EXPECT_EQ(clock.end_number(), c.end);
    RunStep first, last;
    EXPECT_EQ(clock.first(first), !c.numbers.empty());
    EXPECT_EQ(clock.last(last), !c.numbers.empty());
    if (!c.numbers.empty()) {
      EXPECT_EQ(first.number, c.numbers.front());
      EXPECT_EQ(last.number, c.numbers.back());
      EXPECT_EQ(last.period, c.periods.back());
    }
  }
}

// The time of a step is the start time plus the DT of every step to it,
// added one at a time; the steps carry their own DT and the step before.
TEST(RunClock, TimesAreSummedStepByStepAndEachStepKnowsTheOneBefore) {
  const std::int32_t nkorp[] = {3, -1, 2};
  const double dt[] = {0.1, 9.0, 0.5};
  const RunClock clock = RunClock{}.with_periods(nkorp, dt, 3);
  const std::vector<Seen> seen = walk(clock);
  ASSERT_EQ(seen.size(), 5u);
  double t = 0.0;
  const double sizes[] = {0.1, 0.1, 0.1, 0.5, 0.5};
  for (int i = 0; i < 5; ++i) {
    t += sizes[i];
    EXPECT_EQ(seen[i].time, t) << i;  // the very sums, not products
    EXPECT_EQ(seen[i].DT, sizes[i]) << i;
  }
  // Ten steps of 0.1 end where the step loop's additions end, short of
  // 10 x 0.1 = 1.
  const std::int32_t ten[] = {10};
  RunStep end;
  ASSERT_TRUE(RunClock{}.with_periods(ten, dt, 1).last(end));
  double sum = 0.0;
  for (int i = 0; i < 10; ++i) sum += 0.1;
  EXPECT_EQ(end.time, sum);
  EXPECT_LT(end.time, 1.0);
  // The end as the periods state it: 10 x 0.1, exactly 1; from a start at
  // 2, with the periods that make no step left out.
  EXPECT_EQ(RunClock{}.with_periods(ten, dt, 1).stated_end(), 1.0);
  RunClock later;
  later.before = 2.0;
  EXPECT_EQ(later.with_periods(nkorp, dt, 3).stated_end(), 2.0 + 3 * 0.1 + 2 * 0.5);

  RunStep s;
  ASSERT_TRUE(clock.next(s));
  EXPECT_EQ(s.previous_number, 0);
  EXPECT_EQ(s.previous_DT, 0.0);  // the run's first step has none of its own
  while (s.made < 4) ASSERT_TRUE(clock.next(s));
  // Step 3 again (the negative count), in period 3: the step before it is
  // step 3 of period 1, of DT 0.1.
  EXPECT_EQ(s.number, 3);
  EXPECT_EQ(s.previous_number, 3);
  EXPECT_EQ(s.previous_DT, 0.1);
  EXPECT_EQ(s.DT, 0.5);
  ASSERT_TRUE(clock.next(s));
  EXPECT_FALSE(clock.next(s));
  EXPECT_EQ(s.made, 5);  // the last step is left as it was
}

// A continued run goes on from its restart file's step and time and reaches
// the very times of the run it continues; the start time offset is added
// to the sums apart.
TEST(RunClock, AContinuedRunReachesTheTimesOfTheUninterruptedRun) {
  const std::int32_t whole[] = {4, 5};
  const double dt[] = {0.1, 0.03};
  const std::vector<Seen> all = walk(RunClock{}.with_periods(whole, dt, 2));
  ASSERT_EQ(all.size(), 9u);
  // Continued after step 6 (two steps into period 2): the deck now gives
  // the three steps left.
  const std::int32_t rest[] = {3};
  RunClock continued;
  continued.steps = all[5].number, continued.before = all[5].time, continued.offset = 2.5;
  const std::vector<Seen> after = walk(continued.with_periods(rest, dt + 1, 1));
  ASSERT_EQ(after.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(after[i].number, all[6 + i].number);
    EXPECT_EQ(after[i].time, all[6 + i].time);
  }
  EXPECT_EQ(continued.at(after[2].time), all[8].time + 2.5);
  EXPECT_EQ(continued.start(), all[5].time + 2.5);
  RunClock none;
  EXPECT_EQ(none.at(0.7), 0.7);
}

// The radial expansion's restart of the time: the step in hand takes t = 0
// and the steps after it count from there.
TEST(RunClock, ARestartedTimeCountsOnFromZero) {
  const std::int32_t nkorp[] = {4};
  const double dt[] = {0.25};
  const RunClock clock = RunClock{}.with_periods(nkorp, dt, 1);
  std::vector<double> times;
  for (RunStep s; clock.next(s);) {
    if (s.number == 2) RunClock::restart_time(s);
    times.push_back(s.time);
  }
  EXPECT_EQ(times, (std::vector<double>{0.25, 0.0, 0.25, 0.5}));
}

// Where the run starts: from rest at 0; a continued run (IREST = 3) at its
// file's step and time, and its offset; INITIAL.UNV's start time as the
// offset.
TEST(RunClock, TheRunsClockStartsWhereTheRunDoes) {
  const RSTFIL_t saved = RSTFIL;
  const INIUNV_t saved_unv = INIUNV;
  const std::int32_t nkorp[] = {2};
  const double dt[] = {0.5};
  RSTFIL = {};
  RSTFIL.IREST = 2, RSTFIL.K0 = 5, RSTFIL.TIME0 = 3.0, RSTFIL.TIME_OFFSET = 1.0;
  INIUNV.INITUN = 0;
  RunClock c = run_clock(nkorp, dt, 1);
  EXPECT_EQ(c.steps, 0);
  EXPECT_EQ(c.before, 0.0);
  EXPECT_EQ(c.offset, 0.0);  // a run that keeps a file but does not continue one
  RSTFIL.IREST = 3;
  c = run_clock(nkorp, dt, 1);
  RunStep s;
  ASSERT_TRUE(c.first(s));
  EXPECT_EQ(s.number, 6);
  EXPECT_EQ(s.time, 3.5);
  EXPECT_EQ(c.at(s.time), 4.5);
  RSTFIL = {};
  INIUNV.INITUN = 1, INIUNV.TIMINI = 10.0;
  c = run_clock(nkorp, dt, 1);
  EXPECT_EQ(c.start(), 10.0);
  RSTFIL = saved;
  INIUNV = saved_unv;
}

}  // namespace
}  // namespace golt
