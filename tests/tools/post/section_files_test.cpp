// Cut-plane and bifurcation universal files: names and units, the layered
// numbering, section frames and in-section coordinates, the datasets as the
// strict reader sees them, and the arguments that are refused.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "base/common_records.hpp"
#include "output/result_files.hpp"
#include "tools/post/frame_results.hpp"
#include "tools/post/post_fixture.hpp"
#include "tools/post/section_files.hpp"

namespace golt {
namespace {

using post_test::cord_of;
using post_test::expect_refusal;
using post_test::layered_tube;
using post_test::nel_of;
using post_test::step_of;
using results_test::Mesh;
using results_test::ReaderOutput;
using results_test::run_reader;

// Fixture for routines that write through global units and take their language from the global
// LANGUG.ISRPS. Both are reset before and after each test, because one test changes the language
// and several routines leave units open.
class SectionFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    fio::close_all();
    LANGUG.ISRPS = 0;
  }
  void TearDown() override {
    fio::close_all();
    LANGUG.ISRPS = 0;
  }
  // Flushes first, since the writer may still hold the file open, then expects the reader to
  // accept it. In the rows that come back, the number after a key such as "E", "N" or "R6" is the
  // position of the dataset in the file, not its type.
  ReaderOutput read(const std::string& name) {
    fio::flush_all();
    auto r = run_reader("unv", dir / name);
    EXPECT_EQ(r.status, 0) << name << "\n" << r.text;
    return r;
  }
  std::string title = "SECTIONS" + std::string(122, ' ');
  test::TempDir dir;
};

TEST_F(SectionFiles, NamesUnitsAndTheLayeredNumbering) {
  EXPECT_EQ(section_unit(3), 68);
  for (int p : {34, 77, 712, 922, 923}) {
    EXPECT_FALSE(is_fixed_unit(section_unit(p))) << p;
    EXPECT_NE(section_unit(p), section_unit(p + 1));
  }
  // ISECT = 1: sections 1-10 of 66 nodes, 11 of 71, 12 on of 72.
  EXPECT_EQ(section_first_node(11, 1), 661);
  EXPECT_EQ(section_node_count(11, 1), 71);
  // The starts add up the counts before them: 660 + 1 = 661 for section 11, 661 + 71 = 732 for
  // section 12, 732 + 72 = 804 for section 13.
  EXPECT_EQ(section_first_node(12, 1), 732);
  EXPECT_EQ(section_first_node(13, 1), 804);
  EXPECT_EQ(section_node_count(12, 1), 72);
  // With ISECT = 0 all eleven sections before this one have 66 nodes: 11 * 66 + 1 = 727.
  EXPECT_EQ(section_first_node(12, 0), 727);

  struct Case {
    int isect, nsect, nnsect, first;
  };
  // The first node expected is that of the last section: 2 * 66 + 1 = 133 for three equal
  // sections, and 732 for section 12 of the layered numbering.
  for (const Case c : {Case{0, 3, 66, 133}, Case{1, 12, 72, 732}}) {
    SCOPED_TRACE(c.isect);
    Mesh m = layered_tube(c.nsect, 0.0, c.isect);
    std::int32_t nnsect = 0;
    STAGPC(step_of(m, title, 0.5, 120, 0.0), nel_of(m), cord_of(m), c.nsect, nnsect, 50, c.isect);
    // nnsect comes back as the node count of the last section written, 66 or 72.
    EXPECT_EQ(nnsect, c.nnsect);
    EXPECT_FALSE(std::filesystem::exists(dir / ("S0120C" + DIGIT4(c.nsect + 1) + ".UNV")));
    for (int p = 1; p <= c.nsect; ++p) {
      auto r = read("S0120C" + DIGIT4(p) + ".UNV");
      EXPECT_EQ(r.with({"X"}).size(), static_cast<std::size_t>(section_node_count(p, c.isect)));
      EXPECT_EQ(r.with({"E", "2"}).size(), 50u);
      // Elements run on through the sections at 50 each, so section 3 starts with element 101.
      EXPECT_EQ(r.with({"E", "2"}).front()[2], std::to_string(50 * (p - 1) + 1));
      if (p == c.nsect) {
        EXPECT_EQ(r.with({"X"}).front()[1], std::to_string(c.first));
      }
    }
  }
}

