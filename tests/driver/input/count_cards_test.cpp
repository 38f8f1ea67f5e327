// Counts that promise more cards than the deck holds: the first card of the
// kind that follows is read as one more card of the count, and its field
// errors pointed at the wrong card ("NODE-CARD, field CODE 4: no value" at
// the GROUP-CARD). The refusal names the count, where its cards end and the
// card that came instead; a malformed card inside a count keeps its own
// message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/deck_mutator.hpp"
#include "support/plane_deck.hpp"
#include "support/test_support.hpp"

namespace golt::test {
namespace {

// The lid-driven cavity of 2 x 2 nine-node elements (25 nodes), check-only,
// its lines.
std::vector<std::string> cavity_lines() {
  PlaneDeck d = lid_driven_cavity(9, 2);
  d.irest = 0;
  return lines_of(d.text());
}

// The index of the first line that starts with `head` at or after `from`.
std::size_t line_starting(const std::vector<std::string>& lines, const std::string& head, std::size_t from = 0) {
  for (std::size_t i = from; i < lines.size(); ++i)
    if (lines[i].rfind(head, 0) == 0) return i;
  return lines.size();
}

std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

void expect_refused(const std::vector<std::string>& lines, const std::string& text) {
  const DeckOutcome r = run_deck(joined(lines));
  EXPECT_EQ(r.status, 2) << text << "\n" << r.console;
  EXPECT_NE(r.console.find(text), std::string::npos) << r.console;
}

TEST(CountCards, ACountBeyondTheDeckNamesTheCountAndWhereItsCardsEnd) {
  const std::vector<std::string> base = cavity_lines();
  // Deck lines (1-based): 1 title, 2 format, 3 BASIC-DATA-1, 4 BASIC-DATA-2,
  // 5 restart, 6 the period, 7-31 the nodes, 32 the GROUP-CARD.
  ASSERT_EQ(line_starting(base, "    2         4"), 31u);
  {
    std::vector<std::string> l = base;
    l[2].replace(0, 10, "   6000000");
    expect_refused(l, "deck line 32, NODE-CARD: NODE-CARD 26 of NP = 6000000 is missing: NP = 6000000 on the "
                      "BASIC-DATA-1 asks for 6000000 NODE-CARDs, but the node cards end at deck line 31; the next "
                      "card is a GROUP-CARD (it does not read as a NODE-CARD: field CODE 4: no value");
  }
  {
    std::vector<std::string> l = base;
    l[31].replace(5, 10, "  10000000");
    expect_refused(l, "ELEMENT-CARD 5 of NET = 10000000 is missing: NET = 10000000 on the GROUP-CARD asks for "
                      "10000000 ELEMENT-CARDs, but the element cards end at deck line 41; the next card is a "
                      "DENSITY-CARD (it does not read as an ELEMENT-CARD: field ELEMENT: '1.0000' is not an integer");
  }
  {
    std::vector<std::string> l = base;
    const std::size_t count = line_starting(l, "    3         0    0");
    ASSERT_LT(count, l.size());
    l[count].replace(0, 5, "99999");
    expect_refused(l, "PRESCRIBED-VALUE-CARD 4 of NUMZAD = 99999 is missing: NUMZAD = 99999 on the "
                      "BOUNDARY-COUNT-CARD asks for 99999 PRESCRIBED-VALUE-CARDs");
    expect_refused(l, "the next card is an INITIAL-VALUE-CARD");
  }
  {
    std::vector<std::string> l = base;
    l[2].replace(25, 5, "   10");
    expect_refused(l, "deck line 7, TIME-STEP-CARD: TIME-STEP-CARD 2 of NPER = 10 is missing: NPER = 10 on the "
                      "BASIC-DATA-1 asks for 10 TIME-STEP-CARDs, but the time-step cards end at deck line 6; the "
                      "next card is a NODE-CARD");
  }
  {
    std::vector<std::string> l = base;
    const std::size_t count = line_starting(l, "    3         0    0");
    l[count] = "    3         2    0";
    expect_refused(l, "deck line 53, SURFACE-TRACTION-CARD: SURFACE-TRACTION-CARD 1 of NUMST = 2 is missing: NUMST "
                      "= 2 on the BOUNDARY-COUNT-CARD asks for 2 SURFACE-TRACTION-CARDs, but the deck holds none "
                      "of them; the next card is the STOP-CARD");
  }
  {
    // NP2DMX = 4 on 9-node cards: the first continuation card is read as
    // element 2's card.
    std::vector<std::string> l = base;
    l[32].replace(10, 5, "    4");
    expect_refused(l, "deck line 35, ELEMENT-CARD, field ELEMENT: the card after the card of element 1 (deck line "
                      "34) holds five node numbers in columns 1-25, the continuation card of a 9-node element "
                      "(nodes 5-9): the element cards hold more node numbers than NP2DMX = 4 on the "
                      "GROUP-MATERIAL-CARD allows; set NP2DMX = 9");
  }
}

// Counts one too small: the last card of the count is read as the card
// after it, where its columns read as values nobody meant (a prescribed
// value as start values) or fail on a field of the wrong card. The card is
// refused as one more card of the count, naming the count.
TEST(CountCards, ACountOneTooSmallNamesTheCountAtTheCardLeftOver) {
  const std::vector<std::string> base = cavity_lines();
  {
    std::vector<std::string> l = base;
    l[2].replace(0, 10, "        24");
    expect_refused(l, "deck line 31, GROUP-CARD: the card reads as a NODE-CARD (node 25, its five codes and three "
                      "coordinates), one more than NP = 24 on BASIC-DATA-1 asks for");
  }
  {
    std::vector<std::string> l = base;
    l[31].replace(5, 10, "         3");
    expect_refused(l, "DENSITY-CARD: the card holds the node numbers of an ELEMENT-CARD, one more than NET = 3 on "
                      "the GROUP-CARD asks for");
  }
  {
    std::vector<std::string> l = base;
    const std::size_t count = line_starting(l, "    3         0    0");
    ASSERT_LT(count, l.size());
    l[count].replace(0, 5, "    2");
    expect_refused(l, "INITIAL-VALUE-CARD: the card reads as a PRESCRIBED-VALUE-CARD (node 24, degree of freedom "
                      "1, time function 1, value 1), one more than NUMZAD = 2 on the BOUNDARY-COUNT-CARD asks for");
  }
}

// NP2DMX = 9 on 4-node cards: element 2's card is read as element 1's
// continuation card; the refusal says so and how to mend it.
TEST(CountCards, NineNodesPerElementOnFourNodeCardsSaysSetFourNodes) {
  PlaneDeck d = lid_driven_cavity(4, 2);
  d.irest = 0;
  std::vector<std::string> l = lines_of(d.text());
  const std::size_t group = line_starting(l, "    2         4");
  ASSERT_LT(group + 1, l.size());
  l[group + 1].replace(10, 5, "    9");
  expect_refused(l, "ELEMENT-CARD (continuation), field FIELD 6");
  expect_refused(l, "; the card reads as the card of element 2 with four corner nodes, so the element cards hold "
                    "fewer node numbers than NP2DMX = 9 on the GROUP-MATERIAL-CARD says (a 4-node element has no "
                    "continuation card): set NP2DMX = 4");
  EXPECT_EQ(run_deck(d.text()).status, 0);
}

// A malformed card inside a count is that card's fault: its own message.
TEST(CountCards, AMalformedCardInsideACountKeepsItsOwnMessage) {
  const std::vector<std::string> base = cavity_lines();
  std::vector<std::string> l = base;
  l[10] = "4 1 1 1 0 0 0.5 x 0";
  const DeckOutcome r = run_deck(joined(l));
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.console.find("deck line 11, NODE-CARD, field Y: 'x' is not a number"), std::string::npos) << r.console;
  EXPECT_EQ(r.console.find("is missing"), std::string::npos);
  EXPECT_EQ(run_deck(joined(base)).status, 0);
}

}  // namespace
}  // namespace golt::test
