// Array and file utilities, and the matrix inverse.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "base/matrix_inverse.hpp"
#include "base/platform/units.hpp"
#include "base/utilities.hpp"
#include "support/test_support.hpp"

namespace golt {
namespace {

TEST(Utilities, EmptyAndNegativeLengthsChangeNothing) {
  double a[3] = {1, 2, 3}, b[3] = {4, 5, 6};
  std::int32_t ia[3] = {1, 2, 3};
  // Both lengths must act as an empty loop: the arrays keep their values and the product is an
  // empty sum, 0.
  for (std::int64_t n : {0, -1}) {
    CLEAR(a, n);
    CLEARW(ia, n);
    ICLEAR(ia, n);
    JEDNA1(a, b, n);
    EXPECT_EQ(SKALPR(a, b, n), 0.0);
  }
  EXPECT_EQ(a[0], 1.0);
  EXPECT_EQ(ia[0], 1);
  // 1 x 4 + 2 x 5 + 3 x 6 = 32, so the earlier calls left both arrays whole.
  EXPECT_EQ(SKALPR(a, b, 3), 32.0);
}

TEST(Utilities, RadiusFactor) {
  const double x[2] = {2.0, 4.0}, h[2] = {0.25, 0.75};
  double r = -1.0;
  RADFAC(0, r, x, h, 2);
  EXPECT_EQ(r, 1.0);
  RADFAC(1, r, x, h, 2);
  // With flag 1 the factor is the sum of x times h: 2 x 0.25 + 4 x 0.75 = 3.5. Flag 0 gives 1
  // whatever the arrays hold.
  EXPECT_EQ(r, 3.5);
  RADFAC(1, r, x, h, 0);
  EXPECT_EQ(r, 0.0);
  r = 9.0;
  RADFAC(2, r, x, h, 2);
  // A flag other than 0 and 1 leaves r as the caller set it.
  EXPECT_EQ(r, 9.0);
}

TEST(Utilities, Parity) {
  // The flag is 1 when j does not divide i. The row with -3 pins the sign: a remainder of -1 must
  // still give 1.
  struct { std::int32_t i, j, flag; } cases[] = {{7, 2, 1}, {8, 2, 0}, {-3, 2, 1}, {0, 2, 0}};
  for (auto c : cases) {
    std::int32_t f = -1;
    IFRACT(c.i, c.j, f);
    EXPECT_EQ(f, c.flag) << c.i;
  }
}

TEST(Utilities, DirectAccessRecordLayout) {
  struct { std::int64_t n, s, lrec, nrec; } cases[] = {
      {10, 8, 40, 2}, {11, 8, 40, 3}, {10, 4, 40, 1}, {1, 8, 40, 1}, {0, 8, 40, 0}};
  // The count rounds up: 11 reals take 88 bytes, hence three records of 40. No items need no
  // record.
  for (auto c : cases) EXPECT_EQ(direct_record_count(c.n, c.s, c.lrec), c.nrec) << c.n;

  test::TempDir dir;
  fio::OpenSpec how;
  how.path = "scratch.bin";
  how.status = fio::Status::Replace;
  how.access = fio::Access::Direct;
  how.form = fio::Form::Unformatted;
  how.recl = 40;
  ASSERT_TRUE(fio::open_unit(30, how));
  // 11 reals: records of 5, 5 and 1 values; then 3 integers in one record.
  std::vector<double> a(11);
  for (int i = 0; i < 11; ++i) a[i] = i + 1;
  fio::write_direct(30, 1, a.data(), 40);
  fio::write_direct(30, 2, a.data() + 5, 40);
  fio::write_direct(30, 3, a.data() + 10, 8);
  std::int32_t ints[3] = {7, 8, 9};
  fio::write_direct(30, 4, ints, 12);

  std::vector<double> back(11, 0.0);
  // The record counter belongs to the caller and holds the last record read. Each routine starts
  // at the one after it, so READDD moves it from 0 to 3 and IREADD goes on with record 4.
  std::int32_t irec = 0;
  READDD(back.data(), 11, 30, irec, 40);
  EXPECT_EQ(irec, 3);
  EXPECT_EQ(back, a);
  std::int32_t iback[3] = {};
  IREADD(iback, 3, 30, irec, 40);
  EXPECT_EQ(irec, 4);
  EXPECT_EQ(iback[2], 9);
  // An empty read must not advance the counter, or the next array would be read from the wrong
  // record.
  READDD(back.data(), 0, 30, irec, 40);
  EXPECT_EQ(irec, 4);
  fio::close_unit(30);
}

TEST(Utilities, SequentialRecordsOf30000Reals) {
  test::TempDir dir;
  fio::OpenSpec how;
  how.path = "seq.bin";
  how.status = fio::Status::Replace;
  how.form = fio::Form::Unformatted;
  ASSERT_TRUE(fio::open_unit(31, how));
  std::vector<double> a(30001);
  for (std::size_t i = 0; i < a.size(); ++i) a[i] = 0.5 * i;
  WRITED(a.data(), 30000, 31);
  WRITED(a.data(), 30001, 31);
  // An empty array still writes a record, so that a later READD of length 0 finds one to match.
  WRITED(a.data(), 0, 31);
  fio::close_unit(31);
  // Records: 30000 | 30000, 1 | empty -> 4 records with their markers.
  const auto size = std::filesystem::file_size(dir / "seq.bin");
  // 60001 reals of 8 bytes, plus two 4-byte lengths around each of the four records: 480040 bytes.
  EXPECT_EQ(size, (30000 + 30000 + 1) * 8u + 4 * 8u);

  ASSERT_TRUE(fio::open_unit(31, [] {
    fio::OpenSpec s;
    s.path = "seq.bin";
    s.status = fio::Status::Old;
    s.form = fio::Form::Unformatted;
    return s;
  }()));
  // Filled with -1, a value the written array does not hold, so that an element left unread shows.
  std::vector<double> back(30001, -1.0);
  READD(back.data(), 30000, 31);
  EXPECT_EQ(back[29999], a[29999]);
  READD(back.data(), 30001, 31);
  EXPECT_EQ(back[30000], a[30000]);
  READD(back.data(), 0, 31);
  fio::close_unit(31);
}

// MINV ------------------------------------------------------------------

std::vector<double> matmul(const std::vector<double>& a, const std::vector<double>& b, int n) {
  // Matrices are stored by columns, as MINV takes them: row i of column j is at j * n + i.
  std::vector<double> c(n * n, 0.0);
  for (int j = 0; j < n; ++j)
    for (int k = 0; k < n; ++k)
      for (int i = 0; i < n; ++i) c[j * n + i] += a[k * n + i] * b[j * n + k];
  return c;
}

// An independent determinant to hold MINV against: elimination with row pivoting on its own copy
// of the matrix, the product of the pivots being the result.
double det_by_lu(std::vector<double> a, int n) {
  double d = 1.0;
  for (int k = 0; k < n; ++k) {
    int p = k;
    for (int i = k + 1; i < n; ++i)
      if (std::fabs(a[k * n + i]) > std::fabs(a[k * n + p])) p = i;
    if (a[k * n + p] == 0.0) return 0.0;
    if (p != k) {
      for (int j = 0; j < n; ++j) std::swap(a[j * n + k], a[j * n + p]);
      // Each interchange of two rows changes the sign of the determinant.
      d = -d;
    }
    d *= a[k * n + k];
    for (int i = k + 1; i < n; ++i) {
      const double f = a[k * n + i] / a[k * n + k];
      for (int j = k; j < n; ++j) a[j * n + i] -= f * a[j * n + k];
    }
  }
  return d;
}

TEST(Minv, RandomMatricesInvertAndGiveTheDeterminant) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (int n : {1, 2, 3, 4, 7, 12}) {
    for (int trial = 0; trial < 5; ++trial) {
      std::vector<double> a(n * n);
      for (auto& x : a) x = u(rng);
      // MINV overwrites its argument with the inverse, so the original is kept for the product and
      // the determinant.
      std::vector<double> inv = a;
      std::vector<std::int32_t> l(n), m(n);
      double d = 0.0;
      MINV(inv.data(), n, d, l.data(), m.data());
      // The tolerance is relative for determinants above 1 in size and absolute below, where a
      // relative one could become too strict.
      EXPECT_NEAR(d, det_by_lu(a, n), 1e-12 * std::max(1.0, std::fabs(d))) << n;
      const auto id = matmul(a, inv, n);
      for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) EXPECT_NEAR(id[j * n + i], i == j ? 1.0 : 0.0, 1e-10);
    }
  }
}

