// What the Krylov route of golt-mpi (--solver=krylov) takes, checked at
// input once the deck is read and checked, check-only runs too.
//
// The route solves the systems the sparse route (INDSPA = 1) hands to
// MUMPS in the coupled iterations (METOD = 1): the coupled flow system of
// the mixed form (velocities and pressures, with the temperatures where
// heat is solved too) by a Schur-complement preconditioner, and heat alone
// (INDFL = 2). A deck whose systems are other than these is refused,
// naming the loop it selects and the field that selects it: the skyline
// routes, the loops with no sparse assembly, the explicit-implicit step
// (one pressure system a step, its factors kept), the segregated passes
// (a pressure and each velocity apart) and the penalty form (no pressure
// unknowns, a matrix ill-conditioned by design). The solid model's systems
// stay on MUMPS whatever the choice: they are not refused.
#pragma once
#include <cstdint>
#include <string>

#include "base/platform/cards.hpp"
#include "solvers/krylov_bridge.hpp"

namespace golt {

// The deck's fields that decide the route of its systems.
struct SolverRouteDeck {
  std::int32_t NETIP = 0, NDIM = 0;      // GROUP-CARD, GROUP-MATERIAL-CARD (NP2DMX)
  std::int32_t METOD = 1, INDSPA = 0;    // BASIC-DATA-2
  std::int32_t IALE = 0, INDFL = 0;      // BASIC-DATA-1
  double PENALT = 0.0;                   // GROUP-MATERIAL-CARD
};

// Why the Krylov route cannot take the deck: the card and field that put
// it where it cannot, and the problem (the empty string: it takes it). A
// deck that selects no element loop is left to the input's own refusal.
struct SolverRouteRefusal {
  const char* card = "";
  const char* field = "";
  std::string problem;
  bool refused() const { return !problem.empty(); }
};
SolverRouteRefusal krylov_route_refusal(const SolverRouteDeck& deck);

// With CHOICE the Krylov route, refuses (status 2, the card's line and the
// field named) a deck that it cannot take: BASIC1, BASIC2 and MATERIAL are
// the deck's BASIC-DATA-1, BASIC-DATA-2 and GROUP-MATERIAL-CARD. The
// direct route takes every deck.
void check_solver_choice(SolverChoice choice, const SolverRouteDeck& deck, const fio::CardImage& BASIC1,
                         const fio::CardImage& BASIC2, const fio::CardImage& MATERIAL);

}  // namespace golt
