#include "motion/pulsating_chamber.hpp"

#include <algorithm>
#include <cmath>

#include "base/common_records.hpp"
#include "base/time_functions.hpp"
#include "motion/wall_velocity.hpp"

namespace golt {

namespace {
constexpr double TWO_PI = 6.283185307179586;
constexpr double PI = 3.141592653589793;

double chamber_k() {
  const double a = std::cbrt(1.0 + WALMOT.VOLCHG);
  return (a - 1.0) / (a + 1.0);
}
}  // namespace

void PULMSH(double* GNODE, const double* CORD, double* CCORD, const std::int32_t* ID, double T,
            std::int32_t NP, const std::int32_t* NZAD, std::int32_t NUMZAD) {
  if (WALMOT.MODMOT == 0) return;
  const double w = TWO_PI / WALMOT.TPERM;
  const double k = chamber_k();
  const double phi = w * (T - WALMOT.TPERM / 4.0);
  const double s = 1.0 + k * std::sin(phi);
  const double v = w * k * std::cos(phi);
  for (std::int64_t n = 0; n < NP; ++n)
    for (int i = 0; i < 3; ++i) CCORD[3 * n + i] = s * CORD[3 * n + i];
  // The walls move with the chamber: the exact rate of the positions above.
  give_wall_velocity(GNODE, ID, NP, 3, NZAD, NUMZAD, [&](std::int64_t n, double* rate) {
    for (int i = 0; i < 3; ++i) rate[i] = CORD[3 * (n - 1) + i] * v;
  });
}

double PULFLX(double T) {
  const double w = TWO_PI / WALMOT.TPERM;
  const double D = WALMOT.DMOT;
  const double V0 = WALMOT.VOLBAS + PI * D * D * D * 0.5 + 2500.0 * WALMOT.VOLCHG * 1.7071085623775817;
  const double k = chamber_k();
  const double psi = w * T;
  const double g = 1.0 + k * std::sin(psi);
  return 3.0 * w * V0 * k * g * g * std::cos(psi) / (PI * D * D * 0.25);
}

// Every prescribed value of a chamber run takes the inflow factor: the ground
// reads it through this hook, set when the program starts.
namespace {
[[maybe_unused]] const bool pulflx_hooked = (set_prescribed_motion_factor(PULFLX), true);
}  // namespace

double largest_inflow_factor() {
  if (!(WALMOT.TPERM != 0.0) || !std::isfinite(WALMOT.TPERM) || !(WALMOT.DMOT != 0.0)) return 0.0;
  // PULFLX over a period, sampled finely enough for its smooth profile
  // (sin and its square) to be within 1e-6 of its peak.
  constexpr int SAMPLES = 3600;
  double peak = 0.0;
  for (int i = 0; i < SAMPLES; ++i) peak = std::max(peak, std::fabs(PULFLX(WALMOT.TPERM * i / SAMPLES)));
  return peak;
}

}  // namespace golt
