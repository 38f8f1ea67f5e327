// Helpers of the solid model tests: a run that must stop, with its status
// and console text, and the records put back between tests.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/common_records.hpp"
#include "driver/program_reset.hpp"
#include "base/platform/stop.hpp"
#include "base/platform/units.hpp"
#include "base/work_array.hpp"
#include "solid/model/solid_loop_table.hpp"
#include "tests/support/test_support.hpp"

namespace golt::test::solid {

// Console text of `body`.
inline std::string console_of(const std::function<void()>& body) {
  testing::internal::CaptureStdout();
  try {
    body();
  } catch (...) {
    fio::flush_unit(fio::CONSOLE_OUT);
    testing::internal::GetCapturedStdout();
    throw;
  }
  fio::flush_unit(fio::CONSOLE_OUT);
  return testing::internal::GetCapturedStdout();
}

struct Stop {
  int status = -1;  // -1: no stop
  std::string console;
};

// Runs `body`, which must stop the run; returns the status and console text.
inline Stop stop_of(const std::function<void()>& body) {
  Stop s;
  testing::internal::CaptureStdout();
  try {
    body();
  } catch (const RunStop& r) {
    s.status = r.status;
  }
  fio::flush_unit(fio::CONSOLE_OUT);
  s.console = testing::internal::GetCapturedStdout();
  return s;
}

// Every test runs in its own temporary directory and starts from the
// program-start records, an untouched work array and the built-in loop table.
class SolidTest : public testing::Test {
 protected:
  test::TempDir dir_;
  void SetUp() override { clean(); }
  void TearDown() override { clean(); }
  static void clean() {
    reset_common_records();
    reset_work_array();
    restore_solid_loops();
    LANGUG.ISRPS = 1;
  }
};

// SolidTest with a listing on unit 56 in a temporary directory.
class ListingTest : public SolidTest {
 public:
  static constexpr int LISTING = 56;

 protected:
  void SetUp() override {
    SolidTest::SetUp();
    ASSERT_TRUE(fio::open_unit(LISTING, {(dir_ / "solid.lst").string(), fio::Status::Replace}));
  }
  void TearDown() override {
    fio::close_unit(LISTING);
    SolidTest::TearDown();
  }
  std::string listing() {
    fio::flush_unit(LISTING);
    return test::read_file(dir_ / "solid.lst");
  }
};

}  // namespace golt::test::solid
