// The fluid-solid interface exchange on fixture files the tests write: a
// solid result file (direct access) with its record table and a fluid dump
// (a work-array image). MKPAIR's pairs and pair file, the matching against
// every-node-against-every-node, more than 30,000 pairs read back, MOVINT's
// motion by the table's columns, "ZFLUID" byte for byte and its running mean,
// the refusals, and a plane run with pairs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/mesh_fixtures.hpp"
#include "base/common_records.hpp"
#include "base/control_blocks.hpp"
#include "driver/element_loop_dispatch.hpp"
#include "base/step_context.hpp"
#include "base/platform/stop.hpp"
#include "base/platform/units.hpp"
#include "base/utilities.hpp"
#include "base/work_array.hpp"
#include "elements/plane/elem2d.hpp"
#include "motion/interface_files.hpp"
#include "support/plane_deck.hpp"
#include "support/stop_capture.hpp"
#include "support/test_support.hpp"

namespace golt {
namespace {

using test::stop_text;
using test::TempDir;

constexpr int SOLID_UNIT = 70, DUMP_UNIT = 71;
constexpr std::int32_t LREC = 64;  // eight reals a record

// Value k (0-based) of a "ZFLUID" record, (I5,3D13.5).
double zvalue(const std::string& z, std::size_t at, int k) {
  // Field k starts after the five-character node number and k earlier fields, so k = 1 begins at
  // at + 18.
  std::string f = z.substr(at + 5 + 13 * k, 13);
  // std::stod knows no D exponent: it would read "0.15000D+01" as 0.15 and stop. The field must
  // hold a D, since the result of find is used as an index unchecked.
  f[f.find('D')] = 'E';
  return std::stod(f);
}

struct Point {
  double x, y, z;
};

// The solid side: nodes, equation table, vectors, and the record table of
// two rows (row 2 in use), written to "SOLID.RES" on unit 70.
struct Solid {
  std::vector<Point> nodes;
  std::vector<std::int32_t> idsol;          // IDSOL(NPSOL, 6), column by column
  // The order is fixed by `columns` in write(): index 0 is the velocity, and 1 to 3 are the
  // displacement vectors that the motion test picks by index.
  std::vector<std::vector<double>> vectors;  // by record table column: 55, 52, 59, 87
  std::int32_t neqsol = 0;
  std::vector<std::int32_t> table = std::vector<std::int32_t>(2 * RECORD_TABLE_COLUMNS, 0);
  // When set, write() puts 1 in column 55. Record 1 is where the coordinates start, so that value
  // cannot name a velocity vector, and the motion test then expects velocities of 0.
  bool no_velocity = false;

