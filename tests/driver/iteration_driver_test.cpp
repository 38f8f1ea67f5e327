// The iteration driver with a test element loop of its own: a chain of
// nonlinear springs, u_i^3 + u_i + sum of (u_i - u_j) over neighbours = b_i,
// assembled as its Newton system through the same assembly routes as the
// real loops. Checks convergence and agreement on every solver path, the
// iteration limit, the increment factor, and the dispatch table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "driver/element_loop_dispatch.hpp"
#include "base/step_context.hpp"
#include "base/platform/stop.hpp"
#include "base/platform/units.hpp"
#include "driver/step_loop.hpp"
#include "problem_fixture.hpp"
#include "solvers/assembly.hpp"
#include "solvers/sparse_assembler/sparse_assembler.hpp"
#include "support/test_support.hpp"

namespace golt {
namespace {

int loop_calls = 0;
double seen_alfa = 0.0;
bool never_converge = false;
// A fault the chain's loads take: a NaN load at node 3 in iteration 2, or
// loads of 1e200 everywhere (finite values whose squares overflow).
enum class Fault { None, NaN, Huge } fault = Fault::None;

// Loads small enough that the tangent of the first iteration, reused under
// INDFAC = 1, still contracts.
double b_of(std::int64_t n) { return 0.2 + 0.1 * n; }

void spring_chain(StepContext& s, IterationState& it) {
  ++loop_calls;
  seen_alfa = it.ALFA;
  const std::int64_t NP = s.ic->NPT;
  AssemblyTarget target{s.AU, s.AL, s.R, s.MAXA};
  if (SPRSOL.INDSPA == 1) sparse_init(0);
  auto u = [&](std::int64_t n) { return s.GNODE[1 + 12 * (n - 1)]; };
  double S[4], FE[2];
  std::int32_t LM[2];
  for (std::int64_t n = 1; n <= NP; ++n) {
    const double x = u(n);
    S[0] = never_converge ? 1.0 : 3 * x * x + 1;
    FE[0] = never_converge ? 1.0 : b_of(n) - x * x * x - x;
    if (fault == Fault::NaN && it.ITER == 2 && n == 3) FE[0] = std::nan("");
    if (fault == Fault::Huge) {
      S[0] = 1.0;
      FE[0] = 1e200;
    }
    LM[0] = s.ID[6 * (n - 1)];
    assemble_element(target, S, nullptr, FE, LM, 1, it.INDFAC == 1 ? it.ITER : 0);
  }
  for (std::int64_t e = 1; e < NP; ++e) {
    const double d = u(e) - u(e + 1);
    S[0] = 1; S[1] = -1; S[2] = -1; S[3] = 1;
    FE[0] = -d;
    FE[1] = d;
    LM[0] = s.ID[6 * (e - 1)];
    LM[1] = s.ID[6 * e];
    if (never_converge) FE[0] = FE[1] = 0.0;
    assemble_element(target, S, nullptr, FE, LM, 2, it.INDFAC == 1 ? it.ITER : 0);
  }
}

class IterationDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    loop_calls = 0;
    never_converge = false;
    fault = Fault::None;
    fio::OpenSpec how;
    how.path = (dir.path() / "run.lst").string();
    how.status = fio::Status::Replace;
    ASSERT_TRUE(fio::open_unit(56, how));
    saved = element_loop_entry(ElementLoop::ELEM2D);
    saved_none = element_loop_entry(ElementLoop::None);
    override_element_loop(ElementLoop::ELEM2D, {&spring_chain, true, false});
    // A spatial chain (NETIP = 3 with two nodes per element) has no loop of
    // its own in the table: the chain stands in.
    override_element_loop(ElementLoop::None, {&spring_chain, true, false});
  }
  void TearDown() override {
    override_element_loop(ElementLoop::ELEM2D, saved);
    override_element_loop(ElementLoop::None, saved_none);
    fio::close_unit(56);
  }
  // Runs one step of the chain problem; returns the stop status (-1 none).
  int run_step(test::SmallProblem& p) {
    try {
      // Step 1 of period 1, at t = 1.
      RunStep step;
      step.period = step.in_period = step.number = step.made = 1;
      step.time = 1.0;
      step.DT = reals(p.ic->LVREME)[0];
      STEPDR(p.LHEAD, step, p.LFREE);
    } catch (const RunStop& s) {
      return s.status;
    }
    return -1;
  }
  std::vector<double> solution(const test::SmallProblem& p) {
    std::vector<double> u;
    for (int n = 0; n < p.ic->NPT; ++n) u.push_back(p.gnode()[1 + 12 * n]);
    return u;
  }
  std::string listing() {
    fio::flush_unit(56);
    return test::read_file(dir.path() / "run.lst");
  }
  test::TempDir dir;
  ElementLoopEntry saved, saved_none;
};

