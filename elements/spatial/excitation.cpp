// Excitation model. With u = (V + 0.085)/0.12 the scaled potential, the
// source is -0.12 u (2600 (u - 0.13)(u - 1) + 1000 w): a cubic with roots 0,
// 0.13 and 1, damped by the recovery variable w, which relaxes towards u at
// the rate 13.2 per unit time. The constants are the single-precision values
// the model was calibrated with.
//
// Both equations are stepped explicitly: at the start of a step w by
// forward Euler from the step-start potential, then the source S(V, w) of
// that potential with the new w enters the step's heat rows (backward Euler
// in the rest). Under BDF2 that explicit source must stand for the end of
// the step to second order, as the time term does: the source takes the
// potential extrapolated to the step's end, V(n) + w (V(n) - V(n-1)), and
// w the two-step Adams-Bashforth step, w = DT / DTPREV. (The previous
// values the loops' time term takes, u* = V(n) + BETA (V(n) - V(n-1)), are
// no estimate of any time of the step: the source at u*, like the source
// at V(n), left the potential first order.)
#include "elements/spatial/excitation.hpp"

namespace golt {

namespace {
constexpr double V_SHIFT = 0.08500000089406967;
constexpr double V_SCALE = 0.11999999731779099;
constexpr double A_ROOT = 0.12999999523162842;
constexpr double CUBIC = 2599.9999046325684;
constexpr double RECOVERY = 1000.0;
constexpr double RATE = 13.199999928474426;
}  // namespace

void EXCREC(double* W, std::int32_t NP, const double* GNODE, std::int32_t KKORAK, double DT,
            const double* UPREV2, double OMEGA) {
  if (NP < 1) return;
  if (KKORAK == 1)
    for (std::int64_t n = 0; n < NP; ++n) W[3 * n] = W[3 * n + 1] = 0.0;
  const double f = RATE * DT;
  // A step longer than the recovery's own time 1/13.2 relaxes w to u: the
  // explicit step would carry w past u (w' - u = (1 - f)(w - u)), and past
  // f = 2 further from it at every step, without bound (a heat run on
  // tetrahedra at DT = 1, whose temperatures the source then reaches in
  // iteration 0 of each step, lost its field to the source's growth, 1E+40
  // by step 30, and ended normally on it).
  const bool relaxed = f >= 1.0;
  for (std::int64_t n = 0; n < NP; ++n) {
    const double V = GNODE[12 * n + 2 * 4 + 1];
    const double u = (V + V_SHIFT) / V_SCALE;
    const double w = W[3 * n];
    if (UPREV2 == nullptr) {
      W[3 * n] = relaxed ? u : w + f * (u - w);
      continue;
    }
    // BDF2: the step's own w and the source's potential, and w kept for the
    // next step's history.
    if (OMEGA > 0.0) {
      const double Vm = UPREV2[6 * n + 4];
      const double um = (Vm + V_SHIFT) / V_SCALE;
      W[3 * n] = relaxed ? u : w + f * ((1.0 + 0.5 * OMEGA) * (u - w) - 0.5 * OMEGA * (um - W[3 * n + 1]));
      W[3 * n + 2] = V + OMEGA * (V - Vm);
    } else {
      W[3 * n] = relaxed ? u : w + f * (u - w);
      W[3 * n + 2] = V;
    }
    W[3 * n + 1] = w;
  }
}

void EXCSRC(double* FE, const double* U0, const double* W, const std::int32_t* NEL,
            std::int32_t NDIM, std::int32_t NBREL, std::int32_t NPRES, const double* share) {
  if (NDIM < 1) return;
  const std::int64_t base = 3 * static_cast<std::int64_t>(NDIM) + NPRES;
  const std::int32_t* nodes = NEL + static_cast<std::int64_t>(NBREL - 1) * (NDIM + 1);
  for (std::int64_t i = 0; i < NDIM; ++i) {
    const double w = W[3 * static_cast<std::int64_t>(nodes[i] - 1)];
    const double s = U0[base + i] + V_SHIFT;
    const double u = s / V_SCALE;
    FE[base + i] += (0.0 - CUBIC * (A_ROOT - u) * (1.0 - u) - RECOVERY * w) * s * share[i];
  }
}

void EXCNOD(double* F, const double* Q, const double* W, std::int32_t N) {
  for (std::int64_t i = 0; i < N; ++i) {
    const double s = Q[22 * i + 8] + V_SHIFT;
    const double u = s / V_SCALE;
    F[i] += 0.0 - CUBIC * s * (A_ROOT - u) * (1.0 - u) - RECOVERY * W[3 * i] * s;
  }
}

}  // namespace golt
