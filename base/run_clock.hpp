// The run clock: where a run starts, and the walk of its periods and steps.
//
// The TIME-STEP-CARDs give NPER periods of constant step size: period I
// makes NKORP(I) steps of DT(I). The step number K counts the steps across
// the periods; a period with NKORP(I) < 0 makes no step and lowers the
// numbers of the steps after it by -NKORP(I) (so a number may come again),
// one with NKORP(I) = 0 adds nothing. A run from rest starts at K = 0 and
// time 0; a continued run (IREST = 3) at the step and time of its restart
// file. The time of a step is the start time plus the DT of every step up to
// it, added one step at a time (the sums an uninterrupted run forms, so a
// continued run's times are the ones it would have had); the start time
// INITIAL.UNV gives (INITUN = 1), carried on from run to run, is added to
// that sum apart (`at`).
//
// RunClock::next is the one walk of the periods: the step loop (TIMLOP)
// takes its steps from it, and every check and estimate that needs the
// steps or the times the run reaches (the deck checks, the explicit step's
// stable-step estimate and blow-up watch, the wall-face rule, the iteration
// driver's last step) walks the same clock; the checks that judge time
// tables against the run's span take its end as the periods state it
// (stated_end). The radial expansion's restart
// of the time at step 2 (motion/wall_motion.hpp) is the step loop's own
// (restart_time); the checks' walks do not see it.
#pragma once
#include <cstdint>

#include "base/common_records.hpp"

namespace golt {

// ---- where the run starts ---------------------------------------------------

// IREST as read (0 check only, 1 solve, 2 solve and keep the file, 3
// continue from it and keep it), and where a continued run starts (set by
// the restart file's reader, driver/restart_file.hpp).
struct RSTFIL_t {
  std::int32_t IREST = 0;
  std::int32_t K0 = 0;   // steps before this run (the file's step)
  double TIME0 = 0.0;    // the time of that step
  // The start time its steps added to their time ("INITIAL.UNV"'s, carried
  // on from run to run), kept apart from TIME0 so that the times of the
  // continued steps are the sums the uninterrupted run forms.
  double TIME_OFFSET = 0.0;
};
inline RSTFIL_t RSTFIL;

inline bool restart_file_kept() { return RSTFIL.IREST == 2 || RSTFIL.IREST == 3; }
inline bool run_continues() { return RSTFIL.IREST == 3; }
// The step count and time the period loop starts from (0 from rest).
inline std::int32_t steps_before_run() { return run_continues() ? RSTFIL.K0 : 0; }
inline double time_before_run() { return run_continues() ? RSTFIL.TIME0 : 0.0; }
// The start time every step adds to its time: "INITIAL.UNV"'s (INITUN =
// 1), or the one a continued run carries on from its restart file.
inline double start_time_offset() {
  return INIUNV.INITUN == 1 ? INIUNV.TIMINI : run_continues() ? RSTFIL.TIME_OFFSET : 0.0;
}
inline bool start_time_shifted() { return INIUNV.INITUN == 1 || start_time_offset() != 0.0; }
// True at the first step this run makes, from rest or continued.
inline bool first_step_of_run(std::int32_t K) { return K == steps_before_run() + 1; }

// ---- the walk -----------------------------------------------------------------

// One step of the run, as the clock reaches it.
struct RunStep {
  std::int32_t period = 0;     // I, from 1 (0: before the first step)
  std::int32_t in_period = 0;  // its place in the period, from 1
  std::int32_t number = 0;     // K, the step number (may repeat after a negative NKORP)
  std::int32_t made = 0;       // the steps of this run up to it, from 1: never repeats
  double time = 0.0;           // the summed time, without the start time offset
  double DT = 0.0;             // DT(I), the step's size
  // The step before it in this run: its number and DT (at the run's first
  // step, the start step and DT = 0: a continued run's earlier steps are
  // its restart file's).
  std::int32_t previous_number = 0;
  double previous_DT = 0.0;
};

struct RunClock {
  // Where the clock starts: the steps before the run (a continued run's
  // restart file step), the summed time of that step, and the start time
  // every step's time adds (0: none).
  std::int32_t steps = 0;
  double before = 0.0;
  double offset = 0.0;
  // The periods: NKORP(NPER), DT(NPER) (no NKORP: a clock that makes no
  // step; no DT: steps of size 0, for a walk of the step numbers alone).
  const std::int32_t* NKORP = nullptr;
  const double* DT = nullptr;
  std::int32_t NPER = 0;

