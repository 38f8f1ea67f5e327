// The element body of the tetrahedral flow-and-heat loops: for one
// tetrahedron of any kind (4 nodes linear, 5 with the interior bubble, 8 with
// four face bubbles, 10 quadratic, 11 quadratic with the interior bubble) it
// forms the element blocks, the element matrix S (order ND, column-major) and
// the element vector FE, the negative residual of the current iterate, in the
// layout u(1..n), v(1..n), w(1..n), the NPRES pressure slots, T(1..n).
//
//   domain    the first point loop (convection with its Newton part,
//             viscosity, conduction, mass, body force) and the second one
//             (penalty, or the pressure coupling G of the mixed form and the
//             blocks of the pressure equation):
//               n   first rule  second loop                         pressure functions
//               4   TETG4       FUNTE4, TETG4                      the linear ones
//               5   TETG11      FUNTE5 and FUNTE4 at each point,   the linear corner
//                               TETG11                             functions
//               8   TETG4       FUNTE8 at the centroid             -
//               10  TETG4       GRADT4 and FUNT10, TETG4           the linear corner
//                               (TETG11 on a curved cell in the    functions (mixed form)
//                               mixed form: curved_cell)
//               11  TETG11      FUNT11, TETG4                      -
//             The 11-node cell takes the 11-point rule (degree 4) in the
//             first loop: the 4-point rule does not integrate its bubble's
//             products, and a quadratic field would not be reproduced. Its
//             penalty term is taken on the 4-point rule, not on the 5-point
//             one of degree 3: that rule's centroid weight is -0.8. On a
//             straight-sided cell the divergence at its centroid is the mean
//             of that at its four other points (the bubble's gradient
//             vanishes there and sums to zero over them), so the term stays
//             positive; on a curved cell it does not, the term becomes
//             indefinite and the velocities drift (a gmsh pipe of curved
//             cells: 15 % off, against 0.8 % on the 4-point rule). The
//             5-node cell takes it in both loops: its quartic bubble enters
//             the body force and the pressure coupling, and only a rule of
//             degree 4 balances a linear pressure against the body force
//             exactly (the hydrostatic state). The 4- and 11-point rules use
//             exact abscissae and weights.
//   face      one surface-traction record: t = -p n + mu (grad v) n at the
//             three points of the face rule, with n the outward unit normal
//             whatever the order of the record's nodes (one sign for every
//             kind; the 8- and 10-node face kernels return -t, and take the
//             face point in their own corner convention)
//             The face loads are linearised in S as well (they depend on
//             the current velocity and pressure), so that Newton's method
//             keeps its rate on loaded faces.
//             The mass of the time terms of the 5-, 10- and 11-node cells
//             is exact on straight-sided cells (a table of the part their
//             first rule misses, times the cell's volume): the 11-point rule
//             alone left the bubble kinds' mass indefinite, and small steps
//             blew up; the 4-point rule gives the 10-node cell a mass of
//             rank 4, singular where nothing else fills its rows.
//   finish    S and FE (time term, increment factor ALFA, the convection of
//             heat linearised by Newton (its velocity columns, so that
//             coupled flow and heat converge quadratically), the penalty, the
//             pressure coupling and pressure equation by method and pass
//             code, the bubble regularisation of 5-node cells, the body
//             force rho g (1 - beta (T - T0)) on all three axes with its
//             temperature column, the face loads).
//
// Fixed storage sized for 11 nodes; nothing is allocated. The caller clears
// S once per call (finish writes only the element's own rows and columns)
// and FE before each element.
#pragma once
#include <cstdint>
#include <vector>

#include "elements/kernels/tet_kernel.hpp"

namespace golt {
struct RCONTR;
}

