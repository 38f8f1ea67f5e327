// Small stateless array and file utilities used throughout the program:
// zeroing and copying, the dot product, the axisymmetric radius factor, the
// parity test of the first free word, record-wise scratch-file I/O of long
// arrays, and array prints for inspection. Arrays are 1-based in meaning and
// passed as pointers to their first element with their length N; N < 1 is
// an empty array.
#pragma once
#include <cstdint>
#include <string_view>

namespace golt {

void CLEAR(double* A, std::int64_t N);
void CLEARW(std::int32_t* IA, std::int64_t N);
void ICLEAR(std::int32_t* IA, std::int64_t N);
void JEDNA1(double* A, const double* B, std::int64_t N);
double SKALPR(const double* A, const double* B, std::int64_t N);
// Radius factor of one integration point: INDAX 0 gives 1, INDAX 1 the
// radius sum X(i)*H(i); any other INDAX leaves R unchanged.
void RADFAC(std::int32_t INDAX, double& R, const double* X, const double* H, std::int32_t NNOD);
// IFLAG = 1 when I/J has a fractional part.
void IFRACT(std::int32_t I, std::int32_t J, std::int32_t& IFLAG);

// Direct-access records of LREC bytes: the array takes the records
// IREC+1 .. IREC+NREC; IREC advances by NREC.
void READDD(double* A, std::int32_t N, std::int32_t IUNIT, std::int32_t& IREC, std::int32_t LREC);
void IREADD(std::int32_t* IA, std::int32_t N, std::int32_t IUNIT, std::int32_t& IREC,
            std::int32_t LREC);
// The record count of READDD/IREADD for N values of S bytes.
std::int64_t direct_record_count(std::int64_t N, std::int64_t S, std::int64_t LREC);
// Unformatted sequential records of at most 30000 reals; at least one record.
void WRITED(const double* A, std::int32_t N, std::int32_t IUNIT);
void READD(double* A, std::int32_t N, std::int32_t IUNIT);

// Prints for inspection (label line, then the values).
inline constexpr int WRR_UNIT = 6;  // WRR and IWRR print to the console
void WRR(const double* A, std::int32_t N, std::string_view LABEL);
void IWRR(const std::int32_t* IA, std::int32_t N, std::string_view LABEL);
void WRRT(const double* A, std::int32_t N, std::string_view TITLE, std::int32_t IUNIT);
void IWRRT(const std::int32_t* IA, std::int32_t N, std::string_view TITLE, std::int32_t IUNIT);
void CROSPR(const double* A, const double* B, double* C);

}  // namespace golt
