// PRES3D: the penalty pressure of the elements of an 8-node table after a
// converged step, p = -PENALT div v, one value per element in PRIT(1, e).
//
// The table may hold three kinds of row (the 8-node layout):
// - a hexahedron: div v at the element centre from the kernel FUNHEX;
// - a tetrahedron, fifth word 0, corners in words 1-4: the divergence of the
//   linear field over the four corners;
// - a prism, word 4 = word 3 and word 8 = word 7 (end triangles 1-2-3 and
//   5-6-7): the volume-weighted mean of the divergences of its three
//   tetrahedra (1, 2, 3, 7), (1, 2, 7, 6), (1, 5, 6, 7), which fill it.
// The value is set for the step, not summed over the steps of the run. ID
// is not read; LISTING, AMI and ISRPS go to the kernel, which reports a
// non-positive determinant at the centre (the element then gets 0).
#pragma once
#include <cstdint>

#include "base/step_context.hpp"
#include "elements/pressure_mode.hpp"

namespace golt {

void PRES3D(const double* GNODE, const std::int32_t* NEL, const double* CCORD, const std::int32_t* ID,
            double* PRIT, std::int32_t NET, std::int32_t NDIM, std::int32_t IDPRIT, double PENALT,
            std::int32_t LISTING, double AMI, std::int32_t ISRPS);

// Divergence of the linear velocity field over a tetrahedron (corners X[4][3],
// velocities V[4][3]); VOL6 receives six times its signed volume. A
// degenerate tetrahedron (VOL6 = 0) has divergence 0.
double linear_tet_divergence(const double (&X)[4][3], const double (&V)[4][3], double& VOL6);

// The driver's call after a converged penalty step of an 8-node group.
void PRES3D_step(StepContext& s, IterationState& it);

// The alternating mode of the recovered pressures of an 8-node group
// (pressure_mode.hpp): the part of the constant pressures of the eight
// hexahedra about each inner node that no linear field over their centres
// explains (the checkerboard from element to element, and the ones of the
// element layers). Nodes held by a prism or tetrahedron row take no part.
PressureMode spatial_pressure_mode(const StepContext& s);

}  // namespace golt
