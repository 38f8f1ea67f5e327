// Outlets that answer the flow: sets of boundary faces (plane and
// axisymmetric sides, tetrahedral faces) whose traction is -P n, P given
// (pressure), P = P_d(t) + R Q (resistance), or P = P_c + R_p Q with
// C dP_c/dt = Q - (P_c - P_d)/R_d (RCR), Q the flow the run computes
// through the faces.
//
// Each face's flux weights W_i = int N_i n dA (row_face_flux_weights) give
// both sides of the coupling: Q = sum W_i . u_i, and the consistent nodal
// loads of the traction -P n are -P W_i (the weights without the radius
// on an axisymmetric mesh, as the loop's rows are). The loads enter the right-hand
// side (loads minus internal terms) of each Newton iteration, P taken from
// the iterate: the coupling is explicit in the iteration and converges with
// it while R is below the resistance the flow meets in the domain itself
// (each iteration multiplies the error of Q by about R over that
// resistance); a pressure outlet and an outlet downstream of a prescribed
// inflow (Q fixed by continuity) converge with the Newton iteration.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace golt::outlets {

enum class Kind : std::int32_t { Pressure = 1, Resistance = 2, RCR = 3 };

struct Outlet {
  Kind kind = Kind::Pressure;
  std::int32_t function = 0;   // time function of P_d (1-based)
  double value = 0.0;          // P_d = value x f(t)
  double R = 0.0, C = 0.0, Rd = 0.0;
  long line = 0;               // deck line of its OUTLET-CARD
  // The nodes of its faces (1-based) and their summed flux weights,
  // W[3 i + k]; area the faces' area (times the radius, axisymmetric).
  // The loads take L[3 i + k] = int N_i n_k ds: the same weights on plane
  // and 3-D meshes, without the radius on an axisymmetric one, whose
  // momentum rows (ELEM2D) are not weighted by the radius either.
  std::vector<std::int32_t> nodes;
  std::vector<double> W, L;
  double area = 0.0;
  std::int32_t faces = 0;
  // State: the flow and pressure of the last iterate, the capacitor
  // pressure P_c of the steps before this one (RCR).
  double Q = 0.0, P = 0.0;
  double Pc = 0.0, Pc_prev = 0.0, Pc_step = 0.0;
  std::int32_t steps_done = 0;
};

// The outlets of the deck the program reads (empty: none).
std::vector<Outlet>& all();
// 2 pi for an axisymmetric mesh (the weights are per radian), else 1.
void set_flow_factor(double f);
double flow_factor();

// The flow through outlet o of the nodal velocities GNODE(2, 6, NP)
// (current slot), in physical units.
double flow(const Outlet& o, const double* GNODE, int dims);

// The outlet pressure at time T for flow Q, DT the step, BDF2 when the
// step takes two earlier states: sets o.P and the capacitor pressure of
// the step (not yet accepted).
double pressure(Outlet& o, double Q, double T, double DT, bool bdf2, const double* TABF,
                const std::int32_t* ITFMAX, std::int32_t NTABFT);

// Adds the loads -P W_i of every outlet to R (the right-hand side, by the
// equation numbers ID(6, NP)), P from the current iterate.
void add_loads(double* R, const std::int32_t* ID, const double* GNODE, int dims, double T, double DT, bool bdf2,
               const double* TABF, const std::int32_t* ITFMAX, std::int32_t NTABFT);

// The step is accepted: the RCR state moves on.
void accept_step();

}  // namespace golt::outlets
