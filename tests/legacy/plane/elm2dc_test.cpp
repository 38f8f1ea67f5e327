// The element-record routines: EL2DC1 (and EL2DC3) is the Jacobian of
// EL2DO1's element residual, EL2DC2's coordinate list is the matrix
// assembled from EL2DC1 with 1e35 on the prescribed diagonals, and the table
// utilities ZERTAB, SUMTAB and PRSKYL on one small mesh.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "base/common_records.hpp"
#include "driver/program_reset.hpp"
#include "base/platform/stop.hpp"
#include "elements/plane/casson.hpp"
#include "legacy/plane/el2do.hpp"
#include "legacy/plane/elm2dc.hpp"
#include "support/stop_capture.hpp"
#include "tests/elements/plane/plane_fixture.hpp"

namespace golt {
namespace {

using test::PlaneProblem;
using test::Route;

// The family's equation table ID(6, NP) (rows u, v, p, T) of a plane problem.
std::vector<std::int32_t> family_ids(const PlaneProblem& p) {
  // Each row keeps six slots a node, but the pressure moves from degree 4 to slot 2 and the
  // temperature from degree 5 to slot 3; slots 4 and 5 stay 0. The temperature equation of node 5,
  // for example, goes from index 6 * 4 + 4 = 28 to 27.
  std::vector<std::int32_t> id(6 * p.NP, 0);
  for (int n = 1; n <= p.NP; ++n)
    for (int k : {1, 2, 4, 5}) id[6 * (n - 1) + (k == 4 ? 2 : k == 5 ? 3 : k - 1)] = p.ID[6 * (n - 1) + k - 1];
  return id;
}

// One distorted 9-node element of flow and heat, every unknown free, a
// transient state with convection, buoyancy and temperature gradients.
struct OneElement {
  // The arrays() pointers lead into these members, so the object must outlive any Elm2dcArrays
  // taken from it.
  PlaneProblem p;
  std::vector<std::int32_t> fid;
  // Current values by equation number, q at index q - 1. It is filled once in the constructor, so
  // a later change of p.cur reaches EL2DO1 but not EL2DC1.
  std::vector<double> ucur;
  explicit OneElement(double penalt) : p(9, 1, 1, 0.0, 1.0, 0.0, 1.0, penalt, true) {
    p.map([](double x, double y) { return std::pair{x + 0.15 * y * y, 0.9 * y + 0.1 * x * y}; });
    // The fields are evaluated at the mapped coordinates, so map() has to come first.
    for (int n = 1; n <= p.NP; ++n) {
      const double x = p.x(n), y = p.y(n);
      p.cur(n, 1) = 0.3 + x * y - 0.2 * y * y;
      p.cur(n, 2) = -0.4 * x + 0.5 * y * y;
      p.cur(n, 4) = 0.7 - x + 0.3 * y;
      p.cur(n, 5) = 1.0 + 0.5 * x * x - y;
      p.prev(n, 1) = 0.2 * x;
      p.prev(n, 2) = 0.1;
      p.prev(n, 5) = 0.8 + 0.1 * y;
    }
    p.setup(Route::Unsymmetric, /*steady=*/false);
    p.ic.KKORAK = 3;
    p.DT[0] = p.s.step.DT = 0.25;
    p.rc.GUSM = 1.3;
    p.rc.AMI = 0.07;
    p.rc.CC = 2.0;
    p.rc.AKT = 0.4;
    p.rc.BETA = 0.02;
    p.rc.FB2 = 0.5;
    p.rc.FB3 = -9.8;
    fid = family_ids(p);
    ucur.assign(p.NEQ, 0.0);
    for (int n = 1; n <= p.NP; ++n)
      for (int k : {1, 2, 4, 5})
        if (const int q = p.ID[6 * (n - 1) + k - 1]) ucur[q - 1] = p.cur(n, k);
    // ELM2DC is a global record: the reset comes before the assignments, and each new OneElement
    // overwrites what the previous one left there.
    reset_common_records();
    // 31 = 9 u + 9 v + 4 p + 9 T, in that order; the tables pos and lm below start their blocks at
    // 0, 9, 18 and 22 accordingly.
    ELM2DC.NDEL2C = 31;
    ELM2DC.NNOD2D = 9;
    ELM2DC.NEQ2DC = p.NEQ;
    // The material values are copied from p.rc, which EL2DO1 works with, because the comparison
    // means something only if both routines see the same numbers.
    ELM2DC.RO2C = p.rc.GUSM;
    ELM2DC.AMIEL = p.rc.AMI;
    ELM2DC.CP2C = p.rc.CC;
    ELM2DC.AK2C = p.rc.AKT;
    ELM2DC.BET2C = p.rc.BETA;
    ELM2DC.GX2C = p.rc.FB2;
    ELM2DC.GY2C = p.rc.FB3;
    ELM2DC.PEN2C = penalt;
    ELM2DC.ISTD2C = 0;
    ELM2DC.IOUT2D = 6;
    ELM2DC.NTAB2C = 1;
  }
  // EL2DO1's assembled residual at the current values.
  std::vector<double> residual() {
    // The loop adds into these arrays, so without the zeroing a second call would return the sum
    // of two residuals. As a side effect the call leaves the element matrix in p.SKE, which the
    // Jacobian test reads.
    std::fill(p.R.begin(), p.R.end(), 0.0);
    std::fill(p.AU.begin(), p.AU.end(), 0.0);
    std::fill(p.AL.begin(), p.AL.end(), 0.0);
    EL2DO1(p.s, p.it);
    return p.R;
  }
  Elm2dcArrays arrays() {
    Elm2dcArrays a;
    a.UCUR = a.UVIS = ucur.data();
    a.NEL = p.NEL.data();
    a.ID = fid.data();
    a.CORD = p.CCORD.data();
    a.TABF = p.TABF.data();
    a.ITFMAX = p.ITFMAX.data();
    // The time step is copied at the time of the call, so a test that changes p.DT[0] must do so
    // before calling arrays().
    a.DT = p.DT[0];
    return a;
  }
};

// A transient call with DT = 0 is refused by the loops and by the element
// routine called by itself: their time terms would divide by it (the
// matrices came back non-finite).
TEST(OlderPlaneLoops, RefuseAZeroTimeStepInATransientCall) {
  const struct {
    const char* routine;
    void (*call)(OneElement&);
  } cases[] = {
      {"EL2DO1", [](OneElement& el) { el.residual(); }},
      {"EL2DO2", [](OneElement& el) { EL2DO2(el.p.s, el.p.it); }},
      {"EL2DC1",
       [](OneElement& el) {
         std::vector<double> S(31 * 31);
         Elm2dcArrays a = el.arrays();
         EL2DC1(a, S.data(), 1);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.routine);
    OneElement el(0.0);
    // The step is held twice: arrays() reads p.DT[0], while the loops are handed the context that
    // holds step.DT.
    el.p.DT[0] = el.p.s.step.DT = 0.0;
    const std::string out = test::stop_text([&] { c.call(el); });
    EXPECT_NE(out.find(std::string(" ") + c.routine + ": TIME STEP DT = 0 IN A TRANSIENT CALL (NSTAC = 0)"),
              std::string::npos)
        << out;
  }
}

// Each unknown is moved by +h and -h and the change of EL2DO1's residual is compared with the
// matching column of EL2DC1's matrix, for all equations of the element, with and without a
// penalty.
TEST(El2dc1, IsTheJacobianOfEl2do1sElementResidual) {
  for (double penalt : {0.0, 0.5}) {
    SCOPED_TRACE(penalt);
    OneElement el(penalt);
    std::vector<double> S(31 * 31);
    Elm2dcArrays a = el.arrays();
    EL2DC1(a, S.data(), 1);
    std::vector<double> S3(31 * 31);
    EL2DC3(a, S3.data(), 1);
    EXPECT_EQ(S3, S);

    PlaneProblem& p = el.p;
    // Element position of each equation.
    std::vector<int> pos(p.NEQ, -1);
    const std::int32_t* nel = p.elem(1);
    // Every unknown must be free here, since an equation number 0 would index pos[-1]. Pressure
    // belongs to the first four nodes of the element, the corners.
    for (int i = 0; i < 9; ++i) {
      pos[p.ID[6 * (nel[i] - 1)] - 1] = i;
      pos[p.ID[6 * (nel[i] - 1) + 1] - 1] = 9 + i;
      pos[p.ID[6 * (nel[i] - 1) + 4] - 1] = 22 + i;
      if (i < 4) pos[p.ID[6 * (nel[i] - 1) + 3] - 1] = 18 + i;
    }
    // Convection is quadratic in the unknowns, and a central difference of a quadratic has no
    // truncation error, so a step this small leaves mainly round-off.
    const double h = 1e-6;
    double worst = 0.0, scale = 0.0;
    for (int n = 1; n <= p.NP; ++n)
      for (int k : {1, 2, 4, 5}) {
        const int q = p.ID[6 * (n - 1) + k - 1];
        // Nodes without a pressure unknown have a 0 here and no column to compare.
        if (q == 0) continue;
        const double keep = p.cur(n, k);
        p.cur(n, k) = keep + h;
        const std::vector<double> rp = el.residual();
        p.cur(n, k) = keep - h;
        const std::vector<double> rm = el.residual();
        // The saved value is put back rather than h added again, so rounding does not build up
        // from one unknown to the next.
        p.cur(n, k) = keep;
        for (int r = 0; r < p.NEQ; ++r) {
          // The residual has the loads positive and the internal forces negative, hence the minus
          // sign: for R = f - 2u the difference rp - rm is -4h, and fd = 2.
          const double fd = -(rp[r] - rm[r]) / (2 * h);
          // S is stored by columns: row 18 (first pressure) and column 22 (first temperature) lie
          // at 18 + 31 * 22 = 700.
          const double s = S[pos[r] + 31 * pos[q - 1]];
          worst = std::max(worst, std::fabs(fd - s));
          scale = std::max(scale, std::fabs(s));
        }
      }
    EXPECT_LT(worst, 1e-6 * scale);
    // EL2DO1's own element matrix is the same tangent.
    el.residual();
    // The call just above is needed because p.SKE still held the matrix of the last perturbed
    // state. Both matrices are analytic, so the tolerance is far tighter than for the differences.
    double d = 0.0;
    for (int i = 0; i < 31 * 31; ++i) d = std::max(d, std::fabs(p.SKE[i] - S[i]));
    EXPECT_LT(d, 1e-12 * scale);
  }
}


TEST(El2dc2, CoordinateListIsTheMatrixAssembledFromEl2dc1) {
  // Two elements share a side of three nodes, so some entries are sums from both.
  PlaneProblem p(9, 2, 1, 0.0, 2.0, 0.0, 1.0, 0.0, true);
  for (int n = 1; n <= p.NP; ++n) {
    p.cur(n, 1) = 0.5 * p.y(n);
    p.cur(n, 5) = p.x(n);
  }
  p.setup(Route::Unsymmetric, false);
  const std::vector<std::int32_t> fid = family_ids(p);
  std::vector<double> ucur(p.NEQ, 0.0);
  for (int n = 1; n <= p.NP; ++n)
    for (int k : {1, 5})
      if (const int q = p.ID[6 * (n - 1) + k - 1]) ucur[q - 1] = p.cur(n, k);
  reset_common_records();
  ELM2DC.NDEL2C = 31;
  ELM2DC.NNOD2D = 9;
  ELM2DC.NEQ2DC = p.NEQ;
  ELM2DC.RO2C = 1.0;
  ELM2DC.AMIEL = 0.1;
  ELM2DC.CP2C = 2.0;
  ELM2DC.AK2C = 0.3;
  ELM2DC.NTAB2C = 1;
  ELM2DC.IOUT2D = 6;
  // Prescribed: u of node 2 and T of node 5 (family degrees 1 and 4).
  const std::vector<std::int32_t> nzad = {2, 1, 1, 5, 4, 1};
  const std::vector<double> zadvr = {0.25, 7.0};
  ELM2DC.NZAD2C = 2;
  Elm2dcArrays a;
  a.UCUR = a.UVIS = ucur.data();
  a.NEL = p.NEL.data();
  a.ID = fid.data();
  a.NP = p.NP;
  a.NZAD = nzad.data();
  a.ZADVR = zadvr.data();
  a.CORD = p.CCORD.data();
  a.TABF = p.TABF.data();
  a.ITFMAX = p.ITFMAX.data();
  a.DT = 0.5;
  a.TIME = 0.5;

  // The dense matrix from EL2DC1, element by element.
  const int NEQ = p.NEQ;
  std::vector<double> A(static_cast<std::size_t>(NEQ) * NEQ, 0.0), S(31 * 31);
  for (int e = 1; e <= p.NET; ++e) {
    EL2DC1(a, S.data(), e);
    const std::int32_t* nel = p.elem(e);
    int lm[31] = {};
    for (int i = 0; i < 9; ++i) {
      lm[i] = fid[6 * (nel[i] - 1)];
      lm[9 + i] = fid[6 * (nel[i] - 1) + 1];
      lm[22 + i] = fid[6 * (nel[i] - 1) + 3];
      if (i < 4) lm[18 + i] = fid[6 * (nel[i] - 1) + 2];
    }
    // A 0 in lm marks an unknown without an equation, which has no row or column in A.
    for (int k = 0; k < 31; ++k)
      for (int l = 0; l < 31; ++l)
        if (lm[k] && lm[l]) A[(lm[k] - 1) + static_cast<std::size_t>(NEQ) * (lm[l] - 1)] += S[k + 31 * l];
  }
  // Nine words an equation: the number of elements touching it, then room for eight element
  // numbers. EL2DC2 takes this table as input, so ZERTAB runs first.
  std::vector<std::int32_t> irowel(9 * NEQ);
  ZERTAB(irowel.data(), NEQ, p.NEL.data(), fid.data(), 9, p.NP, p.NET);
  std::int32_t nsum = 0;
  // With a last argument of 1 SUMTAB returns the sum of the counts; with 0 it must return 0
  // although nsum comes in holding that sum.
  SUMTAB(irowel.data(), nsum, NEQ, 1);
  std::int32_t count = 0;
  for (int r = 0; r < NEQ; ++r) count += irowel[9 * r];
  EXPECT_EQ(nsum, count);
  SUMTAB(irowel.data(), nsum, NEQ, 0);
  EXPECT_EQ(nsum, 0);

  // Room for a full matrix, so the first call cannot run short whatever the sparsity.
  std::vector<double> aval(static_cast<std::size_t>(NEQ) * NEQ), arow(NEQ);
  std::vector<std::int32_t> ij(2 * aval.size()), idiag(NEQ, -1);
  CoordinateList list{aval.data(), ij.data(), static_cast<std::int64_t>(aval.size()), 0, idiag.data()};
  std::int32_t iel = 0;
  EL2DC2(irowel.data(), S.data(), arow.data(), a, iel, list);
  const int pu = fid[6 * (2 - 1)], pt = fid[6 * (5 - 1) + 3];
  int want = 0;
  for (int r = 1; r <= NEQ; ++r)
    for (int c = 1; c <= NEQ; ++c) {
      double v = A[(r - 1) + static_cast<std::size_t>(NEQ) * (c - 1)];
      if (r == c && (r == pu || r == pt)) v = 1e35;
      // Entries of size 1e-12 or less are not expected in the list, even where elements couple the
      // two equations.
      if (std::fabs(v) > 1e-12) ++want;
    }
  ASSERT_EQ(list.NNZ2C, want);
  // Starting from 0, 0 lets the first entry pass. Strictly rising rows, and columns within a row,
  // also rule out duplicates, so a matching count means no entry is absent.
  int prev_r = 0, prev_c = 0;
  for (int k = 0; k < list.NNZ2C; ++k) {
    const int r = ij[2 * k], c = ij[2 * k + 1];
    EXPECT_TRUE(r > prev_r || (r == prev_r && c > prev_c)) << k;
    prev_r = r;
    prev_c = c;
    const double v = A[(r - 1) + static_cast<std::size_t>(NEQ) * (c - 1)];
    if (r == c && (r == pu || r == pt)) EXPECT_EQ(aval[k], 1e35);
    else EXPECT_NEAR(aval[k], v, 1e-12 * std::fabs(v)) << r << "," << c;
    // idiag holds the position of the diagonal counted from 1, hence k + 1.
    if (r == c) { EXPECT_EQ(idiag[r - 1], k + 1); }
  }
  // No room for the list: a clear stop.
  list.ROOM = 5;
  EXPECT_THROW(EL2DC2(irowel.data(), S.data(), arow.data(), a, iel, list), RunStop);
}

// BIGPEN reads ID at each record's node and degree of freedom: a record
// outside the table stops the run, naming it; a sound one marks its equation.
TEST(Bigpen, RecordsOutsideTheTableAreRefusedSoundOnesMarkTheirEquation) {
  // Node 1 has equations 1, 2, 0, 3 and node 2 has 4, 0, 5, 6 for u, v, p, T. The sound record
  // (node 2, degree 4) reads index 6 * 1 + 3 = 9, which is equation 6.
  const std::vector<std::int32_t> id = {1, 2, 0, 3, 0, 0, 4, 0, 5, 6, 0, 0};  // ID(6, 2)
  struct Case {
    std::vector<std::int32_t> nzad;
    const char* says;  // "" when sound
  } cases[] = {{{2, 4, 1}, ""},
               {{0, 1, 1}, "PRESCRIBED VALUE 1: NODE 0 IS NOT 1 TO 2"},
               {{2, 1, 1, 3, 1, 1}, "PRESCRIBED VALUE 2: NODE 3 IS NOT 1 TO 2"},
               {{1, 5, 1}, "PRESCRIBED VALUE 1: DEGREE OF FREEDOM 5 IS NOT 1 TO 4"},
               {{1, 0, 1}, "DEGREE OF FREEDOM 0 IS NOT 1 TO 4"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nzad[0]);
    ELM2DC.NZAD2C = static_cast<std::int32_t>(c.nzad.size() / 3);
    std::vector<double> x(6, 0.0);
    if (*c.says == '\0') {
      BIGPEN(6, x.data(), c.nzad.data(), id.data(), 2);
      EXPECT_EQ(x[5], 1e35);
      // Equation 4 is u of node 2, which the record does not name, so its entry stays 0.
      BIGPEN(4, x.data(), c.nzad.data(), id.data(), 2);
      EXPECT_EQ(x[3], 0.0);
      continue;
    }
    // Row 1 is asked for although no record names it: the range check applies whatever row is
    // being built.
    const std::string out = test::stop_text([&] { BIGPEN(1, x.data(), c.nzad.data(), id.data(), 2); });
    EXPECT_NE(out.find(c.says), std::string::npos) << out;
  }
}

TEST(Zertab, IncidencesOfASmallMeshAndAFullRow) {
  // 2 x 2 mesh of 4-node elements: the centre node (5) lies in all four.
  PlaneProblem p(4, 2, 2, 0.0, 1.0, 0.0, 1.0, 1e8, false);
  p.setup(Route::Unsymmetric);
  const std::vector<std::int32_t> fid = family_ids(p);
  std::vector<std::int32_t> irowel(9 * p.NEQ);
  ZERTAB(irowel.data(), p.NEQ, p.NEL.data(), fid.data(), 4, p.NP, p.NET);
  const int r = fid[6 * (5 - 1)];
  EXPECT_EQ(irowel[9 * (r - 1)], 4);
  for (int m = 1; m <= 4; ++m) EXPECT_EQ(irowel[9 * (r - 1) + m], m);
  const int corner = fid[6 * (1 - 1)];
  EXPECT_EQ(irowel[9 * (corner - 1)], 1);

  // Nine elements listing one node: the ninth incidence does not fit.
  std::vector<std::int32_t> nel(5 * 9, 0);
  // Five words an element, four nodes and one more. The row holds a count and eight numbers, so
  // elements 1 to 8 fit and the ninth must stop the run.
  for (int e = 0; e < 9; ++e) nel[5 * e] = 1;
  std::vector<std::int32_t> id(6, 0);
  id[0] = 1;
  std::vector<std::int32_t> one(9);
  EXPECT_THROW(ZERTAB(one.data(), 1, nel.data(), id.data(), 4, 1, 9), RunStop);
}

TEST(Prskyl, PrintsTheStoredEntriesRowByRow) {
  // 3 equations; column heights 0, 1, 1: AU/AL addresses 1 | 2 3 | 4 5.
  const std::int32_t maxa[3] = {1, 3, 5};
  // maxa gives the address of each diagonal and a column is stored from the top down to it: (1,2)
  // is one above the diagonal of column 2, at 3 - 1 = 2.
  const double au[5] = {1.0, 2.0, 3.0, 1e-12, 5.0};  // (1,1) (1,2) (2,2) (2,3) (3,3)
  // The lower triangle uses the same addresses with row and column exchanged; its diagonal places
  // are unused, the diagonal being printed from au.
  const double al[5] = {0.0, -2.0, 0.0, 4.0, 0.0};   // (2,1), (3,2)
  reset_common_records();
  ELM2DC.NEQ2DC = 3;
  ELM2DC.IOUT2D = 6;
  testing::internal::CaptureStdout();
  PRSKYL(au, al, maxa);
  const std::string out = testing::internal::GetCapturedStdout();
  std::vector<std::string> lines;
  for (std::size_t a = 0, b; a < out.size(); a = b + 1) {
    b = out.find('\n', a);
    // A last line without a newline still counts; b + 1 then passes the end and the loop stops.
    if (b == std::string::npos) b = out.size();
    lines.push_back(out.substr(a, b - a));
  }
  // (1,1) (1,2) | (2,1) (2,2) | (3,2) (3,3): (2,3) is not above 1e-12, (1,3)
  // and (3,1) lie outside the profile.
  ASSERT_EQ(lines.size(), 6u) << out;
  EXPECT_NE(lines[0].find("1.0"), std::string::npos) << out;
  EXPECT_NE(lines[2].find("-2.0"), std::string::npos) << out;
}

}  // namespace
}  // namespace golt
