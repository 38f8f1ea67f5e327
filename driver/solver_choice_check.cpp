// The decks the Krylov route takes (solver_choice_check.hpp).
#include "driver/solver_choice_check.hpp"

#include <string_view>

#include "driver/control_cards.hpp"
#include "driver/element_loop_dispatch.hpp"

namespace golt {

namespace {

// These names serve twice: they go into the refusal, and check_solver_choice compares against them
// to find the card image to report.
constexpr const char* BASIC1_CARD = "BASIC-DATA-1";
constexpr const char* BASIC2_CARD = "BASIC-DATA-2";
constexpr const char* MATERIAL_CARD = "GROUP-MATERIAL-CARD";

// Shared ending of the refusals for loops that solve their own systems and for the segregated
// passes; the latter append METOD = 1 as a second way out.
constexpr const char* COUPLED_ONLY =
    ": the Krylov route (--solver=krylov) solves the coupled flow and heat system of the coupled iterations "
    "(METOD = 1) alone; run the deck with --solver=direct";

std::string value_of(std::int32_t v) { return "value " + std::to_string(v); }

}  // namespace

// The tests run from the loop to the single fields and the first that applies is reported, so a
// deck with several obstacles hears of one at a time. An empty refusal means there is nothing to
// report.
SolverRouteRefusal krylov_route_refusal(const SolverRouteDeck& d) {
  if (d.METOD == 3) return {};
  const ElementLoop loop = select_element_loop(d.NETIP, d.METOD, d.IALE, d.PENALT, d.NDIM);
  if (loop == ElementLoop::None) return {};
  const ElementLoopEntry& entry = element_loop_entry(loop);
  if (entry.run == nullptr) return {};
  const std::string name = element_loop_name(loop);
  // The field that selects the loop: IALE the moving-mesh loops, METOD the
  // explicit-implicit and segregated ones.
  const bool moving = loop == ElementLoop::ELAL2D || loop == ElementLoop::ELAL3D;
  // Card and field follow the selected loop, so that the message points at the entry that selected
  // it.
  const char* card = moving ? BASIC1_CARD : BASIC2_CARD;
  const char* field = moving ? "IALE" : "METOD";
  const std::string what = moving            ? value_of(d.IALE) + " (the moving-mesh loops)"
                           : d.METOD == 2    ? value_of(d.METOD) + " (the explicit-implicit step)"
                                             : value_of(d.METOD) + " (the segregated passes)";
  // Stands before the INDSPA test: with no sparse assembly in the loop, advice to set INDSPA = 1
  // could not help.
  if (!entry.sparse_route)
    return {card, field,
            what + " selects " + name +
                ", which has no sparse assembly (it solves on the skyline solvers only): the Krylov route "
                "(--solver=krylov) solves the sparse route's systems (INDSPA = 1) alone; run the deck with "
                "--solver=direct"};
  if (entry.solves_itself)
    return {card, field,
            what + " selects " + name +
                ", which solves one pressure system a step and keeps its factors for the steps after" +
                COUPLED_ONLY};
  if (loop == ElementLoop::SEGR2D || loop == ElementLoop::SEGR3D || loop == ElementLoop::WEDS3D)
    return {card, field,
            what + " selects " + name + ", whose passes solve the pressure and each velocity apart" + COUPLED_ONLY +
                " (or METOD = 1)"};
  // Heat alone passes here whatever its PENALT: 1.0 with INDFL = 2 goes on to the INDSPA test,
  // while 1.0 with another INDFL is refused.
  if (d.PENALT >= 1.0 && d.INDFL != 2)
    return {MATERIAL_CARD, "PENALT",
            "value " + real_text(d.PENALT) + " (the penalty form) in " + name +
                ": the penalty form has no pressure unknowns for the Krylov route's Schur complement, and its "
                "matrix is ill-conditioned by design (PENALT over the viscosity); the Krylov route "
                "(--solver=krylov) takes the mixed form (PENALT below 1) and heat alone (INDFL = 2); run the "
                "deck with --solver=direct"};
  // Last, because by now the loop is known to have a sparse assembly and setting INDSPA = 1 is a
  // real remedy.
  if (d.INDSPA != 1)
    return {BASIC2_CARD, "INDSPA",
            value_of(d.INDSPA) + " (the skyline solvers) in " + name +
                ": the Krylov route (--solver=krylov) solves the sparse route's systems: set INDSPA = 1, or run "
                "the deck with --solver=direct"};
  return {};
}

void check_solver_choice(SolverChoice choice, const SolverRouteDeck& deck, const fio::CardImage& BASIC1,
                         const fio::CardImage& BASIC2, const fio::CardImage& MATERIAL) {
  if (choice != SolverChoice::Krylov) return;
  const SolverRouteRefusal r = krylov_route_refusal(deck);
  if (!r.refused()) return;
  // The view makes the comparisons below go by characters; two plain pointers would be compared by
  // address.
  const std::string_view card = r.card;
  // MATERIAL takes whatever is neither of the first two, so a refusal that names a further card
  // needs its own branch here.
  const fio::CardImage& image = card == BASIC1_CARD ? BASIC1 : card == BASIC2_CARD ? BASIC2 : MATERIAL;
  fio::deck_error(image, card, r.field, r.problem);
}

}  // namespace golt
