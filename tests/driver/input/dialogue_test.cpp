// The console file dialogue, run through the golt executable with its answers
// piped in: default names, the existing-file question, the end of console
// input, refused names (too long, a file in use) asked for again, and reruns
// over the files of an earlier run, which stay untouched until every answer
// has been given.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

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
  fs::create_directories((dir / c.deck).parent_path());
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
                      // 20 characters, the most a name holds; the defaults
                      // keep their suffix in full.
                      DefaultCase{"abcdefghijklmnopqrst", "abcdefghijklmnopqrst",
                                  "abcdefghijklmnopqrst.lst", "abcdefghijklmnopqrst.unv"},
                      DefaultCase{"  lead.dat   ", "lead.dat", "lead.lst", "lead.unv"},
                      // A point in the directory is not the file's: the
                      // defaults go beside the deck.
                      DefaultCase{"./runs/pipe.dat", "runs/pipe.dat", "./runs/pipe.lst", "./runs/pipe.unv"},
                      DefaultCase{"my deck.dat", "my deck.dat", "my deck.lst", "my deck.unv"},
                      DefaultCase{"runs.v2/c.v2.dat", "runs.v2/c.v2.dat", "runs.v2/c.lst", "runs.v2/c.unv"}));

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
  bool golt_dat = true;  // the directory holds golt.dat, the default deck
};

class DialogueFailures : public ::testing::TestWithParam<FailCase> {};

TEST_P(DialogueFailures, StopWithAMessageAndLoseNothing) {
  const FailCase& c = GetParam();
  TempDir dir;
  if (c.golt_dat) write_file(dir / "golt.dat", check_deck());
  write_file(dir / "golt.lst", "old listing\n");
  const RunResult r = run_golt(dir.path(), c.answers);
  EXPECT_EQ(r.status, 2) << c.what << "\n" << r.out << r.err;
  EXPECT_NE((r.out + r.err).find(c.message), std::string::npos) << c.what << "\n" << r.out << r.err;
  if (c.golt_dat) { EXPECT_EQ(read_file(dir / "golt.dat"), check_deck()) << c.what; }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, DialogueFailures,
    ::testing::Values(
        FailCase{"no answer at all", "", "END OF CONSOLE INPUT"},
        FailCase{"end of input at the listing prompt", "\n", "END OF CONSOLE INPUT"},
        // golt.lst exists: end of input at the question must not delete it.
        FailCase{"end of input at the existing-file question", "\n\n", "END OF CONSOLE INPUT"},
        FailCase{"missing deck", "nothere.dat\n\n\n", "nothere.dat"},
        // A name refused as too long, then the answers run out or an empty
        // one takes the default: the stop says no usable name was given.
        FailCase{"a long name, then no answer", "a_deck_of_many_letters.dat\n",
                 "NO ANSWER (NO USABLE NAME WAS GIVEN: a_deck_of_many_letters.dat WAS REFUSED, IT HAS 26 CHARACTERS"},
        FailCase{"a long name, then the missing default", "a_deck_of_many_letters.dat\n\n\n\n\n",
                 "the file does not exist (NO USABLE NAME WAS GIVEN: "
                 "a_deck_of_many_letters.dat WAS REFUSED", false}));

// A refused name is said to be refused and asked for again; the next answer
// is used, and nothing is written under the refused name or a cut form of it.
struct RefusedCase {
  const char* what;
  const char* answers;
  const char* message;   // on the console
  const char* used;      // the file the next answer made
  const char* absent;    // no file of this name
};

