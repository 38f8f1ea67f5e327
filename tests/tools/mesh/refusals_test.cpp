// Every fixed layout of the mesh tools one short: the tool refuses with a
// message naming itself and what is missing, the input-error status, and the
// file it would write untouched.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/common_records.hpp"
#include "driver/program_reset.hpp"
#include "tools/mesh/block_fillers.hpp"
#include "tools/mesh/boundary_writers.hpp"
#include "tools/mesh/coincident_merge.hpp"
#include "tools/mesh/deck_writers.hpp"
#include "tools/mesh/flow_switching.hpp"
#include "tools/mesh/half_model.hpp"
#include "tools/mesh/merge_converters.hpp"
#include "tools/mesh/mesh_morphs.hpp"
#include "tools/mesh/mesh_test_support.hpp"
#include "tools/mesh/node_cards.hpp"
#include "tools/mesh/plane_slice.hpp"
#include "tools/mesh/shell_mesh.hpp"
#include "tools/mesh/test_decks.hpp"
#include "tools/mesh/test_fields.hpp"
#include "tools/mesh/valve_switching.hpp"

namespace golt {
namespace {

using test::HexMesh;

// A converter's arguments with work arrays of full size; CHANGE shortens one.
void convert(void (*converter)(MergeArgs&), int conv, HexMesh m,
             const std::function<void(MergeArgs&, std::vector<std::int32_t>&)>& change = {}) {
  // The mesh arrives by value, so a caller can damage its copy freely. The work arrays are laid
  // out for the full mesh first, and the change is applied just before the converter runs, so each
  // case differs from a complete call in one respect.
  test::MergeWork w(conv, m);
  if (change) change(w.args, w.newnum);
  converter(w.args);
}

// A converter run on the 10 x 10 x 1 box whose element 2 names node NODE as
// its third corner.
std::function<void()> corner_beyond(void (*converter)(MergeArgs&), int conv, std::int32_t node) {
  // The captures are copies, because the returned function runs later from the case table, after
  // the arguments of this call are gone. The mesh is also built only then.
  return [=] {
    HexMesh m = test::box_mesh(10, 10, 1);
    // Nine entries an element: element 2 starts at index 9, and its third corner is index 11. The
    // box has 11 x 11 x 2 = 242 nodes, so 243 is the first number beyond the mesh, while 40000000
    // lies far outside it.
    m.nel[9 + 2] = node;
    convert(converter, conv, m);
  };
}

// Nodes are 4 x 29 x 101 = 11,716 and hexahedra 3 x 28 x 100 = 8,400. The WRINPD cases change one
// count or size of this mesh, so it must stay exactly at the node count the tool accepts.
HexMesh wrinpd_mesh() { return test::box_mesh(3, 28, 100); }  // 11,716 nodes, 8,400 hexahedra

// Runs a table of calls, each wrong in one count, extent or node number, and holds them all to the
// same three checks in the loop at the end. A new fixed layout is covered by adding a row; the
// loop needs no change.
TEST(MeshToolRefusals, EachFixedLayoutOneShort) {
  test::TempDir dir;
  struct Case {
    // Shown by SCOPED_TRACE when a check fails, so it should identify the case by itself.
    const char* what;
    const char* file;    // the file the tool writes
    const char* needle;  // in the message after "*** "
    std::function<void()> run;
    // A row with false here must end normally and replace the file; its needle is never looked at,
    // which is why it can be empty.
    bool refused = true;
  };
  const std::vector<Case> cases = {
      {"MERG02 with 99 hexahedra", "MERGE.DAT", "MERG02: the number of hexahedra NET is 99",
       [] { convert(MERG02, 2, test::box_mesh(11, 9, 1)); }},
      {"MERG02 with 115 nodes", "MERGE.DAT", "MERG02: the number of nodes NP is 115",
       [] { convert(MERG02, 2, test::box_mesh(10, 10, 1), [](MergeArgs& a, auto&) { a.NP = 115; }); }},
      {"MERG06 with 231 nodes", "MERGE.DAT", "MERG06: the number of nodes NP is 231",
       [] { convert(MERG06, 6, test::box_mesh(10, 10, 1), [](MergeArgs& a, auto&) { a.NP = 231; }); }},
      {"MERG09 with 99 hexahedra", "MERGE.DAT", "MERG09: the number of hexahedra NET is 99",
       [] { convert(MERG09, 9, test::box_mesh(11, 9, 1)); }},
      {"MERG11 with 99 hexahedra (it writes no face block)", "MERGE.DAT", "",
       [] { convert(MERG11, 11, test::box_mesh(11, 9, 1)); }, false},
      {"MERG07 with seven nodes a column", "MERGE.DAT", "MERG07: NDIM is 7",
       [] { convert(MERG07, 7, test::box_mesh(10, 10, 1), [](MergeArgs& a, auto&) { a.NDIM = 7; }); }},
      {"MERG08 with NEWNUM one short", "MERGE.DAT", "MERG08: NEWNUM holds",
       [] {
         // The span covers the same storage less its last entry, so the declared length is short
         // while the memory behind it is complete.
         convert(MERG08, 8, test::box_mesh(10, 10, 1),
                 [](MergeArgs& a, auto& newnum) { a.NEWNUM = std::span(newnum.data(), newnum.size() - 1); });
       }},
      {"MERG08 with KELEM records one short", "MERGE.DAT", "MERG08: KELEM holds",
       [] {
         // Only the extent of the view shrinks; the records stay in place.
         convert(MERG08, 8, test::box_mesh(10, 10, 1), [](MergeArgs& a, auto&) { a.KELEM.n1 -= 1; });
       }},
      {"MERG08 with XYZ one node short", "MERGE.DAT", "MERG08: XYZ holds",
       [] { convert(MERG08, 8, test::box_mesh(10, 10, 1), [](MergeArgs& a, auto&) { a.XYZ.n2 -= 1; }); }},
      {"MERG05 without hexahedra", "MERGE.DAT", "MERG05: the number of hexahedra NET is 0",
       [] { convert(MERG05, 5, test::box_mesh(10, 10, 1), [](MergeArgs& a, auto&) { a.NET = 0; }); }},
      {"MERG05 with a corner beyond NP", "MERGE.DAT", "MERG05: entry 3 of element 2 is node 243",
       corner_beyond(MERG05, 5, 243)},
      {"MERG03 with a corner beyond NP", "MERGE.DAT", "MERG03: entry 3 of element 2 is node 40000000",
       corner_beyond(MERG03, 3, 40000000)},
      {"MERG04 with a corner beyond NP", "MERGE.DAT", "MERG04: entry 3 of element 2 is node 40000000",
       corner_beyond(MERG04, 4, 40000000)},
      {"MERG01 with a corner beyond NP", "MERGE.DAT", "MERG01: entry 3 of element 2 is node 40000000",
       corner_beyond(MERG01, 1, 40000000)},
      {"WRINPD with 11,715 nodes", "INPUT.DAT", "WRINPD: the number of nodes NP is 11715",
       [] {
         // Together with the next case this brackets the fixed node count: 11,715 and 11,717 must
         // both be refused, so a plain lower or upper limit would fail one of them.
         HexMesh m = wrinpd_mesh();
         WRINPD(m.CORD(), m.NP - 1, m.ID(), m.NEL(), 8, 0, 45);
       }},
      {"WRINPD with 11,717 nodes", "INPUT.DAT", "WRINPD: the number of nodes NP is 11717; the node block takes nodes 1-11716 only",
       [] {
         HexMesh m = wrinpd_mesh();
         // One node added at the origin takes the count to 11,717. It has to come before the views
         // and NP are read in the call below.
         m.add_node(0, 0, 0);
         WRINPD(m.CORD(), m.NP, m.ID(), m.NEL(), 8, m.NET, 45);
       }},
      {"WRINPD with 10,001 elements", "INPUT.DAT", "WRINPD: the number of elements NET is 10001",
       [] {
         HexMesh m = wrinpd_mesh();
         // Each entry is 1, a node that exists, so no row names a node outside the mesh and the
         // element count is what stands out: 9 entries for each of 10,001 rows.
         std::vector<std::int32_t> nel(9 * 10001, 1);
         WRINPD(m.CORD(), m.NP, m.ID(), IView2(nel.data(), 9, 10001), 8, 10001, 45);
       }},
      {"WRINPD with seven nodes a row", "INPUT.DAT", "WRINPD: NDIM is 7",
       [] {
         HexMesh m = wrinpd_mesh();
         // The arrays are the full ones; only the argument 7 disagrees with a hexahedron's eight
         // corners. The other cases with seven nodes a row work the same way.
         WRINPD(m.CORD(), m.NP, m.ID(), m.NEL(), 7, m.NET, 45);
       }},
      {"WRU777 with seven nodes a row", "fort.777", "WRU777: NDIM is 7",
       [] {
         HexMesh m = test::box_mesh(1, 1, 1);
         WRU777(m.CORD(), m.NEL(), 7, m.NP, m.NET, m.ID());
       }},
      {"WRDECK with three nodes a row", "fort.45", "WRDECK: NDIM is 3",
       [] {
         HexMesh m = test::box_mesh(1, 1, 1);
         WRDECK(m.CORD(), m.NP, m.ID(), m.NEL(), 3, m.NET, 45);
       }},
      {"WRINP3 with 13,199 rows", "INPUT.DAT", "WRINP3: the number of element rows of NEL is 13199",
       [] {
         HexMesh m = test::box_mesh(1, 1, 1);
         // Rows of five entries here, not nine, again filled with the valid node 1.
         std::vector<std::int32_t> nel(5 * 13199, 1);
         WRINP3(m.CORD(), 0, 0, IView2(nel.data(), 5, 13199), 4);
       }},
      {"GENRND with W one short", "fort.61", "GENRND: W holds 110010 entries; it needs 110011",
       [] {
         // GENRND's strip has 11 nodes in each of 10,001 rows, 110,011 in all, so this vector
         // lacks exactly the last entry.
         std::vector<std::int32_t> w(110010);
         GENRND(61, w);
       }},
      {"WRMRG0 with NEW one short", "MERGE.DAT", "WRMRG0: NEW holds 7 entries; it needs 8",
       [] {
         HexMesh m = test::box_mesh(1, 1, 1);
         // The unit box has eight nodes and NEW needs one entry for each, so seven is one short.
         // NZAD stays empty and is passed as a view of zero records.
         std::vector<std::int32_t> nw(7), nzad;
         std::int32_t NP = m.NP;
         WRMRG0(m.CORD(), m.NEL(), 8, NP, m.NET, 0, 0, nw, 0, IView2(nzad.data(), 3, 0), {}, 0);
       }},
      {"OGRAN2 with seven nodes a row", "OGRANIC.DAT", "OGRAN2: NDIM is 7",
       [] {
         HexMesh m = test::box_mesh(1, 1, 1);
         std::vector<std::int32_t> mark(8);
         OGRAN2(m.CORD(), m.NEL(), 7, m.NP, m.NET, mark);
       }},
      {"OGRAN1 with a record beyond NP", "OGRANIC.DAT", "OGRAN1: prescribed value 1 names node 9, outside 1..8",
       [] {
         HexMesh m = test::box_mesh(1, 1, 1);
         // A prescribed value is a record of three integers that starts with the node and its
         // degree of freedom. Node 9 does not exist in a box of nodes 1 to 8, while MARK has its
         // full eight entries.
         std::vector<std::int32_t> mark(8), nzad = {9, 1, 1};
         OGRAN1(m.CORD(), m.NEL(), 8, m.NP, m.NET, mark, IView2(nzad.data(), 3, 1), std::vector<double>{2.0}, 1);
       }},
      {"WR3DDT with 2,379 elements", "3D.DAT", "WR3DDT: the number of elements NET is 2379",
       [] {
         HexMesh m = test::box_mesh(1, 1, 1);
         // The rows really exist for the count passed, here 9 x 2379 entries, so the view and NET
         // agree. With the case of 2,381 below, this pins the accepted count to 2,380 from both
         // sides.
         std::vector<std::int32_t> mark(8), nel(9 * 2379, 1);
         WR3DDT(m.CORD(), IView2(nel.data(), 9, 2379), 8, m.NP, 2379, mark);
       }},
      {"WR3DDT with 2,381 elements", "3D.DAT", "WR3DDT: the number of elements NET is 2381; the face search takes elements 1-2380 only",
       [] {
         HexMesh m = test::box_mesh(1, 1, 1);
         std::vector<std::int32_t> mark(8), nel(9 * 2381, 1);
         WR3DDT(m.CORD(), IView2(nel.data(), 9, 2381), 8, m.NP, 2381, mark);
       }},
      {"OGRAN7 with seven nodes a row", "OGRANIC.DAT", "OGRAN7: NDIM is 7",
       [] {
         HexMesh m = test::box_mesh(1, 1, 1);
         // Two entries for each of the eight nodes, the full size, so NDIM remains the one wrong
         // argument.
         std::vector<std::int32_t> w(16);
         OGRAN7(m.CORD(), m.NEL(), 7, m.NP, m.NET, m.ID(), IView2(w.data(), 2, 8), IView2(), {}, 0);
       }},
      {"SHELLG with seven nodes a row", "SHELL.DAT", "SHELLG: NDIM is 7",
       [] {
         HexMesh m = test::box_mesh(1, 1, 1);
         SHELLG(m.CORD(), m.NEL(), 7, m.NP, m.NET, m.ID(), IView2(), 0, 0);
       }},
      {"SHELLG with a wall node at x = 100", "SHELL.DAT", "SHELLG: wall node 2 (100.000000, 0.000000, 0.000000) does not fit",
       [] {
         // The last argument is the spacing in x, which puts node 2 at x = 100. Printed with seven
         // decimals, 100.0000000 takes eleven characters, one more than the ten-character
         // coordinate field of a shell node card.
         HexMesh m = test::box_mesh(1, 1, 1, 0, 0, 0, 100.0);
         // Zero codes fix every velocity and make every node a wall node. Node 1 at the origin
         // fits its card, so node 2 is the first that has to be refused.
         for (auto& i : m.id) i = 0;
         SHELLG(m.CORD(), m.NEL(), 8, m.NP, m.NET, m.ID(), IView2(), 0, 0);
       }},
      {"WRSTRE with a corner beyond NP", "STRE0003.DAT", "WRSTRE: entry 8 of element 1 is node 9",
       [] {
         HexMesh m = test::box_mesh(1, 1, 1);
         // Index 7 is the last corner of the only element, and 9 is one past the eight nodes.
         m.nel[7] = 9;
         // 2 x 6 x 8 = 96, the full size of the view passed below.
         std::vector<double> gnode(96);
         std::vector<std::int32_t> nw(8);
         WRSTRE(m.NP, m.NET, RView3(gnode.data(), 2, 6, 8), m.NEL(), 8, m.CORD(), nw, 3);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The marker is written afresh before every case, since several tools share one file name and
    // an earlier run may have replaced it. Without it, a tool that emptied or created the file
    // before refusing could not be told from one that left it alone.
    test::write_file(c.file, "old\n");
    const test::ToolRun run = test::run_tool(c.run, c.file);
    if (!c.refused) {
      EXPECT_EQ(run.status, EXIT_NORMAL);
      // A normal status alone would also fit a tool that did nothing, so the marker must be gone
      // too.
      EXPECT_NE(run.file, "old\n");
      continue;
    }
    EXPECT_EQ(run.status, EXIT_INPUT);
    // The needle has to follow the stars directly, so the message must begin with the tool's own
    // name. The console text is printed on failure.
    EXPECT_NE(run.console.find(std::string("*** ") + c.needle), std::string::npos) << run.console;
    EXPECT_EQ(run.file, "old\n");
  }
}

// The routines that work in memory: a refusal leaves every array as it was.
struct Arrays {
  // One owner for all the storage the in-memory tools may write. The views passed to them point in
  // here, so comparing two of these objects shows any write.
  std::vector<double> cord, ccord, gnode;
  std::vector<std::int32_t> id, idkod, nel, maxa, mht;
  // Memberwise comparison: vectors must agree in length and in every element, and doubles are
  // compared exactly. A NaN would make even an untouched copy unequal, so the starting values must
  // not contain one.
  bool operator==(const Arrays&) const = default;
};

// Sizes the storage for NP nodes with the given number of entries a node in ID, IDKOD and GNODE.
// Callers pass 11 for the valve tools and 6 for the others, and the views they build must use the
// same number.
Arrays arrays(std::int64_t NP, std::int64_t slots, std::vector<std::int32_t> nel) {
  Arrays a;
  a.cord.resize(3 * static_cast<std::size_t>(NP));
  // The values cycle through 0, 0.5, up to 8.0. As 17 is not a multiple of 3, the pattern shifts
  // from node to node, and a tool that moves or copies nodes changes the array visibly.
  for (std::size_t k = 0; k < a.cord.size(); ++k) a.cord[k] = 0.5 * static_cast<double>(k % 17);
  a.ccord = a.cord;
  a.gnode.assign(2 * static_cast<std::size_t>(slots * NP), 1.0);
  a.id.assign(static_cast<std::size_t>(slots * NP), 0);
  a.idkod = a.id;
  a.nel = std::move(nel);
  a.maxa.assign(4 * static_cast<std::size_t>(NP) + 1, 0);
  a.mht = a.maxa;
  return a;
}

// Fills in a complete set of arguments whose views point into W, so W must outlive the result and
// anything a tool writes lands in W, where the test sees it. Each case then spoils one field. W
// must have been made with 11 entries a node.
ValveArgs valve_args(Arrays& w, std::int32_t NP) {
  ValveArgs v;
  v.ID = IView2(w.id.data(), 11, NP);
  v.IDKOD = IView2(w.idkod.data(), 11, NP);
  v.NP = NP;
  v.GATE = 3;
  v.MAXA = w.maxa;
  v.MHT = w.mht;
  v.NEL = IView2(w.nel.data(), 9, static_cast<std::int64_t>(w.nel.size() / 9));
  // Nine entries an element, so the single hexahedron gives NE = 1.
  v.NE = static_cast<std::int32_t>(w.nel.size() / 9);
  v.NNOD = 8;
  v.CORD = RView2(w.cord.data(), 3, NP);
  v.CCORD = RView2(w.ccord.data(), 3, NP);
  v.GNODE = RView3(w.gnode.data(), 2, 11, NP);
  v.DT = 0.1;
  return v;
}

// Eight corners, 1 to 8, and a ninth entry; every mesh used with it has at least eight nodes.
const std::vector<std::int32_t> HEXAHEDRON = {1, 2, 3, 4, 5, 6, 7, 8, 1};
// A strip of one row of quadrilaterals with W nodes a row.
std::vector<std::int32_t> strip(std::int32_t W, std::int32_t elements) {
  // Entry 4 minus entry 1 is always W. With W = 4 the first row is 1, 2, 6, 5, 1, so a row of the
  // mesh has four nodes and three elements; with W = 1 the first row is 1, 2, 3, 2, 1.
  std::vector<std::int32_t> rows;
  for (std::int32_t e = 1; e <= elements; ++e) rows.insert(rows.end(), {e, e + 1, e + 1 + W, e + W, 1});
  return rows;
}

// These tools write no file, so the proof of a clean refusal is a copy of all arrays taken before
// the call and compared afterwards. A tool that checks its input only after the first write fails
// here even if its message is right.
TEST(MeshToolRefusals, InMemoryToolsChangeNothingBeforeTheyRefuse) {
  struct Case {
    const char* what;
    const char* needle;
    Arrays w;
    std::function<void(Arrays&)> run;
  };
  std::vector<Case> cases;
  cases.push_back({"VALVE1 with 20,815 nodes", "VALVE1: the number of nodes NP is 20815", arrays(20815, 11, HEXAHEDRON),
                   [](Arrays& w) {
                     ValveArgs v = valve_args(w, 20815);
                     VALVE1(v);
                   }});
  cases.push_back({"VALVE2 with 115 nodes", "VALVE2: the number of nodes NP is 115", arrays(115, 11, HEXAHEDRON),
                   [](Arrays& w) {
                     ValveArgs v = valve_args(w, 115);
                     VALVE2(v);
                   }});
  cases.push_back({"VALVE6 with DT = 0", "VALVE6: the time step DT is 0", arrays(116, 11, HEXAHEDRON), [](Arrays& w) {
                     ValveArgs v = valve_args(w, 116);
                     // Replaces the 0.1 set by valve_args; everything else in the call stays
                     // complete.
                     v.DT = 0.0;
                     VALVE6(v);
                   }});
  cases.push_back({"VALVE3 with a record beyond NP", "VALVE3: prescribed value 1 names node 9", arrays(8, 11, HEXAHEDRON),
                   [](Arrays& w) {
                     std::vector<std::int32_t> nzad = {9, 1, 2};
                     ValveArgs v = valve_args(w, 8);
                     v.GATE = 33;
                     // The view points at the local vector above it, which lives until the tool
                     // has returned.
                     v.NZAD = IView2(nzad.data(), 3, 1);
                     v.NUMZAD = 1;
                     VALVE3(v);
                   }});
  cases.push_back({"VALVE5 with six entries a node", "VALVE5: ID holds 6 x 8 entries; it needs 11 x 8",
                   arrays(8, 11, HEXAHEDRON), [](Arrays& w) {
                     ValveArgs v = valve_args(w, 8);
                     // The storage still holds 11 x 8 entries; only the declared shape is
                     // narrower, so the message must come from the extents of the view.
                     v.ID = IView2(w.id.data(), 6, 8);
                     VALVE5(v);
                   }});
  cases.push_back({"BCSWIT with one node a row", "BCSWIT: the first element gives 1 nodes a row",
                   arrays(8, 6, strip(1, 3)), [](Arrays& w) {
                     // Counters local to the case; they are not part of the later comparison.
                     std::int32_t NEQ = 0, NWK = 0;
                     BCSWIT(RView3(w.gnode.data(), 2, 6, 8), IView2(w.id.data(), 6, 8), IView2(w.nel.data(), 5, 3), 3, 8,
                            4, NEQ, NWK, w.mht, w.maxa, 6);
                   }});
  cases.push_back({"BCSWIT with a row cut short", "BCSWIT: the number of elements NET is 5, not a whole number of rows of 3",
                   arrays(20, 6, strip(4, 5)), [](Arrays& w) {
                     std::int32_t NEQ = 0, NWK = 0;
                     // Four nodes a row make three elements a row, and 5 = 3 + 2 leaves the second
                     // row unfinished.
                     BCSWIT(RView3(w.gnode.data(), 2, 6, 20), IView2(w.id.data(), 6, 20), IView2(w.nel.data(), 5, 5), 5,
                            20, 4, NEQ, NWK, w.mht, w.maxa, 6);
                   }});
  cases.push_back({"MOVTST with DT = 0", "MOVTST: the time step DT is 0", arrays(8, 6, {}), [](Arrays& w) {
                     MOVTST(8, RView2(w.ccord.data(), 3, 8), 0.0, 0.0, 1, RView2(w.cord.data(), 3, 8), 1.0, 0);
                   }});
  cases.push_back({"SRTNOD with K = 4", "SRTNOD: K is 4", arrays(8, 6, {}), [](Arrays& w) {
                     SRTNOD(IView2(w.id.data(), 6, 8), RView2(w.cord.data(), 3, 8), 8, 4, RView2(w.ccord.data(), 3, 8));
                   }});
  cases.push_back({"SCATR with a pressure record", "SCATR: prescribed value 1 names degree of freedom 4 of node 2",
                   arrays(8, 6, {}), [](Arrays& w) {
                     // Node 2 is valid, but the array to be filled has three entries a node, so
                     // degree of freedom 4 has no place in it.
                     std::vector<std::int32_t> nzad = {2, 4, 1};
                     SCATR(RView2(w.cord.data(), 3, 8), std::vector<double>{1.0}, IView2(nzad.data(), 3, 1), 1);
                   }});
  cases.push_back({"MORPH2 one node short", "MORPH2: CORD holds 3 x 15806 entries; it needs 3 x 15807",
                   arrays(15806, 6, {}), [](Arrays& w) { MORPH2(RView2(w.cord.data(), 3, 15806), 0); }});
  cases.push_back({"MORPH3 with M = 7", "MORPH3: M is 7", arrays(98, 6, {}),
                   [](Arrays& w) { MORPH3(RView2(w.cord.data(), 3, 98), 98, 7); }});
  // Row 6 of layer 2 would end at node 160 and the mesh stops at 155, so the cut falls inside a
  // row and not between two rows.
  cases.push_back({"MORPH3 with its last layer cut in a row", "MORPH3: row 6 of layer 2 ends at node 160, beyond the 155",
                   arrays(155, 6, {}), [](Arrays& w) { MORPH3(RView2(w.cord.data(), 3, 155), 155, 10); }});
  // A full layer of 25 leaves 15 of the 40 nodes for the last one, five fewer than the morph
  // edits.
  cases.push_back({"MORPH4 with its last layer short", "MORPH4: the last layer holds 15 nodes; the morph edits its first 20",
                   arrays(40, 6, {}), [](Arrays& w) { MORPH4(RView2(w.cord.data(), 3, 40), 40, 5); }});
  cases.push_back({"TUBMOV one node short", "TUBMOV: CORD holds 3 x 7733 entries; it needs 3 x 7734",
                   arrays(7733, 6, {}), [](Arrays& w) {
                     // WALMOT is a global record and outlives the case, so each TUBMOV case sets
                     // both fields itself. The nonzero period here leaves the node count as the
                     // only thing to refuse.
                     WALMOT.MODMOT = 1;
                     WALMOT.TPERM = 1.0;
                     TUBMOV(RView3(w.gnode.data(), 2, 6, 7733), RView2(w.cord.data(), 3, 7733),
                            RView2(w.ccord.data(), 3, 7733), IView2(w.id.data(), 6, 7733), 0.0);
                   }});
  cases.push_back({"TUBMOV with TPERM = 0", "TUBMOV: the period TPERM", arrays(7734, 6, {}), [](Arrays& w) {
                     WALMOT.MODMOT = 1;
                     WALMOT.TPERM = 0.0;
                     TUBMOV(RView3(w.gnode.data(), 2, 6, 7734), RView2(w.cord.data(), 3, 7734),
                            RView2(w.ccord.data(), 3, 7734), IView2(w.id.data(), 6, 7734), 0.0);
                   }});
  cases.push_back({"RNGBLD one node short", "RNGBLD: CORD holds 3 x 7733", arrays(7733, 6, {}),
                   [](Arrays& w) { RNGBLD(RView2(w.cord.data(), 3, 7733)); }});
  cases.push_back({"LAYSHF one node short", "LAYSHF: CORD holds 3 x 7764", arrays(7764, 6, {}),
                   [](Arrays& w) { LAYSHF(RView2(w.cord.data(), 3, 7764)); }});
  cases.push_back({"BLKFL2 with NX = 0", "BLKFL2: NX is 0", arrays(40, 6, {}),
                   [](Arrays& w) { BLKFL2(RView2(w.cord.data(), 3, 40), 0, 0, 5, 0); }});
  // With an offset of 30, node O - 30 is node 0, below the first valid number 1, so the block runs
  // off the low end of the array.
  cases.push_back({"BLKFL3 closing on node 0", "BLKFL3: the wrapped block at offset 30 (node O - 30 included) takes nodes 0..",
                   arrays(80, 6, {}), [](Arrays& w) { BLKFL3(RView2(w.cord.data(), 3, 80), 0, 5, 5, 30); }});
  // 5 x 5 cells have 6 x 6 = 36 nodes. The second block therefore needs nodes 37 to 72, and 71 is
  // one short.
  cases.push_back({"BLKFL1 with its last block beyond NP", "BLKFL1: the block at offset 36 takes nodes 37..72",
                   arrays(71, 6, {}), [](Arrays& w) { BLKFL1(RView2(w.cord.data(), 3, 71), 0, 5, 5, 1); }});
  cases.push_back({"BLKFL5 with NY = 1", "BLKFL5: NY is 1", arrays(1600, 6, {}),
                   [](Arrays& w) { BLKFL5(RView2(w.cord.data(), 3, 1600), 0, 5, 1); }});
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A deep copy, taken before the tool sees the arrays. The case is held by a non-const
    // reference because the tool gets the originals.
    const Arrays before = c.w;
    const test::ToolRun run = test::run_tool([&] { c.run(c.w); });
    EXPECT_EQ(run.status, EXIT_INPUT);
    EXPECT_NE(run.console.find(std::string("*** ") + c.needle), std::string::npos) << run.console;
    EXPECT_TRUE(c.w == before);
  }
  // The TUBMOV cases changed WALMOT, and later tests in the same process would otherwise start
  // from those values.
  reset_common_records();
}

}  // namespace
}  // namespace golt
