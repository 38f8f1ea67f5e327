// Small dense matrix routines of the solid and heart-muscle element
// routines:
//   MULTPC (also MULTIPABC)  C = A B with a check of the inner dimensions;
//   INTEGF                   F += W B^T S under a row mask (the internal
//                            force of one integration point).
// Matrices are 64-bit reals, column-major, the row count the leading
// dimension. Neither routine allocates.
#pragma once
#include <cstdint>

namespace golt {

// C(I1, J2) = A(I1, J1) B(I2, J2), each entry summed in increasing k. When
// J1 != I2 the dimension message goes to unit IUNIT (an empty line,
// " WRONG DIMENSIONS FOR MATRIX MULTIPLICATION", " J1 SHOULD BE EQ. TO I2,
// J1,J2=" with J1 and I2 in two I5 fields, " STOP IN SUBROUTINE MULTIPABC")
// and the run stops (EXIT_FATAL), C untouched. I1 < 1 returns at once; J2 < 1
// leaves C untouched; J1 = 0 sets every C(i, j) to 0. C must not overlap A or B.
void MULTPC(const double* A, const double* B, double* C, std::int32_t I1, std::int32_t J1,
            std::int32_t I2, std::int32_t J2, std::int32_t IUNIT);

// The same routine under its second name.
inline void MULTIPABC(const double* A, const double* B, double* C, std::int32_t I1, std::int32_t J1,
                      std::int32_t I2, std::int32_t J2, std::int32_t IUNIT) {
  MULTPC(A, B, C, I1, J1, I2, J2, IUNIT);
}

// F(i) += W sum_j B(j, i) S(j), j = 1..M, for every i = 1..N with
// IFLAG(i) != 0. B is (M, N). X is not read. With IDEBUG > 0 the debug name
// " INTEGF" is written to the console first.
void INTEGF(const double* X, double* F, const double* B, const double* S, const std::int32_t* IFLAG,
            double W, std::int32_t N, std::int32_t M);

}  // namespace golt
