// What the earlier hexahedral loops share (see hexo3_family.hpp).
#include "legacy/spatial/hexo3_family.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "base/common_records.hpp"
#include "base/platform/stop.hpp"
#include "base/time_functions.hpp"
#include "elements/loop/assembly_route.hpp"
#include "elements/loop/gather.hpp"
#include "elements/loop/time_term.hpp"
#include "elements/spatial/hex_face_points.hpp"
#include "elements/spatial/mesh_velocity.hpp"
#include "elements/spatial/spatial_flow.hpp"
#include "elements/spatial/viscosity_law.hpp"
#include "elements/spatial/wall_faces.hpp"
#include "elements/spatial/wall_shear_hex.hpp"

namespace golt::hexo {

namespace {

[[noreturn]] void refuse(const char* loop, const std::string& what) {
  fatal(std::string(" ") + loop + ": " + what, EXIT_INPUT);
}

}  // namespace

// Runs before a loop touches its arrays and returns the Gauss order to use. The refusals are
// ordered: the range of NGAUSS and the sizes come first, then the incompressibility rules, then
// the words of the element rows, then the time step. Each refusal ends the run, so a later test
// may rely on the earlier ones.
int check_group(const StepContext& s, const IterationState& it, const GroupCheck& c) {
  const ICONTR& ic = *s.ic;
  if (it.NGAUSS < 1 || it.NGAUSS > HEX_GAUSS_MAX_ORDER)
    refuse(c.loop, "GAUSS ORDER NGAUSS = " + std::to_string(it.NGAUSS) + " IS OUTSIDE 1..5");
  if (c.nodes < 8 || c.nodes > MAXN)
    refuse(c.loop, "ELEMENTS OF " + std::to_string(c.nodes) + " VELOCITY NODES; THE LOOP TAKES 8 TO 21");
  // NDES is the column stride of the element matrix, so it must hold the loop's system, and it may
  // not exceed NVEC, the length of the element vectors.
  if (ic.NDES < c.order || ic.NDES > NVEC)
    refuse(c.loop, "ELEMENT MATRIX ORDER NDES = " + std::to_string(ic.NDES) + " IS OUTSIDE " +
                       std::to_string(c.order) + "..92 FOR " + std::to_string(c.row_nodes) +
                       "-NODE ROWS");
  // Every element needs a term that holds its velocity divergence-free: the
  // coupling with its pressures (the mixed form, PENALT < 1; on the
  // NGAUSS - 1 rule where the loop integrates it so) or the penalty term (on
  // the NGAUSS - 1 rule). Without one the momentum rows alone give a finite
  // answer that is wrong.
  const double lambda = s.rc->PENALT;
  // A loop without pressure places is not mixed whatever PENALT says, which is what selects the
  // wording of the NGAUSS = 1 refusal below.
  const bool mixed = lambda < 1.0 && c.pressures > 0;
  if (c.pressures == 0 && lambda <= 0.0)
    refuse(c.loop, std::to_string(c.row_nodes) +
                       "-NODE ROWS HAVE NO PRESSURE PLACES AND PENALT <= 0 GIVES NO PENALTY TERM: NOTHING HOLDS "
                       "THE FLOW INCOMPRESSIBLE; USE THE PENALTY FORM (PENALT > 0)");
  if (c.pressures == 0 && lambda < 1.0) {
    // Formatted with %g because std::to_string prints six decimals and would show a small factor
    // such as 1e-7 as 0.000000.
    char value[32];
    std::snprintf(value, sizeof value, "%g", lambda);
    refuse(c.loop, std::to_string(c.row_nodes) + "-NODE ROWS HAVE NO PRESSURE PLACES FOR THE MIXED FORM THAT " +
                       "PENALT < 1 ASKS FOR (PENALT = " + value +
                       "), AND A PENALTY FACTOR BELOW 1 HOLDS THE FLOW INCOMPRESSIBLE ONLY WEAKLY; USE THE "
                       "PENALTY FORM (PENALT >= 1)");
  }
  // A rule of one point is refused in every member and form: the penalty
  // term and HEXO33's coupling are integrated on the NGAUSS - 1 rule, which
  // is then empty, and on the one point itself the viscous, mass and
  // pressure-Laplacian blocks have no stiffness against the hexahedra's
  // hourglass modes (the mixed form of HEXO31 iterated on a singular system,
  // its velocity growing from step to step).
  if (it.NGAUSS == 1)
    refuse(c.loop, !mixed ? "NGAUSS = 1: THE PENALTY TERM IS INTEGRATED ON THE NGAUSS - 1 RULE, WHICH IS EMPTY, "
                            "SO NOTHING HOLDS THE FLOW INCOMPRESSIBLE; USE NGAUSS >= 2"
                   : c.coupling_on_reduced
                       ? "NGAUSS = 1: THE COUPLING IS INTEGRATED ON THE NGAUSS - 1 RULE, WHICH IS EMPTY, SO "
                         "EVERY PRESSURE ROW AND COLUMN IS ZERO; USE NGAUSS >= 2"
                       : "NGAUSS = 1: ON ONE POINT THE VISCOUS AND MASS BLOCKS OF A HEXAHEDRON HAVE NO STIFFNESS "
                         "AGAINST ITS HOURGLASS MODES, SO THE SYSTEM IS SINGULAR; USE NGAUSS >= 2");
  if (c.word != RowWord::None) {
    // The word sits right after the row_nodes node numbers. Material numbers are capped at 20 even
    // if NMATT is larger; run_coupled uses the word as an index without testing it again.
    const std::int32_t top = c.word == RowWord::Node ? ic.NPT : std::min<std::int32_t>(MATPRP.NMATT, 20);
    for (std::int32_t e = 1; e <= ic.NET; ++e) {
      const std::int32_t w = loop::element_row(s.NEL, c.row_nodes, e)[c.row_nodes];
      if (w < 1 || w > top)
        refuse(c.loop, "ELEMENT " + std::to_string(e) + ", WORD " + std::to_string(c.row_nodes + 1) + " = " +
                           std::to_string(w) +
                           (c.word == RowWord::Node ? " NAMES NO NODE (1.." : " NAMES NO MATERIAL (1..") +
                           std::to_string(top) + ")");
    }
  }
  // The time step: the inertia of a transient call divides by it, and the
  // pass systems are the step's times DT in any call. A call that uses no
  // time step (HEXO32's nodal update) takes any.
  if (!c.uses_step) return it.NGAUSS;
  loop::refuse_zero_step(c.loop, s);
  if (s.step.DT == 0.0 && c.step_systems)
    refuse(c.loop, "TIME STEP DT = 0 IN A STEADY CALL (NSTAC = " + std::to_string(ic.NSTAC) +
                       "): THE PASS SYSTEMS ARE THOSE OF THE STEP TIMES DT, AND DT = 0 EMPTIES THEM");
  return it.NGAUSS;
}

// Calls ZADVRE for the current time and returns the value of one time function: that of the last
// prescribed record, which the loops hand to lower_face_conduction. NZAD holds three words per
// record, the third being the function number, so with NUMZAD = 4 it is read from index 11.
// Without records, or with a number outside 1..NTABFT, the result is 0.
double prescribe_all(StepContext& s) {
  const ICONTR& ic = *s.ic;
  const double T = s.rc->VVREME;
  ZADVRE(s.GNODE, s.ZADVR, s.NZAD, s.TABF, T, s.ITFMAX, ic.NTABFT, ic.IIZLAZ, ic.NUMZAD, ic.NPT, s.CORD);
  if (ic.NUMZAD < 1) return 0.0;
  const std::int32_t kf = s.NZAD[3 * (ic.NUMZAD - 1) + 2];
  if (kf < 1 || kf > ic.NTABFT) return 0.0;
  double F = 0.0;
  TIMFUN(s.TABF, F, T, s.ITFMAX[kf - 1], kf, ic.NTABFT, ic.IIZLAZ);
  return F;
}

// Sorts the prescribed records by node with a counting sort, so that an element can look up its
// nodes without scanning the whole list. Node N's records end up at start[N] up to, but not
// including, start[N + 1], in their original order. Records whose node lies outside 1..NPT are
// left out, so the tail of the arrays may stay unused.
void NodePrescribed::build(const StepContext& s) {
  const ICONTR& ic = *s.ic;
  const std::int32_t NP = ic.NPT, NZ = ic.NUMZAD;
  start.assign(static_cast<std::size_t>(NP) + 2, 0);
  record.resize(std::max<std::int32_t>(NZ, 0));
  kind.resize(std::max<std::int32_t>(NZ, 0));
  value.resize(std::max<std::int32_t>(NZ, 0));
  auto node_of = [&](std::int32_t r) { return s.NZAD[3 * (r - 1)]; };
  for (std::int32_t r = 1; r <= NZ; ++r) {
    const std::int32_t N = node_of(r);
    // Counted one place further on, so that the running sum turns start[N] into the number of
    // records of the nodes before N. Records on nodes 2, 3, 2 with NP = 3 give counts 2 at
    // start[3] and 1 at start[4], then sums 0, 0, 0, 2, 3.
    if (N >= 1 && N <= NP) ++start[N + 1];
  }
  for (std::int32_t N = 1; N <= NP + 1; ++N) start[N] += start[N - 1];
  const double T = s.rc->VVREME;
  for (std::int32_t r = 1; r <= NZ; ++r) {
    const std::int32_t N = node_of(r);
    if (N < 1 || N > NP) continue;
    // start[N] serves as the write position and moves on with each record. In the example the
    // records land at 0, 2 and 1, and start becomes 0, 0, 2, 3, 3.
    const std::int32_t at = start[N]++;
    const std::int32_t kf = s.NZAD[3 * (r - 1) + 2];
    // A function number outside the table leaves F at 0, so the place is still recorded as
    // prescribed, with the value 0.
    double F = 0.0;
    if (kf >= 1 && kf <= ic.NTABFT) TIMFUN(s.TABF, F, T, s.ITFMAX[kf - 1], kf, ic.NTABFT, ic.IIZLAZ);
    record[at] = r;
    kind[at] = s.NZAD[3 * (r - 1) + 1];
    value[at] = F * s.ZADVR[r - 1];
  }
  // start[N] now ends node N's records: shift back to their beginnings.
  for (std::int32_t N = NP; N >= 1; --N) start[N] = start[N - 1];
  start[0] = 0;
}

// The kernel's vector reserves eight pressure places whatever the loop uses, so the temperatures
// start at 3n + 8. With 8 nodes and one pressure, places 0 to 24 are copied, 25 to 31 stay zero
// and the temperatures fill 32 to 39.
void kernel_copy(const loop::Layout& L, const double* U, double* UK) {
  const int n = L.nodes;
  std::fill_n(UK, 4 * n + 8, 0.0);
  std::copy_n(U, 3 * n + L.pressures, UK);
  for (int i = 0; i < n; ++i) UK[3 * n + 8 + i] = U[L.t(i)];
}

// Must follow the kernel call at the same point: it reads the shape functions h.H or the
// velocities h.U1 to h.U3 that belong to that point.
void convecting_velocity(const HexPoint& h, bool ale, const double* UC, const double* VM, int n, double* uc) {
  if (ale) {
    RELV3D(UC, VM, uc[0], uc[1], uc[2], n, h.H);
  } else {
    uc[0] = h.U1;
    uc[1] = h.U2;
    uc[2] = h.U3;
  }
}

// Clears the element buffers and wires the gather target and the kernel's point to them, so both
// work on this object's own arrays and it must stay in place while they are in use. Coordinates
// are stored by direction with a stride of MAXN, not of n.
void Scratch::begin(const StepContext& s, const IterationState& it, int n, int NPF, bool ale, bool copy) {
  std::fill_n(X, MAXN * 3, 0.0);
  std::fill_n(UC, NVEC, 0.0);
  std::fill_n(UO, NVEC, 0.0);
  std::fill_n(UK, NVEC, 0.0);
  std::fill_n(FE, NVEC, 0.0);
  std::fill_n(LM, NVEC, 0);
  faces.build(s);
  gather = loop::GatherTarget{};
  gather.UC = UC;
  gather.UO = UO;
  gather.LM = LM;
  for (int k = 0; k < 3; ++k) gather.coord[k] = X + MAXN * k;
  // The mesh velocities are requested from the gather only when the mesh moves; the loops read VM
  // under the same condition.
  if (ale) gather.VM = VM;
  h.X = X;
  // With copy set, the kernel reads UK and sees new values only after kernel_copy has run for the
  // element.
  h.U = copy ? UK : UC;
  h.NNOD = n;
  h.LANG = LANGUG.ISRPS;
  h.LISTING = s.ic->IIZLAZ;
  h.UPW = it.upwind;
  h.NEL = s.NEL;
  h.NPF = NPF;
  h.KFIX = 0;
  h.MU = s.rc->AMI;
}

void Coupling::clear(int n, int np) {
  // Only the first np columns are cleared, with rows MAXP apart, so add_point and the readers must
  // use the same np.
  for (auto& g : G)
    for (int i = 0; i < n; ++i) std::fill_n(g + i * MAXP, np, 0.0);
}

// Adds sign * HP[q] * dN_i/dx_l * w for one integration point. GD holds the three derivatives of a
// node side by side, and w must already contain the Jacobian determinant.
void Coupling::add_point(int n, int np, const double* GD, const double* HP, double w, double sign) {
  for (int i = 0; i < n; ++i)
    for (int q = 0; q < np; ++q) {
      const double a = sign * HP[q] * w;
      for (int l = 0; l < 3; ++l) G[l][i * MAXP + q] += a * GD[3 * i + l];
    }
}

// Assigns the two transposed blocks, so the element matrix must be cleared first and anything
// added to these places must come afterwards.
void write_coupling(const loop::ElementMatrix& S, const loop::Layout& L, const Coupling& c, double alfa) {
  for (int l = 0; l < 3; ++l)
    for (int i = 0; i < L.nodes; ++i)
      for (int q = 0; q < L.pressures; ++q) {
        const double v = alfa * c(l, i, q);
        S(L.vel(l, i), L.p(q)) = v;
        S(L.p(q), L.vel(l, i)) = v;
      }
}

// Moves G p and G^T u at the values in U to the right-hand side. Unlike the matrix blocks they
// carry no alfa.
void add_coupling_residual(double* FE, const loop::Layout& L, const Coupling& c, const double* U) {
  for (int l = 0; l < 3; ++l)
    for (int i = 0; i < L.nodes; ++i)
      for (int q = 0; q < L.pressures; ++q) {
        FE[L.vel(l, i)] -= c(l, i, q) * U[L.p(q)];
        FE[L.p(q)] -= c(l, i, q) * U[L.vel(l, i)];
      }
}

// The set-up checks the input, refreshes the prescribed values and prepares the walls and the
// assembly route. Each element is then gathered, integrated on the full rule, then on the reduced
// one and on its faces, and its matrix and residual receive the wall shear before they are added
// to the global system. The fields of c decide where pressures, materials and face loads come
// from.
void run_coupled(StepContext& s, IterationState& it, const Coupled& c) {
  if (DEBUGF.IDEBUG > 0) debug_name(c.name);
  ICONTR& ic = *s.ic;
  RCONTR& rc = *s.rc;
  const int n = c.nodes, RN = c.row_nodes;
  const loop::Layout L{n, 3, c.pressures};
  GroupCheck chk;
  chk.loop = c.name;
  chk.row_nodes = RN;
  chk.nodes = n;
  chk.order = L.order();
  chk.pressures = c.pressures;
  chk.coupling_on_reduced = c.coupling_on_reduced;
  const double lambda = rc.PENALT;
  const bool penalty = lambda > 0.0;
  const bool mixed = lambda < 1.0 && c.pressures > 0;
  // The word after the nodes names the pressure node only where the element
  // pressure is used (the mixed form).
  const bool pressure_word = c.pressure_nodes == 0 && mixed;
  chk.word = c.materials ? RowWord::Material : (pressure_word ? RowWord::Node : RowWord::None);
  const int NGAUSS = check_group(s, it, chk);
  const std::int32_t ND = ic.NDES;
  const std::int32_t INDFL = INDFLB.INDFL;
  const bool face_pressure = c.materials && (INDFL == 1 || INDFL == 3);
  if (c.materials && mixed && c.pressures == 8)
    refuse(c.name, "THE 8-NODE MIXED ELEMENT (PENALT < 1) HAS EIGHT EQUAL PRESSURE COLUMNS, A SINGULAR "
                   "SYSTEM: USE THE PENALTY FORM (PENALT >= 1) OR 9-NODE ROWS (ONE PRESSURE, NODE 9)");
  // The face loop evaluates function rec[5] without testing it, so the numbers are checked here,
  // before assembly starts. With INDOUT = 1 the pressure is OUTVAL and the numbers are not used;
  // records that name no element are passed over.
  if (face_pressure && OUTLET.INDOUT != 1)
    for (std::int32_t m = 1; m <= ic.MAXSIL; ++m) {
      const std::int32_t* rec = s.NGPSIL + 8 * static_cast<std::int64_t>(m - 1);
      if (rec[0] < 1 || rec[0] > ic.NET) continue;
      if (rec[5] < 1 || rec[5] > ic.NTABFT)
        refuse(c.name, "FACE RECORD " + std::to_string(m) + " OF ELEMENT " + std::to_string(rec[0]) +
                           ": TIME FUNCTION " + std::to_string(rec[5]) + " IS OUTSIDE 1.." +
                           std::to_string(ic.NTABFT));
    }

  // Prescribed values once (HEXA3O reads the node records as they stand).
  const double F = c.materials ? 0.0 : prescribe_all(s);

  const IView2 IDKOD(s.IDKOD, 6, ic.NPT);
  const WallRule& rule = WallRule::of_step(s);
  WALLHX(IView2(s.NEL, RN + 1, ic.NET), s.INDEL, ic.NET, ic.NPT, RN, IDKOD, rule);
  loop::AssemblyRoute::Options mean_everywhere;
  mean_everywhere.mean_on_sparse = true;
  const loop::AssemblyRoute route(s, it, mean_everywhere);
  route.begin();
  if (ic.NET < 1) return;

  const bool ale = ANCTRL.IALE == 1;
  const bool law = c.materials && ic.INDAMI == 1;
  const bool upwind = it.upwind == 1 && c.upwind_viscosity > 0.0;
  spatial::FlowTerms terms;
  terms.alfa = it.ALFA;
  terms.time = loop::TimeTerm::of(s);
  terms.penalty = penalty;
  const double body = 1.0 + rc.BETA * rc.TETAO;
  const double TIME = rc.VVREME;

  static Scratch w;
  static std::int32_t pnode[MAXP], wrow[9];
  static spatial::FlowBlocks b;
  static Coupling cp;
  w.begin(s, it, n, c.pressures == 8 ? 8 : 1, ale, true);
  double* const X = w.X;
  double* const UC = w.UC;
  double* const UO = w.UO;
  double* const UK = w.UK;
  double* const FE = w.FE;
  std::int32_t* const LM = w.LM;
  HexPoint& h = w.h;
  auto& ft = w.ft;
  const loop::ElementMatrix S{s.SKE, ND};
  S.clear();
  auto kernel = [&c](HexPoint& p) {
    if (c.funhex) FUNHEX(p);
    else FUNH21(p);
  };
  // The first entry is 1 and the rest are 0: a single pressure that is constant over the element.
  static const double ONE[MAXP] = {1.0};

  // The wall shear keeps its 2 x 2 face rule: each point belongs to a corner.
  // Rows with a pressure node after the corners (9-node) are handed over as
  // their 8 corners.
  WallShearHex wall;
  wall.NEL = RN == n ? s.NEL : wrow;
  wall.IDKOD = IDKOD;
  wall.RULE = &rule;
  wall.X = X;
  wall.U = UK;
  wall.NDIM = n;
  wall.LANG = LANGUG.ISRPS;
  wall.LISTING = ic.IIZLAZ;
  wall.SWITCH = it.upwind;
  wall.NGAUSS = 2;
  wall.SHEAR = s.SHEAR;
  wall.INDEL = s.INDEL;

  const int nr = NGAUSS - 1;
  const bool reduced_coupling = mixed && c.coupling_on_reduced;
  // The condition covers both tests: either faces_reduced or the penalty form is enough to put the
  // faces on the NGAUSS - 1 rule.
  const int face_order = c.faces_reduced || penalty ? nr : NGAUSS;

  for (std::int32_t e = 1; e <= ic.NET; ++e) {
    it.element_counter = e;
    const std::int32_t* row = loop::element_row(s.NEL, RN, e);
    double rho = rc.GUSM, mu = rc.AMI, cond = rc.AKT, heat = rc.CC;
    if (c.materials) {
      const std::int32_t m = row[RN];
      // These elements are left out altogether: nothing is gathered or added to the system for
      // them.
      if (m == 2 && INDFL == 3) continue;
      rho = MATPRP.DENS[m - 1];
      mu = MATPRP.AMIMAT[m - 1];
      cond = MATPRP.CONDUC[m - 1];
      heat = MATPRP.SPECH[m - 1];
      // The element's constants go into the shared record as well, so they stay there after the
      // loop with the values of the last element that was not skipped. The viscosity follows after
      // the wall shear, once its final value is known.
      rc.GUSM = rho;
      rc.AKT = cond;
      rc.CC = heat;
    }
    terms.c = heat;
    // Picks the node whose pressure place each column uses: 0 means the word after the nodes, or
    // the first node when that word is not in use, 1 the first node, 2 the q-th node, and other
    // values the ninth.
    for (int q = 0; q < c.pressures; ++q)
      pnode[q] = c.pressure_nodes == 0 ? (pressure_word ? row[RN] : row[0])
                 : c.pressure_nodes == 1 ? row[0] : c.pressure_nodes == 2 ? row[q] : row[8];
    loop::gather(s, L, row, pnode, w.gather);
    // Without the coupling the pressure rows are empty: no equation takes them.
    if (!mixed)
      for (int q = 0; q < c.pressures; ++q) LM[L.p(q)] = 0;
    kernel_copy(L, UC, UK);
    h.IEL = e;
    b.clear(n, penalty);
    if (mixed) cp.clear(n, c.pressures);
    const double* hp = c.pressures == 8 ? h.HP : ONE;
    double size = 0.0;  // |X1 - X7| of the artificial viscosity
    if (upwind) {
      double d2 = 0.0;
      // Entries 0 and 6 of each coordinate array are nodes 1 and 7. Differences of 1, 2 and 2 give
      // a size of 3, and with a speed of 2 and a factor of 0.0005 the added viscosity is 0.003.
      for (int k = 0; k < 3; ++k) d2 += (X[MAXN * k] - X[MAXN * k + 6]) * (X[MAXN * k] - X[MAXN * k + 6]);
      size = std::sqrt(d2);
    }

    // Domain points, r outermost.
    spatial::DomainPoint p;
    p.H = h.H;
    p.GD = h.GD;
    p.rho = rho;
    p.k = cond;
    p.c = heat;
    p.g[1] = rc.FB2 * body;
    p.g[2] = rc.FB3 * body;
    Rules::each(NGAUSS, h, [&](double wt) {
      h.MU = mu;
      kernel(h);
      convecting_velocity(h, ale, UC, w.VM, n, p.uc);
      // mu is the element's variable, captured by reference, so with the law on it is the last
      // domain point's value that the faces, the wall shear and rc.AMI receive. The artificial
      // part mua stays separate and is not passed on.
      if (law) viscosity_from_gradients(h.GD, UC, mu, n);
      double mua = 0.0;
      if (upwind) {
        const double speed = std::sqrt(p.uc[0] * p.uc[0] + p.uc[1] * p.uc[1] + p.uc[2] * p.uc[2]);
        if (speed > 1e-15) mua = c.upwind_viscosity * speed * size;
      }
      const double du[9] = {h.DUDX, h.DUDY, h.DUDZ, h.DVDX, h.DVDY, h.DVDZ, h.DWDX, h.DWDY, h.DWDZ};
      std::copy_n(du, 9, p.du);
      p.dT[0] = h.DTDX;
      p.dT[1] = h.DTDY;
      p.dT[2] = h.DTDZ;
      p.mu = mu + mua;
      p.dV = wt * h.DET;
      spatial::add_domain_point(b, n, p);
      if (mixed && !c.coupling_on_reduced) cp.add_point(n, c.pressures, h.GD, hp, p.dV);
    });
    // The reduced rule: penalty, and HEXO33's coupling.
    if (penalty || reduced_coupling)
      Rules::each(nr, h, [&](double wt) {
        kernel(h);
        const double wd = wt * h.DET;
        if (penalty) spatial::add_penalty_point(b, n, h.GD, lambda * wd);
        if (reduced_coupling) cp.add_point(n, c.pressures, h.GD, hp, wd);
      });

    // Face records.
    for (auto& f : ft) std::fill_n(f, n, 0.0);
    h.MU = mu;
    if (face_pressure) {
      const spatial::KernelIndfl normal(1);  // the face loads need the outward normal
      const std::int32_t* last = nullptr;
      double P1 = 0.0;
      for_each_face_point(w.faces, e, s.NEL, RN, face_order, h, kernel, [&](const std::int32_t* rec, double wf) {
        // The points of one record arrive together, so the pressure is evaluated when the record
        // changes and not at each point.
        if (rec != last) {
          last = rec;
          if (OUTLET.INDOUT == 1) P1 = OUTLET.OUTVAL;
          else TIMFUN(s.TABF, P1, TIME, s.ITFMAX[rec[5] - 1], rec[5], ic.NTABFT, ic.IIZLAZ);
        }
        const double nrm[3] = {h.F1, h.F2, h.F3};
        for (int l = 0; l < 3; ++l)
          for (int i = 0; i < n; ++i) ft[l][i] -= nrm[l] * wf * P1 * h.H[i];
      });
    } else if (!c.materials && INDFL == 1) {
      add_face_tractions(w.faces, e, s.NEL, RN, face_order, h, kernel, ft, n);
    } else if (!c.materials && INDFL == 0) {
      lower_face_conduction(w.faces, e, s.NEL, RN, face_order, h, kernel, b.KT, n, F);
    }

    // Element matrix and residual.
    for (int col = 0; col < L.order(); ++col) std::fill_n(S.S + static_cast<std::size_t>(col) * ND, L.order(), 0.0);
    spatial::write_flow_matrix(S, L, b, terms);
    std::fill_n(FE, L.order(), 0.0);
    terms.mesh = ale ? w.VM : nullptr;  // the heat's convection, relative as the matrix's
    spatial::add_flow_residual(FE, L, b, terms, UC, UO);
    if (mixed) {
      // Comes after the flow matrix and the clearing of FE, because the first call assigns its
      // blocks and the second subtracts from the residual already there.
      write_coupling(S, L, cp, it.ALFA);
      add_coupling_residual(FE, L, cp, UC);
    }
    for (int l = 0; l < 3; ++l)
      for (int i = 0; i < n; ++i) FE[L.vel(l, i)] += ft[l][i];

    // Wall shear.
    if (RN != n) {
      // wrow is a one-row table holding the corners and a zero last word, which is why the wall
      // shear is given element number 1 for it instead of e.
      std::copy_n(row, 8, wrow);
      wrow[8] = 0;
    }
    wall.MU = mu;
    wall.IEL = RN == n ? e : 1;
    WSSHEX(wall, h);
    // WSSHEX works on the same h, so the row table, node count, value vector and element number
    // are set again for the kernel calls of the next element.
    h.NEL = s.NEL;
    h.NNOD = n;
    h.U = UK;
    h.IEL = e;
    if (c.materials) rc.AMI = mu;

    route.add(S.S, FE, LM, ND, L.order());
  }
  // Leaves the counter one past the last element, which marks the sweep as finished.
  it.element_counter = ic.NET + 1;
}

}  // namespace golt::hexo
