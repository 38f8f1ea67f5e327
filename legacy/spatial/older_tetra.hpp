// The volume and face integrals that the older tetrahedral loops share
// (TETR3O and the element body TETBD0 of TETLP0), for tetrahedra of 4, 5, 8,
// 10 and 11 nodes, in node blocks a(I, J) = a[I * MAXN + J] (I the row node):
//
//   first rule   the exact 11-point rule of degree 4 (TETG11_EXACT) for 5,
//                8 and 11 nodes, whose bubbles (quartic, cubic on the faces)
//                a lower rule misses, TETG4 otherwise, the element's kernel:
//                CNV  rho H_I (u . grad H_J)          convection (Picard)
//                VSC  mu grad H_I . grad H_J          viscosity
//                CND  k grad H_I . grad H_J           conduction
//                AMS  rho H_I H_J                     mass
//                ANW  rho d_ab H_I H_J                Newton blocks (on request)
//                GR   grad_a H_I HP_K                 mixed form only
//                FB   rho g_a (1 + BETA TETAO) H_I    body force, all three axes
//   diagonals    DG(I) = sum_J |CNV(I, J)| + |VSC(I, J)|
//   second rule  TETG4 (4, 10 and 11 nodes), TETG11_EXACT (5: the quartic
//                coupling exact, as the body force, so that a linear pressure
//                balances the body force), the centroid with weight 1 (8;
//                its coupling DV on the first rule), the element's kernel at
//                every point:
//                PEN  lambda grad_a H_I grad_b H_J    penalty (lambda > 0)
//                DV   H_I grad_a psi_K                mixed form only, psi
//                                                     the linear corner functions
//                                                     in the kernel's vertex order
//                                                     (FUNTE4 for 4 and 5 nodes,
//                                                     GRADT4 for 8, 10 and 11)
//                GP   -grad_a H_I psi_K               on request (gradient)
//                LP   grad psi_K . grad psi_L         on request (gradient)
//   faces        the traction t = -p n + mu (grad v) n of the current values
//                at the three points of each loaded face, with n the outward
//                normal whatever the order of the record's nodes, into FS;
//                mu (grad v)^T n at the same points of a face on request
//                (transposed_face), into FT.
//
// Every volume integral is taken with |det J|: a cell whose corners run the
// other way round (mirrored) gives the same blocks, and so the same forces
// and the same system, as the cell in the kernel's corner order.
//
// Values are handed to the kernels in their own layout: UC holds u(1..n),
// v(1..n), w(1..n), then the pressure slots. Fixed storage for 11 nodes;
// nothing is allocated.
#pragma once
#include <cstdint>

#include "base/step_context.hpp"
#include "elements/kernels/tet_kernel.hpp"
#include "legacy/spatial/condensation.hpp"