  void write(const TempDir& dir) {
    fio::OpenSpec how;
    how.path = (dir / "SOLID.RES").string();
    how.status = fio::Status::Replace;
    how.access = fio::Access::Direct;
    how.form = fio::Form::Unformatted;
    how.recl = LREC;
    ASSERT_TRUE(fio::open_unit(SOLID_UNIT, how));
    std::int64_t record = 1;
    // Appends one array at the next free record and returns the number of its first record, which
    // is what the table stores. With four nodes each array takes 96 bytes, two records:
    // coordinates 1-2, IDSOL 3-4, then the vectors from 5, 7, 9 and 11.
    auto item = [&](const void* data, std::size_t bytes) {
      const std::int64_t first = record;
      const auto* p = static_cast<const unsigned char*>(data);
      for (std::size_t at = 0; at < bytes || (bytes == 0 && at == 0); at += LREC, ++record) {
        unsigned char rec[LREC] = {};
        // The last record of an array is copied only as far as the data go, and the zeros set
        // above fill the rest: 96 bytes give 64, then 32 and 32 zero bytes.
        if (bytes > at) std::memcpy(rec, p + at, std::min<std::size_t>(LREC, bytes - at));
        fio::write_direct(SOLID_UNIT, record, rec, LREC);
        if (bytes == 0) break;
      }
      return first;
    };
    const std::size_t n = nodes.size();
    std::vector<double> xyz(3 * n);
    // Solid coordinates are stored with every x first, then every y, then every z, unlike the
    // fluid's CORD, which keeps the three of a node together.
    for (std::size_t i = 0; i < n; ++i) xyz[i] = nodes[i].x, xyz[n + i] = nodes[i].y, xyz[2 * n + i] = nodes[i].z;
    entry(1) = static_cast<std::int32_t>(item(xyz.data(), xyz.size() * 8));
    // The returned record number is dropped because no table column is set for IDSOL. Its place is
    // known only by its following the coordinates directly, so the order of these two calls
    // matters.
    item(idsol.data(), idsol.size() * 4);
    const int columns[4] = {55, 52, 59, 87};
    for (int c = 0; c < 4; ++c)
      entry(columns[c]) = static_cast<std::int32_t>(item(vectors[c].data(), vectors[c].size() * 8));
    // This has to follow the loop, which has just stored the real record of the velocity vector in
    // the same entry.
    if (no_velocity) entry(55) = 1;
    fio::flush_unit(SOLID_UNIT);
    // The common record now describes this file. ISOLTB starts at 1, so a test that wants another
    // value must set it after write().
    FSIFIL.IDAUNT = SOLID_UNIT;
    FSIFIL.KSTSOL = 2;
    FSIFIL.NPSOL = static_cast<std::int32_t>(n);
    FSIFIL.NEQSOL = neqsol;
    FSIFIL.LRECDA = LREC;
    FSIFIL.ISOLTB = 1;
  }
  // The table is stored column by column with two rows, and this is row 2, the one KSTSOL selects:
  // column 55 is element 109, counted from 0.
  std::int32_t& entry(int column) { return table[1 + 2 * (column - 1)]; }
};

// Solid node k has equations 3k-2, 3k-1, 3k; the four vectors differ.
Solid solid_of(const std::vector<Point>& nodes) {
  Solid s;
  s.nodes = nodes;
  const std::int32_t n = static_cast<std::int32_t>(nodes.size());
  s.neqsol = 3 * n;
  s.idsol.assign(6 * static_cast<std::size_t>(n), 0);
  // Only the first three IDSOL columns are filled; the other three stay 0, no equation. Node 3
  // gets equations 7, 8 and 9.
  for (std::int32_t k = 0; k < n; ++k)
    for (int c = 0; c < 3; ++c) s.idsol[k + n * c] = 3 * k + c + 1;
  // Every vector has its own factor and the velocity a negative sign, so a value read from the
  // wrong column shows. Equation 7 holds -0.007, 0.014, 0.021 and 0.028 in the four vectors.
  for (int v = 0; v < 4; ++v) {
    std::vector<double> vec(s.neqsol);
    for (std::int32_t m = 0; m < s.neqsol; ++m) vec[m] = (v + 1) * 0.001 * (m + 1) * (v == 0 ? -1 : 1);
    s.vectors.push_back(vec);
  }
  return s;
}

// A fluid run's work array image: header word 3 = LINT, ICONTR there, ID and
// CORD segments; written with WRITED to "FLUID.DMP" on unit 71.
std::int32_t write_fluid_dump(const TempDir& dir, const std::vector<Point>& nodes) {
  const std::int32_t NP = static_cast<std::int32_t>(nodes.size());
  const std::int32_t LINT = 85, LID = 153;
  std::int32_t LCORD = LID + 6 * NP;
  // Word numbers count from 1, so an odd one lies a whole number of reals from the start of the
  // image. Six nodes give 153 + 36 = 189.
  if ((LCORD & 1) == 0) ++LCORD;
  // The last word of CORD, rounded up to even because the image is written as reals. Six nodes end
  // at 189 + 36 - 1 = 224 words, 112 reals.
  std::int64_t words = LCORD + 6 * static_cast<std::int64_t>(NP) - 1;
  if (words & 1) ++words;
  std::vector<std::int32_t> image(static_cast<std::size_t>(words), 0);
  image[2] = LINT;
  // Words 3, 4 and 30 of the control block, counted from 1 at LINT, receive the two segment
  // addresses and the node count.
  image[LINT - 1 + 2] = LID;
  image[LINT - 1 + 3] = LCORD;
  image[LINT - 1 + 29] = NP;
  for (std::int32_t j = 0; j < NP; ++j) {
    // Each code names its node and position, so that a shifted read shows: node 2 has 20 to 25.
    for (int k = 0; k < 6; ++k) image[LID - 1 + 6 * j + k] = 10 * (j + 1) + k;
    const double xyz[3] = {nodes[j].x, nodes[j].y, nodes[j].z};
    // A node's three reals take six words of this integer image, hence the byte copy and the
    // stride of 6.
    std::memcpy(&image[LCORD - 1 + 6 * j], xyz, 24);
  }
  fio::OpenSpec how;
  how.path = (dir / "FLUID.DMP").string();
  how.status = fio::Status::Replace;
  how.form = fio::Form::Unformatted;
  EXPECT_TRUE(fio::open_unit(DUMP_UNIT, how));
  const std::int32_t nreal = static_cast<std::int32_t>(words / 2);
  WRITED(reinterpret_cast<const double*>(image.data()), nreal, DUMP_UNIT);
  // The length goes back to the caller, because MKPAIR has to be told how many reals the dump
  // holds.
  return nreal;
}

class Interface : public ::testing::Test {
 protected:
  // FSIFIL is global, and MKPAIR leaves in it a pointer to the test's own record table. Without
  // the reset a later test would start with the pair count and the dangling pointer of an earlier
  // one.
  void SetUp() override { FSIFIL = FSIFIL_t{}; }
  void TearDown() override {
    for (int u : {SOLID_UNIT, DUMP_UNIT, PAIR_UNIT, ZFLUID_UNIT}) fio::close_unit(u);
    FSIFIL = FSIFIL_t{};
  }
  static constexpr std::int32_t FREE = 100001;  // free word for the scratch
};

// Fluid nodes 1..6; solid 1 and 4 on fluid 2, solid 2 within 5e-11 of
// fluid 5, solid 3 2e-10 away from fluid 1 (no pair).
const std::vector<Point> kFluid = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0.5}, {2, 1, 0}};
const std::vector<Point> kSolid = {{1, 0, 0}, {1, 1 + 5e-11, 0.5}, {2e-10, 0, 0}, {1, 0, 0}};

