// The period/step loop and the step driver, with a test iteration driver
// that records what each step sees.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/common_records.hpp"
#include "base/control_blocks.hpp"
#include "base/platform/stop.hpp"
#include "base/platform/units.hpp"
#include "driver/step_loop.hpp"
#include "base/work_array.hpp"
#include "problem_fixture.hpp"
#include "support/test_support.hpp"

namespace golt {
namespace {

// These tests run TIMLOP on a small problem with the iteration driver replaced by a recorder, so
// no equations are solved. For each step the recorder appends one Seen to a shared list, holding
// the step and period numbers, the time, the segment positions and the first words of CORDO and R
// as found on entry. The tests then compare that list, and the listing written on unit 56, with
// hand-worked values. The fixture empties the list and installs the recorder before each test.
struct Seen {
  std::int32_t K, IPER;
  double TIME;
  std::int32_t LVMESH_word, LR_end;
  double carried, cleared;
};
std::vector<Seen> seen;

// Converts an address in the work array to its 1-based index in 32-bit words, the same count as
// LFREE, so the base itself is word 1.
std::int64_t word_of(const void* p) {
  return (reinterpret_cast<const std::int32_t*>(p) - workar().base) + 1;
}

void recording_driver(StepContext& s) {
  // The record is taken before the two writes below, so a step sees what the previous one left,
  // not its own marks.
  seen.push_back({s.ic->KKORAK, s.IPER, s.rc->VVREME, static_cast<std::int32_t>(word_of(s.VMESH)),
                  s.LSTEPEND, s.CORDO[0], s.R[0]});
  // Leave values behind: the carried segments keep them, the rest is cleared.
  s.CORDO[0] = 7.0;
  s.R[0] = 9.0;
}

using test::SmallProblem;

class StepLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    seen.clear();
    set_iteration_driver(&recording_driver);
    fio::OpenSpec how;
    how.path = (dir.path() / "run.lst").string();
    how.status = fio::Status::Replace;
    ASSERT_TRUE(fio::open_unit(56, how));
  }
  void TearDown() override {
    set_iteration_driver(nullptr);
    fio::close_unit(56);
  }
  // Returns the status carried by RunStop, or -1 if TIMLOP comes back without throwing, so a 0
  // proves that the run ended through the stop.
  int run(const SmallProblem& p, const std::vector<std::int32_t>& nkorp, const std::vector<double>& dt) {
    try {
      TIMLOP(nkorp.data(), dt.data(), static_cast<std::int32_t>(nkorp.size()), p.LHEAD, p.LFREE);
    } catch (const RunStop& s) {
      return s.status;
    }
    return -1;
  }
  test::TempDir dir;
};

TEST_F(StepLoop, TimeIsAccumulatedAndStepsCountAcrossPeriods) {
  const std::vector<std::int32_t> nkorp = {3, -1, 2};
  const std::vector<double> dt = {0.1, 9.0, 0.5};
  SmallProblem p(nkorp, dt);
  EXPECT_EQ(run(p, nkorp, dt), 0);
  ASSERT_EQ(seen.size(), 5u);
  const double times[] = {0.1, 0.2, 0.30000000000000004, 0.8, 1.3};
  // Three steps bring the count to 3, the period of -1 takes it back to 2, and the last period
  // therefore numbers its steps 3 and 4.
  const std::int32_t steps[] = {1, 2, 3, 3, 4};  // the negative count lowers later step numbers
  const std::int32_t periods[] = {1, 1, 1, 3, 3};
  double t = 0;
  for (int i = 0; i < 5; ++i) {
    t += dt[periods[i] - 1];
    // Exact equality holds only because t is summed by the same additions in the same order; the
    // decimal table needs a tolerance.
    EXPECT_EQ(seen[i].TIME, t);
    EXPECT_NEAR(seen[i].TIME, times[i], 1e-15);
    EXPECT_EQ(seen[i].K, steps[i]);
    EXPECT_EQ(seen[i].IPER, periods[i]);
  }
  fio::flush_unit(56);
  const std::string listing = test::read_file(dir.path() / "run.lst");
  EXPECT_NE(listing.find("END OF ANALYSIS"), std::string::npos);
}

TEST_F(StepLoop, SegmentsAreCarvedAtTheSameWordsEveryStepAndClearedByTheRule) {
  const std::vector<std::int32_t> nkorp = {3};
  const std::vector<double> dt = {1.0};
  SmallProblem p(nkorp, dt);
  run(p, nkorp, dt);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].LVMESH_word, p.LFREE);
  // 4 nodes, 3 elements: VMESH, CORDO 12 reals each, PRIT 3, the recovery
  // state 12, SKE 4, SHEAR 12, AU and AL NWKF each, R 4; every real segment
  // starts at an odd word.
  const std::int64_t nwk = p.ic->NWKF;
  EXPECT_EQ(nwk, 7);
  std::int32_t L = p.LFREE;
  for (std::int64_t n : {std::int64_t{12}, std::int64_t{12}, std::int64_t{3}, std::int64_t{12},
                         std::int64_t{4}, std::int64_t{12}, nwk, nwk, std::int64_t{4}}) {
    // A real takes two words, so an odd start stays odd: the 73 reals end at LFREE + 146 when
    // LFREE is odd.
    if ((L & 1) == 0) ++L;
    L += static_cast<std::int32_t>(2 * n);
  }
  for (const auto& s : seen) {
    EXPECT_EQ(s.LVMESH_word, p.LFREE);
    EXPECT_EQ(s.LR_end, L);
  }
  EXPECT_EQ(seen[0].carried, 0.0);
  EXPECT_EQ(seen[1].carried, 7.0);  // CORDO survives from step to step
  EXPECT_EQ(seen[1].cleared, 0.0);  // R is zeroed at every step
  fio::flush_unit(56);
  const std::string listing = test::read_file(dir.path() / "run.lst");
  // Equal first and last positions mean that the heading is not repeated at later steps.
  EXPECT_EQ(listing.find("D A T A   F O R   M E M O R Y"), listing.rfind("D A T A   F O R   M E M O R Y"));
  EXPECT_NE(listing.find("1400.00"), std::string::npos);
}

TEST_F(StepLoop, NothingIsClearedUnderFactorReuseAndTheSparsePathHasOneTermMatrices) {
  const std::vector<std::int32_t> nkorp = {2};
  const std::vector<double> dt = {1.0};
  SmallProblem p(nkorp, dt);
  SOLFLG.INDFAC = 1;
  SPRSOL.INDSPA = 1;
  run(p, nkorp, dt);
  ASSERT_EQ(seen.size(), 2u);
  // The 9.0 written into R by step 1 is still there at step 2.
  EXPECT_EQ(seen[1].cleared, 9.0);
  EXPECT_EQ(icontr_at(ints(1)[2]).NWKF, 1);
  fio::flush_unit(56);
  const std::string listing = test::read_file(dir.path() / "run.lst");
  EXPECT_NE(listing.find("NWK=          1"), std::string::npos);
}

TEST_F(StepLoop, NoStepsStillEndsTheRun) {
  const std::vector<std::int32_t> nkorp = {0, -2};
  const std::vector<double> dt = {1.0, 1.0};
  SmallProblem p(nkorp, dt);
  // Neither a zero nor a negative count calls the driver, yet the run must still stop with status
  // 0.
  EXPECT_EQ(run(p, nkorp, dt), 0);
  EXPECT_TRUE(seen.empty());
}

}  // namespace
}  // namespace golt
