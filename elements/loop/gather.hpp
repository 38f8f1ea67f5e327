// Gather of one element's values from the node records into the element
// layout (elements/loop/layout.hpp), for any kind and number of nodes.
#pragma once
#include <cstdint>

#include "base/step_context.hpp"
#include "elements/loop/layout.hpp"

namespace golt::loop {

// Where the values go; a null pointer skips that part. coord[c][i] receives
// coordinate c (CCORD) of node i for c < L.dims, VM[c * nodes + i] its mesh
// velocity (VMESH), node[i] its number. UC/UO/LM take the current and
// previous values (GNODE(2,.), GNODE(1,.)) and the equation numbers (ID) of
// the velocity components, the pressure slots and the temperatures.
struct GatherTarget {
  double* UC = nullptr;
  double* UO = nullptr;
  std::int32_t* LM = nullptr;
  double* coord[3] = {nullptr, nullptr, nullptr};
  double* VM = nullptr;
  std::int32_t* node = nullptr;
};

// nodes[0 .. L.nodes-1] the element's nodes, pressure_nodes[0 .. L.pressures-1]
// the nodes whose pressure each slot takes. Entries of the layout that are
// not written keep their values.
void gather(const StepContext& s, const Layout& L, const std::int32_t* nodes,
            const std::int32_t* pressure_nodes, const GatherTarget& g);

}  // namespace golt::loop