// Returns the integers of the pair file with its record boundaries removed. Each record is framed
// by its byte length before and after the data, so three pairs in one record are 24 bytes of data
// and 32 in the file.
std::vector<std::int32_t> pair_file_items(const TempDir& dir) {
  const std::string b = test::read_file(dir / "ZIGOLI");
  std::vector<std::int32_t> items;
  std::size_t at = 0;
  while (at + 4 <= b.size()) {
    std::uint32_t len;
    std::memcpy(&len, b.data() + at, 4);
    std::vector<std::int32_t> rec(len / 4);
    std::memcpy(rec.data(), b.data() + at + 4, len);
    items.insert(items.end(), rec.begin(), rec.end());
    std::uint32_t tail;
    std::memcpy(&tail, b.data() + at + 4 + len, 4);
    EXPECT_EQ(tail, len);
    at += 8 + len;
  }
  return items;
}

TEST_F(Interface, PairsNameTheMatchedFluidNodeOncePerSolidNode) {
  TempDir dir;
  Solid s = solid_of(kSolid);
  s.write(dir);
  const std::int32_t nreal = write_fluid_dump(dir, kFluid);
  MKPAIR(s.table.data(), FREE, DUMP_UNIT, nreal);
  EXPECT_EQ(FSIFIL.NPAIR, 3);
  EXPECT_EQ(FSIFIL.IPAIRU, PAIR_UNIT);
  EXPECT_EQ(FSIFIL.RECTAB, s.table.data());
  fio::flush_unit(PAIR_UNIT);
  // Pairs come in the order of the solid nodes: 1 gives fluid 2, 2 gives fluid 5, 3 gives none and
  // 4 gives fluid 2 again. The fluid node's number stands in both places of a pair.
  EXPECT_EQ(pair_file_items(dir), (std::vector<std::int32_t>{2, 2, 5, 5, 2, 2}));
  // The debug lists: solid nodes with their equations, fluid nodes with five codes.
  const std::string check = test::read_file(dir / "CHECK"), checkf = test::read_file(dir / "CHECKF");
  EXPECT_EQ(check.substr(0, check.find('\n')), "    1     1    2    3    0    0    0     1.000     0.000     0.000");
  // Skips the line of node 1 and compares the whole second line, newline included. The sixth code
  // of node 2, 25, is not listed.
  EXPECT_EQ(checkf.substr(checkf.find('\n') + 1, 62),
            "    2    20   21   22   23   24     1.000     0.000     0.000\n");
}

