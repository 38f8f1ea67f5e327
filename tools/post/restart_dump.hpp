// The restart dump: the flow solver's state in three pieces, saved to two
// files, restored from them, or reset in memory.
//
//   TITLE  the problem title (130 characters; the first 80 are saved)
//   IVAL   NIVAL integer control words (ICONTR), at most 42
//   RVAL   NRVAL real control words (RCONTR), at most 11
//   A      the first NVEC 64-bit values of the work array
//
// "DATA.FLU" (formatted, unit IUDAT): the title in (A80), then one record per
// integer, label, "=" and the value in (A6,A1,I10), then one per real, label,
// "=" and the value with 17 significant digits in (A6,A1,D24.17) (D25.17E3
// for an exponent beyond two digits), so that every 64-bit value comes back
// bit for bit. Labels stand in front of the values by position; the integer
// labels are those of ICONTR words 1-20 and 22-43, so a caller that hands
// over the whole block sees from word 21 on each value under the next word's
// label.
// "VECTOR.FLU" (unformatted, unit IUVEC): A as WRITED writes it, in records
// of at most 30,000 values (one empty record for NVEC of 0 or less).
//
// A caller supplies the arrays as spans (their extents bound the counts) and
// chooses the units. DMPFLU opens both files (an existing file is written
// over), leaves both units open and rewound; RSTFLU reads them from their
// start and closes both; CLRFLU touches no file. Counts beyond the label
// tables or beyond the arrays handed over are refused with a message, as are
// (by DMPFLU, before it opens a file) an integer word that does not fit its
// ten columns and a real word that is not a number (NaN, infinite), and (by
// RSTFLU) a DATA.FLU record that does not hold what the dump wrote.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace golt {

inline constexpr std::int32_t RESTART_INTEGER_LABELS = 42;
inline constexpr std::int32_t RESTART_REAL_LABELS = 11;

void DMPFLU(std::string_view TITLE, std::span<const double> A, std::span<const std::int32_t> IVAL,
            std::span<const double> RVAL, std::int32_t IUDAT, std::int32_t IUVEC,
            std::int32_t NIVAL, std::int32_t NRVAL, std::int32_t NVEC);

// TITLE becomes 130 characters: the 80 saved, then blanks.
void RSTFLU(std::string& TITLE, std::span<double> A, std::span<std::int32_t> IVAL,
            std::span<double> RVAL, std::int32_t IUDAT, std::int32_t IUVEC, std::int32_t NIVAL,
            std::int32_t NRVAL, std::int32_t NVEC);

// TITLE := 130 blanks, IVAL(1..NIVAL) := 0, RVAL(1..NRVAL) := 0.0, the first
// NVEC values of A := 0.0 (CLEAR).
void CLRFLU(std::string& TITLE, std::span<double> A, std::span<std::int32_t> IVAL,
            std::span<double> RVAL, std::int32_t NIVAL, std::int32_t NRVAL, std::int32_t NVEC);

}  // namespace golt
