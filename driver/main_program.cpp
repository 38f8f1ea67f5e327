// FLMAIN and INPCTL: start-up, the head of the work array, and input.
//
// FLMAIN sets the floating-point mode, lets INPCTL read the whole problem
// into the work array, makes the first free word odd (LFREE, the start of
// the step area at every step) and hands over to the period/step loop.
// INPCTL reserves the header (words 1-4), the title (5-84) and the two
// control blocks (85-130 and 131-152), calls the deck reader and copies the
// period table out of the work array.
#include "driver/main_program.hpp"

#include <cstdio>
#include <string>

#include "base/common_records.hpp"
#include "base/control_blocks.hpp"
#include "driver/command_line.hpp"
#include "driver/deck_reader.hpp"
#include "driver/restart_file.hpp"
#include "driver/element_loop_dispatch.hpp"
#include "driver/outlet_cards.hpp"
#include "driver/step_loop.hpp"
#include "base/platform/stop.hpp"
#include "base/utilities.hpp"
#include "base/work_array.hpp"
#include "elements/plane/elem2d.hpp"
#include "elements/plane/exim2d.hpp"
#include "elements/spatial/cell_rows.hpp"
#include "elements/spatial/elal3d.hpp"
#include "elements/spatial/exim3d.hpp"
#include "elements/spatial/tetra_input.hpp"
#include "output/result_files.hpp"
#include "output/wall_force_history.hpp"
#include "base/platform/format.hpp"
#include "base/platform/units.hpp"
#include "solvers/mumps_bridge.hpp"

