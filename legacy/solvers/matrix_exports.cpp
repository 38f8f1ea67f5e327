// MUMSKY, MUMCHK and HBWRIT (see matrix_exports.hpp).
//
// The pair stores column k of the upper triangle and row k of the lower
// triangle from row (column) k - h(k) down to the diagonal, h(k) = MAXA(k) -
// MAXA(k-1) - 1. Walking a row of the upper triangle (or a column of the
// lower one) needs, for every k, the equations l > k whose profile reaches k;
// one counting pass builds those lists in O(stored terms), so both exports
// take time in proportion to the entries, not to N^2.
#include "legacy/solvers/matrix_exports.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/platform/cards.hpp"
#include "base/platform/format.hpp"
#include "base/platform/stop.hpp"
#include "base/platform/units.hpp"

static_assert(std::endian::native == std::endian::little, "the export files are little-endian");

namespace golt {

namespace {

constexpr const char* MUMPS_EXPORT_FILE = "GOLT_MUMPS.OUT";
constexpr const char* FULL_MATRIX_FILE = "FULLMATR.BIN";
constexpr int COMPARISON_UNIT = 78;

inline std::int64_t height(const std::int32_t* MAXA, std::int64_t k) {
  return static_cast<std::int64_t>(MAXA[k - 1]) - (k > 1 ? MAXA[k - 2] : 0) - 1;
}
// (i,k), i <= k, in AU; (k,i), i <= k, in AL: the same address.
inline std::int64_t address(const std::int32_t* MAXA, std::int64_t k, std::int64_t i) {
  return static_cast<std::int64_t>(MAXA[k - 1]) - k + i;
}

// For every k = 1..N, the l > k with l - h(l) <= k, ascending:
// list(k) = index[start[k-1] .. start[k]-1].
struct Reach {
  std::vector<std::int64_t> start;
  std::vector<std::int32_t> index;
};

Reach reach_lists(const std::int32_t* MAXA, std::int32_t N) {
  Reach r;
  r.start.assign(static_cast<std::size_t>(N) + 1, 0);
  for (std::int64_t l = 1; l <= N; ++l)
    for (std::int64_t k = l - height(MAXA, l); k < l; ++k) ++r.start[k];
  for (std::int64_t k = 1; k <= N; ++k) r.start[k] += r.start[k - 1];
  r.index.resize(static_cast<std::size_t>(r.start[N]));
  std::vector<std::int64_t> next(r.start.begin(), r.start.end() - 1);
  for (std::int64_t l = 1; l <= N; ++l)
    for (std::int64_t k = l - height(MAXA, l); k < l; ++k) r.index[next[k - 1]++] = static_cast<std::int32_t>(l);
  return r;
}

// Calls f(row, column, value) for row I: AL left of the diagonal, then the
// diagonal and AU right of it, by increasing column.
template <class F>
void for_row(const double* AU, const double* AL, const std::int32_t* MAXA, const Reach& r, std::int64_t I, F f) {
  for (std::int64_t J = I - height(MAXA, I); J < I; ++J) f(I, J, AL[address(MAXA, I, J) - 1]);
  f(I, I, AU[MAXA[I - 1] - 1]);
  for (std::int64_t p = r.start[I - 1]; p < r.start[I]; ++p) {
    const std::int64_t J = r.index[p];
    f(I, J, AU[address(MAXA, J, I) - 1]);
  }
}

// Calls f(row, column, value) for column J: AU down to the diagonal, then AL
// below it, by increasing row.
template <class F>
void for_column(const double* AU, const double* AL, const std::int32_t* MAXA, const Reach& r, std::int64_t J,
                F f) {
  for (std::int64_t I = J - height(MAXA, J); I <= J; ++I) f(I, J, AU[address(MAXA, J, I) - 1]);
  for (std::int64_t p = r.start[J - 1]; p < r.start[J]; ++p) {
    const std::int64_t I = r.index[p];
    f(I, J, AL[address(MAXA, I, J) - 1]);
  }
}

void open_stream(int unit, const char* name, fio::Status status) {
  fio::OpenSpec how;
  how.path = name;
  how.status = status;
  how.access = fio::Access::Stream;
  how.form = fio::Form::Unformatted;
  std::string error;
  if (!fio::open_unit(unit, how, &error)) fatal(std::string("CANNOT OPEN ") + name + ": " + error);
}

void open_text(int unit, const char* name, fio::Status status) {
  fio::OpenSpec how;
  how.path = name;
  how.status = status;
  std::string error;
  if (!fio::open_unit(unit, how, &error)) fatal(std::string("CANNOT OPEN ") + name + ": " + error);
}

// Byte-stream output gathered in blocks.
class StreamOut {
 public:
  explicit StreamOut(int unit) : unit_(unit) { buffer_.reserve(1 << 16); }
  ~StreamOut() { flush(); }
  template <class T>
  void put(T v) {
    const auto* p = reinterpret_cast<const unsigned char*>(&v);
    buffer_.insert(buffer_.end(), p, p + sizeof v);
    if (buffer_.size() >= (1 << 16)) flush();
  }
  void flush() {
    if (!buffer_.empty()) fio::write_stream(unit_, buffer_.data(), buffer_.size());
    buffer_.clear();
  }

