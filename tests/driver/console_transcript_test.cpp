// The console transcript of a solved deck: the memory lines, per iteration
// the progress lines and the convergence lines of every kind of degree of
// freedom with equations, and the end. Compared with a golden transcript;
// norms at round-off level (exponent -10 or below) are masked, since only
// their smallness is the program's business. GOLT_WRITE_GOLDEN=1 rewrites
// the golden file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>

#include "support/test_support.hpp"

namespace golt {
namespace {

std::string masked(const std::string& console) {
  static const std::regex tiny(R"(\d\.\d{4}D-(1\d|[2-9]\d))");
  return std::regex_replace(console, tiny, "<round-off>");
}

TEST(ConsoleTranscript, ChannelDeckNewtonIterations) {
  test::TempDir dir;
  test::write_file(dir / "channel.dat", test::read_file(test::source_path("examples/channel.dat")));
  const auto r = test::run_golt(dir.path(), "channel.dat\n\n\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string got = masked(r.out);
  const auto golden = test::source_path("tests/driver/golden/channel_console.txt");
  if (std::getenv("GOLT_WRITE_GOLDEN")) test::write_file(golden, got);
  EXPECT_EQ(got, test::read_file(golden));
}

}  // namespace
}  // namespace golt
