// What the earlier hexahedral loops share: HEXO31/HEXO32 (hexo31.hpp),
// HEXO33/HEXO34 (hexo33.hpp) and HEXA3O (hexa3o.hpp), on the scaffolding of
// elements/loop/ and the spatial flow blocks of elements/spatial/.
//
// - The group checks made before any element: Gauss order, node count,
//   element order, the word after the nodes (a node, or a material).
// - The prescribed values: written once per call (ZADVRE), or, where a loop
//   reads them per element, found through an index of the records by node
//   built once per call.
// - The kernel's copy of the element values: u, v, w, eight pressure places,
//   the temperatures from place 3n + 8, whatever the loop's own row layout.
// - The face points of an element's face records (a record that names no
//   face of its element is skipped).
// - The velocity-pressure coupling blocks G_l(i, q) = -int HP_q dN_i/dx_l
//   and their matrix and residual terms. The pressure gradient is
//   integrated by parts in the momentum rows, the divergence is not: the
//   continuity rows are -int HP_q div u, with no flux through the boundary,
//   so a face whose pressures and normal velocities are free stays open (a
//   channel with open ends keeps its Poiseuille flow; TETR3O's rows
//   -int u . grad psi would close it, tetr3o.hpp).
// - The whole element loop of the coupled members (HEXO31, HEXO33, HEXA3O),
//   which differ only in the choices of `Coupled`.
#pragma once
#include <cstdint>
#include <vector>

#include "base/step_context.hpp"
#include "elements/kernels/hexahedron.hpp"
#include "elements/kernels/hexahedron_face.hpp"
#include "elements/kernels/gauss_tables.hpp"
#include "elements/loop/gather.hpp"
#include "elements/loop/layout.hpp"
#include "elements/loop/records.hpp"

