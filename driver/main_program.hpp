// FLMAIN, the main program, and INPCTL, the input driver.
#pragma once
#include <cstdint>

#include "base/common_records.hpp"

namespace golt {

// Sets the floating-point mode, reads the problem through INPCTL and runs
// the period/step loop. Ends through stop_run.
void FLMAIN();

// Reserves the header, title and control blocks, lets the deck reader fill
// them and carve the input segments, and returns the period table.
void INPCTL(std::int64_t NTOT, std::int32_t& LMAX, std::int32_t (&NKORP)[MAX_PERIODS],
            double (&DT)[MAX_PERIODS], std::int32_t& NPER);

}  // namespace golt
