// The command line (parse_command_line, command_line_main) and the file
// set-up without a dialogue (open_deck_named, open_listing_named,
// open_graphics_named).
//
// The set-up opens the files in the dialogue's order (the deck, the listing
// with its banner, then after the first two cards the graphics file) and
// through the dialogue's own routines (open_output_file, output_name_refusal),
// so it refuses what the dialogue refuses with the same message; where the
// dialogue would ask again, it stops with status 2. An existing output file
// is replaced as the Enter answer replaces it: under a temporary name until
// the graphics file is open, so a stop before then leaves the old files.
#include "driver/command_line.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "driver/console_dialogue.hpp"
#include "base/platform/stop.hpp"
#include "base/platform/units.hpp"

namespace golt {

namespace {

namespace fs = std::filesystem;

// Stands in for the console question when an output file already exists: it agrees whatever the
// name, so open_output_file never waits for an answer.
bool replace_always(const std::string&) { return true; }

// Shared exit for a name that can't be used. It doesn't return, so callers need no path after it
// and may treat the name as accepted on the next line.
[[noreturn]] void refuse_name(const std::string& why) { fatal(why + ": CHOOSE ANOTHER NAME", EXIT_INPUT); }

}  // namespace

// Reads the arguments once, left to right, into a result it returns; no global is set here. Help,
// version and the first refusal return at once, so what follows them is never examined. Where
// options contradict each other the later one wins, as each simply overwrites the fields of the
// earlier.
CommandLine parse_command_line(int argc, const char* const* argv) {
  CommandLine c;
  // Returns a copy of c, so a branch can mark the refusal and leave in one statement. Options read
  // before the refusal stay in the copy, but command_line_main doesn't pass them on.
  auto refuse = [&](std::string why) {
    c.action = CommandLine::Action::Refused;
    c.error = std::move(why);
    return c;
  };
  const std::string program =
      argc > 0 && argv[0] ? fs::path(argv[0]).filename().string() : std::string("golt");
  // Names are told apart by position alone: the first fills the deck, the second the listing, the
  // third the graphics file. A graphics name therefore can't be given without a listing name.
  std::string* names[3] = {&c.options.deck, &c.options.listing, &c.options.graphics};
  int count = 0;
  // Set by "--"; from then on an argument that begins with '-' is taken as a file name.
  bool options_end = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i] ? argv[i] : "";
    // The length test lets a lone "-" through as a name instead of an unknown option.
    if (!options_end && a.size() > 1 && a[0] == '-') {
      if (a == "--") {
        options_end = true;
      } else if (a == "--help" || a == "-h") {
        c.action = CommandLine::Action::Help;
        return c;
      } else if (a == "--version") {
        c.action = CommandLine::Action::Version;
        return c;
      } else if (a == "--wall-forces") {
        c.options.wall_force_history = true;
        // The bare form goes back to the derived name, so it undoes a file given by an earlier
        // --wall-forces=FILE.
        c.options.wall_force_file.clear();
      } else if (a.rfind("--wall-forces=", 0) == 0) {
        // 14 is the length of "--wall-forces=", so the rest is the file name, kept with any blanks
        // around it.
        const std::string_view file = a.substr(14);
        if (file.find_first_not_of(' ') == std::string_view::npos)
          return refuse("--wall-forces= needs a file name after the '='");
        c.options.wall_force_history = true;
        c.options.wall_force_file = std::string(file);
      } else if (a.rfind("--wall-forces-moment=", 0) == 0) {
        // X,Y or X,Y,Z: numbers, each read whole.
        const std::string list(a.substr(21));
        int n = 0;
        std::size_t from = 0;
        // Takes up to three items. For "1,2" (length 3) the first comma is at 1 and from becomes
        // 2; the second search finds none, comma becomes 3, from 4, and the loop ends with n = 2.
        while (n < 3 && from <= list.size()) {
          const std::size_t comma = std::min(list.find(',', from), list.size());
          const std::string item = list.substr(from, comma - from);
          char* end = nullptr;
          // strtod stops at the first character it can't use, so end must reach the item's end:
          // "1.5x" is refused. An empty item would pass that test with the value 0, and strtod
          // also reads "inf" and "nan", hence the two further conditions.
          const double v = std::strtod(item.c_str(), &end);
          if (item.empty() || end != item.c_str() + item.size() || !std::isfinite(v))
            return refuse("--wall-forces-moment= takes the point X,Y (plane) or X,Y,Z (3-D), numbers: " +
                          std::string(a));
          c.options.moment_about[n++] = v;
          from = comma + 1;
          if (comma == list.size()) break;
        }
        // With "1,2,3,4" (length 7) the loop stops at three items with from = 6, still inside the
        // list, which shows the surplus. A single number fails on n.
        if (n < 2 || from < list.size())
          return refuse("--wall-forces-moment= takes the point X,Y (plane) or X,Y,Z (3-D): " + std::string(a));
        c.options.wall_force_moment = true;
        c.options.moment_coordinates = n;
        // Clears a Z left by an earlier three-coordinate form of the option.
        if (n == 2) c.options.moment_about[2] = 0.0;
        // The file name is left alone, so this option and --wall-forces=FILE may come in either
        // order.
        c.options.wall_force_history = true;
      } else if (a == "--tables=printed") {
        c.options.tables_at_printed_steps = true;
      } else if (a == "--tables=every") {
        c.options.tables_at_printed_steps = false;
      } else if (a.rfind("--wall-shear-indices", 0) == 0) {
        // T0:T1, two finite times with T0 < T1.
        const std::string_view v = a.substr(std::min<std::size_t>(a.size(), 21));
        const std::size_t colon = v.find(':');
        double t[2] = {0.0, 0.0};
        // The length is tested before a[20] is read, and a missing colon keeps the loop below from
        // cutting the value at npos.
        bool ok = a.size() > 21 && a[20] == '=' && colon != std::string_view::npos;
        for (int k = 0; ok && k < 2; ++k) {
          const std::string part(k == 0 ? v.substr(0, colon) : v.substr(colon + 1));
          char* end = nullptr;
          t[k] = std::strtod(part.c_str(), &end);
          // As for the moment's point, each part must be one whole finite number. "1:2:3" splits
          // at its first colon, and the second part "2:3" fails because strtod stops at the next
          // colon.
          ok = !part.empty() && end == part.c_str() + part.size() && std::isfinite(t[k]);
        }
        if (!ok) return refuse("--wall-shear-indices takes the interval T0:T1, two times (--wall-shear-indices=0.8:1.6)");
        // Equal times are refused too: the interval may not be empty.
        if (!(t[0] < t[1])) return refuse("--wall-shear-indices=T0:T1 needs T0 below T1");
        c.options.wall_shear_span = {true, t[0], t[1]};
      } else if (a == "--outlets") {
        c.options.outlet_history = true;
      } else if (a == "--results=vtu") {
        c.options.vtu_results = true;
      } else if (a == "--results=vtk") {
        // The prefix tests for --results, --solver and --tables must stay after the exact
        // spellings, or they would refuse the valid values as well. They exist to name the
        // accepted values instead of reporting an unknown option.
        c.options.vtu_results = false;
      } else if (a.rfind("--results", 0) == 0) {
        return refuse("the option " + std::string(a) + " takes the value vtk or vtu (--results=vtu)");
      } else if (a == "--print-last") {
        c.options.print_last_step = true;
      } else if (a == "--solver=direct") {
        c.options.solver = SolverChoice::Direct;
      } else if (a == "--solver=krylov") {
        // Asked while parsing, so a program without the Krylov route stops before it opens a file.
        if (!krylov_available())
          return refuse(program == "golt-mpi"
                            ? "--solver=krylov: this golt-mpi was built without PETSc and solves with MUMPS alone; "
                              "the Krylov route is that of golt-mpi built with PETSc (docs/DECKS.md, section 9.4)"
                            : "--solver=krylov: " + program +
                                  " solves with MUMPS alone; the Krylov route is golt-mpi's (docs/DECKS.md, "
                                  "section 9.4)");
        c.options.solver = SolverChoice::Krylov;
      } else if (a.rfind("--solver", 0) == 0) {
        return refuse("the option " + std::string(a) + " takes the value direct or krylov (--solver=krylov)");
      } else if (a.rfind("--tables", 0) == 0) {
        return refuse("the option " + std::string(a) + " takes the value printed or every (--tables=printed)");
      } else {
        return refuse("unknown option " + std::string(a));
      }
      continue;
    }
    // A null argument was turned into an empty string above and ends here too.
    if (a.find_first_not_of(' ') == std::string_view::npos) return refuse("an empty file name (or one of blanks only)");
    if (count == 3) return refuse("too many names: " + std::string(a) + " after DECK, LISTING and GRAPHICS");
    *names[count++] = std::string(a);
  }
  // True with a deck alone, since names fill in order; false when only options were given.
  c.options.names_given = count > 0;
  return c;
}