namespace golt::older_tet {

inline constexpr int MAXN = 11;
inline int ix(int I, int J) { return I * MAXN + J; }

struct Options {
  int n = 4;          // nodes of the element
  int npres = 4;      // pressure slots
  double rho = 0.0, mu = 0.0, k = 0.0;
  double lambda = 0.0;         // penalty factor: > 0 forms PEN
  bool mixed = false;          // forms GR and DV
  bool newton = false;         // forms ANW
  bool gradient = false;       // forms GP and LP
  double g[3] = {0.0, 0.0, 0.0};
  double body_factor = 1.0;    // 1 + BETA TETAO
};

// The four corners of row in an order whose map with corner 4 at the origin
// of the volume coordinates (the 10-node kernel, the sub-hexahedra of the
// macro elements) has a positive determinant: corners 1 and 2 exchanged when
// (x2 - x1) . ((x3 - x1) x (x4 - x1)) > 0, the order of the 4-node kernel.
// CORD(3, NP) the coordinates.
void corner4_order(const std::int32_t* row, const double* CORD, std::int32_t* out);

// Material and step terms of the penalty-flow bodies TETBD0 and HEXEM0.
struct PenaltyFlow {
  double GUSM = 0.0, AMI = 0.0, BETA = 0.0, TETAO = 0.0;
  double g[3] = {0.0, 0.0, 0.0};  // body acceleration along x, y, z
  double PENALT = 0.0, DT = 1.0, ALFA = 1.0;
  std::int32_t NSTAC = 1, INDSYM = 0;
  // The control block's density, viscosity, expansion, reference
  // temperature, body force (the fluid card's x, y, z) and penalty factor;
  // the step's DT, NSTAC and INDSYM; the iteration's ALFA.
  void from(const StepContext& s, const IterationState& it);
};

// The macro element of TETLP0 and HEXLP0 over a 4-node tetrahedron: the
// corners (in corner4_order) gathered through the shared scaffolding, then
// the generated nodes 5-10 on the edges 1-2, 2-3, 1-3, 1-4, 2-4, 3-4, and for
// HEXLP0 also 11-14 at the centroids of the faces 123, 124, 134, 234 and 15
// at the centroid. Values (nd a node: u, v, w, and p when nd = 4) and
// coordinates of a generated node are the means of its corners', and a
// generated value is fixed when all its corners' are (IDKOD). The edge and
// face nodes are shared with the neighbours: their increments follow their
// corners (ties); the centroid's free values are the element's own (inner,
// to be condensed).
struct MacroElement {
  int nd = 3;
  int generated = 6;  // 6 or 11
  std::int32_t corners[4] = {0, 0, 0, 0};
  double X[TET_MAXNOD * 3] = {};
  double VN[15 * 4] = {}, VO[15 * 4] = {};
  std::int32_t LM[16] = {};      // equation numbers of the corners' values
  std::int32_t KOD[15 * 4] = {};
  Tie ties[30];
  int nt = 0;
  int inner[3] = {0, 0, 0};
  int ni = 0;
  void build(const StepContext& s, std::int32_t e);
};

class Blocks {
 public:
  void begin(const Options& o);
  // Both point loops of element e: X(21, 3) its coordinates, UC its current
  // values in the kernels' layout.
  void domain(std::int32_t e, const double* X, const double* UC);
  // The face of record rec (8 words: element, three nodes) on the element
  // whose corners are row[0..3]: false when the record does not name three
  // of them (nothing added). CORD(3, NP) the current coordinates.
  bool face(const std::int32_t* rec, const std::int32_t* row, const double* CORD);
  // The part of the fluid's traction that the reaction of the Laplacian
  // form leaves out, mu (grad u)^T n of the current values, on the face of
  // the three corners NODES (global numbers) of the element, at the same
  // three points, n the outward normal, into FT: false when they are not
  // three of its corners (nothing added).
  bool transposed_face(const std::int32_t* nodes, const std::int32_t* row, const double* CORD);
  // The flux of the current values through the element's face opposite its
  // corner `off` (0-based, row order), weighted by the linear corner
  // functions of the coupling DV: FLUX[K] += int psi_K u . n dA, n the
  // outward normal, on the 7-point rule of the face, mapped by the element's
  // own functions (a curved face of 10-node cells included) and its volume
  // factor, so that -int u . grad psi_K + FLUX[K] is int psi_K div u to the
  // rules' rounding. After domain() of the element.
  void normal_flux(int off, double* FLUX);

  Options o;
  double CNV[MAXN * MAXN], VSC[MAXN * MAXN], CND[MAXN * MAXN], AMS[MAXN * MAXN];
  double ANW[9][MAXN * MAXN], PEN[9][MAXN * MAXN];
  double GR[3][MAXN * MAXN], DV[3][MAXN * MAXN];
  double GP[3][MAXN * MAXN], LP[MAXN * MAXN];
  double DG[MAXN];
  double FB[3][MAXN], FS[3][MAXN], FT[3][MAXN];
  double volume = 0.0;  // of the element, from the first rule

 private:
  // The three points of the face of corners NODES (global numbers) on the
  // element of corners ROW[0..3]: the kernel's outputs at each, then
  // F(A, sign, n): the point's share of the face's area, the sign of the
  // kernel's traction (-1 where it returns -t) and the outward unit normal.
  template <class F>
  bool face_points(const std::int32_t* nodes, const std::int32_t* row, const double* CORD, F&& f);

  std::int32_t e_ = 0;
  const double* X_ = nullptr;
  const double* UC_ = nullptr;
  TetIn in_;
  TetOut out_, lin_;
};

}  // namespace golt::older_tet
