// The deck on the command line, run through the golt executable: the files
// it makes are those of the dialogue with the same names, byte for byte;
// names given and long names; existing files replaced; every refusal of a
// name with the dialogue's message and status 2, leaving old files as they
// were; --help, --version and a refused command line.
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

std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The solving cavity deck of the demo: `golt cavity.dat` writes every file
// the dialogue's answers (the deck, then Enter twice) write, byte for byte,
// and asks nothing.
TEST(CommandLine, DeckAloneWritesWhatTheDialogueWrites) {
  const std::string deck = read_file(source_path("examples/cavity.dat"));
  TempDir a, b;
  write_file(a / "cavity.dat", deck);
  write_file(b / "cavity.dat", deck);
  const RunResult cli = run_golt_with(a.path(), {"cavity.dat"});
  const RunResult dialogue = run_golt(b.path(), "cavity.dat\n\n\n");
  ASSERT_EQ(cli.status, 0) << cli.out << cli.err;
  ASSERT_EQ(dialogue.status, 0) << dialogue.out << dialogue.err;
  EXPECT_EQ(cli.out.find("ENTER NAME"), std::string::npos) << cli.out;
  EXPECT_NE(cli.out.find("END OF CALCULATION"), std::string::npos);
  const std::vector<std::string> files = names_in(a.path());
  EXPECT_EQ(files, names_in(b.path()));
  EXPECT_NE(std::find(files.begin(), files.end(), "cavity.lst"), files.end());
  for (const std::string& f : files) EXPECT_EQ(read_file(a / f), read_file(b / f)) << f;
}