// The text is kept by hand beside parse_command_line: an option added or changed there must be
// changed here too. It serves both --help and the refusal message.
std::string usage_text(const std::string& program) {
  const std::string p = program.empty() ? "golt" : program;
  return "Usage: " + p + " [OPTIONS] DECK [LISTING [GRAPHICS]]\n"
         "       " + p + " [OPTIONS]          ask for the three files on the console\n"
         "       " + p + " --help | --version\n"
         "Runs the card deck DECK. LISTING and GRAPHICS default to the deck's name with\n"
         ".lst and .unv in place of everything from the first point of its file name;\n"
         "existing output files are replaced.\n"
         "Options:\n"
         "  --wall-forces[=FILE]  write the wall force on each body, one line a step, to\n"
         "                        FILE (comma-separated; default: the deck's name with\n"
         "                        .forces.csv)\n"
         "  --wall-forces-moment=X,Y[,Z]  add the moment of each body's wall force about\n"
         "                        the point (plane: Mz about X,Y; 3-D: Mx,My,Mz about\n"
         "                        X,Y,Z); implies --wall-forces\n"
         "  --tables=printed      the listing's step tables at printed steps only\n"
         "  --tables=every        the listing's step tables at every step (the default)\n"
         "  --outlets             each outlet's flow Q and pressure P at every step, to\n"
         "                        deck.outlets.csv (INDOUT = 2 decks)\n"
         "  --results=vtu         with IBOUND = 1, binary compressed VTU step files\n"
         "                        (GOLTnnnn.vtu) in place of the ASCII legacy ones\n"
         "  --results=vtk         the ASCII legacy VTK step files (the default)\n"
         "  --wall-shear-indices=T0:T1  TAWSS, OSI and RRT of the wall shear over the\n"
         "                        steps from T0 to T1, written at the end to deck.wss.vtk\n"
         "  --print-last          print the run's last step too (its result files) when\n"
         "                        its number is not a multiple of NPRINT\n"
         "  --solver=direct       solve the sparse route's systems (INDSPA = 1) with\n"
         "                        MUMPS (the default)\n"
         "  --solver=krylov       solve them with PETSc's Krylov solvers (golt-mpi built\n"
         "                        with PETSc; the decks it takes: docs/DECKS.md, 9.4)\n"
         "Exit status: 0 normal end or check-only run; 1 fatal stop of the computation;\n"
         "  2 malformed deck, refused file name or command line; 130/143 interrupted.\n"
         "The deck reference is docs/DECKS.md.\n";
}

