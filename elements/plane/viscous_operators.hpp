// The lumped viscous operators of 4-node plane elements
// (elements/loop/viscous_operators.hpp): the u and v blocks of the plane
// flow kernel's viscous terms (plane_flow.hpp), the penalty terms added
// under PENALT > 0, each over its material's density (MATPRP); the lumped
// mass a quarter of the element's area at each corner.
#pragma once
#include "elements/loop/viscous_operators.hpp"

namespace golt::plane {

void viscous_operators(const loop::OperatorMesh& m, loop::ViscousOperators& op);

}  // namespace golt::plane
