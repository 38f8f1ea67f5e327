// The Sparse Assembler: sums and zero-dropping at repeated positions, the
// element route by LM, key order, "sparse.bin" byte for byte, agreement
// with a plain ordered map fed the same random stream of adds, and the
// stores that keep their layout from one to the next (replaying the adds)
// holding what a fresh store holds.
#include "solvers/sparse_assembler/sparse_assembler.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench/mesh_fixtures.hpp"
#include "base/platform/stop.hpp"
#include "support/test_support.hpp"

namespace golt {
namespace {

using test::TempDir;

struct Triple {
  std::int32_t row;
  std::int32_t column;
  double value;
  bool operator==(const Triple&) const = default;
};

std::int32_t count() {
  std::int32_t nz = -1;
  sparse_count(nz);
  return nz;
}

std::vector<Triple> extract() {
  std::vector<std::int32_t> rows(static_cast<std::size_t>(count()) + 1), cols(rows.size());
  std::vector<double> vals(rows.size());
  std::int32_t nz = -1;
  sparse_extract(nz, rows.data(), cols.data(), vals.data());
  std::vector<Triple> out;
  for (std::int32_t k = 0; k < nz; ++k) out.push_back({rows[k], cols[k], vals[k]});
  return out;
}

std::vector<Triple> read_sparse_bin(const std::filesystem::path& path) {
  const std::string bytes = test::read_file(path);
  EXPECT_EQ(bytes.size() % 16, 0u);
  std::vector<Triple> out;
  for (std::size_t p = 0; p + 16 <= bytes.size(); p += 16) {
    Triple t{};
    std::memcpy(&t.row, bytes.data() + p, 4);
    std::memcpy(&t.column, bytes.data() + p + 4, 4);
    std::memcpy(&t.value, bytes.data() + p + 8, 8);
    out.push_back(t);
  }
  return out;
}

class SparseAssembler : public ::testing::Test {
 protected:
  void SetUp() override { sparse_init(0); }
  void TearDown() override { sparse_kill(); }
};

TEST_F(SparseAssembler, RepeatedPositionsSumAndCancelledSumsDrop) {
  sparse_add(4, 4, 2.5);
  sparse_add(4, 4, -2.5);  // cancels: no entry left
  EXPECT_EQ(count(), 0);
  sparse_add(7, 1, 0.0);   // adding 0.0 creates nothing
  EXPECT_EQ(count(), 0);
  sparse_add(7, 1, -0.0);
  EXPECT_EQ(count(), 0);

  sparse_add(4, 4, 1.0);   // a cancelled position starts afresh
  EXPECT_EQ(count(), 1);
  EXPECT_EQ(sparse_value(4, 4), 1.0);

  // Sums follow the call order exactly: (1e16 + 1) - 1e16 == 0 in doubles,
  // so the entry is dropped, while 1e16 - 1e16 + 1 keeps 1.
  sparse_add(2, 3, 1e16);
  sparse_add(2, 3, 1.0);
  sparse_add(2, 3, -1e16);
  EXPECT_EQ(sparse_value(2, 3), 0.0);
  sparse_add(3, 2, 1e16);
  sparse_add(3, 2, -1e16);
  sparse_add(3, 2, 1.0);
  EXPECT_EQ(sparse_value(3, 2), 1.0);
  EXPECT_EQ(count(), 2);
}

TEST_F(SparseAssembler, SetKeepsOnZeroReplacesOrCreates) {
  sparse_add(1, 2, 3.0);
  sparse_set(1, 2, 0.0);
  EXPECT_EQ(sparse_value(1, 2), 3.0);
  sparse_set(5, 5, 0.0);
  EXPECT_EQ(count(), 1);
  sparse_set(1, 2, -4.0);
  sparse_set(6, 1, 2.0);
  EXPECT_EQ(extract(), (std::vector<Triple>{{1, 2, -4.0}, {6, 1, 2.0}}));
  // A cancelled entry is missing: set creates it again.
  sparse_add(6, 1, -2.0);
  EXPECT_EQ(count(), 1);
  sparse_set(6, 1, 9.0);
  EXPECT_EQ(count(), 2);
  EXPECT_EQ(sparse_value(6, 1), 9.0);
}

TEST_F(SparseAssembler, ElementDropsZeroEquationsAndPlacesByLm) {
  // KE column-major: KE(j,i) at index (i-1)*3 + (j-1).
  const double ke[9] = {11, 21, 31, 12, 22, 32, 13, 23, 33};
  const std::int32_t lm[3] = {5, 0, 3};
  sparse_add_element(3, lm, ke);
  EXPECT_EQ(extract(), (std::vector<Triple>{{3, 3, 33}, {3, 5, 31}, {5, 3, 13}, {5, 5, 11}}));

  const std::int32_t none[2] = {0, 0};
  sparse_add_element(2, none, ke);
  sparse_add_element(0, lm, ke);
  EXPECT_EQ(count(), 4);
}

// An equation listed twice in LM sums several element entries at one
// position; they are added column by column: KE(1,1), KE(2,1), KE(1,2),
// KE(2,2). In doubles (1e16 + 1) - 1e16 is 0, which drops the entry, and the
// last 1 starts it afresh: the result is 1, not 2.
TEST_F(SparseAssembler, RepeatedEquationInElementKeepsColumnOrder) {
  const double ke[4] = {1e16, 1.0, -1e16, 1.0};
  const std::int32_t lm[2] = {5, 5};
  sparse_add_element(2, lm, ke);
  EXPECT_EQ(extract(), (std::vector<Triple>{{5, 5, 1.0}}));
}

// Whole element sets against a dense assembly of the same elements (element
// by element, column by column): every sum bit for bit, no other entry.
TEST(SparseAssemblerElements, EqualsDenseAssemblyExactly) {
  struct Case {
    const char* name;
    fixtures::ElementSet set;
  };
  Case cases[] = {{"plane 9-node", fixtures::quad9_mesh(5, 4)},
                  {"hexahedra", fixtures::hex8_mesh(3, 3, 2)},
                  // Random slots repeat nodes, so LM repeats equations.
                  {"random", fixtures::random_set(3, 30, 60, 6, 2)}};
  for (auto& [name, s] : cases) {
    SCOPED_TRACE(name);
    std::vector<double> A, R;
    fixtures::dense_assembly(s, 9, false, A, R);
    std::vector<double> S(static_cast<std::size_t>(s.nd) * s.nd);
    sparse_init(0);
    for (std::int32_t e = 1; e <= s.ne; ++e) {
      fixtures::fill_element_matrix(9, e, s.nd, false, S.data());
      sparse_add_element(s.nd, s.element_lm(e), S.data());
    }
    std::vector<Triple> want;
    const std::int64_t n = s.neq;
    for (std::int32_t r = 1; r <= s.neq; ++r)
      for (std::int32_t c = 1; c <= s.neq; ++c)
        if (const double v = A[(r - 1) + (c - 1) * n]; v != 0.0) want.push_back({r, c, v});
    EXPECT_EQ(extract(), want);
    sparse_kill();
  }
}

TEST(SparseAssemblerSym, LowerTriangleOnlyWhenSymmetric) {
  sparse_init(1);
  const double ke[4] = {1, 2, 3, 4};  // KE(1,1)=1 KE(2,1)=2 KE(1,2)=3 KE(2,2)=4
  const std::int32_t lm[2] = {1, 2};
  sparse_add_element(2, lm, ke);
  EXPECT_EQ(extract(), (std::vector<Triple>{{1, 1, 1}, {2, 1, 2}, {2, 2, 4}}));
  sparse_kill();
  sparse_init(0);
  EXPECT_EQ(count(), 0);
  sparse_add_element(2, lm, ke);
  EXPECT_EQ(count(), 4);
  sparse_kill();
}

TEST_F(SparseAssembler, SparseBinByteForByte) {
  TempDir dir;
  // Added out of order, with one cancelled position and one repeated sum.
  sparse_add(2, 3, 0.5);
  sparse_add(1, 7, -1.25);
  sparse_add(9, 9, 4.0);
  sparse_add(2, 1, 2.0);
  sparse_add(9, 9, -4.0);
  sparse_add(2, 3, 0.25);
  sparse_write();

  const unsigned char expected[] = {
      // (1, 7, -1.25)
      0x01, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF4, 0xBF,
      // (2, 1, 2.0)
      0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40,
      // (2, 3, 0.75)
      0x02, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE8, 0x3F,
  };
  const std::string bytes = test::read_file(dir / "sparse.bin");
  ASSERT_EQ(bytes.size(), sizeof expected);
  EXPECT_EQ(std::memcmp(bytes.data(), expected, sizeof expected), 0);
  EXPECT_EQ(read_sparse_bin(dir / "sparse.bin"), extract());

  // The write leaves the store as it was; a second write replaces the file.
  EXPECT_EQ(count(), 3);
  sparse_add(1, 7, 1.25);
  sparse_write();
  EXPECT_EQ(test::read_file(dir / "sparse.bin").size(), 32u);
}

TEST_F(SparseAssembler, EmptyStoreWritesEmptyFile) {
  TempDir dir;
  test::write_file(dir / "sparse.bin", "stale contents of an earlier iteration");
  sparse_write();
  EXPECT_EQ(count(), 0);
  EXPECT_TRUE(std::filesystem::exists(dir / "sparse.bin"));
  EXPECT_EQ(std::filesystem::file_size(dir / "sparse.bin"), 0u);
}

TEST_F(SparseAssembler, UnwritableFileStopsTheRun) {
  TempDir dir;
  std::filesystem::create_directory(dir / "sparse.bin");  // cannot be opened as a file
  sparse_add(1, 1, 1.0);
  try {
    sparse_write();
    FAIL() << "sparse_write returned";
  } catch (const RunStop& stop) {
    EXPECT_NE(stop.status, 0);
  }
}

TEST_F(SparseAssembler, KeyOrderRowThenUnsignedColumn) {
  sparse_add(2, 1, 1.0);
  sparse_add(1, 7, 1.0);
  sparse_add(2, 3, 1.0);
  sparse_add(1000000, 2, 1.0);
  sparse_add(1, 1000000, 1.0);
  const auto got = extract();
  const std::vector<std::pair<int, int>> want = {{1, 7}, {1, 1000000}, {2, 1}, {2, 3}, {1000000, 2}};
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t k = 0; k < want.size(); ++k) {
    EXPECT_EQ(got[k].row, want[k].first);
    EXPECT_EQ(got[k].column, want[k].second);
  }
}

// Positions no element produces (rows below 1 or very large, columns 0 or
// negative) still follow the key order: signed row, then unsigned column.
TEST_F(SparseAssembler, UnusualPositionsKeepKeyOrder) {
  sparse_add(3, 7, 1.0);
  sparse_add(3, -2, 2.0);
  sparse_add(200000000, 1, 3.0);
  sparse_add(3, 0, 4.0);
  sparse_add(-1, 5, 5.0);
  sparse_add(3, 1, 6.0);
  sparse_add(0, 9, 7.0);
  sparse_add(0, 9, -7.0);
  EXPECT_EQ(count(), 6);
  EXPECT_EQ(extract(), (std::vector<Triple>{{-1, 5, 5.0}, {3, 0, 4.0}, {3, 1, 6.0}, {3, 7, 1.0},
                                            {3, -2, 2.0}, {200000000, 1, 3.0}}));
  TempDir dir;
  sparse_write();
  EXPECT_EQ(read_sparse_bin(dir / "sparse.bin"), extract());
}

// A long random stream of adds and sets (many repeats, cancellations and
// exact zeros) against an ordered map that applies the rules literally.
TEST(SparseAssemblerModel, AgreesWithOrderedStoreAcrossGrowthAndCycles) {
  std::mt19937_64 rng(20240611);
  for (int cycle = 0; cycle < 3; ++cycle) {
    sparse_init(0);
    std::map<std::int64_t, double> model;
    auto key = [](std::int32_t r, std::int32_t c) {
      return static_cast<std::int64_t>((static_cast<std::uint64_t>(static_cast<std::uint32_t>(r)) << 32) |
                                       static_cast<std::uint32_t>(c));
    };
    std::uniform_int_distribution<int> pos(1, cycle == 1 ? 40 : 600);
    std::uniform_int_distribution<int> small(-3, 3);
    std::uniform_int_distribution<int> pick(0, 19);
    const std::int32_t odd_rows[] = {-3, 0, 150000000}, odd_cols[] = {0, -1, -7};
    for (int n = 0; n < 200000; ++n) {
      std::int32_t r = pos(rng), c = pos(rng);
      if (pick(rng) == 1) r = odd_rows[n % 3];
      if (pick(rng) == 2) c = odd_cols[(n / 3) % 3];
      const double v = small(rng) * 0.5;  // exact sums: cancellations happen
      if (pick(rng) == 0) {
        sparse_set(r, c, v);
        if (v != 0.0) model[key(r, c)] = v;
      } else {
        sparse_add(r, c, v);
        if (v != 0.0) {
          auto it = model.find(key(r, c));
          if (it == model.end()) {
            model.emplace(key(r, c), v);
          } else if ((it->second += v) == 0.0) {
            model.erase(it);
          }
        }
      }
    }
    const auto got = extract();
    ASSERT_EQ(got.size(), model.size());
    std::size_t k = 0;
    for (const auto& [kk, value] : model) {
      ASSERT_EQ(key(got[k].row, got[k].column), kk) << "entry " << k;
      ASSERT_EQ(got[k].value, value) << "entry " << k;
      ++k;
    }
    sparse_kill();
  }
}

// Stores under sparse_keep_layout, as golt-mpi's shared loop makes them one
// an iteration: every store holds exactly the entries of an ordered map fed
// the same adds in the store's order (column by column in each element),
// whether its adds go by the tables, are logged or are replayed, through
// an element that comes with another LM (positions of its own, or its own
// equations in another order), a row laid out too short by the expected
// lengths, exact zeros that take positions in the first store alone (the
// convective terms of a Newton iteration from rest), a store in between
// that keeps nothing, and sparse_take_rows.
TEST(SparseAssemblerKeptLayout, EveryStoreHoldsWhatAFreshStoreHolds) {
  struct Case {
    const char* name;
    fixtures::ElementSet set;
    bool expect;  // the first store laid out from expected lengths
  };
  Case cases[] = {{"plane 9-node", fixtures::quad9_mesh(6, 5), true},
                  {"hexahedra", fixtures::hex8_mesh(3, 3, 3), false},
                  // Random slots repeat nodes, so LM repeats equations.
                  {"random", fixtures::random_set(7, 40, 80, 6, 2), true}};
  for (auto& [name, set, expect] : cases) {
    SCOPED_TRACE(name);
    const std::int32_t nd = set.nd;
    if (expect) {
      // Each row's entries counted from the elements (a third of the rows
      // given one entry too few, so that they grow).
      std::vector<std::map<std::int32_t, int>> seen(static_cast<std::size_t>(set.neq) + 1);
      for (std::int32_t e = 1; e <= set.ne; ++e)
        for (std::int32_t j = 0; j < nd; ++j)
          for (std::int32_t i = 0; i < nd; ++i)
            if (set.element_lm(e)[j] > 0 && set.element_lm(e)[i] > 0) seen[set.element_lm(e)[j]][set.element_lm(e)[i]] = 1;
      std::vector<std::uint32_t> lengths(static_cast<std::size_t>(set.neq));
      for (std::int32_t r = 1; r <= set.neq; ++r)
        lengths[r - 1] = static_cast<std::uint32_t>(seen[r].size()) - (r % 3 == 0 && !seen[r].empty() ? 1 : 0);
      sparse_release();
      ASSERT_FALSE(sparse_has_layout());
      sparse_expect_rows(set.neq, lengths.data(), set.ne, nd, set.element_entries());
    }
    std::vector<double> S(static_cast<std::size_t>(nd) * nd);
    std::vector<std::int32_t> other_lm(static_cast<std::size_t>(nd));
    for (int store = 0; store < 8; ++store) {
      SCOPED_TRACE("store " + std::to_string(store));
      const bool keep = store != 5;
      sparse_keep_layout(keep);
      sparse_init(0);
      std::map<std::pair<std::int32_t, std::int32_t>, double> model;
      for (std::int32_t e = 1; e <= set.ne; ++e) {
        fixtures::fill_element_matrix(100 + store, e, nd, false, S.data());
        // The first store's exact zeros: half of each element's entries.
        if (store == 0)
          for (std::size_t k = 0; k < S.size(); k += 2) S[k] = 0.0;
        const std::int32_t* lm = set.element_lm(e);
        if (e == set.ne / 2 && (store == 3 || store == 6)) {
          std::copy(lm, lm + nd, other_lm.begin());
          if (store == 3) std::swap(other_lm[0], other_lm[nd - 1]);  // its own equations in another order
          else other_lm[1] = set.neq + 3;                            // a position no element had
          lm = other_lm.data();
        }
        sparse_add_element(nd, lm, S.data());
        for (std::int32_t i = 0; i < nd; ++i)
          for (std::int32_t j = 0; j < nd; ++j) {
            const double v = S[static_cast<std::size_t>(i) * nd + j];
            if (lm[i] == 0 || lm[j] == 0 || v == 0.0) continue;
            auto [it, fresh] = model.emplace(std::pair{lm[j], lm[i]}, v);
            if (!fresh && (it->second += v) == 0.0) model.erase(it);
          }
      }
      sparse_keep_layout(false);
      std::vector<Triple> want;
      for (const auto& [at, v] : model) want.push_back({at.first, at.second, v});
      ASSERT_EQ(count(), static_cast<std::int32_t>(want.size()));
      if (store == 4) {
        // The entries by row, as golt-mpi's Krylov route takes them.
        const std::int32_t rows = set.neq + 3;
        std::vector<std::int32_t> lengths(static_cast<std::size_t>(rows)), cols(want.size() + 1);
        std::vector<double> vals(want.size() + 1);
        ASSERT_EQ(sparse_take_rows(rows, lengths.data(), cols.data(), vals.data()),
                  static_cast<std::int64_t>(want.size()));
        std::vector<Triple> got;
        std::size_t k = 0;
        for (std::int32_t r = 1; r <= rows; ++r)
          for (std::int32_t n = 0; n < lengths[r - 1]; ++n, ++k) got.push_back({r, cols[k], vals[k]});
        EXPECT_EQ(got, want);
        EXPECT_EQ(count(), 0);
        continue;
      }
      EXPECT_EQ(extract(), want);
      sparse_kill();
    }
    EXPECT_TRUE(sparse_has_layout());
  }
  // A row outside the rows asked for is refused, the store emptied.
  sparse_init(0);
  sparse_add(9, 1, 1.0);
  std::int32_t lengths[4], cols[2];
  double vals[2];
  EXPECT_EQ(sparse_take_rows(4, lengths, cols, vals), -1);
  EXPECT_EQ(count(), 0);
  sparse_release();
}

TEST(SparseAssemblerLifecycle, InitReleasesAnEarlierStoreAndKillEmpties) {
  sparse_init(0);
  for (int i = 1; i <= 5000; ++i) sparse_add(i, i, 1.0);
  sparse_init(0);  // no kill in between: the earlier store is released
  EXPECT_EQ(count(), 0);
  EXPECT_EQ(sparse_value(3, 3), 0.0);
  sparse_add(3, 3, 2.0);
  sparse_kill();
  EXPECT_EQ(count(), 0);
  sparse_kill();  // a second kill is harmless
  sparse_init(0);
  EXPECT_EQ(count(), 0);
  sparse_kill();
  // The end of a run gives the storage back, a store in use included; the
  // next store starts from nothing.
  sparse_init(0);
  sparse_add(7, 2, 1.5);
  sparse_release();
  EXPECT_EQ(count(), 0);
  sparse_add(7, 2, 2.5);
  EXPECT_EQ(sparse_value(7, 2), 2.5);
  EXPECT_EQ(count(), 1);
  sparse_release();
}

}  // namespace
}  // namespace golt
