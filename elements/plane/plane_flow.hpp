// The plane flow-and-heat blocks that several plane loops form alike
// (ELEM2D, ELAL2D, SEGR2D, FORC2D, EXIM2D): the point set-up of the
// quadrilateral kernel, the viscous, convective, mass, velocity-gradient,
// conduction and axisymmetric blocks of one Gauss point, the penalty terms of
// one reduced point, the element matrix and residual of the coupled form,
// the nodal forces, and the points of an element side. Blocks N x N are
// a[j*N + i] (row j the test node, column i the trial node), N x 4 blocks
// g[j*4 + k]. The generic scaffolding (gather, time term, record lookup,
// assembly routing) is in elements/loop/.
#pragma once
#include <cstdint>

#include "base/step_context.hpp"
#include "elements/kernels/gauss_tables.hpp"
#include "elements/kernels/quad2d.hpp"
#include "elements/loop/layout.hpp"
#include "elements/loop/time_term.hpp"
#include "elements/plane/plane_element.hpp"

namespace golt::plane {

struct FlowBlocks {
  double Ku[MAXN * MAXN], Kv[MAXN * MAXN], C[MAXN * MAXN], M[MAXN * MAXN];
  double Au[MAXN * MAXN], Av[MAXN * MAXN];    // axisymmetric viscous terms
  double Puv[MAXN * MAXN], Pvu[MAXN * MAXN];  // penalty cross terms
  double Bu[MAXN * MAXN], Bv[MAXN * MAXN];    // axisymmetric penalty terms
  double Guu[MAXN * MAXN], Gvv[MAXN * MAXN];  // velocity gradient (Newton) terms
  double Guv[MAXN * MAXN], Gvu[MAXN * MAXN];  // their cross terms, penalty included
  double Kt[MAXN * MAXN], Tu[MAXN * MAXN], Tv[MAXN * MAXN];  // energy
  // The heat rows' convection relative to the mesh where the momentum's C
  // keeps the fluid's velocity (the moving-mesh loop, whose correction
  // makes the momentum's convection relative in its residual).
  double Ch[MAXN * MAXN];
  double Gx[MAXN * 4], Gy[MAXN * 4];                         // pressure gradient
  double Dx[MAXN * 4], Dy[MAXN * 4];  // continuity rows of an axisymmetric group
  double fx[MAXN], fy[MAXN];                                 // body force
};

// What a call fills. Blocks it never fills stay as the once-per-call
// clearing left them (zero).
struct FlowFill {
  bool flow = true;             // Ku (Kv is copied from it), with axi Au, Av
  bool heat = false;            // Kt, Tu, Tv
  bool heat_relative = false;   // with heat: Ch, from the point's mesh velocity
  bool gradient = false;        // Guu, Gvv
  bool cross_gradient = false;  // Guv, Gvu
  bool axi = false;
  bool penalty = false;         // Puv, Pvu (with axi Bu, Bv)
  bool coupling = false;        // Gx, Gy
  bool radial_coupling = false; // Dx, Dy
};

// Per element: the blocks of `f` (C, M, fx, fy always).
void clear_filled(FlowBlocks& b, int N, const FlowFill& f);

// One Gauss point of the full rule: u, v the convecting velocity, cmu, ck,
// crho viscosity, conductivity and density times the point's measure,
// heat the specific heat, invR 1/r (axisymmetric) or 0.
struct FlowPoint {
  double u = 0.0, v = 0.0, cmu = 0.0, ck = 0.0, crho = 0.0, heat = 0.0, invR = 0.0;
  double wu = 0.0, wv = 0.0;  // the mesh velocity, where the heat alone convects relative to it
  double R = 1.0;   // the radius (axisymmetric) or 1
  double dV = 0.0;  // the point's measure
};

// The element's material and how a point reads it: the convecting velocity
// is relative to the mesh (ale), the viscosity is the Casson viscosity of
// the current iterate (casson), the point carries the mesh velocity for the
// heat's convection alone (mesh_heat, the moving-mesh loop).
struct PointMaterial {
  double mu = 0.0, cond = 0.0, rho = 0.0, heat = 0.0;
  bool ale = false, casson = false, mesh_heat = false;
};

// The points of the Gauss rule of `order` in each direction (the table of
// quad_rule_points), the kernel evaluated at each, then f(point).
template <class F>
void for_each_rule_point(Quad2dPoint& q, const QuadRefPoint* rule, int order, F&& f) {
  for (int ir = 1; ir <= order; ++ir)
    for (int is = 1; is <= order; ++is) {
      const QuadRefPoint& pt = rule[(ir - 1) * order + (is - 1)];
      FUNQ2D(q, pt);
      f(pt);
    }
}

// The quantities of a full-rule point at which the kernel was evaluated;
// mup carries the Casson viscosity from point to point.
FlowPoint flow_point(const Quad2dPoint& q, const QuadRefPoint& pt, const ElementValues& ev, int N,
                     const PointMaterial& m, double& mup);
void add_full_point(FlowBlocks& b, const Quad2dPoint& q, int N, const FlowPoint& p, const FlowFill& f);

// The body force of the plane loops is rho g (1 - BETA (T - TETAO)), g =
// (GX, GY): its constant part rho g (1 + BETA TETAO) is a load of the
// momentum rows, its temperature part -rho g BETA T the buoyancy coupling of
// the temperature columns (M g BETA in the matrix and the residual). This
// is the factor of the constant part; every loop and FORC2D take it here,
// so that the reaction subtracts the load the loop applied.
inline double body_factor(const RCONTR& rc) { return 1.0 + rc.BETA * rc.TETAO; }

// The load of one point: H_i body GX crho into fx and H_i body GY crho into
// fy (crho the density times the point's measure).
inline void add_body_load(double* fx, double* fy, const double* H, int N, double body, double GX,
                          double GY, double crho) {
  for (int i = 0; i < N; ++i) {
    fx[i] += H[i] * body * GX * crho;
    fy[i] += H[i] * body * GY * crho;
  }
}
inline void add_body_force(FlowBlocks& b, const double* H, int N, double body, double GX, double GY,
                           double crho) {
  add_body_load(b.fx, b.fy, H, N, body, GX, GY, crho);
}

// One point of the reduced rule: the penalty terms, dVp = PENALT times the
// measure; with `cross_gradient` the cross terms also enter Guv, Gvu.
void add_penalty_point(FlowBlocks& b, const Quad2dPoint& q, int N, double dVp, double invR, bool axi,
                       bool cross_gradient);

// One point of the reduced rule: the pressure coupling of the coupled form,
// Gx(j, k) -= dH_j/dx HB_k dW and Gy alike (with `mixed`): the pressure
// gradient of the momentum rows, and the continuity rows of a plane group.
// An axisymmetric group (`axi`, R the point's radius) has its own
// continuity rows, the divergence du/dr + u/r + dv/dz tested with R HB_k:
//   Dx(j, k) -= (R dH_j/dx + H_j) HB_k dW,  Dy(j, k) -= R dH_j/dy HB_k dW
// (without `mixed` only the u/r part, H_j HB_k dW). Weighted by the radius,
// the rows of a closed flow sum to its boundary flux, 0, as in a plane
// group: they form one redundant set, so the pressure level may be fixed at
// any corner, on the axis too. Unweighted, only their sum weighted by the
// corner radii vanished, an axis row was independent, and a level fixed on
// the axis left the system singular.
inline void add_pressure_coupling_point(FlowBlocks& b, const Quad2dPoint& q, int N, double dW, double R,
                                        bool mixed, bool axi) {
  for (int j = 0; j < N; ++j)
    for (int k = 0; k < 4; ++k) {
      const double w = q.HB[k] * dW;
      if (mixed) {
        b.Gx[j * 4 + k] -= q.HX[j] * w;
        b.Gy[j * 4 + k] -= q.HY[j] * w;
      }
      if (axi) {
        b.Dx[j * 4 + k] -= (mixed ? R * q.HX[j] + q.H[j] : q.H[j]) * w;
        if (mixed) b.Dy[j * 4 + k] -= R * q.HY[j] * w;
      }
    }
}

// The continuity blocks of the pressure rows: Dx, Dy in an axisymmetric
// group, Gx, Gy in a plane one.
inline const double* continuity_x(const FlowBlocks& b, bool axi) { return axi ? b.Dx : b.Gx; }
inline const double* continuity_y(const FlowBlocks& b, bool axi) { return axi ? b.Dy : b.Gy; }

// The penalty terms over the reduced rule (order NGAUSS - 1), PENALT times
// the measure of each point.
void add_penalty_terms(FlowBlocks& b, Quad2dPoint& q, const QuadRefPoint* reduced, int NGAUSS,
                       const ElementValues& ev, int N, double PENALT, bool axi, bool cross_gradient);

// How the blocks make the coupled element matrix and residual: alfa scales
// the operator (not the time term), `jacobian` takes the velocity-gradient
// blocks (Guu, Gvv, Guv, Gvu) into the matrix in place of the penalty cross
// terms, flow/heat the row kinds formed.
struct FlowTerms {
  double alfa = 1.0;
  loop::TimeTerm time;
  bool axi = false, penalty = false, jacobian = false;
  bool flow = true, heat = true;
  double heat_c = 0.0;  // specific heat
  double GX = 0.0, GY = 0.0, BETA = 0.0;
  // The element's mesh velocities (the u block, then v) where the heat's
  // convection is relative to the mesh (IALE = 1 and 2): the heat rows'
  // residual convects with u - w, as their matrix does (null: with u).
  const double* mesh = nullptr;
  // The heat rows' matrix convects with Ch, not C (the moving-mesh loop).
  bool heat_relative = false;
};

// The velocity, temperature and pressure rows of S (element layout of
// plane_element.hpp).
void write_flow_matrix(const loop::ElementMatrix& S, int N, const FlowBlocks& b, const FlowTerms& t);

// F: loads minus the internal terms at the current values UC (previous UO).
// extra_u/extra_v (side tractions) add to the body force; heat_load (side
// fluxes) starts the temperature rows; null pointers add nothing.
void flow_residual(double* F, int N, const FlowBlocks& b, const FlowTerms& t, const double* UC,
                   const double* UO, const double* extra_u, const double* extra_v,
                   const double* heat_load);

// Nodal forces: minus the internal forces of the momentum rows of S at UC,
// inertia included (M u_old / DT taken off), divided by D (2 pi per radian
// in an axisymmetric problem), into SILE(2, NP).
// The loads of those rows, the body force (fx, fy of the blocks) and the
// buoyancy -M g BETA T of the element's temperatures, are added back, so
// that SILE takes the reaction K u - f: zero at free nodes, the wall's
// force at prescribed ones.
void add_nodal_loads(double* SILE, const FlowBlocks& b, int N, const double* UC, double GX, double GY,
                     double BETA, double D, const std::int32_t* node);
void subtract_nodal_forces(double* SILE, const loop::ElementMatrix& S, int N, const double* M,
                           const double* UC, const double* UO, const loop::TimeTerm& time, double D,
                           const std::int32_t* node);

// How a plane loop takes the pressure, by PENALT: the corner pressures
// couple to the velocities in the mixed form (PENALT < 1), with penalty terms
// beside them when PENALT > 0; the pure penalty form (PENALT >= 1) takes the
// pressure through the penalty terms alone, so that no row reads the pressure
// slot of the node records (which holds the pressure recovered after a step)
// and the pressure rows and columns stay empty.
struct PressureForm {
  bool mixed = false;    // corner pressures couple (PENALT < 1)
  bool penalty = false;  // penalty terms (PENALT > 0)
  static constexpr PressureForm of(double PENALT) { return {PENALT < 1.0, PENALT > 0.0}; }
};

// The run's words every plane loop reads, and the Gauss rules of its kind.
struct PlaneRun {
  int N = 0, ND = 0, NGAUSS = 0;
  double PENALT = 0.0;
  std::int32_t INDAX = 0;
  bool axi = false, ale = false, casson = false;
  bool mixed = false;    // corner pressures couple (PENALT < 1)
  bool penalty = false;  // penalty terms (PENALT > 0)
  const QuadRefPoint* full_rule = nullptr;     // order NGAUSS
  const QuadRefPoint* reduced_rule = nullptr;  // order NGAUSS - 1
  static PlaneRun of(const StepContext& s, const IterationState& it);
};

// The terms of the coupled form for this run: no increment factor (alfa 1),
// the step's time term, the body-force words of the run; jacobian off, both
// row kinds on.
FlowTerms flow_terms(const PlaneRun& r, const StepContext& s);

// The kernel point of a loop: element values, coordinates and the run's
// words (penalty, axisymmetry, upwinding, listing unit).
void prepare_point(Quad2dPoint& q, ElementValues& ev, int N, const StepContext& s,
                   const IterationState& it);

// The parent-square point at t along `side` (numbering of side_of).
inline void side_point(int side, double t, double& r, double& s) {
  switch (side) {
    case 0: r = 1.0; s = t; break;
    case 1: r = -1.0; s = t; break;
    case 2: r = t; s = 1.0; break;
    default: r = t; s = -1.0; break;
  }
}

// The Gauss points of order `order` along `side`: the kernel evaluated at
// each (q.KSIDE as the caller set it), then f(weight).
template <class F>
void for_each_side_point(Quad2dPoint& q, int side, int order, F&& f) {
  for (int ip = 1; ip <= order; ++ip) {
    side_point(side, plane_gauss_point(order, ip), q.R, q.S);
    FUNQ2D(q);
    f(plane_gauss_weight(order, ip));
  }
}

}  // namespace golt::plane
