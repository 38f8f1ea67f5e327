// The node-card reader RDNODC and the node-array utilities SRTNOD, SCATR,
// SOLCPY, PRLIST (see node_cards.hpp).
#include "tools/mesh/node_cards.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "driver/control_cards.hpp"
#include "base/platform/cards.hpp"
#include "base/platform/format.hpp"
#include "tools/mesh/mesh_tool_frame.hpp"

namespace golt {

// Fills the node arrays from cards and moves values between arrays ordered by node and vectors
// ordered by equation. ID links the two: a nonzero ID(k, n) is a 1-based equation number and 0
// means there is no equation. RDNODC assigns these numbers, SRTNOD reorders those of one row, and
// SOLCPY uses them to look up U, so U must follow the numbering that ID holds at that call. RDNODC
// stores each card as it is read, whereas the routines that change arrays after it finish their
// checks first.
void RDNODC(const IView2& ID, const RView2& CORD, std::int32_t NP, std::int32_t IUNIT, std::int32_t IOUT,
            std::int32_t NDOF, std::int32_t& NEQ) {
  static constexpr const char* R = "RDNODC";
  static constexpr std::string_view CARD = "NODE-CARD";
  if (NDOF != 3)
    refuse_mesh(R, "NDOF is " + std::to_string(NDOF) + "; the node card holds exactly three code fields");
  // A negative NP has to be caught before line_of is sized from it.
  require_count(R, "the number of nodes NP", NP, 0, "it cannot be negative");
  require_view(R, "ID", ID, 3, NP);
  require_view(R, "CORD", CORD, 3, NP);

  using fio::In;
  // Indexed by node number, so slot 0 stays unused; a zero entry means that the node's card has
  // not come yet.
  std::vector<long> line_of(static_cast<std::size_t>(NP) + 1, 0);
  std::int32_t neq = 0;
  fio::CardImage card;
  for (std::int32_t c = 1; c <= NP; ++c) {
    RDCARD(card, IUNIT, CARD);
    std::int32_t N = 0, code[3] = {};
    double X = 0, Y = 0, Z = 0;
    fio::read_fixed(card, CARD, "(I5,1X,3(I2),2X,3F10.6)",
                    {In(N, "N"), In(code[0], "CODE 1"), In(code[1], "CODE 2"), In(code[2], "CODE 3"),
                     In(X, "X"), In(Y, "Y"), In(Z, "Z")});
    // N indexes line_of next, so its range is settled first.
    check_range(card, CARD, "N", N, 1, NP);
    // NP cards with numbers in 1..NP and no repeat must cover every node, which is why no search
    // for missing nodes follows the loop.
    if (line_of[static_cast<std::size_t>(N)] != 0)
      fio::deck_error(card, CARD, "N",
                      "node " + std::to_string(N) + " already has its card at deck line " +
                          std::to_string(line_of[static_cast<std::size_t>(N)]) + "; each node 1.." +
                          std::to_string(NP) + " needs exactly one card");
    line_of[static_cast<std::size_t>(N)] = card.line;
    CORD(1, N) = X;
    CORD(2, N) = Y;
    CORD(3, N) = Z;
    // Any nonzero code fixes the freedom. Codes 0 1 0 on the first card give 1 0 2, and 0 0 0 on
    // the second then gives 3 4 5, whichever nodes the cards name.
    for (int k = 1; k <= 3; ++k) ID(k, N) = code[k - 1] == 0 ? ++neq : 0;
  }
  NEQ = neq;

  fio::write_fmt(IOUT, "(//,11X,'REDNI BROJEVI,OGRANICENJA I KOORDINATE CVOROVA',/)");
  for (std::int32_t N = 1; N <= NP; ++N)
    fio::write_fmt(IOUT, "(I5,1X,3(I2),2X,3F10.6,I5)",
                   {N, ID(1, N), ID(2, N), ID(3, N), CORD(1, N), CORD(2, N), CORD(3, N)});
}

void SRTNOD(const IView2& ID, const RView2& CORD, std::int32_t NP, std::int32_t K, const RView2& C) {
  static constexpr const char* R = "SRTNOD";
  // K also serves as the row count in the view checks below, so it is limited first.
  if (K < 1 || K > 3) refuse_mesh(R, "K is " + std::to_string(K) + "; the coordinate sorted must be 1, 2 or 3");
  require_count(R, "the number of nodes NP", NP, 0, "it cannot be negative");
  require_view(R, "ID", ID, K, NP);
  require_view(R, "CORD", CORD, K, NP);
  require_view(R, "C", C, K, NP);

  // Decreasing C(K, .), equal values in node order, values that are not a
  // number last.
  std::vector<std::int32_t> order(static_cast<std::size_t>(NP));
  std::iota(order.begin(), order.end(), 1);
  // The NaN tests keep this a valid ordering for the sort; a plain ca > cb would make a NaN
  // equivalent to every number.
  std::stable_sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) {
    const double ca = C(K, a), cb = C(K, b);
    return !std::isnan(ca) && (std::isnan(cb) || ca > cb);
  });
  // Counting starts at 1 for row K alone, and fixed nodes use up no number. With C(K, .) = 2, 5, 5
  // and ID(K, .) = 4, 0, 7 the order is 2, 3, 1, so ID(K, .) becomes 2, 0, 1.
  std::int32_t eq = 0;
  for (std::int32_t node : order)
    if (ID(K, node) != 0) ID(K, node) = ++eq;
  // C holds the sort key, so it may be overwritten only after the sort.
  for (std::int32_t n = 1; n <= NP; ++n) C(K, n) = CORD(K, n);
}

