// HEXLP0, HEXEM0 and FUNHX0 (see hexlp0.hpp).
#include "legacy/spatial/hexlp0.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/common_records.hpp"
#include "base/platform/format.hpp"
#include "base/platform/stop.hpp"
#include "base/time_functions.hpp"
#include "elements/kernels/hexahedron_face.hpp"
#include "elements/kernels/tet4.hpp"
#include "elements/loop/assembly_route.hpp"
#include "elements/loop/gather.hpp"
#include "elements/loop/layout.hpp"
#include "elements/loop/records.hpp"
#include "elements/loop/time_term.hpp"
#include "legacy/spatial/condensation.hpp"
#include "legacy/spatial/older_tetra.hpp"

namespace golt {

namespace {
// Computes penalty flow on tetrahedra by splitting them into four hexahedra and assembling only
// corner velocities. HEXLP0 builds a macro-element, clears its matrix and vector, and calls HEXEM0
// for the four hexahedra and then for the whole tetrahedron; these calls add into the same SKE and
// FE. HEXEM0 evaluates its hexahedra through FUNHX0. The sum is then tied, condensed and handed to
// the assembly route. Work arrays are static, so the routines are not reentrant.
constexpr int CONSOLE = 6;
constexpr int HN = 8;  // nodes of a sub-hexahedron
// The stride stays 8 even for the 4-node case, so (2, 3) is entry 19 for both kinds of
// sub-element.
inline int bx(int I, int J) { return I * HN + J; }
}  // namespace

// Reorders node-wise velocities into the component-wise vector of FUNH21 and calls it. A bad
// determinant is only reported: control returns to the caller with the outputs as FUNH21 left
// them.
void FUNHX0(const Funhx0Args& a) {
  HexPoint& h = *a.point;
  const int n = h.NNOD;
  if (n < 8 || n > MAX_HEX_NODES)
    fatal(" FUNHX0: ELEMENT " + std::to_string(h.IEL) + " HAS " + std::to_string(n) +
          " NODES; THE HEXAHEDRON KERNEL SERVES 8 TO 21");
  // FUNH21 takes u(1..n), v, w, eight corner pressures, T(1..n).
  static double U[4 * MAX_HEX_NODES + 8];
  std::fill_n(U, 4 * n + 8, 0.0);
  // For n = 8 the v of node 2 moves from values[4] to U[9]. The places of T stay zero.
  for (int i = 0; i < n; ++i)
    for (int c = 0; c < 3; ++c) U[c * n + i] = a.values[3 * i + c];
  if (a.pressures)
    for (int k = 0; k < std::min<std::int32_t>(h.NPF, 8); ++k) U[3 * n + k] = a.pressures[k];
  h.U = U;
  FUNH21(h);
  // The point must not keep a pointer to the static workspace, which the next call refills.
  h.U = nullptr;
  // A NaN determinant fails every comparison and would pass the first test, hence the separate
  // isnan.
  if (!(h.DET < 1.0e-17) && !std::isnan(h.DET)) return;
  fio::write_free(CONSOLE, {"DETERMINANTE LESS THEN ZERO FOR ELEMENT ", h.IEL});
  fio::write_free(a.listing, {"DETERMINANTE LESS THEN ZERO FOR ELEMENT ", h.IEL});
  fio::write_free(a.listing, {"DETERMINANTE= ", h.DET});
  fio::write_free(a.listing, {"NODES  COORDINATES"});
  for (int i = 0; i < n; ++i)
    fio::write_fmt(a.listing, "(I5,3D13.5)", {i + 1, h.X[i], h.X[21 + i], h.X[42 + i]});
}

void HEXEM0(const Hexem0Args& a) {
  if (a.N != 8 && a.N != 4)
    fatal(" HEXEM0: A SUB-ELEMENT HAS 8 NODES (A HEXAHEDRON) OR 4 (THE TETRAHEDRON), NOT " + std::to_string(a.N));
  if (a.IALE == 1)
    fatal(" HEXEM0: ELEMENT " + std::to_string(a.NBREL) +
          ": IALE = 1 NEEDS NODAL MESH VELOCITIES, WHICH THIS LOOP DOES NOT HOLD");
  loop::refuse_zero_step("HEXEM0", a.NSTAC, a.DT);
  if (a.NGAUSS) *a.NGAUSS = 2;
  const int n = a.N;
  static double K[HN * HN], C[HN * HN], M[HN * HN], NW[9][HN * HN], P[9][HN * HN], F[3][HN];
  // The blocks are static and are summed into below, so without this clearing the previous
  // sub-element would leak in.
  for (double* b : {K, C, M}) std::fill_n(b, HN * HN, 0.0);
  for (auto* set : {&NW, &P})
    for (auto& b : *set) std::fill_n(b, HN * HN, 0.0);
  for (auto& b : F) std::fill_n(b, HN, 0.0);
  const double rho = a.GUSM, mu = a.AMI;
  const bool penalty = a.PENALT > 0.0;

  if (n == 8) {
    static HexPoint h;
    h = HexPoint{};
    h.X = a.X;
    h.IEL = a.NBREL;
    h.MU = mu;
    h.NNOD = 8;
    h.LANG = a.ISRPS;
    h.UPW = a.upwind;
    h.NPF = 8;
    Funhx0Args k{&h, a.VALNEW, nullptr, a.listing};
    constexpr double g = 0.5773502588272095;
    const double body = rho * (1.0 + a.BETA * a.TETAO);
    for (double r : {-g, g})
      for (double s : {-g, g})
        for (double t : {-g, g}) {
          h.R = r, h.S = s, h.T = t;
          FUNHX0(k);
          // The two-point Gauss weights are all 1, so the volume weight is the determinant alone.
          const double w = h.DET;
          // Ordered as 3 * component + direction, the same index as NW and P: entry 5 is dv/dz and
          // couples the v equation to the w increment.
          const double d[9] = {h.DUDX, h.DUDY, h.DUDZ, h.DVDX, h.DVDY, h.DVDZ, h.DWDX, h.DWDY, h.DWDZ};
          for (int i = 1; i <= 8; ++i) {
            const double rH = rho * w * h.H[i - 1];
            for (int j = 1; j <= 8; ++j) {
              const int ij = bx(i - 1, j - 1);
              double gg = 0.0;
              for (int c = 1; c <= 3; ++c) gg += h.gd(c, i) * h.gd(c, j);
              K[ij] += mu * w * gg;
              C[ij] += rH * (h.U1 * h.gd(1, j) + h.U2 * h.gd(2, j) + h.U3 * h.gd(3, j));
              M[ij] += rH * h.H[j - 1];
              for (int cd = 0; cd < 9; ++cd) NW[cd][ij] += rH * h.H[j - 1] * d[cd];
            }
            for (int c = 0; c < 3; ++c) F[c][i - 1] += body * a.g[c] * w * h.H[i - 1];
          }
        }
    if (penalty) {
      // The penalty gets one central point, because full integration would overconstrain the
      // velocities (locking). The factor 8 is the volume of the reference cube, 2 x 2 x 2. This
      // reuses h, so it has to follow the Gauss loop.
      h.R = h.S = h.T = 0.0;
      FUNHX0(k);
      const double w = 8.0 * h.DET / a.PENALT;
      for (int i = 1; i <= 8; ++i)
        for (int j = 1; j <= 8; ++j)
          for (int c = 1; c <= 3; ++c)
            for (int dd = 1; dd <= 3; ++dd)
              P[3 * (c - 1) + dd - 1][bx(i - 1, j - 1)] += w * h.gd(c, i) * h.gd(dd, j);
    }
  } else if (penalty) {
    static TetIn in;
    static TetOut out;
    in = TetIn{};
    // Only the penalty is formed for the tetrahedron. K, C, M, NW and F stay zero here, so the
    // viscous, convective and mass terms of the hexahedra are not counted twice.
    in.R = in.S = in.T = 0.25;
    in.X = a.X;
    in.NNOD = 4;
    in.NPRES = 4;
    in.NBREL = a.NBREL;
    FUNTE4(in, out);
    const double w = out.DET * -0.8 * 100000.0 * a.PENALT;
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j)
        for (int c = 0; c < 3; ++c)
          for (int dd = 0; dd < 3; ++dd) P[3 * c + dd][bx(i, j)] += w * out.G[i][c] * out.G[j][dd];
  }