// Names given take their place, of any length (the dialogue's record holds
// 20 characters; the command line has no such limit); existing files are
// replaced without a question and no temporary file stays.
TEST(CommandLine, NamesGivenLongNamesAndReplacedFiles) {
  TempDir dir;
  const std::string deck = "a_deck_whose_name_is_rather_long.case.dat";
  write_file(dir / deck, check_deck());
  fs::create_directories(dir / "results of the first case");
  {
    const RunResult r = run_golt_with(dir.path(), {deck});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(read_file(dir / "a_deck_whose_name_is_rather_long.lst").find("CHANNEL CHECK-ONLY DECK"),
              std::string::npos);
    EXPECT_TRUE(fs::exists(dir / "a_deck_whose_name_is_rather_long.unv"));
  }
  const std::string listing = "results of the first case/listing_of_the_channel_check.lst";
  write_file(dir / listing, "old listing\n");
  write_file(dir / "g.unv", "old graphics\n");
  const RunResult r = run_golt_with(dir.path(), {deck, listing, "g.unv"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out.find("ALREADY EXISTS"), std::string::npos) << r.out;
  EXPECT_NE(read_file(dir / listing).find("CHANNEL CHECK-ONLY DECK"), std::string::npos);
  EXPECT_NE(read_file(dir / "g.unv").find("    -1"), std::string::npos);
  EXPECT_EQ(names_in(dir / "results of the first case"),
            std::vector<std::string>{"listing_of_the_channel_check.lst"});
  EXPECT_EQ(read_file(dir / deck), check_deck());
}

// Every refusal of a name stops with the dialogue's message and status 2;
// the deck and the old listing stay as they were, and no file of the run is
// left behind.
struct Refusal {
  const char* what;
  std::vector<std::string> args;
  const char* message;
  const char* input = "";   // console answers, for options without names
};

class CommandLineRefusals : public ::testing::TestWithParam<Refusal> {};

TEST_P(CommandLineRefusals, StopWithTheDialoguesMessage) {
  const Refusal& c = GetParam();
  TempDir dir;
  write_file(dir / "golt.dat", check_deck());
  write_file(dir / "golt.lst", "old listing\n");
  fs::create_directories(dir / "folder");
  const RunResult r = run_golt_with(dir.path(), c.args, c.input);
  EXPECT_EQ(r.status, 2) << c.what << "\n" << r.out << r.err;
  EXPECT_NE((r.out + r.err).find(c.message), std::string::npos) << c.what << "\n" << r.out << r.err;
  EXPECT_EQ(read_file(dir / "golt.dat"), check_deck()) << c.what;
  EXPECT_EQ(read_file(dir / "golt.lst"), "old listing\n") << c.what;
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"folder", "golt.dat", "golt.lst"})) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Names, CommandLineRefusals,
    ::testing::Values(
        Refusal{"missing deck", {"nothere.dat"}, "CANNOT OPEN INPUT FILE nothere.dat"},
        Refusal{"deck is a directory", {"folder"}, "CANNOT OPEN INPUT FILE folder"},
        Refusal{"listing named as the deck", {"golt.dat", "golt.dat"},
                "FILE golt.dat IS ALREADY IN USE BY THIS RUN (UNIT 57): CHOOSE ANOTHER NAME"},
        Refusal{"graphics named as the deck", {"golt.dat", "new.lst", "golt.dat"}, "ALREADY IN USE BY THIS RUN (UNIT 57)"},
        Refusal{"graphics named as the listing", {"golt.dat", "new.lst", "./new.lst"},
                "ALREADY IN USE BY THIS RUN (UNIT 56)"},
        Refusal{"old listing kept when the graphics file is refused", {"golt.dat", "golt.lst", "vFAI.txt"},
                "THE RUN ITSELF USES THE FILE vFAI.txt: CHOOSE ANOTHER NAME"},
        Refusal{"listing sparse.bin", {"golt.dat", "sparse.bin"},
                "THE RUN ITSELF USES THE FILE sparse.bin: CHOOSE ANOTHER NAME"},
        Refusal{"listing a unit file", {"golt.dat", "./fort.7"}, "fort.7 IS THE NAME OF A DEFAULT UNIT FILE"},
        Refusal{"graphics a step file", {"golt.dat", "new.lst", "GOLT0001.UNV"},
                "GOLT0001.UNV IS THE NAME OF A PER-STEP RESULT FILE"},
        Refusal{"listing a directory", {"golt.dat", "folder"},
                "FILE folder EXISTS AND IS NOT A REGULAR FILE: CHOOSE ANOTHER NAME"},
        Refusal{"listing that cannot be created", {"golt.dat", "no/such/dir/x.lst"},
                "CANNOT CREATE FILE no/such/dir/x.lst"},
        Refusal{"history named as the deck", {"--wall-forces=golt.dat", "golt.dat"},
                "THE WALL-FORCE HISTORY (--wall-forces): FILE golt.dat IS ALREADY IN USE BY THIS RUN (UNIT 57)"},
        Refusal{"history named as the listing", {"golt.dat", "new.lst", "new.unv", "--wall-forces=new.lst"},
                "(UNIT 56)"},
        Refusal{"history named as a file of the run", {"--wall-forces=INITIAL.UNV", "golt.dat"},
                "THE RUN ITSELF USES THE FILE INITIAL.UNV"},
        // Through the dialogue (the old listing let go with Enter): the old
        // listing stays and the new graphics file goes.
        Refusal{"history named as the deck, dialogue", {"--wall-forces=golt.dat"},
                "THE WALL-FORCE HISTORY (--wall-forces): FILE golt.dat IS ALREADY IN USE BY THIS RUN (UNIT 57)",
                "\n\n\n\n"}));

