// The time term of the element loops (elements/loop/layout.hpp): the mass
// block enters the matrix as M / DT and the residual as M (u - u_old) / DT in
// a transient run, and not at all in a steady one.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "driver/iteration_driver.hpp"
#include "driver/platform/stop.hpp"

namespace golt::loop {

struct TimeTerm {
  bool transient = false;
  double DT = 1.0;
  double rate = 0.0;  // 1/DT in a transient run, else 0

  static TimeTerm of(const StepContext& s) {
    TimeTerm t;
    t.transient = s.ic->NSTAC == 0;
    t.DT = s.DT[s.IPER - 1];
    t.rate = t.transient ? 1.0 / t.DT : 0.0;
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
  refuse_zero_step(routine, s.ic->NSTAC, s.DT[s.IPER - 1]);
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

}  // namespace golt::loop
