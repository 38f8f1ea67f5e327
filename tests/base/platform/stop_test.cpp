// Ending a run: every stop flushes and closes the units and sets the status.
#include <gtest/gtest.h>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <new>
#include <stdexcept>

#include "child_run.hpp"
#include "base/platform/stop.hpp"
#include "base/platform/units.hpp"
#include "support/test_support.hpp"

namespace golt {
namespace {

using test::read_file;
using test::run_child;
using test::TempDir;

// Runs small program bodies in a forked child and checks from outside what their end leaves
// behind: exit status, console text and the listing on unit 56. The child is needed because these
// endings close units, set an exit status or kill the process. Bodies use relative file names, so
// a test creates its TempDir before run_child and looks for the files there. The last two tests
// run in the test process itself, one on the exception behind a stop, the other on the
// floating-point mode.
constexpr int LINES = 20000;   // far more than one stdio buffer

// ASSERT_TRUE needs a void function, and on failure it leaves only this helper; the calling body
// would carry on.
void open_listing() {
  fio::OpenSpec how;
  how.path = "run.lst";
  how.status = fio::Status::New;
  ASSERT_TRUE(fio::open_unit(56, how));
}

void write_listing_lines() {
  for (int i = 1; i <= LINES; ++i) fio::write_record(56, "LINE " + std::to_string(i));
}

void body_fatal_input() {
  open_listing();
  write_listing_lines();
  fio::write_record(6, " CONSOLE BEFORE");
  // Leaves the body by throwing RunStop, which run_program turns into the exit status.
  fatal("*** BAD CARD", EXIT_INPUT);
}
void body_normal_end() {
  open_listing();
  write_listing_lines();
}
void body_check_only() {
  open_listing();
  write_listing_lines();
  stop_run(EXIT_NORMAL);
}
void body_fatal_no_listing() { fatal("NO MEMORY FOR SOLVING THE PROBLEM!!!"); }
void body_runtime_error() {
  open_listing();
  throw std::runtime_error("matrix is broken");
}
void body_bad_alloc() { throw std::bad_alloc(); }
// /dev/full is a Linux device that can be opened but refuses written data for lack of space.
void body_full_disk() {
  fio::OpenSpec how;
  how.path = "/dev/full";
  how.status = fio::Status::Replace;
  ASSERT_TRUE(fio::open_unit(56, how));
  fio::write_record(56, "LOST");   // buffered: fails only when flushed at the end
}

// Drops one final newline and returns what follows the newline before it, or the whole text if
// there is none. For "A\nB\n" end is 3, the search finds index 1, and the result is "B".
std::string last_line(const std::string& text) {
  std::size_t end = text.size() && text.back() == '\n' ? text.size() - 1 : text.size();
  std::size_t start = text.rfind('\n', end ? end - 1 : 0);
  return text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1));
}

TEST(RunProgram, FatalStopFlushesListingAndExitsWithItsStatus) {
  TempDir dir;
  auto r = run_child(body_fatal_input);
  EXPECT_EQ(r.status, EXIT_INPUT);
  // fatal puts a blank in front of its message; " CONSOLE BEFORE" brought its own.
  EXPECT_EQ(r.console, " CONSOLE BEFORE\n *** BAD CARD\n");
  std::string listing = read_file(dir / "run.lst");
  EXPECT_NE(listing.find("LINE 1\nLINE 2\n"), std::string::npos);
  EXPECT_EQ(last_line(listing), " *** BAD CARD");
  // The message must come directly after the last listing line, so no buffered line is lost or
  // written after it.
  EXPECT_NE(listing.find("LINE " + std::to_string(LINES) + "\n *** BAD CARD\n"), std::string::npos);
}

TEST(RunProgram, NormalEndAndCheckOnlyStopExitZeroWithCompleteListing) {
  for (auto body : {body_normal_end, body_check_only}) {
    // Created inside the loop, so the second body does not meet the first one's run.lst.
    TempDir dir;
    auto r = run_child(body);
    EXPECT_EQ(r.status, EXIT_NORMAL);
    EXPECT_EQ(last_line(read_file(dir / "run.lst")), "LINE " + std::to_string(LINES));
  }
}

TEST(RunProgram, FatalWithoutListingWritesConsoleOnly) {
  TempDir dir;
  auto r = run_child(body_fatal_no_listing);
  EXPECT_EQ(r.status, EXIT_FATAL);
  EXPECT_EQ(r.console, " NO MEMORY FOR SOLVING THE PROBLEM!!!\n");
  // gfortran would create fort.56 on a write to an unopened unit 56; the stop must not leave such
  // a file.
  EXPECT_FALSE(fio::file_exists("fort.56"));
}

TEST(RunProgram, ForeignExceptionsBecomeFatalStopsWithAMessage) {
  TempDir dir;
  auto r = run_child(body_runtime_error);
  EXPECT_EQ(r.status, EXIT_FATAL);
  EXPECT_NE(r.console.find("matrix is broken"), std::string::npos);
  EXPECT_NE(read_file(dir / "run.lst").find("matrix is broken"), std::string::npos);
  // Reuses the directory: this body opens no listing, and the console file is truncated when the
  // child reopens it.
  r = run_child(body_bad_alloc);
  EXPECT_EQ(r.status, EXIT_FATAL);
  EXPECT_NE(r.console.find("OUT OF MEMORY"), std::string::npos);
}

