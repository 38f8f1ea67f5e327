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
// the iterate, and the matrix takes their derivative: the rank-one term
// P'(Q) f L_i W_j^T (f the flow factor, P'(Q) the slope of the outlet's
// pressure at the step), which couples every pair of the outlet's
// velocities, so that the iteration is Newton's for the coupled problem at
// any R (the skyline profile holds those pairs: widen_profile).
//
// Backflow stabilisation (beta > 0): the traction beta rho (u.n)^- u / 2 on
// the outlet's faces, (u.n)^- = min(u.n, 0), integrated at the points of
// each face's rule, with its derivative in the matrix; it is nothing where
// the flow leaves.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "elements/element_topology.hpp"

namespace golt {
class LinearSystem;
}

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
  // Backflow stabilisation: beta (0 none) and, with beta above 0, the
  // points of each face's rule (row_face_points, without the radius, as
  // the loads) and the density of its element.
  struct FaceRule {
    std::int32_t n = 0, points = 0;
    std::int32_t nodes[MAX_FACE_NODES] = {};
    double H[MAX_FACE_POINTS * MAX_FACE_NODES] = {};
    double A[3 * MAX_FACE_POINTS] = {};
    double rho = 0.0;
  };
  double beta = 0.0;
  std::vector<FaceRule> rules;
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

// The slope dP/dQ of the outlet's pressure at the step, the arguments as
// pressure's: 0 (pressure), R (resistance), R_p + RD steady or R_p plus the
// capacitor's answer 1 / (C/DT + 1/RD) (backward Euler; 1.5 C/DT under
// BDF2) (RCR).
double pressure_slope(const Outlet& o, double DT, bool bdf2);

// The equations of each outlet whose pressure answers its flow, over its
// velocities that carry a weight: the rank-one term couples every pair.
std::vector<std::vector<std::int32_t>> coupled_equations(const std::int32_t* ID, int dims);

// Raises the skyline profile MAXA, MHT (as MAXATE, or MAXATS with
// SYMMETRIC, built it from ID) and NWK so that it holds those pairs.
// Nothing changes without such outlets.
void widen_profile(std::int32_t* MAXA, std::int32_t* MHT, const std::int32_t* ID, int dims, std::int32_t NEQ,
                   std::int32_t& NWK, bool symmetric);

// Adds the outlets' terms of the Newton matrix to SYS (the rank-one
// coupling of each outlet whose pressure answers its flow; where the
// system takes the right-hand side alone, nothing) and backflow
// stabilisation (its loads to the right-hand side and its derivative to the
// matrix). After add_loads, which set each outlet's state.
void add_newton_terms(const LinearSystem& sys, const std::int32_t* ID, const double* GNODE, int dims, double DT,
                      bool bdf2);

// The outlets' loads (-P W_i and the backflow term's) join the nodal
// forces SILE(dims, NP) of the converged state, which the loops form as
// their own loads less internal forces: a node whose velocity is held (a
// wall node on an outlet's rim, whose shape function the outlet's traction
// loads, though no equation takes that load) has the fluid's force on it as
// its reaction, and a free node of an outlet has none, as in a converged
// state it must. P the pressure of the outlet's last iterate; D divides as
// the loop's nodal forces (2 pi on an axisymmetric mesh, else 1). Nothing
// without outlets.
void add_reactions(double* SILE, int dims, const double* GNODE, double D);

// The step is accepted: the RCR state moves on.
void accept_step();

}  // namespace golt::outlets
