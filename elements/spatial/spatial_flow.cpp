// Spatial flow-and-heat blocks (see spatial_flow.hpp).
#include "elements/spatial/spatial_flow.hpp"

#include <algorithm>

namespace golt::spatial {

// Builds the flow and heat system of one element in two stages: integration points are summed into
// blocks, then the blocks are combined into matrix rows and a residual. The blocks must be cleared
// for each element, since the point routines only add. They are packed with stride n, so one n
// must serve the whole sequence. The penalty and heat_relative choices must agree throughout too,
// because P or CT keeps its old contents when its flag is off.
void FlowBlocks::clear(int n, bool penalty, bool heat_relative) {
  const int nn = n * n;
  for (double* a : {C, K, KT, M}) std::fill_n(a, nn, 0.0);
  if (heat_relative) std::fill_n(CT, nn, 0.0);
  for (auto& a : N) std::fill_n(a, nn, 0.0);
  for (auto& a : E) std::fill_n(a, nn, 0.0);
  if (penalty)
    for (auto& a : P) std::fill_n(a, nn, 0.0);
  for (auto& a : F) std::fill_n(a, n, 0.0);
}

void add_domain_point(FlowBlocks& b, int n, const DomainPoint& p) {
  const double* H = p.H;
  const double* G = p.GD;
  const double dV = p.dV;
  double a[MAXN], ah[MAXN];  // uc . grad H_J, (uc - wc) . grad H_J
  for (int J = 0; J < n; ++J) a[J] = p.uc[0] * G[3 * J] + p.uc[1] * G[3 * J + 1] + p.uc[2] * G[3 * J + 2];
  if (p.heat_relative)
    for (int J = 0; J < n; ++J)
      ah[J] = (p.uc[0] - p.wc[0]) * G[3 * J] + (p.uc[1] - p.wc[1]) * G[3 * J + 1] +
              (p.uc[2] - p.wc[2]) * G[3 * J + 2];
  for (int I = 0; I < n; ++I) {
    const double rH = p.rho * H[I] * dV;
    for (int J = 0; J < n; ++J) {
      const int ij = I * n + J;
      const double gg = G[3 * I] * G[3 * J] + G[3 * I + 1] * G[3 * J + 1] + G[3 * I + 2] * G[3 * J + 2];
      const double mm = rH * H[J];
      b.C[ij] += rH * a[J];          // rho H_I (u_c . grad) H_J
      if (p.heat_relative) b.CT[ij] += rH * ah[J];
      b.K[ij] += p.mu * gg * dV;     // mu grad H_I . grad H_J
      b.KT[ij] += p.k * gg * dV;     // k grad H_I . grad H_J
      b.M[ij] += mm;                 // rho H_I H_J
      for (int ab = 0; ab < 9; ++ab) b.N[ab][ij] += mm * p.du[ab];
      for (int q = 0; q < 3; ++q) b.E[q][ij] += p.c * mm * p.dT[q];
    }
    // The load has no trial node, so it is added once per I. p.g already carries 1 + beta T0, and
    // the residual later subtracts beta T: with beta = 0.001, T0 = 20 and T = 30 the factor is
    // 1.02 - 0.03 = 0.99.
    for (int q = 0; q < 3; ++q) b.F[q][I] += p.g[q] * rH;
  }
}

void add_penalty_point(FlowBlocks& b, int n, const double* GD, double lambda_dV) {
  for (int I = 0; I < n; ++I)
    for (int J = 0; J < n; ++J) {
      const int ij = I * n + J;
      // With lambda_dV = 10 and a gradient (1, 2, 0) at I = J = 0, block P[1] (x = 0, y = 1) gains
      // 10 * 1 * 2 = 20.
      for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y) b.P[3 * x + y][ij] += lambda_dV * GD[3 * I + x] * GD[3 * J + y];
    }
}

