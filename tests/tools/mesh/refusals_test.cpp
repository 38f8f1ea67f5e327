// Every fixed layout of the mesh tools one short: the tool refuses with a
// message naming itself and what is missing, the input-error status, and the
// file it would write untouched.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tools/mesh/coincident_merge.hpp"
#include "tools/mesh/deck_writers.hpp"
#include "tools/mesh/merge_converters.hpp"
#include "tools/mesh/mesh_test_support.hpp"
#include "tools/mesh/test_decks.hpp"

namespace golt {
namespace {

using test::HexMesh;

// A converter's arguments with work arrays of full size; CHANGE shortens one.
void convert(void (*converter)(MergeArgs&), int conv, HexMesh m,
             const std::function<void(MergeArgs&, std::vector<std::int32_t>&)>& change = {}) {
  test::MergeWork w(conv, m);
  if (change) change(w.args, w.newnum);
  converter(w.args);
}

HexMesh wrinpd_mesh() { return test::box_mesh(3, 28, 100); }  // 11,716 nodes, 8,400 hexahedra

TEST(MeshToolRefusals, EachFixedLayoutOneShort) {
  test::TempDir dir;
  struct Case {
    const char* what;
    const char* file;    // the file the tool writes
    const char* needle;  // in the message after "*** "
    std::function<void()> run;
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
         convert(MERG08, 8, test::box_mesh(10, 10, 1),
                 [](MergeArgs& a, auto& newnum) { a.NEWNUM = std::span(newnum.data(), newnum.size() - 1); });
       }},
      {"MERG08 with KELEM records one short", "MERGE.DAT", "MERG08: KELEM holds",
       [] {
         convert(MERG08, 8, test::box_mesh(10, 10, 1), [](MergeArgs& a, auto&) { a.KELEM.n1 -= 1; });
       }},
      {"MERG08 with XYZ one node short", "MERGE.DAT", "MERG08: XYZ holds",
       [] { convert(MERG08, 8, test::box_mesh(10, 10, 1), [](MergeArgs& a, auto&) { a.XYZ.n2 -= 1; }); }},
      {"MERG05 with a corner beyond NP", "MERGE.DAT", "MERG05: entry 3 of element 2 is node 243",
       [] {
         HexMesh m = test::box_mesh(10, 10, 1);
         m.nel[9 + 2] = 243;
         convert(MERG05, 5, m);
       }},
      {"WRINPD with 11,715 nodes", "INPUT.DAT", "WRINPD: the number of nodes NP is 11715",
       [] {
         HexMesh m = wrinpd_mesh();
         WRINPD(m.CORD(), m.NP - 1, m.ID(), m.NEL(), 8, 0, 45);
       }},
      {"WRINPD with 11,717 nodes", "INPUT.DAT", "WRINPD: the number of nodes NP is 11717; the node block takes nodes 1-11716 only",
       [] {
         HexMesh m = wrinpd_mesh();
         m.add_node(0, 0, 0);
         WRINPD(m.CORD(), m.NP, m.ID(), m.NEL(), 8, m.NET, 45);
       }},
      {"WRINPD with 10,001 elements", "INPUT.DAT", "WRINPD: the number of elements NET is 10001",
       [] {
         HexMesh m = wrinpd_mesh();
         std::vector<std::int32_t> nel(9 * 10001, 1);
         WRINPD(m.CORD(), m.NP, m.ID(), IView2(nel.data(), 9, 10001), 8, 10001, 45);
       }},
      {"WRINPD with seven nodes a row", "INPUT.DAT", "WRINPD: NDIM is 7",
       [] {
         HexMesh m = wrinpd_mesh();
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
         std::vector<std::int32_t> nel(5 * 13199, 1);
         WRINP3(m.CORD(), 0, 0, IView2(nel.data(), 5, 13199), 4);
       }},
      {"GENRND with W one short", "fort.61", "GENRND: W holds 110010 entries; it needs 110011",
       [] {
         std::vector<std::int32_t> w(110010);
         GENRND(61, w);
       }},
      {"WRMRG0 with NEW one short", "MERGE.DAT", "WRMRG0: NEW holds 7 entries; it needs 8",
       [] {
         HexMesh m = test::box_mesh(1, 1, 1);
         std::vector<std::int32_t> nw(7), nzad;
         std::int32_t NP = m.NP;
         WRMRG0(m.CORD(), m.NEL(), 8, NP, m.NET, 0, 0, nw, 0, IView2(nzad.data(), 3, 0), {}, 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::write_file(c.file, "old\n");
    const test::ToolRun run = test::run_tool(c.run, c.file);
    if (!c.refused) {
      EXPECT_EQ(run.status, EXIT_NORMAL);
      EXPECT_NE(run.file, "old\n");
      continue;
    }
    EXPECT_EQ(run.status, EXIT_INPUT);
    EXPECT_NE(run.console.find(std::string("*** ") + c.needle), std::string::npos) << run.console;
    EXPECT_EQ(run.file, "old\n");
  }
}

}  // namespace
}  // namespace golt