namespace golt {

namespace {

// Under golt-mpi on several processes only the sparse solver (INDSPA = 1)
// works in parallel; a deck on the skyline solvers runs on rank 0 alone
// while the other processes wait. Said once, on the console, before the
// first step (golt and golt-mpi on one process say nothing).
void note_route_on_one_process() {
  const int P = solver_process_count();
  if (P <= 1 || SPRSOL.INDSPA == 1 || RSTFIL.IREST < 1) return;
  const std::string others =
      P == 2 ? "THE OTHER PROCESS TAKES" : "THE OTHER " + std::to_string(P - 1) + " PROCESSES TAKE";
  fio::write_fmt(fio::CONSOLE_OUT, "(A)",
                 {" NOTE: THIS DECK SOLVES WITH THE SKYLINE SOLVERS (INDSPA = 0), WHICH RUN ON RANK 0 ALONE: " +
                  others + " NO PART (ONLY THE SPARSE SOLVER, INDSPA = 1 ON BASIC-DATA-2, WORKS IN PARALLEL)"});
}

}  // namespace

// A deck that reads but cannot be solved soundly by this build stops here,
// before any step, with a message naming what is wrong.
void check_solution_input(const ICONTR& ic, const RCONTR& rc) {
  std::string why = cell_group_error(ic.NETIP, ANCTRL.METOD, ANCTRL.IALE, rc.PENALT, ic.NDIM, ic.MAXSIL,
                                     ints(ic.LID), ic.NPT);
  if (why.empty())
    why = unsupported_combination(ic.NETIP, ANCTRL.METOD, ANCTRL.IALE, rc.PENALT, ic.NDIM, SPRSOL.INDSPA);
  const ElementLoop loop =
      select_element_loop(ic.NETIP, ANCTRL.METOD, ANCTRL.IALE, rc.PENALT, ic.NDIM);
  const bool exim2d = loop == ElementLoop::EXIM2D;
  // What tetrahedral groups cannot solve soundly, named before anything else.
  if (why.empty() && loop == ElementLoop::TETR3D) {
    TetraInput t;
    t.NDIM = ic.NDIM;
    t.NET = ic.NET;
    t.NP = ic.NPT;
    t.METOD = ANCTRL.METOD;
    t.INDFL = INDFLB.INDFL;
    t.PENALT = rc.PENALT;
    t.NEL = ints(ic.LNEL);
    t.ID = ints(ic.LID);
    t.INDSYM = SOLFLG.INDSYM;
    t.NUMST = ic.MAXSIL;
    t.NGPSIL = ints(ic.LNGPSI);
    why = tetrahedral_input_error(t);
  }
  if (why.empty() && exim2d) {
    std::int64_t pressures = 0, free_temperature = 0;
    const std::int32_t* ID = ints(ic.LID);
    for (std::int64_t n = 0; n < ic.NPT; ++n) {
      pressures += ID[6 * n + 3] != 0;
      if (free_temperature == 0 && ID[6 * n + 4] != 0) free_temperature = n + 1;
    }
    why = exim2d_input_error(ic.NDIM, ic.NDES, pressures, INDFLB.INDFL, free_temperature);
  }
  if (why.empty() && ANCTRL.METOD == 4) {
    char relaxw[32];
    std::snprintf(relaxw, sizeof relaxw, "%g", SEGPAR.RELAXW);
    const bool tetrahedra = ic.NETIP == 3 && (ic.NDIM == 4 || ic.NDIM == 10 || ic.NDIM == 11);
    if (tetrahedra && rc.PENALT >= 1.0 && ANCTRL.IALE != 2)
      // The penalty form would go to the increment form of TETR3D, which the
      // relaxed pass update drives to a wrong state (half the answer of a
      // linear problem).
      why = std::string("TETRAHEDRA IN THE PENALTY FORM (PENALT>=1) HAVE NO SEGREGATED PASSES: "
                        "SOLVE THEM WITH THE COUPLED METHOD, METOD=1");
    else if (loop != ElementLoop::SEGR2D && loop != ElementLoop::SEGR3D && loop != ElementLoop::WEDS3D)
      why = std::string("THE SEGREGATED METHOD (METOD=4) RUNS ONLY IN THE SEGREGATED LOOPS "
                        "(PLANE ELEMENTS, TETRAHEDRA OR CELL TABLES, IALE NOT 2); THIS DECK SELECTS ") +
            element_loop_name(loop) + ", WHICH SOLVES NO SEGREGATED PASSES";
    else if (loop == ElementLoop::SEGR3D && ic.NDIM == 4 && INDFLB.INDFL != 2)
      // A segregated run ends only after one coupled iteration confirms its
      // state; the coupled system of linear velocity and pressure is
      // singular (its pressures oscillate from node to node).
      why = "4-NODE TETRAHEDRA HAVE NO STABLE MIXED FORM: THE COUPLED ITERATION THAT CONFIRMS A "
            "SEGREGATED STATE CANNOT BE SOLVED; USE 10-NODE CELLS WITH METOD=4, OR THE PENALTY FORM "
            "(IPENAL=1, PENALT>1) WITH METOD=1";
    else if (loop == ElementLoop::SEGR3D && ic.NDIM == 11 && INDFLB.INDFL != 2)
      // Their pressures are not coupled to the velocities: the coupled
      // iteration that confirms a segregated state is singular.
      why = "11-NODE TETRAHEDRA HAVE NO SEGREGATED PASSES (METOD=4): THE COUPLED ITERATION THAT CONFIRMS "
            "A SEGREGATED STATE IS SINGULAR FOR THEM; USE 10-NODE CELLS WITH METOD=4, OR THE PENALTY FORM "
            "WITH METOD=1";
    else if (SEGPAR.RELAXW < 0.0 || SEGPAR.RELAXW >= 1.0)
      why = std::string("RELAXW=") + relaxw +
            ": THE RELAXATION WEIGHT OF THE SEGREGATED PASSES MUST LIE IN (0, 1) (BLANK FOR 0.999)";
    else {
      // The passes solve the pressure and the three velocities only: a free
      // temperature keeps its initial value, and the coupled iteration that
      // confirms the state would always find it changing.
      const std::int32_t* ID = ints(ic.LID);
      for (std::int64_t n = 0; n < ic.NPT && why.empty(); ++n)
        if (ID[6 * n + 4] != 0)
          why = "NODE " + std::to_string(n + 1) +
                " HAS A FREE TEMPERATURE, BUT THE SEGREGATED PASSES (METOD=4) FORM NO TEMPERATURE "
                "EQUATIONS: SOLVE HEAT WITH THE COUPLED METHOD, METOD=1, OR PRESCRIBE THE TEMPERATURES";
    }
  }
  if (why.empty() && ic.NETIP == 2 && !exim2d)
    why = plane_element_combination_error(ic.NDIM, rc.PENALT, INDFLB.INDFL);
  if (why.empty() && loop == ElementLoop::ELEM2D)
    why = plane_side_load_error(ints(ic.LNGPSI), ic.MAXSIL, ints(ic.LNEL), ic.NDIM, ic.NET, ic.NTABFT);
  if (why.empty() && loop == ElementLoop::TETR3D)
    why = four_node_mixed_error(ic.NDIM, rc.PENALT, INDFLB.INDFL != 2);
  if (why.empty() && (loop == ElementLoop::ELAL3D || loop == ElementLoop::EXIM3D)) {
    std::int64_t pressures = 0;
    const std::int32_t* ID = ints(ic.LID);
    for (std::int64_t n = 0; n < ic.NPT; ++n) pressures += ID[6 * n + 3] != 0;
    why = loop == ElementLoop::EXIM3D
              ? exim3d_input_error(ic.NDIM, INDFLB.INDFL, pressures)
              : elal3d_input_error(ic.NDIM, rc.PENALT, SOLFLG.INDSYM, INDFLB.INDFL != 2, pressures);
  }
  // Axisymmetric groups are integrated without the radius: the radial
  // terms (u / r in the continuity row, the hoop stress, dT/dr / r in the
  // heat row) make the matrix unsymmetric with no convection at all, so the
  // mean of it and its transpose is no Newton matrix and the iterations
  // never converge (Stokes flow and heat conduction alike).
  if (why.empty() && ic.NETIP == 2 && ic.INDAX == 1 && SOLFLG.INDSYM == 1)
    why = "INDSYM=1: AN AXISYMMETRIC GROUP (INDAX=1) HAS AN UNSYMMETRIC MATRIX EVEN WITHOUT CONVECTION "
          "(ITS RADIAL TERMS, IN FLOW AND HEAT ALIKE), SO THE SYMMETRIC SKYLINE, WHICH SOLVES THE MEAN OF "
          "THE MATRIX AND ITS TRANSPOSE, NEVER CONVERGES: SET INDSYM=0 (OR INDSPA=1)";
  if (why.empty() && loop == ElementLoop::ELAL2D && SOLFLG.INDSYM == 1)
    why = "THE MOVING-MESH LOOP (IALE=2) NEEDS THE UNSYMMETRIC SOLVER: SET INDSYM=0";
  if (why.empty()) why = result_files_input_error(ANCTRL.IBOUND, ic.NETIP, ic.NDIM);
  if (why.empty() && WALMOT.MODMOT != 0 && (ic.NETIP == 3 || WALMOT.MODMOT == 1)) {
    if (WALMOT.TPERM == 0.0) why = "THE CHAMBER MOTION NEEDS A NONZERO PERIOD TPERM";
    else if (WALMOT.MODMOT == 1 && WALMOT.DMOT == 0.0)
      why = "THE CHAMBER INFLOW NEEDS A NONZERO OPENING DIAMETER DMOT";
  }
  if (why.empty()) why = open_wall_force_history(ic, rc);
  if (why.empty()) start_outlet_history();
  if (why.empty() && RUN_OPTIONS.wall_shear_span.on) {
    if (INDFLB.INDFL == 2)
      why = "--wall-shear-indices: A HEAT-ONLY RUN (INDFL=2) HAS NO FLOW AND FORMS NO WALL SHEAR";
    else if (loop == ElementLoop::SEGR2D)
      why = "--wall-shear-indices: SEGR2D (METOD=4 IN A PLANE GROUP) FORMS NO WALL SHEAR; THE COUPLED LOOP "
            "ELEM2D (METOD=1) DOES";
    else
      start_wall_shear_indices(RUN_OPTIONS.wall_shear_span);
  }
  if (!why.empty()) fatal("*** INPUT ERROR: " + why, EXIT_INPUT);
}

void INPCTL(std::int64_t NTOT_, std::int32_t& LMAX, std::int32_t (&NKORP)[MAX_PERIODS],
            double (&DT)[MAX_PERIODS], std::int32_t& NPER) {
  FSIFIL.NPAIR = 0;

  std::int32_t LHEAD = 0, LTITLE = 0, LINT = 0, LREAL = 0;
  MEMORY(LHEAD, LMAX, 0, 1, NTOT_, 56);
  LMAX = LMAX + 4;
  MEMORY(LTITLE, LMAX, 80, 1, NTOT_, 56);
  MEMORY(LINT, LMAX, NICONT, 1, NTOT_, 56);
  MEMORY(LREAL, LMAX, NRCONT, 2, NTOT_, 56);

  std::int32_t* head = ints(LHEAD);
  head[0] = NICONT;
  head[1] = NRCONT;
  head[2] = LINT;
  head[3] = LREAL;

  std::string title(80, ' ');
  RDDECK(title, icontr_at(LINT), rcontr_at(LREAL), NTOT_, LMAX);

  const ICONTR& ic = icontr_at(LINT);
  NPER = ic.NPER;
  // The deck reader refuses more periods than the table holds; this guards
  // the copy in any case.
  if (NPER < 0 || NPER > MAX_PERIODS) fatal("NUMBER OF PERIODS OUT OF RANGE", EXIT_INPUT);
  JEDNA1(DT, reals(ic.LVREME), NPER);
  for (std::int32_t i = 1; i <= NPER; ++i) NKORP[i - 1] = IGETW(ints(ic.LNTABF), i);

  PAKTIT(ints(LTITLE), title);
}

void FLMAIN() {
  set_flush_to_zero();
  note_listings_at_start();
  std::int32_t LMAX = 1;
  std::int32_t NKORP[MAX_PERIODS] = {};
  double DT[MAX_PERIODS] = {};
  std::int32_t NPER = 0;
  INPCTL(NTOT, LMAX, NKORP, DT, NPER);
  check_solution_input(icontr_at(ints(LHEAD_WORD)[2]), rcontr_at(ints(LHEAD_WORD)[3]));
  // The deck is accepted: the sparse route's systems go to the solver the
  // command line chose (the input has refused the decks the Krylov route
  // cannot take).
  if (RUN_OPTIONS.solver == SolverChoice::Krylov) set_sparse_solver(SolverChoice::Krylov);
  // A continued run (IREST = 3) takes its state before the first step.
  read_restart_file(icontr_at(ints(LHEAD_WORD)[2]), rcontr_at(ints(LHEAD_WORD)[3]));
  note_route_on_one_process();

  std::int32_t iflag = 0;
  IFRACT(LMAX, 2, iflag);
  if (iflag == 0) LMAX = LMAX + 1;
  const std::int32_t LFREE = LMAX;
  TIMLOP(NKORP, DT, NPER, 1, LFREE);
}

}  // namespace golt
