// Assembly routing of the element loops (assembly_route.hpp).
#include "elements/loop/assembly_route.hpp"

#include <cstddef>
#include <vector>

#include "base/common_records.hpp"
#include "solvers/sparse_assembler/sparse_assembler.hpp"

namespace golt::loop {

namespace {
// PACKUT scratch of every loop: grown once to the largest element order,
// then reused (no allocation per element or per call).
double* packed_scratch(int ND) {
  static std::vector<double> packed;
  // The upper triangle with its diagonal takes ND(ND+1)/2 entries, 465 for ND = 30. Growing may
  // move the buffer, so a pointer handed out earlier holds only until a larger order is requested.
  const std::size_t need = static_cast<std::size_t>(ND) * (static_cast<std::size_t>(ND) + 1) / 2;
  if (packed.size() < need) packed.resize(need);
  return packed.data();
}
}  // namespace

AssemblyRoute::AssemblyRoute(const StepContext& s, const IterationState& it, Options o)
    : target_{s.AU, s.AL, s.R, s.MAXA} {
  // Settled first, because the three flags below depend on it; a kept matrix rules the sparse
  // route out and forces rhs_only.
  sparse = !o.matrix_kept && o.sparse && SPRSOL.INDSPA == 1;
  rhs_only = o.matrix_kept || (!sparse && o.rhs_only && it.INDFAC == 1 && it.ITER > 0);
  symmetric = !sparse && SOLFLG.INDSYM == 1;
  mean_sparse = sparse && o.mean_on_sparse && SOLFLG.INDSYM == 1;
  if (symmetric && !rhs_only) packed_ = packed_scratch(s.ic->NDES);
}

void AssemblyRoute::begin() const {
  if (sparse) sparse_init(0);
}

// Averages the leading n by n block of the column-major S in place, ND being its column length: 4
// above and 6 below the diagonal give 5 above, and below too when both is set.
void mean_with_transpose(double* S, int ND, int n, bool both) {
  for (int c = 0; c < n; ++c)
    for (int r = 0; r < c; ++r) {
      double& up = S[r + static_cast<std::size_t>(c) * ND];
      double& lo = S[c + static_cast<std::size_t>(r) * ND];
      const double v = (up + lo) / 2.0;
      up = v;
      if (both) lo = v;
    }
}

void AssemblyRoute::add(double* S, const double* F, const std::int32_t* LM, int ND, int own) const {
  if (sparse) {
    if (mean_sparse) mean_with_transpose(S, ND, own, true);
    sparse_add_element(ND, LM, S);
    ADDRHS(target_.R, F, LM, ND);
  } else if (rhs_only) {
    // Tested before symmetric, since both flags can be set together and the constructor then
    // fetches no packed scratch.
    ADDRHS(target_.R, F, LM, ND);
  } else if (symmetric) {
    mean_with_transpose(S, ND, own, false);
    PACKUT(S, packed_, ND);
    ADDSTS(target_.AU, target_.MAXA, target_.R, packed_, F, LM, ND, 1);
  } else {
    ADDSTF(target_.AU, target_.R, target_.AL, S, F, target_.MAXA, LM, ND, 1);
  }
}

}  // namespace golt::loop