TEST(CommandLine, HelpAndVersion) {
  TempDir dir;
  const RunResult help = run_golt_with(dir.path(), {"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* part : {"Usage:", "DECK [LISTING [GRAPHICS]]", "--wall-forces", "--tables=printed",
                           "--version", "Exit status", "docs/DECKS.md"})
    EXPECT_NE(help.out.find(part), std::string::npos) << part << "\n" << help.out;
  const RunResult version = run_golt_with(dir.path(), {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_NE(version.out.find("1.0"), std::string::npos) << version.out;
  EXPECT_TRUE(names_in(dir.path()).empty());
}

// A command line that cannot be read is refused with the usage on standard
// error and status 2, before any file is opened or any question asked.
TEST(CommandLine, RefusedCommandLines) {
  const std::vector<std::vector<std::string>> lines = {
      {"--bogus", "golt.dat"}, {"golt.dat", "a.lst", "a.unv", "fourth"}, {"--tables=sometimes", "golt.dat"},
      {"--tables", "golt.dat"}, {"--wall-forces=", "golt.dat"}, {"-x"},
      {"golt.dat", ""}};
  for (const auto& args : lines) {
    TempDir dir;
    write_file(dir / "golt.dat", check_deck());
    const RunResult r = run_golt_with(dir.path(), args, "golt.dat\n\n\n");
    EXPECT_EQ(r.status, 2) << args[0] << "\n" << r.out << r.err;
    EXPECT_NE(r.err.find("Usage:"), std::string::npos) << args[0] << "\n" << r.err;
    EXPECT_EQ(r.out, "") << args[0];
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"golt.dat"}) << args[0];
  }
}

// --solver: direct (the default) is taken by golt and changes nothing, the
// files of a solving run byte for byte; golt has no Krylov route and
// refuses --solver=krylov, and any other value or none is refused naming
// the two values, each before a file is made, the usage on standard error
// and status 2.
TEST(CommandLine, SolverChoice) {
  const std::string deck = read_file(source_path("examples/channel.dat"));
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* message;  // on standard error, after "golt: "
  };
  const std::vector<Case> cases = {
      {{"--solver=direct", "golt.dat"}, 0, nullptr},
      {{"--solver=krylov", "--solver=direct", "golt.dat"}, 2,
       "golt: --solver=krylov: golt solves with MUMPS alone; the Krylov route is golt-mpi's (docs/DECKS.md, "
       "section 9.4)\n"},
      {{"golt.dat", "--solver=krylov"}, 2, "golt: --solver=krylov: golt solves with MUMPS alone"},
      {{"--solver=", "golt.dat"}, 2, "golt: the option --solver= takes the value direct or krylov (--solver=krylov)\n"},
      {{"--solver", "golt.dat"}, 2, "golt: the option --solver takes the value direct or krylov"},
      {{"--solver=iterative", "golt.dat"}, 2, "golt: the option --solver=iterative takes the value direct or krylov"},
      {{"--solver=KRYLOV", "golt.dat"}, 2, "golt: the option --solver=KRYLOV takes the value direct or krylov"},
  };
  TempDir plain;
  write_file(plain / "golt.dat", deck);
  const RunResult before = run_golt_with(plain.path(), {"golt.dat"});
  ASSERT_EQ(before.status, 0) << before.out << before.err;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    TempDir dir;
    write_file(dir / "golt.dat", deck);
    const RunResult r = run_golt_with(dir.path(), c.args, "golt.dat\n\n\n");
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    if (c.message == nullptr) {
      EXPECT_EQ(r.out, before.out);
      EXPECT_EQ(names_in(dir.path()), names_in(plain.path()));
      for (const std::string& f : names_in(plain.path())) EXPECT_EQ(read_file(dir / f), read_file(plain / f)) << f;
      continue;
    }
    EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << r.err;
    EXPECT_NE(r.err.find("Usage:"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"golt.dat"});
  }
  const RunResult help = run_golt_with(plain.path(), {"--help"});
  for (const char* part : {"--solver=direct", "--solver=krylov"})
    EXPECT_NE(help.out.find(part), std::string::npos) << part << "\n" << help.out;
}

// Options without names keep the dialogue: it asks as before.
TEST(CommandLine, OptionsAloneKeepTheDialogue) {
  TempDir dir;
  write_file(dir / "golt.dat", check_deck());
  const RunResult r = run_golt_with(dir.path(), {"--tables=printed"}, "\n\n\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("ENTER NAME OF INPUT FILE"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir / "golt.lst"));
}

}  // namespace
}  // namespace golt::test
