// ELAL2D: the element loop of plane and axisymmetric flow with heat transfer
// on a moving mesh (IALE = 2, coupled method).
//
// In every iteration of a step the wall motion has placed the mesh of the
// current time (CCORD) and its velocity (VMESH) before the iteration driver
// calls ELAL2D. For each element of 4 or 9 nodes the loop forms, on the
// current configuration, the element equations of
//
//   rho (du/dt + u . grad u) = -grad p + mu lap u + rho g (1 - beta (T - theta0))
//   div u = 0                (corner pressures, PENALT < 1), and/or
//   p = -PENALT div u        (penalty, PENALT > 0)
//   rho c (dT/dt + u . grad T) = k lap T
//
// in increment form (matrix: the operator at the current state with the
// convecting velocity lagged; vector: the residual), and subtracts from the
// momentum residual the moving-mesh correction GPAL2D gathers at every point
// (the change of the configuration over the step, the velocity relative to
// the mesh and the acceleration of the step before). Loaded sides receive
// the viscous side tractions of the current state. Each element takes its
// own material; buoyancy and gravity are those of the real control block,
// and the body force is that of every plane loop (plane::body_factor).
// The loop assembles into the unsymmetric skyline pair only, adds every
// element's internal nodal forces to SILE (the forces of a step are formed
// anew after convergence, from the converged state) and its wall shear to
// SHEAR, as the fixed-mesh loop does.
#pragma once
#include <cstdint>

#include "base/step_context.hpp"

namespace golt {

// The loop, in the form of the dispatch table.
void ELAL2D(StepContext& s, IterationState& it);

// Moving-mesh contribution of one integration point of element e: ALECOR
// (elements/spatial/alecor.hpp) with the acceleration of the step before,
// (UO - UA)/DT, as its factor and LALEB as its second velocity array, added to
// Fm (N x NSD, column by column: entry a + (i-1) N is the momentum equation
// of component i at node a). HX, HY: dH/dx, dH/dy at the point; NEL the
// element table (N+1, NET); GNODE (2,6,NP), VMESH and LALEB (3,NP); UC, UO
// the current and previous element values in the plane element layout; H,
// HB the shape and corner functions at the point; NPR the pressure nodes
// (1 for N = 4, 4 for N = 9); NSD the space dimensions (2); rho the density,
// dV the point weight (Gauss weights times det J), DT the time step, UA the
// element's values of LALEA (x block, y block). mu, the element's viscosity,
// scales the velocity-gradient terms: they are viscous stresses on the
// moving element (without it they are not forces at all, and on a moving
// mesh they outweigh the viscous terms of the loop, whose iterations then
// diverge). N <= 21, NSD <= 3.
void GPAL2D(double* Fm, const double* HX, const double* HY, const std::int32_t* NEL, std::int32_t N,
            const double* GNODE, const double* VMESH, const double* LALEB, const double* UC,
            const double* H, std::int32_t NPR, std::int32_t NSD, double rho, double dV,
            const double* HB, std::int32_t e, double DT, const double* UA, const double* UO,
            double mu = 1.0);

}  // namespace golt
