// Equation numbering: the first numbering of the node cards, the
// pressure-last reordering, the separate velocity table of the
// explicit-implicit method and the renumberings from the kept codes.
//
// ID and IDKOD are (6,NP) column-major: ID(k,N) = ID[6*(N-1) + k-1].
#include "driver/equation_numbering.hpp"

#include <cstdint>

namespace golt {

namespace {

inline std::int32_t& at(std::int32_t* ID, std::int64_t k, std::int64_t N) {
  return ID[6 * (N - 1) + (k - 1)];
}
inline std::int32_t at(const std::int32_t* ID, std::int64_t k, std::int64_t N) {
  return ID[6 * (N - 1) + (k - 1)];
}

// One pass over the nodes for degrees of freedom `first`..`last`: those
// with ID > 0 take the next number, the others 0.
void renumber_pass(std::int32_t* ID, std::int32_t NP, int first, int last, std::int32_t& counter) {
  for (std::int64_t N = 1; N <= NP; ++N)
    for (int k = first; k <= last; ++k) {
      std::int32_t& e = at(ID, k, N);
      e = (e > 0) ? ++counter : 0;
    }
}

}  // namespace

void number_node_equations(std::int32_t* ID, std::int32_t N, std::int32_t& NEQF) {
  for (int k = 1; k <= 6; ++k) {
    std::int32_t& e = at(ID, k, N);
    e = (e == 0) ? ++NEQF : 0;
  }
}

void RENPRS(std::int32_t* ID, std::int32_t& NEQF, std::int32_t NP, double /*PENALT*/,
            std::int32_t NETIP) {
  if (NETIP != 2 && NETIP != 3) return;
  // Velocities, then temperatures, then pressures, in both spaces; degree
  // of freedom 6 (never free on a run) after them, so that no equation is
  // left with a number of the old numbering.
  std::int32_t counter = 0;
  renumber_pass(ID, NP, 1, 3, counter);
  renumber_pass(ID, NP, 5, 5, counter);
  renumber_pass(ID, NP, 4, 4, counter);
  renumber_pass(ID, NP, 6, 6, counter);
  NEQF = counter;
}

void RENEXI(std::int32_t* IDBRZ, std::int32_t* ID, std::int32_t NP, std::int32_t& NEQF) {
  std::int32_t counter = 0;
  for (std::int64_t N = 1; N <= NP; ++N) {
    for (int k = 1; k <= 3; ++k) {
      IDBRZ[3 * (N - 1) + (k - 1)] = at(ID, k, N);
      at(ID, k, N) = 0;
    }
    for (int k = 4; k <= 5; ++k) {
      std::int32_t& e = at(ID, k, N);
      e = (e != 0) ? ++counter : 0;
    }
  }
  NEQF = counter;
}

void number_from_codes(std::int32_t* ID, const std::int32_t* IDKOD, std::int32_t NP,
                       const bool (&dofs)[6], std::int32_t& NEQ) {
  NEQ = 0;
  for (std::int64_t N = 1; N <= NP; ++N)
    for (int k = 1; k <= 6; ++k)
      at(ID, k, N) = (dofs[k - 1] && at(IDKOD, k, N) == 0) ? ++NEQ : 0;
}

void number_velocity_only(std::int32_t* ID, const std::int32_t* IDKOD, std::int32_t NP,
                          std::int32_t& NEQ) {
  static constexpr bool dofs[6] = {true, true, true, false, false, false};
  number_from_codes(ID, IDKOD, NP, dofs, NEQ);
}

void number_pass(std::int32_t* ID, const std::int32_t* IDKOD, std::int32_t NP,
                 std::int32_t IPCODE, std::int32_t& NEQ) {
  bool dofs[6] = {false, false, false, false, false, false};
  switch (IPCODE) {
    case 0:
    case 4: dofs[3] = true; break;
    case 1: dofs[0] = true; break;
    case 2: dofs[1] = true; break;
    case 3: dofs[2] = true; break;
    case 5: dofs[0] = dofs[1] = dofs[2] = true; break;
    default: dofs[0] = dofs[1] = dofs[2] = dofs[3] = true; break;
  }
  number_from_codes(ID, IDKOD, NP, dofs, NEQ);
}

void renumber_codes_pressure_last(std::int32_t* ID, std::int32_t& NEQF, std::int32_t NP,
                                  std::int32_t NETIP) {
  if (NETIP != 2 && NETIP != 3) return;
  auto pass = [&](int first, int last, std::int32_t& counter) {
    for (std::int64_t N = 1; N <= NP; ++N)
      for (int k = first; k <= last; ++k) {
        std::int32_t& e = at(ID, k, N);
        e = (e <= 0) ? ++counter : 0;
      }
  };
  std::int32_t counter = 0;
  pass(1, 3, counter);
  if (NETIP == 2) pass(5, 5, counter);
  pass(4, 4, counter);
  NEQF = counter;
}

}  // namespace golt
