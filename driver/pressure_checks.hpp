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
  double G[3] = {0.0, 0.0, 0.0};         // the body force GX, GY, GZ of the fluid card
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
  // The loop takes a prescribed pressure as the condition of an open
  // boundary (no natural condition there).
  bool boundary_pressure = false;
  // The pressures are unknowns of one system with the velocities (not the
  // explicit-implicit step, METOD = 2, whose own check wants pressure
  // equations, nor the segregated passes, METOD = 4, which may hold a given
  // pressure field fixed).
  bool coupled = true;
  // The pressures hold continuity in the mixed form (every method but the
  // explicit-implicit step: the segregated passes too, whose pressure pass
  // with every pressure fixed has no equation left), so that every pressure
  // fixed with a free velocity is refused as in the coupled form.
  bool pressures_hold_continuity = true;
  std::int32_t IOUT = 0;   // the listing, for warnings (0: the console only)
};

// The mixed form (PENALT < 1): a free pressure (code 4 = 0) at a node that
// carries no pressure function of any element (a mid-side or centre node
// of 9-node quadrilaterals, an edge node of 10-node tetrahedra, the bubble
// of 5-node ones, a node of no element) is an equation without terms, a
// singular system. Refused at the node's card, naming what the node is.
void check_free_pressures(const PressureDeck& d);

// PRESCRIBED-VALUE-CARDs of the pressure (degree of freedom 4) against
// the form and the mesh, in this order, each refusal naming the card and
// the node:
// - the penalty form (PENALT >= 1) has no pressure unknowns: a nonzero
//   value anywhere acts on no equation;
// - a nonzero pressure at a node of an open boundary face: a face of one
//   element with a velocity component along its normal free at any of its
//   nodes (the node's own velocities may be fixed: the wall corners of an
//   open end), not under a traction record that takes the state's own
//   traction in that direction. The natural condition of an open
//   boundary, mu du/dn - p n = 0, holds there as well, and the two
//   together give a wrong flow. The message names what works: the
//   equivalent body force along the face's normal (GX, GY or GZ), or an
//   inlet velocity profile. Taken: any pressure inside the mesh, on a face
//   whose velocities are all fixed or whose free components lie in its
//   plane (a symmetry plane, the axis of an axisymmetric group), and on
//   every face when the loop takes the prescribed pressure as the open
//   boundary's condition (boundary_pressure);
// - where traction records load their faces with the state's traction, a
//   record face with a free velocity along its normal and no pressure
//   prescribed imposes no condition at all: a flow driven by a body force
//   or a pressure difference, with no velocity prescribed nonzero, is then
//   not determined (any share of the drive may be carried by a pressure
//   gradient, and the run gives the fluid at rest), refused at the
//   NODE-CARD of a free pressure of that face;
// - in the mixed form, every method, a nonzero value at a node that
//   carries no pressure (a mid-side or centre node of 9-node
//   quadrilaterals, an edge node of 10-node tetrahedra) is never used;
// - the mixed form with a free velocity and every pressure fixed, in the
//   coupled methods and the segregated passes (pressures_hold_continuity),
//   some of them off the open faces and the record faces, has no
//   continuity equation left (refused at the first such NODE-CARD; fixing
//   every pressure on the open ends of a mesh one cell long is the natural
//   condition's own, on its record faces their condition).
// "Nonzero": the card's value is not 0 and its time function is not 0 at
// every point of its table (the node takes the last card of its pressure,
// as the step does); a value of 0 asks for what the run gives.
// Then, where an open face sets the pressure level, a pressure fixed
// (code 4 = 1) at a node that carries one and lies on no open face and on
// no record face (whose pressures drive the flow through it) takes
// the place of a continuity equation the level does not need, and the
// flow loses mass there: warned of (console and listing), naming the node.
void check_pressure_records(const PressureDeck& d, const FaceIndex& faces);

}  // namespace golt