  // The time of a step whose summed time is T, and the time the run starts at.
  double at(double T) const { return offset != 0.0 ? T + offset : T; }
  double start() const { return at(before); }

  // This clock's start with the periods NKORP(NPER), DT(NPER).
  RunClock with_periods(const std::int32_t* nkorp, const double* dt, std::int32_t nper) const {
    RunClock c = *this;
    c.NKORP = nkorp, c.DT = dt, c.NPER = nper;
    return c;
  }

  // Moves STEP on to the next step of the run (a RunStep{} to the first);
  // false, STEP unchanged, when the run has no further step.
  bool next(RunStep& step) const {
    if (NKORP == nullptr) return false;
    std::int32_t I = step.period, in = step.in_period, K = step.period == 0 ? steps : step.number;
    if (I == 0 || in >= NKORP[I - 1]) {
      // The next period with a step; a negative count on the way lowers K.
      in = 0;
      for (++I; I <= NPER && NKORP[I - 1] <= 0; ++I)
        if (NKORP[I - 1] < 0) K += NKORP[I - 1];
      if (I > NPER) return false;
    }
    RunStep n;
    n.period = I;
    n.in_period = in + 1;
    n.number = K + 1;
    n.made = step.made + 1;
    n.DT = DT != nullptr ? DT[I - 1] : 0.0;
    n.time = (step.period == 0 ? before : step.time) + n.DT;
    n.previous_number = step.period == 0 ? steps : step.number;
    n.previous_DT = step.period == 0 ? 0.0 : step.DT;
    step = n;
    return true;
  }
  // The step's time starts again from 0 (the steps after it count from
  // there).
  static void restart_time(RunStep& step) { step.time = 0.0; }

  // Calls F(step) for every step of the run, in order.
  template <class F>
  void each(F&& f) const {
    for (RunStep s; next(s);) f(static_cast<const RunStep&>(s));
  }
  // The first and the last step of the run: false when it makes none.
  bool first(RunStep& step) const {
    step = RunStep{};
    return next(step);
  }
  bool last(RunStep& step) const {
    RunStep s;
    if (!next(s)) return false;
    while (next(s)) {
    }
    step = s;
    return true;
  }
  // The run's end as its periods state it: the start plus NKORP(I) x DT(I)
  // of every period with steps. A check that judges tables against the
  // run's span takes this end: a table that ends at N x DT ends there
  // exactly, where the N additions of the walk may pass or miss it by a
  // rounding (ten steps of 0.1 end at 0.9999999999999999).
  double stated_end() const {
    double T = before;
    for (std::int32_t I = 1; I <= NPER && NKORP != nullptr && DT != nullptr; ++I)
      if (NKORP[I - 1] > 0) T += NKORP[I - 1] * DT[I - 1];
    return T;
  }
  // The steps the run makes.
  std::int64_t count() const {
    std::int64_t n = 0;
    for (std::int32_t I = 1; I <= NPER && NKORP != nullptr; ++I) n += NKORP[I - 1] > 0 ? NKORP[I - 1] : 0;
    return n;
  }
  // K after the walk: the start step moved by every period's count (the
  // lowerings after the last step too).
  std::int32_t end_number() const {
    std::int32_t K = steps;
    for (std::int32_t I = 1; I <= NPER && NKORP != nullptr; ++I) K += NKORP[I - 1];
    return K;
  }
};

// The clock of the run in hand, once its start is known (the restart file
// read, INITIAL.UNV's start time taken), with the periods NKORP(NPER), DT(NPER).
inline RunClock run_clock(const std::int32_t* NKORP, const double* DT, std::int32_t NPER) {
  RunClock c;
  c.steps = steps_before_run();
  c.before = time_before_run();
  c.offset = start_time_offset();
  return c.with_periods(NKORP, DT, NPER);
}

}  // namespace golt
