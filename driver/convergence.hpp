// Node-record updates and convergence tests called after every solve, and
// the scales of the problem that set the floors of the tests.
#pragma once
#include <cstdint>

namespace golt {

// The problem's own scale of each kind of degree of freedom (1-3 velocity,
// 4 pressure, 5 temperature, 6 potential), so that the floors of the tests
// scale with the units of the deck. The three velocity components share one
// scale (one unit); the pressure scale also holds rho U^2 and mu U / L, so a
// pressure that is zero up to rounding (Couette flow) is seen as zero.
//
// The velocity scale is the larger of the largest velocity and the velocity
// the pressure and body force drive, the inverse of the pressure scale
// above: min(sqrt(P / rho), P L / mu), P the larger of the pressure's range
// over the nodes and rho |g| L. A fluid at rest (a closed box under a body
// force) has no velocity of its own, and a slow flow under a large
// hydrostatic pressure carries the rounding of that pressure in its
// velocities: both are judged on the velocity their pressure drives.
class ConvergenceScales {
 public:
  // At the start of a step: the largest current value of each kind over all
  // nodes (prescribed values included), the range of the pressures, the
  // largest density and viscosity of the materials, the size of the body
  // acceleration and the extent of the mesh.
  void start_step(const double* GNODE, const double* CORD, std::int32_t NP, double density,
                  double viscosity, double gravity = 0.0);
  // After a solve: the largest value in X of the equations of each kind (the
  // first increment of a step, or the new values of a segregated pass).
  void add_solution(const double* X, const std::int32_t* ID, std::int32_t NP);
  // The current state (after an update): widens the velocity scale and the
  // pressure range, so that a flow that starts only after the first solve
  // (buoyancy of a temperature solved with it) is seen as one.
  void add_state(const double* GNODE, std::int32_t NP);
  // The penalty form (PENALT >= 1) with the smallest viscosity of its
  // materials: the penalty term is PENALT / viscosity times stiffer than the
  // viscous one, and the solve leaves rounding of about that many machine
  // epsilons in the velocities and, through the coupling, the temperature.
  void set_penalty(double penalt, double smallest_viscosity);
  // Scale of kind K (1-6); 0 when the kind is zero throughout.
  double of(std::int32_t K) const;
  // The pressure a velocity U carries in this flow: the larger of rho U^2
  // and mu U / L (L the extent of the mesh). The REFERENCE of the pressure
  // kind's coupled test, U the velocity_reference of the state: a pressure
  // that is zero in the answer (Couette flow) is then judged against the
  // flow's pressure scale, as the cross-flow components are against the
  // velocity, not against its own rounding.
  double pressure_of_velocity(double U) const;
  // The velocity the range of the pressures drives in this flow, the inverse
  // of pressure_of_velocity: the smaller of sqrt(range / rho) and range L /
  // mu. The velocity a closed flow's coupled test judges against where the
  // flow is at rest or nearly so (a closed box under gravity): its pressure
  // balances the body force, and a velocity is small on the flow's scale
  // when it is small against what that pressure would drive.
  double velocity_of_pressure_range() const;
  // The relative floor of kind K: FLOOR_RATIO, or the rounding the penalty
  // solve leaves on the kind's scale when that is larger (velocities and
  // temperature; the penalty form has no pressure equations).
  double floor_ratio(std::int32_t K) const;

