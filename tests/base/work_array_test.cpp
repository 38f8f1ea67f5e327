// The work array, MEMORY and the head of the array.
#include <gtest/gtest.h>

#include <string>

#include "base/control_blocks.hpp"
#include "base/platform/stop.hpp"
#include "base/platform/units.hpp"
#include "base/work_array.hpp"
#include "support/test_support.hpp"

namespace golt {
namespace {

TEST(Memory, ParityAndAdvance) {
  struct Case {
    std::int32_t lmax_in;
    std::int64_t n;
    std::int32_t iw;
    std::int32_t lpoint, lmax_out;
  } cases[] = {
      {1, 0, 1, 1, 1},      // zero items: LMAX made odd and handed out
      {2, 0, 2, 3, 3},      // even start skips a word
      {153, 5, 1, 153, 158},
      {158, 3, 1, 159, 162},  // integers are aligned too
      {162, 4, 2, 163, 171},
  };
  for (const auto& c : cases) {
    std::int32_t lpoint = 0, lmax = c.lmax_in;
    MEMORY(lpoint, lmax, c.n, c.iw, NTOT, 56);
    EXPECT_EQ(lpoint, c.lpoint) << "from " << c.lmax_in;
    EXPECT_EQ(lmax, c.lmax_out) << "from " << c.lmax_in;
  }
}

TEST(Memory, TwoOddIntegerSegmentsInARow) {
  std::int32_t lmax = 1, a = 0, b = 0;
  MEMORY(a, lmax, 3, 1, NTOT, 56);
  MEMORY(b, lmax, 3, 1, NTOT, 56);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 5);  // one word after the end of the first (word 4 skipped)
}

TEST(Memory, LimitExactlyReachedIsAccepted) {
  std::int32_t lpoint = 0, lmax = 1;
  MEMORY(lpoint, lmax, 99, 1, 100, 56);
  EXPECT_EQ(lmax, 100);
}

TEST(Memory, OverTheLimitReportsAndStops) {
  test::TempDir dir;
  fio::OpenSpec how;
  how.path = "listing.lst";
  how.status = fio::Status::Replace;
  ASSERT_TRUE(fio::open_unit(56, how));
  std::int32_t lpoint = 0, lmax = 1;
  try {
    MEMORY(lpoint, lmax, 100, 1, 100, 56);
    FAIL() << "no stop";
  } catch (const RunStop& s) {
    EXPECT_NE(s.status, 0);
  }
  fio::close_unit(56);
  const std::string listing = test::read_file(dir / "listing.lst");
  EXPECT_NE(listing.find("NOT ENOUGH FOR WORKING VECTOR"), std::string::npos);
  EXPECT_NE(listing.find("100"), std::string::npos);
  EXPECT_NE(listing.find("IT IS NEED MEMORY MORE THEN: "), std::string::npos);
  EXPECT_NE(listing.find("101"), std::string::npos);
  // Outside the skyline solvers' segments no solver is named as the way out.
  EXPECT_EQ(listing.find("INDSPA"), std::string::npos);
}

TEST(Memory, CountsCannotWrapOrGoNegative) {
  test::TempDir dir;  // the messages go to fort.56 here
  std::int32_t lpoint = 0, lmax = 1;
  // 2^31 reals would wrap a 32-bit product; it is simply too large.
  EXPECT_THROW(MEMORY(lpoint, lmax, std::int64_t{1} << 31, 2, NTOT, 56), RunStop);
  lmax = 1;
  EXPECT_THROW(MEMORY(lpoint, lmax, -5, 1, NTOT, 56), RunStop);
  lmax = 1;
  // The largest reservation that fits the array is accepted.
  MEMORY(lpoint, lmax, NTOT, 1, NTOT + 1, 56);
  EXPECT_EQ(lpoint, 1);
}

TEST(WorkArray, RealsAreAlignedAtOddWordsAndZeroInitially) {
  std::int32_t lpoint = 0, lmax = 2;
  MEMORY(lpoint, lmax, 4, 2, NTOT, 56);
  double* r = reals(lpoint);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(r) % 8, 0u);
  // The far end of the array is addressable and reads as zero.
  EXPECT_EQ(*ints(NTOT), 0);
}

TEST(WorkArray, TitleRoundTripsAllByteCodes) {
  for (int start = 0; start < 256; start += 80) {
    std::string title(80, ' ');
    for (int i = 0; i < 80; ++i) title[i] = static_cast<char>((start + i) % 256);
    std::int32_t words[80];
    PAKTIT(words, title);
    for (int i = 0; i < 80; ++i) EXPECT_EQ(words[i], (start + i) % 256);
    std::string back;
    UNPTIT(words, back);
    EXPECT_EQ(back, title);
  }
}

TEST(WorkArray, ViewsAreColumnMajorAndOneBased) {
  std::int32_t data[12];
  for (int i = 0; i < 12; ++i) data[i] = i;
  IView2 id(data, 6, 2);
  EXPECT_EQ(id(1, 1), 0);
  EXPECT_EQ(id(6, 1), 5);
  EXPECT_EQ(id(1, 2), 6);
  double g[2 * 6 * 2] = {};
  RView3 gnode(g, 2, 6, 2);
  gnode(2, 5, 2) = 7.0;
  EXPECT_EQ(g[1 + 2 * (4 + 6 * 1)], 7.0);
}

}  // namespace
}  // namespace golt
