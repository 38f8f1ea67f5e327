// MINV: in-place inverse of a small dense matrix with its determinant.
#pragma once
#include <cstdint>

namespace golt {

// Gauss-Jordan elimination with complete pivoting. A is N x N, column-major
// (A(I,J) = A[(J-1)*N + I-1]); on return it holds the inverse and D the
// determinant of the input, sign included. A zero pivot returns D = 0 with A
// partly transformed. L and M are work vectors of N entries (the pivot rows
// and columns on return). No allocation.
void MINV(double* A, std::int32_t N, double& D, std::int32_t* L, std::int32_t* M);

}  // namespace golt
