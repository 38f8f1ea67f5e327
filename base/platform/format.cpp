// Formatted (edit-descriptor) and free-layout output.
//
// A format string is parsed once into a flat list of nodes (descriptors,
// texts, group brackets with their repeat counts) and cached by its text, so
// that a table written with the same layout for every node of every step pays
// only for the conversion of its numbers. The interpreter walks the node list
// with a small stack of group repeat counters, takes one item per data
// descriptor, and follows the usual rules of formatted output:
//
//  - output stops at the first data descriptor (or ':') met after the last
//    item; texts up to that point are still written;
//  - when the format's end is reached with items left, the record ends and the
//    format restarts at the last top-level group (with its repeat count), or
//    at its start when it has no group ("format reversion"); the scale factor
//    stays as it was;
//  - each '/' ends a record, the end of output ends the last one;
//  - X, TR, T and TL only move the position: blanks appear only when something
//    is written beyond them, so trailing skips leave no trailing blanks.
//
// Numbers are converted with std::to_chars, which rounds the exact binary value
// correctly (ties to even), the same digits as gfortran writes. A number that
// does not fit its field is written as w asterisks.
//
// Type mismatches are handled without stopping: an integer item under F, E, D
// or G is written as the real it stands for (G writes it as Iw); a real or a
// text under I, or a number under A, is written as asterisks of the field
// width so that the fault is visible in the listing.
//
// A malformed format, or items left over with no data descriptor to take them,
// is a programming fault: it stops the run with a message naming the format.
//
// Free layout writes what gfortran's list-directed output writes: the record
// starts with a blank; every number is preceded by a blank; a text follows a
// number after a blank and another text directly. Integers take 11 columns
// (20 beyond the 32-bit range). Reals take 25 columns with 17 significant
// digits, so that every value reads back exactly: fixed form for
// 0.1 <= |x| < 1e17 (right-justified in 20 columns, 5 trailing blanks), else
// one digit before the point and a three-digit exponent ("1.0000000000000001E-005").
// An empty item list gives an empty record.
#include "base/platform/format.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>

#include "base/platform/stop.hpp"
#include "base/platform/units.hpp"

namespace golt::fio {
namespace {

// ---------------------------------------------------------------------------
// Parsed form

enum class Op : std::uint8_t {
  Int,     // Iw, Iw.m
  Fix,     // Fw.d
  Exp,     // Ew.d, Ew.dEe, Dw.d, Dw.dEe (letter in Node::letter)
  Gen,     // Gw.d, Gw.dEe
  Alpha,   // A, Aw
  Skip,    // nX, TRn
  Tab,     // Tn
  TabLeft, // TLn
  Slash,   // /
  Colon,   // :
  Text,    // '..', "..", nH..
  Scale,   // kP
  Open,    // ( with repeat count
  Close,   // )
};

struct Node {
  Op op;
  char letter = 'E';
  std::int32_t w = 0;       // field width; -1 for A without width
  std::int32_t d = 0;       // decimals; for I the minimum digit count m (-1 none)
  std::int32_t e = -1;      // exponent digits, -1 when not given
  std::int32_t repeat = 1;  // repeat count (group count for Open)
  std::int32_t link = -1;   // Open: index of its Close; Close: index of its Open
  std::uint32_t text_off = 0, text_len = 0;
};

inline bool is_data(Op op) {
  return op == Op::Int || op == Op::Fix || op == Op::Exp || op == Op::Gen || op == Op::Alpha;
}

struct Parsed {
  std::vector<Node> nodes;
  std::string texts;
  std::int32_t revert = 0;        // node index where reversion restarts
  bool revert_has_data = false;   // the reverted part takes items
  int max_depth = 0;
};

constexpr int kMaxDepth = 64;
constexpr int kMaxNumber = 100000;  // counts and positions
// Limits of a numeric field, which keep every conversion within the fixed
// buffers below.
constexpr int kMaxWidth = 1000, kMaxDecimals = 300, kMaxScale = 100, kMaxExponent = 9;

[[noreturn]] void format_fault(std::string_view format, std::string_view what) {
  std::string msg = "FORMAT ERROR: ";
  msg += what;
  msg += " IN FORMAT ";
  msg += format;
  fatal(msg, EXIT_FATAL);
}

class Parser {
 public:
  explicit Parser(std::string_view f) : f_(f) {}

