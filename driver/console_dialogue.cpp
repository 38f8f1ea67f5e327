// The console file dialogue (OTVORI, OTVIZL, OTVGRA, BRIS, DERNAM), the
// listing banner (PRBANR) and the closing of input units (ZATVOF).
//
// Names are held in a 20-character buffer as typed (shorter ones padded); a
// longer name is refused with a message and asked for again, never cut. The
// file opened is the buffer without its surrounding blanks. The default output
// names are shown in full in the prompt and used in full when the answer is
// empty, so that a long deck name never makes a default that cuts back to the
// deck's own name.
//
// No existing output file is touched before the last answer: a listing or
// graphics file that replaces one is written under a temporary name until the
// graphics-file answer has been given, and only then takes the old file's
// place. The listing thus already holds the banner and the first cards when
// the graphics file is asked for, as the order of the dialogue wants, while an
// end of console input there leaves the old listing intact and removes the
// new one. Names of the run's own files (reserved_name) are refused for both.
#include "driver/console_dialogue.hpp"

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <string_view>
#include <system_error>

#include <unistd.h>

#include "driver/command_line.hpp"
#include "base/common_records.hpp"
#include "base/platform/format.hpp"
#include "base/platform/stop.hpp"
#include "base/platform/units.hpp"
#include "driver/restart_file.hpp"