// Help and version print to stdout and end normally; a refusal prints its reason and the usage to
// stderr and returns EXIT_INPUT. Only the Run action reaches the program, whose status is
// returned.
int command_line_main(int argc, char** argv, void (*program)()) {
  fio::guard_standard_descriptors();
  const std::string name = argc > 0 && argv[0] ? fs::path(argv[0]).filename().string() : std::string("golt");
  const CommandLine c = parse_command_line(argc, argv);
  switch (c.action) {
    case CommandLine::Action::Help:
      std::fputs(usage_text(name).c_str(), stdout);
      return EXIT_NORMAL;
    case CommandLine::Action::Version:
      std::printf("%s (GOL-T) %s\n", name.c_str(), GOLT_VERSION);
      return EXIT_NORMAL;
    case CommandLine::Action::Refused:
      // The reason may quote an argument as typed, so it goes through printable before it reaches
      // the terminal.
      std::fprintf(stderr, "%s: %s\n%s", name.c_str(), printable(c.error).c_str(), usage_text(name).c_str());
      return EXIT_INPUT;
    case CommandLine::Action::Run:
      break;
  }
  // Must precede run_program: the open_..._named functions take no options argument and read this
  // global.
  RUN_OPTIONS = c.options;
  return run_program(program);
}

// First of the three set-up steps. NAMLST and NAMUNV receive the names derived from the deck even
// when others were given; the later steps choose between the two, so the caller must hand them on
// unchanged.
void open_deck_named(std::int32_t IULAZ, std::string& FILNAM, std::string& NAMLST, std::string& NAMUNV,
                     std::int32_t& LNAM) {
  const std::string& path = RUN_OPTIONS.deck;
  FILNAM = path;
  derive_default_names(path, NAMLST, NAMUNV, LNAM);
  // An empty string means success here and in the other open and check routines. The deck is
  // opened first, as the name checks below are given its unit.
  if (const std::string why = open_deck_file(IULAZ, path); !why.empty()) fatal(why, EXIT_INPUT);
  // Every name is checked before the first file is made: the listing and
  // the graphics file here (the history's with the deck's, in OTVORI), so
  // that a name that cannot be made stops the run with no file left behind.
  for (const std::string& name : {RUN_OPTIONS.listing.empty() ? NAMLST : RUN_OPTIONS.listing,
                                  RUN_OPTIONS.graphics.empty() ? NAMUNV : RUN_OPTIONS.graphics})
    if (const std::string why = output_name_refusal(name, {IULAZ}); !why.empty()) refuse_name(why);
}

