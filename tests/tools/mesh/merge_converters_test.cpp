// The MERGE.DAT converters on a unit cube (the cards worked out by hand) and
// on a 10 x 10 x 2 box of unit hexahedra centred on the origin: node counts in
// closed form, elements that fill the box, and every fragment read back in the
// program's own deck.
#include "tools/mesh/merge_converters.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "support/test_support.hpp"
#include "tools/mesh/hex_refine.hpp"
#include "tools/mesh/mesh_test_support.hpp"

namespace golt {
namespace {

using test::Block;
using test::HexMesh;
using test::NodeCard;

void (*const CONVERTER[13])(MergeArgs&) = {nullptr, MERG01, MERG02, MERG03, MERG04, MERG05, MERG06,
                                           MERG07,  MERG08, MERG09, MERG10, MERG11, MERG12};

struct Converted {
  int status = -1;
  std::int32_t NP = 0;  // as returned
  std::string text;
  std::vector<Block> blocks;
  std::string console;
  std::map<std::int32_t, std::array<double, 3>> kept;  // the kept nodes by their new numbers
};

Converted convert(int conv, HexMesh& m) {
  test::MergeWork w(conv, m);
  Converted c;
  const test::ToolRun run = test::run_tool([&] { CONVERTER[conv](w.args); }, "MERGE.DAT");
  c.status = run.status;
  c.NP = w.args.NP;
  c.text = run.file;
  c.blocks = test::fragment_blocks(c.text);
  c.console = run.console;
  if (conv >= 6)
    for (std::size_t n = 0; n < w.newnum.size(); ++n)
      if (w.newnum[n] > 0) c.kept[w.newnum[n]] = {w.xyz[3 * n], w.xyz[3 * n + 1], w.xyz[3 * n + 2]};
  return c;
}

// The unit cube with its corners as nodes 1-8.
HexMesh unit_cube() {
  HexMesh m;
  for (int k = 0; k < 2; ++k) {
    m.add_node(0, 0, k);
    m.add_node(1, 0, k);
    m.add_node(1, 1, k);
    m.add_node(0, 1, k);
  }
  m.add_hexahedron({1, 2, 3, 4, 5, 6, 7, 8});
  return m;
}

// Corners 1-4 and 5-8 of every hexahedron exchanged: box_mesh's hexahedra in
// the deck's handedness (face 1-2-3-4 on top, counter-clockwise seen from
// above, 5-8 below it).
HexMesh deck_handed(HexMesh m) {
  for (std::int32_t e = 0; e < m.NET; ++e)
    for (int k = 0; k < 4; ++k) std::swap(m.nel[9 * e + k], m.nel[9 * e + 4 + k]);
  return m;
}

// The 10 x 10 x 2 box centred on the origin, deck-handed (MIRROR: box_mesh's
// own handedness).
HexMesh centred_box(bool mirror = false) {
  HexMesh m = test::box_mesh(10, 10, 2, -5.0, -5.0, -1.0);
  return mirror ? m : deck_handed(m);
}

// A deck takes a prescribed value on a fixed degree of freedom only, and the
// fragments prescribe on nodes whose cards leave them free: the read-back
// deck fixes the degrees of freedom the prescribed cards name, as a user
// splicing the fragment into a deck must. A nonzero pressure is taken only
// inside or on a boundary face whose velocities are all fixed (on an open
// face the natural condition of an open boundary holds): a node given a
// pressure gets its velocities fixed too, and its pressure is read back at
// 0, which an open face takes as well.
void fix_prescribed(std::vector<std::string>& nodes, std::vector<std::string>& prescribed) {
  std::map<long, std::vector<int>> dofs;
  for (std::string& l : prescribed) {
    long n = 0;
    int k = 0, f = 0;
    if (std::sscanf(l.c_str(), "%ld %d %d", &n, &k, &f) >= 2) dofs[n].push_back(k);
    if (k == 4) l = std::to_string(n) + " 4 " + std::to_string(f) + " 0.0";
  }
  for (std::string& l : nodes) {
    long n = 0;
    int c[5] = {}, end = 0;
    if (std::sscanf(l.c_str(), "%ld %d %d %d %d %d%n", &n, &c[0], &c[1], &c[2], &c[3], &c[4], &end) != 6) continue;
    const auto it = dofs.find(n);
    if (it == dofs.end()) continue;
    for (const int k : it->second) {
      if (k >= 1 && k <= 5) c[k - 1] = 1;
      if (k == 4) c[0] = c[1] = c[2] = 1;
    }
    l = std::to_string(n) + " " + std::to_string(c[0]) + " " + std::to_string(c[1]) + " " + std::to_string(c[2]) +
        " " + std::to_string(c[3]) + " " + std::to_string(c[4]) + l.substr(static_cast<std::size_t>(end));
  }
}

TEST(MergeConverters, CardsOfTheUnitCube) {
  test::TempDir dir;
  HexMesh cube = unit_cube();
  Converted c = convert(1, cube);
  EXPECT_EQ(c.status, EXIT_NORMAL);
  // The five-split's pieces 1 3 8 4, 1 2 6 3, 1 5 8 6, 1 3 6 8, 3 6 8 7 all
  // run clockwise seen from their fourth corner in this cube (1-2-3-4
  // counter-clockwise seen from 5-8, the mirror of the deck's hexahedron):
  // each is written with its second and third corner exchanged.
  EXPECT_EQ(c.text,
            " c tethra4 elements\n"
            "         1         1         8         3         3         4         4         4         4\n"
            "         2         1         6         2         2         3         3         3         3\n"
            "         3         1         8         5         5         6         6         6         6\n"
            "         4         1         6         3         3         8         8         8         8\n"
            "         5         3         8         6         6         7         7         7         7\n");

  c = convert(3, cube);
  EXPECT_EQ(c.NP, 8);
  const auto nodes = test::node_cards(test::block(c.blocks, "c nodes").lines);
  ASSERT_EQ(nodes.size(), 6u);
  // Each added node is its piece's velocity bubble, at the centroid
  // (pieces 1 2 4 5, 2 3 4 5, 2 5 6 7, 4 5 7 8, 2 3 5 7, 3 4 5 7).
  const std::array<double, 3> centroids[6] = {{0.25, 0.25, 0.25}, {0.5, 0.5, 0.25},   {0.75, 0.25, 0.75},
                                              {0.25, 0.75, 0.75}, {0.75, 0.5, 0.5}, {0.5, 0.75, 0.5}};
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(nodes[k].number, 9 + k);
    EXPECT_EQ(nodes[k].codes, (std::array<std::int32_t, 5>{0, 0, 0, 1, 1}));
    EXPECT_EQ(nodes[k].xyz, centroids[k]);
  }
  EXPECT_EQ(test::int_records(test::block(c.blocks, "c tethra41 elements").lines),
            (std::vector<std::vector<std::int32_t>>{{1, 1, 2, 4, 5, 9},
                                                     {2, 2, 3, 4, 5, 10},
                                                     {3, 2, 5, 6, 7, 11},
                                                     {4, 4, 5, 7, 8, 12},
                                                     {5, 2, 3, 5, 7, 13},
                                                     {6, 3, 4, 5, 7, 14}}));
}

TEST(MergeConverters, PrescribedPressureAndFaceRecordsOfMERG02) {
  test::TempDir dir;
  HexMesh m = test::box_mesh(10, 10, 1);
  Converted c = convert(2, m);
  ASSERT_EQ(c.status, EXIT_NORMAL);
  const Block& p = test::block(c.blocks, "C numzad pressure");
  ASSERT_EQ(p.lines.size(), 116u);
  EXPECT_EQ(p.lines[0], "    1    4    1    1.0000");
  EXPECT_EQ(p.lines[115], "  116    4    1    1.0000");
  // Faces F6 of hexahedron 1 (corners 1 2 13 12 122 123 134 133): elements
  // 3 and 4 on its face 5-6-7-8.
  const Block& f = test::block(c.blocks, "C boundary conditions pressure");
  ASSERT_EQ(f.lines.size(), 200u);
  EXPECT_EQ(f.lines[0], "         3       123       122       134");
  EXPECT_EQ(f.lines[1], "         4       134       122       133");
  EXPECT_EQ(f.lines[199].substr(0, 10), "       598");
  EXPECT_EQ(c.blocks.size(), 3u);
}

// The closed-form node counts of the refined 10 x 10 x 2 box: corners,
// edges, faces and cells of the grid, and what each converter adds a cell.
std::int32_t refined_nodes(int conv) {
  const int a = 10, b = 10, c = 2;
  const int V = (a + 1) * (b + 1) * (c + 1);
  const int E = a * (b + 1) * (c + 1) + (a + 1) * b * (c + 1) + (a + 1) * (b + 1) * c;
  const int F = a * b * (c + 1) + a * (b + 1) * c + (a + 1) * b * c;
  const int C = a * b * c;
  switch (conv) {
    case 6: return V + E + F;
    case 7: return V + E + C;
    case 8: return V + E + F + C;
    case 9: return V + 6 * C;
    case 10: return V + 5 * C;
    case 11: return V + 18 * C;  // face centroids merge only within a cell
    case 12: return V + E + F + 7 * C;
    default: return 0;
  }
}

TEST(MergeConverters, RefiningConvertersOnTheCentredBox) {
  test::TempDir dir;
  struct Kind {
    int conv, pieces, nodes;  // elements a hexahedron, nodes an element
    const char* element_label;
    double digits;            // relative precision of the node layout
  } kinds[] = {{6, 5, 10, "c tethra elements", 5e-4},  {7, 1, 21, "c 21-node elements", 5e-4},
               {8, 6, 10, "c tethra elements", 5e-4},  {9, 6, 5, "c tethra elements", 5e-6},
               {10, 5, 5, "c tethra elements", 5e-4},  {11, 6, 8, "c tethra elements", 5e-6},
               {12, 6, 11, "c tethra elements", 5e-4}};
  for (bool mirror : {false, true})
  for (const Kind& k : kinds) {
    SCOPED_TRACE(std::string(mirror ? "mirror-handed " : "deck-handed ") + "MERG" + std::to_string(k.conv));
    HexMesh m = centred_box(mirror);
    Converted c = convert(k.conv, m);
    ASSERT_EQ(c.status, EXIT_NORMAL);
    EXPECT_EQ(c.NP, 363 + refining_kind(k.conv).G * 200);

    // Node block: every number 1..M once, in ascending z.
    const auto cards = test::node_cards(test::block(c.blocks, "C NODES").lines);
    const std::int32_t M = refined_nodes(k.conv);
    ASSERT_EQ(static_cast<std::int32_t>(cards.size()), M);
    std::vector<std::array<double, 3>> at(static_cast<std::size_t>(M) + 1);
    std::vector<int> seen(static_cast<std::size_t>(M) + 1, 0);
    for (std::size_t i = 0; i < cards.size(); ++i) {
      ASSERT_GE(cards[i].number, 1);
      ASSERT_LE(cards[i].number, M);
      ++seen[static_cast<std::size_t>(cards[i].number)];
      at[static_cast<std::size_t>(cards[i].number)] = cards[i].xyz;
      if (i > 0) {
        EXPECT_LE(cards[i - 1].xyz[2], cards[i].xyz[2]);
      }
    }
    EXPECT_EQ(std::count(seen.begin() + 1, seen.end(), 1), M);

    // Elements: k NET of them, filling the box with one orientation; the
    // middle node of every 10-node edge at the middle of the edge.
    const auto lines = test::block(c.blocks, k.element_label).lines;
    std::vector<std::vector<std::int32_t>> rows;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      auto r = test::int_records({lines[i]})[0];
      if (k.conv == 7) {  // a 21-node element takes two records
        const auto more = test::int_records({lines[++i]})[0];
        r.insert(r.end(), more.begin(), more.end());
      }
      r.erase(r.begin());
      rows.push_back(r);
    }
    ASSERT_EQ(static_cast<int>(rows.size()), k.pieces * 200);
    double sum = 0.0, sum_abs = 0.0;
    for (const auto& r : rows) {
      ASSERT_EQ(static_cast<int>(r.size()), k.nodes);
      for (std::int32_t n : r) ASSERT_TRUE(n >= 1 && n <= M);
      double v;
      if (k.conv == 7) {
        std::array<std::array<double, 3>, 8> X;
        for (int q = 0; q < 8; ++q) X[q] = at[static_cast<std::size_t>(r[q])];
        v = test::hex_volume(X);
      } else {
        v = test::tet_volume(at[r[0]].data(), at[r[1]].data(), at[r[2]].data(), at[r[3]].data());
      }
      sum += v;
      sum_abs += std::fabs(v);
      if (k.conv == 7) {
        // Slot 9 the midpoint of edge 1-2, the last node the body centre.
        for (int q = 0; q < 3; ++q) {
          double centre = 0.0;
          for (int c8 = 0; c8 < 8; ++c8) centre += at[r[c8]][q] / 8.0;
          EXPECT_NEAR(at[r[8]][q], 0.5 * (at[r[0]][q] + at[r[1]][q]), k.digits * 5);
          EXPECT_NEAR(at[r[20]][q], centre, k.digits * 5);
        }
      } else if (k.nodes >= 10) {
        const int pairs[6][2] = {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}};
        for (int e = 0; e < 6; ++e)
          for (int q = 0; q < 3; ++q)
            EXPECT_NEAR(at[r[4 + e]][q], 0.5 * (at[r[pairs[e][0]]][q] + at[r[pairs[e][1]]][q]),
                        k.digits * 5);
      }
    }
    EXPECT_NEAR(std::fabs(sum), 200.0, 1e-9);
    EXPECT_NEAR(sum_abs, 200.0, 1e-9);
    // Every cell in the corner order of the deck's kind, whatever the
    // handedness of the input: 5-node cells counter-clockwise seen from
    // corner 4 (positive), 10- and 11-node cells clockwise, hexahedra with
    // face 1-2-3-4 counter-clockwise seen from outside (hex_volume < 0);
    // MERG11's face-bubble cells, which no loop of the deck takes, in the
    // order of their kernel (corner 4 at the origin, as the quadratic ones).
    EXPECT_NEAR(sum, k.conv == 9 || k.conv == 10 ? 200.0 : -200.0, 1e-9);
    if (k.conv == 11) {
      // Places 5-8: the centroids of faces a-b-c, a-b-d, a-c-d, b-c-d.
      const int faces[4][3] = {{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}};
      for (const auto& r : rows)
        for (int f = 0; f < 4; ++f)
          for (int q = 0; q < 3; ++q) {
            double g = 0.0;
            for (int v : faces[f]) g += at[r[v]][q] / 3.0;
            EXPECT_NEAR(at[r[4 + f]][q], g, k.digits * 5);
          }
    }
  }
}

