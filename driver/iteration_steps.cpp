// The pieces of one time step shared by the iteration drivers (see
// iteration_steps.hpp).
#include "driver/iteration_steps.hpp"
#include "elements/loop/outlets.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/common_records.hpp"
#include "driver/deck_checks.hpp"
#include "driver/element_loop_dispatch.hpp"
#include "driver/equation_numbering.hpp"
#include "base/platform/format.hpp"
#include "base/platform/stop.hpp"
#include "base/platform/units.hpp"
#include "driver/restart_file.hpp"
#include "driver/step_loop.hpp"
#include "driver/step_output.hpp"
#include "base/time_functions.hpp"
#include "base/utilities.hpp"
#include "elements/plane/pres2d.hpp"
#include "elements/spatial/excitation.hpp"
#include "elements/spatial/penalty_pressure_hex.hpp"
#include "elements/spatial/tetra_input.hpp"
#include "solvers/krylov_bridge.hpp"
#include "solvers/linear_system.hpp"
#include "solvers/mumps_bridge.hpp"
#include "solvers/skyline_profile.hpp"
#include "solvers/skyline_symmetric.hpp"
#include "solvers/skyline_unsymmetric.hpp"

namespace golt {

const char* kind_name(int k) {
  static constexpr const char* names[6] = {"X VELOCITY", "Y VELOCITY", "Z VELOCITY",
                                           "PRESSURE",   "TEMPERATURE", "POTENTIAL"};
  return k >= 1 && k <= 6 ? names[k - 1] : "UNKNOWN";
}

void rebuild_profile(StepContext& s, IterationState& it) {
  const ICONTR& ic = *s.ic;
  const SystemRoute route = flow_route();
  if (route == SystemRoute::Sparse) {
    it.NWK = 1;
    return;
  }
  if (route == SystemRoute::SymmetricSkyline)
    MAXATS(s.MAXA, s.MHT, s.ID, s.NEL, ic.NET, ic.NDIM, it.NEQ, it.NWK, 6);
  else
    MAXATE(s.MAXA, s.MHT, s.ID, s.NEL, ic.NET, ic.NDIM, it.NEQ, it.NWK, 6, ic.NDIM + 1, ic.IIZLAZ);
  // The outlets' resistances couple their velocities beyond the elements.
  outlets::widen_profile(s.MAXA, s.MHT, s.ID, ic.NETIP == 2 ? 2 : 3, it.NEQ, it.NWK,
                         route == SystemRoute::SymmetricSkyline);
}

void load_ueqv(StepContext& s) {
  const std::int64_t NP = s.ic->NPT;
  for (std::int64_t n = 1; n <= NP; ++n)
    for (int k = 1; k <= 6; ++k) {
      const std::int32_t e = s.ID[6 * (n - 1) + (k - 1)];
      if (e != 0) s.TT1[e - 1] = gnode_at(s.GNODE, 2, k, n);
    }
}

std::int32_t number_range(int first, int last, std::int32_t* ID, const std::int32_t* IDKOD,
                          std::int32_t NP) {
  bool dofs[6] = {};
  for (int k = first; k <= last; ++k) dofs[k - 1] = true;
  std::int32_t neq = 0;
  number_from_codes(ID, IDKOD, NP, dofs, neq);
  return neq;
}

void advance_step_models(StepContext& s, double DT) {
  const ICONTR& ic = *s.ic;
  RCONTR& rc = *s.rc;
  if (OUTLET.INDOUT == 1) {
    if (ic.KKORAK == 1) OUTLET.OUTPRV = 0.0;
    double q1 = 0.0, q0 = 0.0;
    TIMFUN(s.TABF, q1, rc.VVREME, s.ITFMAX[0], 1, ic.NTABFT, ic.IIZLAZ);
    double t0 = rc.VVREME - DT;
    TIMFUN(s.TABF, q0, t0, s.ITFMAX[0], 1, ic.NTABFT, ic.IIZLAZ);
    // No loop of a run reads the value (the input warns of it); constants
    // that divide by zero (COUT1 = 0, or DT = 0 in a steady step) give it
    // none, where the formula would leave an infinity or a NaN behind.
    const double denominator = DT != 0.0 ? OUTLET.COUT1 + OUTLET.COUT2 / DT : 0.0;
    OUTLET.OUTVAL = 0.0;
    if (OUTLET.COUT1 != 0.0 && denominator != 0.0)
      OUTLET.OUTVAL = ((OUTLET.COUT2 / DT) * (OUTLET.OUTPRV + OUTLET.COUT3 * (q1 - q0)) + q1 +
                       q1 * OUTLET.COUT3 / OUTLET.COUT1) /
                      denominator;
    if (!std::isfinite(OUTLET.OUTVAL)) OUTLET.OUTVAL = 0.0;
  }
  // The tetrahedral loop adds the source; under BDF2 the recovery keeps
  // the history its source needs (excitation.hpp).
  const double* history = is_tetrahedral_kind(ic.NETIP, ic.NDIM) ? s.UPREV2 : nullptr;
  EXCREC(s.EXCST, ic.NPT, s.GNODE, ic.KKORAK, DT, history, history != nullptr ? TIMSCH.OMEGA : 0.0);
}

void start_scales(ConvergenceScales& scales, const StepContext& s) {
  double rho = 0.0, mu = 0.0;
  for (std::int32_t m = 0; m < std::min(MATPRP.NMATT, MAX_MATERIALS); ++m) {
    rho = std::max(rho, std::fabs(MATPRP.DENS[m]));
    mu = std::max(mu, std::fabs(MATPRP.AMIMAT[m]));
  }
  rho = std::max(rho, std::fabs(s.rc->GUSM));
  mu = std::max(mu, std::fabs(s.rc->AMI));
  const double g = std::sqrt(s.rc->FB2 * s.rc->FB2 + s.rc->FB3 * s.rc->FB3 + MATPRP.GZ * MATPRP.GZ);
  scales.start_step(s.GNODE, s.CORD, s.ic->NPT, rho, mu, g);
  // The stiffest penalty row against its viscous part: the smallest
  // viscosity of the materials.
  double least = s.rc->AMI > 0.0 ? s.rc->AMI : HUGE_VAL;
  for (std::int32_t m = 0; m < std::min(MATPRP.NMATT, MAX_MATERIALS); ++m)
    if (MATPRP.AMIMAT[m] > 0.0) least = std::min(least, MATPRP.AMIMAT[m]);
  scales.set_penalty(s.rc->PENALT, least < HUGE_VAL ? least : 0.0);
}

namespace {
std::string held_bubble_velocities(const StepContext& s);
}

void stop_at_iteration_limit(const StepContext& s, const std::string& unconverged) {
  static constexpr const char* limit =
      "(//,'IT IS ACHIEVED MAXIMUM ',I5,' ITERATIONS WITHOUT MAKING CONVERGENCE !!',//)";
  // Where to go from here: the usual ways out of a step that does not converge.
  static constexpr std::string_view way_out =
      " TO REACH A HIGH RE OR RA, RAMP THE PRESCRIBED VALUES OVER THE STEPS WITH A TIME FUNCTION (EACH "
      "STEP STARTS FROM THE STATE OF THE STEP BEFORE); ELSE REFINE THE MESH AND CHECK THE UNITS "
      "(docs/DECKS.md, SECTION 9.5)";
  // A deck whose pressure level is undetermined does not converge for that
  // reason alone: the reminder is then the one way out given, since ramping
  // or refining such a deck cannot help.
  const bool undetermined = pressure_level_is_undetermined();
  // A pressure that does not converge beside held velocity bubbles: the
  // bubbles are the first cause named, as ramping, refining or a smaller
  // step cannot give the pressure the equations it lacks.
  std::string bubbles;
  if (!undetermined && unconverged.find(kind_name(4)) != std::string::npos) {
    const std::string held = held_bubble_velocities(s);
    if (!held.empty()) bubbles = " THE PRESSURE DOES NOT CONVERGE, AND IN THIS DECK " + held;
  }
  // A transient step starts from the state of the step before: a smaller
  // step starts nearer its answer, which is the first way out there (a
  // Rayleigh-Benard run at Ra 5000, Pr 7 stops in step 2 at DT 0.05 and
  // runs at DT 0.01).
  std::string smaller_step;
  if (s.ic->NSTAC == 0 && s.step.period >= 1) {
    char text[240];
    // The deck's own NSTAC: 2 for BDF2, which the control block holds as 0.
    std::snprintf(text, sizeof text,
                  " IN A TRANSIENT RUN (NSTAC = %d) TAKE A SMALLER DT FIRST (DT = %.4E IN PERIOD %d, ON ITS "
                  "TIME-STEP-CARD): EACH STEP STARTS FROM THE STATE OF THE STEP BEFORE, AND A SHORTER STEP "
                  "STARTS NEARER ITS ANSWER",
                  TIMSCH.ISCHEM == 2 ? 2 : 0, s.step.DT, static_cast<int>(s.IPER));
    smaller_step = text;
  }
  // Iterations that converge linearly by their nature need more of them,
  // not a ramp: the shear-thinning law takes its viscosity from the last
  // iterate (a Casson channel falls by about 0.88 an iteration, some 55
  // iterations to EPSTR 1E-3), and an increment factor below 1 (IALFA = 2
  // or 3) adds only that share of each increment.
  std::string linear;
  if (s.ic->INDAMI == 1 || ANCTRL.IALFA == 2 || ANCTRL.IALFA == 3) {
    char text[400];
    std::snprintf(text, sizeof text,
                  " %s CONVERGE LINEARLY, BY A STEADY FACTOR AN ITERATION: GIVE A LARGER MAXIT (E.G. %d, FOUR TIMES "
                  "%d, ON BASIC-DATA-2)%s; ELSE REFINE THE MESH AND CHECK THE UNITS (docs/DECKS.md, SECTION 9.5)",
                  s.ic->INDAMI == 1 ? "THE ITERATIONS OF THE SHEAR-THINNING LAW (INDAMI = 1), WHOSE VISCOSITY IS "
                                      "TAKEN FROM THE LAST ITERATE,"
                                    : "THE ITERATIONS UNDER AN INCREMENT FACTOR BELOW 1 (IALFA = 2 OR 3)",
                  4 * std::max<std::int32_t>(s.ic->MAXIT, 1), static_cast<int>(s.ic->MAXIT),
                  s.ic->INDAMI == 1 || ANCTRL.IALFA == 1 ? "" : ", OR IALFA = 1 (THE FULL INCREMENT)");
    linear = text;
  }
  for (const std::int32_t unit : {s.ic->IIZLAZ, fio::CONSOLE_OUT}) {
    fio::write_fmt(unit, limit, {s.ic->MAXIT});
    if (!bubbles.empty()) {
      fio::write_fmt(unit, "(A)", {std::string_view(bubbles)});
      continue;
    }
    if (!undetermined && !linear.empty()) {
      fio::write_fmt(unit, "(A)", {std::string_view(linear)});
      continue;
    }
    if (!undetermined && !smaller_step.empty()) fio::write_fmt(unit, "(A)", {std::string_view(smaller_step)});
    if (!undetermined) fio::write_fmt(unit, "(A)", {way_out});
  }
  if (undetermined) write_pressure_level_reminder(s.ic->IIZLAZ);
  stop_run(EXIT_FATAL);
}

void clear_iteration_system(StepContext& s, const IterationState& it, bool reuse_factors) {
  const ICONTR& ic = *s.ic;
  const std::int64_t NP = ic.NPT;
  CLEAR(s.SILE, static_cast<std::int64_t>(ic.NETIP) * NP);
  // The explicit-implicit steps clear their own matrix, and keep its
  // factors in AU and AL from step to step.
  if (!reuse_factors && ANCTRL.METOD != 2) LinearSystem(s, it).clear_matrix();
  CLEAR(s.R, it.NEQ);
  CLEAR(s.SHEAR, 3 * NP);
}

void set_gauss_order(const ICONTR& ic, IterationState& it) {
  if (ic.NETIP == 2) {
    if (ic.NDIM == 4) it.NGAUSS = 2;
    else if (ic.NDIM == 9) it.NGAUSS = 3;
  } else if (ic.NETIP == 3) {
    if (ic.NDIM == 8) it.NGAUSS = 2;
    else if (ic.NDIM == 21) it.NGAUSS = 3;
  }
}

double increment_factor() {
  return ANCTRL.IALFA == 2 ? 0.5 : ANCTRL.IALFA == 3 ? 2.0 / 3.0 : 1.0;
}

namespace {
std::string where_in_run(const StepContext& s, const IterationState& it);
std::string singular_causes(const StepContext& s, const IterationState& it);
std::string equation_name(const StepContext& s, std::int64_t e);
[[noreturn]] void stop_on_non_finite_system(const StepContext& s, const IterationState& it, const char* part,
                                            double value, const std::string& where);

// The stops of the step's solve (set_step_solve_reports, below): a system
// whose matrix or right-hand side holds a value that is not finite has no
// solution (the skyline solvers had taken it for singular, a NaN pivot
// failing their test and a column of scale Inf making every pivot tiny,
// and the sparse solver or the back-substitution handed back NaN), so the
// run stops naming the entry, its equation and the largest value the terms
// took from the deck and the state.
[[noreturn]] void stop_on_non_finite_entry(const StepContext& s, const IterationState& it, const LinearSystem&,
                                           const NonFiniteEntry& f) {
  if (f.column == 0)
    stop_on_non_finite_system(s, it, "RIGHT-HAND SIDE", f.value, " IN THE EQUATION OF " + equation_name(s, f.row));
  stop_on_non_finite_system(s, it, "MATRIX", f.value,
                            " IN ROW " + std::to_string(f.row) + ", COLUMN " + std::to_string(f.column) +
                                " (THE ROW OF " + equation_name(s, f.row) + ", THE COLUMN OF " +
                                equation_name(s, f.column) + ")");
}

[[noreturn]] void stop_on_failed_solve(const StepContext& s, const IterationState& it, const LinearSystem& sys,
                                       SolveStatus why) {
  // Equations without a single matrix entry have no solution: adding the
  // right-hand side as the increment would be a silent wrong answer.
  if (why == SolveStatus::NoMatrixEntries)
    fatal("*** THE SPARSE SYSTEM HAS " + std::to_string(sys.NEQ) + " EQUATIONS BUT NO MATRIX ENTRIES IN " +
          where_in_run(s, it) + ": ITS MATRIX IS SINGULAR " + singular_causes(s, it));
  // The Krylov route's solve stopped short of its tolerance, or its
  // solution is not finite: an increment from it would be a wrong answer.
  if (why == SolveStatus::NotConverged && !krylov_last_solve().options_error.empty())
    fatal("*** PETSC CANNOT TAKE AN OPTION IN " + where_in_run(s, it) + ": " + krylov_last_solve().options_error +
          "\n     CHECK PETSC_OPTIONS AND THE OPTIONS FILES IT NAMES (docs/DECKS.md, SECTION 9.4)");
  if (why == SolveStatus::NotConverged && !krylov_last_solve().refused.empty())
    fatal("*** -golt_schur_pre " + krylov_last_solve().refused + " IN " + where_in_run(s, it) +
          ": IT TAKES selfp, selfp_mass (-golt_schur_mass_weight 0 OR MORE), mass OR pcd (docs/DECKS.md, SECTION 9.4)");
  if (why == SolveStatus::NotConverged) {
    const KrylovSolve& k = krylov_last_solve();
    char reached[200];
    std::snprintf(reached, sizeof reached,
                  "%d KRYLOV ITERATIONS (-ksp_max_it %d) REACHED A RELATIVE RESIDUAL OF %.3E, THE TOLERANCE "
                  "(-ksp_rtol) BEING %.3E",
                  k.iterations, k.max_iterations, k.residual, k.tolerance);
    // A residual that is no longer finite (PETSc's DIVERGED_NANORINF) is
    // an overflow in the solve, as a solution that is not finite is.
    const bool overflow = !k.finite || !std::isfinite(k.residual);
    const std::string head = !overflow ? "*** THE KRYLOV SOLVER DID NOT CONVERGE IN " + where_in_run(s, it) + ": "
                                       : "*** THE KRYLOV SOLVER'S SOLUTION IS NOT FINITE IN " + where_in_run(s, it) + ": ";
    // A pressure fixed only up to a constant leaves the system singular:
    // no count of iterations and no other solver mends that, the deck does;
    // nor do they mend an overflow.
    const std::string way_out =
        pressure_level_is_undetermined()
            ? "THE PRESSURE LEVEL IS UNDETERMINED (NO PRESSURE PRESCRIBED): THE SYSTEM IS SINGULAR, FIXED ONLY UP TO A "
              "CONSTANT PRESSURE; PRESCRIBE ONE PRESSURE (CODE 4 = 1 AT ONE CORNER NODE), AS THE INPUT'S WARNING SAYS"
        : overflow ? "THE SYSTEM'S VALUES OVERFLOW IN THE SOLVE: MORE KRYLOV ITERATIONS DO NOT MEND THAT; SEE THE STATE "
                     "OF THE LAST STEP PRINTED, OR SOLVE WITH --solver=direct, WHICH NAMES THE VALUE THAT OVERFLOWS "
                     "(docs/DECKS.md, SECTION 9.4)"
        // PETSc takes a tolerance of 0 or below, which no residual reaches.
        : !(k.tolerance > 0.0)
            ? "-ksp_rtol IS NOT POSITIVE: NO COUNT OF KRYLOV ITERATIONS REACHES IT; GIVE A POSITIVE -ksp_rtol THROUGH "
              "PETSC_OPTIONS (THE DEFAULT IS 1E-8, docs/DECKS.md, SECTION 9.4)"
                   : "RAISE -ksp_max_it THROUGH PETSC_OPTIONS, OR SOLVE WITH --solver=direct (docs/DECKS.md, SECTION 9.4)";
    fatal(head + reached + " (PETSC'S REASON " + k.reason_name + ")\n     " + way_out);
  }
  // MUMPS's own report of a singular matrix, in the words of the skyline
  // routes.
  if (sys.sparse) {
    const MumpsFailure f = mumps_failure_info();
    fatal("*** THE MATRIX OF THE SYSTEM IS SINGULAR IN " + where_in_run(s, it) +
          " (THE SPARSE SOLVER'S ERROR INFO(1) = " + std::to_string(f.info1) + ", INFO(2) = " +
          std::to_string(f.info2) + (f.info1 == -6 ? ": SINGULAR IN ITS STRUCTURE" : ": NUMERICALLY SINGULAR") +
          "): ITS SOLUTION IS NOT DEFINED " + singular_causes(s, it));
  }
  // A zero pivot leaves the solution undefined: the solvers report it, and
  // the run must not go on to an end that looks normal.
  fatal("*** THE MATRIX OF THE SYSTEM IS SINGULAR IN " + where_in_run(s, it) + ": ITS SOLUTION IS NOT DEFINED " +
        singular_causes(s, it));
}

// The memory report of step 1 leaves out what MUMPS holds outside the work
// array: its own figures follow it, after the first factorisation.
void report_sparse_memory(const StepContext& s, const IterationState& it, const LinearSystem& sys) {
  if (!first_step_of_run(s.ic->KKORAK) || it.ITER != 0 || it.IPASS != 1) return;
  // The matrix records as one store holds them: where the processes
  // assembled shares of the elements, their entries of one position count
  // once.
  std::int64_t positions = solver_process_count() > 1 ? mumps_distinct_positions() : -1;
  if (positions < 0) positions = sys.nonzeros;
  PRMEMS(s.ic->IIZLAZ, MUMPAR.infog[16], MUMPAR.infog[18], 16.0 * static_cast<double>(positions) + 8.0 * it.NEQ);
  // Under MPI the figures above are sums: each process's share follows.
  if (solver_process_count() > 1) PRMEMP(s.ic->IIZLAZ, mumps_process_shares());
}

// The Krylov route's lines: at its first solve in the run, the solver and
// PETSc's options database as that solve read it (the listing; the solver
// on the console too); after every solve its iterations and the residual
// reached (both).
void report_krylov_solve(const StepContext& s, const IterationState&, const LinearSystem&) {
  const KrylovSolve& k = krylov_last_solve();
  if (!k.refused.empty() || !k.options_error.empty()) return;  // no solve was made: the stop says why
  const int listing = s.ic->IIZLAZ;
  if (k.first) {
    const std::string method = " KRYLOV SOLVER OF THE SPARSE ROUTE (PETSC) ON " + std::to_string(k.processes) +
                               (k.processes == 1 ? " PROCESS: " : " PROCESSES: ") + k.method;
    for (const int unit : {listing, fio::CONSOLE_OUT}) fio::write_fmt(unit, "(A)", {std::string_view(method)});
    fio::write_fmt(listing, "(A)", {std::string_view(" PETSC OPTIONS IN FORCE:")});
    // The options, a line of some 100 characters each, broken before an
    // option's name.
    std::string line = "   ";
    std::size_t at = 0;
    const std::string& all = k.options;
    while (at < all.size()) {
      std::size_t next = all.find(" -", at + 1);
      if (next == std::string::npos) next = all.size();
      const std::string piece = all.substr(at, next - at);
      if (line.size() > 3 && line.size() + piece.size() > 100) {
        fio::write_fmt(listing, "(A)", {std::string_view(line)});
        line = "  ";
      }
      line += piece;
      at = next;
    }
    if (line.size() > 3) fio::write_fmt(listing, "(A)", {std::string_view(line)});
  }
  char text[160];
  std::snprintf(text, sizeof text, " KRYLOV SOLVE: %d ITERATIONS, RELATIVE RESIDUAL %.3E (TOLERANCE %.3E)", k.iterations,
                k.residual, k.tolerance);
  for (const int unit : {listing, fio::CONSOLE_OUT}) fio::write_fmt(unit, "(A)", {std::string_view(text)});
}

[[maybe_unused]] const bool solve_reports_set = (set_step_solve_reports({stop_on_non_finite_entry, stop_on_failed_solve,
                                                                          report_sparse_memory, report_krylov_solve}),
                                                 true);

}  // namespace

void solve_system(StepContext& s, IterationState& it, bool reuse_factors, bool stop_if_singular,
                  bool keep_factors) {
  solve_step_system(s, it, reuse_factors, stop_if_singular, keep_factors);
}

void add_increment(StepContext& s, const IterationState& it) {
  for (std::int64_t i = 0; i < it.NEQ; ++i) s.TT1[i] = s.TT1[i] + it.ALFA * s.R[i];
}

namespace {

std::string where_in_run(const StepContext& s, const IterationState& it) {
  std::string w = "STEP " + std::to_string(s.ic->KKORAK) + ", ITERATION " + std::to_string(it.ITER);
  if (ANCTRL.METOD == 4) w += ", PASS " + std::to_string(it.IPASS);
  return w;
}

// "THE X VELOCITY OF NODE 7": the degree of freedom of equation e.
std::string equation_name(const StepContext& s, std::int64_t e) {
  const std::int64_t NP = s.ic->NPT;
  for (std::int64_t n = 1; n <= NP; ++n)
    for (int k = 1; k <= 6; ++k)
      if (s.ID[6 * (n - 1) + (k - 1)] == e) return std::string("THE ") + kind_name(k) + " OF NODE " + std::to_string(n);
  return "NO DEGREE OF FREEDOM";
}

// The value of largest magnitude that the terms of the elements take from
// the deck and the state: the node values (with `free_values`; else the
// prescribed ones only), the coordinates, the materials, the body force, the
// expansion coefficient, the penalty and 1/DT, with its name ("THE
// PRESCRIBED X VELOCITY OF NODE 21, 1.000E+300"). Values past about 1E154
// overflow in a product of two of them.
struct LargestValue {
  double magnitude = 0.0;
  std::string name;
  void offer(double v, const std::function<std::string()>& what) {
    if (!(std::fabs(v) > magnitude)) return;
    magnitude = std::fabs(v);
    char text[40];
    std::snprintf(text, sizeof text, ", %.3E", v);
    name = what() + text;
  }
};
LargestValue largest_value(const StepContext& s, bool free_values) {
  LargestValue l;
  const std::int64_t NP = s.ic->NPT;
  for (std::int64_t n = 1; n <= NP; ++n) {
    for (int k = 1; k <= 6; ++k) {
      const bool held = s.IDKOD[6 * (n - 1) + (k - 1)] != 0;
      if (!held && !free_values) continue;
      l.offer(gnode_at(s.GNODE, 2, k, n), [&] {
        return std::string("THE ") + (held ? "PRESCRIBED " : "") + kind_name(k) + " OF NODE " + std::to_string(n);
      });
    }
    for (int d = 0; d < 3; ++d)
      l.offer(s.CCORD[3 * (n - 1) + d], [&] {
        return std::string("THE ") + "XYZ"[d] + " COORDINATE OF NODE " + std::to_string(n);
      });
  }
  for (std::int32_t m = 1; m <= std::min(MATPRP.NMATT, MAX_MATERIALS); ++m) {
    const std::string of = " OF MATERIAL " + std::to_string(m);
    l.offer(MATPRP.DENS[m - 1], [&] { return "THE DENSITY DENS" + of; });
    l.offer(MATPRP.AMIMAT[m - 1], [&] { return "THE VISCOSITY AMI" + of; });
    l.offer(MATPRP.CONDUC[m - 1], [&] { return "THE CONDUCTIVITY CONDUC" + of; });
    l.offer(MATPRP.SPECH[m - 1], [&] { return "THE SPECIFIC HEAT SPECH" + of; });
  }
  const RCONTR& rc = *s.rc;
  l.offer(rc.FB2, [] { return std::string("THE BODY FORCE GX"); });
  l.offer(rc.FB3, [] { return std::string("THE BODY FORCE GY"); });
  l.offer(MATPRP.GZ, [] { return std::string("THE BODY FORCE GZ"); });
  l.offer(rc.BETA, [] { return std::string("THE EXPANSION COEFFICIENT BETA"); });
  l.offer(rc.PENALT, [] { return std::string("THE PENALTY PENALT"); });
  if (s.ic->NSTAC != 1 && s.step.DT != 0.0)
    l.offer(1.0 / s.step.DT, [&] { return "1/DT OF PERIOD " + std::to_string(s.IPER); });
  return l;
}

void stop_on_non_finite_system(const StepContext& s, const IterationState& it, const char* part, double value,
                               const std::string& where) {
  const char* v = std::isnan(value) ? "NaN" : value > 0 ? "Infinity" : "-Infinity";
  const LargestValue l = largest_value(s, true);
  fatal("*** THE SYSTEM IS NOT FINITE IN " + where_in_run(s, it) + ": ITS " + part + " IS " + v + where +
        ", SO IT HAS NO SOLUTION: A TERM OF THE ELEMENTS OVERFLOWED THE LARGEST REAL (ABOUT 1.8E+308) OR WAS "
        "UNDEFINED; THE LARGEST VALUE THE TERMS TAKE FROM THE DECK AND THE STATE IS " +
        (l.name.empty() ? std::string("0") : l.name) +
        ": WRITE THE DECK IN UNITS THAT KEEP ITS VALUES AND THEIR PRODUCTS FAR BELOW THAT");
}

// A value of the deck whose products overflow, as a cause of a stop: "" where
// the deck has none.
std::string overflowing_value(const StepContext& s) {
  const LargestValue l = largest_value(s, false);
  if (l.magnitude < OVERFLOWING_VALUE) return {};
  return l.name + ", A VALUE WHOSE PRODUCTS OVERFLOW THE LARGEST REAL (ABOUT 1.8E+308): WRITE THE DECK IN UNITS "
                  "THAT KEEP ITS VALUES FAR BELOW THAT";
}

// The velocity bubbles (the fifth nodes) of 5-node cells in the mixed form
// that have a velocity component held, as a cause of a stop; "" where the
// deck has none. A cell's pressure gradient is tested by its bubble's
// velocity above all: where the bubbles are held, the corner pressures can
// be left without equations that fix them. The plate z = 0 of a column of
// cells with v and w held at every node, bubbles too, has four pressure
// modes that no free velocity tests (the rank of its coupling is 64 for 68
// pressures; 68 with the bubbles free): its steps stop as singular or at the
// iteration limit, the velocities converged, the pressure not. Holding the
// bubbles of some cells only, or one component of every bubble, can leave
// the pressure fixed (and did on that column), so the deck is not refused
// for it; only a stop names it.
std::string held_bubble_velocities(const StepContext& s) {
  const ICONTR& ic = *s.ic;
  if (ic.NETIP != 3 || ic.NDIM != 5 || s.rc->PENALT >= 1.0) return {};
  const std::int64_t NP = ic.NPT, row_words = ic.NDIM + 1;
  bool held[3] = {};
  std::int64_t cells = 0, first = 0;
  for (std::int64_t e = 0; e < ic.NET; ++e) {
    const std::int64_t n = s.NEL[row_words * e + 4];
    if (n < 1 || n > NP) continue;
    bool any = false;
    for (int k = 0; k < 3; ++k)
      if (s.IDKOD[6 * (n - 1) + k] != 0) held[k] = any = true;
    if (!any) continue;
    ++cells;
    if (first == 0) first = n;
  }
  if (cells == 0) return {};
  static constexpr const char* axis[3] = {"X", "Y", "Z"};
  std::string which, codes;
  const int count = held[0] + held[1] + held[2];
  for (int k = 0, listed = 0; k < 3; ++k) {
    if (!held[k]) continue;
    const char* joint = listed == 0 ? "" : listed + 1 == count ? " AND " : ", ";
    which += joint + std::string(axis[k]);
    codes += joint + std::to_string(k + 1);
    ++listed;
  }
  return "THE VELOCITY BUBBLES (THE FIFTH NODES) OF " + std::to_string(cells) + " OF THE " + std::to_string(ic.NET) +
         " 5-NODE CELLS HAVE THEIR " + which + " VELOCITY HELD (CODE" + (count > 1 ? "S " : " ") + codes +
         " = 1 ON THEIR NODE-CARDS, FIRST AT NODE " + std::to_string(first) +
         "): A BUBBLE'S VELOCITY IS WHAT TIES ITS CELL'S CORNER PRESSURES IN THE MIXED FORM, AND HELD IT CAN LEAVE "
         "THEM WITHOUT EQUATIONS THAT FIX THEM: FREE THE BUBBLES' VELOCITIES (CODES 1, 2 AND 3 = 0 AT THE FIFTH "
         "NODES) AND HOLD THE VELOCITY AT THE CORNERS ONLY";
}

// The hint of a singular-system stop: a free degree of freedom without terms
// in the matrix, and the causes of that which this deck has (each looked for
// in the deck as it stands, so that no cause it cannot have is named). Run
// once, at the stop.
std::string singular_causes(const StepContext& s, const IterationState& it) {
  const ICONTR& ic = *s.ic;
  const std::int64_t NP = ic.NPT;
  auto equation = [&](std::int64_t n, int k) { return s.ID[6 * (n - 1) + (k - 1)] != 0; };
  std::vector<std::string> causes;
  // A node that no element holds.
  const std::vector<char> held = nodes_held(s.NEL, ic.NDIM, ic.NET, NP);
  for (std::int64_t n = 1; n <= NP && causes.empty(); ++n) {
    if (held[static_cast<std::size_t>(n)]) continue;
    for (int k = 1; k <= 6; ++k)
      if (equation(n, k)) {
        causes.push_back("NODE " + std::to_string(n) + " HAS A FREE " + kind_name(k) +
                         " BUT NO ELEMENT HOLDS IT: FIX ITS CODES, OR GIVE IT AN ELEMENT");
        break;
      }
  }
  bool free_t = false, free_p = false;
  for (std::int64_t n = 1; n <= NP; ++n) {
    free_t = free_t || equation(n, 5);
    free_p = free_p || equation(n, 4);
  }
  for (std::int32_t m = 1; m <= std::min(MATPRP.NMATT, MAX_MATERIALS) && free_t; ++m)
    if (MATPRP.CONDUC[m - 1] == 0.0) {
      causes.push_back("A TEMPERATURE WITHOUT CONDUCTIVITY (CONDUC = 0 OF MATERIAL " + std::to_string(m) + ")");
      break;
    }
  // The skyline solvers do not pivot: a mixed-form pressure numbered before
  // the velocities it couples to meets a zero pivot.
  const SystemRoute route = flow_route();
  if (free_p && s.rc->PENALT < 1.0 && route != SystemRoute::Sparse && !pressures_numbered_last() &&
      ANCTRL.METOD != 4)
    causes.push_back("PRESSURE EQUATIONS NUMBERED BEFORE THEIR VELOCITIES: SET MBAND=1");
  // The mixed form's pressure pivots scale as h/mu against their column (h
  // the element's size): a viscosity within a factor 50 of the skyline's
  // pivot limit (measured at mu/h of about 5E18 on the skyline pair) is
  // named as the cause, as no physical deck comes near it.
  if (free_p && s.rc->PENALT < 1.0 && route != SystemRoute::Sparse && ANCTRL.METOD != 4) {
    std::int32_t stiff = 0;
    for (std::int32_t m = 1; m <= std::min(MATPRP.NMATT, MAX_MATERIALS); ++m)
      if (stiff == 0 || MATPRP.AMIMAT[m - 1] > MATPRP.AMIMAT[stiff - 1]) stiff = m;
    double h = HUGE_VAL;
    const std::int64_t row_words = ic.NDIM + 1;
    for (std::int64_t e = 0; e < ic.NET; ++e) {
      double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
      for (int w = 0; w < ic.NDIM; ++w) {
        const std::int32_t n = s.NEL[row_words * e + w];
        if (n < 1 || n > NP) continue;
        for (int d = 0; d < 3; ++d)
          lo[d] = std::min(lo[d], s.CCORD[3 * (n - 1) + d]), hi[d] = std::max(hi[d], s.CCORD[3 * (n - 1) + d]);
      }
      const double size = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
      if (size > 0.0) h = std::min(h, size);
    }
    const double tiny = route == SystemRoute::SymmetricSkyline ? SYMMETRIC_TINY_PIVOT : UNSYMMETRIC_TINY_PIVOT;
    const double mu = stiff > 0 ? MATPRP.AMIMAT[stiff - 1] : 0.0;
    if (h < HUGE_VAL && mu / h >= 1.0e-3 / tiny) {
      char text[400];
      std::snprintf(text, sizeof text,
                    "THE VISCOSITY AMI = %.3E OF MATERIAL %d OVER THE ELEMENT SIZE %.3E, MU/H = %.3E, NEAR OR PAST "
                    "MU/H OF ABOUT %.0E WHERE THE MIXED FORM'S PRESSURE PIVOTS (OF ORDER H/MU AGAINST THEIR "
                    "COLUMN) FALL BELOW THE PIVOT LIMIT OF THIS SKYLINE: SOLVE WITH INDSPA=1 (THE SPARSE SOLVER), "
                    "OR WRITE THE DECK IN UNITS THAT MAKE MU/H SMALLER",
                    mu, static_cast<int>(stiff), h, mu / h, 5.0e-2 / tiny);
      causes.push_back(text);
    }
  }
  if (const std::string held = held_bubble_velocities(s); free_p && !held.empty()) causes.push_back(held);
  // A value near the overflow of the reals: the scale of its rows swamps
  // every other, and the skylines' relative pivot test finds their pivots
  // tiny.
  if (const std::string big = overflowing_value(s); !big.empty()) causes.push_back(big);
  const bool pressure_pass = ANCTRL.METOD == 4 && it.method_word == 4 && it.IPCODE == 0;
  if (pressure_level_is_undetermined() ||
      (pressure_pass && !pressure_prescribed(ic.NETIP, ic.NDIM, ic.NET, s.NEL, ic.NPT, s.IDKOD)))
    causes.push_back(std::string(pressure_pass ? "THE PRESSURE PASS OF THE SEGREGATED METHOD (METOD=4) WITH "
                                               : "THE MIXED FORM WITH ") +
                     "NO PRESSURE PRESCRIBED, WHICH FIXES THE PRESSURE ONLY UP TO A CONSTANT: PRESCRIBE ONE "
                     "PRESSURE (CODE 4 = 1 AT ONE CORNER NODE)");
  if (causes.empty())
    return "(A FREE DEGREE OF FREEDOM WITHOUT TERMS IN THE MATRIX, OR EQUATIONS THAT DEPEND ON EACH OTHER: NO "
           "CAUSE OF EITHER WAS FOUND IN THIS DECK'S CARDS)";
  std::string text = "(IN THIS DECK: ";
  for (std::size_t i = 0; i < causes.size(); ++i) text += (i == 0 ? "" : "; ") + causes[i];
  return text + ")";
}

}  // namespace

void stop_if_not_finite(const StepContext& s, const IterationState& it, bool with_solution) {
  const std::int64_t NP = s.ic->NPT;
  double s0[6] = {}, s1[6] = {};
  // A value of the deck whose products overflow is named with the stop.
  auto cause = [&] {
    const std::string big = overflowing_value(s);
    return big.empty() ? big : " (IN THIS DECK: " + big + ")";
  };
  auto diverged = [&](int k, std::int64_t n, const char* what, double x) {
    const char* value = std::isnan(x) ? "NaN" : x > 0 ? "Infinity" : "-Infinity";
    fatal("*** THE SOLUTION IS NOT FINITE IN " + where_in_run(s, it) + ": " + what + " " +
          kind_name(k) + " OF NODE " + std::to_string(n) + " IS " + value + cause());
  };
  for (std::int64_t n = 1; n <= NP; ++n)
    for (int k = 1; k <= 6; ++k) {
      const std::int32_t e = s.ID[6 * (n - 1) + (k - 1)];
      if (with_solution && e > 0 && e <= it.NEQ) {
        const double x = s.R[e - 1];
        if (!std::isfinite(x)) diverged(k, n, "THE SOLVED", x);
        const double v = s.TT1[e - 1];
        s0[k - 1] += v * v;
        s1[k - 1] += x * x;
      }
      const double g = gnode_at(s.GNODE, 2, k, n);
      if (!std::isfinite(g)) diverged(k, n, "THE", g);
    }
  for (int k = 1; k <= 6; ++k)
    if (!std::isfinite(s0[k - 1]) || !std::isfinite(s1[k - 1]))
      fatal("*** THE SOLUTION IS NOT FINITE IN " + where_in_run(s, it) + ": THE NORM OF THE " +
            kind_name(k) + " OVERFLOWS" + cause());
}

void DivergenceWatch::check(const StepContext& s, const IterationState& it) {
  double r = 0.0, u = 0.0;
  for (std::int64_t i = 0; i < it.NEQ; ++i) {
    r += s.R[i] * s.R[i];
    u += s.TT1[i] * s.TT1[i];
  }
  r = std::sqrt(r);
  u = std::sqrt(u);
  if (last >= 0.0 && r > last) {
    ++growing;
  } else {
    growing = 0;
    low = r;
    low_iter = it.ITER;
  }
  last = r;
  if (start < 0.0) start = std::max(r, u);
  if (growing < DIVERGENCE_ITERATIONS || !(r >= DIVERGENCE_GROWTH * low) || !(r > start)) return;
  char text[160];
  std::snprintf(text, sizeof text, "FROM %.4E (ITERATION %d) TO %.4E (ITERATION %d)", low,
                static_cast<int>(low_iter), r, static_cast<int>(it.ITER));
  std::string why = "*** THE ITERATIONS DIVERGE IN STEP " + std::to_string(s.ic->KKORAK) +
                    ": THE INCREMENT NORM GREW IN EACH OF THE LAST " + std::to_string(growing) +
                    " ITERATIONS, " + text + ", FAR PAST THE FIRST INCREMENT OF THE STEP";
  if (flow_route() == SystemRoute::SymmetricSkyline)
    why += "; THE SYMMETRIC SKYLINE (INDSYM=1) SOLVES THE MEAN OF THE MATRIX AND ITS TRANSPOSE: "
           "SET INDSYM=0 (THE UNSYMMETRIC SKYLINE PAIR, OR INDSPA=1 FOR THE SPARSE SOLVER)";
  // The ways out, as the MAXIT stop gives them; a deck whose pressure level
  // is undetermined gets the one that names that cause instead.
  if (pressure_level_is_undetermined())
    why += "; THE PRESSURE LEVEL IS UNDETERMINED: PRESCRIBE ONE PRESSURE (CODE 4 = 1 AT ONE CORNER NODE), OR SEE "
           "THE WARNING AT INPUT";
  else
    why += std::string(SOLFLG.INDSYM == 1 ? "; ELSE" : ";") + (s.ic->NSTAC == 0 ? " TAKE A SMALLER DT, OR" : "") +
           " RAMP THE PRESCRIBED VALUES OVER THE STEPS WITH A TIME FUNCTION (EACH STEP STARTS FROM THE STATE OF THE "
           "STEP BEFORE), REFINE THE MESH AND CHECK THE UNITS (docs/DECKS.md, SECTION 9.5)";
  fatal(why);
}

void write_progress(const StepContext& s, const IterationState& it, bool with_pass) {
  fio::write_free(fio::CONSOLE_OUT, {"ITER= ", it.ITER});
  if (with_pass) fio::write_free(fio::CONSOLE_OUT, {"IPASS= ", it.IPASS});
  fio::write_free(fio::CONSOLE_OUT, {"PERIOD= ", s.IPER});
  fio::write_free(fio::CONSOLE_OUT, {"STEP= ", s.ic->KKORAK});
  fio::write_free(fio::CONSOLE_OUT, {"TIME= ", s.rc->VVREME});
}

std::string kinds_not_converged(StepContext& s, const IterationState& it,
                                const ConvergenceScales& scales, double LEAST_VELOCITY) {
  std::string kinds;
  // The scales as the state now stands, the velocity the components of the
  // velocity are judged against, and the pressure that velocity carries,
  // which the pressure is judged against (a pressure that is zero in the
  // answer has an increment at the convergence of the velocities).
  ConvergenceScales now = scales;
  now.add_state(s.GNODE, s.ic->NPT);
  const double velocity = std::max(velocity_reference(s.TT1, s.ID, s.ic->NPT, 6), LEAST_VELOCITY);
  const double pressure = now.pressure_of_velocity(velocity);
  for (std::int32_t k = 1; k <= 6; ++k) {
    std::int32_t flag = 0;
    KONVER(s.TT1, s.R, flag, k, s.ID, it.ITER, s.ic->NPT, s.rc->EPSTR, LANGUG.ISRPS, 6,
           now.of(k), k <= 3 ? velocity : k == 4 ? pressure : 0.0, now.floor_ratio(k));
    if (flag != 1) kinds += (kinds.empty() ? "" : ", ") + std::string(kind_name(k));
  }
  return kinds;
}

namespace {

// The penalty form's alternating pressure mode against the smooth part
// (plane_pressure_mode): above this share of it the pressures the element
// recovers are dominated by the mode. A sound field carries a mode of the
// order of h^2 times its curvature, far below it.
constexpr double PRESSURE_MODE_SHARE = 0.1;

}  // namespace

// Warns, at the first step of a run that shows it, when the recovered
// penalty pressures of a plane group or of an 8-node spatial one carry the
// alternating mode at a size not small against their smooth part, or
// against the viscous pressure scale mu U / L of the flow where the
// pressure is nearly 0. The mode comes where the velocities the walls
// prescribe leave no room for a pressure the element holds (a lid's corners
// or edges, where the wall velocity jumps): it pollutes the element
// pressures, the nodal pressures where the domain's boundary bends (the
// plane domain's corners, held by one element each; the edges and corners
// of a box of hexahedra, held by two and one) and the velocities near the
// jump.
namespace {
bool pressure_mode_warned = false;  // once a run (reset_pressure_mode_warning at its start)
}
void reset_pressure_mode_warning() { pressure_mode_warned = false; }

void warn_of_pressure_mode(const StepContext& s) {
  bool& warned = pressure_mode_warned;
  const ICONTR& ic = *s.ic;
  if (ic.KKORAK <= 1) warned = false;
  if (warned) return;
  const bool spatial = ic.NETIP == 3;
  const int dim = spatial ? 3 : 2;
  const PressureMode m = spatial ? spatial_pressure_mode(s) : plane_pressure_mode(s);
  if (m.patches == 0 || !(m.mode > 0.0)) return;
  double speed = 0.0, lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  for (std::int64_t n = 0; n < ic.NPT; ++n) {
    const double* g = s.GNODE + 12 * n;
    speed = std::max(speed, std::sqrt(g[1] * g[1] + g[3] * g[3] + (spatial ? g[5] * g[5] : 0.0)));
    for (int k = 0; k < dim; ++k) {
      lo[k] = std::min(lo[k], s.CCORD[3 * n + k]);
      hi[k] = std::max(hi[k], s.CCORD[3 * n + k]);
    }
  }
  double length2 = 0.0;
  for (int k = 0; k < dim; ++k) length2 += (hi[k] - lo[k]) * (hi[k] - lo[k]);
  const double length = std::sqrt(length2);
  const double viscous = length > 0.0 ? std::fabs(s.rc->AMI) * speed / length : 0.0;
  if (!(m.mode > PRESSURE_MODE_SHARE * std::max(m.smooth, viscous))) return;
  warned = true;
  auto e_text = [](double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.3E", v);
    return std::string(b);
  };
  std::string where;
  for (int k = 0; k < 3 && m.largest[k] != 0; ++k)
    where += (k == 0 ? "" : ", ") + std::to_string(m.largest[k]) + " (" + e_text(m.largest_size[k]) + ")";
  // The nodes where the boundary bends outward: corner nodes that one
  // element holds (plane), or one or two (the edges and corners of a box of
  // hexahedra). A mesh without them (a closed ring) is told of none.
  std::int64_t bends = 0;
  {
    const int corners = spatial ? 8 : 4;
    const std::int64_t row = ic.NDIM + 1;
    std::vector<std::int32_t> held(static_cast<std::size_t>(ic.NPT) + 1, 0);
    for (std::int64_t e = 0; e < ic.NET; ++e) {
      const std::int32_t* r = s.NEL + row * e;
      for (int w = 0; w < corners; ++w) {
        bool seen = false;   // a collapsed row names a node twice
        for (int v = 0; v < w; ++v) seen = seen || r[v] == r[w];
        if (!seen && r[w] >= 1 && r[w] <= ic.NPT) ++held[static_cast<std::size_t>(r[w])];
      }
    }
    for (std::int64_t n = 1; n <= ic.NPT; ++n) {
      const std::int32_t h = held[static_cast<std::size_t>(n)];
      if (h >= 1 && h <= (spatial ? 2 : 1)) ++bends;
    }
  }
  std::vector<std::string> lines{
      " *** WARNING: THE PENALTY PRESSURES OF STEP " + std::to_string(ic.KKORAK) +
          " CARRY AN ALTERNATING (CHECKERBOARD) MODE OF SIZE " + e_text(m.mode) + " (ROOT MEAN SQUARE) AGAINST " +
          e_text(std::max(m.smooth, viscous)) + " OF THEIR SMOOTH PART,",
      "     LARGEST IN ELEMENTS " + where + ": THE VELOCITIES THE WALLS PRESCRIBE EXCITE A PRESSURE MODE",
      std::string("     THE PENALTY ELEMENT LEAVES FREE. THE ELEMENT PRESSURES") +
          (bends > 0 ? " AND THE NODAL PRESSURES WHERE THE BOUNDARY BENDS (" + std::to_string(bends) +
                           (spatial ? " NODES THAT ONE OR TWO ELEMENTS HOLD" : " CORNER NODES THAT ONE ELEMENT HOLDS") +
                           ")"
                     : std::string(" AND THE NODAL PRESSURES")) +
          " ARE NOT USABLE,",
      "     AND THE VELOCITIES ARE OFF, MOST WHERE THE WALL VELOCITY JUMPS (WHERE A MOVING WALL MEETS ONE AT REST);"};
  if (spatial) {
    lines.emplace_back("     8-NODE HEXAHEDRA HAVE NO MIXED FORM UNDER METOD = 1: FOR PRESSURES USE 10-NODE TETRAHEDRA");
    lines.emplace_back("     IN THE MIXED FORM (IPENAL = 0), WHICH HAVE NO SUCH MODE");
  } else {
    lines.emplace_back("     THE MIXED FORM (IPENAL = 0) HAS NO SUCH MODE");
  }
  warn_console_and_listing(ic.IIZLAZ, lines);
}

void after_convergence(StepContext& s, IterationState& it, bool penalty_recovery) {
  const ICONTR& ic = *s.ic;
  const FamilyServices& services = family_services();
  if (ic.NETIP == 2 && services.plane_forces) {
    // The moving-mesh loop has left the forces of its last iteration in
    // SILE: the forces of the converged state replace them, not add to them.
    if (ANCTRL.IALE == 2) CLEAR(s.SILE, 2 * static_cast<std::int64_t>(ic.NPT));
    services.plane_forces(s, it);
  }
  if (penalty_recovery && s.rc->PENALT > 1.0) {
    if (ic.NETIP == 2 && services.plane_penalty_pressure) {
      services.plane_penalty_pressure(s, it);
      // The segregated passes end each step unconverged: their state is
      // judged once the coupled check has confirmed it.
      if (ANCTRL.METOD != 4) warn_of_pressure_mode(s);
    }
    if (ic.NETIP == 3 && services.spatial_penalty_pressure) {
      services.spatial_penalty_pressure(s, it);
      if (ANCTRL.METOD != 4) warn_of_pressure_mode(s);
    }
  }
  write_step_pressures(s, it);
}

}  // namespace golt
