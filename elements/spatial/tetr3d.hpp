// TETR3D: the element loop of spatial problems built of tetrahedra of every
// kind (4 nodes linear, 5 with the interior bubble, 10 quadratic, 11
// quadratic with the interior bubble; the 8-node face-bubble body is there
// too, though no dispatch row reaches it), called once per equilibrium
// iteration. It sets the prescribed values at the current time, forms every
// element's matrix and negative residual through the element body of
// tetra_integrals.hpp (viscous, Newton-linearised convection, mass,
// conduction, body force on all three axes, surface tractions, and the
// penalty term, the coupled pressure or the pressure equation), adds the
// excitation source in the first iteration of a transient step, and assembles through
// the shared assembly route (Sparse Assembler, right-hand side only under
// INDFAC = 1, symmetric or unsymmetric skyline). The listing gets the loaded
// surface, the surface force and the volume of the mesh.
//
// Element vector layout (order NDES handed to assembly: 45, 55 for 11-node
// meshes): u of nodes 1..n, v, w, then the pressure slots (4, or 11 for
// 11-node cells), then n temperatures. The word after the nodes in the row of
// a 4- or 5-node element names its pressure node (all pressure slots then
// share that node's pressure; 0: each slot takes its own node) and its
// material for conductivity and specific heat (outside 1..NMATT, and for the
// quadratic cells, whose cards carry no such word: the control block's values
// stand). Density and viscosity come from the control block.
//
// TetrahedralCall is one call of the loop in pieces, for TETR3D and for
// loops that hand the same body tetrahedra of rows of their own (the coupled
// form of cell tables, cell_loop.hpp): the set-up of the call, one
// tetrahedron at a time, the totals.
//
// tetr3d_forces, the dispatch entry's forces pass, runs the same call once
// after convergence with nothing assembled: each element's momentum rows of
// its negative residual at the converged state, the loads (body force,
// buoyancy, face loads) less the internal forces (viscous, convective,
// penalty or pressure coupling, and the inertia with the time scheme's own
// coefficient and previous values, backward Euler or BDF2), go to SILE(3,
// NP), and the nodes with prescribed velocities take the rest of the fluid's
// stress, mu (grad u)^T, as the reaction of the stress form
// (tet_transposed_reaction). Summed over the
// elements round a node it is zero at a free node and, where a velocity is
// prescribed, the consistent reaction: the force of the fluid on the wall.
#pragma once

#include <cstdint>

#include "base/step_context.hpp"
#include "elements/loop/assembly_route.hpp"
#include "elements/loop/share.hpp"
#include "elements/spatial/wall_shear_tet.hpp"

namespace golt {

void TETR3D(StepContext& s, IterationState& it);

// The nodal forces of the converged state (above): SILE cleared, then every
// element's reaction, with nothing assembled.
void tetr3d_forces(StepContext& s, IterationState& it);

// One process's share of an iteration's call of TETR3D (elements/loop/
// share.hpp): the elements share.first..share.last assembled, their totals'
// terms in share.terms; nothing written to the listing.
void tetr3d_share(StepContext& s, IterationState& it, loop::ElementShare& share);
// The host, after every share: TOTALS (the sums of every share's terms in
// element order) to the listing, and the material values of the last
// element that names one into the control block, as one call leaves them.
void tetr3d_share_end(StepContext& s, IterationState& it, const double* totals);

class TetrahedralCall {
 public:
  // Once per call, for tetrahedra of NDIM nodes: the prescribed values at
  // the current time, the assembly route, the body's form, the face records
  // by element. NAME names the loop in the messages.
  TetrahedralCall(StepContext& s, IterationState& it, const char* NAME, int NDIM);
  // FORCES: the call of the forces pass (nothing assembled, no prescribed
  // values set, no excitation source, no totals): element adds the momentum
  // rows of the element vector to SILE instead.
  TetrahedralCall(StepContext& s, IterationState& it, const char* NAME, int NDIM, bool forces);
  // One tetrahedron: ROW its NDIM node words and the word after them (its
  // material, for conductivity and specific heat), PNODES the nodes of its
  // pressure slots, IEL the element whose surface-traction records load it.
  // Gathers, forms its matrix and vector, adds the excitation source in the
  // first iteration of the step and assembles.
  void element(std::int32_t IEL, const std::int32_t* ROW, const std::int32_t* PNODES);
  // The totals of the call to the listing; the last material's values stay
  // in the control block.
  void finish();
  // A share of the call (elements/loop/share.hpp): the elements from FIRST
  // on start from the material values the elements before it leave, the
  // totals' terms go to SHARE's lists, and finish writes nothing and leaves
  // the control block's material values as they are.
  void share_from(std::int32_t first, loop::ElementShare& share);

 private:
  StepContext& s_;
  IterationState& it_;
  int NDIM_, NPRES_, own_;
  bool excite_ = false;  // the excitation source (transient runs)
  bool forces_ = false;  // the forces pass
  bool shared_ = false;  // a share of the call
  TetTransposedReaction transposed_;
  loop::AssemblyRoute route_;
  double cond_, heat_;
};

}  // namespace golt
