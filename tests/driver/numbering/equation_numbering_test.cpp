// Equation numbering: the worked examples, and on a mesh with fixed and
// prescribed degrees of freedom in both card orders and both spaces the
// invariant that every free degree of freedom has exactly one equation.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

#include "driver/equation_numbering.hpp"

namespace golt {
namespace {

using Codes = std::array<std::int32_t, 5>;

// One NODE-CARD the way the deck reader handles it: five codes, the forced
// codes, then the first numbering of that node.
void read_node(std::vector<std::int32_t>& ID, std::vector<std::int32_t>& IDKOD, int N,
               const Codes& codes, int IPENAL, int INDFL, std::int32_t& NEQF) {
  std::int32_t* id = ID.data() + 6 * (N - 1);
  for (int k = 0; k < 5; ++k) id[k] = codes[k];
  id[5] = 1;
  if (IPENAL == 1) id[3] = 1;
  if (INDFL == 1) id[4] = 1;
  else if (INDFL == 2) id[0] = id[1] = id[2] = id[3] = 1;
  std::copy(id, id + 6, IDKOD.data() + 6 * (N - 1));
  number_node_equations(ID.data(), N, NEQF);
}

// Every degree of freedom whose code is 0 has an equation, every other has
// none, and the equations are 1..NEQF, each used once.
void expect_each_free_dof_once(const std::vector<std::int32_t>& ID,
                               const std::vector<std::int32_t>& IDKOD, std::int32_t NEQF) {
  std::vector<int> used(NEQF + 1, 0);
  int free = 0;
  for (std::size_t i = 0; i < ID.size(); ++i) {
    if (IDKOD[i] == 0) {
      ++free;
      ASSERT_GE(ID[i], 1) << "slot " << i;
      ASSERT_LE(ID[i], NEQF) << "slot " << i;
      ++used[ID[i]];
    } else {
      EXPECT_EQ(ID[i], 0) << "fixed slot " << i;
    }
  }
  EXPECT_EQ(free, NEQF);
  for (int e = 1; e <= NEQF; ++e) EXPECT_EQ(used[e], 1) << "equation " << e;
}

TEST(FirstNumbering, FollowsTheCardOrder) {
  std::vector<std::int32_t> ID(12, 0), IDKOD(12, 0);
  std::int32_t NEQF = 0;
  read_node(ID, IDKOD, 2, {0, 0, 0, 0, 1}, 0, 0, NEQF);
  read_node(ID, IDKOD, 1, {1, 0, 0, 0, 1}, 0, 0, NEQF);
  EXPECT_EQ(NEQF, 7);
  EXPECT_EQ(ID, (std::vector<std::int32_t>{0, 5, 6, 7, 0, 0, 1, 2, 3, 4, 0, 0}));
}

TEST(PressureLast, PlaneExample) {
  // NP = 2, all free but dof 6: velocities 1-6, temperatures 7-8, pressures 9-10.
  std::vector<std::int32_t> ID(12, 0), IDKOD(12, 0);
  std::int32_t NEQF = 0;
  read_node(ID, IDKOD, 1, {0, 0, 0, 0, 0}, 0, 0, NEQF);
  read_node(ID, IDKOD, 2, {0, 0, 0, 0, 0}, 0, 0, NEQF);
  RENPRS(ID.data(), NEQF, 2, 0.0, 2);
  EXPECT_EQ(NEQF, 10);
  EXPECT_EQ(ID, (std::vector<std::int32_t>{1, 2, 3, 9, 7, 0, 4, 5, 6, 10, 8, 0}));
}

TEST(PressureLast, UnknownSpaceLeavesTheNumbering) {
  std::vector<std::int32_t> ID = {1, 2, 3, 4, 5, 0};
  std::int32_t NEQF = 5;
  RENPRS(ID.data(), NEQF, 1, 0.0, 1);
  EXPECT_EQ(ID, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 0}));
  EXPECT_EQ(NEQF, 5);
}

