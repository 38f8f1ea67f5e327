// The row table of SOLTET's element loops: which loop assembles the solid
// for a material model MODSOL and a node count NNOD. The first matching row
// wins; a combination without a row is refused before any work.
//
//   MODSOL  NNOD    condition   loop
//   1       8, 9    NDOF = 3    INTGKH (9 nodes refused by its node check)
//   1       4, 5    NDOF = 3    SOLLPT
//   16      4       -           MUSLP  (solid/muscle/muscle_loops.hpp)
//   16      8       -           SOLLPH
#pragma once
#include <cstdint>

#include "solid/model/solid_solve.hpp"
#include "solid/model/soltet.hpp"

namespace golt {

// A loop gets SOLTET's arguments and the system it assembles into: it sets
// R (and AU on the skyline path) afresh, or starts the Sparse Assembler.
using SolidLoopFn = void (*)(SOLTETArgs&, const SolidSystem&);

struct SolidLoopRow {
  std::int32_t MODSOL = 0;
  std::int32_t NNOD[2] = {0, 0};    // node counts served (0: no second count)
  bool needs_ndof3 = false;         // the row serves NDOF = 3 only
  SolidLoopFn run = nullptr;
  // Refuses (stops) a node count the loop cannot integrate, before any work.
  void (*check)(const char* who, std::int32_t NNOD) = nullptr;
  const char* name = "";
};

// The first row for (MODSOL, NNOD, NDOF); nullptr when there is none.
const SolidLoopRow* select_solid_loop(std::int32_t MODSOL, std::int32_t NNOD, std::int32_t NDOF);

// Puts `row` in front of the table (for tests of the driver), and restores
// the built-in table.
void override_solid_loop(const SolidLoopRow& row);
void restore_solid_loops();

}  // namespace golt
