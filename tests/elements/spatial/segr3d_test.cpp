// The segregated tetrahedral loop SEGR3D and the one-tetrahedron element
// TETEL1: single passes on a box of 10-node cells against the exact plane
// Poiseuille solution on every assembly route, the pass codes that form
// nothing, the passes TETEL1 serves (what reaches the global system), the
// cell loops WEDG3D and WEDS3D over TETEL1 against the tetrahedra of their
// rows, and whole METOD = 4 decks through the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/common_records.hpp"
#include "driver/program_reset.hpp"
#include "base/control_blocks.hpp"
#include "driver/equation_numbering.hpp"
#include "base/platform/stop.hpp"
#include "elements/spatial/cell_loop.hpp"
#include "elements/spatial/cell_rows.hpp"
#include "elements/spatial/segr3d.hpp"
#include "solvers/mumps_bridge.hpp"
#include "solvers/skyline_profile.hpp"
#include "solvers/skyline_symmetric.hpp"
#include "solvers/skyline_unsymmetric.hpp"
#include "solvers/sparse_assembler/sparse_assembler.hpp"
#include "support/plane_deck.hpp"
#include "support/spatial_deck.hpp"
#include "support/test_support.hpp"

namespace golt {
namespace {

enum class Route { Unsymmetric, Symmetric, Sparse };

// The arrays and step context of a box of SpatialDeck cells, numbered for one
// pass at a time as the driver numbers them.
struct SpatialProblem {
  test::SpatialDeck d;
  int N = 4, NP = 0, NET = 0, NEQ = 0, NWK = 0, ND = 0;
  ICONTR ic{};
  RCONTR rc{};
  std::vector<std::int32_t> code, ID, NEL, NGPSIL, ITFMAX, MAXA, MHT, INDEL, NZAD;
  std::vector<double> GNODE, CCORD, CORD, TABF, SKE, SHEAR, AU, AL, R, ZADVR;
  std::vector<std::array<double, 3>> xyz;
  double DT[1] = {1.0};
  StepContext s;
  IterationState it;
  Route route = Route::Unsymmetric;
  std::unique_ptr<test::TempDir> workdir;

  // `fixed(x, y, z, dof)`: the codes as read (the pressure codes too).
  SpatialProblem(const test::SpatialDeck& deck,
                 const std::function<bool(double, double, double, int)>& fixed)
      : d(deck), N(deck.kind), NP(deck.np()), NET(deck.net()) {
    xyz = d.coordinates();
    CCORD.resize(3 * NP);
    for (int n = 0; n < NP; ++n)
      for (int k = 0; k < 3; ++k) CCORD[3 * n + k] = xyz[n][k];
    CORD = CCORD;
    NEL.assign(static_cast<std::size_t>(N + 1) * NET, 0);
    int e = 0;
    for (const auto& c : d.cells()) {
      for (int j = 0; j < N; ++j) NEL[(N + 1) * e + j] = c.n[j];
      ++e;
    }
    code.assign(6 * NP, 0);
    GNODE.assign(12 * NP, 0.0);
    for (int n = 0; n < NP; ++n) {
      for (int k = 1; k <= 4; ++k) code[6 * n + k - 1] = fixed(xyz[n][0], xyz[n][1], xyz[n][2], k) ? 1 : 0;
      code[6 * n + 4] = code[6 * n + 5] = 1;
    }
    reset_common_records();
    MATPRP.NMATT = 1;
    ND = 4 * N + (N == 11 ? 11 : 4);
  }
  double& cur(int n, int k) { return GNODE[1 + 2 * ((k - 1) + 6 * (n - 1))]; }
  double& prev(int n, int k) { return GNODE[2 * ((k - 1) + 6 * (n - 1))]; }

  // The context for route r; material rho, mu; penalty factor lambda.
  void setup(Route r, double rho, double mu, double lambda = 0.0) {
    route = r;
    SOLFLG.INDSYM = r == Route::Symmetric ? 1 : 0;
    SPRSOL.INDSPA = r == Route::Sparse ? 1 : 0;
    INDEL.assign(NP, 0);
    SKE.assign(static_cast<std::size_t>(ND) * ND, 0.0);
    SHEAR.assign(3 * NP, 0.0);
    ITFMAX = {2};
    TABF = {0.0, 1.0, 1.0e6, 1.0};
    ID.assign(6 * NP, 0);
    ic = ICONTR{};
    ic.NETIP = 3;
    ic.IIZLAZ = 6;
    ic.NPT = NP;
    ic.NDIM = N;
    ic.NDES = ND;
    ic.NET = NET;
    ic.MAXSIL = static_cast<std::int32_t>(NGPSIL.size() / 8);
    ic.NTABFT = 1;
    ic.NUMZAD = 0;
    ic.NSTAC = 1;
    ic.KKORAK = 1;
    rc = RCONTR{};
    rc.PENALT = lambda;
    rc.GUSM = rho;
    rc.AMI = mu;
    s.ic = &ic;
    s.rc = &rc;
    s.IPER = 1;
    s.DT = DT;
    s.step.period = 1, s.step.DT = DT[0];
    s.NEL = NEL.data();
    s.CCORD = CCORD.data();
    s.CORD = CORD.data();
    s.GNODE = GNODE.data();
    s.IDKOD = code.data();
    s.NGPSIL = NGPSIL.empty() ? nullptr : NGPSIL.data();
    s.TABF = TABF.data();
    s.ITFMAX = ITFMAX.data();
    s.INDEL = INDEL.data();
    s.SKE = SKE.data();
    s.SHEAR = SHEAR.data();
    it = IterationState{};
    it.ALFA = 1.0;
  }

  // Numbers the unknowns of pass `code` and builds the profile.
  void number_for_pass(int pass) {
    number_pass(ID.data(), code.data(), NP, pass, NEQ);
    MAXA.assign(NEQ + 2, 0);
    MHT.assign(NEQ + 2, 0);
    if (route == Route::Unsymmetric)
      MAXATE(MAXA.data(), MHT.data(), ID.data(), NEL.data(), NET, N, NEQ, NWK, 6, N + 1, 6);
    else if (route == Route::Symmetric)
      MAXATS(MAXA.data(), MHT.data(), ID.data(), NEL.data(), NET, N, NEQ, NWK, 6);
    else
      NWK = 1;
    AU.assign(NWK, 0.0);
    AL.assign(NWK, 0.0);
    R.assign(std::max(NEQ, 1), 0.0);
    ic.NEQF = NEQ;
    ic.NWKF = NWK;
    s.ID = ID.data();
    s.MAXA = MAXA.data();
    s.MHT = MHT.data();
    s.AU = AU.data();
    s.AL = AL.data();
    s.R = R.data();
    it.NEQ = NEQ;
    it.NWK = NWK;
    it.IPCODE = pass;
  }

