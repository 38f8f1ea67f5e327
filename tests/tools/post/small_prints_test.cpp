// Small result prints: the fluid-force tables in both languages and without
// a heading, the vector dumps, and the velocity profiles at their stations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "elements/plane/casson.hpp"
#include "tools/post/small_prints.hpp"
#include "tools/post/tube_fixture.hpp"

namespace golt {
namespace {

using results_test::file_lines;

// Fixture that sends each print to unit 45 and compares the text. ELM2DC is global and supplies
// PRIFOR with its unit and node count, so it is cleared after each test.
class SmallPrints : public ::testing::Test {
 protected:
  void SetUp() override { fio::close_all(); }
  void TearDown() override {
    fio::close_all();
    ELM2DC = {};
  }
  // Runs `write` on unit 45 opened on a new file and returns its lines.
  template <class Write>
  std::vector<std::string> lines_of(Write&& write) {
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and this
    // function returns the lines.
    EXPECT_TRUE(post_test::open_new(45, "print.txt"));
    write();
    // Closing completes the file before it is read back, and frees unit 45 for the next call in
    // the same test.
    fio::close_unit(45);
    return file_lines(dir / "print.txt");
  }
  test::TempDir dir;
};

TEST_F(SmallPrints, ForceTableByLanguage) {
  std::vector<double> f = {1.5, -2.0, 0.25, 4.0, 5.0, 6.0};
  // Three components by two nodes with the component running fastest, so node 1 has 1.5, -2.0 and
  // 0.25.
  const RView2 F(f.data(), 3, 2);
  const std::vector<std::string> nodes = {"    1  0.15000D+01 -0.20000D+01  0.25000D+00",
                                          "    2  0.40000D+01  0.50000D+01  0.60000D+01"};
  const std::string hyphens75(75, '-'), hyphens53(53, '-');
  struct Case {
    int language;
    std::vector<std::string> heading;
  };
  // Languages 0 and 1 differ in the place of the hyphens and blank lines as well as in the words.
  // Language 2 prints the node lines alone.
  const Case cases[] = {
      {0,
       {"", "", "", "      S I L E  K O J E   S E  D O B I J A J U   P R O R A C U N O M   F L U I D A", "",
        hyphens75, "CVOR    SILE (FX,FY,FZ)", ""}},
      {1,
       {"", "", "", "      F O R C E S  F R O M  F L U I D  C A L C U L A T I O N", "      " + hyphens53, "", "",
        "NODE    FORCES (FX,FY,FZ)", ""}},
      {2, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    std::vector<std::string> want = c.heading;
    want.insert(want.end(), nodes.begin(), nodes.end());
    EXPECT_EQ(lines_of([&] { PRFFOR(F, 45, c.language); }), want);
  }
  // Four values a node continue on a second line.
  const RView2 F4(f.data(), 4, 1);
  // A line holds three values, so the fourth, 4.0, moves to a line of its own without the node
  // number.
  EXPECT_EQ(lines_of([&] { PRFFOR(F4, 45, 2); }),
            (std::vector<std::string>{"    1  0.15000D+01 -0.20000D+01  0.25000D+00", "  0.40000D+01"}));
}

TEST_F(SmallPrints, InteractiveForcesOnTheUnitOfThePlaneRoutines) {
  // The 9s belong to a third node beyond NPFORC = 2 and must not appear in the print.
  std::vector<double> f = {1.0, 2.0, 3.0, 4.0, 9.0, 9.0};
  ELM2DC.NPFORC = 2;
  ELM2DC.IOUT2D = 45;
  EXPECT_EQ(lines_of([&] { PRIFOR(RView2(f.data(), 2, 3)); }),
            (std::vector<std::string>{" INTERACTIVE FORCES FROM FLUID CALCULATION", " CVOR         Fx         Fy",
                                      "    1  0.10000D+01  0.20000D+01", "    2  0.30000D+01  0.40000D+01"}));
  // The array has three columns, so a count of four would read past them; the message gives the
  // shape received and the shape needed.
  ELM2DC.NPFORC = 4;
  post_test::expect_refusal([&] { PRIFOR(RView2(f.data(), 2, 3)); }, "F HANDED OVER AS (2, 3), (2, 4) NEEDED");
}

TEST_F(SmallPrints, VectorDumps) {
  const std::int32_t ia[3] = {7, -12, 123456};
  EXPECT_EQ(lines_of([&] { WRIVEC(ia, 45); }),
            (std::vector<std::string>{"         7", "       -12", "    123456"}));
  // Single-precision values, widened: 0.1f is 0.100000001490116...
  const float ra[3] = {1.5f, -2.25e-3f, 0.1f};
  EXPECT_EQ(lines_of([&] { WRRVEC(ra, 45); }),
            (std::vector<std::string>{"  0.15000D+01", " -0.22500D-02", "  0.10000D+00"}));
  // An empty vector writes no line at all, not even a blank one.
  EXPECT_TRUE(lines_of([&] { WRIVEC({}, 45); }).empty());
}

TEST_F(SmallPrints, ProfilesAtTheThreeStations) {
  // Node 1 on station 1 with its x velocity fixed; node 2 5E-8 off station
  // 2 (on it), node 3 2E-7 off (not); node 4 on station 3.
  results_test::Mesh m;
  // The x coordinate is the node number, so the 1, 2 and 4 in the second and fourth columns of the
  // print tell which node was taken.
  for (double y : {0.0, 0.00193055, 0.0019307, 0.0037125}) m.add_node(m.np() + 1.0, y, 0.0);
  m.fill();
  std::vector<std::int32_t> id(6 * 4, 0);
  // Equation numbers count from 1 into U, and 0 marks a fixed component, printed as velocity 0.
  // Node 2 has equations 2 and 3, so its x velocity is U[1] = 20 and its y velocity U[2] = 30.
  const std::int32_t eq[4][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}};
  for (int N = 0; N < 4; ++N) {
    id[6 * N] = eq[N][0];
    id[6 * N + 1] = eq[N][1];
  }
  const std::vector<double> U = {10, 20, 30, 40, 50, 60, 70};
  const auto lines = lines_of([&] { PRPROF(post_test::cord_of(m), U, IView2(id.data(), 6, 4), 45, 0.5); });
  // One time line and, for each of the three stations, a heading and one node. Node 3 would add an
  // eighth line if it were taken as lying on station 2.
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0].substr(0, 10), " TIME(S)= ");
  EXPECT_EQ(lines[1].substr(0, 8), " X/XLM= ");
  // The y velocity stands first and the x velocity third: 10 is equation 1, and the 0 is the fixed
  // component.
  EXPECT_EQ(lines[2], "    1  1.00000E+01  1.00000E+00  0.00000E+00  1.00000E+00");
  EXPECT_EQ(lines[4], "    2  3.00000E+01  2.00000E+00  2.00000E+01  2.00000E+00");
  EXPECT_EQ(lines[6], "    4  7.00000E+01  4.00000E+00  6.00000E+01  4.00000E+00");
}

}  // namespace
}  // namespace golt
