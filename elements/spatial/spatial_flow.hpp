// The spatial flow-and-heat blocks of the penalty-form element loops, for
// elements of up to 21 nodes (the hexahedron loop; the tetrahedral loops
// can take the same): one domain point's viscous, convective, mass,
// Newton, conduction and heat-convection terms, one reduced point's penalty
// terms, and from the blocks the element matrix and the negative residual
// in the element layout of elements/loop/layout.hpp (u, v, w of the nodes,
// the pressure slots, the temperatures). Blocks are a[I * N + J], I the test
// node, J the trial node. The gather, time term and assembly routing are in
// elements/loop/.
#pragma once
#include <cstdint>

#include "elements/loop/layout.hpp"
#include "elements/loop/time_term.hpp"

namespace golt::spatial {

inline constexpr int MAXN = 21;

struct FlowBlocks {
  double C[MAXN * MAXN], K[MAXN * MAXN], KT[MAXN * MAXN], M[MAXN * MAXN];
  double N[9][MAXN * MAXN];  // N_ab = rho H_I H_J du_a/dx_b, index 3a + b
  double E[3][MAXN * MAXN];  // E_b = rho c H_I H_J dT/dx_b
  double P[9][MAXN * MAXN];  // P_ab = lambda dH_I/dx_a dH_J/dx_b
  double F[3][MAXN];         // rho g_a (1 + beta T0) H_I
  // rho H_I ((u_c - w) . grad) H_J: the heat rows' convection relative to
  // the mesh where the momentum's C keeps the fluid's velocity (the
  // moving-mesh loop, whose correction makes the momentum's convection
  // relative in its residual).
  double CT[MAXN * MAXN];

  // Per element: the first n x n entries of every block (CT with
  // heat_relative).
  void clear(int n, bool penalty, bool heat_relative = false);
};

// One domain point: H the shape functions, GD[3 I + b] = dH_I/dx_b, uc the
// convecting velocity, du[3a + b] = du_a/dx_b and dT[b] of the current
// values, rho, mu, k, c the material at the point, g the body acceleration
// times (1 + beta T0), dV the point's measure. With heat_relative the
// point's mesh velocity wc forms CT.
struct DomainPoint {
  const double* H = nullptr;
  const double* GD = nullptr;
  double uc[3] = {}, du[9] = {}, dT[3] = {}, g[3] = {}, wc[3] = {};
  double rho = 0.0, mu = 0.0, k = 0.0, c = 0.0, dV = 0.0;
  bool heat_relative = false;
};
void add_domain_point(FlowBlocks& b, int n, const DomainPoint& p);

// One reduced point of the penalty term: lambda times the point's measure.
void add_penalty_point(FlowBlocks& b, int n, const double* GD, double lambda_dV);

// How the blocks make the element matrix and residual: ALFA scales the
// operator (not the time term); the body force's temperature column
// (rho g beta) enters the matrix when flow and heat are solved together.
struct FlowTerms {
  double alfa = 1.0;
  loop::TimeTerm time;
  bool penalty = false;
  bool coupled_heat = false;
  double c = 0.0;                 // specific heat
  double g[3] = {}, beta = 0.0;  // body acceleration and expansion coefficient
  // The element's mesh velocities in the velocity slots of the layout where
  // the heat's convection is relative to the mesh (IALE = 1 and 2): the
  // temperature rows' residual convects with u - w, as their matrix does
  // (null: with u).
  const double* mesh = nullptr;
  // The temperature rows' matrix convects with CT, not C (the moving-mesh
  // loop).
  bool heat_relative = false;
};

// The velocity and temperature rows of S (pressure rows and columns stay
// as they are: zero).
void write_flow_matrix(const loop::ElementMatrix& S, const loop::Layout& L, const FlowBlocks& b,
                       const FlowTerms& t);

// F += loads minus the internal terms at the current values UC (previous UO).
void add_flow_residual(double* F, const loop::Layout& L, const FlowBlocks& b, const FlowTerms& t,
                       const double* UC, const double* UO);
// The temperature rows of it alone.
void add_heat_residual(double* F, const loop::Layout& L, const FlowBlocks& b, const FlowTerms& t,
                       const double* UC, const double* UO);

}  // namespace golt::spatial
