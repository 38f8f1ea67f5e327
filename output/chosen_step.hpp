// Chosen-step block (OUTSEL): at the steps of the window KSTFIR .. KSTLAS
// every KSTINT steps (record STPSEL) a compact block of nodal values is
// appended to the graphics file: per node the x and y displacement, the
// velocities x and y, the pressure, the sixth degree of freedom (the stream
// function of plane problems) and, for the wall motion MODMOT = 4, the
// length of the in-plane wall shear stress.
#pragma once
#include <cstdint>
#include <string>

namespace golt {

// True when step K lies in the window of STPSEL.
bool chosen_step_selected(std::int32_t K);

// The pressure is that of the other result formats (result_pressures of
// NEL, NET, NDIM, the problem space NETIP and PENALT); with NETIP = 0 it is
// the node records' own. TIME is not read.
void OUTSEL(const double* GNODE, std::int32_t NP, const double* CCORD, const double* CORD,
            std::int32_t KKORAK, std::int32_t IUNIT, const std::int32_t* NEL, std::int32_t NET,
            std::int32_t NDIM, double TIME, const double* SHEAR, std::int32_t NETIP = 0, double PENALT = 0.0);

// The input check of the window: with the chosen-step output on (INDSC = 1)
// a step interval KSTINT of 0 is refused. Returns the message, or an empty
// string when the window is usable.
std::string chosen_step_input_error();

}  // namespace golt
