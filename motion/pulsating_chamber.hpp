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

}  // namespace golt
