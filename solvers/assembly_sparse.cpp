// The sparse part of the assembly route: the element matrix goes to the
// Sparse Assembler; the element vector is added by ADDRHS in the caller.
#include <cstdint>

#include "solvers/assembly.hpp"
#include "solvers/sparse_assembler/sparse_assembler.hpp"

namespace golt {

void assemble_element_sparse(const double* S, const std::int32_t* LM, std::int32_t ND) {
  sparse_add_element(ND, LM, S);
}

}  // namespace golt
