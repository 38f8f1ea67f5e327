// The example decks of examples/: the generator writes exactly the decks
// that are committed, every deck reads and echoes as a check-only run, and
// the solved decks give their known answers (conduction and Poiseuille flow
// to the accuracy of the integration points, the cavity against converged
// Re 100 reference values, and its VTK file with the pressure and the wall
// quantity interpolated at the mid-side and centre nodes).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/control_blocks.hpp"
#include "driver/element_loop_dispatch.hpp"
#include "base/work_array.hpp"
#include "base/platform/units.hpp"
#include "output/results/results_fixture.hpp"
#include "support/deck_mutator.hpp"
#include "support/plane_deck.hpp"
#include "support/test_support.hpp"

namespace golt {
namespace {

struct Example {
  const char* deck;
  int NP, NET, NUMZAD;
} const examples[] = {{"cavity", 1089, 256, 31}, {"channel", 153, 32, 7}, {"conduction", 45, 32, 10},
                      {"heated", 1089, 256, 33},  {"startup", 51, 32, 0},
                      {"duct", 1445, 768, 0},     {"pipe", 819, 512, 0},    {"couette", 64, 54, 40}};

std::string generate(const test::TempDir& dir, int irest) {
  const std::string cmd = "/usr/bin/python3 " + test::source_path("examples/make_decks.py").string() +
                          " --out . --irest " + std::to_string(irest);
  const test::RunResult r = test::run_command(dir.path(), cmd);
  EXPECT_EQ(r.status, 0) << r.err;
  return r.err;
}

TEST(ExampleDecks, GeneratorWritesTheCommittedDecks) {
  test::TempDir dir;
  generate(dir, 1);
  for (const Example& e : examples) {
    const std::string name = std::string(e.deck) + ".dat";
    EXPECT_EQ(test::read_file(dir / name), test::read_file(test::source_path("examples/" + name)))
        << name << " is stale: run examples/make_decks.py";
  }
}

// The value of `label` in the listing echo ("... NP =" followed by the value).
long echoed(const std::string& listing, const std::string& label) {
  const std::size_t p = listing.find(label);
  if (p == std::string::npos) return -1;
  return std::stol(listing.substr(p + label.size(), 12));
}

TEST(ExampleDecks, EveryDeckReadsAsACheckOnlyRun) {
  test::TempDir dir;
  generate(dir, 0);
  for (const Example& e : examples) {
    SCOPED_TRACE(e.deck);
    const test::RunResult r = test::run_golt(dir.path(), std::string(e.deck) + ".dat\n\n\n");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    const std::string listing = test::read_file(dir / (std::string(e.deck) + ".lst"));
    EXPECT_NE(listing.find("The control for input data is finished"), std::string::npos);
    EXPECT_NE(r.out.find(" The control for input data is finished\n"), std::string::npos) << r.out;
    EXPECT_EQ(echoed(listing, " NP ="), e.NP);
    EXPECT_EQ(echoed(listing, " NET ="), e.NET);
    EXPECT_EQ(echoed(listing, " NUMZAD = "), e.NUMZAD);
    EXPECT_TRUE(std::filesystem::exists(dir / (std::string(e.deck) + ".unv")));
    // Nothing of what the decks ask for is missing from their answers.
    EXPECT_EQ(r.out.find("PRESSURE LEVEL"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("THE MESH MOVES"), std::string::npos) << r.out;
  }
}

// Solved decks, run in this process so that the results are read from the
// node records at full precision. They need the plane element loop.
class SolvedExample : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int nodes : {4, 9})
      if (const std::string why = unsupported_combination(2, 1, 0, 0.0, nodes, 0); !why.empty())
        GTEST_SKIP() << why;
  }
  test::TempDir dir;
  int solve(const char* deck) {
    const std::string name = std::string(deck) + ".dat";
    test::write_file(dir / name, test::read_file(test::source_path("examples/" + name)));
    testing::internal::CaptureStdout();
    const int status = test::run_deck_in_process(name);
    console = testing::internal::GetCapturedStdout();
    return status;
  }
  // Current value of degree of freedom k of node n, and the coordinates.
  static double value(int n, int k) {
    const ICONTR& ic = icontr_at(ints(1)[2]);
    return reals(ic.LGNODE)[1 + 2 * ((k - 1) + 6 * (n - 1))];
  }
  static double coord(int n, int i) {
    const ICONTR& ic = icontr_at(ints(1)[2]);
    return reals(ic.LCORD)[(i - 1) + 3 * (n - 1)];
  }
  static int nodes() { return icontr_at(ints(1)[2]).NPT; }
  std::string console;
};

