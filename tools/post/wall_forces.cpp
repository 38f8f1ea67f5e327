// Wall force totals of hexahedral models (see wall_forces.hpp).
#include "tools/post/wall_forces.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/common_records.hpp"
#include "base/control_blocks.hpp"
#include "base/platform/format.hpp"
#include "elements/kernels/gauss_tables.hpp"
#include "elements/kernels/hexahedron.hpp"
#include "elements/kernels/hexahedron_face.hpp"
#include "elements/loop/layout.hpp"
#include "elements/loop/records.hpp"
#include "elements/loop/time_term.hpp"
#include "elements/spatial/hex_face_points.hpp"
#include "elements/spatial/hex_loop.hpp"
#include "base/time_functions.hpp"
#include "elements/spatial/spatial_flow.hpp"
#include "elements/spatial/mesh_velocity.hpp"
#include "elements/spatial/wall_faces.hpp"
#include "elements/spatial/wall_shear_hex.hpp"
#include "tools/post/post_arguments.hpp"
#include "tools/post/tube_faces.hpp"

namespace golt {

namespace {

constexpr int NN = 8;             // nodes of the element
constexpr int NV = 3 * NN;        // velocity rows
constexpr int NU = 4 * NN + 8;    // element values: u, v, w, eight pressures, T
constexpr double TURN = 0.5;      // sin 30 degrees: a face that turns further is a wall of its own

void check_counts(std::string_view R, std::int64_t NDIM, std::int64_t NETIP) {
  if (NDIM != NN)
    post::refuse(R, "NDIM = " + std::to_string(NDIM) + ": 8-NODE HEXAHEDRA NEEDED");
  if (NETIP < 3) post::refuse(R, "NETIP = " + std::to_string(NETIP) + ": A SPATIAL PROBLEM (3) NEEDED");
}

// The common start: the wall-face counts by the wall rule (an inlet or an
// outlet, whose prescribed velocity flows through it, is no wall face),
// FSHEAR cleared.
void wall_counts(IView2 NEL, std::span<std::int32_t> INDEL, IView2 IDKOD, RView2 FSHEAR, std::int64_t NP,
                 const WallRule& rule) {
  WALLHX(NEL, INDEL.data(), static_cast<std::int32_t>(NEL.n2), static_cast<std::int32_t>(NP),
         static_cast<std::int32_t>(NEL.n1 - 1), IDKOD, rule);
  for (std::int64_t N = 1; N <= NP; ++N)
    for (int k = 1; k <= 3; ++k) FSHEAR(k, N) = 0.0;
}

// The slip-wall components, SLIP(3 * (N - 1) + c) = 1: on every face of the
// mesh's boundary (BOUNDARY) that is no wall face, whose corners each have
// a prescribed velocity component and through which no prescribed velocity
// flows by RULE (a slip wall, a symmetry plane), the prescribed components
// of its nodes off the wall faces (INDEL 0). An inlet or an outlet that
// holds some components (the velocity there crosses the face) is none.
void slip_components(IView2 NEL, std::span<const std::int32_t> INDEL, IView2 IDKOD, std::int64_t NP,
                     const WallRule& rule, const FaceIndex& BOUNDARY, std::vector<unsigned char>& SLIP) {
  SLIP.assign(3 * static_cast<std::size_t>(NP), 0);
  auto prescribed = [&](std::int32_t N) { return IDKOD(1, N) != 0 || IDKOD(2, N) != 0 || IDKOD(3, N) != 0; };
  for (std::int64_t e = 1; e <= NEL.n2; ++e) {
    const std::int32_t* row = &NEL(1, e);
    if (row[4] == 0) continue;
    const unsigned walls = hex_wall_faces(row, IDKOD, rule);
    for (int f = 0; f < 6; ++f) {
      if (walls & (1u << f)) continue;
      std::int32_t n[4];
      bool held = true;
      for (int k = 0; k < 4; ++k) n[k] = row[HEX_WALL_FACE[f][k] - 1], held = held && prescribed(n[k]);
      if (!held || !on_mesh_boundary(BOUNDARY, n, 4)) continue;
      const std::int32_t cycle[4] = {n[0], n[1], n[3], n[2]};
      if (rule.flows_through(n, 4, cycle, 4)) continue;
      for (const std::int32_t N : n)
        if (INDEL[N - 1] == 0)
          for (int c = 0; c < 3; ++c)
            if (IDKOD(c + 1, N) != 0) SLIP[3 * static_cast<std::size_t>(N - 1) + c] = 1;
    }
  }
}

// The wall normals of every node, for the tangential part of its force: the
// directions that the pressure of its wall faces pushes along. Faces whose
// normals lie within 30 degrees of those already taken (the facets of one
// curved wall) share them; a face that turns further (an edge or a corner
// of the wall) adds its own. Built from the area-weighted mean normal of
// the node's wall faces, then the faces in element order (Gram-Schmidt);
// kept scratch, nothing per element.
class WallNormals {
 public:
  void build(IView2 NEL, std::int64_t NET, IView2 IDKOD, RView2 X, std::int64_t NP, const WallRule& rule) {
    count_.assign(static_cast<std::size_t>(NP), 0);
    basis_.assign(9 * static_cast<std::size_t>(NP), 0.0);
    // Pass 1: the mean normal, the sum of the outward area vectors.
    for_each_wall_face(NEL, NET, IDKOD, X, rule, [&](const std::int32_t* n, const double* a) {
      for (int k = 0; k < 4; ++k)
        for (int c = 0; c < 3; ++c) basis_[9 * (n[k] - 1) + c] += a[c];
    });
    for (std::int64_t N = 1; N <= NP; ++N) take(N, &basis_[9 * (N - 1)]);
    // Pass 2: the faces that turn from the directions taken by more than 30
    // degrees.
    for_each_wall_face(NEL, NET, IDKOD, X, rule, [&](const std::int32_t* n, const double* a) {
      for (int k = 0; k < 4; ++k) take(n[k], a);
    });
  }
  // F := F less its components along the wall normals of node N.
  void tangential(std::int64_t N, double* F) const {
    for (int b = 0; b < count_[N - 1]; ++b) {
      const double* e = &basis_[9 * (N - 1) + 3 * b];
      const double f = F[0] * e[0] + F[1] * e[1] + F[2] * e[2];
      for (int c = 0; c < 3; ++c) F[c] -= f * e[c];
    }
  }