 private:
  double peak_[6] = {};
  double rounding_ = 0.0;
  double p_lo_ = 0.0, p_hi_ = 0.0;
  double density_ = 0.0, viscosity_ = 0.0, length_ = 0.0, gravity_ = 0.0;
};

// A norm of a kind at or below FLOOR_RATIO * scale * sqrt(equations) is zero
// on the problem's scale.
inline constexpr double FLOOR_RATIO = 1e-10;
// The rounding of a penalty solve, per equation on the kind's scale, in
// machine epsilons times PENALT / viscosity: measured at 0.1-0.3 (hexahedral
// pipes of 360 to 2200 velocity equations, PENALT / mu from 5e5 to 5e10,
// both skylines and the sparse route; a plane 9-node cavity with heat, 0.3),
// taken as 1 for a margin of three.
inline constexpr double PENALTY_ROUNDING = 1.0;

// Adds the increment X (equation order) to the current values of degrees of
// freedom 1-5 (degree of freedom 6 is never touched).
void ADDINC(double* GNODE, const double* X, const std::int32_t* ID, std::int32_t NP);
// Relaxed update of the segregated passes: current = W current + (1 - W) X,
// W = RELAXW of the card when it lies in (0, 1), otherwise 0.999 (blank
// card); RELAXW then holds the W in force, CMIX1-3 = 0.
void RELUPD(double* GNODE, const double* X, const std::int32_t* ID, std::int32_t NP,
            std::int32_t IPCODE);
// Coupled test of kind K on the state V0 (after the update) and the
// increment V1: ICONV = 1 when |V1| <= EPS max(|V0|, REFERENCE sqrt(m)), m the
// kind's equations, or when |V1| is zero on the kind's scale SCALE (at or
// below FLOOR SCALE sqrt(m): FLOOR_RATIO, or the rounding of the solve that
// ConvergenceScales::floor_ratio gives); prints the norms unless both norms
// are zero on that scale (no equations, a truly zero kind). A caller
// without a scale (SCALE = 0) lets only exact zeros pass that way.
// REFERENCE is the root mean square of a larger field the kind belongs to
// (velocity_reference for the components of the velocity, the pressure that
// velocity carries for the pressure): a kind that is zero in the answer (the
// cross-flow of a duct, the pressure of Couette flow) is then judged
// against the flow, as the state as a whole would be, not against its own
// rounding.
void KONVER(const double* V0, const double* V1, std::int32_t& ICONV, std::int32_t K,
            const std::int32_t* ID, std::int32_t ITER, std::int32_t NP, double EPS,
            std::int32_t ISRPS, std::int32_t NDOF, double SCALE = 0.0, double REFERENCE = 0.0,
            double FLOOR = FLOOR_RATIO);
// The largest root mean square over the equations of velocity components
// 1-3 of the state V0 (equation order): the REFERENCE of their tests.
double velocity_reference(const double* V0, const std::int32_t* ID, std::int32_t NP,
                          std::int32_t NDOF);
// The largest root mean square of velocity components 1-3 of the current
// node records GNODE(2,6,NP) over the nodes where the codes as read IDKOD
// (6,NP) leave the component free: the REFERENCE of the velocity passes'
// tests (each pass numbers one component only), as velocity_reference is
// of the coupled test; the pressure pass is judged against the pressure it
// carries (ConvergenceScales::pressure_of_velocity).
double node_velocity_reference(const double* GNODE, const std::int32_t* IDKOD, std::int32_t NP);
// Pass test of the segregated method: V0 the state before the pass, V1 the
// pass's new values. Measures the change the relaxed update makes,
// (1 - RELAXW)(V1 - V0), against the state after it, or against REFERENCE
// sqrt(m) when that is larger (m the kind's equations: a velocity component
// or a pressure that is zero in the answer is judged against the flow);
// ICONV = 1 when the ratio is below EPS, or when the change is zero on the
// scale (so a zero state passes only when the new values are zero too).
// NORMS, when given, receives the change and the largest change the test
// accepts (both 0 for a kind that is zero on its scale).
struct PassTestNorms {
  double change = 0.0, accepted = 0.0;
};
void KONVTO(const double* V0, const double* V1, std::int32_t& ICONV, std::int32_t K,
            const std::int32_t* ID, std::int32_t ITER, std::int32_t NP, double EPS,
            std::int32_t ISRPS, std::int32_t NDOF, double RELAXW, double SCALE,
            double REFERENCE = 0.0, PassTestNorms* NORMS = nullptr);

}  // namespace golt
