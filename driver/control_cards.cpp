// Control and step cards: title, format indicator, the two basic-data cards,
// the restart card, one time-step card per period and the closing STOP-CARD,
// each with its echo on the listing (English when ISRPS = 1, the second
// language when ISRPS = 0). The values land in the reader's variables and in
// the common records of the run (ANCTRL, INDFLB, MATPRP, SOLFLG, SPRSOL,
// SEGPAR, PRTSEL, STPSEL, INIUNV, INPFOR); the deck reader packs the control
// blocks from them at the end of input.
#include "driver/control_cards.hpp"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "base/common_records.hpp"
#include "base/platform/stop.hpp"
#include "base/platform/units.hpp"
#include "driver/restart_file.hpp"

namespace golt {

namespace {

// Line of the last card read, for the message when the deck ends too early.
long last_card_line = 0;

}  // namespace

// ---- helpers -------------------------------------------------------------

std::string fmt_text(std::string_view text) {
  std::string s = "'";
  for (char c : text) {
    if (c == '\'') s += "''";
    else s += c;
  }
  return s + "'";
}

std::string real_text(double value) {
  char b[32];
  std::snprintf(b, sizeof b, "%.6G", value);
  return b;
}

std::string exact_real_text(double value) {
  char b[40];
  const auto r = std::to_chars(b, b + sizeof b, value);
  std::string t(b, r.ptr);
  for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return t;
}

std::string fmt_heading(std::string_view heading, int hyphens) {
  return "6X," + fmt_text(heading) + "/6X," + fmt_text(std::string(hyphens, '-'));
}

namespace {

// "(" and the heading: the start of a format.
std::string format_of_heading(std::string_view heading, int hyphens) {
  std::string f = "(";
  f += fmt_heading(heading, hyphens);
  return f;
}

}  // namespace

void write_value_blocks(std::int32_t IOUT, std::string_view heading, int hyphens,
                        std::initializer_list<EchoBlock> blocks,
                        std::initializer_list<fio::Item> values) {
  std::string f = format_of_heading(heading, hyphens) + "///";
  for (const EchoBlock& b : blocks) {
    f += "11X," + fmt_text(b.label) + "," + std::string(b.field);
    for (std::string_view leg : b.legends) f += "/16X," + fmt_text(leg);
    f += "///";
  }
  f += ")";
  fio::write_fmt(IOUT, f, values);
}

void refuse_counted_card(const CountedCards& cards, const fio::CardImage& card, std::int64_t C,
                         long previous_line, bool READS_AS_NEXT, const std::string& PROBLEM) {
  if (C < 1 || !READS_AS_NEXT) fio::deck_error_message(PROBLEM);
  // The card's own error, after its line and card name.
  std::string why = PROBLEM;
  const std::string head = ", " + std::string(cards.CARD) + ", ";
  if (const std::size_t at = why.find(head); at != std::string::npos) why = why.substr(at + head.size());
  fio::deck_error(card.line, cards.CARD,
                  std::string(cards.CARD) + " " + std::to_string(C) + " of " + std::string(cards.COUNT) + " = " +
                      std::to_string(cards.N) + " is missing: " + std::string(cards.COUNT) + " = " +
                      std::to_string(cards.N) + " on the " + std::string(cards.COUNT_CARD) + " asks for " +
                      std::to_string(cards.N) + " " + std::string(cards.CARD) + "s, but " +
                      (C > 1 ? "the " + std::string(cards.ITEMS) + " end at deck line " + std::to_string(previous_line)
                             : "the deck holds none of them") +
                      "; the next card is " + std::string(cards.NEXT) + " (it does not read as " + std::string(std::string_view("AEIOU").find(cards.CARD[0]) != std::string_view::npos ? "an " : "a ") + std::string(cards.CARD) + ": " + why +
                      "); set " + std::string(cards.COUNT) + " to the number of " + std::string(cards.CARD) + "s the deck holds (" +
                      std::to_string(C - 1) + "), or add the missing cards");
}

void check_range(const fio::CardImage& card, std::string_view card_name, std::string_view field,
                 std::int64_t value, std::int64_t lo, std::int64_t hi) {
  if (value < lo || value > hi)
    fio::deck_error(card, card_name, field,
                    "value " + std::to_string(value) + " is outside " + std::to_string(lo) + ".." +
                        std::to_string(hi));
}

void check_min(const fio::CardImage& card, std::string_view card_name, std::string_view field,
               std::int64_t value, std::int64_t lo) {
  if (value < lo)
    fio::deck_error(card, card_name, field,
                    "value " + std::to_string(value) + " is below " + std::to_string(lo));
}

// A switch field takes only the values it names: any other value would run
// silently as one of them (IALE = 3 as 0, IREST = 2 as a solving run).
void check_switch(const fio::CardImage& card, std::string_view card_name, std::string_view field,
                  std::int64_t value, std::int64_t lo, std::int64_t hi, std::string_view meaning) {
  if (value < lo || value > hi)
    fio::deck_error(card, card_name, field,
                    "value " + std::to_string(value) + " is outside " + std::to_string(lo) + ".." +
                        std::to_string(hi) + " (" + std::string(meaning) + ")");
}

// ---- card readers --------------------------------------------------------

void RDCARD(fio::CardImage& CARD, std::int32_t IUNIT, std::string_view CARD_NAME) {
  if (!fio::next_card(IUNIT, CARD, CARD_NAME))
    fio::deck_error(last_card_line + 1, CARD_NAME,
                    "the deck ends before this card (a card is missing before the STOP-CARD)");
  last_card_line = CARD.line;
  // INDFOR other than 2 would reposition unit 1; nothing reads that unit, so
  // every card is parsed in its fixed layout whatever INDFOR holds.
}

void RDHEAD(std::int32_t IUNIT, std::string& TITLE, std::int32_t IOUT, std::int32_t ISRPS) {
  fio::CardImage card;
  RDCARD(card, IUNIT, "HEADING-CARD");
  TITLE = card.text.substr(0, 80);
  TITLE.resize(80, ' ');
  if (ISRPS == 1) fio::write_fmt(IOUT, "(//" + fmt_heading("H E A D I N G  O F  P R O B L E M", 33) + ")");
  else if (ISRPS == 0) fio::write_fmt(IOUT, "(//" + fmt_heading("N A S L O V   P R O B L E M A", 29) + ")");
  const std::string stars = fmt_text(std::string(78, '*'));
  fio::write_fmt(IOUT, "(//" + stars + "/A80/" + stars + "///)", {TITLE});
}

void RDFORM(std::int32_t IUNIT, std::int32_t& INDFOR, std::int32_t IOUT, std::int32_t ISRPS) {
  fio::CardImage card;
  RDCARD(card, IUNIT, "FORMAT-CARD");
  std::int32_t unused[4] = {};
  fio::read_fixed(card, "FORMAT-CARD", "(5I5)",
                  {fio::In(INDFOR, "INDFOR"), fio::In(unused[0], "FIELD 2"), fio::In(unused[1], "FIELD 3"),
                   fio::In(unused[2], "FIELD 4"), fio::In(unused[3], "FIELD 5")});
  if (ISRPS == 1) {
    fio::write_fmt(IOUT,
                   "(//" + fmt_heading("F O R M A T  F O R  I N P U T  D A T A", 38) +
                       "//11X,'FORMAT INDIKATOR .............................. INDFOR =',I5"
                       "/16X,'EQ.0; INDFOR = 1'/16X,'EQ.1; FREE FORMAT'"
                       "/16X,'EQ.2; FIXED FORMAT, AS DESCRIBED'///)",
                   {INDFOR});
  } else if (ISRPS == 0) {
    fio::write_fmt(IOUT,
                   "(//" + fmt_heading("F O R M A T  Z A  U L A Z N E  P O D A T K E", 44) +
                       "//11X,'NACIN UCITAVANJA ULAZNIH PODATAKA ............. INDFOR =',I5"
                       "/16X,'EQ.0; INDFOR = 1'/16X,'EQ.1; U SLOBODNOM FORMATU'"
                       "/16X,'EQ.2; U OPISANOM FORMATU'///)",
                   {INDFOR});
  }
}

void read_basic_data_1(std::int32_t IUNIT, BasicData1& B, std::int32_t IOUT, std::int32_t ISRPS) {
  static constexpr std::string_view CARD = "BASIC-DATA-1";
  fio::CardImage card;
  RDCARD(card, IUNIT, CARD);
  B.card = card;
  fio::read_fixed(card, CARD, "(I10,9I5)",
                  {fio::In(B.NP, "NP"), fio::In(B.NGET, "NGET"), fio::In(B.NMATT, "NMATT"),
                   fio::In(B.NSTAC, "NSTAC"), fio::In(B.NPER, "NPER"), fio::In(B.NPRINT, "NPRINT"),
                   fio::In(B.INDFL, "INDFL"), fio::In(B.IPENAL, "IPENAL"), fio::In(B.IALE, "IALE"),
                   fio::In(B.IBOUND, "IBOUND")});
  if (B.NGET == 0) B.NGET = 1;
  if (B.NMATT == 0) B.NMATT = 1;
  if (B.NPER == 0) B.NPER = 1;

  if (ISRPS == 1) {
    write_value_blocks(
        IOUT, "B A S I C    D A T A    F O R   T H E   P R O B L E M", 53,
        {{"TOTAL NUMBER OF NODAL POINTS ...................... NP =", "I5", {"EQ.0; PROGRAM STOP"}},
         {"NUMBER OF ELEMENT GROUPS ........................ NGET =", "I5", {"EQ.0; DEFAULT SET \"1\""}},
         {"NUMBER OF DIFERENT MATERIALS ................... NMATT =", "I5", {"EQ.0; DEFAULT SET \"1\""}},
         {"STEADINES INDICATOR ............................ NSTAC =", "I5",
          {"EQ.1; STEADY STATE", "EQ.0; TRANSIENT"}},
         {"NUMBER OF CONSTANT TIME STEP PERIODS ............ NPER =", "I5", {"EQ.0; DEFAULT SET \"1\";"}},
         {"OUTPUT PRINTING INTERVAL ...................... NPRINT =", "I5", {"EQ.0; DEFAULT SET \"1\""}},
         {"INDICATOR FOR ANALYSIS ........................  INDFL =", "I5",
          {"EQ.0; ANALYSIS FLUID WITH COUPLED HEAT TRANSFER", "EQ.1; FLUID FLOW ANALYSIS ONLY",
           "EQ.2; HEAT TRANSFER ONLY"}},
         {"INDICATOR FOR PENALTY ANALYSIS................  IPENAL =", "I5",
          {"EQ.0; MIXED FORMULATION", "EQ.1; PENALTY METHOD USED"}},
         {"INDICATOR FOR ALE FORMULATION...................  IALE =", "I5",
          {"EQ.1; ALE FORMULATION IS USED", "EQ.0; ALE FORMULATION IS NOT USED"}},
         {"INDICATOR FOR SPECIFIC BOUNDARY CONDITION.....  IBOUND =", "I5",
          {"EQ.1; SPECIFIC BOUNDARY CONDITION ARE USED",
           "EQ.0; SPECIFIC BOUNDARY CONDITION ARE NOT USED"}}},
        {B.NP, B.NGET, B.NMATT, B.NSTAC, B.NPER, B.NPRINT, B.INDFL, B.IPENAL, B.IALE, B.IBOUND});
  } else if (ISRPS == 0) {
    write_value_blocks(
        IOUT, "O S N O V N I    P O D A C I    O    P R O B L E M U", 51,
        {{"UKUPAN BROJ CVORNIH TACAKA ........................ NP =", "I5",
          {"EQ.0; PREKIDA SE IZVRSAVANJE PROGRAMA"}},
         {"BROJ GRUPA ELEMENATA ............................ NGET =", "I5",
          {"EQ.0; POSTAJE \"1\"; (MAX. 10 GRUPA)"}},
         {"BROJ RAZLICITIH MATERIJALA ..................... NMATT =", "I5", {"EQ.0; POSTAJE \"1\""}},
         {"INDIKATOR STACIONARNOSTI ....................... NSTAC =", "I5",
          {"EQ.1; STACIONARAN PROBLEM", "EQ.0; NESTACIONARAN PROBLEM"}},
         {"BROJ PERIODA SA KONSTANTNIM VREMENSKIM KORACIMA . NPER =", "I5", {"EQ.0; POSTAJE \"1\""}},
         {"DEFINISANJE STAMPARSKOG KORAKA ................ NPRINT =", "I5", {"EQ.0; POSTAJE \"1\""}},
         {"INDIKATOR TIPA ANALIZE  ........................ INDFL =", "I5",
          {"EQ.2; ANALIZA PROVODJENJA TOPLOTE BEZ DINAMIKE FLUIDA",
           "EQ.1; ANALIZA DINAMIKE FLUIDA BEZ PROVODJENJA TOPLOTE",
           "EQ.0; SPREGNUTO RESAVANJE SA PROVODJENJEM TOPLOTE"}},
         {"INDIKATOR ZA KORISCENJE PENALTY ANALIZE ....... IPENAL =", "I5",
          {"EQ.1; KORISTI SE PENALTY METOD", "EQ.0; KORISTI SE MESOVITA FORMULACIJA"}},
         {"INDIKATOR ZA KORISCENJE ALE FORMULACIJE .....,,.. IALE =", "I5",
          {"EQ.1; KORISTI SE ALE FORMULACIJA", "EQ.0; NE KORISTI SE ALE FORMULACIJA"}}},
        {B.NP, B.NGET, B.NMATT, B.NSTAC, B.NPER, B.NPRINT, B.INDFL, B.IPENAL, B.IALE});
  }

  // The node count sizes every nodal table; the material and period tables
  // hold 20 and 100 entries.
  check_min(card, CARD, "NP", B.NP, 1);
  check_range(card, CARD, "NMATT", B.NMATT, 1, MAX_MATERIALS);
  check_range(card, CARD, "NPER", B.NPER, 1, MAX_PERIODS);
  if (B.INDFL != 0 && B.INDFL != 1 && B.INDFL != 2 && B.INDFL != 20)
    fio::deck_error(card, CARD, "INDFL",
                    "value " + std::to_string(B.INDFL) + " is none of 0, 1, 2 and 20");
  check_switch(card, CARD, "NSTAC", B.NSTAC, 0, 2,
               "1 steady, 0 transient (backward Euler), 2 transient (second-order backward difference, BDF2)");
  // BDF2 is a transient run as NSTAC = 0 is: the run words hold 0 and the
  // scheme is a record of its own (TIMSCH), which the deck reader checks
  // against the method once BASIC-DATA-2 is read.
  TIMSCH.ISCHEM = B.NSTAC == 2 ? 2 : 0;
  if (B.NSTAC == 2) B.NSTAC = 0;
  check_switch(card, CARD, "IPENAL", B.IPENAL, 0, 1,
               "1 the penalty form, every pressure fixed; 0 the node cards decide");
  check_switch(card, CARD, "IALE", B.IALE, 0, 2,
               "0 fixed mesh, 1 convection relative to the mesh velocity, 2 moving mesh");

  MATPRP.NMATT = B.NMATT;
  ANCTRL.NPRINT = B.NPRINT;
  INDFLB.INDFL = B.INDFL;
  ANCTRL.IALE = B.IALE;
  ANCTRL.IBOUND = B.IBOUND;
}

void RDBAS2(std::int32_t IUNIT, std::int32_t& METOD, std::int32_t& IFORM, std::int32_t& MAXIT,
            double& EPSTA, double& EPSTR, std::int32_t& MBAND, std::int32_t IOUT, std::int32_t ISRPS,
            std::int32_t& IALFA, fio::CardImage* CARD_READ) {
  static constexpr std::string_view CARD = "BASIC-DATA-2";
  fio::CardImage card;
  RDCARD(card, IUNIT, CARD);
  if (CARD_READ) *CARD_READ = card;
  fio::read_fixed(card, CARD, "(4I5,2F10.2,5I5,F10.5)",
                  {fio::In(IALFA, "IALFA"), fio::In(PRTSEL.INDSC, "INDSC"), fio::In(IFORM, "IFORM"),
                   fio::In(MAXIT, "MAXIT"), fio::In(EPSTA, "EPSTA"), fio::In(EPSTR, "EPSTR"),
                   fio::In(METOD, "METOD"), fio::In(MBAND, "MBAND"), fio::In(SOLFLG.INDFAC, "INDFAC"),
                   fio::In(SOLFLG.INDSYM, "INDSYM"), fio::In(SPRSOL.INDSPA, "INDSPA"),
                   fio::In(SEGPAR.RELAXW, "RELAXW")});
  if (SPRSOL.INDSPA == 1) {
    SPRSOL.IUSPA1 = 987;
    SPRSOL.IUSPA2 = 988;
  }
  // INDSYM 1 takes the symmetric skyline and any other value the
  // unsymmetric pair; the step segments carve the lower triangle for 0, so
  // the other values become 0 here (INDSYM = 12 had solved into a lower
  // triangle never carved).
  if (SOLFLG.INDSYM != 1) SOLFLG.INDSYM = 0;
  if (METOD == 0) METOD = 1;
  if (IALFA == 0) IALFA = 1;
  if (MAXIT == 0) MAXIT = 15;
  // A blank (or 0) relative tolerance takes its default whatever the
  // absolute one holds: a relative tolerance of 0 could never be met. Any
  // other value is kept as written, however fine (a negative one is refused
  // below).
  if (EPSTR == 0.0) EPSTR = static_cast<double>(1.0e-3f);

  if (ISRPS == 1) {
    write_value_blocks(
        IOUT, "B A S I C    D A T A    F O R   T H E   P R O B L E M", 53,
        {{"TIME INTEGRATION METHOD USED ................... IALFA =", "I5",
          {"EQ.0; DEFAULT SET \"1\"", "EQ.1; EULER BACKWARD INTEGRATION (ALPFA = 1)"}},
         {"PRINT OF RESULTS IN PRESCRIBED NODES ........... INDSC =", "I5",
          {"EQ.0; IN ALL NODES", "EQ.1; IN PRESCRIBED NODES"}},
         {"PRINT OF RESULTS IN PRESCRIBED FORMAT .......... IFORM =", "I5",
          {"EQ.0; IN FORMAT  D13.5", "EQ.1; IN FORMAT  F10.3"}},
         {"MAXIMUM NUMBER OF ITERATIONS ................... MAXIT =", "I5", {"EQ.0; DEFAULT SET \"15\""}},
         {"APSOLUTLY ACCURANCU AT ITERATIONS ......... EPSTA =", "1P,D10.3", {}},
         {"RELATIVELY ACCURANCU AT ITERATIONS ........ EPSTR =", "1P,D10.3",
          {"EQ.0; DEFAULT SET \"1.E-3\""}},
         {"ANALYSIS METHODS EMPLOYED ...................... METOD =", "I5",
          {"EQ.1; FULL IMPLICIT METHOD", "EQ.2; EXPLICIT-IMPLICIT METHOD", "EQ.3; FULL EXPLICIT METHOD"}},
         {"DEFINITION EQUATION METHOD EMPLOYED............. MBAND =", "I5",
          {"EQ.0; EQUATIONS ARE DEFINED SUCCESSIVELY ",
           "EQ.1; EQUATIONS OF PRESSURE ARE DEFINED AT THE END OF", "      GLOBAL SYSTEM"}}},
        {IALFA, PRTSEL.INDSC, IFORM, MAXIT, EPSTA, EPSTR, METOD, MBAND});
  } else if (ISRPS == 0) {
    write_value_blocks(
        IOUT, "O S N O V N I    P O D A C I    O    P R O B L E M U", 51,
        {{"PRIMENJEN METOD VREMENSKE INTEGRACIJE .......... IALFA =", "I5",
          {"EQ.0; POSTAJE \"1\"", "EQ.1; EULER BACWARD INTEGRACIJA (ALFA = 1)", "EQ.2; NE KORISTI SE"}},
         {"STAMPANJE REZULTATA U ZELJENIM CVOROVIMA ....... INDSC =", "I5",
          {"EQ.0; U SVIM CVOROVIMA", "EQ.1; U ZELJENIM CVOROVIMA"}},
         {"STAMPANJE REZULTATA U ZELJENOM FORMATU ......... IFORM =", "I5",
          {"EQ.0; U FORMATU  D13.5", "EQ.1; U FORMATU  F10.3"}},
         {"MAXIMALNI BROJ RAVNOTEZNIH ITERACIJA ........... MAXIT =", "I5", {"EQ.0; POSTAJE \"15\""}},
         {"APSOLUTNA TACNOST PRI ITERACIJAMA ......... EPSTA =", "1P,D10.3", {}},
         {"RELATIVNA TACNOST PRI ITERACIJAMA ......... EPSTR =", "1P,D10.3", {"EQ.0; POSTAJE \"1.E-3\""}},
         {"PRIMENJEN METOD ANALIZE ........................ METOD =", "I5",
          {"EQ.1; PUNA IMPLICITNA METODA", "EQ.2; EKSPLICITNO-IMPLICITNA METODA",
           "EQ.3; CISTO EKSPLICITNA METODA"}},
         {"METOD DEFINISANJA PAKOVANJA JEDNACINA........... MBAND =", "I5",
          {"EQ.0; JEDNACINE SE PAKUJU REDOM ", "EQ.1; JEDNACINE PRITISKA SE PAKUJU NA KRAJU SISTEMA"}}},
        {IALFA, PRTSEL.INDSC, IFORM, MAXIT, EPSTA, EPSTR, METOD, MBAND});
  }

  if (METOD < 1 || METOD > 4)
    fio::deck_error(card, CARD, "METOD", "value " + std::to_string(METOD) + " is outside 1..4");
  check_switch(card, CARD, "IALFA", IALFA, 1, 3, "blank or 1 the full Newton increment, 3 a larger one");
  check_switch(card, CARD, "INDSC", PRTSEL.INDSC, 0, 1,
               "0 the result files, 1 the chosen-step blocks of the graphics file");
  check_switch(card, CARD, "IFORM", IFORM, 0, 1, "0 the format D13.5, 1 the format F10.3");
  check_switch(card, CARD, "MBAND", MBAND, 0, 1,
               "1 the pressure equations last, 0 in node-card order");
  check_switch(card, CARD, "INDFAC", SOLFLG.INDFAC, 0, 1,
               "1 reuses the factors of iteration 0, 0 factorises in every iteration");
  check_switch(card, CARD, "INDSPA", SPRSOL.INDSPA, 0, 1, "1 the sparse solver, 0 the skyline solvers");
  check_min(card, CARD, "MAXIT", MAXIT, 1);
  // After its default EPSTR is either positive or a negative value, which no
  // iteration could ever meet.
  if (EPSTR < 0.0)
    fio::deck_error(card, CARD, "EPSTR",
                    "value " + real_text(EPSTR) + " is negative: the relative tolerance must be above 0");

  // ALFA = 0.5 halves the steady terms of the element matrix while the node
  // records take the whole increment: every Newton increment is doubled and
  // the iterations swing about the answer for ever.
  if (IALFA == 2)
    fio::deck_error(card, CARD, "IALFA",
                    "value 2 (ALFA = 0.5) doubles every Newton increment, so no iteration converges: "
                    "use 1 (or blank)");

  ANCTRL.METOD = METOD;
  ANCTRL.IALFA = IALFA;
}

void RDREST(std::int32_t IUNIT, std::int32_t& IREST, std::int32_t IOUT, std::int32_t ISRPS) {
  static constexpr std::string_view CARD = "RESTART-CARD";
  fio::CardImage card;
  RDCARD(card, IUNIT, CARD);
  if (PRTSEL.INDSC == 0) {
    fio::read_fixed(card, CARD, "(2I5)", {fio::In(IREST, "IREST"), fio::In(INIUNV.INITUN, "INITUN")});
  } else if (PRTSEL.INDSC == 1) {
    fio::read_fixed(card, CARD, "(4I5)",
                    {fio::In(IREST, "IREST"), fio::In(STPSEL.KSTINT, "KSTINT"),
                     fio::In(STPSEL.KSTFIR, "KSTFIR"), fio::In(STPSEL.KSTLAS, "KSTLAS")});
  } else {
    fio::read_fixed(card, CARD, "(I5)", {fio::In(IREST, "IREST")});
  }
  if (ISRPS == 1) {
    fio::write_fmt(IOUT,
                   format_of_heading("D A T A   F O R   R E S T A R T", 31) +
                       "///11X,'INDICATOR FOR JOB EXECUTION ................... IREST =',I5"
                       "/16X,'EQ.0; CHECK OF INPUT DATA'/16X,'EQ.1; JOB EXECUTION'//)",
                   {IREST});
  } else if (ISRPS == 0) {
    fio::write_fmt(IOUT,
                   format_of_heading("P O D A C I   Z A   R E S T A R T O V A NJ E", 44) +
                       "///11X,'INDIKATOR IZVRSENJA PROGRAMA ................... IREST =',I5"
                       "/16X,'EQ.0; KONTROLA ULAZNIH PODATAKA'/16X,'EQ.1; IZVRSENJE PROGRAMA'//)",
                   {IREST});
  }
  // 2 and 3 keep a restart file and continue from it (restart_file.hpp).
  if ((IREST == 2 || IREST == 3) && ISRPS == 1)
    fio::write_fmt(IOUT,
                   "(16X,'EQ.2; JOB EXECUTION, KEEPING THE RESTART FILE RESTART.BIN'"
                   "/16X,'EQ.3; CONTINUED FROM THE RESTART FILE RESTART.BIN, KEEPING IT'//)");
  else if ((IREST == 2 || IREST == 3) && ISRPS == 0)
    fio::write_fmt(IOUT,
                   "(16X,'EQ.2; IZVRSENJE PROGRAMA, CUVA SE DATOTEKA RESTART.BIN'"
                   "/16X,'EQ.3; NASTAVAK IZ DATOTEKE RESTART.BIN, KOJA SE CUVA'//)");
  check_switch(card, CARD, "IREST", IREST, 0, 3,
               "0 checks the deck only, 1 solves, 2 solves and keeps the restart file RESTART.BIN, "
               "3 continues from it");
  RSTFIL.IREST = IREST;
  if (PRTSEL.INDSC == 0)
    check_switch(card, CARD, "INITUN", INIUNV.INITUN, 0, 1,
                 "1 starts the temperatures from \"INITIAL.UNV\", 0 from the INITIAL-VALUE-CARD");
  if (IREST == 3 && INIUNV.INITUN == 1)
    fio::deck_error(card, CARD, "INITUN",
                    "value 1 with IREST = 3: the run continues from the state of the restart file RESTART.BIN, "
                    "its temperatures included, so it cannot also start them from \"INITIAL.UNV\"; set INITUN "
                    "= 0, or IREST = 1 or 2 to start from the file's temperatures");
  // The chosen-step output counts steps in intervals of KSTINT.
  if (PRTSEL.INDSC == 1) check_min(card, CARD, "KSTINT", STPSEL.KSTINT, 1);
}

void RDPERI(double* DT, std::int32_t NPER, std::int32_t* NKORP, std::int32_t IUNIT,
            std::int32_t IOUT, std::int32_t ISRPS, std::string_view TRANSIENT, bool solving) {
  static constexpr std::string_view CARD = "TIME-STEP-CARD";
  fio::CardImage last;
  bool any_step = false;
  // The cards of the periods with a negative NKORP, for the check of the
  // step numbers after them.
  std::vector<fio::CardImage> lowering;
  if (ISRPS == 1) fio::write_fmt(IOUT, format_of_heading("D A T A  F O R  T I M E  S T E P S", 48) + "//)");
  else if (ISRPS == 0)
    fio::write_fmt(IOUT, format_of_heading("P O D A C I  Z A  V R E M E N S K E  K O R A K E", 48) + "//)");
  for (std::int32_t I = 1; I <= NPER; ++I) {
    NKORP[I - 1] = 0;
    DT[I - 1] = 0.0;
    fio::CardImage card;
    RDCARD(card, IUNIT, CARD);
    std::int32_t nk = 0;
    double dt = 0.0;
    std::string problem =
        fio::read_or_message([&] { fio::read_fixed(card, CARD, "(I5,D10.3)", {fio::In(nk, "NKORP"), fio::In(dt, "DT")}); });
    // The cards after the periods begin with the NODE-CARDs: node, five
    // codes of 0 or 1, three coordinates in free layout, which no
    // TIME-STEP-CARD holds, although some read in its columns.
    if (I > 1 || !problem.empty()) {
      const bool node_card = fio::read_or_message([&] {
                               std::int32_t n = 0, c[5] = {};
                               double x = 0, y = 0, z = 0;
                               fio::read_free(card, "NODE-CARD",
                                              {fio::In(n, "N"), fio::In(c[0], "1"), fio::In(c[1], "2"),
                                               fio::In(c[2], "3"), fio::In(c[3], "4"), fio::In(c[4], "5"),
                                               fio::In(x, "X"), fio::In(y, "Y"), fio::In(z, "Z")});
                               check_min(card, "NODE-CARD", "N", n, 1);
                               for (std::int32_t v : c) check_range(card, "NODE-CARD", "CODE", v, 0, 1);
                             }).empty();
      if (problem.empty() && node_card)
        problem = "*** INPUT ERROR in deck line " + std::to_string(card.line) + ", " + std::string(CARD) +
                  ", field NKORP: the card holds the nine values of a NODE-CARD";
      if (!problem.empty())
        refuse_counted_card({CARD, "time-step cards", "NPER", "BASIC-DATA-1", "a NODE-CARD", NPER}, card, I,
                            last.line, node_card, problem);
    }
    if (ISRPS == 1) {
      fio::write_fmt(IOUT, "(6X,'PERIOD NUMBER..... NPER=',I5/)", {I});
      fio::write_fmt(IOUT,
                     "(11X,'NUMBER OF TIME STEPS PER PERIOD................. NKORP =',I5"
                     "/16X,'TIME IN STEP...........DT  =',D10.3//)",
                     {nk, dt});
    } else if (ISRPS == 0) {
      fio::write_fmt(IOUT, "(6X,'PERIOD BROJ..... NPER=',I5/)", {I});
      fio::write_fmt(IOUT,
                     "(11X,'BROJ KORAKA PO PERIODU.......................... NKORP =',I5"
                     "/16X,'VREDNOST KORAKA...................DT  =',D10.3//)",
                     {nk, dt});
    }
    NKORP[I - 1] = nk;
    DT[I - 1] = dt;
    // The time terms divide by DT, and a negative one runs time backwards.
    if (!TRANSIENT.empty() && nk > 0 && !(dt > 0.0))
      fio::deck_error(card, CARD, "DT",
                      "value " + real_text(dt) + " is not above 0, as a step size of " +
                          std::string(TRANSIENT) + " must be");
    any_step = any_step || nk > 0;
    if (nk < 0) lowering.push_back(card);
    last = card;
  }
  // A negative NKORP lowers the numbers of the steps after it, so that steps
  // may be made again under their numbers; it may not lower them below 1:
  // steps numbered 0 or below would write their result files under the
  // names of others (step -1 as GOLT0001) and no restart file holds them.
  // A continued run's numbers go on from its restart file's step.
  if (!lowering.empty()) {
    std::int32_t K = run_clock_at_input(NKORP, NPER).steps;
    std::size_t n = 0;
    const fio::CardImage* lowered = nullptr;
    std::int32_t before = 0;
    for (std::int32_t I = 1; I <= NPER; ++I) {
      if (NKORP[I - 1] < 0) {
        if (lowered == nullptr) before = K;
        lowered = &lowering[n++];
        K += NKORP[I - 1];
      } else if (NKORP[I - 1] > 0) {
        if (lowered != nullptr && K + 1 < 1)
          fio::deck_error(*lowered, CARD, "NKORP",
                          "the negative counts before period " + std::to_string(I) + " lower the step numbers by " +
                              std::to_string(before - K) + " after step " + std::to_string(before) +
                              ", so that its first step would be numbered " + std::to_string(K + 1) +
                              ": a negative NKORP may lower the numbers by the steps before it at the most (" +
                              std::to_string(before) + "), the step numbers start at 1");
        lowered = nullptr;
        K += NKORP[I - 1];
      }
    }
  }
  if (solving && !any_step)
    fio::deck_error(last, CARD, "NKORP",
                    "no period has a step (every NKORP is 0 or below), so the run would solve nothing: "
                    "give a period steps, or set IREST = 0 on the RESTART-CARD to check the deck only");
}

void RDSTOP(std::int32_t IUNIT) {
  static constexpr std::string_view CARD = "STOP-CARD";
  fio::CardImage card;
  RDCARD(card, IUNIT, CARD);
  const std::string head = card.text.substr(0, 4);
  if (head == "STOP") return;
  if (head == "stop" || head == "Stop") {
    fio::write_free(fio::CONSOLE_OUT, {"Missing end of file"});
    return;
  }
  // Any other card here means the counts of the deck and its cards disagree:
  // everything read since the mismatch was shifted, so nothing may run on it.
  fio::deck_error(card, CARD, "columns 1-4",
                  "\"STOP\" expected: the deck holds more cards than its counts announce, or "
                  "a card is missing earlier");
}

void CHKRST(std::int32_t IREST, std::int32_t IOUT, std::int32_t ISRPS) {
  if (IREST != 0) return;
  // The listing gets the frame; the console the same two lines, so that a
  // check-only run says on the console why it ended.
  if (ISRPS == 1) {
    fio::write_fmt(IOUT,
                   "(//11X,'The control for input data is finished'"
                   "/11X,'If you want CFD analysis you must input IREST=1'//)");
    fio::write_fmt(fio::CONSOLE_OUT,
                   "(1X,'The control for input data is finished'"
                   "/1X,'If you want CFD analysis you must input IREST=1')");
  } else if (ISRPS == 0) {
    fio::write_fmt(IOUT,
                   "(//11X,'ZAVRSENA JE KONTROLA ULAZNIH PODATAKA'"
                   "/11X,'ZA PRORACUN JE POTREBNO STAVITI IREST=1'//)");
    fio::write_fmt(fio::CONSOLE_OUT,
                   "(1X,'ZAVRSENA JE KONTROLA ULAZNIH PODATAKA'"
                   "/1X,'ZA PRORACUN JE POTREBNO STAVITI IREST=1')");
  }
  stop_run(EXIT_NORMAL);
}

void SELCNT() {
  if (STPSEL.KSTINT == 0) return;
  WALMOT.WMP26 = (STPSEL.KSTLAS - STPSEL.KSTFIR) / STPSEL.KSTINT + 1;
  WALMOT.VOLBAS = WALMOT.VOLBAS * STPSEL.KSTINT;
}

}  // namespace golt
