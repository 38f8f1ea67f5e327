// HEXA3D: the element loop of spatial problems meshed with 8-node
// hexahedra in the penalty form, called once per equilibrium iteration
// (NETIP = 3, METOD = 1, IALE not 2, PENALT >= 1, 8 nodes per element).
//
// Per element, from its material (the row's ninth word): viscous and
// Newton-linearised convective momentum with the penalty term on the
// reduced rule (one point), conduction with Newton-linearised heat
// convection, backward-Euler mass terms in a transient run, and the body
// force rho g (1 - beta (T - T0)) with GX, GY, GZ on x, y, z. With IALE = 1
// the convecting velocity is the one relative to the mesh (RELV3D); with
// INDAMI = 1 the viscosity of every domain point follows the shear-thinning
// law (viscosity_law.hpp). WALLHX counts the wall faces once per call and
// WSSHEX adds each element's wall shear stress into SHEAR. Assembly into the
// skyline pair, the symmetric skyline (mean of the matrix and its
// transpose) or the Sparse Assembler, the right-hand side alone when the
// factors of iteration 0 are reused.
//
// After convergence hexa3d_forces (the dispatch entry's forces pass) puts
// into SILE(3, NP) every element's reaction at the converged state, as the
// loop forms its residual (the time term with the scheme's own coefficient
// and previous values, backward Euler or BDF2), with the reaction of the
// stress form's mu (grad u)^T in the prescribed velocity components
// (hex_transposed_reaction): the force of the fluid on the wall at a wall
// node, zero at a free node.
//
// The control words GUSM, AMI, AKT and CC hold the last element's values
// after the call (AMI that of its last domain point).
#pragma once

#include "base/step_context.hpp"

namespace golt {

void HEXA3D(StepContext& s, IterationState& it);

// The nodal forces of the converged state (above): SILE cleared, then every
// element's reaction, with nothing assembled.
void hexa3d_forces(StepContext& s, IterationState& it);

}  // namespace golt