TEST(MergeConverters, PrescribedValuesOfMERG12AndTheOpenFileOfMERG11) {
  test::TempDir dir;
  HexMesh m = centred_box();
  // The node at the origin has its x velocity fixed: it gets no velocity
  // record, its neighbours keep theirs.
  const std::int32_t origin = 1 * 121 + 5 * 11 + 5 + 1;
  ASSERT_EQ(m.cord[3 * (origin - 1)], 0.0);
  m.id[6 * (origin - 1)] = 0;
  Converted c = convert(12, m);
  ASSERT_EQ(c.status, EXIT_NORMAL);
  // Nodes in the plane z = 0: 121 corners, 220 edge midpoints, 100 face
  // centres, all free but one.
  const Block& v = test::block(c.blocks, "C boundary conditions velocity");
  EXPECT_EQ(v.lines.size(), 440u);
  for (const std::string& line : v.lines) EXPECT_EQ(line.substr(10), "    3    1    1.0000");

  // MERG11 writes its two blocks and stops with the file open and complete.
  test::MergeWork w(11, m);
  int status = -1;
  try {
    MERG11(w.args);
  } catch (const RunStop& s) {
    status = s.status;
  }
  EXPECT_EQ(status, EXIT_NORMAL);
  EXPECT_TRUE(fio::is_open(34));
  const std::string text = test::read_text("MERGE.DAT");
  fio::close_all();
  const auto blocks = test::fragment_blocks(text);
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].label, "C NODES");
  EXPECT_EQ(static_cast<std::int32_t>(blocks[0].lines.size()), refined_nodes(11));
  EXPECT_EQ(blocks[1].lines.size(), 1200u);
  // No node of MERG11's mesh has a free pressure.
  for (const NodeCard& n : test::node_cards(blocks[0].lines)) EXPECT_EQ(n.codes[3], 1);
}

