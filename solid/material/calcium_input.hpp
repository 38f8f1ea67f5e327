// CALCIN: the calcium-concentration functions that drive the active muscle
// model, one piecewise-linear table of (time, concentration) pairs per
// function, read from the deck and echoed to the listing. A library routine;
// nothing in golt calls it.
//
// Cards (fixed columns, through RDCARD), NFUN times, in any order of
// function numbers:
//   CALCIUM-FUNCTION-CARD (2I5): function number IFSC, number of pairs IMAX
//   IMAX CALCIUM-POINT-CARDs (2D10.3): time, concentration (three implied
//       decimals when a field has no point)
// A function given twice takes the second card's count and points (over the
// first points). Refusals (deck error naming the card and the field, status
// EXIT_INPUT): IFSC outside 1..NFUN, IMAX below 0 or above the caller's room
// of points. A caller whose arrays hold fewer than NFUN functions is
// refused before any card is read.
#pragma once
#include <cstdint>
#include <span>

#include "base/work_array.hpp"

namespace golt {

// CURV (2, NFN, MAXPT): CURV(1, IFSC, K) the time and CURV(2, IFSC, K) the
// concentration of point K of function IFSC, the view's extents the room;
// NPTS(IFSC) the number of points. X4 is not read.
void CALCIN(RView3 CURV, std::span<std::int32_t> NPTS, std::int32_t NFUN, double X4, std::int32_t IUNIT,
            std::int32_t IIZLAZ);

}  // namespace golt
