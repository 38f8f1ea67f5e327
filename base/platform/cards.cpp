// Card input: the 130-column card image, fixed-column fields read by an
// input format, and free-layout (list-directed) cards.
//
// Fixed fields follow the old card rules: blanks anywhere in a field are
// ignored, an all-blank field is 0, a real without a decimal point takes the
// implied decimals d of its descriptor ("12345" in F10.2 is 123.45), and the
// exponent may be written with E, D or only its sign ("1.5-3"). Columns past
// 130 read as blanks. The input formats are parsed once and kept.
//
// Every field that cannot be read stops the run through deck_error with the
// deck line, the card, the field and what was wrong; a format that does not
// suit its fields is a program error and stops the run as one. Nothing here
// may crash on any byte sequence of a deck.
#include "base/platform/cards.hpp"

#include <charconv>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/platform/stop.hpp"
#include "base/platform/units.hpp"

namespace golt::fio {

namespace {

enum class Parse : std::uint8_t { Ok, NotNumber, NotInteger, OutOfRange };

// The field text as it can be shown in a message: trimmed, printable, short.
std::string shown(std::string_view text) {
  std::size_t b = 0, e = text.size();
  while (b < e && text[b] == ' ') ++b;
  while (e > b && text[e - 1] == ' ') --e;
  std::string s = "'";
  constexpr std::size_t MAX = 40;
  for (std::size_t i = b; i < e && i < b + MAX; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\t') s += "<TAB>";
    else s += (c < 0x20 || c >= 0x7f) ? '?' : static_cast<char>(c);
  }
  if (e - b > MAX) s += "...";
  return s + "'";
}

std::string problem_text(Parse p, std::string_view text) {
  // Free-layout values never hold a tab (it separates them): a field that
  // does is one of fixed columns, where a tab is a single column.
  const std::string tab = text.find('\t') == std::string_view::npos
                              ? std::string()
                              : " (a tab counts as one column of a fixed-column card and moves the fields that "
                                "follow: write blanks instead)";
  switch (p) {
    case Parse::NotInteger: return shown(text) + " is not an integer" + tab;
    case Parse::OutOfRange: return shown(text) + " is out of range" + tab;
    default: return shown(text) + " is not a number" + tab;
  }
}

// The text without its blanks; false when it is too long to be a number.
bool compress(std::string_view text, char* buf, std::size_t cap, std::size_t& len) {
  len = 0;
  for (char c : text) {
    if (c == ' ') continue;
    if (len + 1 >= cap) return false;
    buf[len++] = c;
  }
  return true;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

Parse parse_real(std::string_view text, int implied, int scale, double& value) {
  char s[256];
  std::size_t n = 0;
  if (!compress(text, s, sizeof s, n)) return Parse::NotNumber;
  if (n == 0) {
    value = 0.0;
    return Parse::Ok;
  }
  std::size_t i = 0;
  bool negative = false;
  if (s[i] == '+' || s[i] == '-') negative = s[i++] == '-';
  // Mantissa digits, without leading zeros, into a buffer of their own.
  char digits[256];
  std::size_t nd = 0, nint = 0, nfrac = 0;
  bool point = false;
  for (; i < n; ++i) {
    char c = s[i];
    if (is_digit(c)) {
      if (point) ++nfrac;
      else ++nint;
      if (nd > 0 || c != '0') digits[nd++] = c;   // leading zeros add nothing
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (nint + nfrac == 0) return Parse::NotNumber;
  long exponent = 0;
  bool has_exponent = false;
  if (i < n) {
    char c = s[i];
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd' || c == 'Q' || c == 'q') ++i;
    else if (c != '+' && c != '-') return Parse::NotNumber;
    bool eneg = false;
    if (i < n && (s[i] == '+' || s[i] == '-')) eneg = s[i++] == '-';
    if (i >= n) return Parse::NotNumber;
    for (; i < n; ++i) {
      if (!is_digit(s[i])) return Parse::NotNumber;
      if (exponent < 100000) exponent = exponent * 10 + (s[i] - '0');
    }
    if (eneg) exponent = -exponent;
    has_exponent = true;
  }
  if (nd == 0) {
    value = negative ? -0.0 : 0.0;
    return Parse::Ok;
  }
  // The digit string holds the significant digits; the value is
  // digits x 10^(power), where the decimals are those written or implied.
  long decimals = point ? static_cast<long>(nfrac) : implied;
  if (!has_exponent) exponent -= scale;
  long power = exponent - decimals;
  // The magnitude's decimal exponent, for telling underflow from overflow.
  long magnitude = power + static_cast<long>(nd) - 1;
  if (magnitude < -400) {
    value = negative ? -0.0 : 0.0;
    return Parse::Ok;
  }
  if (magnitude > 400) return Parse::OutOfRange;
  char number[300];
  std::memcpy(number, digits, nd);
  std::size_t len = nd;
  number[len++] = 'e';
  char* end = std::to_chars(number + len, number + sizeof number, power).ptr;
  double v = 0.0;
  auto r = std::from_chars(number, end, v, std::chars_format::scientific);
  if (r.ec == std::errc::result_out_of_range) {
    if (magnitude < 0) v = 0.0;
    else return Parse::OutOfRange;
  } else if (r.ec != std::errc()) {
    return Parse::NotNumber;
  }
  value = negative ? -v : v;
  return Parse::Ok;
}

Parse parse_int(std::string_view text, std::int32_t& value) {
  char s[256];
  std::size_t n = 0;
  if (!compress(text, s, sizeof s, n)) return Parse::NotNumber;
  if (n == 0) {
    value = 0;
    return Parse::Ok;
  }
  std::size_t i = 0;
  bool negative = false;
  if (s[i] == '+' || s[i] == '-') negative = s[i++] == '-';
  if (i == n) return Parse::NotNumber;
  std::int64_t v = 0;
  bool overflow = false;
  for (; i < n; ++i) {
    if (!is_digit(s[i])) {
      double d;
      return parse_real(text, 0, 0, d) == Parse::NotNumber ? Parse::NotNumber : Parse::NotInteger;
    }
    v = v * 10 + (s[i] - '0');
    if (v > 2147483648LL) {
      overflow = true;
      v = 2147483648LL;
    }
  }
  if (negative) v = -v;
  if (overflow || v > 2147483647LL || v < -2147483648LL) return Parse::OutOfRange;
  value = static_cast<std::int32_t>(v);
  return Parse::Ok;
}

// ---- input formats -------------------------------------------------------

struct Op {
  char kind;   // I F E D G A (data), X T P (position and scale)
  int w;       // width; for A without width 0; for X the count; for T the column; for P the factor
  int d;
};

struct InputFormat {
  std::vector<Op> ops;
  std::size_t reversion = 0;   // where the format starts again when the list is longer
  bool has_data = false;
  std::string error;           // non-empty when the format is not a valid input format
};

constexpr std::size_t MAX_OPS = 4096;

class FormatParser {
 public:
  explicit FormatParser(std::string_view f) : f_(f) {}

  InputFormat parse() {
    InputFormat out;
    skip();
    bool outer = at('(');
    if (outer) ++p_;
    if (!items(out, outer, 0)) {
      if (out.error.empty()) out.error = "cannot be read";
      return out;
    }
    skip();
    if (p_ != f_.size()) out.error = "has text after its end";
    for (const Op& op : out.ops)
      if (is_data(op.kind)) out.has_data = true;
    return out;
  }

  static bool is_data(char k) { return k == 'I' || k == 'F' || k == 'E' || k == 'D' || k == 'G' || k == 'A'; }

 private:
  void skip() {
    while (p_ < f_.size() && (f_[p_] == ' ' || f_[p_] == ',')) ++p_;
  }
  bool at(char c) const { return p_ < f_.size() && f_[p_] == c; }
  bool number(int& v) {
    if (p_ >= f_.size() || !is_digit(f_[p_])) return false;
    long x = 0;
    while (p_ < f_.size() && is_digit(f_[p_])) {
      x = x * 10 + (f_[p_++] - '0');
      if (x > 100000) return false;
    }
    v = static_cast<int>(x);
    return true;
  }
  static char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

  // Items up to the closing parenthesis (or the end at depth 0 without one).
  bool items(InputFormat& out, bool closed, int depth) {
    if (depth > 20) return false;
    for (;;) {
      skip();
      if (p_ >= f_.size()) return !closed;
      if (at(')')) {
        ++p_;
        return closed;
      }
      int repeat = 1;
      bool counted = number(repeat);
      skip();
      if (p_ >= f_.size()) return false;
      if (at('(')) {
        ++p_;
        std::size_t start = out.ops.size();
        if (!items(out, true, depth + 1)) return false;
        std::vector<Op> body(out.ops.begin() + static_cast<long>(start), out.ops.end());
        if (counted && repeat == 0) out.ops.resize(start);
        for (int r = 1; r < repeat; ++r) {
          if (out.ops.size() + body.size() > MAX_OPS) return false;
          out.ops.insert(out.ops.end(), body.begin(), body.end());
        }
        if (depth == 0) out.reversion = start;
        continue;
      }
      char k = upper(f_[p_++]);
      Op op{k, 0, 0};
      switch (k) {
        case 'X':
          op.w = counted ? repeat : 1;
          repeat = 1;
          break;
        case 'P':
          if (!counted) return false;
          op.w = repeat;
          repeat = 1;
          break;
        case 'T':
          if (counted || !number(op.w) || op.w < 1) return false;
          break;
        case 'A':
          number(op.w);
          break;
        case 'I':
          if (!number(op.w) || op.w < 1) return false;
          if (at('.')) {   // Iw.m: the minimum digits do not matter on input
            ++p_;
            int m;
            if (!number(m)) return false;
          }
          break;
        case 'F': case 'E': case 'D': case 'G':
          if (!number(op.w) || op.w < 1 || !at('.')) return false;
          ++p_;
          if (!number(op.d)) return false;
          if ((k == 'E' || k == 'G') && p_ < f_.size() && upper(f_[p_]) == 'E') {
            ++p_;
            int e;
            if (!number(e)) return false;
          }
          break;
        default:
          return false;
      }
      if (out.ops.size() + static_cast<std::size_t>(repeat) > MAX_OPS) return false;
      for (int r = 0; r < repeat; ++r) out.ops.push_back(op);
    }
  }

  std::string_view f_;
  std::size_t p_ = 0;
};

struct StringHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

const InputFormat& input_format(std::string_view format) {
  static std::unordered_map<std::string, InputFormat, StringHash, std::equal_to<>> cache;
  auto it = cache.find(format);
  if (it != cache.end()) return it->second;
  return cache.emplace(std::string(format), FormatParser(format).parse()).first->second;
}

[[noreturn]] void program_error(std::string_view card_name, std::string_view format, const std::string& what) {
  fatal("*** PROGRAM ERROR reading " + std::string(card_name) + ": input format '" + std::string(format) +
            "' " + what,
        EXIT_FATAL);
}

// The columns [pos, pos + w) of the card. Columns past its end are blank:
// they are left off, which a number ignores and a text pads again.
std::string_view columns(const CardImage& card, std::size_t pos, std::size_t w) {
  std::string_view text(card.text);
  if (pos >= text.size()) return {};
  return text.substr(pos, std::min(w, text.size() - pos));
}

void store(const CardImage& card, std::string_view card_name, std::string_view format, const Op& op,
           std::size_t width, int scale, std::string_view text, const In& field) {
  auto mismatch = [&]() {
    program_error(card_name, format,
                  std::string("gives ") + op.kind + " for field " + std::string(field.name));
  };
  switch (field.kind) {
    case In::Kind::Int: {
      if (op.kind != 'I' && op.kind != 'G') mismatch();
      Parse p = parse_int(text, *static_cast<std::int32_t*>(field.target));
      if (p != Parse::Ok) deck_error(card, card_name, field.name, problem_text(p, text));
      break;
    }
    case In::Kind::Real: {
      if (op.kind == 'I' || op.kind == 'A') mismatch();
      Parse p = parse_real(text, op.d, scale, *static_cast<double*>(field.target));
      if (p != Parse::Ok) deck_error(card, card_name, field.name, problem_text(p, text));
      break;
    }
    case In::Kind::Text:
      if (op.kind != 'A' && op.kind != 'G') mismatch();
      static_cast<std::string*>(field.target)->assign(text);
      static_cast<std::string*>(field.target)->resize(width, ' ');
      break;
  }
}

// ---- free layout ---------------------------------------------------------

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool ends_value(char c) { return is_blank(c) || c == ',' || c == '/'; }

void store_free(const CardImage& card, std::string_view card_name, std::string_view value, bool quoted,
                const std::string& text, const In& field) {
  switch (field.kind) {
    case In::Kind::Int: {
      Parse p = quoted ? Parse::NotNumber : parse_int(value, *static_cast<std::int32_t*>(field.target));
      if (p != Parse::Ok) deck_error(card, card_name, field.name, problem_text(p, value));
      break;
    }
    case In::Kind::Real: {
      Parse p = quoted ? Parse::NotNumber : parse_real(value, 0, 0, *static_cast<double*>(field.target));
      if (p != Parse::Ok) deck_error(card, card_name, field.name, problem_text(p, value));
      break;
    }
    case In::Kind::Text:
      *static_cast<std::string*>(field.target) = quoted ? text : std::string(value);
      break;
  }
}

}  // namespace

bool parse_int_field(std::string_view text, std::int32_t& value) {
  std::int32_t v = 0;
  if (parse_int(text, v) != Parse::Ok) return false;
  value = v;
  return true;
}

bool parse_real_field(std::string_view text, int implied_decimals, double& value) {
  double v = 0.0;
  if (parse_real(text, implied_decimals, 0, v) != Parse::Ok) return false;
  value = v;
  return true;
}

bool next_card(int unit, CardImage& card, std::string_view card_name) {
  for (;;) {
    const RecordRead got = read_record_bounded(unit, card.text, CARD_LINE_MAX);
    if (got == RecordRead::End) return false;
    card.line = records_read(unit);
    if (got == RecordRead::TooLong)
      deck_error(card.line, card_name,
                 "the line is longer than " + std::to_string(CARD_LINE_MAX) +
                     " characters (a card has 130 columns): is this a deck file?");
    // A control character other than a tab (which separates free-layout
    // values) is binary data, not a card.
    for (std::size_t i = 0; i < card.text.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(card.text[i]);
      if ((c < 0x20 && c != '\t') || c == 0x7f)
        deck_error(card.line, card_name,
                   "column " + std::to_string(i + 1) + " holds the control character " +
                       std::to_string(c) + (c == 0 ? " (NUL)" : "") + ": binary data, not a card");
    }
    card.text.resize(CARD_COLUMNS, ' ');
    const char c2 = card.text[1];
    if (card.text[0] == 'C' && (c2 == ' ' || c2 == '*' || c2 == '-')) continue;
    return true;
  }
}

void read_fixed(const CardImage& card, std::string_view card_name, std::string_view format,
                std::initializer_list<In> fields) {
  const InputFormat& f = input_format(format);
  if (!f.error.empty()) program_error(card_name, format, f.error);
  if (fields.size() == 0) return;
  if (!f.has_data) program_error(card_name, format, "has no field descriptor");
  bool reverted_data = false;
  for (std::size_t i = f.reversion; i < f.ops.size(); ++i)
    if (FormatParser::is_data(f.ops[i].kind)) reverted_data = true;

  std::size_t pos = 0;   // 0-based column
  int scale = 0;
  const In* field = fields.begin();
  std::size_t i = 0;
  for (;;) {
    if (i == f.ops.size()) {
      if (!reverted_data) program_error(card_name, format, "has no field descriptor to reuse");
      i = f.reversion;
    }
    const Op& op = f.ops[i++];
    switch (op.kind) {
      case 'X': pos += static_cast<std::size_t>(op.w); continue;
      case 'T': pos = static_cast<std::size_t>(op.w - 1); continue;
      case 'P': scale = op.w; continue;
      default: break;
    }
    std::size_t w = static_cast<std::size_t>(op.w);
    if (op.kind == 'A' && w == 0) w = pos < CARD_COLUMNS ? CARD_COLUMNS - pos : 0;
    if (w > CARD_COLUMNS) w = CARD_COLUMNS;   // a wider field sees at most one card of columns
    std::string_view text = columns(card, pos, w);
    pos += w;
    store(card, card_name, format, op, w, scale, text, *field);
    if (++field == fields.end()) return;
  }
}

namespace {

// Whether the text at P begins a number: a digit, or a sign or a point
// before a digit or a point ("-.5", "+1", ".75"). Anything else after a
// card's values (a letter, '!', '#', a quote ...) is a comment.
bool begins_number(std::string_view t, std::size_t p) {
  if (p >= t.size()) return false;
  if (is_digit(t[p])) return true;
  // The exponent of a number split by a blank ("1.5 E-3").
  if (t[p] == 'E' || t[p] == 'e' || t[p] == 'D' || t[p] == 'd') {
    std::size_t q = p + 1;
    if (q < t.size() && (t[q] == '+' || t[q] == '-')) ++q;
    return q < t.size() && is_digit(t[q]);
  }
  if (t[p] != '+' && t[p] != '-' && t[p] != '.') return false;
  std::size_t q = p + 1;
  if (t[p] != '.' && q < t.size() && t[q] == '.') ++q;
  return q < t.size() && is_digit(t[q]);
}

std::string ordinal(std::size_t n) {
  static constexpr const char* WORDS[] = {"first", "second", "third", "fourth", "fifth", "sixth",
                                          "seventh", "eighth", "ninth", "tenth", "eleventh", "twelfth"};
  return n >= 1 && n <= 12 ? WORDS[n - 1] : std::to_string(n) + "-th";
}

}  // namespace

void read_free(const CardImage& card, std::string_view card_name, std::initializer_list<In> fields,
               std::uint32_t needed, bool mark_after_reals, std::size_t optional_last) {
  const std::string_view t(card.text);
  const std::size_t n = t.size();
  const std::size_t want = fields.size();
  std::size_t k = 0;   // items done (values or nulls)
  std::size_t p = 0;
  std::string text;    // a quoted text value
  auto field_at = [&](std::size_t j) -> const In& { return fields.begin()[j]; };
  auto is_needed = [&](std::size_t j) { return j < 32 && (needed >> j & 1u) != 0; };
  // The values that a slash or a null leaves as they were: an item the card
  // cannot do without would read as 0 unseen.
  auto refuse_unset = [&](std::size_t j, std::string_view how) {
    deck_error(card, card_name, field_at(j).name,
               "no value: " + std::string(how) + " leaves " + std::string(field_at(j).name) +
                   " unset, which this card cannot do without (it would read as 0); give all " +
                   std::to_string(want) + " values");
  };

  // After a value: blanks, then at most one comma, make one separator.
  auto separator = [&]() {
    while (p < n && is_blank(t[p])) ++p;
    if (p < n && t[p] == ',') ++p;
  };
  // The value last read in full, for the message on values past the last item.
  std::string_view last_value;
  // Whether each of the last three items was written as a real (a point or
  // an exponent).
  bool real_form[3] = {false, false, false};

  while (k < want) {
    while (p < n && is_blank(t[p])) ++p;
    if (p >= n) break;
    if (t[p] == '/') {
      for (std::size_t j = k; j < want; ++j)
        if (is_needed(j))
          refuse_unset(j, "the slash after " + std::to_string(k) + " of the " + std::to_string(want) +
                              " values ends the card and");
      return;
    }
    if (t[p] == ',') {   // a null value: the item keeps its value
      if (is_needed(k)) refuse_unset(k, "a null value (a doubled comma, or a comma before the first value)");
      ++k;
      ++p;
      continue;
    }
    // One value, possibly "r*value" or "r*".
    std::size_t start = p;
    const std::size_t item_start = p;
    std::size_t repeat = 1;
    std::size_t star = p;
    while (star < n && is_digit(t[star])) ++star;
    if (star > p && star < n && t[star] == '*') {
      std::int32_t r = 0;
      std::string_view count = t.substr(p, star - p);
      if (parse_int(count, r) != Parse::Ok || r < 1)
        deck_error(card, card_name, field_at(k).name, shown(t.substr(p, star + 1 - p)) + " is not a repeat count");
      repeat = static_cast<std::size_t>(r);
      p = star + 1;
      start = p;
    }
    bool quoted = false;
    std::string_view value;
    if (p < n && (t[p] == '\'' || t[p] == '"')) {
      const char q = t[p++];
      text.clear();
      bool closed = false;
      while (p < n) {
        if (t[p] == q) {
          if (p + 1 < n && t[p + 1] == q) {
            text += q;
            p += 2;
            continue;
          }
          ++p;
          closed = true;
          break;
        }
        text += t[p++];
      }
      if (!closed)
        deck_error(card, card_name, field_at(k).name, shown(t.substr(start)) + " has no closing quote");
      quoted = true;
      value = t.substr(start, p - start);
      if (p < n && !ends_value(t[p])) {
        std::size_t e = p;
        while (e < n && !ends_value(t[e])) ++e;
        deck_error(card, card_name, field_at(k).name, shown(t.substr(start, e - start)) + " is not a value");
      }
    } else {
      while (p < n && !ends_value(t[p])) ++p;
      value = t.substr(start, p - start);
    }
    const bool null = value.empty() && !quoted;   // "r*": r null values
    std::size_t r = 0;
    const bool real = !quoted && value.find_first_of(".EeDd") != std::string_view::npos;
    for (; r < repeat && k < want; ++r, ++k) {
      if (null && is_needed(k)) refuse_unset(k, "the null values of " + shown(t.substr(item_start, p - item_start)));
      if (!null) store_free(card, card_name, value, quoted, text, field_at(k));
      if (k + 3 >= want) real_form[k + 3 - want] = !null && real;
    }
    if (r < repeat)
      deck_error(card, card_name, field_at(want - 1).name,
                 shown(t.substr(item_start, p - item_start)) + " gives " + std::to_string(repeat) +
                     " values where " + std::to_string(repeat - r) + " are past the last of the card's " +
                     std::to_string(want) + " values (they would be dropped)");
    last_value = t.substr(item_start, p - item_start);
    separator();
  }
  if (k < want && k + optional_last >= want) return;
  if (k < want)
    deck_error(card, card_name, field_at(k).name,
               "no value: the card holds " + std::to_string(k) + " of the " + std::to_string(want) +
                   " values");
  // Past the last item: blanks and separators, then a slash, a comment or
  // nothing. A further number would be dropped: a blank typed inside a
  // number or a doubled comma shifts the values by one, and the card would
  // read with a wrong value.
  while (p < n && (is_blank(t[p]) || t[p] == ',')) ++p;
  if (p < n && begins_number(t, p)) {
    std::size_t e = p;
    while (e < n && !ends_value(t[e])) ++e;
    // The node cards the mesh tools write carry a mark (an integer, I5)
    // after their three coordinates, each written with a point, with blanks
    // before it: a number split by a blank typed into it leaves a
    // coordinate without a point, or one blank before the rest.
    const bool spaced = p >= 2 && is_blank(t[p - 1]) && is_blank(t[p - 2]);
    if (mark_after_reals && spaced && real_form[0] && real_form[1] && real_form[2]) {
      std::int32_t mark = 0;
      std::size_t q = e;
      while (q < n && (is_blank(t[q]) || t[q] == ',')) ++q;
      if (parse_int(t.substr(p, e - p), mark) == Parse::Ok && !begins_number(t, q)) return;
    }
    deck_error(card, card_name, field_at(want - 1).name,
               shown(last_value) + " is followed by " + shown(t.substr(p, e - p)) + ", a " + ordinal(want + 1) +
                   " value, but the card takes " + std::to_string(want) +
                   " (it would be dropped): is a blank typed inside a number, or a comma doubled? "
                   "(text after the values that begins with a letter or a sign such as '!' is a comment)");
  }
}

namespace {

// Inside read_or_message a deck error comes back as its message.
thread_local int guarded_reads = 0;
struct GuardedReadError {
  std::string message;
};

[[noreturn]] void stop_with(std::string msg) {
  if (guarded_reads > 0) throw GuardedReadError{std::move(msg)};
  fatal(msg, EXIT_INPUT);
}

}  // namespace

void deck_error(const CardImage& card, std::string_view card_name, std::string_view field,
                std::string_view problem) {
  stop_with("*** INPUT ERROR in deck line " + std::to_string(card.line) + ", " + std::string(card_name) +
            ", field " + std::string(field) + ": " + std::string(problem));
}

void deck_error(long line, std::string_view card_name, std::string_view problem) {
  stop_with("*** INPUT ERROR in deck line " + std::to_string(line) + ", " + std::string(card_name) + ": " +
            std::string(problem));
}

std::string read_or_message(const std::function<void()>& read) {
  struct Guard {
    Guard() { ++guarded_reads; }
    ~Guard() { --guarded_reads; }
  } guard;
  try {
    read();
  } catch (GuardedReadError& e) {
    return std::move(e.message);
  }
  return {};
}

void deck_error_message(std::string_view message) { fatal(message, EXIT_INPUT); }

}  // namespace golt::fio
