// Assembly routing of the element loops: one element matrix and vector go
// to the Sparse Assembler (INDSPA = 1, with the right-hand side), to the
// right-hand side alone (INDFAC = 1 after iteration 0: the factors of
// iteration 0 are reused; or a matrix whose factors the caller keeps from
// an earlier step), to the symmetric skyline (INDSYM = 1, the mean of
// S and its transpose packed by PACKUT) or to the unsymmetric pair (ADDSTF).
#pragma once
#include <cstdint>

#include "base/step_context.hpp"
#include "solvers/assembly.hpp"

namespace golt::loop {

class AssemblyRoute {
 public:
  struct Options {
    bool sparse = true;            // the loop may go to the Sparse Assembler
    bool rhs_only = true;          // INDFAC = 1 reuses the factors after iteration 0
    bool mean_on_sparse = false;   // INDSYM = 1 also takes the mean on the sparse path
    bool matrix_kept = false;      // the factors of the matrix are in hand: the right-hand side alone
  };

  AssemblyRoute(const StepContext& s, const IterationState& it) : AssemblyRoute(s, it, Options{}) {}
  AssemblyRoute(const StepContext& s, const IterationState& it, Options o);

  // Opens the Sparse Assembler's store for this call on the sparse route.
  void begin() const;

  // Adds one element: S(ND, ND) column-major, F(ND), LM(ND) (0 = no
  // equation). Where the route takes the mean of S and its transpose it does
  // so over the leading `own` rows and columns (the entries an element can
  // fill; the rest are zero).
  void add(double* S, const double* F, const std::int32_t* LM, int ND, int own) const;
  void add(double* S, const double* F, const std::int32_t* LM, int ND) const { add(S, F, LM, ND, ND); }

  bool sparse = false;     // Sparse Assembler + right-hand side
  bool rhs_only = false;   // right-hand side alone
  bool symmetric = false;  // symmetric skyline
  bool mean_sparse = false;

 private:
  AssemblyTarget target_;
  double* packed_ = nullptr;  // PACKUT scratch, grown to the largest order met
};

// Makes S(ND, ND) the mean of itself and its transpose over the leading n
// rows and columns: both triangles (`both`), or the upper one alone (all
// that PACKUT reads).
void mean_with_transpose(double* S, int ND, int n, bool both);

}  // namespace golt::loop
