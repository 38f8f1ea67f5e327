// ELAL2O, the older moving-mesh loop, on a mesh at rest: the exact
// Poiseuille state stays, with ELAL2D's nodal forces there; a uniform
// temperature stays uniform; a penalty cavity converges; the symmetric
// skyline and the sparse path are refused.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "driver/convergence.hpp"
#include "base/platform/stop.hpp"
#include "elements/plane/elal2d.hpp"
#include "legacy/plane/elal2o.hpp"
#include "older_loop_fixture.hpp"
#include "support/stop_capture.hpp"
#include "tests/elements/plane/plane_fixture.hpp"

namespace golt {
namespace {

using test::PlaneProblem;
using test::poiseuille;
using test::Route;

bool near(double a, double b) { return std::fabs(a - b) < 1e-12; }

// The moving-mesh segments of a mesh at rest beside a PlaneProblem.
struct AtRest {
  PlaneProblem& p;
  std::vector<double> CORDO, LALEA, LALEB;
  explicit AtRest(PlaneProblem& pp)
      : p(pp), CORDO(pp.CCORD), LALEA(3 * pp.NP, 0.0), LALEB(3 * pp.NP, 0.0) {
    p.s.CORDO = CORDO.data();
    p.s.LALEA = LALEA.data();
    p.s.LALEB = LALEB.data();
    p.rc.GUSM = MATPRP.DENS[0];
    p.rc.AMI = MATPRP.AMIMAT[0];
    p.rc.AKT = MATPRP.CONDUC[0];
    p.rc.CC = MATPRP.SPECH[0];
  }
  void run(void (*loop)(StepContext&, IterationState&)) {
    for (auto* v : {&p.AU, &p.AL, &p.R, &p.SILE, &p.SHEAR}) std::fill(v->begin(), v->end(), 0.0);
    loop(p.s, p.it);
  }
};

// Channel [0,2] x [0,1] of 9-node elements in the exact Poiseuille state
// (u = 4y(1-y), p = 8 mu (2 - x)), previous = current, LALEA = the velocity.
PlaneProblem poiseuille_channel(bool heat, bool steady) {
  PlaneProblem p = test::poiseuille_problem(heat);
  p.material(1, 1.0, 0.1, 0.2, 3.0);
  for (int n = 1; n <= p.NP; ++n) {
    p.cur(n, 1) = p.prev(n, 1) = poiseuille(p.y(n));
    p.cur(n, 4) = p.prev(n, 4) = 0.8 * (2.0 - p.x(n));
    if (heat) p.cur(n, 5) = p.prev(n, 5) = 3.0;
  }
  p.setup(Route::Unsymmetric, steady);
  p.ic.KKORAK = 2;
  p.DT[0] = p.s.step.DT = 0.1;
  return p;
}

TEST(Elal2oAtRest, ExactPoiseuilleStateStaysWithElal2dsNodalForces) {
  for (bool heat : {false, true}) {
    SCOPED_TRACE(heat);
    PlaneProblem p = poiseuille_channel(heat, /*steady=*/false);
    AtRest m(p);
    for (int n = 1; n <= p.NP; ++n) m.LALEA[3 * (n - 1)] = poiseuille(p.y(n));
    const std::vector<double> start = p.GNODE;
    for (p.it.ITER = 0; p.it.ITER < 3; ++p.it.ITER) {
      m.run(&ELAL2O);
      EXPECT_EQ(p.it.element_counter, p.NET + 1);
      p.solve(false);
      ADDINC(p.GNODE.data(), p.R.data(), p.ID.data(), p.NP);
    }
    double d = 0.0;
    for (std::size_t i = 0; i < start.size(); ++i) d = std::max(d, std::fabs(p.GNODE[i] - start[i]));
    EXPECT_LT(d, 1e-6);  // the single-precision rules: some 1e-8 of the state

    // Nodal forces at the state: those of ELAL2D.
    p.GNODE = start;
    m.run(&ELAL2O);
    const std::vector<double> old_forces = p.SILE;
    ANCTRL.IALE = 2;
    m.run(&ELAL2D);
    ANCTRL.IALE = 0;
    double f = 0.0, fmax = 0.0;
    for (std::size_t i = 0; i < p.SILE.size(); ++i) {
      f = std::max(f, std::fabs(p.SILE[i] - old_forces[i]));
      fmax = std::max(fmax, std::fabs(p.SILE[i]));
    }
    EXPECT_GT(fmax, 0.01);
    EXPECT_LT(f, 1e-12 * fmax + 1e-13);
  }
}

TEST(Elal2oAtRest, PenaltyCavityConvergesWithinMaxit) {
  // Re 10: the loop lags the convecting velocity (no Newton terms), and
  // with the penalty coupling in its matrix the iterations contract.
  PlaneProblem p(4, 8, 8, 0.0, 1.0, 0.0, 1.0, 1.0e6, false);
  p.material(1, 1.0, 0.1);
  auto wall = [](double x, double y) { return near(x, 0) || near(x, 1) || near(y, 0) || near(y, 1); };
  p.fix_where(wall, 1, [](double x, double y) { return near(y, 1) && x > 1e-9 && x < 1 - 1e-9 ? 1.0 : 0.0; });
  p.fix_where(wall, 2, [](double, double) { return 0.0; });
  p.setup(Route::Unsymmetric);
  AtRest m(p);
  p.loop = &ELAL2O;
  EXPECT_LE(p.newton(1e-8, 30), 30);
}

// Whole transient decks with IALE = 2 (mesh at rest), ELAL2O in the place
// of the moving-mesh loop, from rest: a channel driven by its parabolic
// inflow and one driven by the body force rho g (1 - beta (T - theta0)) (mu
// = 1, g = 1: its constant part 1 + beta theta0 = 2 with T = 0, and half of
// it with T = 3 held, theta0 = 1, beta = 0.25) settle at the outlet centre on
// the exact answers, 1, 1/4 and 1/16, with ELAL2D's, and stay there from
// step to step. (Both loops took rho beta theta0 g for the constant part:
// 1/8 and -1/16, and no flow at all without a buoyancy coefficient.)
TEST(Elal2oDeck, ChannelsSettleFromRestOnTheMovingMeshLoopsAnswers) {
  struct Case {
    const char* name;
    bool body;
    double beta, T, centre;
  };
  for (const Case c : {Case{"inflow", false, 0.0, 0.0, 1.0}, Case{"body force", true, 1.0, 0.0, 0.25},
                       Case{"buoyancy", true, 0.25, 3.0, 0.0625}}) {
    SCOPED_TRACE(c.name);
    test::PlaneDeck d;
    d.nx = 4;
    d.ny = 2;
    d.W = 2.0;
    d.nstac = 0;
    d.iale = 2;
    d.periods = {{30, 0.1}};
    const bool body = c.body;
    const double T = c.T;
    if (body) {
      d.gx = 1.0;
      d.beta = c.beta;
      d.teta0 = 1.0;
    }
    if (T != 0.0) d.indfl = 0;
    d.fixed = [body, T](double x, double y, int k) {
      if (k == 2) return true;
      if (k == 5) return T != 0.0;
      return k == 1 && (near(y, 0.0) || near(y, 1.0) || (!body && near(x, 0.0)));
    };
    d.value = [body, T](double x, double y, int k) {
      if (k == 5) return T;
      return !body && k == 1 && near(x, 0.0) ? poiseuille(y) : 0.0;
    };
    const int outlet_centre = d.node(d.mx() - 1, d.my() / 2);
    std::vector<double> at[2];
    for (int older : {0, 1}) {
      for (int steps : {29, 30}) {
        d.periods = {{steps, 0.1}};
        const std::vector<double> g =
            test::run_deck_with_loop(d, older ? &ELAL2O : nullptr, ElementLoop::ELAL2D);
        at[older].push_back(g[6 * (outlet_centre - 1)]);
      }
    }
    for (int older : {0, 1})
      for (double u : at[older]) EXPECT_NEAR(u, c.centre, 1e-6) << older;
  }
}

TEST(Elal2oRefuses, SymmetricSkylineSparsePathAndAZeroTimeStep) {
  for (Route r : {Route::Symmetric, Route::Sparse}) {
    PlaneProblem p = poiseuille_channel(false, true);
    p.setup(r);
    AtRest m(p);
    EXPECT_THROW(ELAL2O(p.s, p.it), RunStop);
  }
  // A transient call with DT = 0: its inertia would divide by it.
  PlaneProblem p = poiseuille_channel(false, false);
  AtRest m(p);
  p.DT[0] = p.s.step.DT = 0.0;
  const std::string out = test::stop_text([&] { m.run(ELAL2O); });
  EXPECT_NE(out.find(" ELAL2O: TIME STEP DT = 0 IN A TRANSIENT CALL (NSTAC = 0)"), std::string::npos) << out;
}

}  // namespace
}  // namespace golt
