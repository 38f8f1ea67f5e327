// FORC2D: nodal fluid forces of plane elements (see forc2d.hpp).
#include "elements/plane/forc2d.hpp"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "base/common_records.hpp"
#include "base/utilities.hpp"
#include "elements/kernels/gauss_tables.hpp"
#include "elements/kernels/quad2d.hpp"
#include "elements/plane/casson.hpp"
#include "elements/plane/elem2d.hpp"
#include "elements/loop/layout.hpp"
#include "elements/loop/time_term.hpp"
#include "elements/plane/plane_element.hpp"
#include "elements/plane/plane_flow.hpp"
#include "elements/plane/wss2d.hpp"
#include "elements/loop/gather.hpp"
#include "elements/spatial/wall_faces.hpp"

namespace golt {

using plane::MAXN;

void FORC2D(StepContext& s, IterationState& it) {
  if (DEBUGF.IDEBUG > 0) debug_name("FORC2D");
  const ICONTR& ic = *s.ic;
  const int N = ic.NDIM;
  const int ND = ic.NDES;
  // Only 4- and 9-node elements carry plane flow (the input refuses other
  // kinds); for anything else there are no forces to form.
  if (N != 4 && N != 9) return;
  plane::check_plane_element("FORC2D", N, ND, it.NGAUSS);
  it.element_counter = 1;
  // A heat-only run (INDFL = 2) solves no flow and has no wall forces: the
  // body force alone would put rho g on every node.
  if (ic.NET < 1 || INDFLB.INDFL == 2) return;

  const plane::PlaneRun run = plane::PlaneRun::of(s, it);
  const std::int32_t NGAUSS = run.NGAUSS;
  const double PENALT = run.PENALT;
  const bool axi = run.axi, ale = run.ale, casson = run.casson, mixed = run.mixed, penalty = run.penalty;
  const double D = axi ? 6.283185307179586 : 1.0;
  const bool first_step_second_iter = loop::first_step_second_iteration(s, it);

  static plane::ElementValues ev;
  static plane::FlowBlocks b;
  const loop::ElementMatrix S{s.SKE, ND};
  plane::FlowFill fill;
  fill.axi = axi;
  fill.penalty = penalty;
  fill.coupling = mixed;
  fill.radial_coupling = mixed && axi;
  // The momentum rows alone, without the increment factor.
  plane::FlowTerms terms = plane::flow_terms(run, s);
  terms.heat = false;
  // The body force rho g (1 + BETA TETA0) of every point; its temperature
  // part, -rho g BETA T, comes with the nodal loads below.
  const double body = plane::body_factor(*s.rc);

  const WallRule& wall_rule = WallRule::of_step(s);
  const FaceIndex& boundary = boundary_face_index(ic.NETIP, N, ic.NET, s.NEL);
  // The prescribed components by the codes as read; a caller that hands no
  // codes has them from the numbering (no equation: prescribed).
  const std::int32_t* codes = s.IDKOD;
  static std::vector<std::int32_t> from_numbering;
  if (codes == nullptr) {
    from_numbering.assign(6 * static_cast<std::size_t>(std::max(ic.NPT, 0)), 0);
    for (std::size_t k = 0; k < from_numbering.size(); ++k) from_numbering[k] = s.ID[k] == 0 ? 1 : 0;
    codes = from_numbering.data();
  }
  Quad2dPoint q;
  plane::prepare_point(q, ev, N, s, it);
  q.KSIDE = 0;

  // Blocks that no element of this call fills, and the entries of S that no
  // element writes, are cleared once.
  b = plane::FlowBlocks{};
  S.clear();
  const QuadRefPoint* full_rule = run.full_rule;
  const QuadRefPoint* reduced_rule = run.reduced_rule;
  for (std::int32_t e = 1; e <= ic.NET; ++e) {
    it.element_counter = e;
    const std::int32_t m = plane::element_material(s, e, N, "FORC2D");
    const double rho = MATPRP.DENS[m - 1], mu = MATPRP.AMIMAT[m - 1];
    plane::gather_element(s, e, N, false, ale, ev);
    loop::previous_from_current(first_step_second_iter, ev.UC, ev.UO, ND);
    plane::clear_filled(b, N, fill);
    q.AMI = mu;
    q.GUSM = rho;
    q.AKT = MATPRP.CONDUC[m - 1];
    q.IEL = e;

    double mup = mu;  // Casson: the viscosity of the point, as the loop forms it
    const plane::PointMaterial mat{mu, 0.0, rho, 0.0, ale, casson};
    plane::for_each_rule_point(q, full_rule, NGAUSS, [&](const QuadRefPoint& pt) {
        const plane::FlowPoint p = plane::flow_point(q, pt, ev, N, mat, mup);
        const double dV = p.dV;
        plane::add_full_point(b, q, N, p, fill);
        plane::add_body_force(b, q.H, N, body, terms.GX, terms.GY, p.crho);
        if (mixed) plane::add_pressure_coupling_point(b, q, N, dV, p.R, true, axi);
    });
    std::copy_n(b.Ku, N * N, b.Kv);

    if (penalty) plane::add_penalty_terms(b, q, reduced_rule, NGAUSS, ev, N, PENALT, axi, false);

    // Element matrix of the momentum rows; the internal forces of those
    // rows, taken from the nodes.
    plane::write_flow_matrix(S, N, b, terms);
    plane::subtract_nodal_forces(s.SILE, S, N, b.M, ev.UC, ev.UO, terms.time, D, ev.node);
    plane::add_nodal_loads(s.SILE, b, N, ev.UC, terms.GX, terms.GY, terms.BETA, D, ev.node);
    // Boundary sides with prescribed velocity components (walls that move,
    // sides the prescribed velocity crosses, slip walls): the rest of the
    // fluid's traction in those components.
    add_turning_wall_forces(loop::element_row(s.NEL, N, e), codes, boundary, q, s.SILE, NGAUSS, D, wall_rule,
                            casson);
  }
  it.element_counter = ic.NET + 1;
}

}  // namespace golt
