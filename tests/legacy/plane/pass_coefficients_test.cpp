// The coefficient routines of the segregated cycle on small meshes of unit
// squares, whose Stokes operator is known in closed form: the element
// matrix of mu grad N_i . grad N_j is mu (2/3 on the diagonal, -1/6 between
// the ends of a side, -1/3 across a diagonal), and the gradient
// coefficients are the integrals of dN_i/dx and dN_i/dy, +-1/2.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "legacy/plane/segregated_cycle.hpp"
#include "support/stop_capture.hpp"
#include "support/test_support.hpp"
#include "tests/elements/plane/plane_fixture.hpp"

namespace golt {
namespace {

using test::PlaneProblem;
using test::Route;

constexpr double MU = 1.5;
constexpr double TOL = 1e-6;  // the Gauss tables hold single-precision values

// Unit squares nx x ny, Stokes (density 0), x velocity prescribed at node 1
// and y velocity at the last node.
PlaneProblem unit_squares(int nx, int ny) {
  PlaneProblem p(4, nx, ny, 0.0, nx, 0.0, ny, 1.0, false);
  p.material(1, 0.0, MU);
  p.fix(1, 1, 0.0);
  p.fix(p.NP, 2, 0.0);
  return p;
}

// Closed-form element operator between local nodes a and b (0-based, the
// element's corners 1 (+,+), 2 (-,+), 3 (-,-), 4 (+,-)).
double stokes(int a, int b) {
  if (a == b) return MU * 2.0 / 3.0;
  return (a + b) % 2 == 1 ? -MU / 6.0 : -MU / 3.0;
}
constexpr double BX[4] = {0.5, -0.5, -0.5, 0.5};
constexpr double BY[4] = {0.5, 0.5, -0.5, -0.5};

struct Arrays {
  std::vector<double> PDIAG, PRITIS, BGRAD;
  std::vector<std::int32_t> IEQPRS;
  SegregatedArrays a;
  explicit Arrays(const PlaneProblem& p)
      : PDIAG(2 * p.NP, 0.0), PRITIS(2 * p.NET, 0.0), BGRAD(8 * p.NET, 0.0), IEQPRS(p.NET) {
    for (int e = 0; e < p.NET; ++e) IEQPRS[e] = e + 1;
    a = {PDIAG.data(), IEQPRS.data(), PRITIS.data(), BGRAD.data()};
  }
};

TEST(PassCoefficients, NodalDiagonalsOfTheAssembledOperator) {
  PlaneProblem p = unit_squares(2, 2);
  p.setup(Route::Unsymmetric);
  Arrays arr(p);
  const std::vector<std::int32_t> id_before = p.ID;
  EL2DO3(p.s, p.it, arr.a, 2);
  // The dense operator from the closed form.
  std::vector<double> A(p.NP * p.NP, 0.0);
  for (int e = 1; e <= p.NET; ++e)
    for (int a = 0; a < 4; ++a)
      for (int b = 0; b < 4; ++b) A[(p.elem(e)[a] - 1) * p.NP + p.elem(e)[b] - 1] += stokes(a, b);
  for (int n = 1; n <= p.NP; ++n) {
    double want = std::fabs(A[(n - 1) * p.NP + n - 1]);
    for (int m = 1; m < n; ++m) want += 2.0 * std::fabs(A[(m - 1) * p.NP + n - 1]);
    EXPECT_NEAR(arr.PDIAG[2 * (n - 1) + 1], want, TOL) << n;
    EXPECT_EQ(arr.PDIAG[2 * (n - 1)], 0.0) << n;  // component 1 is not touched
  }
  EXPECT_EQ(p.ID, id_before);
}

// The element-pressure matrix against B^T D^-1 B formed densely, on a mesh
// whose elements are numbered out of order, so that columns reach far up.
TEST(PassCoefficients, ElementPressureMatrixFromTheAdjacency) {
  PlaneProblem p = unit_squares(3, 2);
  // Swap elements 2 and 6: element 6 (old 2) shares nodes with 1 and 3.
  for (int i = 0; i < 5; ++i) std::swap(p.elem(2)[i], p.elem(6)[i]);
  p.setup(Route::Unsymmetric);
  Arrays arr(p);
  for (int n = 1; n <= p.NP; ++n) {
    arr.PDIAG[2 * (n - 1)] = 1.0 + n;
    arr.PDIAG[2 * (n - 1) + 1] = 2.0 + 0.5 * n;
  }
  std::int32_t nwkp = 0;
  testing::internal::CaptureStdout();
  SKYCHK(p.s, p.it, arr.a, nwkp);
  const std::string listing = testing::internal::GetCapturedStdout();

  for (int e = 1; e <= p.NET; ++e)
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(arr.BGRAD[8 * (e - 1) + i], BX[i], TOL);
      EXPECT_NEAR(arr.BGRAD[8 * (e - 1) + 4 + i], BY[i], TOL);
    }
  auto A = [&](int e1, int e2) {
    double a = 0.0;
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) {
        const int n = p.elem(e1)[i];
        if (n != p.elem(e2)[j]) continue;
        if (p.ID[6 * (n - 1)] != 0) a += BX[i] * BX[j] / arr.PDIAG[2 * (n - 1)];
        if (p.ID[6 * (n - 1) + 1] != 0) a += BY[i] * BY[j] / arr.PDIAG[2 * (n - 1) + 1];
      }
    return a;
  };
  // Column e holds rows e, e-1, ... up to its highest non-zero entry.
  std::int32_t stored = 0;
  for (int e = 1; e <= p.NET; ++e) {
    int top = e;
    for (int r = 1; r < e; ++r)
      if (A(r, e) != 0.0) {
        top = r;
        break;
      }
    EXPECT_EQ(p.MAXA[e] - p.MAXA[e - 1], e - top + 1) << e;
    for (int r = top; r <= e; ++r) EXPECT_NEAR(p.AU[p.MAXA[e - 1] - 1 + (e - r)], A(r, e), TOL) << e << r;
    stored += e - top + 1;
  }
  EXPECT_EQ(nwkp, stored);
  EXPECT_EQ(p.MAXA[p.NET], stored + 1);
  EXPECT_EQ(p.MAXA[6] - p.MAXA[5], 6);  // column 6 reaches element 1
  // One listing line per column from the second on.
  EXPECT_EQ(test::occurrences(listing, "MAXA(NE1) ="), p.NET - 1);
}

