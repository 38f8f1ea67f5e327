// The force the fluid exerts on the wall of a spatial model of 8-node
// hexahedra, as nodal forces added into SILE with their shear part in FSHEAR,
// and the six totals printed as free-layout lines "total force Fx= " ...
// "total SHEAR force Fz= ".
//
// Both routines first count the wall faces of every node (WALLHX, wall nodes
// by their velocity codes as read) by the shared wall rule (WallRule): a
// face through which a prescribed velocity flows (an inlet or an outlet
// with a prescribed profile) is no wall face, while a wall whose nodes carry
// prescribed-value records of their own (explicit zero values, a sliding
// plate) stays a wall. FSHEAR is cleared, SILE only added to.
//
// TOTFOR (the consistent route) forms, element by element, the reaction of
// the current state at the wall nodes, R = F - K U: the loads F less the
// internal forces K U of the momentum rows. K U: convection (once) and the
// viscous term times the current velocities, the pressure coupling -HP_q
// dN_i/dx_l times the pressures when PENALT < 1, the time term M A0 (U -
// U0) / DT when NSTAC = 0 (backward Euler: A0 = 1 and U0 the previous
// values of GNODE; a BDF2 step, SCHEME, its A0 and U0 = u*, the previous
// values the step's loops take), and the penalty term
// on a rule of NGAUSS - 1 points when PENALT > 0 (and NGAUSS >= 2). F: the
// body force rho g (1 - BETA (T - TETAO)), g = (FB2, FB3, GZ) along x, y, z
// as the main hexahedral loops take it (GX, GY, GZ of the deck), and the
// face pressures of the face-load records NGPSIL (element, the four face
// nodes, the time function of the pressure P at TIME): -P n over the face,
// n the outward normal, on the NGAUSS rule. To the Laplacian form's R the
// rest of the fluid's stress, mu (grad u)^T, is added as the reaction of the
// stress form, the integral over the element of mu (grad u)^T : grad (H_N
// e_c) in each prescribed component c of node N (hex_transposed_reaction):
// for the exact flow the face integral of H_N mu (grad u)^T n over the
// boundary faces at N, and the consistent reaction of the discrete one.
// Every wall node takes each of
// its elements' full rows; a node of a slip wall (a face of the boundary,
// no wall face, whose corners each hold some velocity component and through
// which no prescribed velocity flows: a symmetry plane, a wall the fluid
// slides along) takes the rows of its prescribed components only, into
// SILE and the total force, and no friction (its tangential components are
// free): on the plane x = 0 of u = (-2x, y, z) with v and w free it
// carries its normal traction, -4 mu over the face. Summed over the wall
// nodes, R is the force that
// the fluid exerts on the walls, exact for the discrete solution whatever
// the number of layers (pressure- or body-driven Poiseuille flow: +dp H W
// along the flow, +rho g V; Couette: +mu U A / H on the wall at rest, in the
// direction of the moving one, -mu U A / H on the moving one), and opposite
// to the force the walls exert on the fluid, which balances the loads.
// "Exact" up to the Gauss table: its abscissae and weights are the
// single-precision numbers of gauss_tables.hpp, so the totals carry the
// table's relative error of up to some 1e-7 (NGAUSS = 3: 4.0000004 for 4,
// 2.0000002 for 2); NGAUSS = 2 (weights 1) is exact to rounding.
// The wall rule is built from the list's own records (NZAD, ZADVR, the time
// functions ITFMAX, TABF), current values, coordinates and mesh velocities.
// FSHEAR is the friction: at each wall node the part of its R along the
// wall, R less its components along the node's wall normals (the outward
// normals of its wall faces; faces within 30 degrees of each other, the
// facets of one curved wall, count as one normal, their area-weighted mean;
// at an edge or a corner of the wall each wall adds its own, so that a
// corner node has no friction part). A flat wall's pressure pushes along
// its normal only, so on flat walls this is the whole tangential force of
// the fluid on them, loads and the wall nodes' share of them included:
// Poiseuille flow along x between flat walls gives the whole wall force
// +dp H W or +rho g V on any number of layers, a start-up flow its friction
// of the moment, and a fluid at rest none. On a curved wall it leaves out
// what the pressure pushes across the mean normal of neighbouring facets.
// An element whose corners run the other way round from the kernel's order
// (det J < 0 at its centre: a mirrored row) is integrated with corners 2
// and 4, 6 and 8 exchanged, so that it gives the forces of the same cell in
// the kernel's order.
// The Newton tangent is not used: times the current values it would count
// the convection twice and the time term as M U / DT. With IALE = 1 the
// convection velocity is taken relative to VMESH.
//
// TOTFR2 (the direct route) spreads over the four corners of every wall face
// the face force (n p + tau) A, with p the corners' mean pressure plus
// 160,000, tau the corners' mean SHEAR, n the unit normal of the corners a, b,
// c turned out of the element (away from the mean of its corners) and A the two-triangle area with the face's diagonal in the middle; a
// degenerate face (no normal) contributes nothing.
//
// QUADAR is the two-triangle area of nodes N1..N4 (N2-N3 a diagonal).
//
// TOTFR2 counts the faces the rule RULE makes walls (pass the step's rule,
// WallRule::of_step or WallRule::in_force, that its SHEAR was formed with;
// WallRule::none() makes every face of wall nodes a wall).
//
// NET = 0 is a normal call: TOTFOR then adds nothing, clears FSHEAR and prints
// the sums of SILE as it came in and zero shear lines, as TOTFR2 does.
//
// Refused before anything is written: NDIM other than 8, ND below 4 NDIM + 8
// (TOTFOR), NETIP below 3, NGAUSS outside 1..5, NET < 0, DT = 0 in a transient
// TOTFOR, arrays smaller than the counts, nodes outside 1..NP; for TOTFOR,
// prescribed-value records naming a node outside 1..NP, fewer ZADVR values
// than records, face-load records naming an element outside 1..NET, a time
// function outside 1..NTABFT or nodes that are no face of their element.
#pragma once
#include <cstdint>
#include <span>

#include "base/work_array.hpp"
#include "elements/spatial/spatial_loop_list.hpp"
#include "elements/spatial/wall_faces.hpp"

namespace golt {

// Reads GNODE, NEL, IDKOD, NGPSIL, CCORD, SILE, NGAUSS, ITFMAX, TABF,
// GUSM, NETIP, IIZLAZ (output unit), AMI, BETA, TETAO, FB2, FB3, NUMZAD, NP,
// NDIM, MAXSIL, NET, ND, NTABFT, PENALT, NSTAC, TIME, DT, INDEL, NZAD, ZADVR,
// IUPW, VMESH (IALE = 1, and for the wall rule), IALE, GZ, SCHEME; writes SILE,
// INDEL and FSHEAR. SKE (the work area of the list) is checked for its
// extent and not written.
void TOTFOR(SpatialLoopList& a);

// GNODE (2, 6, NP); NEL (NDIM + 1, NET); IDKOD (6, NP); XCRD (3, NP); SILE
// (NETIP, NP); SHEAR, FSHEAR (3, NP); INDEL (NP).
void TOTFR2(RView3 GNODE, IView2 NEL, IView2 IDKOD, RView2 XCRD, std::int32_t IUNIT, RView2 SILE,
            RView2 SHEAR, std::span<std::int32_t> INDEL, RView2 FSHEAR, const WallRule& RULE);

double QUADAR(RView2 XCRD, std::int32_t N1, std::int32_t N2, std::int32_t N3, std::int32_t N4);

}  // namespace golt