// A mesh of 40 nodes with random fixed codes, read in node order and in a
// shuffled order, for both spaces, with and without penalty and
// temperature; the numbering and the pressure-last renumbering both keep
// every free degree of freedom exactly once, and the renumbering orders
// velocities before temperatures before pressures.
TEST(Numbering, EveryFreeDofHasExactlyOneEquation) {
  const int NP = 40;
  std::mt19937 rng(12345);
  std::vector<Codes> codes(NP);
  for (auto& c : codes)
    for (auto& v : c) v = (rng() % 4 == 0) ? 1 : 0;  // about a quarter fixed or prescribed
  std::vector<int> shuffled(NP);
  std::iota(shuffled.begin(), shuffled.end(), 1);
  std::shuffle(shuffled.begin(), shuffled.end(), rng);
  std::vector<int> in_order(NP);
  std::iota(in_order.begin(), in_order.end(), 1);

  for (const auto* order : {&in_order, &shuffled})
    for (int NETIP : {2, 3})
      for (int IPENAL : {0, 1})
        for (int INDFL : {0, 1, 2}) {
          SCOPED_TRACE(testing::Message() << "shuffled=" << (order == &shuffled) << " NETIP="
                                          << NETIP << " IPENAL=" << IPENAL << " INDFL=" << INDFL);
          std::vector<std::int32_t> ID(6 * NP, 0), IDKOD(6 * NP, 0);
          std::int32_t NEQF = 0;
          for (int N : *order) read_node(ID, IDKOD, N, codes[N - 1], IPENAL, INDFL, NEQF);
          expect_each_free_dof_once(ID, IDKOD, NEQF);
          const std::int32_t before = NEQF;
          RENPRS(ID.data(), NEQF, NP, IPENAL == 1 ? 1e6 : 0.5, NETIP);
          EXPECT_EQ(NEQF, before);
          expect_each_free_dof_once(ID, IDKOD, NEQF);
          std::int32_t max_v = 0, min_t = NEQF + 1, max_t = 0, min_p = NEQF + 1;
          for (int N = 1; N <= NP; ++N) {
            const std::int32_t* id = ID.data() + 6 * (N - 1);
            for (int k = 0; k < 3; ++k) max_v = std::max(max_v, id[k]);
            if (id[4]) min_t = std::min(min_t, id[4]), max_t = std::max(max_t, id[4]);
            if (id[3]) min_p = std::min(min_p, id[3]);
          }
          EXPECT_LT(max_v, min_t);
          EXPECT_LT(max_v, min_p);
          EXPECT_LT(max_t, min_p);
        }
}

TEST(ExplicitImplicit, VelocitiesMoveToTheirOwnTable) {
  // INDFL = 1: velocities and pressure free on every node.
  const int NP = 3;
  std::vector<std::int32_t> ID(6 * NP, 0), IDKOD(6 * NP, 0), IDBRZ(3 * NP, -1);
  std::int32_t NEQF = 0;
  for (int N = 1; N <= NP; ++N) read_node(ID, IDKOD, N, {0, 0, 0, 0, 0}, 0, 1, NEQF);
  RENEXI(IDBRZ.data(), ID.data(), NP, NEQF);
  EXPECT_EQ(NEQF, NP);
  EXPECT_EQ(IDBRZ, (std::vector<std::int32_t>{1, 2, 3, 5, 6, 7, 9, 10, 11}));
  for (int N = 1; N <= NP; ++N) {
    const std::int32_t* id = ID.data() + 6 * (N - 1);
    EXPECT_EQ(id[0] + id[1] + id[2] + id[4] + id[5], 0);
    EXPECT_EQ(id[3], N);
  }
  std::int32_t none = 7;
  RENEXI(IDBRZ.data(), ID.data(), 0, none);
  EXPECT_EQ(none, 0);
}

TEST(CodeNumbering, PassCodesNumberTheirDegreesOfFreedom) {
  // Node 1: all free; node 2: x velocity and pressure fixed.
  const std::vector<std::int32_t> IDKOD = {0, 0, 0, 0, 0, 1, 1, 0, 0, 1, 0, 1};
  struct Pass {
    std::int32_t code;
    std::vector<std::int32_t> ID;
  };
  const std::vector<Pass> passes = {
      {0, {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
      {4, {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
      {1, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {2, {0, 1, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0}},
      {3, {0, 0, 1, 0, 0, 0, 0, 0, 2, 0, 0, 0}},
      {5, {1, 2, 3, 0, 0, 0, 0, 4, 5, 0, 0, 0}},
      {9, {1, 2, 3, 4, 0, 0, 0, 5, 6, 0, 0, 0}},
  };
  for (const Pass& p : passes) {
    SCOPED_TRACE(p.code);
    std::vector<std::int32_t> ID(12, -1);
    std::int32_t NEQ = -1;
    number_pass(ID.data(), IDKOD.data(), 2, p.code, NEQ);
    EXPECT_EQ(ID, p.ID);
    EXPECT_EQ(NEQ, *std::max_element(p.ID.begin(), p.ID.end()));
  }
  std::vector<std::int32_t> ID(12, -1);
  std::int32_t NEQ = 0;
  number_velocity_only(ID.data(), IDKOD.data(), 2, NEQ);
  EXPECT_EQ(ID, passes[5].ID);
  EXPECT_EQ(NEQ, 5);
}

TEST(CodeNumbering, EarlierPressureLastFormWorksOnCodes) {
  // Codes as read: node 1 all free, node 2 pressure fixed; dof 6 keeps its value.
  std::vector<std::int32_t> ID = {0, 0, 0, 0, 0, 9, 0, 0, 0, 1, 0, 9};
  std::int32_t NEQF = 0;
  renumber_codes_pressure_last(ID.data(), NEQF, 2, 2);
  EXPECT_EQ(ID, (std::vector<std::int32_t>{1, 2, 3, 9, 7, 9, 4, 5, 6, 0, 8, 9}));
  EXPECT_EQ(NEQF, 9);
  ID = {0, 0, 0, 0, 5, 9};
  renumber_codes_pressure_last(ID.data(), NEQF, 1, 3);
  EXPECT_EQ(ID, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 9}));
  EXPECT_EQ(NEQF, 4);
}

}  // namespace
}  // namespace golt
