// ANGCHK (see angchk.hpp).
#include "legacy/spatial/angchk.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/platform/format.hpp"
#include "base/platform/stop.hpp"
#include "base/platform/units.hpp"

namespace golt {

// Walks the element rows and, for faces of nodes 1-4 and 5-8, takes the angle at a corner from the
// dot product of its two edge vectors. Lines go to UNIT as they are computed, so the report holds
// all earlier corners when a zero-length edge ends the run.
void ANGCHK(const double* X, const std::int32_t* NEL, std::int32_t NETIP, std::int32_t NET,
            std::int32_t NDIM, std::int32_t SWITCH, std::int32_t UNIT) {
  if (NETIP != 3 || SWITCH == 0) return;
  if (NET < 1) stop_run(EXIT_NORMAL);
  if (NDIM < 8)
    fatal(" ANGCHK: ELEMENT ROWS OF " + std::to_string(NDIM) + " NODES; TWO FOUR-NODE FACES NEED 8",
          EXIT_INPUT);
  const double* at[4];
  for (std::int32_t e = 1; e <= NET; ++e) {
    // Rows are NDIM + 1 words apart: with NDIM = 8, element 3 starts at word 18.
    const std::int32_t* row = NEL + static_cast<std::int64_t>(NDIM + 1) * (e - 1);
    for (int f = 0; f < 2; ++f) {
      const std::int32_t* N = row + 4 * f;
      for (int k = 0; k < 4; ++k) at[k] = X + 3 * static_cast<std::int64_t>(N[k] - 1);
      fio::write_free(UNIT, {"ELEMENT NUMBER: ", static_cast<int>(e)});
      for (int k = 0; k < 4; ++k) {
        const double* P = at[k];
        // Adding 3 modulo 4 steps back one corner without a negative index: k = 0 gives next 1 and
        // prev 3.
        const double* next = at[(k + 1) % 4];
        const double* prev = at[(k + 3) % 4];
        double A[3], B[3], ab = 0.0, aa = 0.0, bb = 0.0;
        for (int c = 0; c < 3; ++c) {
          A[c] = next[c] - P[c];
          B[c] = prev[c] - P[c];
          ab += A[c] * B[c];
          aa += A[c] * A[c];
          bb += B[c] * B[c];
        }
        const double la = std::sqrt(aa), lb = std::sqrt(bb);
        // The test must precede the division by la * lb. It looks at the product, so two edges of
        // 1e-8 (1e-16) stop the run, while 1e-10 beside 1 passes.
        if (la * lb < 1e-15) {
          fio::write_free(fio::CONSOLE_OUT, {"ELEMENT NUMBER: ", static_cast<int>(e)});
          for (int q = 0; q < 4; ++q)
            fio::write_free(fio::CONSOLE_OUT,
                            {"NODE(" + std::to_string(q + 1) + ") = ", static_cast<int>(N[q])});
          fio::write_free(fio::CONSOLE_OUT, {"A: ", la});
          fio::write_free(fio::CONSOLE_OUT, {"B: ", lb});
          fatal(" THE EDGE OF 3D ELEMENT IS EQUAL ZERO ?\?!!");
        }
        const double angle = std::acos(std::clamp(ab / (la * lb), -1.0, 1.0));
        fio::write_free(UNIT, {"ANGLE(", k + 1, ") = ", angle});
        if (angle > 3.13) {
          fio::write_free(UNIT, {"=========================================="});
          fio::write_free(UNIT, {"THE CORRECTION FOR JACOBIAN 3D FINITE ELEMENT WAS DONE ON ELEMENT : ",
                                 static_cast<int>(e)});
          fio::write_free(UNIT, {"=========================================="});
        }
      }
    }
  }
  stop_run(EXIT_NORMAL);
}

}  // namespace golt