// Two boxes stacked, each with its own nodes on the plane between them: the
// input nodes of that plane coincide, and the outlet records (of the upper box)
// must name the nodes of the node block at their own places.
TEST(MergeConverters, RecordsNameMergedNodesWhenInputNodesCoincide) {
  test::TempDir dir;
  HexMesh m = test::box_mesh(10, 10, 1);
  const HexMesh upper = test::box_mesh(10, 10, 1, 0, 0, 1);
  for (std::int32_t n = 0; n < upper.NP; ++n)
    m.add_node(upper.cord[3 * n], upper.cord[3 * n + 1], upper.cord[3 * n + 2]);
  for (std::int32_t e = 0; e < upper.NET; ++e) {
    std::array<std::int32_t, 8> c;
    for (int k = 0; k < 8; ++k) c[k] = upper.nel[9 * e + k] + 242;
    m.add_hexahedron(c);
  }
  const HexMesh input = m;
  Converted c = convert(7, m);
  ASSERT_EQ(c.status, EXIT_NORMAL);
  std::map<std::int32_t, std::array<double, 3>> at;
  for (const NodeCard& n : test::node_cards(test::block(c.blocks, "C NODES").lines)) at[n.number] = n.xyz;
  EXPECT_EQ(at.size(), 363u + 902u + 200u);
  auto expect_at = [&](std::int32_t number, std::int32_t input_node) {
    ASSERT_TRUE(at.count(number)) << "node " << number << " is not in the node block";
    for (int q = 0; q < 3; ++q) EXPECT_EQ(at[number][q], input.cord[3 * (input_node - 1) + q]);
  };
  // Pressures: inlet nodes 1-116, then the outlet nodes NP, NP-1, ...
  const auto p = test::block(c.blocks, "C numzad pressure").lines;
  ASSERT_EQ(p.size(), 232u);
  for (int i = 0; i < 232; ++i)
    expect_at(std::atoi(p[i].substr(0, 10).c_str()), i < 116 ? i + 1 : input.NP - (i - 116));
  // Faces: hexahedra 1-100 by their corners 5-8, then 101-200 by 1-4 (these
  // lie on the shared plane, where the lower box's nodes are kept).
  const auto f = test::int_records(test::block(c.blocks, "C boundary conditions pressure").lines);
  ASSERT_EQ(f.size(), 200u);
  for (int r = 0; r < 200; ++r) {
    const std::int32_t j = f[r][0];
    EXPECT_EQ(j, r + 1);
    for (int k = 0; k < 4; ++k) expect_at(f[r][1 + k], input.nel[9 * (j - 1) + (r < 100 ? 4 : 0) + k]);
    if (r >= 100) {
      EXPECT_LE(f[r][1], 242);
    }
  }
}

TEST(MergeConverters, FourNodePiecesComeOutPositiveForEitherOrientation) {
  test::TempDir dir;
  for (bool flipped : {false, true}) {
    SCOPED_TRACE(flipped ? "corners 5-8 below 1-4" : "corners 5-8 above 1-4");
    HexMesh m = test::box_mesh(10, 10, 1);
    if (flipped)
      for (std::int32_t e = 0; e < m.NET; ++e)
        for (int k = 0; k < 4; ++k) std::swap(m.nel[9 * e + k], m.nel[9 * e + 4 + k]);
    for (int conv : {1, 2, 5}) {
      Converted c = convert(conv, m);
      ASSERT_EQ(c.status, EXIT_NORMAL);
      const auto rows = test::int_records(test::block(c.blocks, "c tethra4 elements").lines);
      ASSERT_EQ(rows.size(), (conv == 2 ? 6u : 5u) * 100u);
      double sum = 0.0;
      for (const auto& r : rows) {
        // MERG01's collapsed form a b c c d d d d holds the corners in
        // words 1, 2, 3 and 5 (it wrote all 500 clockwise from the mirror).
        if (conv == 1) {
          EXPECT_TRUE(r[3] == r[4] && r[5] == r[6] && r[5] == r[7] && r[5] == r[8]) << "element " << r[0];
        }
        const std::int32_t d = conv == 1 ? r[5] : r[4];
        const double v = test::tet_volume(&m.cord[3 * (r[1] - 1)], &m.cord[3 * (r[2] - 1)],
                                          &m.cord[3 * (r[3] - 1)], &m.cord[3 * (d - 1)]);
        EXPECT_GT(v, 0.0) << "MERG0" << conv << " element " << r[0];
        sum += v;
      }
      EXPECT_NEAR(sum, 100.0, 1e-9);
      // Where the split's own order is positive it stands: piece 1 of order A
      // is corners 1 2 4 5 of hexahedron 1 (nodes 1 2 12 122).
      if (conv == 2 && !flipped) {
        EXPECT_EQ(rows[0], (std::vector<std::int32_t>{1, 1, 2, 12, 122}));
      }
    }
  }
}

// ---- conformity -------------------------------------------------------------------

