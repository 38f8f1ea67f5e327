// The isotropic elastic matrix and the stiffness of one integration point,
// used by every solid element of the family.
//
// Six-component strains and stresses are in the order 11, 22, 33, 12, 23, 13
// with engineering shear strains (twice the tensor component). A
// strain-displacement matrix B(LD, ND) has one row per strain component and
// one column per element degree of freedom, node by node (x, y, z).
//
// The element matrix is kept packed: its upper triangle row by row,
// (1,1), (1,2) ... (1,ND), (2,2) ... (ND,ND), ND(ND+1)/2 values, entry
// (i, j), j >= i, at position (i-1) ND - (i-1)(i-2)/2 + (j-i+1); ADDSTS
// (solvers/assembly.hpp) assembles that form.
#pragma once
#include <cstdint>

namespace golt {

// D(6, 6), column-major, of Young's modulus E and Poisson's ratio NU:
// D11 = E (1 - NU) / ((1 + NU)(1 - 2 NU)) on the normal diagonal,
// NU D11 / (1 - NU) between the normal components, and the shear modulus
// D11 (1 - 2 NU) / (2 (1 - NU)) on the shear diagonal; every other entry 0.
// NU = 0.5 or 1 divides by zero (the solid loops pass 0.49).
void ELAS6(double* D, double E, double NU);

// SP += W B^T D B over the packed upper triangle of the ND degrees of
// freedom, NS strain components used (at most 6), B(LD, ND) and D(LD, NS)
// column-major. Rows and columns whose LM entry is 0 are skipped and their
// packed positions left as they are (a negative LM entry counts as an
// equation). With IDEBUG > 0 it prints " INTEGK" at every call.
void INTEGK(double* SP, const double* B, const double* D, const std::int32_t* LM, double W,
            std::int32_t ND, std::int32_t NS, std::int32_t LD);

}  // namespace golt
