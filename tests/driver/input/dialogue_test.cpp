// The console file dialogue, run through the golt executable with its answers
// piped in: default names, the existing-file question, the end of console
// input, and output names that would overwrite a file in use.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/test_support.hpp"

namespace golt::test {
namespace {

namespace fs = std::filesystem;

std::string check_deck() { return read_file(source_path("tests/driver/input/decks/channel_check.dat")); }

struct DefaultCase {
  const char* answer;     // first console line
  const char* deck;       // file the deck must be read from
  const char* listing;    // default listing
  const char* graphics;   // default graphics file
};

class DialogueDefaults : public ::testing::TestWithParam<DefaultCase> {};

TEST_P(DialogueDefaults, EmptyAnswersTakeTheDerivedNames) {
  const DefaultCase& c = GetParam();
  TempDir dir;
  write_file(dir / c.deck, check_deck());
  const RunResult r = run_golt(dir.path(), std::string(c.answer) + "\n\n\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("\"" + std::string(c.listing) + "\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"" + std::string(c.graphics) + "\""), std::string::npos) << r.out;
  EXPECT_TRUE(fs::exists(dir / c.listing));
  EXPECT_TRUE(fs::exists(dir / c.graphics));
  EXPECT_NE(read_file(dir / c.listing).find("CHANNEL CHECK-ONLY DECK"), std::string::npos);
  EXPECT_EQ(read_file(dir / c.deck), check_deck());
}

INSTANTIATE_TEST_SUITE_P(
    Names, DialogueDefaults,
    ::testing::Values(DefaultCase{"", "golt.dat", "golt.lst", "golt.unv"},
                      DefaultCase{"flow.case.dat", "flow.case.dat", "flow.lst", "flow.unv"},
                      DefaultCase{"model", "model", "model.lst", "model.unv"},
                      DefaultCase{".dat", ".dat", ".lst", ".unv"},
                      // Cut to 20 characters first; the defaults keep their suffix.
                      DefaultCase{"abcdefghijklmnopqrstuvwxyz.dat", "abcdefghijklmnopqrst",
                                  "abcdefghijklmnopqrst.lst", "abcdefghijklmnopqrst.unv"},
                      DefaultCase{"  lead.dat   ", "lead.dat", "lead.lst", "lead.unv"}));

TEST(Dialogue, EmptyAnswerToTheExistingFileQuestionDeletesAndRecreates) {
  TempDir dir;
  write_file(dir / "golt.dat", check_deck());
  write_file(dir / "golt.lst", "old listing\n");
  const RunResult r = run_golt(dir.path(), "\n\n\n\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("ALREADY EXISTS"), std::string::npos);
  const std::string lst = read_file(dir / "golt.lst");
  EXPECT_EQ(lst.find("old listing"), std::string::npos);
  EXPECT_NE(lst.find("CHANNEL CHECK-ONLY DECK"), std::string::npos);
}

TEST(Dialogue, AnswerNKeepsTheFileAndAsksAgain) {
  TempDir dir;
  write_file(dir / "golt.dat", check_deck());
  write_file(dir / "golt.lst", "old listing\n");
  const RunResult r = run_golt(dir.path(), "\n\nN\nother.lst\n\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(read_file(dir / "golt.lst"), "old listing\n");
  EXPECT_NE(read_file(dir / "other.lst").find("CHANNEL CHECK-ONLY DECK"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir / "golt.unv"));
}

struct FailCase {
  const char* what;
  const char* answers;
  const char* message;   // part of the message expected on the console
};

class DialogueFailures : public ::testing::TestWithParam<FailCase> {};

TEST_P(DialogueFailures, StopWithAMessageAndLoseNothing) {
  const FailCase& c = GetParam();
  TempDir dir;
  write_file(dir / "golt.dat", check_deck());
  write_file(dir / "golt.lst", "old listing\n");
  const RunResult r = run_golt(dir.path(), c.answers);
  EXPECT_EQ(r.status, 2) << c.what << "\n" << r.out << r.err;
  EXPECT_NE((r.out + r.err).find(c.message), std::string::npos) << c.what << "\n" << r.out << r.err;
  EXPECT_EQ(read_file(dir / "golt.dat"), check_deck()) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Answers, DialogueFailures,
    ::testing::Values(
        FailCase{"no answer at all", "", "END OF CONSOLE INPUT"},
        FailCase{"end of input at the listing prompt", "\n", "END OF CONSOLE INPUT"},
        // golt.lst exists: end of input at the question must not delete it.
        FailCase{"end of input at the existing-file question", "\n\n", "END OF CONSOLE INPUT"},
        FailCase{"missing deck", "nothere.dat\n\n\n", "nothere.dat"},
        FailCase{"listing named as the deck", "golt.dat\ngolt.dat\n\n\n", "ALREADY IN USE"},
        FailCase{"graphics file named as the deck", "\nnew.lst\ngolt.dat\n\n", "ALREADY IN USE"},
        FailCase{"graphics file named as the listing", "\nnew.lst\nnew.lst\n\n", "ALREADY IN USE"}));

TEST(Dialogue, EndOfInputAtTheQuestionKeepsTheFile) {
  TempDir dir;
  write_file(dir / "golt.dat", check_deck());
  write_file(dir / "golt.lst", "old listing\n");
  const RunResult r = run_golt(dir.path(), "\n\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(read_file(dir / "golt.lst"), "old listing\n");
}

}  // namespace
}  // namespace golt::test
