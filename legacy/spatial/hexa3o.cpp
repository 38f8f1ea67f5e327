// HEXA3O (see hexa3o.hpp).
#include "legacy/spatial/hexa3o.hpp"

#include "legacy/spatial/hexo3_family.hpp"

namespace golt {

// Turns the row length into node and pressure counts, such as 8 and 1 for NDIM = 9, then leaves
// the element loop to hexo::run_coupled.
void HEXA3O(StepContext& s, IterationState& it) {
  const std::int32_t NDIM = s.ic->NDIM;
  hexo::Coupled c;
  c.name = "HEXA3O";
  c.funhex = true;
  c.row_nodes = NDIM;
  c.nodes = NDIM == 9 ? 8 : NDIM;
  c.pressures = NDIM == 8 ? 8 : NDIM == 9 ? 1 : 0;
  c.pressure_nodes = NDIM == 8 ? 2 : 3;
  c.upwind_viscosity = 2.5e-5;
  c.materials = true;
  hexo::run_coupled(s, it, c);
}

}  // namespace golt
