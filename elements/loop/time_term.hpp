// The time term of the element loops (elements/loop/layout.hpp): the mass
// block enters the matrix as M A0 / DT and the residual as
// M A0 (u - u_old) / DT in a transient run, and not at all in a steady one.
//
// Backward Euler has A0 = 1 and u_old the state at the start of the step,
// GNODE(1). The second-order backward difference (BDF2, NSTAC = 2 on
// BASIC-DATA-1) with the steps DT = t(n+1) - t(n), DTPREV = t(n) - t(n-1),
// w = DT / DTPREV,
//   du/dt = [(1+2w)/(1+w) u(n+1) - (1+w) u(n) + w^2/(1+w) u(n-1)] / DT
//         = A0 (u(n+1) - u*) / DT,  A0 = (1+2w)/(1+w),
//   u* = u(n) + BETA (u(n) - u(n-1)),  BETA = w^2/(1+2w),
// which at a constant step is (3u - 4u(n) + u(n-1)) / (2 DT). The gather
// hands u* to the loops as their previous values (gather.cpp), so each loop
// keeps the one form M A0 (u - u_old) / DT for every scheme. The first
// transient step has no u(n-1) and takes backward Euler.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/common_records.hpp"
#include "base/step_context.hpp"
#include "base/platform/stop.hpp"
#include "elements/loop/layout.hpp"

namespace golt::loop {

struct TimeTerm {
  bool transient = false;
  double DT = 1.0;
  double A0 = 1.0;    // leading coefficient of the time difference (BDF2: 1.5 at a constant step)
  double rate = 0.0;  // A0/DT in a transient run, else 0

  static TimeTerm of(const StepContext& s) {
    TimeTerm t;
    t.transient = s.ic->NSTAC == 0;
    t.DT = s.step.DT;
    if (t.transient && s.UPREV2 != nullptr) t.A0 = TIMSCH.A0;
    t.rate = t.transient ? t.A0 / t.DT : 0.0;
    return t;
  }
  double matrix(double m) const { return m * rate; }
  double residual(double m, double now, double old) const { return m * (now - old) * rate; }
};

// A transient call (NSTAC = 0) with the time step DT = 0 stops the run
// (status 2) with a message naming ROUTINE: the inertia M (U - UOLD) / DT
// divides by it. Every loop and element body called with its own time step
// (library routines, which no deck check stands in front of) asks this
// before its first element.
inline void refuse_zero_step(std::string_view routine, std::int32_t NSTAC, double DT) {
  if (NSTAC == 0 && DT == 0.0)
    fatal(" " + std::string(routine) +
              ": TIME STEP DT = 0 IN A TRANSIENT CALL (NSTAC = 0): THE INERTIA M (U - UOLD) / DT DIVIDES BY IT",
          EXIT_INPUT);
}
inline void refuse_zero_step(std::string_view routine, const StepContext& s) {
  refuse_zero_step(routine, s.ic->NSTAC, s.step.DT);
}

// In the second iteration of the first step the plane loops make the time
// residual vanish (the matrix keeps its M/DT terms): the previous values are
// taken as the current ones.
inline bool first_step_second_iteration(const StepContext& s, const IterationState& it) {
  return s.ic->KKORAK == 1 && it.ITER == 1;
}
inline void previous_from_current(bool when, const double* UC, double* UO, int count) {
  if (when) std::copy_n(UC, count, UO);
}

// u* of one value (above): U1 its previous value GNODE(1), U2 the state two
// steps back, BETA the factor of the step (0: U1 itself, backward Euler).
inline double previous_of_scheme(double U1, double BETA, double U2) {
  return BETA == 0.0 ? U1 : U1 + BETA * (U1 - U2);
}

// The factor BETA of u* (above) in the step in hand: 0 unless a BDF2 step
// has its state two steps back.
inline double history_factor(const StepContext& s) {
  return s.UPREV2 != nullptr && s.ic->NSTAC == 0 ? TIMSCH.BETA : 0.0;
}

// At the start of step K, before GNODE(1) takes the current state: under
// BDF2 UPREV2 := GNODE(1) (the state two steps back for this step), on a
// moving mesh CORDO2 := CORDO (before CORDO takes the step's start), and the
// coefficients A0, BETA of this step from its DT and the last step's. A
// steady step (or a zero step) ends the history: the next transient step
// starts again with backward Euler. The history follows the steps taken,
// not their numbers: a negative NKORP lowers the numbers of the steps after
// it, so a step may carry the number of the one before it. Only the second
// pass of a repeated step (IREPT, the step driver's repeat flag at 0) keeps
// what its first pass set.
inline void advance_time_history(StepContext& s, double DT) {
  if (s.UPREV2 == nullptr || (s.repeat != nullptr && *s.repeat == 0)) return;
  // The start of the previous step, before CORDO takes this step's.
  if (s.CORDO2 != nullptr) std::copy_n(s.CORDO, 3 * static_cast<std::int64_t>(s.ic->NPT), s.CORDO2);
  TIMSCH.A0 = 1.0;
  TIMSCH.BETA = 0.0;
  TIMSCH.OMEGA = 0.0;
  if (s.ic->NSTAC != 0 || DT == 0.0) {
    TIMSCH.NHIST = 0;
    return;
  }
  if (TIMSCH.NHIST >= 1 && TIMSCH.DTPREV > 0.0) {
    const std::int64_t NP = s.ic->NPT;
    for (std::int64_t n = 1; n <= NP; ++n)
      for (int k = 1; k <= 6; ++k) s.UPREV2[6 * (n - 1) + (k - 1)] = gnode(s.GNODE, 1, k, n);
    const double w = DT / TIMSCH.DTPREV;
    TIMSCH.A0 = (1.0 + 2.0 * w) / (1.0 + w);
    TIMSCH.BETA = w * w / (1.0 + 2.0 * w);
    TIMSCH.OMEGA = w;
  }
  TIMSCH.NHIST = std::min(TIMSCH.NHIST + 1, 2);
  TIMSCH.DTPREV = DT;
}

}  // namespace golt::loop
