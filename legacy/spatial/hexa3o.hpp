// HEXA3O: the earlier hexahedral element loop with face pressure loads, for
// rows of 8, 9 (eight corners and a pressure node), 20 or 21 nodes and a
// material word; it runs in the place of HEXA3D (the hexahedron slot of the
// dispatch table), on the body of hexo3_family.hpp with the kernel FUNHEX.
//
// The velocity (and temperature) nodes NVEL follow from the row: 8 for the
// 9-node row, else NDIM. Pressure places: the corners' for 8-node rows
// (penalty form only), node 9's for 9-node rows (one element pressure,
// constant function), none for 20 and 21 nodes (penalty form). Per element,
// from its material (DENS, AMIMAT, CONDUC, SPECH; GUSM, AMI, AKT, CC hold the
// last element's values after the call): viscous and Newton-linearised
// convective momentum (relative to the mesh when IALE = 1), the
// shear-thinning law at every domain point when INDAMI = 1, artificial
// viscosity 2.5e-5 |u| |X1 - X7| when IUPW = 1, backward-Euler mass terms,
// conduction with Newton-linearised heat convection, body force rho FB2, FB3
// (1 + BETA TETAO) on v and w (FB2 along y, FB3 along z, none along x; as
// HEXO31, hexo31.hpp),
// the coupling with PENALT < 1 and the penalty term on the NGAUSS - 1 rule
// with PENALT > 0 (any node count). With INDFL = 1 or 3 each face record
// loads its face with the pressure P1 of the step, the outlet value OUTVAL
// when the lumped outlet model is on (INDOUT = 1), else time function
// NGPSIL(6) at TIME: FE(u_l i) -= int n_l P1 N_i over the face (the residual
// is total, so a constant face pressure drives the flow at every step). The
// face rule has NGAUSS points, NGAUSS - 1 with the penalty term. With
// INDFL = 3 elements of material 2 are left out. The values keep one
// layout: u, v, w, the pressures, T (the kernel has its own copy).
//
// Refused before any element: an 8-node mixed group (eight equal pressure
// columns make a singular system), 20- and 21-node rows with PENALT < 1 or
// with NGAUSS = 1 (no pressure places for the mixed form that PENALT < 1
// asks for, and no penalty term on the empty reduced rule: nothing, or a
// factor below 1 only, holds the flow incompressible), NGAUSS = 1 on 9-node
// rows too (on one point the viscous and mass blocks leave the hourglass
// modes free: a singular system), DT = 0 in a transient call, materials outside the deck's, face records with a time
// function outside the table (hexo3_family.hpp, check_group, has the
// refusals every member shares).
#pragma once

#include "base/step_context.hpp"

namespace golt {

void HEXA3O(StepContext& s, IterationState& it);

}  // namespace golt
