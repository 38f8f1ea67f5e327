// ADDINC, RELUPD, KONVER, KONVTO, and the scales of their floors.
//
// The tests compare the norm of the increment with the norm of the
// equation-ordered state over the equations of one kind of degree of
// freedom. Both norms are true roots of their sums. The floor of a kind is
// zero on the problem's own scale: FLOOR_RATIO times the kind's scale per
// equation. A kind passes without a line when state and increment are both
// below it (kinds without equations, kinds zero throughout), and an
// increment below it passes whatever the state (a kind that is zero but for
// rounding cannot shrink its increment relative to itself any further). So
// a deck converges the same in any consistent units: a fixed absolute floor
// would pass the whole field of a deck written in small units at iteration 0.
// In the penalty form the solve itself leaves rounding of about machine
// epsilon times PENALT / viscosity on the velocity scale (the penalty rows
// are that much stiffer than the viscous ones), and the temperature gets
// its share through the coupling: an increment at that rounding on the
// kind's scale passes too, so an EPSTR below it ends at the rounding rather
// than at the iteration limit.
// The components of the velocity are also judged against the velocity as a
// whole (KONVER's REFERENCE), and their scale is the larger of the run's
// own velocities and the velocity its pressure and body force drive
// (ConvergenceScales::of), so that the rounding a large pressure leaves in
// small velocities (a fluid at rest, a slow flow under gravity) passes.
#include "driver/convergence.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "base/common_records.hpp"
#include "base/platform/format.hpp"
#include "base/platform/units.hpp"

