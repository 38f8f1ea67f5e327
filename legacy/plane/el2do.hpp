// EL2DO1, EL2DO2: the older plane element loop of flow, heat and an electric
// potential, and MATTAB, the material table by element number.
//
// EL2DO1 runs in the place of ELEM2D inside one equilibrium iteration, for
// 4- or 9-node quadrilaterals (NDIM), Gauss order NGAUSS = 1..3. Per element
// it forms with the kernel JAC2DO the Newton-linearised equations of
//
//   rho (du/dt + u . grad u) = -grad p + div(mu grad u) + rho g (1 + BETA TETAO) - rho BETA g T
//   div u = 0 (corner pressures, PENALT < 1) and/or p = -PENALT div u (PENALT > 0)
//   rho c (dT/dt + u . grad T) = div(k grad T)
//   div(grad phi) = 0
//
// (x the radius when INDAX = 1), with the blocks of older_loop.hpp plus the
// Newton blocks of convection, the surface tractions of the side records
// (NGPSIL words 4 and 5 the direction factors, word 4 = 3 a heat side without
// load), and assembles the element matrix (steady blocks times ALFA) and the
// residual by assemble_element's route of the solver flags, the Sparse
// Assembler included. The material is the control block's (GUSM, AMI, CC,
// AKT). The element order is u(N), v(N), p(4), T(N), phi(N): the potential
// rows are formed only when the element matrix order NDES is at least
// 4N + 4 (ID row 6 and GNODE value 6 carry phi); the plane decks' NDES =
// 3N + 4 leaves them out.
//
// EL2DO2 is the same loop with three differences: before each element the
// control block's GUSM, CC and AKT (and an electric conductivity sigma) are
// taken from the table of MATTAB by element number, and are left at the last
// element's row; the potential blocks are times sigma; the energy equation
// gains the Joule coupling Q(i,j) = -sigma w H_i grad phi . grad H_j, with
// S(T, phi) = 2 ALFA Q and FE(T) -= Q Phi.
//
// INDAMI = 1 calls CASSON with the previous values at every full-rule point;
// its viscosity stays in ELM2DC and the blocks use AMI. In the second
// iteration of the first step (KKORAK = 1, ITER = 1) the previous values of
// u, v, p, T are the current ones. A transient call (NSTAC = 0) with DT = 0
// is refused (loop::refuse_zero_step).
#pragma once
#include <cstdint>

#include "base/step_context.hpp"

namespace golt {

void EL2DO1(StepContext& s, IterationState& it);
void EL2DO2(StepContext& s, IterationState& it);

// Density, specific heat, thermal and electric conductivity of element IEL
// of a mesh of three materials: elements 1-360, 361-570 (and 601-NET),
// 571-600. IEL < 1, or above 600 and NET, changes nothing.
void MATTAB(double& GUSM, double& CC, double& AKT, double& SIGEL, std::int32_t IEL,
            std::int32_t NET);

}  // namespace golt
