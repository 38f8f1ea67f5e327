// Penalty pressures of tetrahedral groups: a prescribed linear velocity
// field of divergence d gives p = -lambda d at every point of every element,
// and the element pressure is that value at every step (set, not summed).
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "support/plane_deck.hpp"
#include "support/spatial_deck.hpp"
#include "support/test_support.hpp"

namespace golt {
namespace {

using test::SpatialDeck;

// Point lines of PRES3T: element and point (I10 each), the pressure (E13.5).
struct PointLines {
  int count = 0, other = 0;
};
PointLines point_lines(const std::string& listing, const std::string& value) {
  PointLines p;
  std::istringstream in(listing);
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() != 33 || line[9] == ' ' || line[19] == ' ') continue;
    if (line.find_first_not_of(" 0123456789", 0) < 20) continue;
    if (line.substr(20) == value) ++p.count;
    else ++p.other;
  }
  return p;
}

TEST(Pres3t, LinearVelocityGivesMinusLambdaTimesItsDivergenceAtEveryStep) {
  for (int kind : {4, 10, 11}) {
    SCOPED_TRACE(kind);
    SpatialDeck d;
    d.kind = kind;
    d.nx = 2, d.ny = 1, d.nz = 1;
    d.Lx = 2.0;
    d.periods = {{2, 1.0}};
    d.penalt = 1.0e6;
    // u = (x, 0.5 y, 1 z) 1e-6: divergence 2.5e-6, p = -2.5.
    d.fixed = [](double, double, double, int dof) { return dof <= 3; };
    d.value = [](double x, double y, double z, int dof) {
      return 1e-6 * (dof == 1 ? x : dof == 2 ? 0.5 * y : z);
    };
    test::TempDir dir;
    test::write_file(dir / "case.dat", d.text());
    ASSERT_EQ(test::run_deck_in_process("case.dat"), 0);
    const std::string listing = test::read_file(dir / "case.lst");
    const PointLines p = point_lines(listing, " -0.25000E+01");
    EXPECT_EQ(p.count, 2 * 4 * d.net()) << test::tail(listing, 4000);
    EXPECT_EQ(p.other, 0);
    // The element pressure table of both steps: the mean of the points, the
    // pressure of the step (not a sum over points or steps).
    int table = 0;
    std::istringstream in(listing);
    for (std::string line; std::getline(in, line);)
      table += line.size() == 23 && line.substr(10) == " -0.25000D+01";
    EXPECT_EQ(table, 2 * d.net());
    EXPECT_EQ(test::occurrences(listing, "0.50000D+01"), 0);
  }
}

}  // namespace
}  // namespace golt