double residual(const std::vector<double>& u) {
  double r = 0.0;
  const std::size_t n = u.size();
  for (std::size_t i = 0; i < n; ++i) {
    double f = u[i] * u[i] * u[i] + u[i] - b_of(static_cast<std::int64_t>(i) + 1);
    if (i > 0) f += u[i] - u[i - 1];
    if (i + 1 < n) f += u[i] - u[i + 1];
    r = std::max(r, std::fabs(f));
  }
  return r;
}

TEST_F(IterationDriver, NewtonConvergesAlikeOnEverySolverPath) {
  struct Path {
    const char* name;
    int indsym, indspa, indfac, ialfa;
  } paths[] = {{"unsymmetric skyline", 0, 0, 0, 0}, {"symmetric skyline", 1, 0, 0, 0},
               {"sparse + MUMPS", 0, 1, 0, 0},      {"factors reused", 0, 0, 1, 0},
               {"increment factor 1/2", 0, 0, 0, 2}};
  std::vector<double> reference;
  int newton_calls = 0;
  for (const auto& path : paths) {
    test::SmallProblem p({1}, {1.0}, 6);
    SOLFLG.INDSYM = path.indsym;
    SPRSOL.INDSPA = path.indspa;
    SOLFLG.INDFAC = path.indfac;
    ANCTRL.IALFA = path.ialfa;
    ANCTRL.METOD = 1;
    ANCTRL.NPRINT = 1;
    p.ic->MAXIT = 60;
    p.build_profile();
    loop_calls = 0;
    EXPECT_EQ(run_step(p), -1) << path.name;
    const auto u = solution(p);
    EXPECT_LT(residual(u), 1e-5) << path.name;
    if (reference.empty()) {
      reference = u;
      newton_calls = loop_calls;
      EXPECT_LE(loop_calls, 8);  // quadratic convergence from zero
    } else if (path.indfac == 0 && path.ialfa == 0) {
      EXPECT_EQ(loop_calls, newton_calls) << path.name;
      for (std::size_t i = 0; i < u.size(); ++i) EXPECT_NEAR(u[i], reference[i], 1e-8) << path.name;
    } else {
      // Reused factors converge linearly; ALFA scales only UEQV. Same answer.
      if (path.indfac == 1) { EXPECT_GT(loop_calls, newton_calls) << path.name; }
      for (std::size_t i = 0; i < u.size(); ++i) EXPECT_NEAR(u[i], reference[i], 1e-5) << path.name;
    }
  }
  EXPECT_EQ(seen_alfa, 0.5);
  EXPECT_NE(listing().find("N O D A L    V E L O C I T I E S"), std::string::npos);
}

TEST_F(IterationDriver, TheIterationLimitStopsWithItsMessage) {
  test::SmallProblem p({1}, {1.0}, 3);
  ANCTRL.METOD = 1;
  p.ic->MAXIT = 2;
  never_converge = true;
  EXPECT_EQ(run_step(p), EXIT_FATAL);
  EXPECT_EQ(loop_calls, 3);  // iterations 0, 1 and 2
  const std::size_t limit = listing().find("IT IS ACHIEVED MAXIMUM     2 ITERATIONS WITHOUT MAKING CONVERGENCE !!");
  ASSERT_NE(limit, std::string::npos);
  // The next line points to the ways out.
  EXPECT_NE(listing().find("\n TO REACH A HIGH RE OR RA, RAMP THE PRESCRIBED VALUES OVER THE STEPS WITH A TIME "
                           "FUNCTION",
                           limit),
            std::string::npos);
  EXPECT_NE(listing().find("REFINE THE MESH AND CHECK THE UNITS (docs/DECKS.md, SECTION 9.5)", limit),
            std::string::npos);
  // A transient step (NSTAC = 0) is told first to take a smaller DT.
  ASSERT_EQ(p.ic->NSTAC, 0);
  EXPECT_NE(listing().find(" IN A TRANSIENT RUN (NSTAC = 0) TAKE A SMALLER DT FIRST (DT = 1.0000E+00 IN PERIOD 1",
                           limit),
            std::string::npos)
      << listing().substr(limit);
}

// Under BDF2 the advice names the deck's NSTAC = 2 (the control block holds
// 0 for either scheme).
TEST_F(IterationDriver, TheIterationLimitOfABdf2StepNamesItsScheme) {
  test::SmallProblem p({1}, {1.0}, 3);
  ANCTRL.METOD = 1;
  p.ic->MAXIT = 2;
  TIMSCH.ISCHEM = 2;
  never_converge = true;
  EXPECT_EQ(run_step(p), EXIT_FATAL);
  TIMSCH.ISCHEM = 0;
  EXPECT_NE(listing().find(" IN A TRANSIENT RUN (NSTAC = 2) TAKE A SMALLER DT FIRST (DT = 1.0000E+00"), std::string::npos)
      << listing();
}

