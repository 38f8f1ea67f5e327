// VISC3D: the shear-thinning viscosity law as a routine (see viscosity_law.hpp).
#include "elements/spatial/viscosity_law.hpp"

namespace golt {

void VISC3D(const double* GD, const double* V, double& MU, std::int32_t N) {
  viscosity_from_gradients(GD, V, MU, N < 0 ? 0 : N);
}

}  // namespace golt
