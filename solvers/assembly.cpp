// ADDSTF, PACKUT, ADDSTS, ADDRHS, and assemble_element on the step's route.
//
// Called once per element per iteration, so each routine makes one pass over
// the element rows and columns and allocates nothing. Equation numbers below 1
// are rows without an equation (prescribed or absent degrees of freedom):
// every routine drops them, so no write can land outside the global arrays.
// An element may list one equation on two of its rows (collapsed elements);
// both layouts then hold the same global matrix as a dense assembly.
#include "solvers/assembly.hpp"

#include <cstdint>
#include "base/common_records.hpp"
#include "solvers/linear_system.hpp"

namespace golt {

void ADDSTF(double* AU, double* R, double* AL, const double* S, const double* FE,
            const std::int32_t* MAXA, const std::int32_t* LM, std::int32_t ND, std::int32_t KMAT) {
  if (DEBUGF.IDEBUG > 0) debug_name("ADDSTF");
  double* au = AU ? AU - 1 : nullptr;  // 1-based; null when only R is added
  double* al = AL ? AL - 1 : nullptr;
  double* r = R - 1;
  const std::int64_t nd = ND;
  for (std::int64_t i = 0; i < nd; ++i) {
    const std::int32_t c = LM[i];
    if (c <= 0) continue;
    r[c] += FE[i];
    if (KMAT == 0) continue;
    // Column c of U and row c of L share the addresses MAXA(c) - c + row.
    const std::int64_t base = static_cast<std::int64_t>(MAXA[c - 1]) - c;
    const double* s_col = S + i * nd;  // S(., i)
    const double* s_row = S + i;       // S(i, .), stride nd
    for (std::int64_t j = 0; j < nd; ++j) {
      const std::int32_t rr = LM[j];
      if (rr <= 0 || rr > c) continue;
      const std::int64_t a = base + rr;
      au[a] += s_col[j];        // global (rr, c) <- S(j, i)
      al[a] += s_row[j * nd];   // global (c, rr) <- S(i, j)
    }
  }
}

void PACKUT(const double* S, double* SP, std::int32_t ND) {
  const std::int64_t nd = ND;
  std::int64_t k = 0;
  for (std::int64_t i = 0; i < nd; ++i)
    for (std::int64_t j = i; j < nd; ++j) SP[k++] = S[i + j * nd];
}

void ADDSTS(double* AU, const std::int32_t* MAXA, double* R, const double* SP, const double* FE,
            const std::int32_t* LM, std::int32_t ND, std::int32_t KMAT) {
  double* au = AU ? AU - 1 : nullptr;  // 1-based; null when only R is added
  double* r = R - 1;
  const std::int64_t nd = ND;
  if (KMAT == 0) {
    for (std::int64_t i = 0; i < nd; ++i)
      if (LM[i] >= 1) r[LM[i]] += FE[i];
    return;
  }
  const double* sp = SP;  // packed row i starts here: S(i,i), S(i,i+1), ...
  for (std::int64_t i = 0; i < nd; ++i) {
    const std::int32_t ri = LM[i];
    if (ri >= 1) {
      for (std::int64_t j = i; j < nd; ++j) {
        const std::int32_t rj = LM[j];
        if (rj <= 0) continue;
        const std::int32_t lo = ri < rj ? ri : rj;
        const std::int32_t hi = ri < rj ? rj : ri;
        // Two element rows on one equation (a collapsed element) meet the
        // global diagonal from both sides: S(i,j) + S(j,i) = 2 S(i,j).
        const double v = (ri == rj && j != i) ? 2.0 * sp[j - i] : sp[j - i];
        au[static_cast<std::int64_t>(MAXA[hi - 1]) + hi - lo] += v;
      }
      r[ri] += FE[i];
    }
    sp += nd - i;  // a row without equation still takes its packed entries
  }
}

void ADDRHS(double* R, const double* FE, const std::int32_t* LM, std::int32_t ND) {
  double* r = R - 1;
  for (std::int32_t i = 0; i < ND; ++i)
    if (LM[i] > 0) r[LM[i]] += FE[i];
}

void assemble_element(const AssemblyTarget& target, const double* S, double* SP, const double* FE,
                      const std::int32_t* LM, std::int32_t ND, std::int32_t ITER) {
  LinearSystem sys(flow_route(), target.AU, target.AL, target.R, target.MAXA, 0, 0);
  sys.rhs_only = !sys.sparse && SOLFLG.INDFAC == 1 && ITER > 0;
  sys.packed = SP;
  // The matrix is added as it stands: no mean is taken (`add` writes S only
  // where it takes one).
  sys.add(const_cast<double*>(S), FE, LM, ND);
}

}  // namespace golt
