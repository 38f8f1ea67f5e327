// A heart-muscle step as a caller runs it: SOLTET's muscle rows on a bar of
// 4-node tetrahedra and 8-node hexahedra under an end load (uniaxial fibre
// stretch against the curve), in compression, and in free contraction under
// the active fibre stress; the volumetric variants (deviatoric split,
// symmetrised tangent) on the same bar; the hexahedron's element penalty;
// the iteration limit, TIME, the printed tables of a two-step run; the
// refusals of the muscle set-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "base/common_records.hpp"
#include "base/platform/stop.hpp"
#include "base/platform/units.hpp"
#include "solid/material/material_records.hpp"
#include "solid/model/solid_records.hpp"
#include "solid/model/soltet.hpp"
#include "solid/muscle/muscle_loops.hpp"
#include "solvers/sparse_assembler/sparse_assembler.hpp"
#include "tests/solid/muscle/muscle_fixture.hpp"

namespace golt {
namespace {

using test::muscle::MuscleTest;
using test::muscle::plain_material;
using test::solid::Cell;
using test::solid::console_of;
using test::solid::stop_of;

constexpr double K = 20.0;  // fibre slope
// The tetrahedral kernel takes its volume as det J times the single-precision
// 1/6: the internal forces of a tetrahedron are larger by this factor, the
// stress that balances a load smaller.
constexpr double TET_VOLUME = 6.0 * 0.1666666716337204;
// The deviatoric projection's factors, in single precision.
constexpr double TWO_THIRDS = 0.6666666865348816, THIRD = 0.3333333432674408;

class MuscleStep : public MuscleTest {
 protected:
  // Largest deviation of the solid's translations from the homogeneous
  // field u = (lambda - 1) x, v = w = 0.
  double deviation(const test::solid::SoltetCall& p, double lambda) const {
    double worst = 0.0;
    for (int n = 1; n <= p.m.np; ++n) {
      if (p.m.nodrec[11 * (n - 1) + 10] == 0) continue;  // region only
      for (int k = 0; k < 3; ++k) {
        const double want = k == 0 ? (lambda - 1.0) * p.m.x(n, 0) : 0.0;
        worst = std::max(worst, std::fabs(seg.tr(n, k) - want));
      }
    }
    return worst;
  }
  // The activation table of model 13 (row 1: K, limit, exponent, share,
  // function) and one constant time function of value 1, in the work array.
  void activation(double c, double share) {
    const std::int32_t L = (LMAX & 1) == 0 ? LMAX + 1 : LMAX;
    double* P = reals(L);
    const double row[6] = {0.0, 1.0, 2.0 * c, 1.0, share, 1.0};  // c = 2c G / (1 + G), G = 1
    for (int j = 0; j < 6; ++j) P[j] = row[j];
    double* tabf = P + 6;
    tabf[0] = 0.0, tabf[1] = 1.0, tabf[2] = 100.0, tabf[3] = 1.0;  // (t, f) pairs
    std::int32_t* itf = reinterpret_cast<std::int32_t*>(tabf + 4);
    itf[0] = 2;
    MODTAB.LMODPT[MODEL_ACTIVATION - 1] = L;
    MODTAB.MODLD[MODEL_ACTIVATION - 1] = 1;
    SOLACT.IACTIV = 1;
    SOLACT.NTFACT = 1;
    SOLACT.LTFACT = L + 12;
    SOLACT.LNPACT = L + 20;
    LMAX = L + 22;
  }
};

// Uniaxial fibre stretch: the fibre stress K (lambda - 1) equals the load
// per area, the cross stretches stay 1 (their stresses vanish there), so the
// bar lands on u = (lambda - 1) x; both paths agree; compression mirrors it.
TEST_F(MuscleStep, UniaxialFibreStretchOnBothElements) {
  const double sigma = 2.0;
  for (const Cell cell : {Cell::Tet4, Cell::Hex8})
    for (const double load : {sigma, -sigma}) {
      std::vector<double> by_path[2];
      for (int path = 0; path < 2; ++path) {
        SCOPED_TRACE(std::to_string(test::solid::nodes_of(cell)) + " nodes, load " + std::to_string(load) +
                     ", path " + std::to_string(path));
        restart();
        auto p = bar(cell, load, plain_material(K));
        SPRSOL.INDSPA = path;
        p.a.NOSKYL = path;
        const std::string console = console_of([&] { SOLTET(p.a); });
        EXPECT_EQ(console.find("NOT POSITIVE"), std::string::npos) << console;
        const double lambda = 1.0 + load / (cell == Cell::Tet4 ? TET_VOLUME : 1.0) / K;
        EXPECT_LT(deviation(p, lambda), 1e-9) << console;
        for (int n = 1; n <= p.m.np; ++n)
          if (p.m.rec(n, 11) == 2) { EXPECT_NEAR(seg.tr(n, 0), (lambda - 1.0) * end_of(p), 1e-9); }
        by_path[path].assign(seg.TRSOL, seg.TRSOL + 3 * p.m.np);
      }
      for (std::size_t q = 0; q < by_path[0].size(); ++q) EXPECT_NEAR(by_path[0][q], by_path[1][q], 1e-8);
    }
}

// The volumetric variants on the same bar: IPENALTYH = -1 splits the curve
// stresses into their deviator and the compressibility curve's mean stress
// at the volumetric strain, (0, 0), (1, K / 3) giving back the fibre stress
// K (lambda - 1) with zero cross stresses (the projection's 2/3 and 1/3 in
// single precision: the curve takes that 1/3, and the fibre sees K (2/3 +
// 1/3) = K (1 + 3.0E-8), the cross stretch exactly 1 - off by round-off it
// would sit in the curves' TOL band at 1, where the stress is y(1), and the
// iteration would hop there); IPENALTYH = -2 only makes the
// tangent symmetric. Both land on the uniaxial stretch of the plain bar.
// Cross curves as steep as the fibre's keep the deviatoric tangent, made
// symmetric by INTGKR, the exact one (unequal slopes converge linearly).
TEST_F(MuscleStep, VolumetricVariantsReachTheUniaxialStretch) {
  for (const int ipenalty : {-1, -2})
    for (const Cell cell : {Cell::Tet4, Cell::Hex8})
      for (const double load : {2.0, -2.0}) {
        SCOPED_TRACE("IPENALTYH " + std::to_string(ipenalty) + ", " + std::to_string(test::solid::nodes_of(cell)) +
                     " nodes, load " + std::to_string(load));
        restart();
        auto d = plain_material(K, K);
        d.IPENALTYH = ipenalty;
        if (ipenalty == -1) {
          d.ICOMPRESH = 1;
          d.NPTMAXC = 2;
          d.compressibility = {{0.0, 0.0}, {1.0, K / 3.0}};
        }
        auto p = bar(cell, load, d);
        if (ipenalty == -1) arrays().COMPC[3] = THIRD * K;  // beyond the card's five decimals
        const std::string console = console_of([&] { SOLTET(p.a); });
        const double fibre = ipenalty == -1 ? TWO_THIRDS + THIRD : 1.0;
        const double lambda = 1.0 + load / (cell == Cell::Tet4 ? TET_VOLUME : 1.0) / (fibre * K);
        EXPECT_LT(deviation(p, lambda), 1e-9) << console;
      }
}

// SOLLPH's element penalty on one unit-cube hexahedron at rest with
// velocities v = x: the matrix gains 8 DET PENALTYFAH CDER CDER^T at the
// centre (CDER(i, a) = (2 x_i(a) - 1) / 4, DET = 1/8), not scaled by DTSOL
// as the element's own matrix is; the vector loses its product with v, the
// dilatation rate 3 times PENALTYFAH CDER.
TEST_F(MuscleStep, HexahedronElementPenalty) {
  const double p = 1000.0;
  auto m = test::solid::box_mesh(Cell::Hex8, 1, 1, 1, 1.0, 1.0, 1.0, [](int, int, int) { return 2; });
  const int np = m.np;
  std::vector<std::int32_t> IDS2(3 * np), LEVND(3 * np, 1), SHLND(np, 1);
  std::vector<double> TRSOL(3 * np), VLSOL(m.cord), FIBND(3 * np), SHEND(3 * np);
  for (int q = 0; q < 3 * np; ++q) IDS2[q] = q + 1;
  for (int n = 0; n < np; ++n) FIBND[n] = 1.0, SHEND[n + 2 * np] = 1.0;
  auto run = [&](int ipenalty, std::vector<double>& S, std::vector<double>& RG) {
    restart();
    auto d = plain_material(K);
    d.IPENALTYH = ipenalty;
    d.penalty = p;
    read(d.text());
    SPRSOL.INDSPA = 1;
    RG.assign(3 * np, 0.0);
    S.assign(9 * np * np, 0.0);
    const MuscleLoopArgs a{.IDS2 = IDS2.data(), .CORD = m.cord.data(), .NEL = m.nel.data(), .RG = RG.data(),
                           .TRSOL = TRSOL.data(), .VLSOL = VLSOL.data(), .FIBND = FIBND.data(),
                           .SHEND = SHEND.data(), .LEVND = LEVND.data(), .SHLND = SHLND.data(), .MODSOL = 16,
                           .ISOLKS = 1, .NP = np, .NET = 1, .NNOD = 8, .NDIM = 8, .IIZLAZ = LISTING,
                           .DTSOL = 2.0, .IFIBIN = 2};
    console_of([&] {
      SOLLPH(a);
      for (int i = 0; i < 3 * np; ++i)
        for (int j = 0; j < 3 * np; ++j) S[i + 3 * np * j] = sparse_value(i + 1, j + 1);
      sparse_kill();
    });
  };
  std::vector<double> K0, R0, K1, R1;
  run(0, K0, R0);
  run(1, K1, R1);
  auto cder = [&](int n, int i) { return (2.0 * m.x(n, i) - 1.0) / 4.0; };
  for (int n = 1; n <= np; ++n)
    for (int i = 0; i < 3; ++i) {
      const int r = 3 * (n - 1) + i;
      EXPECT_NEAR(R1[r] - R0[r], -p * 3.0 * cder(n, i), 1e-9) << r;
      for (int k = 1; k <= np; ++k)
        for (int j = 0; j < 3; ++j) {
          const int c = 3 * (k - 1) + j;
          EXPECT_NEAR(K1[r + 3 * np * c] - K0[r + 3 * np * c], p * cder(n, i) * cder(k, j), 1e-9) << r << "," << c;
        }
    }
}

// Free contraction: no load, the active stress ACTA + ACTB lambda along the
// fibre balances the passive K (lambda - 1): lambda = (K - ACTA) / (K + ACTB).
TEST_F(MuscleStep, FreeContractionUnderActiveStress) {
  for (const Cell cell : {Cell::Tet4, Cell::Hex8}) {
    SCOPED_TRACE(test::solid::nodes_of(cell));
    restart();
    auto p = bar(cell, 0.0, plain_material(K));
    activation(2.0, 0.25);
    p.a.LMAX = LMAX;
    console_of([&] { SOLTET(p.a); });
    EXPECT_NEAR(SOLACT.ACTA, 1.5, 1e-14);
    EXPECT_NEAR(SOLACT.ACTB, 0.5, 1e-14);
    const double lambda = (K - 1.5) / (K + 0.5);
    EXPECT_LT(deviation(p, lambda), 1e-9);
  }
}

// A step that would drop its loads stops. DTSOL = 0 scales the muscle's
// matrix to nothing: refused before any work, as SOLDRV refuses DT = 0.
// Curves that all start slack give the bar no stiffness at rest: the loaded
// equations have a zero diagonal, and the solve stops naming them instead
// of returning TRSOL = 0 with the table row of a converged step.
TEST_F(MuscleStep, DroppedLoadsStop) {
  test::muscle::MaterialDeck slack = plain_material(K);
  slack.stretch[0].fibre = {{1.0, {{1.0, 0.0}, {1.1, 0.0}, {2.0, 18.0}}}};
  slack.stretch[0].sheet = slack.stretch[0].fibre;
  for (auto& c : slack.shear[0].curves) c.points = {{0.0, 0.0}, {0.1, 0.0}, {1.0, 9.0}};
  for (const Cell cell : {Cell::Tet4, Cell::Hex8})
    for (int path = 0; path < 2; ++path) {
      SCOPED_TRACE(std::to_string(test::solid::nodes_of(cell)) + " nodes, path " + std::to_string(path));
      restart();
      auto p = bar(cell, 2.0, plain_material(K));
      SPRSOL.INDSPA = path;
      p.a.NOSKYL = path;
      p.a.DTSOL = 0.0;
      const std::int32_t kind = p.m.rec(1, 11);
      const auto s = stop_of([&] { SOLTET(p.a); });
      EXPECT_EQ(s.status, EXIT_INPUT);
      EXPECT_NE(s.console.find("SOLTET: DTSOL = 0"), std::string::npos) << s.console;
      EXPECT_EQ(p.m.rec(1, 11), kind);  // before any work

      restart();
      auto q = bar(cell, 2.0, slack);
      SPRSOL.INDSPA = path;
      q.a.NOSKYL = path;
      const auto t = stop_of([&] { SOLTET(q.a); });
      EXPECT_EQ(t.status, EXIT_FATAL);
      EXPECT_NE(t.console.find("SOLID SOLVE: "), std::string::npos) << t.console;
      EXPECT_NE(t.console.find("EQUATION(S) WITH NO STIFFNESS (ZERO DIAGONAL) CARRY A LOAD: "), std::string::npos)
          << t.console;
      EXPECT_EQ(t.console.find("VTOT"), std::string::npos) << t.console;  // no converged row
    }
}

// A time function at rest (0 from t = 0 to 100, at TIME = 0.5) with K = 0 in
// the saturation law c = P(1,3) G / (K + G), 0 / 0 there: c is its limit
// P(1,3), the law's value for every G > 0, and the bar contracts freely
// under it (lambda = (K - ACTA) / (K + ACTB)) instead of a NaN activation
// stopped as a Jacobian.
TEST_F(MuscleStep, ActivationAtRestWithoutSaturationConstant) {
  for (const Cell cell : {Cell::Tet4, Cell::Hex8}) {
    SCOPED_TRACE(test::solid::nodes_of(cell));
    restart();
    auto p = bar(cell, 0.0, plain_material(K));
    activation(2.0, 0.25);
    double* P = reals(MODTAB.LMODPT[MODEL_ACTIVATION - 1]);
    P[1] = 0.0;  // K
    P[3] = 2.0;  // exponent
    P[7] = P[9] = 0.0;  // the function at rest: (0, 0), (100, 0)
    p.a.LMAX = LMAX;
    p.a.TIME = 0.5;
    console_of([&] { SOLTET(p.a); });
    EXPECT_EQ(SOLACT.ACTA, 3.0);
    EXPECT_EQ(SOLACT.ACTB, 1.0);
    EXPECT_LT(deviation(p, (K - 3.0) / (K + 1.0)), 1e-9);
  }
}

// The bar in a unit 1.0E5 times smaller (loads by the area, 1.0E-10): the
// muscle loops' element checks are relative to the element's size, and the
// convergence floors to the step's velocity scale (the bar's length over
// DTSOL), so the bar lands on the same stretch. On the curve (1, 0), (1.05,
// 0.25), (1.2, 5), (3, 100) the step takes three corrections; with DTSOL =
// 100 in the small unit its velocities (1E-7) lay below the fixed floor
// 1.0E-6 of the norms, which passed it at the first, stretch 1.14316.
TEST_F(MuscleStep, ScaledBarSolves) {
  test::muscle::MaterialDeck curved = plain_material(K);
  curved.stretch[0].fibre = {{1.0, {{1.0, 0.0}, {1.05, 0.25}, {1.2, 5.0}, {3.0, 100.0}}}};
  const struct {
    const char* what;
    const test::muscle::MaterialDeck* deck;
    double scale, DTSOL;
  } cases[] = {
      {"linear curve, 1E-5", nullptr, 1.0e-5, 1.0},
      {"bent curve, unit scale", &curved, 1.0, 100.0},
      {"bent curve, 1E-3", &curved, 1.0e-3, 100.0},
      {"bent curve, 1E-5", &curved, 1.0e-5, 100.0},
      {"bent curve, 1E-5, DTSOL 1", &curved, 1.0e-5, 1.0},
  };
  for (const auto& c : cases)
    for (const Cell cell : {Cell::Tet4, Cell::Hex8}) {
      SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(test::solid::nodes_of(cell)) + " nodes");
      restart();
      auto p = bar(cell, 2.0, c.deck ? *c.deck : plain_material(K));
      for (double& x : p.m.cord) x *= c.scale;
      for (double& f : p.FSOL) f *= c.scale * c.scale;
      p.a.DTSOL = c.DTSOL;
      if (c.deck) p.a.MAXIT = 30, p.a.TOLSOL = 1e-8;
      const std::string console = console_of([&] { SOLTET(p.a); });
      const double stress = 2.0 / (cell == Cell::Tet4 ? TET_VOLUME : 1.0);
      const double lambda = c.deck ? 1.05 + (stress - 0.25) * 0.15 / 4.75 : 1.0 + stress / K;
      EXPECT_LT(deviation(p, lambda), 1e-9 * c.scale) << console;
    }
}

// MAXIT = 0: one solve, the limit message on the listing, a fatal stop;
// TIME is the caller's after any call.
TEST_F(MuscleStep, IterationLimitAndTime) {
  auto p = bar(Cell::Tet4, 1.0, plain_material(K));
  p.a.MAXIT = 0;
  p.a.TIME = 3.25;
  const auto s = stop_of([&] { SOLTET(p.a); });
  EXPECT_EQ(s.status, EXIT_FATAL);
  EXPECT_EQ(p.a.TIME, 3.25);
  EXPECT_NE(listing().find(" MAX NUMBER OF ITERATIONS FOR SOILD THETRA MODEL IS REACHED - STOP"), std::string::npos);
  EXPECT_EQ(listing().find("ITERATION    1"), std::string::npos);
}

// Two steps of a bar of two hexahedra (a third beside it), the second with
// twice the load: the convergence and displacement tables as printed after
// the material's echo, with the caller's TIME. A linear fibre curve and a
// homogeneous field: each step converges at its first correction.
TEST_F(MuscleStep, TablesOfATwoStepRun) {
  auto p = bar(Cell::Hex8, 1.0, plain_material(K), 3, 1, 1);
  p.a.TOLSOL = 1e-6;
  for (int step = 1; step <= 2; ++step) {
    p.a.KKORAK = step;
    p.a.TIME = 0.5 * step;
    console_of([&] { SOLTET(p.a); });
    EXPECT_EQ(p.a.TIME, 0.5 * step);
    for (double& f : p.FSOL) f *= 2.0;
    for (int q = 0; q < 3 * p.m.np; ++q) seg.X0SOL[q] = seg.TRSOL[q], seg.VLSOL[q] = 0.0;
  }
  fio::close_unit(LISTING);
  const std::string all = listing();
  const std::string got = all.substr(std::min(all.size(), all.find("\n          STEP   ITER")));
  std::ifstream in(std::string(GOLT_SOURCE_DIR) + "/tests/solid/muscle/golden/two_steps.lst");
  std::stringstream want;
  want << in.rdbuf();
  // Norms at round-off level (below 1.0E-11) differ between builds.
  const std::regex roundoff(R"(\d\.\d{4}D-(1[2-9]|[2-9]\d))");
  EXPECT_EQ(std::regex_replace(got, roundoff, "ROUNDOFF"), std::regex_replace(want.str(), roundoff, "ROUNDOFF"))
      << got;
}

// Each refusal of the muscle set-up, before any work, names what is missing.
TEST_F(MuscleStep, Refusals) {
  struct Case {
    const char* what;
    void (*spoil)(test::solid::SoltetCall&);
    const char* text;
  } cases[] = {
      {"no directions gathered", [](test::solid::SoltetCall&) { SOLSEG.IFIBIN = 0; }, "IFIBIN = 0"},
      {"no fibre segment layout", [](test::solid::SoltetCall&) { SOLSEG.ISOLKS = 0; }, "ISOLKS = 0"},
      {"no sheet directions", [](test::solid::SoltetCall&) { SOLSEG.LSHEND = 0; }, "LSHEND = 0"},
      {"no levels", [](test::solid::SoltetCall&) { SOLSEG.LLEVND = 0; }, "LLEVND = 0"},
      {"no update array", [](test::solid::SoltetCall&) { SOLSEG.LSOLID = 0; }, "LSOLID = 0"},
      {"NEQSOL not the equations", [](test::solid::SoltetCall&) { SOLSEG.NEQSOL += 1; }, "NEQSOL"},
      {"no material", [](test::solid::SoltetCall&) { HOLZMT.LSTRL = 0; }, "NO HEART-MUSCLE MATERIAL"},
      {"hysteretic without factors", [](test::solid::SoltetCall&) { HOLZMT.ISTRTYPE = 1; }, "HYSTERETIC"},
      {"5-node tetrahedra", [](test::solid::SoltetCall& p) { p.a.NNOD = 5; }, "NO ELEMENT LOOP FOR MODSOL = 16"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    restart();
    auto p = bar(Cell::Tet4, 1.0, plain_material(K));
    c.spoil(p);
    const std::int32_t kind = p.m.rec(1, 11);
    const auto s = stop_of([&] { SOLTET(p.a); });
    EXPECT_EQ(s.status, EXIT_INPUT);
    EXPECT_NE(s.console.find(c.text), std::string::npos) << s.console;
    if (std::string(c.text) != "NEQSOL") { EXPECT_EQ(p.m.rec(1, 11), kind); }  // before any work
  }
}

// Zero fibre directions stop the run at the first element, naming it.
TEST_F(MuscleStep, ZeroFibreNamesTheElement) {
  auto p = bar(Cell::Hex8, 1.0, plain_material(K));
  for (int n = 0; n < p.m.np; ++n) seg.FIBND[n] = 0.0;
  const auto s = stop_of([&] { SOLTET(p.a); });
  EXPECT_EQ(s.status, EXIT_FATAL);
  EXPECT_NE(s.console.find("HOLZGP: ELEMENT 1: THE FIBRE DIRECTION AT A POINT IS ZERO"), std::string::npos)
      << s.console;
}

// One numbering: SOLTET copies its equation numbers into the array at
// LSOLID, so that a caller need not number twice.
TEST_F(MuscleStep, UpdateReadsTheDriversNumbering) {
  auto p = bar(Cell::Tet4, 1.0, plain_material(K));
  for (int q = 0; q < 3 * p.m.np; ++q) seg.IDS2[q] = -3;
  console_of([&] { SOLTET(p.a); });
  for (int q = 0; q < 3 * p.m.np; ++q) EXPECT_EQ(seg.IDS2[q], p.IDSOL[q]);
  EXPECT_LT(deviation(p, 1.0 + 1.0 / TET_VOLUME / K), 1e-9);
}

// The loops called directly refuse DTSOL = 0 too: it would scale every
// element matrix to zero, on either element kind.
TEST_F(MuscleStep, LoopsRefuseAZeroMatrixFactor) {
  read(plain_material(K).text());
  SPRSOL.INDSPA = 1;
  for (const Cell cell : {Cell::Tet4, Cell::Hex8}) {
    SCOPED_TRACE(test::solid::nodes_of(cell));
    auto m = test::solid::box_mesh(cell, 1, 1, 1, 1.0, 1.0, 1.0, [](int, int, int) { return 2; });
    const int np = m.np;
    std::vector<std::int32_t> IDS2(3 * np), LEVND(3 * np, 1), SHLND(np, 1);
    std::vector<double> TRSOL(3 * np), VLSOL(3 * np), RG(3 * np), FIBND(3 * np), SHEND(3 * np);
    for (int q = 0; q < 3 * np; ++q) IDS2[q] = q + 1;
    for (int n = 0; n < np; ++n) FIBND[n] = 1.0, SHEND[n + 2 * np] = 1.0;
    const MuscleLoopArgs a{.IDS2 = IDS2.data(), .CORD = m.cord.data(), .NEL = m.nel.data(), .RG = RG.data(),
                           .TRSOL = TRSOL.data(), .VLSOL = VLSOL.data(), .FIBND = FIBND.data(),
                           .SHEND = SHEND.data(), .LEVND = LEVND.data(), .SHLND = SHLND.data(), .MODSOL = 16,
                           .ISOLKS = 1, .NP = np, .NET = m.net, .NNOD = m.nnod, .NDIM = m.nnod, .IIZLAZ = LISTING,
                           .DTSOL = 0.0, .IFIBIN = 2};
    const auto s = stop_of([&] { cell == Cell::Tet4 ? MUSLP(a) : SOLLPH(a); });
    EXPECT_EQ(s.status, EXIT_INPUT);
    EXPECT_NE(s.console.find(std::string(cell == Cell::Tet4 ? "MUSLP" : "SOLLPH") + ": DTSOL = 0"), std::string::npos)
        << s.console;
  }
}

// Direct calls of the loops refuse what they cannot integrate.
TEST_F(MuscleStep, LoopRefusals) {
  std::vector<double> AU(4), RG(4);
  std::vector<std::int32_t> MAXA(5);
  MuscleLoopArgs a{.MAXA = MAXA.data(), .AU = AU.data(), .RG = RG.data(), .MODSOL = 16, .NNOD = 8, .NDIM = 8};
  struct Case {
    const char* what;
    void (*call)(const MuscleLoopArgs&);
    std::int32_t NNOD, MODSOL;
    const char* text;
  } cases[] = {
      {"MUSLP with hexahedra", MUSLP, 8, 16, "MUSLP: 8 NODES PER ELEMENT"},
      {"SOLLPH with tetrahedra", SOLLPH, 4, 16, "SOLLPH: 4 NODES PER ELEMENT"},
      {"SOLLPH elastic", SOLLPH, 8, 1, "SOLLPH: MODSOL = 1"},
      {"MUSLP without material model", MUSLP, 4, 7, "MUSLP: MODSOL = 7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    a.NNOD = c.NNOD, a.MODSOL = c.MODSOL;
    const auto s = stop_of([&] { c.call(a); });
    EXPECT_EQ(s.status, EXIT_INPUT);
    EXPECT_NE(s.console.find(c.text), std::string::npos) << s.console;
  }
}

}  // namespace
}  // namespace golt
