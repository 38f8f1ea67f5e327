// Malformed, out-of-range and unsound decks: each stops the run before any
// solving with a message naming the deck line, the card and the field, and
// exit status 2. Every case is one of the valid check-only decks (a plane
// channel of two 4-node elements, a cavity of one 9-node element, two
// 4-node tetrahedra, the small deck of docs/DECKS.md) with one or two cards
// changed. The sound neighbours of the refusals read without a message.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/deck_mutator.hpp"
#include "support/test_support.hpp"

namespace golt::test {
namespace {

using namespace std::string_view_literals;

constexpr const char* SMALL = "the small deck of docs/DECKS.md";

std::vector<std::string> deck_lines(const char* deck) {
  if (deck == SMALL) return reference_small_deck(lines_of(read_file(source_path("docs/DECKS.md"))));
  return lines_of(read_file(source_path(std::string("tests/driver/input/decks/") + deck)));
}

constexpr const char* CHANNEL = "channel_check.dat";
constexpr const char* CAVITY = "cavity9_check.dat";
constexpr const char* TETS = "tet_check.dat";
constexpr const char* TETS5 = "tet5_check.dat";

// Line numbers (1-based) of the cards of channel_check.dat.
enum Line {
  BASIC1 = 4, BASIC2 = 5, RESTART = 6, PERIOD = 7, NODE1 = 9, NODE2 = 10, NODE6 = 14, GROUP = 15, GROUPMAT = 16,
  ELEM1 = 17, ELEM2 = 18, DENSITY = 19, FLUID = 20, BOUNDARY = 21, ZAD1 = 22, TFSIZE = 25, TFCARD = 26, POINT1 = 27, POINT2 = 28, STOP = 29
};
// ... of cavity9_check.dat and tet_check.dat.
enum CavityLine {
  CAV_BASIC1 = 4, CAV_BASIC2 = 5, CAV_NODE8 = 10, CAV_NODE5 = 13, CAV_NODE1 = 17, CAV_ELEM = 20, CAV_CONT = 22,
  CAV_CONDUC = 24, CAV_FLUID1 = 26, CAV_DENSITY2 = 27, CAV_CONDUC2 = 28, CAV_SPECH2 = 29, CAV_RECORD = 41
};
enum TetLine {
  TET_BASIC1 = 4, TET_NODE4 = 11, TET_NODE5 = 12, TET_GROUP = 13, TET_ELEM1 = 15, TET_ELEM2 = 16, TET_DENSITY = 17,
  TET_FLUID = 18, TET_BOUNDARY = 19, TET_RECORD = 26, TET_STOP = 27
};
enum Tet5Line { TET5_ELEM2 = 18, TET5_CONDUC1 = 20, TET5_CONDUC2 = 24 };
// ... of the small deck of docs/DECKS.md (its two comment cards counted).
enum SmallLine {
  SMALL_BASIC1 = 5, SMALL_PERIOD = 8, SMALL_GROUP = 15, SMALL_CONDUC = 20, SMALL_BOUNDARY = 23, SMALL_ZAD1 = 24,
  SMALL_INITIAL = 28, SMALL_TFSIZE = 29, SMALL_TFCARD = 30, SMALL_POINT1 = 31, SMALL_POINT2 = 32, SMALL_STOP = 33
};

// The cavity's BASIC-DATA-2 with METOD = 4 (the segregated loop SEGR2D,
// which reads the direction flags of plane records), and its BASIC-DATA-1
// transient (NSTAC = 0).
constexpr const char* CAV_SEGREGATED = "    0    0    1    0   1.0E-6               4    0    0    0    1   0.50000";
constexpr const char* CAV_TRANSIENT = "         9    1    2    0    2    0    0    0    0    0";
// The cavity's time function 1 rising after T = 1 (its last point), so that
// the flow index of its first period (2 steps) is formed.
constexpr int CAV_TF1_END = 40;
constexpr const char* CAV_TF1_RISING = " 1.000D+03 2.000D+00";
// The channel's GROUP-CARD with a wall motion, and the WALL-MOTION-CARDs of
// the radial expansion (NODLIN = 2: lines of nodes 1-3 and 4-6), of the
// inflow row (NODLIN = 1, WMP30 = 1) and of the two inflow sections
// (NODACR = 2: nodes 1-3 and 4-6, inner nodes 2 and 5).
constexpr const char* GROUP_RADIAL = "    2         2    0    2";
constexpr const char* GROUP_DILATION = "    2         2    0    1";
constexpr const char* GROUP_SECTIONS = "    2         2    0    3";
constexpr const char* GROUP_COMPRESSION = "    2         2    0   11";
constexpr const char* RADIAL_CARDS =
    "     1.000 0.0000000 0.0000000 0.0000000 0.0000000 0.0000000 0.0000000    0\n"
    "    2    0 0.0000000 0.0000000     1.000    0 0.0000000 0.0000000    0    0";
constexpr const char* INFLOW_ROW_CARDS =
    "     1.000 0.0000000 0.0000000 0.0000000 0.0000000 0.0000000 0.0000000    0\n"
    "    1    0 0.0000000 0.0000000     0.000    0 0.0000000 0.0000000    0    1";
// BASIC-DATA-1 with IALE = 1 (the mesh velocity in the equations).
constexpr const char* BASIC1_MOVING = "         6    1    1    0    1    1    1    0    1    0";
constexpr const char* SECTION_CARDS =
    "     1.000    0 0.0000000 0.0000000 0.000E+00\n"
    "     0.000     0.000     0.000    2    0     0.000     0.000     0.000\n"
    "     1.000     1.000     0.000     0.000";

// The tetrahedra with two materials, and the second one's cards.
constexpr const char* TET_TWO_MATERIALS = "         5    1    2    1    1    1    1    1    0    0";
constexpr const char* TET_MATERIAL2_MU2 =
    "      1.00    0\n 0.000D+00 0.000D+00 0.000D+00 2.000D-02 0.000D+00 0.000D+00";
constexpr const char* TET_MATERIAL2_LIKE_1 =
    "      1.00    0\n 0.000D+00 0.000D+00 0.000D+00 1.000D-02 0.000D+00 0.000D+00";

enum class Edit { Replace, Insert, Truncate };

struct BadCase {
  const char* what;
  Edit edit;
  int line;             // the card changed (Insert: inserted before it; Truncate: first dropped)
  std::string_view text;   // the new card
  const char* card;     // card named in the message
  const char* field;    // field named in the message ("" when the card as a whole)
  int message_line;     // deck line named in the message
  const char* says = "";        // a text the message holds ("" when not checked)
  const char* deck = CHANNEL;   // the valid deck changed
  int line2 = 0;                // a second card replaced (0: none)
  const char* text2 = "";
  std::vector<std::pair<int, const char*>> more = {};  // further cards replaced (line, text)
};

class BadDeck : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadDeck, StopsWithTheCardAndTheFieldNamed) {
  const BadCase& c = GetParam();
  std::vector<std::string> lines = deck_lines(c.deck);
  ASSERT_EQ(lines.back(), "STOP");
  if (c.line2 > 0) lines[c.line2 - 1] = c.text2;
  for (const auto& [line, text] : c.more) lines[line - 1] = text;
  switch (c.edit) {
    case Edit::Replace: lines[c.line - 1] = std::string(c.text); break;
    case Edit::Insert: lines.insert(lines.begin() + (c.line - 1), std::string(c.text)); break;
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
  if (*c.field) { EXPECT_NE(all.find(c.field), std::string::npos) << c.what << "\n" << all; }
  EXPECT_NE(all.find("deck line " + std::to_string(c.message_line)), std::string::npos) << c.what << "\n" << all;
  if (*c.says) { EXPECT_NE(all.find(c.says), std::string::npos) << c.what << "\n" << all; }
  // The message reaches the listing too, and no solving happened.
  const std::string lst = read_file(dir / "golt.lst");
  EXPECT_NE(lst.find(c.card), std::string::npos) << c.what;
  EXPECT_EQ(all.find("ITER="), std::string::npos) << c.what;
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
        BadCase{"node card with too few values", Edit::Replace, NODE1, "2 0 1 1 0 1  1.0 0.0",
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
        BadCase{"node number above NP", Edit::Replace, NODE1, "7 0 1 1 0 1  1.0 0.0 0.0", "NODE-CARD", "N", NODE1},
        BadCase{"node number 0", Edit::Replace, NODE1, "0 0 1 1 0 1  1.0 0.0 0.0", "NODE-CARD", "N", NODE1},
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
        // A word past the fields of the kind (a deck of 11-node cells read
        // with NP2DMX = 10 had lost its centroid nodes unseen).
        BadCase{"a node word past the fields of the kind", Edit::Replace, TET_ELEM1,
                "         1         1         2         3         4         1         5", "ELEMENT-CARD", "FIELD 7",
                TET_ELEM1, "takes fields 1-6 only", TETS},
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
        // Counts whose tables cannot fit the work array (before: "NO MEMORY
        // FOR SOLVING THE PROBLEM!!!", status 1, no card named).
        BadCase{"more nodes than the work array holds", Edit::Replace, BASIC1,
                "  50000000    1    1    0    1    1    1    0    0    0", "BASIC-DATA-1", "NP", BASIC1,
                "value 50000000: its tables need 2650000000 words (10.6 GB) of the work array"},
        BadCase{"more elements than the work array holds", Edit::Replace, GROUP, "    2 999999999    0    0",
                "GROUP-CARD", "NET", GROUP, "elements fit; give the number of ELEMENT-CARDs the deck holds"},
        BadCase{"more traction records than the work array holds", Edit::Replace, BOUNDARY, "    2 999999999    0",
                "BOUNDARY-COUNT-CARD", "NUMST", BOUNDARY, "records fit"},
        BadCase{"more time points than the work array holds", Edit::Replace, TFSIZE, "9999999999",
                "TIME-FUNCTION-SIZE-CARD", "MAXTFT", TFSIZE, "value 99999:"},
        BadCase{"chosen-step output without an interval", Edit::Replace, BASIC2,
                "    1    1    0   15      0.00      0.00    1    0    0    0    0", "RESTART-CARD", "KSTINT",
                RESTART}));

// Decks that read but describe no sound problem: node cards that miss a
// node, elements that do not map, step sizes, tolerances and time tables
// that no run can use.
INSTANTIATE_TEST_SUITE_P(
    Unsound, BadDeck,
    ::testing::Values(
        BadCase{"node 1 has no card, node 2 has two", Edit::Replace, NODE2, "2 0 1 1 0 1  1.0 0.0 0.0",
                "NODE-CARD", "N", NODE2,
                "node 2 already has its card at deck line 9; each node 1..6 needs exactly one card "
                "(the lowest node without one so far is 1)"},
        // Plane 4-node elements (channel: element 1 is 5 4 1 2 counter-clockwise).
        BadCase{"4-node element on one node", Edit::Replace, ELEM1,
                "         1         5         5         5         5         1", "ELEMENT-CARD", "element 1",
                ELEM1, "collapsed: node 5 is listed twice"},
        BadCase{"4-node element clockwise", Edit::Replace, ELEM1,
                "         1         2         1         4         5         1", "ELEMENT-CARD", "element 1",
                ELEM1, "inverted: its corners run clockwise"},
        BadCase{"4-node element with crossed corners", Edit::Replace, ELEM1,
                "         1         5         4         2         1         1", "ELEMENT-CARD", "element 1",
                ELEM1, "mis-numbered"},
        BadCase{"4-node element with three corners on a line", Edit::Replace, NODE2,
                "1 1 0 1 0 1  0.5 0.5 0.0", "ELEMENT-CARD", "element 1 (nodes 5 4 1 2)", ELEM1,
                "degenerate: its corners 4, 1 and 2 lie on one line"},
        BadCase{"both elements inverted: each named, then the count", Edit::Replace, ELEM1,
                "         1         2         1         4         5         1", "ELEMENT-CARD", "element 2",
                ELEM2, "2 elements have a zero or negative Jacobian determinant", CHANNEL, ELEM2,
                "         2         3         2         5         6         1"},
        // The 9-node element of the cavity: corners 9 7 1 3, then 8 4 2 6 5.
        BadCase{"9-node element on one node", Edit::Replace, CAV_ELEM,
                "         1         9         9         9         9         2", "ELEMENT-CARD", "element 1",
                CAV_ELEM, "collapsed", CAVITY, CAV_CONT, "    9    9    9    9    9"},
        BadCase{"9-node element clockwise", Edit::Replace, CAV_ELEM,
                "         1         9         3         1         7         2", "ELEMENT-CARD", "element 1",
                CAV_ELEM, "inverted", CAVITY, CAV_CONT, "    6    2    4    8    5"},
        BadCase{"9-node element with a centre and a mid-side node swapped", Edit::Replace, CAV_CONT,
                "    5    4    2    6    8", "ELEMENT-CARD", "element 1", CAV_ELEM,
                "a mid-side or centre node is out of place", CAVITY},
        // Tetrahedra: element 1 is 1 2 3 4 with node 4 above the face 1 2 3.
        BadCase{"tetrahedron with its nodes in one plane", Edit::Replace, TET_NODE4,
                "4 0 0 0 1 1  0.5 0.5 0.0", "ELEMENT-CARD", "element 1", TET_ELEM1,
                "collapsed: its four nodes lie in one plane", TETS},
        BadCase{"tetrahedron inverted", Edit::Replace, TET_ELEM1,
                "         1         2         1         3         4         1", "ELEMENT-CARD", "element 1",
                TET_ELEM1, "inverted: nodes 1, 2, 3 run clockwise seen from node 4", TETS},
        // Elements that each map but overlap: the corners of another (in
        // another order), or the two elements of a face on one side of it.
        BadCase{"a plane element with the corners of the other", Edit::Replace, ELEM2,
                "         2         4         1         2         5         1", "ELEMENT-CARD",
                "element 2 (nodes 4 1 2 5)", ELEM2,
                "it has the corners of element 1 (deck line 17), so the two fill the same space"},
        BadCase{"two tetrahedra on one side of their face", Edit::Replace, TET_ELEM2,
                "         2         1         2         3         5         1", "ELEMENT-CARD",
                "element 1 (nodes 1 2 3 4)", TET_ELEM1,
                "its face of corners 1 2 3 is a face of element 2 (deck line 16) as well, and the two lie on the "
                "same side of it: they overlap",
                TETS, TET_NODE5, "5 0 0 0 1 1  0.2 0.2 0.5"},
        // Step sizes, tolerances, time tables, the viscosity law.
        BadCase{"transient run with DT = 0", Edit::Replace, PERIOD, "    3 0.000D+00", "TIME-STEP-CARD", "DT",
                PERIOD, "value 0 is not above 0, as a step size of a transient run (NSTAC = 0) must be"},
        BadCase{"transient run with DT < 0", Edit::Replace, PERIOD, "    3-1.000D-01", "TIME-STEP-CARD", "DT",
                PERIOD, "value -0.1 is not above 0"},
        BadCase{"EPSTR < 0", Edit::Replace, BASIC2,
                "    1    0    0   15      0.00-1.000E-03    1    0    0    0    0", "BASIC-DATA-2", "EPSTR",
                BASIC2, "value -0.001 is negative"},
        BadCase{"EPSTR < 0 and tiny", Edit::Replace, BASIC2,
                "    1    0    0   15      0.00-1.000E-12    1    0    0    0    0", "BASIC-DATA-2", "EPSTR",
                BASIC2, "is negative"},
        BadCase{"time points decreasing", Edit::Replace, POINT2, " 0.000D+00 0.000D+00", "TIME-POINT-CARD", "t",
                POINT2, "time 0 of point 2 of time function 1 is not above the time 0 of the point before (deck line 27)",
                CHANNEL, POINT1, " 0.000D+00 1.000D+00"},
        BadCase{"time points (1e6, 1), (0, 0)", Edit::Replace, POINT1, " 1.000D+06 1.000D+00", "TIME-POINT-CARD", "t",
                POINT2, "is not above the time 1E+06", CHANNEL, POINT2, " 0.000D+00 0.000D+00"},
        BadCase{"materials with different viscosity laws", Edit::Replace, CAV_DENSITY2, "   2000.00    1",
                "DENSITY-CARD", "INDAMI", CAV_DENSITY2, "one viscosity law serves every material", CAVITY},
        BadCase{"shear-thinning law on tetrahedra", Edit::Replace, TET_DENSITY, "      1.00    1", "DENSITY-CARD",
                "INDAMI", TET_DENSITY, "plane elements (NETIP = 2) only", TETS},
        BadCase{"a NUL byte in a card", Edit::Replace, GROUP, "    2         2\0   0    0"sv,
                "GROUP-CARD", "", GROUP, "column 16 holds the control character 0 (NUL)"}));

// Decks that read and would run, but whose answer cannot be sound: the
// velocity-only numbering in the mixed form (pressure frozen at 0), an
// increment factor that never converges, material values below 0, a fluid
// without viscosity, a solving run without a step, a motion that is none.
INSTANTIATE_TEST_SUITE_P(
    NoSoundAnswer, BadDeck,
    ::testing::Values(
        BadCase{"INDFL = 20 in the mixed form", Edit::Replace, BASIC1,
                "         6    1    1    0    1    1   20    0    0    0", "BASIC-DATA-1", "INDFL", BASIC1,
                "value 20 (velocity-only numbering) needs the penalty form, but PENALT = 0"},
        BadCase{"IALFA = 2", Edit::Replace, BASIC2, "    2    0    0   15      0.00      0.00    1    0    0    0    0",
                "BASIC-DATA-2", "IALFA", BASIC2, "value 2 (ALFA = 0.5) doubles every Newton increment"},
        BadCase{"negative density", Edit::Replace, DENSITY, "     -1.00    0", "DENSITY-CARD", "DENS", DENSITY,
                "value -1 is negative: a density cannot be below 0"},
        BadCase{"negative viscosity", Edit::Replace, FLUID,
                " 0.000D+00-9.810D+00 0.000D+00-4.000D-02 0.000D+00 0.000D+00", "FLUID-CARD", "AMI", FLUID,
                "value -0.04 is negative: a viscosity cannot be below 0"},
        BadCase{"zero viscosity with free velocities", Edit::Replace, FLUID,
                " 0.000D+00-9.810D+00 0.000D+00 0.000D+00 0.000D+00 0.000D+00", "FLUID-CARD", "AMI", FLUID,
                "value 0: the deck solves flow"},
        BadCase{"negative conductivity", Edit::Replace, CAV_CONDUC, "     -0.60      0.00", "CONDUCTION-CARD",
                "CONDUC", CAV_CONDUC, "value -0.6 is negative: a conductivity cannot be below 0", CAVITY},
        BadCase{"negative specific heat of material 2", Edit::Replace, CAV_SPECH2, "  -4180.00      0.00",
                "SPECIFIC-HEAT-CARD", "SPECH", CAV_SPECH2, "a specific heat cannot be below 0", CAVITY},
        BadCase{"a solving run whose only period has no step", Edit::Replace, PERIOD, "    0 1.000D-01",
                "TIME-STEP-CARD", "NKORP", PERIOD, "no period has a step (every NKORP is 0 or below)", CHANNEL,
                RESTART, "    1    0"},
        BadCase{"a motion model that is none", Edit::Replace, GROUP, "    2         2    0    7", "GROUP-CARD",
                "MODMOT", GROUP, "value 7 names no wall motion: 0 is none, 1-5 the built-in motions"},
        // A wall motion that writes, by its node layout, a velocity the deck
        // leaves free: the solution there is overwritten in every iteration.
        BadCase{"the compression cycle with every node a line's end", Edit::Replace, GROUP, GROUP_COMPRESSION,
                "NODE-CARD", "CODE 1", NODE1, "the compression cycle (MODMOT=11) takes lines of m = 1", CHANNEL,
                NODE2, "1 1 1 1 0 1  0.0 0.0 0.0"},
        BadCase{"the radial expansion with a free outer node", Edit::Insert, GROUPMAT, RADIAL_CARDS, "NODE-CARD",
                "CODE 1", NODE1 + 2, "the radial expansion (MODMOT=2) takes lines of NODLIN + 1 = 3", CHANNEL,
                GROUP, GROUP_RADIAL},
        BadCase{"the inflow sections with a free inner node", Edit::Insert, GROUPMAT, SECTION_CARDS, "NODE-CARD",
                "CODE 1", NODE1, "the two pulsating inflow sections (MODMOT=3)", CHANNEL, GROUP, GROUP_SECTIONS},
        BadCase{"the inflow row with a free y velocity", Edit::Insert, GROUPMAT, INFLOW_ROW_CARDS, "NODE-CARD",
                "CODE 2", NODE2, "the pulsating inflow row (MODMOT=1, WMP30=1)", CHANNEL, GROUP, GROUP_DILATION},
        // A nonzero pressure where the boundary's velocity is free fights the
        // natural condition of an open boundary (a wrong flow, status 0).
        BadCase{"a nonzero pressure on the boundary at a node with free velocities", Edit::Replace, ZAD1,
                "6 4 1 2.0", "PRESCRIBED-VALUE-CARD", "VALUE", ZAD1,
                "value 2 (time function 1): a nonzero pressure at node 6, which lies on the boundary of the mesh "
                "with its",
                CHANNEL, NODE6, "6 0 0 1 1 1  2.0 1.0 0.0"},
        // The explicit-implicit step has no axisymmetric terms: it solved the
        // plane problem and ended normally.
        BadCase{"axisymmetric elements under the explicit-implicit method", Edit::Replace, GROUP,
                "    2         2    1    0", "GROUP-CARD", "INDAX", GROUP,
                "(METOD = 2 on BASIC-DATA-2) has no axisymmetric terms and would solve the plane problem: "
                "set METOD = 1",
                CHANNEL, BASIC2, "    1    0    0   15      0.00      0.00    2    0    0    0    0"}));

// Decks whose answer is undefined or not the one asked for: a switch field
// out of its range (it ran as one of its values), a steady temperature
// without conduction or without a fixed temperature to hold its level, a
// prescribed value on a free degree of freedom (it was dropped) or on a
// temperature of a flow-only deck, a traction on an inner side, on a face
// loaded already or with flags that are none, the penalty switch with a
// mixed-form material, a value in the unused fields of a continuation card,
// materials that differ in what the loop takes of the last one, IALE = 1 on
// tetrahedra whose mesh moves (they have no convection relative to it).
INSTANTIATE_TEST_SUITE_P(
    NoDefinedAnswer, BadDeck,
    ::testing::Values(
        BadCase{"IALE = 3", Edit::Replace, BASIC1, "         6    1    1    0    1    1    1    0    3    0",
                "BASIC-DATA-1", "IALE", BASIC1, "value 3 is outside 0..2 (0 fixed mesh, 1 convection relative"},
        BadCase{"IALE = -1", Edit::Replace, BASIC1, "         6    1    1    0    1    1    1    0   -1    0",
                "BASIC-DATA-1", "IALE", BASIC1, "value -1 is outside 0..2"},
        BadCase{"IREST = 4", Edit::Replace, RESTART, "    4    0", "RESTART-CARD", "IREST", RESTART,
                "value 4 is outside 0..3 (0 checks the deck only, 1 solves, 2 solves and keeps the restart file"},
        BadCase{"IREST = -1", Edit::Replace, RESTART, "   -1    0", "RESTART-CARD", "IREST", RESTART,
                "value -1 is outside 0..3"},
        BadCase{"NSTAC = 3", Edit::Replace, BASIC1, "         6    1    1    3    1    1    1    0    0    0",
                "BASIC-DATA-1", "NSTAC", BASIC1, "value 3 is outside 0..2 (1 steady, 0 transient (backward Euler), 2"},
        BadCase{"IPENAL = 2", Edit::Replace, BASIC1, "         6    1    1    0    1    1    1    2    0    0",
                "BASIC-DATA-1", "IPENAL", BASIC1, "value 2 is outside 0..1"},
        BadCase{"IALFA = 4", Edit::Replace, BASIC2, "    4    0    0   15      0.00      0.00    1    0    0    0    0",
                "BASIC-DATA-2", "IALFA", BASIC2, "value 4 is outside 1..3"},
        BadCase{"INDSPA = 2", Edit::Replace, BASIC2, "    1    0    0   15      0.00      0.00    1    0    0    0    2",
                "BASIC-DATA-2", "INDSPA", BASIC2, "value 2 is outside 0..1 (1 the sparse solver"},
        BadCase{"MBAND = 2", Edit::Replace, BASIC2, "    1    0    0   15      0.00      0.00    1    2    0    0    0",
                "BASIC-DATA-2", "MBAND", BASIC2, "value 2 is outside 0..1"},
        BadCase{"INDOUT = 3", Edit::Replace, BOUNDARY, "    2         0    3", "BOUNDARY-COUNT-CARD", "INDOUT",
                BOUNDARY, "value 3 is outside 0..2 (1 the lumped outlet model, 2 a block of outlets"},
        BadCase{"a value in field 6 of a 9-node continuation card", Edit::Replace, CAV_CONT,
                "    8    4    2    6    5    1", "ELEMENT-CARD (continuation)", "FIELD 6", CAV_CONT,
                "value 1: the continuation card of a 9-node element takes nodes 5-9", CAVITY},
        BadCase{"a value in field 13 of a 9-node continuation card", Edit::Replace, CAV_CONT,
                "    8    4    2    6    5                                       7",
                "ELEMENT-CARD (continuation)", "FIELD 13", CAV_CONT, "value 7", CAVITY},
        BadCase{"zero conductivity with free temperatures in a steady run", Edit::Replace, SMALL_CONDUC,
                "       0.0", "CONDUCTION-CARD", "CONDUC", SMALL_CONDUC,
                "value 0 of material 1: node 2 has a free temperature (code 5 = 0) and lies in no element of "
                "nonzero conductivity (element 1, which holds it, is of material 1): in a steady run (NSTAC = 1) "
                "its temperature equation has no terms",
                SMALL},
        // The cavity's one element is of material 2.
        BadCase{"zero conductivity of the element's material in the steady cavity", Edit::Replace, CAV_CONDUC2,
                "      0.00      0.00", "CONDUCTION-CARD", "CONDUC", CAV_CONDUC2,
                "give material 2 a conductivity, or prescribe the temperature of node 2", CAVITY},
        BadCase{"a prescribed temperature on a free node", Edit::Insert, SMALL_INITIAL, "2 5 1 500.0",
                "PRESCRIBED-VALUE-CARD", "field DOF", SMALL_INITIAL,
                "node 2, degree of freedom 5 (the temperature) has code 0 (free) on its NODE-CARD", SMALL,
                SMALL_BOUNDARY, "    5         0    0"},
        BadCase{"a prescribed velocity on a free node", Edit::Replace, ZAD1, "2 1 1 1.0", "PRESCRIBED-VALUE-CARD",
                "field DOF", ZAD1, "node 2, degree of freedom 1 (the x velocity) has code 0 (free)"},
        BadCase{"a plane traction on the side two elements share", Edit::Insert, STOP,
                "         1         2         5         1", "SURFACE-TRACTION-CARD", "", STOP,
                "the side of nodes 2 5 of element 1 is shared by element 2: it is not on the boundary", CHANNEL,
                BOUNDARY, "    2         1    0"},
        // Only the corners of a 9-node element carry its pressure: a free one
        // elsewhere is an equation without terms (the solvers stopped naming
        // other causes).
        BadCase{"a free pressure at a mid-side node of a 9-node element", Edit::Replace, CAV_NODE8,
                "8, 1, 1, 1, 0, 0, 0.5, 1, 0.0", "NODE-CARD", "CODE 4", CAV_NODE8,
                "node 8 has a free pressure (code 4 = 0), but no pressure function of 9-node quadrilaterals "
                "belongs to it (pressures live at the corners; it is a mid-side node of element 1)",
                CAVITY},
        BadCase{"a free pressure at the centre node of a 9-node element", Edit::Replace, CAV_NODE5,
                "5, 0, 0, 1, 0, 0, 0.5, 0.5, 0.0", "NODE-CARD", "CODE 4", CAV_NODE5,
                "(pressures live at the corners; it is the centre node of element 1)", CAVITY},
        // Pressure records that act on no equation: at a node that carries
        // no pressure, and anywhere in the penalty form.
        BadCase{"a pressure record at a mid-side node of a 9-node element", Edit::Replace, 32, "8 4 1 2.0",
                "PRESCRIBED-VALUE-CARD", "VALUE", 32,
                "a pressure at node 8, which carries no pressure of 9-node quadrilaterals (pressures live at the "
                "corners; it is a mid-side node of element 1): the value is never used",
                CAVITY},
        BadCase{"a pressure record in the penalty form", Edit::Insert, 20, "4 4 1 5.0",   // before the INITIAL-VALUE-CARD
                "PRESCRIBED-VALUE-CARD", "VALUE", 20,
                "a pressure at node 4: the penalty form has no pressure unknowns, so the value acts on no equation",
                TETS, TET_BOUNDARY, "    1         1    0"},
        BadCase{"IPENAL = 1 with a mixed-form material", Edit::Replace, BASIC1,
                "         6    1    1    0    1    1    1    1    0    0", "BASIC-DATA-1", "IPENAL", BASIC1,
                "value 1 (the penalty form: every pressure fixed) needs a penalty material, but PENALT = 0"},
        // Steady heat whose temperature level nothing fixes: the cavity on
        // the sparse route had ended with status 0 and T = 0 (its side heat
        // flux has no term in the matrix).
        BadCase{"steady heat with no temperature fixed", Edit::Replace, CAV_NODE1, "1, 1, 1, 1, 1, 0, 0, 0, 0.0",
                "NODE-CARD", "field CODE 5", CAV_NODE1,
                "node 1 has a free temperature (code 5 = 0), and no node of the deck has its temperature fixed: in a "
                "steady run (NSTAC = 1) the temperature is then fixed only up to a constant (a side heat flux does "
                "not fix it)",
                CAVITY},
        BadCase{"a free temperature at a node no element holds", Edit::Insert, SMALL_GROUP, "7 1 1 1 1 0 3.0 1.0 0.0",
                "NODE-CARD", "field CODE 5", SMALL_GROUP,
                "node 7 has a free temperature (code 5 = 0), but no element holds it", SMALL, SMALL_BASIC1,
                "         7    1    1    1    1    1    2    0    0    1"},
        // A node of no element has no terms in any equation: a free
        // velocity or temperature there had given a singular system (status
        // 1) or, under METOD = 2, status 0; the same in a transient run.
        BadCase{"a free temperature at a node no element holds, transient", Edit::Insert, SMALL_GROUP,
                "7 1 1 1 1 0 3.0 1.0 0.0", "NODE-CARD", "field CODE 5", SMALL_GROUP,
                "node 7 has a free temperature (code 5 = 0), but no element holds it", SMALL, SMALL_BASIC1,
                "         7    1    1    0    1    1    2    0    0    1"},
        BadCase{"a free velocity at a node no element holds", Edit::Insert, GROUP, "7 0 1 1 1 1  3.0 0.0 0.0",
                "NODE-CARD", "field CODE 1", GROUP,
                "node 7 has a free x velocity (code 1 = 0), but no element holds it", CHANNEL, BASIC1,
                "         7    1    1    0    1    1    1    0    0    0"},
        BadCase{"a free velocity at a node no tetrahedron holds", Edit::Insert, TET_GROUP, "6 1 1 0 1 1  5.0 5.0 5.0",
                "NODE-CARD", "field CODE 3", TET_GROUP,
                "node 6 has a free z velocity (code 3 = 0), but no element holds it", TETS, TET_BASIC1,
                "         6    1    1    1    1    1    1    1    0    0"},
        BadCase{"a prescribed temperature in a flow-only deck", Edit::Replace, ZAD1, "1 5 1 20.0",
                "PRESCRIBED-VALUE-CARD", "field DOF", ZAD1,
                "node 1, degree of freedom 5 (the temperature): the deck solves flow only (INDFL = 1 on "
                "BASIC-DATA-1)"},
        // Traction records that do it twice, or flags that are none.
        BadCase{"a second record on a tetrahedral face", Edit::Insert, TET_STOP,
                "         1         4         1         2         0         1         1         1",
                "SURFACE-TRACTION-CARD", "", TET_STOP,
                "the face of nodes 4 1 2 of element 1 has a record already (deck line 26)", TETS, TET_BOUNDARY,
                "    0         2    0"},
        BadCase{"direction flag 7 on a tetrahedral face", Edit::Replace, TET_RECORD,
                "         1         1         2         4         0         1         7         1",
                "SURFACE-TRACTION-CARD", "field FIELD 7", TET_RECORD,
                "value 7 of the y direction flag: the tetrahedral loops read no direction flags", TETS},
        BadCase{"direction flag 0 on a tetrahedral face (the loops load it all the same)", Edit::Replace, TET_RECORD,
                "         1         1         2         4         0         0         1         1",
                "SURFACE-TRACTION-CARD", "field FIELD 6", TET_RECORD,
                "they load the face with the traction of the current state in every direction; write 1 in fields "
                "6-8 (a spatial record is a traction on the velocities of its face, never a heat flux: the spatial "
                "groups have no wall heat-flux record", TETS},
        // Records on faces (sides) whose values are all fixed load no
        // equation; before, they ran with status 0 and changed nothing.
        BadCase{"a tetrahedral record on a face whose velocities are all fixed", Edit::Replace, TET_NODE4,
                "4 1 1 1 1 1  0.0 0.0 1.0", "SURFACE-TRACTION-CARD", "field ELEMENT", TET_RECORD,
                "every node of the face (nodes 1 2 4) has its velocities fixed (codes 1-3 = 1), so the traction "
                "enters no equation; the flow index, which takes its face area from the records, is not written "
                "either (the first period has 1 step), so the record would do nothing (a spatial record is a "
                "traction, never a heat flux",
                TETS},
        BadCase{"a plane heat-flux record on a side whose temperatures are all fixed", Edit::Insert, SMALL_STOP,
                "         1         4         1         1", "SURFACE-TRACTION-CARD", "field FIELD 4", SMALL_STOP,
                "every node of the side (nodes 4 1) has its temperature fixed (code 5 = 1), so the flux enters no "
                "equation",
                SMALL, SMALL_BOUNDARY, "    4         1    0"},
        BadCase{"a segregated plane traction on a side whose velocities are all fixed", Edit::Replace, CAV_RECORD,
                "         1         9         7         1         1", "SURFACE-TRACTION-CARD", "field ELEMENT",
                CAV_RECORD, "every node of the side (nodes 9 7 8) has its velocities fixed (codes 1-2 = 1)", CAVITY,
                CAV_BASIC2, CAV_SEGREGATED, {{CAV_BASIC1 + 3, "    1 5.000D-02"}}},
        // Flags (0, 0) load no direction, on any side.
        BadCase{"a segregated plane traction whose flags load no direction", Edit::Replace, CAV_RECORD,
                "         1         9         7         0         0", "SURFACE-TRACTION-CARD", "field FIELD 4",
                CAV_RECORD,
                "value 0: the record's direction flags (0, 0) in fields 4 and 5 load no direction (the loop SEGR2D "
                "loads a side with the traction of the current state only in the directions whose flag is 1), so "
                "the traction enters no equation; the flow index, which takes its face area from the records, is "
                "not written either",
                CAVITY, CAV_BASIC2, CAV_SEGREGATED, {{CAV_BASIC1 + 3, "    1 5.000D-02"}}},
        // Flags (1, 0) load the x direction alone: on a side whose u is
        // fixed throughout (v free) the record loads only fixed equations.
        BadCase{"a segregated plane traction in x alone on a side whose u is all fixed", Edit::Replace, CAV_RECORD,
                "         1         9         7         1         0", "SURFACE-TRACTION-CARD", "field ELEMENT",
                CAV_RECORD,
                "every node of the side (nodes 9 7 8) has its x velocity fixed (code 1 = 1), the only direction "
                "the record's flags (1, 0) load, so the traction enters no equation",
                CAVITY, CAV_BASIC2, CAV_SEGREGATED,
                {{CAV_BASIC1 + 3, "    1 5.000D-02"}, {9, "9, 1, 0, 1, 0, 0, 1, 1, 0.0"},
                 {10, "8, 1, 0, 1, 1, 0, 0.5, 1, 0.0"}, {11, "7, 1, 0, 1, 0, 0, 0, 1, 0.0"}}},
        // Where the flow index is written but time function 1 leaves it
        // undefined (constant here: the same flow at T = 1 and T = NKORP(1)),
        // it reads no record either (before: status 0, vFAI.txt empty).
        BadCase{"a tetrahedral record on fixed velocities whose flow index is undefined", Edit::Replace, TET_NODE4,
                "4 1 1 1 1 1  0.0 0.0 1.0", "SURFACE-TRACTION-CARD", "field ELEMENT", TET_RECORD,
                "so the traction enters no equation; the flow index, which takes its face area from the records, is "
                "written but undefined on this deck (its listing would say \"TIME FUNCTION 1 HAS THE SAME VALUE AT "
                "T = 1 AND AT T = NKORP(1), SO THE TWO FLOWS ARE EQUAL AND FIT NO MODEL",
                TETS, 7, "    2 1.000D+00"},
        BadCase{"a plane heat-flux record on fixed temperatures whose flow index is undefined", Edit::Insert,
                SMALL_STOP, "         1         4         1         1", "SURFACE-TRACTION-CARD", "field FIELD 4",
                SMALL_STOP,
                "has its temperature fixed (code 5 = 1), so the flux enters no equation; the flow index, which takes "
                "its face area from the records, is written but undefined on this deck (its listing would say "
                "\"THE SURFACE-TRACTION FACES HAVE NO AREA\")",
                SMALL, SMALL_BOUNDARY, "    4         1    0", {{SMALL_PERIOD, "    2       1.0"}}},
        BadCase{"a plane record in a flow-only deck whose flow index is undefined", Edit::Insert, STOP,
                "         1         5         4         1", "SURFACE-TRACTION-CARD", "field FIELD 4", STOP,
                "the deck has no free temperature (INDFL = 1: flow only); the flow index, which takes its face area "
                "from the records, is written but undefined on this deck (its listing would say \"TIME FUNCTION 1 "
                "HAS THE SAME VALUE",
                CHANNEL, BOUNDARY, "    2         1    0"},
        // A time function without points that a value refers to (before:
        // every value 0, status 0, one console line at the first step).
        BadCase{"a prescribed value on a time function without points", Edit::Replace, SMALL_TFCARD, "    1    0",
                "PRESCRIBED-VALUE-CARD", "field TIME FUNCTION", SMALL_ZAD1,
                "time function 1 has no points (IMAX = 0 on its TIME-FUNCTION-CARD, deck line 30), so the value of "
                "node 1, degree of freedom 5, would be taken as 0 at every step",
                SMALL, SMALL_POINT1, "C  no points", {{SMALL_POINT2, "C  no points"}}},
        // NMATT above the material blocks: the cards after the block are
        // read as the missing one's, and the count is named.
        BadCase{"NMATT = 2 with one material block", Edit::Replace, SMALL_BASIC1,
                "         6    1    2    1    1    1    2    0    0    1", "BOUNDARY-COUNT-CARD", "field NUMST",
                SMALL_ZAD1 + 3,
                "(NMATT = 2 on BASIC-DATA-1 asks for 2 material blocks, and the cards before this one were read as "
                "them, block 2, which begins at deck line 23: if the deck holds fewer blocks, set NMATT to their "
                "number",
                SMALL},
        BadCase{"NMATT = 2 with one block, a flow deck (the next cards misread inside block 2)", Edit::Replace,
                BASIC1, "         6    1    2    0    1    1    1    0    0    0", "FLUID-CARD", "AMI", ZAD1,
                "(NMATT = 2 on BASIC-DATA-1 asks for 2 material blocks, and this card is read as one of block 2, "
                "which begins at deck line 21",
                CHANNEL},
        // The shear-thinning law keeps the material's viscosity where the
        // shear rate is below 1E-8 (before: a solver error, status 1).
        BadCase{"the shear-thinning law with AMI = 0", Edit::Replace, FLUID,
                " 0.000D+00-9.810D+00 0.000D+00 0.000D+00 0.000D+00 0.000D+00", "FLUID-CARD", "field AMI", FLUID,
                "the shear-thinning law (INDAMI = 1 on the DENSITY-CARD, deck line 19) takes AMI as the viscosity "
                "wherever the shear rate is below 1E-8",
                CHANNEL, DENSITY, "      1.00    1"},
        BadCase{"direction flag -1 on a side of the segregated plane loop", Edit::Replace, CAV_RECORD,
                "         1         9         7         0        -1", "SURFACE-TRACTION-CARD", "field FIELD 5",
                CAV_RECORD, "value -1 is not a y direction flag: the loop SEGR2D takes 0", CAVITY, CAV_BASIC2,
                CAV_SEGREGATED},
        // The coupled plane loop takes a record as a side heat flux and reads
        // no flags: records that do nothing there, or a flag it would not read.
        // A flow-only record still gives the flow index its face: refused
        // only where that index is not written either.
        BadCase{"a plane heat-flux record in a flow-only deck whose NPRINT skips step NKORP(1)", Edit::Insert, STOP,
                "         1         5         4         1", "SURFACE-TRACTION-CARD", "field FIELD 4", STOP,
                "the loop ELEM2D takes a plane record as a heat flux into its side (field 4 the time function of "
                "the flux), and the deck has no free temperature (INDFL = 1: flow only); the flow index, which "
                "takes its face area from the records, is not written either (NPRINT = 2 skips step NKORP(1) = 3)",
                CHANNEL, BOUNDARY, "    2         1    0",
                {{BASIC1, "         6    1    1    0    1    2    1    0    0    0"}}},
        BadCase{"a plane heat-flux record in a flow-only deck whose first period has one step", Edit::Insert, STOP,
                "         1         5         4         1", "SURFACE-TRACTION-CARD", "field FIELD 4", STOP,
                "is not written either (the first period has 1 step), so the record would do nothing", CHANNEL,
                BOUNDARY, "    2         1    0", {{PERIOD, "    1 1.000D-01"}}},
        BadCase{"a y direction flag on a side of the coupled plane loop", Edit::Replace, CAV_RECORD,
                "         1         9         7         1         1", "SURFACE-TRACTION-CARD", "field FIELD 5",
                CAV_RECORD, "value 1: the loop ELEM2D reads fields 1-4 of a plane record", CAVITY},
        BadCase{"a value in field 6 of a plane record", Edit::Replace, CAV_RECORD,
                "         1         9         7         1         0         1", "SURFACE-TRACTION-CARD",
                "field FIELD 6", CAV_RECORD, "value 1: a plane record takes fields 1-5 only", CAVITY, CAV_BASIC2,
                CAV_SEGREGATED},
        // Materials that differ in what the loop takes of the last one.
        BadCase{"two materials of different viscosity on tetrahedra", Edit::Insert, TET_BOUNDARY, TET_MATERIAL2_MU2,
                "FLUID-CARD", "AMI", TET_FLUID,
                "value 0.01 of material 1 differs from the 0.02 of material 2 (deck line 20), the last one: the loop "
                "TETR3D takes the density and the viscosity of the last material for every element",
                TETS, TET_BASIC1, TET_TWO_MATERIALS},
        BadCase{"two materials of different body force in a plane group", Edit::Replace, CAV_FLUID1,
                " 0.000D+00 0.000D+00 0.000D+00 1.000E-03 2.100D-04 2.000D+01", "FLUID-CARD", "GY", CAV_FLUID1,
                "value 0 of material 1 differs from the -9.81 of material 2 (deck line 30), the last one: every "
                "element loop takes the body force and the buoyancy values",
                CAVITY},
        // The word after the nodes of 5-node cells is their pressure node in
        // the mixed form: a material number there moved the element's
        // pressure to that node (status 0).
        BadCase{"a material word on a 5-node tetrahedron in the mixed form", Edit::Replace, TET5_ELEM2,
                "         2         1         3         2         5         7         2", "ELEMENT-CARD",
                "field FIELD 7", TET5_ELEM2,
                "value 2 of element 2: the word after the nodes of 5-node tetrahedra is the node whose pressure "
                "every pressure slot of the element takes",
                TETS5, TET5_CONDUC2, "      2.00      0.00"},
        BadCase{"two conductivities on 5-node tetrahedra in the mixed form", Edit::Replace, TET5_CONDUC2,
                "      2.00      0.00", "CONDUCTION-CARD", "CONDUC", TET5_CONDUC1,
                "value 1 of material 1 differs from the 2 of material 2 (deck line 24), the last one: the loop "
                "TETR3D takes the conductivity and the specific heat of the last material",
                TETS5},
        BadCase{"IALE = 1 on tetrahedra whose chamber moves", Edit::Replace, TET_GROUP,
                "    3         2    0    4\n       1.0\n    0", "BASIC-DATA-1", "IALE", TET_BASIC1,
                "value 1 (convection relative to the mesh velocity) on 4-node tetrahedra whose mesh moves", TETS,
                TET_BASIC1, "         5    1    1    0    1    1    1    1    1    0"}));

// The sound neighbours of the refusals above: the same decks with the cards
// that make them sound read with status 0, no input error and no warning
// the unchanged deck lacks.
struct SoundCase {
  const char* what;
  Edit edit;
  int line;
  std::string_view text;
  const char* deck;
  int line2 = 0;
  const char* text2 = "";
  std::vector<std::pair<int, const char*>> more = {};  // further cards replaced (line, text)
};

class SoundNeighbour : public ::testing::TestWithParam<SoundCase> {};

std::string deck_text(std::vector<std::string> lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

TEST_P(SoundNeighbour, ReadsWithoutAMessage) {
  const SoundCase& c = GetParam();
  std::vector<std::string> lines = deck_lines(c.deck);
  const std::string unchanged = deck_text(lines);
  if (c.line2 > 0) lines[c.line2 - 1] = c.text2;
  for (const auto& [line, text] : c.more) lines[line - 1] = text;
  if (c.edit == Edit::Insert) lines.insert(lines.begin() + (c.line - 1), std::string(c.text));
  else lines[c.line - 1] = std::string(c.text);
  auto console = [](const std::string& deck) {
    TempDir dir;
    write_file(dir / "golt.dat", deck);
    const RunResult r = run_golt(dir.path(), "\n\n\n", 30);
    return std::pair{r.status, r.out + r.err};
  };
  const auto [status, out] = console(deck_text(lines));
  EXPECT_EQ(status, 0) << c.what << "\n" << out;
  EXPECT_EQ(out.find("INPUT ERROR"), std::string::npos) << c.what << "\n" << out;
  EXPECT_EQ(occurrences(out, "*** WARNING"), occurrences(console(unchanged).second, "*** WARNING")) << c.what << "\n" << out;
}

INSTANTIATE_TEST_SUITE_P(
    Decks, SoundNeighbour,
    ::testing::Values(
        SoundCase{"a material without conduction that no element has", Edit::Replace, CAV_CONDUC, "      0.00      0.00",
                  CAVITY},
        SoundCase{"every temperature free in a transient run", Edit::Replace, CAV_NODE1, "1, 1, 1, 1, 1, 0, 0, 0, 0.0",
                  CAVITY, CAV_BASIC1, CAV_TRANSIENT},
        // The cavity's record lies on its lid, where every velocity is
        // fixed: the flow index reads it, formed by time function 1 rising
        // from 1 at T = 1 (the period's 2 steps printed).
        SoundCase{"direction flags 0 and 1 on a side of the segregated plane loop", Edit::Replace, CAV_BASIC2,
                  CAV_SEGREGATED, CAVITY, CAV_TF1_END, CAV_TF1_RISING},
        SoundCase{"a node no element holds, its codes all fixed", Edit::Insert, GROUP, "7 1 1 1 1 1  3.0 0.0 0.0",
                  CHANNEL, BASIC1, "         7    1    1    0    1    1    1    0    0    0"},
        SoundCase{"both direction flags on a side of the segregated plane loop", Edit::Replace, CAV_RECORD,
                  "         1         9         7         1         1", CAVITY, CAV_BASIC2, CAV_SEGREGATED,
                  {{CAV_TF1_END, CAV_TF1_RISING}}},
        // Records that the flow index reads where it is formed: written at
        // step NKORP(1) (the first period of three or two steps, the last
        // printed), and time function 1 rising, so that its two flows differ.
        SoundCase{"a plane record in a flow-only deck that forms the flow index (step NKORP(1) = 3 printed)",
                  Edit::Insert, STOP, "         1         5         4         1", CHANNEL, BOUNDARY,
                  "    2         1    0", {{POINT2, " 1.000D+02 2.000D+00"}}},
        SoundCase{"a tetrahedral record on fixed velocities that gives the flow index its face", Edit::Replace,
                  TET_NODE4, "4 1 1 1 1 1  0.0 0.0 1.0", TETS, 7, "    2 1.000D+00", {{24, " 1.000D+02 2.000D+00"}}},
        // (The index takes words 2-5 of a record as the corners of its
        // face: 3 6 1 here, a triangle of area 1; the side 4 1 with time
        // function 1 gives the triangle 4 1 1, of no area.)
        SoundCase{"a plane heat-flux record on fixed temperatures that gives the flow index its face", Edit::Insert,
                  SMALL_STOP, "         2         3         6         1", SMALL, SMALL_BOUNDARY, "    4         1    0",
                  {{SMALL_PERIOD, "    2       1.0"}, {SMALL_POINT2, " 1000000.0       2.0"}}},
        // A flux into a side with a free temperature.
        SoundCase{"a plane heat-flux record on a side with a free temperature", Edit::Insert, SMALL_STOP,
                  "         1         1         2         1", SMALL, SMALL_BOUNDARY, "    4         1    0"},
        // An empty time function that nothing refers to.
        SoundCase{"an empty time function that nothing refers to", Edit::Insert, SMALL_STOP, "    2    0", SMALL,
                  SMALL_TFSIZE, "    2    2"},
        SoundCase{"5-node tetrahedra in the mixed form, their words blank", Edit::Replace, TET5_CONDUC2,
                  "      1.00      0.00", TETS5},
        SoundCase{"two materials alike on tetrahedra", Edit::Insert, TET_BOUNDARY, TET_MATERIAL2_LIKE_1, TETS,
                  TET_BASIC1, TET_TWO_MATERIALS},
        // Wall motions whose layouts write fixed velocities only.
        SoundCase{"the compression cycle with its line ends fixed", Edit::Replace, GROUP, GROUP_COMPRESSION,
                  CHANNEL, NODE1 + 2, "3 1 1 1 0 1  2.0 0.0 0.0", {{NODE6, "6 1 1 1 0 1  2.0 1.0 0.0"}, {BASIC1, BASIC1_MOVING}}},
        SoundCase{"the radial expansion with its outer x velocities fixed", Edit::Insert, GROUPMAT, RADIAL_CARDS,
                  CHANNEL, GROUP, GROUP_RADIAL,
                  {{NODE1 + 2, "3 1 1 1 0 1  2.0 0.0 0.0"}, {NODE6, "6 1 0 1 0 1  2.0 1.0 0.0"}, {BASIC1, BASIC1_MOVING}}},
        SoundCase{"the inflow sections with their inner nodes fixed", Edit::Insert, GROUPMAT, SECTION_CARDS,
                  CHANNEL, GROUP, GROUP_SECTIONS,
                  {{NODE1, "2 1 1 1 0 1  1.0 0.0 0.0"}, {NODE1 + 4, "5 1 1 1 0 1  1.0 1.0 0.0"}}},
        SoundCase{"the inflow row with its y velocities fixed", Edit::Insert, GROUPMAT, INFLOW_ROW_CARDS,
                  CHANNEL, GROUP, GROUP_DILATION, {{NODE2, "1 1 1 1 0 1  0.0 0.0 0.0"}, {BASIC1, BASIC1_MOVING}}},
        SoundCase{"the inflow row in a steady run", Edit::Insert, GROUPMAT, INFLOW_ROW_CARDS, CHANNEL, GROUP,
                  GROUP_DILATION, {{BASIC1, "         6    1    1    1    1    1    1    0    0    0"}}}));

// A deck that is one line without end (here 4 GB of zero bytes in a sparse
// file: a device such as /dev/zero is no deck, file_names_test.cpp) is
// refused at its first line, having read no more of it than a card line may
// hold: under a limit of the address space (the work array plus 256 MB) the
// run still ends with its own message, where reading the whole line would
// exhaust the limit.
TEST(EndlessDeck, IsRefusedAtItsFirstLineWithinAMemoryLimit) {
  TempDir dir;
  write_file(dir / "golt.dat", "");
  std::filesystem::resize_file(dir / "golt.dat", 4ull << 30);
  write_file(dir / ".stdin", "\n\n\n");
  std::string command = "'" GOLT_BINARY "'";
#if defined(GOLT_SANITIZE)
  // The sanitizer reserves terabytes of address space: no limit applies.
#else
  constexpr long LIMIT_KB = 1400000 + 256 * 1024;
  command = "/bin/sh -c 'ulimit -v " + std::to_string(LIMIT_KB) + " && exec \"" GOLT_BINARY "\"'";
#endif
  const RunResult r = run_command(dir.path(), command, 60);
  const std::string all = r.out + r.err;
  EXPECT_EQ(r.status, 2) << all;
  EXPECT_NE(all.find("*** INPUT ERROR in deck line 1, HEADING-CARD: the line is longer than 512 characters"),
            std::string::npos)
      << all;
}

}  // namespace
}  // namespace golt::test
