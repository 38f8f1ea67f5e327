// The stability of the explicit-implicit steps (METOD = 2, EXIM2D and
// EXIM3D): the stable step they are estimated to have, a warning at input
// when a period's DT exceeds it, and the stop of a run whose step has blown
// up, made before that step's results are written.
//
// Both steps advance the velocity by forward Euler sub-steps with the lumped
// nodal mass ML: the viscous (and, on the plane, penalty) operator K is
// taken explicitly, so a step is stable only while DT lambda_max <= 2, with
// lambda_max the largest eigenvalue of ML^-1 K / rho over the free velocity
// components (power iteration on the element operators of
// elements/loop/viscous_operators.hpp, all nodes at once). The convection
// sub-step is explicit too: above its limit the step grows, or settles with
// no sign of trouble to another state than the mesh's steady answer. The
// estimate takes it as (0.34 + 4 / Re_h) h / U, h the shortest element edge,
// U the largest prescribed speed, Re_h = U h / nu with the smallest
// kinematic viscosity (no prescribed speed, no convective limit). The
// measurements on lid-driven cavities that fix these figures, and how sharp
// the viscous limit is, are in docs/DECKS.md, section 9.1 (the
// explicit-implicit step).
#pragma once
#include <cmath>
#include <cstdint>

#include "base/step_context.hpp"

