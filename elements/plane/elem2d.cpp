// ELEM2D: plane and axisymmetric Navier-Stokes + energy element loop (see
// elem2d.hpp for the equations and the routines that feed it).
//
// Per element: gather, full Gauss integration of the viscous, convective,
// mass, velocity- and temperature-gradient, conduction and body-force terms,
// reduced integration (one order less) of the pressure coupling and of the
// penalty terms, the side heat fluxes, then the element matrix S (in the step
// segment SKE, order NDES = 3N + 4) and vector F, the wall quantity, and the
// assembly. All scratch is fixed storage sized for nine nodes of which the
// first N (blocks N x N) are used; nothing is allocated per element. The
// shape functions at the rule points come from the kernel's tables; the rows
// of a kind without equations in the whole mesh (temperature in a flow-only
// problem, velocity and pressure in a heat-only one) are not formed, and
// blocks no element of the call fills are cleared once per call.
#include "elements/plane/elem2d.hpp"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/common_records.hpp"
#include "base/platform/stop.hpp"
#include "base/time_functions.hpp"
#include "base/utilities.hpp"
#include "elements/kernels/gauss_tables.hpp"
#include "elements/kernels/quad2d.hpp"
#include "elements/plane/casson.hpp"
#include "elements/loop/assembly_route.hpp"
#include "elements/loop/layout.hpp"
#include "elements/loop/records.hpp"
#include "elements/loop/time_term.hpp"
#include "elements/plane/plane_element.hpp"
#include "elements/plane/plane_flow.hpp"
#include "elements/plane/wss2d.hpp"
#include "elements/spatial/wall_faces.hpp"

