// docs/DECKS.md, the reference users write their decks from, against the
// program: its small complete deck solves to the answer it states, and its
// list of cards is the order in which the deck reader asks for them (a deck
// cut short after each card is refused naming the card that was expected
// next).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/control_blocks.hpp"
#include "base/work_array.hpp"
#include "support/deck_mutator.hpp"
#include "support/plane_deck.hpp"
#include "support/test_support.hpp"

namespace golt {
namespace {

std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

const std::vector<std::string>& reference() {
  static const std::vector<std::string> lines = test::lines_of(test::read_file(test::source_path("docs/DECKS.md")));
  return lines;
}

std::vector<std::string> small_deck() { return test::reference_small_deck(reference()); }

// The deck written as `name` of the working directory, run in this process;
// its console is the message.
int run(const std::string& name, const std::vector<std::string>& deck, std::string& console) {
  test::write_file(name, joined(deck));
  testing::internal::CaptureStdout();
  const int status = test::run_deck_in_process(name);
  console = testing::internal::GetCapturedStdout();
  return status;
}

// The card names of the table of section 3, in its order.
std::vector<std::string> card_list() {
  const auto& doc = reference();
  std::size_t i = 0;
  while (i < doc.size() && doc[i].rfind("## 3. The cards in order", 0) != 0) ++i;
  while (i < doc.size() && doc[i].rfind("| # | card |", 0) != 0) ++i;
  std::vector<std::string> cards;
  for (i += 2; i < doc.size() && doc[i].rfind("| ", 0) == 0; ++i) {
    const std::size_t a = doc[i].find("| ", 2) + 2;
    cards.push_back(doc[i].substr(a, doc[i].find(" |", a) - a));
  }
  return cards;
}

bool comment(const std::string& card) {
  return card.size() >= 2 && card[0] == 'C' && (card[1] == ' ' || card[1] == '*' || card[1] == '-');
}

TEST(DeckReference, SmallDeckSolvesToItsAnswer) {
  const std::vector<std::string> deck = small_deck();
  ASSERT_GT(deck.size(), 20u);
  test::TempDir dir;
  std::string console;
  ASSERT_EQ(run("plate.dat", deck, console), 0) << console;
  const ICONTR& ic = icontr_at(ints(1)[2]);
  ASSERT_EQ(ic.NPT, 6);
  for (int n = 1; n <= ic.NPT; ++n) {
    const double x = reals(ic.LCORD)[3 * (n - 1)];
    EXPECT_NEAR(reals(ic.LGNODE)[1 + 2 * (4 + 6 * (n - 1))], 100.0 - 40.0 * x, 1e-9) << "node " << n;
  }
}

// The small deck with a second material that does not conduct, given to
// element 2: every free temperature (nodes 2 and 5) still lies in element 1,
// which conducts, so the deck is sound, and its answer is the insulated one,
// 100 at both (it had been refused, as if every free temperature lacked
// conduction).
TEST(DeckReference, SmallDeckWithAnInsulatingSecondMaterialSolvesToTheInsulatedAnswer) {
  std::vector<std::string> deck = small_deck();
  ASSERT_EQ(deck[17], "         2         6         5         2         3         1");
  deck[4] = "         6    1    2    1    1    1    2    0    0    1";   // NMATT = 2
  deck[17] = "         2         6         5         2         3         2";
  deck.insert(deck.begin() + 22, {"       1.0    0", "       0.0", "       1.0",
                                  "       0.0       0.0       0.0       0.0       0.0       0.0"});
  test::TempDir dir;
  std::string console;
  ASSERT_EQ(run("plate.dat", deck, console), 0) << console;
  const ICONTR& ic = icontr_at(ints(1)[2]);
  for (const int n : {1, 2, 4, 5}) EXPECT_NEAR(reals(ic.LGNODE)[1 + 2 * (4 + 6 * (n - 1))], 100.0, 1e-9) << n;
  for (const int n : {3, 6}) EXPECT_NEAR(reals(ic.LGNODE)[1 + 2 * (4 + 6 * (n - 1))], 20.0, 1e-9) << n;
}

// The small deck transient without conduction and heat capacity: its matrix
// holds nothing, and every solver route stops with status 1 where it had
// ended normally (a failure reported as success) with T = 0.
TEST(DeckReference, SmallDeckWithoutTermsStopsOnEverySolverRoute) {
  struct Route {
    const char* what;
    const char* basic2;
    const char* says;
  } const routes[] = {
      {"unsymmetric skyline", "    1    0    0   10       0.0    1.0E-6    1    1    0    0    0",
       "THE MATRIX OF THE SYSTEM IS SINGULAR IN STEP 1, ITERATION 0"},
      {"symmetric skyline", "    1    0    0   10       0.0    1.0E-6    1    1    0    1    0",
       "THE MATRIX OF THE SYSTEM IS SINGULAR IN STEP 1, ITERATION 0"},
      {"sparse", "    1    0    0   10       0.0    1.0E-6    1    1    0    0    1",
       "THE SPARSE SYSTEM HAS 2 EQUATIONS BUT NO MATRIX ENTRIES IN STEP 1, ITERATION 0"},
  };
  for (const Route& r : routes) {
    SCOPED_TRACE(r.what);
    std::vector<std::string> deck = small_deck();
    ASSERT_EQ(deck[5], "    1    0    0   10       0.0    1.0E-6    1    1    0    0    0");
    deck[4] = "         6    1    1    0    1    1    2    0    0    1";   // NSTAC = 0
    deck[5] = r.basic2;
    deck[19] = "       0.0";   // CONDUC
    deck[20] = "       0.0";   // SPECH
    test::TempDir dir;
    std::string console;
    EXPECT_EQ(run("plate.dat", deck, console), 1) << console;
    EXPECT_EQ(console.find("END OF CALCULATION"), std::string::npos) << console;
    EXPECT_NE(console.find(r.says), std::string::npos) << console;
    // The hint names the cause this deck has, and none it cannot have (a
    // heat-only deck has no pressure equations to number: MBAND).
    EXPECT_NE(console.find("IN THIS DECK: A TEMPERATURE WITHOUT CONDUCTIVITY (CONDUC = 0 OF MATERIAL 1)"),
              std::string::npos)
        << console;
    EXPECT_EQ(console.find("MBAND"), std::string::npos) << console;
  }
}

// The iteration-limit stop points the user to a section of this reference:
// it must name one that is there and is about non-convergence. The small
// deck with IALFA = 3 stops at its MAXIT, as section 4.4 says.
TEST(DeckReference, TheIterationLimitPointsToTheSectionOnNonConvergence) {
  std::vector<std::string> deck = small_deck();
  ASSERT_EQ(deck[5], "    1    0    0   10       0.0    1.0E-6    1    1    0    0    0");
  deck[5][4] = '3';   // IALFA
  test::TempDir dir;
  std::string console;
  ASSERT_EQ(run("plate.dat", deck, console), 1) << test::tail(console);
  ASSERT_NE(console.find("IT IS ACHIEVED MAXIMUM    10 ITERATIONS WITHOUT MAKING CONVERGENCE !!"), std::string::npos);
  static const std::string POINTER = "(docs/DECKS.md, SECTION ";
  const std::size_t at = console.find(POINTER);
  ASSERT_NE(at, std::string::npos) << test::tail(console);
  const std::size_t b = at + POINTER.size();
  const std::string section = console.substr(b, console.find(')', b) - b);
  std::string heading;
  for (const std::string& l : reference())
    if (l.rfind("### " + section + " ", 0) == 0) heading = l;
  EXPECT_NE(heading.find("do not converge"), std::string::npos) << "section " << section << ": " << heading;
}

TEST(DeckReference, CardListIsTheOrderOfTheReader) {
  const std::vector<std::string> listed = card_list();
  ASSERT_GE(listed.size(), 20u);
  // The small deck, with the cards it leaves out added: a check-only run,
  // two wall-motion cards (MODMOT = 4, no motion in a plane group) and one
  // surface-traction card.
  std::vector<std::string> deck;
  int card = 0;
  for (const std::string& l : small_deck()) {
    if (comment(l)) continue;
    ++card;
    if (card == 5) {
      deck.push_back("    0    0");   // RESTART-CARD: IREST = 0
      continue;
    }
    if (l == "    2         2    0    0") {   // GROUP-CARD
      deck.push_back("    2         2    0    4");
      deck.push_back("       1.0");
      deck.push_back("    0");
      continue;
    }
    if (l == "    4         0    0") {   // BOUNDARY-COUNT-CARD
      deck.push_back("    4         1    0");
      continue;
    }
    if (l == "STOP") deck.push_back("         1         1         2         1");
    deck.push_back(l);
  }
  test::TempDir dir;

  std::string console;
  ASSERT_EQ(run("whole.dat", deck, console), 0) << console;

  // Cut after k cards: the message names the card the reader wanted next.
  std::vector<std::string> asked;
  static const std::string ENDS = ": the deck ends before this card";
  for (std::size_t k = 0; k < deck.size(); ++k) {
    const std::vector<std::string> cut(deck.begin(), deck.begin() + static_cast<long>(k));
    std::string text;
    EXPECT_EQ(run("cut" + std::to_string(k) + ".dat", cut, text), 2);
    const std::size_t e = text.find(ENDS);
    ASSERT_NE(e, std::string::npos) << "cut after " << k << " cards: " << test::tail(text);
    const std::size_t b = text.rfind(", ", e) + 2;
    const std::string expected = text.substr(b, e - b);
    if (asked.empty() || asked.back() != expected) asked.push_back(expected);
  }
  EXPECT_EQ(asked, listed);
}

}  // namespace
}  // namespace golt