// Sections at 45 degrees, as the branches of a bifurcation stand: the frame
// of each section, u along its width, and the step's datasets.
TEST_F(SectionFiles, ObliqueSectionKeepsItsWidthAndCarriesTheFrameVelocities) {
  const double t = std::numbers::pi / 4;
  Mesh m = layered_tube(2, t);
  std::int32_t nnsect = 0;
  STAGPC(step_of(m, title, 0.25, 7, 1.5), nel_of(m), cord_of(m), 2, nnsect, 50, 0);
  // The rows of section 1 are dropped; the call is there to have the strict reader accept the
  // file.
  read("S0007C0001.UNV");
  auto r = read("S0007C0002.UNV");
  std::vector<std::string> kinds;
  for (auto& row : r.with({"DS"})) kinds.push_back(row[2]);
  // The order matters below, where the keys "3", "4" and "5" mean the first 55, the 57 and the
  // second 55 of this list.
  EXPECT_EQ(kinds, (std::vector<std::string>{"15", "71", "55", "57", "55"}));

  // d points along the width of the section and n along its normal. The expected velocities are
  // the components along d, along z and along n, in that order.
  const double d[3] = {std::cos(t), std::sin(t), 0}, n[3] = {-std::sin(t), std::cos(t), 0};
  double umin = 1e9, umax = -1e9;
  for (int N = 67; N <= 132; ++N) {
    SCOPED_TRACE(N);
    // Section 2 holds nodes 67 to 132 in rows of 11, so i runs 0 to 10 and j runs 0 to 5. Node 132
    // gives 65 % 11 = 10 and 65 / 11 = 5, the corner at (1, 1).
    const int i = (N - 67) % 11, j = (N - 67) / 11;
    auto x = r.numbers({"X", std::to_string(N)});
    EXPECT_NEAR(x[0], 0.1 * i, 1e-5);
    EXPECT_NEAR(x[1], 0.2 * j, 1e-5);
    EXPECT_EQ(x[2], 0.0);
    umin = std::min(umin, x[0]);
    umax = std::max(umax, x[0]);
    const double* p = m.x(N);
    const double V[3] = {Mesh::vx(p), Mesh::vy(p), Mesh::vz(p)};
    auto v = r.numbers({"N", "3", std::to_string(N)});
    ASSERT_EQ(v.size(), 3u);
    EXPECT_NEAR(v[0], V[0] * d[0] + V[1] * d[1], 1e-4);
    EXPECT_NEAR(v[1], V[2], 1e-4);
    EXPECT_NEAR(v[2], V[0] * n[0] + V[1] * n[1], 1e-4);
    // The second 55 dataset carries just the normal velocity, as the third of six values.
    EXPECT_EQ(r.numbers({"N", "5", std::to_string(N)}),
              (std::vector<double>{0, 0, v[2], 0, 0, 0}));
  }
  // Dropping the y coordinate instead of measuring along the section would give cos 45 = 0.707
  // here.
  EXPECT_NEAR(umax - umin, 1.0, 1e-5);  // the width of the section

  // Record 6 says what follows: 3 values of a vector, 6 values, data type 2.
  EXPECT_EQ(r.numbers({"R6", "3"}), (std::vector<double>{1, 1, 2, 11, 2, 3}));
  EXPECT_EQ(r.numbers({"R6", "4"}), (std::vector<double>{1, 1, 4, 20, 2, 6}));
  EXPECT_EQ(r.numbers({"R6", "5"}), (std::vector<double>{1, 1, 3, 8, 2, 6}));
  // The last number is the step handed over, 7. Record 8 below carries its time, 0.25, in the
  // first 55 dataset and 0.0 in the second.
  EXPECT_EQ(r.numbers({"R7", "3"}), (std::vector<double>{1, 1, 7}));
  EXPECT_EQ(r.numbers({"R8", "3"}), (std::vector<double>{0.25}));
  EXPECT_EQ(r.numbers({"R8", "5"}), (std::vector<double>{0.0}));
  // PENALT 1.5: the pressure of each of the section's 50 elements at its 4 face nodes.
  ASSERT_EQ(r.with({"EN", "4"}).size(), 50u);
  // Element 51 is the first of section 2. Each face node has six values with the pressure in the
  // first place, and the same pressure stands at all four nodes.
  EXPECT_EQ(r.numbers({"N", "4", "51"}),
            (std::vector<double>{5101, 0, 0, 0, 0, 0, 5101, 0, 0, 0, 0, 0, 5101, 0, 0, 0, 0, 0,
                                 5101, 0, 0, 0, 0, 0}));
}

