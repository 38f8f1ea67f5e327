// Formatted and free-layout output against reference lines.
//
// The two tables below were produced once by gfortran on this machine from the
// same formats and values; the remaining cases cover what that table cannot
// (behaviour where we differ from it on purpose, item-kind mismatches, faulty
// formats, the unit path).
#include "base/platform/format.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/platform/stop.hpp"
#include "base/platform/units.hpp"
#include "support/test_support.hpp"

namespace golt::fio {
namespace {

// Checks the text that the format writer and the list-directed writer produce, character by
// character, blanks included. Two tables hold formats, values and expected records, and short
// loops feed them through format_lines and free_layout; the later tests pass formats and values
// directly for rules the tables leave out. Results come back as strings, so a file is only
// involved in the last test, which sends records through an open unit and reads them back. Bad
// formats are expected to surface as a RunStop exception rather than as a wrong record.
constexpr double kInf = std::numeric_limits<double>::infinity();
// NaN compares unequal even to itself, so cases that use it are judged by the printed text alone.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// One write statement and what it must give. One statement can give several records, because a
// slash ends a record and so does running out of format while items remain.
struct FormatCase {
  const char* format;
  // The C++ type of the literal picks the kind of item: 5 is an integer and 5.0 a real. Under
  // G12.4 the integer 5 prints as a plain right-aligned integer, while a real gets a decimal point
  // or an exponent, so changing a literal's type changes the case.
  std::vector<Item> items;
  // An empty string here stands for an empty record that is still written: (/) without items gives
  // two of them.
  std::vector<std::string> lines;
};

// One list-directed statement. There is no format to break the line, so a single string holds the
// expected record, and its trailing blanks count too.
struct FreeCase {
  std::vector<Item> items;
  std::string line;
};

// When items remain at the closing parenthesis, output restarts on a new record at the last
// top-level group, with its repeat count. With (I5,2(I3,I2)) and 11 items, I5 takes 1 and the
// group takes 2 to 5; the second record starts at the group and takes 6 to 9, the third takes 10
// and 11. The scale factor survives this restart: in (1PE10.2,(F8.3)) the values 2.5 and 3.5 both
// print ten times larger, as 25.000 and 35.000. When items run out, text is still written up to
// the next data descriptor or colon.
const FormatCase kGfortranCases[] = {
    {R"~((I5))~", {42}, {R"~(   42)~"}},
    {R"~((I5))~", {-42}, {R"~(  -42)~"}},
    {R"~((I3))~", {1234}, {R"~(***)~"}},
    {R"~((I5.3))~", {7}, {R"~(  007)~"}},
    {R"~((I5.3))~", {-7}, {R"~( -007)~"}},
    {R"~((I5.0))~", {0}, {R"~(     )~"}},
    {R"~((I1))~", {-1}, {R"~(*)~"}},
    {R"~((I12))~", {-2147483647}, {R"~( -2147483647)~"}},
    {R"~((I0))~", {-305}, {R"~(-305)~"}},
    {R"~((7I10))~", {1, 2, 3, 4, 5, 6, 7, 8, 9}, {R"~(         1         2         3         4         5         6         7)~", R"~(         8         9)~"}},
    {R"~((14I5))~", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, {R"~(    1    2    3    4    5    6    7    8    9   10   11   12   13   14)~", R"~(   15   16)~"}},
    {R"~((F10.3))~", {3.14159}, {R"~(     3.142)~"}},
    {R"~((F5.3))~", {0.5}, {R"~(0.500)~"}},
    {R"~((F4.3))~", {0.5}, {R"~(.500)~"}},
    {R"~((F3.3))~", {0.5}, {R"~(***)~"}},
    {R"~((F6.2))~", {0.125}, {R"~(  0.12)~"}},
    {R"~((F6.2))~", {0.375}, {R"~(  0.38)~"}},
    {R"~((F6.1))~", {0.25}, {R"~(   0.2)~"}},
    {R"~((F6.2))~", {2.675}, {R"~(  2.67)~"}},
    {R"~((F6.2))~", {1.005}, {R"~(  1.00)~"}},
    {R"~((F8.3))~", {9.9999}, {R"~(  10.000)~"}},
    {R"~((F5.3))~", {9.9999}, {R"~(*****)~"}},
    {R"~((F6.3))~", {-0.0}, {R"~(-0.000)~"}},
    {R"~((F6.3))~", {-0.0001}, {R"~(-0.000)~"}},
    {R"~((F10.2))~", {1e10}, {R"~(**********)~"}},
    {R"~((F5.0))~", {2.5}, {R"~(   2.)~"}},
    {R"~((F5.0))~", {3.5}, {R"~(   4.)~"}},
    {R"~((F5.0))~", {0.3}, {R"~(   0.)~"}},
    {R"~((1PF10.3))~", {1.5}, {R"~(    15.000)~"}},
    {R"~((-1PF10.3))~", {15.0}, {R"~(     1.500)~"}},
    {R"~((F0.3))~", {0.5}, {R"~(.500)~"}},
    {R"~((F0.2))~", {-12.345}, {R"~(-12.35)~"}},
    {R"~((F10.3))~", {-1234.5678}, {R"~( -1234.568)~"}},
    {R"~((F25.20))~", {0.1}, {R"~(   0.10000000000000000555)~"}},
    {R"~((E12.4))~", {1234.5678}, {R"~(  0.1235E+04)~"}},
    {R"~((E12.4))~", {-0.00012345}, {R"~( -0.1234E-03)~"}},
    {R"~((E10.4))~", {1.0}, {R"~(0.1000E+01)~"}},
    {R"~((E9.4))~", {1.0}, {R"~(.1000E+01)~"}},
    {R"~((E8.4))~", {1.0}, {R"~(********)~"}},
    {R"~((1PE12.4))~", {1234.5678}, {R"~(  1.2346E+03)~"}},
    {R"~((1PE13.5))~", {-1.0}, {R"~( -1.00000E+00)~"}},
    {R"~((1PE13.5))~", {0.0}, {R"~(  0.00000E+00)~"}},
    {R"~((E12.4))~", {1e150}, {R"~(  0.1000+151)~"}},
    {R"~((E12.4))~", {1e-150}, {R"~(  0.1000-149)~"}},
    {R"~((1PE12.4))~", {1e-100}, {R"~(  1.0000-100)~"}},
    {R"~((E12.4E3))~", {1e150}, {R"~( 0.1000E+151)~"}},
    {R"~((E12.4E1))~", {1e15}, {R"~(************)~"}},
    {R"~((E12.3E1))~", {1.5}, {R"~(    0.150E+1)~"}},
    {R"~((2PE12.4))~", {1234.5678}, {R"~(  12.346E+02)~"}},
    {R"~((-1PE12.4))~", {1234.5678}, {R"~(  0.0123E+05)~"}},
    {R"~((E12.4))~", {-0.0}, {R"~( -0.0000E+00)~"}},
    {R"~((E12.2))~", {0.125}, {R"~(    0.12E+00)~"}},
    {R"~((E10.1))~", {0.25}, {R"~(   0.2E+00)~"}},
    {R"~((E12.3))~", {9.9999}, {R"~(   0.100E+02)~"}},
    {R"~((1PE12.3))~", {9.9999}, {R"~(   1.000E+01)~"}},
    {R"~((1PE25.16))~", {0.1}, {R"~(   1.0000000000000001E-01)~"}},
    {R"~((1PE13.5))~", {1e300}, {R"~(  1.00000+300)~"}},
    {R"~((E11.4))~", {-1e-5}, {R"~(-0.1000E-04)~"}},
    {R"~((D12.4))~", {1234.5678}, {R"~(  0.1235D+04)~"}},
    {R"~((1PD18.9))~", {3.14159}, {R"~(   3.141590000D+00)~"}},
    {R"~((D12.4))~", {1e150}, {R"~(  0.1000+151)~"}},
    {R"~((1PD10.3))~", {1e-5}, {R"~( 1.000D-05)~"}},
    {R"~((4(1PD18.9)))~", {1.1, 2.2, 3.3000000000000003, 4.4, 5.5, 6.6000000000000005}, {R"~(   1.100000000D+00   2.200000000D+00   3.300000000D+00   4.400000000D+00)~", R"~(   5.500000000D+00   6.600000000D+00)~"}},
    {R"~((G12.4))~", {1234.5678}, {R"~(   1235.    )~"}},
    {R"~((G12.4))~", {0.01234}, {R"~(  0.1234E-01)~"}},
    {R"~((G12.4))~", {12345.678}, {R"~(  0.1235E+05)~"}},
    {R"~((G12.4))~", {0.0}, {R"~(   0.000    )~"}},
    {R"~((G12.4))~", {9999.6}, {R"~(  0.1000E+05)~"}},
    {R"~((G12.4))~", {0.09999}, {R"~(  0.9999E-01)~"}},
    {R"~((G12.4))~", {0.09994}, {R"~(  0.9994E-01)~"}},
    {R"~((1PG12.4))~", {0.001234}, {R"~(  1.2340E-03)~"}},
    {R"~((1PG12.4))~", {12.5}, {R"~(   12.50    )~"}},
    {R"~((G12.4E3))~", {1e-5}, {R"~( 0.1000E-004)~"}},
    {R"~((G12.4E3))~", {1.5}, {R"~(  1.500     )~"}},
    {R"~((G12.4))~", {5}, {R"~(           5)~"}},
    {R"~((G12.4))~", {-0.5}, {R"~( -0.5000    )~"}},
    {R"~((F10.3))~", {kInf}, {R"~(  Infinity)~"}},
    {R"~((F5.3))~", {-kInf}, {R"~( -Inf)~"}},
    {R"~((E12.4))~", {kNaN}, {R"~(         NaN)~"}},
    {R"~((F2.1))~", {kNaN}, {R"~(**)~"}},
    {R"~((F7.1))~", {kInf}, {R"~(    Inf)~"}},
    {R"~((A))~", {"hello"}, {R"~(hello)~"}},
    {R"~((A3))~", {"hello"}, {R"~(hel)~"}},
    {R"~((A8))~", {"hello"}, {R"~(   hello)~"}},
    {R"~((A4,A5))~", {"HEAD", "TITLE"}, {R"~(HEADTITLE)~"}},
    {R"~(('It''s'))~", {}, {R"~(It's)~"}},
    {R"~(("say ""hi"""))~", {}, {R"~(say "hi")~"}},
    {R"~(('EQ.0; POSTAJE "4" (ZA 4 CVORA)'))~", {}, {R"~(EQ.0; POSTAJE "4" (ZA 4 CVORA))~"}},
    {R"~((5HHELLO,I3))~", {7}, {R"~(HELLO  7)~"}},
    {R"~((5H A,B,I3))~", {7}, {R"~( A,B,  7)~"}},
    {R"~((11X,'X =',I5))~", {42}, {R"~(           X =   42)~"}},
    {R"~((1X,A,I5))~", {"ITER", 3}, {R"~( ITER    3)~"}},
    {R"~((I2,5X,A1))~", {1, "z"}, {R"~( 1     z)~"}},
    {R"~((I2,5X))~", {1}, {R"~( 1)~"}},
    {R"~((T5,A1,T2,A1))~", {"x", "y"}, {R"~( y  x)~"}},
    {R"~((A5,TL3,A1))~", {"abcde", "Z"}, {R"~(abZde)~"}},
    {R"~((A3,TR2,A3))~", {"abc", "def"}, {R"~(abc  def)~"}},
    {R"~((A6,T2,A2))~", {"abcdef", "X"}, {R"~(a Xdef)~"}},
    {R"~((33X,'P R O G R A M'))~", {}, {R"~(                                 P R O G R A M)~"}},
    {R"~((1X,I5))~", {}, {R"~()~"}},
    {R"~((/))~", {}, {R"~()~", R"~()~"}},
    {R"~((//))~", {}, {R"~()~", R"~()~", R"~()~"}},
    {R"~((///))~", {}, {R"~()~", R"~()~", R"~()~", R"~()~"}},
    {R"~((//6X,'TITLE'/6X,5('-')//))~", {}, {R"~()~", R"~()~", R"~(      TITLE)~", R"~(      -----)~", R"~()~", R"~()~"}},
    {R"~((' A'/' B'))~", {}, {R"~( A)~", R"~( B)~"}},
    {R"~((' A'//' B'))~", {}, {R"~( A)~", R"~()~", R"~( B)~"}},
    {R"~((I5/I5))~", {1, 2}, {R"~(    1)~", R"~(    2)~"}},
    {R"~((I5/))~", {1}, {R"~(    1)~", R"~()~"}},
    {R"~((' A',3/' B'))~", {}, {R"~( A)~", R"~()~", R"~()~", R"~( B)~"}},
    {R"~((6X,'HEAD'/6X,4('-')///))~", {}, {R"~(      HEAD)~", R"~(      ----)~", R"~()~", R"~()~", R"~()~"}},
    {R"~((///6X,'T'))~", {}, {R"~()~", R"~()~", R"~()~", R"~(      T)~"}},
    {R"~((I5,' next',:,' more'))~", {1}, {R"~(    1 next)~"}},
    {R"~((I5,' next',' more'))~", {1}, {R"~(    1 next more)~"}},
    {R"~((3(I3,:,',')))~", {1, 2}, {R"~(  1,  2)~"}},
    {R"~((3(I3,',')))~", {1, 2}, {R"~(  1,  2,)~"}},
    {R"~((' X=',I5,' Y=',I5))~", {1}, {R"~( X=    1 Y=)~"}},
    {R"~((I5))~", {}, {R"~()~"}},
    {R"~(('ONLY TEXT'))~", {}, {R"~(ONLY TEXT)~"}},
    {R"~((' X=',I5,' Y=',F6.2))~", {}, {R"~( X=)~"}},
    {R"~((I5,' A'))~", {1, 2, 3}, {R"~(    1 A)~", R"~(    2 A)~", R"~(    3 A)~"}},
    {R"~((' V',2I4))~", {1, 2, 3, 4, 5}, {R"~( V   1   2)~", R"~( V   3   4)~", R"~( V   5)~"}},
    {R"~((' H',2(I3),/(' R',3I3)))~", {1, 2, 3, 4, 5, 6, 7, 8}, {R"~( H  1  2)~", R"~( R  3  4  5)~", R"~( R  6  7  8)~"}},
    {R"~((I5,2(I3,I2)))~", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {R"~(    1  2 3  4 5)~", R"~(  6 7  8 9)~", R"~( 1011)~"}},
    {R"~((I5,2(1X,2(I2))))~", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {R"~(    1  2 3  4 5)~", R"~(  6 7  8 9)~", R"~( 1011 12)~"}},
    {R"~((1PE10.2,(F8.3)))~", {1.5, 2.5, 3.5}, {R"~(  1.50E+00  25.000)~", R"~(  35.000)~"}},
    {R"~((2(I2,2(A1))))~", {1, "a", "b", 2, "c", "d"}, {R"~( 1ab 2cd)~"}},
    {R"~((2X,3(I2,1X)))~", {1, 2, 3, 4, 5, 6, 7}, {R"~(   1  2  3)~", R"~( 4  5  6)~", R"~( 7)~"}},
    {R"~((I5,6(1PE13.5)))~", {17, 1.0, -2.5e-3, 0.0, 123456.789, -1e-12, 7.25e20}, {R"~(   17  1.00000E+00 -2.50000E-03  0.00000E+00  1.23457E+05 -1.00000E-12  7.25000E+20)~"}},
    {R"~((I10,5I5,3(1X,1P,E13.5)))~", {12, 1, 2, 0, 4, 5, 0.5, -1.25, 3e-7}, {R"~(        12    1    2    0    4    5   5.00000E-01  -1.25000E+00   3.00000E-07)~"}},
    {R"~((2I10,6I2))~", {3, 7, 1, 0, 1, 1, 0, 0}, {R"~(         3         7 1 0 1 1 0 0)~"}},
    {R"~((4I10,3E22.14))~", {1, 0, 0, 8, 0.1, -2.0, 1e-20}, {R"~(         1         0         0         8  0.10000000000000E+00 -0.20000000000000E+01  0.10000000000000E-19)~"}},
    {R"~((11X,'FORMAT INDIKATOR ... INDFOR =',I5/16X,'EQ.0; INDFOR = 1'///))~", {2}, {R"~(           FORMAT INDIKATOR ... INDFOR =    2)~", R"~(                EQ.0; INDFOR = 1)~", R"~()~", R"~()~", R"~()~"}},
    {R"~((16X,'TIME IN STEP...........DT  =',D10.3//))~", {0.01}, {R"~(                TIME IN STEP...........DT  = 0.100D-01)~", R"~()~", R"~()~"}},
    {R"~((11X,'DENSITY OF FLUID ... DENS = ',F10.2//))~", {1060.0}, {R"~(           DENSITY OF FLUID ... DENS =    1060.00)~", R"~()~", R"~()~"}},
    // nested groups with colons and slashes
    {R"~((2I2,//,(I3,3(/,:))))~", {1, 2, 3, 4, 5, 6}, {R"~( 1 2)~", R"~()~", R"~(  3)~", R"~()~", R"~()~", R"~()~", R"~(  4)~", R"~()~", R"~()~", R"~()~", R"~(  5)~", R"~()~", R"~()~", R"~()~", R"~(  6)~", R"~()~"}},
    {R"~((2(/,(2(:,/,2I3),'a')),3I4))~", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {R"~()~", R"~()~", R"~(  1  2)~", R"~(  3  4a)~", R"~()~", R"~(  5  6)~", R"~(  7  8a   9  10  11)~", R"~()~", R"~()~", R"~( 12)~"}},
    {R"~((3((2/,2I3),:)))~", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {R"~()~", R"~()~", R"~(  1  2)~", R"~()~", R"~(  3  4)~", R"~()~", R"~(  5  6)~", R"~()~", R"~()~", R"~(  7  8)~", R"~()~", R"~(  9 10)~", R"~()~", R"~( 11 12)~"}},
    {R"~((3(3I1),('bc',2/,:),'a',2(2((I2,/,3I3)),3(:,I2,I2)),I2))~", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {R"~(123456789bc)~", R"~()~", R"~(a10)~", R"~()~"}},
};

// Default integers take 12 columns, the 64-bit value 21 and reals 26. Text gets a blank in front
// at the start of the record or after a number, but none after another text, so "a", "b" gives "
// ab". Reals show 17 significant digits, without an exponent from 0.1 up to below 1e17: 1e16
// prints as 10000000000000000. and 1e17 as 1.0000000000000000E+017. The literal
// 0.099999999999999999 is stored as the same double as 0.1 and therefore prints like it.
const FreeCase kGfortranFree[] = {
    {{5}, R"~(           5)~"},
    {{1, 2}, R"~(           1           2)~"},
    {{"ITER= ", 5}, R"~( ITER=            5)~"},
    {{"a", "b"}, R"~( ab)~"},
    {{"TIME= ", 1.0}, R"~( TIME=    1.0000000000000000     )~"},
    {{1.0, 2.0}, R"~(   1.0000000000000000        2.0000000000000000     )~"},
    {{0.1}, R"~(  0.10000000000000001     )~"},
    {{1e-5}, R"~(   1.0000000000000001E-005)~"},
    {{1e16, 1e15, 9.99e15, 1e17}, R"~(   10000000000000000.        1000000000000000.0        9990000000000000.0        1.0000000000000000E+017)~"},
    {{0.0, -0.0, -1.5}, R"~(   0.0000000000000000       -0.0000000000000000       -1.5000000000000000     )~"},
    {{0.09999, 0.099999999999999999}, R"~(   9.9989999999999996E-002  0.10000000000000001     )~"},
    {{1e300, 1e-300, 123456.789}, R"~(   1.0000000000000001E+300   1.0000000000000000E-300   123456.78900000000     )~"},
    {{-2147483647, "x", 3.5, "y"}, R"~( -2147483647 x   3.5000000000000000      y)~"},
    {{12345678901LL}, R"~(          12345678901)~"},
    {{"abc"}, R"~( abc)~"},
    {{}, R"~()~"},
    {{kInf, -kInf, kNaN}, R"~(                  Infinity                 -Infinity                       NaN)~"},
    {{"PERIOD= ", 1, " STEP= ", 20, " TIME= ", 0.2}, R"~( PERIOD=            1  STEP=           20  TIME=   0.20000000000000001     )~"},
    {{-1.234567890123456789e-200}, R"~(  -1.2345678901234569E-200)~"},
};

// The whole vector of records is compared, so a missing or extra empty record fails just as wrong
// text does.
TEST(FormatLines, MatchesGfortranReference) {
  for (const auto& c : kGfortranCases) {
    // Names the format in a failure message, since the loop carries on after a failed case and the
    // records alone would not show which row they belong to.
    SCOPED_TRACE(c.format);
    EXPECT_EQ(format_lines(c.format, std::span<const Item>(c.items)), c.lines);
  }
}

// Both passes are compared with the table, so anything that one use of a format leaves behind,
// such as a scale factor or a position in the item list, would show up as a different record.
TEST(FormatLines, CachedFormatGivesTheSameRecordsAgain) {
  // Second pass runs every format from the cache.
  for (int pass = 0; pass < 2; ++pass)
    for (const auto& c : kGfortranCases) EXPECT_EQ(format_lines(c.format, std::span<const Item>(c.items)), c.lines);
}

TEST(FreeLayout, MatchesGfortranListDirected) {
  for (const auto& c : kGfortranFree) {
    EXPECT_EQ(free_layout(std::span<const Item>(c.items)), c.line);
  }
}

// Seventeen significant digits are enough to identify any double, so reading the text back must
// give the same value, not just a close one.
TEST(FreeLayout, RealsRoundTripExactly) {
  // Besides ordinary fractions the list covers the extremes: 1e-310 and 5e-324 are denormal, the
  // latter the smallest positive double, and 1.7976931348623157e308 is the largest finite one.
  for (double v : {0.1, 1.0 / 3.0, -2.0 / 7.0, 6.02214076e23, 1e-310, 5e-324, 1.7976931348623157e308, 0.3}) {
    const Item it(v);
    std::string s = free_layout(std::span<const Item>(&it, 1));
    // The width stays 26 in both layouts: 0.1 takes 2 blanks, 19 characters and 5 trailing blanks
    // where an exponent would stand; 1e-5 takes 3 blanks, 18 characters and the 5 of E-005.
    EXPECT_EQ(s.size(), 26u) << s;
    // strtod skips the leading blanks and stops at the trailing ones, so the padded field can be
    // parsed as it stands.
    EXPECT_EQ(std::strtod(s.c_str(), nullptr), v) << s;
  }
}

TEST(FormatLines, RoundsTheExactBinaryValueHalfToEven) {
  // 0.125, 0.375 and 2.5 are exact ties; 2.675 lies below its tie, 12.345
  // above it.
  EXPECT_EQ(format_lines("(2F6.2,F4.0,F6.2,F7.2)", {0.125, 0.375, 2.5, 2.675, 12.345}),
            std::vector<std::string>{"  0.12  0.38  2.  2.67  12.35"});
  // With 1P and one decimal, two significant digits are printed, so 0.25 is shown exactly as
  // 2.5E-01. With 0P only one digit is left, and 0.35 is stored slightly below its decimal value,
  // so it rounds down to 0.3 and not up to 0.4.
  EXPECT_EQ(format_lines("(1PE10.1,0PE10.1)", {0.25, 0.35}), std::vector<std::string>{"   2.5E-01   0.3E+00"});
}

TEST(FormatLines, OuterParenthesesAreOptional) {
  // Compares two results with each other, so it proves that the forms agree, not that either is
  // right; the literal records below do that.
  EXPECT_EQ(format_lines("1X,I5", {42}), format_lines("(1X,I5)", {42}));
  // Blanks between the characters of a descriptor are ignored, so "F 6 . 2" reads as F6.2.
  EXPECT_EQ(format_lines(" ( I 5 , 2X , F 6 . 2 ) ", {1, 2.5}), std::vector<std::string>{"    1    2.50"});
  // "(I2),(I3)" is not one group: the parentheses are two groups.
  EXPECT_EQ(format_lines("(I2),(I3)", {1, 2}), std::vector<std::string>{" 1  2"});
  // Parentheses inside a Hollerith text are text.
  EXPECT_EQ(format_lines("(3H(A),I3)", {7}), std::vector<std::string>{"(A)  7"});
  // The count 3 makes ")A(" text, so its unbalanced parentheses must not affect the nesting. The
  // second item restarts the whole format, which repeats the text in the second record.
  EXPECT_EQ(format_lines("3H)A(,I3", {7, 8}), (std::vector<std::string>{")A(  7", ")A(  8"}));
}

// In the tab case the ten skipped columns leave no trace: T3 moves back to column 3 and the record
// ends after four characters.
TEST(FormatLines, CasesWhereWeKeepTheStandardRule) {
  // A tab goes to its column even after a skip.
  EXPECT_EQ(format_lines("(10X,T3,A2)", {"ab"}), std::vector<std::string>{"  ab"});
  // Lower-case descriptors read as upper case.
  EXPECT_EQ(format_lines("(i3,1pe10.2,a)", {1, 2.0, "x"}), std::vector<std::string>{"  1  2.00E+00x"});
}

TEST(FormatLines, RepeatedTextAndPositions) {
  // A repeat count works directly on a quoted text, without a group around it: 5'-' is five
  // dashes.
  EXPECT_EQ(format_lines("(6X,5'-')", {}), std::vector<std::string>{"      -----"});
  EXPECT_EQ(format_lines("(6X,'T'/6X,3(\"=\"))", {}), (std::vector<std::string>{"      T", "      ==="}));
  // A tab beyond the end of the record fills the gap with blanks, here columns 1 to 199.
  EXPECT_EQ(format_lines("(T200,A1)", {"x"})[0], std::string(199, ' ') + "x");
  // After A3 the position is column 4. Nine columns to the left would lie before the record, so
  // the move ends at column 1 and Z replaces the a.
  EXPECT_EQ(format_lines("(A3,TL9,A1)", {"abc", "Z"}), std::vector<std::string>{"Zbc"});
}

// A mismatched item still fills the full width of its field, so the columns after it stay in
// place: widths 4, 3, 2 and 4 with three blanks between them make 16 characters.
TEST(FormatLines, ItemKindMismatchIsVisibleNotFatal) {
  // An integer under a real descriptor is its value as a real.
  EXPECT_EQ(format_lines("(F6.2,1PE10.2)", {1, -3}), std::vector<std::string>{"  1.00 -3.00E+00"});
  // A real or a text under I, a number under A: asterisks over the field.
  EXPECT_EQ(format_lines("(I4,1X,I3,1X,A2,1X,F4.1)", {2.5, "ab", 7, "x"}),
            std::vector<std::string>{"**** *** ** ****"});
}

TEST(FormatLines, ScaleFactorLastsForOneStatementOnly) {
  EXPECT_EQ(format_lines("(1PE10.2)", {1.5}), std::vector<std::string>{"  1.50E+00"});
  // Has to follow the 1P statement above: a scale factor that leaked from it would print 1.50E+00
  // here instead of 0.15E+01.
  EXPECT_EQ(format_lines("(E10.2)", {1.5}), std::vector<std::string>{"  0.15E+01"});
  // 0P switches it back within the statement.
  EXPECT_EQ(format_lines("(1PE10.2,0PE10.2)", {1.5, 1.5}), std::vector<std::string>{"  1.50E+00  0.15E+01"});
}

// Arrays become items one element at a time, in order, and then follow the same restart rule as a
// list written out: the fifth value under 4(1PD18.9) opens a second record.
TEST(FormatLines, ArraysThroughItemsOf) {
  const double values[] = {1.0, 2.0, 3.0, 4.0, 5.0};
  EXPECT_EQ(format_lines("(4(1PD18.9))", items_of(values)),
            (std::vector<std::string>{"   1.000000000D+00   2.000000000D+00   3.000000000D+00   4.000000000D+00",
                                      "   5.000000000D+00"}));
  const std::int32_t ids[] = {10, -20, 30};
  EXPECT_EQ(format_lines("(2I5)", items_of(ids)), (std::vector<std::string>{"   10  -20", "   30"}));
  // An empty array still yields one empty record, not an empty list of records, so a write without
  // values still produces a line.
  EXPECT_EQ(format_lines("(7I10)", items_of(std::span<const std::int32_t>())), std::vector<std::string>{""});
}

TEST(FormatLines, FaultyFormatsStopTheRun) {
  // The cases cover unbalanced parentheses, an unknown letter, missing or zero widths, counts with
  // nothing to repeat, and text that never ends. In "(5H AB)" the count asks for five characters
  // but only four follow the H, closing parenthesis included. I2000 is refused for its width.
  const char* bad[] = {"(I5",   "(I5))",   "(Q5)",   "(F5)",  "('abc)", "(E0.3)", "(I)",    "(0I5)",
                       "(3)",   "(-2X)",   "(T0,A)", "(F5.)", "(E10.3E)", "(5H AB)", "(I2000)", "(G8.0)"};
  for (const char* f : bad) {
    SCOPED_TRACE(f);
    // Only RunStop passes; an exception of another type, or none, fails the case.
    EXPECT_THROW(format_lines(f, {1}), RunStop);
  }
  // EXPECT_THROW does not show the exception object, so a separate try block catches it to look at
  // the status.
  try {
    format_lines("(I5", {1});
    FAIL();
  } catch (const RunStop& s) {
    // Zero would report a faulty format to the shell as a normal end.
    EXPECT_NE(s.status, 0);
  }
}

TEST(FormatLines, ItemsWithoutADataDescriptorStopInsteadOfLooping) {
  // Restarting this format would never use up the item, so without a stop it would write records
  // forever.
  EXPECT_THROW(format_lines("('x')", {1}), RunStop);
  // I5 takes the first item, but the restart goes to the last group, ('x'), which has no place for
  // the second. Having a data descriptor somewhere in the format is therefore not enough.
  EXPECT_THROW(format_lines("(I5,('x'))", {1, 2}), RunStop);
  // Without items such formats are fine.
  EXPECT_EQ(format_lines("(I5,('x'))", {1}), std::vector<std::string>{"    1x"});
}

TEST(WriteFmt, RecordsReachTheUnit) {
  test::TempDir dir;
  OpenSpec how;
  how.path = (dir / "out.txt").string();
  how.status = Status::Replace;
  // Everything below needs the open unit, so a failed open ends the test here.
  ASSERT_TRUE(open_unit(41, how));
  // The two leading slashes give two empty records, which are the two newlines at the start of the
  // expected file.
  write_fmt(41, "(//6X,'H E A D'/6X,7('-'))");
  write_fmt(41, "(I5,2(1PE13.5))", {1, 0.5, -2.0});
  write_free(41, {"ITER= ", 3});
  // The unit is closed before the file is read, so that records still in a buffer have reached it.
  close_unit(41);
  EXPECT_EQ(test::read_file(dir / "out.txt"),
            "\n\n      H E A D\n      -------\n    1  5.00000E-01 -2.00000E+00\n ITER=            3\n");
}

}  // namespace
}  // namespace golt::fio
