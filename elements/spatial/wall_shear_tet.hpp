// Wall faces and wall shear stress of tetrahedral meshes (4, 10 and 11 nodes).
//
// WALTET counts, for every node, the element faces that lie on the wall;
// WSSTET adds one element's wall-face contributions into SHEAR(3, NP),
// divided by that count, so that after an element loop every wall node holds
// the mean over its wall faces of the wall shear stress
//
//   tau_w = -mu [(n . grad) v_t + ((grad u)^T n)_t]
//
// with n the outward unit normal of the face and v_t = sum_i H_i t_i the
// element's velocity field with each node's velocity reduced to its part
// tangential to the face (PERPAX): the tangential part of the fluid's
// viscous traction mu (grad u + grad u^T) n (add_turning_shear,
// wall_faces.hpp; the second term is zero on a wall at rest). The gradient is that of the element's own
// shape functions (FUNTE4, FUNT10, FUNT11) at the face point, so a 10-node
// cell gives the exact shear of a quadratic profile. For plane Poiseuille
// flow u(y) along x over the wall y = 0 this is mu du/dy, pointing along the
// flow.
//
// A wall node is a node whose three velocity codes as read (IDKOD) are
// non-zero (wall_node, shared with the hexahedral wall faces); a wall face is
// a face on the boundary of the mesh (held by one element only) whose three
// corners are wall nodes and through which no prescribed velocity flows
// (WallRule, wall_faces.hpp: an inlet or outlet with a prescribed profile is
// no wall; a sliding or moving wall is). An inner face whose corners all lie on walls (next
// to an edge where two walls meet, or across a channel one cell wide) is no
// wall face: its normal points into the fluid, and counting it would pull the
// nodes' mean towards zero. A wall face of a blind element, one whose four
// corners are all wall nodes (it fills a corner between two walls and sees
// only their values), counts at a node only when no face of a seeing element
// holds that node. Only the four corners (the first
// four words of an element row) define the faces, whatever NDIM is. Faces in
// test order, corners by local number, with point K of the 3-point triangle
// rule TRIG3 (a_K, b_K) in volume coordinates with corner 1 at the origin:
//
//   face 1 (1, 3, 4): (0, a_K, b_K)      face 3 (1, 2, 3): (a_K, b_K, 0)
//   face 2 (1, 2, 4): (a_K, 0, b_K)      face 4 (2, 3, 4): (a_K, b_K, 1-a_K-b_K)
//
// On 4-node cells the value of point K goes to the face corner it lies next
// to (the K-th corner of faces 1-3; corners 4, 2, 3 of face 4); the linear
// field's value is the same everywhere on the face. Quadratic cells (10 and
// 11 nodes) give every node of a wall face, its three corners and its three
// edge nodes, the value of their own field at that node, so that corners and
// edge nodes alike hold the mean over their wall faces. Each such node of a
// wall face gets one contribution per face, no area or weight enters. A face
// of zero area (no normal) adds nothing.
//
// The coupled loop (TETR3D) does not accumulate SHEAR as it goes:
// tet_wall_shear fills it once from the state the step accepts.
//
// WSSPNT (one face point as a routine) and TRIFPT (the face-point map) are
// the pieces of WSSTET that no loop calls on its own; all three go through
// tet_wall_point. Nothing is allocated; no state survives a call.
//
// Arrays: X(21, 3) element coordinates column-major (tet_kernel.hpp); V the
// element values in the element layout of the segregated loop: u of nodes
// 1..NDIM, then v, then w (then pressures, not read); CCORD(3, NP) current
// coordinates; SHEAR(3, NP); INDEL(NP); NEL(NDIM + 1, NET); IDKOD(6, NP).
#pragma once
#include <cstdint>

#include "base/step_context.hpp"
#include "base/work_array.hpp"
#include "elements/kernels/tet_kernel.hpp"
#include "elements/spatial/wall_faces.hpp"

