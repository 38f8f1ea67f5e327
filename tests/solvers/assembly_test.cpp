// Element assembly into both skyline layouts: placement of single entries,
// and whole random element sets expanded back to dense against a dense
// assembly of the same elements.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "bench/mesh_fixtures.hpp"
#include "base/common_records.hpp"
#include "skyline_layouts.hpp"
#include "solvers/assembly.hpp"
#include "solvers/sparse_assembler/sparse_assembler.hpp"

namespace golt {
namespace {

using fixtures::ElementSet;
using V = std::vector<double>;
using I = std::vector<std::int32_t>;

// The element rows run against the equation order, so an entry above the element's diagonal
// belongs below the global one. Element row 1 is equation 2, which makes the global (1,2) entry
// S(2,1) = 21, kept in AU, and the global (2,1) entry S(1,2) = 12, kept in AL. A mix-up of the two
// triangles would swap 21 and 12.
TEST(Assembly, UnsymmetricPairPlacesEachEntry) {
  // Equations 1 and 2 coupled: MAXA = (1, 3); element rows in the order (2, 1).
  const std::int32_t maxa[] = {1, 3};
  const std::int32_t lm[] = {2, 1};
  const double S[] = {11.0, 21.0, 12.0, 22.0};  // column-major: S(1,1), S(2,1), S(1,2), S(2,2)
  const double fe[] = {1.5, 2.5};
  // Three slots per array: column 1 has its diagonal at 1, column 2 has its off-diagonal entry at
  // 2 and its diagonal at 3. Both arrays receive the diagonal.
  V au(3, 0.0), al(3, 0.0), r(2, 0.0);
  ADDSTF(au.data(), r.data(), al.data(), S, fe, maxa, lm, 2, 1);
  EXPECT_EQ(r, (V{2.5, 1.5}));
  EXPECT_EQ(au, (V{22.0, 21.0, 11.0}));  // AU(MAXA(1)), AU(MAXA(2)-1) <- S(2,1), AU(MAXA(2))
  EXPECT_EQ(al, (V{22.0, 12.0, 11.0}));  // AL(MAXA(2)-1) <- S(1,2)
}

TEST(Assembly, SymmetricSkylineReadsOnlyThePackedUpperTriangle) {
  // This layout puts the diagonal first in each column and needs one more pointer than there are
  // equations: column 2 fills positions 2 and 3, and 4 marks the end.
  const std::int32_t maxa[] = {1, 2, 4};
  const std::int32_t lm[] = {2, 1};
  // NAN compares unequal to everything, itself included, so a read of S(2,1) that reached sp or au
  // would fail the comparisons below.
  const double S[] = {11.0, NAN, 12.0, 22.0};  // S(2,1) must never be read
  double sp[3];
  PACKUT(S, sp, 2);
  EXPECT_EQ(V(sp, sp + 3), (V{11.0, 12.0, 22.0}));
  const double fe[] = {1.5, 2.5};
  V au(3, 0.0), r(2, 0.0);
  ADDSTS(au.data(), maxa, r.data(), sp, fe, lm, 2, 1);
  EXPECT_EQ(au, (V{22.0, 11.0, 12.0}));  // AU(MAXA(1)), AU(MAXA(2)), AU(MAXA(2)+1)
  EXPECT_EQ(r, (V{2.5, 1.5}));
}

// Skipping row 1 must still step over its packed entries 1, 2 and 3, or the later rows would pick
// up the wrong values. Equation 1 then gets S(3,3) = 6, equation 2 gets S(2,2) = 4, and their
// coupling is S(2,3) = 5. The load 9 is dropped with its row.
TEST(Assembly, RowsWithoutEquationKeepThePackedPositions) {
  // Row 1 has no equation; rows 2 and 3 are equations 2 and 1.
  const std::int32_t maxa[] = {1, 2, 4};
  const std::int32_t lm[] = {0, 2, 1};
  const double S[] = {1, 2, 3, 2, 4, 5, 3, 5, 6};  // symmetric, S(2,2)=4, S(2,3)=5, S(3,3)=6
  double sp[6];
  PACKUT(S, sp, 3);
  const double fe[] = {9.0, 1.0, 2.0};
  V au(3, 0.0), r(2, 0.0);
  ADDSTS(au.data(), maxa, r.data(), sp, fe, lm, 3, 1);
  EXPECT_EQ(au, (V{6.0, 4.0, 5.0}));
  EXPECT_EQ(r, (V{2.0, 1.0}));
}

TEST(Assembly, TwoRowsOnOneEquationSumLikeADenseAssembly) {
  // A collapsed element: both rows carry equation 1.
  const std::int32_t lm[] = {1, 1};
  const double S[] = {4.0, 1.0, 1.0, 3.0};
  const double fe[] = {1.0, 2.0};
  const std::int32_t maxa_pair[] = {1};
  const std::int32_t maxa_sym[] = {1, 2};
  V au(1, 0.0), al(1, 0.0), r(1, 0.0);
  ADDSTF(au.data(), r.data(), al.data(), S, fe, maxa_pair, lm, 2, 1);
  // All four entries land on the one diagonal: 4 + 1 + 1 + 3 = 9.
  EXPECT_EQ(au[0], 9.0);
  EXPECT_EQ(al[0], 9.0);
  EXPECT_EQ(r[0], 3.0);
  double sp[3];
  PACKUT(S, sp, 2);
  V aus(1, 0.0), rs(1, 0.0);
  ADDSTS(aus.data(), maxa_sym, rs.data(), sp, fe, lm, 2, 1);
  // The packed triangle holds the coupling 1 only once, so it has to count twice when both rows
  // share an equation: 4 + 2 * 1 + 3 = 9.
  EXPECT_EQ(aus[0], 9.0);
  EXPECT_EQ(rs[0], 3.0);
}

TEST(Assembly, VectorOnlyAndEmptyElementsLeaveTheMatrix) {
  const std::int32_t maxa_pair[] = {1, 3};
  const std::int32_t maxa_sym[] = {1, 2, 4};
  const double S[] = {1, 2, 3, 4};
  double sp[3];
  PACKUT(S, sp, 2);
  const double fe[] = {1.0, 2.0};
  struct Case {
    const char* what;
    std::int32_t lm[2];
    std::int32_t nd, kmat;
    V r;
  };
  // In the first two cases the equation numbers are valid, so only KMAT or ND can keep the matrix
  // untouched. KMAT = 0 still adds the vector; ND = 0 adds nothing.
  const Case cases[] = {
      {"KMAT = 0", {1, 2}, 2, 0, {1.0, 2.0}},
      {"ND = 0", {1, 2}, 0, 1, {0.0, 0.0}},
      {"no equations", {0, 0}, 2, 1, {0.0, 0.0}},
      // a negative entry is no equation either: nothing lands outside the arrays
      {"negative entries", {-1, -2}, 2, 1, {0.0, 0.0}},
  };
  for (const Case& c : cases) {
    // The routines get a pointer one past the start, so a write for equation 0 shows up in slot 0.
    V au(4, 0.0), al(4, 0.0), r(3, 0.0);  // one spare slot each to catch stray writes
    ADDSTF(au.data() + 1, r.data() + 1, al.data() + 1, S, fe, maxa_pair, c.lm, c.nd, c.kmat);
    EXPECT_EQ(au, V(4, 0.0)) << c.what;
    EXPECT_EQ(al, V(4, 0.0)) << c.what;
    EXPECT_EQ(V(r.begin() + 1, r.end()), c.r) << c.what;
    EXPECT_EQ(r[0], 0.0) << c.what;
    V aus(4, 0.0), rs(3, 0.0);
    ADDSTS(aus.data() + 1, maxa_sym, rs.data() + 1, sp, fe, c.lm, c.nd, c.kmat);
    EXPECT_EQ(aus, V(4, 0.0)) << c.what;
    EXPECT_EQ(V(rs.begin() + 1, rs.end()), c.r) << c.what;
    V ra(3, 0.0);
    ADDRHS(ra.data() + 1, fe, c.lm, c.nd);
    // ADDRHS takes no KMAT, so its result depends only on ND and the equation numbers.
    EXPECT_EQ(V(ra.begin() + 1, ra.end()), c.nd > 0 && c.lm[0] > 0 ? (V{1.0, 2.0}) : (V{0.0, 0.0}))
        << c.what;
  }
}

// The reference assembly and both skyline assemblies must draw their element values from the same
// seed, or the comparison means nothing.
constexpr std::uint64_t SEED = 5;

// Assembles every element of the set into the layout and returns the
// expanded dense matrix and the right-hand side.
void assemble_pair(ElementSet& s, V& dense, V& r) {
  test::Profile p = test::unsymmetric_profile(s);
  V au(p.nwk, 0.0), al(p.nwk, 0.0), S(s.nd * s.nd), fe(s.nd);
  // ADDSTF adds to what is there; sizing and zeroing here lets the caller pass the same vector
  // again for the next layout.
  r.assign(s.neq, 0.0);
  for (std::int32_t e = 1; e <= s.ne; ++e) {
    fixtures::fill_element_matrix(SEED, e, s.nd, false, S.data());
    fixtures::fill_element_vector(SEED, e, s.nd, fe.data());
    ADDSTF(au.data(), r.data(), al.data(), S.data(), fe.data(), p.maxa.data(), s.element_lm(e), s.nd, 1);
  }
  dense = test::dense_of_pair(au, al, p.maxa, s.neq);
}

// Counterpart for the symmetric skyline: the elements are generated symmetric, packed to nd (nd +
// 1) / 2 values (3 for nd = 2) and added without an AL.
void assemble_symmetric(ElementSet& s, V& dense, V& r) {
  test::Profile p = test::symmetric_profile(s);
  V au(p.nwk, 0.0), S(s.nd * s.nd), sp(s.nd * (s.nd + 1) / 2), fe(s.nd);
  r.assign(s.neq, 0.0);
  for (std::int32_t e = 1; e <= s.ne; ++e) {
    fixtures::fill_element_matrix(SEED, e, s.nd, true, S.data());
    fixtures::fill_element_vector(SEED, e, s.nd, fe.data());
    PACKUT(S.data(), sp.data(), s.nd);
    ADDSTS(au.data(), p.maxa.data(), r.data(), sp.data(), fe.data(), s.element_lm(e), s.nd, 1);
  }
  dense = test::dense_of_symmetric(au, p.maxa, s.neq);
}

TEST(Assembly, ElementSetsExpandToTheDenseAssembly) {
  struct Case {
    const char* what;
    ElementSet s;
  };
  // Not const, because the assembly helpers take the set by non-const reference.
  Case cases[] = {
      {"random 4 x 3", fixtures::random_set(1, 40, 30, 4, 3)},
      {"random 9 x 2, repeated nodes", fixtures::random_set(2, 12, 20, 9, 2)},
      {"random 20 x 6 (120 per element)", fixtures::random_set(3, 70, 8, 20, 6, 0.05, 0.1)},
      {"quad9 mesh", fixtures::quad9_mesh(3, 2)},
      {"hex8 mesh", fixtures::hex8_mesh(2, 2, 2)},
  };
  for (Case& c : cases) {
    V ref, ref_r, got, got_r;
    fixtures::dense_assembly(c.s, SEED, false, ref, ref_r);
    assemble_pair(c.s, got, got_r);
    // A tolerance instead of equality, since the two assemblies may add the same terms in a
    // different order. These checks must come before the symmetric pass, which overwrites all four
    // vectors.
    EXPECT_LT(test::max_abs_diff(got, ref), 1e-12) << c.what << " (unsymmetric pair)";
    EXPECT_LT(test::max_abs_diff(got_r, ref_r), 1e-12) << c.what;
    fixtures::dense_assembly(c.s, SEED, true, ref, ref_r);
    assemble_symmetric(c.s, got, got_r);
    EXPECT_LT(test::max_abs_diff(got, ref), 1e-12) << c.what << " (symmetric skyline)";
    EXPECT_LT(test::max_abs_diff(got_r, ref_r), 1e-12) << c.what;
  }
}

// The flags are globals that outlive a test. Resetting them in TearDown, which also runs after a
// failed ASSERT, keeps one test's route from leaking into the next.
class AssemblyRoute : public ::testing::Test {
 protected:
  void TearDown() override {
    SOLFLG = SOLFLG_t{};
    SPRSOL = SPRSOL_t{};
  }
};

TEST_F(AssemblyRoute, SolverFlagsChooseTheLayout) {
  // Two equations coupled by one element, rows in the order (1, 2).
  const std::int32_t lm[] = {1, 2};
  const double S[] = {4.0, 2.0, 1.0, 3.0};  // A = ((4, 1), (2, 3))
  const double fe[] = {1.0, 1.0};
  const std::int32_t maxa_pair[] = {1, 3};
  const std::int32_t maxa_sym[] = {1, 2, 4};
  struct Case {
    const char* what;
    std::int32_t indfac, indsym, iter;
    V au, al;
  };
  // The vector is expected in every case; the matrix is left out only when INDFAC is 1 and ITER is
  // past 0. The pair stores (4, 1, 3) with the diagonal last in each column, the symmetric skyline
  // (4, 3, 1) with it first.
  const Case cases[] = {
      {"unsymmetric pair", 0, 0, 0, {4, 1, 3}, {4, 2, 3}},
      {"symmetric skyline", 0, 1, 0, {4, 3, 1}, {0, 0, 0}},  // upper triangle S(1,2) only
      {"factors reused, ITER 1", 1, 0, 1, {0, 0, 0}, {0, 0, 0}},
      {"factors reused, ITER 0 still assembles", 1, 1, 0, {4, 3, 1}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SOLFLG.INDFAC = c.indfac;
    SOLFLG.INDSYM = c.indsym;
    V au(3, 0.0), al(3, 0.0), r(2, 0.0);
    // The pointers must match INDSYM, as the two layouts place the diagonals differently.
    AssemblyTarget t{au.data(), al.data(), r.data(), c.indsym ? maxa_sym : maxa_pair};
    assemble_element(t, S, nullptr, fe, lm, 2, c.iter);
    EXPECT_EQ(au, c.au) << c.what;
    EXPECT_EQ(al, c.al) << c.what;
    EXPECT_EQ(r, (V{1.0, 1.0})) << c.what;
  }
}

TEST_F(AssemblyRoute, SparsePathTakesTheMatrixAndAddsTheVector) {
  SPRSOL.INDSPA = 1;
  SOLFLG.INDSYM = 1;  // the sparse path wins over both skyline layouts
  const std::int32_t lm[] = {5, 0, 3};
  const double S[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  const double fe[] = {1.0, 7.0, 2.0};
  V r(5, 0.0);
  // No skyline arrays are supplied: on this route only the right-hand side is written through the
  // target.
  AssemblyTarget t{nullptr, nullptr, r.data(), nullptr};
  std::int32_t nz = -1;
  std::int32_t rows[4], cols[4];
  double vals[4];
  testing::internal::CaptureStdout();
  sparse_init(0);
  assemble_element(t, S, nullptr, fe, lm, 3, 0);
  sparse_count(nz);
  // The buffers have four slots, so extraction waits for the right count. The ASSERT comes only
  // after sparse_kill and the end of the capture, so a wrong count leaves neither open.
  if (nz == 4) sparse_extract(nz, rows, cols, vals);
  sparse_kill();
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(nz, 4);
  // Row 2 has no equation, which leaves 2 * 2 = 4 of the 9 entries. They come back sorted by row,
  // then column, not in element order.
  EXPECT_EQ(I(rows, rows + 4), (I{3, 3, 5, 5}));
  EXPECT_EQ(I(cols, cols + 4), (I{3, 5, 3, 5}));
  EXPECT_EQ(V(vals, vals + 4), (V{9, 3, 7, 1}));  // (3,3)=S(3,3), (3,5)=S(3,1), (5,3)=S(1,3)
  EXPECT_EQ(r, (V{0, 0, 2.0, 0, 1.0}));
}

}  // namespace
}  // namespace golt
