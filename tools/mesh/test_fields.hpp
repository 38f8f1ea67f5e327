// Closed-form test fields and test motions, for setting up test runs:
//
//   TSTFN1(X, T)  sin(2 (X - T)) exp(-4 T).
//   VORTX1(X, T)  2 pi (e1/4 sin(pi X) + e2 sin(2 pi X)) /
//                 (1 + e1/4 cos(pi X) + e2/2 cos(2 pi X)), e1 = exp(-pi^2 T),
//                 e2 = exp(-4 pi^2 T).
//   VORTX2        vx = VORTX1(x, 0) at every node with a free vx, into the
//                 current node record GNODE(2, 1, n) and into V(ID(1, n)).
//   STEPFN        vx = 1.0 for x <= 0.28, else 0.0, likewise.
//   WALVEL        a breathing wall of period 3: the current coordinates
//                 (x, y) = f (reference x, y) with f = 1 + a sin(w TIME),
//                 w = 2 pi / 3, a = (c - 1)/(c + 1), c = cbrt(1.25); the new
//                 prescribed value of a record of degree of freedom 1 or 2 is
//                 the rate a w cos(w TIME) times the node's reference x or y;
//                 a record of any other degree of freedom keeps its old value.
//   MOVTST        a sliding block: nodes M + 1 .. NP - M move in x by
//                 d = 0.75 C / 50 a step (current coordinates, mesh velocity
//                 d / DT) up to step 50, back by d (velocity -d / DT) from
//                 step 51 on.
//
// What a caller supplies: V of at least the largest vx equation number,
// ID(>= 1, NP), CORD and CCORD (>= 2, NP), GNODE(2, >= 1, NP), VMESH(>= 1, NP),
// NZAD(3, NUMZAD) and the old and new values (NUMZAD). An array below its
// size, a record naming a node outside 1..NP, an equation number beyond V,
// DT = 0 in MOVTST or M < 0 is refused before anything changes.
#pragma once
#include <cstdint>
#include <span>

#include "base/work_array.hpp"

namespace golt {

double TSTFN1(double X, double T);
double VORTX1(double X, double T);
void VORTX2(std::span<double> V, const IView2& ID, std::int32_t NP, const RView2& CORD, const RView3& GNODE);
void STEPFN(std::span<double> V, const IView2& ID, std::int32_t NP, const RView2& CORD, const RView3& GNODE);
void WALVEL(const RView2& CCORD, const RView2& CORD, double TIME, std::int32_t NP, std::span<const double> OLD,
            std::span<double> NEW, std::int32_t NUMZAD, const IView2& NZAD);
// The fourth argument is not read.
void MOVTST(std::int32_t NP, const RView2& CCORD, double DT, double UNUSED4, std::int32_t K,
            const RView2& VMESH, double C, std::int32_t M);

}  // namespace golt