 private:
  // f(corners, outward area vector) for every wall face of the elements,
  // corners in cyclic order (a repeated corner of a prism's triangle adds
  // nothing to the area vector, Newell's).
  template <class F>
  static void for_each_wall_face(IView2 NEL, std::int64_t NET, IView2 IDKOD, RView2 X, const WallRule& rule,
                                 F&& f) {
    for (std::int64_t e = 1; e <= NET; ++e) {
      const std::int32_t* row = &NEL(1, e);
      const unsigned faces = hex_wall_faces(row, IDKOD, rule);
      if (faces == 0) continue;
      double centre[3] = {0.0, 0.0, 0.0};
      for (int i = 0; i < NN; ++i)
        for (int c = 0; c < 3; ++c) centre[c] += X(c + 1, row[i]) / NN;
      for (int q = 0; q < 6; ++q) {
        if (!(faces & (1u << q))) continue;
        const std::int32_t n[4] = {row[HEX_WALL_FACE[q][0] - 1], row[HEX_WALL_FACE[q][1] - 1],
                                   row[HEX_WALL_FACE[q][3] - 1], row[HEX_WALL_FACE[q][2] - 1]};
        double a[3] = {0.0, 0.0, 0.0}, mid[3] = {0.0, 0.0, 0.0};
        for (int k = 0; k < 4; ++k) {
          const double* p = &X(1, n[k]);
          const double* r = &X(1, n[(k + 1) % 4]);
          a[0] += (p[1] - r[1]) * (p[2] + r[2]);
          a[1] += (p[2] - r[2]) * (p[0] + r[0]);
          a[2] += (p[0] - r[0]) * (p[1] + r[1]);
          for (int c = 0; c < 3; ++c) mid[c] += p[c] / 4.0;
        }
        if ((mid[0] - centre[0]) * a[0] + (mid[1] - centre[1]) * a[1] + (mid[2] - centre[2]) * a[2] < 0.0)
          for (double& c : a) c = -c;
        f(n, a);
      }
    }
  }
  // Adds to node N's normals the part of V across them when it is more than
  // half of |V| (more than 30 degrees off their span), normalised.
  void take(std::int64_t N, const double* V) {
    const double vv = V[0] * V[0] + V[1] * V[1] + V[2] * V[2];
    if (!(vv > 0.0) || count_[N - 1] == 3) return;
    double r[3] = {V[0], V[1], V[2]};
    double* e = &basis_[9 * (N - 1)];
    for (int b = 0; b < count_[N - 1]; ++b) {
      const double f = r[0] * e[3 * b] + r[1] * e[3 * b + 1] + r[2] * e[3 * b + 2];
      for (int c = 0; c < 3; ++c) r[c] -= f * e[3 * b + c];
    }
    const double rr = r[0] * r[0] + r[1] * r[1] + r[2] * r[2];
    if (count_[N - 1] > 0 && !(rr > TURN * TURN * vv)) return;
    const double len = std::sqrt(rr);
    double* to = e + 3 * count_[N - 1]++;
    for (int c = 0; c < 3; ++c) to[c] = r[c] / len;
  }