// The choice of name repeats the one open_deck_named checked, and FILNAM returns it. Opening can
// still fail after that check, so its result is tested again.
void open_listing_named(std::int32_t IIZLAZ, std::string& FILNAM, const std::string& NAMLST) {
  FILNAM = RUN_OPTIONS.listing.empty() ? NAMLST : RUN_OPTIONS.listing;
  bool kept = false;
  if (const std::string why = open_output_file(IIZLAZ, FILNAM, {57}, replace_always, kept); !why.empty())
    refuse_name(why);
}

// Needs the listing open on unit 56, because this step settles both output files: together they
// are committed, or together dropped.
void open_graphics_named(std::string& FILNAM, const std::string& NAMUNV, std::int32_t IGRAF) {
  FILNAM = RUN_OPTIONS.graphics.empty() ? NAMUNV : RUN_OPTIONS.graphics;
  try {
    bool kept = false;
    if (const std::string why = open_output_file(IGRAF, FILNAM, {57, 56}, replace_always, kept); !why.empty())
      refuse_name(why);
    // Inside the try block, so that a refused history name also drops the two files just begun.
    check_wall_force_history_name();
  } catch (const RunStop&) {
    // As in the dialogue: the listing and graphics file begun for this run
    // go, old ones stay.
    fio::close_unit(IGRAF, true);
    fio::close_unit(56, true);
    // Passed on after the clean-up, so the run still ends with the stop's own status.
    throw;
  }
  // Reached only when both files are open and the history's name is accepted; from here on the old
  // files are replaced.
  fio::commit_unit(56);
  fio::commit_unit(IGRAF);
}

// A name given on the command line wins. Otherwise the derived listing name loses its last four
// characters, ".lst": the deck "case.dat" gives "case.lst" and then "case.forces.csv". A default
// extension of another length would break this cut.
std::string wall_force_history_path() {
  if (!RUN_OPTIONS.wall_force_file.empty()) return RUN_OPTIONS.wall_force_file;
  std::string lst, unv;
  std::int32_t lnam = 0;
  derive_default_names(deck_path_of_run(), lst, unv, lnam);
  return lst.substr(0, lst.size() - 4) + ".forces.csv";
}

// Does nothing unless the history was asked for. The prefix tells the user which of the run's
// names was refused, as this one may have been derived and never typed.
void check_wall_force_history_name() {
  if (!RUN_OPTIONS.wall_force_history) return;
  const std::string path = wall_force_history_path();
  if (const std::string why = output_name_refusal(path, {57, 56, 59}); !why.empty())
    refuse_name("THE WALL-FORCE HISTORY (--wall-forces): " + why);
}

}  // namespace golt
