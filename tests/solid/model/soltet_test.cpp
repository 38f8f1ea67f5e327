// SOLTET as a caller runs it: a bar in uniaxial tension against the exact
// field, the node kinds and equation numbers of a small two-kind mesh, the
// loads of SOLSLV, the iteration path of the heart-muscle model through a
// loop of the row table, the activation coefficients, and every refusal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/common_records.hpp"
#include "base/platform/stop.hpp"
#include "base/platform/units.hpp"
#include "base/work_array.hpp"
#include "solid/model/element_loops.hpp"
#include "solid/model/solid_loop_table.hpp"
#include "solid/model/solid_records.hpp"
#include "solid/model/soltet.hpp"
#include "solvers/sparse_assembler/sparse_assembler.hpp"
#include "tests/solid/model/solid_fixture.hpp"
#include "tests/solid/model/solid_test_support.hpp"
#include "tests/support/test_support.hpp"

namespace golt {
namespace {

using test::solid::Cell;
using test::solid::console_of;
using test::solid::SolidMesh;
using test::solid::stop_of;

constexpr std::int32_t FIRST_FREE = 1001;

using Problem = test::solid::SoltetCall;

class Soltet : public test::solid::ListingTest {};

Problem tension_bar(Cell cell, double sigma) {
  return test::solid::tension_bar(cell, sigma, test::solid::ListingTest::LISTING, FIRST_FREE);
}

// Uniaxial stress: u = sigma x / E, v = -nu sigma y / E, w = -nu sigma z / E,
// exact for linear and trilinear elements. Every solid node lands on it; the
// nodes of the region alone keep USOL as it was. The tetrahedral kernels
// take their volume factor as det J times the single-precision 1/6, which
// makes every tetrahedral stiffness 1 + 3.0E-8 times the exact one; the
// displacements under given loads are smaller by that factor.
TEST_F(Soltet, BarInUniaxialTension) {
  const double tet_stiffening = 6.0 * 0.1666666716337204;
  struct Case {
    Cell cell;
    double E;
  } cases[] = {{Cell::Tet4, 1.0e6 * tet_stiffening}, {Cell::Tet5, 1.0e6 * tet_stiffening}, {Cell::Hex8, 10.0}};
  const double nu = 0.49;
  SOLMOD.MODSOL = 1;
  for (const Case& c : cases) {
    const double sigma = 1.0e-3 * c.E;
    std::vector<double> by_path[2];
    for (int path = 0; path < 2; ++path) {
      SPRSOL.INDSPA = path;
      Problem p = tension_bar(c.cell, sigma);
      p.a.NOSKYL = path;
      for (double& v : p.USOL) v = 0.25;  // the increment is added
      const std::string console = console_of([&] { SOLTET(p.a); });
      EXPECT_EQ(console.find("NOT POSITIVE"), std::string::npos) << console;
      EXPECT_EQ(p.a.LMAX, FIRST_FREE);
      double worst = 0.0;
      for (int n = 1; n <= p.m.np; ++n) {
        const std::int32_t kind = p.m.rec(n, 11);
        for (int k = 0; k < 3; ++k) {
          const double x = p.m.x(n, k);
          const double want = kind == 0 ? 0.0 : (k == 0 ? sigma * x / c.E : -nu * sigma * x / c.E);
          worst = std::max(worst, std::fabs(p.u(n, k) - 0.25 - want));
        }
      }
      EXPECT_LT(worst, 1e-12 * (3.0 * sigma / c.E)) << test::solid::nodes_of(c.cell) << " nodes, path " << path;
      by_path[path] = p.USOL;
    }
    for (std::size_t q = 0; q < by_path[0].size(); ++q)
      EXPECT_NEAR(by_path[0][q], by_path[1][q], 1e-10 * (3.0 * sigma / c.E));
  }
}

// The bar in a unit 1.0E5 times smaller (a bar of 40 micrometres in metres):
// the element check is relative to the element's size, so the sound bar
// solves on the same field instead of being refused as degenerate.
TEST_F(Soltet, ScaledBarSolves) {
  const double scale = 1.0e-5, tet_stiffening = 6.0 * 0.1666666716337204, nu = 0.49;
  SOLMOD.MODSOL = 1;
  for (const Cell cell : {Cell::Tet4, Cell::Tet5, Cell::Hex8}) {
    SCOPED_TRACE(test::solid::nodes_of(cell));
    const double E = cell == Cell::Hex8 ? 10.0 : 1.0e6 * tet_stiffening, sigma = 1.0e-3 * E;
    Problem p = test::solid::tension_bar(cell, sigma, LISTING, FIRST_FREE, 4, 2, 2, 4.0 * scale, scale, 1.5 * scale);
    const std::string console = console_of([&] { SOLTET(p.a); });
    EXPECT_EQ(console.find("DEGENERATE"), std::string::npos) << console;
    EXPECT_EQ(console.find("DETERMINANTE"), std::string::npos) << console;
    EXPECT_EQ(console.find("determinante"), std::string::npos) << console;
    double worst = 0.0;
    for (int n = 1; n <= p.m.np; ++n) {
      if (p.m.rec(n, 11) == 0) continue;
      for (int k = 0; k < 3; ++k) {
        const double x = p.m.x(n, k);
        const double want = k == 0 ? sigma * x / E : -nu * sigma * x / E;
        worst = std::max(worst, std::fabs(p.u(n, k) - want));
      }
    }
    EXPECT_LT(worst, 1e-9 * (3.0 * sigma * scale / E));
  }
}

// Six hexahedra: four of the solid (x < 2), two of the region (x > 2), and a
// node in no element. Kinds: 1 solid only, 2 interface (x = 2), 0 region
// only; numbers node by node from the codes; equations no solid element
// reaches keep a zero increment.
TEST_F(Soltet, NodeKindsAndNumbersOfTwoKindMesh) {
  auto m = test::solid::box_mesh(Cell::Hex8, 3, 2, 1, 3.0, 2.0, 1.0, [](int i, int, int) { return i < 2 ? 2 : 1; });
  m.np += 1;  // node np: in no element
  m.cord.resize(3 * m.np, 0.5);
  m.nodrec.resize(11 * m.np, 0);
  m.grid.push_back({-1, -1, -1});
  for (int n = 1; n <= m.np; ++n) m.rec(n, 11) = -5;
  m.rec(1, 6) = m.rec(1, 7) = m.rec(1, 8) = 1;  // node 1 fully fixed
  m.rec(2, 7) = 3;                              // node 2: y fixed
  for (int n = 1; n < m.np; ++n)                // x = 0 fixed in x, z = 0 in z, y = 0 in y
    for (int k = 0; k < 3; ++k)
      if (m.x(n, k) == 0.0) m.rec(n, 6 + k) = 1;
  Problem p(std::move(m), LISTING, FIRST_FREE);
  for (double& f : p.FSOL) f = 1.0;
  SOLMOD.MODSOL = 1;
  const std::string console = console_of([&] { SOLTET(p.a); });
  EXPECT_EQ(console.find("NOT POSITIVE"), std::string::npos) << console;

  for (int n = 1; n <= p.m.np; ++n) {
    const double x = p.m.x(n, 0);
    const int want = n == p.m.np ? 1 : x < 2.0 ? 1 : x == 2.0 ? 2 : 0;
    EXPECT_EQ(p.m.rec(n, 11), want) << "node " << n;
  }
  // Node 1 (origin) fixed; node 2 (x = 1, y = 0, z = 0) free in x only.
  EXPECT_EQ(p.id(1, 0), 0);
  EXPECT_EQ(p.id(1, 1), 0);
  EXPECT_EQ(p.id(1, 2), 0);
  EXPECT_EQ(p.id(2, 0), 1);
  EXPECT_EQ(p.id(2, 1), 0);
  EXPECT_EQ(p.id(2, 2), 0);
  std::int32_t last = 1;
  for (int q = 3 * 2; q < 3 * p.m.np; ++q)
    if (p.IDSOL[q] != 0) {
      EXPECT_EQ(p.IDSOL[q], ++last);
    }
  EXPECT_EQ(p.id(p.m.np, 2), last);  // every node is numbered, whatever its kind
  for (int n = 1; n <= p.m.np; ++n)
    if (p.m.rec(n, 11) != 2 && p.m.x(n, 0) > 2.0) {
      for (int k = 0; k < 3; ++k) EXPECT_EQ(p.u(n, k), 0.0) << "node " << n;
    }
  for (int k = 0; k < 3; ++k) EXPECT_EQ(p.u(p.m.np, k), 0.0);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(p.u(1, k), 0.0);  // no equation, no change
}

// Every component fixed: no equation, so nothing to solve; USOL, MAXA and
// LMAX stay as they were.
TEST_F(Soltet, NoEquationLeavesOutputs) {
  Problem p = tension_bar(Cell::Hex8, 1.0);
  for (int n = 1; n <= p.m.np; ++n) p.m.rec(n, 6) = p.m.rec(n, 7) = p.m.rec(n, 8) = 1;
  for (double& v : p.USOL) v = 0.5;
  for (auto& v : p.MAXA) v = -3;
  SOLMOD.MODSOL = 1;
  for (int path = 0; path < 2; ++path) {
    SPRSOL.INDSPA = path;
    const std::string console = console_of([&] { SOLTET(p.a); });
    EXPECT_EQ(console, "");
    for (double v : p.USOL) EXPECT_EQ(v, 0.5);
    for (auto v : p.MAXA) EXPECT_EQ(v, -3);
    EXPECT_EQ(p.a.LMAX, FIRST_FREE);
    for (auto v : p.IDSOL) EXPECT_EQ(v, 0);
  }
}

// SOLSLV on a unit matrix: R becomes exactly the loads, which only interface
// nodes take, times 1.0E-5; components without an equation stay.
TEST_F(Soltet, SolslvLoadsOnlyInterfaceNodes) {
  const int NP = 4;
  std::vector<std::int32_t> NODREC(11 * NP, 0);
  const std::int32_t kinds[NP] = {2, 1, 0, 2};
  for (int n = 0; n < NP; ++n) NODREC[11 * n + 10] = kinds[n];
  // Node 4 has no equation in y.
  std::vector<std::int32_t> IDSOL = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 11};
  const int NEQ = 11;
  std::vector<std::int32_t> MAXA(NEQ + 1);
  for (int e = 0; e <= NEQ; ++e) MAXA[e] = e + 1;
  std::vector<double> AU(NEQ, 1.0), R(NEQ, 0.0), USOL(3 * NP, 1.0), FSOL(4 * NP);
  for (int q = 0; q < 4 * NP; ++q) FSOL[q] = 100.0 * (q + 1);
  SOLSLVArgs s;
  s.NODREC = NODREC.data();
  s.IDSOL = IDSOL.data();
  s.USOL = USOL.data();
  s.MAXA = MAXA.data();
  s.AU = AU.data();
  s.R = R.data();
  s.NP = NP;
  s.NEQ = NEQ;
  s.NWK = NEQ;
  s.FSOL = FSOL.data();
  s.NDOF = 4;  // leading dimension: components 1-3 of each column
  SOLSLV(s);
  for (int n = 0; n < NP; ++n)
    for (int k = 0; k < 3; ++k) {
      const double load = (kinds[n] == 2 && IDSOL[3 * n + k] != 0) ? 1.0e-5 * FSOL[4 * n + k] : 0.0;
      EXPECT_DOUBLE_EQ(USOL[3 * n + k], 1.0 + load) << "node " << n + 1 << " component " << k + 1;
    }
}

// A loop of the row table for the heart-muscle model that forms the residual
// of a unit-stiffness-2 system: K = 2 I, R = -2 USOL; SOLTET adds the loads f,
// so iteration 0 gives USOL = f/2 and iteration 1 a zero increment.
void residual_loop(SOLTETArgs& a, const SolidSystem& s) {
  if (SPRSOL.INDSPA == 1) {
    sparse_init(0);
    for (std::int32_t e = 1; e <= s.NEQ; ++e) sparse_set(e, e, 2.0);
  } else {
    for (std::int32_t q = 0; q < s.NWK; ++q) s.AU[q] = 0.0;
    for (std::int32_t e = 1; e <= s.NEQ; ++e) s.AU[s.MAXA[e - 1] - 1] = 2.0;
  }
  for (std::int32_t e = 0; e < s.NEQ; ++e) s.R[e] = 0.0;
  for (std::int64_t q = 0; q < 3 * static_cast<std::int64_t>(a.NP); ++q)
    if (a.IDSOL[q] != 0) s.R[a.IDSOL[q] - 1] = -2.0 * a.USOL[q];
}

class SoltetIterations : public Soltet {
 protected:
  // The two-kind mesh of hexahedra with the arrays of SOLSEG carved from the
  // work array; IDSOL is the array at LSOLID.
  Problem setup() {
    auto m = test::solid::box_mesh(Cell::Hex8, 2, 1, 1, 2.0, 1.0, 1.0, [](int i, int, int) { return i < 1 ? 2 : 1; });
    for (int n = 1; n <= m.np; ++n)
      if (m.x(n, 0) == 0.0) m.rec(n, 6) = m.rec(n, 7) = m.rec(n, 8) = 1;
    Problem p(std::move(m), LISTING, FIRST_FREE);
    for (std::size_t q = 0; q < p.FSOL.size(); ++q) p.FSOL[q] = 1.0e5 * (1.0 + 0.1 * q);
    const std::int32_t np = p.m.np;
    neq_ = 0;
    for (int n = 1; n <= np; ++n)
      for (int k = 6; k <= 8; ++k) neq_ += p.m.rec(n, k) == 0;
    std::int32_t lmax = FIRST_FREE;
    MEMORY(SOLSEG.LSOLTR, lmax, 2 * 3 * np, 1, NTOT, LISTING);
    MEMORY(SOLSEG.LSOLVL, lmax, 2 * 3 * np, 1, NTOT, LISTING);
    MEMORY(SOLSEG.LSOLX0, lmax, 2 * 3 * np, 1, NTOT, LISTING);
    MEMORY(SOLSEG.LSOLFL, lmax, np, 1, NTOT, LISTING);
    MEMORY(SOLSEG.LSOLID, lmax, 3 * np, 1, NTOT, LISTING);
    MEMORY(SOLSEG.LVTOT, lmax, 2 * neq_, 1, NTOT, LISTING);
    SOLSEG.NEQSOL = neq_;
    for (int q = 0; q < 3 * np; ++q) reals(SOLSEG.LSOLX0)[q] = 10.0;
    for (int n = 0; n < np; ++n) ints(SOLSEG.LSOLFL)[n] = n % 2;  // odd node numbers printed
    p.a.IDSOL = ints(SOLSEG.LSOLID);
    p.a.LMAX = lmax;
    p.a.DTSOL = 0.5;
    p.a.TIME = 2.0;
    p.a.KKORAK = 7;
    SOLMOD.MODSOL = MODSOL_HEART_MUSCLE;
    override_solid_loop({MODSOL_HEART_MUSCLE, {8, 0}, false, residual_loop, nullptr, "RESIDUAL"});
    return p;
  }
  std::int32_t neq_ = 0;
};

TEST_F(SoltetIterations, ConvergesAndPrintsTheStep) {
  for (int path = 0; path < 2; ++path) {
    TearDown();
    SetUp();
    SPRSOL.INDSPA = path;
    Problem p = setup();
    const std::int32_t entry = p.a.LMAX;
    const std::string console = console_of([&] { SOLTET(p.a); });
    EXPECT_EQ(p.a.LMAX, entry);
    const double* vtot = reals(SOLSEG.LVTOT);
    const double* vl = reals(SOLSEG.LSOLVL);
    const double* tr = reals(SOLSEG.LSOLTR);
    for (int n = 1; n <= p.m.np; ++n)
      for (int k = 0; k < 3; ++k) {
        const int q = 3 * (n - 1) + k;
        const std::int32_t e = p.a.IDSOL[q];
        const double half = (e != 0 && p.m.rec(n, 11) == 2) ? 0.5e-5 * p.FSOL[q] : 0.0;
        EXPECT_NEAR(p.u(n, k), half, 1e-15) << "node " << n;
        if (e != 0) {
          EXPECT_NEAR(vtot[e - 1], half, 1e-15);
        }
        const bool updated = n % 2 == 0 && e != 0;  // NFLSOL(n) = (n - 1) mod 2
        EXPECT_NEAR(vl[q], updated ? half : 0.0, 1e-15);
        EXPECT_NEAR(tr[q], updated ? half * 0.5 + 10.0 : 0.0, 1e-14);
      }
    // Iterations 0 and 1 on the console, then the table on the listing.
    EXPECT_NE(console.find("STEP   ITER"), std::string::npos);
    EXPECT_NE(console.find("       1 VTOT "), std::string::npos) << console;
    EXPECT_EQ(console.find("       2 VTOT "), std::string::npos) << console;
    const std::string lst = listing();
    EXPECT_NE(lst.find(" DISPLACEMENTS OF SOLID: STEP, TIME =      7     0.2000D+01"), std::string::npos) << lst;
    const std::size_t table = lst.find("NODE                     TRANSLATIONS");
    ASSERT_NE(table, std::string::npos) << lst;
    const std::string rows = lst.substr(lst.find('\n', table) + 1);
    EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), p.m.np / 2) << lst;
  }
}