// The splits cut a face that two translated hexahedra share along different
// diagonals (the five-split 2-3-7-6 along 3-6, its neighbour along 1-8; the
// six-split 2-7 against 4-5), so on the 10 x 10 x 3 box each of the 740
// inner faces carries four triangles held by one cell each. Every
// converter of tetrahedra says so in one console line, whichever
// handedness; the triangles of its cells, counted from the fragment, agree
// (held once: the 640 of the box's faces and the 2960 inner ones). The
// 21-node hexahedra of MERG07 share whole faces and say nothing, and so
// does every converter on a pair of cubes mirrored across their common
// face, whose cuts do match, and on one cube.
TEST(MergeConverters, CellsThatDoNotMatchAcrossSharedFacesAreNamed) {
  test::TempDir dir;
  // Triangles of the tetrahedra of an element block held by one cell only.
  auto held_once = [](const Converted& c, int conv) {
    const std::vector<std::string>& lines =
        test::block(c.blocks, conv == 3 || conv == 4 ? "c tethra41 elements" : conv <= 5 ? "c tethra4 elements"
                                                                                       : "c tethra elements")
            .lines;
    std::map<std::array<std::int32_t, 3>, int> count;
    for (const auto& r : test::int_records(lines)) {
      const std::array<std::int32_t, 4> n = conv == 1 ? std::array<std::int32_t, 4>{r[1], r[2], r[3], r[5]}
                                                      : std::array<std::int32_t, 4>{r[1], r[2], r[3], r[4]};
      for (int skip = 0; skip < 4; ++skip) {
        std::array<std::int32_t, 3> t{};
        for (int k = 0, j = 0; k < 4; ++k)
          if (k != skip) t[j++] = n[k];
        std::sort(t.begin(), t.end());
        ++count[t];
      }
    }
    int once = 0;
    for (const auto& [t, n] : count) once += n == 1 ? 1 : 0;
    return once;
  };
  for (bool mirror : {false, true})
    for (int conv = 1; conv <= 12; ++conv) {
      SCOPED_TRACE(std::string(mirror ? "mirror-handed " : "deck-handed ") + "MERG" + std::to_string(conv));
      HexMesh m = test::box_mesh(10, 10, 3);
      if (!mirror) m = deck_handed(m);
      const Converted c = convert(conv, m);
      ASSERT_EQ(c.status, EXIT_NORMAL);
      if (conv == 7) {
        EXPECT_EQ(c.console, "");
        continue;
      }
      EXPECT_EQ(c.console, " MERG" + std::string(conv < 10 ? "0" : "") + std::to_string(conv) +
                               ": the cells do not match across 740 of the 740 faces the hexahedra share (the two "
                               "sides cut each such face along different diagonals): the fragment in MERGE.DAT is "
                               "not a conforming mesh\n");
      EXPECT_EQ(held_once(c, conv), 640 + 4 * 740);
    }
  // Two unit cubes mirrored across x = 1 (corners 2 3 7 6 of the first are
  // corners 2 3 7 6 of the second), and one cube, through the converters
  // that take meshes of any size.
  HexMesh pair = unit_cube();
  const std::int32_t far[4] = {pair.add_node(2, 0, 0), pair.add_node(2, 1, 0), pair.add_node(2, 0, 1),
                               pair.add_node(2, 1, 1)};
  pair.add_hexahedron({far[0], 2, 3, far[1], far[2], 6, 7, far[3]});
  for (const bool one : {false, true})
    for (int conv : {1, 3, 4, 5}) {
      SCOPED_TRACE(std::string(one ? "one cube, " : "mirrored pair, ") + "MERG0" + std::to_string(conv));
      HexMesh m = one ? unit_cube() : pair;
      const Converted c = convert(conv, m);
      ASSERT_EQ(c.status, EXIT_NORMAL);
      EXPECT_EQ(c.console, "");
      EXPECT_EQ(held_once(c, conv), one ? 12 : 20);
    }
}

// ---- read-back --------------------------------------------------------------------

