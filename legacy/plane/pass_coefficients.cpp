// Coefficients of the segregated plane cycle: EL2DO3 (nodal diagonal
// coefficients), SKYCHK (pressure-gradient coefficients and the
// element-pressure matrix) and SCAL2D (diagonal products and scaled gradient
// sums of one component). See segregated_cycle.hpp.
#include <algorithm>
#include <cmath>

#include "base/platform/format.hpp"
#include "base/utilities.hpp"
#include "elements/kernels/gauss_tables.hpp"
#include "legacy/plane/cycle_element.hpp"
#include "legacy/plane/segregated_cycle.hpp"
#include "solvers/assembly.hpp"
#include "solvers/linear_system.hpp"
#include "solvers/skyline_profile.hpp"

namespace golt {

using cycle::NN;

namespace {

inline const std::int32_t* element_nodes(const StepContext& s, std::int32_t e) {
  return s.NEL + static_cast<std::int64_t>(NN + 1) * (e - 1);
}

}  // namespace

void EL2DO3(StepContext& s, IterationState& it, SegregatedArrays& a, int k) {
  cycle::Scratch& sc = cycle::start(s, "EL2DO3");
  const std::int32_t NP = s.ic->NPT, NET = s.ic->NET;

  // The node system: one equation per node, numbered by node.
  static constexpr const char* what = "NODE SYSTEM OF THE DIAGONAL COEFFICIENTS (EL2DO3)";
  // The first check uses no terms, because MAXAT2 writes MAXA for NP nodes before the term count
  // is known; the second must pass before AU and AL are cleared over NWK.
  cycle::check_room(s, what, NP, 0);
  std::int32_t NWK = 0;
  MAXAT2(s.MAXA, sc.heights.data(), sc.node_list.data(), s.NEL, NET, NN, NP, NWK, 1, NN + 1, 1);
  cycle::check_room(s, what, NP, NWK);
  CLEAR(s.AU, NWK);
  CLEAR(s.AL, NWK);
  double* PD = a.PDIAG;
  for (std::int64_t n = 1; n <= NP; ++n) PD[2 * (n - 1) + (k - 1)] = 0.0;

  static cycle::ElementOperator op;
  static constexpr double zero[NN] = {};
  SystemOptions every_matrix;
  every_matrix.rhs_only = false;
  const LinearSystem sys(s, it, every_matrix);
  for (std::int32_t e = 1; e <= NET; ++e) {
    it.element_counter = e;
    cycle::form_operator(s, it, e, op);
    // Node numbers stand in for equation numbers, so nodes with prescribed velocities get
    // coefficients as well; the load is zero because only the matrix is wanted.
    sys.add(op.S, zero, op.ev.node, NN);
  }

  for (std::int64_t n = 1; n <= NP; ++n) {
    // The diagonal closes its column here, so column n runs from MAXA(n-1) + 1 to MAXA(n). With
    // MAXA = 1, 3 node 2 sums |AU(3)| + |AU(2)| + |AL(2)|, and node 1 has its diagonal alone.
    // Couplings to higher-numbered nodes lie in later columns and are left out, so the value
    // depends on the node numbering.
    const std::int32_t d = s.MAXA[n - 1];
    double p = std::fabs(s.AU[d - 1]);
    if (n >= 2)
      for (std::int32_t m = s.MAXA[n - 2] + 1; m <= d - 1; ++m)
        p += std::fabs(s.AU[m - 1]) + std::fabs(s.AL[m - 1]);
    PD[2 * (n - 1) + (k - 1)] += p;
  }
}

// PDIAG is read for both components, so EL2DO3 must have run for k = 1 and k = 2 first. EL2DO3
// builds its own system in AU and MAXA, so running it afterwards would overwrite the pressure
// matrix.
void SKYCHK(StepContext& s, IterationState& it, SegregatedArrays& a, std::int32_t& NWKP) {
  cycle::Scratch& sc = cycle::start(s, "SKYCHK");
  const ICONTR& ic = *s.ic;
  const std::int32_t NET = ic.NET;
  static constexpr const char* what = "ELEMENT-PRESSURE SYSTEM (SKYCHK)";
  cycle::check_room(s, what, NET, 0);

  // 1. The pressure-gradient coefficients: the integrals of dN_i/dx and
  // dN_i/dy over the element on the reduced rule.
  static cycle::ElementOperator op;
  const int nr = it.NGAUSS - 1;
  for (std::int32_t e = 1; e <= NET; ++e) {
    it.element_counter = e;
    cycle::gather(s, e, op);
    Quad2dPoint& q = op.q;
    double* B = a.BGRAD + 8 * static_cast<std::int64_t>(e - 1);
    std::fill_n(B, 8, 0.0);
    for (int ir = 1; ir <= nr; ++ir)
      for (int is = 1; is <= nr; ++is) {
        q.R = plane_gauss_point(nr, ir);
        q.S = plane_gauss_point(nr, is);
        FUNQ2D(q);
        const double w = plane_gauss_weight(nr, ir) * plane_gauss_weight(nr, is) * q.DET;
        for (int i = 0; i < NN; ++i) {
          B[i] += w * q.HX[i];
          B[NN + i] += w * q.HY[i];
        }
      }
  }

  // 2. Column heights from the element adjacency: column e reaches up to the
  // lowest element that shares a node with a free velocity component.
  cycle::build_adjacency(s);
  auto free_x = [&](std::int32_t n) { return s.ID[6 * static_cast<std::int64_t>(n - 1)] != 0; };
  auto free_y = [&](std::int32_t n) { return s.ID[6 * static_cast<std::int64_t>(n - 1) + 1] != 0; };
  std::int64_t total = 0;
  for (std::int32_t e = 1; e <= NET; ++e) {
    std::int32_t top = e;
    for (int i = 0; i < NN; ++i) {
      const std::int32_t n = element_nodes(s, e)[i];
      // A node with both components prescribed adds nothing to A, so it must not lengthen the
      // column either. The fill loop skips the same nodes; if the two tests differed, the
      // subscript e - e2 could pass the height.
      if (!free_x(n) && !free_y(n)) continue;
      // The first element in a node's list is taken as its lowest, which relies on lists in
      // ascending order, as does the break in the fill loop.
      top = std::min(top, sc.adj_elem[sc.adj_start[n - 1]]);
    }
    sc.heights[e - 1] = e - top;
    // Counts the column before trimming, diagonal included: column 5 reaching up to row 2 has
    // height 3 and 4 terms. AU receives whole columns before their zeros are dropped, so the room
    // check needs this bound.
    total += e - top + 1;
  }
  cycle::check_room(s, what, NET, total);

  // 3. The matrix, column by column: rows e, e-1, ..., top; then the zeros
  // at the top of the column are dropped (the diagonal stays).
  const double* PD = a.PDIAG;
  const double* BG = a.BGRAD;
  double* col = sc.column.data();
  std::int32_t address = 0;
  for (std::int32_t e = 1; e <= NET; ++e) {
    const std::int32_t h = sc.heights[e - 1];
    std::fill_n(col, h + 1, 0.0);
    const std::int32_t* ne = element_nodes(s, e);
    const double* Be = BG + 8 * static_cast<std::int64_t>(e - 1);
    for (int k = 0; k < NN; ++k) {
      const std::int32_t n = ne[k];
      const bool fx = free_x(n), fy = free_y(n);
      if (!fx && !fy) continue;
      // A prescribed component gets 0 and so drops out of D^-1; its diagonal coefficient is not
      // used.
      const double cx = fx ? Be[k] / PD[2 * (n - 1)] : 0.0;
      const double cy = fy ? Be[NN + k] / PD[2 * (n - 1) + 1] : 0.0;
      for (std::int32_t p = sc.adj_start[n - 1]; p < sc.adj_start[n]; ++p) {
        const std::int32_t e2 = sc.adj_elem[p];
        if (e2 > e) break;
        const std::int32_t* n2 = element_nodes(s, e2);
        const double* B2 = BG + 8 * static_cast<std::int64_t>(e2 - 1);
        double& entry = col[e - e2];
        for (int m = 0; m < NN; ++m) {
          if (n2[m] != n) continue;
          if (fx) entry += cx * B2[m];
          if (fy) entry += cy * B2[NN + m];
        }
      }
    }
    // col[d] belongs to row e - d, so the diagonal goes first. If a column 4, -1, 0 lands on
    // addresses 7, 8, 9, MAXA(e) is 7 and trimming moves address back to 8, so the next column's
    // diagonal overwrites the dropped zero at 9. Zeros below a non-zero term stay.
    for (std::int32_t d = 0; d <= h; ++d) {
      ++address;
      s.AU[address - 1] = col[d];
      if (d == 0) s.MAXA[e - 1] = address;
    }
    if (e >= 2) fio::write_free(ic.IIZLAZ, {"MAXA(NE1) =", e, s.MAXA[e - 1]});
    while (address > s.MAXA[e - 1] && s.AU[address - 1] == 0.0) --address;
  }
  // One entry past the last column, so that MAXA(e+1) - MAXA(e) gives the length of the last
  // column too.
  if (NET >= 1) s.MAXA[NET] = address + 1;
  NWKP = address;
}

void SCAL2D(StepContext& s, IterationState& it, SegregatedArrays& a, double* V, double* OUT, int k) {
  cycle::start(s, "SCAL2D");
  const std::int32_t NET = s.ic->NET;
  CLEAR(V, NET);
  it.element_counter = 1;
  static cycle::ElementOperator op;
  for (std::int32_t e = 1; e <= NET; ++e) {
    it.element_counter = e;
    // Outside pass 0 V keeps the zeros set above, so the second loop leaves OUT as it was.
    if (it.IPASS != 0) continue;
    cycle::form_operator(s, it, e, op);
    const double* value = op.ev.UC + (k == 1 ? plane::row_u(NN, 0) : plane::row_v(NN, 0));
    double fe = 0.0;
    for (int j = 0; j < NN; ++j) fe -= op.S[j + NN * j] * value[j];
    ADDRHS(V, &fe, a.IEQPRS + (e - 1), 1);
  }
  // The element's stored value, scaled by its nodes' coefficients.
  for (std::int32_t e = 1; e <= NET; ++e) {
    const std::int32_t q = a.IEQPRS[e - 1];
    // Guards the V subscript: an element whose equation lies outside 1..NET keeps its OUT value.
    if (q < 1 || q > NET) continue;
    const std::int32_t* ne = element_nodes(s, e);
    const double* B = a.BGRAD + 8 * static_cast<std::int64_t>(e - 1) + NN * (k - 1);
    double sum = 0.0;
    for (int j = 0; j < NN; ++j)
      if (plane::id_of(s.ID, k, ne[j]) != 0) sum += B[j] / a.PDIAG[2 * (ne[j] - 1) + (k - 1)];
    OUT[e - 1] -= sum * V[q - 1];
  }
}

}  // namespace golt