// The segregated passes (METOD = 4) end as every normal end does.
TEST_F(SolvedExample, CouetteSegregatedRunEndsWithTheEndFrame) {
  ASSERT_EQ(solve("couette"), 0) << console;
  EXPECT_NE(console.find(" END OF CALCULATION"), std::string::npos) << test::tail(console);
  const std::string listing = test::read_file(dir / "couette.lst");
  EXPECT_NE(listing.find(".END OF ANALYSIS."), std::string::npos) << test::tail(listing);
}

TEST_F(SolvedExample, ConductionIsLinearBetweenTheEdges) {
  ASSERT_EQ(solve("conduction"), 0) << console;
  for (int n = 1; n <= nodes(); ++n) EXPECT_NEAR(value(n, 5), 100.0 - 40.0 * coord(n, 1), 1e-10) << n;
}

// The quadratic velocity holds the parabola exactly; the integration points
// are single-precision values, which leaves errors of about 1e-7.
constexpr double EPS = 1e-6;

TEST_F(SolvedExample, ChannelIsPoiseuilleFlow) {
  ASSERT_EQ(solve("channel"), 0) << console;
  int corners = 0;
  for (int n = 1; n <= nodes(); ++n) {
    const double x = coord(n, 1), y = coord(n, 2);
    EXPECT_NEAR(value(n, 1), 4.0 * y * (1.0 - y), EPS) << n;
    EXPECT_NEAR(value(n, 2), 0.0, EPS) << n;
    // Pressures live at the element corners (even grid indices).
    const double ix = x * 4.0, iy = y * 8.0;
    if (std::fmod(ix, 2.0) == 0.0 && std::fmod(iy, 2.0) == 0.0) {
      ++corners;
      EXPECT_NEAR(value(n, 4), 0.8 * (4.0 - x), EPS) << n;
    }
  }
  EXPECT_EQ(corners, 45);
}

TEST_F(SolvedExample, CavityMatchesTheRe100Benchmark) {
  ASSERT_EQ(solve("cavity"), 0) << console;
  // Nodes of the 33 x 33 grid, numbered row by row from (0,0).
  auto node = [](int i, int j) { return j * 33 + i + 1; };
  double umin = 1.0, yumin = 0.0, vmax = -1.0, xvmax = 0.0, vmin = 1.0, xvmin = 0.0;
  for (int j = 0; j <= 32; ++j) {
    const double u = value(node(16, j), 1);
    if (u < umin) umin = u, yumin = coord(node(16, j), 2);
  }
  for (int i = 0; i <= 32; ++i) {
    const double v = value(node(i, 16), 2);
    if (v > vmax) vmax = v, xvmax = coord(node(i, 16), 1);
    if (v < vmin) vmin = v, xvmin = coord(node(i, 16), 1);
  }
  // Converged reference values of the Re 100 cavity: u min -0.2140 at y 0.458
  // on the vertical centre line, v max 0.1796 at x 0.237 and v min -0.2538
  // at x 0.810 on the horizontal one (the older coarse-grid table has
  // -0.2109, 0.1753, -0.2453). The locations are nodal, 1/32 apart.
  EXPECT_NEAR(umin, -0.2140, 0.002);
  EXPECT_NEAR(yumin, 0.458, 0.02);
  EXPECT_NEAR(vmax, 0.1796, 0.002);
  EXPECT_NEAR(xvmax, 0.237, 0.02);
  EXPECT_NEAR(vmin, -0.2538, 0.002);
  EXPECT_NEAR(xvmin, 0.810, 0.02);

  // The demo's VTK file as meshio reads it. Pressure is a corner unknown of
  // the nine-node element: a mid-side node carries the mean of its side's two
  // corners, a centre node the mean of the four (the bilinear pressure there),
  // and the corners their own values. The wall quantity sits at the corners
  // of the wall sides; their mid-side nodes carry the mean of the two.
  fio::close_all();
  auto vtk = results_test::run_reader("vtk", dir / "GOLT0001.vtk");
  ASSERT_EQ(vtk.status, 0) << vtk.text;
  std::vector<double> p(33 * 33), tau(33 * 33);
  for (const auto& row : vtk.with({"V", "Pressures"})) p.at(std::stoul(row[2])) = std::stod(row[3]);
  for (const auto& row : vtk.with({"V", "ShearStress"})) tau.at(std::stoul(row[2])) = std::stod(row[3]);
  auto P = [&](int i, int j) { return p[node(i, j) - 1]; };
  auto T = [&](int i, int j) { return tau[node(i, j) - 1]; };
  auto near = [](double a, double b) { return std::fabs(a - b) <= 1e-7 * (1.0 + std::fabs(b)); };
  int mid = 0, centre = 0, wall = 0;
  for (int j = 0; j <= 32; ++j)
    for (int i = 0; i <= 32; ++i) {
      const bool oi = i % 2 == 1, oj = j % 2 == 1;
      if (!oi && !oj) {
        EXPECT_TRUE(near(P(i, j), value(node(i, j), 4))) << "corner " << i << "," << j;
      } else if (oi && oj) {
        ++centre;
        EXPECT_TRUE(near(P(i, j), (P(i - 1, j - 1) + P(i + 1, j - 1) + P(i - 1, j + 1) + P(i + 1, j + 1)) / 4))
            << "centre " << i << "," << j;
      } else {
        ++mid;
        const double mean = oi ? (P(i - 1, j) + P(i + 1, j)) / 2 : (P(i, j - 1) + P(i, j + 1)) / 2;
        EXPECT_TRUE(near(P(i, j), mean)) << "mid-side " << i << "," << j;
        if (j == 0 || j == 32 || i == 0 || i == 32) {
          ++wall;
          const double t = oi ? (T(i - 1, j) + T(i + 1, j)) / 2 : (T(i, j - 1) + T(i, j + 1)) / 2;
          EXPECT_TRUE(near(T(i, j), t)) << "wall mid-side " << i << "," << j;
        }
      }
    }
  EXPECT_EQ(mid, 544);
  EXPECT_EQ(centre, 256);
  EXPECT_EQ(wall, 64);
  EXPECT_NE(T(15, 32), 0.0);   // under the lid
}

