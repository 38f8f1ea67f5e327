// RELUPO: relaxation in pass 0 only, the pressure pass's share into the
// temperature slot, the unrelaxed other passes, nodes without equations.
#include <gtest/gtest.h>

#include <vector>

#include "base/common_records.hpp"
#include "driver/program_reset.hpp"
#include "elements/spatial/earlier_relaxed_update.hpp"

namespace golt {
namespace {

TEST(EarlierRelaxedUpdate, PassCodes) {
  // Two nodes; node 1 has equations 1..5, node 2 none.
  std::vector<std::int32_t> ID(12, 0);
  for (int k = 0; k < 5; ++k) ID[k] = k + 1;
  const std::vector<double> U = {10, 20, 30, 40, 50};
  const double W1 = 1.0 - 0.99;
  ASSERT_EQ(W1, 0.010000000000000009);
  struct Case {
    int pass;
    double expect[5];  // GNODE(2, k, 1) from a start of 1..5
  } cases[] = {
      {0, {0.99 * 1 + W1 * 10, 0.99 * 2 + W1 * 20, 0.99 * 3 + W1 * 30, 0.99 * 4 + W1 * 40,
           0.99 * 5 + W1 * 50}},
      // Pressure pass: d = W1 U(E) for every equation of the node, in order;
      // the last one (k = 5) stands in the temperature slot, and every d is
      // added to the pressure.
      {4, {1, 2, 3, 4 + W1 * (10 + 20 + 30 + 40 + 50), W1 * 50}},
      {1, {10, 20, 30, 40, 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pass);
    reset_common_records();
    std::vector<double> G(24, 0.0);
    for (int k = 0; k < 5; ++k) {
      G[2 * k + 1] = k + 1;
      G[12 + 2 * k + 1] = -1.0;
    }
    RELUPO(G.data(), U.data(), ID.data(), 2, c.pass);
    for (int k = 0; k < 5; ++k) EXPECT_DOUBLE_EQ(G[2 * k + 1], c.expect[k]) << "k " << k + 1;
    for (int k = 0; k < 5; ++k) EXPECT_EQ(G[12 + 2 * k + 1], -1.0);
    EXPECT_EQ(SEGPAR.RELAXW, 0.99);
    EXPECT_EQ(SEGPAR.CMIX1 + SEGPAR.CMIX2 + SEGPAR.CMIX3, 0.0);
  }
  reset_common_records();
}

}  // namespace
}  // namespace golt