TEST_F(SoltetIterations, IterationLimitStops) {
  Problem p = setup();
  p.a.MAXIT = 0;  // iteration 0 never converges
  const auto s = stop_of([&] { SOLTET(p.a); });
  EXPECT_EQ(s.status, EXIT_FATAL);
  const std::string lst = listing();
  const std::string tail =
            "\n\n MAX NUMBER OF ITERATIONS FOR SOILD THETRA MODEL IS REACHED - STOP\n"
            " STEP NUMBER...............     7\n"
            " MAX NUMBER OF ITERATIONS...    0\n";
  ASSERT_GE(lst.size(), tail.size());
  EXPECT_EQ(lst.substr(lst.size() - tail.size()), tail) << lst;
}

// c = P(1,3) G / (P(1,2) + G), G = F^P(1,4): with F = 1 (function 1 at
// t = 0.5 of (0, 0), (1, 2)), P(1,2) = 0.5, P(1,3) = 2 and s = P(1,5) = 0.25,
// c = 4/3, ACTA = 1, ACTB = 1/3. Function 0 gives F = 0 and no activation.
TEST_F(Soltet, ActivationCoefficients) {
  const int LD = 2;
  double P[LD * 6] = {};
  P[LD * 1] = 0.5, P[LD * 2] = 2.0, P[LD * 3] = 2.0, P[LD * 4] = 0.25, P[LD * 5] = 1.9;
  // TABF(2, NTFACT = 2, 2): function 1 (0,0),(1,2); function 2 unused.
  const double TABF[8] = {0.0, 0.0, 0.0, 0.0, 1.0, 2.0, 1.0, 1.0};
  const std::int32_t ITFMAX[2] = {2, 2};
  SOLACT.NTFACT = 2;
  ACTCOF(P, TABF, ITFMAX, 0.5, 0, LD, LISTING);
  EXPECT_NEAR(SOLACT.ACTA, 1.0, 1e-15);
  EXPECT_NEAR(SOLACT.ACTB, 1.0 / 3.0, 1e-15);
  P[LD * 5] = 0.0;
  ACTCOF(P, TABF, ITFMAX, 0.5, 0, LD, LISTING);
  EXPECT_EQ(SOLACT.ACTA, 0.0);
  EXPECT_EQ(SOLACT.ACTB, 0.0);

  // Where the law's ratio is 0 / 0 or inf / inf at F = 0 (function 1 of
  // ZERO is 0 from t = 0 to 1): c is its limit as G tends there, P(1,3) with
  // K = 0 (the law's value for every G > 0) and with a negative exponent
  // (G grows without bound as F falls to 0); with K > 0 and a positive
  // exponent the law itself gives 0.
  const double ZERO[8] = {0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 1.0, 1.0};
  struct AtRest {
    const char* what;
    double K, exponent, c;
  } at_rest[] = {{"K = 0, exponent 2", 0.0, 2.0, 2.0}, {"K = 0.5, exponent 2", 0.5, 2.0, 0.0},
                 {"exponent -1", 0.5, -1.0, 2.0}, {"K = 0, exponent -1", 0.0, -1.0, 2.0}};
  for (const AtRest& c : at_rest) {
    SCOPED_TRACE(c.what);
    P[LD * 1] = c.K, P[LD * 3] = c.exponent, P[LD * 5] = 1.0;
    ACTCOF(P, ZERO, ITFMAX, 0.5, 0, LD, LISTING);
    EXPECT_EQ(SOLACT.ACTA, 0.75 * c.c);
    EXPECT_EQ(SOLACT.ACTB, 0.25 * c.c);
  }
  // A negative value raised to 2.5 has no real value: refused, naming the
  // table's entries, F and the time.
  {
    const double NEGATIVE[8] = {0.0, -0.1, 0.0, 0.0, 1.0, -0.1, 1.0, 1.0};
    P[LD * 1] = 0.5, P[LD * 3] = 2.5;
    SOLACT.ACTA = SOLACT.ACTB = 7.0;
    const auto n = stop_of([&] { ACTCOF(P, NEGATIVE, ITFMAX, 0.5, 0, LD, LISTING); });
    EXPECT_EQ(n.status, EXIT_INPUT);
    EXPECT_NE(n.console.find("ACTCOF: THE ACTIVATION COEFFICIENT IS NOT FINITE"), std::string::npos) << n.console;
    EXPECT_NE(n.console.find("P(1,2) = 0.5, P(1,3) = 2, P(1,4) = 2.5, P(1,5) = 0.25 AND F = -0.1 (TIME FUNCTION 1) "
                             "AT TIME = 0.5"),
              std::string::npos)
        << n.console;
    EXPECT_EQ(SOLACT.ACTA, 7.0);
    P[LD * 3] = 2.0;
  }

  P[LD * 5] = 3.0;
  auto s = stop_of([&] { ACTCOF(P, TABF, ITFMAX, 0.5, 0, LD, LISTING); });
  EXPECT_EQ(s.status, EXIT_INPUT);
  EXPECT_NE(s.console.find("ACTCOF: ACTIVATION TIME FUNCTION 3 OF 2 IN THE TABLE"), std::string::npos)
      << s.console;

  // Through SOLTET: model 13's table and the activation table in the work array.
  std::int32_t lmax = FIRST_FREE;
  MEMORY(MODTAB.LMODPT[12], lmax, 2 * LD * 6, 1, NTOT, LISTING);
  MEMORY(SOLACT.LTFACT, lmax, 2 * 8, 1, NTOT, LISTING);
  MEMORY(SOLACT.LNPACT, lmax, 2, 1, NTOT, LISTING);
  P[LD * 5] = 1.0;
  for (int q = 0; q < LD * 6; ++q) reals(MODTAB.LMODPT[12])[q] = P[q];
  for (int q = 0; q < 8; ++q) reals(SOLACT.LTFACT)[q] = TABF[q];
  ints(SOLACT.LNPACT)[0] = ints(SOLACT.LNPACT)[1] = 2;
  MODTAB.MODLD[12] = LD;
  SOLACT.IACTIV = 1;
  SOLMOD.MODSOL = 1;
  Problem p = tension_bar(Cell::Tet4, 1.0);
  p.a.LMAX = lmax;
  p.a.TIME = 0.5;
  console_of([&] { SOLTET(p.a); });
  EXPECT_NEAR(SOLACT.ACTA, 1.0, 1e-15);
  EXPECT_NEAR(SOLACT.ACTB, 1.0 / 3.0, 1e-15);
}

