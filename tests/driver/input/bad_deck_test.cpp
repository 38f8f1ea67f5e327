// Malformed and out-of-range decks: each stops the run before any solving
// with a message naming the deck line, the card and the field, and exit
// status 2. Every case is the valid check-only channel deck with one change.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.hpp"

namespace golt::test {
namespace {

std::vector<std::string> deck_lines() {
  std::istringstream in(read_file(source_path("tests/driver/input/decks/channel_check.dat")));
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// Line numbers (1-based) of the cards of channel_check.dat.
enum Line {
  BASIC1 = 4, BASIC2 = 5, RESTART = 6, NODE1 = 9, GROUP = 15, GROUPMAT = 16, ELEM1 = 17, ELEM2 = 18,
  ZAD1 = 22, TFSIZE = 25, TFCARD = 26, POINT2 = 28, STOP = 29
};

enum class Edit { Replace, Insert, Truncate };

struct BadCase {
  const char* what;
  Edit edit;
  int line;             // the card changed (Insert: inserted before it; Truncate: first dropped)
  const char* text;     // the new card
  const char* card;     // card named in the message
  const char* field;    // field named in the message ("" when the card as a whole)
  int message_line;     // deck line named in the message
};

class BadDeck : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadDeck, StopsWithTheCardAndTheFieldNamed) {
  const BadCase& c = GetParam();
  std::vector<std::string> lines = deck_lines();
  ASSERT_EQ(lines.size(), 29u);
  ASSERT_EQ(lines[STOP - 1], "STOP");
  switch (c.edit) {
    case Edit::Replace: lines[c.line - 1] = c.text; break;
    case Edit::Insert: lines.insert(lines.begin() + (c.line - 1), c.text); break;
    case Edit::Truncate: lines.resize(c.line - 1); break;
  }
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  TempDir dir;
  write_file(dir / "golt.dat", text);
  const RunResult r = run_golt(dir.path(), "\n\n\n", 30);
  const std::string all = r.out + r.err;
  EXPECT_EQ(r.status, 2) << c.what << "\n" << all;
  EXPECT_NE(all.find(c.card), std::string::npos) << c.what << "\n" << all;
  if (*c.field) EXPECT_NE(all.find(c.field), std::string::npos) << c.what << "\n" << all;
  EXPECT_NE(all.find(std::to_string(c.message_line)), std::string::npos) << c.what << "\n" << all;
  // The message reaches the listing too, and no solving happened.
  const std::string lst = read_file(dir / "golt.lst");
  EXPECT_NE(lst.find(c.card), std::string::npos) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cards, BadDeck,
    ::testing::Values(
        // Fields that cannot be read.
        BadCase{"letters in NP", Edit::Replace, BASIC1, "       abc    1    1    0    1    1    1    0    0    0",
                "BASIC-DATA-1", "NP", BASIC1},
        BadCase{"a point in an integer field", Edit::Replace, BASIC2,
                "    1    0    0  1.5      0.00      0.00    1    0    0    0    0", "BASIC-DATA-2", "MAXIT",
                BASIC2},
        BadCase{"node card with too few values", Edit::Replace, NODE1, "2 0 1 0 0 1  1.0 0.0",
                "NODE-CARD", "", NODE1},
        BadCase{"prescribed value with too few values", Edit::Replace, ZAD1, "1 1 1", "PRESCRIBED-VALUE-CARD", "",
                ZAD1},
        // Cards missing before the STOP-CARD, and a last card that is not it.
        BadCase{"deck ends before the time functions", Edit::Truncate, TFSIZE, "", "TIME-FUNCTION-SIZE-CARD", "",
                TFSIZE},
        BadCase{"deck ends before the STOP-CARD", Edit::Truncate, STOP, "", "STOP-CARD", "", STOP},
        BadCase{"an extra time point where STOP belongs", Edit::Insert, STOP, " 2.000D+02 1.000D+00", "STOP-CARD",
                "", STOP},
        BadCase{"END in place of STOP", Edit::Replace, STOP, "END", "STOP-CARD", "", STOP},
        // Numbers out of range.
        BadCase{"node number above NP", Edit::Replace, NODE1, "7 0 1 0 0 1  1.0 0.0 0.0", "NODE-CARD", "N", NODE1},
        BadCase{"node number 0", Edit::Replace, NODE1, "0 0 1 0 0 1  1.0 0.0 0.0", "NODE-CARD", "N", NODE1},
        BadCase{"element number above NET", Edit::Replace, ELEM2,
                "         3         6         5         2         3         1", "ELEMENT-CARD", "ELEMENT", ELEM2},
        BadCase{"element given twice", Edit::Replace, ELEM2,
                "         1         6         5         2         3         1", "ELEMENT-CARD", "ELEMENT", ELEM2},
        BadCase{"element node above NP", Edit::Replace, ELEM1,
                "         1         5         9         1         2         1", "ELEMENT-CARD", "NODE 2", ELEM1},
        BadCase{"element material above NMATT", Edit::Replace, ELEM1,
                "         1         5         4         1         2         2", "ELEMENT-CARD", "MATERIAL", ELEM1},
        BadCase{"element material blank", Edit::Replace, ELEM1, "         1         5         4         1         2",
                "ELEMENT-CARD", "MATERIAL", ELEM1},
        BadCase{"degree of freedom 7", Edit::Replace, ZAD1, "1 7 1 1.0", "PRESCRIBED-VALUE-CARD", "DOF", ZAD1},
        BadCase{"prescribed node above NP", Edit::Replace, ZAD1, "8 1 1 1.0", "PRESCRIBED-VALUE-CARD", "NODE", ZAD1},
        BadCase{"time function above NTABFT", Edit::Replace, ZAD1, "1 1 2 1.0", "PRESCRIBED-VALUE-CARD",
                "TIME FUNCTION", ZAD1},
        BadCase{"time function number above NTABFT", Edit::Replace, TFCARD, "    2    2", "TIME-FUNCTION-CARD",
                "IFSC", TFCARD},
        BadCase{"more points than MAXTFT", Edit::Replace, TFCARD, "    1    3", "TIME-FUNCTION-CARD", "IMAX", TFCARD},
        BadCase{"21 materials", Edit::Replace, BASIC1, "         6    1   21    0    1    1    1    0    0    0",
                "BASIC-DATA-1", "NMATT", BASIC1},
        BadCase{"101 periods", Edit::Replace, BASIC1, "         6    1    1    0  101    1    1    0    0    0",
                "BASIC-DATA-1", "NPER", BASIC1},
        BadCase{"no nodes", Edit::Replace, BASIC1, "        -1    1    1    0    1    1    1    0    0    0",
                "BASIC-DATA-1", "NP", BASIC1},
        BadCase{"8-node plane elements", Edit::Replace, GROUPMAT, "    1    1    8 0.000D+00", "GROUP-MATERIAL-CARD",
                "NP2DMX", GROUPMAT},
        BadCase{"problem space 1", Edit::Replace, GROUP, "    1         2    0    0", "GROUP-CARD", "NETIP", GROUP},
        BadCase{"METOD 7", Edit::Replace, BASIC2, "    1    0    0   15      0.00      0.00    7    0    0    0    0",
                "BASIC-DATA-2", "METOD", BASIC2},
        BadCase{"chosen-step output without an interval", Edit::Replace, BASIC2,
                "    1    1    0   15      0.00      0.00    1    0    0    0    0", "RESTART-CARD", "KSTINT",
                RESTART}));

}  // namespace
}  // namespace golt::test
