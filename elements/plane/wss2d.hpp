// WSS2D: the wall shear quantity of one plane element, accumulated into the
// nodal array SHEAR(3,NP).
//
// A wall corner is a corner node whose two velocity components both carry no
// equation (fixed or prescribed); a wall side joins two wall corners and
// carries no prescribed flow through it (plane_side_flows, the rule of the
// spatial wall faces: an inlet or outlet with a prescribed profile is no
// wall side, a sliding or moving wall is). On
// every wall side the kernel, in side mode 1, gives at each point of the side
// rule the normal derivatives DUDN, DVDN of the tangential velocity; with
// the tangential part of (grad u)^T n added (add_turning_shear,
// wall_faces.hpp: zero on a wall at rest, u_t / R on a turning cylinder)
// they make the shear rate of the fluid tau, the tangential part of
// (grad u + grad u^T) n, and each of the side's two corners receives
//
//   SHEAR(1..2, a) -= 1/2 w_i mu tau / INDEL(a)
//
// with mu the material's viscosity (q.AMI), or, when `casson` (INDAMI = 1),
// the shear-thinning law's at the side point's shear rate
// (casson_point_viscosity, the evaluation of the element loops),
// so that a corner holds the mean of the fluid's wall shear over the side (the weights of
// the side rule sum to 2), averaged over the INDEL(a) elements that contain
// it. The side rule is the Gauss rule of order NGAUSS when PENALT <= 1 and
// NGAUSS - 1 otherwise. Called by ELEM2D for every element in every
// iteration, before the element is assembled; the driver clears SHEAR at the
// start of each iteration.
#pragma once
#include <cstdint>

#include "elements/kernels/quad2d.hpp"

namespace golt {

class WallRule;
class FaceIndex;

// NEL row of the element (its first four words the corner nodes), ID(6,NP),
// SHEAR(3,NP), INDEL(NP), RULE the flow test of the sides. `q` carries the
// kernel inputs of the element (UE, X, Y, NNOD, AMI = mu, PENALT, INDAX, AKT,
// GUSM, IUPW, IEL, IIZLAZ); its point, side mode and outputs are overwritten.
// `casson`: mu of every side point from the shear-thinning law.
void WSS2D(const std::int32_t* NEL_row, const std::int32_t* ID, Quad2dPoint& q, double* SHEAR,
           const std::int32_t* INDEL, std::int32_t NGAUSS, const WallRule& RULE, bool casson);

// The part of the fluid's traction that the Laplacian-form reactions of
// FORC2D leave out, on the element's sides that lie on the mesh's boundary
// (held by no other element of BOUNDARY) and carry a prescribed velocity
// component (takes_transposed_traction, wall_faces.hpp: a wall that moves,
// a side a prescribed velocity crosses, a slip wall or symmetry line, an
// outlet held parallel; a side whose nodes are all fixed at rest is left
// out): SILE(c, a) -= the integral along the side of H_a mu ((grad u)^T n)_c
// / D for each component c prescribed at node a by CODES (IDKOD(6, NP), the
// codes as read), on the Gauss rule of order ORDER (D FORC2D's divisor;
// about the axis the loops' measure holds no radius, and neither does this
// integral; the axis itself, x = 0 along the side, takes none). The part is
// mu u_t / R on a turning cylinder, mu du_n/dn in the normal component where
// the prescribed velocity crosses the side or the tangential speed varies
// along a slip wall. `q` and `casson` as for WSS2D, its side mode restored.
void add_turning_wall_forces(const std::int32_t* NEL_row, const std::int32_t* CODES, const FaceIndex& BOUNDARY,
                             Quad2dPoint& q, double* SILE, std::int32_t order, double D, const WallRule& RULE,
                             bool casson);

// Update of one wall side's two corners a and b with the current DUDN, DVDN
// (weight w of the side point, mu the viscosity).
void wss2d_add_side_point(double* SHEAR, double mu, double w, std::int32_t a, std::int32_t b,
                          const std::int32_t* INDEL);

}  // namespace golt
