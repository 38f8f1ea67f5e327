// ANGCHK: the corner angles of the two four-node faces (nodes 1-4 and 5-8)
// of every element of a spatial group, written to a report unit, and the end
// of the run.
//
// With NETIP = 3 and the switch not 0, for every element and face the report
// gets "ELEMENT NUMBER: " e, then "ANGLE(" k ") = " and the angle in radians
// of each corner k = 1..4 between its two edges (to the next and the previous
// corner, cyclically); a corner above 3.13 (nearly straight) is marked by
// the lines of "THE CORRECTION FOR JACOBIAN 3D FINITE ELEMENT WAS DONE ON
// ELEMENT : " between two rules of '='. Every line is a free-layout record.
// The cosine is clamped to [-1, 1] before its arc cosine, so that rounding
// cannot make a straight corner undefined.
//
// ANGCHK returns only when it does not check (NETIP not 3 or the switch 0).
// Otherwise it ends the run: with the normal status after the last element
// (at once when NET < 1), or with the fatal one at the first edge of zero
// length (|A| |B| < 1e-15), after naming the element, the face's four
// corners and the two lengths on the console, with the message " THE EDGE OF
// 3D ELEMENT IS EQUAL ZERO ??!!".
#pragma once
#include <cstdint>

namespace golt {

// X(3, NP) coordinates, NEL(NDIM + 1, NET) element rows (NDIM at least 8).
void ANGCHK(const double* X, const std::int32_t* NEL, std::int32_t NETIP, std::int32_t NET,
            std::int32_t NDIM, std::int32_t SWITCH, std::int32_t UNIT);

}  // namespace golt