TEST_F(Interface, MatchingEqualsEveryNodeAgainstEveryNode) {
  fixtures::Rng rng(41);
  std::vector<double> CORD;
  const int NP = 1500;
  for (int j = 0; j < NP; ++j) {
    // With a tolerance of 1e-10, a coordinate such as 3e9 * 19 / 7 is about 8e19 tolerances from
    // the origin, more than a 64-bit integer can count.
    const double scale = j % 97 == 0 ? 3e9 : 1.0;  // a few far-out nodes
    // Coordinates are whole numbers over 7, so fluid nodes can coincide and one solid node can
    // then have several partners.
    for (int c = 0; c < 3; ++c) CORD.push_back(scale * std::floor(rng.uniform() * 20.0) / 7.0);
  }
  // The offsets lie on both sides of the 1e-10 limit: four of the six should match and two should
  // not. On a far-out coordinate near 1e9 even 3e-10 is lost in rounding, so such a node still
  // matches.
  const double offsets[] = {0.0, 5e-11, 9.9e-11, 1.01e-10, 3e-10, -9.9e-11};
  std::vector<Point> solid;
  for (int i = 0; i < 1200; ++i) {
    const int j = rng.below(NP);
    Point p{CORD[3 * j], CORD[3 * j + 1], CORD[3 * j + 2]};
    const double d = offsets[rng.below(6)];
    (rng.below(3) == 0 ? p.x : rng.below(2) ? p.y : p.z) += d;
    solid.push_back(p);
  }
  // Comparisons with NaN are false, so this node must give no pair, and it must not disturb the
  // pairs of the others.
  solid.push_back({NAN, 0, 0});
  const std::int32_t ns = static_cast<std::int32_t>(solid.size());
  std::vector<double> XSOL(3 * solid.size());
  for (int i = 0; i < ns; ++i) XSOL[i] = solid[i].x, XSOL[ns + i] = solid[i].y, XSOL[2 * ns + i] = solid[i].z;
  std::vector<std::int32_t> pairs, brute;
  std::int32_t npair = 0;
  MATCHP(pairs, npair, XSOL.data(), CORD.data(), ns, NP);
  // The solid node is the outer loop and the fluid node the inner one. The vectors are compared
  // element by element, so MATCHP must deliver the same order as well as the same pairs.
  for (int i = 0; i < ns; ++i)
    for (int j = 0; j < NP; ++j)
      if (std::fabs(XSOL[i] - CORD[3 * j]) < 1e-10 && std::fabs(XSOL[ns + i] - CORD[3 * j + 1]) < 1e-10 &&
          std::fabs(XSOL[2 * ns + i] - CORD[3 * j + 2]) < 1e-10)
        brute.insert(brute.end(), {j + 1, j + 1});
  // Guards against two empty or nearly empty lists agreeing: at two numbers a pair, this asks for
  // more than 600 pairs.
  EXPECT_GT(brute.size(), 2u * 600u);
  EXPECT_EQ(pairs, brute);
  EXPECT_EQ(2 * static_cast<std::size_t>(npair), pairs.size());
}

