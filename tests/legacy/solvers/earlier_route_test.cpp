// The earlier solver route and the matrix exports: "GOLT_MUMPS.OUT" read back
// is the pair, "HB.TXT" read by scipy's Harwell-Boeing reader is the matrix
// (not its transpose) in today's layout and past 99,999 entries, MUMCHK's
// residual and its refusals, and the element route solved in process to the
// skyline solution.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/mesh_fixtures.hpp"
#include "base/common_records.hpp"
#include "base/platform/stop.hpp"
#include "base/platform/units.hpp"
#include "solvers/assembly.hpp"
#include "legacy/solvers/earlier_route.hpp"
#include "legacy/solvers/matrix_exports.hpp"
#include "solvers/skyline_layouts.hpp"
#include "solvers/skyline_unsymmetric.hpp"
#include "support/stop_capture.hpp"
#include "support/test_support.hpp"

namespace golt {
namespace {

using test::stop_text;
using test::TempDir;

// An assembled unsymmetric pair with its dense image.
struct Pair {
  // Both triangles share maxa, whose 1-based entries point at the diagonal, the last word of its
  // column: (i,k) of AU and (k,i) of AL sit at maxa[k-1] - k + i. In a full pair maxa starts 1, 3,
  // 6, so (2,3) and (3,2) are word 6 - 3 + 2 = 5, index 4 here. The diagonal is held in both
  // arrays.
  std::int32_t n = 0;
  std::vector<double> AU, AL, B, dense;  // dense column-major
  std::vector<std::int32_t> maxa;
};

// A small plane system: 9-node elements with unsymmetric element matrices.
Pair plane_pair() {
  fixtures::ElementSet s = fixtures::quad9_mesh(2, 2);
  test::Profile p = test::unsymmetric_profile(s);
  Pair q;
  q.n = s.neq;
  q.maxa = p.maxa;
  // ADDSTF adds each element's share to what is there, so the sums have to start from zero.
  q.AU.assign(p.nwk, 0.0);
  q.AL.assign(p.nwk, 0.0);
  q.B.assign(s.neq, 0.0);
  std::vector<double> S(static_cast<std::size_t>(s.nd) * s.nd), FE(s.nd);
  for (std::int32_t e = 1; e <= s.ne; ++e) {
    fixtures::fill_element_matrix(3, e, s.nd, false, S.data());
    fixtures::fill_element_vector(3, e, s.nd, FE.data());
    ADDSTF(q.AU.data(), q.B.data(), q.AL.data(), S.data(), FE.data(), q.maxa.data(), s.element_lm(e), s.nd, 1);
  }
  // The image is taken from the finished sums; a test that changes AU or AL afterwards has to form
  // it again.
  q.dense = test::dense_of_pair(q.AU, q.AL, q.maxa, q.n);
  return q;
}

// A full n x n pair of random values (no zero entries).
Pair full_pair(std::int32_t n, std::uint64_t seed) {
  Pair q;
  q.n = n;
  fixtures::Rng rng(seed);
  q.maxa.resize(n + 1);
  std::int64_t a = 0;
  // Column k holds k words, so the running sum 1, 3, 6, ... is the place of its diagonal, and the
  // final sum is the length of each triangle: for n = 330, 330 * 331 / 2 = 54,615.
  for (std::int32_t k = 1; k <= n; ++k) q.maxa[k - 1] = static_cast<std::int32_t>(a += k);
  q.AU.resize(a);
  q.AL.resize(a);
  // AU is shifted up from zero and AL down, so a file holding the transpose would not compare
  // equal.
  for (auto& v : q.AU) v = 0.5 + rng.uniform();
  for (auto& v : q.AL) v = -0.5 - rng.uniform();
  // The chain runs from right to left: n is added to the diagonal in AU, and the result is then
  // copied to AL, so that both arrays hold the same diagonal.
  for (std::int32_t k = 1; k <= n; ++k) q.AL[q.maxa[k - 1] - 1] = q.AU[q.maxa[k - 1] - 1] += n;
  q.B.resize(n);
  for (auto& v : q.B) v = rng.symmetric();
  q.dense = test::dense_of_pair(q.AU, q.AL, q.maxa, n);
  return q;
}

std::vector<unsigned char> bytes_of(const std::filesystem::path& p) {
  const std::string s = test::read_file(p);
  return {s.begin(), s.end()};
}

// Reads one T at byte offset `at` and moves the offset past it, so successive calls walk the file
// in order. The copy by memcpy needs no alignment. At least sizeof(T) bytes must remain in b from
// `at` on.
template <class T>
T take(const std::vector<unsigned char>& b, std::size_t& at) {
  T v;
  std::memcpy(&v, b.data() + at, sizeof v);
  at += sizeof v;
  return v;
}

// Reads the file in its own order: N and NNZ as 4-byte integers, NNZ triples (row, column, value)
// of 4 + 4 + 8 bytes, then N right-hand side values. Each triple is checked against the dense
// image, and the dense image is then searched for entries that the file should have held.
TEST(MatrixExports, MumpsExportReadBackIsThePairRowByRow) {
  TempDir dir;
  Pair q = plane_pair();
  // The first diagonal 0.0 is still written; a tiny entry is left out.
  q.AU[0] = q.AL[0] = 0.0;
  const std::int32_t k = 3;  // column 3: (2,3) in AU, (3,2) in AL
  // The 1-based word just above the diagonal of column 3; the two values set there lie on either
  // side of the 1e-20 limit, 1e-21 below it and -3e-20 above it in magnitude.
  const std::int32_t a = q.maxa[k - 1] - k + 2;
  q.AU[a - 1] = 1e-21;
  q.AL[a - 1] = -3e-20;
  q.dense = test::dense_of_pair(q.AU, q.AL, q.maxa, q.n);
  MUMSKY(q.AU.data(), q.AL.data(), q.maxa.data(), q.n, q.B.data());

  const auto b = bytes_of(dir / "GOLT_MUMPS.OUT");
  std::size_t at = 0;
  ASSERT_EQ(take<std::int32_t>(b, at), q.n);
  const std::int32_t nnz = take<std::int32_t>(b, at);
  ASSERT_EQ(b.size(), 8 + 16 * static_cast<std::size_t>(nnz) + 8 * static_cast<std::size_t>(q.n));
  std::vector<double> seen(q.dense.size(), 0.0);
  std::int64_t last = -1, expected = 0;
  for (std::int32_t e = 0; e < nnz; ++e) {
    const std::int32_t i = take<std::int32_t>(b, at), j = take<std::int32_t>(b, at);
    const double v = take<double>(b, at);
    // Columns run from 1 to n, so the key grows strictly only if rows ascend and columns ascend
    // within a row; a repeated entry fails too. With n = 3, (1,3) gives 6 and (2,1) gives 7.
    const std::int64_t key = static_cast<std::int64_t>(i) * q.n + j;
    ASSERT_GT(key, last) << "not row by row, column by column at entry " << e + 1;
    last = key;
    ASSERT_EQ(v, q.dense[(i - 1) + static_cast<std::size_t>(j - 1) * q.n]) << i << "," << j;
    seen[(i - 1) + static_cast<std::size_t>(j - 1) * q.n] = 1.0;
  }
  for (std::int32_t j = 1; j <= q.n; ++j)
    for (std::int32_t i = 1; i <= q.n; ++i) {
      const double v = q.dense[(i - 1) + static_cast<std::size_t>(j - 1) * q.n];
      if (std::fabs(v) > 1e-20 || (i == 1 && j == 1)) {
        ++expected;
        EXPECT_EQ(seen[(i - 1) + static_cast<std::size_t>(j - 1) * q.n], 1.0) << "missing " << i << "," << j;
      }
    }
  // The triples are distinct and every expected one was seen, so equal counts mean that the file
  // holds nothing else.
  EXPECT_EQ(nnz, expected);
  EXPECT_EQ(seen[1 + 2 * static_cast<std::size_t>(q.n)], 0.0) << "(2,3) of 1e-21 written";
  for (std::int32_t i = 0; i < q.n; ++i) EXPECT_EQ(take<double>(b, at), q.B[i]);
}

// scipy's reader accepts neither a right-hand side nor four formats, and
// reads values split by blanks: the script hands it HB.TXT's pointers and
// row indices as they stand, with the header it needs and the values read in
// their fixed D12.6 fields, and compares with the expected matrix.
constexpr const char* kHbCheck = R"PY(
import sys
import numpy as np
from scipy.io import hb_read
lines = open('HB.TXT').read().split('\n')
tot, ptrc, indc, valc, rhsc = (int(lines[1][14*i:14*i+14]) for i in range(5))
n = int(lines[2][14:28]); nnz = int(lines[2][42:56])
fmts = lines[3].split()
body = lines[5:]
vals = []
for l in body[ptrc+indc:ptrc+indc+valc]:
    vals += [float(l[k:k+12].replace('D', 'E')) for k in range(0, len(l), 12)]
vl = ['%25.16E' * len(vals[k:k+6]) % tuple(vals[k:k+6]) for k in range(0, len(vals), 6)]
out = [lines[0], '%14d%14d%14d%14d' % (ptrc+indc+len(vl), ptrc, indc, len(vl)),
       'RUA' + ' '*11 + '%14d%14d%14d%14d' % (n, n, nnz, 0),
       '%-16s%-16s%-20s' % (fmts[0], fmts[1], '(6E25.16)')]
out += body[:ptrc+indc] + vl
open('scipy.hb', 'w').write('\n'.join(out) + '\n')
A = hb_read('scipy.hb').toarray()
E = np.zeros((n, n))
for t in open('expected.txt'):
    i, j, v = t.split(); E[int(i)-1, int(j)-1] = float(v)
rel = np.abs(A - E).max() / np.abs(E).max()
print('nnz', nnz, 'rel', rel)
sys.exit(0 if rel < 1e-5 and A.shape == (n, n) else 1)
)PY";

// Call this after HBWRIT, in the same directory. The dense image goes to expected.txt as 1-based
// triples, and the script's exit status carries the verdict: the largest difference must stay
// below 1e-5 of the largest entry. D12.6 keeps six digits, so rounding alone can reach 5e-6 of a
// value such as 0.100000.
void expect_scipy_reads(const TempDir& dir, const Pair& q) {
  std::string expected;
  char line[80];
  for (std::int32_t j = 1; j <= q.n; ++j)
    for (std::int32_t i = 1; i <= q.n; ++i) {
      const double v = q.dense[(i - 1) + static_cast<std::size_t>(j - 1) * q.n];
      // The script starts from a matrix of zeros, so zeros need no line.
      if (v == 0.0) continue;
      // Seventeen significant digits give back the same double when read.
      std::snprintf(line, sizeof line, "%d %d %.17g\n", i, j, v);
      expected += line;
    }
  test::write_file(dir / "expected.txt", expected);
  test::write_file(dir / "hb_check.py", kHbCheck);
  const test::RunResult r = test::run_command(dir.path(), "/usr/bin/python3 hb_check.py");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
}

// A line counts only once its newline is met: text after the last newline is dropped, while empty
// lines are kept. So back() is the last finished line of the file.
std::vector<std::string> lines_of(const std::filesystem::path& p) {
  std::vector<std::string> out;
  std::string all = test::read_file(p), cur;
  for (char c : all) {
    if (c == '\n') {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  return out;
}

// Checks the five header lines as text first, then the numbers through scipy. The pointer format
// (16I5) holds values up to 99,999, which this small system stays below.
TEST(MatrixExports, HarwellBoeingFileOfAPlaneSystemIsTheMatrixInTodaysLayout) {
  TempDir dir;
  const Pair q = plane_pair();
  HBWRIT(q.AU.data(), q.AL.data(), q.B.data(), q.maxa.data(), q.n);
  const auto hb = lines_of(dir / "HB.TXT");
  ASSERT_GE(hb.size(), 6u);
  EXPECT_EQ(hb[0].substr(0, 25), "Jedan primer za HB format");
  EXPECT_EQ(hb[0].find_first_not_of(' ', 25), 66u);
  EXPECT_EQ(hb[0].substr(66), "SPARSKIT");
  EXPECT_EQ(hb[3], "(16I5)          (20I4)          (6D12.6) (6D12.6)");
  EXPECT_EQ(hb[4], "F" "             " "             1" "             0");  // F, 13X, 2I14
  // Line 2 counts the lines that follow.
  EXPECT_EQ(std::stoll(hb[1].substr(0, 14)), static_cast<long long>(hb.size()) - 5);
  for (const char* scratch : {"COL.TXT", "POINT.TXT", "VALUES.TXT"})
    EXPECT_TRUE(std::filesystem::exists(dir / scratch)) << scratch;
  // The right-hand side closes the file, 6 to a line in D12.6.
  EXPECT_EQ(hb.back().size() % 12, 0u);
  expect_scipy_reads(dir, q);
}

// 330 * 330 = 108,900 entries need six-digit pointers, too wide for I5. The format turns to
// (11I7), so a full pointer line has 11 * 7 = 77 characters. Fortran fills a field with asterisks
// when a number does not fit, hence the search for '*'.
TEST(MatrixExports, HarwellBoeingPointersWidenPastNinetyNineThousandEntries) {
  TempDir dir;
  const Pair q = full_pair(330, 17);  // 108,900 entries
  HBWRIT(q.AU.data(), q.AL.data(), q.B.data(), q.maxa.data(), q.n);
  const auto hb = lines_of(dir / "HB.TXT");
  ASSERT_GE(hb.size(), 6u);
  EXPECT_EQ(hb[3].substr(0, 32), "(11I7)          (20I4)          ");
  EXPECT_EQ(hb[2].substr(42, 14), "        108900");
  EXPECT_EQ(hb[5].size(), 77u);
  EXPECT_EQ(test::read_file(dir / "HB.TXT").find('*'), std::string::npos);
  expect_scipy_reads(dir, q);
}

// Writes FULLMATR.BIN from the first part of GOLT_MUMPS.OUT (N, NNZ,
// triples), optionally mended by `edit`.
void full_matrix_file(const TempDir& dir, const Pair& q, const std::function<void(std::vector<unsigned char>&)>& edit) {
  MUMSKY(q.AU.data(), q.AL.data(), q.maxa.data(), q.n, q.B.data());
  auto b = bytes_of(dir / "GOLT_MUMPS.OUT");
  // The right-hand side, the last 8 n bytes, is cut off before `edit` runs, so the edits see only
  // the header and the triples.
  b.resize(b.size() - 8 * static_cast<std::size_t>(q.n));
  if (edit) edit(b);
  test::write_file(dir / "FULLMATR.BIN", std::string(b.begin(), b.end()));
}

TEST(MatrixExports, MumchkResidualOfTheSkylineSolutionIsZero) {
  TempDir dir;
  const Pair q = plane_pair();
  full_matrix_file(dir, q, nullptr);
  std::vector<double> AU = q.AU, AL = q.AL, X = q.B;
  // UACTCL works in place, first with 1 and then with 2 on the same arrays. X goes in as the
  // right-hand side and comes out as the solution; the copies leave q as it was.
  UACTCL(AU.data(), AL.data(), X.data(), q.maxa.data(), q.n, 1);
  UACTCL(AU.data(), AL.data(), X.data(), q.maxa.data(), q.n, 2);
  std::vector<double> B = q.B;
  // B goes in as the right-hand side and comes back as the residual, so it is a copy, and q.B
  // still gives the scale of the tolerance.
  MUMCHK(X.data(), q.n, B.data());
  double scale = 0.0;
  for (double v : q.B) scale = std::fmax(scale, std::fabs(v));
  for (std::int32_t i = 0; i < q.n; ++i) EXPECT_NEAR(B[i], 0.0, 1e-12 * scale) << "equation " << i + 1;
  const auto cmp = lines_of(dir / "comparison.txt");
  ASSERT_EQ(cmp.size(), static_cast<std::size_t>(q.n));
  EXPECT_EQ(cmp[0].size(), 25u);
  EXPECT_EQ(cmp[0].substr(0, 5), "    1");
}

TEST(MatrixExports, MumchkRefusesABadFullMatrixFile) {
  const Pair q = plane_pair();
  // Triple t, counted from 0, starts at byte 8 + 16 t, with its column 4 bytes further on: the row
  // changed is at byte 88 (sixth triple), the column at byte 44 (third). Cutting 20 bytes takes
  // the last triple and 4 bytes of the one before.
  struct Case {
    const char* what;
    std::function<void(std::vector<unsigned char>&)> edit;
  } cases[] = {
      {"N differs", [](std::vector<unsigned char>& b) { b[0] += 1; }},
      {"row beyond N", [&](std::vector<unsigned char>& b) { std::int32_t r = q.n + 1; std::memcpy(&b[8 + 16 * 5], &r, 4); }},
      {"column 0", [](std::vector<unsigned char>& b) { std::int32_t c = 0; std::memcpy(&b[8 + 16 * 2 + 4], &c, 4); }},
      {"short file", [](std::vector<unsigned char>& b) { b.resize(b.size() - 20); }},
  };
  for (const Case& c : cases) {
    TempDir dir;
    full_matrix_file(dir, q, c.edit);
    std::vector<double> X(q.n, 1.0), B = q.B;
    const std::string out = stop_text([&] { MUMCHK(X.data(), q.n, B.data()); });
    EXPECT_NE(out.find("FULLMATR.BIN"), std::string::npos) << c.what << ": " << out;
  }
}

// The element route: equation lists d-major over the nodes of the element.
class ElementRoute : public ::testing::Test {
 protected:
  // SPRSOL is shared by the whole program. INDSPA = 1 turns the element route on, and the other
  // two fields give the units whose files appear as fort.987 and fort.988.
  void SetUp() override {
    SPRSOL.INDSPA = 1;
    SPRSOL.IUSPA1 = 987;
    SPRSOL.IUSPA2 = 988;
  }
  // Units and switches outlive a test, so both are put back here; otherwise the next test would
  // begin with open files and the route still on.
  void TearDown() override {
    for (int u : {987, 988, 57}) fio::close_unit(u);
    SPRSOL = SPRSOL_t{};
  }
  // Lists dof 1 of all the element's nodes, then dof 2, and so on, the order in which MUMELM takes
  // the rows of S. An absent node (0) gives equation 0 for each dof and keeps its place, so the
  // list always has nnod * ndof entries.
  static std::vector<std::int32_t> route_lm(fixtures::ElementSet& s, std::int32_t e, std::int32_t ndof) {
    std::vector<std::int32_t> lm;
    for (std::int32_t d = 1; d <= ndof; ++d)
      for (std::int32_t k = 1; k <= s.nnod; ++k) {
        const std::int32_t node = s.NEL(k, e);
        lm.push_back(node ? s.ID(d, node) : 0);
      }
    return lm;
  }
};

// Each element matrix goes both to the skyline pair and to the route's scratch file, so the two
// solutions come from the same numbers. The order is MUMELT, MUMELM for each element, MUMVEC, then
// MUMEXT, which solves.
TEST_F(ElementRoute, SolvedInProcessEqualsTheSkylineSolution) {
  TempDir dir;
  const std::int32_t ndof = 3;
  fixtures::ElementSet s = fixtures::random_set(29, 40, 70, 5, ndof);
  const std::int32_t nd = s.nnod * ndof;
  test::Profile p = test::unsymmetric_profile(s);
  std::vector<double> AU(p.nwk, 0.0), AL(p.nwk, 0.0), R(s.neq, 0.0), S(static_cast<std::size_t>(nd) * nd), FE(nd);
  bool repeated = false;
  MUMELT(s.nel.data(), s.id.data(), s.neq, s.ne, s.nnod, ndof);
  for (std::int32_t e = 1; e <= s.ne; ++e) {
    const std::vector<std::int32_t> lm = route_lm(s, e, ndof);
    // Looks for two local positions with the same equation: their contributions have to be summed,
    // which a plain copy of S would miss.
    for (std::int32_t i = 0; i < nd; ++i)
      for (std::int32_t j = i + 1; j < nd; ++j) repeated = repeated || (lm[i] > 0 && lm[i] == lm[j]);
    fixtures::fill_element_matrix(29, e, nd, false, S.data());
    fixtures::fill_element_vector(29, e, nd, FE.data());
    ADDSTF(AU.data(), R.data(), AL.data(), S.data(), FE.data(), p.maxa.data(), lm.data(), nd, 1);
    MUMELM(S.data(), s.nel.data(), s.id.data(), nd, e, s.nnod, ndof);
  }
  ASSERT_TRUE(repeated) << "the fixture should list one equation twice in some element";
  // R is complete only after the last element, and UACTCL later overwrites it with the solution,
  // so it is handed over here.
  MUMVEC(R.data(), s.neq);

  // The live path's matrix file on unit 987 stays as it was.
  test::write_file(dir / "sparse.bin", "untouched");
  // The -7 fill makes an entry that MUMEXT leaves unset show up in the comparison.
  std::vector<double> X(s.neq, -7.0);
  const char* path = std::getenv("PATH");
  // The text is copied because setenv may invalidate the pointer that getenv returned.
  const std::string saved = path ? path : "";
  setenv("PATH", dir.path().c_str(), 1);  // no converter program to be found
  testing::internal::CaptureStdout();
  MUMEXT(X.data(), s.neq);
  fio::flush_all();
  testing::internal::GetCapturedStdout();
  setenv("PATH", saved.c_str(), 1);

  UACTCL(AU.data(), AL.data(), R.data(), p.maxa.data(), s.neq, 1);
  UACTCL(AU.data(), AL.data(), R.data(), p.maxa.data(), s.neq, 2);
  double scale = 0.0;
  for (double v : R) scale = std::fmax(scale, std::fabs(v));
  for (std::int32_t i = 0; i < s.neq; ++i) ASSERT_NEAR(X[i], R[i], 1e-10 * scale) << "equation " << i + 1;
  EXPECT_EQ(test::read_file(dir / "sparse.bin"), "untouched");
  // One 8-byte value per equation and nothing else, so the file has no record markers.
  EXPECT_EQ(std::filesystem::file_size(dir / "RESENJE.OUT"), 8u * s.neq);
  EXPECT_FALSE(std::filesystem::exists(dir / "params.txt"));
}

TEST_F(ElementRoute, RecordsOfEmptyElementsAndOfTheOffSwitch) {
  TempDir dir;
  // Element 1 has no equation at all, element 2 two of its four.
  const std::int32_t NEL[] = {1, 2, 1, 2, 3, 1};
  // ID has six words per node, whatever the number of dofs in use. NEL has nnod + 1 = 3 words per
  // element, the nodes first, so element 1 joins nodes 1 and 2, and element 2 joins nodes 2 and 3.
  std::vector<std::int32_t> ID(18, 0);
  ID[6 * 2 + 0] = 1;  // node 3, dof 1
  ID[6 * 2 + 1] = 2;  // node 3, dof 2
  const double S[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  MUMELM(S, NEL, ID.data(), 4, 1, 2, 2);
  MUMELM(S, NEL, ID.data(), 4, 2, 2, 2);
  // Closing the unit brings its buffered records to the file before it is read.
  fio::close_unit(988);
  // LM of element 2 = (ID(1,2), ID(1,3), ID(2,2), ID(2,3)) = (0, 1, 0, 2):
  // rows and columns 2 and 4 of S, column by column.
  const auto b = bytes_of(dir / "fort.988");
  std::vector<unsigned char> want;
  // A Fortran unformatted record carries its length in bytes before and after the data, here as 4
  // bytes, lowest first. The empty element still gives a record, 0 and 0; element 2 gives 4
  // values, 32 bytes, between two markers of 32.
  auto marker = [&](std::uint32_t n) { for (int k = 0; k < 4; ++k) want.push_back(static_cast<unsigned char>(n >> (8 * k))); };
  marker(0);
  marker(0);
  marker(32);
  for (double v : {S[5], S[7], S[13], S[15]}) {
    unsigned char c[8];
    std::memcpy(c, &v, 8);
    want.insert(want.end(), c, c + 8);
  }
  marker(32);
  EXPECT_EQ(b, want);

  SPRSOL.INDSPA = 0;
  // The file of the first half has to go, or its presence would hide whether the calls with the
  // switch off write anything.
  std::filesystem::remove(dir / "fort.988");
  const double x[2] = {1.0, 2.0};
  MUMELT(NEL, ID.data(), 2, 2, 2, 2);
  MUMELM(S, NEL, ID.data(), 4, 2, 2, 2);
  MUMVEC(x, 2);
  EXPECT_FALSE(std::filesystem::exists(dir / "fort.987"));
  EXPECT_FALSE(std::filesystem::exists(dir / "fort.988"));
}

// The scratch files are written for 2 equations and MUMEXT is asked for 3. The stop has to name
// the N it found and the unit it came from; X has 3 entries, to match the size passed.
TEST_F(ElementRoute, ScratchFilesOfAnotherProblemAreRefused) {
  TempDir dir;
  const std::int32_t NEL[] = {1, 2, 1};
  const std::int32_t ID[12] = {1, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0};
  const double S[4] = {2, 1, 1, 3}, B[2] = {1, 1};
  MUMELT(NEL, ID, 2, 1, 2, 1);
  MUMELM(S, NEL, ID, 2, 1, 2, 1);
  MUMVEC(B, 2);
  double X[3] = {};
  const std::string out = stop_text([&] { MUMEXT(X, 3); });
  EXPECT_NE(out.find("N=2"), std::string::npos) << out;
  EXPECT_NE(out.find("987"), std::string::npos) << out;
}

}  // namespace
}  // namespace golt
