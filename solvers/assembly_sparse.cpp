// The sparse part of the assembly route: the element matrix goes to the
// Sparse Assembler; the element vector is added by ADDRHS in the caller.
#include <cstdint>

#include "driver/platform/stop.hpp"
#include "solvers/assembly.hpp"

namespace golt {

void assemble_element_sparse(const double* /*S*/, const std::int32_t* /*LM*/, std::int32_t /*ND*/) {
  fatal("SPARSE ASSEMBLER NOT AVAILABLE IN THIS BUILD");
}

}  // namespace golt
