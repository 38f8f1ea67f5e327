/*
 * Reads the calcium concentration tables from the card deck straight into the caller's arrays and
 * echoes them to the listing. The room for the functions is checked once before the first card,
 * and the room for points again for every function, so no point is stored outside CURV.
 */
#include "solid/material/calcium_input.hpp"

#include <string>

#include "driver/control_cards.hpp"
#include "base/platform/cards.hpp"
#include "base/platform/format.hpp"
#include "base/platform/stop.hpp"

namespace golt {

void CALCIN(RView3 CURV, std::span<std::int32_t> NPTS, std::int32_t NFUN, double /*X4*/, std::int32_t IUNIT,
            std::int32_t IIZLAZ) {
  constexpr const char* FUNCTION_CARD = "CALCIUM-FUNCTION-CARD";
  constexpr const char* POINT_CARD = "CALCIUM-POINT-CARD";
  // NFUN = 0 passes whatever the extents and then reads no card. The third extent is not tested
  // here, because it bounds IMAX function by function below.
  if (NFUN < 0 || (NFUN > 0 && (CURV.n1 != 2 || NFUN > CURV.n2 || NFUN > static_cast<std::int64_t>(NPTS.size()))))
    fatal(" CALCIN: ROOM FOR " + std::to_string(CURV.n2) + " FUNCTIONS (" + std::to_string(NPTS.size()) +
              " COUNTS, LEADING DIMENSION " + std::to_string(CURV.n1) + ") CANNOT HOLD NFUN = " +
              std::to_string(NFUN),
          EXIT_INPUT);
  fio::write_fmt(IIZLAZ, "(/' CALCIUM CONCENTRATION IN TERMS OF TIME USED FOR',' MUSCLE MODEL')");
  fio::CardImage card;
  for (std::int32_t n = 0; n < NFUN; ++n) {
    RDCARD(card, IUNIT, FUNCTION_CARD);
    std::int32_t IFSC = 0, IMAX = 0;
    fio::read_fixed(card, FUNCTION_CARD, "(2I5)", {fio::In(IFSC, "IFSC"), fio::In(IMAX, "IMAX")});
    fio::write_fmt(IIZLAZ,
                   "(' FUNCTION SEQUENCE NUMBER ........................ IFSC =',I5/"
                   "' TOTAL NUMBER OF PAIRS ARGUMENT-FUNCTION ......... IMAX =',I5/"
                   "'       TIME          CONCENTRATION')",
                   {IFSC, IMAX});
    // The echo comes before these checks, so the listing already shows the values that are
    // refused. Both must pass before IFSC and IMAX serve as indices.
    check_range(card, FUNCTION_CARD, "IFSC", IFSC, 1, NFUN);
    check_range(card, FUNCTION_CARD, "IMAX", IMAX, 0, CURV.n3);
    NPTS[IFSC - 1] = IMAX;
    // A repeated function with fewer points leaves the older points in CURV beyond the new count,
    // so readers must stop at NPTS(IFSC).
    for (std::int32_t K = 1; K <= IMAX; ++K) {
      RDCARD(card, IUNIT, POINT_CARD);
      fio::read_fixed(card, POINT_CARD, "(2D10.3)",
                      {fio::In(CURV(1, IFSC, K), "TIME"), fio::In(CURV(2, IFSC, K), "CONCENTRATION")});
      fio::write_fmt(IIZLAZ, "(D13.3,6X,D13.3)", {CURV(1, IFSC, K), CURV(2, IFSC, K)});
    }
  }
}

}  // namespace golt