TEST(PassCoefficients, ScaledGradientSumsOfOneComponent) {
  PlaneProblem p = unit_squares(2, 1);
  for (int n = 1; n <= p.NP; ++n) p.cur(n, 1) = 0.25 * n * n;
  p.setup(Route::Unsymmetric);
  Arrays arr(p);
  for (int n = 1; n <= p.NP; ++n) arr.PDIAG[2 * (n - 1)] = 1.0 + n;
  for (int e = 1; e <= p.NET; ++e)
    for (int i = 0; i < 4; ++i) arr.BGRAD[8 * (e - 1) + i] = BX[i];
  std::vector<double> V(p.NET, 7.0), OUT(p.NET, 0.5);
  p.it.IPASS = 0;
  SCAL2D(p.s, p.it, arr.a, V.data(), OUT.data(), 1);
  for (int e = 1; e <= p.NET; ++e) {
    double diag = 0.0, scaled = 0.0;
    for (int i = 0; i < 4; ++i) {
      const int n = p.elem(e)[i];
      diag -= stokes(i, i) * p.cur(n, 1);
      if (n != 1) scaled += BX[i] / (1.0 + n);  // node 1's x velocity is prescribed
    }
    EXPECT_NEAR(V[e - 1], diag, TOL) << e;
    EXPECT_NEAR(OUT[e - 1], 0.5 - scaled * diag, TOL) << e;
  }
  // Outside pass 0 nothing is stored and nothing subtracted.
  p.it.IPASS = 3;
  OUT.assign(p.NET, 0.5);
  SCAL2D(p.s, p.it, arr.a, V.data(), OUT.data(), 1);
  for (int e = 0; e < p.NET; ++e) {
    EXPECT_EQ(V[e], 0.0);
    EXPECT_EQ(OUT[e], 0.5);
  }
}


// Every member of the cycle forms S = M/DT + C + D, steady or transient: a
// zero step is refused, naming the routine and DT, whatever NSTAC holds (the
// entries came back non-finite, with no message).
TEST(PassCoefficients, ZeroTimeStepIsRefusedInSteadyAndTransientCalls) {
  const struct {
    const char* routine;
    void (*call)(PlaneProblem&, Arrays&);
  } cases[] = {
      {"EL2DO3", [](PlaneProblem& p, Arrays& arr) { EL2DO3(p.s, p.it, arr.a, 1); }},
      {"SCAL2D",
       [](PlaneProblem& p, Arrays& arr) {
         std::vector<double> V(p.NET), OUT(p.NET);
         p.it.IPASS = 0;
         SCAL2D(p.s, p.it, arr.a, V.data(), OUT.data(), 1);
       }},
      {"ITR2DO",
       [](PlaneProblem& p, Arrays& arr) {
         p.it.IPASS = 0;
         ITR2DO(p.s, p.it, arr.a);
       }},
      {"SKYCHK",
       [](PlaneProblem& p, Arrays& arr) {
         std::int32_t nwkp = 0;
         SKYCHK(p.s, p.it, arr.a, nwkp);
       }},
  };
  for (const auto& c : cases)
    for (bool steady : {true, false}) {
      SCOPED_TRACE(std::string(c.routine) + (steady ? " steady" : " transient"));
      PlaneProblem p = unit_squares(2, 2);
      p.material(1, 1.0, MU);
      p.setup(Route::Unsymmetric, steady);
      p.DT[0] = p.s.step.DT = 0.0;
      Arrays arr(p);
      const std::string out = test::stop_text([&] { c.call(p, arr); });
      EXPECT_NE(out.find(std::string(c.routine) + ": TIME STEP DT = 0 (NSTAC = " + (steady ? "1" : "0") + ")"),
                std::string::npos)
          << out;
      for (double v : arr.PDIAG) EXPECT_TRUE(std::isfinite(v));
    }
}

}  // namespace
}  // namespace golt
