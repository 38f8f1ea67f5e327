// DMPFLU, RSTFLU and CLRFLU: the restart dump (see restart_dump.hpp).
#include "tools/post/restart_dump.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/platform/cards.hpp"
#include "base/platform/format.hpp"
#include "base/platform/stop.hpp"
#include "base/platform/units.hpp"
#include "base/utilities.hpp"
#include "tools/post/post_arguments.hpp"

namespace golt {

using post::refuse;

namespace {

// The position in this table ties a label to its word: DMPFLU writes entry k in front of IVAL[k].
// RSTFLU uses the labels for its messages only and does not compare them with the file, so
// reordering them changes what a dump shows, not what is restored.
constexpr const char* INTEGER_LABELS[RESTART_INTEGER_LABELS] = {
    "LVREME", "LNTABF", "LID",    "LCORD",  "LNEL",   "LNZAD", "LZADVR", "LTABF",  "LITFMA",
    "LNGPSI", "LMAXA",  "LMHT",   "LTT1",   "LTT10",  "LCCORD", "LSPAR1", "LAKc",   "LIKc",
    "LROW",   "LINDEL", "LMAX",   "NTOT",   "MAXIT",  "NETIP", "IULAZ",  "IIZLAZ", "INDAMI",
    "NUMZAD", "NPT",    "NDIM",   "MAXSIL", "NEQF",   "NWKF",  "NET",    "NPER",   "NTABFT",
    "NDES",   "IDPRIT", "IFORM",  "NSTAC",  "INDAX",  "KKORAK"};
constexpr const char* REAL_LABELS[RESTART_REAL_LABELS] = {
    "GUSM", "CC", "AKT", "EPSTR", "AMI", "BETA", "TETAO", "FB2", "FB3", "PENALT", "VVREME"};

// Only these leading characters survive a dump. A restored title is padded back to TITLE_LENGTH,
// so characters 81 to 130 come back as blanks.
constexpr std::size_t TITLE_SAVED = 80;
constexpr std::size_t TITLE_LENGTH = 130;

// Shared by the dump, the restore and the reset, so that their loops can index the label tables
// and spans without further tests. A negative count passes, and the word loops then do nothing.
void check_counts(std::string_view routine, std::size_t ivals, std::size_t rvals,
                  std::size_t avals, std::int32_t NIVAL, std::int32_t NRVAL, std::int32_t NVEC) {
  auto beyond = [&](const char* name, std::int64_t n, std::int64_t limit, const char* what) {
    if (n > limit)
      refuse(routine, std::string(name) + " = " + std::to_string(n) + " EXCEEDS " +
                          std::to_string(limit) + " (" + what + ")");
  };
  beyond("NIVAL", NIVAL, RESTART_INTEGER_LABELS, "THE INTEGER LABELS");
  beyond("NRVAL", NRVAL, RESTART_REAL_LABELS, "THE REAL LABELS");
  // The span sizes are cast to a signed type so that a negative count compares as negative instead
  // of turning into a huge unsigned number.
  beyond("NIVAL", NIVAL, static_cast<std::int64_t>(ivals), "THE INTEGER WORDS HANDED OVER");
  beyond("NRVAL", NRVAL, static_cast<std::int64_t>(rvals), "THE REAL WORDS HANDED OVER");
  beyond("NVEC", NVEC, static_cast<std::int64_t>(avals), "THE VALUES OF THE ARRAY HANDED OVER");
}

// True when the 17-digit exponent form of x needs three exponent digits.
bool wide_exponent(double x) {
  // Zero needs no large exponent, and a NaN or infinity prints without the 'e' that is searched
  // for below.
  if (x == 0.0 || !std::isfinite(x)) return false;
  char b[40];
  // Sixteen digits after the point make 17 significant ones, as in D24.17. Taking the exponent
  // from the rounded text means a carry into the next power of ten is already counted.
  auto r = std::to_chars(b, b + sizeof b, std::fabs(x), std::chars_format::scientific, 16);
  const char* e = std::find(b, r.ptr, 'e');
  int exp10 = 0;
  // std::from_chars accepts a minus sign but no plus sign, so a '+' after the 'e' has to be
  // skipped.
  std::from_chars(e + 1 + (e[1] == '+' ? 1 : 0), r.ptr, exp10);
  // The printed form has its first digit behind the point, which raises the exponent by one.
  // 1.5e99 becomes 0.15e100 and needs three digits, while 1e-100 becomes 0.1e-99 and still fits in
  // two.
  const int exp = exp10 + 1;  // of the form 0.ddd
  return exp > 99 || exp < -99;
}

// The next DATA.FLU record, or a refusal naming what was expected.
std::string next_record(std::int32_t unit, long record, const std::string& what) {
  std::string line;
  if (!fio::read_record(unit, line))
    refuse("RSTFLU", "DATA.FLU (UNIT " + std::to_string(unit) + ") ENDS BEFORE RECORD " +
                         std::to_string(record) + " (" + what + ")");
  return line;
}

// Columns count from 1 and both ends are included. A short record is clipped: columns 8 to 17 of a
// 12-character line give the five characters 8 to 12, and a line shorter than first gives an empty
// view. The view points into line, which must stay unchanged while it is used.
std::string_view columns(const std::string& line, std::size_t first, std::size_t last) {
  if (line.size() < first) return {};
  return std::string_view(line).substr(first - 1, std::min(last, line.size()) - first + 1);
}

[[noreturn]] void bad_value(std::int32_t unit, long record, const std::string& line) {
  refuse("RSTFLU", "DATA.FLU (UNIT " + std::to_string(unit) + ") RECORD " + std::to_string(record) +
                       " HOLDS NO VALUE IN COLUMNS 8 ON: '" + line + "'");
}

}  // namespace

void DMPFLU(std::string_view TITLE, std::span<const double> A, std::span<const std::int32_t> IVAL,
            std::span<const double> RVAL, std::int32_t IUDAT, std::int32_t IUVEC,
            std::int32_t NIVAL, std::int32_t NRVAL, std::int32_t NVEC) {
  // All refusals over the values come before the files are opened, so a refused dump leaves an
  // earlier one untouched. For the integers only the negative side needs a test, because the
  // largest 32-bit value, 2147483647, has exactly ten digits.
  check_counts("DMPFLU", IVAL.size(), RVAL.size(), A.size(), NIVAL, NRVAL, NVEC);
  // I10 holds no integer below -999,999,999: such a word could not come back.
  for (std::int32_t k = 0; k < NIVAL; ++k)
    if (IVAL[k] < -999'999'999)
      refuse("DMPFLU", std::string("THE INTEGER WORD ") + INTEGER_LABELS[k] + " = " +
                           std::to_string(IVAL[k]) + " DOES NOT FIT ITS 10 COLUMNS");
  // A real word that is not a number (NaN, infinite) has no digits to come
  // back from.
  for (std::int32_t k = 0; k < NRVAL; ++k)
    if (!std::isfinite(RVAL[k]))
      refuse("DMPFLU", std::string("THE REAL WORD ") + REAL_LABELS[k] + " = " +
                           (std::isnan(RVAL[k]) ? "NAN" : RVAL[k] > 0.0 ? "INF" : "-INF") +
                           " IS NOT A NUMBER THAT DATA.FLU CAN HOLD");
  post::open_file("DMPFLU", IUDAT, "DATA.FLU");
  post::open_file("DMPFLU", IUVEC, "VECTOR.FLU", fio::Form::Unformatted);
  // The title is cut or padded to exactly 80 characters, so the first record has the same length
  // for a short, long or empty title.
  std::string title(TITLE.substr(0, std::min(TITLE.size(), TITLE_SAVED)));
  title.resize(TITLE_SAVED, ' ');
  fio::write_record(IUDAT, title);
  // The labels fill their six columns from the left.
  auto label = [](const char* l) { return (std::string(l) + "      ").substr(0, 6); };
  // Six label columns and the "=" put the value in columns 8 to 17, which is where RSTFLU looks
  // for it. A change of this layout has to be made in both routines.
  for (std::int32_t k = 0; k < NIVAL; ++k)
    fio::write_fmt(IUDAT, "(A6,A1,I10)", {label(INTEGER_LABELS[k]), "=", IVAL[k]});
  // The wider form makes the record one column longer. RSTFLU reads a real from column 8 to the
  // end of the record, so it takes either width.
  for (std::int32_t k = 0; k < NRVAL; ++k)
    fio::write_fmt(IUDAT, wide_exponent(RVAL[k]) ? "(A6,A1,D25.17E3)" : "(A6,A1,D24.17)",
                   {label(REAL_LABELS[k]), "=", RVAL[k]});
  WRITED(A.data(), NVEC, IUVEC);
  // RSTFLU neither opens nor rewinds a unit, so these rewinds are what lets it follow directly on
  // a dump.
  fio::rewind_unit(IUDAT);
  fio::rewind_unit(IUVEC);
}

void RSTFLU(std::string& TITLE, std::span<double> A, std::span<std::int32_t> IVAL,
            std::span<double> RVAL, std::int32_t IUDAT, std::int32_t IUVEC, std::int32_t NIVAL,
            std::int32_t NRVAL, std::int32_t NVEC) {
  // Both units must already be open and stand at their first record.
  check_counts("RSTFLU", IVAL.size(), RVAL.size(), A.size(), NIVAL, NRVAL, NVEC);
  // The record number serves the messages, but the order it counts is fixed: title in record 1,
  // integers from record 2, reals from record NIVAL + 2. With 42 integers the first real is in
  // record 44, so NIVAL must be the count used for the dump.
  long record = 1;
  std::string line = next_record(IUDAT, record, "THE TITLE");
  std::string title(columns(line, 1, TITLE_SAVED));
  title.resize(TITLE_LENGTH, ' ');
  for (std::int32_t k = 0; k < NIVAL; ++k) {
    line = next_record(IUDAT, ++record, std::string("THE INTEGER WORD ") + INTEGER_LABELS[k]);
    if (!fio::parse_int_field(columns(line, 8, 17), IVAL[k])) bad_value(IUDAT, record, line);
  }
  for (std::int32_t k = 0; k < NRVAL; ++k) {
    line = next_record(IUDAT, ++record, std::string("THE REAL WORD ") + REAL_LABELS[k]);
    // The value fills columns 8 to the end of the record (8-20 in a dump of
    // five digits).
    if (!fio::parse_real_field(columns(line, 8, line.size()), 0, RVAL[k]))
      bad_value(IUDAT, record, line);
  }
  READD(A.data(), NVEC, IUVEC);
  // The caller's title is replaced only after both files have been read, whereas IVAL and RVAL are
  // filled record by record.
  TITLE = title;
  // With both units closed, another restore needs them opened again first.
  fio::close_unit(IUDAT);
  fio::close_unit(IUVEC);
}

void CLRFLU(std::string& TITLE, std::span<double> A, std::span<std::int32_t> IVAL,
            std::span<double> RVAL, std::int32_t NIVAL, std::int32_t NRVAL, std::int32_t NVEC) {
  check_counts("CLRFLU", IVAL.size(), RVAL.size(), A.size(), NIVAL, NRVAL, NVEC);
  TITLE.assign(TITLE_LENGTH, ' ');
  // Words beyond the counts keep their values, and a count of zero or less leaves the whole span
  // as it was.
  if (NIVAL > 0) std::fill_n(IVAL.begin(), NIVAL, 0);
  if (NRVAL > 0) std::fill_n(RVAL.begin(), NRVAL, 0.0);
  CLEAR(A.data(), NVEC);
}

}  // namespace golt