namespace golt {

// Local corners of the four faces, in test order.
inline constexpr int TET_WALL_FACE[4][3] = {{1, 3, 4}, {1, 2, 4}, {1, 2, 3}, {2, 3, 4}};
// Local edge nodes of the four faces of a quadratic cell (edge nodes 5 (1-2),
// 6 (2-3), 7 (3-1), 8 (1-4), 9 (2-4), 10 (3-4)): those between the face's
// corners 1-2, 2-3 and 3-1 of TET_WALL_FACE.
inline constexpr int TET_FACE_EDGE_NODE[4][3] = {{7, 10, 8}, {5, 9, 8}, {5, 6, 7}, {6, 10, 9}};

// Point K (1..3) of face F (1..4) as (R, S, T) with corner 1 at the origin,
// W = 1/3 (TRIG3). NDIM is not read. Any other F leaves every output as it is.
void TRIFPT(double& R, double& S, double& T, double& W, std::int32_t K, std::int32_t NDIM,
            std::int32_t F);

// Unit normal n of the triangle of the global nodes NODF(1..3) from CCORD,
// turned away from the mean of the element's four corners in X. False for a
// triangle of zero area (n then unusable).
bool outward_normal(const std::int32_t* NODF, const double* CCORD, const double* X, double n[3]);

// The face evaluation: the element kernel of NDIM (4, 10 or 11 nodes; others
// stop the run) at the point (R, S, T) (corner 1 at the origin) into `out`,
// and TAU = (n . grad) v_t + ((grad u)^T n)_t with n the unit normal of the face of the global
// nodes NODF(1..3), from CCORD, turned away from the element's corners in X.
// IPRES = 1 asks the 4-node kernel for one constant pressure function
// (HP(1) = 1). Returns false, with TAU = 0, for a face of zero area.
bool tet_wall_point(std::int32_t NDIM, const double* X, const double* V, const std::int32_t* NODF,
                    const double* CCORD, double R, double S, double T, std::int32_t NBREL,
                    std::int32_t IPRES, TetOut& out, double TAU[3]);

// WALTET: INDEL(1..NP) := the number of wall faces, over elements 1..NET, that
// hold each node (corners, and for NDIM 10 or 11 the faces' edge nodes too),
// and WFACE(1..NET) the wall faces of each element (bit f-1
// for face f of TET_WALL_FACE), which WSSTET reads; RULE tells the faces
// through which the fluid flows. Scratch kept between calls
// (the faces with wall corners, sorted to find the inner ones) makes it
// non-reentrant.
void WALTET(IView2 NEL, std::int32_t* INDEL, std::int32_t NET, std::int32_t NP, std::int32_t NDIM,
            IView2 IDKOD, std::uint8_t* WFACE, const WallRule& RULE);

// WSSTET for element NBREL: SHEAR(c, N) -= AMI * TAU_c / INDEL(N) at each
// corner N of each wall face (WFACE from WALTET), TAU from the face point next
// to that corner; for NDIM 10 or 11 at each corner and edge node N of each
// wall face, TAU at N. The arguments of the original list that it never reads
// (scratch words, the prescribed-value tables, the caller's flags) are left
// out, and the wall faces come from WALTET instead of the codes; the kernel
// arrays it used as scratch are its own.
void WSSTET(IView2 NEL, std::int32_t NDIM, const std::uint8_t* WFACE, const double* X,
            const double* V, double AMI, double* SHEAR, const std::int32_t* INDEL, std::int32_t NBREL,
            const double* CCORD);

// WSSPNT: one face point, in the argument order of the original list less its
// unread words. out.H, out.G (the derivative array), out.HP and out.DET from
// the element kernel at (R, S, T) (for 4 nodes H = (1-R-S-T, R, S, T), HP(1) =
// 1 when IPRES = 1, DET = det J x 0.1666666716337204); TAU = (n . grad) v_t
// + ((grad u)^T n)_t of the face NODF, without viscosity and without adding to SHEAR. Returns false
// for a face of zero area (TAU = 0).
bool WSSPNT(double R, double S, double T, const double* X, const double* V, std::int32_t NDIM,
            double TAU[3], const std::int32_t* NODF, TetOut& out, std::int32_t IPRES,
            const double* CCORD);

// SHEAR of the state the step accepts, for the tetrahedral tables of the
// coupled loop (4, 5, 10, 11 nodes; other kinds leave it as it is): WALTET,
// SHEAR cleared, then WSSTET for every element with a wall face from the
// current coordinates and velocities, viscosity AMI. 5-node cells give the
// linear field of their corners. Run by the iteration driver after
// convergence (the dispatch entry's wall_shear).
void tet_wall_shear(StepContext& s, IterationState& it);

// The part of the fluid's traction that the Laplacian form leaves out of a
// tetrahedron's nodal wall forces, for the forces pass of the coupled loop:
// for each node N of element IEL and each velocity component c prescribed
// there (the codes CODES = IDKOD(6, NP)), SILE(c, N) -= the integral over
// the element of mu (grad u)^T : grad (H_N e_c) = mu du_j/dx_c dH_N/dx_j.
// Summed over the elements round N, this is what the reaction of the
// equations' stress form, mu (grad u + grad u^T), adds to that of their
// Laplacian form: for the exact flow the face integral of H_N mu (grad u)^T
// n (grad div u = 0), but for the discrete one the consistent reaction,
// which a face integral of the discrete gradient is not (on a sphere moving
// through the fluid, where the part is 0, the face integral put 2 % of the
// drag on a coarse mesh). ROW holds the element's NDIM nodes, X(21, 3) their
// coordinates, V its values in the loop's layout (u of nodes 1..NDIM, then
// v, w). A 5-node cell takes the linear field of its corners, as its wall
// shear does.
struct TetTransposedReaction {
  const std::int32_t* CODES = nullptr;
  double MU = 0.0;
  double* SILE = nullptr;
};
void tet_transposed_reaction(const TetTransposedReaction& a, std::int32_t IEL, const std::int32_t* ROW, int NDIM,
                             const double* X, const double* V);

// The element kernel of NDIM (4, 10 or 11 nodes; others stop the run) at the
// point (R, S, T) (corner 1 at the origin) into `out`: shape functions,
// their gradients, the volume factor DET.
void tet_point(std::int32_t NDIM, const double* X, const double* V, double R, double S, double T,
               std::int32_t NBREL, std::int32_t IPRES, TetOut& out);

}  // namespace golt
