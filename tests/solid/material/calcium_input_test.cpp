// CALCIN: the calcium-concentration functions read and echoed, function
// cards in any order, and the refusals of numbers and counts without room.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "solid/material/calcium_input.hpp"
#include "tests/solid/material/material_fixture.hpp"

namespace golt {
namespace {

using test::material::MaterialTest;
using test::solid::stop_of;

// Runs CALCIN on small card decks and checks what it stores, what it prints and how it stops. The
// fixture owns the two output arrays, with room for two functions of MAXPT points, and hands the
// curve array over as a three-index view. A test opens a deck, calls CALCIN, then compares the
// arrays and the listing, or the stop status and console text when the input must be refused.
class CalciumInput : public MaterialTest {
 protected:
  static constexpr int MAXPT = 3;
  // The fill value -1.0 is expected of no point below, so a slot that CALCIN failed to write shows
  // up as a mismatch.
  std::vector<double> curv = std::vector<double>(2 * 2 * MAXPT, -1.0);  // (2, 2, MAXPT)
  // A count still at -1 means no card named that function, which differs from 0, a card that gave
  // no pairs.
  std::vector<std::int32_t> npts = std::vector<std::int32_t>(2, -1);
  RView3 view() { return RView3(curv.data(), 2, 2, MAXPT); }
};

TEST_F(CalciumInput, FunctionsInAnyOrder) {
  struct Case {
    const char* what;
    int NFUN;
    std::string cards;
    std::vector<std::int32_t> npts;
    std::vector<std::pair<double, double>> f1, f2;  // points read of functions 1 and 2
  } cases[] = {
      {"no function: the heading only", 0, "", {-1, -1}, {}, {}},
      {"function 2 first, function 1 without pairs", 2,
       "    2    2\n       0.0       1.5\n     1500     -2500\n    1    0\n", {0, 2}, {}, {{0.0, 1.5}, {1.5, -2.5}}},
      {"a number given twice: the second card wins", 2,
       "    1    2\n       1.0       1.0\n       2.0       2.0\n    1    1\n       5.0       5.0\n", {1, -1},
       {{5.0, 5.0}, {2.0, 2.0}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both arrays outlive a case, so without this reset points and counts of the previous deck
    // could satisfy the checks.
    std::fill(curv.begin(), curv.end(), -1.0);
    std::fill(npts.begin(), npts.end(), -1);
    open_deck(c.cards);
    CALCIN(view(), npts, c.NFUN, 0.0, DECK, LISTING);
    EXPECT_EQ(npts, c.npts);
    // View indices start at 1: the first picks time (1) or concentration (2), the second the
    // function, the third the point, hence k + 1.
    for (std::size_t k = 0; k < c.f1.size(); ++k) {
      EXPECT_EQ(view()(1, 1, k + 1), c.f1[k].first);
      EXPECT_EQ(view()(2, 1, k + 1), c.f1[k].second);
    }
    for (std::size_t k = 0; k < c.f2.size(); ++k) {
      EXPECT_EQ(view()(1, 2, k + 1), c.f2[k].first);
      EXPECT_EQ(view()(2, 2, k + 1), c.f2[k].second);
    }
  }
  // The listing gathers the output of all three cases, so this text depends on their order; the
  // first adds just a heading.
  EXPECT_EQ(listing(),
            "\n CALCIUM CONCENTRATION IN TERMS OF TIME USED FOR MUSCLE MODEL\n"
            "\n CALCIUM CONCENTRATION IN TERMS OF TIME USED FOR MUSCLE MODEL\n"
            " FUNCTION SEQUENCE NUMBER ........................ IFSC =    2\n"
            " TOTAL NUMBER OF PAIRS ARGUMENT-FUNCTION ......... IMAX =    2\n"
            "       TIME          CONCENTRATION\n"
            "    0.000D+00          0.150D+01\n"
            "    0.150D+01         -0.250D+01\n"
            " FUNCTION SEQUENCE NUMBER ........................ IFSC =    1\n"
            " TOTAL NUMBER OF PAIRS ARGUMENT-FUNCTION ......... IMAX =    0\n"
            "       TIME          CONCENTRATION\n"
            "\n CALCIUM CONCENTRATION IN TERMS OF TIME USED FOR MUSCLE MODEL\n"
            " FUNCTION SEQUENCE NUMBER ........................ IFSC =    1\n"
            " TOTAL NUMBER OF PAIRS ARGUMENT-FUNCTION ......... IMAX =    2\n"
            "       TIME          CONCENTRATION\n"
            "    0.100D+01          0.100D+01\n"
            "    0.200D+01          0.200D+01\n"
            " FUNCTION SEQUENCE NUMBER ........................ IFSC =    1\n"
            " TOTAL NUMBER OF PAIRS ARGUMENT-FUNCTION ......... IMAX =    1\n"
            "       TIME          CONCENTRATION\n"
            "    0.500D+01          0.500D+01\n");
}

// Limits come from the fixture and NFUN: IMAX = 4 exceeds MAXPT = 3, and NFUN = 3 exceeds the two
// functions held, refused even with an empty deck.
TEST_F(CalciumInput, RefusesWhatHasNoRoom) {
  struct Case {
    const char* what;
    int NFUN;
    std::string cards;
    const char* message;
  } cases[] = {
      {"function number above NFUN", 2, "    3    1\n", "CALCIUM-FUNCTION-CARD, field IFSC:"},
      {"function number 0", 2, "    0    1\n", "CALCIUM-FUNCTION-CARD, field IFSC:"},
      {"more pairs than the room", 2, "    1    4\n", "CALCIUM-FUNCTION-CARD, field IMAX:"},
      {"a negative count", 1, "    1   -1\n", "CALCIUM-FUNCTION-CARD, field IMAX:"},
      {"a missing point card", 1, "    1    2\n       0.0       1.0\n", "CALCIUM-POINT-CARD:"},
      {"a malformed time", 1, "    1    1\n      x1.0       1.0\n", "CALCIUM-POINT-CARD, field TIME:"},
      {"more functions than the arrays hold", 3, "", "CANNOT HOLD NFUN = 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open_deck(c.cards);
    // The arrays need no reset here, as only the stop is examined.
    const auto s = stop_of([&] { CALCIN(view(), npts, c.NFUN, 0.0, DECK, LISTING); });
    EXPECT_EQ(s.status, EXIT_INPUT);
    EXPECT_NE(s.console.find(c.message), std::string::npos) << s.console;
  }
}

}  // namespace
}  // namespace golt