TEST(MergeConverters, FragmentsReadBackInTheDeck) {
  test::TempDir dir;
  struct Case {
    int conv;
    int np2dmx, pieces;
    const char* nodes;     // label of the fragment's node block ("" none)
    const char* elements;  // label of its element block
    bool input_nodes;      // the deck's nodes start with the input mesh's
    std::vector<const char*> prescribed, tractions;
  } cases[] = {
      {1, 8, 5, "", "c tethra4 elements", true, {}, {}},
      {2, 4, 6, "", "c tethra4 elements", true, {"C numzad pressure"}, {}},
      {3, 5, 6, "c nodes", "c tethra41 elements", true, {}, {}},
      {4, 5, 5, "c nodes", "c tethra41 elements", true, {}, {}},
      {5, 4, 5, "", "c tethra4 elements", true, {}, {}},
      {6, 10, 5, "C NODES", "c tethra elements", false, {"C numzad pressure"}, {}},
      {7, 21, 1, "C NODES", "c 21-node elements", false, {"C numzad pressure"}, {"C boundary conditions pressure"}},
      {8, 10, 6, "C NODES", "c tethra elements", false, {"C numzad pressure"}, {}},
      {9, 5, 6, "C NODES", "c tethra elements", false, {"C numzad pressure"}, {}},
      {10, 5, 5, "C NODES", "c tethra elements", false, {"C numzad pressure"}, {}},
      {11, 8, 6, "C NODES", "c tethra elements", false, {}, {}},
      {12, 11, 6, "C NODES", "c tethra elements", false,
       {"C numzad pressure", "C boundary conditions velocity"}, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE("MERG" + std::to_string(k.conv));
    HexMesh m = centred_box();
    const HexMesh input = m;
    Converted c = convert(k.conv, m);
    ASSERT_EQ(c.status, EXIT_NORMAL);

    test::ReadBackDeck deck;
    deck.NETIP = 3;
    deck.NP2DMX = k.np2dmx;
    deck.NET = k.pieces * input.NET;
    std::vector<NodeCard> written;
    if (k.input_nodes) {
      deck.nodes = test::deck_node_cards(input);
      written = test::node_cards(deck.nodes);
    }
    if (*k.nodes) {
      const auto& lines = test::block(c.blocks, k.nodes).lines;
      deck.nodes.insert(deck.nodes.end(), lines.begin(), lines.end());
      for (const NodeCard& n : test::node_cards(lines)) written.push_back(n);
    }
    deck.elements = test::block(c.blocks, k.elements).lines;
    for (const char* l : k.prescribed) {
      const auto& lines = test::block(c.blocks, l).lines;
      deck.prescribed.insert(deck.prescribed.end(), lines.begin(), lines.end());
    }
    for (const char* l : k.tractions) deck.tractions = test::block(c.blocks, l).lines;
    fix_prescribed(deck.nodes, deck.prescribed);
    // The fragments do not match across the hexahedra's faces: with a free
    // velocity there the deck is refused as a mesh that does not conform.
    // Every velocity and temperature fixed, the reader takes the cards.
    for (std::string& l : deck.nodes) {
      long n = 0;
      int c[5] = {}, end = 0;
      if (std::sscanf(l.c_str(), "%ld %d %d %d %d %d%n", &n, &c[0], &c[1], &c[2], &c[3], &c[4], &end) == 6)
        l = std::to_string(n) + " 1 1 1 " + std::to_string(c[3]) + " 1" + l.substr(static_cast<std::size_t>(end));
    }

    const test::ReadBack r = test::read_back(deck);
    ASSERT_EQ(r.status, EXIT_NORMAL) << r.listing.substr(r.listing.size() > 2000 ? r.listing.size() - 2000 : 0);
    EXPECT_EQ(r.NP, static_cast<std::int32_t>(written.size()));
    EXPECT_EQ(r.NET, deck.NET);
    for (const NodeCard& n : written) {
      ASSERT_LE(static_cast<std::size_t>(n.number), r.xyz.size());
      for (int q = 0; q < 3; ++q)
        EXPECT_NEAR(r.xyz[n.number - 1][q], n.xyz[q], 1e-13 * (1 + std::fabs(n.xyz[q]))) << "node " << n.number;
    }
    // Element rows: the nodes of each element card, continuation included.
    std::vector<std::int32_t> flat;
    for (const auto& rec : test::int_records(deck.elements)) flat.insert(flat.end(), rec.begin(), rec.end());
    ASSERT_EQ(flat.size(), static_cast<std::size_t>(deck.NET) * (1 + k.np2dmx));
    for (int e = 0; e < r.NET; ++e) {
      const auto first = flat.begin() + static_cast<std::ptrdiff_t>(e) * (1 + k.np2dmx) + 1;
      EXPECT_EQ(r.rows[e], std::vector<std::int32_t>(first, first + k.np2dmx)) << "element " << e + 1;
    }
  }
}


// The merge tolerance follows each hexahedron's shortest edge: a 10 x 10 x 3
// box of cells 10 um across in metres converts to as many nodes as the box
// of unit cells (fixed tolerances of 2.5e-5 and 1.5e-5 had merged it into
// 32 node cards, 72 for MERG07, with a normal end).
TEST(MergeConverters, SmallCellsKeepTheirNodes) {
  test::TempDir dir;
  for (int conv = 6; conv <= 12; ++conv) {
    std::int32_t unit_cards = -1;
    for (double h : {1.0, 1e-3, 1e-5}) {
      SCOPED_TRACE("MERG" + std::to_string(conv) + ", h = " + std::to_string(h));
      HexMesh m = test::box_mesh(10, 10, 3, 0, 0, 0, h, h, h);
      Converted c = convert(conv, m);
      ASSERT_EQ(c.status, EXIT_NORMAL) << c.console;
      const auto cards = test::node_cards(test::block(c.blocks, "C NODES").lines);
      const std::int32_t n = static_cast<std::int32_t>(cards.size());
      if (unit_cards < 0) unit_cards = n;
      EXPECT_EQ(n, unit_cards);
      if (conv == 6) { EXPECT_EQ(n, 2787); }
      if (conv == 7) { EXPECT_EQ(n, 2027); }
    }
  }
}

// Two blocks meshed apart, 10 x 10 x 2 cells of 0.01 and 10 x 10 x 1 on top,
// the upper block's lowest nodes moved up within the converter's tolerance
// (2.5e-5, MERG07 1.5e-5): one mesh, as many node cards as the 10 x 10 x 3
// box (the tolerance scaled to the cells, 1e-5, had written 1978 for 1879
// ... and kept the seam open); moved by twice the tolerance, two meshes.
// The console line counts the faces the glued blocks share as the box's
// 740 (counted from the input numbers, before the merge, it had said 640,
// missing the 100 of the seam); two meshes share 640.
TEST(MergeConverters, BlocksJoinWithinTheToleranceOnCellsOfAnySize) {
  test::TempDir dir;
  for (int conv : {6, 7, 12}) {
    for (const double h : {1.0, 0.01}) {
      HexMesh whole = test::box_mesh(10, 10, 3, 0, 0, 0, h, h, h);
      const std::int32_t glued =
          static_cast<std::int32_t>(test::node_cards(test::block(convert(conv, whole).blocks, "C NODES").lines).size());
      const double T = conv == 7 ? 1.5e-5 : 2.5e-5;
      for (const double shift : {0.0, 0.8 * T, 2.0 * T}) {
        SCOPED_TRACE("MERG" + std::to_string(conv) + ", h = " + std::to_string(h) + ", shift " + std::to_string(shift));
        static double plane = 0.0;
        plane = 2 * h;
        HexMesh m = test::side_by_side(test::box_mesh(10, 10, 2, 0, 0, 0, h, h, h),
                                       test::box_mesh(10, 10, 1, 0, 0, 2 * h, h, h, h),
                                       [](double&, double&, double& z, double s) { if (z == plane) z += s; }, shift);
        const Converted c = convert(conv, m);
        ASSERT_EQ(c.status, EXIT_NORMAL) << c.console;
        const auto cards = test::node_cards(test::block(c.blocks, "C NODES").lines);
        if (shift < T) EXPECT_EQ(static_cast<std::int32_t>(cards.size()), glued);
        else EXPECT_GT(static_cast<std::int32_t>(cards.size()), glued);
        if (conv != 7) {
          const std::string faces = shift < T ? "740 of the 740" : "640 of the 640";
          EXPECT_NE(c.console.find("do not match across " + faces + " faces the hexahedra share"),
                    std::string::npos)
              << c.console;
        }
      }
    }
  }
}

// A merge that would join two nodes of one hexahedron stops before the file
// is written, naming the element, the nodes and the tolerance: two corners
// of hexahedron 1 at one point. (Two corners 1e-9 apart are that
// hexahedron's shortest edge, which its tolerance stays below: they are kept
// apart, as the cells hold them.)
TEST(MergeConverters, MergeThatWouldCollapseAnElementIsRefused) {
  test::TempDir dir;
  for (double gap : {0.0}) {
    for (int conv : {6, 7, 11}) {
      SCOPED_TRACE("MERG" + std::to_string(conv));
      HexMesh m = test::box_mesh(10, 10, 3);
      // Corner 2 of hexahedron 1 moved onto its corner 1.
      const std::int32_t a = m.nel[0], b = m.nel[1];
      for (int q = 0; q < 3; ++q) m.cord[3 * (b - 1) + q] = m.cord[3 * (a - 1) + q] + (q == 0 ? gap : 0.0);
      test::write_file("MERGE.DAT", "kept\n");
      Converted c = convert(conv, m);
      EXPECT_EQ(c.status, EXIT_INPUT);
      // The first written element that holds both: piece 2 (1 3 8 4 does
      // not) of the five-split, piece 1 (1 4 2 5) of the six-split, the
      // 21-node hexahedron itself.
      const char* where = conv == 6    ? " (places 1 and 2) of element 2 (piece 2 of hexahedron 1)"
                          : conv == 11 ? " (places 1 and 3) of element 1 (piece 1 of hexahedron 1)"
                                       : " (places 1 and 2) of hexahedron 1";
      const std::string want = "MERG" + std::string(conv < 10 ? "0" : "") + std::to_string(conv) +
                               ": the merge of coincident nodes would join nodes " + std::to_string(a) + " and " +
                               std::to_string(b) + where + ", which lie within the merge tolerance " +
                               (conv == 7 ? "1.5E-05" : "2.5E-05");
      EXPECT_NE(c.console.find(want), std::string::npos) << c.console;
      EXPECT_TRUE(test::read_text("MERGE.DAT") == "kept\n");
    }
  }
}

}  // namespace
}  // namespace golt