  Parsed parse() {
    p_ = 0;
    end_ = f_.size();
    std::vector<std::int32_t> open_stack;
    while (true) {
      skip_separators();
      if (p_ >= end_) break;
      char c = f_[p_];
      if (c == ')') {
        if (open_stack.empty()) fail("UNBALANCED ')'");
        std::int32_t o = open_stack.back();
        open_stack.pop_back();
        Node n{Op::Close};
        n.link = o;
        out_.nodes[o].link = static_cast<std::int32_t>(out_.nodes.size());
        out_.nodes.push_back(n);
        ++p_;
        continue;
      }
      if (c == '\'' || c == '"') {
        push_text(read_quoted(), 1);
        continue;
      }
      if (c == '/') {
        ++p_;
        push_simple(Op::Slash, 1);
        continue;
      }
      if (c == ':') {
        ++p_;
        push_simple(Op::Colon, 1);
        continue;
      }
      if (c == '(') {
        ++p_;
        open_group(1, open_stack);
        continue;
      }
      bool has_number = false;
      int sign = 1;
      if (c == '-' || c == '+') {
        sign = (c == '-') ? -1 : 1;
        ++p_;
        skip_blanks();
        if (p_ >= end_ || !is_digit(f_[p_])) fail("SIGN WITHOUT A SCALE FACTOR");
      }
      int n = 0;
      if (p_ < end_ && is_digit(f_[p_])) {
        n = read_number();
        has_number = true;
      }
      skip_blanks();
      if (p_ >= end_) fail("MISSING DESCRIPTOR AFTER A COUNT");
      c = upper(f_[p_]);
      if (sign < 0 && c != 'P') fail("SIGN WITHOUT A SCALE FACTOR");
      if (has_number) {
        if (c == 'P') {
          ++p_;
          if (n > kMaxScale) fail("SCALE FACTOR TOO LARGE");
          Node s{Op::Scale};
          s.w = sign * n;
          out_.nodes.push_back(s);
          continue;
        }
        if (c == 'X') {
          ++p_;
          push_position(Op::Skip, n);
          continue;
        }
        if (c == 'H') {
          ++p_;
          if (n < 1 || p_ + static_cast<std::size_t>(n) > end_) fail("HOLLERITH TEXT RUNS PAST THE END");
          push_text(std::string(f_.substr(p_, static_cast<std::size_t>(n))), 1);
          p_ += static_cast<std::size_t>(n);
          continue;
        }
        if (n < 1) fail("REPEAT COUNT BELOW 1");
        if (c == '(') {
          ++p_;
          open_group(n, open_stack);
          continue;
        }
        if (c == '/') {
          ++p_;
          push_simple(Op::Slash, n);
          continue;
        }
        if (c == '\'' || c == '"') {
          push_text(read_quoted(), n);
          continue;
        }
      }
      read_descriptor(has_number ? n : 1);
    }
    if (!open_stack.empty()) fail("UNBALANCED '('");
    unwrap_outer_group();
    finish();
    return std::move(out_);
  }

 private:
  static bool is_blank(char c) { return c == ' ' || c == '\t'; }
  static bool is_digit(char c) { return c >= '0' && c <= '9'; }
  static char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

  [[noreturn]] void fail(std::string_view what) { format_fault(f_, what); }

  void skip_blanks() {
    while (p_ < end_ && is_blank(f_[p_])) ++p_;
  }
  void skip_separators() {
    while (p_ < end_ && (is_blank(f_[p_]) || f_[p_] == ',')) ++p_;
  }

  int read_number() {
    long v = 0;
    bool any = false;
    while (p_ < end_ && (is_digit(f_[p_]) || is_blank(f_[p_]))) {
      if (is_digit(f_[p_])) {
        v = v * 10 + (f_[p_] - '0');
        any = true;
        if (v > kMaxNumber) fail("NUMBER TOO LARGE");
      }
      ++p_;
    }
    if (!any) fail("MISSING NUMBER");
    return static_cast<int>(v);
  }

