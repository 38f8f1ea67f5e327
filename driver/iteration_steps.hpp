// The pieces of one time step that both iteration drivers run: ITERDR, the
// driver of the step loop, and the earlier driver ITROLD (legacy/plane/),
// which a caller installs in its place. Each piece works on the step's
// StepContext and the driver's IterationState, so the two drivers number,
// clear, solve, update, test and guard exactly alike and differ only in the
// order they run the pieces in.
#pragma once
#include <cstdint>
#include <string>

#include "driver/convergence.hpp"
#include "base/step_context.hpp"

namespace golt {

// GNODE(i,k,N), 1-based.
inline double& gnode_at(double* G, std::int64_t i, std::int64_t k, std::int64_t n) {
  return G[(i - 1) + 2 * ((k - 1) + 6 * (n - 1))];
}

// Name of the kind of degree of freedom k (1-6) in the driver's messages.
const char* kind_name(int k);

// A value past which the products of two such values overflow.
inline constexpr double OVERFLOWING_VALUE = 1.0e154;

// Rebuilds the profile for the numbering in ID with the builder of the
// solver in use (MAXATS for the symmetric skyline, MAXATE for the pair); on
// the sparse path there is no profile and NWK = 1.
void rebuild_profile(StepContext& s, IterationState& it);

// UEQV(ID(k,N)) = current value of every numbered degree of freedom.
void load_ueqv(StepContext& s);

// Numbers degrees of freedom first..last from the codes as read; returns NEQ.
std::int32_t number_range(int first, int last, std::int32_t* ID, const std::int32_t* IDKOD,
                          std::int32_t NP);

// The models a step advances once at its set-up: the lumped outlet value
// (INDOUT = 1) and the recovery state of the excitation model.
void advance_step_models(StepContext& s, double DT);

// Scales of the convergence floors at the start of a step.
void start_scales(ConvergenceScales& scales, const StepContext& s);

// The iteration limit: the message on the listing and the console, status 1.
// `unconverged` lists the kinds that failed the last test (kinds_not_converged),
// so that a cause of their own can be named.
[[noreturn]] void stop_at_iteration_limit(const StepContext& s, const std::string& unconverged = {});

// Clears the system of an iteration: SILE, AU (and AL) unless the factors
// are reused or kept (METOD = 2), R and SHEAR.
void clear_iteration_system(StepContext& s, const IterationState& it, bool reuse_factors);

// Gauss order of the element kinds that have one (plane 4/9, spatial 8/21
// nodes; others keep theirs) and the increment factor of IALFA.
void set_gauss_order(const ICONTR& ic, IterationState& it);
double increment_factor();

// Solves the assembled system on the path of the solver flags: the Sparse
// Assembler and MUMPS (INDSPA = 1), the symmetric skyline, or the
// unsymmetric pair; `reuse_factors` reduces with the factors in hand (those
// of iteration 0 in AU and AL on the skyline routes, those MUMPS kept at the
// last solve that asked to `keep_factors` on the sparse path) and assembles
// nothing but R. R becomes the solution.
void solve_system(StepContext& s, IterationState& it, bool reuse_factors, bool stop_if_singular = true,
                  bool keep_factors = false);

// UEQV += ALFA R over the equations in force.
void add_increment(StepContext& s, const IterationState& it);

// The finiteness guard, after every solve and every explicit update: a NaN
// or infinite value in the solution (the solve's vector R, when
// `with_solution`, and the current node values), or a sum of squares of the
// convergence tests that overflows, stops the run with status 1.
void stop_if_not_finite(const StepContext& s, const IterationState& it, bool with_solution);

// The progress lines of an iteration on the console ("ITER= ", then
// "IPASS= " when `with_pass`, "PERIOD= ", "STEP= ", "TIME= ").
void write_progress(const StepContext& s, const IterationState& it, bool with_pass);

// The divergence stop of the coupled iterations: a run whose increment
// norm has grown in each of DIVERGENCE_ITERATIONS iterations in a row, by
// DIVERGENCE_GROWTH or more in all, to above both the first increment of
// the step and the solution after it, stops with status 1 instead of
// running out its iterations. Newton from rest may grow for an iteration or
// two, never for five in a row by four orders of magnitude past where the
// step began; increments at the roundoff floor stay far below it.
struct DivergenceWatch {
  static constexpr int DIVERGENCE_ITERATIONS = 5;
  static constexpr double DIVERGENCE_GROWTH = 1.0e4;
  double last = -1.0;   // increment norm of the iteration before
  double low = 0.0;     // the norm where the present growth began
  std::int32_t low_iter = 0;
  int growing = 0;      // iterations in a row whose norm grew
  double start = -1.0;  // the larger of the first increment and the solution after it
  // After the update of an iteration: R the increment, TT1 the solution.
  void check(const StepContext& s, const IterationState& it);
};

// KONVER for the six kinds in order; returns the names of the kinds that
// did not pass, empty when all did. The velocities are judged against the
// state's velocity, or against LEAST_VELOCITY when that is larger.
std::string kinds_not_converged(StepContext& s, const IterationState& it,
                                const ConvergenceScales& scales, double LEAST_VELOCITY = 0.0);

// After convergence: the plane nodal forces, the penalty pressures when
// PENALT > 1 and `penalty_recovery`, the element pressure table and the
// nodal pressures.
void after_convergence(StepContext& s, IterationState& it, bool penalty_recovery = true);

// After the recovery of the penalty pressures of a converged state (plane
// groups, 8-node spatial ones): warns, once a run, when they carry the
// alternating mode the penalty element leaves free at a size not small
// against their smooth part.
void warn_of_pressure_mode(const StepContext& s);
// Program-start state of that warning (reset_common_records): a run warns
// once, whether it starts from rest or continues.
void reset_pressure_mode_warning();

}  // namespace golt