void SCATR(const RView2& A, std::span<const double> ZADVR, const IView2& NZAD, std::int32_t NUMZAD) {
  static constexpr const char* R = "SCATR";
  require_count(R, "the number of prescribed values NUMZAD", NUMZAD, 0, "it cannot be negative");
  require_view(R, "NZAD", NZAD, 2, NUMZAD);
  require_span(R, "ZADVR", ZADVR, NUMZAD);
  // The extents of A are themselves the bounds, and every record is tested before the first write.
  for (std::int32_t j = 1; j <= NUMZAD; ++j)
    if (NZAD(1, j) < 1 || NZAD(1, j) > A.n2 || NZAD(2, j) < 1 || NZAD(2, j) > A.n1)
      refuse_mesh(R, "prescribed value " + std::to_string(j) + " names degree of freedom " +
                         std::to_string(NZAD(2, j)) + " of node " + std::to_string(NZAD(1, j)) +
                         ", outside the " + std::to_string(A.n1) + " x " + std::to_string(A.n2) +
                         " entries of A");
  // When two records name the same entry, the later one wins.
  for (std::int32_t j = 1; j <= NUMZAD; ++j) A(NZAD(2, j), NZAD(1, j)) = ZADVR[static_cast<std::size_t>(j - 1)];
}

void SOLCPY(const RView3& GNODE, std::span<const double> U, const IView2& ID, std::int32_t NP, std::int32_t MODE) {
  static constexpr const char* R = "SOLCPY";
  require_count(R, "the number of nodes NP", NP, 0, "it cannot be negative");
  require_view(R, "ID", ID, 5, NP);
  require_view(R, "GNODE", GNODE, 2, 5, NP);
  // A separate pass, because a refusal halfway through the adding modes would leave GNODE partly
  // updated.
  for (std::int32_t n = 1; n <= NP; ++n)
    for (int k = 1; k <= 5; ++k) {
      const std::int32_t eq = ID(k, n);
      if (eq != 0 && (eq < 1 || static_cast<std::size_t>(eq) > U.size()))
        refuse_mesh(R, "entry " + std::to_string(k) + " of node " + std::to_string(n) + " is equation " +
                           std::to_string(eq) + ", outside the " + std::to_string(U.size()) + " entries of U");
    }
  for (std::int32_t n = 1; n <= NP; ++n)
    for (int k = 1; k <= 5; ++k) {
      const std::int32_t eq = ID(k, n);
      // Entries without an equation keep the value they had.
      if (eq == 0) continue;
      const double u = U[static_cast<std::size_t>(eq - 1)];
      if (MODE == 0) {
        GNODE(2, k, n) = u;
      } else if (MODE == 4) {
        // With values 1 and 2 at k = 1 and 2 only, and entry 4 at 10, entry 4 ends at 13 and entry
        // 5 at 2; entries 1 to 3 do not change.
        GNODE(2, 4, n) += u;
        GNODE(2, 5, n) = u;
      } else {
        // Adding makes a repeated call count twice, unlike MODE 0.
        GNODE(2, k, n) += u;
      }
    }
}

void PRLIST(const RView2& CORD, const RView3& GNODE, std::int32_t NP, std::int32_t /*UNUSED4*/, std::int32_t UNIT) {
  static constexpr const char* R = "PRLIST";
  require_count(R, "the number of nodes NP", NP, 0, "it cannot be negative");
  require_view(R, "CORD", CORD, 1, NP);
  require_view(R, "GNODE", GNODE, 2, 1, NP);
  for (std::int32_t n = 1; n <= NP; n += 3) fio::write_fmt(UNIT, "(3(1P,E13.5))", {CORD(1, n), GNODE(2, 1, n)});
}

}  // namespace golt
