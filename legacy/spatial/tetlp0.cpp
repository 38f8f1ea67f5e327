// TETLP0 and TETBD0 (see tetlp0.hpp).
#include "legacy/spatial/tetlp0.hpp"

#include <algorithm>
#include <string>

#include "base/common_records.hpp"
#include "base/platform/stop.hpp"
#include "base/time_functions.hpp"
#include "elements/loop/assembly_route.hpp"
#include "elements/loop/gather.hpp"
#include "elements/loop/layout.hpp"
#include "elements/loop/records.hpp"
#include "elements/loop/time_term.hpp"
#include "legacy/spatial/condensation.hpp"
#include "elements/spatial/tetra_integrals.hpp"
#include "legacy/spatial/older_tetra.hpp"

namespace golt {

namespace {
using older_tet::ix;
using older_tet::MAXN;
}  // namespace

// SKE and FE are cleared in full before being filled, so each call returns one element's terms
// with nothing carried over. The kernels first fill the blocks of B by component pair, and the
// loops below scatter them into node blocks. B and UC are static, so two calls must not overlap.
void TETBD0(const Tetbd0Args& a) {
  const int n = a.NDIM, nd = a.NDOFN, ND = a.NDES;
  tetra::check_kind("TETBD0", n);
  // A node block needs room for u, v and w. NDES may exceed n * nd, and the surplus rows and
  // columns then stay zero.
  if (nd < 3 || ND < n * nd)
    fatal(" TETBD0: ELEMENT ORDER NDES = " + std::to_string(ND) + " IS BELOW " + std::to_string(n) + " NODES OF " +
          std::to_string(nd) + " VALUES");
  loop::refuse_zero_step("TETBD0", a.NSTAC, a.DT);
  if (a.NGAUSS) *a.NGAUSS = 2;

  static older_tet::Blocks B;
  older_tet::Options o;
  o.n = n;
  o.npres = 4;
  o.rho = a.GUSM;
  o.mu = a.AMI;
  o.lambda = a.PENALT;
  o.newton = true;
  for (int c = 0; c < 3; ++c) o.g[c] = a.g[c];
  // The part of 1 - BETA (T - TETAO) that does not depend on T.
  o.body_factor = 1.0 + a.BETA * a.TETAO;
  B.begin(o);

  // The kernels take the values component by component: u(1..n), v, w, and
  // the corner pressures.
  static double UC[3 * MAXN + MAXN];
  // UC outlives the call, so without this the pressure slots would keep old values when nd is 3.
  std::fill_n(UC, 4 * MAXN, 0.0);
  // With n = 10 and nd = 4, v of the third node (i = 2, c = 1) moves from VALNEW[9] to UC[12].
  for (int i = 0; i < n; ++i)
    for (int c = 0; c < 3; ++c) UC[c * n + i] = a.VALNEW[i * nd + c];
  if (nd >= 4)
    for (int k = 0; k < 4; ++k) UC[3 * n + k] = a.VALNEW[k * nd + 3];
  B.domain(a.NBREL, a.XEL, UC);

  auto face = [&](std::int32_t m) {
    // Records count from 1 and take 8 words each, so record 3 starts at word 16.
    const std::int32_t* rec = a.NGPSIL + 8 * static_cast<std::int64_t>(m - 1);
    if (rec[0] != a.NBREL) return;
    if (n == 11)
      fatal(" TETBD0: SURFACE-TRACTION RECORD " + std::to_string(m) + " NAMES 11-NODE ELEMENT " +
            std::to_string(a.NBREL) + ", WHICH HAS NO FACE KERNEL");
    B.face(rec, a.corners, a.CCORD);
  };
  // The entries of element e run from start[e - 1] up to, but not including, start[e]. Without the
  // index every element scans all MAXSIL records, and the test in face drops those of other
  // elements.
  if (a.faces)
    for (std::int32_t r = a.faces->start[a.NBREL - 1]; r < a.faces->start[a.NBREL]; ++r) face(a.faces->record[r]);
  else
    for (std::int32_t m = 1; m <= a.MAXSIL; ++m) face(m);

  double* S = a.SKE;
  auto at = [S, ND](int r, int c) -> double& { return S[r + static_cast<std::size_t>(c) * ND]; };
  std::fill_n(S, static_cast<std::size_t>(ND) * ND, 0.0);
  std::fill_n(a.FE, ND, 0.0);
  const bool transient = a.NSTAC == 0;
  // Stays zero in a steady call, so DT is never divided by there.
  const double rate = transient ? 1.0 / a.DT : 0.0;
  const bool penalty = a.PENALT > 0.0;
  const double ALFA = a.ALFA;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const int ij = ix(i, j);
      for (int p = 0; p < 3; ++p)
        for (int q = 0; q < 3; ++q) {
          // Component pair (p, q) is block 3p + q. For p = 1, q = 2, i = 2, j = 0 and nd = 4,
          // block 5 goes to row 9, column 2.
          double v = ALFA * B.ANW[3 * p + q][ij];
          if (p == q) v += ALFA * (B.CNV[ij] + B.VSC[ij]) + rate * B.AMS[ij];
          if (penalty) v += ALFA * B.PEN[3 * p + q][ij];
          at(i * nd + p, j * nd + q) = v;
        }
    }
  for (int i = 0; i < n; ++i)
    for (int p = 0; p < 3; ++p) {
      // The residual leaves out the Newton blocks ANW, which would count the convection twice, and
      // ALFA, which scales the matrix and so the increment, not the state at which the residual
      // vanishes.
      double f = B.FB[p][i] + B.FS[p][i];
      for (int j = 0; j < n; ++j) {
        const int ij = ix(i, j);
        const double u = a.VALNEW[j * nd + p];
        f -= (B.VSC[ij] + B.CNV[ij]) * u;
        if (transient) f -= B.AMS[ij] * (u - a.VALOLD[j * nd + p]) * rate;
        if (penalty)
          for (int q = 0; q < 3; ++q) f -= B.PEN[3 * p + q][ij] * a.VALNEW[j * nd + q];
      }
      a.FE[i * nd + p] = f;
    }
  if (a.INDSYM == 1) loop::mean_with_transpose(S, ND, n * nd, true);
  // The diagonal is cleared too and FE keeps its entries, so a fixed row has no pivot and must be
  // left out of any solve.
  if (a.INDSPA != 1 && a.KODEL)
    for (int r = 0; r < ND; ++r)
      if (a.KODEL[r] == 1)
        for (int c = 0; c < ND; ++c) at(r, c) = at(c, r) = 0.0;
}

