// OUTSEL: the chosen-step block of the graphics file.
//   -1 and the step (2I6)
//   per node, in node order: 6 or 7 values (1P7E13.5)
//   -1 (I6)
#include "output/chosen_step.hpp"

#include "output/result_files.hpp"

#include <cmath>
#include <vector>

#include "base/common_records.hpp"
#include "base/platform/format.hpp"
#include "base/platform/units.hpp"
#include "output/result_numbers.hpp"

namespace golt {

bool chosen_step_selected(std::int32_t K) {
  const STPSEL_t& w = STPSEL;
  if (K < w.KSTFIR || K > w.KSTLAS) return false;
  if (w.KSTINT == 1) return true;
  // An interval of 0 is refused at input; should one get here, only the
  // first step of the window is taken rather than dividing by it.
  if (w.KSTINT == 0) return K == w.KSTFIR;
  return (static_cast<std::int64_t>(K) - w.KSTFIR) % w.KSTINT == 0;
}

void OUTSEL(const double* GNODE, std::int32_t NP, const double* CCORD, const double* CORD,
            std::int32_t KKORAK, std::int32_t IUNIT, const std::int32_t* NEL, std::int32_t NET,
            std::int32_t NDIM, double /*TIME*/, const double* SHEAR, std::int32_t NETIP, double PENALT) {
  if (!chosen_step_selected(KKORAK)) return;
  // The pressure of the other result formats: in the mixed form the nodes
  // without a pressure of their own take their element's corner mean.
  const std::vector<double> P =
      NETIP != 0 ? result_pressures(GNODE, NP, NET, NEL, NDIM, NETIP, PENALT) : std::vector<double>{};
  const bool shear = WALMOT.MODMOT == 4;
  fio::write_fmt(IUNIT, "(2I6)", {-1, KKORAK});
  std::vector<fio::Item> buf;
  buf.reserve(7);
  for (std::int64_t N = 1; N <= NP; ++N) {
    const double* g = GNODE + 12 * (N - 1);
    const double* c = CCORD + 3 * (N - 1);
    const double* x = CORD + 3 * (N - 1);
    buf.clear();
    buf.emplace_back(c[0] - x[0]);
    buf.emplace_back(c[1] - x[1]);
    buf.emplace_back(g[1]);
    buf.emplace_back(g[3]);
    buf.emplace_back(P.empty() ? g[7] : P[N - 1]);
    buf.emplace_back(g[11]);
    if (shear) {
      const double* s = SHEAR + 3 * (N - 1);
      buf.emplace_back(std::sqrt(s[0] * s[0] + s[1] * s[1]));
    }
    resnum::write_line(IUNIT, "(1P7E13.5)", "(1P7E13.5E3)", buf);
  }
  fio::write_fmt(IUNIT, "(I6)", {-1});
}

std::string chosen_step_input_error() {
  if (PRTSEL.INDSC == 1 && STPSEL.KSTINT == 0)
    return "RESTART-CARD: KSTINT (COLUMNS 6-10) MUST NOT BE 0 WHEN INDSC = 1: "
           "IT IS THE STEP INTERVAL OF THE CHOSEN-STEP OUTPUT";
  return {};
}

}  // namespace golt
