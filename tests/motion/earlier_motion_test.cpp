// Routines beside the wall motion: the MOVWAL cases entered on their own,
// transfinite interpolation, the nodal dump "BDIR", the small motion laws and
// node-array routines, their edge cases and their refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/common_records.hpp"
#include "base/platform/stop.hpp"
#include "base/platform/units.hpp"
#include "motion/motion_variants.hpp"
#include "motion/nodal_dump.hpp"
#include "motion/transfinite.hpp"
#include "motion/wall_motion.hpp"
#include "support/stop_capture.hpp"
#include "support/test_support.hpp"

namespace golt {
namespace {

using test::stop_text;
using test::TempDir;

// Node arrays of a plane problem, every value distinct, so that any write shows.
struct Nodes {
  std::int32_t NP;
  // G holds 12 numbers a node: two levels, the inner index, of six quantities. X, XC and VM hold
  // three a node and ID six.
  std::vector<double> G, X, XC, VM, Z;
  std::vector<std::int32_t> ID;
  std::int32_t NSTAC = 0;
  double T = 0.0;
  // G counts up from 100 and VM down from -50, so neither starts with a zero and a routine that
  // writes zeros is seen. XC starts equal to X, in rows of four nodes: node 6 has n = 5 here, so x
  // = 0.01 + 0.013 and y = 0.002 + 0.011.
  explicit Nodes(std::int32_t np) : NP(np), G(12 * np), X(3 * np), XC(3 * np), VM(3 * np), Z(np, 0.3), ID(6 * np, 1) {
    for (std::size_t i = 0; i < G.size(); ++i) G[i] = 100.0 + static_cast<double>(i);
    for (std::size_t i = 0; i < VM.size(); ++i) VM[i] = -50.0 - static_cast<double>(i);
    for (std::int32_t n = 0; n < np; ++n) {
      X[3 * n] = XC[3 * n] = 0.01 + 0.013 * (n % 4);
      X[3 * n + 1] = XC[3 * n + 1] = 0.002 + 0.011 * (n / 4);
      X[3 * n + 2] = XC[3 * n + 2] = 0.5;
    }
  }
  // Level i, quantity k and node n all count from 1: g(2, 4, 1) is G[1 + 2 * 3] = G[7].
  double& g(int i, int k, int n) { return G[(i - 1) + 2 * ((k - 1) + 6 * (n - 1))]; }
  double& x(int c, int n) { return X[(c - 1) + 3 * (n - 1)]; }
  double& xc(int c, int n) { return XC[(c - 1) + 3 * (n - 1)]; }
  // Equality is exact, with no tolerance: two runs compare equal only if their results agree to
  // the last digit.
  bool operator==(const Nodes& o) const {
    return G == o.G && XC == o.XC && VM == o.VM && NSTAC == o.NSTAC && T == o.T;
  }
};

class EarlierMotion : public ::testing::Test {
 protected:
  // WALMOT is one global record that the tests write directly, so each test starts from a default
  // one and leaves nothing behind for the next.
  void SetUp() override { WALMOT = WALMOT_t{}; }
  void TearDown() override {
    WALMOT = WALMOT_t{};
    fio::close_unit(BDIR_UNIT);
  }
};

TEST_F(EarlierMotion, EachCaseEntryEqualsItsMovwalCase) {
  TempDir dir;
  test::write_file(dir / "CONST.TXT", "0.5\n2.0\n-0.25\n1.5\n");
  struct Case {
    int model, K;
    double t;
  } cases[] = {{2, 1, 0.3}, {2, 2, 0.3}, {2, 3, 0.7}, {3, 4, 0.35}, {5, 2, 0.15}, {11, 7, 0.0}, {11, 33, 0.0}, {11, 77, 0.0}};
  for (const Case& c : cases) {
    // Each case starts from a fresh record, so that nothing an earlier model left in WALMOT can
    // reach it.
    WALMOT = WALMOT_t{};
    WALMOT.MODMOT = c.model;
    WALMOT.TPERM = 0.8;
    WALMOT.VOLCHG = 0.3;
    WALMOT.NODLIN = 3;
    WALMOT.WMP21 = 2.5;
    WALMOT.NODACR = 3;
    WALMOT.WMP02 = 30.0;
    WALMOT.WMP04 = 1.5;
    WALMOT.WMP05 = 0.5;
    WALMOT.WMP06 = 10.0;
    WALMOT.WMP07 = 80.0;
    WALMOT.WMP14 = 0.05;
    WALMOT.DMOT = 0.004;
    Nodes a(12), b(12);
    for (Nodes* m : {&a, &b}) {
      m->ID[6 * 3] = m->ID[6 * 3 + 1] = 0;  // node 4: a wall node
      m->NSTAC = 1;                          // MOVWAL's cases 2, 3, 5, 11 run whatever NSTAC is
      m->T = c.t;
    }
    const double nu = 0.04, dt = 0.05;
    // The model reaches MOVWAL through WALMOT.MODMOT alone, while the switch below picks the
    // direct entry from c.model. WALMOT is not set again between the two calls, so the direct
    // entry runs on the record as MOVWAL leaves it.
    MOVWAL(a.G.data(), a.X.data(), a.XC.data(), a.ID.data(), a.T, a.NP, a.VM.data(), dt, a.NSTAC, a.Z.data(), nu,
           c.K, a.NP);
    switch (c.model) {
      case 2:
        MOVC02(b.G.data(), b.X.data(), b.XC.data(), b.ID.data(), b.T, b.NP, b.VM.data(), dt, b.NSTAC, b.Z.data(), nu,
               c.K);
        break;
      case 3: MOVC03(b.G.data(), b.X.data(), b.T, b.NP); break;
      case 5: MOVC05(b.G.data(), b.X.data(), b.XC.data(), b.ID.data(), b.T, b.NP, b.VM.data(), dt); break;
      case 11:
        MOVC11(b.G.data(), b.X.data(), b.XC.data(), b.ID.data(), b.T, b.NP, b.VM.data(), dt, b.NSTAC, b.Z.data(), nu,
               c.K);
        break;
    }
    EXPECT_TRUE(a == b) << "model " << c.model << " step " << c.K;
    EXPECT_FALSE(a == Nodes(12)) << "model " << c.model << " step " << c.K << " moved nothing";
  }
}

// A block of 5 x 4 nodes (NX = 4, NY = 3) after two other nodes, with two
// more after it; the bilinear map p(s,t) = a + b s + c t + d s t.
TEST_F(EarlierMotion, TransfiniteInterpolationReproducesABilinearBlock) {
  // The block has 5 * 4 = 20 nodes, of which 3 * 2 = 6 are interior, and total is 2 + 20 + 2 = 24.
  // The two nodes at either end catch writes outside the block.
  const int NX = 4, NY = 3, K0 = 2, total = K0 + (NX + 1) * (NY + 1) + 2;
  auto bilinear = [](int c, double s, double t) {
    const double a[3] = {1.0, -2.0, 0.5}, b[3] = {3.0, 0.25, -1.0}, cc[3] = {0.5, 2.0, 0.75}, d[3] = {-0.7, 1.1, 0.3};
    return a[c] + b[c] * s + cc[c] * t + d[c] * s * t;
  };
  for (int NC : {2, 3}) {
    std::vector<double> X(3 * total);
    for (std::size_t i = 0; i < X.size(); ++i) X[i] = 9.0 + 0.1 * static_cast<double>(i);  // interior garbage
    for (int i = 0; i <= NX; ++i)
      for (int j = 0; j <= NY; ++j) {
        // Only the edge nodes get the map's values. The interior keeps its garbage, so a right
        // answer there can only have come from the edges.
        if (i != 0 && i != NX && j != 0 && j != NY) continue;
        for (int c = 0; c < 3; ++c) X[3 * (K0 + i * (NY + 1) + j) + c] = bilinear(c, double(i) / NX, double(j) / NY);
      }
    // The copy is taken after the edges are set, so the exact comparison below covers the edge
    // nodes as well as those outside the block.
    const std::vector<double> before = X;
    TFINTP(X.data(), nullptr, NX, NY, K0, NC);
    for (int n = 0; n < total; ++n) {
      // Inverse of the numbering K0 + i * (NY + 1) + j, with j running fastest: n = 7 gives k = 5,
      // i = 1, j = 1, the first interior node. For n = 0, k is -2 and the remainder is negative,
      // hence the test on k in the next line.
      const int k = n - K0, i = k / (NY + 1), j = k % (NY + 1);
      const bool interior = k >= 0 && k < (NX + 1) * (NY + 1) && i > 0 && i < NX && j > 0 && j < NY;
      for (int c = 0; c < 3; ++c) {
        if (interior && c < NC)
          EXPECT_NEAR(X[3 * n + c], bilinear(c, double(i) / NX, double(j) / NY), 1e-14) << n << "," << c;
        else
          EXPECT_EQ(X[3 * n + c], before[3 * n + c]) << "node " << n + 1 << " component " << c + 1 << " NC " << NC;
      }
    }
  }
}

TEST_F(EarlierMotion, LineMeshStretchesTheFirstNodesAndInterpolates) {
  // Four lines (i) of NODLIN + 1 = 4 nodes (j): reference x = j, y = i + 1;
  // the boundary has moved to y * 1.5, the interior is stale.
  WALMOT.NODLIN = 3;
  const int L = 4, NL = 4, N = NL * L;
  std::vector<double> ref(3 * N), X(3 * N);
  for (int i = 0; i < NL; ++i)
    for (int j = 0; j < L; ++j) {
      const int n = i * L + j;
      ref[3 * n] = j;
      // The heights start at 1, not 0, because TFILIN stops on a zero reference height at the
      // first node of the last line (the NODE 10 case of RefusalsNameTheValue).
      ref[3 * n + 1] = i + 1.0;
      ref[3 * n + 2] = 0.0;
      // The first node of a line, j = 0, is not counted as boundary. On the two inner lines it is
      // stale too, and TFILIN has to stretch it before it can interpolate: node 5 has reference y
      // = 2 and must go from -4 to 3.
      const bool boundary = i == 0 || i == NL - 1 || j == L - 1;
      X[3 * n] = j;
      X[3 * n + 1] = boundary ? 1.5 * (i + 1.0) : -4.0;
      X[3 * n + 2] = 0.0;
    }
  TFILIN(X.data(), ref.data(), nullptr, N);
  for (int n = 0; n < N; ++n) {
    EXPECT_NEAR(X[3 * n], ref[3 * n], 1e-14) << n + 1;
    EXPECT_NEAR(X[3 * n + 1], 1.5 * ref[3 * n + 1], 1e-14) << n + 1;
  }
}

TEST_F(EarlierMotion, EdgeCases) {
  TempDir dir;
  {  // PINPRS: only selectors 1 and 4, only every sixth node with a pressure equation.
    // MAXA gives the 1-based place of each equation's diagonal in AU: equation 2 is at 3, so
    // AU[2], equation 3 at 6, so AU[5], and equation 4 at 10, so AU[9].
    std::vector<std::int32_t> ID(6 * 13, 0), MAXA = {1, 3, 6, 10};
    ID[6 * 5 + 3] = 2;   // node 6: pressure equation 2
    ID[6 * 11 + 3] = 4;  // node 12: equation 4
    ID[6 * 6 + 3] = 3;   // node 7 is not a sixth node
    for (int selector : {0, 1, 2, 4}) {
      std::vector<double> AU(10, 1.0), R(4, 2.0);
      PINPRS(AU.data(), ID.data(), R.data(), MAXA.data(), nullptr, nullptr, nullptr, selector, 13);
      const bool pins = selector == 1 || selector == 4;
      // A diagonal of 1e35 with a zero right-hand side forces the pressure to practically 0
      // without removing the equation. Adding 1e35 to the initial 1.0 would also pass, since the 1
      // is lost in rounding.
      EXPECT_EQ(AU[2], pins ? 1e35 : 1.0) << selector;
      EXPECT_EQ(AU[9], pins ? 1e35 : 1.0) << selector;
      EXPECT_EQ(R, (pins ? std::vector<double>{2.0, 0.0, 2.0, 0.0} : std::vector<double>(4, 2.0))) << selector;
      EXPECT_EQ(AU[5], 1.0) << "node 7 pinned";
    }
  }
  {  // LINRED: fewer than six nodes does nothing; the rest past the last line is left alone.
    for (int N : {5, 8}) {
      std::vector<double> X(3 * N), X0(3 * N), V(3 * N, 7.0);
      for (int i = 0; i < 3 * N; ++i) X[i] = 0.1 * i, X0[i] = 1.0 + 0.01 * i;
      const std::vector<double> X_in = X;
      LINRED(X.data(), V.data(), N, 0.5, X0.data());
      // Whole lines of six end at (N / 6) * 6: for N = 5 that is 0 and every node is checked, for
      // N = 8 it is 6 and nodes 7 and 8 are.
      for (int n = (N / 6) * 6; n < N; ++n)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(X[3 * n + c], X_in[3 * n + c]) << N << " node " << n + 1;
      if (N == 8) {
        // The line takes the reference x of its sixth node, 1.15, and that node's current y, 1.6.
        // The six nodes are then spaced evenly from y = 0 in steps of 0.32, and node 1 gets the x
        // velocity (1.15 - 0) / 0.5 = 2.3.
        const double xL = X0[15], yL = X_in[16];
        for (int j = 0; j < 6; ++j) {
          EXPECT_EQ(X[3 * j], xL);
          EXPECT_NEAR(X[3 * j + 1], j == 5 ? yL : j * yL / 5.0, 1e-15);
          EXPECT_NEAR(V[3 * j], (xL - X_in[3 * j]) / 0.5, 1e-13);
        }
        // The sixth node keeps its y, so its vertical velocity must be overwritten from 7 to 0.
        EXPECT_EQ(V[3 * 5 + 1], 0.0);
      }
    }
  }
  {  // SOLWAV at t = 0 and x0 = 0: sigma = 1.
    Nodes m(6);
    std::vector<std::int32_t> F(18, 1);
    for (int n = 1; n <= 6; ++n) m.x(1, n) = 0.0, m.x(2, n) = 4.0;
    std::vector<double> Y = m.X;
    SOLWAV(m.G.data(), F.data(), m.X.data(), Y.data(), 0.0, 6);
    EXPECT_EQ(m.g(2, 1, 6), 1.9809088823063015);
    EXPECT_EQ(m.g(2, 2, 6), 0.0);
    EXPECT_EQ(Y[3 * 5 + 1], 12.0);
    EXPECT_EQ(Y[3 * 4 + 1], 4.0) << "only every sixth node is placed on the surface";
    // The factor 8 equals the surface height 12 less the node's own y of 4.
    EXPECT_EQ(m.g(2, 4, 1), 9810.0 * 8.0);
  }
  {  // MOVDIL at t = 0: x by 1 + 5k, y by 1 + k, wall velocities zero.
    Nodes m(12);
    // The stretch is measured from node NP - m = 11, which therefore stays where it is.
    const std::int32_t NEL[5] = {10, 1, 2, 12, 1};  // m = 12 - 10 - 1 = 1: node 11
    for (int n = 1; n <= 12; ++n) m.ID[6 * (n - 1)] = m.ID[6 * (n - 1) + 1] = 0;
    MOVDIL(m.XC.data(), nullptr, NEL, 4, 12, 0.0, m.ID.data(), m.G.data(), m.X.data());
    // Here a is about 1.0772 and k about 0.0372, so x grows by a factor of about 1.186 and y by
    // about 1.037.
    const double a = std::cbrt(1.25), k = (a - 1) / (a + 1);
    for (int n = 1; n <= 12; ++n) {
      EXPECT_NEAR(m.xc(1, n) - m.x(1, 11), (1 + 5 * k) * (m.x(1, n) - m.x(1, 11)), 1e-15);
      EXPECT_NEAR(m.xc(2, n) - m.x(2, 11), (1 + k) * (m.x(2, n) - m.x(2, 11)), 1e-15);
      EXPECT_NEAR(m.g(2, 1, n), 0.0, 1e-15);
      EXPECT_NEAR(m.g(2, 2, n), 0.0, 1e-15);
    }
    EXPECT_EQ(m.VM, Nodes(12).VM) << "no mesh velocity";
  }
  {  // WRBDIR: NP = 0 only opens; step 3 of 10 nodes, first called then, writes records 21..30.
    WRBDIR(nullptr, 0, nullptr, nullptr, 1);
    EXPECT_TRUE(std::filesystem::exists(dir / "BDIR"));
    EXPECT_EQ(std::filesystem::file_size(dir / "BDIR"), 0u);
    // The unit has to be closed before the file is removed, so that the next call opens a new one
    // and is again a first call.
    fio::close_unit(BDIR_UNIT);
    std::filesystem::remove(dir / "BDIR");
    Nodes m(10);
    for (int n = 1; n <= 10; ++n) m.xc(1, n) += 0.5 * n, m.xc(2, n) -= 0.25;
    WRBDIR(m.G.data(), 10, m.XC.data(), m.X.data(), 3);
    fio::close_unit(BDIR_UNIT);
    const std::string b = test::read_file(dir / "BDIR");
    // A record is six doubles, 48 bytes, and node n of step s is record (s - 1) * NP + n. Step 3
    // therefore ends at record 30, and the 20 records of the steps never written read as zeros.
    ASSERT_EQ(b.size(), 30u * 48u);
    EXPECT_EQ(b.substr(0, 20 * 48), std::string(20 * 48, '\0'));
    double rec[6];
    std::memcpy(rec, b.data() + 20 * 48 + 48 * 6, 48);  // record 27: node 7
    EXPECT_EQ(rec[0], m.xc(1, 7) - m.x(1, 7));
    EXPECT_EQ(rec[1], m.xc(2, 7) - m.x(2, 7));
    EXPECT_EQ(rec[2], m.g(2, 1, 7));
    EXPECT_EQ(rec[3], m.g(2, 2, 7));
    EXPECT_EQ(rec[4], m.g(2, 4, 7));
    EXPECT_EQ(rec[5], m.g(2, 6, 7));
  }
  {  // TFINTP without interior nodes and TFILIN of no nodes change nothing.
    std::vector<double> X(3 * 12);
    // Squares do not lie on a straight line, so interpolating between any of these nodes would
    // change a value.
    for (std::size_t i = 0; i < X.size(); ++i) X[i] = static_cast<double>(i * i);
    const std::vector<double> before = X;
    TFINTP(X.data(), nullptr, 1, 4, 0, 3);
    TFINTP(X.data(), nullptr, 3, 1, 0, 3);
    // With no nodes NODLIN = 0 is accepted, while the same value with 12 nodes is refused in
    // RefusalsNameTheValue.
    WALMOT.NODLIN = 0;
    TFILIN(X.data(), before.data(), nullptr, 0);
    EXPECT_EQ(X, before);
  }
  {  // The small formulas.
    EXPECT_EQ(DIST2P(1.0, 2.0, 4.0, 6.0), 5.0);
    Nodes m(2);
    std::vector<double> X = m.X;
    TRPCRD(m.G.data(), 2, X.data(), 0.1);
    // The node moves by the mean of its two velocity levels times the step: 0.05 * (112 + 113) =
    // 11.25.
    EXPECT_NEAR(X[3], m.X[3] + 0.05 * (m.g(1, 1, 2) + m.g(2, 1, 2)), 1e-12);
    EXPECT_EQ(X[5], m.X[5]);
    // A and B hold two u values and then two v values. The routine works on A - B = {2, 4, 0, 2},
    // so U = 3.5, V = 1.5 and UX = -2 + 4 = 2.
    const double A[4] = {3, 5, 1, 2}, B[4] = {1, 1, 1, 0}, H[2] = {0.25, 0.75}, HX[2] = {-1, 1}, HY[2] = {2, -2};
    double U, V, UX, VY, UY, VX;
    RELG2D(A, B, U, V, 2, H, UX, VY, UY, VX, HX, HY);
    EXPECT_EQ(U, 0.25 * 2 + 0.75 * 4);
    EXPECT_EQ(V, 0.75 * 2);
    EXPECT_EQ(UX, 2.0);
    EXPECT_EQ(UY, -4.0);
    EXPECT_EQ(VX, 2.0);
    EXPECT_EQ(VY, -4.0);
  }
}

TEST_F(EarlierMotion, RefusalsNameTheValue) {
  // The cases share these arrays and run in order. The last one zeroes a height in ref and leaves
  // it so, which means a case added after it would see that zero.
  std::vector<double> X(3 * 12, 1.0), ref(3 * 12, 1.0), G(12 * 12, 0.0);
  std::vector<std::int32_t> ID(6 * 12, 0);
  struct Case {
    const char* expect;
    std::function<void()> body;
  } cases[] = {
      {"NP-M=-7", [&] { const std::int32_t NEL[5] = {1, 2, 3, 21, 1};  // m = 19
                        // NP - M = 12 - 19 = -7 lies below the first node; the next case gives 12
                        // + 1 = 13, just past the last, so both ends of the range are tried.
                        MOVDIL(X.data(), nullptr, NEL, 4, 12, 0.0, ID.data(), G.data(), ref.data()); }},
      {"NP-M=13", [&] { const std::int32_t NEL[5] = {5, 2, 3, 5, 1};  // m = -1
                        MOVDIL(X.data(), nullptr, NEL, 4, 12, 0.0, ID.data(), G.data(), ref.data()); }},
      {"NODLIN=0", [&] { WALMOT.NODLIN = 0; TFILIN(X.data(), ref.data(), nullptr, 12); }},
      {"NODE 10", [&] { WALMOT.NODLIN = 2; ref[3 * 9 + 1] = 0.0; TFILIN(X.data(), ref.data(), nullptr, 12); }},
  };
  // With NODLIN = 2 a line has three nodes, so 12 nodes make four lines and node 10 is the first
  // of the last line.
  for (const Case& c : cases) {
    const std::string out = stop_text(c.body);
    EXPECT_NE(out.find(c.expect), std::string::npos) << c.expect << " in " << out;
  }
}

}  // namespace
}  // namespace golt
