// Card input: 130-column card images read in fixed columns or free layout.
//
// Fixed fields follow the old card rules: blanks inside a field are ignored,
// an all-blank field reads as 0, a real written without a decimal point takes
// the implied decimals d of its Fw.d / Ew.d / Dw.d descriptor, and an exponent
// with E or D (or a bare sign: "1.5-3") may follow. Free-layout (list-
// directed) cards hold values separated by blanks or commas; "r*value"
// repeats, a slash ends the card and leaves the remaining items unchanged;
// a number past the last item is refused.
//
// A field that cannot be read is a deck error: the message names the deck
// line, the card and the field, it goes to the console and the listing, and
// the run stops with EXIT_INPUT.
#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

namespace golt::fio {

inline constexpr int CARD_COLUMNS = 130;
// The longest deck line accepted: the 130 columns and a margin for trailing
// blanks or a sequence field. The columns past 130 are never seen; a longer
// line (or a file without line ends) is a deck error, read no further.
inline constexpr int CARD_LINE_MAX = 512;

struct CardImage {
  std::string text;   // exactly CARD_COLUMNS characters, blank padded
  long line = 0;      // line number in the deck file (1-based)
};

// Reads the next card that is not a comment ("C" in column 1 and a blank,
// '*' or '-' in column 2) from a formatted sequential unit. Returns false at
// end of file. The deck line counter is kept per unit. A line longer than
// CARD_LINE_MAX, or one holding a NUL or another control character (binary
// data), is a deck error naming the line and `card_name`, the card expected.
bool next_card(int unit, CardImage& card, std::string_view card_name = "deck line");

// A destination of one field, with the field's name for messages.
struct In {
  enum class Kind : std::uint8_t { Int, Real, Text };
  Kind kind;
  void* target;
  std::string_view name;

  In(std::int32_t& v, std::string_view n) : kind(Kind::Int), target(&v), name(n) {}
  In(double& v, std::string_view n) : kind(Kind::Real), target(&v), name(n) {}
  In(std::string& v, std::string_view n) : kind(Kind::Text), target(&v), name(n) {}
};

// Reads the fields of `format` (I, F, E, D, G, A, X, T descriptors, repeat
// counts and groups; a format shorter than the list is reused from its start)
// from the card in fixed columns.
void read_fixed(const CardImage& card, std::string_view card_name, std::string_view format,
                std::initializer_list<In> fields);

// Reads the fields in free layout. Too few values is a deck error, and so
// is a further number after the last field (it would be dropped); text after
// the values that begins with no number (a letter, '!', '#', a quote) is a
// comment. A slash or a null leaves the items it passes unchanged, except
// the fields of NEEDED (bit j for field j), which the card cannot do
// without: leaving one of them unset is a deck error. MARK_AFTER_REALS
// takes one integer after the last field where the last three were written
// as reals (the mark after the coordinates of the mesh tools' node cards).
// The last OPTIONAL_LAST fields may be left off at the end of the card (a
// field added to a card after decks were written without it): they keep
// their values, as after a slash.
void read_free(const CardImage& card, std::string_view card_name,
               std::initializer_list<In> fields, std::uint32_t needed = 0, bool mark_after_reals = false,
               std::size_t optional_last = 0);

// Parses one fixed field (text of the field's columns) by the card rules.
// Return false when the text is not a number of that kind.
bool parse_int_field(std::string_view text, std::int32_t& value);
bool parse_real_field(std::string_view text, int implied_decimals, double& value);

// Runs READ, the reading of one card; a deck error inside it comes back as
// its message instead of stopping the run (empty: READ raised none), so
// that the caller can say more about the card before it stops with
// deck_error_message. Nothing is written meanwhile.
std::string read_or_message(const std::function<void()>& read);
[[noreturn]] void deck_error_message(std::string_view message);

// Stops the run with a message naming the deck line, the card and the field.
[[noreturn]] void deck_error(const CardImage& card, std::string_view card_name,
                             std::string_view field, std::string_view problem);
// The same for an error that belongs to a card but no single field.
[[noreturn]] void deck_error(long line, std::string_view card_name, std::string_view problem);

}  // namespace golt::fio
