// Running a piece of code that must stop the run, with its console text.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/platform/stop.hpp"
#include "base/platform/units.hpp"

namespace golt::test {

// Runs `body`, which must end in a fatal stop (RunStop with a non-zero
// status); returns what it wrote on the console.
inline std::string stop_text(const std::function<void()>& body) {
  testing::internal::CaptureStdout();
  bool stopped = false;
  try {
    body();
  } catch (const RunStop& stop) {
    stopped = stop.status != 0;
  }
  fio::flush_all();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(stopped) << "no fatal stop; console:\n" << out;
  return out;
}

}  // namespace golt::test
