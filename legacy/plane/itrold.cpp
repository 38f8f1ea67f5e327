// ITROLD: the earlier equilibrium-iteration driver (itrold.hpp).
//
// One call: refusals; entry (start-time shift on the first call of a step,
// the cycle's element pressures at step 1); the numbering of the first
// phase; then per phase the set-up and the iterations (iteration limit,
// clearing, Gauss order and increment factor, one element loop, solution and
// update or the cycle's passes, finiteness guard, progress lines, the
// convergence test of METOD = 1); then the post-solution and the output.
#include "legacy/plane/itrold.hpp"

#include <algorithm>
#include <cstdio>
#include <span>
#include <vector>

#include "base/common_records.hpp"
#include "solvers/linear_system.hpp"
#include "driver/convergence.hpp"
#include "driver/element_loop_dispatch.hpp"
#include "driver/iteration_steps.hpp"
#include "base/platform/format.hpp"
#include "base/platform/stop.hpp"
#include "driver/step_output.hpp"
#include "base/time_functions.hpp"
#include "base/utilities.hpp"
#include "elements/loop/time_term.hpp"
#include "elements/spatial/mesh_velocity.hpp"
#include "motion/interface_files.hpp"
#include "motion/pulsating_chamber.hpp"
#include "motion/wall_motion.hpp"
#include "motion/wall_velocity.hpp"
#include "tools/mesh/flow_switching.hpp"
#include "tools/post/wall_forces.hpp"

