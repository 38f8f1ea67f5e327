// TFINTP and TFILIN (see transfinite.hpp).
#include "motion/transfinite.hpp"

#include <cstdio>

#include "base/common_records.hpp"
#include "base/platform/stop.hpp"

namespace golt {

// Works in place, component by component; a block with fewer than two intervals either way has no
// interior node.
void TFINTP(double* X, const void*, std::int32_t NX, std::int32_t NY, std::int32_t K0, std::int32_t NC) {
  if (NX < 2 || NY < 2) return;
  const std::int64_t line = static_cast<std::int64_t>(NY) + 1;
  // Component c of node (i, j), 0-based c.
  auto at = [&](std::int64_t i, std::int64_t j, int c) -> double& {
    // With K0 = 0 and NY = 4, node (2, 3) has the 0-based index 13, so its x is X[39].
    return X[3 * (K0 + i * line + j) + c];
  };
  const double rx = 1.0 / NX, ry = 1.0 / NY;
  for (int c = 0; c < NC && c < 3; ++c) {
    const double P00 = at(0, 0, c), P0N = at(0, NY, c), PN0 = at(NX, 0, c), PNN = at(NX, NY, c);
    for (std::int64_t i = 1; i < NX; ++i) {
      const double s = static_cast<double>(i) * rx;
      for (std::int64_t j = 1; j < NY; ++j) {
        const double t = static_cast<double>(j) * ry;
        // Each corner lies on two boundary lines, so its share is taken off once. At s = t = 0.5
        // the result is half the sum of the four edge values less a quarter of the sum of the
        // corners.
        at(i, j, c) = (1.0 - s) * (at(0, j, c) - (1.0 - t) * P00 - t * P0N) +
                      s * (at(NX, j, c) - t * PNN - (1.0 - t) * PN0) + (1.0 - t) * at(i, 0, c) +
                      t * at(i, NY, c);
      }
    }
  }
}

void TFILIN(double* X, const double* XREF, const void*, std::int32_t N) {
  if (N < 1) return;
  const std::int32_t nodlin = WALMOT.NODLIN;
  char text[200];
  if (nodlin < 1) {
    std::snprintf(text, sizeof text, "TFILIN: NODLIN=%d, THE NODES PER LINE LESS ONE, MUST BE AT LEAST 1", nodlin);
    fatal(text, EXIT_INPUT);
  }
  const std::int64_t L = static_cast<std::int64_t>(nodlin) + 1;
  const std::int64_t NL = N / L;
  if (NL >= 3) {
    // This is the first node of the last line when N is a multiple of L: N = 20 and NODLIN = 4
    // give node 16.
    const std::int64_t ref = static_cast<std::int64_t>(N) - nodlin;  // 1-based
    const double yref = XREF[3 * (ref - 1) + 1];
    if (yref == 0.0) {
      std::snprintf(text, sizeof text, "TFILIN: REFERENCE Y OF NODE %lld (N-NODLIN) IS ZERO: NO STRETCH RATIO",
                    static_cast<long long>(ref));
      fatal(text, EXIT_INPUT);
    }
    const double R = X[3 * (ref - 1) + 1] / yref;
    // These first nodes are boundary values for TFINTP, so they must be set before the call below.
    // With R = 1.25 a reference y of 1.6 becomes 2.
    for (std::int64_t k = 1; k <= NL - 2; ++k) {
      const std::int64_t n = k * L;  // 0-based index of node k (NODLIN + 1) + 1
      X[3 * n + 1] = XREF[3 * n + 1] * R;
    }
  }
  if (NL - 1 > INT32_MAX) return;
  TFINTP(X, nullptr, static_cast<std::int32_t>(NL - 1), nodlin, 0, 2);
}

}  // namespace golt
