// Assembly routing of the element loops: a loop adds its elements into the
// linear system of the step (solvers/linear_system.hpp), which chooses the
// route: the Sparse Assembler (with the right-hand side), the right-hand
// side alone (INDFAC = 1 after iteration 0: the factors of iteration 0 are
// reused; or a matrix whose factors the caller keeps from an earlier step),
// the symmetric skyline (the mean of S and its transpose packed by PACKUT)
// or the unsymmetric pair (ADDSTF). A loop states only what it allows
// (SystemOptions) and calls begin and add.
#pragma once

#include "solvers/linear_system.hpp"

namespace golt::loop {

using AssemblyRoute = LinearSystem;
using golt::mean_with_transpose;

}  // namespace golt::loop