// Every refusal stops before any work (IDSOL and LMAX untouched) with a
// message naming the values and status EXIT_INPUT.
TEST_F(Soltet, Refusals) {
  struct Case {
    const char* text;
    void (*set)(Problem&);
  } cases[] = {
      {"SOLTET: NO ELEMENT LOOP FOR MODSOL = 0, NNOD = 8, NDOF = 3", [](Problem&) { SOLMOD.MODSOL = 0; }},
      {"SOLTET: NO ELEMENT LOOP FOR MODSOL = 1, NNOD = 8, NDOF = 4", [](Problem& p) { p.a.NDOF = 4; }},
      {"SOLTET: NO ELEMENT LOOP FOR MODSOL = 16, NNOD = 5, NDOF = 3",
       [](Problem& p) { SOLMOD.MODSOL = 16, p.a.NNOD = 5; }},
      {"SOLTET: MODSOL = 16 NEEDS NODAL FIBRE AND SHEET DIRECTIONS, BUT IFIBIN = 0",
       [](Problem&) { SOLMOD.MODSOL = 16; }},
      {"SOLTET: 9 NODES PER ELEMENT: ONLY 8-NODE HEXAHEDRA ARE INTEGRATED",
       [](Problem& p) { p.a.NNOD = 9; }},
      {"SOLTET: NOSKYL = 1 BUILDS NO SKYLINE, BUT INDSPA = 0",
       [](Problem& p) { p.a.NOSKYL = 1; }},
      {"SOLTET: ELEMENT 2 OF KIND 2, NODE SLOT 3 HOLDS 999; NODES ARE 1 TO 45",
       [](Problem& p) { p.m.row(2)[2] = 999; }},
      {"SOLTET: ACTIVATION (IACTIV = 1) NEEDS THE PROPERTY TABLE OF MATERIAL MODEL 13",
       [](Problem&) { SOLACT.IACTIV = 1; }},
      {"SOLTET: MODSOL = 16 ITERATES ON THE ARRAYS OF SOLSEG, BUT LVTOT = 0",
       [](Problem&) {
         SOLMOD.MODSOL = 16;
         override_solid_loop({16, {8, 0}, false, residual_loop, nullptr, "RESIDUAL"});
       }},
  };
  for (const Case& c : cases) {
    SolidTest::clean();
    SOLMOD.MODSOL = 1;
    Problem p = tension_bar(Cell::Hex8, 1.0);
    c.set(p);
    const auto s = stop_of([&] { SOLTET(p.a); });
    EXPECT_EQ(s.status, EXIT_INPUT) << c.text;
    EXPECT_NE(s.console.find(c.text), std::string::npos) << s.console;
    EXPECT_EQ(p.IDSOL[0], -7) << c.text;
    EXPECT_EQ(p.a.LMAX, FIRST_FREE) << c.text;
  }
}

}  // namespace
}  // namespace golt