namespace golt {

namespace {

namespace fs = std::filesystem;

constexpr int CONSOLE = fio::CONSOLE_OUT;

// The buffer of FILNAM_LENGTH characters for an answer.
std::string name_buffer(std::string_view answer) {
  std::string s(answer.substr(0, FILNAM_LENGTH));
  s.resize(FILNAM_LENGTH, ' ');
  return s;
}

std::string trimmed(std::string_view s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  const auto e = s.find_last_not_of(' ');
  return std::string(s.substr(b, e - b + 1));
}

bool all_blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

void console_line(std::string_view text) { fio::write_fmt(CONSOLE, "(A)", {text}); }

}  // namespace

// The restart file's names stand in the list of the run's own files.
static_assert(std::string_view(RUN_OWN_FILE_NAMES[6]) == RESTART_FILE &&
              std::string_view(RUN_OWN_FILE_NAMES[7]) == RESTART_FILE_PART);

std::string reserved_name(const std::string& path) {
  std::error_code ec;
  const fs::path full = fs::weakly_canonical(fs::absolute(path, ec), ec);
  if (ec || full.parent_path() != fs::weakly_canonical(fs::current_path(ec), ec)) return {};
  const std::string f = full.filename().string();
  auto digits = [&](std::size_t from, std::size_t to) {
    if (from >= to) return false;
    for (std::size_t i = from; i < to; ++i)
      if (f[i] < '0' || f[i] > '9') return false;
    return true;
  };
  auto ends_with = [&](std::string_view tail) {
    return f.size() >= tail.size() && f.compare(f.size() - tail.size(), tail.size(), tail) == 0;
  };
  for (const char* fixed : RUN_OWN_FILE_NAMES)
    if (f == fixed) return "THE RUN ITSELF USES THE FILE " + f;
  if (f.rfind("fort.", 0) == 0 && digits(5, f.size()))
    return f + " IS THE NAME OF A DEFAULT UNIT FILE (fort.N) OF THE RUN";
  if (f.rfind("GOLT", 0) == 0 && (ends_with(".UNV") || ends_with(".vtk")) && digits(4, f.size() - 4))
    return f + " IS THE NAME OF A PER-STEP RESULT FILE (GOLTnnnn) OF THE RUN";
  if (ends_with(".pos") && f.size() > 9 && f[f.size() - 9] == ' ' && digits(f.size() - 8, f.size() - 4))
    return f + " IS THE NAME OF A PER-STEP VIEW FILE OF THE RUN";
  return {};
}

bool same_file(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  std::error_code ec;
  if (fs::exists(a, ec) && fs::exists(b, ec)) {
    const bool eq = fs::equivalent(a, b, ec);
    if (!ec) return eq;
  }
  const fs::path pa = fs::weakly_canonical(fs::absolute(a, ec), ec);
  const fs::path pb = fs::weakly_canonical(fs::absolute(b, ec), ec);
  return pa == pb;
}

// Why a file cannot be made at PATH, told before anything is made: its
// directory is missing, is not a directory or cannot be written, or PATH is a
// symbolic link to nothing (creating through it would make a file elsewhere).
std::string creation_refusal(const std::string& path) {
  std::error_code ec;
  const fs::file_status link = fs::symlink_status(path, ec);
  if (link.type() == fs::file_type::symlink && !fs::exists(path, ec))
    return "FILE " + path + " IS A SYMBOLIC LINK TO " + fs::read_symlink(path, ec).string() +
           ", WHICH DOES NOT EXIST";
  if (fs::exists(link)) return {};
  const fs::path parent = fs::path(path).parent_path();
  const fs::path dir = parent.empty() ? fs::path(".") : parent;
  const fs::file_status d = fs::status(dir, ec);
  if (!fs::exists(d))
    return "CANNOT CREATE FILE " + path + " (ITS DIRECTORY " + dir.string() + " DOES NOT EXIST)";
  if (!fs::is_directory(d)) return "CANNOT CREATE FILE " + path + " (" + dir.string() + " IS NOT A DIRECTORY)";
  if (::access(dir.c_str(), W_OK | X_OK) != 0)
    return "CANNOT CREATE FILE " + path + " (ITS DIRECTORY " + dir.string() + " CANNOT BE WRITTEN)";
  return {};
}

std::string output_name_refusal(const std::string& path, std::initializer_list<std::int32_t> guarded_units) {
  if (all_blank(path)) return "A FILE NAME OF BLANKS ONLY";
  if (std::string why = reserved_name(path); !why.empty()) return why;
  for (std::int32_t g : guarded_units) {
    if (fio::is_open(g) && same_file(path, fio::unit_path(g)))
      return "FILE " + path + " IS ALREADY IN USE BY THIS RUN (UNIT " + std::to_string(g) + ")";
  }
  std::error_code ec;
  if (fio::file_exists(path) && !fs::is_regular_file(path, ec))
    return "FILE " + path + " EXISTS AND IS NOT A REGULAR FILE";
  return creation_refusal(path);
}

std::string open_deck_file(std::int32_t IULAZ, const std::string& path) {
  if (const std::string kind = fio::not_regular_kind(path); !kind.empty())
    return "CANNOT OPEN INPUT FILE " + path + ": IT IS " + kind + ", NOT A REGULAR FILE";
  std::string error;
  fio::OpenSpec how{path, fio::Status::Old};
  if (!fio::open_unit(IULAZ, how, &error)) return "CANNOT OPEN INPUT FILE " + path + ": " + error;
  return {};
}

std::string open_output_file(std::int32_t unit, const std::string& path,
                             std::initializer_list<std::int32_t> guarded_units,
                             bool (*replace_existing)(const std::string& path), bool& kept) {
  kept = false;
  if (std::string why = output_name_refusal(path, guarded_units); !why.empty()) return why;
  std::string error;
  if (!fio::file_exists(path)) {
    fio::OpenSpec how{path, fio::Status::New};
    if (!fio::open_unit(unit, how, &error)) return "CANNOT CREATE FILE " + path + " (" + error + ")";
    return {};
  }
  if (!replace_existing(path)) {
    kept = true;
    return {};
  }
  if (!fio::open_unit_replacing(unit, path, &error)) return "CANNOT REPLACE FILE " + path + " (" + error + ")";
  return {};
}

namespace {

// A typed name that the buffer cannot hold: longer than FILNAM_LENGTH
// characters, trailing blanks aside. It is refused, never cut.
bool too_long(std::string_view answer) {
  const auto last = answer.find_last_not_of(' ');
  return last != std::string_view::npos && last + 1 > static_cast<std::size_t>(FILNAM_LENGTH);
}

void refuse_long_name(std::string_view answer) {
  const std::size_t length = answer.find_last_not_of(' ') + 1;
  console_line("   THE NAME " + printable(trimmed(answer)) + " HAS " + std::to_string(length) +
               " CHARACTERS: A FILE NAME HOLDS AT MOST " + std::to_string(FILNAM_LENGTH) +
               ". ENTER A SHORTER NAME");
}

// The existing-file question for `path`; true when the answer asks to delete
// the file. The name is shown in a field of 20 characters (in full when the
// default is longer).
bool delete_answer(const std::string& path) {
  std::string name = path;
  if (name.size() < static_cast<std::size_t>(FILNAM_LENGTH)) name.resize(FILNAM_LENGTH, ' ');
  if (LANGUG.ISRPS == 1) {
    console_line("   FILE    " + name + " ALREADY EXISTS");
    console_line("");
    console_line("                 PRESS \"ENTER\" TO DELETE OR");
    console_line("                 KEY   \"N\"     TO BYPASS");
  } else {
    console_line("   FILE    " + name + " VEC POSTOJI");
    console_line("");
    console_line("                 <ENTER>     PREBRISATI");
    console_line("                   \"N\"       OBICI ");
  }
  const std::string answer = console_answer("the existing-file question");
  const char c = answer.empty() ? ' ' : answer[0];
  return c == ' ' || c == 'D' || c == 'd';
}

// Steps 2-3 of OTVIZL / OTVGRA after the prompt: take the answer (or the
// default) and open the file on `unit`. Returns false, after a message, when
// the name is refused (too long, a file in use by this run, not a regular
// file, cannot be created) or the user keeps an existing file: another name
// is asked for then.
//
// An existing file the user lets go is not deleted here: the new file is
// written under a temporary name (fio::open_unit_replacing) and replaces the
// old one only when the whole dialogue has been answered (finish_dialogue),
// so that a run whose answers run out leaves every old file as it was.
bool open_output(std::int32_t unit, std::string& FILNAM, const std::string& default_name,
                 const char* what, std::initializer_list<std::int32_t> guarded_units) {
  const std::string answer = console_answer(what);
  std::string path;
  if (all_blank(answer)) {
    FILNAM = name_buffer(default_name);
    path = trimmed(default_name);
  } else if (too_long(answer)) {
    refuse_long_name(answer);
    return false;
  } else {
    FILNAM = name_buffer(answer);
    path = trimmed(FILNAM);
  }
  bool kept = false;
  const std::string why = open_output_file(unit, path, guarded_units, delete_answer, kept);
  if (!why.empty()) {
    console_line("   " + printable(why) + ": CHOOSE ANOTHER NAME");
    return false;
  }
  return !kept;
}

// Every answer is given: the new listing and graphics file take the places
// of the old files they replace.
void finish_dialogue(std::int32_t IIZLAZ, std::int32_t IGRAF) {
  fio::commit_unit(IIZLAZ);
  fio::commit_unit(IGRAF);
}

}  // namespace

std::string console_answer(const char* question, const std::string& why_at_end) {
  fio::flush_unit(CONSOLE);
  std::string line;
  bool got = false;
  {
    InterruptibleWait wait;   // Ctrl-C at a prompt ends the run at once
    got = fio::read_record(fio::CONSOLE_IN, line);
  }
  if (interrupt_pending()) interrupted_stop(std::string("AT THE CONSOLE DIALOGUE (") + question + ")");
  if (!got)
    fatal(std::string("END OF CONSOLE INPUT AT ") + question + ": NO ANSWER" +
              (fio::standard_input_was_closed() ? " (STANDARD INPUT IS CLOSED)" : "") + why_at_end,
          EXIT_INPUT);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

void derive_default_names(std::string_view name, std::string& NAMLST, std::string& NAMUNV, std::int32_t& LNAM) {
  // Leading blanks are not part of the name (the file opened has none).
  const auto first = name.find_first_not_of(' ');
  name = first == std::string_view::npos ? std::string_view{} : name.substr(first);
  // The base ends at the first point of the file name itself, so that the
  // directory stays (./runs/pipe.dat gives ./runs/pipe.lst, not .lst in the
  // working directory) and flow.case.dat gives flow.lst.
  const auto last = name.find_last_not_of(' ');
  name = last == std::string_view::npos ? std::string_view{} : name.substr(0, last + 1);
  const auto slash = name.find_last_of('/');
  const std::size_t file_start = slash == std::string_view::npos ? 0 : slash + 1;
  const auto point = name.find('.', file_start);
  const std::string_view base = point == std::string_view::npos ? name : name.substr(0, point);
  NAMLST = std::string(base) + ".lst";
  NAMUNV = std::string(base) + ".unv";
  LNAM = static_cast<std::int32_t>(base.size()) + 4;
}

void DERNAM(const std::string& FILNAM, std::string& NAMLST, std::string& NAMUNV,
            std::int32_t& LNAM) {
  derive_default_names(std::string_view(FILNAM).substr(0, FILNAM_LENGTH), NAMLST, NAMUNV, LNAM);
}

namespace {
std::string deck_of_run;
}  // namespace

const std::string& deck_path_of_run() { return deck_of_run; }

void OTVORI(std::int32_t ISRPS, std::int32_t IULAZ, std::string& FILNAM, std::string& NAMLST,
            std::string& NAMUNV, std::int32_t& LNAM) {
  debug_name("OTVORI");
  deck_of_run.clear();
  if (RUN_OPTIONS.names_given) {
    open_deck_named(IULAZ, FILNAM, NAMLST, NAMUNV, LNAM);
    deck_of_run = FILNAM;
    check_wall_force_history_name();
    return;
  }
  // The last name refused as too long: when the answers then run out, or an
  // empty one takes a default that does not exist, the stop says that no
  // usable name was given rather than only that golt.dat cannot be opened.
  std::string refused;
  auto no_usable_name = [&]() {
    return refused.empty() ? std::string()
                           : " (NO USABLE NAME WAS GIVEN: " + refused + " WAS REFUSED, IT HAS " +
                                 std::to_string(refused.size()) + " CHARACTERS AND A NAME HOLDS AT MOST " +
                                 std::to_string(FILNAM_LENGTH) +
                                 "; RUN IN THE DECK'S DIRECTORY, OR GIVE THE DECK A SHORTER NAME)";
  };
  for (;;) {
    if (ISRPS == 1) console_line("   ENTER NAME OF INPUT FILE / \"golt.dat\" :");
    else if (ISRPS == 0) console_line("   UNETI IME ULAZNE DATOTEKE / \"golt.dat\" :");
    const std::string answer = console_answer("the input file name", no_usable_name());
    if (!all_blank(answer) && too_long(answer)) {
      refuse_long_name(answer);
      refused = trimmed(answer);
      continue;
    }
    FILNAM = name_buffer(answer);
    break;
  }
  const bool by_default = all_blank(FILNAM);
  if (by_default) FILNAM = name_buffer("golt.dat");
  DERNAM(FILNAM, NAMLST, NAMUNV, LNAM);
  const std::string path = trimmed(FILNAM);
  if (const std::string why = open_deck_file(IULAZ, path); !why.empty())
    fatal(why + (by_default ? no_usable_name() : std::string()), EXIT_INPUT);
  deck_of_run = path;
  // The history's name is known with the deck's: refused now, before the
  // listing is made.
  check_wall_force_history_name();
}

void OTVIZL(std::int32_t ISRPS, std::int32_t IIZLAZ, std::string& FILNAM, const std::string& NAMLST,
            std::int32_t LNAM) {
  debug_name("OTVIZL");
  if (RUN_OPTIONS.names_given) {
    open_listing_named(IIZLAZ, FILNAM, NAMLST);
    return;
  }
  const std::string shown = NAMLST.substr(0, static_cast<std::size_t>(std::max(LNAM, 0)));
  do {
    if (ISRPS == 1) fio::write_free(CONSOLE, {"   ENTER NAME OF OUTPUT FILE /\"" + shown + "\""});
    else if (ISRPS == 0)
      fio::write_free(CONSOLE, {"   UNETI IME IZLAZNE DATOTEKE /\"" + shown + "\""});
  } while (!open_output(IIZLAZ, FILNAM, shown, "listing file name", {57}));
}

void OTVGRA(std::string& FILNAM, const std::string& NAMUNV, std::int32_t LNAM, std::int32_t IGRAF) {
  debug_name("OTVGRA");
  if (RUN_OPTIONS.names_given) {
    open_graphics_named(FILNAM, NAMUNV, IGRAF);
    return;
  }
  const std::string shown = NAMUNV.substr(0, static_cast<std::size_t>(std::max(LNAM, 0)));
  try {
    do {
      if (LANGUG.ISRPS == 1)
        fio::write_free(CONSOLE, {" ENTER NAME OF OUTPUT FILE FOR GRAPHICS /\"" + shown + "\""});
      else if (LANGUG.ISRPS == 0)
        fio::write_free(CONSOLE, {" UNETI IME IZLAZNE DATOTEKE ZA GRAFIKU /\"" + shown + "\""});
    } while (!open_output(IGRAF, FILNAM, shown, "graphics file name", {57, 56}));
    check_wall_force_history_name();
  } catch (const RunStop&) {
    // No run follows: the listing begun by this dialogue goes (one that
    // replaces an old listing is still a temporary file, and the old stays);
    // so does a graphics file opened before the history's name was refused.
    fio::close_unit(IGRAF, true);
    fio::close_unit(56, true);
    throw;
  }
  finish_dialogue(56, IGRAF);
}

void BRIS(const std::string& FILNAM, std::int32_t IUNIT, std::int32_t& IFLAG) {
  debug_name("BRIS  ");
  IFLAG = 2;
  if (delete_answer(trimmed(FILNAM))) {
    fio::close_unit(IUNIT, true);
    IFLAG = 1;
  } else {
    fio::close_unit(IUNIT, false);
  }
}

void PRBANR(std::int32_t ISRPS, std::int32_t IIZLAZ) {
  // 1. Title: the page-eject mark, eight empty lines, the program's purpose.
  if (ISRPS == 1) {
    fio::write_fmt(IIZLAZ,
                   "('1'/////////33X,'P R O G R A M'/"
                   "10X,'       FOR FINITE ELEMENT ANALYSIS OF FLUID FLOW'/"
                   "26X,'     WITH HEAT TRANSFER')");
  } else if (ISRPS == 0) {
    fio::write_fmt(IIZLAZ,
                   "('1'/////////33X,'P R O G R A M'/"
                   "10X,'ZA STACIONARNU I NELINEARNU ANALIZU STRUJANJA NESTISLJIVOG'/"
                   "19X,'VISKOZNOG FLUIDA SA PROVODJENJEM TOPLOTE'/"
                   "26X,'METODOM KONACNIH ELEMENATA')");
  }
  // 2. The product name in block letters.
  static const char* const LETTERS[10] = {
      "  GGGGGGG      OOOOOO     LL                  TTTTTTTTTT",
      "GGG     GG   OOO    OOO   LL                  TTTTTTTTTT",
      "GG           OO      OO   LL                      TT",
      "GG           OO      OO   LL                      TT",
      "GG           OO      OO   LL           ----       TT",
      "GG   GGGGG   OO      OO   LL           ----       TT",
      "GG      GG   OO      OO   LL                      TT",
      "GG      GG   OO      OO   LL                      TT",
      "GGG     GG   OOO    OOO   LL                      TT",
      "  GGGGGGG      OOOOOO     LLLLLLLLLL              TT"};
  fio::write_fmt(IIZLAZ, "(////////////)");  // thirteen empty lines
  for (const char* row : LETTERS) fio::write_fmt(IIZLAZ, "(11X,A)", {row});
  // 3. The version line.
  fio::write_fmt(IIZLAZ, "(//////3X,A)",
                 {"------------------------------ GOL-T  VERSION 1.0 "
                  "------------------------------"});
  // 4. What the program is.
  static const char* const ABOUT[8] = {
      "GOL-T",
      "FINITE ELEMENT SOLVER FOR INCOMPRESSIBLE",
      "VISCOUS FLOW WITH HEAT TRANSFER",
      "PLANE, AXISYMMETRIC AND SPATIAL PROBLEMS",
      "STEADY AND TRANSIENT ANALYSIS",
      "SKYLINE AND SPARSE DIRECT SOLVERS",
      "INPUT: FIXED-COLUMN CARD DECK",
      "OUTPUT: LISTING, UNIVERSAL FILE, VTK, GMSH"};
  fio::write_fmt(IIZLAZ, "(/)");
  for (const char* row : ABOUT) fio::write_fmt(IIZLAZ, "(30X,A)", {row});
  fio::write_fmt(IIZLAZ, "(///)");
}

void ZATVOF(std::int32_t /*IDUM*/, std::int32_t IFL1, std::int32_t IFL2, std::int32_t IUNIT) {
  debug_name("ZATVOF");
  fio::close_unit(1, false);
  if (IFL1 == 1) fio::close_unit(IUNIT, false);
  if (IFL2 == 1) fio::close_unit(18, false);
}

}  // namespace golt
