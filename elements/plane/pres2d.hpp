// PRES2D: pressure recovery of the penalty formulation on plane elements.
//
// With the penalty factor lambda = PENALT > 1 the pressure is no unknown; it
// follows from the converged velocities as p = -lambda div u (plus the u/r
// term of an axisymmetric problem), evaluated by the plane kernel in side
// mode at the reduced integration points of every element: one point (the
// centre) for 4-node elements, the 2 x 2 Gauss points for 9-node elements,
// stored in PRIT(IDPRIT, NET). The iteration driver calls it once per step
// after convergence when PENALT > 1; the element and nodal pressure output is
// formed from PRIT afterwards.
//
// plane_recovered_pressure gives the field those values define at the nodes
// of the element, the pressure every nodal output is formed from.
#pragma once
#include <cstdint>

#include "base/step_context.hpp"
#include "elements/pressure_mode.hpp"

namespace golt {

void PRES2D(StepContext& s, IterationState& it);

// The number of recovery points of an N-node element: 1 for N = 4, 4
// (the 2 x 2 Gauss points) otherwise.
constexpr int plane_recovery_points(int N) { return N == 4 ? 1 : 4; }

// The recovered pressure of one element at its N nodes (node order of the
// plane kernel) into p[0..N-1], from prit, its PRES2D values, and X, Y, the
// coordinates of its nodes the recovery used. A 4-node element has one
// value, constant over it. On a 9-node element the four values at the
// Gauss points (+-g, +-g) define the field
//
//   p = a + b x + c y + d r s
//
// (x, y the point's place, r, s its parent coordinates), which passes
// through all four and is extrapolated to each node: a pressure linear in
// x and y comes back exactly at every node of any element, curved ones
// included, and on a parallelogram the field is the bilinear one through
// the four points. (Should the points' places not span the plane, relative
// to the element's size, the bilinear field in r and s is taken.) Other N:
// the first value at every node.
void plane_recovered_pressure(const double* prit, const double* X, const double* Y, int N, double* p);

// The alternating mode of the recovered pressures (pressure_mode.hpp): on
// 9-node elements the part of each element's four values that no linear
// field explains (the pattern +, -, -, + at the points), on 4-node elements
// the part of the four values about an inner node shared by four elements
// that no linear field over their centres explains (a checkerboard from
// element to element).
PressureMode plane_pressure_mode(const StepContext& s);

}  // namespace golt
