// The interface debug lists and the control words that locate them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/control_blocks.hpp"
#include "support/test_support.hpp"
#include "tools/post/interface_checks.hpp"

namespace golt {
namespace {

TEST(InterfaceChecks, HdrintPicksLidLcordAndNpOfAControlBlock) {
  ICONTR ic{};
  ic.LID = 301;
  ic.LCORD = 377;
  ic.NPT = 12;
  // These two fields hold values unlike the three expected ones, so a word taken from either of
  // them fails the checks below.
  ic.LVREME = 9;
  ic.NDIM = 4;
  std::int32_t lid = 0, lcord = 0, np = 0;
  HDRINT(reinterpret_cast<const std::int32_t*>(&ic), lid, lcord, np);
  EXPECT_EQ(lid, 301);
  EXPECT_EQ(lcord, 377);
  EXPECT_EQ(np, 12);
}

TEST(InterfaceChecks, ListsHoldOneLinePerNodeAndCheckfNoSixthCode) {
  // Neither routine is given a path, yet both lists are read back from dir, so it has to be set up
  // before the calls.
  test::TempDir dir;
  // Node-first (NP, 3) and (NP, 6) for CHECK; node after node for CHECKF.
  const double by_column[6] = {1.25, -2.5, 0.0, 1e3, 3.0005, -0.0004};
  // Node 2 takes every second entry, 2 3 5 7 9 99999; the last fills its five columns and prints
  // joined to the 9 as 999999.
  const std::int32_t codes_by_column[12] = {1, 2, 0, 3, 4, 5, 6, 7, 8, 9, 10, 99999};
  WRCHEK(64, by_column, codes_by_column, 2);
  EXPECT_EQ(test::read_file(dir / "CHECK"),
            "    1     1    0    4    6    8   10     1.250     0.000     3.001\n"
            "    2     2    3    5    7    999999    -2.500  1000.000    -0.000\n");
  const double xyz[6] = {1.25, 0.0, 3.0005, -2.5, 1e3, -0.0004};
  // Six codes a node; the sixth, 77 and 88, must not appear in the list.
  const std::int32_t id[12] = {1, 0, 4, 6, 8, 77, 2, 3, 5, 7, 9, 88};
  WRCHKF(63, xyz, id, 2);
  EXPECT_EQ(test::read_file(dir / "CHECKF"),
            "    1     1    0    4    6    8     1.250     0.000     3.001\n"
            "    2     2    3    5    7    9    -2.500  1000.000    -0.000\n");
}

}  // namespace
}  // namespace golt
