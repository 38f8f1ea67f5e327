// ELAL3D: the element loop of spatial problems on a moving mesh (NETIP = 3,
// IALE = 2, every method but the explicit-implicit one), for 8-node
// hexahedra, called once per equilibrium iteration after the chamber motion
// has placed the mesh of the current time (CCORD) and the driver has formed
// its velocity (VMESH).
//
// Per element, on the current geometry, with the single material of the
// control block (GUSM, AMI, AKT, CC): the blocks of the hexahedron loop
// (spatial_flow.hpp: viscous and Newton-linearised convective momentum,
// conduction with Newton-linearised heat convection, backward-Euler mass
// terms, the body force rho g (1 - beta (T - T0)) with GX, GY, GZ), the
// penalty term on the reduced rule (the penalty form, PENALT >= 1: the
// mixed form is refused at input, see below), the face loads of the surface-traction records
// (the kernel's face vector by the record's direction words; none in a
// heat-only run), and the moving-mesh correction of ALECOR accumulated over
// the domain points with the point's acceleration as factor (none in a
// steady step) and without pressure nodes (the penalty form has no nodal
// pressures) and subtracted from the momentum rows: the convection of the blocks, formed with the
// fluid velocity, is thereby taken relative to the mesh. WALLHX recounts the
// wall faces at every call and WSSHEX adds the wall shear stress. After
// convergence elal3d_forces puts into SILE the element's reaction at the
// converged state: its loads (body
// force, buoyancy, face loads) less its internal forces (inertia and the
// moving-mesh correction included), with mu (grad u)^T n on the faces whose
// velocities are prescribed (the rest of the fluid's traction, which the
// Laplacian form leaves out), so that a wall node holds the force of the
// fluid on the wall, a node where the prescribed velocity crosses a face the
// fluid's traction there, and a free node of a converged state zero. Assembly through the
// shared route: unsymmetric skyline pair, right-hand side alone (INDFAC = 1
// after iteration 0) or the Sparse Assembler; the symmetric skyline is
// refused at input.
#pragma once
#include <cstdint>
#include <string>

#include "base/step_context.hpp"

namespace golt {

// Why a moving-mesh spatial deck cannot be solved by ELAL3D, or "" when it
// can: 8-node hexahedra only (NGAUSS and the element matrix order serve no
// other row), the unsymmetric solver, the penalty form (the mixed form,
// PENALT < 1, pairs trilinear velocities with trilinear corner pressures:
// the assembled matrix of a closed channel has dozens of zero pivots), and
// no pressure equations (their rows would stay empty).
// Heat-only decks (flow false) need only the first two.
std::string elal3d_input_error(std::int32_t NDIM, double PENALT, std::int32_t INDSYM, bool flow,
                               std::int64_t PRESSURE_EQUATIONS);

void ELAL3D(StepContext& s, IterationState& it);

// The nodal forces of the converged state: SILE cleared, then every
// element's reaction as ELAL3D forms its residual, with nothing assembled
// (the dispatch entry's forces, run after convergence).
void elal3d_forces(StepContext& s, IterationState& it);

}  // namespace golt
