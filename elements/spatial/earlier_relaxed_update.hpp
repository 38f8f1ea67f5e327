// RELUPO: an earlier form of the relaxed node-record update of the
// segregated method (the live form is RELUPD, driver/convergence.hpp). It
// relaxes only in pass 0, with the weight 0.99, and takes the solution
// unrelaxed in the other velocity and temperature passes. No path of a run
// calls it; it stands as a library routine.
//
// GNODE (2, 6, NPT) node records, U the solution in equation order, ID (6,
// NPT) the equation numbers of the pass, IPASS the pass code. Sets RELAXW =
// 0.99 and CMIX1-3 = 0 (record SEGPAR). For every node and degree of freedom
// k = 1..5 with an equation E:
//   pass 4 (pressure): d = (1 - 0.99) U(E) goes to GNODE(2, 5, N) and is
//                      added to GNODE(2, 4, N);
//   pass 0:            GNODE(2, k, N) = 0.99 GNODE(2, k, N) + (1 - 0.99) U(E);
//   other passes:      GNODE(2, k, N) = U(E).
#pragma once
#include <cstdint>

namespace golt {

void RELUPO(double* GNODE, const double* U, const std::int32_t* ID, std::int32_t NPT,
            std::int32_t IPASS);

}  // namespace golt
