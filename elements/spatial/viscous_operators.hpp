// The lumped viscous operators of 8-node hexahedra
// (elements/loop/viscous_operators.hpp): mu / rho times the Laplacian of the
// hexahedron's shape functions (hex_loop.hpp), at 2 x 2 x 2 points, with the
// mesh's one density and viscosity; the lumped mass an eighth of the
// element's volume at each corner.
#pragma once
#include "elements/loop/viscous_operators.hpp"

namespace golt::spatial {

void viscous_operators(const loop::OperatorMesh& m, loop::ViscousOperators& op);

}  // namespace golt::spatial
