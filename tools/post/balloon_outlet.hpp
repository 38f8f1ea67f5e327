// A lumped model of outlets that end in an elastic balloon inside a box,
// driven by a tube pressure that varies with time, evaluated once per time
// step beside a spatial flow computation. The state lives in the common
// records BALLON (volumes, pressures, mean outlet velocities) and BALTRK
// (the points BALLN2 follows).
//
// Balloon law (unstressed volume 0.0818 ml, 150 cm H2O per ml):
//   SI (BALLN1):  PBALL = (V - 8.18E-8) 150 98 (-1.0E6) Pa
//   CGS (BALLN2): V = 0.0818 - PBALL / 147000 cm^3
// Tube pressure, period 5: SI (cos(2 pi TIME / 5) - 1) 122.5 Pa; CGS
// (cos(2 pi TIME / 5) - 1) 1225 - 2940 dyn/cm^2.
//
// BALLN1 (one outlet, SI; radius the x of node 1359) integrates the outflow
// VSR A DT into the volume and returns PBOX = PTUBE - PBALL, the pressure to
// apply at the outlet. BALLN2 (two outlets, CGS; radii |X588 - X586| and
// |X1125 - X1137|) relaxes the balloon pressures towards PTUBE - PBOX, takes
// the volumes from the law and the outlet velocities from the volume change,
// adds GNODE's velocities times DT to XDSP, and moves six points from the
// nodes 5, 6, 11, 305, 306, 311 with the velocity of their nearest node while
// they stay below y = 0.2 (points 1-3) or 0.38 (points 4-6). Both append
// report lines to a unit the caller has opened, and do nothing (BALLN1: only
// return the stored PBOX) at iterations above 0.
//
// Refused: DT = 0, an outlet of zero area, a mesh without the fixed nodes.
// A point with no node within 100,000 of it is not moved.
#pragma once
#include <cstdint>

#include "base/work_array.hpp"

namespace golt {

// VSR := the mean over nodes N1..N2 of the y velocity averaged over the
// previous and current values, divided by the count of nodes whose current y
// velocity exceeds 1.0E-10 in magnitude (the plain sum when none does; 0 when
// N2 < N1).
void VSRAVG(RView3 GNODE, std::int32_t N1, std::int32_t N2);
// VSR := (current + previous y velocity of node N) / 4.
void VSRCTR(RView3 GNODE, std::int32_t N);

// One balloon step of the first outlet; CORD (3, NP).
void BALLN1(RView2 CORD, double& PBOX, double DT, double TIME, std::int32_t KKORAK,
            std::int32_t ITER, std::int32_t IUNIT);

// One two-balloon step with point tracking; GNODE (2, 6, NP), XDSP and CORD
// (3, NP).
void BALLN2(RView3 GNODE, RView2 XDSP, double DT, double TIME, std::int32_t KKORAK,
            std::int32_t ITER, std::int32_t IUNIT, RView2 CORD);

// The distance between nodes N1 and N2 of CORD.
double NODDST(std::int32_t N1, std::int32_t N2, RView2 CORD);

}  // namespace golt
