// HEXLP0 with HEXEM0 and FUNHX0: the older loop of spatial penalty flow on
// 4-node tetrahedra through four 8-node hexahedra per tetrahedron.
//
// HEXLP0 runs once per equilibrium iteration in the place of TETR3D
// (override_element_loop). Per call it sets the prescribed values at the
// current time; per element it takes the corners in the order that gives the
// sub-hexahedra positive Jacobians, gathers them through the shared
// scaffolding, generates the 15-node macro-element (edge midpoints 5-10 on
// 1-2, 2-3, 1-3, 1-4, 2-4, 3-4, face centroids 11-14 of 123, 124, 134, 234,
// the centroid 15; values and coordinates the means of their corners; a
// generated value is fixed when all its corners are), has HEXEM0 add the four
// sub-hexahedra and the penalty term of the whole tetrahedron into the
// 45 x 45 element matrix, ties the free velocities of the edge and face
// nodes to their corners (they are shared with the neighbours: the
// increment is the mean of the corners', which keeps the mesh conforming),
// eliminates the centroid's free velocities, the element's own, by static
// condensation, and assembles the 12 corner velocities by the solver flags.
// Refused with a message: NDIM other than 4, NDES below 45, IALE = 1 (the
// chain holds no mesh velocities), a traction record naming an element
// under INDFL = 1 (the chain holds no pressures for the traction), DT = 0
// in a transient call (loop::refuse_zero_step, as HEXEM0 called by itself),
// and a singular generated block (named by its element).
//
// HEXEM0 forms one sub-element in node blocks of u, v, w:
//   N = 8   2 x 2 x 2 Gauss points: viscosity K, convection C, mass M,
//           Newton blocks N_cd, body force rho g (1 + BETA TETAO) on all
//           three axes; penalty at the centre, weight 8 DET / PENALT;
//   N = 4   the whole tetrahedron: FUNTE4 at the centroid, the penalty
//           -0.8e5 PENALT V grad L_a grad L_b with V its signed volume
//           (positive for the corner order HEXLP0 takes);
// S = ALFA (K + C + N + P) + M / DT, FE the negative residual, symmetrised
// under INDSYM = 1, added through the node map into the macro-element.
//
// FUNHX0 is the hexahedron kernel of HEXEM0: FUNH21 (hexahedron_face.hpp) on
// node-wise velocities, with a determinant below 1e-17 reported on the
// console and the listing (the sub-element's node coordinates) before it
// goes on.
#pragma once
#include <cstdint>

#include "base/step_context.hpp"
#include "legacy/spatial/older_tetra.hpp"
#include "elements/kernels/hexahedron.hpp"

namespace golt {

struct Funhx0Args {
  HexPoint* point = nullptr;        // R, S, T, X, KFIX, IEL, MU, NNOD, LANG, UPW, NPF in; outputs
  const double* values = nullptr;   // u, v, w node by node (3 NNOD)
  const double* pressures = nullptr;  // NPF corner pressures for the traction (null: none)
  std::int32_t listing = 0;         // unit of the determinant message
};
void FUNHX0(const Funhx0Args& a);

struct Hexem0Args : older_tet::PenaltyFlow {
  std::int32_t N = 8;               // 8 a sub-hexahedron, 4 the whole tetrahedron
  const double* VALNEW = nullptr;   // u, v, w node by node (3N)
  const double* VALOLD = nullptr;
  const double* X = nullptr;        // (21, 3), rows 1..N
  const std::int32_t* map = nullptr;  // macro-element node (1-based) of each node
  std::int32_t NBREL = 0;
  std::int32_t upwind = 0, IALE = 0, ISRPS = 1, listing = 0;
  double* SKE = nullptr;            // (NDES, NDES) of the macro-element, added into
  std::int32_t NDES = 45;
  double* FE = nullptr;             // (NDES), added into
  std::int32_t* NGAUSS = nullptr;   // out: 2 (may be null)
};
void HEXEM0(const Hexem0Args& a);

void HEXLP0(StepContext& s, IterationState& it);

}  // namespace golt