  bool at_digit() {
    skip_blanks();
    return p_ < end_ && is_digit(f_[p_]);
  }

  std::string read_quoted() {
    char q = f_[p_++];
    std::string s;
    while (true) {
      if (p_ >= end_) fail("UNTERMINATED TEXT");
      char c = f_[p_++];
      if (c == q) {
        if (p_ < end_ && f_[p_] == q) {
          s += q;
          ++p_;
          continue;
        }
        break;
      }
      s += c;
    }
    return s;
  }

  void push_text(const std::string& s, int repeat) {
    Node n{Op::Text};
    n.repeat = repeat;
    n.text_off = static_cast<std::uint32_t>(out_.texts.size());
    n.text_len = static_cast<std::uint32_t>(s.size());
    out_.texts += s;
    out_.nodes.push_back(n);
  }

  void push_simple(Op op, int repeat) {
    Node n{op};
    n.repeat = repeat;
    out_.nodes.push_back(n);
  }

  void push_position(Op op, int count) {
    Node n{op};
    n.w = count;
    out_.nodes.push_back(n);
  }

  void open_group(int repeat, std::vector<std::int32_t>& stack) {
    if (static_cast<int>(stack.size()) + 1 >= kMaxDepth) fail("GROUPS NESTED TOO DEEPLY");
    Node n{Op::Open};
    n.repeat = repeat;
    stack.push_back(static_cast<std::int32_t>(out_.nodes.size()));
    out_.max_depth = std::max(out_.max_depth, static_cast<int>(stack.size()));
    out_.nodes.push_back(n);
  }

  void read_descriptor(int repeat) {
    char c = upper(f_[p_++]);
    Node n{Op::Int};
    n.repeat = repeat;
    switch (c) {
      case 'I':
        n.op = Op::Int;
        if (!at_digit()) fail("I WITHOUT A WIDTH");
        n.w = read_number();
        n.d = -1;
        if (p_ < end_ && f_[p_] == '.') {
          ++p_;
          if (!at_digit()) fail("I WITHOUT DIGITS AFTER '.'");
          n.d = read_number();
          if (n.w > 0 && n.d > n.w) fail("I MINIMUM DIGITS EXCEED THE WIDTH");
        }
        break;
      case 'F':
      case 'E':
      case 'D':
      case 'G': {
        n.op = (c == 'F') ? Op::Fix : (c == 'G') ? Op::Gen : Op::Exp;
        n.letter = (c == 'D') ? 'D' : 'E';
        if (!at_digit()) fail(std::string(1, c) + " WITHOUT A WIDTH");
        n.w = read_number();
        skip_blanks();
        if (p_ >= end_ || f_[p_] != '.') fail(std::string(1, c) + " WITHOUT DECIMALS");
        ++p_;
        if (!at_digit()) fail(std::string(1, c) + " WITHOUT DECIMALS");
        n.d = read_number();
        if (n.w == 0 && c != 'F') fail(std::string(1, c) + " WITH WIDTH 0");
        if (c != 'F' && p_ < end_ && upper(f_[p_]) == 'E') {
          ++p_;
          if (!at_digit()) fail("EXPONENT WIDTH MISSING");
          n.e = read_number();
          if (n.e < 1) fail("EXPONENT WIDTH BELOW 1");
        }
        if (n.op == Op::Gen && n.d < 1) fail("G WITH NO SIGNIFICANT DIGITS");
        break;
      }
      case 'A':
        n.op = Op::Alpha;
        n.w = at_digit() ? read_number() : -1;
        if (n.w == 0) fail("A WITH WIDTH 0");
        break;
      case 'X':  // X alone: one blank
        n.op = Op::Skip;
        n.w = repeat;
        n.repeat = 1;
        break;
      case 'T': {
        Op op = Op::Tab;
        if (p_ < end_ && upper(f_[p_]) == 'L') {
          op = Op::TabLeft;
          ++p_;
        } else if (p_ < end_ && upper(f_[p_]) == 'R') {
          op = Op::Skip;
          ++p_;
        }
        if (!at_digit()) fail("T WITHOUT A POSITION");
        int pos = read_number();
        if (op == Op::Tab && pos < 1) fail("T POSITION BELOW 1");
        push_position(op, pos);
        return;
      }
      default:
        fail(std::string("UNKNOWN DESCRIPTOR '") + f_[p_ - 1] + "'");
    }
    if (n.w > kMaxWidth) fail("FIELD WIDTH TOO LARGE");
    if (n.op != Op::Int && n.d > kMaxDecimals) fail("TOO MANY DECIMALS");
    if (n.e > kMaxExponent) fail("EXPONENT WIDTH TOO LARGE");
    out_.nodes.push_back(n);
  }

