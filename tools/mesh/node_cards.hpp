// Node-card reader and node-array utilities:
//
//   RDNODC  reads NP node cards (I5,1X,3(I2),2X,3F10.6) through RDCARD
//           (comment cards skipped): node number N, three codes (0 free),
//           three coordinates of six implied decimals (125 without a point
//           reads as 0.000125). Each node is numbered as its card is read, so
//           the equations run in card order; NEQ is the last number. The
//           listing then gets the heading "REDNI BROJEVI,OGRANICENJA I
//           KOORDINATE CVOROVA" (in the second language whatever the language
//           flag says) and one line a node, N = 1..NP, in the card's layout
//           with the equation numbers in place of the codes.
//   SRTNOD  renumbers the equations of degree of freedom K (1 to 3) in the
//           order of decreasing C(K, .) (equal values in node order); the
//           other entries of ID are left as they were. C(K, .) is then reset
//           from CORD(K, .).
//   SCATR   A(NZAD(2, j), NZAD(1, j)) = ZADVR(j), j = 1..NUMZAD.
//   SOLCPY  moves the equation-ordered U into the current node records
//           GNODE(2, k, n), k = 1..5, for every ID(k, n) != 0: MODE 0 sets,
//           MODE 4 adds every value into entry 4 and sets entry 5 to the last
//           one, any other MODE adds.
//   PRLIST  one line (3(1P,E13.5)) of x and vx for nodes 1, 4, 7, ... on UNIT.
//
// What a caller supplies: ID(NDOF, NP) with NDOF = 3 for RDNODC (its cards and
// echo lines hold three code fields), ID(>= K, NP) for SRTNOD, ID(>= 5, NP)
// for SOLCPY; CORD(3, NP); C(3, NP) a copy of the coordinates; GNODE(2, >= 5,
// NP); A(D, N); U of at least the largest equation number. RDNODC stops with
// a deck error naming the deck line, the card and the field when a card's
// node number lies outside 1..NP or a node's card comes a second time (the
// node it displaces would be left without one); the other routines refuse an
// argument that does not fit (K outside 1..3, a record or an equation number
// outside its array) before anything changes. SRTNOD sorts in scratch of its
// own.
#pragma once
#include <cstdint>
#include <span>

#include "base/work_array.hpp"

namespace golt {

void RDNODC(const IView2& ID, const RView2& CORD, std::int32_t NP, std::int32_t IUNIT, std::int32_t IOUT,
            std::int32_t NDOF, std::int32_t& NEQ);
void SRTNOD(const IView2& ID, const RView2& CORD, std::int32_t NP, std::int32_t K, const RView2& C);
void SCATR(const RView2& A, std::span<const double> ZADVR, const IView2& NZAD, std::int32_t NUMZAD);
void SOLCPY(const RView3& GNODE, std::span<const double> U, const IView2& ID, std::int32_t NP, std::int32_t MODE);
// The fourth argument is not read.
void PRLIST(const RView2& CORD, const RView3& GNODE, std::int32_t NP, std::int32_t UNUSED4, std::int32_t UNIT);

}  // namespace golt
