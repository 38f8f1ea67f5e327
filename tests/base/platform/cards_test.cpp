// Card input: fixed fields by the card rules, free-layout cards, comment
// cards and the deck-error messages that name line, card and field.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "child_run.hpp"
#include "base/platform/cards.hpp"
#include "base/platform/stop.hpp"
#include "base/platform/units.hpp"
#include "support/test_support.hpp"

namespace golt::fio {
namespace {

using test::read_file;
using test::TempDir;
using test::write_file;

CardImage card_of(const std::string& text, long line = 7) {
  CardImage c;
  c.text = text.substr(0, CARD_COLUMNS);
  c.text.resize(CARD_COLUMNS, ' ');
  c.line = line;
  return c;
}

// The message of the deck error that `read` raises (console output is
// captured through a unit opened on a file in place of the console).
template <class F>
std::string deck_error_of(F read) {
  // The directory has to exist before the unit is opened: console.txt is opened by a relative path
  // and read back through dir, so both must mean the same place.
  TempDir dir;
  OpenSpec how;
  how.path = "console.txt";
  how.status = Status::New;
  EXPECT_TRUE(open_unit(CONSOLE_OUT, how));
  // Stays -1 when the callable returns without a stop, so the status check below fails instead of
  // passing unnoticed.
  int status = -1;
  try {
    read();
  } catch (const RunStop& s) {
    status = s.status;
  }
  // The stop has been caught by now, so this runs whether or not the read stopped. The unit is
  // closed before its file is read back, and the next call can open CONSOLE_OUT again on a file of
  // its own.
  close_unit(CONSOLE_OUT);
  EXPECT_EQ(status, EXIT_INPUT);
  std::string text = read_file(dir / "console.txt");
  // Drops one line end, so that callers write the expected message without it. Any further line of
  // output stays in the text and makes their comparison fail.
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// Digits without a point are scaled by 10^-d: "12345" with d = 2 gives 123.45, and "15-3" with d =
// 1 gives 1.5 and then 1.5e-3. A written point makes d irrelevant. The values are compared
// exactly, so the parser has to reach the same double as the literal, even for the subnormal
// 1.0E-320.
TEST(RealField, CardRules) {
  struct Case {
    const char* text;
    int d;
    double value;
  };
  const Case cases[] = {
      {"", 2, 0.0},
      {"          ", 3, 0.0},
      {"12345", 2, 123.45},          // implied decimals
      {"    12345 ", 2, 123.45},
      {"1 2 3.4 5", 2, 123.45},      // blanks inside ignored
      {"123.45", 0, 123.45},         // a point as written wins
      {"12.", 3, 12.0},
      {".5", 2, 0.5},
      {"-7", 1, -0.7},
      {"-0.25", 5, -0.25},
      {"+3", 0, 3.0},
      {"1.5E3", 2, 1500.0},
      {"1.5e-3", 2, 1.5e-3},
      {"1.5D+03", 3, 1500.0},
      {"2.5d2", 0, 250.0},
      {"1.5-3", 2, 1.5e-3},          // exponent with its sign only
      {"1.5+3", 2, 1500.0},
      {"15-3", 1, 1.5e-3},           // implied decimals with an exponent
      {"0.0010000000474974513", 5, 0.0010000000474974513},
      {"1.0E-320", 0, 1.0e-320},
      {"1.0E-999", 0, 0.0},          // underflow reads as zero
      {"0E999", 0, 0.0},
      {"000000000000000000000000000000012", 0, 12.0},
      {"1.000D-03", 3, 1.0e-3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A start value that no case expects, which proves that a blank field is written as 0.0 and
    // not just left alone.
    double v = -99.0;
    ASSERT_TRUE(parse_real_field(c.text, c.d, v));
    EXPECT_EQ(v, c.value);
  }
  // Overflow (1.0E999) is refused although underflow reads as zero, and nan and inf are refused
  // although the C library's strtod takes them. The "1\0" entry is built with its length, since a
  // plain literal would end at the NUL and become the valid "1".
  const std::vector<std::string> bads = {"ab",  "1.2.3", "1.5E", "E5",  "-",   ".",
                                         "1,5", "1\t5",  "1e5x", "1.0E999", "nan", "inf",
                                         "1..", std::string("1\0", 2), "\xff"};
  for (const std::string& bad : bads) {
    SCOPED_TRACE(bad);
    double v = 42.0;
    EXPECT_FALSE(parse_real_field(bad, 2, v));
    EXPECT_EQ(v, 42.0);   // left unchanged
  }
}

// Blanks are ignored wherever they stand, so "4 2" is 42 and an empty field is 0. Both ends of the
// 32-bit range are accepted and the first value past either end is refused. The magnitude
// 2147483648 is valid with a minus sign only, so the range test has to take the sign into account.
TEST(IntField, CardRules) {
  struct Case {
    const char* text;
    std::int32_t value;
  };
  const Case cases[] = {{"", 0},        {"     ", 0},   {"   42", 42},          {"4 2", 42},
                        {"-17", -17},   {"+5", 5},       {"2147483647", 2147483647},
                        {"-2147483648", INT32_MIN},      {"0000000007", 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::int32_t v = -99;
    ASSERT_TRUE(parse_int_field(c.text, v));
    EXPECT_EQ(v, c.value);
  }
  for (const char* bad : {"2147483648", "-2147483649", "99999999999999999999", "1.5", "1E3", "ab", "-", "1-"}) {
    SCOPED_TRACE(bad);
    // Holds a value no parse would give here, to show that a refused field leaves its target as it
    // was.
    std::int32_t v = 5;
    EXPECT_FALSE(parse_int_field(bad, v));
    EXPECT_EQ(v, 5);
  }
}

TEST(ReadFixed, FieldsFollowTheirColumns) {
  // BASIC-DATA-2 style: 4I5, 2F10.2, 5I5, F10.5
  CardImage c = card_of("    1    0    1   15      1234    .001E0    1    0    0    1    0    12345");
  std::int32_t ialfa = -1, indsc = -1, iform = -1, maxit = -1, metod = -1, mband = -1, indfac = -1,
               indsym = -1, indspa = -1;
  double epsta = -1, epstr = -1, relaxw = -1;
  // The widths add up to 75 columns while the text has 74, so the last field, columns 66 to 75,
  // ends in a padding blank. That blank is ignored and not read as a zero: 12345 with five implied
  // decimals is 0.12345. EPSTA is likewise 1234 with two implied decimals, 12.34, while EPSTR
  // keeps its written point.
  read_fixed(c, "BASIC-DATA-2", "4I5, 2F10.2, 5I5, F10.5",
             {{ialfa, "IALFA"}, {indsc, "INDSC"}, {iform, "IFORM"}, {maxit, "MAXIT"}, {epsta, "EPSTA"},
              {epstr, "EPSTR"}, {metod, "METOD"}, {mband, "MBAND"}, {indfac, "INDFAC"}, {indsym, "INDSYM"},
              {indspa, "INDSPA"}, {relaxw, "RELAXW"}});
  EXPECT_EQ(ialfa, 1);
  EXPECT_EQ(indsc, 0);
  EXPECT_EQ(maxit, 15);
  EXPECT_EQ(epsta, 12.34);
  EXPECT_EQ(epstr, 0.001);
  EXPECT_EQ(metod, 1);
  EXPECT_EQ(indsym, 1);
  EXPECT_EQ(relaxw, 0.12345);
}

TEST(ReadFixed, DescriptorsGroupsPositionsAndReversion) {
  CardImage c = card_of("HEADzz12 3.5qXYwww 7");
  std::string title, two, again;
  std::int32_t a = 0, b = 0;
  double x = 0;
  // By columns: A4 takes 1-4, 2X skips 5-6, I2 takes 7-8, T9 sets the position to column 9, F4.1
  // takes 9-12, 1X skips the q, A2 takes 14-15, 3X skips 16-18 and I2 takes 19-20. T1 then moves
  // back to column 1, so the same characters can be read twice.
  read_fixed(c, "TEST-CARD", "(A4,2X,I2,T9,F4.1,1X,A2,3X,I2,T1,A2)",
             {{title, "T"}, {a, "A"}, {x, "X"}, {two, "S"}, {b, "B"}, {again, "H"}});
  EXPECT_EQ(title, "HEAD");
  EXPECT_EQ(a, 12);
  EXPECT_EQ(x, 3.5);
  EXPECT_EQ(two, "XY");
  EXPECT_EQ(b, 7);
  EXPECT_EQ(again, "HE");

  // Repeat groups, lower-case descriptors, Ew.dEe.
  CardImage g = card_of("    1  2.0    3  4.0    5 1.E2");
  std::int32_t i1 = 0, i2 = 0, i3 = 0;
  double r1 = 0, r2 = 0, r3 = 0;
  // The group runs twice over columns 1-20, then I5 takes 21-25 and E5.1E2 takes 26-30. The
  // closing E2 of the descriptor states an exponent width and takes no columns of its own; the
  // field " 1.E2" reads as 100.
  read_fixed(g, "TEST-CARD", "(2(i5,f5.1),I5,E5.1E2)",
             {{i1, "I1"}, {r1, "R1"}, {i2, "I2"}, {r2, "R2"}, {i3, "I3"}, {r3, "R3"}});
  EXPECT_EQ(std::vector<int>({i1, i2, i3}), std::vector<int>({1, 3, 5}));
  EXPECT_EQ(std::vector<double>({r1, r2, r3}), std::vector<double>({2.0, 4.0, 100.0}));

  // A list longer than the format reuses it (from its last outer group)
  // further along the card.
  CardImage h = card_of("    1    2    3");
  std::int32_t v[3] = {};
  read_fixed(h, "TEST-CARD", "(I5)", {{v[0], "V1"}, {v[1], "V2"}, {v[2], "V3"}});
  EXPECT_EQ(std::vector<int>(v, v + 3), std::vector<int>({1, 2, 3}));
  CardImage k = card_of("    7  1.5  2.5");
  std::int32_t n = 0;
  double p = 0, q = 0;
  // I5 takes columns 1-5 once, then the inner group repeats: 1.5 from 6-10 and 2.5 from 11-15.
  // Starting again at I5 would put an integer descriptor on the real Q, which is a program error.
  read_fixed(k, "TEST-CARD", "(I5,(F5.1))", {{n, "N"}, {p, "P"}, {q, "Q"}});
  EXPECT_EQ(n, 7);
  EXPECT_EQ(p, 1.5);
  EXPECT_EQ(q, 2.5);
}

TEST(ReadFixed, FieldsBeyondColumn130ReadAsBlank) {
  CardImage c = card_of(std::string(125, ' ').append("   99"));
  std::int32_t a = -1, b = -1;
  std::string tail;
  double x = -1;
  // T121 puts the two I5 fields on columns 121-125, which are blank, and 126-130, which hold 99.
  // F10.2 and A10 then lie wholly past the card and give 0.0 and ten blanks, not an error.
  read_fixed(c, "TEST-CARD", "(T121,2I5,F10.2,A10)", {{a, "A"}, {b, "B"}, {x, "X"}, {tail, "TAIL"}});
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 99);
  EXPECT_EQ(x, 0.0);
  EXPECT_EQ(tail, std::string(10, ' '));
  std::string title;
  read_fixed(c, "HEADING-CARD", "(A80)", {{title, "TITLE"}});
  // A text field keeps its full width, trailing blanks included.
  EXPECT_EQ(title.size(), 80u);
}

TEST(ReadFixed, ABadFieldNamesLineCardAndField) {
  CardImage c = card_of("   12   ab", 12);
  std::int32_t n = 0, m = 0;
  // NET is columns 6-10, "   ab"; the message quotes the field without its outer blanks.
  EXPECT_EQ(deck_error_of([&] { read_fixed(c, "GROUP-CARD", "(2I5)", {{n, "NETIP"}, {m, "NET"}}); }),
            " *** INPUT ERROR in deck line 12, GROUP-CARD, field NET: 'ab' is not a number");
  // A whole number too large for 32 bits gets a message of its own, apart from text that is no
  // number and from a real in an integer field.
  CardImage big = card_of("99999999999");
  EXPECT_EQ(deck_error_of([&] { read_fixed(big, "BASIC-DATA-1", "(I11)", {{n, "NP"}}); }),
            " *** INPUT ERROR in deck line 7, BASIC-DATA-1, field NP: '99999999999' is out of range");
  CardImage real = card_of("  1.5");
  EXPECT_EQ(deck_error_of([&] { read_fixed(real, "GROUP-CARD", "(I5)", {{n, "NETIP"}}); }),
            " *** INPUT ERROR in deck line 7, GROUP-CARD, field NETIP: '1.5' is not an integer");
  CardImage junk = card_of(std::string("\t\x01\xfe", 3));
  double x;
  // In the message a tab is shown as <TAB> and the two other unprintable bytes as question marks.
  // The expected literal is split between those marks because two question marks and an apostrophe
  // in a row form a trigraph in older C++ modes.
  EXPECT_EQ(deck_error_of([&] { read_fixed(junk, "FLUID-CARD", "(D10.2)", {{x, "GX"}}); }),
            " *** INPUT ERROR in deck line 7, FLUID-CARD, field GX: '<TAB>?" "?' is not a number (a tab counts as one "
            "column of a fixed-column card and moves the fields that follow: write blanks instead)");
  // A tab typed for the blanks before a value moves it into the next field.
  std::int32_t netip = 0, net = 0;
  CardImage tabbed = card_of("    2\t    16");
  // I5 takes columns 1-5, so the tab is column 6 and opens the I10 field. Blanks are trimmed from
  // the quoted text but the tab is not, which leaves the four blanks after it visible.
  EXPECT_EQ(deck_error_of([&] { read_fixed(tabbed, "GROUP-CARD", "(I5,I10)", {{netip, "NETIP"}, {net, "NET"}}); }),
            " *** INPUT ERROR in deck line 7, GROUP-CARD, field NET: '<TAB>    16' is not a number (a tab counts as "
            "one column of a fixed-column card and moves the fields that follow: write blanks instead)");
}

TEST(ReadFixed, AFormatThatDoesNotSuitItsFieldsIsAProgramError) {
  CardImage c = card_of("    1");
  std::int32_t n = 0;
  double x = 0;
  // The cases are a real descriptor for an integer, an integer descriptor for a real, a format
  // with no field in it although an item waits, an unclosed parenthesis and an unknown descriptor
  // letter. The third must be caught because reusing such a format would never supply the item.
  for (auto read : std::vector<std::function<void()>>{
           [&] { read_fixed(c, "X-CARD", "(F5.1)", {{n, "N"}}); },
           [&] { read_fixed(c, "X-CARD", "(I5)", {{x, "X"}}); },
           [&] { read_fixed(c, "X-CARD", "(5X)", {{n, "N"}}); },
           [&] { read_fixed(c, "X-CARD", "(I5", {{n, "N"}}); },
           [&] { read_fixed(c, "X-CARD", "(Q5)", {{n, "N"}}); },
       }) {
    // Caught here and not through deck_error_of, which insists on EXIT_INPUT: a wrong format is
    // the program's error and not the deck's, so it ends with EXIT_FATAL.
    try {
      read();
      ADD_FAILURE() << "no stop";
    } catch (const RunStop& s) {
      EXPECT_EQ(s.status, EXIT_FATAL);
    }
  }
}

TEST(ReadFree, SeparatorsRepeatsNullsAndSlash) {
  struct Case {
    const char* text;
    std::vector<double> expect;   // NAN marks an item left unchanged
  };
  // NaN serves both as the start value of the targets and as the mark for an untouched one. It
  // equals nothing, itself included, so the check below has to use isnan for those items.
  const double U = NAN;
  const Case cases[] = {
      {"1 2 3 4", {1, 2, 3, 4}},
      {"1,2,3,4", {1, 2, 3, 4}},
      {"  1 ,  2,3\t4   ", {1, 2, 3, 4}},
      {"4*2.5", {2.5, 2.5, 2.5, 2.5}},
      {"1 2*7 8", {1, 7, 7, 8}},
      {"1,,3,4", {1, U, 3, 4}},
      {",2,3,4", {U, 2, 3, 4}},
      {"2* 3 4", {U, U, 3, 4}},
      {"1 2 /", {1, 2, U, U}},
      {"1/ 5 6", {1, U, U, U}},
      {"/", {U, U, U, U}},
      {"1 2 3 4 ! inlet", {1, 2, 3, 4}},   // text past the values is a comment
      {"1 2 3 4 node 17", {1, 2, 3, 4}},
      {"1 2 3 4,", {1, 2, 3, 4}},
      {"1 2 3 4 / 5", {1, 2, 3, 4}},
      {"1.5D0 -2.5E-1 1.5-3 3", {1.5, -0.25, 1.5e-3, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    double v[4] = {U, U, U, U};
    // No mask of needed items is passed, so nulls and a slash may leave targets alone. In "2* 3 4"
    // the repeat count with no value gives two nulls, and 3 and 4 land in V3 and V4. In "1 2 3 4 /
    // 5" the slash ends the card, so the 5 is not reported as a dropped value.
    read_free(card_of(c.text), "TEST-CARD", {{v[0], "V1"}, {v[1], "V2"}, {v[2], "V3"}, {v[3], "V4"}});
    for (int i = 0; i < 4; ++i) {
      if (std::isnan(c.expect[i])) EXPECT_TRUE(std::isnan(v[i])) << i;
      else EXPECT_EQ(v[i], c.expect[i]) << i;
    }
  }
}

// A number past the last value would be dropped (a blank typed inside a
// number, a doubled comma), and a slash or a null may not leave unset a
// value the card cannot do without: each would read the card wrong.
TEST(ReadFree, ValuesDroppedOrLeftUnsetAreRefused) {
  std::int32_t node = 0, dof = 0, tf = 0;
  double value = 0;
  // The mask 0xF has four bits set, one for each of the four items, so none may be left unset. The
  // line number 45 is the one in the expected messages.
  auto pv = [&](const char* text, std::uint32_t needed = 0xFu) {
    return deck_error_of([&] {
      read_free(card_of(text, 45), "PRESCRIBED-VALUE-CARD",
                {{node, "NODE"}, {dof, "DOF"}, {tf, "TIME FUNCTION"}, {value, "VALUE"}}, needed);
    });
  };
  const std::string head = " *** INPUT ERROR in deck line 45, PRESCRIBED-VALUE-CARD, field ";
  // The field named is the last one filled when a value is left over, and the first one left empty
  // when a value is missing: "35 1 2*" leaves both TIME FUNCTION and VALUE null and names the
  // former. "10*1" fills four items and so has 10 - 4 = 6 to spare. A minus sign starts a number,
  // so "-2" is a fifth value and not a comment.
  const struct {
    const char* text;
    std::string message;
  } cases[] = {
      {"35 1 1 0 .75", head + "VALUE: '0' is followed by '.75', a fifth value, but the card takes 4 (it would be "
                              "dropped): is a blank typed inside a number, or a comma doubled? (text after the "
                              "values that begins with a letter or a sign such as '!' is a comment)"},
      {"35 1 1 0.75 -2", head + "VALUE: '0.75' is followed by '-2', a fifth value, but the card takes 4 (it would "
                                "be dropped): is a blank typed inside a number, or a comma doubled? (text after "
                                "the values that begins with a letter or a sign such as '!' is a comment)"},
      {"35,1,1,,0.75", head + "VALUE: no value: a null value (a doubled comma, or a comma before the first value) "
                              "leaves VALUE unset, which this card cannot do without (it would read as 0); give "
                              "all 4 values"},
      {"35 1 1 / 0.75", head + "VALUE: no value: the slash after 3 of the 4 values ends the card and leaves VALUE "
                               "unset, which this card cannot do without (it would read as 0); give all 4 values"},
      {"35 1 2*", head + "TIME FUNCTION: no value: the null values of '2*' leaves TIME FUNCTION unset, which this "
                         "card cannot do without (it would read as 0); give all 4 values"},
      {"10*1", head + "VALUE: '10*1' gives 10 values where 6 are past the last of the card's 4 values (they would "
                      "be dropped)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(pv(c.text), c.message);
  }
  // Where nothing is needed, the slash and the null keep what they leave.
  value = 2.5, tf = 3;
  // Here the slash comes in place of the third value. In the next card the doubled comma makes the
  // third a null and the slash stands in place of the fourth. Both leave TF and VALUE as set just
  // above.
  read_free(card_of("35 1 /"), "TEST-CARD", {{node, "NODE"}, {dof, "DOF"}, {tf, "TF"}, {value, "VALUE"}});
  read_free(card_of("35,1,,/"), "TEST-CARD", {{node, "NODE"}, {dof, "DOF"}, {tf, "TF"}, {value, "VALUE"}});
  EXPECT_EQ(tf, 3);
  EXPECT_EQ(value, 2.5);
}

TEST(ReadFree, NodeCardMixesIntegersAndReals) {
  std::int32_t n = 0, code[5] = {};
  double x = 0, y = 0, z = 0;
  // A comma with blanks around it is one separator, so "0.5, -1.25D1" holds two values and no null
  // between them.
  read_free(card_of("   17 1 1 0 0 1   0.5, -1.25D1  3"), "NODE-CARD",
            {{n, "N"}, {code[0], "KOD(1)"}, {code[1], "KOD(2)"}, {code[2], "KOD(3)"}, {code[3], "KOD(4)"},
             {code[4], "KOD(5)"}, {x, "CORD(1)"}, {y, "CORD(2)"}, {z, "CORD(3)"}});
  EXPECT_EQ(n, 17);
  EXPECT_EQ(code[4], 1);
  EXPECT_EQ(x, 0.5);
  EXPECT_EQ(y, -12.5);
  EXPECT_EQ(z, 3.0);
  std::string name;
  // Inside quotes a doubled apostrophe stands for one, and the closing quote ends the value. N is
  // read again and changes from 17 to 2.
  read_free(card_of("'it''s' 2"), "TEST-CARD", {{name, "NAME"}, {n, "N"}});
  EXPECT_EQ(name, "it's");
  EXPECT_EQ(n, 2);
}

TEST(ReadFree, ErrorsNameLineCardAndField) {
  std::int32_t n = 0, k = 0;
  double x = 0, y = 0;
  // No item is marked as needed, yet a card that simply runs out of values is still an error.
  // Unlike a slash or a null, it gives no sign that the rest was left out on purpose.
  auto node = [&](const char* text) {
    return deck_error_of([&] {
      read_free(card_of(text, 12), "NODE-CARD", {{n, "N"}, {k, "KOD(1)"}, {x, "CORD(1)"}, {y, "CORD(2)"}});
    });
  };
  EXPECT_EQ(node("1 0 0.5 ab"), " *** INPUT ERROR in deck line 12, NODE-CARD, field CORD(2): 'ab' is not a number");
  EXPECT_EQ(node("1.5 0 0 0"), " *** INPUT ERROR in deck line 12, NODE-CARD, field N: '1.5' is not an integer");
  EXPECT_EQ(node("1 0 0.5"),
            " *** INPUT ERROR in deck line 12, NODE-CARD, field CORD(2): no value: the card holds 3 of the 4 values");
  EXPECT_EQ(node(""), " *** INPUT ERROR in deck line 12, NODE-CARD, field N: no value: the card holds 0 of the 4 values");
  EXPECT_EQ(node("3000000000 0 0 0"),
            " *** INPUT ERROR in deck line 12, NODE-CARD, field N: '3000000000' is out of range");
  // The message quotes the count with its star but not the value behind it.
  EXPECT_EQ(node("0*1 0 0 0"), " *** INPUT ERROR in deck line 12, NODE-CARD, field N: '0*' is not a repeat count");
  // The open quote takes in the rest of the card, so the three zeros are not counted as values.
  // The padding blanks do not appear in the quoted text.
  EXPECT_EQ(node("1 '0 0 0"), " *** INPUT ERROR in deck line 12, NODE-CARD, field KOD(1): ''0 0 0' has no closing quote");
}

TEST(NextCard, SkipsCommentsAndCountsEveryLine) {
  TempDir dir;
  std::string long_line = "LONG" + std::string(200, 'x');
  // Ten lines, four of them comments: a capital C alone or followed by a blank, a star or a dash.
  // A small c or a C followed by another letter starts a card. The last line has no line end and
  // must still be delivered.
  write_file(dir / "deck.dat",
             "C comment\n"
             "C* starred\n"
             "C- dashed\n"
             "c lower case is a card\n"
             "C\n"
             "CX is a card\n"
             "\n" +
                 long_line + "\r\n" +
                 "A\tB\n"
                 "  LAST");
  OpenSpec how;
  how.path = "deck.dat";
  how.status = Status::Old;
  ASSERT_TRUE(open_unit(57, how));
  std::vector<std::pair<long, std::string>> got;
  CardImage card;
  while (next_card(57, card)) {
    ASSERT_EQ(card.text.size(), static_cast<std::size_t>(CARD_COLUMNS));
    // Trailing blanks are cut for the comparison. On a blank card find_last_not_of returns npos,
    // and npos + 1 wraps to 0, which gives the empty string.
    got.emplace_back(card.line, card.text.substr(0, card.text.find_last_not_of(' ') + 1));
  }
  close_unit(57);
  ASSERT_EQ(got.size(), 6u);
  EXPECT_EQ(got[0], (std::pair<long, std::string>{4, "c lower case is a card"}));
  EXPECT_EQ(got[1], (std::pair<long, std::string>{6, "CX is a card"}));
  EXPECT_EQ(got[2].first, 7);   // an empty line is a blank card
  EXPECT_EQ(got[2].second, "");
  EXPECT_EQ(got[3].first, 8);
  EXPECT_EQ(got[3].second, long_line.substr(0, CARD_COLUMNS));
  EXPECT_EQ(got[4].second, "A\tB");   // a tab separates free-layout values
  EXPECT_EQ(got[5], (std::pair<long, std::string>{10, "  LAST"}));
}

// Lines that are no card: each stops the run at its own line with the card
// expected named, having read at most CARD_LINE_MAX + 1 characters of it.
struct BadLine {
  // Names the case in the trace of a failed check.
  const char* what;
  // A std::string and not a plain pointer, so that a line can hold a NUL byte.
  std::string line;
  // A part of the message, looked for anywhere in the console output.
  const char* says;
};
// The first line is all blanks and just one character over the limit, so the length counts even
// where nothing is typed. The DEL case shows that comment lines are checked for control characters
// too, although they give no card.
TEST(NextCard, LongLinesAndBinaryDataAreDeckErrors) {
  const std::vector<BadLine> cases = {
      {"one character too long", std::string(CARD_LINE_MAX + 1, ' '), "longer than 512 characters"},
      {"five times too long", std::string(5 * CARD_LINE_MAX, 'x'), "longer than 512 characters"},
      {"a NUL byte", std::string("12\0 4", 5), "column 3 holds the control character 0 (NUL)"},
      {"an escape sequence", "\x1b[0m", "column 1 holds the control character 27"},
      {"a DEL in a comment", "C \x7f", "column 3 holds the control character 127"},
  };
  for (const BadLine& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_file(dir / "deck.dat", "C comment\nFIRST CARD\n" + c.line + "\nNEVER READ\n");
    // The plus sign turns the lambda into a plain function pointer, which is possible only without
    // captures. The body therefore cannot use c or dir and opens the deck by its fixed relative
    // name.
    auto r = test::run_child(+[] {
      OpenSpec how;
      how.path = "deck.dat";
      how.status = Status::Old;
      open_unit(57, how);
      CardImage card;
      while (next_card(57, card, "TEST-CARD")) {
      }
    });
    EXPECT_EQ(r.status, EXIT_INPUT);
    EXPECT_NE(r.console.find("*** INPUT ERROR in deck line 3, TEST-CARD: "), std::string::npos) << r.console;
    EXPECT_NE(r.console.find(c.says), std::string::npos) << r.console;
  }
  // The longest line accepted, with a CR LF end.
  TempDir dir;
  // Exactly CARD_LINE_MAX characters before the line end are accepted, so the CR does not count
  // towards the limit.
  write_file(dir / "deck.dat", std::string(CARD_LINE_MAX, 'y').append("\r\nZ\n"));
  OpenSpec how;
  how.path = "deck.dat";
  how.status = Status::Old;
  ASSERT_TRUE(open_unit(57, how));
  CardImage card;
  ASSERT_TRUE(next_card(57, card));
  EXPECT_EQ(card.text, std::string(CARD_COLUMNS, 'y'));
  ASSERT_TRUE(next_card(57, card));
  // The characters cut from the first line were consumed with it; otherwise they would come back
  // as a card of their own ahead of Z.
  EXPECT_EQ(card.line, 2);
  EXPECT_FALSE(next_card(57, card));
  close_unit(57);
}

TEST(DeckError, CardLevelMessageGoesToConsoleAndListing) {
  TempDir dir;
  // Static, so that the lambda handed to run_child can call it without a capture and still become
  // a plain function pointer.
  static auto body = [] {
    OpenSpec how;
    how.path = "deck.lst";
    how.status = Status::New;
    // The listing has to be open before deck_error runs, as the message is expected in this unit
    // as well as on the console.
    open_unit(56, how);
    write_record(56, "ECHO");
    deck_error(33, "STOP-CARD", "the deck ends before this card");
  };
  auto r = test::run_child(+[] { body(); });
  EXPECT_EQ(r.status, EXIT_INPUT);
  const std::string msg = " *** INPUT ERROR in deck line 33, STOP-CARD: the deck ends before this card\n";
  EXPECT_EQ(r.console, msg);
  // The message follows what was already written, so the stop must leave the earlier record intact
  // and bring both onto the file before the process ends.
  EXPECT_EQ(read_file(dir / "deck.lst"), "ECHO\n" + msg);
}

}  // namespace
}  // namespace golt::fio
