// Element assembly into the in-core skyline layouts and the right-hand side.
//
// Every element loop hands over one element contribution: the order ND, the
// element matrix S(ND, ND) column-major (row i belongs to the element's i-th
// equation, column j to its j-th degree of freedom), the element vector
// FE(ND) and the equation list LM(ND), where a number below 1 means that row
// and column have no equation and are dropped. The routines keep no state,
// allocate nothing and trust the profile to have been built from the same
// equation numbers (solvers/skyline_profile.hpp).
//
//   ADDSTF  unsymmetric pair: AU(upper, by columns) and AL(lower, by rows)
//   PACKUT  packs the upper triangle of S row by row into SP
//   ADDSTS  symmetric skyline from the packed SP (S is taken as symmetric)
//   ADDRHS  right-hand side only
//
// The element loops do not call these themselves: they add through the
// linear system of the step (solvers/linear_system.hpp; loop::AssemblyRoute
// in elements/loop/), which chooses among them. assemble_element() below is
// that system's route for a caller that hands S over as it stands.
#pragma once
#include <cstdint>

namespace golt {

// KMAT = 0 adds only FE; any other value also adds S.
void ADDSTF(double* AU, double* R, double* AL, const double* S, const double* FE,
            const std::int32_t* MAXA, const std::int32_t* LM, std::int32_t ND, std::int32_t KMAT);

// SP receives ND*(ND+1)/2 values: S(1,1..ND), S(2,2..ND), ..., S(ND,ND).
void PACKUT(const double* S, double* SP, std::int32_t ND);

void ADDSTS(double* AU, const std::int32_t* MAXA, double* R, const double* SP, const double* FE,
            const std::int32_t* LM, std::int32_t ND, std::int32_t KMAT);

void ADDRHS(double* R, const double* FE, const std::int32_t* LM, std::int32_t ND);

// The arrays assemble_element adds into. AL is used only by the
// unsymmetric pair; on the sparse path the matrix goes to the Sparse
// Assembler and only R is used.
struct AssemblyTarget {
  double* AU = nullptr;
  double* AL = nullptr;
  double* R = nullptr;
  const std::int32_t* MAXA = nullptr;
};

// Adds one element on the route of the step's system (flow_route()):
//   sparse route               the Sparse Assembler takes S, then ADDRHS;
//   INDFAC = 1 and ITER > 0    ADDRHS alone (the factors of iteration 0 stay);
//   symmetric skyline          PACKUT into SP, then ADDSTS;
//   otherwise                  ADDSTF.
// S is added as it stands: on the symmetric skyline its upper triangle
// (the caller makes S symmetric first where it must). SP is the caller's
// packed scratch of at least ND*(ND+1)/2 values; when null, a scratch of the
// system's module is used (grown once to the largest element, then reused).
void assemble_element(const AssemblyTarget& target, const double* S, double* SP, const double* FE,
                      const std::int32_t* LM, std::int32_t ND, std::int32_t ITER);

// The sparse part of the route: adds S by LM into the Sparse Assembler.
void assemble_element_sparse(const double* S, const std::int32_t* LM, std::int32_t ND);

}  // namespace golt