#include "support/plane_deck.hpp"
#include "support/spatial_deck.hpp"

namespace golt {
namespace {

// The 10 x 10 x 1 box of unit cubes, deck-handed, is an 8-node deck the
// program takes; box_mesh's own handedness is its mirror.
TEST(MergeConverters, DeckHandedBoxIsTheDecksHexahedron) {
  test::TempDir dir;
  for (bool deck : {true, false}) {
    HexMesh m = test::box_mesh(10, 10, 1);
    if (deck) m = deck_handed(m);
    test::SpatialCards s;
    std::string d;
    std::vector<std::array<double, 3>> xyz;
    for (std::int32_t n = 0; n < m.NP; ++n) xyz.push_back({m.cord[3 * n], m.cord[3 * n + 1], m.cord[3 * n + 2]});
    s.head_cards(d, xyz, [](int, int) { return false; });
    s.group_cards(d, m.NET, 8);
    for (const std::string& l : test::deck_element_cards(m)) d += l + "\n";
    s.tail_cards(d, xyz, [](int, int) { return false; });
    test::write_file("hexa.dat", d);
    const int status = test::run_deck_in_process("hexa.dat");
    fio::close_all();
    if (deck) {
      EXPECT_EQ(status, EXIT_NORMAL);
    } else {
      EXPECT_EQ(status, EXIT_INPUT);
      EXPECT_NE(test::read_text("hexa.lst").find("inverted or collapsed hexahedron"), std::string::npos);
    }
  }
}

// Every fragment of a kind the program solves, from the deck-handed box and
// from its mirror, solved in a whole run: Couette flow u = z between the
// planes z = 0 and z = 1, every velocity fixed on the box's faces. The
// 4-node cells in the penalty form (no pressure equations), the 5-node
// cells in the mixed form. The linear field is exact for every kind, so
// every velocity node returns u = z, v = w = 0: the cells that do not match
// across the hexahedra's faces do not show in it while no velocity is free
// on those faces. Where one is (the edge nodes of the 10- and 11-node cells,
// the 5-node cells of a box with inner nodes) the input refuses the mesh as
// one that does not conform. The 8-node rows
// of MERG01 and MERG11 carry no material word: their decks are refused at
// input.
TEST(MergeConverters, FragmentsSolveCouetteFlowInAWholeRun) {
  test::TempDir dir;
  static constexpr const char* NOT_CONFORMING =
      "faces meet another element on part of its extent only (the mesh does not conform)";
  static constexpr const char* NO_MATERIAL =
      "ELEMENT-CARD, field MATERIAL (FIELD 10): element 1: material 0 is outside 1..1";
  struct Case {
    int conv, np2dmx, pieces;
    const char* nodes;     // the fragment's node block ("": the input nodes only)
    const char* elements;
    int velocity_nodes;    // element entries that carry a velocity value
    bool mixed = false;    // the mixed form: pressures at the corners, node 1's fixed
    int status = EXIT_NORMAL;
    const char* stop = "";  // what the listing says when the run stops
    int layers = 1;         // of the box's cubes: 1 leaves no node inside
  } cases[] = {
      {2, 4, 6, "", "c tethra4 elements", 4},
      {3, 5, 6, "c nodes", "c tethra41 elements", 4, true},
      {4, 5, 5, "c nodes", "c tethra41 elements", 4, true},
      {5, 4, 5, "", "c tethra4 elements", 4},
      {9, 5, 6, "C NODES", "c tethra elements", 4, true},
      {10, 5, 5, "C NODES", "c tethra elements", 4, true},
      // The edge nodes of the quadratic cells on the hexahedra's shared
      // faces lie inside the box with free velocities: the faces that do
      // not match leave slits there, refused at input (the mixed form had
      // stopped as singular, the penalty form had run).
      {6, 10, 5, "C NODES", "c tethra elements", 10, false, EXIT_INPUT, NOT_CONFORMING},
      {8, 10, 6, "C NODES", "c tethra elements", 10, false, EXIT_INPUT, NOT_CONFORMING},
      {12, 11, 6, "C NODES", "c tethra elements", 10, false, EXIT_INPUT, NOT_CONFORMING},
      {6, 10, 5, "C NODES", "c tethra elements", 10, true, EXIT_INPUT, NOT_CONFORMING},
      {8, 10, 6, "C NODES", "c tethra elements", 10, true, EXIT_INPUT, NOT_CONFORMING},
      // The 5-node cells with nodes inside the box (three layers): their
      // faces that do not match leave slits where the velocity is free.
      {3, 5, 6, "c nodes", "c tethra41 elements", 4, true, EXIT_INPUT, NOT_CONFORMING, 3},
      {4, 5, 5, "c nodes", "c tethra41 elements", 4, true, EXIT_INPUT, NOT_CONFORMING, 3},
      // 8-node rows refused at input: MERG01's collapsed form is named as
      // the tetrahedron it is (it had been called a prism, with advice that
      // failed); MERG11's rows carry no material word.
      {1, 8, 5, "", "c tethra4 elements", 4, false, EXIT_INPUT,
       "this row a b c c d d d d (word 4 = word 3, words 5-8 one node) is a tetrahedron written as a collapsed "
       "hexahedron"},
      {11, 8, 6, "C NODES", "c tethra elements", 4, false, EXIT_INPUT, NO_MATERIAL},
  };
  for (bool mirror : {false, true}) {
    for (const Case& k : cases) {
      SCOPED_TRACE(std::string(mirror ? "mirror-handed " : "deck-handed ") + "MERG" + std::to_string(k.conv) +
                   (k.mixed ? ", mixed form" : ""));
      HexMesh m = test::box_mesh(10, 10, k.layers);
      if (!mirror) m = deck_handed(m);
      const HexMesh input = m;
      Converted c = convert(k.conv, m);
      ASSERT_EQ(c.status, EXIT_NORMAL);

      std::vector<NodeCard> cards;
      if (!*k.nodes || k.conv <= 5) cards = test::node_cards(test::deck_node_cards(input));
      if (*k.nodes)
        for (const NodeCard& n : test::node_cards(test::block(c.blocks, k.nodes).lines)) cards.push_back(n);
      std::vector<std::array<double, 3>> xyz(cards.size());
      std::vector<std::array<std::int32_t, 5>> codes(cards.size());
      for (const NodeCard& n : cards) {
        ASSERT_TRUE(n.number >= 1 && n.number <= static_cast<std::int32_t>(cards.size())) << n.number;
        xyz[static_cast<std::size_t>(n.number - 1)] = n.xyz;
        codes[static_cast<std::size_t>(n.number - 1)] = n.codes;
      }
      auto on_box = [&k](const std::array<double, 3>& p) {
        return p[0] == 0.0 || p[0] == 10.0 || p[1] == 0.0 || p[1] == 10.0 || p[2] == 0.0 || p[2] == k.layers;
      };
      // The mixed form: pressures at the cells' corners, one of them (node
      // 1) fixed; the penalty form: every pressure fixed.
      const bool mixed = k.mixed;
      test::SpatialCards s;
      s.ipenal = mixed ? 0 : 1;
      s.penalt = mixed ? 0.0 : 1.0e6;
      s.value = [](double, double, double z, int q) { return q == 1 ? z : 0.0; };
      const std::vector<std::string>& elements = test::block(c.blocks, k.elements).lines;
      std::vector<char> corner(cards.size() + 1, 0), velocity(cards.size() + 1, 0);
      for (const auto& r : test::int_records(elements)) {
        for (int e = 1; e <= 4; ++e) corner[static_cast<std::size_t>(r[e])] = 1;
        for (int e = 1; e <= k.velocity_nodes; ++e) velocity[static_cast<std::size_t>(r[e])] = 1;
      }
      std::string d;
      // Velocities fixed on the box's faces and where the fragment fixes
      // them; temperatures fixed; pressures as the form has them, the
      // fragment's own code at a node that is not a corner.
      auto fixed = [&](int n, int q) {
        const auto& p = xyz[static_cast<std::size_t>(n - 1)];
        const auto& code = codes[static_cast<std::size_t>(n - 1)];
        if (q == 5) return true;
        if (q == 4) return !mixed || n == 1 || (!corner[static_cast<std::size_t>(n)] && code[3] == 1);
        return on_box(p) || code[q - 1] == 1;
      };
      s.head_cards(d, xyz, fixed);
      s.group_cards(d, k.pieces * input.NET, k.np2dmx);
      for (const std::string& l : elements) d += l + "\n";
      s.tail_cards(d, xyz, [&](int n, int q) { return q <= 3 && on_box(xyz[static_cast<std::size_t>(n - 1)]); });
      test::write_file("couette.dat", d);
      const int status = test::run_deck_in_process("couette.dat");
      const std::string listing = test::read_text("couette.lst");
      fio::close_all();
      EXPECT_EQ(status, k.status) << test::tail(listing, 300);
      if (k.status != EXIT_NORMAL) { EXPECT_NE(listing.find(k.stop), std::string::npos) << test::tail(listing, 300); }
      if (status != EXIT_NORMAL) continue;
      int checked = 0;
      for (std::size_t n = 1; n <= cards.size(); ++n) {
        if (!velocity[n]) continue;
        ++checked;
        const int node = static_cast<int>(n);
        EXPECT_NEAR(test::node_value(node, 1), xyz[n - 1][2], 1e-7) << "node " << n;
        EXPECT_NEAR(test::node_value(node, 2), 0.0, 1e-7) << "node " << n;
        EXPECT_NEAR(test::node_value(node, 3), 0.0, 1e-7) << "node " << n;
      }
      EXPECT_GT(checked, 0);
    }
  }
}


// MERG01's rows a b c c d d d d under the cell loop (METOD = 4, penalty
// form): refused as the tetrahedra they are. Written as tetrahedron rows
// a b c d 0 0 0 0 they solve Couette flow exactly on a box one cell deep,
// but on a box with inner nodes their pieces do not match across the faces
// the hexahedra share, and the input refuses them as non-conforming (the old
// advice led there); the hexahedra they were cut from, as 8-node rows under
// the hexahedron loop (METOD = 1, penalty form), which the message now
// advises, solve it on both boxes. The rows from the mirror-handed box read
// the same way (as rows a b c d 0 0 0 0 the input had refused all 500 of the
// one-deep box as inverted); its hexahedra are the mirror of the deck's,
// which the deck refuses (DeckHandedBoxIsTheDecksHexahedron).
TEST(MergeConverters, Merg01RowsAreNamedAsTetrahedraAndTheAdviceSolves) {
  test::TempDir dir;
  enum Rows { COLLAPSED, TETRAHEDRA, HEXAHEDRA };
  struct Box {
    int nx, ny, nz;
  };
  for (const bool mirror : {false, true})
  for (const Box b : {Box{10, 10, 1}, Box{3, 3, 3}}) {
    HexMesh m = test::box_mesh(b.nx, b.ny, b.nz);
    if (!mirror) m = deck_handed(m);
    const HexMesh input = m;
    Converted c = convert(1, m);
    ASSERT_EQ(c.status, EXIT_NORMAL);
    const std::vector<NodeCard> cards = test::node_cards(test::deck_node_cards(input));
    std::vector<std::array<double, 3>> xyz(cards.size());
    for (const NodeCard& n : cards) xyz[static_cast<std::size_t>(n.number - 1)] = n.xyz;
    auto on_box = [&](const std::array<double, 3>& p) {
      return p[0] == 0.0 || p[0] == b.nx || p[1] == 0.0 || p[1] == b.ny || p[2] == 0.0 || p[2] == b.nz;
    };
    const std::vector<std::string>& rows = test::block(c.blocks, "c tethra4 elements").lines;
    for (const Rows kind : {COLLAPSED, TETRAHEDRA, HEXAHEDRA}) {
      if (mirror && kind == HEXAHEDRA) continue;
      SCOPED_TRACE(std::string(mirror ? "mirror-handed, " : "deck-handed, ") + std::to_string(b.nz) +
                   " cells deep, " +
                   (kind == COLLAPSED    ? "rows a b c c d d d d"
                    : kind == TETRAHEDRA ? "rows a b c d 0 0 0 0"
                                         : "the hexahedra"));
      test::SpatialCards s;
      s.ipenal = 1;
      s.penalt = 1.0e6;
      s.metod = kind == HEXAHEDRA ? 1 : 4;
      s.value = [&](double, double, double z, int q) { return q == 1 ? z / b.nz : 0.0; };
      std::string d;
      s.head_cards(d, xyz, [&](int n, int q) {
        return q == 4 || q == 5 || on_box(xyz[static_cast<std::size_t>(n - 1)]);
      });
      if (kind == HEXAHEDRA) {
        s.group_cards(d, input.NET, 8);
        for (const std::string& l : test::deck_element_cards(input)) d += l + "\n";
      } else {
        s.group_cards(d, static_cast<int>(rows.size()), 8);
        for (const auto& r : test::int_records(rows)) {
          char line[128];
          if (kind == TETRAHEDRA)
            std::snprintf(line, sizeof line, "%10d%10d%10d%10d%10d%10d%10d%10d%10d%10d", r[0], r[1], r[2], r[3], r[5],
                          0, 0, 0, 0, 1);
          else
            std::snprintf(line, sizeof line, "%10d%10d%10d%10d%10d%10d%10d%10d%10d%10d", r[0], r[1], r[2], r[3],
                          r[4], r[5], r[6], r[7], r[8], 1);
          d += std::string(line) + "\n";
        }
      }
      s.tail_cards(d, xyz, [&](int n, int q) { return q <= 3 && on_box(xyz[static_cast<std::size_t>(n - 1)]); });
      test::write_file("couette.dat", d);
      const int status = test::run_deck_in_process("couette.dat");
      const std::string listing = test::read_text("couette.lst");
      fio::close_all();
      if (kind == COLLAPSED) {
        EXPECT_EQ(status, EXIT_INPUT) << test::tail(listing, 300);
        for (const char* t : {"is a tetrahedron written as a collapsed hexahedron",
                              "solve the hexahedra it was cut from as 8-node rows"})
          EXPECT_NE(listing.find(t), std::string::npos) << test::tail(listing, 300);
        EXPECT_EQ(listing.find("zero volume"), std::string::npos) << test::tail(listing, 300);
        continue;
      }
      if (kind == TETRAHEDRA && b.nz > 1) {
        EXPECT_EQ(status, EXIT_INPUT) << test::tail(listing, 300);
        EXPECT_NE(listing.find("(the mesh does not conform)"), std::string::npos) << test::tail(listing, 300);
        continue;
      }
      ASSERT_EQ(status, EXIT_NORMAL) << test::tail(listing, 300);
      for (std::size_t n = 1; n <= xyz.size(); ++n) {
        EXPECT_NEAR(test::node_value(static_cast<int>(n), 1), xyz[n - 1][2] / b.nz, 1e-7) << "node " << n;
        EXPECT_NEAR(test::node_value(static_cast<int>(n), 2), 0.0, 1e-7) << "node " << n;
      }
    }
  }
}

}  // namespace
}  // namespace golt