// The body returns normally and the write fails only at the final flush, so the status has to be
// decided after the units are closed.
TEST(RunProgram, LostListingDataIsNotASuccess) {
  TempDir dir;
  auto r = run_child(body_full_disk);
  EXPECT_EQ(r.status, EXIT_FATAL);
  EXPECT_NE(r.console.find("WRITE ERROR ON UNIT 56"), std::string::npos);
}

// A signal caught during the run ends it at the next check with 128 + its
// number and a line that says where, on the console and the listing.
void body_sigint_in_step() {
  open_listing();
  raise(SIGINT);
  fio::write_record(56, "STILL RUNNING");   // the handler only records the signal
  // The message omits the pass when it is 0.
  check_interrupt_in_step(5, 2, 0);
  fio::write_record(56, "NOT REACHED");
}
void body_sigterm_between_steps() {
  open_listing();
  // No signal is pending yet, so this returns, but iteration 3 and pass 2 are remembered and
  // appear in the message of the later check, which is given only the step.
  check_interrupt_in_step(7, 3, 2);
  raise(SIGTERM);
  check_interrupt_between_steps(7);
}
void body_sigint_before_first_step() {
  raise(SIGINT);
  check_interrupt_between_steps(0);
}

TEST(Interrupt, TheRunStopsAtTheNextCheckWithTheSignalStatus) {
  struct Case {
    void (*body)();
    int status;
    const char* line;
  };
  const Case cases[] = {
      {body_sigint_in_step, EXIT_SIGINT,
       " *** RUN INTERRUPTED BY SIGINT AT STEP 5, ITERATION 2: STEP 5 IS NOT COMPLETE, "
       "THE LAST COMPLETE STEP IS 4"},
      {body_sigterm_between_steps, EXIT_SIGTERM,
       " *** RUN INTERRUPTED BY SIGTERM AFTER STEP 7, ITERATION 3, PASS 2: THE LAST COMPLETE STEP IS 7"},
      {body_sigint_before_first_step, EXIT_SIGINT,
       " *** RUN INTERRUPTED BY SIGINT BEFORE THE FIRST STEP: NO STEP IS COMPLETE"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    auto r = run_child(c.body);
    EXPECT_EQ(r.status, c.status) << c.line;
    EXPECT_EQ(last_line(r.console), c.line);
    // That body opens no listing, so there is no run.lst to read.
    if (c.body != body_sigint_before_first_step) {
      const std::string listing = read_file(dir / "run.lst");
      EXPECT_EQ(last_line(listing), c.line);
      EXPECT_EQ(listing.find("NOT REACHED"), std::string::npos);
    }
  }
}

// A second signal ends the process at once; a guarded file being written is
// cut back to its complete part, or removed.
void second_signal_with_guard(bool remove) {
  // The guard length 6 is the size of "WHOLE\n". Both flushes matter: the first puts the complete
  // part in the file before it is guarded, the second puts the half record there so that there is
  // something to cut.
  std::FILE* f = std::fopen("part.txt", "w");
  std::fputs("WHOLE\n", f);
  std::fflush(f);
  guard_file("part.txt", fileno(f), 6, remove);
  std::fputs("HALF A REC", f);
  std::fflush(f);
  // Only recorded, so execution reaches the second raise, which ends the process.
  raise(SIGINT);
  raise(SIGTERM);
  std::fputs("NOT REACHED", f);
  std::fclose(f);
}
void body_second_signal_cuts() { second_signal_with_guard(false); }
void body_second_signal_removes() { second_signal_with_guard(true); }

TEST(Interrupt, ASecondSignalEndsAtOnceLeavingNoHalfWrittenFile) {
  {
    TempDir dir;
    auto r = run_child(body_second_signal_cuts);
    EXPECT_EQ(r.status, 128 + SIGTERM);   // killed by the signal itself
    EXPECT_EQ(read_file(dir / "part.txt"), "WHOLE\n");
  }
  {
    TempDir dir;
    auto r = run_child(body_second_signal_removes);
    EXPECT_EQ(r.status, 128 + SIGTERM);
    EXPECT_FALSE(std::filesystem::exists(dir / "part.txt"));
  }
}

TEST(Stop, FatalThrowsRunStopWithTheStatus) {
  TempDir dir;
  try {
    fatal("*** TEST STOP", EXIT_INPUT);
    FAIL();
  } catch (const RunStop& s) {
    EXPECT_EQ(s.status, EXIT_INPUT);
  }
  // Even a stop with normal status travels as an exception.
  EXPECT_THROW(stop_run(EXIT_NORMAL), RunStop);
}

#if defined(__x86_64__) || defined(__i386__)
TEST(FloatingPoint, FlushToZeroAndDenormalsAreZero) {
  const unsigned saved = _mm_getcsr();
  // volatile keeps the compiler from computing the results in advance, so the arithmetic runs
  // under the mode set at that moment.
  volatile double tiny = std::numeric_limits<double>::min();   // smallest normal
  volatile double denormal = std::numeric_limits<double>::denorm_min();
  EXPECT_NE(tiny / 4.0, 0.0);   // gradual underflow before
  set_flush_to_zero();
  volatile double quotient = tiny / 4.0;
  volatile double sum = denormal + 0.0;
  // The true product, about 5e-24, is a normal number, so a zero here can only come from reading
  // the operand as zero.
  volatile double product = denormal * 1.0e300;
  // Restores the saved mode before the checks, so that later tests run with gradual underflow
  // again.
  _mm_setcsr(saved);
  EXPECT_EQ(quotient, 0.0);   // a denormal result is flushed
  EXPECT_EQ(sum, 0.0);        // a denormal operand reads as zero
  EXPECT_EQ(product, 0.0);
}
#endif

}  // namespace
}  // namespace golt