TEST_F(SectionFiles, HeadersByLanguageAndPressuresByPenaltyFactor) {
  Mesh m = layered_tube(1, 0.0);
  std::int32_t nnsect = 0;
  // Language 5 has neither velocity heading, so both comparisons must come out false for it.
  for (int lang : {0, 1, 5}) {
    SCOPED_TRACE(lang);
    LANGUG.ISRPS = lang;
    // Each pass writes the same file name, so the heading of the pass before must be gone as well.
    STAGPC(step_of(m, title, 0.5, 3, 1.0), nel_of(m), cord_of(m), 1, nnsect, 50, 0);
    auto r = read("S0003C0001.UNV");
    EXPECT_TRUE(r.with({"EN"}).empty());  // PENALT 1.0: no element records
    const auto lines = results_test::file_lines(dir / "S0003C0001.UNV");
    auto at = [&](const std::string& s) { return std::find(lines.begin(), lines.end(), s) != lines.end(); };
    EXPECT_EQ(at("NODAL VELOSITIES AND ANGLE VELOSITIES"), lang == 1);
    EXPECT_EQ(at("CVORNE BRZINE I UGAONE BRZINE"), lang == 0);
    EXPECT_EQ(at("LOAD CASE         :         3"), lang == 1);
    // The pressure dataset keeps the second language.
    EXPECT_TRUE(at("PRITISCI U FLUIDU") && at("SLUCAJ OPTERECENJA:         3"));
  }
}

