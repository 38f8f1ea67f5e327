/*
 * Two dense kernels on column-major arrays: a matrix product that checks its inner dimensions
 * before it writes anything, and the weighted sum of one integration point, added to a force
 * vector.
 */
#include "elements/spatial/matrix_products.hpp"

#include "base/common_records.hpp"
#include "base/platform/format.hpp"
#include "base/platform/stop.hpp"

namespace golt {

void MULTPC(const double* A, const double* B, double* C, std::int32_t I1, std::int32_t J1,
            std::int32_t I2, std::int32_t J2, std::int32_t IUNIT) {
  if (J1 != I2) {
    fio::write_fmt(IUNIT,
                   "(/' WRONG DIMENSIONS FOR MATRIX MULTIPLICATION'/"
                   "' J1 SHOULD BE EQ. TO I2,  J1,J2=',2I5/' STOP IN SUBROUTINE MULTIPABC')",
                   {J1, I2});
    stop_run(EXIT_FATAL);
  }
  for (std::int32_t i = 0; i < I1; ++i) {
    for (std::int32_t j = 0; j < J2; ++j) {
      double sum = 0.0;
      // The row counts I1 and I2 are the strides: with I1 = 2, entry (1, 2) of A counted from 0
      // sits at 1 + 2 * 2 = 5.
      for (std::int32_t k = 0; k < J1; ++k) sum += A[i + static_cast<std::int64_t>(I1) * k] *
                                                   B[k + static_cast<std::int64_t>(I2) * j];
      C[i + static_cast<std::int64_t>(I1) * j] = sum;
    }
  }
}

void INTEGF(const double* /*X*/, double* F, const double* B, const double* S, const std::int32_t* IFLAG,
            double W, std::int32_t N, std::int32_t M) {
  debug_name("INTEGF");
  for (std::int32_t i = 0; i < N; ++i) {
    // A masked row keeps the F it came with, since F accumulates over calls and is not cleared
    // here.
    if (IFLAG[i] == 0) continue;
    const double* col = B + static_cast<std::int64_t>(M) * i;
    double sum = 0.0;
    for (std::int32_t j = 0; j < M; ++j) sum += col[j] * S[j];
    F[i] += W * sum;
  }
}

}  // namespace golt
