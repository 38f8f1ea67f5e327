// RELUPO (see earlier_relaxed_update.hpp).
#include "elements/spatial/earlier_relaxed_update.hpp"

#include "base/common_records.hpp"

namespace golt {

// Updates the node records in place, so a repeated call with the same U blends or adds it in again
// in passes 0 and 4.
void RELUPO(double* GNODE, const double* U, const std::int32_t* ID, std::int32_t NPT,
            std::int32_t IPASS) {
  const double W = 0.99;
  SEGPAR.RELAXW = W;
  SEGPAR.CMIX1 = SEGPAR.CMIX2 = SEGPAR.CMIX3 = 0.0;
  const double W1 = 1.0 - W;  // 0.010000000000000009, not 0.01
  for (std::int64_t n = 0; n < NPT; ++n)
    for (int k = 0; k < 5; ++k) {
      const std::int32_t E = ID[6 * n + k];
      // Without an equation the record keeps its value; E is 1-based, so 0 would index before U.
      if (E == 0) continue;
      double* g = GNODE + 12 * n;  // g[2 k + 1] = GNODE(2, k + 1, n + 1)
      if (IPASS == 4) {
        const double d = W1 * U[E - 1];
        g[2 * 4 + 1] = d;
        g[2 * 3 + 1] += d;
      } else if (IPASS == 0) {
        // The old value dominates: 1 with U = 2 becomes about 1.01.
        g[2 * k + 1] = W * g[2 * k + 1] + W1 * U[E - 1];
      } else {
        g[2 * k + 1] = U[E - 1];
      }
    }
}

}  // namespace golt
