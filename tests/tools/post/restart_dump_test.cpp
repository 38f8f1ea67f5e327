// The restart dump: what DATA.FLU and VECTOR.FLU hold, the round trip of
// every piece bit for bit, the reset, and the arguments it refuses.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <limits>
#include <vector>

#include "tools/post/post_fixture.hpp"
#include "tools/post/restart_dump.hpp"

namespace golt {
namespace {

using post_test::expect_refusal;

// The dump routines take the unit numbers from the caller, so each test hands the same pair to
// DMPFLU and RSTFLU: 21 carries DATA.FLU and 22 carries VECTOR.FLU.
constexpr int IUDAT = 21, IUVEC = 22;

// Record lengths of an unformatted sequential file (4-byte frames).
std::vector<std::uint32_t> record_lengths(const std::filesystem::path& p) {
  const std::string b = test::read_file(p);
  std::vector<std::uint32_t> out;
  std::size_t k = 0;
  // A record is a 4-byte length n, n bytes of data and the length again, so the next one starts 8
  // + n further on. An empty record is eight bytes and yields the entry 0.
  while (k + 4 <= b.size()) {
    std::uint32_t n;
    std::memcpy(&n, b.data() + k, 4);
    out.push_back(n);
    k += 8 + n;
  }
  // A last record cut short would carry k past the end of the file, and one to three stray bytes
  // would leave it short of the end.
  EXPECT_EQ(k, b.size());
  return out;
}

// Units are global, so they are closed on both sides of a test: one left open by a failed test
// cannot reach the next. TearDown also runs before dir is destroyed, so no unit is still open on a
// file in it.
class RestartDump : public ::testing::Test {
 protected:
  void SetUp() override { fio::close_all(); }
  void TearDown() override { fio::close_all(); }
  test::TempDir dir;
};

TEST_F(RestartDump, RoundTripRestoresEveryPieceBitForBit) {
  std::string title;
  // The 130 characters run from '!' to 'z' without a blank, so the cut at column 80 and the blanks
  // that fill the rest after reading can be told apart.
  for (int k = 0; k < 130; ++k) title += static_cast<char>('!' + k % 90);
  std::vector<std::int32_t> ival(42);
  for (int k = 0; k < 42; ++k) ival[k] = (k % 3 == 0 ? -1 : 1) * (k * 123457 + 5);
  ival[3] = -5;
  // This value has ten digits, and the next one has nine digits and a sign, so both fill the ten
  // columns of an integer word completely.
  ival[4] = std::numeric_limits<std::int32_t>::max();
  ival[5] = -999'999'999;
  // The values are picked for what a decimal text can lose: the last bits of 0.1 and 1/3,
  // exponents of three digits, the sign of -0.0, and the smallest normal number.
  const std::vector<double> rval = {0.1,   1.0 / 3.0, 123456.789, 1e300, -1e300, 1e-300,
                                    1.0,   0.0,       -0.0,       9.999999999999999e98,
                                    -2.2250738585072014e-308};
  // 30001 is one value more than a vector record takes, so the array needs a second record.
  std::vector<double> a(30001);
  for (std::size_t k = 0; k < a.size(); ++k) a[k] = std::sqrt(static_cast<double>(k)) - 7.0 / 3.0;
  DMPFLU(title, a, ival, rval, IUDAT, IUVEC, 42, 11, 30001);
  EXPECT_TRUE(fio::is_open(IUDAT) && fio::is_open(IUVEC));
  // DMPFLU leaves both units open, so the buffers must be flushed before the files are read by
  // name.
  fio::flush_all();

  const auto lines = results_test::file_lines(dir / "DATA.FLU");
  ASSERT_EQ(lines.size(), 1u + 42 + 11);
  EXPECT_EQ(lines[0], title.substr(0, 80));
  EXPECT_EQ(lines[1], "LVREME=        -5");
  EXPECT_EQ(lines[2], "LNTABF=    123462");
  EXPECT_EQ(lines[4], "LCORD =        -5");
  EXPECT_EQ(lines[42].substr(0, 7), "KKORAK=");
  EXPECT_EQ(lines[43], "GUSM  = 0.10000000000000001D+00");
  EXPECT_EQ(lines[46], "EPSTR = 0.10000000000000001D+301");  // three exponent digits, letter kept
  EXPECT_EQ(lines[49], "TETAO = 0.10000000000000000D+01");
  EXPECT_EQ(lines[53], "VVREME=-0.22250738585072014D-307");
  // 30000 values of 8 bytes make 240000, and the one value left over makes 8.
  EXPECT_EQ(record_lengths(dir / "VECTOR.FLU"), (std::vector<std::uint32_t>{240000, 8}));

  std::string t2 = "x";
  // The targets start at 77, a value absent from the source arrays, so a word that RSTFLU skipped
  // would show.
  std::vector<std::int32_t> i2(42, 77);
  std::vector<double> r2(11, 77.0), a2(30001, 77.0);
  RSTFLU(t2, a2, i2, r2, IUDAT, IUVEC, 42, 11, 30001);
  EXPECT_EQ(t2, title.substr(0, 80) + std::string(50, ' '));
  EXPECT_EQ(i2, ival);
  // Compared as bit patterns, because -0.0 == 0.0 would hide a lost sign.
  for (int k = 0; k < 11; ++k)
    EXPECT_EQ(std::bit_cast<std::uint64_t>(r2[k]), std::bit_cast<std::uint64_t>(rval[k])) << k;
  EXPECT_EQ(std::memcmp(a2.data(), a.data(), a.size() * 8), 0);
  // RSTFLU closes both units, unlike DMPFLU, which leaves them open for the caller.
  EXPECT_FALSE(fio::is_open(IUDAT) || fio::is_open(IUVEC));

  // A second dump on the same units writes the files anew: fewer records.
  DMPFLU("SHORT", a, ival, rval, IUDAT, IUVEC, 0, 0, 0);
  fio::flush_all();
  EXPECT_EQ(results_test::file_lines(dir / "DATA.FLU"),
            (std::vector<std::string>{"SHORT" + std::string(75, ' ')}));
  // With NVEC = 0 a vector record of length 0 is still written, so the reading side finds one
  // record in either case.
  EXPECT_EQ(record_lengths(dir / "VECTOR.FLU"), (std::vector<std::uint32_t>{0}));
  RSTFLU(t2, a2, i2, r2, IUDAT, IUVEC, 0, 0, 0);
  // A five-letter title also comes back filled to 130 characters.
  EXPECT_EQ(t2.size(), 130u);
  EXPECT_EQ(t2.substr(0, 5), "SHORT");
}

TEST_F(RestartDump, VectorRecordsOfThirtyThousandValues) {
  std::vector<double> a(30000, 1.5);
  // Exactly 30000 values give one full record with no empty one after it, and a negative count
  // acts like 0.
  const std::pair<int, std::vector<std::uint32_t>> cases[] = {
      {30000, {240000}}, {1, {8}}, {0, {0}}, {-3, {0}}};
  for (const auto& [nvec, lengths] : cases) {
    SCOPED_TRACE(nvec);
    DMPFLU("T", a, {}, {}, IUDAT, IUVEC, 0, 0, nvec);
    fio::flush_all();
    EXPECT_EQ(record_lengths(dir / "VECTOR.FLU"), lengths);
    std::vector<double> back(30000, 0.0);
    std::string t;
    RSTFLU(t, back, {}, {}, IUDAT, IUVEC, 0, 0, nvec);
    // The array is longer than most of the counts, so this also shows that RSTFLU leaves the words
    // beyond NVEC at 0.0.
    EXPECT_EQ(std::count(back.begin(), back.end(), 1.5), std::max(nvec, 0));
  }
}

TEST_F(RestartDump, ReadsAFiveDigitDumpAndRefusesABrokenOne) {
  std::vector<std::int32_t> ival(1);
  std::vector<double> rval(1), a;
  std::string t;
  // Both units at the start of hand-written files, as DMPFLU leaves them.
  auto open_dump = [&](const std::string& text) {
    test::write_file(dir / "DATA.FLU", text);
    test::write_file(dir / "VECTOR.FLU", std::string(8, '\0'));  // one empty record
    fio::OpenSpec how;
    how.path = "DATA.FLU";
    // The status stays set in `how` when the path and form are changed for the second file, so
    // both are opened as existing files.
    how.status = fio::Status::Old;
    // An ASSERT that fails here leaves the lambda, not the test that called it.
    ASSERT_TRUE(fio::open_unit(IUDAT, how));
    how.path = "VECTOR.FLU";
    how.form = fio::Form::Unformatted;
    ASSERT_TRUE(fio::open_unit(IUVEC, how));
  };
  // A dump of five digits (columns 8-20) still reads.
  open_dump("OLD\nLVREME=        -5\nGUSM  =  0.12346D+06\n");
  RSTFLU(t, a, ival, rval, IUDAT, IUVEC, 1, 1, 0);
  EXPECT_EQ(ival[0], -5);
  // 0.12346D+06 is 123460.0, exact in a double, so plain equality will do.
  EXPECT_EQ(rval[0], 123460.0);
  EXPECT_EQ(t, "OLD" + std::string(127, ' '));

  // Records are counted from the title as number 1, so with one integer and one real the integer
  // is record 2 and the real is record 3. The last case stops before its real word.
  const std::pair<std::string, std::string> broken[] = {
      {"OLD\nLVREME=    12x45\n", "RECORD 2 HOLDS NO VALUE"},
      {"OLD\nLVREME=         1\nGUSM  = 0.1D+0X\n", "RECORD 3 HOLDS NO VALUE"},
      {"OLD\nLVREME=         1\n", "ENDS BEFORE RECORD 3 (THE REAL WORD GUSM)"},
  };
  for (const auto& [text, words] : broken) {
    SCOPED_TRACE(text);
    open_dump(text);
    expect_refusal([&] { RSTFLU(t, a, ival, rval, IUDAT, IUVEC, 1, 1, 0); }, words);
  }
}

TEST_F(RestartDump, RefusesCountsBeyondTheLabelsOrTheArrays) {
  // ival and rval are longer than the 42 and 11 labels, so the first two cases run into the labels
  // and not into the arrays. The other two run into the array lengths.
  std::vector<std::int32_t> ival(50);
  std::vector<double> rval(20), a(10);
  struct Case {
    int nival, nrval, nvec;
    std::size_t ivals;
    const char* words;
  };
  const Case cases[] = {
      {43, 0, 0, 50, "NIVAL = 43 EXCEEDS 42"},
      {0, 12, 0, 50, "NRVAL = 12 EXCEEDS 11"},
      {0, 0, 11, 50, "NVEC = 11 EXCEEDS 10"},
      {5, 0, 0, 4, "NIVAL = 5 EXCEEDS 4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    // The span narrows what the routines may use: in the last case they see 4 words although the
    // vector holds 50.
    const std::span<std::int32_t> iv(ival.data(), c.ivals);
    std::string t;
    expect_refusal([&] { DMPFLU("T", a, iv, rval, IUDAT, IUVEC, c.nival, c.nrval, c.nvec); }, c.words);
    expect_refusal([&] { RSTFLU(t, a, iv, rval, IUDAT, IUVEC, c.nival, c.nrval, c.nvec); }, c.words);
    expect_refusal([&] { CLRFLU(t, a, iv, rval, c.nival, c.nrval, c.nvec); }, c.words);
    // The counts are checked before a file is opened, so a refused dump leaves nothing on disk.
    EXPECT_FALSE(std::filesystem::exists(dir / "DATA.FLU"));
  }
  // The sign and ten digits take eleven characters. Index 2 is the third word, so the count of 3
  // just reaches it.
  ival[2] = -1'000'000'000;  // does not fit I10
  expect_refusal([&] { DMPFLU("T", a, ival, rval, IUDAT, IUVEC, 3, 0, 0); },
                 "LID = -1000000000 DOES NOT FIT");
  // A real word that is not a number could not be read back.
  ival[2] = 0;
  const std::pair<double, const char*> reals[] = {{std::numeric_limits<double>::quiet_NaN(), "AMI = NAN"},
                                                  {std::numeric_limits<double>::infinity(), "AMI = INF"},
                                                  {-std::numeric_limits<double>::infinity(), "AMI = -INF"}};
  for (const auto& [v, words] : reals) {
    SCOPED_TRACE(words);
    // Index 4 is the fifth real word, and NRVAL = 5 just includes it.
    rval[4] = v;
    expect_refusal([&] { DMPFLU("T", a, ival, rval, IUDAT, IUVEC, 3, 5, 0); }, words);
    EXPECT_FALSE(std::filesystem::exists(dir / "DATA.FLU"));
  }
}

TEST_F(RestartDump, ClearResetsTheCountedWordsOnly) {
  std::string t = "TITLE";
  std::vector<std::int32_t> ival(4, 9);
  std::vector<double> rval(3, 9.0), a(5, 9.0);
  CLRFLU(t, a, ival, rval, 2, 0, 0);
  EXPECT_EQ(t, std::string(130, ' '));
  // NIVAL = 2 clears two words and the 9s behind them stay. The title has no count and is blanked
  // to its full 130 characters.
  EXPECT_EQ(ival, (std::vector<std::int32_t>{0, 0, 9, 9}));
  EXPECT_EQ(rval, (std::vector<double>{9, 9, 9}));
  EXPECT_EQ(a, (std::vector<double>(5, 9.0)));  // NVEC = 0 leaves A alone
  // A negative NIVAL clears nothing and is not refused, while the reals and the first four words
  // of A are reset.
  CLRFLU(t, a, ival, rval, -1, 3, 4);
  EXPECT_EQ(rval, (std::vector<double>{0, 0, 0}));
  EXPECT_EQ(a, (std::vector<double>{0, 0, 0, 0, 9}));
}

}  // namespace
}  // namespace golt