TEST_F(Interface, MoreThanThirtyThousandPairsAreReadBackIdentically) {
  TempDir dir;
  const int n = 30500;
  std::vector<Point> nodes;
  // Rows of 200 nodes at a spacing of 0.001, far above the tolerance, so each node matches only
  // itself and the pair count is n.
  for (int j = 0; j < n; ++j) nodes.push_back({0.001 * (j % 200), 0.001 * (j / 200), 0.0});
  Solid s = solid_of(nodes);
  s.write(dir);
  const std::int32_t nreal = write_fluid_dump(dir, nodes);
  MKPAIR(s.table.data(), FREE, DUMP_UNIT, nreal);
  ASSERT_EQ(FSIFIL.NPAIR, n);
  fio::flush_unit(PAIR_UNIT);
  const std::string b = test::read_file(dir / "ZIGOLI");
  std::uint32_t first;
  std::memcpy(&first, b.data(), 4);
  // 240000 bytes are 60000 integers, that is 30000 pairs. The other 500 pairs must come from what
  // follows, which is the case this test is for.
  EXPECT_EQ(first, 30000u * 8u) << "records of at most 30000 items";
  std::vector<double> SILE(2 * n);
  // The first component equals the node number, so a pair read back wrongly shows in the value
  // too. Numbers up to 30500 fit the five digits of the format, which allows the exact comparison
  // below.
  for (int j = 0; j < n; ++j) SILE[2 * j] = j + 1, SILE[2 * j + 1] = -0.5 * (j + 1);
  std::int32_t lmax = FREE;
  // No pairs are passed in, only their number, so they have to come from the file MKPAIR wrote.
  // The raised lmax shows that work array space was taken for them.
  WRZFLU(nullptr, SILE.data(), n, 2, lmax, NTOT, 56);
  EXPECT_GT(lmax, FREE);
  const std::string z = test::read_file(dir / "ZFLUID");
  std::size_t at = z.find('\n') + 1, lines = 0;
  ASSERT_EQ(z.substr(0, at), "30500\n");
  for (int j = 1; j <= n; ++j, ++lines) {
    ASSERT_EQ(std::stoi(z.substr(at, 5)), j);
    ASSERT_EQ(zvalue(z, at, 0), static_cast<double>(j)) << j;
    at = z.find('\n', at) + 1;
  }
  // Ending exactly at the file's length shows that nothing follows the last pair.
  EXPECT_EQ(at, z.size());
}

