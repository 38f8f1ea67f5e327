// TETPST: nodal fluid forces of a tetrahedral mesh (4, 5, 8, 10 or 11 nodes)
// from its current state. For every element of material 1 it forms the
// element matrix of the coupled equations in SKE (convection, viscosity, the
// Newton blocks, mass, penalty, the pressure coupling G(I, K) = -int grad H_I
// psi_K with psi the linear corner functions in the kernel's vertex order,
// for every kind; under METOD = 4 and pass code 0 the pressure Laplacian,
// conduction and heat capacity; times ALFA, symmetrised under INDSYM = 1),
// and adds to SILE(1..3, node) each node's share of the reaction of the
// current state, K U - F over its momentum rows: the convection once, the
// viscous and penalty terms and the pressure coupling times the current
// values, the inertia M (U - U_old) / DT in a transient call (none in a
// steady state), less the loads: the body force rho g (1 - BETA (T -
// TETAO)), g = (FB2, FB3, GZ) along x, y, z as the main tetrahedral loops
// take it, and the traction t = -p n + mu (grad v) n of the current state on
// the faces of the face records NGPSIL (element, three corners of one of its
// faces; the loops' surface-traction records, which load an open end with
// the state's own traction), as the loops load them. The reaction is that of
// the state whatever the solver: it takes neither the Newton blocks (times
// the current values they would count the convection twice) nor ALFA nor
// the symmetric form, and in the mixed form (PENALT < 1) it takes the
// pressure coupling under every METOD (a state of the segregated passes,
// METOD = 4, has its pressures too; the element matrix SKE holds G under
// METOD = 1 only, so that pass code 5 leaves the node values unchanged
// under METOD = 4). Summed over the nodes of a wall it
// is the force the wall exerts on the fluid (the fluid's force on the wall
// with the sign changed), its traction mu (grad u + grad u^T) n - p n: the
// reaction of the Laplacian form holds mu (grad u) n - p n, and on every
// face of the mesh's boundary whose corners hold some velocity component by
// IDKOD (a wall, a slip wall or symmetry plane, a face a prescribed velocity
// crosses), unless they hold every one and the nodes' current velocities
// in its plane are all zero (a wall at rest), mu (grad u)^T n is added to
// the prescribed components, on the face's three points (11-node cells,
// which have no face kernel for it, are refused such faces): a slip wall carries its normal
// traction, mu du_n/dn of it where the tangential speed varies; Couette flow +mu U A / H on the moving plate, a
// channel driven by GX -rho GX V / 2 on each of its walls; a free node of a
// solved state carries none. The integrals take |det J|: a cell whose
// corners run the other way round from the kernel's order (its mirror
// image) carries the same forces.
// Pass code 5 corrects the current velocities of the node table with
// G Du delta, delta the fifth value of each pressure node, Du the lumped
// inverse diagonals.
//
// 5-node cells: the main loop's bubble regularisation (TETR3D adds
// eps (u_b - the mean of the corners) to each bubble row, eps 0.001 of the
// mean of the bubble's diagonal) is a spring of the solver and no force of
// the fluid, and it is not taken here: at the bubble nodes of a solved
// 5-node state it is what remains, whatever EPSTR (a channel driven by GX =
// 2 between walls of area 2: 9.3e-6; with the term added, 1e-16), and the
// walls carry the load less what that spring holds (-3.99877 for -4, with
// or without it). A fluid at rest leaves none. 4-, 10- and 11-node states
// carry no such term.
//
// Node table VAL(2, 11, NP): (1, k, N) previous, (2, k, N) current value of
// degree of freedom k (1-3 u, v, w, 4 p, 5 T). Element layout: u(1..n),
// v(1..n), w(1..n), the NPRES pressures (4, or 11 for 11 nodes), T(1..n).
// Refused with a message: NDIM outside 4, 5, 8, 10, 11; NDES below
// 4 NDIM + NPRES or above 92; NETIP other than 3; DT = 0 in a transient
// call (NSTAC = 0); MAXSIL below 0, or above 0 without NGPSIL; a face record
// naming an element outside 1..NET, nodes that are not three corners of
// its element, or an 11-node element (no face kernel); with IDKOD, an
// 11-node element of material 1 with such a face (a prescribed face the
// fluid moves on), whose mu (grad u)^T n it cannot form (EXIT_INPUT, before
// any force is summed).
#pragma once
#include <cstdint>

namespace golt {

struct TetpstArgs {
  double* VAL = nullptr;             // (2, 11, NP)
  const std::int32_t* NEL = nullptr; // (NDIM + 1, NET)
  const double* CCORD = nullptr;     // (3, NP)
  double* SKE = nullptr;             // (NDES, NDES) work: the last element's matrix on return
  double* SILE = nullptr;            // (NETIP, NP), added to
  double GUSM = 0.0, AMI = 0.0;
  double BETA = 0.0, TETAO = 0.0;    // expansion coefficient and reference temperature of the body force
  double FB2 = 0.0, FB3 = 0.0;       // body acceleration along x and y (GX, GY of the deck)
  double* CC = nullptr;              // out: SPECH(1) (may be null)
  double* AKT = nullptr;             // out: CONDUC(1) (may be null)
  std::int32_t NETIP = 3, NDIM = 4, NET = 0, NDES = 45;
  double PENALT = 0.0;
  std::int32_t NSTAC = 1;
  double DT = 1.0;
  std::int32_t* flag = nullptr;      // set to 0 while an element is processed (may be null)
  double ALFA = 1.0;
  std::int32_t INDSYM = 0, IPCODE = 0, METOD = 1;
  double GZ = 0.0;                   // body acceleration along z (GZ of the deck)
  const std::int32_t* NGPSIL = nullptr;  // (8, MAXSIL) face records: element, three corners, ...
  std::int32_t MAXSIL = 0;
  // (6, NP) the codes as read (non-zero: fixed or prescribed), or null: a
  // face whose three corners have all their velocities fixed takes the
  // rest of the fluid's traction (see above); without codes no face does.
  const std::int32_t* IDKOD = nullptr;
};

void TETPST(const TetpstArgs& a);

}  // namespace golt