 private:
  int unit_;
  std::vector<unsigned char> buffer_;
};

int digits(std::int64_t v) {
  int d = 1;
  while (v >= 10) {
    v /= 10;
    ++d;
  }
  return d;
}

// Field width of integers up to `largest`: today's width while every value
// leaves a blank before it, else one more than the digits.
int integer_width(std::int64_t largest, int today) { return std::max(today, digits(largest) + 1); }

// "(nIw)".
std::string repeat_format(std::int64_t n, int w) {
  char text[40];
  std::snprintf(text, sizeof text, "(%lldI%d)", static_cast<long long>(n), w);
  return text;
}

std::string padded(std::string text, std::size_t width) {
  text.resize(std::max(text.size(), width), ' ');
  return text;
}

// One integer a line from a scratch file.
std::int64_t read_integer_line(int unit, const char* name) {
  std::string line;
  std::int32_t v = 0;
  if (!fio::read_record(unit, line) || !fio::parse_int_field(line, v))
    fatal(std::string("HBWRIT: CANNOT READ BACK ") + name);
  return v;
}

}  // namespace

void MUMSKY(const double* AU, const double* AL, const std::int32_t* MAXA, std::int32_t N, const double* B) {
  const Reach r = reach_lists(MAXA, N);
  auto kept = [](std::int64_t I, std::int64_t J, double v) { return std::fabs(v) > 1.0e-20 || (I == 1 && J == 1); };
  std::int64_t nnz = 0;
  for (std::int64_t I = 1; I <= N; ++I)
    for_row(AU, AL, MAXA, r, I, [&](std::int64_t i, std::int64_t j, double v) { nnz += kept(i, j, v); });
  if (nnz > INT32_MAX) fatal("MUMSKY: MORE ENTRIES THAN A 32-BIT COUNT HOLDS");
  open_stream(EXPORT_UNIT, MUMPS_EXPORT_FILE, fio::Status::Replace);
  {
    StreamOut out(EXPORT_UNIT);
    out.put(static_cast<std::int32_t>(N));
    out.put(static_cast<std::int32_t>(nnz));
    for (std::int64_t I = 1; I <= N; ++I)
      for_row(AU, AL, MAXA, r, I, [&](std::int64_t i, std::int64_t j, double v) {
        if (!kept(i, j, v)) return;
        out.put(static_cast<std::int32_t>(i));
        out.put(static_cast<std::int32_t>(j));
        out.put(v);
      });
    for (std::int64_t i = 0; i < N; ++i) out.put(B[i]);
  }
  fio::close_unit(EXPORT_UNIT);
}

void MUMCHK(const double* X, std::int32_t N, double* B) {
  open_stream(EXPORT_UNIT, FULL_MATRIX_FILE, fio::Status::Old);
  auto refuse = [](const std::string& what) {
    fio::close_unit(EXPORT_UNIT);
    fatal(std::string("MUMCHK: ") + FULL_MATRIX_FILE + " " + what);
  };
  std::int32_t head[2] = {0, 0};
  if (fio::read_stream(EXPORT_UNIT, head, 8) != 8) refuse("ENDS BEFORE N AND NNZ");
  if (head[0] != N)
    refuse("HOLDS A MATRIX OF N=" + std::to_string(head[0]) + " EQUATIONS, NOT " + std::to_string(N));
  if (head[1] < 0) refuse("HOLDS A NEGATIVE ENTRY COUNT " + std::to_string(head[1]));
  for (std::int64_t i = 0; i < N; ++i) B[i] = -B[i];
  constexpr std::int64_t CHUNK = 4096;
  unsigned char buffer[CHUNK * 16];
  for (std::int64_t k = 0; k < head[1];) {
    const std::int64_t want = std::min<std::int64_t>(CHUNK, head[1] - k);
    const std::size_t got = fio::read_stream(EXPORT_UNIT, buffer, static_cast<std::size_t>(want) * 16);
    if (got != static_cast<std::size_t>(want) * 16)
      refuse("ENDS AFTER " + std::to_string(k + static_cast<std::int64_t>(got / 16)) + " OF " +
             std::to_string(head[1]) + " ENTRIES");
    for (std::int64_t q = 0; q < want; ++q) {
      std::int32_t row, col;
      double v;
      std::memcpy(&row, buffer + 16 * q, 4);
      std::memcpy(&col, buffer + 16 * q + 4, 4);
      std::memcpy(&v, buffer + 16 * q + 8, 8);
      if (row < 1 || row > N || col < 1 || col > N)
        refuse("ENTRY " + std::to_string(k + q + 1) + " AT (" + std::to_string(row) + "," + std::to_string(col) +
               ") LIES OUTSIDE 1.." + std::to_string(N));
      B[row - 1] += v * X[col - 1];
    }
    k += want;
  }
  fio::close_unit(EXPORT_UNIT);
  open_text(COMPARISON_UNIT, "comparison.txt", fio::Status::Replace);
  for (std::int64_t i = 0; i < N; ++i)
    fio::write_fmt(COMPARISON_UNIT, "(I5,1PD20.12)", {static_cast<long long>(i + 1), B[i]});
  fio::close_unit(COMPARISON_UNIT);
}

void HBWRIT(const double* AU, const double* AL, const double* B, const std::int32_t* MAXA, std::int32_t N) {
  constexpr int COL = 78, POINT = 79, VALUES = 80, HB = 81;
  const Reach r = reach_lists(MAXA, N);
  const std::int64_t stored = N + 2 * static_cast<std::int64_t>(r.index.size());
  // Scratch files, one value a line: widths that hold every value.
  const std::string point_fmt = repeat_format(1, std::max(5, digits(stored + 1) + 1));
  const std::string col_fmt = repeat_format(1, std::max(5, digits(N) + 1));
  open_text(COL, "COL.TXT", fio::Status::Replace);
  open_text(POINT, "POINT.TXT", fio::Status::Replace);
  open_text(VALUES, "VALUES.TXT", fio::Status::Replace);
  open_text(HB, "HB.TXT", fio::Status::Replace);

  // The columns of the matrix become the pointer groups.
  std::int64_t nnz = 0;
  for (std::int64_t J = 1; J <= N; ++J) {
    fio::write_fmt(POINT, point_fmt, {static_cast<long long>(nnz + 1)});
    for_column(AU, AL, MAXA, r, J, [&](std::int64_t I, std::int64_t, double v) {
      if (!(std::fabs(v) > 1.0e-12)) return;
      ++nnz;
      fio::write_fmt(COL, col_fmt, {static_cast<long long>(I)});
      fio::write_fmt(VALUES, "(1PD20.12)", {v});
    });
  }
  fio::write_fmt(POINT, point_fmt, {static_cast<long long>(nnz + 1)});
  for (int u : {COL, POINT, VALUES}) fio::rewind_unit(u);

  const int wp = integer_width(nnz + 1, 5), wi = integer_width(N, 4);
  const std::int64_t per_p = std::max(1, 80 / wp), per_i = std::max(1, 80 / wi);
  auto lines = [](std::int64_t count, std::int64_t per) { return (count + per - 1) / per; };
  const std::int64_t ptrcrd = lines(static_cast<std::int64_t>(N) + 1, per_p), indcrd = lines(nnz, per_i),
                     valcrd = lines(nnz, 6), rhscrd = lines(N, 6);
  const std::string ptr_fmt = repeat_format(per_p, wp), ind_fmt = repeat_format(per_i, wi);
  std::string title = "Jedan primer za HB format";
  title.append(41, ' ');
  title.append("SPARSKIT");
  fio::write_record(HB, title);
  fio::write_fmt(HB, "(5I14)",
                 {static_cast<long long>(ptrcrd + indcrd + valcrd + rhscrd), static_cast<long long>(ptrcrd),
                  static_cast<long long>(indcrd), static_cast<long long>(valcrd), static_cast<long long>(rhscrd)});
  fio::write_fmt(HB, "('rua',11X,3I14)", {N, N, static_cast<long long>(nnz)});
  std::string formats = padded(ptr_fmt, 16);
  formats.append(padded(ind_fmt, 16));
  formats.append("(6D12.6) (6D12.6)");
  fio::write_record(HB, formats);
  fio::write_fmt(HB, "('F',13X,2I14)", {1, 0});

  // Copies `count` lines of a scratch file, `per` values to a record.
  std::vector<fio::Item> items;
  auto copy_integers = [&](int unit, const char* name, std::int64_t count, std::int64_t per, const std::string& fmt) {
    std::vector<std::int64_t> values;
    for (std::int64_t k = 0; k < count; k += per) {
      values.clear();
      items.clear();
      for (std::int64_t q = k; q < std::min(count, k + per); ++q) values.push_back(read_integer_line(unit, name));
      for (std::int64_t v : values) items.emplace_back(static_cast<long long>(v));
      fio::write_fmt(HB, fmt, items);
    }
  };
  copy_integers(POINT, "POINT.TXT", static_cast<std::int64_t>(N) + 1, per_p, ptr_fmt);
  copy_integers(COL, "COL.TXT", nnz, per_i, ind_fmt);
  std::string line;
  for (std::int64_t k = 0; k < nnz; k += 6) {
    items.clear();
    for (std::int64_t q = k; q < std::min(nnz, k + 6); ++q) {
      double v = 0.0;
      if (!fio::read_record(VALUES, line) || !fio::parse_real_field(line, 0, v))
        fatal("HBWRIT: CANNOT READ BACK VALUES.TXT");
      items.emplace_back(v);
    }
    fio::write_fmt(HB, "(6D12.6)", items);
  }
  for (std::int64_t k = 0; k < N; k += 6) {
    items.clear();
    for (std::int64_t q = k; q < std::min<std::int64_t>(N, k + 6); ++q) items.emplace_back(B[q]);
    fio::write_fmt(HB, "(6D12.6)", items);
  }
  for (int u : {COL, POINT, VALUES, HB}) fio::close_unit(u);
}

}  // namespace golt
