// Input checks of tetrahedral groups (NETIP = 3 with 4, 5, 10 or 11 nodes per
// element), run once after the deck is read and before any step.
//
// tetrahedral_input_error refuses what the tetrahedral loop cannot solve
// soundly: the mixed form of 11-node cells (no pressure coupling), 5-node
// cells under any method but the coupled one (their loop forms the coupled
// body whatever METOD says), a penalty run whose pressures carry equations
// (their rows stay empty), and, under the symmetric solver (INDSYM = 1),
// a traction record on a face with free velocities: the face load takes the
// traction of the current state, so its coupling in the element matrix is
// unsymmetric; the mean of the matrix and its transpose is indefinite there
// (and leaving the coupling out iterates on the traction without
// contracting), so the iterations would diverge. Returns the message, empty
// when the deck is sound. A free pressure that no element's pressure
// functions carry (the fifth node of 5-node cells, the edge nodes of 10-node
// cells) is refused at input with every other kind's (pressure_checks.hpp).
//
// No kind and form locks on the square duct (its flow rate within 5 % at 16
// cells a side, README), so none is warned of at input.
#pragma once
#include <cstdint>
#include <string>

namespace golt {

struct TetraInput {
  std::int32_t NDIM = 0, NET = 0, NP = 0;
  std::int32_t METOD = 0, INDFL = 0;
  double PENALT = 0.0;
  const std::int32_t* NEL = nullptr;  // NEL(NDIM + 1, NET)
  const std::int32_t* ID = nullptr;   // ID(6, NP)
  std::int32_t INDSYM = 0;
  std::int32_t NUMST = 0;                 // traction records
  const std::int32_t* NGPSIL = nullptr;   // NGPSIL(8, NUMST): element, nodes 1-4, flags
};

bool is_tetrahedral_kind(std::int32_t NETIP, std::int32_t NDIM);
std::string tetrahedral_input_error(const TetraInput& in);

// The mixed form of 4-node cells (linear velocity and pressure) is not
// stable: its pressures oscillate from node to node and the coupled system is
// singular. The refusal of the loops that would solve it, when NDIM = 4,
// PENALT < 1 and flow is solved; empty otherwise.
std::string four_node_mixed_error(std::int32_t NDIM, double PENALT, bool flow);

}  // namespace golt
