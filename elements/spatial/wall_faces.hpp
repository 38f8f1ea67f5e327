// Wall faces of 8-node hexahedra: which faces of an element row lie on the
// wall, and WALLHX, the count of wall faces at every node that the wall-shear
// and wall-force routines divide or select by. WallRule, the test that tells
// a wall face from a face through which the fluid flows, is shared by every
// route that finds wall faces or wall sides (hexahedra, prisms, tetrahedra,
// the plane loops and the plane result files).
//
// A wall node is a node whose three velocity codes as read (IDKOD(1..3, N))
// are all non-zero: every velocity component is fixed or prescribed, so it
// has no equation in the input numbering. The marks come from the codes and
// not from ID, because the segregated passes renumber ID per pass (in the
// pressure pass no node has a velocity equation). A wall face is a face whose
// four corners are wall nodes and through which no prescribed velocity flows
// (WallRule): an inlet or an outlet with a prescribed profile has all its
// nodes fixed too, but it is no wall, and counting it would pull the mean of
// its ring nodes towards the near-zero shear of the section.
//
// The table is read in the 8-node layout (words 1-8 of a row; rows of 9, 20
// or 21 nodes have their corners there too):
// - a row whose fifth word is 0 (a tetrahedron in an 8-node table) has no
//   faces here; a corner word 0 is never a wall node;
// - a face with fewer than three distinct corners is no face: the face 3-4-8-7
//   of a prism row (word 4 = word 3, word 8 = word 7) collapses to an edge and
//   is not counted, while the prism's two triangles (a repeated corner) are;
//   a repeated corner counts once per place, since the wall-shear routines
//   hand it one share per place of the face.
#pragma once
#include <cstdint>
#include <vector>

#include "base/step_context.hpp"
#include "base/work_array.hpp"
#include "elements/element_topology.hpp"

namespace golt {

// The flow test of wall faces. A face whose nodes are all wall nodes is a
// flow face, not a wall face, when at one of the nodes given the prescribed
// velocity relative to the face's own motion has a normal component of more
// than FLOW_SHARE of its magnitude (it crosses the face at more than 30
// degrees to its plane):
// - on a node at rest, the velocity its prescribed-value records give at any
//   time of their time functions' tables: the sum over its components of
//   value times function, which between the tables' points runs along a
//   straight line (components sharing one function keep one direction), so
//   that a function that is zero at some times (a ramp, a pulse) leaves an
//   inlet an inlet and components on different functions are judged
//   together, as the wall has them; and the velocity the step holds at the
//   node, which covers values that come from no record (the inflow sections
//   of the wall motions, a fixed value given as initial value);
// - on a node that the mesh moves (its mesh velocity over the step not
//   zero), the prescribed velocity over the step, the mean of the step's
//   value and the last step's (the value less half of what its records
//   changed, MODMOT = 1's inflow factor included), less the mesh velocity,
//   which is the mean motion over the step; it must also cross by more
//   than FLOW_SHARE of the node's mean prescribed speed over the step, of
//   its mesh speed and of half the change of its prescribed velocity over
//   the step (by less than which a wall moving with the mesh differs from
//   the step's mean motion). A wall whose prescribed velocity is its own
//   motion thus stays a wall at its turning points too (where the step's
//   value and the step's mean motion differ by about as much as they are
//   large), and an inlet on a moving mesh an inlet but where its mean
//   inflow over a step falls below about half the mesh's speed there, as
//   it passes through zero. A moving node without
//   records carries the velocity the wall or chamber motion gives it, its
//   wall's own, and never makes a flow face. The mesh velocity is that of
//   the loops (VMESH) when they take one; a plane mesh that the wall motion
//   moves under IALE = 0, whose loops see none, has its step's motion
//   (CCORD - CORDO) / DT from the step start the iteration driver keeps for
//   the rule.
// Faces of sliding walls (a Couette plate: tangential prescribed velocity,
// on one time function or several) and of walls that move normal to
// themselves with the mesh stay walls. The share is generous, so that the
// facets of a curved sliding wall (whose nodal velocities lean off the flat
// face by half the facet angle) stay walls.
//
// A default rule knows no prescribed values: every face whose nodes are all
// wall nodes is then a wall face (the library routines that are handed no
// step). Built from the step by of_step (the scratch is kept from call to
// call and reused: not reentrant).
inline constexpr double FLOW_SHARE = 0.5;

class WallRule {
 public:
  // The rule of the step: its prescribed-value records and time functions,
  // the current prescribed values (GNODE), the current coordinates and, when
  // the mesh moves (IALE 1 or 2, or a wall or chamber motion), the mesh
  // velocity of the step. It is also kept as the rule in force for the
  // result files of the step.
  static const WallRule& of_step(const StepContext& s);
  // The last rule built, when it was built for these node records (NP
  // nodes, GNODE), else the default rule.
  static const WallRule& in_force(std::int64_t NP, const double* GNODE);
  // The default rule.
  static const WallRule& none();

