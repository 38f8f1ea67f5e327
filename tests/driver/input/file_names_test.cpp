// Files and names through the whole program, each case in a directory of
// its own: a deck or restart file that is no regular file (a named pipe
// would block the run, a device has no directory for the listing), output
// names that cannot be made (checked before any file is), blank names, a
// symbolic link to nothing, standard input or output closed or full, and
// control characters in a name. Each gets one clear line and its status:
// 2 for a refused name, 1 for a failure of the run's own output.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/test_support.hpp"

namespace golt::test {
namespace {

namespace fs = std::filesystem;

std::string check_deck() { return read_file(source_path("tests/driver/input/decks/channel_check.dat")); }

// A small solving deck (the steady conduction example) with IREST and
// INITUN on its RESTART-CARD.
std::string run_deck_with_irest(int irest, int initun = 0) {
  std::string deck = read_file(source_path("examples/conduction.dat"));
  const std::string card = "\n    1    0\n    1       1.0\n";
  const std::size_t at = deck.find(card);
  if (at == std::string::npos) return {};
  deck.replace(at, card.size(),
               "\n    " + std::to_string(irest) + "    " + std::to_string(initun) + "\n    1       1.0\n");
  return deck;
}

std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string n = e.path().filename().string();
    if (n != ".stdin" && n != ".stdout" && n != ".stderr") names.push_back(n);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// golt with ARGS under the shell redirections REDIRECT (applied after those
// of run_command, so that they win), through exec so that no shell stays
// between.
std::string golt_command(const std::vector<std::string>& args, const std::string& redirect = "") {
  std::string line = "exec " + quoted(GOLT_BINARY);
  for (const std::string& a : args) line += " " + quoted(a);
  return "sh -c " + quoted(line + " " + redirect);
}

struct Case {
  const char* what;
  std::function<void(const fs::path&)> setup;   // the files of the case
  std::vector<std::string> args;
  std::string redirect;                         // e.g. "<&-", ">/dev/full"
  std::string input;                            // console answers
  int status;
  const char* message;                          // on standard output or error
  std::vector<std::string> files;               // the directory after the run
  const char* stream = "";                      // "err": the message on standard error
};

void write_deck(const fs::path& d) { write_file(d / "golt.dat", check_deck()); }
void make_fifo(const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0) << p; }

std::vector<Case> cases() {
  return {
      {"deck a named pipe",
       [](const fs::path& d) { make_fifo(d / "pipe.dat"); },
       {"pipe.dat"}, "", "", 2, "CANNOT OPEN INPUT FILE pipe.dat: IT IS A NAMED PIPE (FIFO), NOT A REGULAR FILE",
       {"pipe.dat"}},
      {"deck a named pipe, dialogue",
       [](const fs::path& d) { make_fifo(d / "pipe.dat"); },
       {}, "", "pipe.dat\n\n\n", 2, "CANNOT OPEN INPUT FILE pipe.dat: IT IS A NAMED PIPE (FIFO)", {"pipe.dat"}},
      {"deck a device (a link to /dev/null)",
       [](const fs::path& d) { fs::create_symlink("/dev/null", d / "null.dat"); },
       {"null.dat"}, "", "", 2, "CANNOT OPEN INPUT FILE null.dat: IT IS A DEVICE, NOT A REGULAR FILE",
       {"null.dat"}},
      {"restart file a named pipe",
       [](const fs::path& d) {
         write_file(d / "golt.dat", run_deck_with_irest(3));
         make_fifo(d / "RESTART.BIN");
       },
       {"golt.dat"}, "", "", 2,
       "RESTART FILE RESTART.BIN (IREST = 3 ON THE RESTART-CARD): IT IS A NAMED PIPE (FIFO), NOT A REGULAR FILE",
       {"RESTART.BIN", "golt.dat", "golt.lst", "golt.unv"}},
      {"restart file a directory, continued",
       [](const fs::path& d) {
         write_file(d / "golt.dat", run_deck_with_irest(3));
         fs::create_directory(d / "RESTART.BIN");
       },
       {"golt.dat"}, "", "", 2, "IT IS A DIRECTORY, NOT A REGULAR FILE",
       {"RESTART.BIN", "golt.dat", "golt.lst", "golt.unv"}},
      {"restart file a directory, kept",
       [](const fs::path& d) {
         write_file(d / "golt.dat", run_deck_with_irest(2));
         fs::create_directory(d / "RESTART.BIN");
       },
       {"golt.dat"}, "", "", 2,
       "THE RESTART FILE RESTART.BIN (IREST = 2 ON THE RESTART-CARD) CANNOT BE KEPT: RESTART.BIN IN THE "
       "WORKING DIRECTORY IS A DIRECTORY",
       {"RESTART.BIN", "golt.dat", "golt.lst", "golt.unv"}},
      {"initial state a named pipe",
       [](const fs::path& d) {
         write_file(d / "golt.dat", run_deck_with_irest(1, 1));
         make_fifo(d / "INITIAL.UNV");
       },
       {"golt.dat"}, "", "", 2, "CANNOT OPEN INITIAL.UNV: CANNOT OPEN 'INITIAL.UNV' ON UNIT",
       {"INITIAL.UNV", "golt.dat", "golt.lst", "golt.unv"}},
      {"history in a missing directory: refused before any file is made",
       write_deck, {"--wall-forces=nodir/x.csv", "golt.dat"}, "", "", 2,
       "THE WALL-FORCE HISTORY (--wall-forces): CANNOT CREATE FILE nodir/x.csv (ITS DIRECTORY nodir DOES NOT EXIST)",
       {"golt.dat"}},
      {"history in a missing directory, dialogue",
       write_deck, {"--wall-forces=nodir/x.csv"}, "", "golt.dat\n\n\n", 2, "ITS DIRECTORY nodir DOES NOT EXIST",
       {"golt.dat"}},
      {"graphics file in a missing directory: no listing made",
       write_deck, {"golt.dat", "a.lst", "nodir/a.unv"}, "", "", 2,
       "CANNOT CREATE FILE nodir/a.unv (ITS DIRECTORY nodir DOES NOT EXIST): CHOOSE ANOTHER NAME", {"golt.dat"}},
      {"graphics file under a file taken for a directory",
       write_deck, {"golt.dat", "a.lst", "golt.dat/a.unv"}, "", "", 2, "(golt.dat IS NOT A DIRECTORY)",
       {"golt.dat"}},
      {"listing of blanks", write_deck, {"golt.dat", " "}, "", "", 2, "an empty file name (or one of blanks only)",
       {"golt.dat"}, "err"},
      {"history of blanks", write_deck, {"--wall-forces=  ", "golt.dat"}, "", "", 2,
       "--wall-forces= needs a file name", {"golt.dat"}, "err"},
      {"listing a symbolic link to nothing",
       [](const fs::path& d) {
         write_deck(d);
         fs::create_symlink("nowhere/x.lst", d / "dangling.lst");
       },
       {"golt.dat", "dangling.lst"}, "", "", 2,
       "FILE dangling.lst IS A SYMBOLIC LINK TO nowhere/x.lst, WHICH DOES NOT EXIST: CHOOSE ANOTHER NAME",
       {"dangling.lst", "golt.dat"}},
      {"standard input closed", write_deck, {}, "<&-", "", 2,
       "END OF CONSOLE INPUT AT the input file name: NO ANSWER (STANDARD INPUT IS CLOSED)", {"golt.dat"}},
      {"standard input at its end", write_deck, {}, "", "", 2, "END OF CONSOLE INPUT AT the input file name: NO ANSWER",
       {"golt.dat"}},
      {"standard output on a full device", write_deck, {"golt.dat"}, ">/dev/full", "", 1,
       "WRITE ERROR ON THE CONSOLE (STANDARD OUTPUT, UNIT 6): No space left on device",
       {"golt.dat", "golt.lst", "golt.unv"}, "err"},
      {"control characters in a name", write_deck, {"a\x1b[31mb\tc.dat"}, "", "", 2,
       "CANNOT OPEN INPUT FILE a\\x1B[31mb\\tc.dat:", {"golt.dat"}},
  };
}

TEST(FileNames, EachGetsOneClearLineAndItsStatus) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    c.setup(dir.path());
    write_file(dir / ".stdin", c.input);
    // A run that waited on a pipe is killed after 20 s (status 137).
    const RunResult r = run_command(dir.path(), golt_command(c.args, c.redirect), 20);
    EXPECT_EQ(r.status, c.status) << tail(r.out) << r.err;
    const std::string& where = std::string(c.stream) == "err" ? r.err : r.out;
    EXPECT_NE(where.find(c.message), std::string::npos) << tail(r.out) << "\n---\n" << r.err;
    EXPECT_EQ((r.out + r.err).find('\x1b'), std::string::npos) << "a control character went out raw";
    EXPECT_EQ(names_in(dir.path()), c.files);
  }
}

// Standard output closed: the first file the run opens would take its
// number, and the console's lines went into the deck (status 0). The run now
// writes its files and leaves the deck as it was.
TEST(FileNames, AClosedStandardOutputTakesNoFileOfTheRun) {
  TempDir dir;
  const std::string deck = read_file(source_path("examples/conduction.dat"));
  write_file(dir / "golt.dat", deck);
  write_file(dir / ".stdin", "");
  const RunResult r = run_command(dir.path(), golt_command({"golt.dat"}, ">&-"), 60);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(dir / "golt.dat"), deck);
  const std::string listing = read_file(dir / "golt.lst");
  EXPECT_NE(listing.find("END OF ANALYSIS"), std::string::npos) << tail(listing);
  EXPECT_EQ(listing.find("END OF CALCULATION"), std::string::npos);   // a console line
}

}  // namespace
}  // namespace golt::test