namespace golt::hexo {

inline constexpr int MAXN = MAX_HEX_NODES;
inline constexpr int NVEC = 92;  // element rows at most: 21 nodes, 8 pressure places
inline constexpr int MAXP = 8;

// ---- checks ---------------------------------------------------------------

enum class RowWord { None, Node, Material };

struct GroupCheck {
  const char* loop = "";
  int row_nodes = 8;       // node words of a row (NDIM)
  int nodes = 8;           // velocity nodes n
  int order = 33;          // least element order (rows the loop writes)
  RowWord word = RowWord::None;  // the word after the nodes
  // The form: pressure places of the row layout (0: the pressure enters
  // through the penalty term alone), and whether the loop integrates the
  // coupling on the NGAUSS - 1 rule (HEXO33).
  int pressures = 1;
  bool coupling_on_reduced = false;
  // The pass members (HEXO32, HEXO34) build the step's systems times DT in
  // every call, steady or transient.
  bool step_systems = false;
  // False for a call that uses no time step (HEXO32's nodal update, pass 5).
  bool uses_step = true;
};

// Stops with a message naming the loop and the field (EXIT_INPUT) when the
// Gauss order is outside 1..5, n outside 8..21, NDES outside order..92, or
// the word after the nodes of an element is not a node (1..NP) or a
// material (1..NMATT); and, for every member alike, when nothing holds the
// flow incompressible (rows without pressure places and PENALT < 1), when
// NGAUSS = 1 (the penalty form, or HEXO33's coupling, on the empty
// NGAUSS - 1 rule; in the mixed form a singular system, the viscous and
// mass blocks on one point having no stiffness against the hourglass
// modes), or when the time step is 0 where the call uses it (a transient
// call, loop::refuse_zero_step; any call of a pass member but HEXO32's
// nodal update). Returns the Gauss order.
int check_group(const StepContext& s, const IterationState& it, const GroupCheck& c);

// ---- prescribed values ------------------------------------------------------

// ZADVRE at the step time; returns the last time-function value so found
// (that of the last record), 0 without records: the F of the face term of
// problems with heat.
double prescribe_all(StepContext& s);

// The prescribed records by node, their values at the step time evaluated
// once per call. Storage is kept between calls.
struct NodePrescribed {
  std::vector<std::int32_t> start, record, kind;  // node N: start[N] .. start[N + 1] - 1
  std::vector<double> value;
  void build(const StepContext& s);
  // f(k, v) for each record of node N, in record order: degree of freedom
  // k (1..6), value v.
  template <class F>
  void for_each(std::int32_t N, F&& f) const {
    for (std::int32_t r = start[N]; r < start[N + 1]; ++r) f(kind[r], value[r]);
  }
};

// ---- element values ---------------------------------------------------------

// UK := the kernel's layout of the values U of row layout L (3 directions):
// the velocity blocks and pressure places as they stand, the temperatures
// at 3n + 8 + i. Places L does not fill are zero.
void kernel_copy(const loop::Layout& L, const double* U, double* UK);

// ---- faces -----------------------------------------------------------------

// f(rec, w) at every point of the order-`order` face rule of each face
// record of element e whose four nodes are a face of it (HEXFAC), after
// `kernel(h)` has been evaluated there in face mode; w is the point weight
// times the area factor. A record naming no face of its element is skipped.
template <class Kernel, class F>
void for_each_face_point(const loop::ElementRecords& recs, std::int32_t e, const std::int32_t* NEL,
                         int row_nodes, int order, HexPoint& h, Kernel&& kernel, F&& f) {
  if (order < 1 || !recs.any) return;
  const double* gp = HEX_GAUSS_POINT + HEX_GAUSS_OFFSET[order - 1];
  const double* gw = HEX_GAUSS_WEIGHT + HEX_GAUSS_OFFSET[order - 1];
  recs.for_each(e, [&](std::int32_t, const std::int32_t* rec) {
    std::int32_t face = 0;
    HEXFAC(NEL, row_nodes, rec, face);
    if (face < 1 || face > 6) return;
    const int sel = (face + 1) / 2;
    const double fixed = face % 2 == 1 ? 1.0 : -1.0;
    h.KFIX = sel;
    for (int a = 0; a < order; ++a)
      for (int b = 0; b < order; ++b) {
        if (sel == 1) { h.R = fixed; h.S = gp[a]; h.T = gp[b]; }
        else if (sel == 2) { h.R = gp[a]; h.S = fixed; h.T = gp[b]; }
        else { h.R = gp[a]; h.S = gp[b]; h.T = fixed; }
        kernel(h);
        f(rec, gw[a] * gw[b] * h.AREA);
      }
    h.KFIX = 0;
  });
}

// Fluid-only face loads: ft[l][i] += t_l w N_i with the kernel's traction
// -p n + mu (grad u) n at each face point (INDFL = 1).
template <class Kernel>
void add_face_tractions(const loop::ElementRecords& recs, std::int32_t e, const std::int32_t* NEL,
                        int row_nodes, int order, HexPoint& h, Kernel&& kernel, double (*ft)[MAXN], int n) {
  for_each_face_point(recs, e, NEL, row_nodes, order, h, kernel, [&](const std::int32_t*, double w) {
    const double t[3] = {h.F1, h.F2, h.F3};
    for (int l = 0; l < 3; ++l)
      for (int i = 0; i < n; ++i) ft[l][i] += t[l] * w * h.H[i];
  });
}

// The face term of problems with heat (INDFL = 0): the conduction diagonal
// KT(i, i) -= N_i w (F - F/200) over the face, F the prescribed value of
// prescribe_all.
template <class Kernel>
void lower_face_conduction(const loop::ElementRecords& recs, std::int32_t e, const std::int32_t* NEL,
                           int row_nodes, int order, HexPoint& h, Kernel&& kernel, double* KT, int n,
                           double F) {
  const double q = F - (F / 100.0) * 0.5;
  for_each_face_point(recs, e, NEL, row_nodes, order, h, kernel, [&](const std::int32_t*, double w) {
    for (int i = 0; i < n; ++i) KT[i * n + i] -= h.H[i] * w * q;
  });
}

// The convecting velocity uc at a domain point: the kernel's, or with
// `ale` the velocity relative to the mesh (RELV3D of UC and the mesh
// velocities VM, n nodes).
void convecting_velocity(const HexPoint& h, bool ale, const double* UC, const double* VM, int n, double* uc);

// ---- rules and scratch ------------------------------------------------------

// The NGAUSS rule and its reduced NGAUSS - 1 rule; f(w) at every point of
// one of them (r outermost), after h.R, h.S, h.T are set.
struct Rules {
  int full = 1, reduced = 0;
  explicit Rules(int NGAUSS) : full(NGAUSS), reduced(NGAUSS - 1) {}
  template <class F>
  static void each(int m, HexPoint& h, F&& f) {
    if (m < 1) return;
    const double* p = HEX_GAUSS_POINT + HEX_GAUSS_OFFSET[m - 1];
    const double* w = HEX_GAUSS_WEIGHT + HEX_GAUSS_OFFSET[m - 1];
    for (int i = 0; i < m; ++i)
      for (int j = 0; j < m; ++j)
        for (int k = 0; k < m; ++k) {
          h.R = p[i];
          h.S = p[j];
          h.T = p[k];
          f(w[i] * w[j] * w[k]);
        }
  }
};

// The per-call scratch of a loop: element coordinates and values (row
// layout UC, UO; kernel copy UK), LM, FE, mesh velocities, face loads, the
// kernel point and the face records by element. Fixed storage, cleared at
// `begin` (once per call); nothing is allocated per element.
struct Scratch {
  double X[MAXN * 3], UC[NVEC], UO[NVEC], UK[NVEC], FE[NVEC], VM[3 * MAXN];
  double ft[3][MAXN];
  std::int32_t LM[NVEC];
  HexPoint h;
  loop::ElementRecords faces;
  loop::GatherTarget gather;
  // n velocity nodes, NPF the kernel's pressure functions (FUNH21), `ale`
  // the mesh velocities gathered; the kernel reads UK when `copy`, else UC.
  void begin(const StepContext& s, const IterationState& it, int n, int NPF, bool ale, bool copy);
};

// ---- velocity-pressure coupling ---------------------------------------------

struct Coupling {
  double G[3][MAXN * MAXP];  // G[l][i * MAXP + q]
  void clear(int n, int np);
  // One point: G_l(i, q) += sign * HP_q dN_i/dx_l w (sign -1: the coupled
  // loops' -int HP_q dN_i/dx_l).
  void add_point(int n, int np, const double* GD, const double* HP, double w, double sign = -1.0);
  double operator()(int l, int i, int q) const { return G[l][i * MAXP + q]; }
};

// S(u_l i, p q) = S(p q, u_l i) = alfa G_l(i, q) over the pressure places.
void write_coupling(const loop::ElementMatrix& S, const loop::Layout& L, const Coupling& c, double alfa);
// FE(u_l i) -= sum_q G_l(i, q) p_q; FE(p q) -= sum_{l,i} G_l(i, q) u_l(i).
void add_coupling_residual(double* FE, const loop::Layout& L, const Coupling& c, const double* U);

// ---- the coupled loops --------------------------------------------------------

struct Coupled {
  const char* name = "";
  bool funhex = false;          // FUNHEX (HEXA3O) or FUNH21 (HEXO31, HEXO33)
  int row_nodes = 8;            // NDIM
  int nodes = 8;                // velocity nodes
  int pressures = 1;            // pressure places of the row layout
  // Node of pressure place q from the row: 0 the word after the nodes
  // (HEXO31), 1 the first node (HEXO33), 2 the corners (8-node HEXA3O),
  // 3 the ninth word (9-node HEXA3O).
  int pressure_nodes = 0;
  bool coupling_on_reduced = false;  // HEXO33: coupling on the NGAUSS - 1 rule
  double upwind_viscosity = 0.0;     // mu_a = this |u| |X1 - X7| when IUPW = 1
  bool materials = false;            // HEXA3O: material, law and face pressures
  bool faces_reduced = false;        // face rule NGAUSS - 1 always (HEXO33)
};

void run_coupled(StepContext& s, IterationState& it, const Coupled& c);

}  // namespace golt::hexo