  std::vector<std::int8_t> count_;
  std::vector<double> basis_;  // (3, 3, NP): up to three unit normals a node
};

// The corner order a mirrored element is gathered in: corners 2 and 4, 6
// and 8 exchanged (r and s swapped), which turns its corners round to the
// kernel's orientation (det J > 0) and leaves every face its corners.
constexpr int MIRROR[NN] = {0, 3, 2, 1, 4, 7, 6, 5};
constexpr int SAME[NN] = {0, 1, 2, 3, 4, 5, 6, 7};

// True when the corners of ROW run the other way round from the kernel's
// order: det J < 0 at the element's centre, where dx/dxi_l = sum_i xi_l(i)
// x_i / 8 over the corners' parent coordinates.
bool mirrored(RView2 X, const std::int32_t* row) {
  static constexpr double P[NN][3] = {{1, 1, 1},   {-1, 1, 1},  {-1, -1, 1}, {1, -1, 1},
                                      {1, 1, -1},  {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}};
  double J[3][3] = {};
  for (int i = 0; i < NN; ++i)
    for (int l = 0; l < 3; ++l)
      for (int m = 0; m < 3; ++m) J[l][m] += P[i][l] * X(m + 1, row[i]) / 8.0;
  const double det = J[0][0] * (J[1][1] * J[2][2] - J[1][2] * J[2][1]) -
                     J[0][1] * (J[1][0] * J[2][2] - J[1][2] * J[2][0]) +
                     J[0][2] * (J[1][0] * J[2][1] - J[1][1] * J[2][0]);
  return det < 0.0;
}

void print_totals(int unit, RView2 SILE, RView2 FSHEAR, std::int64_t NP) {
  double F[3] = {}, S[3] = {};
  for (std::int64_t N = 1; N <= NP; ++N)
    for (int k = 0; k < 3; ++k) {
      F[k] += SILE(k + 1, N);
      S[k] += FSHEAR(k + 1, N);
    }
  fio::write_free(unit, {"total force Fx= ", F[0]});
  fio::write_free(unit, {"total force Fy= ", F[1]});
  fio::write_free(unit, {"total force Fz= ", F[2]});
  fio::write_free(unit, {"total SHEAR force Fx= ", S[0]});
  fio::write_free(unit, {"total SHEAR force Fy= ", S[1]});
  fio::write_free(unit, {"total SHEAR force Fz= ", S[2]});
}

void check_loop_list(const SpatialLoopList& a) {
  constexpr std::string_view R = "TOTFOR";
  check_counts(R, a.NDIM, a.NETIP);
  if (a.ND < 4 * a.NDIM + 8)
    post::refuse(R, "ND = " + std::to_string(a.ND) + ": AT LEAST 4 NDIM + 8 = " +
                        std::to_string(4 * a.NDIM + 8) + " ROWS NEEDED");
  if (a.NGAUSS < 1 || a.NGAUSS > HEX_GAUSS_MAX_ORDER)
    post::refuse(R, "NGAUSS = " + std::to_string(a.NGAUSS) + ": 1 TO 5 POINTS PER DIRECTION");
  loop::refuse_zero_step(R, a.NSTAC, a.DT);
  if (a.NET < 0) post::refuse(R, "NET = " + std::to_string(a.NET) + ": A COUNT OF ELEMENTS CANNOT BE NEGATIVE");
  post::require_gnode(R, a.GNODE, a.NP);
  post::require_extent(R, "NEL", a.NEL, a.NDIM + 1, a.NET);
  post::require_elements(R, a.NEL, a.NDIM, a.NET, a.NP);
  post::require_extent(R, "IDKOD", a.IDKOD, 3, a.NP);
  post::require_extent(R, "CCORD", a.CCORD, 3, a.NP);
  post::require_extent(R, "SKE", a.SKE, a.ND, a.ND);
  post::require_extent(R, "SILE", a.SILE, a.NETIP, a.NP);
  post::require_extent(R, "FSHEAR", a.FSHEAR, 3, a.NP);
  post::require_extent(R, "NZAD", a.NZAD, 3, a.NUMZAD);
  if (a.IALE == 1) post::require_extent(R, "VMESH", a.VMESH, 3, a.NP);
  if (static_cast<std::int64_t>(a.INDEL.size()) < a.NP)
    post::refuse(R, "INDEL OF " + std::to_string(a.INDEL.size()) + " NODES, NP = " + std::to_string(a.NP));
  // The prescribed-value records (the wall rule reads their nodes, values
  // and time functions) and the face-load records: a face of their element,
  // a time function of the table (whose points must be there).
  for (std::int64_t r = 1; r <= a.NUMZAD; ++r)
    post::require_range(R, "PRESCRIBED NODES", a.NZAD(1, r), a.NZAD(1, r), a.NP, "NP");
  if (static_cast<std::int64_t>(a.ZADVR.size()) < a.NUMZAD)
    post::refuse(R, "ZADVR OF " + std::to_string(a.ZADVR.size()) + " VALUES, NUMZAD = " + std::to_string(a.NUMZAD));
  if (a.MAXSIL < 0) post::refuse(R, "MAXSIL = " + std::to_string(a.MAXSIL));
  if (a.MAXSIL == 0 && a.NUMZAD == 0) return;
  if (static_cast<std::int64_t>(a.ITFMAX.size()) < a.NTABFT)
    post::refuse(R, "ITFMAX OF " + std::to_string(a.ITFMAX.size()) + " FUNCTIONS, NTABFT = " +
                        std::to_string(a.NTABFT));
  std::int64_t points = 0;
  for (std::int32_t k = 0; k < a.NTABFT; ++k) points = std::max<std::int64_t>(points, a.ITFMAX[k]);
  if (static_cast<std::int64_t>(a.TABF.size()) < 2 * a.NTABFT * points)
    post::refuse(R, "TABF OF " + std::to_string(a.TABF.size()) + " VALUES, 2 NTABFT MAX(ITFMAX) = " +
                        std::to_string(2 * a.NTABFT * points) + " NEEDED");
  if (a.MAXSIL == 0) return;
  post::require_extent(R, "NGPSIL", a.NGPSIL, 8, a.MAXSIL);
  for (std::int32_t m = 1; m <= a.MAXSIL; ++m) {
    const std::int32_t* rec = &a.NGPSIL(1, m);
    const std::string card = "FACE RECORD " + std::to_string(m);
    if (rec[0] < 1 || rec[0] > a.NET)
      post::refuse(R, card + ": ELEMENT " + std::to_string(rec[0]) + " IS OUTSIDE 1.." + std::to_string(a.NET));
    if (rec[5] < 1 || rec[5] > a.NTABFT)
      post::refuse(R, card + ": TIME FUNCTION " + std::to_string(rec[5]) + " IS OUTSIDE 1.." +
                          std::to_string(a.NTABFT));
    std::int32_t face = 0;
    HEXFAC(a.NEL.p, NN, rec, face);
    if (face < 1 || face > 6)
      post::refuse(R, card + ": NODES " + std::to_string(rec[1]) + " " + std::to_string(rec[2]) + " " +
                          std::to_string(rec[3]) + " " + std::to_string(rec[4]) +
                          " ARE NOT THE CORNERS OF ONE FACE OF ELEMENT " + std::to_string(rec[0]));
  }
}

// The wall rule of the list's own state: its prescribed-value records and
// time functions, current values, coordinates and mesh velocities (the rule
// only reads them).
const WallRule& wall_rule_of(const SpatialLoopList& a) {
  ICONTR ic{};
  ic.NPT = a.NP;
  ic.NETIP = a.NETIP;
  ic.NDIM = a.NDIM;
  ic.NET = a.NET;
  ic.NUMZAD = a.NUMZAD;
  ic.NTABFT = a.NTABFT;
  ic.NSTAC = a.NSTAC;
  ic.IIZLAZ = a.IIZLAZ;
  RCONTR rc{};
  rc.VVREME = a.TIME;
  double DT = a.DT;
  StepContext s;
  s.ic = &ic;
  s.rc = &rc;
  s.IPER = 1;
  s.DT = &DT;
  s.step.period = 1, s.step.DT = DT;
  s.NEL = a.NEL.p;
  s.IDKOD = a.IDKOD.p;
  s.GNODE = a.GNODE.p;
  s.CCORD = a.CCORD.p;
  s.VMESH = a.VMESH.p;
  s.NZAD = a.NUMZAD > 0 ? a.NZAD.p : nullptr;
  s.ZADVR = a.NUMZAD > 0 ? const_cast<double*>(a.ZADVR.data()) : nullptr;
  s.TABF = a.TABF.empty() ? nullptr : const_cast<double*>(a.TABF.data());
  s.ITFMAX = a.ITFMAX.empty() ? nullptr : const_cast<std::int32_t*>(a.ITFMAX.data());
  return WallRule::of_step(s);
}

}  // namespace

void TOTFOR(SpatialLoopList& a) {
  check_loop_list(a);
  // The table's own view of its NET elements and NP nodes.
  const IView2 NEL(a.NEL.p, a.NEL.n1, a.NET);
  const WallRule& rule = wall_rule_of(a);
  wall_counts(NEL, a.INDEL, a.IDKOD, a.FSHEAR, a.NP, rule);
  static WallNormals normals;
  normals.build(NEL, a.NET, a.IDKOD, a.CCORD, a.NP, rule);
  const FaceIndex& boundary = boundary_face_index(a.NETIP, NN, a.NET, a.NEL.p);
  static std::vector<unsigned char> slip;
  slip_components(NEL, a.INDEL, a.IDKOD, a.NP, rule, boundary, slip);

  static spatial::FlowBlocks b;
  static double B[3][NN][NN];  // B[l][i][q]: -int HP_q dN_i/dx_l, the coupling
  static loop::ElementRecords faces;
  faces.build(a.MAXSIL > 0 ? a.NGPSIL.p : nullptr, a.MAXSIL, a.NET);
  double X[3 * MAX_HEX_NODES] = {}, U[NU], U0[NU] = {}, VM[NV];
  double s1[NU];
  HexPoint h;
  h.X = X;
  h.U = U;
  h.MU = a.AMI;
  h.NNOD = NN;
  h.LANG = LANGUG.ISRPS;
  h.LISTING = a.IIZLAZ;
  h.UPW = a.IUPW;
  h.KFIX = 0;
  const int G = a.NGAUSS;
  const bool mixed = a.PENALT < 1.0;
  const bool penalty = a.PENALT > 0.0 && G >= 2;

  // The terms of the residual: the operator without the Newton blocks (times
  // the current values they would count the convection twice), the time term
  // M (U - U0) / DT of a transient problem (the change over the step), the
  // body force rho g (1 - BETA (T - TETAO)) with g = (FB2, FB3, GZ) as the
  // main hexahedral loops take it, the penalty term.
  spatial::FlowTerms total;
  total.time.transient = a.NSTAC == 0;
  total.time.DT = a.DT;
  total.time.A0 = a.SCHEME.A0;
  total.time.rate = total.time.transient ? a.SCHEME.A0 / a.DT : 0.0;
  const double beta = a.SCHEME.UPREV2 != nullptr ? a.SCHEME.BETA : 0.0;
  total.penalty = penalty;
  total.g[0] = a.FB2;
  total.g[1] = a.FB3;
  total.g[2] = a.GZ;
  total.beta = a.BETA;
  const double body = 1.0 + a.BETA * a.TETAO;
  constexpr loop::Layout L = spatial::HEX_LAYOUT;

  spatial::DomainPoint p;
  p.H = h.H;
  p.GD = h.GD;
  p.rho = a.GUSM;
  p.mu = a.AMI;
  for (int q = 0; q < 3; ++q) p.g[q] = total.g[q] * body;

  std::int32_t row[NN + 1];  // the element's row in the kernel's orientation
  for (std::int32_t e = 1; e <= a.NET; ++e) {
    // A mirrored element is gathered with its corners turned round: the
    // kernel takes det J > 0, and the integrals and face normals are those
    // of the element whatever the order of its row. Each local node still
    // sends its rows to its own global node.
    const int* order = mirrored(a.CCORD, &NEL(1, e)) ? MIRROR : SAME;
    for (int i = 0; i < NN; ++i) row[i] = NEL(order[i] + 1, e);
    row[NN] = NEL(NN + 1, e);
    h.NEL = order == SAME ? a.NEL.p : nullptr;  // a kernel message lists the row's nodes, else local ones
    for (int i = 0; i < NN; ++i) {
      const std::int32_t N = row[i];
      for (int c = 0; c < 3; ++c) {
        X[i + MAX_HEX_NODES * c] = a.CCORD(c + 1, N);
        U[c * NN + i] = a.GNODE(2, c + 1, N);
        U0[c * NN + i] = loop::previous_of_scheme(a.GNODE(1, c + 1, N), beta,
                                                  beta == 0.0 ? 0.0 : a.SCHEME.UPREV2[6 * (N - 1) + c]);
        if (a.IALE == 1) VM[c * NN + i] = a.VMESH(c + 1, N);
      }
      U[L.p(i)] = a.GNODE(2, 4, N);
      U[L.t(i)] = a.GNODE(2, 5, N);
    }
    b.clear(NN, penalty);
    if (mixed)
      for (auto& l : B)
        for (auto& r : l) std::fill_n(r, NN, 0.0);
    h.IEL = e;

    // Volume rule.
    for_each_hex_gauss_point(G, [&](double r, double s, double t, double weight) {
      h.R = r;
      h.S = s;
      h.T = t;
      FUNHEX(h);
      p.uc[0] = h.U1;
      p.uc[1] = h.U2;
      p.uc[2] = h.U3;
      if (a.IALE == 1) RELV3D(U, VM, p.uc[0], p.uc[1], p.uc[2], NN, h.H);
      p.dV = weight * h.DET;
      spatial::add_domain_point(b, NN, p);
      if (mixed)
        for (int l = 0; l < 3; ++l)
          for (int i = 0; i < NN; ++i)
            for (int q = 0; q < 8; ++q) B[l][i][q] += -h.HP[q] * h.gd(l + 1, i + 1) * p.dV;
    });
    // Penalty rule of one point fewer per direction.
    if (penalty)
      for_each_hex_gauss_point(G - 1, [&](double r, double s, double t, double weight) {
        h.R = r;
        h.S = s;
        h.T = t;
        FUNHEX(h);
        spatial::add_penalty_point(b, NN, h.GD, a.PENALT * weight * h.DET);
      });

    // The reaction of the current state, R = F - K U: the loads less the
    // internal forces, over the velocity rows.
    std::fill_n(s1, NU, 0.0);
    spatial::add_flow_residual(s1, L, b, total, U, U0);
    if (mixed)
      for (int l = 0; l < 3; ++l)
        for (int i = 0; i < NN; ++i)
          for (int q = 0; q < 8; ++q) s1[L.vel(l, i)] -= B[l][i][q] * U[L.p(q)];
    // The face pressures of the element's records, -P n at the time TIME.
    if (faces.any) {
      const spatial::KernelIndfl normal(1);
      faces.for_each(e, [&](std::int32_t, const std::int32_t* rec) {
        double P = 0.0;
        TIMFUN(a.TABF.data(), P, a.TIME, a.ITFMAX[rec[5] - 1], rec[5], a.NTABFT, a.IIZLAZ);
        const std::int32_t own[8] = {1, rec[1], rec[2], rec[3], rec[4], rec[5], rec[6], rec[7]};
        spatial::for_each_record_face_point(h, row, own, G, [&](double w) {
          const double nrm[3] = {h.F1, h.F2, h.F3};
          for (int l = 0; l < 3; ++l)
            for (int i = 0; i < NN; ++i) s1[L.vel(l, i)] -= nrm[l] * P * w * h.AREA * h.H[i];
        });
      });
    }

    // Every wall node takes the element's full rows (FSHEAR collects the
    // node's reaction of this call, to be made tangential below).
    for (int i = 0; i < NN; ++i) {
      const std::int32_t N = row[i];
      if (a.INDEL[N - 1] == 0) {
        // A slip wall's node: the rows of its prescribed components, no
        // friction (its tangential components are free).
        for (int k = 0; k < 3; ++k)
          if (slip[3 * static_cast<std::size_t>(N - 1) + k]) a.SILE(k + 1, N) += s1[L.vel(k, i)];
        continue;
      }
      for (int k = 0; k < 3; ++k) {
        a.SILE(k + 1, N) += s1[L.vel(k, i)];
        a.FSHEAR(k + 1, N) += s1[L.vel(k, i)];
      }
    }
    // The part mu (grad u)^T of the stress the reaction of the Laplacian
    // form leaves out, as the reaction of the stress form over the element
    // (hex_transposed_reaction), in the prescribed components of the wall
    // nodes that take the element's rows, in both totals (and in the total,
    // in the slip walls' components).
    WallShearHex turning;
    turning.NEL = row;
    turning.IEL = 1;
    turning.NDIM = NN;
    turning.IDKOD = a.IDKOD;
    turning.X = X;
    turning.U = U;
    turning.MU = a.AMI;
    turning.NGAUSS = G;
    turning.INDEL = a.INDEL.data();
    turning.WALL_NODES_ONLY = true;
    for (double* total : {&a.SILE(1, 1), &a.FSHEAR(1, 1)}) {
      turning.SILE = total;
      turning.SLIP = total == &a.SILE(1, 1) ? slip.data() : nullptr;
      hex_transposed_reaction(turning, h);
    }
  }
  // The friction: the part of each wall node's reaction along its wall.
  for (std::int64_t N = 1; N <= a.NP; ++N)
    if (a.INDEL[N - 1] != 0) normals.tangential(N, &a.FSHEAR(1, N));
  print_totals(a.IIZLAZ, a.SILE, a.FSHEAR, a.NP);
}

void TOTFR2(RView3 GNODE, IView2 NEL, IView2 IDKOD, RView2 XCRD, std::int32_t IUNIT, RView2 SILE,
            RView2 SHEAR, std::span<std::int32_t> INDEL, RView2 FSHEAR, const WallRule& RULE) {
  constexpr std::string_view R = "TOTFR2";
  const std::int64_t NP = GNODE.n3, NET = NEL.n2;
  check_counts(R, NEL.n1 - 1, SILE.n1);
  post::require_gnode(R, GNODE, NP);
  post::require_elements(R, NEL, NN, NET, NP);
  post::require_extent(R, "IDKOD", IDKOD, 3, NP);
  post::require_extent(R, "XCRD", XCRD, 3, NP);
  post::require_extent(R, "SILE", SILE, 3, NP);
  post::require_extent(R, "SHEAR", SHEAR, 3, NP);
  post::require_extent(R, "FSHEAR", FSHEAR, 3, NP);
  if (static_cast<std::int64_t>(INDEL.size()) < NP)
    post::refuse(R, "INDEL OF " + std::to_string(INDEL.size()) + " NODES, NP = " + std::to_string(NP));
  wall_counts(NEL, INDEL, IDKOD, FSHEAR, NP, RULE);

  // Faces as corners a, b, c, d around the face; the normal (b - a) x (c -
  // a) points out of an element in the kernel's orientation, and is turned
  // where it points towards the element's centre (a mirrored element, its
  // corners the other way round).
  static constexpr int FACE[6][4] = {{8, 5, 1, 4}, {7, 3, 2, 6}, {6, 2, 1, 5},
                                     {7, 8, 4, 3}, {3, 4, 1, 2}, {7, 6, 5, 8}};
  // Face q of the table is face q of HEX_WALL_FACE (the same corners).
  for (std::int64_t e = 1; e <= NET; ++e) {
    const unsigned walls = hex_wall_faces(&NEL(1, e), IDKOD, RULE);
    if (walls == 0) continue;
    double centre[3] = {0.0, 0.0, 0.0};
    for (int i = 1; i <= NN; ++i)
      for (int c = 0; c < 3; ++c) centre[c] += XCRD(c + 1, NEL(i, e)) / NN;
    for (int q = 0; q < 6; ++q) {
      if (!(walls & (1u << q))) continue;
      const int* f = FACE[q];
      std::int32_t n[4];
      for (int k = 0; k < 4; ++k) n[k] = NEL(f[k], e);
      const double* xa = &XCRD(1, n[0]);
      const double* xb = &XCRD(1, n[1]);
      const double* xc = &XCRD(1, n[2]);
      const double* xd = &XCRD(1, n[3]);
      const double e1[3] = {xb[0] - xa[0], xb[1] - xa[1], xb[2] - xa[2]};
      const double e2[3] = {xc[0] - xa[0], xc[1] - xa[1], xc[2] - xa[2]};
      double nv[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                      e1[0] * e2[1] - e1[1] * e2[0]};
      const double len = std::sqrt(nv[0] * nv[0] + nv[1] * nv[1] + nv[2] * nv[2]);
      const double scale = std::sqrt(e1[0] * e1[0] + e1[1] * e1[1] + e1[2] * e1[2]) *
                           std::sqrt(e2[0] * e2[0] + e2[1] * e2[1] + e2[2] * e2[2]);
      // Corners a, b, c on a line (or coinciding) give no normal: no force.
      if (!(len > 1.0e-12 * scale)) continue;
      double out = 0.0;
      for (int c = 0; c < 3; ++c) out += nv[c] * ((xa[c] + xb[c] + xc[c] + xd[c]) / 4.0 - centre[c]);
      for (double& c : nv) c = out < 0.0 ? -c / len : c / len;
      // The diagonal b-d in the middle of the two triangles.
      const double A = two_triangle_area(xa, xb, xd, xc);
      const double p = (GNODE(2, 4, n[0]) + 640000.0 + GNODE(2, 4, n[1]) + GNODE(2, 4, n[2]) +
                        GNODE(2, 4, n[3])) / 4.0;
      for (int k = 1; k <= 3; ++k) {
        const double tau = (SHEAR(k, n[0]) + SHEAR(k, n[1]) + SHEAR(k, n[2]) + SHEAR(k, n[3])) / 4.0;
        for (std::int32_t node : n) {
          SILE(k, node) += (nv[k - 1] * p + tau) * A / 4.0;
          FSHEAR(k, node) += tau * A / 4.0;
        }
      }
    }
  }
  print_totals(IUNIT, SILE, FSHEAR, NP);
}

double QUADAR(RView2 XCRD, std::int32_t N1, std::int32_t N2, std::int32_t N3, std::int32_t N4) {
  for (std::int32_t N : {N1, N2, N3, N4}) post::require_range("QUADAR", "NODES", N, N, XCRD.n2, "NP");
  return two_triangle_area(&XCRD(1, N1), &XCRD(1, N2), &XCRD(1, N3), &XCRD(1, N4));
}

}  // namespace golt
