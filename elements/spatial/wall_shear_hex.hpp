// WSSHEX: the wall shear stress of one 8-node hexahedron, added into the
// nodal array SHEAR by the hexahedron loops once per element.
//
// On every wall face of the element (wall_faces.hpp: all four corners wall
// nodes by their codes as read) the kernel FUNHEX gives, at the face points
// of the order-NGAUSS rule, (n . grad) v_t, the derivative along the outward
// unit normal n of the tangential part of the velocity; with the tangential
// part of (grad u)^T n added (add_turning_shear, wall_faces.hpp: zero on a
// wall at rest, u_t / R on a turning cylinder) that makes tau, the shear
// rate of the fluid, the tangential part of (grad u + grad u^T) n. The m-th
// face point (free coordinates (p_j, p_k), j outer, k inner) belongs to the
// m-th corner of the face in HEX_WALL_FACE order: with NGAUSS = 2 that is the
// point nearest the corner. Each corner N receives
//
//   SHEAR(1..3, N) -= MU tau / INDEL(N),
//
// so that over all elements SHEAR(., N) is the mean of -MU tau over the wall
// faces at N (INDEL counted by WALLHX from the same codes): the stress of the
// flow on the wall, along the near-wall flow. Gauss weights and the area
// factor do not enter. With NGAUSS = 1 the face centre goes to the first
// corner only; face points beyond the fourth have no corner and are not
// evaluated. Faces through which a prescribed velocity flows (inlets and
// outlets with a prescribed profile) are no wall faces (WallRule).
#pragma once
#include <cstdint>

#include "base/step_context.hpp"
#include "base/work_array.hpp"
#include "elements/kernels/hexahedron.hpp"
#include "elements/spatial/wall_faces.hpp"

namespace golt {

struct WallShearHex {
  const std::int32_t* NEL = nullptr;  // (NDIM + 1, NET) element table
  IView2 IDKOD;                       // (6, NP) codes as read: the wall marks
  const WallRule* RULE = nullptr;     // the flow test of the faces (null: none)
  const double* X = nullptr;          // (21, 3) the element's coordinates
  const double* U = nullptr;          // the element's current values (u, v, w, 8 p, T)
  double MU = 0.0;                    // viscosity
  std::int32_t NDIM = 8;              // nodes of the element (the kernel's NNOD)
  std::int32_t LANG = 1;              // ISRPS
  std::int32_t LISTING = 56;          // listing unit
  std::int32_t SWITCH = 0;            // upwind switch of the caller
  std::int32_t NGAUSS = 2;            // face points per direction (the domain rule's, hex_transposed_reaction)
  std::int32_t IEL = 0;               // element number (its row of NEL)
  double* SHEAR = nullptr;            // (3, NP)
  const std::int32_t* INDEL = nullptr;  // (NP) wall faces per node
  // (3, NP) the loop's wall forces (hex_transposed_reaction).
  double* SILE = nullptr;
  // hex_transposed_reaction: the nodes whose INDEL is 0 take none (TOTFOR,
  // whose nodes off the walls take no force), but the components SLIP (3,
  // NP) marks, when given (a slip wall's prescribed components).
  bool WALL_NODES_ONLY = false;
  const unsigned char* SLIP = nullptr;
};

// H is the caller's kernel work point (its outputs are overwritten).
void WSSHEX(const WallShearHex& a, HexPoint& H);

// The part mu (grad u)^T of the stress that the Laplacian-form reactions of
// a loop leave out, as the reaction of the stress form: for each node N of
// element IEL and each velocity component c prescribed there by IDKOD,
// SILE(c, N) -= the integral over the element of mu (grad u)^T : grad (H_N
// e_c) (add_transposed_reaction, wall_faces.hpp), on the domain rule of
// order NGAUSS with the viscosity MU (nothing when SILE is null). Summed
// over the elements round N it is, for the exact flow, the face integral of
// H_N mu (grad u)^T n over the boundary faces at N, and for the discrete one
// the consistent reaction, which the face integral of the element's own
// gradient is not (a cylinder moving through a coaxial one, where the part
// is 0, got about 2 % of spurious drag from it). For the callers that form
// the element's reactions (HEXA3D's and ELAL3D's forces passes, TOTFOR).
void hex_transposed_reaction(const WallShearHex& a, HexPoint& H);

// WSSH21: the same for a cell row of the cell loops (a prism in the 8-node
// layout), through FUNH21 with eight pressure functions: the kernel takes
// the prism's collapsed corners without a volume test, and the collapsed
// face is no wall face.
void WSSH21(const WallShearHex& a, HexPoint& H);

// SHEAR of the state the step accepts, for the explicit-implicit step of
// 8-node hexahedra (EXIM3D), which does not accumulate it: WALLHX, SHEAR
// cleared, then WSSHEX for every element with a wall face from the current
// coordinates and velocities, viscosity AMI, the order-NGAUSS face points.
// Other tables leave SHEAR as it is. Run by the iteration driver after the
// step (the dispatch entry's wall_shear).
void hex_wall_shear(StepContext& s, IterationState& it);

}  // namespace golt
