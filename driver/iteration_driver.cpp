// ITERDR: one time step.
//
// The pieces it shares with the earlier driver ITROLD (numbering and
// profile, clearing, solution, update, guard, tests, progress lines) are in
// iteration_steps.cpp.
//
// Step set-up: start-time shift, velocity-only renumbering (INDFL = 20),
// prescribed values at the step time, the lumped outlet model, previous :=
// current, the moving-mesh and excitation bookkeeping (CORDO; in every
// iteration of a moving mesh VMESH = (CCORD - CORDO) / DT after the wall or
// chamber motion), the numbering of the
// first segregated pass, and the equation-ordered vector UEQV loaded from the
// node records.
//
// Iterations ITER = 0, 1, ...: clear, choose the Gauss order and the
// increment factor ALFA, run exactly one element loop (which assembles the
// global system itself), solve (skyline pair, symmetric skyline, or the
// Sparse Assembler + MUMPS), add ALFA dU to UEQV and dU to the node records,
// stop the run if anything it produced is not finite, write the progress
// lines and test convergence: per kind of degree of freedom (METOD = 1), or
// after the pressure pass of the four segregated passes (METOD = 4); when
// the pressure pass has no equations in the penalty form, after each
// velocity pass instead, all three to hold. 5-node cells keep the pressure
// of their coupled iterations: a pressure-only phase after them would drop
// the body force and ruin it. The floors of the tests follow
// the problem's own scales (ConvergenceScales), taken at the start of the
// step and from the first solve.
//
// After convergence: the nodal forces (the loop's own, or the plane ones),
// penalty pressures, the element and
// nodal pressures, the wall shear of loops that leave it to the accepted
// state, the nodal tables and, at printed steps, the result files.
//
// The segregated passes end a run normally only at a state that solves the
// coupled equations: when the pass test holds at a printed step (or the last
// one), one coupled iteration from that state must pass the coupled test.
// The passes carry no continuity equation, so a balanced pass test alone
// does not mean the flow is solved. A last step without that ends the run
// with the non-convergence message and status 1. On a closed flow with
// held pressures, the pressure pass takes the held nodes too, under one
// equation, and shifts the free pressures back by their correction
// (segregated_level.hpp), and the check judges the velocities against what the pressure range drives. In
// the penalty form the check judges the recovered pressure, PENALT div u,
// as well: the velocity passes meet their test with velocities below their
// floor whose divergence, times PENALT, is still off (a closed box at rest
// under gravity); where only that pressure fails, the passes go on from
// the coupled state.
#include "driver/iteration_driver.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "base/common_records.hpp"
#include "driver/command_line.hpp"
#include "driver/convergence.hpp"
#include "driver/distributed_assembly.hpp"
#include "driver/element_loop_dispatch.hpp"
#include "driver/outlet_cards.hpp"
#include "elements/loop/outlets.hpp"
#include "driver/equation_numbering.hpp"
#include "driver/explicit_step.hpp"
#include "driver/initial_state.hpp"
#include "driver/iteration_steps.hpp"
#include "base/platform/format.hpp"
#include "base/platform/stop.hpp"
#include "base/platform/units.hpp"
#include "base/run_clock.hpp"
#include "driver/restart_file.hpp"
#include "elements/loop/segregated_level.hpp"
#include "driver/step_loop.hpp"
#include "elements/loop/time_term.hpp"
#include "driver/step_output.hpp"
#include "solvers/linear_system.hpp"
#include "solvers/mumps_bridge.hpp"
#include "base/time_functions.hpp"
#include "base/utilities.hpp"
#include "elements/spatial/mesh_velocity.hpp"
#include "motion/interface_files.hpp"
#include "motion/pulsating_chamber.hpp"
#include "motion/wall_motion.hpp"
#include "motion/wall_velocity.hpp"
#include "solvers/skyline_unsymmetric.hpp"