  // The current coordinates CCORD(3, NP) the rule judges faces by (null for
  // the default rule).
  const double* coordinates() const { return CCORD_; }

  // True when a prescribed velocity flows through the face of the given
  // nodes (1-based numbers; 0 words are skipped) whose corners CORNERS(0..
  // NCORNER-1) span it in cyclic order (2 corners: a plane side, whose
  // normal lies in the plane). A face without area crosses nothing.
  bool flows_through(const std::int32_t* nodes, int count, const std::int32_t* corners, int ncorner) const;
  // The same test of a plane side that carries the unit normal of its own
  // curve at each of its nodes (NORMALS(2, COUNT), a 9-node element's side
  // through its mid-side node): a side of a ring that turns, coarse as it
  // may be (4 elements around, whose chords lean 45 degrees off the
  // circle's tangent at the corners), is judged against the circle's
  // normal and stays a wall.
  bool flows_through_normals(const std::int32_t* nodes, int count, const double* normals) const;

  // Whether the wall of the given nodes moves: one of them has a prescribed
  // velocity that is not zero at this step (a sliding or turning wall, or
  // one that moves with the mesh). The default rule knows no step: false.
  bool moves(const std::int32_t* nodes, int count) const;

 private:
  struct Velocity {
    double v[3];
  };
  bool node_crosses(std::int64_t N, const double n[3]) const;

