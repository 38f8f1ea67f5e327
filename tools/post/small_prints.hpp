// Small result prints: two fluid-force tables, two one-value-per-line vector
// dumps and velocity profiles at three fixed stations. Each writes on a unit
// the caller has opened and returns; none keeps state.
//
// PRFFOR: a heading by the language flag (0 the second language, 1 English,
// any other value none), then one record (I5,3(D13.5)) per node: I and
// F(1..NDF, I), more than three values continuing on further lines.
// PRIFOR: on unit ELM2DC.IOUT2D, "INTERACTIVE FORCES FROM FLUID CALCULATION",
// "CVOR         Fx         Fy" and (I5,2(D13.5)) I, F(1, I), F(2, I) for the
// ELM2DC.NPFORC nodes of its table.
// WRIVEC, WRRVEC: one value a line, (I10) and (D13.5).
// PRPROF: "TIME(S)= " TIME, then for the stations y = 0, 0.0019305 and
// 0.0037125 (single-precision values widened; within 1.0E-7) "X/XLM= " s and
// (I5,4(1PE13.5)) I, v2, x, v1, x for every node on the station, the
// velocities taken from the equation-ordered solution U by ID (0.0 for a
// component without an equation).
#pragma once
#include <cstdint>
#include <span>

#include "base/work_array.hpp"

namespace golt {

// F (NDF, NP): the forces of NP nodes, NDF values each.
void PRFFOR(RView2 F, std::int32_t IUNIT, std::int32_t ISRPS);
// F (2, at least NPFORC).
void PRIFOR(RView2 F);
void WRIVEC(std::span<const std::int32_t> IA, std::int32_t IUNIT);
void WRRVEC(std::span<const float> RA, std::int32_t IUNIT);
// CORD (3, NP), ID (6, NP), U the solution vector (U[0] is equation 1).
void PRPROF(RView2 CORD, std::span<const double> U, IView2 ID, std::int32_t IUNIT, double TIME);

// The y values of PRPROF's stations.
inline constexpr double PROFILE_STATION[3] = {0.0, 0.0019305000314489007, 0.0037124999798834324};

}  // namespace golt
