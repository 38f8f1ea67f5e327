// TETR3O's segregated passes (METOD = 4), which no deck brings to the
// TETR3D slot, on one 10-node tetrahedron of test-owned arrays: the
// pressure-correction rows are -0.01 int psi div u, and the velocity
// correction moves only the component along the gradient of the corrector.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/common_records.hpp"
#include "base/control_blocks.hpp"
#include "driver/element_loop_dispatch.hpp"
#include "legacy/spatial/hexlp0.hpp"
#include "legacy/spatial/tetlp0.hpp"
#include "legacy/spatial/tetr3o.hpp"
#include "loop_rig.hpp"
#include "support/spatial_deck.hpp"
#include "support/stop_capture.hpp"

namespace golt {
namespace {

// The first 10-node cell of the unit cube (volume 1/6; the passes run on
// 10-node cells only) under test-owned arrays holding every node of the
// cube's grid: velocities have equations 1..3NP, the cell's corner pressures
// the four after them; only the right-hand side is assembled (INDFAC = 1
// after iteration 0).
struct OneTet {
  test::SpatialDeck d;
  test::SpatialDeck::Cell cell;
  int NP = 0;
  ICONTR ic{};
  RCONTR rc{};
  std::vector<double> gnode, cord, r;
  std::vector<std::int32_t> id, nel;
  std::vector<double> ske = std::vector<double>(92 * 92, 0.0);
  double dt[1] = {1.0};
  StepContext s;
  IterationState it;

