// UPDOLD: a solution vector in equation order written into the current
// slots of the node records. Every degree of freedom 1..5 (u, v, w, p, T)
// with an equation takes the vector's value outright; the potential slot 6,
// the previous-step slots and degrees of freedom without an equation keep
// their values. It is the assigning counterpart of the driver's increment
// update, for callers whose systems are solved for the values themselves
// (the pass systems of HEXO32).
#pragma once
#include <cstdint>

namespace golt {

// GNODE(2, 6, NP), SOLUTION(1..NEQ), ID(6, NP); NP < 1 writes nothing.
void UPDOLD(double* GNODE, const double* SOLUTION, const std::int32_t* ID, std::int32_t NP);

}  // namespace golt
