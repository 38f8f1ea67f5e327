// Chosen-step window and block; the flow index on a unit face.
#include <gtest/gtest.h>

#include "base/platform/format.hpp"
#include "driver/program_reset.hpp"
#include "output/chosen_step.hpp"
#include "output/flow_index.hpp"
#include "output/result_files.hpp"
#include "output/results/results_fixture.hpp"

namespace golt {
namespace {

using results_test::Mesh;

TEST(ChosenStep, WindowTable) {
  struct Case {
    int fir, las, interval, step;
    bool selected;
  };
  const Case cases[] = {
      {10, 30, 10, 10, true},  {10, 30, 10, 15, false}, {10, 30, 10, 20, true},
      {10, 30, 10, 30, true},  {10, 30, 10, 40, false}, {10, 30, 10, 5, false},
      {3, 8, 1, 3, true},      {3, 8, 1, 7, true},      {3, 8, 1, 9, false},
      {2, 20, 4, 14, true},    {2, 20, 4, 16, false},   {5, 9, 0, 5, true},
      {5, 9, 0, 6, false},
  };
  for (const auto& c : cases) {
    STPSEL.KSTFIR = c.fir, STPSEL.KSTLAS = c.las, STPSEL.KSTINT = c.interval;
    EXPECT_EQ(chosen_step_selected(c.step), c.selected)
        << c.fir << " " << c.las << " " << c.interval << " step " << c.step;
  }
  reset_common_records();
}

TEST(ChosenStep, ZeroIntervalIsRefusedAtInput) {
  reset_common_records();
  EXPECT_EQ(chosen_step_input_error(), "");  // chosen steps off: blank fields are fine
  PRTSEL.INDSC = 1;
  STPSEL.KSTINT = 0;
  const std::string e = chosen_step_input_error();
  EXPECT_NE(e.find("RESTART-CARD"), std::string::npos);
  EXPECT_NE(e.find("KSTINT"), std::string::npos);
  STPSEL.KSTINT = 2;
  EXPECT_EQ(chosen_step_input_error(), "");
  reset_common_records();
}

TEST(ChosenStep, BlocksOfSelectedSteps) {
  test::TempDir dir;
  ASSERT_TRUE(results_test::open_graphics_unit(dir / "g.unv"));
  Mesh m = results_test::plane_mesh(4, 1, 1);
  m.ccord = m.cord;
  m.ccord[0] = 0.5;  // node 1 moved by 0.5 in x
  m.shear[3] = 3.0, m.shear[4] = 4.0, m.shear[5] = 9.0;
  STPSEL.KSTFIR = 10, STPSEL.KSTLAS = 30, STPSEL.KSTINT = 10;
  for (int K = 5; K <= 35; K += 5) {
    WALMOT.MODMOT = K == 20 ? 4 : 0;
    OUTSEL(m.gnode.data(), m.np(), m.ccord.data(), m.cord.data(), K, 59, m.nel.data(), m.net(),
           m.ndim, 0.0, m.shear.data());
  }
  fio::close_unit(59);
  auto l = results_test::file_lines(dir / "g.unv");
  ASSERT_EQ(l.size(), 3u * (m.np() + 2));
  EXPECT_EQ(l[0], "    -1    10");
  EXPECT_EQ(l[1].size(), 78u);
  EXPECT_EQ(l[1].substr(0, 26), "  5.00000E-01  0.00000E+00");
  EXPECT_EQ(l[2].substr(0, 26), "  0.00000E+00  0.00000E+00");
  EXPECT_EQ(l[1].substr(26), fio::format_lines("(1P4E13.5)", {m.cur(1, 1), m.cur(2, 1), m.cur(4, 1), m.cur(6, 1)})[0]);
  EXPECT_EQ(l[m.np() + 1], "    -1");
  EXPECT_EQ(l[m.np() + 2], "    -1    20");
  EXPECT_EQ(l[m.np() + 4].size(), 91u);  // MODMOT = 4: the in-plane shear length
  EXPECT_EQ(l[m.np() + 4].substr(78), "  5.00000E+00");
  EXPECT_EQ(l[2 * (m.np() + 2)], "    -1    30");
  reset_common_records();
}

// The block's pressure is that of the other result formats: in the mixed
// form the mid-side and centre nodes of 9-node elements, which carry no
// pressure of their own (their node records hold 0), take their element's
// corner mean; in the penalty form every node its node record. (The block
// held the records' 0 there, where the VTK and universal files hold the
// mean.)
TEST(ChosenStep, PressuresAreThoseOfTheResultFiles) {
  for (const double penalt : {0.0, 1.0e6}) {
    SCOPED_TRACE(penalt);
    test::TempDir dir;
    ASSERT_TRUE(results_test::open_graphics_unit(dir / "g.unv"));
    // 2 x 1 nine-node elements: a grid of 5 x 3 nodes, the corners at even
    // grid places; in the mixed form the other nodes' records hold 0.
    Mesh m = results_test::plane_mesh(9, 2, 1);
    for (std::int64_t N = 1; N <= m.np(); ++N) {
      const bool corner = (N - 1) % 5 % 2 == 0 && (N - 1) / 5 % 2 == 0;
      if (penalt <= 1.0 && !corner) m.gnode[12 * (N - 1) + 7] = 0.0;
    }
    const std::vector<double> shown = result_pressures(m.gnode.data(), m.np(), m.net(), m.nel.data(), m.ndim, 2, penalt);
    STPSEL.KSTFIR = STPSEL.KSTLAS = STPSEL.KSTINT = 1;
    OUTSEL(m.gnode.data(), m.np(), m.ccord.data(), m.cord.data(), 1, 59, m.nel.data(), m.net(), m.ndim, 0.0,
           m.shear.data(), 2, penalt);
    fio::close_unit(59);
    const auto l = results_test::file_lines(dir / "g.unv");
    ASSERT_EQ(l.size(), static_cast<std::size_t>(m.np() + 2));
    int means = 0;
    for (std::int64_t N = 1; N <= m.np(); ++N) {
      EXPECT_NEAR(std::stod(l[N].substr(52, 13)), shown[N - 1], 1e-5 * (1.0 + std::fabs(shown[N - 1]))) << N;
      means += m.gnode[12 * (N - 1) + 7] == 0.0 && shown[N - 1] != 0.0;
    }
    EXPECT_EQ(means, penalt > 1.0 ? 0 : 9);
    reset_common_records();
  }
}

class FlowIndex : public ::testing::Test {
 protected:
  void SetUp() override {
    fio::close_all();
    reset_flow_index();
    // Unit square face, its corners as the first four nodes.
    cord = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    ngpsil = {1, 1, 2, 3, 4, 0, 0, 0};
    // Time function 1: f = t through the points 0, 2 and 20.
    tabf = {0, 0, 2, 2, 20, 20};
    gnode.assign(12 * 4, 0.0);
  }
  void TearDown() override { fio::close_all(); }
  void pressures(double prev, double cur) {
    for (int N = 0; N < 4; ++N) gnode[12 * N + 6] = prev * (N + 1), gnode[12 * N + 7] = cur * (N + 1);
  }
  void call(int K, int steps, int nfaces = 1) {
    std::int32_t itf = static_cast<std::int32_t>(tabf.size() / 2), nkorp = steps;
    VFAI(tabf.data(), &itf, 1, 56, gnode.data(), 4, K, ngpsil.data(), cord.data(), nfaces, &nkorp);
  }
  test::TempDir dir;
  std::vector<double> cord, tabf, gnode;
  std::vector<std::int32_t> ngpsil;
};

TEST_F(FlowIndex, UnitFaceAtTheEndOfTheFirstPeriod) {
  pressures(0.0, -50.0);
  call(1, 10);
  EXPECT_EQ(flow_index_reference_pressure(), 200.0);  // the largest |p|
  for (int K = 2; K <= 9; ++K) call(K, 10);
  fio::flush_all();
  EXPECT_FALSE(std::filesystem::exists(dir / "vFAI.txt"));
  EXPECT_FALSE(std::filesystem::exists(dir / "fort.777"));
  pressures(0.0, -1000.0);  // change of |p|: 1000 per unit of node number, largest 4000
  call(10, 10);
  fio::flush_all();
  // A = 1, Q1 = 1, Q2 = 10; b = (2 P0 - Pd) / (V2 (V1 - V2)), a = P0/V1 - V1 b.
  const double P0 = 200.0, Pd = 4000.0, V1 = 1.0, V2 = 10.0;
  const double b = (2 * P0 - Pd) / (V2 * (V1 - V2)), a = P0 / V1 - V1 * b;
  double sum = 0.0;
  for (int k = 0; k <= 40000; ++k) sum += a * (0.1 * k) + b * (0.1 * k) * (0.1 * k);
  const double M = sum / 40001.0;
  double R = 13332.0;
  while (R < M) R *= 10.0;
  const auto trace = results_test::file_lines(dir / "fort.777");
  ASSERT_EQ(trace.size(), 3u);
  EXPECT_EQ(trace[0], "  0.10000E+01  0.10000E+02  0.10000E+01");
  EXPECT_EQ(trace[1], "  0.10000E+01  0.10000E+02");
  EXPECT_EQ(trace[2].substr(0, 26), "  0.20000E+03  0.40000E+04");
  const auto index = results_test::file_lines(dir / "vFAI.txt");
  ASSERT_EQ(index.size(), 1u);
  EXPECT_NEAR(std::stod(index[0]), 1.0 - M / R, 1e-12);
  EXPECT_EQ(R, 13332.0 * 1.0e5);  // grown to the first power of ten above the mean
  EXPECT_GT(1.0 - M / R, 0.0);
}

TEST_F(FlowIndex, TablePointsTriangularFacesAndUndefinedIndices) {
  // A second face with a corner word 0: one triangle of area 1/2. The first
  // period has 4 steps, so Q1 = f(1) and Q2 = f(4).
  ngpsil.insert(ngpsil.end(), {2, 1, 2, 3, 0, 0, 0, 0});
  struct Case {
    const char* what;
    std::vector<double> tabf;
    int nfaces;
    const char* why;    // "" when the index is defined
    const char* flows;  // the first trace line when it is
  };
  const std::vector<Case> cases = {
      {"f = t, two faces", {0, 0, 2, 2, 20, 20}, 2, "", "  0.10000E+01  0.40000E+01  0.15000E+01"},
      // A time on a table point takes its value, as every time function
      // lookup of the run does.
      {"a point at t = 1", {0, 0, 1, 5, 20, 20}, 2, "", "  0.50000E+01  0.73684E+01  0.15000E+01"},
      {"a point at t = NKORP(1)", {0, 0, 4, 1, 1e6, 1}, 2, "", "  0.25000E+00  0.10000E+01  0.15000E+01"},
      // The ramp of the deck reference is 1 at both times, and not
      // constant: the message says what holds, equal values there.
      {"a ramp to t = 1", {0, 0, 1, 1, 1e6, 1}, 2,
       "HAS THE SAME VALUE AT T = 1 AND AT T = NKORP(1), SO THE TWO FLOWS ARE EQUAL AND FIT NO MODEL", ""},
      {"constant time function", {0, 1, 20, 1, 40, 1}, 2, "SO THE TWO FLOWS ARE EQUAL AND FIT NO MODEL", ""},
      {"a table ending before t = NKORP(1)", {0, 0, 2, 2, 3, 3}, 2,
       "T = NKORP(1) LIES OUTSIDE THE TABLE OF TIME FUNCTION 1", ""},
      // An empty function has no table for T = 1 to lie outside of.
      {"time function 1 without points", {}, 2,
       "IS UNDEFINED: TIME FUNCTION 1, WHICH GIVES THE FLOWS, HAS NO POINTS (IMAX = 0 ON ITS TIME-FUNCTION-CARD)",
       ""},
      {"no traction records", {0, 0, 2, 2, 20, 20}, 0, "THERE ARE NO SURFACE-TRACTION RECORDS", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir here;
    fio::close_all();
    reset_flow_index();
    tabf = c.tabf;
    pressures(0.0, 1.0);
    call(1, 4, c.nfaces);
    call(4, 4, c.nfaces);
    fio::flush_all();
    const auto trace = results_test::file_lines(here / "fort.777");
    const auto index = results_test::file_lines(here / "vFAI.txt");
    // Unit 56 is not open here: its lines go to its default file.
    const std::string listing = test::read_file(here / "fort.56");
    if (!*c.why) {
      ASSERT_EQ(trace.size(), 3u);
      EXPECT_EQ(trace[0], c.flows);
      ASSERT_EQ(index.size(), 1u);
      EXPECT_TRUE(std::isfinite(std::stod(index[0])));
      EXPECT_EQ(listing, "");
    } else {
      // No number in either file, and the listing says why.
      EXPECT_TRUE(trace.empty());
      EXPECT_TRUE(std::filesystem::exists(here / "vFAI.txt"));
      EXPECT_TRUE(index.empty());
      EXPECT_NE(listing.find("*** THE FLOW INDEX OF STEP 4 IS UNDEFINED: "), std::string::npos) << listing;
      EXPECT_NE(listing.find(c.why), std::string::npos) << listing;
    }
    fio::close_all();
  }
}

}  // namespace
}  // namespace golt