TEST(Minv, PermutationsCarryTheSign) {
  // One interchange: D = -1; largest element off the diagonal (row 3, col 1).
  std::vector<double> p = {0, 1, 0, 1, 0, 0, 0, 0, 1};  // swap of rows 1 and 2
  std::int32_t l[3], m[3];
  double d = 0;
  auto q = p;
  MINV(q.data(), 3, d, l, m);
  EXPECT_EQ(d, -1.0);
  EXPECT_EQ(q, p);  // its own inverse

  std::vector<double> a = {1, 2, 9, 0, 3, 1, 2, 0, 4};
  auto inv = a;
  MINV(inv.data(), 3, d, l, m);
  // The largest element, 9, stands in row 3 of column 1. The pivot row and column are recorded
  // counting from 1.
  EXPECT_EQ(l[0], 3);
  EXPECT_EQ(m[0], 1);
  EXPECT_NEAR(d, det_by_lu(a, 3), 1e-13);
  const auto id = matmul(a, inv, 3);
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(id[j * 3 + i], i == j ? 1.0 : 0.0, 1e-14);
}

TEST(Minv, DegenerateCases) {
  std::int32_t l[3], m[3];
  double d = 5.0;
  double one[1] = {4.0};
  MINV(one, 1, d, l, m);
  EXPECT_EQ(d, 4.0);
  EXPECT_EQ(one[0], 0.25);

  double zero[1] = {0.0};
  MINV(zero, 1, d, l, m);
  // A singular matrix is reported by a determinant of 0, and here the element itself is left
  // undivided.
  EXPECT_EQ(d, 0.0);
  EXPECT_EQ(zero[0], 0.0);

  double untouched[1] = {3.0};
  MINV(untouched, 0, d, l, m);
  // For order 0 the determinant is the empty product, 1, and the array is not touched.
  EXPECT_EQ(d, 1.0);
  EXPECT_EQ(untouched[0], 3.0);

  // Two equal columns: an exact zero pivot.
  double sing[9] = {1, 2, 3, 1, 2, 3, 0, 1, 5};
  MINV(sing, 3, d, l, m);
  EXPECT_EQ(d, 0.0);

  // Ties: the lower-numbered column wins, then the lower-numbered row.
  double tie[4] = {1, -3, 3, 2};
  MINV(tie, 2, d, l, m);
  // -3 in row 2 of column 1 and 3 in row 1 of column 2 are equal in size. Column 1 wins, so the
  // pivot is -3.
  EXPECT_EQ(l[0], 2);
  EXPECT_EQ(m[0], 1);
  EXPECT_DOUBLE_EQ(d, 1 * 2 - 3 * -3);
}

}  // namespace
}  // namespace golt
