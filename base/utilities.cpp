// Array and file utilities (see utilities.hpp).
#include "base/utilities.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "base/common_records.hpp"
#include "base/platform/format.hpp"
#include "base/platform/stop.hpp"
#include "base/platform/units.hpp"

namespace golt {

void CLEAR(double* A, std::int64_t N) {
  if (DEBUGF.IDEBUG > 0) debug_name("CLEAR");
  // std::fill over a reversed range is undefined, so a count below 1 is filtered out here and
  // leaves the array untouched.
  if (N > 0) std::fill(A, A + N, 0.0);
}

void CLEARW(std::int32_t* IA, std::int64_t N) {
  if (DEBUGF.IDEBUG > 0) debug_name("CLEAR");
  if (N > 0) std::memset(IA, 0, static_cast<std::size_t>(N) * sizeof(std::int32_t));
}

void ICLEAR(std::int32_t* IA, std::int64_t N) {
  if (DEBUGF.IDEBUG > 0) debug_name("ICLEAR");
  if (N > 0) std::fill(IA, IA + N, 0);
}

void JEDNA1(double* A, const double* B, std::int64_t N) {
  if (DEBUGF.IDEBUG > 0) debug_name("JEDNA1");
  // The copy runs forward from the first element, so A must not start inside the N values of B.
  if (N > 0) std::copy(B, B + N, A);
}

double SKALPR(const double* A, const double* B, std::int64_t N) {
  double s = 0.0;
  // The products are added strictly in index order. Reordering the sum could change its last
  // digits. Without elements the result is 0.
  for (std::int64_t i = 0; i < N; ++i) s += A[i] * B[i];
  return s;
}

void RADFAC(std::int32_t INDAX, double& R, const double* X, const double* H, std::int32_t NNOD) {
  if (INDAX == 0) {
    R = 1.0;
  } else if (INDAX == 1) {
    R = 0.0;
    // R doubles as the accumulator, so it must not be the same storage as an entry of X or H.
    for (std::int32_t i = 0; i < NNOD; ++i) R += X[i] * H[i];
  }
}

void IFRACT(std::int32_t I, std::int32_t J, std::int32_t& IFLAG) {
  const double q = static_cast<double>(I) / static_cast<double>(J);
  // The quotient is formed in floating point: 7/2 gives 3.5 and the flag 1, 8/2 gives 4.0 and the
  // flag 0. With J = 0 the difference is not a number, the comparison fails and the flag is 0.
  IFLAG = std::fabs(q - std::trunc(q)) > 0.0 ? 1 : 0;
}

std::int64_t direct_record_count(std::int64_t N, std::int64_t S, std::int64_t LREC) {
  // q counts the records filled completely. One more is added when values are left over: 10 values
  // of 8 bytes in 32-byte records give q = 2, which covers 8 values, so the count is 3.
  const std::int64_t q = (N * S) / LREC;
  return N > (q * LREC) / S ? q + 1 : q;
}

namespace {

// Reads N values of S bytes in records of LREC bytes from IREC+1 on.
void read_direct_array(void* data, std::int32_t N, std::int64_t S, std::int32_t IUNIT,
                       std::int32_t& IREC, std::int32_t LREC, const char* debug) {
  if (DEBUGF.IDEBUG > 0) debug_name(debug);
  // An empty array leaves IREC where it was, and the record length is not checked.
  if (N == 0) return;
  if (LREC < S) fatal("DIRECT-ACCESS RECORD LENGTH SMALLER THAN ONE VALUE");
  const std::int64_t nrec = direct_record_count(N, S, LREC);
  auto* bytes = static_cast<unsigned char*>(data);
  for (std::int64_t k = 1; k <= nrec; ++k) {
    // IREC moves before the read, so on return it names the last record taken and the next call
    // carries on behind it.
    IREC = IREC + 1;
    const std::int64_t first = ((k - 1) * LREC) / S;  // 0-based first value
    // The cap at N shortens the last record: with 10 values of 8 bytes and 32-byte records the
    // three reads cover values 0-3, 4-7 and 8-9, and nothing is stored past the array's end.
    const std::int64_t last = std::min<std::int64_t>((k * LREC) / S, N);
    const std::size_t len = static_cast<std::size_t>((last - first) * S);
    if (!fio::read_direct(IUNIT, IREC, bytes + first * S, len))
      fatal("READ ERROR ON DIRECT-ACCESS UNIT " + std::to_string(IUNIT) + ", RECORD " +
            std::to_string(IREC));
  }
}

}  // namespace

void READDD(double* A, std::int32_t N, std::int32_t IUNIT, std::int32_t& IREC, std::int32_t LREC) {
  read_direct_array(A, N, 8, IUNIT, IREC, LREC, "READDD");
}

void IREADD(std::int32_t* IA, std::int32_t N, std::int32_t IUNIT, std::int32_t& IREC,
            std::int32_t LREC) {
  read_direct_array(IA, N, 4, IUNIT, IREC, LREC, "IREADD");
}

// WRITED and READD split arrays by this same length. Changing it makes files written earlier
// unreadable in step, since the record boundaries move.
static constexpr std::int32_t SEQ_RECORD_VALUES = 30000;

void WRITED(const double* A, std::int32_t N, std::int32_t IUNIT) {
  if (DEBUGF.IDEBUG > 0) debug_name("WRITED");
  std::int64_t k = 1;
  // The test stands at the end so that an empty array still writes one record, of zero length.
  // 70000 values go out as 30000, 30000 and 10000.
  do {
    const std::int64_t last = std::min<std::int64_t>(k + SEQ_RECORD_VALUES - 1, N);
    const std::int64_t count = std::max<std::int64_t>(0, last - k + 1);
    fio::write_unformatted(IUNIT, A + (k - 1), static_cast<std::size_t>(count) * 8);
    k += SEQ_RECORD_VALUES;
  } while (k <= N);
}

void READD(double* A, std::int32_t N, std::int32_t IUNIT) {
  if (DEBUGF.IDEBUG > 0) debug_name("READD");
  std::int64_t k = 1;
  // Repeats the splitting of WRITED, including the one empty record for N < 1, so N must be the
  // count the array was written with for the file position to stay in step.
  do {
    const std::int64_t last = std::min<std::int64_t>(k + SEQ_RECORD_VALUES - 1, N);
    const std::int64_t count = std::max<std::int64_t>(0, last - k + 1);
    if (!fio::read_unformatted(IUNIT, A + (k - 1), static_cast<std::size_t>(count) * 8))
      fatal("END OF FILE ON UNFORMATTED UNIT " + std::to_string(IUNIT));
    k += SEQ_RECORD_VALUES;
  } while (k <= N);
}

namespace {

void print_reals(int unit, const double* A, std::int32_t N) {
  // A negative count would turn into a huge unsigned span length, so it is cut to 0.
  const std::int32_t n = std::max<std::int32_t>(N, 0);
  fio::write_fmt(unit, "(4(1PD18.9))", fio::items_of(std::span<const double>(A, n)));
}

void print_ints(int unit, const char* format, const std::int32_t* IA, std::int32_t N) {
  const std::int32_t n = std::max<std::int32_t>(N, 0);
  fio::write_fmt(unit, format, fio::items_of(std::span<const std::int32_t>(IA, n)));
}

}  // namespace

void WRR(const double* A, std::int32_t N, std::string_view LABEL) {
  if (DEBUGF.IDEBUG > 0) debug_name("WRR");
  fio::write_fmt(WRR_UNIT, "(A4)", {LABEL});
  print_reals(WRR_UNIT, A, N);
}

void IWRR(const std::int32_t* IA, std::int32_t N, std::string_view LABEL) {
  if (DEBUGF.IDEBUG > 0) debug_name("IWRR");
  fio::write_fmt(WRR_UNIT, "(A4)", {LABEL});
  print_ints(WRR_UNIT, "(7I10)", IA, N);
}

void WRRT(const double* A, std::int32_t N, std::string_view TITLE, std::int32_t IUNIT) {
  if (DEBUGF.IDEBUG > 0) debug_name("WRR");
  fio::write_fmt(IUNIT, "(A5)", {TITLE});
  print_reals(IUNIT, A, N);
}

void IWRRT(const std::int32_t* IA, std::int32_t N, std::string_view TITLE, std::int32_t IUNIT) {
  fio::write_fmt(IUNIT, "(A5)", {TITLE});
  print_ints(IUNIT, "(14I5)", IA, N);
}

void CROSPR(const double* A, const double* B, double* C) {
  // Each component is stored while A and B are still being read, so C must be separate from both.
  // The x axis times the y axis gives (0, 0, 1).
  C[0] = A[1] * B[2] - A[2] * B[1];
  C[1] = A[2] * B[0] - A[0] * B[2];
  C[2] = A[0] * B[1] - A[1] * B[0];
}

}  // namespace golt
