// Skyline profile builders against hand-worked layouts and against the
// pattern of a dense assembly of random element sets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/mesh_fixtures.hpp"
#include "skyline_layouts.hpp"
#include "base/common_records.hpp"
#include "base/platform/stop.hpp"
#include "solvers/skyline_profile.hpp"

namespace golt {
namespace {

using fixtures::ElementSet;
using I = std::vector<std::int32_t>;

// NP nodes with one equation each (degree of freedom 1, node k -> equation
// eq[k-1]); elements of three node slots.
ElementSet tiny_set(const I& eq, const std::vector<I>& elements) {
  ElementSet s;
  s.np = static_cast<std::int32_t>(eq.size());
  s.nnod = 3;
  // Each row has one word more than the node slots. It stays 0, so a row is four words long with
  // three in use.
  s.ldnel = 4;
  s.ne = static_cast<std::int32_t>(elements.size());
  // Six degrees of freedom are kept per node. Rows 2 to 6 stay 0, which means no equation, so a
  // node brings in at most the one number from eq.
  s.id.assign(6 * s.np, 0);
  for (std::int32_t k = 1; k <= s.np; ++k) s.ID(1, k) = eq[k - 1];
  // The system size is the largest number in eq, not its length: {1, 0, 2} gives 2 equations on 3
  // nodes. eq must not be empty, since the maximum is dereferenced.
  s.neq = *std::max_element(eq.begin(), eq.end());
  s.nel.assign(4 * s.ne, 0);
  for (std::int32_t e = 1; e <= s.ne; ++e)
    for (std::int32_t k = 1; k <= 3; ++k) s.NEL(k, e) = elements[e - 1][k - 1];
  return s;
}

// Equation 3 shares an element with 1 and 2, so its column reaches up two rows; equation 4 meets
// only 3 and reaches up one. Heights 0, 1, 2, 1 plus a diagonal each make 1 + 2 + 3 + 2 = 8 words.
// MAXATE addresses the diagonal at the end of each column (1, 3, 6, 8). MAXATS addresses it at the
// start (1, 2, 4, 7) and adds 9, one past the last word.
TEST(SkylineProfile, WorkedExampleInBothLayouts) {
  ElementSet s = tiny_set({1, 2, 3, 4}, {{1, 2, 3}, {3, 4, 0}});
  test::Profile u = test::unsymmetric_profile(s);
  // The helper allocates neq + 1 words, but the unsymmetric layout has neq addresses, so the spare
  // last word is left out of the comparison.
  EXPECT_EQ(I(u.mht.begin(), u.mht.begin() + 4), (I{0, 1, 2, 1}));
  EXPECT_EQ(I(u.maxa.begin(), u.maxa.begin() + 4), (I{1, 3, 6, 8}));
  EXPECT_EQ(u.nwk, 8);
  test::Profile y = test::symmetric_profile(s);
  EXPECT_EQ(y.maxa, (I{1, 2, 4, 7, 9}));
  EXPECT_EQ(y.mht, (I{1, 2, 4, 7, 9}));  // the symmetric builder leaves MAXA in MHT
  EXPECT_EQ(y.nwk, 8);
}

TEST(SkylineProfile, SmallAndDegenerateSets) {
  struct Case {
    const char* what;
    I eq;
    std::vector<I> elements;
    // maxate holds neq addresses and maxats neq + 1, the last being nwk + 1.
    I maxate, maxats;
    std::int32_t nwk;
  };
  const Case cases[] = {
      {"one equation", {1}, {{1, 0, 0}}, {1}, {1, 2}, 1},
      // node 2 has no equation; element 2 only touches it
      {"element without equations", {1, 0, 2}, {{1, 3, 0}, {2, 2, 0}}, {1, 3}, {1, 2, 4}, 3},
      // equation 2 couples only with 3: its column is the diagonal alone
      {"coupled only upwards", {1, 2, 3}, {{0, 1, 3}, {2, 0, 3}}, {1, 2, 5}, {1, 2, 3, 6}, 5},
  };
  for (const Case& c : cases) {
    ElementSet s = tiny_set(c.eq, c.elements);
    test::Profile u = test::unsymmetric_profile(s);
    test::Profile y = test::symmetric_profile(s);
    EXPECT_EQ(I(u.maxa.begin(), u.maxa.begin() + s.neq), c.maxate) << c.what;
    EXPECT_EQ(y.maxa, c.maxats) << c.what;
    EXPECT_EQ(u.nwk, c.nwk) << c.what;
    EXPECT_EQ(y.nwk, c.nwk) << c.what;
  }
}

// With all equation numbers 0, neq is 0 and the arrays are one word long. The unsymmetric builder
// still writes 1 to that word, so callers need room for it even here.
TEST(SkylineProfile, NoEquations) {
  ElementSet s = tiny_set({0, 0}, {{1, 2, 0}});
  test::Profile u = test::unsymmetric_profile(s);
  EXPECT_EQ(u.nwk, 0);
  EXPECT_EQ(u.maxa[0], 1);
  test::Profile y = test::symmetric_profile(s);
  EXPECT_EQ(y.nwk, 0);
}

// Column heights from the first nonzero row of each column of a dense
// assembly of the same elements.
I dense_heights(const ElementSet& s) {
  // The matrix values matter only through being nonzero. A coupling whose element contributions
  // summed to exactly 0 would make the column look shorter than the profile.
  std::vector<double> A, R;
  fixtures::dense_assembly(s, 11, false, A, R);
  I h(s.neq);
  for (std::int32_t k = 1; k <= s.neq; ++k) {
    // Starting from the diagonal gives height 0 to a column with nothing above it.
    std::int32_t first = k;
    for (std::int32_t i = 1; i <= k; ++i)
      if (A[(i - 1) + static_cast<std::size_t>(k - 1) * s.neq] != 0.0) {
        first = i;
        break;
      }
    h[k - 1] = k - first;
  }
  return h;
}

// The ASSERT lines leave this helper at the first wrong column, but not the calling test, which
// goes on to its next set.
void expect_profile_matches_dense(ElementSet& s, const char* what) {
  const I h = dense_heights(s);
  test::Profile u = test::unsymmetric_profile(s);
  test::Profile y = test::symmetric_profile(s);
  std::int64_t stored = 0;
  for (std::int32_t k = 1; k <= s.neq; ++k) {
    stored += h[k - 1] + 1;
    // Heights are read from MHT for the unsymmetric builder alone, because the symmetric one
    // overwrites MHT with addresses.
    ASSERT_EQ(u.mht[k - 1], h[k - 1]) << what << " column " << k;
    // The address before column 1 counts as 0, so its height is 1 - 0 - 1 = 0. The symmetric line
    // below needs no such case, as it subtracts a column's start from the next one's.
    const std::int32_t ue = u.maxa[k - 1] - (k > 1 ? u.maxa[k - 2] : 0) - 1;
    const std::int32_t ye = y.maxa[k] - y.maxa[k - 1] - 1;
    ASSERT_EQ(ue, h[k - 1]) << what << " column " << k;
    ASSERT_EQ(ye, h[k - 1]) << what << " column " << k;
  }
  EXPECT_EQ(u.nwk, stored) << what;
  EXPECT_EQ(y.nwk, stored) << what;
}

TEST(SkylineProfile, RandomSetsMatchDensePattern) {
  struct Case {
    std::uint64_t seed;
    std::int32_t np, ne, nnod, ndof;
  };
  // The shapes run from crowded to sparse: 40 elements on 15 nodes share many couplings, while 20
  // two-node elements reach at most 40 of 200 nodes.
  const Case cases[] = {
      {1, 40, 25, 4, 3}, {2, 60, 30, 9, 2}, {3, 30, 12, 8, 4}, {4, 15, 40, 3, 6}, {5, 200, 20, 2, 1},
  };
  for (const Case& c : cases) {
    ElementSet s = fixtures::random_set(c.seed, c.np, c.ne, c.nnod, c.ndof);
    expect_profile_matches_dense(s, "random set");
  }
}

TEST(SkylineProfile, ElementsWithMoreThanNinetyEquations) {
  ElementSet a = fixtures::random_set(21, 60, 6, 20, 6, 0.0, 0.05);   // 120 per element
  ElementSet b = fixtures::random_set(22, 80, 5, 27, 4, 0.05, 0.1);   // 108 per element
  // Without this check the test could pass on elements too small to exercise the size it is named
  // for.
  ASSERT_GT(a.nd, 90);
  expect_profile_matches_dense(a, "20 nodes x 6");
  expect_profile_matches_dense(b, "27 nodes x 4");
}

TEST(SkylineProfile, StructuredMeshes) {
  ElementSet q = fixtures::quad9_mesh(3, 2);
  ElementSet h = fixtures::hex8_mesh(2, 2, 2);
  expect_profile_matches_dense(q, "quad9");
  expect_profile_matches_dense(h, "hex8");
}

TEST(SkylineProfile, LongerElementRowsAreSkippedPastTheNodes) {
  ElementSet s = fixtures::random_set(31, 50, 20, 5, 3);
  test::Profile ref = test::unsymmetric_profile(s);
  // The same elements in rows of 8 words, the words past the nodes filled
  // with node numbers that must not be read.
  const std::int32_t ld = 8;
  // The filler is 1 because that is a real node number. A builder reading all 8 words would couple
  // every element to node 1, whereas a filler of 0 would be skipped and hide the error.
  I nel(static_cast<std::size_t>(ld) * s.ne, 1);
  for (std::int32_t e = 1; e <= s.ne; ++e)
    for (std::int32_t k = 1; k <= s.nnod; ++k) nel[(e - 1) * ld + (k - 1)] = s.NEL(k, e);
  test::Profile p;
  p.maxa.assign(s.neq + 1, 0);
  p.mht.assign(s.neq + 1, 0);
  // Called directly because the helper passes the set's own row length, and here the rows are 8
  // words long.
  MAXATE(p.maxa.data(), p.mht.data(), s.id.data(), nel.data(), s.ne, s.nnod, s.neq, p.nwk, 6, ld, 56);
  EXPECT_EQ(p.nwk, ref.nwk);
  EXPECT_EQ(I(p.maxa.begin(), p.maxa.begin() + s.neq), I(ref.maxa.begin(), ref.maxa.begin() + s.neq));
}

TEST(SkylineProfile, SingleDegreeOfFreedomVariant) {
  ElementSet s = fixtures::random_set(41, 40, 30, 4, 3, 0.1, 0.1);
  // Reference: the same set with every other degree of freedom removed.
  ElementSet only2 = s;
  // Equation numbers are not closed up and neq stays the same, so both profiles have the same
  // columns and can be compared entry by entry. The original set keeps its full ID table for
  // MAXAT2, which picks out degree of freedom 2 by its last argument.
  for (std::int32_t n = 1; n <= s.np; ++n)
    for (std::int32_t d = 1; d <= 6; ++d)
      if (d != 2) only2.ID(d, n) = 0;
  test::Profile ref = test::unsymmetric_profile(only2);
  test::Profile p;
  p.maxa.assign(s.neq + 1, 0);
  p.mht.assign(s.neq + 1, 0);
  MAXAT2(p.maxa.data(), p.mht.data(), s.id.data(), s.nel.data(), s.ne, s.nnod, s.neq, p.nwk, 6,
         s.ldnel, 2);
  EXPECT_EQ(p.nwk, ref.nwk);
  EXPECT_EQ(I(p.mht.begin(), p.mht.begin() + s.neq), I(ref.mht.begin(), ref.mht.begin() + s.neq));
}

TEST(SkylineProfile, ProfileBeyondThirtyTwoBitAddressesStopsTheRun) {
  // One element over 66000 equations: sum of heights 66000 * 65999 / 2 > 2^31.
  ElementSet s;
  s.np = 11000;
  s.nnod = 11000;
  s.ldnel = 11001;
  s.ne = 1;
  s.id.resize(6 * s.np);
  // Every degree of freedom gets its own equation, 11000 x 6 = 66000. All of them meet in the one
  // element, so column k has the full height k - 1 and the heights sum to 2177967000. Only the
  // address and height arrays are allocated, not the profile itself.
  for (std::size_t q = 0; q < s.id.size(); ++q) s.id[q] = static_cast<std::int32_t>(q + 1);
  s.neq = 66000;
  s.nel.resize(s.ldnel);
  for (std::int32_t k = 1; k <= s.nnod; ++k) s.nel[k - 1] = k;
  for (bool symmetric : {false, true}) {
    testing::internal::CaptureStdout();
    // Stays 0 if the builder returns normally, so a missing stop fails the status check below.
    int status = 0;
    try {
      if (symmetric)
        test::symmetric_profile(s);
      else
        test::unsymmetric_profile(s);
    } catch (const RunStop& stop) {
      status = stop.status;
    }
    // Output is collected after the catch, so that capturing ends whether or not the builder
    // threw.
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(status, 0);
    EXPECT_NE(out.find("NO MEMORY FOR SOLVING THE PROBLEM!!!"), std::string::npos) << out;
  }
}

TEST(SkylineProfile, DebugNames) {
  ElementSet s = tiny_set({1, 2}, {{1, 2, 0}});
  // The flag is global. It is set after the set is built and cleared before the checks, so that
  // later tests in the same process print no names.
  DEBUGF.IDEBUG = 1;
  testing::internal::CaptureStdout();
  test::unsymmetric_profile(s);
  const std::string maxate = testing::internal::GetCapturedStdout();
  testing::internal::CaptureStdout();
  test::symmetric_profile(s);
  const std::string maxats = testing::internal::GetCapturedStdout();
  DEBUGF.IDEBUG = 0;
  EXPECT_EQ(maxate, " MAXATE\n");
  // The symmetric builder prints no name even with the flag on.
  EXPECT_EQ(maxats, "");
}

}  // namespace
}  // namespace golt