TEST_F(IterationDriver, NonFiniteSolutionsStopTheRunOnEveryPath) {
  struct Path {
    const char* name;
    int indsym, indspa, netip;
  } const paths[] = {{"unsymmetric skyline", 0, 0, 2},
                     {"symmetric skyline", 1, 0, 2},
                     {"sparse + MUMPS", 0, 1, 2},
                     {"spatial, unsymmetric skyline", 0, 0, 3},
                     {"spatial, sparse + MUMPS", 0, 1, 3}};
  struct Case {
    Fault fault;
    const char* message;
  } const cases[] = {
      // A NaN load reaches the right-hand side: the system is stopped before
      // its solve, at its equation (the solve had handed the NaN on).
      {Fault::NaN,
       "*** THE SYSTEM IS NOT FINITE IN STEP 1, ITERATION 2: ITS RIGHT-HAND SIDE IS NaN IN THE EQUATION OF THE X "
       "VELOCITY OF NODE 3, SO IT HAS NO SOLUTION"},
      {Fault::Huge,
       "*** THE SOLUTION IS NOT FINITE IN STEP 1, ITERATION 0: THE NORM OF THE X VELOCITY OVERFLOWS"},
  };
  for (const Path& path : paths)
    for (const Case& c : cases) {
      SCOPED_TRACE(path.name);
      test::SmallProblem p({1}, {1.0}, 6);
      SOLFLG.INDSYM = path.indsym;
      SPRSOL.INDSPA = path.indspa;
      ANCTRL.METOD = 1;
      p.ic->NETIP = path.netip;
      p.build_profile();
      fault = c.fault;
      loop_calls = 0;
      EXPECT_EQ(run_step(p), EXIT_FATAL);
      EXPECT_EQ(loop_calls, c.fault == Fault::NaN ? 3 : 1);  // no solve after the fault
      const std::string text = listing();
      EXPECT_NE(text.find(c.message), std::string::npos) << text.substr(text.size() > 400 ? text.size() - 400 : 0);
    }
}

TEST(ElementLoopDispatch, TableOfCombinations) {
  struct Row {
    std::int32_t netip, metod, iale;
    double penalt;
    std::int32_t ndim;
    ElementLoop loop;
  } rows[] = {
      {2, 2, 0, 0.0, 9, ElementLoop::EXIM2D}, {2, 1, 2, 0.0, 9, ElementLoop::ELAL2D},
      {2, 4, 0, 0.0, 4, ElementLoop::SEGR2D}, {2, 1, 0, 1e6, 4, ElementLoop::ELEM2D},
      {2, 1, 1, 0.0, 9, ElementLoop::ELEM2D}, {3, 2, 0, 0.0, 4, ElementLoop::EXIM3D},
      {3, 1, 2, 0.0, 8, ElementLoop::ELAL3D}, {3, 1, 0, 0.0, 10, ElementLoop::TETR3D},
      {3, 4, 0, 0.5, 11, ElementLoop::SEGR3D}, {3, 4, 0, 0.0, 5, ElementLoop::TETR3D},
      {3, 1, 0, 0.0, 6, ElementLoop::WEDG3D}, {3, 4, 0, 1e3, 4, ElementLoop::TETR3D},
      {3, 1, 0, 1e3, 8, ElementLoop::HEXA3D}, {3, 4, 0, 1e3, 8, ElementLoop::WEDS3D},
      {3, 3, 0, 1e3, 8, ElementLoop::None},   {3, 1, 0, 0.0, 8, ElementLoop::None},
      {3, 1, 0, 1e3, 6, ElementLoop::None},   {1, 1, 0, 0.0, 4, ElementLoop::None},
  };
  for (const auto& r : rows)
    EXPECT_EQ(select_element_loop(r.netip, r.metod, r.iale, r.penalt, r.ndim), r.loop)
        << r.netip << " " << r.metod << " " << r.iale << " " << r.penalt << " " << r.ndim;

  EXPECT_NE(unsupported_combination(3, 1, 0, 0.0, 8, 0).find("NO ELEMENT LOOP"), std::string::npos);
  EXPECT_NE(unsupported_combination(2, 3, 0, 0.0, 9, 0).find("METOD=3"), std::string::npos);
  const ElementLoopEntry saved = element_loop_entry(ElementLoop::ELEM2D);
  override_element_loop(ElementLoop::ELEM2D, {&spring_chain, false, false});
  EXPECT_NE(unsupported_combination(2, 1, 0, 0.0, 9, 1).find("NO SPARSE ASSEMBLY"), std::string::npos);
  EXPECT_EQ(unsupported_combination(2, 1, 0, 0.0, 9, 0), "");
  override_element_loop(ElementLoop::ELEM2D, saved);
}

}  // namespace
}  // namespace golt