// Natural convection at Ra 1e4, Pr 0.71 in the velocity unit kappa / L, against
// the benchmark of the side-heated cavity: u max 16.178 at y 0.823 on the
// vertical centre line, v max 19.617 at x 0.119 on the horizontal one, mean
// Nusselt number 2.243 on the hot wall. The nodal maxima lie 1/32 apart, so
// they fall a little short of the peaks between the nodes.
TEST_F(SolvedExample, HeatedCavityMatchesTheRa1e4Benchmark) {
  ASSERT_EQ(solve("heated"), 0) << console;
  auto node = [](int i, int j) { return j * 33 + i + 1; };
  double umax = 0.0, yumax = 0.0, vmax = 0.0, xvmax = 0.0;
  for (int k = 0; k <= 32; ++k) {
    if (const double u = value(node(16, k), 1); u > umax) umax = u, yumax = coord(node(16, k), 2);
    if (const double v = value(node(k, 16), 2); v > vmax) vmax = v, xvmax = coord(node(k, 16), 1);
  }
  EXPECT_NEAR(umax, 16.178, 0.01 * 16.178);
  EXPECT_NEAR(yumax, 0.823, 0.02);
  EXPECT_NEAR(vmax, 19.617, 0.01 * 19.617);
  EXPECT_NEAR(xvmax, 0.119, 0.02);
  // Nu = -integral of dT/dx over the hot wall: the quadratic temperature's
  // slope at x = 0 from the first three node columns, Simpson's rule in y.
  const double h = 1.0 / 32.0;
  double nu = 0.0;
  for (int j = 0; j <= 32; ++j) {
    const double slope = (-3.0 * value(node(0, j), 5) + 4.0 * value(node(1, j), 5) - value(node(2, j), 5)) / (2 * h);
    nu -= (j == 0 || j == 32 ? 1.0 : j % 2 ? 4.0 : 2.0) * slope * h / 3.0;
  }
  EXPECT_NEAR(nu, 2.243, 0.015 * 2.243);
}

// Start-up from rest between plates 0 <= y <= 1 under the body force g = 1
// (nu = 0.1) by the explicit-implicit step, against the series solution at
// t = 1 (250 steps of 0.004): the steady parabola less its decaying modes.
TEST_F(SolvedExample, StartupFollowsTheSeriesSolution) {
  ASSERT_EQ(solve("startup"), 0) << console;
  const double g = 1.0, nu = 0.1, t = 1.0, pi = std::acos(-1.0);
  auto series = [&](double y) {
    double u = g * y * (1.0 - y) / (2 * nu);
    for (int n = 1; n < 400; n += 2)
      u -= 4 * g / (nu * pi * pi * pi * n * n * n) * std::sin(n * pi * y) * std::exp(-n * n * pi * pi * nu * t);
    return u;
  };
  ASSERT_NEAR(series(0.5), 0.7692, 1e-4);
  for (int n = 1; n <= nodes(); ++n) {
    EXPECT_NEAR(value(n, 1), series(coord(n, 2)), 0.002 * series(0.5)) << n;
    EXPECT_NEAR(value(n, 2), 0.0, 1e-12) << n;
    EXPECT_NEAR(value(n, 4), 0.0, 1e-12) << n;
  }
}

