// HEXO31 and HEXO32: the earlier hexahedral element loop of 8 to 21 nodes
// with one element pressure, and its segregated-pass member, on one
// formulation body (hexo3_family.hpp, elements/spatial/spatial_flow.hpp).
//
// HEXO31 runs in the place of HEXA3D (the hexahedron slot of the dispatch
// table) for rows of NDIM nodes and one more word, the node whose pressure
// degree of freedom is the element pressure. Per element, with the kernel
// FUNH21 on the NGAUSS rule: viscous and Newton-linearised convective
// momentum (convection relative to the mesh when IALE = 1), backward-Euler
// mass terms in a transient run, conduction with Newton-linearised heat
// convection, the body force rho FB2, FB3 (1 + BETA TETAO) on v and w (see
// below: not the deck's GX, GY along x, y); with
// PENALT < 1 the coupling G_l(i) = -int dN_i/dx_l with the element pressure
// (rows and columns 3n + 1), with PENALT > 0 the penalty term on the
// NGAUSS - 1 rule (blocks of 21 x 21: any node count). Face records:
// fluid-only problems (INDFL = 1) load the face with the traction
// -p n + mu (grad u) n of the current values, problems with heat (INDFL = 0)
// lower the conduction diagonal by N_i (F - F/200) over the face, F the last
// prescribed time-function value of the call (0 without records); the face
// rule has NGAUSS points per direction, NGAUSS - 1 with the penalty term.
// The element's values are laid out u, v, w (n each), p, T (n); the kernel
// gets its own copy with eight pressure places. The prescribed values are
// written once per call into the current slots (the previous-step slots are
// kept). WALLHX and WSSHEX (2 x 2 face points) give the wall shear. The
// element goes to every assembly route, the Sparse Assembler included.
// The body force of this family acts on the second and third velocity
// components only: FB2 (RCONTR, the deck's GX when HEXO31 takes HEXA3D's
// slot) pushes along y and FB3 (GY) along z, and nothing pushes along x;
// GZ is not read. HEXA3D and the other main loops take (GX, GY, GZ) along
// (x, y, z): a caller that runs a deck in HEXA3D's place must give the
// acceleration along y in FB2 and along z in FB3 (a flow driven along x by
// GX moves along y here instead), or orient the model so. HEXO32, HEXO33,
// HEXO34 and HEXA3O take it alike.
// Refused: NGAUSS = 1 in either form (the penalty form's reduced rule is
// empty; on one point the mixed form's viscous and mass blocks leave the
// hourglass modes free, a singular system), and DT = 0 in a transient call.
// HEXO32 refuses NGAUSS = 1 alike, DT = 0 in any call but the nodal update
// of pass 5, which uses no DT (its systems are the step's times DT): the
// refusals of hexo3_family.hpp's check_group; and its velocity passes
// (PASS other than 0 and 5) in a steady call, whose system would have no
// mass, the only matrix they have besides the penalty term.
//
// HEXO32 builds the system of one pass of a fractional-step scheme, with
// the eight corner pressures (trilinear, places 3n + 1..3n + 8) and with
// M the mass, K the viscous block, C(uo) the convection with the
// previous-step velocity, G(i, q) = int dN_i/dx HP_q, PP the Laplacian of
// the trilinear pressure functions HP (not of the corners' shape functions,
// which on 21-node bricks differ from HP):
//   PASS = 1: (M + DT P) u* = M uo - DT (K + C(uo)) uo + DT G po + DT F
//   PASS = 0: PP p = PP po - (rho / DT) G^T u                    (METOD = 4)
//   PASS = 2: M u = M u* + DT G (p - po)                         (velocities)
//   PASS = 5: u_i += sum_q G(i, q) phi_q in the node records, phi the fifth
//             values (temperature slots) of the corners.
// Passes 1 and 2 add the pressure gradient: with the pressure equation of
// pass 0 this makes the correction remove the divergence of u*. The mass
// terms (PASS > 0) and the momentum right-hand sides are those of a
// transient run (NSTAC = 0). The systems are the step's times DT and solve
// for values: the body force and the fluid-only face tractions F enter as
// + DT F, the penalty term as DT ALFA P in the matrix (on the new values),
// in every pass but the correction (PASS = 2), which moves u by the
// pressure increment alone. The prescribed values are written once per
// call. Passes 1, 0 (METOD = 4) and 2 solve for the values of the degrees
// of freedom with an equation; the others (prescribed, or left out of the
// pass) keep the values they hold, which the element lifts to the right-hand
// side through every block of the row (an inflow profile, a fixed nonzero
// pressure). The pressure pass takes no condition from an open face, so it
// stops (EXIT_INPUT) when every corner pressure has an equation: its
// Laplacian would fix p only up to a constant, a singular system; the caller
// prescribes one corner pressure at least (an open end's corners) and
// leaves it out of the pass. No heat and no wall shear.
// Where the passes hold: PP against G^T M^-1 G keeps the projection from
// amplifying the divergence (their ratio stays below 1: 0.94 on 4 x 4
// 21-node bricks, 0.86 on 8-node ones). The predictor, explicit in
// viscosity and convection, is stable only for DT below about
// 2 / lambda, lambda the largest eigenvalue of M^-1 K. Each element gives
// its own estimate of that bound, 2 / lambda(M^-1 K) of its blocks; the
// smallest over the mesh is the bound to keep DT below. It scales with
// rho h^2 / mu, h the brick's shortest edge, some five times smaller on
// 21-node bricks than on 8-node ones (no fixed figure of mu DT / (rho h^2)
// holds: a caller's 8-node channel at mu DT / (rho h^2) = 0.096 grew above
// its estimate 3.858e-2 and stopped at step 546). The estimate lies at the true limit or below it, by
// up to 2.5 times on coarse meshes (a fed channel of 1 x n x n 21-node
// bricks 0.5 long, mu / rho 0.5: 2 x 2 held at DT 1e-2 over its estimate
// 8.08e-3; 4 x 4 held at 2e-3 and grew at 3e-3, estimate 2.69e-3), so DT
// above it is not refused. Convection adds its own limit at high cell
// Reynolds numbers. Above the limit the passes either grow from step to
// step or lock into a bounded oscillation that alternates from step to
// step (21-node bricks 0.5 x 0.25 x 0.25, rho 2.5, mu 0.3, estimate
// 1.122e-2: at DT 0.014 to 0.016 the velocity swung from step to step, by
// up to 4.7 where the peak is 1, and stayed finite). Three stops (status 1) keep either from
// ending as a sound run: a call that gathers values no longer finite stops,
// naming its element's estimate; a predictor call (pass 1) with DT above
// the smallest estimate whose largest previous-step speed exceeds 100 times
// the speed that drives the flow stops naming the growth, its step in the
// sequence, DT and the estimate (the drive: the largest held velocity, 2
// sqrt(|p| / rho) of the largest held pressure, the body force's g L^2 / nu
// or g TIME, and the speed the sequence started from; the fed 4 x 4 channel
// of 21-node bricks at DT 0.005 stops at its step 14, at a speed of 71,
// where it went on to 1e241 before its values overflowed); and a predictor call (pass 1) whose change
// of the previous-step velocities since the last step's has reversed its
// direction in each of the last 20 steps (cosine below -0.9), kept its size
// over them (99 % or more) and is 1e-3 of the largest speed or more, with
// DT above the smallest estimate, stops naming the alternation, DT and the
// estimate. A run below the estimate is never stopped by it, and a decaying
// oscillation is not one that keeps its size. The watch is kept between
// the predictor calls of one call sequence: the same node records (GNODE),
// node and element counts, density and viscosity, and a time (VVREME) not
// earlier than the last call's; any other call starts a new sequence and
// forms the estimate anew (once, over its elements). A predictor call
// repeated at the same time is not watched.
//
// What a caller of HEXO32 does (as tests/legacy/spatial/hexo_pass_test.cpp
// does):
// - Rows: ICONTR NDIM = n, the nodes of a brick (8 to 21), each row NDIM
//   node words and one more (NEL(NDIM + 1, NET)); the first eight are the
//   corners, which carry the pressures (places 3n + 1..3n + 8). NDES at
//   least 4n + 8 (the element rows u, v, w, eight pressures, T) and at
//   most 92. IterationState NGAUSS in 2..5: 2 integrates the 8-node brick's
//   mass exactly, 3 the 21-node brick's (the tests run 2 and 3).
// - Each step: copy the current values into the previous-step slots
//   (GNODE(1, k, N) = GNODE(2, k, N), all six), advance VVREME by DT, set
//   DT (s.step.DT) and NSTAC = 0 (passes 1 and 2 refuse a steady
//   call). Then call the passes in turn: 1, 0 (METOD = 4), 2, and 5 where
//   the scheme updates the nodes.
// - Before each call: number that pass's unknowns in ID, and only them:
//   the free velocities for passes 1 and 2; for pass 0 the free pressures
//   of corner nodes only (a 21-node brick's edge and centre nodes have no
//   pressure function: their rows would be empty), leaving out one corner
//   pressure at least (prescribed, as at an open end). Size the system for
//   that numbering (the skyline MAXA of the pass's ID, AU, AL and R, and
//   IterationState NEQ, NWK and ICONTR NEQF, NWKF): a pass's numbering is
//   not the deck's coupled one, and arrays sized for the coupled numbering
//   do not fit an all-free pressure pass. Clear AU, AL and R (the loop adds
//   into them; its element matrix array SKE it clears itself).
// - After each call of passes 1, 0 and 2: solve, and write the solution
//   into the current slots as values (UPDOLD), not as increments: pass 0
//   reads the predictor's u from the current slots, pass 2 the new p from
//   them and po from the previous-step slots. Pass 5 solves nothing: it
//   adds G phi to the current velocities in GNODE, phi the fifth values
//   (temperature slots) of the corners, and takes no DT.
// - The prescribed values are written by the call (ZADVRE at VVREME); the
//   face records load the fluid-only problems (INDFL = 1).
#pragma once
#include <cstdint>

#include "base/step_context.hpp"

namespace golt {

void HEXO31(StepContext& s, IterationState& it);

struct Hexo32Pass {
  std::int32_t PASS = 1;   // 1, 0, 2 or 5 (others: mass, penalty and loads only)
  std::int32_t METOD = 4;  // the pressure pass acts only with 4
};
void HEXO32(StepContext& s, IterationState& it, const Hexo32Pass& pass);

}  // namespace golt