namespace golt {
namespace {

// Small cells away from the origin: a box of 10 um cells, and one of 0.5 mm
// cells (a 5 mm box), at x = 0.1 m. In 1PE10.3 (1PE13.5 for MERG09, MERG11)
// the node cards of the 10 um box held hundreds of repeated coordinate
// triples and those of the 0.5 mm box moved nodes by a fifth of a half-cell,
// with status 0 and no word. Read back, the file now holds as many distinct
// nodes as the box at the origin, each where the converter placed it; a box
// of unit cells at the origin keeps its layout (the same file as before).
TEST(MergeConverters, NodeCardsOfSmallCellsFarFromTheOriginReadBack) {
  test::TempDir dir;
  for (int conv = 6; conv <= 12; ++conv) {
    SCOPED_TRACE("MERG" + std::to_string(conv));
    HexMesh unit = test::box_mesh(10, 10, 3);
    const Converted u = convert(conv, unit);
    ASSERT_EQ(u.status, EXIT_NORMAL) << u.console;
    const std::vector<std::string>& unit_lines = test::block(u.blocks, "C NODES").lines;
    // The layout of old: I10, 5I5 and three coordinates of 1X plus 10 (13)
    // columns, and no line about it.
    const std::size_t width = 35 + 3 * (conv == 9 || conv == 11 ? 14 : 11);
    for (const std::string& line : unit_lines) ASSERT_EQ(line.size(), width) << line;
    EXPECT_EQ(u.console.find("THE NODE CARDS ARE WRITTEN IN"), std::string::npos) << u.console;

    for (double h : {1e-5, 5e-4}) {
      SCOPED_TRACE("h = " + std::to_string(h));
      HexMesh m = test::box_mesh(10, 10, 3, 0.1, 0, 0, h, h, h);
      const Converted c = convert(conv, m);
      ASSERT_EQ(c.status, EXIT_NORMAL) << c.console;
      const bool wide = c.console.find("THE NODE CARDS ARE WRITTEN IN 1PE24.16") != std::string::npos;
      // (1PE13.5 holds the 0.5 mm box.)
      if (conv != 9 && conv != 11) { EXPECT_TRUE(wide) << c.console; }
      const auto cards = test::node_cards(test::block(c.blocks, "C NODES").lines);
      ASSERT_EQ(cards.size(), unit_lines.size());
      ASSERT_EQ(c.kept.size(), cards.size());
      std::vector<std::array<double, 3>> distinct;
      for (const NodeCard& card : cards) {
        distinct.push_back(card.xyz);
        const std::array<double, 3>& x = c.kept.at(card.number);
        for (int q = 0; q < 3; ++q)
          if (wide) ASSERT_EQ(card.xyz[q], x[q]) << "node " << card.number;
          else ASSERT_NEAR(card.xyz[q], x[q], 1e-3 * h) << "node " << card.number;
      }
      std::sort(distinct.begin(), distinct.end());
      EXPECT_EQ(std::adjacent_find(distinct.begin(), distinct.end()), distinct.end());
    }
  }
}

}  // namespace
}  // namespace golt

