// Debug lists of the nodes matched across a fluid-solid interface, and the
// control words that locate a fluid run's node arrays in its work array.
//
//   HDRINT  I1 = IH(3) (LID), I2 = IH(4) (LCORD), I3 = IH(30) (NP) of an
//           integer control block laid out as ICONTR
//   WRCHEK  "CHECK": per node i, (I5,1X,6I5,3F10.3): i, its six equation
//           numbers and x, y, z, from arrays held node-first: X(NP,3),
//           IDT(NP,6) (all first values, then all second values ...)
//   WRCHKF  "CHECKF": per node i, (I5,1X,5I5,3F10.3): i, ID(1..5,i) (the
//           sixth code is not written) and CORD(1..3,i), from ID(6,NP) and
//           CORD(3,NP)
// Both lists open their file on IUNIT in the working directory (an existing
// file is written over from its start) and close it again. No routine of a
// run calls them; the pair builder MKPAIR (motion/interface_files.hpp) does.
#pragma once
#include <cstdint>

namespace golt {

void HDRINT(const std::int32_t* IH, std::int32_t& I1, std::int32_t& I2, std::int32_t& I3);
void WRCHEK(std::int32_t IUNIT, const double* X, const std::int32_t* IDT, std::int32_t N);
void WRCHKF(std::int32_t IUNIT, const double* X, const std::int32_t* IDT, std::int32_t N);

}  // namespace golt