void write_flow_matrix(const loop::ElementMatrix& S, const loop::Layout& L, const FlowBlocks& b,
                       const FlowTerms& t) {
  const int n = L.nodes;
  const double A = t.alfa;
  for (int I = 0; I < n; ++I)
    for (int J = 0; J < n; ++J) {
      const int ij = I * n + J;
      for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y) {
          double v = A * b.N[3 * x + y][ij];
          if (x == y) v += A * (b.C[ij] + b.K[ij]) + t.time.matrix(b.M[ij]);
          if (t.penalty) v += A * b.P[3 * x + y][ij];
          S(L.vel(x, I), L.vel(y, J)) = v;
        }
      // Neither C nor CT contains the specific heat, so t.c multiplies them and M here; the E
      // blocks received it at the point and must not be scaled again.
      const double ct = t.heat_relative ? b.CT[ij] : b.C[ij];
      S(L.t(I), L.t(J)) = A * (t.c * ct + b.KT[ij]) + t.time.matrix(t.c * b.M[ij]);
      for (int y = 0; y < 3; ++y) S(L.t(I), L.vel(y, J)) = A * b.E[y][ij];
      // The residual subtracts this buoyancy term, so its negative derivative enters with a plus
      // sign. It is not scaled by alfa.
      if (t.coupled_heat)
        for (int x = 0; x < 3; ++x) S(L.vel(x, I), L.t(J)) = b.M[ij] * t.g[x] * t.beta;
    }
}

void add_flow_residual(double* F, const loop::Layout& L, const FlowBlocks& b, const FlowTerms& t,
                       const double* UC, const double* UO) {
  const int n = L.nodes;
  for (int x = 0; x < 3; ++x)
    for (int I = 0; I < n; ++I) {
      double f = 0.0;
      for (int J = 0; J < n; ++J) {
        const int ij = I * n + J;
        if (t.penalty)
          for (int y = 0; y < 3; ++y) f -= b.P[3 * x + y][ij] * UC[L.vel(y, J)];
        // C times the velocities is already the whole convection term. The N blocks are its
        // derivative with respect to the convecting velocity, so they belong in the matrix only
        // and would count convection twice here.
        f -= (b.C[ij] + b.K[ij]) * UC[L.vel(x, J)];
        if (t.time.transient) f -= t.time.residual(b.M[ij], UC[L.vel(x, J)], UO[L.vel(x, J)]);
        // rho g (1 - beta (T - T0)): the part in T.
        f -= b.M[ij] * t.g[x] * t.beta * UC[L.t(J)];
      }
      F[L.vel(x, I)] += f + b.F[x][I];
    }
  add_heat_residual(F, L, b, t, UC, UO);
}

void add_heat_residual(double* F, const loop::Layout& L, const FlowBlocks& b, const FlowTerms& t,
                       const double* UC, const double* UO) {
  const int n = L.nodes;
  for (int I = 0; I < n; ++I) {
    double f = 0.0;
    for (int J = 0; J < n; ++J) {
      const int ij = I * n + J;
      // rho c u . grad T through the Newton blocks (u - w relative to the
      // mesh), and conduction.
      const double* W = t.mesh;
      // E holds the temperature gradient, so summing it against nodal velocities gives rho c H_I u
      // . grad T without using CT. This matches the current state only if the blocks were built
      // from the same temperatures as UC.
      f -= b.E[0][ij] * (W ? UC[L.vel(0, J)] - W[L.vel(0, J)] : UC[L.vel(0, J)]) +
           b.E[1][ij] * (W ? UC[L.vel(1, J)] - W[L.vel(1, J)] : UC[L.vel(1, J)]) +
           b.E[2][ij] * (W ? UC[L.vel(2, J)] - W[L.vel(2, J)] : UC[L.vel(2, J)]) + b.KT[ij] * UC[L.t(J)];
      if (t.time.transient) f -= t.time.residual(t.c * b.M[ij], UC[L.t(J)], UO[L.t(J)]);
    }
    F[L.t(I)] += f;
  }
}

}  // namespace golt::spatial
