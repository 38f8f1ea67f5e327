// Checks of the pressure codes and prescribed pressures against the mesh,
// made once the whole deck is read (check-only runs too). Each refusal is a
// deck error naming the card, its line and its field.
#pragma once
#include <cstdint>
#include <vector>

namespace golt {

class FaceIndex;

struct PressureDeck {
  std::int32_t NETIP = 0, NDIM = 0, NET = 0, NP = 0;
  const std::int32_t* NEL = nullptr;     // NEL(NDIM + 1, NET)
  const double* CORD = nullptr;          // CORD(3, NP)
  const std::int32_t* IDKOD = nullptr;   // IDKOD(6, NP), the codes after the forced ones
  double PENALT = 0.0;
  const std::vector<long>* NODE_LINES = nullptr;   // deck line of each node's card, by node
  // Prescribed values NZAD(3, NUMZAD), ZADVR(NUMZAD), the deck line of each,
  // and the time functions TABF(2, NTABFT, MAXTFT), ITFMAX(NTABFT).
  std::int32_t NUMZAD = 0;
  const std::int32_t* NZAD = nullptr;
  const double* ZADVR = nullptr;
  const std::vector<long>* ZAD_LINES = nullptr;
  const double* TABF = nullptr;
  const std::int32_t* ITFMAX = nullptr;
  std::int32_t NTABFT = 0;
  // Traction records NGPSIL(8, NUMST), and whether the loop of the run
  // loads their faces with the whole traction of the current state,
  // -p n + mu (grad u) n, in the directions their flags name (words 6-8).
  std::int32_t NUMST = 0;
  const std::int32_t* NGPSIL = nullptr;
  bool records_take_traction = false;
};

// The mixed form (PENALT < 1): a free pressure (code 4 = 0) at a node that
// carries no pressure function of any element (a mid-side or centre node
// of 9-node quadrilaterals, an edge node of 10-node tetrahedra, the bubble
// of 5-node ones, a node of no element) is an equation without terms, a
// singular system. Refused at the node's card, naming what the node is.
void check_free_pressures(const PressureDeck& d);

// A nonzero pressure prescribed at a node on the boundary of the mesh
// where a velocity component along the boundary's normal is free: the
// natural condition of an open boundary, mu du/dn - p n = 0, holds there as
// well, and the two together give a wrong flow (in the penalty form the
// value acts on no equation at all). Refused at the PRESCRIBED-VALUE-CARD,
// with what works instead: the equivalent body force, or an inlet velocity
// profile. A pressure of 0 there is the natural condition's own and is
// accepted, as is any pressure inside the mesh, at a node whose velocities
// are all fixed, or at one whose free components lie in the boundary's
// plane (a symmetry plane, the axis of an axisymmetric group), and on a
// face whose traction record takes the state's own traction in that
// direction. "Nonzero": the card's value is not 0 and its time function is
// not 0 at every point of its table (the node takes the last card of its
// pressure, as the step does).
void check_open_boundary_pressures(const PressureDeck& d, const FaceIndex& faces);

}  // namespace golt
