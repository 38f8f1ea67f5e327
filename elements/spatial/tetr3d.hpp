// TETR3D: the element loop of spatial problems built of linear (4-node)
// tetrahedra, called once per equilibrium iteration. It sets the prescribed
// values at the current time, forms every element's matrix and negative
// residual (viscous, Newton-linearised convection, mass, conduction, body
// force, surface tractions, and either the penalty term or the coupled
// pressure), adds the excitation source in the first iteration of a step, and
// assembles into the skyline arrays or the Sparse Assembler. The listing gets
// the loaded surface, the surface force and the volume of the mesh.
//
// Element vector layout (order NDES = 45 handed to assembly): u of nodes
// 1..4, v, w, then four pressure slots, then four temperatures. The word
// after the nodes in an element's row names its pressure node (all pressure
// slots then share that node's pressure; 0: each node carries its own) and
// its material for conductivity and specific heat (outside 1..NMATT: the
// control block's values stand). Density and viscosity come from the control
// block.
//
// Cells with 5, 10 or 11 nodes are not built into this loop: a run reaching
// it with them stops with a message naming the element type.
#pragma once

#include "driver/iteration_driver.hpp"

namespace golt {

void TETR3D(StepContext& s, IterationState& it);

}  // namespace golt