namespace golt {

namespace {

constexpr std::int32_t IPASTB[6] = {0, 1, 2, 3, 4, 5};

// The penalty form's pressure, -PENALT div u, recovered from the state the
// coupled iteration reached (TT1 in the coupled numbering) against the one
// recovered from the passes' state (the element table PRIT as the step
// left it). A change of the velocities far below their own floor moves that
// pressure by PENALT times as much: the passes, one velocity component at a
// time against the penalty term that couples them, stall with the
// velocities converged on their scale and the pressure not (a closed box
// at rest: 3 % of its head). True when the change passes the coupled test
// of the pressure kind: at most EPSTR times the larger of the recovered
// pressure and REFERENCE per entry, in root mean square over the table, or
// within the rounding a state of velocities VELOCITY carries into it.
// The node records then hold the coupled state and the table its pressure;
// `restore` puts back the passes' state.
struct PenaltyPressureCheck {
  std::vector<double> gnode, prit;
  bool judged = false;
  double change = 0.0, state = 0.0;
  void restore(StepContext& s) const {
    if (!judged) return;
    std::copy(gnode.begin(), gnode.end(), s.GNODE);
    std::copy(prit.begin(), prit.end(), s.PRIT);
  }
};
constexpr double PENALTY_PRESSURE_ROUNDING = 100.0;
bool penalty_pressure_holds(StepContext& s, IterationState& it, double VELOCITY, double REFERENCE,
                            PenaltyPressureCheck& c) {
  const ICONTR& ic = *s.ic;
  const FamilyServices& services = family_services();
  const ElementLoopFn recover = ic.NETIP == 2 ? services.plane_penalty_pressure
                                : ic.NETIP == 3 ? services.spatial_penalty_pressure
                                                : nullptr;
  c.judged = false;
  if (!(s.rc->PENALT > 1.0) || !recover || s.PRIT == nullptr || ic.NET < 1 || ic.IDPRIT < 1) return true;
  const std::int64_t NP = ic.NPT, entries = static_cast<std::int64_t>(ic.NET) * ic.IDPRIT;
  c.gnode.assign(s.GNODE, s.GNODE + 12 * NP);
  c.prit.assign(s.PRIT, s.PRIT + entries);
  c.judged = true;
  for (std::int64_t n = 1; n <= NP; ++n)
    for (int k = 1; k <= 5; ++k) {
      const std::int32_t e = s.ID[6 * (n - 1) + (k - 1)];
      if (e != 0) gnode_at(s.GNODE, 2, k, n) = s.TT1[e - 1];
    }
  recover(s, it);
  double d = 0.0, p = 0.0;
  for (std::int64_t i = 0; i < entries; ++i) {
    d += (s.PRIT[i] - c.prit[i]) * (s.PRIT[i] - c.prit[i]);
    p += s.PRIT[i] * s.PRIT[i];
  }
  c.change = std::sqrt(d);
  c.state = std::max(std::sqrt(p), REFERENCE * std::sqrt(static_cast<double>(entries)));
  // The floor: the rounding of the velocities as stored, eps U, which the
  // recovery multiplies by PENALT / h (h the elements' size, from the
  // mesh's extent and their number, which overstates the size of cut
  // cells), with a margin of 100 (measured: 29 times that on two rows of
  // prism cells at PENALT 1E4, whose tetrahedra are smaller than h).
  double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  for (std::int64_t n = 0; n < NP; ++n)
    for (int k = 0; k < 3; ++k) {
      lo[k] = std::min(lo[k], s.CCORD[3 * n + k]);
      hi[k] = std::max(hi[k], s.CCORD[3 * n + k]);
    }
  const double extent = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
  const double h = extent / std::pow(static_cast<double>(ic.NET), ic.NETIP == 2 ? 0.5 : 1.0 / 3.0);
  const double floor = h > 0.0 ? PENALTY_PRESSURE_ROUNDING * DBL_EPSILON * s.rc->PENALT * VELOCITY / h *
                                     std::sqrt(static_cast<double>(entries))
                               : 0.0;
  return c.change <= std::max(s.rc->EPSTR * c.state, floor);
}

// One coupled iteration from the state the segregated passes reached,
// without touching the node codes: true when every kind passes the
// coupled test, in the penalty form its pressure too. The node records
// keep the passes' state, but where only the penalty pressure fails they
// take the coupled state, from which the next step's passes start. The coupled numbering takes degrees of freedom 1-5 from the
// codes as read, pressures last for the mixed form on the skyline solvers
// when that profile fits the matrix segments, otherwise node by node.
// `failed` says why the state is not accepted.
bool coupled_check(StepContext& s, IterationState& it, const ConvergenceScales& scales, bool closed,
                   std::string& failed) {
  ICONTR& ic = *s.ic;
  RCONTR& rc = *s.rc;
  const std::int32_t NP = ic.NPT;
  const ElementLoopEntry& coupled = coupled_check_entry(ic.NETIP, ANCTRL.IALE, rc.PENALT, ic.NDIM);
  if (!coupled.run) {
    failed = "NO COUPLED ELEMENT LOOP CAN CHECK THE STATE";
    return false;
  }
  const bool pressure_last = rc.PENALT < 1.0 && flow_route_uses_skyline();
  bool fits = false;
  for (int attempt = pressure_last ? 0 : 1; attempt < 2 && !fits; ++attempt) {
    it.NEQ = number_range(1, 5, s.ID, s.IDKOD, NP);
    if (attempt == 0) RENPRS(s.ID, it.NEQ, NP, rc.PENALT, ic.NETIP);
    rebuild_profile(s, it);
    fits = it.NEQ <= ic.NEQF && it.NWK <= std::max(ic.NWKF, 1);
  }
  if (!fits) {
    failed = "THE COUPLED SYSTEM OF THE CHECK DOES NOT FIT THE MATRIX SEGMENTS";
    return false;
  }
  fio::write_free(fio::CONSOLE_OUT, {"CHECK OF THE SEGREGATED STATE BY ONE COUPLED ITERATION"});
  it.ITER = 0;
  it.INDFAC = 0;
  it.ALFA = 1.0;
  it.method_word = 1;
  it.IPCODE = 0;
  clear_iteration_system(s, it, false);
  coupled.run(s, it);
  // A singular system solves to whatever its skipped pivots leave: a state
  // it does not change is no confirmation.
  const std::int64_t singular = singular_factorisations();
  solve_system(s, it, false, false);
  if (singular_factorisations() != singular) {
    failed = "THE COUPLED SYSTEM OF THE CHECK IS SINGULAR (PIVOTS NOT DIVIDED BY)";
    return false;
  }
  load_ueqv(s);
  add_increment(s, it);
  stop_if_not_finite(s, it, true);
  // A closed flow may be at rest (a box under gravity): its velocities are
  // judged against what its pressure range would drive as well.
  ConvergenceScales now = scales;
  now.add_state(s.GNODE, NP);
  const double least = closed ? now.velocity_of_pressure_range() : 0.0;
  const std::string kinds = kinds_not_converged(s, it, scales, least);
  const double velocity = std::max(velocity_reference(s.TT1, s.ID, NP, 6), least);
  PenaltyPressureCheck penalty;
  const bool pressure_holds = penalty_pressure_holds(s, it, velocity, now.pressure_of_velocity(velocity), penalty);
  if (kinds.empty() && pressure_holds) {
    penalty.restore(s);
    return true;
  }
  // Velocities that pass with a penalty pressure that does not: the passes
  // have come as near as their velocity test sees, and the coupled state
  // (its velocities and the pressure they carry) is where the next step's
  // passes start from.
  if (!kinds.empty()) penalty.restore(s);
  failed = "ONE COUPLED ITERATION STILL CHANGES THE " +
           (kinds.empty() ? std::string("PENALTY PRESSURE (PENALT DIV U)") : kinds) + " BY MORE THAN EPSTR";
  return false;
}

// The mesh velocity of the step's motion in NC components: (CCORD - CORDO)
// / DT, the backward difference of the backward-Euler time term; a BDF2
// step that has the start of the previous step (CORDO2) takes the scheme's
// own difference of the coordinates, as its time term takes that of the
// node records, so that the relative convection keeps the scheme's order.
void step_mesh_velocity(StepContext& s, std::int32_t NC, double DT) {
  const std::int32_t NP = s.ic->NPT;
  if (s.CORDO2 != nullptr && s.ic->NSTAC == 0 && TIMSCH.OMEGA > 0.0)
    MESHV2(s.VMESH, s.CCORD, s.CORDO, s.CORDO2, NP, NC, DT, TIMSCH.A0, TIMSCH.BETA);
  else
    MESHVL(s.VMESH, s.CCORD, s.CORDO, NP, NC, DT);
}

// The plane mesh velocity of the step's motion; none in a steady step.
void plane_mesh_velocity(StepContext& s, double DT) {
  const std::int32_t NP = s.ic->NPT;
  if (s.ic->NSTAC == 1 || DT == 0.0) {
    for (std::int64_t n = 0; n < NP; ++n) s.VMESH[3 * n] = s.VMESH[3 * n + 1] = 0.0;
    return;
  }
  step_mesh_velocity(s, 2, DT);
}

// COORDS := the place of the plane wall motion at the start time of step 1
// (a moving mesh starts from there, not from the input positions). Only the
// positions are taken: the node records and the mesh velocity that the
// motion writes go to copies, so that the step's previous state stays the
// initial one. A wall the motion sets going at step 1 (the piston of the
// compression cycle) thus starts from the state the fluid starts from, as
// it does under IALE = 0; its velocity at the start time as the previous
// value next to a fluid at rest gave the first step an acceleration that
// is not the wall's (no plug flow behind a piston).
void place_at_step_start(StepContext& s, IterationState& it, const FamilyServices& services, double DT,
                         double* coords) {
  ICONTR& ic = *s.ic;
  RCONTR& rc = *s.rc;
  const std::int32_t NP = ic.NPT, K = ic.KKORAK;
  static std::vector<double> gnode, vmesh;
  gnode.assign(s.GNODE, s.GNODE + 12 * static_cast<std::int64_t>(NP));
  vmesh.assign(3 * static_cast<std::size_t>(NP), 0.0);
  StepContext aside = s;
  aside.CCORD = coords;
  aside.GNODE = gnode.data();
  aside.VMESH = vmesh.data();
  const double time = rc.VVREME;
  rc.VVREME = time - DT;
  ic.KKORAK = 0;
  services.before_plane_loop(aside, it);
  ic.KKORAK = K;
  rc.VVREME = time;
}

// CORDO := the positions at the start of the step of a plane mesh that the
// wall motion moves under IALE = 0, from which the wall-face rule forms the
// step's motion: the positions the last step ended on, and at step 1 the
// motion's place at the start time (as a moving mesh starts from). The
// radial expansion (MODMOT = 2) starts from the input positions.
void keep_unseen_step_start(StepContext& s, IterationState& it, const FamilyServices& services, double DT) {
  ICONTR& ic = *s.ic;
  SAVCRD(s.CCORD, s.CORDO, ic.NPT, ic.NETIP);
  if (ic.KKORAK != 1 || WALMOT.MODMOT == 2) return;
  place_at_step_start(s, it, services, DT, s.CORDO);
}

// The stop of a run whose passes did not come to the coupled state. Plane
// groups in the penalty form have no pressure pass: their velocity passes,
// one component at a time, meet the penalty term's coupling of the
// components, which stalls them at a stiff penalty (measured on a squeeze
// flow: PENALT 1E2 converges, 1E3 stalls on 9 nodes, 3E3 and above on 4
// and 9; a Couette channel stalls at 1E4); above PENALT 1E2 the stop names
// it and the ways out.
constexpr double PLANE_PASSES_CONVERGE_TO_PENALT = 1.0e2;
std::string plane_penalty_note(const StepContext& s) {
  if (s.ic->NETIP != 2 || !(s.rc->PENALT > PLANE_PASSES_CONVERGE_TO_PENALT)) return {};
  return "; IN THE PENALTY FORM THE PLANE PASSES SOLVE ONE VELOCITY COMPONENT AT A TIME AGAINST THE PENALTY "
         "TERM THAT COUPLES THE COMPONENTS, WHICH STALLS THEM AT A STIFF PENALT (MEASURED: 1E2 CONVERGES, 1E3 "
         "AND ABOVE STALL): SOLVE WITH METOD=1, OR WITH 9-NODE ELEMENTS IN THE MIXED FORM (PENALT BLANK, "
         "IPENAL=0)";
}
[[noreturn]] void segregated_not_converged(const StepContext& s, const std::string& why) {
  std::string text = "*** THE SEGREGATED PASSES DID NOT CONVERGE BY THE LAST STEP (STEP " +
                     std::to_string(s.ic->KKORAK) + "): " + why;
  text += plane_penalty_note(s);
  // A step is one round of passes, so a run of few steps stops here long
  // before the state is steady, whatever its tolerances.
  text += "; EACH STEP IS ONE ROUND OF PASSES: GIVE THE RUN MORE STEPS (A STEADY RUN STOPS AT THE FIRST PRINTED "
          "STEP THAT IS STEADY), OR SOLVE WITH METOD=1";
  fatal(text);
}

// Passes that diverge: the relaxed update keeps too little of the old
// values for the coupling of the passes (9-node mixed elements in a channel
// at Re 40 under RELAXW 0.01: the velocities 78 off at step 10, 1e15 at
// step 100, 1e42 at step 3000, where RELAXW 0.1 converges). Once the
// velocities exceed DIVERGED_GROWTH times the flow's own scale, the growth
// is certain, and the run stops there: a diverged state would otherwise
// pass a pass test that is relative to itself (its pressures judged against
// rho U^2 of the diverged velocities) and reach the coupled check. The
// scale is the largest prescribed speed, or the steady speed the body force
// and the prescribed pressures drive (driven_speed, g d^2 / (2 nu)) where
// that is larger: no steady flow runs a thousand times faster than what
// drives it (a channel driven by its body force along a wall sliding at
// 1e-4 of its speed is no divergence). A flow that nothing drives, or that
// nothing holds (no wall), is not judged.
constexpr double DIVERGED_GROWTH = 1.0e3, RELAXW_DAMPED = 0.1;
void stop_if_passes_diverge(const StepContext& s) {
  const std::int32_t NP = s.ic->NPT;
  double prescribed = 0.0, peak = 0.0;
  for (std::int64_t n = 0; n < NP; ++n)
    for (int k = 0; k < 3; ++k) {
      const double v = std::fabs(s.GNODE[2 * (6 * n + k) + 1]);
      if (s.IDKOD[6 * n + k] != 0) prescribed = std::max(prescribed, v);
      peak = std::max(peak, v);
    }
  if (prescribed > 0.0 && !(peak > DIVERGED_GROWTH * prescribed)) return;
  // The driven speed holds for the run (the mesh, the materials and the
  // prescribed pressures do): taken once, when first needed.
  static struct {
    const std::int32_t* NEL = nullptr;
    bool known = false;
    double speed = 0.0;
  } driven;
  if (first_step_of_run(s.ic->KKORAK) || driven.NEL != s.NEL) driven.NEL = s.NEL, driven.known = false;
  if (!driven.known) driven.speed = driven_speed(s), driven.known = true;
  const double scale = std::max(prescribed, driven.speed);
  if (!(scale > 0.0) || !(scale < HUGE_VAL) || !(peak > DIVERGED_GROWTH * scale)) return;
  char text[700];
  char what[200];
  if (driven.speed > prescribed)
    std::snprintf(what, sizeof what,
                  "THE SPEED THE BODY FORCE AND THE PRESCRIBED PRESSURES DRIVE (G D^2/(2 NU) AT THE LARGEST "
                  "DISTANCE D FROM A WALL) %.3E",
                  scale);
  else
    std::snprintf(what, sizeof what, "THE LARGEST PRESCRIBED SPEED %.3E", scale);
  std::snprintf(text, sizeof text,
                "*** THE SEGREGATED PASSES DIVERGE: AT STEP %d THE VELOCITY REACHES %.3E, %.1E TIMES %s; EACH "
                "UPDATE KEEPS RELAXW = %.3f OF THE OLD VALUES, TOO LITTLE TO DAMP THE PASSES HERE: GIVE A LARGER "
                "RELAXW (%s), OR SOLVE WITH METOD=1",
                s.ic->KKORAK, peak, peak / scale, what, SEGPAR.RELAXW,
                SEGPAR.RELAXW < RELAXW_DAMPED ? "E.G. 0.1" : "NEARER 1");
  fatal(text);
}

// A steady run whose passes converge, but too slowly to end by its last
// step, is stopped at a printed step with the rate and the steps it needs,
// not at its last step. The passes converge linearly: the pass test's
// change over what it accepts (EXCESS) falls by a factor q a step, and the
// state is off the coupled one by about q / (1 - q) times the change of a
// step, so that the check passes once EXCESS q^n / (1 - q) is below 1. The
// rate is taken over the last two spans of W = 10 steps, both
// falling and alike within a factor 2 in their logarithm, the faster one
// taken; the stop needs that the faster rate need more than 1.5 times the
// steps left. (Measured on a closed annulus of prism rows, 4 x
// 64 x 1 bricks, PENALT 1E4, RELAXW 0.1: q = 0.986 a step from step 50 on,
// whatever PENALT (1E2: 0.980) and density (0, 1); about 900 steps needed,
// where the 2 x 16 annulus ends at step 70 and the 4 x 32 at step 230. The
// run of 600 steps ended at its last with status 1.)
constexpr int RATE_SPAN_MIN = 10;
constexpr double RATE_AGREE = 2.0, STEPS_MARGIN = 1.5, RELAXW_SLOW = 0.5, FLAT = 1.0e-4;
// The change is kept at every step and judged at the printed steps and
// every W steps, whatever NPRINT (a run printed every 400 steps of 600 had
// spans of 400 steps, and was never judged).
std::vector<double>& pass_test_history() {
  static std::vector<double> history;  // the pass test's change, by step
  return history;
}
void stop_if_passes_cannot_end_in_time(const StepContext& s, const PassTestNorms& norms) {
  std::vector<double>& history = pass_test_history();
  const std::int32_t K = s.ic->KKORAK;
  // A run from rest starts a history; a continued one goes on with the
  // history of the run it continues (restart_file.hpp).
  if (K <= 1 || (first_step_of_run(K) && !run_continues())) history.clear();
  if (history.size() < static_cast<std::size_t>(K) + 1) history.resize(static_cast<std::size_t>(K) + 1, 0.0);
  history[K] = norms.change;
  const int W = RATE_SPAN_MIN;
  const bool printed = ANCTRL.NPRINT == 0 || K % ANCTRL.NPRINT == 0;
  if (!printed && K % W != 0) return;
  if (K <= 2 * W || !(norms.accepted > 0.0) || !(norms.change > norms.accepted)) return;
  const double e0 = history[K - 2 * W], e1 = history[K - W];
  if (!(e0 > 0.0 && e1 > 0.0)) return;
  const double l1 = std::log(e1 / e0) / W, l2 = std::log(norms.change / e1) / W;  // log q of each span
  char text[500];
  const std::int64_t total = run_clock(s.NKORP, s.DT, s.ic->NPER).end_number();
  const double left = static_cast<double>(total - K);
  const double excess = std::log(norms.change / norms.accepted);
  // A change that does not fall over two spans alike (both flat or rising
  // within a factor 2 of their logarithm, or both within FLAT of flat) is
  // stopped once even the fastest fall the relaxed update allows, by RELAXW
  // a step (it keeps that much of the old state), cannot bring it to EPSTR
  // by the last step. A change rising from rest (the blank RELAXW moves the
  // state 0.001 of the way a step) is judged so too, so that a run of
  // steps enough is never stopped; the spans start after step W, past the
  // first rise.
  const bool flat = std::fabs(l1) <= FLAT && std::fabs(l2) <= FLAT;
  const double fastest = SEGPAR.RELAXW > 0.0 && SEGPAR.RELAXW < 1.0 ? -std::log(SEGPAR.RELAXW) : 0.0;
  if (K > 3 * W && l1 >= 0.0 && l2 >= 0.0 && (flat || std::min(l1, l2) * RATE_AGREE >= std::max(l1, l2))) {
    const double needed = fastest > 0.0 ? excess / fastest : HUGE_VAL;
    if (needed <= STEPS_MARGIN * left) return;
    std::snprintf(text, sizeof text,
                  "*** THE SEGREGATED PASSES CANNOT END BY THE LAST STEP: FROM STEP %d TO STEP %d THEIR CHANGE DOES "
                  "NOT FALL (A FACTOR %.4f A STEP), AND FALLING AT ONCE BY RELAXW A STEP, THE FASTEST THE RELAXED "
                  "UPDATE ALLOWS, IT WOULD NEED ABOUT %.0f STEPS MORE TO REACH EPSTR, WHERE %.0f ARE LEFT",
                  K - 2 * W, K, std::exp(std::max(l1, l2)), needed, left);
  } else {
    if (!(l1 < 0.0 && l2 < 0.0) || std::min(l1, l2) < RATE_AGREE * std::max(l1, l2)) return;
    const double lq = std::min(l1, l2), q = std::exp(lq);
    const double needed = (excess - std::log(1.0 - q)) / -lq;
    if (needed <= STEPS_MARGIN * left) return;
    std::snprintf(text, sizeof text,
                  "*** THE SEGREGATED PASSES CANNOT END BY THE LAST STEP: AT STEP %d THEIR CHANGE FALLS BY A FACTOR "
                  "%.6f A STEP, AND THE STATE NEEDS ABOUT %.0f STEPS MORE TO REACH EPSTR, WHERE %.0f ARE LEFT",
                  K, q, needed, left);
  }
  std::string why = text + plane_penalty_note(s);
  // The segregated cell loop's rows (prisms and tetrahedra) have no
  // coupled loop.
  const bool cells = s.ic->NETIP == 3 && (s.ic->NDIM == 6 || s.ic->NDIM == 8);
  const char* coupled = cells ? "SOLVE THE FLOW WITH A COUPLED METHOD (PRISM ROWS HAVE NONE: 8-NODE HEXAHEDRA "
                                "UNDER METOD=1, OR 10-NODE TETRAHEDRA IN THE MIXED FORM)"
                              : "SOLVE WITH METOD=1";
  // The relaxed update keeps RELAXW of the old values (0.999 when blank).
  if (SEGPAR.RELAXW >= RELAXW_SLOW) {
    std::snprintf(text, sizeof text,
                  "; EACH UPDATE KEEPS RELAXW = %.3f OF THE OLD VALUES: GIVE A SMALLER RELAXW (E.G. 0.1 TO 0.5), "
                  "OR THE RUN MORE STEPS, OR ",
                  SEGPAR.RELAXW);
    why += text;
  } else {
    why += ": GIVE THE RUN MORE STEPS, OR ";
  }
  why += coupled;
  fatal(why);
}

// What the step set-up leaves to the iterations: which meshes move, and the
// plane loops' services.
struct StepMotion {
  bool spatial_mesh_moves = false;
  bool plane_mesh_moves = false;
  const FamilyServices* services = nullptr;
};

// The step set-up: the start-time shift, the velocity-only renumbering, the
// previous state of the moving-mesh loops, the prescribed values at the step
// time, the mesh's place at the start of a first step, previous := current,
// the scales of the convergence tests, the step start of a moving mesh, and
// the step's models.
StepMotion set_up_step(StepContext& s, IterationState& it, double DT, ConvergenceScales& scales) {
  ICONTR& ic = *s.ic;
  RCONTR& rc = *s.rc;
  const std::int32_t NP = ic.NPT;
  const std::int32_t K = ic.KKORAK;
  StepMotion motion;
  if (start_time_shifted()) rc.VVREME = rc.VVREME + start_time_offset();
  if (INDFLB.INDFL == 20) {
    ic.NSTAC = 0;
    number_velocity_only(s.ID, s.IDKOD, NP, it.NEQ);
    rebuild_profile(s, it);
  }
  // The previous velocities of the moving-mesh loops; the step carves their
  // segment for IALE = 2 unless METOD = 2 runs the explicit-implicit loop,
  // which reads none (METOD = 2 with IALE = 2 had stored through a null
  // segment).
  if (ANCTRL.IALE == 2 && s.LALEA != nullptr)
    for (std::int64_t n = 1; n <= NP; ++n)
      for (int k = 1; k <= 3; ++k) s.LALEA[3 * (n - 1) + (k - 1)] = gnode_at(s.GNODE, 1, k, n);
  if (FSIFIL.NPAIR > 0 && ic.NSTAC == 1) CLEAR(s.GNODE, 12 * static_cast<std::int64_t>(NP));

  prescribed_values_at_step(s, DT);

  // A moving spatial mesh (IALE = 2, or the chamber motion): the first step
  // starts from the chamber's place (and wall velocity) at the start time,
  // not from the input positions; every iteration forms the mesh velocity
  // from the positions of the step start after the chamber motion.
  motion.spatial_mesh_moves = ic.NETIP == 3 && (ANCTRL.IALE == 2 || WALMOT.MODMOT != 0);
  if (motion.spatial_mesh_moves && K == 1)
    PULMSH(s.GNODE, s.CORD, s.CCORD, motion_numbering(s), rc.VVREME - DT, NP, s.NZAD, ic.NUMZAD);
  // A start from rest (and each steady step that cleared the records above)
  // stands at the level of the prescribed pressures.
  if (K == 1 || (FSIFIL.NPAIR > 0 && ic.NSTAC == 1))
    start_at_pressure_level(s.GNODE, s.IDKOD, s.NEL, ic.NETIP, ic.NDIM, ic.NET, NP, rc.PENALT);
  // A moving plane mesh (IALE = 1 or 2) likewise: the first step starts from
  // the wall motion's place at the start time, and every iteration forms the
  // mesh velocity from the positions of the step start, so that it is the
  // motion over the step in every iteration, not only in the first one. The
  // radial expansion (MODMOT = 2) runs its own clock and starts from the
  // input positions.
  const FamilyServices& services = family_services();
  motion.services = &services;
  motion.plane_mesh_moves =
      ic.NETIP == 2 && (ANCTRL.IALE == 1 || ANCTRL.IALE == 2) && services.before_plane_loop;
  if (motion.plane_mesh_moves && K == 1 && WALMOT.MODMOT != 2) place_at_step_start(s, it, services, DT, s.CCORD);
  loop::advance_time_history(s, DT);  // BDF2: the state two steps back, before GNODE(1) moves on
  for (std::int64_t n = 1; n <= NP; ++n)
    for (int k = 1; k <= 6; ++k) gnode_at(s.GNODE, 1, k, n) = gnode_at(s.GNODE, 2, k, n);
  keep_previous_prescribed(s);
  start_scales(scales, s);

  if (ANCTRL.IALE == 2 || motion.spatial_mesh_moves || motion.plane_mesh_moves)
    SAVCRD(s.CCORD, s.CORDO, NP, ic.NETIP);
  // A plane mesh that the wall motion moves under IALE = 0: its loops take
  // no mesh velocity, but the wall-face rule must know the walls it moves.
  s.unseen_motion = ic.NETIP == 2 && ANCTRL.IALE == 0 && WALMOT.MODMOT != 0 && services.before_plane_loop;
  if (s.unseen_motion) keep_unseen_step_start(s, it, services, DT);
  // Interface nodes follow the solid from step 2 on, when pairs exist.
  if (FSIFIL.NPAIR > 0 && K > 1) interface_motion_step(s);

  it.IPASS = 1;
  it.continuity_sum = 0.0;
  if (K == 1) CLEAR(s.PRIT, static_cast<std::int64_t>(ic.NET) * ic.IDPRIT);
  advance_step_models(s, DT);
  return motion;
}

// A closed flow with held pressures: its pressure passes take the held
// nodes too, under one equation, and shift the free pressures back by
// their correction (segregated_level.hpp).
// The mesh and the codes hold for the run, so the search (a face index
// of the whole mesh) is made at its first step only.
const std::vector<std::int32_t>& held_nodes_of_run(const StepContext& s, std::int32_t K) {
  const ICONTR& ic = *s.ic;
  const std::int32_t NP = ic.NPT;
  static struct {
    const std::int32_t* NEL = nullptr;
    std::int32_t NET = 0, NP = 0;
    std::vector<std::int32_t> nodes;
  } held;
  if (first_step_of_run(K) || held.NEL != s.NEL || held.NET != ic.NET || held.NP != NP) {
    held.NEL = s.NEL, held.NET = ic.NET, held.NP = NP;
    held.nodes = ANCTRL.METOD == 4 ? closed_flow_held_nodes(s) : std::vector<std::int32_t>{};
  }
  return held.nodes;
}

// The numbering of segregated pass IPCODE (the held group under one
// equation in the pressure pass) and its profile.
void number_segregated_pass(StepContext& s, IterationState& it, const std::vector<std::int32_t>& held_nodes) {
  number_pass(s.ID, s.IDKOD, s.ic->NPT, it.IPCODE, it.NEQ);
  if (it.IPCODE == 0) number_held_group(s.ID, held_nodes, it.NEQ);
  rebuild_profile(s, it);
}

// The outlets' loads join the nodal forces the step formed: the rims of the
// outlets, where walls meet them, carry their share.
void add_outlet_reactions(StepContext& s) {
  const ICONTR& ic = *s.ic;
  const int dims = ic.NETIP == 2 ? 2 : 3;
  const double D = ic.NETIP == 2 && ic.INDAX == 1 ? 6.283185307179586 : 1.0;
  outlets::add_reactions(s.SILE, dims, s.GNODE, D);
}

// One iteration's system: clear, the Gauss order and the increment factor,
// the wall or chamber motion and the mesh velocity, the element loop, and
// (unless the loop solves itself) the solve and the update of the state.
void assemble_and_solve(StepContext& s, IterationState& it, ElementLoop loop_name, const ElementLoopEntry& entry,
                        const StepMotion& motion, double DT, const std::vector<std::int32_t>& held_nodes,
                        ConvergenceScales& scales, bool reuse_factors, bool& renumbered) {
  ICONTR& ic = *s.ic;
  RCONTR& rc = *s.rc;
  const std::int32_t NP = ic.NPT;
  const FamilyServices& services = *motion.services;
  clear_iteration_system(s, it, reuse_factors);
  set_gauss_order(ic, it);
  it.ALFA = increment_factor();
  it.method_word = ANCTRL.METOD;

  if (ic.NETIP == 2 && services.before_plane_loop) services.before_plane_loop(s, it);
  if (motion.plane_mesh_moves) plane_mesh_velocity(s, DT);
  if (ic.NETIP == 3)
    PULMSH(s.GNODE, s.CORD, s.CCORD, motion_numbering(s), rc.VVREME, NP, s.NZAD, ic.NUMZAD);
  if (motion.spatial_mesh_moves) step_mesh_velocity(s, 3, DT);
  const bool mesh_moves = motion.spatial_mesh_moves || motion.plane_mesh_moves;
  if (entry.run && !(loop_name != ElementLoop::None &&
                     run_shared_call(s, it, loop_name, mesh_moves, !outlets::all().empty())))
    entry.run(s, it);
  // The outlets' tractions -P n, P from the iterate, and their terms of the
  // Newton matrix (elements/loop/outlets.hpp).
  if (!outlets::all().empty()) {
    const double step = ic.NSTAC == 1 ? 0.0 : DT;
    const int dims = ic.NETIP == 2 ? 2 : 3;
    outlets::add_loads(s.R, s.ID, s.GNODE, dims, rc.VVREME, step, TIMSCH.ISCHEM == 2, s.TABF, s.ITFMAX, ic.NTABFT);
    LinearSystem::Options o;
    o.matrix_kept = reuse_factors;
    outlets::add_newton_terms(LinearSystem(s, it, o), s.ID, s.GNODE, dims, step, TIMSCH.ISCHEM == 2);
  }

  if (!entry.solves_itself) {
    const bool held_pass = ANCTRL.METOD == 4 && it.IPCODE == 0 && !held_nodes.empty();
    if (held_pass) take_net_flux_at_held_group(s.R, s.ID, held_nodes, it.continuity_sum);
    solve_system(s, it, reuse_factors);
    renumbered = false;
    if (held_pass) shift_to_held_level(s.R, s.ID, NP, held_nodes);
    if (it.ITER == 0) scales.add_solution(s.R, s.ID, NP);
    // A relaxed pass solves for new values: UEQV keeps the state before
    // the pass, which the pass test compares them with.
    const bool relaxed = ANCTRL.METOD == 4;
    if (!relaxed) add_increment(s, it);
    if (relaxed) RELUPD(s.GNODE, s.R, s.ID, NP, it.IPCODE);
    else if (ANCTRL.METOD == 1) ADDINC(s.GNODE, s.R, s.ID, NP);
  }
}

// After an iteration's update: the guards on what it produced, the progress
// lines, and the interruption point between iterations.
void end_iteration(StepContext& s, IterationState& it, const ElementLoopEntry& entry,
                   const ConvergenceScales& scales, std::int32_t K) {
  stop_if_not_finite(s, it, !entry.solves_itself);
  if (ANCTRL.METOD == 2) stop_if_explicit_step_blew_up(s, scales.of(1), last_step_of_run(s));

  write_progress(s, it, ANCTRL.METOD == 4);
  // Under mpirun a signal reaches every rank and mpirun kills them before
  // the check below can end the run: every open file (the listing, the
  // graphics file, the wall-force history) is flushed after every
  // iteration there, so that it holds every complete iteration.
  if (solver_process_count() > 1) fio::flush_all();
  // SIGINT or SIGTERM: the step is left unfinished here, between iterations.
  check_interrupt_in_step(K, it.ITER, ANCTRL.METOD == 4 ? it.IPASS : 0);
}

// The pass test of the segregated passes over one step, and the change and
// what it accepts of the pass furthest from its test.
struct PassTest {
  std::int32_t pass_flag = 0;
  bool velocity_test = false;  // the pass test from the velocity passes
  PassTestNorms step_norms;    // the pass test's change and what it accepts
};

// The pass just solved (METOD = 4): its part of the pass test; true after
// the last pass of the round, otherwise the next pass numbered and its
// state loaded.
bool segregated_pass_done(StepContext& s, IterationState& it, const ConvergenceScales& scales,
                          const std::vector<std::int32_t>& held_nodes, PassTest& test, bool& renumbered) {
  const std::int32_t NP = s.ic->NPT;
  const RCONTR& rc = *s.rc;
  if (it.IPASS == 1) {
    // In the penalty form the pressure pass has no equations and says
    // nothing of the state: the velocity passes' changes then make the
    // pass test, each of them. (A mixed-form run whose pressures are all
    // prescribed keeps the pressure pass's test: its every printed step
    // goes to the coupled check.)
    test.velocity_test = it.NEQ == 0 && rc.PENALT >= 1.0;
    test.step_norms = PassTestNorms{};
    if (test.velocity_test)
      test.pass_flag = 1;
    else
      KONVTO(s.TT1, s.R, test.pass_flag, 4, s.ID, it.ITER, NP, rc.EPSTR, LANGUG.ISRPS, 6,
             SEGPAR.RELAXW, scales.of(4),
             scales.pressure_of_velocity(node_velocity_reference(s.GNODE, s.IDKOD, NP)), &test.step_norms);
  } else if (test.velocity_test) {
    std::int32_t held = 0;
    PassTestNorms norms;
    KONVTO(s.TT1, s.R, held, it.IPCODE, s.ID, it.ITER, NP, rc.EPSTR, LANGUG.ISRPS, 6,
           SEGPAR.RELAXW, scales.of(it.IPCODE), node_velocity_reference(s.GNODE, s.IDKOD, NP), &norms);
    // The pass furthest from its test speaks for the step.
    if (norms.accepted > 0.0 && (test.step_norms.accepted <= 0.0 ||
                                 norms.change / norms.accepted > test.step_norms.change / test.step_norms.accepted))
      test.step_norms = norms;
    if (held == 0) test.pass_flag = 0;
  }
  if (it.IPASS >= it.NPASS) return true;
  it.IPASS = it.IPASS + 1;
  it.ITER = 0;
  it.IPCODE = IPASTB[it.IPASS - 1];
  number_segregated_pass(s, it, held_nodes);
  renumbered = true;
  load_ueqv(s);
  return false;
}

// The segregated steady state: the normal end, once the state is checked.
void end_segregated_step(StepContext& s, IterationState& it, const ConvergenceScales& scales, bool closed,
                         const PassTest& test, std::int32_t K) {
  ICONTR& ic = *s.ic;
  RCONTR& rc = *s.rc;
  const bool printed = ANCTRL.NPRINT == 0 || K % ANCTRL.NPRINT == 0;
  const bool last = last_step_of_run(s);
  stop_if_passes_diverge(s);
  if (test.pass_flag == 1 && (printed || last)) {
    std::string failed;
    if (coupled_check(s, it, scales, closed, failed)) {
      if (rc.PENALT > 1.0) warn_of_pressure_mode(s);
      ENDANA(ic.IIZLAZ);
    }
    const std::string why = "THE PASS TEST HOLDS, BUT " + failed;
    if (last) segregated_not_converged(s, why);
    fio::write_free(fio::CONSOLE_OUT, {"NOT YET STEADY:", why});
  } else if (last) {
    segregated_not_converged(s, "THE PASS TEST FAILS");
  }
  if (ic.NSTAC == 1) stop_if_passes_cannot_end_in_time(s, test.step_norms);
}

}  // namespace

void save_segregated_history(RestartOut& out) { out.put_vector(pass_test_history()); }
bool load_segregated_history(RestartIn& in, std::int32_t K) {
  std::vector<double> v = in.get_vector<double>();
  if (!in.ok || v.size() > static_cast<std::size_t>(K) + 1) return false;
  pass_test_history() = std::move(v);
  return true;
}

void ITERDR(StepContext& s) {
  ICONTR& ic = *s.ic;
  RCONTR& rc = *s.rc;
  const std::int32_t K = ic.KKORAK;
  const double DT = s.step.DT;

  // The pass test's history is the run's: a run from rest starts its own
  // (a continued one goes on with its file's, restart_file.hpp).
  if (first_step_of_run(K) && !run_continues()) pass_test_history().clear();

  IterationState it;
  it.NEQ = ic.NEQF;
  it.NWK = ic.NWKF;
  // The MUMPS instance lives within one solve, so the sparse path has no
  // factors to reuse: it assembles and factorises in every iteration.
  it.INDFAC = step_factor_reuse();

  // --- step set-up ---------------------------------------------------------
  ConvergenceScales scales;
  const StepMotion motion = set_up_step(s, it, DT, scales);
  const std::vector<std::int32_t>& held_nodes = held_nodes_of_run(s, K);
  const bool closed = !held_nodes.empty();
  if (ANCTRL.METOD == 4) {
    it.IPCODE = IPASTB[it.IPASS - 1];
    number_segregated_pass(s, it, held_nodes);
  }
  load_ueqv(s);

  // --- iterations -----------------------------------------------------------
  const ElementLoop loop =
      select_element_loop(ic.NETIP, ANCTRL.METOD, ANCTRL.IALE, rc.PENALT, ic.NDIM);
  const ElementLoopEntry& entry = element_loop_entry(loop);

  PassTest test;
  bool renumbered = false;  // numbering changed since the last factorisation
  DivergenceWatch divergence;
  std::string unconverged;  // the kinds that failed the last convergence test
  it.ITER = 0;
  for (;;) {
    if (it.ITER > ic.MAXIT) stop_at_iteration_limit(s, unconverged);

    // Factors of iteration 0 are reused only within one numbering.
    if (renumbered) it.INDFAC = 0;
    const bool reuse_factors = it.INDFAC == 1 && it.ITER > 0;

    assemble_and_solve(s, it, loop, entry, motion, DT, held_nodes, scales, reuse_factors, renumbered);
    end_iteration(s, it, entry, scales, K);

    bool finished = false;
    if (ANCTRL.METOD == 4) {
      finished = segregated_pass_done(s, it, scales, held_nodes, test, renumbered);
    } else if (ANCTRL.METOD == 1) {
      unconverged = kinds_not_converged(s, it, scales);
      if (unconverged.empty()) finished = true;
      else {
        if (!entry.solves_itself) divergence.check(s, it);
        ++it.ITER;
      }
    } else {
      finished = true;
    }
    if (!finished) continue;

    // --- after convergence ------------------------------------------------
    const bool spatial_forces = entry.forces && (!entry.forces_on_request || RUN_OPTIONS.wall_force_history);
    if (spatial_forces) entry.forces(s, it);
    after_convergence(s, it);
    if (!outlets::all().empty() && (spatial_forces || (ic.NETIP == 2 && family_services().plane_forces)))
      add_outlet_reactions(s);
    outlets::accept_step();
    write_outlet_history(ic.KKORAK, rc.VVREME);

    break;
  }

  if (entry.wall_shear) entry.wall_shear(s, it);
  write_step_results(s, it);

  if (ANCTRL.METOD != 4) return;
  end_segregated_step(s, it, scales, closed, test, K);
}

}  // namespace golt