class DialogueRefusals : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(DialogueRefusals, AreAskedAgain) {
  const RefusedCase& c = GetParam();
  TempDir dir;
  write_file(dir / "golt.dat", check_deck());
  const RunResult r = run_golt(dir.path(), c.answers);
  ASSERT_EQ(r.status, 0) << c.what << "\n" << r.out << r.err;
  EXPECT_NE(r.out.find(c.message), std::string::npos) << c.what << "\n" << r.out;
  EXPECT_NE(read_file(dir / c.used).find("CHANNEL CHECK-ONLY DECK"), std::string::npos) << c.what;
  EXPECT_FALSE(fs::exists(dir / c.absent)) << c.what;
  EXPECT_EQ(read_file(dir / "golt.dat"), check_deck()) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Names, DialogueRefusals,
    ::testing::Values(
        RefusedCase{"21-character deck name", "golt.dat_and_a_bit_xy\n\n\n\n",
                    "golt.dat_and_a_bit_xy HAS 21 CHARACTERS", "golt.lst", "golt.dat_and_a_bit_x"},
        RefusedCase{"23-character listing name", "\nresults_of_case_one.lst\nshort.lst\n\n",
                    "results_of_case_one.lst HAS 23 CHARACTERS", "short.lst", "results_of_case_one."},
        RefusedCase{"listing named as the deck", "\ngolt.dat\nother.lst\n\n", "ALREADY IN USE",
                    "other.lst", "golt.lst"},
        RefusedCase{"graphics file named as the deck", "\nnew.lst\ngolt.dat\n\n", "ALREADY IN USE",
                    "new.lst", "new.unv"},
        RefusedCase{"graphics file named as the listing", "\nnew.lst\nnew.lst\ng.unv\n",
                    "ALREADY IN USE", "new.lst", "golt.unv"},
        // The names of the run's own files: the run would write over them.
        RefusedCase{"listing named sparse.bin", "\nsparse.bin\nother.lst\n\n",
                    "THE RUN ITSELF USES THE FILE sparse.bin: CHOOSE ANOTHER NAME", "other.lst", "sparse.bin"},
        RefusedCase{"listing named as a default unit file", "\nfort.777\nother.lst\n\n",
                    "fort.777 IS THE NAME OF A DEFAULT UNIT FILE", "other.lst", "fort.777"},
        RefusedCase{"listing named INITIAL.UNV", "\nINITIAL.UNV\nother.lst\n\n",
                    "THE RUN ITSELF USES THE FILE INITIAL.UNV", "other.lst", "INITIAL.UNV"},
        RefusedCase{"graphics file named as a step file", "\nnew.lst\nGOLT0001.UNV\n\n",
                    "GOLT0001.UNV IS THE NAME OF A PER-STEP RESULT FILE", "new.lst", "GOLT0001.UNV"},
        RefusedCase{"graphics file named as the restart file", "\nnew.lst\nRESTART.BIN\n\n",
                    "THE RUN ITSELF USES THE FILE RESTART.BIN", "new.lst", "RESTART.BIN"},
        RefusedCase{"graphics file named vFAI.txt", "\nnew.lst\nvFAI.txt\n\n",
                    "THE RUN ITSELF USES THE FILE vFAI.txt", "new.lst", "vFAI.txt"},
        RefusedCase{"graphics file named as a view file", "\nnew.lst\nShearStress 0002.pos\n\n",
                    "PER-STEP VIEW FILE", "new.lst", "ShearStress 0002.pos"}));

// A rerun over the listing and graphics file of an earlier run: with the
// defaults it takes five answers (the deck, then a name and the existing-file
// question for each output file). Until the last one is given both old files
// stay as they were, and no temporary file is left behind.
struct RerunCase {
  const char* answers;
  int status;
  bool replaced;   // both old files replaced by the new run's
};

class DialogueRerun : public ::testing::TestWithParam<RerunCase> {};

TEST_P(DialogueRerun, OldFilesAreTouchedOnlyAfterTheLastAnswer) {
  const RerunCase& c = GetParam();
  TempDir dir;
  write_file(dir / "golt.dat", check_deck());
  write_file(dir / "golt.lst", "old listing\n");
  write_file(dir / "golt.unv", "old graphics\n");
  const RunResult r = run_golt(dir.path(), c.answers);
  EXPECT_EQ(r.status, c.status) << r.out << r.err;
  const std::string lst = read_file(dir / "golt.lst"), unv = read_file(dir / "golt.unv");
  if (c.replaced) {
    EXPECT_NE(lst.find("CHANNEL CHECK-ONLY DECK"), std::string::npos);
    EXPECT_EQ(lst.find("old listing"), std::string::npos);
    EXPECT_NE(unv.find("    -1"), std::string::npos);
  } else {
    EXPECT_EQ(lst, "old listing\n");
    EXPECT_EQ(unv, "old graphics\n");
  }
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"golt.dat", "golt.lst", "golt.unv"}));
}

INSTANTIATE_TEST_SUITE_P(Answers, DialogueRerun,
                         ::testing::Values(RerunCase{"\n\n\n", 2, false},   // the fresh-run recipe
                                           RerunCase{"\n\n\n\n", 2, false},
                                           RerunCase{"\n\n\n\n\n", 0, true}));

// The dialogue that fails at the graphics-file prompt leaves no listing
// of its own behind.
TEST(Dialogue, EndOfInputAtTheGraphicsPromptRemovesTheNewListing) {
  TempDir dir;
  write_file(dir / "golt.dat", check_deck());
  const RunResult r = run_golt(dir.path(), "\n\n");
  EXPECT_EQ(r.status, 2) << r.out << r.err;
  EXPECT_NE((r.out + r.err).find("END OF CONSOLE INPUT AT graphics file name"), std::string::npos) << r.out;
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, (std::vector<std::string>{"golt.dat"}));
}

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
