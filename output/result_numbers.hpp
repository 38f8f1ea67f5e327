// Real numbers in the result files that post-processors read.
//
// The exponent forms of the edit-descriptor layouts write an exponent beyond
// two digits without its letter ("0.12340-119"), which the readers of the
// universal, VTK and Gmsh formats take for two numbers or reject. Values so
// small that they would need such an exponent are written as 0; a line that
// holds a value so large that it needs one is written with a three-digit
// exponent that keeps its letter ("1.00000E+100").
#pragma once
#include <cmath>
#include <string_view>
#include <vector>

#include "base/platform/format.hpp"

namespace golt::resnum {

// |x| below this is written as 0.
inline constexpr double TINY = 1.0e-99;
// A line holding |x| at or above this takes the three-digit exponent layout
// (a margin below 1e99 covers rounding up to the next power of ten).
inline constexpr double HUGE_VALUE = 1.0e98;

inline double fit(double x) { return std::fabs(x) < TINY ? 0.0 : x; }

// Writes one record of `items` by `fmt`, or by `fmt_wide` (the same layout
// with three exponent digits, Ew.dE3) when a real of the record is too large
// for two. Reals are passed through fit() first.
void write_line(int unit, std::string_view fmt, std::string_view fmt_wide,
                std::vector<fio::Item>& items);

}  // namespace golt::resnum