  // The outer parentheses are not a group of their own: when one group with
  // count 1 spans the whole format, its brackets are dropped, so that
  // reversion goes to the last group inside them.
  void unwrap_outer_group() {
    auto& nodes = out_.nodes;
    if (nodes.size() < 2 || nodes.front().op != Op::Open || nodes.front().repeat != 1 ||
        nodes.front().link != static_cast<std::int32_t>(nodes.size()) - 1)
      return;
    nodes.pop_back();
    nodes.erase(nodes.begin());
    for (auto& n : nodes)
      if (n.op == Op::Open || n.op == Op::Close) --n.link;
  }

  void finish() {
    auto& nodes = out_.nodes;
    // Reversion restarts at the group closed by the last ')' (always a
    // top-level group), or at the start when there is none.
    out_.revert = 0;
    for (std::int32_t i = static_cast<std::int32_t>(nodes.size()) - 1; i >= 0; --i) {
      if (nodes[i].op == Op::Close) {
        out_.revert = nodes[i].link;
        break;
      }
    }
    out_.revert_has_data = false;
    for (std::size_t i = static_cast<std::size_t>(out_.revert); i < nodes.size(); ++i)
      if (is_data(nodes[i].op)) out_.revert_has_data = true;
  }

  std::string_view f_;
  std::size_t p_ = 0, end_ = 0;
  Parsed out_;
};

// Cache of parsed formats, keyed by the format text.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

const Parsed& parsed_format(std::string_view format) {
  thread_local std::unordered_map<std::string, std::unique_ptr<Parsed>, TextHash, std::equal_to<>> cache;
  thread_local std::string last_key;
  thread_local const Parsed* last = nullptr;
  if (last && format == last_key) return *last;
  auto it = cache.find(format);
  if (it == cache.end()) {
    auto p = std::make_unique<Parsed>(Parser(format).parse());
    it = cache.emplace(std::string(format), std::move(p)).first;
  }
  last_key.assign(format);
  last = it->second.get();
  return *last;
}

// ---------------------------------------------------------------------------
// Number conversion. Each writer fills `out` with exactly w characters (or the
// minimal form when w is 0) and returns the length.

constexpr int kBuf = 1200;

int asterisks(char* out, int w) {
  std::memset(out, '*', static_cast<std::size_t>(w));
  return w;
}

// Right-justifies body[0..n) in w columns.
int justify(char* out, int w, const char* body, int n) {
  if (w == 0) {
    std::memcpy(out, body, static_cast<std::size_t>(n));
    return n;
  }
  if (n > w) return asterisks(out, w);
  std::memset(out, ' ', static_cast<std::size_t>(w - n));
  std::memcpy(out + (w - n), body, static_cast<std::size_t>(n));
  return w;
}

// Infinity and NaN as gfortran writes them.
int non_finite(char* out, int w, double x) {
  const bool neg = std::signbit(x);
  if (std::isnan(x)) {
    if (w != 0 && w < 3) return asterisks(out, w);
    return justify(out, w, "NaN", 3);
  }
  if (w == 0 || w >= (neg ? 9 : 8)) return neg ? justify(out, w, "-Infinity", 9) : justify(out, w, "Infinity", 8);
  if (w >= (neg ? 4 : 3)) return neg ? justify(out, w, "-Inf", 4) : justify(out, w, "Inf", 3);
  return asterisks(out, w);
}

int format_int(char* out, int w, int m, std::int64_t v) {
  char digits[24];
  int nd = 0;
  const bool neg = v < 0;
  std::uint64_t u = neg ? (~static_cast<std::uint64_t>(v) + 1) : static_cast<std::uint64_t>(v);
  if (!(u == 0 && m == 0)) {
    do {
      digits[nd++] = static_cast<char>('0' + u % 10);
      u /= 10;
    } while (u != 0);
  }
  int zeros = std::max(0, m - nd);
  int len = (neg ? 1 : 0) + zeros + nd;
  if (len == 0) {  // Iw.0 of zero: all blanks
    int n = std::max(w, 1);
    std::memset(out, ' ', static_cast<std::size_t>(n));
    return n;
  }
  if (w == 0) w = len;
  if (len > w) return asterisks(out, w);
  char* p = out;
  std::memset(p, ' ', static_cast<std::size_t>(w - len));
  p += w - len;
  if (neg) *p++ = '-';
  std::memset(p, '0', static_cast<std::size_t>(zeros));
  p += zeros;
  for (int i = nd - 1; i >= 0; --i) *p++ = digits[i];
  return w;
}

// Digits of round(|x| * 10^p) written into buf (no sign, no point); returns
// the count (at least 1).
int scaled_integer_digits(char* buf, double ax, int p) {
  char tmp[kBuf];
  int n;
  if (p >= 0) {
    auto r = std::to_chars(tmp, tmp + kBuf, ax, std::chars_format::fixed, p);
    n = static_cast<int>(r.ptr - tmp);
  } else {
    // Rounding to tens or more: only reached with a negative scale factor
    // larger than the decimals, never by the program's layouts.
    double y = std::nearbyint(ax / std::pow(10.0, -p));
    auto r = std::to_chars(tmp, tmp + kBuf, y, std::chars_format::fixed, 0);
    n = static_cast<int>(r.ptr - tmp);
  }
  int k = 0;
  for (int i = 0; i < n; ++i)
    if (tmp[i] != '.') buf[k++] = tmp[i];
  return k;
}

// Fw.d with scale factor `scale`: the value times 10^scale with d decimals.
int format_fixed(char* out, int w, int d, int scale, double x) {
  if (!std::isfinite(x)) return non_finite(out, w, x);
  const bool neg = std::signbit(x);
  char digits[kBuf];
  int nd = scaled_integer_digits(digits, std::fabs(x), d + scale);
  // Integer part is digits[0 .. nd-d), the fraction the last d digits
  // (padded with leading zeros when there are fewer).
  char body[kBuf];
  int len = 0;
  if (neg) body[len++] = '-';
  int int_len = nd - d;
  int first = 0;
  while (first < int_len && digits[first] == '0') ++first;
  const bool zero_int = first >= int_len;
  if (!zero_int) {
    std::memcpy(body + len, digits + first, static_cast<std::size_t>(int_len - first));
    len += int_len - first;
  }
  // A zero integer part keeps its "0" when the field has room for it (always
  // when there are no decimals), but not in the minimal form F0.d.
  bool lead_zero = false;
  if (zero_int) {
    int needed = len + 1 + d;
    lead_zero = (d == 0) || (w > 0 && needed + 1 <= w);
    if (lead_zero) body[len++] = '0';
  }
  body[len++] = '.';
  if (int_len < 0) {
    std::memset(body + len, '0', static_cast<std::size_t>(-int_len));
    len += -int_len;
    std::memcpy(body + len, digits, static_cast<std::size_t>(nd));
    len += nd;
  } else {
    std::memcpy(body + len, digits + int_len, static_cast<std::size_t>(d));
    len += d;
  }
  return justify(out, w, body, len);
}

// Appends the exponent part; returns false when it does not fit.
bool exponent_part(char* body, int& len, int exp, int e, char letter) {
  int a = exp < 0 ? -exp : exp;
  char sign = exp < 0 ? '-' : '+';
  int ndig;
  if (e < 0) {
    if (a <= 99) {
      body[len++] = letter;
      ndig = 2;
    } else if (a <= 999) {
      ndig = 3;
    } else {
      return false;
    }
  } else {
    // a double's exponent has at most three digits
    if ((e == 1 && a > 9) || (e == 2 && a > 99)) return false;
    body[len++] = letter;
    ndig = e;
  }
  body[len++] = sign;
  for (int i = ndig - 1; i >= 0; --i) {
    body[len + i] = static_cast<char>('0' + a % 10);
    a /= 10;
  }
  len += ndig;
  return true;
}

// Ew.d, Ew.dEe, Dw.d and Dw.dEe with scale factor `scale`.
int format_exp(char* out, int w, int d, int e, int scale, char letter, double x) {
  if (!std::isfinite(x)) return non_finite(out, w, x);
  // Significant digits: d + scale when scale <= 0, d + 1 when scale > 0.
  if (scale <= -d || scale > d + 1) return asterisks(out, w);
  const int sig = scale <= 0 ? d + scale : d + 1;
  const bool neg = std::signbit(x);
  char digits[kBuf];
  int exp10 = 0;  // decimal exponent of the value as digits[0].digits[1..]
  if (x == 0.0) {
    std::memset(digits, '0', static_cast<std::size_t>(sig));
  } else {
    char tmp[kBuf];
    auto r = std::to_chars(tmp, tmp + kBuf, std::fabs(x), std::chars_format::scientific, sig - 1);
    int n = static_cast<int>(r.ptr - tmp);
    int k = 0;
    int i = 0;
    for (; i < n && tmp[i] != 'e'; ++i)
      if (tmp[i] != '.') digits[k++] = tmp[i];
    std::from_chars(tmp + i + 1 + (tmp[i + 1] == '+' ? 1 : 0), tmp + n, exp10);
  }
  const int exp = (x == 0.0) ? 0 : exp10 + 1 - scale;
  char body[kBuf];
  int len = 0;
  if (neg) body[len++] = '-';
  int lead_pos = -1;
  if (scale > 0) {
    std::memcpy(body + len, digits, static_cast<std::size_t>(scale));
    len += scale;
    body[len++] = '.';
    std::memcpy(body + len, digits + scale, static_cast<std::size_t>(sig - scale));
    len += sig - scale;
  } else {
    lead_pos = len;
    body[len++] = '0';
    body[len++] = '.';
    std::memset(body + len, '0', static_cast<std::size_t>(-scale));
    len += -scale;
    std::memcpy(body + len, digits, static_cast<std::size_t>(sig));
    len += sig;
  }
  if (!exponent_part(body, len, exp, e, letter)) return asterisks(out, w);
  if (len > w && lead_pos >= 0) {  // drop the optional leading zero
    std::memmove(body + lead_pos, body + lead_pos + 1, static_cast<std::size_t>(len - lead_pos - 1));
    --len;
  }
  return justify(out, w, body, len);
}

// Gw.d and Gw.dEe: fixed form with d significant digits and trailing blanks
// when the magnitude suits, the exponent form otherwise.
int format_gen(char* out, int w, int d, int e, int scale, double x) {
  if (!std::isfinite(x)) return non_finite(out, w, x);
  const int blanks = (e < 0) ? 4 : e + 2;
  int n_exp;  // value = 0.ddd * 10^n_exp after rounding to d digits
  if (x == 0.0) {
    n_exp = 1;  // written as F(w-n).(d-1)
  } else {
    char tmp[kBuf];
    auto r = std::to_chars(tmp, tmp + kBuf, std::fabs(x), std::chars_format::scientific, d - 1);
    const char* ep = std::find(tmp, r.ptr, 'e');
    int exp10 = 0;
    std::from_chars(ep + 1 + (ep[1] == '+' ? 1 : 0), r.ptr, exp10);
    n_exp = exp10 + 1;
  }
  if (n_exp < 0 || n_exp > d) return format_exp(out, w, d, e, scale, 'E', x);
  if (w - blanks < 1) return asterisks(out, w);
  int n = format_fixed(out, w - blanks, d - n_exp, 0, x);
  if (out[0] == '*') return asterisks(out, w);  // the whole field overflows
  std::memset(out + n, ' ', static_cast<std::size_t>(blanks));
  return n + blanks;
}

// ---------------------------------------------------------------------------
// Record building

struct Record {
  std::string& buf;
  std::size_t pos = 0;

