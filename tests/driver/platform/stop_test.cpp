// Ending a run: every stop flushes and closes the units and sets the status.
#include <gtest/gtest.h>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

#include <limits>
#include <new>
#include <stdexcept>

#include "child_run.hpp"
#include "driver/platform/stop.hpp"
#include "driver/platform/units.hpp"
#include "support/test_support.hpp"

namespace golt {
namespace {

using test::read_file;
using test::run_child;
using test::TempDir;

constexpr int LINES = 20000;   // far more than one stdio buffer

void open_listing() {
  fio::OpenSpec how;
  how.path = "run.lst";
  how.status = fio::Status::New;
  ASSERT_TRUE(fio::open_unit(56, how));
}

void write_listing_lines() {
  for (int i = 1; i <= LINES; ++i) fio::write_record(56, "LINE " + std::to_string(i));
}

// Fills the listing past its buffer and adds one console record before the stop, so that the test
// can check both the flushing and the order of the messages.
void body_fatal_input() {
  open_listing();
  write_listing_lines();
  fio::write_record(6, " CONSOLE BEFORE");
  fatal("*** BAD CARD", EXIT_INPUT);
}
// Returns with unit 56 still open, which leaves the flush and the close to the code that ran the
// body.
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
// On Linux /dev/full opens normally but refuses written data for lack of space, so the open
// succeeds and the loss shows later.
void body_full_disk() {
  fio::OpenSpec how;
  how.path = "/dev/full";
  how.status = fio::Status::Replace;
  ASSERT_TRUE(fio::open_unit(56, how));
  fio::write_record(56, "LOST");   // buffered: fails only when flushed at the end
}

// Text after the last line break, leaving out one closing break: for "A\nB\n" end is 3, the search
// back from 2 finds the break at 1, and "B" is returned. Empty text gives an empty string.
std::string last_line(const std::string& text) {
  std::size_t end = text.size() && text.back() == '\n' ? text.size() - 1 : text.size();
  std::size_t start = text.rfind('\n', end ? end - 1 : 0);
  return text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1));
}

TEST(RunProgram, FatalStopFlushesListingAndExitsWithItsStatus) {
  TempDir dir;
  auto r = run_child(body_fatal_input);
  EXPECT_EQ(r.status, EXIT_INPUT);
  EXPECT_EQ(r.console, " CONSOLE BEFORE\n *** BAD CARD\n");
  std::string listing = read_file(dir / "run.lst");
  EXPECT_NE(listing.find("LINE 1\nLINE 2\n"), std::string::npos);
  EXPECT_EQ(last_line(listing), " *** BAD CARD");
  // The message must follow the last numbered line directly, which shows that nothing buffered was
  // dropped or reordered.
  EXPECT_NE(listing.find("LINE " + std::to_string(LINES) + "\n *** BAD CARD\n"), std::string::npos);
}

TEST(RunProgram, NormalEndAndCheckOnlyStopExitZeroWithCompleteListing) {
  for (auto body : {body_normal_end, body_check_only}) {
    // Both bodies open run.lst as new, so each pass gets its own directory.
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
  // A record written to a unit that was never opened goes to fort.NN, so this file would show that
  // the stop wrote to the closed listing.
  EXPECT_FALSE(fio::file_exists("fort.56"));
}

TEST(RunProgram, ForeignExceptionsBecomeFatalStopsWithAMessage) {
  TempDir dir;
  auto r = run_child(body_runtime_error);
  EXPECT_EQ(r.status, EXIT_FATAL);
  EXPECT_NE(r.console.find("matrix is broken"), std::string::npos);
  EXPECT_NE(read_file(dir / "run.lst").find("matrix is broken"), std::string::npos);
  // This second child can share the directory because its body opens no listing.
  r = run_child(body_bad_alloc);
  EXPECT_EQ(r.status, EXIT_FATAL);
  EXPECT_NE(r.console.find("OUT OF MEMORY"), std::string::npos);
}

// The body itself returns normally, so the failing status can only come from the flush at the end.
TEST(RunProgram, LostListingDataIsNotASuccess) {
  TempDir dir;
  auto r = run_child(body_full_disk);
  EXPECT_EQ(r.status, EXIT_FATAL);
  EXPECT_NE(r.console.find("WRITE ERROR ON UNIT 56"), std::string::npos);
}

// Runs in the test's own process and catches the exception directly; FAIL is reached only if fatal
// returns.
TEST(Stop, FatalThrowsRunStopWithTheStatus) {
  TempDir dir;
  try {
    fatal("*** TEST STOP", EXIT_INPUT);
    FAIL();
  } catch (const RunStop& s) {
    EXPECT_EQ(s.status, EXIT_INPUT);
  }
  EXPECT_THROW(stop_run(EXIT_NORMAL), RunStop);
}

#if defined(__x86_64__) || defined(__i386__)
TEST(FloatingPoint, FlushToZeroAndDenormalsAreZero) {
  const unsigned saved = _mm_getcsr();
  // Volatile keeps the compiler from working out the arithmetic beforehand, under the default
  // mode.
  volatile double tiny = std::numeric_limits<double>::min();   // smallest normal
  volatile double denormal = std::numeric_limits<double>::denorm_min();
  EXPECT_NE(tiny / 4.0, 0.0);   // gradual underflow before
  set_flush_to_zero();
  volatile double quotient = tiny / 4.0;
  volatile double sum = denormal + 0.0;
  // About 4.9e-324 * 1e300 is 4.9e-24, a normal number, so flushing results alone would not make
  // it zero: the operand itself must be read as zero.
  volatile double product = denormal * 1.0e300;
  // Restored before the checks, because with denormals read as zero a denormal would compare equal
  // to 0.0 and the checks could not fail.
  _mm_setcsr(saved);
  EXPECT_EQ(quotient, 0.0);   // a denormal result is flushed
  EXPECT_EQ(sum, 0.0);        // a denormal operand reads as zero
  EXPECT_EQ(product, 0.0);
}
#endif

}  // namespace
}  // namespace golt
