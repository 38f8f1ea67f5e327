// Whole spatial decks of linear tetrahedra solved by the program and compared
// with known answers: conduction with a linear temperature field, and plane
// Couette flow between two plates in the penalty form, on the skyline and the
// sparse paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "driver/element_loop_dispatch.hpp"
#include "elements/spatial/tetr3d.hpp"
#include "support/plane_deck.hpp"
#include "support/spatial_deck.hpp"
#include "support/test_support.hpp"
#include "elements/spatial/face_records.hpp"

namespace golt {
namespace {

using test::SpatialDeck;

// Puts the loop into the dispatch table for one test and restores the old
// entry afterwards.
class Tetr3dDeck : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = element_loop_entry(ElementLoop::TETR3D);
    override_element_loop(ElementLoop::TETR3D, {TETR3D, true, false});
  }
  void TearDown() override { override_element_loop(ElementLoop::TETR3D, saved_); }

  struct Solved {
    int status;
    std::string listing;
  };
  Solved solve(const SpatialDeck& deck) {
    test::write_file(dir_ / "case.dat", deck.text());
    Solved r;
    r.status = test::run_deck_in_process("case.dat");
    r.listing = test::read_file(dir_ / "case.lst");
    return r;
  }
  std::vector<double> field(const SpatialDeck& d, int dof) {
    std::vector<double> v;
    for (int n = 1; n <= d.np(); ++n) v.push_back(test::node_value(n, dof));
    return v;
  }

  test::TempDir dir_;
  ElementLoopEntry saved_;
};

bool on_box_face(const SpatialDeck& d, double x, double y, double z) {
  const double t = 1e-12;
  return x < t || y < t || z < t || x > d.Lx - t || y > d.Ly - t || z > d.Lz - t;
}

double linear_temperature(double x, double y, double z) { return 1.0 + 2.0 * x + 3.0 * y - 0.5 * z; }

// Conduction alone: the temperature given on the box faces is linear, so the
// interior nodes take the same linear field exactly, on every solver path.
TEST_F(Tetr3dDeck, ConductionGivesTheExactLinearField) {
  SpatialDeck d;
  d.nx = 3, d.ny = 3, d.nz = 3;
  d.Lx = 1.0, d.Ly = 2.0, d.Lz = 1.5;
  d.indfl = 2;
  d.cond = 2.5;
  d.fixed = [&d](double x, double y, double z, int dof) {
    return dof <= 3 || (dof == 5 && on_box_face(d, x, y, z));
  };
  d.value = [](double x, double y, double z, int dof) {
    return dof == 5 ? linear_temperature(x, y, z) : 0.0;
  };
  for (auto [sym, spa] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{0, 1}}) {
    SCOPED_TRACE("INDSYM=" + std::to_string(sym) + " INDSPA=" + std::to_string(spa));
    d.indsym = sym;
    d.indspa = spa;
    const Solved r = solve(d);
    ASSERT_EQ(r.status, 0) << r.listing.substr(r.listing.size() > 3000 ? r.listing.size() - 3000 : 0);
    for (int k = 0; k <= d.nz; ++k)
      for (int j = 0; j <= d.ny; ++j)
        for (int i = 0; i <= d.nx; ++i)
          EXPECT_NEAR(test::node_value(d.node(i, j, k), 5), linear_temperature(d.x(i), d.y(j), d.z(k)),
                      1e-10);
    // The volume total of the loop is the volume of the box.
    const auto at = r.listing.rfind("zapre=");
    ASSERT_NE(at, std::string::npos);
    EXPECT_NEAR(std::stod(r.listing.substr(at + 6)), d.Lx * d.Ly * d.Lz, 1e-6);
  }
}

// Plane Couette flow: the plate y = 0 at rest, the plate y = H moving with U
// along x; every other node free. The exact field u = U y / H, v = w = 0 is
// linear, so it is reproduced to round-off (the penalty factor 1e6 scales
// the rounding).
TEST_F(Tetr3dDeck, CouetteFlowMatchesTheLinearProfile) {
  SpatialDeck d;
  d.title = "COUETTE";
  d.nx = 3, d.ny = 4, d.nz = 2;
  d.Lx = 2.0, d.Ly = 1.0, d.Lz = 1.0;
  d.dens = 1.0;
  d.visc = 0.1;
  const double U = 1.5;
  d.fixed = [&d](double, double y, double, int dof) {
    return dof <= 3 && (y < 1e-12 || y > d.Ly - 1e-12);
  };
  d.value = [&d, U](double, double y, double, int dof) {
    return dof == 1 && y > d.Ly - 1e-12 ? U : 0.0;
  };
  std::vector<std::vector<double>> runs;
  for (int spa : {0, 1}) {
    SCOPED_TRACE("INDSPA=" + std::to_string(spa));
    d.indspa = spa;
    const Solved r = solve(d);
    ASSERT_EQ(r.status, 0) << r.listing.substr(r.listing.size() > 3000 ? r.listing.size() - 3000 : 0);
    for (int k = 0; k <= d.nz; ++k)
      for (int j = 0; j <= d.ny; ++j)
        for (int i = 0; i <= d.nx; ++i) {
          const int n = d.node(i, j, k);
          EXPECT_NEAR(test::node_value(n, 1), U * d.y(j) / d.Ly, 1e-7);
          EXPECT_NEAR(test::node_value(n, 2), 0.0, 1e-7);
          EXPECT_NEAR(test::node_value(n, 3), 0.0, 1e-7);
        }
    runs.push_back(field(d, 1));
  }
  for (std::size_t n = 0; n < runs[0].size(); ++n) EXPECT_NEAR(runs[0][n], runs[1][n], 1e-9);
}

