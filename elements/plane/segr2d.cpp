// SEGR2D: plane segregated element loop (see segr2d.hpp).
//
// Per element: gather, full Gauss integration of the
// viscous, convective, mass, velocity-gradient and axisymmetric blocks and
// the body force, the diagonal measures, reduced integration of the
// pressure-gradient blocks (PENALT < 1) and of the penalty terms (PENALT > 0),
// the side tractions, then the element matrix S (in SKE, order NDES = 3N + 4)
// and vector F of the pass, and assembly. Scratch is fixed storage for nine
// nodes; nothing is allocated.
#include "elements/plane/segr2d.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "base/common_records.hpp"
#include "elements/loop/segregated_level.hpp"
#include "base/utilities.hpp"
#include "elements/kernels/gauss_tables.hpp"
#include "elements/kernels/quad2d.hpp"
#include "elements/plane/casson.hpp"
#include "elements/plane/elem2d.hpp"
#include "elements/loop/assembly_route.hpp"
#include "elements/loop/layout.hpp"
#include "elements/loop/records.hpp"
#include "elements/loop/time_term.hpp"
#include "elements/plane/plane_element.hpp"
#include "elements/plane/plane_flow.hpp"

namespace golt {

using plane::MAXN;
using plane::MAXND;

namespace {

// Blocks of one element: the shared plane blocks, the diagonal measures,
// the pressure mass Q[l*4 + k] = int HB_l HB_k dA of the corner functions
// (weighted by the radius in an axisymmetric group, as its continuity rows
// are) and the side tractions.
struct Blocks : plane::FlowBlocks {
  double Q[16];
  double Du[MAXN], Dv[MAXN], tx[MAXN], ty[MAXN];
};

}  // namespace

void SEGR2D(StepContext& s, IterationState& it) {
  if (DEBUGF.IDEBUG > 0) debug_name("SEGR2D");
  ICONTR& ic = *s.ic;
  RCONTR& rc = *s.rc;
  const int N = ic.NDIM;
  const int ND = ic.NDES;
  plane::check_plane_element("SEGR2D", N, ND, it.NGAUSS);

  // Every route but the right-hand side alone: each pass forms its own matrix.
  loop::AssemblyRoute::Options with_matrix;
  with_matrix.rhs_only = false;
  const loop::AssemblyRoute route(s, it, with_matrix);
  route.begin();
  it.element_counter = 1;
  // A plane element has no third velocity component: the z pass forms nothing.
  const std::int32_t IPCODE = it.IPCODE;
  if (IPCODE == 3 || ic.NET < 1) {
    it.element_counter = std::max(ic.NET, 0) + 1;
    return;
  }

  const plane::PlaneRun run = plane::PlaneRun::of(s, it);
  const std::int32_t NGAUSS = run.NGAUSS, INDAX = run.INDAX;
  const double PENALT = run.PENALT;
  const bool axi = run.axi, ale = run.ale, casson = run.casson;
  const loop::TimeTerm time = loop::TimeTerm::of(s);
  const bool transient = time.transient;
  const double ALFA = it.ALFA;
  const double BETA = rc.BETA, GX = rc.FB2, GY = rc.FB3;
  const double body = plane::body_factor(rc);
  const bool coupling = PENALT < 1.0 && NGAUSS >= 2;
  const bool penalty = run.penalty;
  const bool pressure_pass = IPCODE == 0;
  const double c1 = SEGPAR.CMIX1, c2 = SEGPAR.CMIX2;
  const double w1 = c1 != 1.0 ? c1 / (1.0 - c1) : 0.0;
  const double w2 = c2 != 1.0 ? c2 / (1.0 - c2) : 0.0;

  static plane::ElementValues ev;
  static Blocks b;
  static double F[MAXND];
  const loop::ElementMatrix S{s.SKE, ND};
  plane::FlowFill fill;
  fill.gradient = true;
  fill.axi = axi;
  fill.penalty = penalty;
  fill.coupling = coupling;
  fill.radial_coupling = coupling && axi;
  // Every element of a pass writes the same entries of S (the velocity
  // blocks, or the pressure block): the others are cleared once.
  b = Blocks{};
  S.clear();
  const QuadRefPoint* full_rule = run.full_rule;
  const QuadRefPoint* reduced_rule = run.reduced_rule;
  static loop::ElementRecords sides;
  sides.build(s);
  const bool side_loads = sides.any;

  Quad2dPoint q;
  plane::prepare_point(q, ev, N, s, it);

  double rho = rc.GUSM, mu = rc.AMI;
  double continuity_sum = 0.0;  // G^T U over the numbered pressures, pressure pass
  for (std::int32_t e = 1; e <= ic.NET; ++e) {
    it.element_counter = e;
    const std::int32_t mat = plane::element_material(s, e, N, "SEGR2D");
    rho = MATPRP.DENS[mat - 1];
    mu = MATPRP.AMIMAT[mat - 1];

    // 1, 2. Gather. Prescribed values are the current values of their
    // degrees of freedom, set at the step time by the step set-up.
    plane::gather_element(s, e, N, true, ale, ev);

    // 3, 4. Full integration.
    plane::clear_filled(b, N, fill);
    loop::zero_blocks(side_loads, N, {b.tx, b.ty});
    q.NNOD = N;
    q.AMI = mu;
    q.GUSM = rho;
    q.AKT = rc.AKT;
    q.IEL = e;
    q.KSIDE = 0;
    double mup = mu;  // Casson: the viscosity of the point, from the current iterate
    const plane::PointMaterial point_mat{mu, 0.0, rho, 0.0, ale, casson};
    plane::for_each_rule_point(q, full_rule, NGAUSS, [&](const QuadRefPoint& pt) {
      const plane::FlowPoint p = plane::flow_point(q, pt, ev, N, point_mat, mup);
      plane::add_full_point(b, q, N, p, fill);
      plane::add_body_force(b, q.H, N, body, GX, GY, p.crho);
    });
    std::copy_n(b.Ku, N * N, b.Kv);

    // 5. Diagonal measures (before the penalty terms).
    for (int j = 0; j < N; ++j) {
      double du = 0.0, dv = 0.0;
      for (int c = 0; c < N; ++c) {
        const int jc = j * N + c;
        const double kc = std::fabs(b.Ku[jc]) + std::fabs(b.C[jc]);
        du += kc + std::fabs(b.Guu[jc]);
        dv += kc + std::fabs(b.Gvv[jc]);
      }
      b.Du[j] = du;
      b.Dv[j] = dv;
    }

    // 6, 7. Reduced integration: the pressure coupling of the coupled loop
    // (so that a state the passes keep is one it keeps), the pressure mass
    // and the penalty terms.
    if (NGAUSS >= 2 && (coupling || penalty)) {
      if (coupling) std::fill_n(b.Q, 16, 0.0);
      plane::for_each_rule_point(q, reduced_rule, NGAUSS - 1, [&](const QuadRefPoint& pt) {
        double R = 1.0;
        RADFAC(INDAX, R, ev.X, q.H, N);
        const double dW = pt.WR * pt.WS * q.DET;
        const double invR = axi ? 1.0 / R : 0.0;
        if (coupling) {
          plane::add_pressure_coupling_point(b, q, N, dW, R, true, axi);
          // The pressure mass carries the radius weight of the continuity
          // rows, so that the correction below keeps its scale.
          const double dQ = axi ? R * dW : dW;
          for (int l = 0; l < 4; ++l)
            for (int k = 0; k < 4; ++k) b.Q[l * 4 + k] += q.HB[l] * q.HB[k] * dQ;
        }
        if (penalty) plane::add_penalty_point(b, q, N, dW * PENALT, invR, axi, false);
      });
    }

    // 8. Side tractions: the kernel's side fluxes of the current velocity,
    // scaled by the record's direction flags.
    {
      const std::int32_t* nel_row = loop::element_row(s.NEL, N, e);
      const int order = PENALT <= 1.0 ? NGAUSS : NGAUSS - 1;
      sides.for_each(e, [&](std::int32_t, const std::int32_t* rec) {
        const int side = plane::side_of(nel_row, rec[1], rec[2]);
        if (side < 0 || order < 1) return;
        const double IX = rec[3], IY = rec[4];
        q.KSIDE = rec[3] == 3 ? 2 : 1;
        plane::for_each_side_point(q, side, order, [&](double w) {
          double R = 1.0;
          RADFAC(INDAX, R, ev.X, q.H, N);
          const double dS = w * q.DL * R;
          for (int i = 0; i < N; ++i) {
            b.tx[i] += IX * dS * q.FLUX1 * q.H[i];
            b.ty[i] += IY * dS * q.FLUX2 * q.H[i];
          }
        });
        it.side_pressure = q.PS;
        q.KSIDE = 0;
      });
    }

    // 9, 10. Element matrix.
    for (int j = 0; j < N; ++j) {
      const int uj = plane::row_u(N, j), vj = plane::row_v(N, j);
      for (int i = 0; i < N; ++i) {
        const int ji = j * N + i;
        const int ui = plane::row_u(N, i), vi = plane::row_v(N, i);
        double suu = ALFA * (b.Ku[ji] + b.C[ji] + b.Guu[ji]);
        double svv = ALFA * (b.Kv[ji] + b.C[ji] + b.Gvv[ji]);
        suu += time.matrix(b.M[ji]);
        svv += time.matrix(b.M[ji]);
        if (axi) {
          suu += ALFA * (b.Au[ji] + (penalty ? b.Bu[ji] : 0.0));
          svv += ALFA * b.Av[ji];
        }
        S(uj, ui) = suu;
        S(vj, vi) = svv;
      }
    }
    if (pressure_pass) {
      for (int l = 0; l < 4; ++l)
        for (int k = 0; k < 4; ++k) S(plane::row_p(N, l), plane::row_p(N, k)) = b.Q[l * 4 + k] / mu;
    } else {
      for (int j = 0; j < N; ++j) {
        S(plane::row_u(N, j), plane::row_u(N, j)) += w1 * b.Du[j];
        S(plane::row_v(N, j), plane::row_v(N, j)) += w2 * b.Dv[j];
      }
    }

    // 11, 12. Element vector. ru, rv: the momentum residuals of the current
    // state without the pressure term. The velocity rows solve for new
    // values: S u_new = r + G p + S u over the unknowns of the pass, so that
    // a state which balances the momentum equation is a fixed point
    // whatever ALFA and the time step.
    std::fill_n(F, ND, 0.0);
    const double* UC = ev.UC;
    const double* uc = UC + plane::row_u(N, 0);
    const double* vc = UC + plane::row_v(N, 0);
    const double* pc = UC + plane::row_p(N, 0);
    const double* tc = UC + plane::row_t(N, 0);
    const double* uo = ev.UO + plane::row_u(N, 0);
    const double* vo = ev.UO + plane::row_v(N, 0);
    for (int c = 0; c < N; ++c) {
      const int uc_row = plane::row_u(N, c), vc_row = plane::row_v(N, c);
      double r_u = b.tx[c] + b.fx[c], r_v = b.ty[c] + b.fy[c];
      double su = 0.0, sv = 0.0;
      for (int j = 0; j < N; ++j) {
        const int cj = c * N + j;
        double au = b.Ku[cj] + b.C[cj], av = b.Kv[cj] + b.C[cj];
        if (axi) {
          au += b.Au[cj] + (penalty ? b.Bu[cj] : 0.0);
          av += b.Av[cj];
        }
        r_u -= au * uc[j] + b.Puv[cj] * vc[j] + b.M[cj] * GX * BETA * tc[j];
        r_v -= av * vc[j] + b.Pvu[cj] * uc[j] + b.M[cj] * BETA * GY * tc[j];
        if (axi && penalty) r_v -= b.Bv[cj] * uc[j];
        if (transient) {
          r_u -= time.residual(b.M[cj], uc[j], uo[j]);
          r_v -= time.residual(b.M[cj], vc[j], vo[j]);
        }
        // Unknowns of the pass move from their current value; the others
        // (prescribed, or of another pass) stay where they are.
        if (ev.LM[plane::row_u(N, j)] != 0) su += S(uc_row, plane::row_u(N, j)) * uc[j];
        if (ev.LM[plane::row_v(N, j)] != 0) sv += S(vc_row, plane::row_v(N, j)) * vc[j];
      }
      double pu = 0.0, pv = 0.0;
      for (int k = 0; k < std::min(N, 4); ++k) {
        pu -= b.Gx[c * 4 + k] * pc[k];
        pv -= b.Gy[c * 4 + k] * pc[k];
      }
      F[uc_row] = r_u + pu + su;
      F[vc_row] = r_v + pv + sv;
    }
    if (pressure_pass && coupling)
      for (int k = 0; k < 4; ++k) {
        const double* Dx = plane::continuity_x(b, axi);
        const double* Dy = plane::continuity_y(b, axi);
        // Q p_new = Q p + G^T U over the pressures of the pass: the
        // correction of the continuity residual G^T U of all velocities,
        // the prescribed ones (a wall moving normal to itself, an inflow)
        // included. A state that satisfies continuity keeps its pressure.
        double fp = 0.0;
        for (int j = 0; j < N; ++j) fp += Dx[j * 4 + k] * uc[j] + Dy[j * 4 + k] * vc[j];
        if (ev.LM[plane::row_p(N, k)] != 0) continuity_sum += fp;
        for (int l = 0; l < 4; ++l)
          if (ev.LM[plane::row_p(N, l)] != 0)
            fp += S(plane::row_p(N, k), plane::row_p(N, l)) * pass_pressure(s.IDKOD, ev.node[l], pc[l]);
        F[plane::row_p(N, k)] = fp;
      }

    // 13. Assembly.
    route.add(S.S, F, ev.LM, ND);
  }
  it.continuity_sum = continuity_sum;
  it.element_counter = ic.NET + 1;
}

}  // namespace golt
