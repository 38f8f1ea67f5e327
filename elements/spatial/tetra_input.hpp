// Input checks of tetrahedral groups (NETIP = 3 with 4, 5, 10 or 11 nodes per
// element), run once after the deck is read and before any step.
//
// tetrahedral_input_error refuses what the tetrahedral loop cannot solve
// soundly: the mixed form of 11-node cells (no pressure coupling), 5-node
// cells under any method but the coupled one (their loop forms the coupled
// body whatever METOD says), a penalty run whose pressures carry equations
// (their rows stay empty), and a free pressure that no element's pressure
// functions carry (the fifth node of 5-node cells, the edge nodes of 10-node
// cells; its row stays empty). Returns the message, empty when the deck is
// sound.
//
// tetrahedral_locking_warning names, on the console and the listing, a kind
// and form whose flow results are poor (the square-duct flow rate off by more
// than 5 % at 16 cells a side) and the kinds that solve flow well.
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
};

bool is_tetrahedral_kind(std::int32_t NETIP, std::int32_t NDIM);
std::string tetrahedral_input_error(const TetraInput& in);
void tetrahedral_locking_warning(std::int32_t NDIM, double PENALT, std::int32_t INDFL, std::int32_t listing);

}  // namespace golt
