// EXIM3D: one time step of spatial flow by the explicit-implicit
// (fractional-step) method, METOD = 2, on 8-node hexahedra.
//
// The iteration driver calls it once per step in place of an element loop,
// solution and update. Four sub-steps, ISTEP = 2..5, each a whole pass over
// the elements from the current node records (u velocity, p pressure, M the
// lumped nodal volume, rho the density, dt the step, g = (GX, GY, GZ) the
// body acceleration times 1 - beta (T - T0), T the temperature the node
// records hold, which this method does not change):
//
//   2 predictor    M formed; u* = u^n + dt/(rho M) (f - K u^n + G p^n)
//   3 convection   u** = u^n - dt/(rho M) C(w*) u^n, w* = u* - mesh velocity
//   4 pressure     L p^{n+1} = s + q - (rho/dt) G^T u**   (assembled and solved)
//   5 correction   u^{n+1} = u** + dt/(rho M) (f - K u** + G p^{n+1})
//
// K viscous operator, C convection relative to the mesh, G the corner
// pressure functions against the velocity derivatives, f = rho g H, L the
// Laplacian of the corner functions, q = rho g . grad H the divergence of the
// force that sub-steps 2 and 5 apply (a fluid at rest under gravity stays at
// rest), s the y-direction face term of the surface-traction records. The
// explicit sub-steps sum their element vectors node by node into LEXIM and
// divide by M; only sub-step 4 assembles, through the shared route, and is
// solved by the driver's solve path (either skyline, or the Sparse Assembler
// and MUMPS); equations without an entry (temperatures, and velocities when
// ID keeps them) get a unit diagonal. L depends on the mesh and the
// numbering alone (not on dt, rho or the prescribed values): it is
// factorised once and its factors reused while the mesh stays at rest
// (elements/loop/kept_factors.hpp). Velocities are free where IDBRZ
// (IALE = 1) or else ID marks them. Material: the control block (GUSM, AMI).
// Temperatures are not advanced: fluid-only decks (INDFL = 1).
#pragma once
#include <cstdint>
#include <string>

#include "base/step_context.hpp"

namespace golt {

// Why a spatial deck cannot be solved by this method, or "" when it can:
// only 8-node hexahedra have a lumped nodal volume, the method never
// advances temperatures, and the pressure sub-step needs pressure equations.
std::string exim3d_input_error(std::int32_t NDIM, std::int32_t INDFL, std::int64_t PRESSURE_EQUATIONS);

void EXIM3D(StepContext& s, IterationState& it);

}  // namespace golt