  // The sub-element's matrix and vector, node blocks of u, v, w.
  static double S[3 * HN * 3 * HN], FE[3 * HN];
  const int nd = 3 * n;
  auto at = [nd](int r, int c) -> double& { return S[r + c * nd]; };
  // A steady run gets rate 0, which drops the mass terms; a transient one with DT = 0.05 gets 20.
  const double rate = a.NSTAC == 0 ? 1.0 / a.DT : 0.0;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const int ij = bx(i, j);
      for (int c = 0; c < 3; ++c)
        for (int dd = 0; dd < 3; ++dd) {
          double v = a.ALFA * NW[3 * c + dd][ij];
          // ALFA scales the flow blocks of the matrix but not the mass term, and it does not enter
          // the residual below.
          if (c == dd) v += a.ALFA * (K[ij] + C[ij]) + rate * M[ij];
          if (penalty) v += a.ALFA * P[3 * c + dd][ij];
          at(3 * i + c, 3 * j + dd) = v;
        }
    }
  for (int i = 0; i < n; ++i)
    for (int c = 0; c < 3; ++c) {
      double f = F[c][i];
      for (int j = 0; j < n; ++j) {
        const int ij = bx(i, j);
        const double u = a.VALNEW[3 * j + c];
        // C times u already holds the whole convective force. NW is its derivative, so it belongs
        // in the matrix only, and subtracting it here would count convection again.
        f -= (K[ij] + C[ij]) * u + rate * M[ij] * (u - a.VALOLD[3 * j + c]);
        if (penalty)
          for (int dd = 0; dd < 3; ++dd) f -= P[3 * c + dd][ij] * a.VALNEW[3 * j + dd];
      }
      FE[3 * i + c] = f;
    }
  // FE was formed from the separate blocks, so averaging S changes the matrix but not the
  // residual.
  if (a.INDSYM == 1) loop::mean_with_transpose(S, nd, nd, true);
  for (int i = 0; i < n; ++i) {
    // The map is 1-based: macro node 13 gives mi = 12, and its v goes to row 37. Sub-elements
    // share nodes, so entries are added, not stored.
    const int mi = a.map[i] - 1;
    for (int c = 0; c < 3; ++c) {
      a.FE[3 * mi + c] += FE[3 * i + c];
      for (int j = 0; j < n; ++j) {
        const int mj = a.map[j] - 1;
        for (int dd = 0; dd < 3; ++dd)
          a.SKE[(3 * mi + c) + static_cast<std::size_t>(3 * mj + dd) * a.NDES] += at(3 * i + c, 3 * j + dd);
      }
    }
  }
}