// An example deck in the penalty form: IPENAL = 1 on BASIC-DATA-1 and
// PENALT on the GROUP-MATERIAL-CARD (the cards after their comment cards).
std::string in_penalty_form(const std::string& deck, const char* penalt) {
  std::vector<std::string> lines = test::lines_of(deck);
  for (std::size_t i = 0; i + 2 < lines.size(); ++i) {
    if (lines[i].rfind("C  BASIC-DATA-1", 0) == 0) lines[i + 1].replace(40, 5, "    1");
    if (lines[i].rfind("C  GROUP-CARD", 0) == 0) lines[i + 2] = lines[i + 2].substr(0, 15) + penalt;
  }
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

// The lid-driven cavity in the penalty form: the jumps of the wall velocity
// at the lid's corners excite the pressure mode the penalty element leaves
// free, +-PENALT/24 at the recovery points of every element (+, -, -, +),
// which is no pressure. The run warns of it, naming the elements, on the
// console and the listing. The open channel in the penalty form carries no
// such mode: it stays quiet and gives its pressure.
TEST_F(SolvedExample, PenaltyCavityWarnsOfItsPressureModeWhereTheChannelStaysQuiet) {
  const std::string warning = " *** WARNING: THE PENALTY PRESSURES OF STEP 1 CARRY AN ALTERNATING (CHECKERBOARD) MODE";
  test::write_file(dir / "cavity.dat",
                   in_penalty_form(test::read_file(test::source_path("examples/cavity.dat")), "   1.0E+06"));
  testing::internal::CaptureStdout();
  ASSERT_EQ(test::run_deck_in_process("cavity.dat"), 0);
  console = testing::internal::GetCapturedStdout();
  fio::close_all();
  const std::string listing = test::read_file(dir / "cavity.lst");
  for (const std::string* text : {static_cast<const std::string*>(&console), &listing}) {
    const std::size_t at = text->find(warning);
    ASSERT_NE(at, std::string::npos) << test::tail(*text);
    const std::string said = text->substr(at, 700);
    // The mode's size, PENALT/24 in every element.
    const std::size_t size_at = said.find("MODE OF SIZE ");
    ASSERT_NE(size_at, std::string::npos) << said;
    EXPECT_NEAR(std::strtod(said.c_str() + size_at + 13, nullptr), 1.0e6 / 24, 0.02 * 1.0e6 / 24) << said;
    const std::size_t elements_at = said.find("LARGEST IN ELEMENTS ");
    ASSERT_NE(elements_at, std::string::npos) << said;
    const long first = std::strtol(said.c_str() + elements_at + 20, nullptr, 10);
    EXPECT_GE(first, 1) << said;
    EXPECT_LE(first, 256) << said;
    // The cavity's four corners are the nodes where its boundary bends.
    for (const char* part : {"THE ELEMENT PRESSURES AND THE NODAL PRESSURES WHERE THE BOUNDARY BENDS (4 CORNER NODES "
                             "THAT ONE ELEMENT HOLDS) ARE NOT USABLE",
                             "THE VELOCITIES ARE OFF, MOST WHERE THE WALL VELOCITY JUMPS",
                             "THE MIXED FORM (IPENAL = 0) HAS NO SUCH MODE"})
      EXPECT_NE(said.find(part), std::string::npos) << part << "\n" << said;
  }
  EXPECT_EQ(test::occurrences(console, "*** WARNING"), 1) << test::tail(console);

  test::write_file(dir / "channel.dat",
                   in_penalty_form(test::read_file(test::source_path("examples/channel.dat")), "   1.0E+06"));
  testing::internal::CaptureStdout();
  ASSERT_EQ(test::run_deck_in_process("channel.dat"), 0);
  console = testing::internal::GetCapturedStdout();
  EXPECT_EQ(console.find("*** WARNING"), std::string::npos) << test::tail(console);
  for (int n = 1; n <= nodes(); ++n) EXPECT_NEAR(value(n, 4), 0.8 * (4.0 - coord(n, 1)), 1e-4) << n;
}

}  // namespace
}  // namespace golt