  void put(const char* s, std::size_t n) {
    if (pos > buf.size()) buf.resize(pos, ' ');
    if (pos == buf.size()) {
      buf.append(s, n);
    } else {
      std::size_t over = std::min(n, buf.size() - pos);
      buf.replace(pos, over, s, over);
      if (n > over) buf.append(s + over, n - over);
    }
    pos += n;
  }
  // Writes n blanks (they overwrite what a tab left behind).
  void blanks(std::size_t n) {
    static constexpr char kBlanks[] = "                                ";
    while (n > 0) {
      std::size_t b = std::min(n, sizeof(kBlanks) - 1);
      put(kBlanks, b);
      n -= b;
    }
  }
  void reset() {
    buf.clear();
    pos = 0;
  }
};

template <class Sink>
void run_format(std::string_view format, const Parsed& pf, std::span<const Item> items, std::string& buf,
                Sink&& emit) {
  Record rec{buf};
  rec.reset();
  const std::size_t n_items = items.size();
  std::size_t next = 0;
  int scale = 0;
  struct Level {
    std::int32_t open;
    std::int32_t left;
  };
  std::array<Level, kMaxDepth> stack;
  int depth = 0;
  const auto& nodes = pf.nodes;
  const std::int32_t n_nodes = static_cast<std::int32_t>(nodes.size());
  char field[kBuf];
  bool reverted = false;
  std::size_t taken_at_reversion = 0;

  std::int32_t pc = 0;
  while (true) {
    if (pc >= n_nodes) {
      if (next >= n_items) break;
      if (!pf.revert_has_data || (reverted && next == taken_at_reversion))
        format_fault(format, "ITEMS LEFT WITH NO DATA DESCRIPTOR");
      emit(rec.buf);
      rec.reset();
      pc = pf.revert;
      depth = 0;
      reverted = true;
      taken_at_reversion = next;
      continue;
    }
    const Node& n = nodes[pc];
    switch (n.op) {
      case Op::Open:
        stack[depth++] = Level{pc, n.repeat};
        break;
      case Op::Close: {
        Level& lv = stack[depth - 1];
        if (--lv.left > 0) {
          pc = lv.open;  // ++pc below lands inside the group again
        } else {
          --depth;
        }
        break;
      }
      case Op::Text:
        for (int r = 0; r < n.repeat; ++r) rec.put(pf.texts.data() + n.text_off, n.text_len);
        break;
      case Op::Slash:
        for (int r = 0; r < n.repeat; ++r) {
          emit(rec.buf);
          rec.reset();
        }
        break;
      case Op::Colon:
        if (next >= n_items) goto done;
        break;
      case Op::Scale:
        scale = n.w;
        break;
      case Op::Skip:
        rec.pos += static_cast<std::size_t>(n.w);
        break;
      case Op::Tab:
        rec.pos = static_cast<std::size_t>(n.w - 1);
        break;
      case Op::TabLeft:
        rec.pos = rec.pos > static_cast<std::size_t>(n.w) ? rec.pos - static_cast<std::size_t>(n.w) : 0;
        break;
      default: {  // data descriptors
        for (int r = 0; r < n.repeat; ++r) {
          if (next >= n_items) goto done;
          const Item& it = items[next++];
          int len = 0;
          const bool is_num = it.kind != Item::Kind::Text;
          const double xv = it.kind == Item::Kind::Int ? static_cast<double>(it.i) : it.r;
          switch (n.op) {
            case Op::Int:
              len = it.kind == Item::Kind::Int ? format_int(field, n.w, n.d, it.i)
                                               : asterisks(field, n.w == 0 ? 1 : n.w);
              break;
            case Op::Fix:
              len = is_num ? format_fixed(field, n.w, n.d, scale, xv) : asterisks(field, n.w == 0 ? 1 : n.w);
              break;
            case Op::Exp:
              len = is_num ? format_exp(field, n.w, n.d, n.e, scale, n.letter, xv) : asterisks(field, n.w);
              break;
            case Op::Gen:
              if (it.kind == Item::Kind::Int) {
                len = format_int(field, n.w, -1, it.i);
              } else if (it.kind == Item::Kind::Real) {
                len = format_gen(field, n.w, n.d, n.e, scale, it.r);
              } else {
                std::size_t tl = it.s.size(), w = static_cast<std::size_t>(n.w);
                if (tl >= w) {
                  rec.put(it.s.data(), w);
                } else {
                  rec.blanks(w - tl);
                  rec.put(it.s.data(), tl);
                }
                continue;
              }
              break;
            case Op::Alpha:
              if (it.kind != Item::Kind::Text) {
                len = asterisks(field, n.w < 0 ? 1 : n.w);
              } else if (n.w < 0) {
                rec.put(it.s.data(), it.s.size());
                continue;
              } else {
                // Aw: the leftmost w characters, or the text right-justified.
                std::size_t tl = it.s.size(), w = static_cast<std::size_t>(n.w);
                if (tl >= w) {
                  rec.put(it.s.data(), w);
                } else {
                  rec.blanks(w - tl);
                  rec.put(it.s.data(), tl);
                }
                continue;
              }
              break;
            default:
              break;
          }
          rec.put(field, static_cast<std::size_t>(len));
        }
        break;
      }
    }
    ++pc;
  }
done:
  emit(rec.buf);
}

// Free-layout fields.
int free_int(char* out, std::int64_t v) {
  const bool small = v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
  return format_int(out, small ? 11 : 20, -1, v);
}

// 17 significant digits: fixed form for 0.1 <= |x| < 1e17 (right-justified in
// 20 columns, then 5 blanks), otherwise one digit before the point and a
// three-digit exponent, right-justified in 25 columns.
int free_real(char* out, double x) {
  constexpr int kWidth = 25, kTrail = 5;
  if (!std::isfinite(x)) return non_finite(out, kWidth, x);
  char tmp[64];
  int exp10 = 0;
  if (x != 0.0) {
    auto r = std::to_chars(tmp, tmp + sizeof tmp, std::fabs(x), std::chars_format::scientific, 16);
    const char* ep = std::find(tmp, r.ptr, 'e');
    std::from_chars(ep + 1 + (ep[1] == '+' ? 1 : 0), r.ptr, exp10);
  }
  const int n_exp = exp10 + 1;
  if (x == 0.0 || (n_exp >= 0 && n_exp <= 17)) {
    int decimals = (x == 0.0) ? 16 : 17 - n_exp;
    int n = format_fixed(out, kWidth - kTrail, decimals, 0, x);
    std::memset(out + n, ' ', kTrail);
    return n + kTrail;
  }
  return format_exp(out, kWidth, 16, 3, 1, 'E', x);
}

}  // namespace

std::vector<Item> items_of(std::span<const double> values) {
  std::vector<Item> out;
  out.reserve(values.size());
  for (double v : values) out.emplace_back(v);
  return out;
}

std::vector<Item> items_of(std::span<const std::int32_t> values) {
  std::vector<Item> out;
  out.reserve(values.size());
  for (std::int32_t v : values) out.emplace_back(static_cast<int>(v));
  return out;
}

std::vector<std::string> format_lines(std::string_view format, std::span<const Item> items) {
  const Parsed& pf = parsed_format(format);
  std::vector<std::string> lines;
  std::string buf;
  run_format(format, pf, items, buf, [&](const std::string& rec) { lines.push_back(rec); });
  return lines;
}

void write_fmt(int unit, std::string_view format, std::span<const Item> items) {
  const Parsed& pf = parsed_format(format);
  thread_local std::string buf;
  run_format(format, pf, items, buf, [&](const std::string& rec) { write_record(unit, rec); });
}

std::string free_layout(std::span<const Item> items) {
  std::string rec;
  char field[64];
  bool prev_text = false;
  for (std::size_t k = 0; k < items.size(); ++k) {
    const Item& it = items[k];
    if (it.kind == Item::Kind::Text) {
      if (k == 0 || !prev_text) rec += ' ';
      rec.append(it.s.data(), it.s.size());
      prev_text = true;
      continue;
    }
    rec += ' ';
    int n = it.kind == Item::Kind::Int ? free_int(field, it.i) : free_real(field, it.r);
    rec.append(field, static_cast<std::size_t>(n));
    prev_text = false;
  }
  return rec;
}

void write_free(int unit, std::span<const Item> items) { write_record(unit, free_layout(items)); }

}  // namespace golt::fio
