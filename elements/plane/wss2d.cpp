// WSS2D: wall shear quantity of plane elements (see wss2d.hpp).
#include "elements/plane/wss2d.hpp"

#include <algorithm>
#include <initializer_list>

#include "base/common_records.hpp"
#include "base/utilities.hpp"
#include "elements/kernels/gauss_tables.hpp"
#include "elements/plane/casson.hpp"
#include "elements/spatial/wall_faces.hpp"

namespace golt {

void wss2d_add_side_point(double* SHEAR, double mu, double w, std::int32_t a, std::int32_t b,
                          const std::int32_t* INDEL) {
  const double f = 0.5 * w * mu;
  for (const std::int32_t n : {a, b}) {
    const double d = static_cast<double>(INDEL[n - 1]);
    SHEAR[3 * (n - 1)] -= f * SIDDER.DUDN / d;
    SHEAR[3 * (n - 1) + 1] -= f * SIDDER.DVDN / d;
  }
}

namespace {

// Sides in the order {1,4} (r = +1), {2,3} (r = -1), {1,2} (s = +1),
// {3,4} (s = -1): corner pair and the fixed coordinate.
struct Side { int a, b; bool along_s; double fixed; };
constexpr Side SIDES[4] = {{0, 3, true, 1.0}, {1, 2, true, -1.0}, {0, 1, false, 1.0}, {2, 3, false, -1.0}};

// The element's wall sides: both corners without velocity equations and no
// prescribed flow through the side by RULE; false when it has none.
bool wall_sides(const std::int32_t* NEL_row, const std::int32_t* ID, std::int32_t NNOD, const WallRule& RULE,
                bool (&on)[4]) {
  bool wall[4];
  for (int k = 0; k < 4; ++k) {
    const std::int64_t n = NEL_row[k];
    wall[k] = ID[6 * (n - 1)] == 0 && ID[6 * (n - 1) + 1] == 0;
  }
  bool any = false;
  for (int k = 0; k < 4; ++k) {
    on[k] = wall[SIDES[k].a] && wall[SIDES[k].b] && !plane_side_flows(NEL_row, NNOD, SIDES[k].a, SIDES[k].b, RULE);
    any = any || on[k];
  }
  return any;
}

// G[i][j] = du_i/dx_j at the kernel's point.
struct Gradient {
  double G[3][3];
};
Gradient velocity_gradient(const Quad2dPoint& q) {
  return Gradient{{{q.DUDX, q.DUDY, 0.0}, {q.DVDX, q.DVDY, 0.0}, {0.0, 0.0, 0.0}}};
}

// The viscosity at the side point the kernel has just formed: the material's
// (q.AMI), or under the shear-thinning law the law's at the point's shear
// rate, as the element loops take it; mup carries the value through points
// at rest.
double side_viscosity(const Quad2dPoint& q, bool casson, double& mup) {
  return casson ? casson_point_viscosity(q, mup) : q.AMI;
}

}  // namespace

void WSS2D(const std::int32_t* NEL_row, const std::int32_t* ID, Quad2dPoint& q, double* SHEAR,
           const std::int32_t* INDEL, std::int32_t NGAUSS, const WallRule& RULE, bool casson) {
  const std::int32_t order = q.PENALT <= 1.0 ? NGAUSS : NGAUSS - 1;
  if (order < 1 || order > PLANE_GAUSS_MAX_ORDER) return;
  bool on[4];
  if (!wall_sides(NEL_row, ID, q.NNOD, RULE, on)) return;

  q.KSIDE = 1;
  double mup = q.AMI;
  for (int i = 1; i <= order; ++i) {
    const double t = plane_gauss_point(order, i);
    const double w = plane_gauss_weight(order, i);
    for (int k = 0; k < 4; ++k) {
      if (!on[k]) continue;
      const Side& sd = SIDES[k];
      q.R = sd.along_s ? sd.fixed : t;
      q.S = sd.along_s ? t : sd.fixed;
      FUNQ2D(q);
      // The shear rate of the fluid: the kernel's normal derivative of the
      // tangential velocity and the tangential part of (grad u)^T n.
      double tau[3] = {SIDDER.DUDN, SIDDER.DVDN, 0.0};
      const double n[3] = {q.NX, q.NY, 0.0};
      add_turning_shear(velocity_gradient(q).G, n, 2, tau);
      const double f = 0.5 * w * side_viscosity(q, casson, mup);
      for (const std::int32_t a : {NEL_row[sd.a], NEL_row[sd.b]}) {
        const double d = static_cast<double>(INDEL[a - 1]);
        SHEAR[3 * (a - 1)] -= f * tau[0] / d;
        SHEAR[3 * (a - 1) + 1] -= f * tau[1] / d;
      }
    }
  }
}

void add_turning_wall_forces(const std::int32_t* NEL_row, const std::int32_t* CODES, const FaceIndex& BOUNDARY,
                             Quad2dPoint& q, double* SILE, std::int32_t order, double D, const WallRule& RULE,
                             bool casson) {
  if (order < 1 || order > PLANE_GAUSS_MAX_ORDER) return;
  const int N = q.NNOD;
  const int KSIDE = q.KSIDE;
  double mup = q.AMI;
  for (int k = 0; k < 4; ++k) {
    const Side& sd = SIDES[k];
    // The side's nodes: its corners and, on 8- and 9-node elements, its
    // mid-side node.
    const int lo = std::min(sd.a, sd.b), hi = std::max(sd.a, sd.b);
    const std::int32_t nodes[3] = {NEL_row[sd.a], NEL_row[sd.b],
                                   N >= 8 ? NEL_row[lo == 0 && hi == 3 ? 7 : 4 + lo] : 0};
    // The axis of an axisymmetric group is no surface: its nodes keep the
    // reaction of the equations about it.
    if (q.INDAX == 1 && q.X[sd.a] == 0.0 && q.X[sd.b] == 0.0) continue;
    if (!takes_transposed_traction(CODES, 2, nodes, 3, RULE) || !on_mesh_boundary(BOUNDARY, nodes, 2)) continue;
    // Which of the element's nodes take which component: the prescribed ones.
    bool take[MAX_PLANE_NODES][2];
    for (int j = 0; j < N; ++j)
      for (int c = 0; c < 2; ++c) take[j][c] = prescribed_component(CODES, NEL_row[j], c);
    q.KSIDE = 1;
    for (int i = 1; i <= order; ++i) {
      const double t = plane_gauss_point(order, i);
      q.R = sd.along_s ? sd.fixed : t;
      q.S = sd.along_s ? t : sd.fixed;
      FUNQ2D(q);
      const double n[3] = {q.NX, q.NY, 0.0};
      double tr[3];
      transposed_traction(velocity_gradient(q).G, n, 2, tr);
      // The length element alone, as the loops' integrals take it: about
      // the axis too their measure holds no radius (the equations divided
      // by it), and the reaction they leave is mu (grad u) n ds.
      const double c = plane_gauss_weight(order, i) * q.DL * side_viscosity(q, casson, mup) / D;
      for (int j = 0; j < N; ++j) {
        double* sile = SILE + 2 * (static_cast<std::int64_t>(NEL_row[j]) - 1);
        if (take[j][0]) sile[0] -= c * q.H[j] * tr[0];
        if (take[j][1]) sile[1] -= c * q.H[j] * tr[1];
      }
    }
  }
  q.KSIDE = KSIDE;
}

}  // namespace golt
