// The nodal sums of the older heart-muscle elements (see the header).
#include "solid/material/older_nodal_sums.hpp"

#include <cmath>
#include <string>

#include "base/platform/stop.hpp"
#include "solid/material/material_records.hpp"
#include "solid/model/element_loop_parts.hpp"
#include "solid/muscle/frame_routines.hpp"

namespace golt {

// Gathers Gauss-point values into nodal sums and later turns the sums into means, for the plane
// and the spatial element alike. older_flags decides from SOLCOM and HOLZMT what a step collects;
// older_add_point and older_average must get the same flags, since both use them to pick the
// arrays they touch. The count NCNT ties the two together, as the number of points added and then
// as the divisor. The remaining routines stop the run or name a fault before bad node numbers or
// degenerate determinants reach the sums.
OlderFlags older_flags(std::int32_t KSTEP) {
  const SOLCOM_t& c = SOLCOM;
  const bool step = (c.ILOADH == 1 && KSTEP == c.KSTLOD) || (c.ILOADH == 2 && KSTEP == c.KSTREV);
  return {step && HOLZMT.ISTRTYPE == 1, step && HOLZMT.ISHRTYPE == 1};
}

void older_add_point(const OlderNodalSums& s, std::int32_t n, const OlderPoint& p, const OlderFlags& flags) {
  const std::int64_t i = n - 1;
  // Without hysteresis only lambda[0] is read, so the caller may leave the rest of the point
  // unset.
  if (SOLCOM.IHYSTN != 1) {
    s.SLF[i] += p.lambda[0];
    s.NCNT[i] += 1;
    return;
  }
  if (flags.stretch)
    for (int d = 0; d < s.NDIR; ++d) {
      double* col = s.FAC[d] + static_cast<std::int64_t>(s.LD) * i;
      col[0] += p.lambda[d];
      for (int I = 0; I < HOLZMT.NCURVESTR; ++I) col[1 + I] += p.F[d][I];
    }
  double mean = 0.0;
  for (int K = 0; K < s.NSHEAR; ++K) {
    mean += p.gamma[K];
    // SGM needs the mean of the gammas even when SHF is not collected, so the flag is tested after
    // the addition.
    if (!flags.shear) continue;
    // Column-major SHF(2, NP, NSHEAR): with NP = 10, node 3 and K = 1 the pair starts at 2 * (2 +
    // 10) = 24.
    double* at = s.SHF + 2 * (i + static_cast<std::int64_t>(s.NP) * K);
    at[0] += p.gamma[K];
    at[1] += p.shear_factor[K];
  }
  s.SLS[i] += p.lambda[1];
  s.SGM[i] += mean / s.NSHEAR;
  s.SLF[i] += p.lambda[0];
  s.NCNT[i] += 1;
}

void older_average(const OlderNodalSums& s, const OlderFlags& flags) {
  const bool hyst = SOLCOM.IHYSTN == 1;
  for (std::int64_t i = 0; i < s.NP; ++i) {
    const std::int32_t c = s.NCNT[i];
    // NCNT is not cleared here, so a second call on the same sums would divide again: 6 with c = 3
    // becomes 2, then 0.67.
    if (c <= 1) continue;
    s.SLF[i] /= c;
    if (!hyst) continue;
    s.SLS[i] /= c;
    s.SGM[i] /= c;
    if (flags.stretch)
      for (int d = 0; d < s.NDIR; ++d) {
        double* col = s.FAC[d] + static_cast<std::int64_t>(s.LD) * i;
        for (int r = 0; r <= HOLZMT.NCURVESTR; ++r) col[r] /= c;
      }
    if (flags.shear)
      for (int K = 0; K < s.NSHEAR; ++K) {
        double* at = s.SHF + 2 * (i + static_cast<std::int64_t>(s.NP) * K);
        at[0] /= c;
        at[1] /= c;
      }
  }
}

void older_check_element_nodes(const char* routine, const std::int32_t* NEL, int nodes, int stride,
                               std::int32_t NET, std::int32_t NP) {
  for (std::int32_t e = 1; e <= NET; ++e)
    for (int k = 1; k <= nodes; ++k) {
      const std::int32_t N = NEL[(k - 1) + stride * static_cast<std::int64_t>(e - 1)];
      if (N < 1 || N > NP)
        fatal(std::string(" ") + routine + ": element " + std::to_string(e) + ", node " + std::to_string(k) +
                  " is " + std::to_string(N) + ", outside 1.." + std::to_string(NP),
              EXIT_INPUT);
    }
}

int older_element_fault(double DET0, double REF_EXTENT, double DET, double CUR_EXTENT, int NDIM) {
  // Written as a negated >= so that a NaN ratio also counts as a fault; the reference is tested
  // first and wins when both are degenerate.
  if (!(std::fabs(solidloop::relative_det(DET0, REF_EXTENT, NDIM)) >= solidloop::DET_REL))
    return FRAME_FLAT_REFERENCE;
  if (!(std::fabs(solidloop::relative_det(DET, CUR_EXTENT, NDIM)) >= solidloop::DET_REL)) return FRAME_COLLAPSED;
  return FRAME_OK;
}

void older_point_check(const char* routine, std::int32_t e, int g, int fault) {
  if (fault == FRAME_OK) return;
  fatal(std::string(" ") + routine + ": element " + std::to_string(e) + ", point " + std::to_string(g) + ": " +
            frame_fault_text(fault),
        EXIT_INPUT);
}

}  // namespace golt