void HEXLP0(StepContext& s, IterationState& it) {
  if (DEBUGF.IDEBUG > 0) debug_name("HEXLP0");
  ICONTR& ic = *s.ic;
  RCONTR& rc = *s.rc;
  // 15 macro nodes give 45 velocities, of which the first 12 belong to the corners and survive to
  // assembly.
  constexpr int NM = 15, ND = 3 * NM, NK = 12;
  if (ic.NDIM != 4)
    fatal(" HEXLP0: THE LOOP TAKES 4-NODE TETRAHEDRA, NOT " + std::to_string(ic.NDIM) + "-NODE ELEMENTS");
  if (ic.NDES < ND)
    fatal(" HEXLP0: ELEMENT MATRIX ORDER NDES = " + std::to_string(ic.NDES) + " IS BELOW 45");
  if (ANCTRL.IALE == 1) fatal(" HEXLP0: IALE = 1 NEEDS NODAL MESH VELOCITIES, WHICH THIS LOOP DOES NOT HOLD");
  loop::refuse_zero_step("HEXLP0", s);

  // Prescribed values are set before the elements are gathered, so M.build works from those of the
  // current time.
  ZADVRE(s.GNODE, s.ZADVR, s.NZAD, s.TABF, rc.VVREME, s.ITFMAX, ic.NTABFT, ic.IIZLAZ, ic.NUMZAD, ic.NPT,
         s.CORD);
  const loop::AssemblyRoute route(s, it);
  // Comes before the return for an empty group, so the route is begun even when NET < 1.
  route.begin();
  if (ic.NET < 1) return;

  static loop::ElementRecords faces;
  faces.build(s);
  const bool flow_only = INDFLB.INDFL == 1;
  static older_tet::MacroElement M;
  M.nd = 3;
  M.generated = 11;
  static double FE[ND];
  static double XH[TET_MAXNOD * 3], HNEW[3 * HN], HOLD[3 * HN];
  static double C[NK * NK], F[NK];

  Hexem0Args a;
  a.from(s, it);
  a.upwind = it.upwind;
  a.IALE = ANCTRL.IALE;
  a.ISRPS = LANGUG.ISRPS;
  a.listing = ic.IIZLAZ;
  a.SKE = s.SKE;
  a.NDES = ND;
  a.FE = FE;
  a.NGAUSS = &it.NGAUSS;

  // Sub-hexahedron h: corner h at kernel node 1, the centroid at node 7.
  static constexpr std::int32_t IHEX[4][8] = {
      {1, 8, 12, 5, 7, 13, 15, 11}, {2, 5, 12, 9, 6, 11, 15, 14}, {3, 7, 11, 6, 10, 13, 15, 14},
      {4, 9, 12, 8, 10, 14, 15, 13}};
  static constexpr std::int32_t corners_map[4] = {1, 2, 3, 4};
  for (std::int32_t e = 1; e <= ic.NET; ++e) {
    it.element_counter = e;
    if (flow_only)
      faces.for_each(e, [&](std::int32_t m, const std::int32_t*) {
        fatal(" HEXLP0: SURFACE-TRACTION RECORD " + std::to_string(m) + " NAMES ELEMENT " + std::to_string(e) +
              "; THE LOOP HOLDS NO PRESSURES FOR A TRACTION AND TAKES NO LOADED FACES");
      });
    M.build(s, e);
    // HEXEM0 adds into both arrays, so they are cleared once per element, before the first of its
    // five calls.
    std::fill_n(s.SKE, static_cast<std::size_t>(ND) * ND, 0.0);
    std::fill_n(FE, ND, 0.0);
    a.NBREL = e;
    for (int h = 0; h < 4; ++h) {
      for (int k = 0; k < HN; ++k) {
        // Copies macro nodes into kernel order: for h = 0, k = 4 the entry 7 gives m = 6, so
        // velocities come from VN[18..20]. Coordinates are stored by columns instead, TET_MAXNOD
        // apart.
        const int m = IHEX[h][k] - 1;
        for (int j = 0; j < 3; ++j) {
          HNEW[3 * k + j] = M.VN[3 * m + j];
          HOLD[3 * k + j] = M.VO[3 * m + j];
        }
        for (int q = 0; q < 3; ++q) XH[k + TET_MAXNOD * q] = M.X[m + TET_MAXNOD * q];
      }
      a.N = HN;
      a.VALNEW = HNEW;
      a.VALOLD = HOLD;
      a.X = XH;
      a.map = IHEX[h];
      HEXEM0(a);
    }
    a.N = 4;
    // The corners are the first four macro nodes, so the macro arrays serve directly without a
    // copy.
    a.VALNEW = M.VN;
    a.VALOLD = M.VO;
    a.X = M.X;
    a.map = corners_map;
    HEXEM0(a);
    // The edge and face nodes are shared with the neighbours: their
    // increments follow their corners; the centroid is the element's own.
    older_tet::tie(s.SKE, ND, FE, M.ties, M.nt);
    // Needs the ties applied first: condense ignores positions from NK on that are not in M.inner,
    // so an untied edge or face velocity would lose its contribution.
    if (!older_tet::condense(s.SKE, ND, FE, NK, M.inner, M.ni, C, F))
      fatal(" HEXLP0: ELEMENT " + std::to_string(e) +
            ": THE BLOCK OF ITS GENERATED VELOCITIES IS SINGULAR (NO VISCOSITY, OR ALFA = 0 IN A STEADY RUN?)");
    route.add(C, F, M.LM, NK, NK);
  }
  // Leaves the counter one past the last element, as a finished counted loop does: 11 after 10
  // elements.
  it.element_counter = ic.NET + 1;
}

}  // namespace golt
