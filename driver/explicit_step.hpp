// The stability of the explicit-implicit steps (METOD = 2, EXIM2D and
// EXIM3D): the stable step they are estimated to have, a warning at input
// when a period's DT exceeds it, and the stop of a run whose step has blown
// up, made before that step's results are written.
//
// Both steps advance the velocity by forward Euler sub-steps with the lumped
// nodal mass ML: the viscous (and, on the plane, penalty) operator K is
// taken explicitly, so a step is stable only while DT lambda_max <= 2, with
// lambda_max the largest eigenvalue of ML^-1 K / rho over the free velocity
// components (power iteration on the element operators, all nodes at once).
// The convection sub-step is explicit too: the estimate takes its limit as
// h / U, h the shortest element edge, U the largest prescribed speed (no
// prescribed speed, no convective limit). The viscous limit is sharp (a DT
// 3 % below it runs, 3 % above it blows up); the convective one is a
// measure only (a cavity at Re 1000 runs at 1.6 h / U, a channel with
// inflow blows up at 0.5 h / U), and the blow-up stop covers what it
// misses.
#pragma once
#include <cmath>
#include <cstdint>

#include "driver/iteration_driver.hpp"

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
};

struct ExplicitLimit {
  double viscous = HUGE_VAL;     // 2 / lambda_max(ML^-1 K / rho)
  double convective = HUGE_VAL;  // h / U
  double speed = 0.0;            // U, the largest prescribed speed (0: none)
  double edge = HUGE_VAL;        // h, the shortest element edge
  double step() const { return std::fmin(viscous, convective); }
};

// The estimate for 4-node plane elements and 8-node hexahedra (other kinds:
// no limit, both infinite).
ExplicitLimit explicit_step_limit(const ExplicitMesh& m);

// The warning of the input: every period with steps whose DT exceeds the
// estimate is named on the console and in the listing.
void warn_explicit_step(const ExplicitMesh& m, const double* DT, const std::int32_t* NKORP,
                        std::int32_t NPER);

// After each explicit-implicit step: stops the run (status 1) when the
// largest velocity has grown tenfold in the step beyond both its start and
// the flow's scale, or a thousandfold beyond that scale over the run. The
// scale: the largest prescribed speed over the run, and START_SCALE of the
// first step, the velocity scale of the step's start (ConvergenceScales: its
// largest velocity and the speed the body force and the pressures drive).
// The message names the step, DT and the estimated stable step.
void stop_if_explicit_step_blew_up(const StepContext& s, double start_scale);

}  // namespace golt
