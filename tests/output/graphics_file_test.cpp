// The graphics file's mesh part: golden files of a small plane and a small
// spatial mesh, the header layouts of the wall motions, and the element
// records of every element kind.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "base/common_records.hpp"
#include "driver/program_reset.hpp"
#include "base/platform/units.hpp"
#include "output/graphics_file.hpp"
#include "support/test_support.hpp"

namespace golt {
namespace {

constexpr int UNIT = 59;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

struct Mesh {
  std::vector<double> cord;
  std::vector<std::int32_t> id;
  std::vector<std::int32_t> nel;
  std::int32_t np2dmx = 4, net = 0, netip = 2;
};

// Writes the three parts as the deck reader does and returns the file.
std::string write_mesh_part(const test::TempDir& dir, Mesh m) {
  fio::OpenSpec how;
  how.path = (dir / "mesh.unv").string();
  how.status = fio::Status::Replace;
  EXPECT_TRUE(fio::open_unit(UNIT, how));
  const std::int32_t np = static_cast<std::int32_t>(m.cord.size() / 3);
  const std::int32_t before = m.np2dmx;
  TGRAFC(m.cord.data(), np, UNIT);
  TGRBFC(m.cord.data(), np, UNIT, m.id.data());
  TGRELE(m.nel.data(), m.np2dmx, m.net, 1, UNIT, m.netip, m.np2dmx);
  EXPECT_EQ(m.np2dmx, before);
  fio::close_unit(UNIT);
  return test::read_file(dir / "mesh.unv");
}

// GOLT_WRITE_GOLDEN=1 rewrites the golden file from the actual output (for
// a deliberate change of layout; review the diff before committing).
void expect_golden(const std::string& actual, const std::string& name) {
  if (std::getenv("GOLT_WRITE_GOLDEN"))
    test::write_file(test::source_path("tests/output/golden/" + name), actual);
  const std::string golden = test::read_file(test::source_path("tests/output/golden/" + name));
  EXPECT_EQ(actual, golden) << "golden file " << name;
}

class GraphicsFile : public ::testing::Test {
 protected:
  void SetUp() override { reset_common_records(); }
  void TearDown() override { reset_common_records(); }
};

TEST_F(GraphicsFile, PlaneMeshGolden) {
  // Two 4-node quadrilaterals on a 2 x 1 channel; the inlet (nodes 1, 4)
  // has prescribed velocities, the walls fixed velocities, and node 6 a
  // fixed pressure; dof 6 never has an equation.
  test::TempDir dir;
  Mesh m;
  m.cord = {0, 0, 0, 1, 0, 0, 2, 0, 0, 0, 1, 0, 1, 1, 0, 2, 1, 0};
  m.id = {0, 0, 1, 2, 3, 0, 0, 0, 4, 5, 6, 0, 0, 0, 7, 8, 9, 0,
          0, 0, 10, 11, 12, 0, 13, 14, 15, 16, 17, 0, 0, 0, 18, 0, 19, 0};
  m.nel = {5, 4, 1, 2, 1, 6, 5, 2, 3, 1};
  m.np2dmx = 4;
  m.net = 2;
  m.netip = 2;
  expect_golden(write_mesh_part(dir, m), "plane_mesh.unv");
}

TEST_F(GraphicsFile, SpatialMeshGolden) {
  // Rows of an 8-node mesh: a brick, a prism (word 3 = word 4) and a
  // tetrahedron (word 5 = 0); coordinates of both signs and magnitudes.
  test::TempDir dir;
  Mesh m;
  for (int N = 1; N <= 12; ++N) {
    m.cord.push_back(0.125 * N);
    m.cord.push_back(N % 2 ? -1.5e-3 * N : 2.0 * N);
    m.cord.push_back(N > 8 ? 1.0e5 : -0.0625 * N);
  }
  m.id.assign(72, 0);
  for (int N = 1; N <= 12; ++N) {
    m.id[6 * (N - 1) + 5] = 0;
    for (int k = 0; k < 5; ++k) m.id[6 * (N - 1) + k] = (N + k) % 3 ? 10 * N + k : 0;
  }
  m.nel = {1, 2, 3, 4, 5, 6, 7, 8, 1,     //
           5, 6, 9, 9, 10, 11, 12, 12, 1,  //
           9, 10, 11, 12, 0, 0, 0, 0, 1};
  m.np2dmx = 8;
  m.net = 3;
  m.netip = 3;
  expect_golden(write_mesh_part(dir, m), "spatial_mesh.unv");
}

// A universal file holds datasets only: whatever wall motion the deck
// selects, its first line is the delimiter of the node dataset (no lines of
// motion parameters ahead of it, which readers of the format refuse).
TEST_F(GraphicsFile, EveryWallMotionLeavesTheFileStartingAtItsDelimiter) {
  for (const int modmot : {0, 1, 2, 3, 4, 5, 7, 11}) {
    SCOPED_TRACE(modmot);
    test::TempDir dir;
    reset_common_records();
    WALMOT.MODMOT = modmot;
    WALMOT.TPERM = 0.8;
    WALMOT.WMP25 = 1234.5;
    WALMOT.VOLBAS = 2.5;
    WALMOT.WMP26 = 12;
    STPSEL.KSTFIR = 3;
    STPSEL.KSTLAS = 40;
    STPSEL.KSTINT = 5;
    Mesh m;
    m.cord = {1, 2, 3};
    m.id = {0, 0, 0, 0, 0, 0};
    const auto lines = lines_of(write_mesh_part(dir, m));
    ASSERT_GT(lines.size(), 2u);
    EXPECT_EQ(lines[0], "    -1");
    EXPECT_EQ(lines[1], "    15");
  }
}

TEST_F(GraphicsFile, RewindDiscardsWhatTheFileHeld) {
  test::TempDir dir;
  test::write_file(dir / "mesh.unv", std::string(5000, 'x').append("\n"));
  Mesh m;
  m.cord = {1, 0, 0};
  m.id = {0, 0, 0, 0, 0, 0};
  const std::string text = write_mesh_part(dir, m);
  EXPECT_EQ(text.find('x'), std::string::npos);
  EXPECT_EQ(text.substr(0, 14), "    -1\n    15\n");
}

TEST_F(GraphicsFile, EmptyMeshHasOnlyTheFrames) {
  test::TempDir dir;
  Mesh m;
  m.netip = 3;
  m.np2dmx = 8;
  EXPECT_EQ(write_mesh_part(dir, m),
            "    -1\n    15\n    -1\n    -1\n   757\n         2\n  DOF SET         2\n    -1\n"
            "    -1\n    71\n    -1\n");
}

// The element dataset alone (the lines after "    71"), for one element row.
std::vector<std::string> element_lines(const std::vector<std::int32_t>& row, int np2dmx,
                                       int netip) {
  test::TempDir dir;
  Mesh m;
  m.nel = row;
  m.nel.resize(np2dmx + 1, 1);
  m.np2dmx = np2dmx;
  m.net = 1;
  m.netip = netip;
  auto lines = lines_of(write_mesh_part(dir, m));
  std::size_t at = 0;
  while (at < lines.size() && lines[at] != "    71") ++at;
  return {lines.begin() + at + 1, lines.end() - 1};
}

std::string header(int label, int a, int kind, int count) {
  char buf[80];
  std::snprintf(buf, sizeof buf, "%10d%10d%10d%10d%10d%10d%10d", label, a, kind, 1, 1, 8, count);
  return buf;
}

std::string nodes(std::initializer_list<int> list) {
  std::string s;
  for (int n : list) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%10d", n);
    s += buf;
  }
  return s;
}

TEST_F(GraphicsFile, ElementKindsCarryTheirStandardDescriptors) {
  struct Case {
    const char* name;
    std::vector<std::int32_t> row;
    int np2dmx, netip;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"plane 4-node quadrilateral", {11, 12, 13, 14}, 4, 2,
       {header(1, 27, 44, 4), nodes({11, 12, 13, 14})}},
      {"plane 9-node quadrilateral", {1, 2, 3, 4, 5, 6, 7, 8, 9}, 9, 2,
       {header(1, 28, 45, 8), nodes({1, 5, 2, 6, 3, 7, 4, 8})}},
      {"4-node tetrahedron", {1, 2, 3, 4}, 4, 3, {header(1, 19, 111, 4), nodes({1, 2, 3, 4})}},
      {"5-node tetrahedron", {1, 2, 3, 4, 5}, 5, 3,
       {header(1, 19, 111, 4), nodes({1, 2, 3, 5}), header(1, 19, 111, 4), nodes({1, 2, 4, 5}),
        header(1, 19, 111, 4), nodes({1, 3, 4, 5}), header(1, 19, 111, 4), nodes({2, 3, 4, 5})}},
      {"6-node wedge", {1, 2, 3, 4, 5, 6}, 6, 3,
       {header(1, 19, 112, 6), nodes({1, 2, 3, 4, 5, 6})}},
      {"10-node tetrahedron", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 10, 3,
       {header(1, 19, 118, 10), nodes({1, 5, 2, 6, 3, 7, 8, 9}), nodes({10, 4})}},
      {"11-node tetrahedron", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 11, 3,
       {header(1, 19, 118, 10), nodes({1, 5, 2, 6, 3, 7, 8, 9}), nodes({10, 4})}},
      {"20-node brick",
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}, 20, 3,
       {header(1, 19, 116, 20), nodes({1, 9, 2, 10, 3, 11, 4, 12}),
        nodes({17, 18, 19, 20, 5, 13, 6, 14}), nodes({7, 15, 8, 16})}},
      {"21-node brick through its corners", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
                                             16, 17, 18, 19, 20, 21}, 21, 3,
       {header(1, 19, 115, 8), nodes({1, 2, 3, 4, 5, 6, 7, 8})}},
      {"no element group", {1, 2, 3, 4}, 4, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.netip == 1) {
      test::TempDir dir;
      Mesh m;
      m.nel = c.row;
      m.net = 1;
      m.netip = 1;
      const std::string text = write_mesh_part(dir, m);
      EXPECT_EQ(text.find("    71"), std::string::npos);
      continue;
    }
    EXPECT_EQ(element_lines(c.row, c.np2dmx, c.netip), c.expected);
  }
}

}  // namespace
}  // namespace golt