namespace golt::tetra {

inline constexpr int MAXN = 11;

// What stays fixed through one call of the loop.
struct Form {
  int NDIM = 4;
  int NPRES = 4;
  double rho = 0.0, mu = 0.0, lambda = 0.0, beta = 0.0, T0 = 0.0;
  double g[3] = {0.0, 0.0, 0.0};  // body acceleration along x, y, z
  int method = 1;                 // MODMET
  int pass = 0;                   // IPCODE
  int npass = 4;                  // NPASS
  bool transient = false;
  double DT = 1.0;
  double A0 = 1.0;  // leading coefficient of the time difference (loop::TimeTerm)
  double ALFA = 1.0;
  // The segregated passes (SEGR3D, TETEL1): the penalty (0 < lambda) and the
  // pressure coupling (lambda < 1, 4 and 10 nodes) come together, with the
  // pressure mass block instead of the pressure equation's blocks; the
  // caller forms its passes from the blocks (finish is not called).
  bool segregated = false;
};

// The fluid's part of the form from the control words: density, viscosity,
// penalty factor, expansion and reference temperature, and the body
// acceleration (GX, GY of the fluid card, the material's GZ).
Form fluid_form(const RCONTR& rc, int NDIM, int NPRES);

// The part of the mass of a kind that its first rule misses, per unit
// volume of a straight-sided cell, a[I * MAXN + J] (null for the 4- and
// 8-node kinds, whose rule is exact for it): the mass of the time terms is
// the rule's mass and rho times the cell's volume times this table.
const double* time_mass_correction(int n);

// Pressure slots and element order of a kind.
int pressure_slots(int NDIM);
int element_order(int NDIM);
// Stops the run, naming the routine, unless NDIM is a tetrahedral kind
// (4, 5, 8, 10 or 11 nodes).
void check_kind(const char* routine, int NDIM);
// The domain kernel of a kind (FUNTE4, FUNTE5, FUNTE8, FUNT10, FUNT11).
using Kernel = void (*)(const TetIn&, TetOut&);
Kernel domain_kernel(int NDIM);
// The rule of the second point loop, where the penalty term is taken: the
// number of its points and point k (1-based) with its weight (the weights
// sum to 1). The penalty pressure -lambda div u is what the penalty holds at
// these points only, so the recovery (PRES3T) takes it there.
// Whether a quadratic cell (10 or 11 nodes; X(21, 3) its coordinates) is
// curved: an edge node leaves its edge's midpoint by more than CURVED_REL
// of the cell's longest edge. A straight-sided cell's map is affine and the
// 4-point rule integrates its pressure coupling exactly; a curved cell's
// takes the 11-point rule.
inline constexpr double CURVED_REL = 1e-6;
bool curved_cell(int NDIM, const double* X);
int penalty_points(int NDIM);
void penalty_point(int NDIM, int k, TetIn& in, double& W);

// One element: its number and NEL row (nodes, then its extra word), the
// coordinates X(21, 3), the current and previous values in the layout above,
// and its conductivity and specific heat.
struct Element {
  std::int32_t e = 0;
  const std::int32_t* row = nullptr;
  const double* X = nullptr;
  const double* UC = nullptr;
  const double* UO = nullptr;
  double k = 0.0, c = 0.0;
};

struct Totals {
  double zapre = 0.0, povrs = 0.0, povrsila = 0.0;
  // Where set (a share of a call, elements/loop/share.hpp), every term
  // added goes to its list too: the volume's, the loaded surface's, the
  // surface force's, in the order added.
  std::vector<double>* terms = nullptr;
  void add_volume(double v) {
    zapre += v;
    if (terms) terms[0].push_back(v);
  }
  void add_surface(double v) {
    povrs += v;
    if (terms) terms[1].push_back(v);
  }
  void add_force(double v) {
    povrsila += v;
    if (terms) terms[2].push_back(v);
  }
};

class Body {
 public:
  // Once per call.
  void begin(const Form& f);
  // The two point loops of element el.
  void domain(const Element& el);
  // One traction record (8 words) of the element; CORD(3, NP) the current
  // coordinates. A record that does not name three of the element's corners
  // adds nothing.
  void face(const std::int32_t* rec, const double* CORD);
  // S(ND, ND) and FE. Pass code 5 (velocity correction) writes the current
  // velocities of GNODE(2, 6, NP) instead and clears FE.
  void finish(double* S, int ND, double* FE, double* GNODE);
  // Integral of each velocity function over the element (the row sums of the
  // mass block over rho): each node's share of the element.
  const double* share() const { return share_; }
  // The blocks of the last element, a[I * MAXN + J]: convection C, viscosity
  // K, mass M, the Newton part N_ab (ab = 3a + b), penalty P_ab, coupling
  // G_a (I node, J pressure slot), and under `segregated` the pressure mass
  // Q = int psi_I psi_J dV; body force and face loads per axis and node.
  const double* C() const { return C_; }
  const double* K() const { return K_; }
  const double* M() const { return M_; }
  // The mass of the time terms (M of the 4- and 8-node cells, M made exact
  // on straight-sided cells for the others; set by a transient domain call).
  const double* time_mass() const { return time_mass_; }
  const double* N(int ab) const { return N_[ab]; }
  const double* P(int ab) const { return P_[ab]; }
  const double* G(int a) const { return G_[a]; }
  const double* Q() const { return L_; }
  const double* body_force(int a) const { return F_[a]; }
  const double* face_loads(int a) const { return T_[a]; }
  bool penalty() const { return penalty_; }
  bool coupled() const { return coupled_; }
  Totals totals;

 private:
  Form f_;
  Element el_;
  int n_ = 4, np_ = 4;
  bool penalty_ = false, coupled_ = false, pressure_eq_ = false;
  // Blocks, a[I * MAXN + J].
  double C_[MAXN * MAXN], K_[MAXN * MAXN], KT_[MAXN * MAXN], M_[MAXN * MAXN];
  // The mass of the time terms: M_ of the linear kinds without a bubble (4
  // and 8 nodes, whose rule is exact for it); of the 5-, 10- and 11-node
  // cells M_ with the part that their first rule misses
  // (time_mass_correction in tetra_integrals.cpp).
  double MT_[MAXN * MAXN];
  const double* time_mass_ = M_;
  double N_[9][MAXN * MAXN], P_[9][MAXN * MAXN];
  // Newton part of the convection of heat: rho int H_I H_J dT/dx_a dV.
  double NT_[3][MAXN * MAXN];
  double G_[3][MAXN * MAXN];  // G_a(I, J), I node, J pressure slot
  double A_[3][MAXN * MAXN], B_[3][MAXN * MAXN];  // (J node, I slot)
  double L_[MAXN * MAXN];  // pressure equation's Laplacian; the pressure mass when segregated
  double D_[3][MAXN];
  double F_[3][MAXN];   // body force of each axis
  double T_[3][MAXN];   // face loads
  // Linearisation of the face loads: -mu H_I (grad H_J . n) and H_I psi_K n_a.
  double FV_[MAXN * MAXN], FP_[3][MAXN * MAXN];
  bool loaded_ = false;
  double share_[MAXN];
  double eps_ = 0.0;
  TetIn in_;
  TetOut out_;
};

}  // namespace golt::tetra