TEST_F(Interface, MotionTakesTheDisplacementColumnAndVelocitiesOnlyWhenTransient) {
  // ISOLTB = 0 takes column 87 whatever NSTAC is; with ISOLTB = 1, NSTAC = 1 takes column 52 and
  // NSTAC = 0 takes 59. The last case is transient but has no velocity vector.
  struct Case {
    std::int32_t nstac, isoltb;
    bool no_velocity;
    int column;  // the displacement vector's column: 52 -> 1, 59 -> 2, 87 -> 3
  } cases[] = {{1, 1, false, 1}, {0, 1, false, 2}, {0, 0, false, 3}, {1, 0, false, 3}, {0, 1, true, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nstac * 100 + c.isoltb * 10 + c.no_velocity);
    TempDir dir;
    FSIFIL = FSIFIL_t{};
    Solid s = solid_of(kSolid);
    // IDSOL is stored by columns of four nodes, so element 1 + 4 is node 2, second direction. It
    // must be cleared before write() puts the table in the file.
    s.idsol[1 + 4 * 1] = 0;  // solid node 2 has no y equation
    s.no_velocity = c.no_velocity;
    s.write(dir);
    const std::int32_t nreal = write_fluid_dump(dir, kFluid);
    MKPAIR(s.table.data(), FREE, DUMP_UNIT, nreal);
    // Set only here because write() has put 1 in it.
    FSIFIL.ISOLTB = c.isoltb;
    // The fluid's input coordinates in the work array, as ICONTR names them.
    const std::int32_t NP = 6, LCORD = 50001;
    double* CORD = reals(LCORD);
    for (int j = 0; j < NP; ++j) CORD[3 * j] = kFluid[j].x, CORD[3 * j + 1] = kFluid[j].y, CORD[3 * j + 2] = kFluid[j].z;
    ICONTR ic{};
    ic.LCORD = LCORD;
    ic.NTOT = static_cast<std::int32_t>(NTOT);
    ic.IIZLAZ = 56;
    // The fill values 9 and -1 differ from the results expected below, so an entry that still
    // holds one was not written.
    std::vector<double> G(12 * NP, 9.0), CC(3 * NP, -1.0);
    std::int32_t lmax = FREE;
    MOVINT(nullptr, ic, lmax, G.data(), s.table.data(), 2, c.nstac, 0.1, CC.data(), NP, nullptr, 4, 1);
    const std::vector<double>& U = s.vectors[c.column];
    const std::vector<double>& V = s.vectors[0];
    // Node 2 follows pair 3 (solid position 3: equations 7, 8), node 5 pair 2
    // (equations 4 and none); the others are not interface nodes.
    EXPECT_EQ(CC[3 * 1], CORD[3 * 1] + U[6]);
    EXPECT_EQ(CC[3 * 1 + 1], CORD[3 * 1 + 1] + U[7]);
    EXPECT_EQ(CC[3 * 4], CORD[3 * 4] + U[3]);
    EXPECT_EQ(CC[3 * 4 + 1], CORD[3 * 4 + 1]) << "no equation: back to the input position";
    EXPECT_EQ(CC[3 * 1 + 2], -1.0) << "plane problem: z untouched";
    EXPECT_EQ(CC[0], -1.0);
    const bool transient = c.nstac == 0;
    const double v = c.no_velocity ? 0.0 : 1.0;
    // G is indexed by time slot, component and node, and the leading 1 picks the second slot. In a
    // transient case this is -0.007, or 0 without a velocity vector; in a steady one the fill
    // value stays.
    EXPECT_EQ(G[1 + 2 * (0 + 6 * 1)], transient ? v * V[6] : 9.0);
    EXPECT_EQ(G[1 + 2 * (1 + 6 * 4)], transient ? 0.0 : 9.0);
    EXPECT_EQ(G[1 + 2 * (0 + 6 * 0)], 9.0);
    // The next case opens the same units on files in a new directory, and TearDown runs only once,
    // after the last case.
    for (int u : {SOLID_UNIT, DUMP_UNIT, PAIR_UNIT}) fio::close_unit(u);
  }
}

TEST_F(Interface, ForcesFileByteForByteAndItsRunningMean) {
  TempDir dir;
  const std::int32_t pairs[6] = {2, 2, 5, 5, 2, 2};
  // Two forces per fluid node: node 2 has elements 2 and 3, node 5 has 8 and 9. The third column
  // of the file is 0 in a plane problem.
  const double SILE[12] = {0, 0, 1.5, -0.0123, 0, 0, 0, 0, -250.0, 1e-30, 0, 0};
  WRZFLP(pairs, 3, SILE, 2);
  const std::string want =
      "    3\n"
      "    2  0.15000D+01 -0.12300D-01  0.00000D+00\n"
      "    5 -0.25000D+03  0.10000D-29  0.00000D+00\n"
      "    2  0.15000D+01 -0.12300D-01  0.00000D+00\n";
  EXPECT_EQ(test::read_file(dir / "ZFLUID"), want);
  double twice[12];
  // The file holds F and the new forces are 3F, so their mean is 2F: 1.5 and 4.5 give 3.0. A plain
  // overwrite would give 4.5 and a sum 6.0.
  for (int i = 0; i < 12; ++i) twice[i] = 3.0 * SILE[i];
  RLZFLU(pairs, 3, twice, 2);
  EXPECT_EQ(test::read_file(dir / "ZFLUID"),
            "    3\n"
            "    2  0.30000D+01 -0.24600D-01  0.00000D+00\n"
            "    5 -0.50000D+03  0.20000D-29  0.00000D+00\n"
            "    2  0.30000D+01 -0.24600D-01  0.00000D+00\n");
}

