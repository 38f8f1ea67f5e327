// RDDECK: the input deck reader. Holds the console dialogue, reads and echoes
// every card in its fixed order, carves the input segments of the work array
// through MEMORY, numbers the equations, builds the skyline profile, writes
// the mesh datasets of the graphics file, stops a check-only run, sets the
// initial state and packs both control blocks.
#pragma once
#include <cstdint>
#include <string>

#include "base/control_blocks.hpp"

namespace golt {

// TITLE: out, the 80-character heading. ic, rc: the control blocks in place.
// NTOT: the limit of every reservation. LMAX: first free word, in/out.
void RDDECK(std::string& TITLE, ICONTR& ic, RCONTR& rc, std::int64_t NTOT, std::int32_t& LMAX);

}  // namespace golt
