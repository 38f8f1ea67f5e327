// The console file dialogue (OTVORI, OTVIZL, OTVGRA, BRIS, DERNAM), the
// listing banner (PRBANR) and the closing of input units (ZATVOF).
//
// Names are held in a 20-character buffer as typed (longer answers are cut,
// shorter ones padded); the file opened is the buffer without its surrounding
// blanks. The default output names are shown in full in the prompt and used in
// full when the answer is empty, so that a long deck name never makes a
// default that cuts back to the deck's own name.
#include "driver/console_dialogue.hpp"

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <string_view>
#include <system_error>

#include "driver/common_records.hpp"
#include "driver/platform/format.hpp"
#include "driver/platform/stop.hpp"
#include "driver/platform/units.hpp"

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

// True when both names denote the same file (the second may not exist yet).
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

// The existing-file question; true when the answer asks to delete the file.
bool delete_answer(const std::string& FILNAM) {
  const std::string name = name_buffer(FILNAM);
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
// default), refuse a name that would overwrite a file in use, and open the
// file new, asking the existing-file question while it exists. Returns false
// when the user kept an existing file and another name must be asked for.
bool open_output(std::int32_t unit, std::string& FILNAM, const std::string& default_name,
                 const char* what, std::initializer_list<std::int32_t> guarded_units) {
  const std::string answer = console_answer(what);
  std::string path;
  if (all_blank(name_buffer(answer))) {
    FILNAM = name_buffer(default_name);
    path = trimmed(default_name);
  } else {
    FILNAM = name_buffer(answer);
    path = trimmed(FILNAM);
  }
  if (path.empty()) fatal(std::string("NO FILE NAME FOR THE ") + what, EXIT_INPUT);
  for (std::int32_t g : guarded_units) {
    if (fio::is_open(g) && same_file(path, fio::unit_path(g)))
      fatal("FILE " + path + " IS ALREADY IN USE BY THIS RUN (UNIT " + std::to_string(g) +
                "): CHOOSE ANOTHER NAME FOR THE " + what,
            EXIT_INPUT);
  }
  for (;;) {
    std::string error;
    if (!fio::file_exists(path)) {
      fio::OpenSpec how{path, fio::Status::New};
      if (!fio::open_unit(unit, how, &error))
        fatal("CANNOT CREATE FILE " + path + ": " + error, EXIT_INPUT);
      return true;
    }
    // The file is not opened on the unit while the question waits: a stop
    // there (end of console input) writes its message to an open listing,
    // which must not be the user's old file.
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
      fatal("FILE " + path + " EXISTS AND IS NOT A REGULAR FILE: CHOOSE ANOTHER NAME FOR THE " + what,
            EXIT_INPUT);
    if (!delete_answer(FILNAM)) return false;
    if (!fs::remove(path, ec) || ec) fatal("CANNOT DELETE FILE " + path + ": " + ec.message(), EXIT_INPUT);
  }
}

}  // namespace

std::string console_answer(const char* question) {
  fio::flush_unit(CONSOLE);
  std::string line;
  if (!fio::read_record(fio::CONSOLE_IN, line))
    fatal(std::string("END OF CONSOLE INPUT AT ") + question + ": NO ANSWER", EXIT_INPUT);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

void DERNAM(const std::string& FILNAM, std::string& NAMLST, std::string& NAMUNV,
            std::int32_t& LNAM) {
  // Leading blanks are not part of the name (the file opened has none).
  std::string_view name(FILNAM);
  name = name.substr(0, FILNAM_LENGTH);
  const auto first = name.find_first_not_of(' ');
  name = first == std::string_view::npos ? std::string_view{} : name.substr(first);
  std::string_view base;
  const auto point = name.find('.');
  if (point != std::string_view::npos) base = name.substr(0, point);
  else base = name.substr(0, name.find(' '));
  NAMLST = std::string(base) + ".lst";
  NAMUNV = std::string(base) + ".unv";
  LNAM = static_cast<std::int32_t>(base.size()) + 4;
}

void OTVORI(std::int32_t ISRPS, std::int32_t IULAZ, std::string& FILNAM, std::string& NAMLST,
            std::string& NAMUNV, std::int32_t& LNAM) {
  debug_name("OTVORI");
  if (ISRPS == 1) console_line("   ENTER NAME OF INPUT FILE / \"golt.dat\" :");
  else if (ISRPS == 0) console_line("   UNETI IME ULAZNE DATOTEKE / \"golt.dat\" :");
  FILNAM = name_buffer(console_answer("the input file name"));
  if (all_blank(FILNAM)) FILNAM = name_buffer("golt.dat");
  DERNAM(FILNAM, NAMLST, NAMUNV, LNAM);
  const std::string path = trimmed(FILNAM);
  std::string error;
  fio::OpenSpec how{path, fio::Status::Old};
  if (!fio::open_unit(IULAZ, how, &error))
    fatal("CANNOT OPEN INPUT FILE " + path + ": " + error, EXIT_INPUT);
}

void OTVIZL(std::int32_t ISRPS, std::int32_t IIZLAZ, std::string& FILNAM, const std::string& NAMLST,
            std::int32_t LNAM) {
  debug_name("OTVIZL");
  const std::string shown = NAMLST.substr(0, static_cast<std::size_t>(std::max(LNAM, 0)));
  do {
    if (ISRPS == 1) fio::write_free(CONSOLE, {"   ENTER NAME OF OUTPUT FILE /\"" + shown + "\""});
    else if (ISRPS == 0)
      fio::write_free(CONSOLE, {"   UNETI IME IZLAZNE DATOTEKE /\"" + shown + "\""});
  } while (!open_output(IIZLAZ, FILNAM, shown, "listing file name", {57}));
}

void OTVGRA(std::string& FILNAM, const std::string& NAMUNV, std::int32_t LNAM, std::int32_t IGRAF) {
  debug_name("OTVGRA");
  const std::string shown = NAMUNV.substr(0, static_cast<std::size_t>(std::max(LNAM, 0)));
  do {
    if (LANGUG.ISRPS == 1)
      fio::write_free(CONSOLE, {" ENTER NAME OF OUTPUT FILE FOR GRAPHICS /\"" + shown + "\""});
    else if (LANGUG.ISRPS == 0)
      fio::write_free(CONSOLE, {" UNETI IME IZLAZNE DATOTEKE ZA GRAFIKU /\"" + shown + "\""});
  } while (!open_output(IGRAF, FILNAM, shown, "graphics file name", {57, 56}));
}

void BRIS(const std::string& FILNAM, std::int32_t IUNIT, std::int32_t& IFLAG) {
  debug_name("BRIS  ");
  IFLAG = 2;
  if (delete_answer(FILNAM)) {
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