TEST_F(Interface, Refusals) {
  struct Case {
    const char* expect;
    std::function<void(TempDir&)> body;
  } cases[] = {
      {"NO MEMORY FOR SOLVING THE PROBLEM!!!", [](TempDir& dir) {
         Solid s = solid_of(kSolid);
         s.write(dir);
         const std::int32_t nreal = write_fluid_dump(dir, kFluid);
         // About 100 words are left, while the dump of six nodes needs 224.
         MKPAIR(s.table.data(), static_cast<std::int32_t>(NTOT) - 100, DUMP_UNIT, nreal);  // no room for the dump
       }},
      {"DOES NOT HOLD ITS NODE ARRAYS", [](TempDir& dir) {
         Solid s = solid_of(kSolid);
         s.write(dir);
         write_fluid_dump(dir, kFluid);
         // 100 reals are 200 words, but CORD runs from word 189 to 224, so its end is missing.
         MKPAIR(s.table.data(), FREE, DUMP_UNIT, 100);  // a dump cut short
       }},
      {"RLZFLU: THE PREVIOUS ZFLUID ENDS", [](TempDir& dir) {
         // The header announces two lines and only one follows, so the old value for the second
         // pair cannot be read.
         test::write_file(dir / "ZFLUID", "    2\n    1  0.10000D+01  0.00000D+00  0.00000D+00\n");
         const std::int32_t pairs[4] = {1, 1, 2, 2};
         const double SILE[4] = {};
         RLZFLU(pairs, 2, SILE, 2);
       }},
      {"WITHOUT A SOLID RESULT FILE AND RECORD TABLE", [](TempDir&) {
         // Only the pair count is set; the other fields keep their defaults, so no solid file or
         // table goes with the pairs.
         FSIFIL.NPAIR = 4;
         StepContext s;
         interface_motion_step(s);
       }},
  };
  for (const Case& c : cases) {
    TempDir dir;
    FSIFIL = FSIFIL_t{};
    const std::string out = stop_text([&] { c.body(dir); });
    EXPECT_NE(out.find(c.expect), std::string::npos) << c.expect << " in " << out;
    // A stopped case leaves its units open, and the next one uses the same numbers.
    for (int u : {SOLID_UNIT, DUMP_UNIT, PAIR_UNIT, ZFLUID_UNIT}) fio::close_unit(u);
  }
}

// A plane Couette run with the upper wall as the interface: the caller
// builds the pairs during step 1 from a dump of the run's own work array;
// from step 2 on the wall nodes stand at CORD + the solid's displacement
// (0.01 up) with the solid's velocity (1, 0), and the printed step writes
// "ZFLUID" with their nodal forces.
struct PlaneRun {
  // Static because the loop is installed as a plain function, which can carry no data of its own.
  static inline Solid solid;
  static inline std::vector<double> y_seen;  // y of node 8 at each step's first iteration
  static void loop(StepContext& s, IterationState& it) {
    const std::int32_t K = s.ic->KKORAK;
    if (it.ITER == 0) y_seen.push_back(s.CCORD[3 * 7 + 1]);
    if (K == 1 && it.ITER == 0) {
      const ICONTR& ic = *s.ic;
      // ID and CORD both take six words a node, so the dump reaches past the end of whichever
      // starts later. The count is then made even for writing as reals.
      std::int64_t words = std::max<std::int64_t>(ic.LID, ic.LCORD) + 6 * static_cast<std::int64_t>(ic.NPT);
      if (words & 1) ++words;
      fio::OpenSpec how;
      how.path = "FLUID.DMP";
      how.status = fio::Status::Replace;
      how.form = fio::Form::Unformatted;
      fio::open_unit(DUMP_UNIT, how);
      WRITED(reals(1), static_cast<std::int32_t>(words / 2), DUMP_UNIT);
      // The pairs are made once, at the first iteration of step 1, when the run's addresses are
      // known. LSTEPEND serves as the first free word for the scratch.
      MKPAIR(solid.table.data(), s.LSTEPEND, DUMP_UNIT, static_cast<std::int32_t>(words / 2));
    }
    // The ordinary element loop still runs in every iteration; the code above only observes and
    // prepares.
    ELEM2D(s, it);
  }
};

