// TETR3D: the element loop of spatial problems built of tetrahedra of every
// kind (4 nodes linear, 5 with the interior bubble, 10 quadratic, 11
// quadratic with the interior bubble; the 8-node face-bubble body is there
// too, though no dispatch row reaches it), called once per equilibrium
// iteration. It sets the prescribed values at the current time, forms every
// element's matrix and negative residual through the element body of
// tetra_integrals.hpp (viscous, Newton-linearised convection, mass,
// conduction, body force on all three axes, surface tractions, and the
// penalty term, the coupled pressure or the pressure equation), adds the
// excitation source in the first iteration of a step, and assembles through
// the shared assembly route (Sparse Assembler, right-hand side only under
// INDFAC = 1, symmetric or unsymmetric skyline). The listing gets the loaded
// surface, the surface force and the volume of the mesh.
//
// Element vector layout (order NDES handed to assembly: 45, 55 for 11-node
// meshes): u of nodes 1..n, v, w, then the pressure slots (4, or 11 for
// 11-node cells), then n temperatures. The word after the nodes in the row of
// a 4- or 5-node element names its pressure node (all pressure slots then
// share that node's pressure; 0: each slot takes its own node) and its
// material for conductivity and specific heat (outside 1..NMATT, and for the
// quadratic cells, whose cards carry no such word: the control block's values
// stand). Density and viscosity come from the control block.
#pragma once

#include "driver/iteration_driver.hpp"

namespace golt {

void TETR3D(StepContext& s, IterationState& it);

}  // namespace golt
