// The pulsating chamber of spatial problems: PULMSH scales the whole mesh by
// 1 + k sin(w (t - T/4)) about the origin and gives the fully fixed nodes the
// wall velocity; PULFLX is the matching inflow factor (volume rate over the
// opening area), which scales the prescribed values when MODMOT = 1.
#pragma once
#include <cstdint>

namespace golt {

void PULMSH(double* GNODE, const double* CORD, double* CCORD, const std::int32_t* ID, double T,
            std::int32_t NP, const std::int32_t* NZAD, std::int32_t NUMZAD);
double PULFLX(double T);
// The largest |PULFLX| over a period (0 when TPERM or DMOT is zero, which
// the run refuses before its first step): the factor the prescribed values
// reach when MODMOT = 1.
double largest_inflow_factor();

}  // namespace golt