void TETLP0(StepContext& s, IterationState& it) {
  if (DEBUGF.IDEBUG > 0) debug_name("TETLP0");
  ICONTR& ic = *s.ic;
  RCONTR& rc = *s.rc;
  constexpr int NG = 10, NDOFN = 4, ND = NG * NDOFN, NK = 16;
  if (ic.NDIM != 4)
    fatal(" TETLP0: THE LOOP TAKES 4-NODE TETRAHEDRA, NOT " + std::to_string(ic.NDIM) + "-NODE ELEMENTS");
  // Written as a negated comparison so that a NaN is refused as well.
  if (!(rc.PENALT > 0.0))
    fatal(" TETLP0: THE LOOP SOLVES THE PENALTY FORM: PENALT = " + std::to_string(rc.PENALT) + " MUST BE ABOVE 0");
  // SKE is used below as a packed 40 x 40 array with leading dimension 40, whatever larger order
  // NDES gives.
  if (ic.NDES < ND)
    fatal(" TETLP0: ELEMENT MATRIX ORDER NDES = " + std::to_string(ic.NDES) + " IS BELOW 40");
  loop::refuse_zero_step("TETLP0", s);

  ZADVRE(s.GNODE, s.ZADVR, s.NZAD, s.TABF, rc.VVREME, s.ITFMAX, ic.NTABFT, ic.IIZLAZ, ic.NUMZAD, ic.NPT,
         s.CORD);
  const loop::AssemblyRoute route(s, it);
  route.begin();
  if (ic.NET < 1) return;

  static loop::ElementRecords faces;
  faces.build(s);
  static older_tet::MacroElement M;
  M.nd = NDOFN;
  M.generated = 6;
  static double FE[ND];
  static double C[NK * NK], F[NK];

  // The pointers are set once: M and FE are static, and M.build refills the same arrays for each
  // element. Only NBREL and corners are set inside the loop.
  Tetbd0Args a;
  a.NDIM = NG;
  a.NDOFN = NDOFN;
  a.NDES = ND;
  a.VALNEW = M.VN;
  a.VALOLD = M.VO;
  a.XEL = M.X;
  a.KODEL = M.KOD;
  a.NGPSIL = s.NGPSIL;
  a.MAXSIL = ic.MAXSIL;
  a.faces = faces.any ? &faces.index : nullptr;
  a.CCORD = s.CCORD;
  a.from(s, it);
  a.INDSPA = SPRSOL.INDSPA;
  a.SKE = s.SKE;
  a.FE = FE;
  a.NGAUSS = &it.NGAUSS;

  for (std::int32_t e = 1; e <= ic.NET; ++e) {
    it.element_counter = e;
    M.build(s, e);
    // TETBD0 leaves the pressure rows zero, so an equation there would get nothing from any
    // element. The corner pressures sit at positions 3, 7, 11 and 15.
    for (int k = 0; k < 4; ++k)
      if (M.LM[k * 4 + 3] != 0)
        fatal(" TETLP0: ELEMENT " + std::to_string(e) + ": THE PRESSURE OF NODE " + std::to_string(M.corners[k]) +
              " HAS AN EQUATION; THE LOOP SOLVES THE PENALTY FORM WITHOUT PRESSURE EQUATIONS");
    a.NBREL = e;
    a.corners = M.corners;
    TETBD0(a);
    // Every generated node lies on an edge, shared with the neighbours: its
    // increment follows its two corners; none is the element's own.
    older_tet::tie(s.SKE, ND, FE, M.ties, M.nt);
    if (!older_tet::condense(s.SKE, ND, FE, NK, nullptr, 0, C, F))
      fatal(" TETLP0: ELEMENT " + std::to_string(e) +
            ": THE BLOCK OF ITS GENERATED VELOCITIES IS SINGULAR (NO VISCOSITY, OR ALFA = 0 IN A STEADY RUN?)");
    // The corners come first in the node blocks, so their 4 x 4 values are positions 0 to 15 and
    // the first 16 entries of LM number them.
    route.add(C, F, M.LM, NK, NK);
  }
}

}  // namespace golt