namespace golt {

using plane::MAXN;
using plane::MAXND;

namespace {

// Blocks of one element: the shared plane blocks and the side heat fluxes.
struct Blocks : plane::FlowBlocks {
  double q[MAXN];
};

[[noreturn]] void side_load_stop(const std::string& why) { fatal(" ELEM2D: " + why); }

}  // namespace

void RELV2D(const double* A, const double* B, double& U, double& V, std::int32_t N,
            const double* H) {
  U = V = 0.0;
  if (N < 1) return;
  double du[MAXN], dv[MAXN];
  for (std::int32_t i = 0; i < N; ++i) {
    du[i] = A[i] - B[i];
    dv[i] = A[N + i] - B[N + i];
  }
  U = SKALPR(H, du, N);
  V = SKALPR(H, dv, N);
}

std::string plane_element_combination_error(std::int32_t NDIM, double PENALT, std::int32_t INDFL) {
  if (NDIM != 4 && NDIM != 9)
    return "PLANE ELEMENTS HAVE 4 OR 9 NODES, NOT " + std::to_string(NDIM) + " (NP2DMX)";
  if (NDIM == 4 && PENALT < 1.0 && INDFL != 2)
    return "4-NODE ELEMENTS WITH CORNER PRESSURES (PENALT < 1) GIVE A SINGULAR SYSTEM: "
           "USE THE PENALTY FORM (PENALT > 1) OR 9-NODE ELEMENTS";
  return {};
}

std::string plane_side_load_error(const std::int32_t* NGPSIL, std::int32_t MAXSIL,
                                  const std::int32_t* NEL, std::int32_t NDIM, std::int32_t NET,
                                  std::int32_t NTABFT) {
  for (std::int32_t m = 1; m <= MAXSIL; ++m) {
    const std::int32_t* r = NGPSIL + 8 * (m - 1);
    const std::string card = "SURFACE-TRACTION-CARD " + std::to_string(m) + ": ";
    if (r[0] < 1 || r[0] > NET)
      return card + "ELEMENT " + std::to_string(r[0]) + " IS NOT 1 TO " + std::to_string(NET);
    if (plane::side_of(NEL + static_cast<std::int64_t>(NDIM + 1) * (r[0] - 1), r[1], r[2]) < 0)
      return card + "NODES " + std::to_string(r[1]) + " AND " + std::to_string(r[2]) +
             " ARE NOT THE CORNERS OF ONE SIDE OF ELEMENT " + std::to_string(r[0]);
    if (r[3] < 1 || r[3] > NTABFT)
      return card + "FIELD 4 (TIME FUNCTION) = " + std::to_string(r[3]) + " IS NOT 1 TO " +
             std::to_string(NTABFT) + " (NTABFT)";
  }
  return {};
}

void ELEM2D(StepContext& s, IterationState& it) {
  if (DEBUGF.IDEBUG > 0) debug_name("ELEM2D");
  ICONTR& ic = *s.ic;
  RCONTR& rc = *s.rc;
  const int N = ic.NDIM;
  const int ND = ic.NDES;
  plane::check_plane_element("ELEM2D", N, ND, it.NGAUSS);

  const loop::AssemblyRoute route(s, it);
  route.begin();
  it.element_counter = 1;
  if (ic.NET < 1) return;

  const plane::PlaneRun run = plane::PlaneRun::of(s, it);
  const std::int32_t NGAUSS = run.NGAUSS, INDAX = run.INDAX;
  const double PENALT = run.PENALT;
  const bool axi = run.axi, ale = run.ale, casson = run.casson, mixed = run.mixed, penalty = run.penalty;
  const double body = plane::body_factor(rc), GX = rc.FB2, GY = rc.FB3;
  const bool first_step_second_iter = loop::first_step_second_iteration(s, it);

  // Side records by element; the flux of a record is its time function at
  // the step time.
  static loop::ElementRecords sides;
  sides.build(s);
  const bool side_loads = sides.any;
  // Side rule: the Gauss rule of order NGAUSS (PENALT <= 1) or NGAUSS - 1.
  const int side_order = PENALT <= 1.0 ? NGAUSS : NGAUSS - 1;

  static plane::ElementValues ev;
  static Blocks b;
  static double F[MAXND];
  const loop::ElementMatrix S{s.SKE, ND};

  // Rows without equations anywhere are neither formed nor cleared: the
  // element matrix is cleared once here, and each element writes the same
  // entries, so the entries it never writes stay zero.
  const plane::LiveRows live = plane::live_rows(s);
  const bool flow_rows = live.flow, heat_rows = live.heat;
  plane::FlowFill fill;
  fill.flow = flow_rows;
  fill.heat = heat_rows;
  fill.gradient = fill.cross_gradient = true;
  fill.axi = axi;
  fill.penalty = penalty;
  fill.coupling = mixed;
  fill.radial_coupling = axi && NGAUSS >= 2 && (mixed || penalty);
  plane::FlowTerms terms = plane::flow_terms(run, s);
  terms.alfa = it.ALFA;
  terms.jacobian = true;
  terms.flow = flow_rows;
  terms.heat = heat_rows;
  b = Blocks{};
  S.clear();
  const QuadRefPoint* full_rule = run.full_rule;
  const QuadRefPoint* reduced_rule = run.reduced_rule;

  Quad2dPoint q;
  plane::prepare_point(q, ev, N, s, it);

  double rho = rc.GUSM, mu = rc.AMI, cond = rc.AKT, heat = rc.CC;
  // The flow test of the wall sides, from the step's prescribed values.
  const WallRule& wall_rule = WallRule::of_step(s);
  for (std::int32_t e = 1; e <= ic.NET; ++e) {
    it.element_counter = e;
    // 1. Material of the element.
    const std::int32_t m = plane::element_material(s, e, N, "ELEM2D");
    rho = MATPRP.DENS[m - 1];
    mu = MATPRP.AMIMAT[m - 1];
    cond = MATPRP.CONDUC[m - 1];
    heat = MATPRP.SPECH[m - 1];
    terms.heat_c = heat;

    // 2, 3. Gather; in the second iteration of the first step the time
    // residual is made to vanish (the matrix keeps its M/DT terms).
    plane::gather_element(s, e, N, true, ale, ev);
    loop::previous_from_current(first_step_second_iter, ev.UC, ev.UO, ND);

    // 4. Blocks.
    plane::clear_filled(b, N, fill);
    loop::zero_blocks(side_loads, N, {b.q});
    q.AMI = mu;
    q.AKT = cond;
    q.GUSM = rho;
    q.IEL = e;

    // 5. Full integration.
    q.KSIDE = 0;
    double mup = mu;  // Casson: the viscosity of the point, from the current iterate
    const plane::PointMaterial mat{mu, cond, rho, heat, ale, casson};
    plane::for_each_rule_point(q, full_rule, NGAUSS, [&](const QuadRefPoint& at) {
      const plane::FlowPoint p = plane::flow_point(q, at, ev, N, mat, mup);
      plane::add_full_point(b, q, N, p, fill);
      plane::add_body_force(b, q.H, N, body, GX, GY, p.crho);
    });
    // The viscous block of v is that of u before the penalty terms.
    if (flow_rows) std::copy_n(b.Ku, N * N, b.Kv);

    // 6, 7. Reduced integration: pressure coupling (PENALT < 1) and penalty
    // terms (PENALT > 0), one kernel call per point for both.
    if (flow_rows && NGAUSS >= 2 && (mixed || penalty)) {
      plane::for_each_rule_point(q, reduced_rule, NGAUSS - 1, [&](const QuadRefPoint& at) {
          double R = 1.0;
          RADFAC(INDAX, R, ev.X, q.H, N);
          const double dW = at.WR * at.WS * q.DET;
          const double invR = axi ? 1.0 / R : 0.0;
          // The radial continuity term -int HB_k H_j enters the pressure rows
          // once: with the coupling when there is one, else here with the
          // penalty terms.
          if (mixed || axi) plane::add_pressure_coupling_point(b, q, N, dW, R, mixed, axi);
          if (penalty) plane::add_penalty_point(b, q, N, dW * PENALT, invR, axi, true);
      });
    }

    // 8. Side heat fluxes.
    if (side_order >= 1) {
      const std::int32_t* nel_row = loop::element_row(s.NEL, N, e);
      sides.for_each(e, [&](std::int32_t mrec, const std::int32_t* rec) {
        const int side = plane::side_of(nel_row, rec[1], rec[2]);
        if (side < 0)
          side_load_stop("SIDE LOAD " + std::to_string(mrec) + ": NODES " + std::to_string(rec[1]) +
                         " AND " + std::to_string(rec[2]) +
                         " ARE NOT THE CORNERS OF ONE SIDE OF ELEMENT " + std::to_string(e));
        const std::int32_t kf = rec[3];
        if (kf < 1 || kf > ic.NTABFT)
          side_load_stop("SIDE LOAD " + std::to_string(mrec) + ": TIME FUNCTION " +
                         std::to_string(kf) + " IS NOT 1 TO " + std::to_string(ic.NTABFT));
        double f = 0.0;
        double t = rc.VVREME;
        TIMFUN(s.TABF, f, t, s.ITFMAX[kf - 1], kf, ic.NTABFT, ic.IIZLAZ);
        q.KSIDE = kf == 3 ? 2 : 1;
        // The volume terms are not weighted by the radius, so neither is
        // the side integral: dS = L w.
        plane::for_each_side_point(q, side, side_order, [&](double w) {
          const double dS = q.DL * w;
          for (int i = 0; i < N; ++i) b.q[i] += f * dS * q.H[i];
        });
        it.side_pressure = q.PS;
        q.KSIDE = 0;
      });
    }

    // 9, 10. Element matrix (the pressure-pressure and pressure-temperature
    // blocks are empty and stay zero) and vector: loads minus internal terms
    // at the current state.
    plane::write_flow_matrix(S, N, b, terms);
    terms.mesh = ale ? ev.VM : nullptr;
    plane::flow_residual(F, N, b, terms, ev.UC, ev.UO, nullptr, nullptr, b.q);

    // 11. Wall quantity of the element's current velocities.
    WSS2D(loop::element_row(s.NEL, N, e), s.ID, q, s.SHEAR, s.INDEL, NGAUSS, wall_rule, casson);
    q.KSIDE = 0;

    // 12. Assembly by the route of the solver flags.
    route.add(S.S, F, ev.LM, ND);
  }
  it.element_counter = ic.NET + 1;
  // The caller's material words hold the last element's material.
  rc.GUSM = rho;
  rc.AMI = mu;
  rc.AKT = cond;
  rc.CC = heat;
}

}  // namespace golt
