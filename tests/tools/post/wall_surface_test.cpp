// Wall-surface universal files: the wall faces of bricks and those on the
// wall cylinder, the unrolled pillar strip with its numbering, and the
// numberings that are refused.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>

#include "output/graphics_file.hpp"
#include "tools/post/post_fixture.hpp"
#include "tools/post/wall_surface.hpp"

namespace golt {
namespace {

using post_test::cord_of;
using post_test::expect_refusal;
using post_test::nel_of;
using results_test::Mesh;
using results_test::run_reader;

// The tests write files by relative name and read them back through dir, so they rely on dir being
// the working directory. gtest calls TearDown before it destroys the fixture's members, so the
// units are closed while dir still exists.
class WallSurface : public ::testing::Test {
 protected:
  void SetUp() override { fio::close_all(); }
  void TearDown() override { fio::close_all(); }
  test::TempDir dir;
};

// One record holds eight I10 fields and front() drops further records, so v may have at most eight
// values.
std::string i10s(std::initializer_list<fio::Item> v) { return fio::format_lines("(8I10)", v).front(); }

// One hexahedron is given fixed velocities, so its six faces are wall faces of the first dataset.
// Freeing node 8 removes the three faces that contain it. The radii bracket the cylinder test:
// 0.000255 still counts as on it, 0.00027 does not.
TEST_F(WallSurface, ShellsOfWallFacesAndOfTheWallCylinder) {
  struct Case {
    double radius;    // of nodes 1-4 (the others stand at 0.001)
    int free_node;    // a node whose first velocity component is free (0: none)
    std::vector<std::vector<int>> first;  // faces of the first dataset
    bool on_cylinder; // face 1-2-3-4 in the second dataset
  };
  const std::vector<std::vector<int>> all = {{1, 2, 3, 4}, {5, 6, 7, 8}, {1, 5, 6, 2},
                                             {4, 3, 7, 8}, {1, 4, 8, 5}, {3, 2, 6, 7}};
  const Case cases[] = {
      {0.000255, 0, all, true},
      {0.00027, 0, all, false},
      {0.00025, 8, {{1, 2, 3, 4}, {1, 5, 6, 2}, {3, 2, 6, 7}}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.radius);
    Mesh m;
    m.ndim = 8;
    for (int k = 0; k < 8; ++k) {
      const double r = k < 4 ? c.radius : 0.001, a = 0.2 * (k % 4);
      m.add_node(r * std::cos(a), r * std::sin(a), k < 4 ? 1.0 : 0.0);
    }
    m.add_element({1, 2, 3, 4, 5, 6, 7, 8});
    m.fill();
    std::fill(m.id.begin(), m.id.end(), 0);
    // m.id holds six entries a node, so node 8 has its first component at index 42; a nonzero
    // entry makes it free.
    if (c.free_node) m.id[6 * (c.free_node - 1)] = 1;
    ASSERT_TRUE(post_test::open_new(40, "w.unv"));
    TGRAFC(m.cord.data(), m.np(), 40);  // the nodes, for the reader
    UNVSHL(nel_of(m), 40, IView2(m.id.data(), 6, m.np()), cord_of(m));
    // UNVSHL leaves the unit open for its caller, which must close it before the reader opens the
    // file.
    EXPECT_TRUE(fio::is_open(40));
    fio::close_unit(40);
    auto r = run_reader("unv", dir / "w.unv");
    ASSERT_EQ(r.status, 0) << r.text;
    const auto lines = results_test::file_lines(dir / "w.unv");
    std::vector<std::vector<int>> first, second;
    int ds = 0;
    for (std::size_t k = 0; k + 1 < lines.size(); ++k) {
      if (lines[k] == "    71") ++ds;
      // The shells counted here share the label 1, so one header finds them; the node numbers
      // stand on the next line, hence the loop's bound k + 1.
      if (lines[k] == i10s({1, 5, 94, 1, 1, 7, 4})) {
        std::istringstream in(lines[k + 1]);
        std::vector<int> f(4);
        for (int& n : f) in >> n;
        (ds == 1 ? first : second).push_back(f);
      }
    }
    EXPECT_EQ(ds, 2);
    EXPECT_EQ(first, c.first);
    const std::vector<std::vector<int>> on = {{1, 2, 3, 4}}, off;
    EXPECT_EQ(second, c.on_cylinder ? on : off);
  }
}

// A pillar numbering with K = 4 and layers of M = 128 nodes: element 1 has
// NEL(5) = 1, NEL(8) = 5, NEL(1) = 129; nodes 1 and 5 are 0.5 apart and the
// first node of the last layer stands at z = 2.
Mesh pillar(int np) {
  Mesh m;
  m.ndim = 8;
  for (int N = 1; N <= np; ++N) m.add_node(0.01 * N, 0.0, 0.0);
  // With three coordinates a node, offset 12 is node 5. It goes to (0.3, 0.4) and node 1 to x = 0,
  // which gives the distance 0.5.
  m.cord[3 * 4] = 0.3, m.cord[3 * 4 + 1] = 0.4, m.cord[0] = 0.0;
  // For np = 384 this is node 257, for np = 256 node 129.
  m.cord[3 * (128 * (np / 128 - 1)) + 2] = 2.0;
  m.add_element({129, 130, 131, 132, 1, 2, 3, 5});
  m.fill();
  return m;
}

TEST_F(WallSurface, UnrolledPillarStrip) {
  for (int np : {256, 384}) {
    SCOPED_TRACE(np);
    const int NL = np / 128;
    Mesh m = pillar(np);
    UNVNEW(nel_of(m), cord_of(m), np, RView2(m.shear.data(), 3, np));
    EXPECT_FALSE(fio::is_open(139));
    auto r = run_reader("unv", dir / "newcoord.unv");
    ASSERT_EQ(r.status, 0) << r.text;
    // Layer 1: strips of 7, 6 and 5 nodes from 1, 53 and 101, S = E .. 18E.
    std::vector<int> chain;
    // Stepping by K = 4 gives 1 to 25, 53 to 73 and 101 to 117, 18 nodes in one chain.
    for (int s : {1, 53, 101})
      for (int N = s, n = 0; n < (s == 1 ? 7 : s == 53 ? 6 : 5); ++n, N += 4) chain.push_back(N);
    auto x = r.with({"X"});
    ASSERT_EQ(x.size(), 18u * NL);
    for (int i = 0; i < 18; ++i) {
      EXPECT_EQ(x[i][1], std::to_string(chain[i]));
      EXPECT_NEAR(std::stod(x[i][2]), 0.5 * (i + 1), 1e-5);
      // The height of layer 1 is one layer spacing, not 0: 2.0 for two layers and 1.0 for three.
      EXPECT_NEAR(std::stod(x[i][3]), 2.0 / (NL - 1), 1e-6);
    }
    EXPECT_EQ(x[18 * (NL - 1)][1], std::to_string(1 + 128 * (NL - 1)));
    // (7-1) + (6-1) + (5-1) + 2 shells a layer.
    EXPECT_EQ(r.with({"E"}).size(), 17u * (NL - 1));
    const auto lines = results_test::file_lines(dir / "newcoord.unv");
    // A header that is not found yields an empty string, so the comparison fails without reading
    // past the end.
    auto after = [&](std::initializer_list<fio::Item> head) {
      auto it = std::find(lines.begin(), lines.end(), i10s(head));
      return it == lines.end() ? std::string() : *(it + 1);
    };
    EXPECT_EQ(after({1, 5, 94, 1, 1, 7, 4}), i10s({1, 5, 133, 129}));
    // Shells 1 to 15 lie within the strips; 16 and 17 bridge the gaps 25-53 and 73-101. The upper
    // corners are the lower ones plus 128, as 53 + 128 = 181.
    EXPECT_EQ(after({16, 5, 94, 1, 1, 7, 4}), i10s({25, 53, 181, 153}));
    EXPECT_EQ(after({17, 5, 94, 1, 1, 7, 4}), i10s({73, 101, 229, 201}));
    if (NL == 3) {
      EXPECT_EQ(after({18, 5, 94, 1, 1, 7, 4}), i10s({129, 133, 261, 257}));
    }
    // Wall shear stress, a vector of three values per chain node.
    EXPECT_EQ(r.numbers({"R6", "3"}), (std::vector<double>{2, 1, 2, 12, 2, 3}));
    EXPECT_EQ(r.numbers({"R7", "3"}), (std::vector<double>{1, 1, 1}));
    EXPECT_EQ(r.numbers({"R8", "3"}), (std::vector<double>{0.001}));
    EXPECT_EQ(r.numbers({"N", "3", "25"}), (std::vector<double>{2.5, 5.0, 7.5}));  // 0.1 k N
    EXPECT_EQ(r.with({"N", "3"}).size(), 18u * NL);
    // The title's 19 characters and 61 blanks fill an 80-column record.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Pillar shear stress" + std::string(61, ' ')), lines.end());
  }
}

TEST_F(WallSurface, RefusesWhatIsNoPillarNumbering) {
  struct Case {
    std::vector<std::int32_t> row;
    int np;
    const char* words;
  };
  // K is NEL(8) - NEL(5), M is NEL(1) - NEL(5) and NL is np / M. In the last row M = 60 and NL =
  // 2, so the chain's last node 117 becomes 117 + 60 = 177 in layer 2.
  const Case cases[] = {
      {{129, 2, 3, 4, 1, 6, 7, 4}, 384, "K = 3"},
      {{1, 2, 3, 4, 1, 6, 7, 5}, 384, "M = 0"},
      {{129, 2, 3, 4, 1, 6, 7, 5}, 200, "NL = 1"},
      {{61, 2, 3, 4, 1, 6, 7, 5}, 120, "NAMES NODE 177, BEYOND NP = 120"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    Mesh m;
    m.ndim = 8;
    for (int N = 1; N <= c.np; ++N) m.add_node(N, 0, 0);
    m.add_element(c.row);
    m.fill();
    expect_refusal([&] { UNVNEW(nel_of(m), cord_of(m), c.np, RView2(m.shear.data(), 3, c.np)); }, c.words);
  }
  // The refusals must come before the output file is created.
  EXPECT_FALSE(std::filesystem::exists(dir / "newcoord.unv"));
  Mesh small = results_test::tet_mesh(4);
  expect_refusal([&] { UNVSHL(nel_of(small), 40, IView2(small.id.data(), 6, small.np()), cord_of(small)); },
                 "UNVSHL: ELEMENT ROWS OF 4 NODES (NDIM), 8 NEEDED");
}

}  // namespace
}  // namespace golt
