// EXIM2D: one time step of plane flow by the explicit-implicit
// (fractional-step) method, METOD = 2, on 4-node quadrilaterals.
//
// The iteration driver calls it once per step in place of an element loop,
// solution and update. Four sub-steps, ISTEP = 2..5, each running the whole
// element loop again from the current node records (u velocity, p pressure,
// ML the lumped nodal area, rho the density, dt the step):
//
//   2 predictor    ML formed; u* = u^n + dt/(rho ML) (f - K u^n + G p^n)
//   3 convection   u** = u^n - dt/(rho ML) C(w*) u^n, w* = u* - mesh velocity
//   4 pressure     L p^{n+1} = d - (rho/dt) G^T u**   (assembled and solved)
//   5 correction   u^{n+1} = u** + dt/(rho ML) (f - K u** + G p^{n+1})
//
// K viscous operator, C convection, G pressure gradient (corner pressure
// functions against velocity derivatives), f the body force rho g (1 - beta
// (T - theta0)) of every plane loop (T as the node records hold it), L the
// Laplacian of the corner functions, d = int grad H . f the body-force term
// of the pressure equation, so that a fluid at rest stays at rest. The
// explicit sub-steps need no matrix: their element vectors are summed node by
// node into LEXIM and divided by ML. Only sub-step 4 solves, for the pressure
// equations of ID; its matrix L depends on the mesh and the numbering alone
// (not on dt, rho or the prescribed values, which go to the right-hand
// side), so it is factorised once and its factors reused while the mesh
// stays at rest (elements/loop/kept_factors.hpp). Velocities are free where
// IDBRZ (or, without IDBRZ, ID) marks them; the temperature is not changed.
#pragma once
#include <cstdint>
#include <string>

#include "base/step_context.hpp"

namespace golt {

// Why a plane problem cannot be solved by this method, or "" when it can:
// only 4-node elements (NDES = 16) have a lumped nodal area, and the
// pressure sub-step needs pressure equations (PRESSURE_EQUATIONS of them;
// none with IPENAL = 1 or every pressure prescribed, and the velocities
// would then never feel the incompressibility). The step advances no
// temperature: a deck that solves heat (INDFL = 2, or INDFL = 0 with a free
// temperature, FREE_TEMPERATURE_NODE the first such node, 0 for none) is
// refused; held temperatures enter the buoyancy as they stand.
std::string exim2d_input_error(std::int32_t NDIM, std::int32_t NDES, std::int64_t PRESSURE_EQUATIONS,
                               std::int32_t INDFL, std::int64_t FREE_TEMPERATURE_NODE);

// The step, in the form of the dispatch table. Stops the run with a message
// for elements other than 4-node quadrilaterals (no lumped area is formed
// for them).
void EXIM2D(StepContext& s, IterationState& it);

// The wall shear of the step's end (SHEAR, as ELEM2D's WSS2D forms it),
// once the step is done: the wall corners are those whose two velocity
// components are fixed.
void exim2d_wall_shear(StepContext& s, IterationState& it);

// GNODE(2,k,n) = GNODE(KOFF,k,n) + R(k,n)/M(n) for every node n = 1..NP and
// velocity k = 1..3 that IFLAG(LDF, NP) marks free (R is (3,NP); the flags
// of add_nodal). A component without an equation keeps GNODE(2,k,n), the
// value of the step's end its record or the wall motion wrote (a moving
// wall's velocity is not taken back to the step's start). A node of zero
// lumped area (it belongs to no element) takes no increment.
void EXPUPD(double* GNODE, const double* R, const double* M, std::int64_t NP, std::int32_t KOFF,
            const std::int32_t* IFLAG, int LDF);

// Nodal sum of one element vector FE(3N) (x block, y block, z block) into
// A(3,NP) for the components that IFLAG(3,NP) marks non-zero. NEL rows have
// N + 1 words; e is 1-based.
void ADDNV3(double* A, const double* FE, const std::int32_t* NEL, std::int32_t e, std::int32_t N,
            const std::int32_t* IFLAG);

// The nodal sum of ADDNV3 for the element row NEL_ROW (N nodes) with the
// flags read from IFLAG(LDF, NP): IDBRZ has LDF = 3, ID (when no IDBRZ is
// kept) LDF = 6.
void add_nodal(double* A, const double* FE, const std::int32_t* NEL_ROW, int N,
               const std::int32_t* IFLAG, int LDF);

// A(n) += VALUE/N for each node n of element e when (N, NETIP) is (4, 2) or
// (8, 3); any other combination adds nothing.
void SPRDEL(double* A, double VALUE, const std::int32_t* NEL, std::int32_t N, std::int32_t e,
            std::int32_t NETIP);

}  // namespace golt
