// TETLP0 and its element body TETBD0: the older loop of spatial penalty flow
// on 4-node tetrahedra through generated 10-node elements.
//
// TETLP0 runs once per equilibrium iteration in the place of TETR3D
// (override_element_loop). Per call it sets the prescribed values at the
// current time; per element it gathers the four corners through the shared
// scaffolding, generates the six edge nodes (values, previous values and
// coordinates the means of their ends; a generated value is fixed when both
// ends are), has TETBD0 form the 40 x 40 matrix of the ten nodes, ties the
// free generated velocities to their corners (an edge node is shared with
// the neighbours: its increment is the mean of its ends', which keeps the
// mesh conforming and reproduces a linear field; nothing is condensed; the
// generated pressures and the fixed generated values have zero increments
// and are left out) and assembles the 16 corner positions by the solver
// flags (Sparse Assembler, right-hand side only under INDFAC = 1, symmetric
// skyline, unsymmetric pair). Refused with a message: NDIM other than 4,
// PENALT <= 0 (the loop solves the penalty form), a corner pressure with an
// equation, DT = 0 in a transient call (loop::refuse_zero_step, as TETBD0
// called by itself).
//
// TETBD0 forms, for one tetrahedron of 4, 5, 8, 10 or 11 nodes with NDOFN
// values a node (u, v, w, p, ...) in node blocks, the Newton-linearised
// penalty equations in increments: S(p(i, a), p(j, b)) = ALFA (delta_ab
// (CNV + VSC) + ANW_ab + PEN_ab) + delta_ab AMS / DT, and FE the negative
// residual of the current values with the body force (all three axes) and
// the traction of the loaded faces (x, y, z to the u, v, w rows), p(i, a) =
// i NDOFN + a (0-based). Pressure positions stay zero. INDSYM = 1 makes S
// symmetric; off the sparse path the rows and columns of fixed positions
// (KODEL = 1) are cleared. A loaded face on an 11-node element stops with a
// message (no face kernel).
#pragma once
#include <cstdint>

#include "base/step_context.hpp"
#include "legacy/spatial/older_tetra.hpp"
#include "elements/record_index.hpp"

namespace golt {

struct Tetbd0Args : older_tet::PenaltyFlow {
  std::int32_t NDIM = 10;   // nodes of the element
  std::int32_t NDOFN = 4;   // values a node, the stride of the node blocks (at least 3)
  std::int32_t NDES = 40;   // order and leading dimension of SKE, length of FE
  const double* VALNEW = nullptr;  // (NDOFN, NDIM) current values
  const double* VALOLD = nullptr;  // (NDOFN, NDIM) previous values
  const double* XEL = nullptr;     // (21, 3) coordinates
  const std::int32_t* KODEL = nullptr;  // (NDES) 1 = fixed position
  std::int32_t NBREL = 0;
  const std::int32_t* corners = nullptr;  // the element's four corner nodes
  // Surface-traction records NGPSIL(8, MAXSIL); `faces` (may be null: all
  // records are scanned) groups them by element.
  const std::int32_t* NGPSIL = nullptr;
  std::int32_t MAXSIL = 0;
  const ElementRecordIndex* faces = nullptr;
  const double* CCORD = nullptr;   // (3, NP)
  std::int32_t INDSPA = 0;
  double* SKE = nullptr;           // (NDES, NDES) out
  double* FE = nullptr;            // (NDES) out
  std::int32_t* NGAUSS = nullptr;  // out: 2 (may be null)
};

void TETBD0(const Tetbd0Args& a);

void TETLP0(StepContext& s, IterationState& it);

}  // namespace golt