namespace golt {
namespace {

// The added centroid nodes of MERG03 and MERG04 on a 10 x 10 x 3 box: in
// F10.4 the centroids of 10 um and 0.5 mm cells at x = 0.1 m moved by up to
// 5e-5 (4.75 cells of 10 um, whose 1,800 centroids of MERG03 came out at 4
// places; a tenth of a 0.5 mm cell), and
// unit cells at x = 1e5 (beyond the ten columns) came out as asterisks, with status 0 and no word.
// Each card now holds its piece's centroid to 1e-3 of the cell, every one
// apart; unit cells at the origin keep F10.4 and say nothing.
TEST(MergeConverters, CentroidCardsOfMERG03AndMERG04HoldTheirNodes) {
  test::TempDir dir;
  struct Case {
    double x0, h;
    bool wide;  // written in 1PE24.16, said on the console
  } cases[] = {{0.0, 1.0, false}, {0.1, 1e-5, true}, {0.1, 5e-4, true}, {1e5, 1.0, true}};
  for (int conv : {3, 4}) {
    const int pieces = conv == 3 ? 6 : 5;
    const int (*split)[4] = conv == 3 ? SIX_SPLIT_A : FIVE_SPLIT;
    for (const Case& k : cases) {
      SCOPED_TRACE("MERG0" + std::to_string(conv) + ", x0 = " + std::to_string(k.x0) + ", h = " + std::to_string(k.h));
      HexMesh m = test::box_mesh(10, 10, 3, k.x0, 0, 0, k.h, k.h, k.h);
      const HexMesh input = m;
      const Converted c = convert(conv, m);
      ASSERT_EQ(c.status, EXIT_NORMAL) << c.console;
      EXPECT_EQ(c.console.find("MERG0" + std::to_string(conv) + ": THE NODE CARDS ARE WRITTEN IN 1PE24.16: IN F10.4") !=
                    std::string::npos,
                k.wide)
          << c.console;
      const std::vector<std::string>& lines = test::block(c.blocks, "c nodes").lines;
      if (!k.wide) {
        for (const std::string& line : lines) ASSERT_EQ(line.size(), 35u + 3u * 11u) << line;
      }
      const auto cards = test::node_cards(lines);
      ASSERT_EQ(cards.size(), static_cast<std::size_t>(pieces * input.NET));
      std::vector<std::array<double, 3>> distinct;
      for (std::int32_t i = 0; i < input.NET; ++i)
        for (int s = 0; s < pieces; ++s) {
          const NodeCard& card = cards[static_cast<std::size_t>(pieces * i + s)];
          ASSERT_EQ(card.number, input.NP + pieces * i + s + 1);
          for (int q = 0; q < 3; ++q) {
            double g = 0.0;
            for (int j = 0; j < 4; ++j)
              g += input.cord[3 * static_cast<std::size_t>(input.nel[9 * i + split[s][j] - 1] - 1) + q];
            ASSERT_NEAR(card.xyz[q], 0.25 * g, 1e-3 * k.h) << "node " << card.number;
          }
          distinct.push_back(card.xyz);
        }
      std::sort(distinct.begin(), distinct.end());
      EXPECT_EQ(std::adjacent_find(distinct.begin(), distinct.end()), distinct.end());
    }
  }
}

}  // namespace
}  // namespace golt
