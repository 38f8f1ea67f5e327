// The unit table on real files: record layouts on disk, open statuses, the
// default fort.N file and the errors of a unit used the wrong way.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/platform/stop.hpp"
#include "base/platform/units.hpp"
#include "support/test_support.hpp"

namespace golt::fio {
namespace {

using test::read_file;
using test::TempDir;
using test::write_file;

// The defaults describe a plain formatted sequential file. The append flag is not among the
// parameters, so a test that needs it sets it on the returned spec.
OpenSpec spec_of(const std::string& path, Status status, Form form = Form::Formatted,
                 Access access = Access::Sequential, std::size_t recl = 0) {
  OpenSpec s;
  s.path = path;
  s.status = status;
  s.form = form;
  s.access = access;
  s.recl = recl;
  return s;
}

// Every test leaves the table empty (and the files closed) behind it.
class Units : public ::testing::Test {
 protected:
  // The unit table outlives a single test, so it is emptied here. TearDown runs before the
  // fixture's members are destroyed, so the files are closed before dir goes away.
  void TearDown() override { close_all(); }
  TempDir dir;
};

// Builds the expected length marker by shifts, low byte first, so the check does not depend on the
// host's byte order: 24 gives the bytes 18 00 00 00 in hexadecimal.
std::string le32(std::uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((v >> (8 * i)) & 0xff);
  return s;
}

TEST_F(Units, FormattedRecordsRoundTripOneALine) {
  ASSERT_TRUE(open_unit(20, spec_of("a.txt", Status::New)));
  write_record(20, "FIRST");
  write_record(20, "");
  // Blanks at both ends are part of the record: neither the write nor the read may trim them.
  write_record(20, "  THIRD  ");
  close_unit(20);
  EXPECT_EQ(read_file(dir / "a.txt"), "FIRST\n\n  THIRD  \n");

  ASSERT_TRUE(open_unit(20, spec_of("a.txt", Status::Old)));
  std::string line;
  std::vector<std::string> got;
  while (read_record(20, line)) got.push_back(line);
  EXPECT_EQ(got, (std::vector<std::string>{"FIRST", "", "  THIRD  "}));
  // The loop called read_record four times, but the call that met the end of the file does not
  // count as a record.
  EXPECT_EQ(records_read(20), 3);
  // Rewinding after the end was reached must clear that state as well as the counter, or the next
  // read would still report the end.
  rewind_unit(20);
  EXPECT_EQ(records_read(20), 0);
  ASSERT_TRUE(read_record(20, line));
  EXPECT_EQ(line, "FIRST");
}

TEST_F(Units, ReadsAnyBytesCrLfAndAMissingLastNewline) {
  std::string longline(100000, 'x');
  // The explicit length 6 keeps the NUL byte and what follows it; built from the bare literal, the
  // string would end after three characters. The first line ends in CR LF, the second in LF, the
  // last in nothing.
  std::string bytes = std::string("a\tb\0c\xff", 6) + "\r\n" + longline + "\nlast";
  write_file(dir / "b.txt", bytes);
  ASSERT_TRUE(open_unit(21, spec_of("b.txt", Status::Old)));
  std::string line;
  ASSERT_TRUE(read_record(21, line));
  EXPECT_EQ(line, std::string("a\tb\0c\xff", 6));
  ASSERT_TRUE(read_record(21, line));
  EXPECT_EQ(line, longline);
  ASSERT_TRUE(read_record(21, line));
  EXPECT_EQ(line, "last");
  EXPECT_FALSE(read_record(21, line));
  // Reading on at the end of the file is no error: the answer stays false on a repeated call.
  EXPECT_FALSE(read_record(21, line));
}

TEST_F(Units, OpenStatuses) {
  write_file(dir / "old.txt", "KEEP\n");
  std::string error;
  // A refused open returns false and explains itself in the error text instead of throwing. Status
  // Old must not create the missing file either.
  EXPECT_FALSE(open_unit(30, spec_of("missing.txt", Status::Old), &error));
  EXPECT_NE(error.find("missing.txt"), std::string::npos);
  EXPECT_FALSE(file_exists("missing.txt"));
  // Cleared so that the next search cannot be satisfied by the text of the previous failure.
  error.clear();
  EXPECT_FALSE(open_unit(30, spec_of("old.txt", Status::New), &error));
  EXPECT_NE(error.find("already exists"), std::string::npos);
  EXPECT_EQ(read_file(dir / "old.txt"), "KEEP\n");
  // Both refused opens must leave the unit unconnected, since the same number is used again below.
  EXPECT_FALSE(is_open(30));
  EXPECT_FALSE(open_unit(30, spec_of(".", Status::Old), &error));   // a directory

  // Unknown keeps an existing file and reads it from its start.
  ASSERT_TRUE(open_unit(30, spec_of("old.txt", Status::Unknown)));
  EXPECT_EQ(unit_path(30), "old.txt");
  std::string line;
  ASSERT_TRUE(read_record(30, line));
  EXPECT_EQ(line, "KEEP");
  close_unit(30);

  // Without the append flag an existing file is positioned at its start, and a sequential write
  // there would cut off KEEP.
  OpenSpec append = spec_of("old.txt", Status::Old);
  append.append = true;
  ASSERT_TRUE(open_unit(30, append));
  write_record(30, "MORE");
  close_unit(30);
  EXPECT_EQ(read_file(dir / "old.txt"), "KEEP\nMORE\n");

  ASSERT_TRUE(open_unit(30, spec_of("old.txt", Status::Replace)));
  write_record(30, "NEW");
  close_unit(30, /*delete_file=*/false);
  EXPECT_EQ(read_file(dir / "old.txt"), "NEW\n");

  ASSERT_TRUE(open_unit(30, spec_of("old.txt", Status::Old)));
  // The delete flag removes the file on closing, whatever status opened it; here that was Old.
  close_unit(30, /*delete_file=*/true);
  EXPECT_FALSE(file_exists("old.txt"));
  close_unit(30);   // not open: nothing happens
}

TEST_F(Units, ASequentialWriteAfterRewindEndsTheFileThere) {
  ASSERT_TRUE(open_unit(31, spec_of("c.txt", Status::New)));
  for (const char* s : {"ONE", "TWO", "THREE"}) write_record(31, s);
  rewind_unit(31);
  // The write at the start must also drop what lay behind it. Merely overwriting two bytes of ONE,
  // TWO, THREE would leave X, E, TWO, THREE.
  write_record(31, "X");
  close_unit(31);
  EXPECT_EQ(read_file(dir / "c.txt"), "X\n");
}

TEST_F(Units, OneFileCannotBeOpenOnTwoUnits) {
  ASSERT_TRUE(open_unit(32, spec_of("d.txt", Status::New)));
  std::string error;
  EXPECT_FALSE(open_unit(33, spec_of("d.txt", Status::Old), &error));
  // The message names the unit that holds the file, not the one that asked for it.
  EXPECT_NE(error.find("unit 32"), std::string::npos);
  // Reopening on the same unit replaces the old connection.
  EXPECT_TRUE(open_unit(32, spec_of("d.txt", Status::Old)));
}

TEST_F(Units, UnformattedRecordsAreFramedByLittleEndianLengths) {
  ASSERT_TRUE(open_unit(40, spec_of("u.bin", Status::New, Form::Unformatted)));
  const double values[3] = {1.5, -2.0, 3.25};
  write_unformatted(40, values, sizeof values);
  // The empty record still takes 8 bytes on disk, two zero lengths with nothing between them, and
  // has to be read back as a record of its own.
  write_unformatted(40, nullptr, 0);   // an empty record
  const std::int32_t ints[2] = {7, -1};
  write_unformatted(40, ints, sizeof ints);
  close_unit(40);

  // Each record is its byte count, the data and the count again: 32, 8 and 16 bytes, 56 in all.
  std::string expect = le32(24) + std::string(reinterpret_cast<const char*>(values), 24) + le32(24) +
                       le32(0) + le32(0) + le32(8) +
                       std::string(reinterpret_cast<const char*>(ints), 8) + le32(8);
  EXPECT_EQ(read_file(dir / "u.bin"), expect);

  ASSERT_TRUE(open_unit(40, spec_of("u.bin", Status::Old, Form::Unformatted)));
  double first = 0;
  ASSERT_TRUE(read_unformatted(40, &first, sizeof first));   // part of a record: the rest is skipped
  EXPECT_EQ(first, 1.5);
  // A request for nothing still consumes one record, here the empty one. True tells it apart from
  // the end of the file, which gives false below.
  ASSERT_TRUE(read_unformatted(40, nullptr, 0));
  std::int32_t back[2] = {};
  ASSERT_TRUE(read_unformatted(40, back, sizeof back));
  EXPECT_EQ(back[1], -1);
  EXPECT_FALSE(read_unformatted(40, back, sizeof back));
}

TEST_F(Units, BrokenUnformattedRecordsStopTheRun) {
  struct Case {
    const char* name;
    std::string bytes;
    // Bytes requested from the record; at most 16, the size of buf below.
    std::size_t ask;
  };
  // Each case breaks one thing. The second asks for just the 4 bytes present, so that only the
  // closing length, 5 against 4, can stop it. The last holds half a length marker, which must not
  // pass for a normal end of file.
  const Case cases[] = {
      {"record shorter than asked", le32(4) + "abcd" + le32(4), 8},
      {"trailing length differs", le32(4) + "abcd" + le32(5), 4},
      {"truncated data", le32(16) + "abcd", 16},
      {"truncated length", std::string("\x04\x00", 2), 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_file(dir / "bad.bin", c.bytes);
    ASSERT_TRUE(open_unit(41, spec_of("bad.bin", Status::Old, Form::Unformatted)));
    char buf[16];
    EXPECT_THROW(read_unformatted(41, buf, c.ask), RunStop);
    close_unit(41);
  }
}

TEST_F(Units, DirectAccessRecordsAreFixedAndZeroPadded) {
  ASSERT_TRUE(open_unit(50, spec_of("d.bin", Status::New, Form::Unformatted, Access::Direct, 16)));
  const std::int32_t three[3] = {1, 2, 3};
  // Record n starts at byte 16 (n - 1), so record 3 lies at 32. Its 12 bytes of data are followed
  // by 4 zero bytes, which brings the file to 48.
  write_direct(50, 3, three, sizeof three);    // out of order, short: padded
  const double two[2] = {0.5, 0.25};
  write_direct(50, 1, two, sizeof two);
  close_unit(50);

  std::string file = read_file(dir / "d.bin");
  ASSERT_EQ(file.size(), 48u);
  EXPECT_EQ(file.substr(0, 16), std::string(reinterpret_cast<const char*>(two), 16));
  EXPECT_EQ(file.substr(16, 16), std::string(16, '\0'));   // record 2 never written
  EXPECT_EQ(file.substr(32, 12), std::string(reinterpret_cast<const char*>(three), 12));
  EXPECT_EQ(file.substr(44, 4), std::string(4, '\0'));

  ASSERT_TRUE(open_unit(50, spec_of("d.bin", Status::Old, Form::Unformatted, Access::Direct, 16)));
  std::int32_t back[4] = {9, 9, 9, 9};
  ASSERT_TRUE(read_direct(50, 3, back, 16));
  EXPECT_EQ(back[0], 1);
  EXPECT_EQ(back[2], 3);
  EXPECT_EQ(back[3], 0);
  double d = 0;
  // A read may ask for less than the record length; only asking for more, as with 17 bytes below,
  // stops the run.
  ASSERT_TRUE(read_direct(50, 1, &d, 8));
  EXPECT_EQ(d, 0.5);
  EXPECT_FALSE(read_direct(50, 4, back, 16));   // beyond the end
  EXPECT_THROW(write_direct(50, 1, back, 17), RunStop);
  // Record numbers start at 1.
  EXPECT_THROW(write_direct(50, 0, back, 4), RunStop);
  EXPECT_THROW(read_direct(50, 1, back, 17), RunStop);
}

TEST_F(Units, StreamBytesStandAsWritten) {
  ASSERT_TRUE(open_unit(60, spec_of("s.bin", Status::New, Form::Unformatted, Access::Stream)));
  write_stream(60, "abc", 3);
  write_stream(60, "de", 2);
  close_unit(60);
  EXPECT_EQ(read_file(dir / "s.bin"), "abcde");
  ASSERT_TRUE(open_unit(60, spec_of("s.bin", Status::Old, Form::Unformatted, Access::Stream)));
  char buf[8] = {};
  // A stream has no records, so the two writes come back as one run. The count tells how many of
  // the 8 bytes asked for were there, and the zeroed buffer supplies the terminator for the string
  // comparison.
  EXPECT_EQ(read_stream(60, buf, 8), 5u);
  EXPECT_STREQ(buf, "abcde");
}

TEST_F(Units, WritingAnUnopenedUnitCreatesFortN) {
  // The first write to a unit that was never opened must start the file afresh, not append to what
  // it finds.
  write_file(dir / "fort.3", "STALE CONTENT FROM AN EARLIER RUN\n");
  write_record(3, "HEXA FACE");
  write_record(99, "PASS 1");
  // The kind of the first write decides the form of the default file: this one gets length
  // markers, the two above get text lines.
  write_unformatted(777, "xy", 2);
  EXPECT_EQ(unit_path(3), "fort.3");
  close_all();
  EXPECT_EQ(read_file(dir / "fort.3"), "HEXA FACE\n");
  EXPECT_EQ(read_file(dir / "fort.99"), "PASS 1\n");
  EXPECT_EQ(read_file(dir / "fort.777"), le32(2) + "xy" + le32(2));
  std::string line;
  EXPECT_FALSE(read_record(12, line));   // never opened, no fort.12: end of file
  EXPECT_FALSE(file_exists("fort.12"));
}

TEST_F(Units, ScratchFilesLeaveNothingBehind) {
  ASSERT_TRUE(open_unit(70, spec_of("", Status::Scratch, Form::Unformatted, Access::Direct, 8)));
  const double v = 4.0;
  // Record 2 is written although record 1 never is; the scratch file takes records in any order,
  // as a named one does.
  write_direct(70, 2, &v, 8);
  double back = 0;
  ASSERT_TRUE(read_direct(70, 2, &back, 8));
  EXPECT_EQ(back, 4.0);
  close_unit(70);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(Units, AUnitUsedAgainstItsKindStopsTheRun) {
  ASSERT_TRUE(open_unit(80, spec_of("f.txt", Status::New)));
  ASSERT_TRUE(open_unit(81, spec_of("g.bin", Status::New, Form::Unformatted)));
  EXPECT_THROW(write_unformatted(80, "a", 1), RunStop);
  EXPECT_THROW(write_record(81, "a"), RunStop);
  // A default file can stand in for a sequential unit, but not here: no open has given a record
  // length.
  EXPECT_THROW(write_direct(82, 1, "a", 1), RunStop);   // direct access needs an open
  std::string error;
  // A direct file with record length 0 is refused as a failed open, not as a stop of the run.
  EXPECT_FALSE(open_unit(83, spec_of("h.bin", Status::New, Form::Unformatted, Access::Direct, 0), &error));
}

TEST_F(Units, ConsoleUnitsArePreconnected) {
  EXPECT_TRUE(is_open(CONSOLE_IN));
  EXPECT_TRUE(is_open(CONSOLE_OUT));
  std::string line;
  // Reading from the output console reports the end of input rather than stopping the run.
  EXPECT_FALSE(read_record(CONSOLE_OUT, line));
  close_all();
  EXPECT_TRUE(is_open(CONSOLE_OUT));
}

}  // namespace
}  // namespace golt::fio