namespace golt {

namespace {

constexpr const char* NORM_EN =
    "(/,'      ITERATION = ',I5,5X,'NORM   = ',1PD12.4,/,"
    "'          NORM (',I3,') / NORM ( 0 )  = ',1PD12.4)";
constexpr const char* NORM_SR =
    "(/,'      ITERACIJA = ',I5,5X,'NORMA  = ',1PD12.4,/,"
    "'        NORMA (',I3,') / NORMA ( 0 )  = ',1PD12.4)";
constexpr int PASS_HISTORY_UNIT = 99;

double floor_of(double scale, std::int64_t equations, double ratio = FLOOR_RATIO) {
  return ratio * scale * std::sqrt(static_cast<double>(equations));
}

void write_norms(bool console, std::int32_t ISRPS, std::int32_t ITER, double n1, double q) {
  const char* layout = ISRPS == 1 ? NORM_EN : ISRPS == 0 ? NORM_SR : nullptr;
  if (!layout) return;
  if (console) {
    fio::write_fmt(fio::CONSOLE_OUT, layout, {ITER, n1, ITER, q});
  } else {
    // The pass test: the second language on unit 99 only, English on both.
    if (ISRPS == 1) fio::write_fmt(fio::CONSOLE_OUT, layout, {ITER, n1, ITER, q});
    fio::write_fmt(PASS_HISTORY_UNIT, layout, {ITER, n1, ITER, q});
  }
}

}  // namespace

void ConvergenceScales::start_step(const double* GNODE, const double* CORD, std::int32_t NP,
                                   double density, double viscosity, double gravity) {
  double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  for (int k = 0; k < 6; ++k) peak_[k] = 0.0;
  p_lo_ = p_hi_ = NP > 0 ? GNODE[7] : 0.0;
  for (std::int64_t n = 0; n < NP; ++n) {
    for (int k = 0; k < 6; ++k) peak_[k] = std::max(peak_[k], std::fabs(GNODE[12 * n + 2 * k + 1]));
    for (int c = 0; c < 3; ++c) {
      const double x = CORD[3 * n + c];
      lo[c] = n == 0 ? x : std::min(lo[c], x);
      hi[c] = n == 0 ? x : std::max(hi[c], x);
    }
  }
  add_state(GNODE, NP);
  length_ = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
  density_ = std::fabs(density);
  viscosity_ = std::fabs(viscosity);
  gravity_ = std::fabs(gravity);
}

void ConvergenceScales::add_solution(const double* X, const std::int32_t* ID, std::int32_t NP) {
  for (std::int64_t n = 0; n < NP; ++n)
    for (int k = 0; k < 6; ++k) {
      const std::int32_t e = ID[6 * n + k];
      if (e != 0) peak_[k] = std::max(peak_[k], std::fabs(X[e - 1]));
    }
}

void ConvergenceScales::add_state(const double* GNODE, std::int32_t NP) {
  for (std::int64_t n = 0; n < NP; ++n) {
    const double* g = GNODE + 12 * n;
    for (int k = 0; k < 3; ++k) peak_[k] = std::max(peak_[k], std::fabs(g[2 * k + 1]));
    p_lo_ = std::min(p_lo_, g[7]);
    p_hi_ = std::max(p_hi_, g[7]);
  }
}

void ConvergenceScales::set_penalty(double penalt, double smallest_viscosity) {
  rounding_ = penalt >= 1.0 && smallest_viscosity > 0.0
                  ? PENALTY_ROUNDING * DBL_EPSILON * penalt / smallest_viscosity
                  : 0.0;
}

double ConvergenceScales::floor_ratio(std::int32_t K) const {
  const bool rounded = (K >= 1 && K <= 3) || K == 5;
  return rounded ? std::max(FLOOR_RATIO, rounding_) : FLOOR_RATIO;
}

double ConvergenceScales::of(std::int32_t K) const {
  double U = std::max({peak_[0], peak_[1], peak_[2]});
  if (K >= 1 && K <= 3) {
    // The velocity a pressure P drives: where rho U^2 or mu U / L reaches P.
    const double P = std::max(p_hi_ - p_lo_, density_ * gravity_ * length_);
    double driven = 0.0;
    if (P > 0.0) {
      driven = density_ > 0.0 ? std::sqrt(P / density_) : HUGE_VAL;
      if (viscosity_ > 0.0 && length_ > 0.0) driven = std::min(driven, P * length_ / viscosity_);
      if (driven == HUGE_VAL) driven = 0.0;
    }
    return std::max(U, driven);
  }
  if (K == 4) return std::max(peak_[3], pressure_of_velocity(U));
  return K >= 5 && K <= 6 ? peak_[K - 1] : 0.0;
}

double ConvergenceScales::pressure_of_velocity(double U) const {
  const double inertial = density_ * U * U;
  return length_ > 0.0 ? std::max(inertial, viscosity_ * U / length_) : inertial;
}

double ConvergenceScales::velocity_of_pressure_range() const {
  const double range = p_hi_ - p_lo_;
  if (!(range > 0.0)) return 0.0;
  double U = density_ > 0.0 ? std::sqrt(range / density_) : 0.0;
  if (length_ > 0.0 && viscosity_ > 0.0) U = U > 0.0 ? std::min(U, range * length_ / viscosity_) : range * length_ / viscosity_;
  return U;
}

void ADDINC(double* GNODE, const double* X, const std::int32_t* ID, std::int32_t NP) {
  for (std::int64_t n = 0; n < NP; ++n)
    for (int k = 0; k < 5; ++k) {
      const std::int32_t e = ID[6 * n + k];
      if (e != 0) GNODE[12 * n + 2 * k + 1] += X[e - 1];
    }
}

void RELUPD(double* GNODE, const double* X, const std::int32_t* ID, std::int32_t NP,
            std::int32_t /*IPCODE*/) {
  if (!(SEGPAR.RELAXW > 0.0 && SEGPAR.RELAXW < 1.0)) SEGPAR.RELAXW = 0.999;
  SEGPAR.CMIX1 = SEGPAR.CMIX2 = SEGPAR.CMIX3 = 0.0;
  const double W = SEGPAR.RELAXW;
  const double W1 = 1.0 - W;
  for (std::int64_t n = 0; n < NP; ++n)
    for (int k = 0; k < 5; ++k) {
      const std::int32_t e = ID[6 * n + k];
      if (e != 0) {
        double& g = GNODE[12 * n + 2 * k + 1];
        g = W * g + W1 * X[e - 1];
      }
    }
}

double velocity_reference(const double* V0, const std::int32_t* ID, std::int32_t NP,
                          std::int32_t NDOF) {
  double reference = 0.0;
  for (int K = 1; K <= 3; ++K) {
    double s = 0.0;
    std::int64_t m = 0;
    for (std::int64_t n = 0; n < NP; ++n) {
      const std::int32_t e = ID[NDOF * n + (K - 1)];
      if (e != 0) {
        s += V0[e - 1] * V0[e - 1];
        ++m;
      }
    }
    if (m > 0) reference = std::max(reference, std::sqrt(s / static_cast<double>(m)));
  }
  return reference;
}

void KONVER(const double* V0, const double* V1, std::int32_t& ICONV, std::int32_t K,
            const std::int32_t* ID, std::int32_t ITER, std::int32_t NP, double EPS,
            std::int32_t ISRPS, std::int32_t NDOF, double SCALE, double REFERENCE, double FLOOR) {
  double s0 = 0.0, s1 = 0.0;
  std::int64_t m = 0;
  for (std::int64_t n = 0; n < NP; ++n) {
    const std::int32_t e = ID[NDOF * n + (K - 1)];
    if (e != 0) {
      s0 += V0[e - 1] * V0[e - 1];
      s1 += V1[e - 1] * V1[e - 1];
      ++m;
    }
  }
  const double n0 = std::sqrt(s0), n1 = std::sqrt(s1);
  const double floor = floor_of(SCALE, m, FLOOR);
  if (n0 <= floor && n1 <= floor) {
    ICONV = 1;
    return;
  }
  const double against = std::max(n0, REFERENCE * std::sqrt(static_cast<double>(m)));
  ICONV = n1 <= EPS * against || n1 <= floor ? 1 : 0;
  write_norms(true, ISRPS, ITER, n1, n1 / n0);
}

void KONVTO(const double* V0, const double* V1, std::int32_t& ICONV, std::int32_t K,
            const std::int32_t* ID, std::int32_t ITER, std::int32_t NP, double EPS,
            std::int32_t ISRPS, std::int32_t NDOF, double RELAXW, double SCALE,
            double REFERENCE, PassTestNorms* NORMS) {
  const double W1 = 1.0 - RELAXW;
  if (NORMS != nullptr) *NORMS = PassTestNorms{};
  double s0 = 0.0, s1 = 0.0;
  std::int64_t m = 0;
  for (std::int64_t n = 0; n < NP; ++n) {
    const std::int32_t e = ID[NDOF * n + (K - 1)];
    if (e != 0) {
      const double change = W1 * (V1[e - 1] - V0[e - 1]);
      const double after = V0[e - 1] + change;
      s0 += after * after;
      s1 += change * change;
      ++m;
    }
  }
  const double n0 = std::sqrt(s0), n1 = std::sqrt(s1);
  const double floor = floor_of(SCALE, m);
  if (n0 <= floor && n1 <= floor) {
    ICONV = 1;
    return;
  }
  const double q = n1 / n0;
  write_norms(false, ISRPS, ITER, n1, q);
  const double against = std::max(n0, REFERENCE * std::sqrt(static_cast<double>(m)));
  ICONV = n1 < EPS * against || n1 <= floor ? 1 : 0;
  if (NORMS != nullptr) *NORMS = PassTestNorms{n1, std::max(EPS * against, floor)};
}

double node_velocity_reference(const double* GNODE, const std::int32_t* IDKOD, std::int32_t NP) {
  double reference = 0.0;
  for (int k = 0; k < 3; ++k) {
    double s = 0.0;
    std::int64_t m = 0;
    for (std::int64_t n = 0; n < NP; ++n) {
      if (IDKOD[6 * n + k] != 0) continue;
      const double v = GNODE[2 * (6 * n + k) + 1];
      s += v * v;
      ++m;
    }
    if (m > 0) reference = std::max(reference, std::sqrt(s / static_cast<double>(m)));
  }
  return reference;
}

}  // namespace golt