namespace golt {

namespace {

// The element loop of ITROLD's rule; `cycle` stands for ITR2DO.
struct OldLoop {
  ElementLoop loop = ElementLoop::None;
  bool cycle = false;
};

OldLoop itrold_loop(std::int32_t NETIP, std::int32_t METOD, std::int32_t IALE, std::int32_t NDIM) {
  if (NETIP == 3) {
    if (METOD == 2) return {ElementLoop::EXIM3D};
    if (IALE == 2) return {ElementLoop::ELAL3D};
    if (NDIM == 8 || NDIM == 21) return {ElementLoop::HEXA3D};
    return {ElementLoop::TETR3D};
  }
  if (NETIP == 2) {
    if (METOD == 2) return {ElementLoop::EXIM2D};
    if (IALE == 2) return {ElementLoop::ELAL2D};
    if (METOD == 4) return {ElementLoop::None, true};
    return {ElementLoop::ELEM2D};
  }
  return {};
}

ItroldCase case_of(const StepContext& s, const ItroldArrays& a) {
  const ICONTR& ic = *s.ic;
  ItroldCase c;
  c.NETIP = ic.NETIP;
  c.NDIM = ic.NDIM;
  c.METOD = ANCTRL.METOD;
  c.IALE = ANCTRL.IALE;
  c.INDFL = INDFLB.INDFL;
  c.PENALT = s.rc->PENALT;
  c.INDSYM = SOLFLG.INDSYM;
  c.INDSPA = SPRSOL.INDSPA;
  c.INDAX = ic.INDAX;
  c.MAXSIL = ic.MAXSIL;
  c.IREPT = ANCTRL.IREPT;
  c.cycle_arrays = a.cycle.PDIAG && a.cycle.IEQPRS && a.cycle.PRITIS && a.cycle.BGRAD;
  return c;
}

// Numbers the unknowns first..last of a phase from the codes as read, with
// the profile of the solver in use, checked against the step's room.
void number_phase(StepContext& s, IterationState& it, int first, int last, const char* phase) {
  const ICONTR& ic = *s.ic;
  it.NEQ = number_range(first, last, s.ID, s.IDKOD, ic.NPT);
  auto room = [&] {
    if (it.NEQ <= ic.NEQF && it.NWK <= ic.NWKF) return;
    fatal(std::string("*** ITROLD: THE ") + phase + " NEEDS " + std::to_string(it.NEQ) +
          " EQUATIONS AND " + std::to_string(it.NWK) + " MATRIX TERMS, BUT THE STEP'S MATRIX SEGMENTS HOLD " +
          std::to_string(ic.NEQF) + " EQUATIONS AND " + std::to_string(ic.NWKF) + " TERMS");
  };
  it.NWK = 0;
  room();  // the profile builders write NEQ diagonal addresses
  rebuild_profile(s, it);
  room();
}

// Step set-up (run again at the start of the heat phase). What belongs to
// the step once happens in the first phase only: the reset of a steady
// fluid-solid step, the interface motion and the step's models; a second
// reset would wipe out the flow the first phase solved.
void set_up(StepContext& s, IterationState& it, ConvergenceScales& scales, bool first_phase) {
  ICONTR& ic = *s.ic;
  const std::int32_t NP = ic.NPT;
  if (ANCTRL.IALE == 2)
    for (std::int64_t n = 1; n <= NP; ++n)
      for (int k = 1; k <= 3; ++k) s.LALEA[3 * (n - 1) + (k - 1)] = gnode_at(s.GNODE, 1, k, n);
  if (first_phase && FSIFIL.NPAIR > 0 && ic.NSTAC == 1)
    CLEAR(s.GNODE, 12 * static_cast<std::int64_t>(NP));
  // The second phase keeps the values the first one replaced.
  if (first_phase) prescribed_values_at_step(s, s.step.DT);
  for (std::int64_t n = 1; n <= NP; ++n)
    for (int k = 1; k <= 6; ++k) gnode_at(s.GNODE, 1, k, n) = gnode_at(s.GNODE, 2, k, n);
  keep_previous_prescribed(s);
  scales = ConvergenceScales{};
  start_scales(scales, s);
  if (ANCTRL.IALE == 2) SAVCRD(s.CCORD, s.CORDO, NP, ic.NETIP);
  if (first_phase && FSIFIL.NPAIR > 0 && ic.KKORAK > 1) interface_motion_step(s);
  if (first_phase) advance_step_models(s, s.step.DT);
  load_ueqv(s);
  it.ITER = 0;
}

// One element loop by ITROLD's rule, with the family services before it.
void run_loop(StepContext& s, IterationState& it, SegregatedArrays& c, const OldLoop& loop) {
  const ICONTR& ic = *s.ic;
  const FamilyServices& services = family_services();
  if (ic.NETIP == 2 && services.before_plane_loop) services.before_plane_loop(s, it);
  if (ic.NETIP == 3)
    PULMSH(s.GNODE, s.CORD, s.CCORD, motion_numbering(s), s.rc->VVREME, ic.NPT, s.NZAD, ic.NUMZAD);
  if (loop.cycle) ITR2DO(s, it, c);
  else if (loop.loop != ElementLoop::None) element_loop_entry(loop.loop).run(s, it);
}

// A velocity pass of the cycle: solves component IPASS's system, stores its
// new values in the node records by the cycle's numbering of the component
// and lists every node.
void solve_velocity_pass(StepContext& s, IterationState& it) {
  const ICONTR& ic = *s.ic;
  const int k = it.IPASS;
  const std::int32_t* keq = component_numbers(k);
  it.NEQ = component_count(k);
  solve_system(s, it, false);
  for (std::int64_t n = 1; n <= ic.NPT; ++n) {
    double& g = gnode_at(s.GNODE, 2, k, n);
    if (keq[n - 1] != 0) g = s.R[keq[n - 1] - 1];
    fio::write_free(ic.IIZLAZ, {"GNODE = ", static_cast<int>(n), g});
  }
  stop_if_not_finite(s, it, false);
  it.IPASS = k + 1;
}

// The equations the input segments of the numbering hold (MAXA and MHT of
// NEQF + 1 entries, TT1 and TT10 of NEQF reals, NEQF as the deck numbered
// it): a switch that opens more velocities than that cannot be solved. A
// valve must therefore be read open; the switch closes it.
std::int32_t equation_room(const ICONTR& ic) {
  return std::min(ic.LMHT - ic.LMAXA - 1, (ic.LTT10 - ic.LTT1) / 2);
}

// The end of the first pass of a repeated step: BCSWIT switches the
// boundary conditions and renumbers (NEQF and NWKF are the new numbering's,
// which the repeat carves its matrix segments for); the velocities of the
// step's start come back, and TT1 = TT10.
void switch_boundary_conditions(StepContext& s) {
  ICONTR& ic = *s.ic;
  const std::int32_t NP = ic.NPT;
  const std::int32_t room = equation_room(ic);
  // BCSWIT refuses a numbering longer than MAXA and MHT are handed.
  BCSWIT(RView3(s.GNODE, 2, 6, NP), IView2(s.ID, 6, NP), IView2(s.NEL, ic.NDIM + 1, ic.NET), ic.NET, NP,
         ic.NDIM, ic.NEQF, ic.NWKF, std::span<std::int32_t>(s.MHT, room), std::span<std::int32_t>(s.MAXA, room),
         ic.IIZLAZ);
  for (std::int64_t n = 1; n <= NP; ++n)
    for (int k = 1; k <= 2; ++k) gnode_at(s.GNODE, 2, k, n) = gnode_at(s.GNODE, 1, k, n);
  std::copy(s.TT10, s.TT10 + ic.NEQF, s.TT1);
}

// The wall force totals of 8-node hexahedra after a spatial solution
// (TOTFOR, on the listing). TOTFOR counts the wall faces of every node into
// an INDEL of its own (the step's INDEL holds the element counts the nodal
// pressures are averaged with) and adds its nodal forces into SILE, unless
// the loop filled SILE with its own nodal forces (ELAL3D): then into a
// scratch SILE, so that neither force is counted twice and the totals are
// the wall's. The residual TOTFOR forms includes the body force of the
// deck, so that the totals are the whole wall force of the solution.
void wall_force_totals(StepContext& s, const IterationState& it, const OldLoop& loop) {
  const ICONTR& ic = *s.ic;
  const std::int32_t NP = ic.NPT;
  std::vector<std::int32_t> indel(NP, 0);
  std::vector<double> fshear(3 * static_cast<std::size_t>(NP), 0.0), own_sile;
  double* sile = s.SILE;
  if (loop.loop == ElementLoop::ELAL3D) {
    own_sile.assign(3 * static_cast<std::size_t>(NP), 0.0);
    sile = own_sile.data();
  }
  SpatialLoopList a;
  a.GNODE = RView3(s.GNODE, 2, 6, NP);
  a.NEL = IView2(s.NEL, ic.NDIM + 1, ic.NET);
  a.IDKOD = IView2(s.IDKOD, 6, NP);
  a.CCORD = RView2(s.CCORD, 3, NP);
  a.SKE = RView2(s.SKE, ic.NDES, ic.NDES);
  a.SILE = RView2(sile, 3, NP);
  a.NGAUSS = it.NGAUSS;
  a.GUSM = s.rc->GUSM;
  a.NETIP = ic.NETIP;
  a.IIZLAZ = ic.IIZLAZ;
  a.AMI = s.rc->AMI;
  // The loads of the main hexahedral loops: the body force (GX, GY, GZ of
  // the deck, with the buoyancy words). Their traction records are no face
  // pressures (HEXA3D takes none; those of ELAL3D and EXIM3D are direction
  // flags): no face records.
  a.BETA = s.rc->BETA;
  a.TETAO = s.rc->TETAO;
  a.FB2 = s.rc->FB2;
  a.FB3 = s.rc->FB3;
  a.GZ = MATPRP.GZ;
  a.MAXSIL = 0;
  a.TIME = s.rc->VVREME;
  // The prescribed-value records and their time functions: the wall rule
  // tells an inlet from a wall by the flow they prescribe.
  a.ZADVR = std::span<const double>(s.ZADVR, static_cast<std::size_t>(std::max(ic.NUMZAD, 0)));
  a.NTABFT = ic.NTABFT;
  a.ITFMAX = std::span<const std::int32_t>(s.ITFMAX, static_cast<std::size_t>(std::max(ic.NTABFT, 0)));
  std::int32_t points = 0;
  for (std::int32_t k = 0; k < ic.NTABFT; ++k) points = std::max(points, s.ITFMAX[k]);
  a.TABF = std::span<const double>(s.TABF, 2 * static_cast<std::size_t>(std::max(ic.NTABFT, 0)) * points);
  a.NUMZAD = ic.NUMZAD;
  a.NP = NP;
  a.NDIM = ic.NDIM;
  a.NET = ic.NET;
  a.ND = ic.NDES;
  a.PENALT = s.rc->PENALT;
  a.NSTAC = ic.NSTAC;
  a.DT = s.step.DT;
  a.INDEL = indel;
  a.NZAD = IView2(s.NZAD, 3, ic.NUMZAD);
  a.IUPW = it.upwind;
  a.VMESH = RView2(s.VMESH, 3, NP);
  a.IALE = ANCTRL.IALE;
  a.FSHEAR = RView2(fshear.data(), 3, NP);
  // The time term the step's loops took (backward Euler, or a BDF2 step's).
  a.SCHEME = {loop::TimeTerm::of(s).A0, loop::history_factor(s), s.UPREV2};
  TOTFOR(a);
}

}  // namespace

std::string itrold_combination_error(const ItroldCase& c) {
  char what[200];
  std::snprintf(what, sizeof what,
                " (NETIP=%d, %d NODES PER ELEMENT, METOD=%d, IALE=%d, INDFL=%d, PENALT=%g, INDSYM=%d, "
                "INDSPA=%d)",
                c.NETIP, c.NDIM, c.METOD, c.IALE, c.INDFL, c.PENALT, c.INDSYM, c.INDSPA);
  auto no = [&](const std::string& why) { return why + what; };
  if (c.INDFL == 0 && c.PENALT < 1.0)
    return no("THE STAGGERED FLOW PHASE (INDFL=0) NUMBERS VELOCITIES ONLY: THE MIXED FORM "
              "(PENALT<1) WOULD LOSE ITS CONTINUITY EQUATIONS; USE THE PENALTY FORM");
  if (c.INDFL == 0 && c.METOD != 1)
    return no("THE STAGGERED PHASES (INDFL=0) RUN THE COUPLED METHOD ONLY (METOD=1)");
  if (c.METOD == 4) {
    if (c.NETIP != 2) return no("THE SEGREGATED CYCLE (METOD=4) IS PLANE ONLY");
    if (c.IALE == 2) return no("THE SEGREGATED CYCLE (METOD=4) HAS NO MOVING-MESH FORM (IALE=2)");
    if (c.NDIM != 4) return no("THE SEGREGATED CYCLE (METOD=4) IS DEFINED FOR 4-NODE ELEMENTS ONLY");
    if (c.INDSYM == 1)
      return no("THE SEGREGATED CYCLE (METOD=4) SOLVES UNSYMMETRIC SYSTEMS IN AU AND AL: SET INDSYM=0");
    if (c.INDSPA == 1)
      return no("THE SEGREGATED CYCLE (METOD=4) NEEDS THE SKYLINE SEGMENTS OF THE STEP: SET INDSPA=0");
    if (c.INDFL != 1) return no("THE SEGREGATED CYCLE (METOD=4) SOLVES FLOW ONLY: SET INDFL=1");
    if (c.INDAX == 1) return no("THE SEGREGATED CYCLE (METOD=4) IS NOT AXISYMMETRIC");
    if (c.MAXSIL > 0)
      return no("THE SEGREGATED CYCLE (METOD=4) FORMS NO SURFACE TRACTIONS: THE DECK HAS " +
                std::to_string(c.MAXSIL) + " SURFACE-TRACTION CARDS");
    if (!c.cycle_arrays)
      return no("THE SEGREGATED CYCLE (METOD=4) NEEDS THE CALLER'S ARRAYS PDIAG, IEQPRS, PRITIS AND BGRAD");
  }
  const OldLoop loop = itrold_loop(c.NETIP, c.METOD, c.IALE, c.NDIM);
  if (!loop.cycle && loop.loop != ElementLoop::None) {
    const ElementLoopEntry& e = element_loop_entry(loop.loop);
    if (!e.run)
      return no(std::string("THE ELEMENT LOOP ") + element_loop_name(loop.loop) +
                " IS NOT AVAILABLE IN THIS BUILD");
    if (c.INDSPA == 1 && !e.sparse_route)
      return no(std::string("THE ELEMENT LOOP ") + element_loop_name(loop.loop) +
                " HAS NO SPARSE ASSEMBLY: SET INDSPA=0");
  }
  if (c.IREPT == 1) {
    // BCSWIT switches and renumbers the two velocities of a plane strip of
    // four-node elements, with the unsymmetric profile.
    const char* repeat = "THE BOUNDARY-CONDITION SWITCH BCSWIT OF A REPEATED STEP (IREPT=1) ";
    if (c.NETIP != 2 || c.NDIM != 4)
      return no(std::string(repeat) + "READS A PLANE STRIP OF 4-NODE ELEMENTS");
    if (c.PENALT < 1.0 || c.INDFL != 1)
      return no(std::string(repeat) + "NUMBERS THE TWO VELOCITIES ONLY: USE THE PENALTY FORM (PENALT>=1) "
                                       "WITHOUT HEAT (INDFL=1)");
    if (c.METOD != 1)
      return no(std::string(repeat) + "RENUMBERS THE COUPLED SYSTEM OF METOD=1 ONLY");
    if (c.INDSYM == 1)
      return no(std::string(repeat) + "BUILDS THE UNSYMMETRIC PROFILE: SET INDSYM=0");
  }
  return {};
}

void ITROLD(StepContext& s, ItroldArrays a) {
  const std::string why = itrold_combination_error(case_of(s, a));
  if (!why.empty()) fatal("*** ITROLD: " + why, EXIT_INPUT);
  ICONTR& ic = *s.ic;
  RCONTR& rc = *s.rc;
  const std::int32_t NP = ic.NPT;
  const bool cycle = ANCTRL.METOD == 4;
  SegregatedArrays& c = a.cycle;
  const OldLoop loop = itrold_loop(ic.NETIP, ANCTRL.METOD, ANCTRL.IALE, ic.NDIM);
  const bool solves_itself = !loop.cycle && element_loop_entry(loop.loop).solves_itself;

  // --- entry ------------------------------------------------------------------
  // The start time moves the step's time once, not again on its repeat.
  if (INIUNV.INITUN == 1 && a.IFIRST == 1) rc.VVREME = rc.VVREME + INIUNV.TIMINI;
  IterationState it;
  // The MUMPS instance lives within one solve: the sparse path factorises
  // in every iteration.
  it.INDFAC = step_factor_reuse();
  it.method_word = ANCTRL.METOD;
  if (cycle && ic.KKORAK == 1)
    for (std::int32_t e = 1; e <= ic.NET; ++e) {
      c.PRITIS[2 * (e - 1)] = c.PRITIS[2 * (e - 1) + 1] = 0.0;
      c.IEQPRS[e - 1] = e;
    }

  // --- numbering of the first phase -------------------------------------------
  it.NEQ = ic.NEQF;
  it.NWK = ic.NWKF;
  const bool staggered = INDFLB.INDFL == 0;
  if (staggered) {
    ic.NSTAC = 0;
    number_phase(s, it, 1, 3, "FLOW PHASE");
  }

  ConvergenceScales scales;
  for (int phase = 0;; ++phase) {
    set_up(s, it, scales, phase == 0);
    if (cycle) it.IPASS = 0;
    for (;;) {
      if (it.ITER > ic.MAXIT) stop_at_iteration_limit(s);
      const bool reuse_factors = it.INDFAC == 1 && it.ITER > 0;
      clear_iteration_system(s, it, reuse_factors);
      CLEAR(s.PRIT, static_cast<std::int64_t>(ic.NET) * ic.IDPRIT);
      set_gauss_order(ic, it);
      it.ALFA = increment_factor();
      run_loop(s, it, c, loop);

      if (cycle) {
        if (it.IPASS == 1 || it.IPASS == 2) {
          solve_velocity_pass(s, it);
          continue;
        }
        // The cycle is complete: its element pressures are the step's.
        stop_if_not_finite(s, it, false);
        for (std::int32_t e = 1; e <= ic.NET; ++e)
          for (std::int32_t j = 0; j < ic.IDPRIT; ++j)
            s.PRIT[static_cast<std::int64_t>(e - 1) * ic.IDPRIT + j] = c.PRITIS[2 * (e - 1) + 1];
      } else if (!solves_itself) {
        solve_system(s, it, reuse_factors);
        if (it.ITER == 0) scales.add_solution(s.R, s.ID, NP);
        add_increment(s, it);
        ADDINC(s.GNODE, s.R, s.ID, NP);
        stop_if_not_finite(s, it, true);
      } else {
        stop_if_not_finite(s, it, false);
      }
      write_progress(s, it, false);
      // SIGINT or SIGTERM: the step is left unfinished here, between iterations.
      check_interrupt_in_step(ic.KKORAK, it.ITER, cycle ? it.IPASS : 0);
      if (ANCTRL.METOD == 1 && !kinds_not_converged(s, it, scales).empty()) {
        ++it.ITER;
        continue;
      }
      break;
    }
    if (!staggered || phase == 1) break;
    // The heat phase: temperatures only, steady.
    ic.NSTAC = 1;
    number_phase(s, it, 5, 5, "HEAT PHASE");
  }

  // --- the first pass of a repeated step ------------------------------------------
  if (ANCTRL.IREPT == 1 && a.IFIRST == 1) {
    switch_boundary_conditions(s);
    return;
  }

  // --- post-solution and output -------------------------------------------------
  if (ic.NETIP == 3 && ic.NDIM == 8) wall_force_totals(s, it, loop);
  // The loop's own nodal forces, of the state the step reached (ELAL3D).
  if (!loop.cycle && loop.loop != ElementLoop::None) {
    const ElementLoopEntry& e = element_loop_entry(loop.loop);
    if (e.forces) e.forces(s, it);
  }
  // The cycle's pressures are its own: no penalty recovery over them.
  after_convergence(s, it, !cycle);
  write_step_tables(s);
  if (!printed_step(s)) return;
  write_printed_step_files(s);
  if (rc.PENALT > 1.0)
    for (std::int64_t n = 1; n <= NP; ++n) gnode_at(s.GNODE, 2, 4, n) = 0.0;
  if (FSIFIL.NPAIR > 0) interface_forces_step(s);
}

}  // namespace golt
