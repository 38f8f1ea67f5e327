// UPDOLD (see updold.hpp).
#include "legacy/spatial/updold.hpp"

#include "elements/loop/layout.hpp"

namespace golt {

// Copies each solved value into the second word of its GNODE pair; for node 2, k = 1 that is
// GNODE[13].
void UPDOLD(double* GNODE, const double* SOLUTION, const std::int32_t* ID, std::int32_t NP) {
  for (std::int64_t N = 1; N <= NP; ++N)
    for (int k = 1; k <= 5; ++k) {
      const std::int32_t eq = loop::id_of(ID, k, N);
      if (eq != 0) GNODE[1 + 2 * ((k - 1) + 6 * (N - 1))] = SOLUTION[eq - 1];
    }
}

}  // namespace golt