// A traction record of a triangular face (node 4 = 0, as a tetrahedron's
// faces are) is read and integrated over its face: the loaded surface of the
// loop is the triangle's area. On the open end x = 0 of the Couette flow the
// traction of the exact field vanishes, so the profile stays exact.
TEST_F(Tetr3dDeck, TriangleFaceRecordLoadsItsFace) {
  SpatialDeck d;
  d.nx = 3, d.ny = 4, d.nz = 2;
  d.Lx = 2.0, d.Ly = 1.0, d.Lz = 1.0;
  d.visc = 0.1;
  d.fixed = [&d](double, double y, double, int dof) { return dof <= 3 && (y < 1e-12 || y > d.Ly - 1e-12); };
  d.value = [&d](double, double y, double, int dof) { return dof == 1 && y > d.Ly - 1e-12 ? 1.0 : 0.0; };
  // Element 4 of the first hexahedron runs (0,0,0), (0,1,0), (0,1,1), (1,1,1)
  // in grid steps: its face on x = 0 is a right triangle of legs Ly/ny, Lz/nz.
  d.tractions = {{4, d.node(0, 0, 0), d.node(0, 1, 0), d.node(0, 1, 1), 0, 1, 1, 1}};
  const Solved r = solve(d);
  ASSERT_EQ(r.status, 0) << r.listing.substr(r.listing.size() > 3000 ? r.listing.size() - 3000 : 0);
  const auto at = r.listing.rfind("povrs=");
  ASSERT_NE(at, std::string::npos);
  EXPECT_NEAR(std::stod(r.listing.substr(at + 6)), 0.5 * (d.Ly / d.ny) * (d.Lz / d.nz), 1e-12);
  for (int j = 0; j <= d.ny; ++j) EXPECT_NEAR(test::node_value(d.node(0, j, 1), 1), d.y(j) / d.Ly, 1e-7);
}

// Traction records on the faces of both plates of a Couette flow, listed
// from the last element to the first and interleaved: every element finds
// exactly its own faces, so the loaded surface is the area of the two plates.
// (A record naming an element that does not hold its nodes is refused at
// input: tetra_input_test.cpp.) The plates' velocities are all fixed, so the
// records load nothing and are taken only as the flow index's faces: the
// first period has two steps, at the second of which the index is written,
// and time function 1 differs at T = 1 and T = 2, so that it is formed.
TEST_F(Tetr3dDeck, FaceRecordsInAnyOrderGiveThePlateArea) {
  SpatialDeck d;
  d.periods = {{2, 1.0}};
  d.tf1 = {{0.0, 1.0}, {1.0, 1.0}, {1.0e6, 1.0e6}};
  d.nx = 2, d.ny = 2, d.nz = 2;
  d.Lx = 2.0, d.Ly = 1.0, d.Lz = 1.5;
  d.visc = 0.1;
  d.indspa = 1;
  d.fixed = [&d](double, double y, double, int dof) { return dof <= 3 && (y < 1e-12 || y > d.Ly - 1e-12); };
  d.value = [&d](double, double y, double, int dof) { return dof == 1 && y > d.Ly - 1e-12 ? 1.5 : 0.0; };
  auto moving = test::face_records(d, [&d](int, int j, int) { return j == d.ny; });
  const auto still = test::face_records(d, [](int, int j, int) { return j == 0; });
  ASSERT_EQ(moving.size(), 2u * d.nx * d.nz);
  ASSERT_EQ(still.size(), moving.size());
  std::reverse(moving.begin(), moving.end());
  for (std::size_t k = 0; k < still.size(); ++k) {
    d.tractions.push_back(still[k]);
    d.tractions.push_back(moving[k]);
  }
  const Solved r = solve(d);
  ASSERT_EQ(r.status, 0) << r.listing.substr(r.listing.size() > 3000 ? r.listing.size() - 3000 : 0);
  const auto at = r.listing.rfind("povrs=");
  ASSERT_NE(at, std::string::npos);
  EXPECT_NEAR(std::stod(r.listing.substr(at + 6)), 2.0 * d.Lx * d.Lz, 1e-12);
}

}  // namespace
}  // namespace golt