TEST_F(Interface, PlaneRunMovesItsInterfaceFromStepTwoAndWritesTheForces) {
  TempDir dir;
  test::PlaneDeck d;
  d.nodes = 9;
  d.nx = d.ny = 1;
  d.nstac = 0;
  d.nprint = 2;
  d.periods = {{3, 0.05}};
  d.fixed = [](double, double y, int dof) { return dof <= 2 && (y == 0.0 || y == 1.0); };
  d.value = [](double, double y, int dof) { return dof == 1 && y == 1.0 ? 1.0 : 0.0; };
  test::write_file(dir / "couette.dat", d.text());

  Solid& s = PlaneRun::solid;
  // The three solid nodes stand on the upper wall's nodes 7, 8 and 9 of the 3 x 3 mesh.
  s = solid_of({{0.0, 1.0, 0.0}, {0.5, 1.0, 0.0}, {1.0, 1.0, 0.0}});
  for (int m = 0; m < s.neqsol; ++m) {
    s.vectors[0][m] = m % 3 == 0 ? 1.0 : 0.0;   // velocity (1, 0, 0)
    s.vectors[2][m] = m % 3 == 1 ? 0.01 : 0.0;  // transient displacement (0, 0.01, 0)
  }
  s.write(dir);
  PlaneRun::y_seen.clear();
  const ElementLoopEntry saved = element_loop_entry(ElementLoop::ELEM2D);
  // The run resets the common records: the solid file's fields go in again
  // once input is done, through the loop of step 1.
  static FSIFIL_t fields;
  fields = FSIFIL;
  override_element_loop(ElementLoop::ELEM2D, {[](StepContext& st, IterationState& it) {
                                                if (st.ic->KKORAK == 1 && it.ITER == 0) {
                                                  // The copy was taken before any pairs existed, so
                                                  // the run's own count is kept across the restore.
                                                  const std::int32_t npair = FSIFIL.NPAIR;
                                                  FSIFIL = fields;
                                                  FSIFIL.NPAIR = npair;
                                                }
                                                PlaneRun::loop(st, it);
                                              },
                                              true, false});
  testing::internal::CaptureStdout();
  const int status = test::run_deck_in_process("couette.dat");
  const std::string console = testing::internal::GetCapturedStdout();
  // Put back before the first ASSERT, which would leave the test at once and let later tests run
  // with this loop.
  override_element_loop(ElementLoop::ELEM2D, saved);
  ASSERT_EQ(status, 0) << console;
  ASSERT_EQ(PlaneRun::y_seen.size(), 3u);
  EXPECT_EQ(PlaneRun::y_seen[0], 1.0) << "step 1 keeps the input mesh";
  EXPECT_DOUBLE_EQ(PlaneRun::y_seen[1], 1.01) << "step 2 stands on the solid";
  // Still 1.01 and not 1.02: the displacement is added to the input coordinates at each step, not
  // to the last position.
  EXPECT_DOUBLE_EQ(PlaneRun::y_seen[2], 1.01);
  EXPECT_EQ(test::node_value(8, 1), 1.0) << "the solid's velocity";

  // Written at the printed step 2 only; the upper wall's forces.
  const std::string z = test::read_file(dir / "ZFLUID");
  ASSERT_EQ(z.substr(0, 6), "    3\n") << z;
  const auto lines_start = z.find('\n') + 1;
  EXPECT_EQ(z.substr(lines_start, 5), "    7");
  // One line for the count and three for the pairs; a second write added to the first would give
  // more.
  EXPECT_EQ(std::count(z.begin(), z.end(), '\n'), 4);
  double total = 0.0;
  for (std::size_t at = lines_start; at < z.size(); at = z.find('\n', at) + 1)
    total += zvalue(z, at, 0);
  EXPECT_LT(total, 0.0) << "the fluid drags the moving wall back:\n" << z;
}

}  // namespace
}  // namespace golt
