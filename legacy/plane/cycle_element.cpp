// Element operator and scratch of the segregated plane cycle
// (cycle_element.hpp).
#include "legacy/plane/cycle_element.hpp"

#include <algorithm>

#include "base/common_records.hpp"
#include "base/platform/stop.hpp"
#include "elements/kernels/gauss_tables.hpp"
#include "elements/plane/casson.hpp"
#include "elements/plane/elem2d.hpp"
#include "elements/plane/plane_flow.hpp"

namespace golt::cycle {

// Fills op.ev first, then points the kernel record q at those values, so op.q is good only for the
// element gathered last. Its material and penalty fields are set later, in form_operator.
void gather(const StepContext& s, std::int32_t e, ElementOperator& op) {
  plane::gather_element(s, e, NN, false, ANCTRL.IALE == 1, op.ev);
  Quad2dPoint& q = op.q;
  q.UE = op.ev.UC;
  q.X = op.ev.X;
  q.Y = op.ev.Y;
  q.NNOD = NN;
  q.KSIDE = 0;
  q.INDAX = s.ic->INDAX;
  q.IUPW = 0;
  q.IEL = e;
  q.IIZLAZ = s.ic->IIZLAZ;
}

// The element kind is tested before anything is sized, because the operator's arrays are laid out
// for NN nodes. The reference returned is the shared scratch, not a copy.
Scratch& start(const StepContext& s, const char* who) {
  check_four_nodes(s, who);
  // The operator S = M/DT + C + D holds M/DT in steady calls too, so a zero
  // step is refused whatever NSTAC holds.
  if (s.step.DT == 0.0)
    fatal(std::string(" *** ") + who + ": TIME STEP DT = 0 (NSTAC = " + std::to_string(s.ic->NSTAC) +
              "): THE SEGREGATED CYCLE FORMS M/DT IN STEADY AND TRANSIENT CALLS ALIKE, SO IT NEEDS DT > 0",
          EXIT_INPUT);
  Scratch& sc = scratch();
  sc.size_for(s.ic->NPT, s.ic->NET);
  return sc;
}

// Gauss quadrature of one element's matrices, stored by columns (row i, column j at i + NN * j).
// One S serves both velocity components, as no term couples u with v; only the loads fu and fv
// differ.
void form_operator(const StepContext& s, const IterationState& it, std::int32_t e,
                   ElementOperator& op) {
  const ICONTR& ic = *s.ic;
  const RCONTR& rc = *s.rc;
  gather(s, e, op);
  const std::int32_t mat = plane::element_material(s, e, NN, "ITR2DO");
  const double rho = MATPRP.DENS[mat - 1];
  const double mu = MATPRP.AMIMAT[mat - 1];
  const bool ale = ANCTRL.IALE == 1;
  const bool casson = ic.INDAMI == 1;
  const double body = plane::body_factor(rc);
  op.DT = s.step.DT;

  Quad2dPoint& q = op.q;
  q.AMI = mu;
  q.GUSM = rho;
  q.AKT = rc.AKT;
  q.PENALT = rc.PENALT;

  double C[NN * NN] = {}, D[NN * NN] = {};
  // The loops below only add, and op may still hold the previous element.
  std::fill_n(op.M, NN * NN, 0.0);
  std::fill_n(op.fu, NN, 0.0);
  std::fill_n(op.fv, NN, 0.0);
  const std::int32_t ng = it.NGAUSS;
  double mup = mu;
  for (int ir = 1; ir <= ng; ++ir)
    for (int is = 1; is <= ng; ++is) {
      q.R = plane_gauss_point(ng, ir);
      q.S = plane_gauss_point(ng, is);
      FUNQ2D(q);
      double u = q.U1, v = q.V1;
      // With a moving mesh only the convecting velocity changes; mass, diffusion and load do not
      // use u and v.
      if (ale) RELV2D(op.ev.UC, op.ev.VM, u, v, NN, q.H);
      const double w = plane_gauss_weight(ng, ir) * plane_gauss_weight(ng, is) * q.DET;
      const double rw = rho * w;
      const double mw = (casson ? casson_point_viscosity(q, mup) : mu) * w;
      for (int j = 0; j < NN; ++j) {
        // Derivative of shape function j along the flow. Weighted by H[i] it makes C, and with it
        // S, unsymmetric.
        const double a = u * q.HX[j] + v * q.HY[j];
        for (int i = 0; i < NN; ++i) {
          op.M[i + NN * j] += rw * q.H[i] * q.H[j];
          C[i + NN * j] += rw * q.H[i] * a;
          D[i + NN * j] += mw * (q.HX[i] * q.HX[j] + q.HY[i] * q.HY[j]);
        }
      }
      plane::add_body_load(op.fu, op.fv, q.H, NN, body, rc.FB2, rc.FB3, rw);
    }
  for (int m = 0; m < NN * NN; ++m) op.S[m] = op.M[m] / op.DT + C[m] + D[m];
}

// Buffers only grow, so after a larger mesh they are longer than NP or NET asks. Loops must take
// their bounds from the mesh, not from size(), and must not expect cleared contents.
void Scratch::size_for(std::int32_t NP, std::int32_t NET) {
  const std::size_t np = static_cast<std::size_t>(std::max(NP, 0));
  const std::size_t net = static_cast<std::size_t>(std::max(NET, 0));
  for (auto& k : keq)
    if (k.size() < np) k.resize(np);
  // The identity list 1..np; its leading part stays right for a smaller mesh, so it is refilled
  // only on growth.
  if (node_list.size() < np) {
    node_list.resize(np);
    for (std::size_t n = 0; n < np; ++n) node_list[n] = static_cast<std::int32_t>(n + 1);
  }
  if (heights.size() < std::max(np, net) + 1) heights.resize(std::max(np, net) + 1);
  if (residual.size() < 2 * np) residual.resize(2 * np);
  if (adj_start.size() < np + 1) adj_start.resize(np + 1);
  // Upper bound: an element enters the list at most once for each of its NN nodes.
  if (adj_elem.size() < NN * net) adj_elem.resize(NN * net);
  if (column.size() < net) column.resize(net);
  if (rhs.size() < net) rhs.resize(net);
}

Scratch& scratch() {
  static Scratch s;
  return s;
}

// Numbers the equations of component k (from 1) in node order, 0 marking a node without one.
// Nonzero ID at nodes 1, 3 and 4 of four gives 1, 0, 2, 3 and returns 3.
std::int32_t number_component(const StepContext& s, int k) {
  Scratch& sc = scratch();
  const std::int32_t NP = s.ic->NPT;
  std::int32_t* keq = sc.keq[k - 1].data();
  std::int32_t n_eq = 0;
  for (std::int64_t n = 1; n <= NP; ++n) keq[n - 1] = plane::id_of(s.ID, k, n) != 0 ? ++n_eq : 0;
  sc.neqk[k - 1] = n_eq;
  return n_eq;
}

// Two passes, count then fill. The elements round node n end up in adj_elem from adj_start[n-1] up
// to but excluding adj_start[n], in ascending order. The scratch must have been sized before.
void build_adjacency(const StepContext& s) {
  Scratch& sc = scratch();
  const std::int32_t NP = s.ic->NPT, NET = s.ic->NET;
  std::fill_n(sc.adj_start.begin(), NP + 1, 0);
  auto node_of = [&](std::int32_t e, int i) {
    return s.NEL[static_cast<std::int64_t>(NN + 1) * (e - 1) + i];
  };
  for (std::int32_t e = 1; e <= NET; ++e)
    for (int i = 0; i < NN; ++i) {
      const std::int32_t n = node_of(e, i);
      // A node listed twice in one element counts once.
      bool seen = false;
      for (int j = 0; j < i; ++j) seen = seen || node_of(e, j) == n;
      if (!seen && n >= 1 && n <= NP) ++sc.adj_start[n];
    }
  // Counts were stored one slot up, so the running sum turns them into starts: counts 1, 2, 1
  // become 0, 1, 3, 4.
  for (std::int32_t n = 1; n <= NP; ++n) sc.adj_start[n] += sc.adj_start[n - 1];
  std::vector<std::int32_t>& fill = sc.heights;  // free here: reused as the fill pointers
  // A copy advances during the fill, leaving adj_start intact. Whatever heights held is lost.
  std::copy_n(sc.adj_start.begin(), NP, fill.begin());
  for (std::int32_t e = 1; e <= NET; ++e)
    for (int i = 0; i < NN; ++i) {
      const std::int32_t n = node_of(e, i);
      bool seen = false;
      for (int j = 0; j < i; ++j) seen = seen || node_of(e, j) == n;
      // Must accept exactly the nodes the counting pass accepted, or a node's entries would run
      // into the next node's block.
      if (!seen && n >= 1 && n <= NP) sc.adj_elem[fill[n - 1]++] = e;
    }
}

// Both limits must hold. A caller with no profile length to test passes nwk = 0, and the message
// then names equations only.
void check_room(const StepContext& s, const char* system, std::int64_t neq, std::int64_t nwk) {
  const ICONTR& ic = *s.ic;
  if (neq <= ic.NEQF && nwk <= ic.NWKF) return;
  // The node and element systems of the cycle are solved in the step's
  // matrix segments, which the run lays out for the coupled equations: a
  // mesh with more nodes (or elements) than coupled equations, or a
  // profile longer than theirs, has no room for them.
  const std::string needs = nwk > 0 ? std::to_string(neq) + " EQUATIONS AND " + std::to_string(nwk) + " MATRIX TERMS"
                                    : std::to_string(neq) + " EQUATIONS";
  fatal(std::string("*** ITROLD: THE ") + system + " NEEDS " + needs +
        ", BUT THE STEP'S MATRIX SEGMENTS, LAID OUT FOR THE COUPLED EQUATIONS, HOLD " + std::to_string(ic.NEQF) +
        " EQUATIONS AND " + std::to_string(ic.NWKF) +
        " TERMS: THE CYCLE'S NODE AND ELEMENT SYSTEMS (ONE EQUATION PER NODE, PER ELEMENT) MUST FIT IN THEM, SO A "
        "MESH WITH MORE NODES OR ELEMENTS THAN COUPLED EQUATIONS CANNOT RUN IT");
}

// The node count alone is not enough, since a tetrahedron has four nodes too; NETIP must also be
// 2.
void check_four_nodes(const StepContext& s, const char* who) {
  if (s.ic->NDIM != NN || s.ic->NETIP != 2)
    fatal(std::string("*** ") + who + ": THE SEGREGATED CYCLE IS DEFINED FOR PLANE 4-NODE ELEMENTS, NOT " +
              std::to_string(s.ic->NDIM) + "-NODE ONES",
          EXIT_INPUT);
}

}  // namespace golt::cycle
