// Control and step cards of the input deck: HEADING-CARD, FORMAT-CARD,
// BASIC-DATA-1, BASIC-DATA-2, RESTART-CARD, the TIME-STEP-CARDs and the
// STOP-CARD, each read in its fixed columns and echoed to the listing in the
// language of ISRPS; and the card-level helpers that every deck reader shares
// (RDCARD, the echo layouts).
//
// Every value that the rest of the program indexes with, divides by or sizes
// a table from is checked here; a card that fails stops the run before any
// solving, with the deck line, the card and the field named (EXIT_INPUT).
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "base/platform/cards.hpp"
#include "base/platform/format.hpp"

namespace golt {

// The next card that is not a comment card, from unit IUNIT. The end of the
// deck is an input error naming CARD_NAME, the card that was expected.
void RDCARD(fio::CardImage& CARD, std::int32_t IUNIT, std::string_view CARD_NAME);

// HEADING-CARD: TITLE = columns 1-80.
void RDHEAD(std::int32_t IUNIT, std::string& TITLE, std::int32_t IOUT, std::int32_t ISRPS);
// FORMAT-CARD: INDFOR (kept in INPFOR by the caller).
void RDFORM(std::int32_t IUNIT, std::int32_t& INDFOR, std::int32_t IOUT, std::int32_t ISRPS);

// BASIC-DATA-1, read by the deck reader itself; NMATT, NPRINT, INDFL, IALE and
// IBOUND also go to their common records.
struct BasicData1 {
  std::int32_t NP = 0, NGET = 0, NMATT = 0, NSTAC = 0, NPER = 0, NPRINT = 0, INDFL = 0,
               IPENAL = 0, IALE = 0, IBOUND = 0;
  fio::CardImage card;  // the card as read, for refusals that need later cards
};
void read_basic_data_1(std::int32_t IUNIT, BasicData1& B, std::int32_t IOUT, std::int32_t ISRPS);

// BASIC-DATA-2: INDSC, INDFAC, INDSYM, INDSPA, RELAXW, IUSPA1, IUSPA2 go
// straight into their common records. The card comes back in CARD_READ
// when it is given (for the checks that need the rest of the deck).
void RDBAS2(std::int32_t IUNIT, std::int32_t& METOD, std::int32_t& IFORM, std::int32_t& MAXIT,
            double& EPSTA, double& EPSTR, std::int32_t& MBAND, std::int32_t IOUT, std::int32_t ISRPS,
            std::int32_t& IALFA, fio::CardImage* CARD_READ = nullptr);
// RESTART-CARD: IREST, and INITUN or KSTINT, KSTFIR, KSTLAS by INDSC.
void RDREST(std::int32_t IUNIT, std::int32_t& IREST, std::int32_t IOUT, std::int32_t ISRPS);
// The NPER TIME-STEP-CARDs into DT(1..NPER) and NKORP(1..NPER). When the run
// steps in time (TRANSIENT names why, e.g. "a transient run (NSTAC = 0)"; an
// empty text for a steady run), every period with steps needs DT > 0. A
// solving run (`solving`, IREST = 1) needs a period with steps.
void RDPERI(double* DT, std::int32_t NPER, std::int32_t* NKORP, std::int32_t IUNIT,
            std::int32_t IOUT, std::int32_t ISRPS, std::string_view TRANSIENT = {},
            bool solving = false);
// STOP-CARD: "STOP" in columns 1-4.
void RDSTOP(std::int32_t IUNIT);
// The check-only stop (IREST = 0): the message and a normal end.
void CHKRST(std::int32_t IREST, std::int32_t IOUT, std::int32_t ISRPS);
// Chosen-step count: WMP26 = (KSTLAS - KSTFIR) / KSTINT + 1, VOLBAS *= KSTINT.
void SELCNT();

// ---- echo helpers shared by the card readers ------------------------------

// A real value as a message shows it (shortest form, e.g. "-0.001").
std::string real_text(double value);
// A real value with every digit that tells it from its neighbours (the
// shortest text that reads back as the same double, e.g. "1.0000012" where
// real_text gives "1"), for a message that names a place on a curve.
std::string exact_real_text(double value);
// A quoted text item of an edit-notation layout ('...' with quotes doubled).
std::string fmt_text(std::string_view text);
// "6X,'HEADING'/6X,'-----'" for a section heading of `hyphens` hyphens.
std::string fmt_heading(std::string_view heading, int hyphens);

// One value block of a value-block echo: value line label, its field
// ("I5", "1P,D10.3"), the legend lines.
struct EchoBlock {
  std::string_view label;
  std::string_view field;
  std::initializer_list<std::string_view> legends;
};
// Writes a value-block echo: heading, hyphens, two empty lines, then per
// block its value line, legends and two empty lines, a third after the last.
void write_value_blocks(std::int32_t IOUT, std::string_view heading, int hyphens,
                        std::initializer_list<EchoBlock> blocks,
                        std::initializer_list<fio::Item> values);

// Cards that a count announces: card C of the N cards of kind CARD (the
// ITEMS, "node cards") that COUNT = N on COUNT_CARD asks for did not read,
// PROBLEM its deck error (fio::read_or_message). Where the card reads as
// NEXT, the kind of card that follows those cards in the deck
// (READS_AS_NEXT), the count promises more cards than the deck holds: the
// refusal names the count, where its cards end and the card that came
// instead. Otherwise the card's own error stops the run.
struct CountedCards {
  std::string_view CARD, ITEMS, COUNT, COUNT_CARD, NEXT;
  std::int64_t N = 0;
};
[[noreturn]] void refuse_counted_card(const CountedCards& cards, const fio::CardImage& card, std::int64_t C,
                                      long previous_line, bool READS_AS_NEXT, const std::string& PROBLEM);

// Range checks of card values: stop with a deck error naming the field.
void check_range(const fio::CardImage& card, std::string_view card_name, std::string_view field,
                 std::int64_t value, std::int64_t lo, std::int64_t hi);
// A switch field outside lo..hi: the message names what each value means.
void check_switch(const fio::CardImage& card, std::string_view card_name, std::string_view field,
                  std::int64_t value, std::int64_t lo, std::int64_t hi, std::string_view meaning);
void check_min(const fio::CardImage& card, std::string_view card_name, std::string_view field,
               std::int64_t value, std::int64_t lo);

}  // namespace golt
