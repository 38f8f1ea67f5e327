// ELAL2D and GPAL2D: plane and axisymmetric flow and heat on a moving mesh
// (see elal2d.hpp for the equations).
//
// Per element: gather on the current coordinates, full Gauss integration of
// the viscous, convective, mass, temperature-gradient, conduction, body-force
// and corner-pressure terms with the moving-mesh correction at every point,
// reduced integration (one order less) of the penalty terms, the side
// tractions, then the element matrix S (step segment SKE, order 3N + 4) and
// vector F, the wall shear, the assembly into the unsymmetric
// skyline pair and the nodal forces. All scratch is fixed storage sized for
// nine nodes; nothing is allocated per element.
#include "elements/plane/elal2d.hpp"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/common_records.hpp"
#include "base/platform/format.hpp"
#include "base/platform/stop.hpp"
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
#include "elements/spatial/alecor.hpp"
#include "elements/spatial/wall_faces.hpp"

namespace golt {

using plane::MAXN;
using plane::MAXND;

namespace {

// Blocks of one element: the shared plane blocks and the side tractions.
struct Blocks : plane::FlowBlocks {
  double tx[MAXN], ty[MAXN];
};

}  // namespace

void GPAL2D(double* Fm, const double* HX, const double* HY, const std::int32_t* NEL, std::int32_t N,
            const double* GNODE, const double* VMESH, const double* LALEB, const double* UC,
            const double* H, std::int32_t NPR, std::int32_t NSD, double rho, double dV,
            const double* HB, std::int32_t e, double DT, const double* UA, const double* UO,
            double mu) {
  // The derivative table of ALECOR and the acceleration of the step before
  // (UO the velocities at the start of this step, UA at that of the last).
  double dh[3 * 21];
  double A[3] = {};
  for (int a = 0; a < N; ++a) {
    for (int i = 0; i < 2; ++i) A[i] += (UO[a + i * N] - UA[a + i * N]) * H[a] / DT;
    dh[3 * a] = HX[a];
    dh[3 * a + 1] = HY[a];
    dh[3 * a + 2] = 0.0;
  }
  ALECOR(Fm, dh, NEL, N, GNODE, VMESH, LALEB, UC, H, NPR, NSD, rho, dV, HB, DT, e, A, UO, mu);
}

void ELAL2D(StepContext& s, IterationState& it) {
  if (DEBUGF.IDEBUG > 0) debug_name("ELAL2D");
  ICONTR& ic = *s.ic;
  const RCONTR& rc = *s.rc;
  const int N = ic.NDIM;
  const int ND = ic.NDES;
  plane::check_plane_element("ELAL2D", N, ND, it.NGAUSS);
  // The moving-mesh equations are unsymmetric and this loop adds them into
  // the unsymmetric pair alone; the symmetric profile has neither the layout
  // nor the lower triangle they need.
  if (SOLFLG.INDSYM == 1)
    fatal(" ELAL2D: THE MOVING-MESH LOOP (IALE=2) NEEDS THE UNSYMMETRIC SOLVER: SET INDSYM=0",
          EXIT_INPUT);
  if (!s.VMESH || !s.LALEA || !s.LALEB)
    fatal(" ELAL2D: THE MOVING-MESH SEGMENTS OF THE STEP ARE MISSING");

  it.element_counter = 1;
  if (ic.NET < 1) return;

  const plane::PlaneRun run = plane::PlaneRun::of(s, it);
  const std::int32_t NGAUSS = run.NGAUSS, INDAX = run.INDAX;
  const double PENALT = run.PENALT;
  const bool axi = run.axi, casson = run.casson, mixed = run.mixed, penalty = run.penalty;
  plane::FlowTerms terms = plane::flow_terms(run, s);
  const loop::TimeTerm time = terms.time;
  const double DT = time.DT;
  // The body force rho g (1 - BETA (T - TETAO)): its constant part here, its
  // temperature part the buoyancy terms of the matrix and the residual.
  const double body = plane::body_factor(rc), GX = rc.FB2, GY = rc.FB3;
  const bool first_step_second_iter = loop::first_step_second_iteration(s, it);
  // The unsymmetric pair alone (the symmetric solver is refused above).
  loop::AssemblyRoute::Options only_skyline;
  only_skyline.sparse = false;
  const loop::AssemblyRoute route(s, it, only_skyline);
  const int NPR = N == 4 ? 1 : 4;
  const double Fa = axi ? 6.283185307179586 : 1.0;

  static loop::ElementRecords sides;
  sides.build(s);
  const bool side_loads = sides.any;
  const int side_order = PENALT <= 1.0 ? NGAUSS : NGAUSS - 1;

  static plane::ElementValues ev;
  static Blocks b;
  static double F[MAXND];
  static double Fm[MAXND];
  static double UA[2 * MAXN];
  const loop::ElementMatrix S{s.SKE, ND};
  // Every element writes the same entries of S, so the ones it never writes
  // (the pressure-pressure and pressure-temperature blocks) are cleared once.
  b = Blocks{};
  S.clear();
  const QuadRefPoint* full_rule = run.full_rule;
  const QuadRefPoint* reduced_rule = run.reduced_rule;
  plane::FlowFill fill;
  fill.heat = true;
  // The heat convects relative to the mesh, in its matrix (Ch) and its
  // residual; the momentum convects with the fluid's velocity, which the
  // moving-mesh correction (its -B w term) makes relative in the residual.
  fill.heat_relative = true;
  terms.heat_relative = true;
  fill.axi = axi;
  fill.penalty = penalty;
  fill.coupling = mixed;
  fill.radial_coupling = mixed && axi;

  Quad2dPoint q;
  plane::prepare_point(q, ev, N, s, it);

  // The flow test of the wall sides, from the step's prescribed values.
  const WallRule& wall_rule = WallRule::of_step(s);
  for (std::int32_t e = 1; e <= ic.NET; ++e) {
    it.element_counter = e;
    const std::int32_t* nel_row = loop::element_row(s.NEL, N, e);
    // The element's own material, as every plane loop takes it.
    const std::int32_t m = plane::element_material(s, e, N, "ELAL2D");
    const double rho = MATPRP.DENS[m - 1], mu = MATPRP.AMIMAT[m - 1];
    const double cond = MATPRP.CONDUC[m - 1], heat = MATPRP.SPECH[m - 1];
    terms.heat_c = heat;
    q.AMI = mu;
    q.AKT = cond;
    q.GUSM = rho;
    const plane::PointMaterial mat{mu, cond, rho, heat, false, casson, true};

    // 1, 2. Gather on the current coordinates; in the second iteration of
    // the first step the time residual vanishes (S keeps its M/DT terms).
    plane::gather_element(s, e, N, true, true, ev);
    for (int i = 0; i < N; ++i) {
      const std::int64_t n = ev.node[i];
      UA[i] = s.LALEA[3 * (n - 1)];
      UA[N + i] = s.LALEA[3 * (n - 1) + 1];
    }
    loop::previous_from_current(first_step_second_iter, ev.UC, ev.UO, ND);

    // 3. Blocks and the moving-mesh correction.
    plane::clear_filled(b, N, fill);
    loop::zero_blocks(side_loads, N, {b.tx, b.ty});
    CLEAR(Fm, MAXND);
    q.IEL = e;

    // 4. Full integration.
    q.KSIDE = 0;
    double mup = mu;  // Casson: the viscosity of the point, from the current iterate
    plane::for_each_rule_point(q, full_rule, NGAUSS, [&](const QuadRefPoint& pt) {
        const plane::FlowPoint p = plane::flow_point(q, pt, ev, N, mat, mup);
        const double dV = p.dV;
        GPAL2D(Fm, q.HX, q.HY, s.NEL, N, s.GNODE, s.VMESH, s.LALEB, ev.UC, q.H, NPR, 2, rho, dV,
               q.HB, e, DT, UA, ev.UO, mu);
        plane::add_full_point(b, q, N, p, fill);
        if (mixed) plane::add_pressure_coupling_point(b, q, N, dV, p.R, true, axi);
        plane::add_body_force(b, q.H, N, body, GX, GY, p.crho);
    });
    // Both velocity components share the viscous block before the penalty.
    std::copy_n(b.Ku, N * N, b.Kv);

    // 5. Penalty terms with the reduced rule. The pressure coupling is
    // formed once, above, in the mixed form only: the penalty term already
    // stands for the pressure.
    if (penalty) plane::add_penalty_terms(b, q, reduced_rule, NGAUSS, ev, N, PENALT, axi, false);

    // 6. Side tractions: the viscous side fluxes of the current state, by
    // the direction factors of words 4 and 5; word 4 = 3 evaluates the side
    // without a load. Every side point writes its NBREL line.
    if (side_order >= 1) {
      sides.for_each(e, [&](std::int32_t mrec, const std::int32_t* rec) {
        const int side = plane::side_of(nel_row, rec[1], rec[2]);
        if (side < 0)
          fatal(" ELAL2D: SURFACE-TRACTION-CARD " + std::to_string(mrec) + ": NODES " +
                    std::to_string(rec[1]) + " AND " + std::to_string(rec[2]) +
                    " ARE NOT THE CORNERS OF ONE SIDE OF ELEMENT " + std::to_string(e),
                EXIT_INPUT);
        const bool loaded = rec[3] != 3;
        q.KSIDE = loaded ? 1 : 2;
        plane::for_each_side_point(q, side, side_order, [&](double w) {
          double R = 1.0;
          RADFAC(INDAX, R, ev.X, q.H, N);
          if (loaded) {
            const double dS = q.DL * w;
            const double fx = rec[3] * dS * q.FLUX1, fy = rec[4] * dS * q.FLUX2;
            for (int i = 0; i < N; ++i) {
              b.tx[i] += fx * q.H[i];
              b.ty[i] += fy * q.H[i];
            }
          }
          fio::write_free(ic.IIZLAZ, {"NBREL= ", e, "TAU= ", q.SIDE0});
        });
        it.side_pressure = q.PS;
        q.KSIDE = 0;
      });
    }

    // 7, 8. Element matrix (the penalty couples the two components; the
    // operator carries it, as the residual does) and vector: loads minus
    // internal terms at the current state.
    plane::write_flow_matrix(S, N, b, terms);
    terms.mesh = ev.VM;
    plane::flow_residual(F, N, b, terms, ev.UC, ev.UO, b.tx, b.ty, nullptr);

    // 9. Wall shear of the element's current velocities, as the fixed-mesh
    // loop forms it (SHEAR holds the wall quantity only).
    WSS2D(nel_row, s.ID, q, s.SHEAR, s.INDEL, NGAUSS, wall_rule, casson);
    q.KSIDE = 0;

    // 10. Moving-mesh correction.
    for (int r = 0; r < ND; ++r) F[r] -= Fm[r];

    // 11. Assembly into the unsymmetric pair.
    route.add(S.S, F, ev.LM, ND);

    // 12. Nodal forces: minus the internal forces at the current state,
    // inertia included, per radian in an axisymmetric problem.
    plane::subtract_nodal_forces(s.SILE, S, N, b.M, ev.UC, ev.UO, time, Fa, ev.node);
  }
  it.element_counter = ic.NET + 1;
}

}  // namespace golt