  OneTet(int pass) {
    d.kind = 10;
    d.nx = d.ny = d.nz = 1;
    cell = d.cells()[0];
    NP = d.np();
    for (const auto& c : d.coordinates()) cord.insert(cord.end(), c.begin(), c.end());
    gnode.assign(12 * NP, 0.0);
    id.assign(6 * NP, 0);
    r.assign(3 * NP + 4, 0.0);
    nel.assign(cell.n, cell.n + 10);
    nel.push_back(0);
    for (int n = 0; n < NP; ++n)
      for (int k = 0; k < 3; ++k) id[k + 6 * n] = 1 + 3 * n + k;
    for (int p = 0; p < 4; ++p) id[3 + 6 * (cell.n[p] - 1)] = pressure_eq(p);
    ic.NDIM = 10, ic.NDES = 92, ic.NET = 1, ic.NPT = NP, ic.NSTAC = 1;
    rc.GUSM = 1.0, rc.AMI = 1.0, rc.PENALT = 0.0;
    s.ic = &ic, s.rc = &rc;
    s.GNODE = gnode.data(), s.ID = id.data(), s.NEL = nel.data();
    s.CORD = s.CCORD = cord.data();
    s.SKE = ske.data(), s.R = r.data(), s.DT = dt, s.IPER = 1;
    s.step.period = 1, s.step.DT = dt[0];
    it.ITER = 1, it.INDFAC = 1, it.method_word = 4, it.IPCODE = pass;
  }
  int pressure_eq(int p) const { return 3 * NP + 1 + p; }
  double x(int n, int c) const { return cord[3 * (n - 1) + c]; }
  double& value(int n, int k) { return gnode[1 + 2 * ((k - 1) + 6 * (n - 1))]; }
  void run() {
    const auto spa = SPRSOL.INDSPA;
    const auto sym = SOLFLG.INDSYM;
    SPRSOL.INDSPA = 0, SOLFLG.INDSYM = 0;
    TETR3O(s, it);
    SPRSOL.INDSPA = spa, SOLFLG.INDSYM = sym;
  }
};

TEST(Tetr3oPasses, PressureCorrectionRowsCarryTheDivergence) {
  // u = (x, y, -2 z) has no divergence; u = (x, 0, 0) has 1.
  for (bool divergent : {false, true}) {
    SCOPED_TRACE(divergent);
    OneTet t(4);
    for (int n = 1; n <= t.NP; ++n) {
      t.value(n, 1) = t.x(n, 0);
      t.value(n, 2) = divergent ? 0.0 : t.x(n, 1);
      t.value(n, 3) = divergent ? 0.0 : -2.0 * t.x(n, 2);
    }
    t.run();
    for (int eq = 1; eq <= 3 * t.NP; ++eq) EXPECT_EQ(t.r[eq - 1], 0.0) << eq;  // no gradient under code 4
    // int psi_p = V / 4 = 1 / 24 for each corner function.
    for (int p = 0; p < 4; ++p)
      EXPECT_NEAR(t.r[t.pressure_eq(p) - 1], divergent ? -0.01 / 24.0 : 0.0, 1e-9) << p;
  }
}

TEST(Tetr3oPasses, VelocityCorrectionFollowsTheCorrectorsGradient) {
  for (bool uniform : {true, false}) {
    SCOPED_TRACE(uniform);
    OneTet t(5);
    // The corrector rides on the fifth value of the pressure nodes.
    for (int p = 0; p < 4; ++p) t.value(t.cell.n[p], 5) = uniform ? 2.0 : t.x(t.cell.n[p], 0);
    t.run();
    double moved = 0.0;
    for (int i = 0; i < 10; ++i) {
      const int n = t.cell.n[i];
      EXPECT_NEAR(t.value(n, 2), 0.0, 1e-12);
      EXPECT_NEAR(t.value(n, 3), 0.0, 1e-12);
      if (uniform) { EXPECT_NEAR(t.value(n, 1), 0.0, 1e-12); }
      moved = std::max(moved, std::fabs(t.value(n, 1)));
    }
    if (!uniform) { EXPECT_GT(moved, 1e-3); }
  }
}

// A box of cells (10-node unless told) with corner pressures under
// test-owned arrays, 2 x 1 x 1 bricks unless told.
struct BoxRig : test::LoopRig {
  test::SpatialDeck d;
  BoxRig(double mu, double Lx, double Ly, double Lz, int kind = 10, int bricks = 0, double bend = 0.0) {
    d.kind = kind;
    d.nx = 2, d.ny = 1, d.nz = 1;
    if (bricks > 0) d.nx = d.ny = d.nz = bricks;
    d.Lx = Lx, d.Ly = Ly, d.Lz = Lz;
    d.bend = bend;
    for (const auto& c : d.coordinates()) CORD.insert(CORD.end(), c.begin(), c.end());
    for (const auto& c : d.cells()) {
      NEL.insert(NEL.end(), c.n, c.n + kind);
      NEL.push_back(0);
    }
    start(kind, {1.0, mu, 1.0, 1.0, 0.0, 1});
    for (int n = 1; n <= NP; ++n) {
      if (!d.pressure_node(n)) fix(n, 4);
      fix(n, 5);
    }
  }
  static bool near(double a, double b) { return std::fabs(a - b) < 1e-12; }
  // The coupled loop (METOD = 1) iterated on its increments.
  int coupled() {
    it.method_word = 1, it.IPCODE = 1;
    number([this](int n, int q) { return q != 5 && free(n, q); });
    return iterate(TETR3O, 1e-12, 30);
  }
  // One segregated pass (METOD = 4) solved for the values of q, which go to
  // value `slot` of the nodes; the largest change of value q.
  double pass(int code, int q, int slot) {
    it.method_word = 4, it.IPCODE = code;
    number([&](int n, int k) { return k == q && free(n, k); });
    assemble(TETR3O);
    solve();
    double change = 0.0;
    for (int n = 1; n <= NP; ++n)
      if (const int eq = ID[6 * (n - 1) + q - 1]) {
        if (slot == q) change = std::max(change, std::fabs(R[eq - 1] - g(2, q, n)));
        g(2, slot, n) = R[eq - 1];
      }
    return change;
  }
  // One cycle of the passes after the pressure estimate (code 0): each
  // velocity component (1-3), the corrector (4) carried in the fifth value
  // of the pressure nodes into the velocity correction (5); the pressures
  // move by minus the corrector. The largest change of a value.
  double cycle() {
    double change = 0.0;
    for (int a = 1; a <= 3; ++a) change = std::max(change, pass(a, a, a));
    pass(4, 4, 5);
    for (int n = 1; n <= NP; ++n)
      if (ID[6 * (n - 1) + 3]) {
        g(2, 4, n) -= g(2, 5, n);
        change = std::max(change, std::fabs(g(2, 5, n)));
      }
    it.IPCODE = 5;
    number([this](int n, int k) { return k <= 3 && free(n, k); });
    const std::vector<double> before(GNODE);
    assemble(TETR3O);
    for (std::size_t i = 0; i < GNODE.size(); ++i) change = std::max(change, std::fabs(GNODE[i] - before[i]));
    for (int n = 1; n <= NP; ++n) g(2, 5, n) = 0.0;
    return change;
  }
};

// Plane Poiseuille flow between y = 0 and y = h, driven by GX or by the end
// pressures (given on the whole end faces, as the coupled form needs).
// The flow driven by GX = Gb and by the end pressures p = Ge L at the inlet,
// 0 at the outlet: u = (Gb + Ge) y (h - y) / (2 mu). lid: the wall y = h
// dragged along x at lid x (L - x), which no cell follows exactly.
struct Poiseuille : BoxRig {
  Poiseuille(double Gb, double Ge, double mu, double h, double L, double lid = 0.0, int kind = 10,
             double bend = 0.0)
      : BoxRig(mu, L, h, 0.5, kind, 0, bend) {
    rc.FB2 = Gb;
    for (int n = 1; n <= NP; ++n) {
      const double X = x(n, 0), Y = x(n, 1), Z = x(n, 2);
      const bool end = near(X, 0) || near(X, L);
      if (d.pressure_node(n) && end) fix(n, 4, true, near(X, 0) ? Ge * L : 0.0);
      for (int q = 1; q <= 3; ++q) {
        const bool wall = near(Y, 0) || near(Y, h);
        const double value = q == 1 && near(Y, h) ? lid * X * (L - X) : 0.0;
        if (wall || (q > 1 && end) || (q == 3 && (near(Z, 0) || near(Z, 0.5)))) fix(n, q, true, value);
      }
    }
    wire();
  }
};

// The passes run as their caller runs them: the pressure estimate once, then
// cycles of the velocity, corrector and correction passes until nothing
// moves. Their fixed point is the coupled loop's answer (itself Poiseuille's
// to the rounding of the tabulated points), with the flow driven by the body
// force and the end pressures together; the velocity passes had taken the
// pressure gradient with the wrong sign, so the end pressures drove the flow
// backwards and the cycles diverged.
TEST(Tetr3oPasses, CyclesOfPassesReachTheCoupledAnswer) {
  const double Gb = 0.2, Ge = 0.4, mu = 0.5, h = 1.0, L = 2.0;
  Poiseuille ref(Gb, Ge, mu, h, L);
  ASSERT_GT(ref.coupled(), 0);
  Poiseuille seg(Gb, Ge, mu, h, L);
  seg.pass(0, 4, 4);
  double change = 1.0;
  for (int cycles = 0; cycles < 2000 && change > 1e-10; ++cycles) change = seg.cycle();
  EXPECT_LT(change, 1e-10);
  double eu = 0.0, ep = 0.0, top = 0.0;
  for (int n = 1; n <= ref.NP; ++n) {
    for (int q = 1; q <= 3; ++q) eu = std::max(eu, std::fabs(seg.g(2, q, n) - ref.g(2, q, n)));
    ep = std::max(ep, std::fabs(seg.g(2, 4, n) - ref.g(2, 4, n)));
    top = std::max(top, ref.g(2, 1, n));
  }
  EXPECT_NEAR(top, (Gb + Ge) * h * h / (8 * mu), 1e-8);
  EXPECT_LT(eu, 1e-8);
  EXPECT_LT(ep, 1e-7);
}

// The channel fed the profile u = A y (h - y) at x = 0, its inlet pressures
// free, the outlet's 0: the coupled rows take the inlet's prescribed flux
// (they had absorbed the inflow in the first cells) and give u the profile,
// p = 2 mu A (L - x); that answer is a fixed point of the cycle of the
// passes, whose corrector is int psi div u (a cycle from it moves nothing).
TEST(Tetr3oPasses, FedChannelsCoupledAnswerIsAFixedPointOfTheCycle) {
  const double A = 1.5, mu = 0.5, h = 1.0, L = 2.0;
  Poiseuille t(0.0, 0.0, mu, h, L);
  // The inlet's pressures free (their records dropped), its u prescribed.
  std::vector<std::int32_t> nzad;
  std::vector<double> zadvr;
  for (std::size_t r = 0; r < t.ZADVR.size(); ++r)
    if (!(t.NZAD[3 * r + 1] == 4 && BoxRig::near(t.x(t.NZAD[3 * r], 0), 0.0))) {
      nzad.insert(nzad.end(), t.NZAD.begin() + 3 * r, t.NZAD.begin() + 3 * r + 3);
      zadvr.push_back(t.ZADVR[r]);
    }
  t.NZAD = nzad, t.ZADVR = zadvr;
  for (int n = 1; n <= t.NP; ++n)
    if (BoxRig::near(t.x(n, 0), 0.0)) {
      const double Y = t.x(n, 1);
      t.fix(n, 1, true, A * Y * (h - Y));
      if (t.d.pressure_node(n)) t.IDKOD[6 * (n - 1) + 3] = 0;
    }
  t.wire();
  ASSERT_GT(t.coupled(), 0);
  double eu = 0.0, ep = 0.0;
  for (int n = 1; n <= t.NP; ++n) {
    const double X = t.x(n, 0), Y = t.x(n, 1);
    eu = std::max({eu, std::fabs(t.g(2, 1, n) - A * Y * (h - Y)), std::fabs(t.g(2, 2, n)), std::fabs(t.g(2, 3, n))});
    if (t.d.pressure_node(n)) ep = std::max(ep, std::fabs(t.g(2, 4, n) - 2 * mu * A * (L - X)));
  }
  EXPECT_LT(eu, 1e-8);
  EXPECT_LT(ep, 1e-6);
  EXPECT_LT(t.cycle(), 1e-8);
}

// The velocity passes solve for values: started from the coupled answer
// they leave it in place, steady or in a step of DT = 0.1 from it, with the
// mixed form alone or with a penalty term beside it (on a flow with a
// dragged wall, whose cells' velocities are not free of divergence). They
// had kept the increment form of the time and penalty terms, and the sign
// of the pressure gradient opposite to the coupled rows'.
TEST(Tetr3oPasses, VelocityPassesKeepTheCoupledAnswer) {
  const double Gb = 0.2, Ge = 0.4, mu = 0.5, h = 1.0, L = 2.0;
  struct Case {
    const char* name;
    bool transient;
    double penalt, lid;
  } cases[] = {{"steady", false, 0.0, 0.0},
               {"step from the steady flow", true, 0.0, 0.0},
               {"dragged wall, penalty 0.5", false, 0.5, 0.8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Poiseuille t(Gb, Ge, mu, h, L, c.lid);
    t.rc.PENALT = c.penalt;
    ASSERT_GT(t.coupled(), 0);
    if (c.transient) t.next_step(0.1);
    double change = 0.0;
    for (int a = 1; a <= 3; ++a) change = std::max(change, t.pass(a, a, a));
    EXPECT_LT(change, 1e-9);
  }
}

// The pressure estimate (code 0) of fluid at rest under gravity along y in a
// closed box, the pressure given at one corner: the hydrostatic field
// p = p0 + rho g (y - y0), which every element's momentum rows hold exactly.
// It had left the body force out (p = p0 everywhere).
TEST(Tetr3oPasses, PressureEstimateOfFluidAtRestIsHydrostatic) {
  const double g = -9.81, p0 = 2.0;
  BoxRig t(0.5, 1.0, 1.5, 0.5);
  t.rc.GUSM = 1.2;
  t.rc.FB3 = g;
  for (int n = 1; n <= t.NP; ++n)
    for (int q = 1; q <= 3; ++q) t.fix(n, q, true);
  t.fix(1, 4, true, p0);
  t.wire();
  t.pass(0, 4, 4);
  for (int n = 1; n <= t.NP; ++n) {
    if (!t.d.pressure_node(n)) continue;
    EXPECT_NEAR(t.g(2, 4, n), p0 + 1.2 * g * t.x(n, 1), 1e-10) << n;
  }
}

// Fluid at rest under gravity along y in a closed box of 2 x 2 x 2 bricks,
// the coupled loop in the mixed form, the pressure given at one corner: the
// velocity stays 0 and the pressure is hydrostatic, p = p0 + rho g y, on the
// 5-node cells (linear velocity with a volume bubble) and the 8-node ones
// (with face bubbles) as on the 10-node ones. The 5-node cells had
// integrated the body force and the coupling with rules of degree 3 and 2,
// too low for the quartic bubble (|u| 0.086, the pressure 1.8 off), the
// 8-node cells the body force with one of degree 2 and the coupling at the
// centroid alone, too low for the cubic bubbles (|u| 0.73, 4.2 off).
TEST(Tetr3o, ClosedBoxAtRestIsHydrostatic) {
  const double g = -9.81, rho = 1.2, p0 = 2.0;
  for (int kind : {5, 8, 10}) {
    SCOPED_TRACE(testing::Message() << kind << "-node cells");
    BoxRig t(0.5, 1.0, 1.0, 1.0, kind, 2);
    t.rc.GUSM = rho;
    t.rc.FB3 = g;
    auto wall = [&](int n) {
      for (int c = 0; c < 3; ++c)
        if (BoxRig::near(t.x(n, c), 0.0) || BoxRig::near(t.x(n, c), 1.0)) return true;
      return false;
    };
    for (int n = 1; n <= t.NP; ++n)
      for (int q = 1; q <= 3; ++q)
        if (wall(n)) t.fix(n, q, true);
    t.fix(1, 4, true, p0);
    t.wire();
    ASSERT_GT(t.coupled(), 0);
    double u = 0.0, dp = 0.0;
    for (int n = 1; n <= t.NP; ++n) {
      for (int q = 1; q <= 3; ++q) u = std::max(u, std::fabs(t.g(2, q, n)));
      if (t.d.pressure_node(n)) dp = std::max(dp, std::fabs(t.g(2, 4, n) - (p0 + rho * g * t.x(n, 1))));
    }
    std::printf("%d-node box at rest: |u| %.3g, pressure off hydrostatic %.3g\n", kind, u, dp);
    EXPECT_LT(u, 1e-12);
    EXPECT_LT(dp, 1e-10);
  }
}

// Plane Poiseuille flow driven by GX in 11-node cells in the penalty form:
// the quadratic profile is in the cells' space and free of divergence, and
// with the body force on the bubble integrated exactly it is the discrete
// answer. The first rule had been the 4-point one, of degree 2, which misses
// the quartic bubble's share of the body force: 1.3e-3 off, and the
// iterations did not settle. On curved cells (the inner edge nodes off their
// edges) the profile is no longer in the space; the penalty term had been
// taken on the 5-point rule, whose centroid weight -0.8 makes it indefinite
// there: u came 0.084 off where its largest value is 0.05, and 0.0016 on
// the 4-point rule.
TEST(Tetr3o, ElevenNodePenaltyCellsHoldBodyDrivenPoiseuille) {
  const double Gb = 0.2, mu = 0.5, h = 1.0, L = 2.0;
  for (const auto& [bend, tolerance] : {std::pair{0.0, 1e-10}, std::pair{0.05, 5e-3}}) {
    SCOPED_TRACE(bend);
    Poiseuille t(Gb, 0.0, mu, h, L, 0.0, 11, bend);
    t.rc.PENALT = 1e6;
    for (int n = 1; n <= t.NP; ++n) t.fix(n, 4);
    t.wire();
    t.it.method_word = 1, t.it.IPCODE = 1;
    t.number([&t](int n, int q) { return q != 5 && t.free(n, q); });
    // The penalty factor leaves increments of some 1e-11.
    ASSERT_GT(t.iterate(TETR3O, 1e-9, 30), 0);
    double e = 0.0;
    for (int n = 1; n <= t.NP; ++n) {
      const double y = t.x(n, 1);
      e = std::max(e, std::fabs(t.g(2, 1, n) - Gb * y * (h - y) / (2 * mu)));
    }
    EXPECT_LT(e, tolerance);
  }
}

// One cell of each kind TETR3O takes, test-owned arrays, every velocity with
// an equation (the right-hand side only): in turn each face of the cell is
// loaded. With the pressure p0 (the corners' slots) and the shear flow
// u = (g z, 0, 0), the face's share of the velocity rows adds up to the
// traction -p0 n + mu (grad u) n times the face area, n the face's outward
// normal; the 11-node cell, which has no face kernel, stops with a message.
// The 4- and 11-node cells take the penalty form (their mixed form is
// refused).
TEST(Tetr3oFaces, LoadedFaceResultantIsTheTractionTimesTheArea) {
  const double p0 = 3.0, g = 0.8, mu = 0.7;
  for (int kind : {4, 5, 8, 10, 11}) {
    test::SpatialDeck d;
    d.kind = kind;
    d.nx = d.ny = d.nz = 1;
    const test::SpatialDeck::Cell cell = d.cells()[0];
    const int n = kind, NP = d.np();
    std::vector<double> cord;
    for (const auto& c : d.coordinates()) cord.insert(cord.end(), c.begin(), c.end());
    std::vector<double> gnode(12 * NP, 0.0), ske(92 * 92, 0.0), r(3 * NP, 0.0);
    std::vector<std::int32_t> id(6 * NP, 0), nel(cell.n, cell.n + n);
    nel.push_back(0);
    for (int N = 1; N <= NP; ++N) {
      for (int k = 1; k <= 3; ++k) id[(k - 1) + 6 * (N - 1)] = 3 * (N - 1) + k;
      gnode[1 + 2 * (6 * (N - 1))] = g * cord[3 * (N - 1) + 2];
      gnode[1 + 2 * (3 + 6 * (N - 1))] = p0;
    }
    ICONTR ic{};
    RCONTR rc{};
    ic.NDIM = n, ic.NDES = 92, ic.NET = 1, ic.NPT = NP, ic.NSTAC = 1;
    // The penalty form where the mixed one is refused (4 and 11 nodes).
    rc.GUSM = 0.0, rc.AMI = mu, rc.PENALT = kind == 4 || kind == 11 ? 1e3 : 0.0;
    double dt[1] = {1.0};
    StepContext s;
    IterationState it;
    s.ic = &ic, s.rc = &rc;
    s.GNODE = gnode.data(), s.ID = id.data(), s.NEL = nel.data();
    s.CORD = s.CCORD = cord.data();
    s.SKE = ske.data(), s.R = r.data(), s.DT = dt, s.IPER = 1;
    s.step.period = 1, s.step.DT = dt[0];
    it.ITER = 1, it.INDFAC = 1, it.method_word = 1, it.IPCODE = 1;
    const auto spa = SPRSOL.INDSPA;
    const auto sym = SOLFLG.INDSYM;
    SPRSOL.INDSPA = 0, SOLFLG.INDSYM = 0;
    auto rhs = [&](std::int32_t* rec) {
      s.NGPSIL = rec;
      ic.MAXSIL = rec ? 1 : 0;
      std::fill(r.begin(), r.end(), 0.0);
      TETR3O(s, it);
      return r;
    };
    const std::vector<double> bare = rhs(nullptr);
    static constexpr int faces[4][3] = {{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}};
    for (const auto& f : faces) {
      SCOPED_TRACE(testing::Message() << kind << "-node cell, face " << f[0] + 1 << f[1] + 1 << f[2] + 1);
      std::int32_t rec[8] = {1, cell.n[f[0]], cell.n[f[1]], cell.n[f[2]], 0, 1, 1, 1};
      if (kind == 11) {
        const std::string out = test::stop_text([&] { rhs(rec); });
        EXPECT_NE(out.find("TETR3O"), std::string::npos) << out;
        break;
      }
      const std::vector<double> loaded = rhs(rec);
      const std::array<double, 3> nA = test::SpatialDeck::outward_area_vector(cell, f);
      const double want[3] = {-p0 * nA[0] + mu * g * nA[2], -p0 * nA[1], -p0 * nA[2]};
      for (int c = 0; c < 3; ++c) {
        double sum = 0.0;
        for (int N = 1; N <= NP; ++N) sum += loaded[3 * (N - 1) + c] - bare[3 * (N - 1) + c];
        EXPECT_NEAR(sum, want[c], 1e-9) << c;
      }
    }
    SPRSOL.INDSPA = spa, SOLFLG.INDSYM = sym;
  }
}

// What the tetrahedral loops refuse, called as a caller calls them: each row
// stops with status 2 and its message. The 4-node mixed form is refused with
// the main road's words (it had been taken: singular pivots, and pressure
// errors of 31 to 212 on a closed box whose hydrostatic range is 18); the
// passes with an increment factor other than 1 had given a silent wrong
// answer (one pass at ALFA = 2/3 from the coupled Poiseuille answer moved
// the centre velocity from 0.15 to 0.225), and so had their cycles on the
// bubble kinds (on this channel: 5-node cycles growing 2 % a cycle, 8-node
// ones settling 6e-4 in the velocity and 5e-3 in the pressure off the
// coupled answer); and a transient call with DT = 0 had divided by it.
TEST(OlderTetrahedralLoopRefusals, StopWithAMessage) {
  const double Gb = 0.2, Ge = 0.4, mu = 0.5, h = 1.0, L = 2.0;
  auto mixed4 = [](double penalt, int method) {
    return [penalt, method] {
      BoxRig t(0.5, 1.0, 1.0, 1.0, 4, 1);
      t.rc.PENALT = penalt;
      t.it.method_word = method, t.it.IPCODE = 1;
      t.number([&t](int n, int q) { return q != 5 && t.free(n, q); });
      t.assemble(TETR3O);
    };
  };
  auto passes = [=](int code, double alfa, int kind = 10) {
    return [=] {
      Poiseuille t(Gb, Ge, mu, h, L, 0.0, kind);
      ASSERT_GT(t.coupled(), 0);
      t.it.ALFA = alfa;
      t.pass(code, code == 0 ? 4 : code, code == 0 ? 4 : code);
    };
  };
  const char* const unstable =
      " TETR3O: 4-NODE TETRAHEDRA SOLVE FLOW IN THE PENALTY FORM ONLY (SET IPENAL=1 AND PENALT>1); "
      "FOR THE MIXED FORM USE 5- OR 10-NODE CELLS";
  // A transient call with DT = 0 on the closed box (every free velocity
  // numbered): the loops, and the element bodies called by themselves.
  auto zero_step = [](ElementLoopFn loop, int kind, double penalt) {
    return [=] {
      BoxRig t(0.5, 1.0, 1.0, 1.0, kind, 1);
      t.rc.PENALT = penalt;
      t.it.method_word = 1, t.it.IPCODE = 1;
      t.number([&t](int n, int q) { return q != 5 && t.free(n, q); });
      t.ic.NSTAC = 0;
      t.DTV[0] = t.s.step.DT = 0.0;
      t.assemble(loop);
    };
  };
  auto zero_step_body = [](bool hexahedron) {
    return [=] {
      static const double cube[8][3] = {{1, 1, 1}, {0, 1, 1}, {0, 0, 1}, {1, 0, 1},
                                        {1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}};
      std::vector<double> X(21 * 3, 0.0), V(32, 0.0), S(45 * 45, 0.0), F(45, 0.0);
      for (int i = 0; i < 8; ++i)
        for (int c = 0; c < 3; ++c) X[i + 21 * c] = cube[i][c];
      if (hexahedron) {
        static const std::int32_t map[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        Hexem0Args a;
        a.VALNEW = a.VALOLD = V.data(), a.X = X.data(), a.map = map, a.NBREL = 1;
        a.SKE = S.data(), a.FE = F.data(), a.PENALT = 1e6, a.AMI = 1.0, a.GUSM = 1.0;
        a.NSTAC = 0, a.DT = 0.0;
        HEXEM0(a);
      } else {
        static const double tet[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        static const std::int32_t corners[4] = {1, 2, 3, 4};
        for (int i = 0; i < 4; ++i)
          for (int c = 0; c < 3; ++c) X[i + 21 * c] = tet[i][c];
        Tetbd0Args a;
        a.NDIM = 4, a.NDOFN = 4, a.NDES = 16;
        a.VALNEW = a.VALOLD = V.data(), a.XEL = X.data(), a.NBREL = 1, a.corners = corners;
        a.SKE = S.data(), a.FE = F.data(), a.PENALT = 1e6, a.AMI = 1.0, a.GUSM = 1.0;
        a.NSTAC = 0, a.DT = 0.0;
        TETBD0(a);
      }
    };
  };
  auto dt0 = [](const char* routine) {
    return std::string(" ") + routine +
           ": TIME STEP DT = 0 IN A TRANSIENT CALL (NSTAC = 0): THE INERTIA M (U - UOLD) / DT DIVIDES BY IT";
  };
  struct Case {
    const char* what;
    std::function<void()> run;
    std::string message;
  };
  const Case cases[] = {
      {"TETR3O: 4-node mixed cells, coupled", mixed4(0.0, 1), unstable},
      {"TETR3O: 4-node cells, mixed and penalty", mixed4(0.5, 1), unstable},
      {"TETR3O: 4-node mixed cells, passes", mixed4(0.0, 4), unstable},
      {"TETR3O: velocity pass, ALFA 2/3", passes(1, 2.0 / 3.0), "INCREMENT FACTOR ALFA = 0.666667 MUST BE 1"},
      {"TETR3O: pressure estimate, ALFA 1/2", passes(0, 0.5), "INCREMENT FACTOR ALFA = 0.500000 MUST BE 1"},
      {"TETR3O: passes on 5-node cells", passes(1, 1.0, 5), "ON 10-NODE CELLS ONLY, NOT ON 5-NODE CELLS"},
      {"TETR3O: passes on 8-node cells", passes(0, 1.0, 8), "ON 10-NODE CELLS ONLY, NOT ON 8-NODE CELLS"},
      // DT = 0 in a transient call: TETR3O and TETLP0 had returned 4224 and
      // 456 non-finite entries of R and AU, HEXLP0 stopped naming a singular
      // block of generated velocities.
      {"TETR3O: 4-node penalty cells, transient, DT = 0", zero_step(TETR3O, 4, 1e6), dt0("TETR3O")},
      {"TETR3O: 10-node mixed cells, transient, DT = 0", zero_step(TETR3O, 10, 0.0), dt0("TETR3O")},
      {"TETLP0: transient, DT = 0", zero_step(TETLP0, 4, 1e6), dt0("TETLP0")},
      {"HEXLP0: transient, DT = 0", zero_step(HEXLP0, 4, 100.0), dt0("HEXLP0")},
      {"TETBD0 by itself: transient, DT = 0", zero_step_body(false), dt0("TETBD0")},
      {"HEXEM0 by itself: transient, DT = 0", zero_step_body(true), dt0("HEXEM0")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int status = 0;
    testing::internal::CaptureStdout();
    try {
      c.run();
    } catch (const RunStop& stop) {
      status = stop.status;
    }
    fio::flush_all();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, EXIT_INPUT);
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
  }
}

}  // namespace
}  // namespace golt