  std::int64_t NP_ = 0;
  int dims_ = 3;
  const double* CCORD_ = nullptr;
  const double* GNODE_ = nullptr;
  const double* VMESH_ = nullptr;
  // Per node, from first_[N - 1] to first_[N]: the prescribed velocity at
  // the points of its time functions' tables, in time order (one entry: a
  // direction that only its size changes).
  std::vector<std::int32_t> first_;
  std::vector<Velocity> path_;
  std::vector<double> step_change_;    // 3 NP: what the records changed since the last step
  std::vector<double> mesh_velocity_;  // 3 NP: the step's motion the loops do not see
};

// The fluid's traction on a wall. The loops' equations are in the Laplacian
// form: at a wall they give mu (grad u) n - p n, and the wall shear that the
// routines form from the velocity field is the tangential part of
// mu (grad u) n, the normal derivative of the tangential velocity. The
// fluid's traction is mu (grad u + grad u^T) n - p n. The two differ by
// mu (grad u)^T n: on a wall at rest (and on a flat wall sliding along
// itself) that part is zero, since it holds only derivatives along the wall
// of the wall's own velocity; on a curved wall that moves along itself it is
// not (mu u_t / R on a turning cylinder of radius R). Every wall routine
// adds it through these two helpers.
//
// G[i][j] = du_i/dx_j at a point of a wall face (DIMS 2 or 3; in the plane
// the third row and column are not read), N the face's unit normal.

// OUT = (grad u)^T n: OUT_i = sum_j G[j][i] n_j.
inline void transposed_traction(const double (&G)[3][3], const double* n, int dims, double* out) {
  for (int i = 0; i < 3; ++i) out[i] = 0.0;
  for (int i = 0; i < dims; ++i)
    for (int j = 0; j < dims; ++j) out[i] += G[j][i] * n[j];
}

// TAU += the tangential part of (grad u)^T n: the normal derivative of the
// tangential velocity, (n . grad) v_t, becomes the shear rate of the fluid,
// the tangential part of (grad u + grad u^T) n.
inline void add_turning_shear(const double (&G)[3][3], const double* n, int dims, double* tau) {
  double t[3];
  transposed_traction(G, n, dims, t);
  double tn = 0.0;
  for (int i = 0; i < dims; ++i) tn += t[i] * n[i];
  for (int i = 0; i < dims; ++i) tau[i] += t[i] - tn * n[i];
}

// Faces with prescribed velocities. The reaction of a prescribed velocity
// component is that component of the fluid's traction, on every face (plane
// side) of the mesh's boundary at whose nodes some velocity component is
// prescribed: a wall, a slip wall or symmetry plane (the normal component
// alone), an inlet, an outlet held parallel. The loops' Laplacian-form
// reaction lacks mu (grad u)^T n of it (transposed_traction); the force
// routines add that part on these faces, to the prescribed components only
// (a free component has no reaction). On a slip wall it is
// mu du_n/dn = -mu div_t u_t, which is not zero where the tangential speed
// varies along the wall. A face whose nodes have every velocity component
// prescribed and that does not move (WallRule::moves) is left out: there
// (grad u)^T n vanishes with the wall's own velocity.
//
// CODES is IDKOD(STRIDE, NP), the codes as read (not ID, which the
// segregated passes renumber; STRIDE 6 in the node records); DIMS the
// velocity components (2 or 3), c of them 0-based.
inline bool prescribed_component(const std::int32_t* CODES, std::int64_t N, int c, int stride = 6) {
  return CODES[stride * (N - 1) + c] != 0;
}

// The part mu (grad u)^T of the stress that the Laplacian form leaves out,
// as the reaction of the stress form mu (grad u + grad u^T), at one point
// of a cell's volume rule: for each node N = ROW[i] (i < K; words below 1
// skipped) and each velocity component c that TAKES(N, c) names (the
// prescribed ones, 0-based c), SILE(c, N) -= W sum_j G[j][c] dH(i, j), the
// point's share of mu (grad u)^T : grad (H_N e_c). G[j][b] = du_j/dx_b at
// the point, dH(i, j) = dH_i/dx_j, W the point's weight times its volume
// factor and mu. Summed over the cells round N, that is the face integral
// of H_N mu (grad u)^T n for the exact flow (grad div u = 0), and for the
// discrete one the consistent reaction, which a face integral of the cells'
// own gradient is not. Shared by the loops of every cell shape.
template <class Gradient, class Takes>
void add_transposed_reaction(const std::int32_t* ROW, int K, const Gradient& dH, const double (&G)[3][3], double W,
                             const Takes& TAKES, double* SILE) {
  for (int i = 0; i < K; ++i) {
    const std::int32_t N = ROW[i];
    if (N < 1) continue;
    double* sile = SILE + 3 * static_cast<std::int64_t>(N - 1);
    for (int c = 0; c < 3; ++c) {
      if (!TAKES(N, c)) continue;
      double t = 0.0;
      for (int j = 0; j < 3; ++j) t += G[j][c] * dH(i, j);
      sile[c] -= W * t;
    }
  }
}

// Whether the face of the given nodes (1-based, 0 words skipped) takes the
// part: some node has a prescribed velocity component, and not every one of
// them is prescribed on a face at rest.
bool takes_transposed_traction(const std::int32_t* CODES, int dims, const std::int32_t* nodes, int count,
                               const WallRule& RULE, int stride = 6);

// The faces of the element table NEL(NDIM + 1, NET) of kind (NETIP, NDIM),
// built when the table's words change and kept between calls (the force
// routines run once a step on the same table). Not reentrant.
const FaceIndex& boundary_face_index(std::int32_t NETIP, std::int32_t NDIM, std::int32_t NET,
                                     const std::int32_t* NEL);

// Whether the face of the given corners (1-based, repeats allowed) is held
// by one element of INDEX alone: a face of the mesh's boundary.
bool on_mesh_boundary(const FaceIndex& INDEX, const std::int32_t* corners, int count);

// Corners of the six faces in table order (local node numbers of the row):
// face 1 r = +1, 2 r = -1, 3 s = +1, 4 s = -1, 5 t = +1, 6 t = -1. In every
// face the second and third corners are the ends of a diagonal.
inline constexpr int HEX_WALL_FACE[6][4] = {{8, 4, 5, 1}, {7, 3, 6, 2}, {6, 2, 5, 1},
                                            {7, 3, 8, 4}, {3, 2, 4, 1}, {7, 6, 8, 5}};

// Node N (0 for an empty word) is a wall node by its velocity codes.
inline bool wall_node(IView2 IDKOD, std::int64_t N) {
  return N != 0 && IDKOD(1, N) != 0 && IDKOD(2, N) != 0 && IDKOD(3, N) != 0;
}

// The wall faces of one element row (ROW = NEL(1.., IE), at least 8 words):
// bit f-1 is set for each wall face f of HEX_WALL_FACE (its four corners
// wall nodes, and no flow through it by RULE).
unsigned hex_wall_faces(const std::int32_t* ROW, IView2 IDKOD, const WallRule& RULE);

// INDEL(1..NP) := the number of wall faces, over the elements 1..NET of NEL
// (NDIM + 1, NET), that contain each node. NDIM below 8 stops the run.
void WALLHX(IView2 NEL, std::int32_t* INDEL, std::int32_t NET, std::int32_t NP,
            std::int32_t NDIM, IView2 IDKOD, const WallRule& RULE);

// The plane element of row ROW (corners in words 1-4, mid-side nodes 5 (1-2),
// 6 (2-3), 7 (3-4), 8 (4-1) when NNOD is 8 or 9): whether its side between
// corners A and B (0-based) carries a prescribed flow through it by RULE.
bool plane_side_flows(const std::int32_t* ROW, std::int32_t NNOD, int A, int B, const WallRule& RULE);

}  // namespace golt