  void solve() {
    if (route == Route::Sparse) {
      if (!workdir) workdir = std::make_unique<test::TempDir>();
      std::int32_t nz = 0;
      sparse_count(nz);
      sparse_write();
      sparse_kill();
      MUMINI(NEQ, nz);
      MUMRDM(nz);
      MUMFAC(MUMPAR);
      MUMSOL(R.data());
      MUMKIL();
    } else if (route == Route::Symmetric) {
      SACTCL(AU.data(), R.data(), MAXA.data(), NEQ, NWK, 1);
      SACTCL(AU.data(), R.data(), MAXA.data(), NEQ, NWK, 2);
    } else {
      UACTCL(AU.data(), AL.data(), R.data(), MAXA.data(), NEQ, 1);
      UACTCL(AU.data(), AL.data(), R.data(), MAXA.data(), NEQ, 2);
    }
  }

  // Largest |solution - exact| over the numbered degree of freedom k.
  double pass_error(int k, const std::function<double(const std::array<double, 3>&)>& exact) {
    double err = 0.0;
    for (int n = 1; n <= NP; ++n) {
      const std::int32_t e = ID[6 * (n - 1) + k - 1];
      if (e != 0) err = std::max(err, std::fabs(R[e - 1] - exact(xyz[n - 1])));
    }
    return err;
  }
};

// Plane Poiseuille along x in the box [0,2] x [0,1] x [0,1]: u = 4 y (1 - y),
// p = 8 mu (L - x); walls y = 0 and y = 1, the inlet x = 0 with the exact u,
// v = 0 there too, w = 0 on every face but the outlet, p = 0 at the outlet.
constexpr double L = 2.0, MU = 0.5;
double u_exact(const std::array<double, 3>& x) { return 4.0 * x[1] * (1.0 - x[1]); }
double p_exact(const std::array<double, 3>& x) { return 8.0 * MU * (L - x[0]); }

SpatialProblem channel(int kind) {
  test::SpatialDeck d;
  d.kind = kind;
  d.nx = 2, d.ny = 2, d.nz = 1;
  d.Lx = L;
  SpatialProblem p(d, [](double x, double y, double z, int k) {
    const bool inlet = test::near(x, 0.0), wall = test::near(y, 0.0) || test::near(y, 1.0);
    const bool side = test::near(z, 0.0) || test::near(z, 1.0);
    if (k == 1 || k == 2) return inlet || wall;
    if (k == 3) return inlet || wall || side;
    return test::near(x, L);
  });
  // Pressures only at the corners of 10-node cells.
  if (kind == 10)
    for (int n = 1; n <= p.NP; ++n)
      if (!p.d.pressure_node(n)) p.code[6 * (n - 1) + 3] = 1;
  for (int n = 1; n <= p.NP; ++n)
    if (p.code[6 * (n - 1)] != 0) p.cur(n, 1) = u_exact(p.xyz[n - 1]);
  return p;
}

class Segr3dPass : public ::testing::TestWithParam<Route> {};

TEST_P(Segr3dPass, SinglePassesOfPoiseuilleOn10NodeCells) {
  // The x pass under the exact pressure gives the exact velocity.
  {
    SpatialProblem p = channel(10);
    for (int n = 1; n <= p.NP; ++n) p.cur(n, 4) = p_exact(p.xyz[n - 1]);
    p.setup(GetParam(), 0.0, MU);
    p.number_for_pass(1);
    ASSERT_GT(p.NEQ, 0);
    SEGR3D(p.s, p.it);
    p.solve();
    EXPECT_LT(p.pass_error(1, u_exact), 1e-12);
    EXPECT_EQ(p.it.element_counter, p.NET + 1);
  }
  // The pressure pass keeps the exact pressure of the exact state (from
  // zero pressures it gives the pressure correction of the element-summed
  // balance, not the exact pressure).
  {
    SpatialProblem p = channel(10);
    for (int n = 1; n <= p.NP; ++n) {
      p.cur(n, 1) = u_exact(p.xyz[n - 1]);
      p.cur(n, 4) = p_exact(p.xyz[n - 1]);
    }
    p.setup(GetParam(), 0.0, MU);
    p.number_for_pass(0);
    ASSERT_GT(p.NEQ, 0);
    SEGR3D(p.s, p.it);
    p.solve();
    EXPECT_LT(p.pass_error(4, p_exact), 1e-11);
  }
  // The y and z passes of the exact state keep zero.
  for (int pass : {2, 3}) {
    SpatialProblem p = channel(10);
    for (int n = 1; n <= p.NP; ++n) {
      p.cur(n, 1) = u_exact(p.xyz[n - 1]);
      p.cur(n, 4) = p_exact(p.xyz[n - 1]);
    }
    p.setup(GetParam(), 0.0, MU);
    p.number_for_pass(pass);
    ASSERT_GT(p.NEQ, 0);
    SEGR3D(p.s, p.it);
    p.solve();
    EXPECT_LT(p.pass_error(pass, [](const std::array<double, 3>&) { return 0.0; }), 1e-12) << pass;
  }
}

INSTANTIATE_TEST_SUITE_P(Routes, Segr3dPass,
                         ::testing::Values(Route::Unsymmetric, Route::Symmetric, Route::Sparse));

TEST(Segr3dPass, RoundsFromRestReachTheBodyForceDrivenChannel) {
  // The channel driven by the body force rho g = 8 mu along x, open at both
  // ends (p = 0 there, v = w = 0): u = 4 y (1 - y) and p = 0. Rounds of the
  // four passes from rest with rho = 1, each pass's solution taken as the new
  // values, reach it and stay there. (The passes impose no continuity of
  // their own: they reach a flow whose pressure the boundary values fix.)
  test::SpatialDeck d;
  d.kind = 10;
  d.nx = 2, d.ny = 2, d.nz = 1;
  d.Lx = L;
  SpatialProblem p(d, [](double x, double y, double z, int k) {
    const bool end = test::near(x, 0.0) || test::near(x, L), wall = test::near(y, 0.0) || test::near(y, 1.0);
    const bool side = test::near(z, 0.0) || test::near(z, 1.0);
    if (k == 1) return wall;
    if (k == 2) return wall || end;
    if (k == 3) return wall || end || side;
    return end;
  });
  for (int n = 1; n <= p.NP; ++n)
    if (!p.d.pressure_node(n)) p.code[6 * (n - 1) + 3] = 1;
  auto gap = [&] {
    double g = 0.0;
    for (int n = 1; n <= p.NP; ++n) {
      g = std::max(g, std::fabs(p.cur(n, 1) - u_exact(p.xyz[n - 1])));
      g = std::max(g, std::fabs(p.cur(n, 2)) + std::fabs(p.cur(n, 3)) + std::fabs(p.cur(n, 4)));
    }
    return g;
  };
  for (int round = 0; round < 3; ++round) {
    for (int pass = 0; pass <= 3; ++pass) {
      p.setup(Route::Unsymmetric, 1.0, MU);
      p.rc.FB2 = 8.0 * MU;
      p.number_for_pass(pass);
      SEGR3D(p.s, p.it);
      p.solve();
      const int k = pass == 0 ? 4 : pass;
      for (int n = 1; n <= p.NP; ++n)
        if (const int e = p.ID[6 * (n - 1) + k - 1]) p.cur(n, k) = p.R[e - 1];
    }
    EXPECT_LT(gap(), 1e-11) << "round " << round;
  }
}

TEST(Segr3dPass, RoundsFromRestBuildThePressureOfTheChannel) {
  // The channel fed at the inlet with the exact profile, p = 0 at the outlet:
  // from rest the pressure corrections of the continuity residual build the
  // pressure drop, the gap to the exact state shrinking every round after
  // the first (by about 4 % a round on this coarse mesh).
  SpatialProblem p = channel(10);
  auto gap = [&] {
    double g = 0.0;
    for (int n = 1; n <= p.NP; ++n) {
      g = std::max(g, std::fabs(p.cur(n, 1) - u_exact(p.xyz[n - 1])));
      g = std::max(g, std::fabs(p.cur(n, 2)) + std::fabs(p.cur(n, 3)));
      if (p.d.pressure_node(n)) g = std::max(g, std::fabs(p.cur(n, 4) - p_exact(p.xyz[n - 1])) / 8.0);
    }
    return g;
  };
  double last = gap();
  for (int round = 0; round < 40; ++round) {
    for (int pass = 0; pass <= 3; ++pass) {
      p.setup(Route::Unsymmetric, 1.0, MU);
      p.number_for_pass(pass);
      SEGR3D(p.s, p.it);
      p.solve();
      const int k = pass == 0 ? 4 : pass;
      for (int n = 1; n <= p.NP; ++n)
        if (const int e = p.ID[6 * (n - 1) + k - 1]) p.cur(n, k) = p.R[e - 1];
    }
    const double now = gap();
    // (The first round moves the velocities away from rest before any
    // pressure has formed.)
    if (round > 0) {
      EXPECT_LT(now, last) << "round " << round;
    }
    last = now;
  }
  EXPECT_LT(last, 0.25);
}

TEST(Segr3dPass, PassCodesFourAndFiveFormNothing) {
  SpatialProblem p = channel(10);
  for (int n = 1; n <= p.NP; ++n) p.cur(n, 4) = p_exact(p.xyz[n - 1]);
  p.setup(Route::Unsymmetric, 0.0, MU);
  p.number_for_pass(1);
  for (int code : {4, 5}) {
    p.it.IPCODE = code;
    SEGR3D(p.s, p.it);
    for (double a : p.AU) EXPECT_EQ(a, 0.0);
    for (double r : p.R) EXPECT_EQ(r, 0.0);
  }
}

// TETEL1 on one tetrahedron of a box of 4-node cells, against SEGR3D on a
// mesh of that cell alone: with a uniform velocity (no Newton part) the two
// assemble the same system in every pass; the passes TETEL1 serves put only
// their own terms into the system.
struct OneTet {
  SpatialProblem p;
  explicit OneTet(const std::function<bool(double, double, double, int)>& fixed)
      : p(box(), fixed) {
    // Keep the first cell only: its four corners are nodes 1..4 of a mesh of
    // its own.
    const auto cell = p.d.cells()[0];
    std::vector<std::array<double, 3>> c(4);
    for (int i = 0; i < 4; ++i) c[i] = p.xyz[cell.n[i] - 1];
    p.NP = 4;
    p.NET = 1;
    p.xyz = c;
    p.CCORD.assign(12, 0.0);
    for (int i = 0; i < 4; ++i)
      for (int k = 0; k < 3; ++k) p.CCORD[3 * i + k] = c[i][k];
    p.CORD = p.CCORD;
    p.NEL = {1, 2, 3, 4, 0};
    p.code.assign(24, 0);
    p.GNODE.assign(48, 0.0);
    for (int n = 0; n < 4; ++n) {
      for (int k = 1; k <= 4; ++k) p.code[6 * n + k - 1] = fixed(c[n][0], c[n][1], c[n][2], k) ? 1 : 0;
      p.code[6 * n + 4] = p.code[6 * n + 5] = 1;
    }
  }
  static test::SpatialDeck box() {
    test::SpatialDeck d;
    d.nx = d.ny = d.nz = 1;
    return d;
  }
};

TEST(Tetel1, EqualsTheSegregatedElementLessTheNewtonBlocksInEveryPass) {
  const auto none = [](double, double, double, int) { return false; };
  const std::int32_t list[4] = {1, 2, 3, 4};
  struct Case {
    const char* what;
    double lambda;
    int pass;
    bool matrix, vector;  // whether anything reaches the system
  };
  // The cell loops call it with lambda < 1 (WEDG3D) and lambda >= 1 (WEDS3D).
  const Case cases[] = {
      {"WEDG3D pressure pass", 0.0, 0, true, true},
      {"WEDG3D x pass", 0.0, 1, true, true},
      {"WEDG3D z pass, with a small penalty", 0.5, 3, true, true},
      {"WEDS3D pressure pass: nothing", 1.0e6, 0, false, false},
      {"WEDS3D y pass", 1.0e6, 2, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<double> au[2], r[2];
    for (int which = 0; which < 2; ++which) {
      OneTet t(none);
      SpatialProblem& p = t.p;
      for (int n = 1; n <= 4; ++n) {
        p.cur(n, 1) = 0.3, p.cur(n, 2) = -0.2, p.cur(n, 3) = 0.1;  // uniform: no Newton part
        p.cur(n, 4) = 1.0 + n;
      }
      p.setup(Route::Unsymmetric, 1.0, 0.7, c.lambda);
      p.rc.FB2 = 2.0;
      p.rc.FB3 = 1.0;
      p.number_for_pass(c.pass);
      if (which == 0) SEGR3D(p.s, p.it);
      else TETEL1(p.s, p.it, 4, 1, 4, list);
      au[which] = p.AU;
      r[which] = p.R;
    }
    ASSERT_EQ(au[0].size(), au[1].size());
    double amax = 0.0, rmax = 0.0;
    for (std::size_t i = 0; i < au[0].size(); ++i) {
      EXPECT_NEAR(au[1][i], au[0][i], 1e-13);
      amax = std::max(amax, std::fabs(au[1][i]));
    }
    for (std::size_t i = 0; i < r[0].size(); ++i) {
      EXPECT_NEAR(r[1][i], r[0][i], 1e-13);
      rmax = std::max(rmax, std::fabs(r[1][i]));
    }
    EXPECT_EQ(amax > 0.0, c.matrix);
    EXPECT_EQ(rmax > 0.0, c.vector);
  }
}

TEST(Tetel1, NewtonBlocksAreTheOnlyDifferenceAndOtherMethodsAreRefused) {
  // A velocity with a gradient: SEGR3D's x-pass matrix carries rho H_I H_J
  // du/dx, TETEL1's does not; their difference is that block.
  const auto none = [](double, double, double, int) { return false; };
  const std::int32_t list[4] = {1, 2, 3, 4};
  std::vector<double> au[2];
  for (int which = 0; which < 2; ++which) {
    OneTet t(none);
    SpatialProblem& p = t.p;
    for (int n = 1; n <= 4; ++n) p.cur(n, 1) = 2.0 * p.xyz[n - 1][0];  // du/dx = 2
    p.setup(Route::Unsymmetric, 1.5, 0.7);
    p.number_for_pass(1);
    if (which == 0) SEGR3D(p.s, p.it);
    else TETEL1(p.s, p.it, 4, 1, 4, list);
    au[which] = p.AU;
  }
  // The Newton block rho du/dx M over rho = 1.5, du/dx = 2: its entries sum to
  // 1.5 * 2 * volume.
  double diff = 0.0;
  OneTet t(none);
  const auto& c = t.p.xyz;
  const double a[3] = {c[1][0] - c[0][0], c[1][1] - c[0][1], c[1][2] - c[0][2]};
  const double b[3] = {c[2][0] - c[0][0], c[2][1] - c[0][1], c[2][2] - c[0][2]};
  const double e[3] = {c[3][0] - c[0][0], c[3][1] - c[0][1], c[3][2] - c[0][2]};
  const double vol = std::fabs(a[0] * (b[1] * e[2] - b[2] * e[1]) - a[1] * (b[0] * e[2] - b[2] * e[0]) +
                               a[2] * (b[0] * e[1] - b[1] * e[0])) / 6.0;
  // The unsymmetric skyline holds the upper triangle with the diagonal in AU
  // and the lower one in AL: the upper triangle of a symmetric block sums to
  // (total + trace) / 2; M's trace is rho volume / 10 * 4.
  for (std::size_t i = 0; i < au[0].size(); ++i) diff += au[0][i] - au[1][i];
  const double total = 1.5 * 2.0 * vol, trace = 1.5 * 2.0 * vol * 4.0 / 10.0;
  // (FUNTE4's volume factor carries 1/6 in single precision.)
  EXPECT_NEAR(diff, (total + trace) / 2.0, 1e-7 * total);

  OneTet t2(none);
  t2.p.setup(Route::Unsymmetric, 1.0, 1.0);
  t2.p.number_for_pass(1);
  EXPECT_THROW(TETEL1(t2.p.s, t2.p.it, 1, 1, 4, list), RunStop);
}

// WEDG3D (6-node rows) and WEDS3D (8-node rows) on one prism and one
// tetrahedron row given with negative volume, against SEGR3D on the
// table of the three tetrahedra of the cut (1, 2, 3, 7), (1, 2, 7, 6),
// (1, 5, 6, 7) and the tetrahedron, each of positive volume: with a uniform
// velocity (no Newton part) every pass assembles the same system into the
// profile of the cell table (nothing in the pressure pass of WEDS3D).
TEST(CellLoops, PrismAndTetrahedronRowsAssembleTheirTetrahedraInEveryPass) {
  const auto none = [](double, double, double, int) { return false; };
  const std::vector<std::array<double, 3>> xyz = {{0, 0, 0},       {1, 0, 0},       {0, 1, 0},      {0.1, 0.1, 1},
                                                  {1.2, 0.1, 1.1}, {0.1, 1.0, 0.9}, {0.5, 0.5, 2.0}};
  // Rows in 6-node numbering: the prism (triangle 1-2-3 under 4-5-6), the
  // tetrahedron 4, 6, 5, 7 (negative volume as given).
  const int prism[6] = {1, 2, 3, 4, 5, 6}, tet[4] = {4, 6, 5, 7};
  auto oriented = [&xyz](std::array<int, 4> n) {
    double a[3][3];
    for (int k = 0; k < 3; ++k)
      for (int d = 0; d < 3; ++d) a[k][d] = xyz[n[k + 1] - 1][d] - xyz[n[0] - 1][d];
    const double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                       a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                       a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    if (det < 0.0) std::swap(n[1], n[2]);
    return n;
  };
  std::vector<std::int32_t> tets;
  for (const auto& t : {std::array<int, 4>{1, 2, 3, 6}, {1, 2, 6, 5}, {1, 4, 5, 6}, {4, 6, 5, 7}})
    for (int n : oriented(t)) tets.push_back(n);
  // Each tetrahedron row of the reference: four nodes and the material word.
  std::vector<std::int32_t> ref;
  for (int e = 0; e < 4; ++e) {
    for (int k = 0; k < 4; ++k) ref.push_back(tets[4 * e + k]);
    ref.push_back(0);
  }
  struct Case {
    const char* what;
    int N;
    double lambda;
    void (*loop)(StepContext&, IterationState&);
  } cases[] = {{"WEDG3D, 6-node rows", 6, 0.0, WEDG3D}, {"WEDS3D, 8-node rows", 8, 1.0e6, WEDS3D}};
  for (const Case& c : cases) {
    std::vector<std::int32_t> table;
    if (c.N == 6) {
      table.insert(table.end(), prism, prism + 6);
      table.push_back(0);
      table.insert(table.end(), tet, tet + 4);
      table.insert(table.end(), {0, 0, 0});
    } else {
      for (int k = 0; k < 8; ++k) table.push_back(prism[SIX_TO_EIGHT[k] - 1]);
      table.push_back(0);
      table.insert(table.end(), tet, tet + 4);
      table.insert(table.end(), {0, 0, 0, 0, 0});
    }
    for (int pass = 0; pass <= 3; ++pass) {
      SCOPED_TRACE(std::string(c.what) + ", pass " + std::to_string(pass));
      std::vector<double> au[2], al[2], r[2];
      for (int which = 0; which < 2; ++which) {
        SpatialProblem p(OneTet::box(), none);
        p.N = c.N;
        p.NP = 7;
        p.NET = 2;
        p.ND = 4 * c.N + 4;
        p.xyz = xyz;
        p.CCORD.clear();
        for (const auto& x : xyz) p.CCORD.insert(p.CCORD.end(), x.begin(), x.end());
        p.CORD = p.CCORD;
        p.NEL = table;
        p.code.assign(6 * 7, 0);
        for (int n = 0; n < 7; ++n) p.code[6 * n + 4] = p.code[6 * n + 5] = 1;
        p.GNODE.assign(12 * 7, 0.0);
        for (int n = 1; n <= 7; ++n) {
          p.cur(n, 1) = 0.3, p.cur(n, 2) = -0.2, p.cur(n, 3) = 0.1;
          p.cur(n, 4) = 1.0 + n * n;
        }
        p.setup(Route::Unsymmetric, 1.2, 0.7, c.lambda);
        p.rc.FB2 = 2.0;
        p.rc.FB3 = 1.0;
        ANCTRL.METOD = 4;
        p.number_for_pass(pass);  // the profile of the cell table
        if (which == 0) {
          p.NEL = ref;
          p.s.NEL = p.NEL.data();
          p.ic.NDIM = 4;
          p.ic.NET = 4;
          SEGR3D(p.s, p.it);
        } else {
          c.loop(p.s, p.it);
        }
        au[which] = p.AU;
        al[which] = p.AL;
        r[which] = p.R;
      }
      double amax = 0.0;
      for (double v : au[0]) amax = std::max(amax, std::fabs(v));
      // The pressure pass of the penalty form has nothing to form.
      EXPECT_EQ(amax > 0.0, c.lambda < 1.0 || pass > 0);
      ASSERT_EQ(au[1].size(), au[0].size());
      for (std::size_t i = 0; i < au[0].size(); ++i) {
        EXPECT_NEAR(au[1][i], au[0][i], 1e-12 * amax) << "AU " << i;
        EXPECT_NEAR(al[1][i], al[0][i], 1e-12 * amax) << "AL " << i;
      }
      double rmax = 0.0;
      for (double v : r[0]) rmax = std::max(rmax, std::fabs(v));
      for (std::size_t i = 0; i < r[0].size(); ++i) EXPECT_NEAR(r[1][i], r[0][i], 1e-12 * std::max(rmax, 1.0));
    }
  }
}

// Whole decks through the program: the end status, the console and the
// nodal x velocities.
struct Outcome {
  int status;
  std::string console;
  std::vector<double> u;
};
Outcome run_deck(const test::SpatialDeck& d) {
  test::TempDir dir;
  test::write_file(dir / "run.dat", d.text());
  testing::internal::CaptureStdout();
  Outcome r;
  r.status = test::run_deck_in_process("run.dat");
  r.console = testing::internal::GetCapturedStdout();
  for (int n = 1; n <= d.np(); ++n) r.u.push_back(test::node_value(n, 1));
  return r;
}

TEST(Segr3dRun, TenNodeDuctFromRestReachesTheCoupledSolution) {
  // The square duct of 10-node cells, 4 a side, driven by GX = 1 with p = 0
  // on both end faces. From rest the passes reach the coupled solution and
  // the run ends normally once one coupled iteration confirms the state;
  // its flow rate is the coupled one, within 1 % of the series value at
  // this mesh.
  test::SpatialDeck d = test::square_duct(10, 4, 1, 0.25, true);
  d.gx = 1.0;
  d.indspa = 1;
  d.epstr = 1e-6;
  const Outcome coupled = run_deck(d);
  ASSERT_EQ(coupled.status, 0);
  d.metod = 4;
  d.relaxw = 0.01;
  d.nprint = 5;
  d.periods = {{40, 1.0}};
  const Outcome seg = run_deck(d);
  ASSERT_EQ(seg.status, 0) << seg.console.substr(seg.console.size() > 2000 ? seg.console.size() - 2000 : 0);
  EXPECT_NE(seg.console.find("CHECK OF THE SEGREGATED STATE BY ONE COUPLED ITERATION"), std::string::npos);
  double umax = 0.0, gap = 0.0;
  for (std::size_t n = 0; n < seg.u.size(); ++n) {
    umax = std::max(umax, std::fabs(coupled.u[n]));
    gap = std::max(gap, std::fabs(seg.u[n] - coupled.u[n]));
  }
  EXPECT_GT(umax, 0.07);
  EXPECT_LT(gap, 1e-8 * umax);
  const double q = test::inlet_flow_rate(d, [&](int n) { return seg.u[n - 1]; });
  EXPECT_NEAR(q, 0.0351443, 1e-2 * 0.0351443);
}

TEST(Segr3dRun, AClosedBoxAtRestKeepsItsHeldPressureLevel) {
  // 10-node cells, every boundary velocity 0, the pressure held at the
  // level P at the origin: the fluid stays at rest with p = P. (The free
  // pressures had started at 0 with the held one at P: at P = 5 the fluid
  // reached |u| 0.04, and the runs ended "THE SEGREGATED PASSES DID NOT
  // CONVERGE".)
  for (const double P : {0.0, 5.0, 101325.0}) {
    SCOPED_TRACE("level " + std::to_string(P));
    test::SpatialDeck d;
    d.kind = 10;
    d.ipenal = 0;
    d.penalt = 0.0;
    d.material = 0;
    d.metod = 4;
    d.relaxw = 0.01;
    d.epstr = 1e-6;
    d.periods = {{20, 1.0}};
    d.fixed = [](double x, double y, double z, int k) {
      if (k <= 3)
        return test::near(x, 0.0) || test::near(x, 1.0) || test::near(y, 0.0) || test::near(y, 1.0) ||
               test::near(z, 0.0) || test::near(z, 1.0);
      return k == 4 && x == 0.0 && y == 0.0 && z == 0.0;
    };
    d.value = [P](double, double, double, int k) { return k == 4 ? P : 0.0; };
    const Outcome r = run_deck(d);
    ASSERT_EQ(r.status, 0) << test::tail(r.console);
    double u = 0.0, dp = 0.0;
    for (int n = 1; n <= d.np(); ++n) {
      for (int k = 1; k <= 3; ++k) u = std::max(u, std::fabs(test::node_value(n, k)));
      if (d.pressure_node(n)) dp = std::max(dp, std::fabs(test::node_value(n, 4) - P));
    }
    EXPECT_LT(u, 1e-15 * (1.0 + P));
    EXPECT_LT(dp, 1e-12 * (1.0 + P));
  }
}

TEST(Segr3dRun, AClosedBoxUnderGravityReachesTheHydrostaticState) {
  // 2 x 2 x 2 bricks of 10-node cells, every boundary velocity 0, the
  // pressure held at 0 at the origin, rho = 2, GZ = -3: the fluid comes to
  // rest with p = -6 z, as the coupled method gives it. The pressure pass
  // left out the node that fixes the level, so the uniform part of the free
  // pressures was corrected only through that node's neighbours: the pass
  // ratio stalled near 1E-3 and the run ended with status 1 at its last step.
  test::SpatialDeck d;
  d.kind = 10;
  d.ipenal = 0;
  d.penalt = 0.0;
  d.material = 0;
  d.metod = 4;
  d.relaxw = 0.01;
  d.epstr = 1e-4;
  d.nprint = 5;
  d.periods = {{250, 1.0}};
  d.dens = 2.0;
  d.gz = -3.0;
  d.fixed = [](double x, double y, double z, int k) {
    if (k <= 3)
      return test::near(x, 0.0) || test::near(x, 1.0) || test::near(y, 0.0) || test::near(y, 1.0) ||
             test::near(z, 0.0) || test::near(z, 1.0);
    return k == 4 && x == 0.0 && y == 0.0 && z == 0.0;
  };
  const Outcome r = run_deck(d);
  ASSERT_EQ(r.status, 0) << test::tail(r.console);
  EXPECT_NE(r.console.find("CHECK OF THE SEGREGATED STATE BY ONE COUPLED ITERATION"), std::string::npos);
  double u = 0.0, dp = 0.0;
  for (int n = 1; n <= d.np(); ++n) {
    for (int k = 1; k <= 3; ++k) u = std::max(u, std::fabs(test::node_value(n, k)));
    const double z = d.z((n - 1) / (d.gx_points() * d.gy_points()));
    if (d.pressure_node(n)) dp = std::max(dp, std::fabs(test::node_value(n, 4) + 6.0 * z));
  }
  // On the pressure's scale 6 and the velocity 6 L / mu it would drive.
  EXPECT_LT(dp, 1e-3 * 6.0);
  EXPECT_LT(u, 1e-3 * 6.0);
}

// The box of 2 x 2 x 2 bricks of 10-node cells in the mixed form at rho 2,
// GZ -1.5, mu 0.5, EPSTR 1E-6 (METOD 1; `passes` makes it METOD 4 with
// RELAXW 0.01 over 600 steps, printed every 10), its velocities fixed on
// the walls x, y = 0, 1 and z = 0, and on the lid z = 1 those `lid` names.
test::SpatialDeck gravity_box(const std::function<bool(int)>& lid,
                              const std::function<bool(double, double, double)>& held) {
  test::SpatialDeck d;
  d.kind = 10;
  d.ipenal = 0;
  d.penalt = 0.0;
  d.material = 0;
  d.epstr = 1e-6;
  d.dens = 2.0;
  d.visc = 0.5;
  d.gz = -1.5;
  d.fixed = [lid, held](double x, double y, double z, int k) {
    const bool wall = test::near(x, 0.0) || test::near(x, 1.0) || test::near(y, 0.0) || test::near(y, 1.0) ||
                      test::near(z, 0.0);
    if (k <= 3) return wall || (test::near(z, 1.0) && lid(k));
    return k == 4 && held(x, y, z);
  };
  return d;
}
void passes(test::SpatialDeck& d) {
  d.metod = 4;
  d.relaxw = 0.01;
  d.nprint = 10;
  d.periods = {{600, 1.0}};
}

TEST(Segr3dRun, AClosedBoxWithSeveralHeldPressuresReachesTheCoupledState) {
  // 2 x 2 x 2 bricks of 10-node cells, every boundary velocity 0, rho 2,
  // GZ -1.5, mu 0.5, the pressure held at some of the top corners. Held at
  // the hydrostatic p = rho g (1 - z) = 0 there (two corners, three), the
  // fluid comes to rest with p = 3 (1 - z); held at values that are not
  // hydrostatic, the coupled solution carries the flow between them, and
  // the passes end at that state of METOD 1. (With two held pressures the
  // uniform part of the free pressures was corrected only through the held
  // nodes' neighbours: the free pressures sat 0.35 below their head after
  // 600 steps, the velocities 3E-3 from rest, and the run ended with status
  // 1, "THE PASS TEST FAILS".)
  struct Case {
    const char* name;
    std::vector<std::array<double, 3>> held;  // (x, y, p) at z = 1
  };
  const std::vector<Case> cases = {
      {"two corners, hydrostatic", {{0, 0, 0.0}, {1, 1, 0.0}}},
      {"three corners, hydrostatic", {{0, 0, 0.0}, {1, 0, 0.0}, {0, 1, 0.0}}},
      {"two corners, 0 and 0.3", {{0, 0, 0.0}, {1, 1, 0.3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto held_at = [c](double x, double y, double z) -> const std::array<double, 3>* {
      if (z != 1.0) return nullptr;
      for (const auto& h : c.held)
        if (h[0] == x && h[1] == y) return &h;
      return nullptr;
    };
    test::SpatialDeck d = gravity_box([](int) { return true; },
                                      [held_at](double x, double y, double z) { return held_at(x, y, z) != nullptr; });
    d.value = [held_at](double x, double y, double z, int k) {
      const auto* h = k == 4 ? held_at(x, y, z) : nullptr;
      return h ? (*h)[2] : 0.0;
    };
    auto state = [&] {
      std::vector<double> v;
      for (int n = 1; n <= d.np(); ++n)
        for (int k = 1; k <= 4; ++k) v.push_back(test::node_value(n, k));
      return v;
    };
    const Outcome coupled = run_deck(d);
    ASSERT_EQ(coupled.status, 0) << test::tail(coupled.console);
    const std::vector<double> ref = state();
    passes(d);
    const Outcome seg = run_deck(d);
    ASSERT_EQ(seg.status, 0) << test::tail(seg.console);
    const std::vector<double> got = state();
    const bool hydrostatic = c.held.back()[2] == 0.0;
    double du = 0.0, dp = 0.0, u_ref = 0.0, dp_exact = 0.0;
    for (int n = 1; n <= d.np(); ++n) {
      const std::size_t at = 4 * static_cast<std::size_t>(n - 1);
      for (int k = 0; k < 3; ++k) {
        du = std::max(du, std::fabs(got[at + k] - ref[at + k]));
        u_ref = std::max(u_ref, std::fabs(ref[at + k]));
      }
      if (!d.pressure_node(n)) continue;
      dp = std::max(dp, std::fabs(got[at + 3] - ref[at + 3]));
      const double z = d.z((n - 1) / (d.gx_points() * d.gy_points()));
      dp_exact = std::max(dp_exact, std::fabs(ref[at + 3] - 3.0 * (1.0 - z)));
    }
    if (hydrostatic) {
      EXPECT_LT(dp_exact, 1e-10);  // the coupled solution is the exact one
      EXPECT_LT(u_ref, 1e-12);
    } else {
      EXPECT_GT(u_ref, 1e-3);  // the held values drive a flow
    }
    // On the head 3 and the velocity it would drive.
    EXPECT_LT(dp, 1e-4 * 3.0);
    EXPECT_LT(du, 1e-4 * std::max(u_ref, 0.1));
  }
}

TEST(Segr3dRun, AClosedBoxWithTractionRecordsOnItsSlipLidReachesTheCoupledState) {
  // 2 x 2 x 2 bricks of 10-node cells, rho 2, GZ -1.5, mu 0.5; the walls
  // at rest, the lid z = 1 a slip plane (w = 0) whose faces carry surface
  // traction records, the pressure held at the origin: the fluid comes to
  // rest with p = -3 z about the held corner, as METOD 1 gives it. (A deck
  // with traction records was kept out of the pressure pass that takes the
  // held node, the records being thought to load the faces with a pressure
  // the pass does not see; on a closed flow they load only velocities along
  // the faces, which a uniform pressure does not reach. Left out, the passes
  // stalled as on any closed flow and the run ended with status 1.)
  test::SpatialDeck d = gravity_box([](int k) { return k == 3; },
                                    [](double x, double y, double z) { return x == 0.0 && y == 0.0 && z == 0.0; });
  int e = 0;
  for (const auto& c : d.cells()) {
    ++e;
    std::array<int, 8> rec{e, 0, 0, 0, 0, 1, 1, 1};
    int top = 0;
    for (int j = 0; j < 4; ++j)
      if (test::near(c.c[j][2], 1.0)) rec[1 + top++] = c.n[j];
    if (top == 3) d.tractions.push_back(rec);
  }
  ASSERT_EQ(d.tractions.size(), 8u);
  const Outcome coupled = run_deck(d);
  ASSERT_EQ(coupled.status, 0) << test::tail(coupled.console);
  std::vector<double> ref;
  for (int n = 1; n <= d.np(); ++n) ref.push_back(test::node_value(n, 4));
  passes(d);
  const Outcome seg = run_deck(d);
  ASSERT_EQ(seg.status, 0) << test::tail(seg.console);
  double u = 0.0, dp = 0.0, dp_exact = 0.0;
  for (int n = 1; n <= d.np(); ++n) {
    for (int k = 1; k <= 3; ++k) u = std::max(u, std::fabs(test::node_value(n, k)));
    if (!d.pressure_node(n)) continue;
    const double z = d.z((n - 1) / (d.gx_points() * d.gy_points()));
    dp = std::max(dp, std::fabs(test::node_value(n, 4) - ref[n - 1]));
    dp_exact = std::max(dp_exact, std::fabs(ref[n - 1] + 3.0 * z));
  }
  EXPECT_LT(dp_exact, 1e-10);
  EXPECT_LT(dp, 1e-4 * 3.0);
  EXPECT_LT(u, 1e-4 * 3.0);
}

TEST(Segr3dRun, AClosedHalfAnnulusWithATurningWallReachesTheCoupledState) {
  // 10-node cells on the half annulus 1 < r < 2, 0 < theta < pi, 0 < z <
  // 0.5: the inner wall turns (u_theta = 1), the outer wall and the two cut
  // planes are at rest, the ends slip, the pressure held at one corner. The
  // passes end with the coupled state. (Before, the free pressures kept an
  // offset against the node that fixes the level and the run ended with
  // status 1: a full annulus of 2609 nodes sat 0.029 above on average, 0.034
  // at most, on a range of 0.31.)
  const double pi = 3.14159265358979323846;
  test::SpatialDeck d;
  d.kind = 10;
  d.nx = 1, d.ny = 3, d.nz = 1;
  d.Lz = 0.5;
  d.ipenal = 0;
  d.penalt = 0.0;
  d.material = 0;
  d.indspa = 1;
  d.epstr = 1e-6;
  d.place = [pi](const std::array<double, 3>& c) {
    const double r = 1.0 + c[0], t = pi * c[1];
    return std::array<double, 3>{r * std::cos(t), r * std::sin(t), c[2]};
  };
  d.fixed = [](double x, double y, double z, int k) {
    const bool wall = test::near(x, 0.0) || test::near(x, 1.0) || test::near(y, 0.0) || test::near(y, 1.0);
    if (k <= 2) return wall;
    if (k == 3) return wall || test::near(z, 0.0) || test::near(z, 0.5);
    return k == 4 && x == 0.0 && y == 0.0 && z == 0.0;
  };
  d.value = [pi](double x, double y, double, int k) {
    if (!test::near(x, 0.0) || test::near(y, 0.0) || test::near(y, 1.0)) return 0.0;
    return k == 1 ? -std::sin(pi * y) : k == 2 ? std::cos(pi * y) : 0.0;
  };
  const Outcome coupled = run_deck(d);
  ASSERT_EQ(coupled.status, 0) << test::tail(coupled.console);
  std::vector<double> p_ref;
  double p_lo = 0.0, p_hi = 0.0;
  for (int n = 1; n <= d.np(); ++n) {
    p_ref.push_back(test::node_value(n, 4));
    if (d.pressure_node(n)) p_lo = std::min(p_lo, p_ref.back()), p_hi = std::max(p_hi, p_ref.back());
  }
  d.metod = 4;
  d.relaxw = 0.01;
  d.epstr = 1e-4;
  d.nprint = 10;
  d.periods = {{600, 1.0}};
  const Outcome seg = run_deck(d);
  ASSERT_EQ(seg.status, 0) << test::tail(seg.console);
  double du = 0.0, dp = 0.0;
  for (int n = 1; n <= d.np(); ++n) {
    du = std::max(du, std::fabs(seg.u[n - 1] - coupled.u[n - 1]));
    if (d.pressure_node(n)) dp = std::max(dp, std::fabs(test::node_value(n, 4) - p_ref[n - 1]));
  }
  EXPECT_GT(p_hi - p_lo, 0.05);
  EXPECT_LT(du, 1e-3);  // the wall speed 1
  EXPECT_LT(dp, 2e-3 * (p_hi - p_lo));
}

TEST(Segr3dRun, AClosedFullAnnulusWithATurningWallEndsAtTheCoupledState) {
  // The closed annulus 1 < r < 2 of 2 x 16 x 1 bricks of 10-node cells,
  // Stokes flow (rho 0, mu 0.1), the inner wall turning (u_theta = 1), the
  // outer one at rest, the ends slip, the pressure held at one inner corner.
  // The prescribed wall velocities are tangent at the nodes but not along
  // the curved faces, so the walls carry a small net flux that the coupled
  // solve puts at the node holding the level. The passes spread it over all
  // the nodes instead and froze 5.9E-7 off the coupled velocities and
  // 3.7E-6 off its pressures (range 3E-3): the run ended with status 1 at
  // its last step. They now end at the coupled state of METOD 1.
  const std::string deck = test::read_file(test::source_path("tests/elements/spatial/decks/closed_annulus_tet10.dat"));
  const int NP = 480;
  auto run = [&](const std::string& text) {
    test::TempDir dir;
    test::write_file(dir / "run.dat", text);
    testing::internal::CaptureStdout();
    const int status = test::run_deck_in_process("run.dat");
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 0) << test::tail(console);
    std::vector<double> v;
    for (int n = 1; n <= NP; ++n)
      for (int k = 1; k <= 4; ++k) v.push_back(test::node_value(n, k));
    return v;
  };
  const std::vector<double> seg = run(deck);
  // METOD 1 on the same deck: one step, the coupled iterations.
  std::string coupled = deck;
  auto swap = [&](const std::string& from, const std::string& to) {
    const std::size_t at = coupled.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    coupled.replace(at, from.size(), to);
  };
  swap("  0.000001    4    1", "  0.000001    1    1");
  swap("\n  120       1.0\n", "\n    1       1.0\n");
  const std::vector<double> ref = run(coupled);
  ASSERT_EQ(seg.size(), ref.size());
  double du = 0.0, dp = 0.0, p_range = 0.0;
  for (int n = 0; n < NP; ++n) {
    for (int k = 0; k < 3; ++k) du = std::max(du, std::fabs(seg[4 * n + k] - ref[4 * n + k]));
    dp = std::max(dp, std::fabs(seg[4 * n + 3] - ref[4 * n + 3]));
    p_range = std::max(p_range, std::fabs(ref[4 * n + 3]));
  }
  EXPECT_GT(p_range, 1e-3);
  EXPECT_LT(du, 5e-8);  // on the wall speed 1
  EXPECT_LT(dp, 5e-7);
}

TEST_P(Segr3dPass, ClosedBoxUnderGravityStaysAtRestWithTheHydrostaticPressure) {
  // 10-node cells, every boundary velocity 0, one pressure fixed; rho = 2,
  // g = -3 along x (the fluid card's GX) or along z (the material's GZ):
  // the fluid at rest with p = rho g . x is kept by every pass.
  for (const int axis : {0, 2}) {
    SCOPED_TRACE(axis);
    test::SpatialDeck d;
    d.kind = 10;
    d.nx = 2, d.ny = 1, d.nz = 1;
    auto closed = [](double x, double y, double z, int k) {
      if (k <= 3)
        return test::near(x, 0.0) || test::near(x, 1.0) || test::near(y, 0.0) || test::near(y, 1.0) ||
               test::near(z, 0.0) || test::near(z, 1.0);
      return x == 0.0 && y == 0.0 && z == 0.0;
    };
    const auto hydrostatic = [axis](const std::array<double, 3>& x) { return -6.0 * x[axis]; };
    SpatialProblem p(d, closed);
    for (int n = 1; n <= p.NP; ++n)
      if (!p.d.pressure_node(n)) p.code[6 * (n - 1) + 3] = 1;
    for (int n = 1; n <= p.NP; ++n)
      if (p.d.pressure_node(n)) p.cur(n, 4) = hydrostatic(p.xyz[n - 1]);
    const auto pass_setup = [&](int pass) {
      p.setup(GetParam(), 2.0, 0.5);
      if (axis == 0) p.rc.FB2 = -3.0;
      else MATPRP.GZ = -3.0;
      p.number_for_pass(pass);
      SEGR3D(p.s, p.it);
      p.solve();
    };
    pass_setup(0);
    EXPECT_LT(p.pass_error(4, hydrostatic), 1e-11);
    for (int pass : {1, 2, 3}) {
      pass_setup(pass);
      EXPECT_LT(p.pass_error(pass, [](const std::array<double, 3>&) { return 0.0; }), 1e-12) << pass;
    }
  }
}

}  // namespace
}  // namespace golt
