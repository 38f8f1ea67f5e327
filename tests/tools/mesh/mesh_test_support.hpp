// Helpers of the mesh-tool tests: running a tool that ends the run, meshes
// of hexahedra as the input reader holds them, the blocks of a fragment, and
// the read-back of a fragment in this program's own deck.
//
// Read-back: the caller hands over the node, element, prescribed-value and
// surface-traction cards of a deck (fragment records as they were written,
// labels dropped); read_back splices them into a check-only deck (IREST = 0)
// of one element group, runs it in process and reads back what the deck
// reader took: the node coordinates from the graphics file (nodes dataset,
// 14 digits), the codes from its constraint dataset, and the element rows
// from the listing's element echo (spatial) or the graphics file's element
// dataset (plane quadrilaterals, whose listing echo has 5-column fields).
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/platform/stop.hpp"
#include "base/platform/units.hpp"
#include "base/work_array.hpp"
#include "tools/mesh/merge_converters.hpp"
#include "support/test_support.hpp"

namespace golt::test {

// The whole file ("" when it cannot be read).
std::string read_text(const std::string& path);

// Runs a tool that ends the run. The status is that of the RunStop it ends
// with (-1 when it returns); FILE (when given) is read as it stands on disk
// before any unit is closed, so a file the tool leaves open must be complete;
// CONSOLE holds what it wrote on the console. Every unit is closed
// afterwards, as at the end of a run.
struct ToolRun {
  int status = -1;
  std::string file;
  std::string console;
};
template <class F>
ToolRun run_tool(F&& tool, const std::string& file = "") {
  ToolRun r;
  ::testing::internal::CaptureStdout();
  try {
    tool();
  } catch (const RunStop& stop) {
    r.status = stop.status;
  }
  std::fflush(stdout);
  r.console = ::testing::internal::GetCapturedStdout();
  if (!file.empty()) r.file = read_text(file);
  fio::close_all();
  return r;
}

// A mesh of 8-node hexahedra as the input reader holds it: CORD(3, NP),
// NEL(9, NET), ID(6, NP) (equation numbers; 0 for a fixed degree of freedom).
struct HexMesh {
  std::int32_t NP = 0, NET = 0;
  std::vector<double> cord;
  std::vector<std::int32_t> nel, id;

  RView2 CORD() { return RView2(cord.data(), 3, NP); }
  IView2 NEL() { return IView2(nel.data(), 9, NET); }
  IView2 ID() { return IView2(id.data(), 6, NP); }
  std::int32_t add_node(double x, double y, double z);
  void add_hexahedron(const std::array<std::int32_t, 8>& corners);
};

// Cards of the mesh in the deck's layouts: free-layout node cards with every
// digit kept and every code free; element cards (10I10) with material 1.
std::vector<std::string> deck_node_cards(const HexMesh& m);
std::vector<std::string> deck_element_cards(const HexMesh& m);

// The arguments of a MERGE.DAT converter for mesh M, with work arrays of
// the sizes its header gives (converters 6-12; the plain ones need none).
struct MergeWork {
  std::vector<std::int32_t> newnum, kelem, kod, nodord;
  std::vector<double> xyz;
  MergeArgs args;
  MergeWork(int conv, HexMesh& m);
};

// A box of nx x ny x nz hexahedra of sides hx, hy, hz with its low corner at
// (x0, y0, z0); nodes layer by layer from the bottom (x fastest), hexahedra
// likewise; corners 1-2-3-4 on the lower face counter-clockwise seen from
// above, 5-8 above them. Every degree of freedom free (equation numbers 1, 2,
// ...).
HexMesh box_mesh(int nx, int ny, int nz, double x0 = 0, double y0 = 0, double z0 = 0, double hx = 1,
                 double hy = 1, double hz = 1);
// Two boxes meshed apart: B's nodes and hexahedra appended after A's, B's
// nodes numbered on from A's, none shared (the copies on a common face are
// B's own nodes). MOVE(x, y, z) may shift B's nodes before they are added.
HexMesh side_by_side(const HexMesh& a, const HexMesh& b,
                     void (*move)(double& x, double& y, double& z, double shift) = nullptr, double shift = 0.0);

// Signed volume of a tetrahedron (positive when a, b, c run counter-clockwise
// seen from d, the orientation the deck accepts) and of a
// hexahedron (the sum of its six-split pieces, positive for the corner order
// of box_mesh).
double tet_volume(const double* a, const double* b, const double* c, const double* d);
double hex_volume(const std::array<std::array<double, 3>, 8>& X);

std::vector<std::string> lines_of(const std::string& text);

// The blocks of a fragment: each label line (free layout: a blank, then a
// letter) with the records after it up to the next label.
struct Block {
  std::string label;
  std::vector<std::string> lines;
};
std::vector<Block> fragment_blocks(const std::string& text);
// The block with this label (the text after the leading blank); fails the
// test and returns an empty block when there is none.
const Block& block(const std::vector<Block>& blocks, const std::string& label);

// Nodes of a fragment's node cards, by number: position and codes as written.
struct NodeCard {
  std::int32_t number = 0;
  std::array<std::int32_t, 5> codes{};
  std::array<double, 3> xyz{};
};
// Reads free-layout node cards (number, five codes, three coordinates).
std::vector<NodeCard> node_cards(const std::vector<std::string>& lines);
// Integers of 10-column fields, one vector a record.
std::vector<std::vector<std::int32_t>> int_records(const std::vector<std::string>& lines, int width = 10);

struct ReadBackDeck {
  int NETIP = 3;                        // 2 plane, 3 spatial
  int NP2DMX = 4;                       // nodes per element
  int NET = 0;                          // elements (their cards may take two records each)
  int time_functions = 1;               // time functions the prescribed values may name
  double PENALT = 0.0;                  // the group's form: 0 mixed, 1E6 penalty
  std::vector<std::string> nodes;       // node cards
  std::vector<std::string> elements;    // element cards
  std::vector<std::string> prescribed;  // prescribed-value cards
  std::vector<std::string> tractions;   // surface-traction cards
};

struct ReadBack {
  int status = -1;                                 // of the check-only run
  std::int32_t NP = 0, NET = 0;                    // nodes and element rows read back
  std::vector<std::array<double, 3>> xyz;          // by node number - 1
  std::vector<std::array<int, 6>> fixed;           // 1 where a degree of freedom has no equation
  std::vector<std::vector<std::int32_t>> rows;     // element nodes, by element number - 1
  std::string listing;
};

// Runs the deck in the current directory (a test::TempDir).
ReadBack read_back(const ReadBackDeck& deck);

}  // namespace golt::test
