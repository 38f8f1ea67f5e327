// ITROLD: the earlier equilibrium-iteration driver. One time step, in the
// place of ITERDR: the step loop calls whichever iteration driver is
// installed (set_iteration_driver, driver/step_loop.hpp), and no path of the
// program installs this one; a caller does.
//
// How a caller runs it: it owns the arrays of the segregated cycle, sized
// from the problem (PDIAG(2,NPT), IEQPRS(NET), PRITIS(2,NET), BGRAD(8,NET))
// and kept from step to step, and installs a function that calls
//   ITROLD(s, {{PDIAG, IEQPRS, PRITIS, BGRAD}, *s.repeat});
// handing the step driver's repeat flag as IFIRST (1 on the first call of a
// step). Then it runs a deck (FLMAIN, or test::run_deck_in_process).
//
// What it does with the step's StepContext: it works with the same pieces
// as ITERDR (driver/iteration_steps.hpp: numbering and profile for the
// solver in use, clearing, the three solution paths, the increment, the
// finiteness guard after every solve, the convergence tests on the
// problem's scales, the progress lines, the outputs of driver/step_output),
// in its own order and with its own features:
//
// - INDFL = 0: each step is a flow phase (velocities only, numbered afresh
//   from the codes as read, transient: NSTAC = 0) and then a heat phase
//   (temperatures only, steady: NSTAC = 1), each iterated to its own
//   convergence; NSTAC holds 1 afterwards. The phases' numbers of equations
//   and profile terms are the driver's own: NEQF and NWKF keep the room the
//   step segments were carved with, so that the next step's flow phase fits.
// - METOD = 4 on plane 4-node elements: the segregated cycle of ITR2DO
//   (legacy/plane/segregated_cycle.hpp), one cycle per step; ITROLD solves
//   the two velocity systems, then the step ends as any other, with the
//   progress lines and the outputs; the element pressures of the cycle are
//   the step's element pressures (PRIT).
// - The element loop by its own rule: spatial EXIM3D (METOD = 2), ELAL3D
//   (IALE = 2), HEXA3D (8 or 21 nodes), else TETR3D; plane EXIM2D, ELAL2D,
//   ITR2DO (METOD = 4), else ELEM2D; from the dispatch table
//   (driver/element_loop_dispatch.hpp), with the family services around
//   them (MOVWAL, PULMSH, FORC2D, PRES2D). Every loop of the rule is in the
//   table: HEXA3D, ELAL3D and EXIM3D run as ITERDR runs them.
// - At a printed step under the penalty form (PENALT > 1), the nodal
//   pressures are set to 0 after the result files are written.
// - With fluid-solid pairs (NPAIR > 0) the interface motion (MOVINT, then
//   the mesh velocity) from step 2 on and the forces file (WRZFLU) at printed
//   steps, as ITERDR runs them (motion/interface_files.hpp).
//
// - After every spatial solution of 8-node hexahedra, the wall force totals
//   TOTFOR (tools/post/wall_forces.hpp) on the listing, before the pressure
//   tables, with the deck's body force among its loads (so that the totals
//   are the whole wall force) and the step's prescribed-value records and
//   time functions (its wall rule tells inlets from walls by them); TOTFOR takes 8-node hexahedra only, so other
//   spatial kinds have no totals. The spatial penalty pressure recovery is skipped, as ITERDR
//   skips it.
// - A repeated step (IREPT = 1): the first call (IFIRST = 1) solves, lets
//   the boundary-condition switch BCSWIT (tools/mesh/flow_switching.hpp)
//   switch and renumber the velocities of the plane strip (NEQF and NWKF
//   become the new numbering's), restores the step's starting velocities and
//   TT1 = TT10, and returns without output; the step driver then runs the
//   step again (IFIRST = 0), which solves with the switched conditions and
//   writes the step's output. A switch that opens more equations than the
//   deck's numbering has room for stops the run.
//
// Refused at the start of every call (status 2), with a message naming the
// combination: see itrold_combination_error.
#pragma once
#include <cstdint>
#include <string>

#include "base/step_context.hpp"
#include "legacy/plane/segregated_cycle.hpp"

namespace golt {

// What only ITROLD needs beyond the step's context.
struct ItroldArrays {
  SegregatedArrays cycle;   // the arrays of the segregated cycle (METOD = 4)
  std::int32_t IFIRST = 1;  // 1 on the first call of a step, 0 on its repeat
};

// Taken by value (four pointers and a flag), so that the arrays can be
// handed in place, as in the call shown above.
void ITROLD(StepContext& s, ItroldArrays a);

// The problem words that decide whether ITROLD can run a problem.
struct ItroldCase {
  std::int32_t NETIP = 2, NDIM = 4, METOD = 1, IALE = 0, INDFL = 1;
  double PENALT = 0.0;
  std::int32_t INDSYM = 0, INDSPA = 0, INDAX = 0, MAXSIL = 0;
  std::int32_t IREPT = 0;
  bool cycle_arrays = true;  // the caller handed PDIAG, IEQPRS, PRITIS and BGRAD
};

// Why ITROLD cannot run the case soundly, or "" when it can:
// - the staggered phases (INDFL = 0) with the mixed form (PENALT < 1, the
//   flow phase numbers no pressure) or with a method other than 1;
// - the segregated cycle (METOD = 4) outside plane problems, with the
//   moving-mesh loop (IALE = 2), on elements other than 4-node ones, with
//   the symmetric skyline (no AL) or the sparse path (one-word matrix
//   segments), with heat (INDFL not 1), axisymmetry, side tractions (the
//   cycle forms none), or without the caller's cycle arrays;
// - an element loop of ITROLD's rule that this build does not have, or one
//   without a sparse route on the sparse path;
// - a repeated step (IREPT = 1) that BCSWIT cannot switch: other than a
//   plane strip of 4-node elements, pressure or temperature equations (the
//   mixed form, heat), a method other than 1, the symmetric skyline.
std::string itrold_combination_error(const ItroldCase& c);

}  // namespace golt