TEST_F(SectionFiles, FramesAndInSectionCoordinates) {
  // Reference elements of the examples, each with a node at (2, 3, 5).
  struct Case {
    // Nodes 1, 2 and 3 of the element. D runs from node 1 to node 2, and the expected N is (p3 -
    // p1) x (p2 - p1): in the first case (0, 1, 0) x (1, 0, 0) = (0, 0, -1).
    double p[3][3];
    post::Vec3 D, N;
    double u, second;
  };
  const Case cases[] = {
      {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {1, 0, 0}, {0, 0, -1}, 0.0, 0.0},
      {{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, {0, 0, 1}, {0, -1, 0}, -2.0, -3.0},
      {{{0, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 1, 0}, {-1, 0, 0}, 3.0, -2.0},  // normal along x
  };
  for (const auto& c : cases) {
    Mesh m;
    m.ndim = 4;
    for (auto& q : c.p) m.add_node(q[0], q[1], q[2]);
    m.add_node(2, 3, 5);
    m.add_element({1, 2, 3, 4});
    m.fill();
    post::Vec3 D, N;
    FACFRM(nel_of(m), 1, cord_of(m), D, N);
    EXPECT_EQ(D, c.D);
    EXPECT_EQ(N, c.N);
    std::array<double, 2> out;
    // The expected pairs fit u = Ny * x - Nx * y and second = Nx * x + Ny * y. For N = (0, -1, 0)
    // the node (2, 3, 5) gives -2 and -3, and for a normal along z both are 0.
    ROTCRD(4, cord_of(m), N, out);
    EXPECT_EQ(out[0], c.u);
    EXPECT_EQ(out[1], c.second);
    ASSERT_TRUE(post_test::open_new(40, "f.unv"));
    // If TGRAFP did not rewind, this record would stay in front of the datasets and the strict
    // reader would meet it first.
    fio::write_record(40, "stale");
    TGRAFP(cord_of(m), 1, 4, 40, N);  // rewinds first
    // Must come after TGRAFP, whose rewind would discard elements written earlier.
    CUTRES(nel_of(m), 4, 1, 1, 40);
    fio::close_unit(40);
    auto r = read("f.unv");
    // The node is written as (u, z, 0), so its z of 5 is the second coordinate, and the second
    // value of ROTCRD does not appear.
    EXPECT_EQ(r.numbers({"X", "4"}), (std::vector<double>{c.u, 5.0, 0.0}));
  }
}

TEST_F(SectionFiles, GivenFrameDatasets) {
  Mesh m;
  m.ndim = 4;
  for (int k = 0; k < 4; ++k) m.add_node(k, 0, 0);
  m.add_element({1, 2, 3, 4});
  m.fill();
  // A node has 12 words in gnode, and velocity component k is at offset 2 * k + 1, so node 2 is
  // set at indices 13, 15 and 17.
  for (int k = 0; k < 3; ++k) m.gnode[12 * 1 + 2 * k + 1] = k + 1.0;  // node 2 moves at (1, 2, 3)
  post::Vec3 out;
  ROTVEC(2, {0, 0, -1}, {1, 0, 0}, out, post_test::gnode_of(m));
  // The velocity (1, 2, 3) has 1 along D = (1, 0, 0), 3 along z and -3 along N = (0, 0, -1).
  EXPECT_EQ(out, (post::Vec3{1, 3, -3}));
  // Analysis kinds: 2 transient, 1 static, 0 static with its record 7 kept.
  struct Case {
    int kind;
    std::vector<double> r6, r7;
    double r8third;
  };
  // For kind 2 the step number 9 stands twice in record 7 and the time 0.75 is kept. Kinds 1 and 0
  // give the static records, with the time written as 0.
  const Case cases[] = {{2, {1, 4, 2, 11, 2, 3}, {2, 1, 9, 9}, 0.75},
                        {1, {1, 1, 2, 11, 2, 3}, {1, 1, 9}, 0.0},
                        {0, {1, 1, 2, 11, 2, 3}, {1, 1, 9}, 0.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    ASSERT_TRUE(post_test::open_new(41, "g.unv"));
    STAGPU(step_of(m, title, 0.75, 9, 2.0), c.kind, 41, 1, 2, 2, 1, 1, {0, 0, -1}, {1, 0, 0});
    // STAGPU leaves the unit open, so closing it is up to the caller.
    EXPECT_TRUE(fio::is_open(41));
    fio::close_unit(41);
    auto r = read("g.unv");
    EXPECT_EQ(r.numbers({"R6", "1"}), c.r6);
    EXPECT_EQ(r.numbers({"R7", "1"}), c.r7);
    // The second dataset is written as static whatever the kind of the first.
    EXPECT_EQ(r.numbers({"R7", "2"}), (std::vector<double>{1, 1, 9}));
    EXPECT_EQ(r.numbers({"R8", "3"}), (std::vector<double>{c.r8third}));
    EXPECT_EQ(r.numbers({"N", "1", "2"}), (std::vector<double>{1, 3, -3}));
    EXPECT_EQ(r.numbers({"N", "3", "2"}), (std::vector<double>{0, 0, -3, 0, 0, 0}));
  }
  // IND outside 0-2 keeps five ID records (a blank quantity line); N2 < N1
  // writes the headers alone.
  ASSERT_TRUE(post_test::open_new(41, "h.unv"));
  STAGPU(step_of(m, title, 0.75, 9, 1.0), 1, 41, 7, 3, 2, 1, 1, {0, 0, -1}, {1, 0, 0});
  fio::close_unit(41);
  auto r = read("h.unv");
  // For an IND outside 0-2 the fourth number of record 6 is 0, where IND = 1 gave 11.
  EXPECT_EQ(r.numbers({"R6", "1"}), (std::vector<double>{1, 1, 2, 0, 2, 3}));
  EXPECT_TRUE(r.with({"N"}).empty());
}

TEST_F(SectionFiles, BifurcationBranchesStayOpenAndAreWrittenAnew) {
  // The branches come from sections 11, 21 and 31, so the tube needs 31 of them. The first nodes
  // are 10 * 66 + 1 = 661, 1321 and 1981, and the first elements 10 * 50 + 1 = 501, 1001 and 1501.
  Mesh m = layered_tube(31, 0.3);
  // The second call finds the three units open from the first. Had it appended, there would be
  // more than two datasets and more than 66 nodes.
  for (int pass = 0; pass < 2; ++pass) BIFCUT(nel_of(m), cord_of(m));
  const char* names[3] = {"BIFURCA.A", "BIFURCA.B", "BIFURCA.C"};
  const int first[3] = {661, 1321, 1981}, elem[3] = {501, 1001, 1501};
  for (int b = 0; b < 3; ++b) {
    SCOPED_TRACE(names[b]);
    EXPECT_TRUE(fio::is_open(31 + b));
    EXPECT_EQ(fio::unit_path(31 + b), names[b]);
    auto r = read(names[b]);
    EXPECT_EQ(r.numbers({"COUNT"}), (std::vector<double>{2}));
    auto x = r.with({"X"});
    ASSERT_EQ(x.size(), 66u);
    EXPECT_EQ(x.front()[1], std::to_string(first[b]));
    // The eleventh node ends the first row, at u = 10 * 0.1 = 1.0 whatever the angle of the tube.
    EXPECT_NEAR(r.numbers({"X", std::to_string(first[b] + 10)})[0], 1.0, 1e-5);
    auto e = r.with({"E", "2"});
    ASSERT_EQ(e.size(), 50u);
    EXPECT_EQ(e.front()[2], std::to_string(elem[b]));
  }
}

TEST_F(SectionFiles, RefusesWhatDoesNotFitTheArrays) {
  Mesh tube = layered_tube(2, 0.0);
  Mesh flat;  // a reference element whose nodes 1, 2, 3 lie on a line
  flat.ndim = 8;
  for (int k = 0; k < 8; ++k) flat.add_node(k, 2.0 * k, 0);
  flat.add_element({1, 2, 3, 4, 5, 6, 7, 8});
  flat.fill();
  std::int32_t nnsect = 0;
  auto s = step_of(tube, title, 0, 1, 1.5);
  // Sections 1 and 2 fit the 100 elements, and the message names the first section that does not,
  // elements 101 to 150.
  expect_refusal([&] { STAGPC(s, nel_of(tube), cord_of(tube), 4, nnsect, 50, 0); },
                 "STAGPC: ELEMENTS 101-150 OUTSIDE 1-100 (NET)");
  expect_refusal([&] { STAGPC(s, nel_of(tube), cord_of(tube), 2, nnsect, 0, 0); }, "NESECT = 0");
  expect_refusal([&] { BIFCUT(nel_of(tube), cord_of(tube)); }, "BIFCUT: NODES 661-726 OUTSIDE 1-198 (NP)");
  expect_refusal([&] { CUTRES(nel_of(tube), 10, 1, 2, 40); }, "CUTRES: NODE COUNT 10");
  post::Vec3 D, N;
  expect_refusal([&] { FACFRM(nel_of(flat), 1, cord_of(flat), D, N); }, "SPAN NO PLANE");
  expect_refusal([&] { TGRAFP(cord_of(tube), 190, 200, 40, N); }, "NODES 190-200 OUTSIDE 1-198");
  // The whole range is checked before output starts: not even section 1, which fits, has left a
  // file.
  EXPECT_FALSE(std::filesystem::exists(dir / "S0001C0001.UNV"));
  EXPECT_FALSE(std::filesystem::exists(dir / "BIFURCA.A"));

  // CUTRES with node count 9 writes the 8-node face, corners and mid-sides
  // alternating, and leaves its count alone.
  ASSERT_TRUE(post_test::open_new(40, "c.unv"));
  const std::int32_t nn = 9;
  CUTRES(nel_of(flat), nn, 1, 1, 40);
  fio::close_unit(40);
  read("c.unv");
  const auto lines = results_test::file_lines(dir / "c.unv");
  ASSERT_EQ(lines.size(), 5u);
  // The record ends with the 8 nodes really written, although 9 was passed in.
  EXPECT_EQ(lines[2], "         1        28        45         1         1         8         8");
  // Corners 1 to 4 alternate with mid-sides 5 to 8, each mid-side following the corner it comes
  // after on the edge.
  EXPECT_EQ(lines[3], "         1         5         2         6         3         7         4         8");
}

}  // namespace
}  // namespace golt