namespace golt {

// What the estimate reads: the mesh, the codes, the materials and the
// prescribed values (arrays as the deck reader lays them out).
struct ExplicitMesh {
  std::int32_t NETIP = 0, NDIM = 0, NET = 0, NP = 0;
  const std::int32_t* NEL = nullptr;    // (NDIM + 1, NET); plane material in word NDIM + 1
  const double* CORD = nullptr;         // (3, NP)
  const std::int32_t* IDKOD = nullptr;  // (6, NP) codes, 0 free
  double PENALT = 0.0;
  double GUSM = 0.0, AMI = 0.0;         // density and viscosity of the spatial step
  std::int32_t NUMZAD = 0;
  const std::int32_t* NZAD = nullptr;   // (3, NUMZAD): node, degree of freedom, time function
  const double* ZADVR = nullptr;        // (NUMZAD)
  const double* TABF = nullptr;         // (2, NTABFT, MAXTFT)
  const std::int32_t* ITFMAX = nullptr; // points of each time function
  std::int32_t NTABFT = 0;
  std::int32_t LISTING = 56;            // listing unit of the kernels' messages
  bool transient = true;                // NSTAC = 0: the wall motions move the mesh
  // The prescribed speeds are taken over the times `from` to `until` (the
  // run's start and end at input; HUGE_VAL: every value their time
  // functions take).
  double from = 0.0;
  double until = HUGE_VAL;
  // The steps before the run (a continued run's): the compression cycle
  // counts the run's steps from there.
  std::int32_t steps_before = 0;
};

// The convective limit of the step (see above): the steady answer of the
// mesh holds while DT <= (CONVECTIVE_COURANT + CONVECTIVE_DIFFUSION / Re_h)
// h / U, Re_h = U h / nu the cell Reynolds number, that is
// CONVECTIVE_COURANT h / U + CONVECTIVE_DIFFUSION nu / U^2.
inline constexpr double CONVECTIVE_COURANT = 0.34;
inline constexpr double CONVECTIVE_DIFFUSION = 4.0;
inline double convective_limit(double h, double U, double nu) {
  return CONVECTIVE_COURANT * h / U + CONVECTIVE_DIFFUSION * nu / (U * U);
}

struct ExplicitLimit {
  double viscous = HUGE_VAL;     // 2 / lambda_max(ML^-1 K / rho)
  double convective = HUGE_VAL;  // convective_limit(h, U, nu)
  double speed = 0.0;            // U, the largest prescribed speed (0: none)
  double edge = HUGE_VAL;        // h, the shortest element edge
  double nu = HUGE_VAL;          // the smallest kinematic viscosity mu / rho
  double cell_reynolds = HUGE_VAL;  // U h / nu
  double step() const { return std::fmin(viscous, convective); }
};

// The estimate for 4-node plane elements and 8-node hexahedra (other kinds:
// no limit, both infinite).
ExplicitLimit explicit_step_limit(const ExplicitMesh& m);

// The smallest state of the mesh over the run's step times (from time 0)
// under a wall motion whose places are a scaling of the input coordinates:
// the plane dilation (MODMOT = 1) and the channel's dilation (5, its bumps
// aside), the compression cycle (11), the spatial chamber (any MODMOT).
// SCALE holds the factor of each axis, ORIGIN the point it scales about;
// `moves` is false when the run's mesh stays at the input coordinates.
struct MotionState {
  bool moves = false;
  double scale[3] = {1.0, 1.0, 1.0};
  double origin[3] = {0.0, 0.0, 0.0};
};
// The steps' times run from FROM (the run's start time) and their numbers
// from STEPS_BEFORE + 1 (a continued run's first step).
MotionState smallest_motion_state(std::int32_t NETIP, bool transient, const double* DT,
                                  const std::int32_t* NKORP, std::int32_t NPER, double FROM = 0.0,
                                  std::int32_t STEPS_BEFORE = 0);

// The warning of the input: every period with steps whose DT exceeds the
// estimate is named on the console and in the listing. On a mesh that a
// wall motion moves, the estimate is that of its smallest state over the
// run (smallest_motion_state) when it is below the deck's.
void warn_explicit_step(const ExplicitMesh& m, const double* DT, const std::int32_t* NKORP,
                        std::int32_t NPER);

// After each explicit-implicit step, before its files: stops the run
// (status 1) when
//  - the change of the free velocities over the step has reversed its
//    direction and grown in each of the last REVERSAL_STEPS steps, by
//    REVERSAL_GROWTH over them, to REVERSAL_SIGNIFICANCE of the flow's
//    speed: the signature of a DT above the viscous limit, whose fastest
//    mode changes sign every step (a stable step damps it);
//  - the largest velocity exceeds REACH_MARGIN times what the flow can
//    reach: the largest prescribed speed over the run (wall motion among
//    them), the initial state, the steady speed the body force and the
//    prescribed pressures drive against the viscosity at the largest
//    distance from a wall (g d^2 / (2 nu), which a channel of width 2 d
//    reaches at its centre line), and the speed the present pressure range
//    accelerates fluid to (sqrt(2 dp / rho));
//  - the largest velocity has grown tenfold in the step beyond its start
//    and the flow's scale, or a thousandfold beyond that scale.
// The flow's scale (that of the reversals' significance too) is the
// largest of the prescribed speeds, the initial state and the speeds the
// body force and the prescribed pressures drive, all of which follow the
// deck's units; START_SCALE (the velocity scale of ConvergenceScales) only
// where none of them is above 0.
// The message names the step, what grew, and the cause the deck has: DT
// above the estimated stable step, a free pressure on an open boundary, or
// fluid entering through an open boundary above the cell Reynolds number
// the step holds there (OPEN_INFLOW_CELL_REYNOLDS), then the step the
// growth began from, whose results on (written before the stop) may hold
// it: the step before the reversals, or that of the least change of the
// free velocities over a step before the stop.
// In the run's LAST step it stops the run as well when the step is still
// growing: the change of the free velocities over a step has grown
// END_GROWTH-fold since that least change, its largest entry is
// END_SIGNIFICANCE of the flow's speed or more, and it is more than
// END_DRIVE times the largest change of the drive over a step since then
// (the fixed velocities, and the speed the prescribed pressures drive),
// so that neither rounding near a steady state nor a flow following the
// rise of its prescribed values counts. A run shorter than the stop's step
// would otherwise end with status 0 on results the growth has spoiled.
void stop_if_explicit_step_blew_up(const StepContext& s, double start_scale, bool last);

// The steady speed that the body force and the prescribed pressures drive
// against the viscosity at the largest distance d (along the element
// edges) from a wall, a node whose every velocity component is fixed:
// g d^2 / (2 nu), which a channel of width 2 d reaches at its centre line,
// g the body acceleration with its largest buoyancy factor, nu the
// smallest kinematic viscosity; the range of the prescribed pressures over
// the shortest element edge acts as a body force of that gradient over
// rho. 0 where nothing drives the flow, HUGE_VAL where nothing holds it
// (no wall, no viscosity). Any element kind.
double driven_speed(const StepContext& s);

// The cell Reynolds number above which the step is unstable where fluid
// enters through an open boundary (a free velocity with the pressure
// prescribed): the speed entering times the length of its element across
// the boundary over the kinematic viscosity. Measured on body-driven
// channels of width H with both ends open (the centre speed U): the growth
// starts from rounding, whatever DT, above U H / nu of 80-100 on elements
// H/16 long, 43-50 on H/8 (44-46 on 2 x 16 elements, 43-44 on 8 x 16,
// 45-50 on 2 x 8, above 50 on 4 x 8, 45-50 on 8 and 16 layers of
// hexahedra), 22-25 on H/4: a cell Reynolds number of 5 to 6.3 (13 on two
// elements H/2 long).
inline constexpr double OPEN_INFLOW_CELL_REYNOLDS = 6.0;

}  // namespace golt
