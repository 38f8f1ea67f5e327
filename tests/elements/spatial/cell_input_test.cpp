// Input of 6- and 8-node spatial tables: tetrahedron rows (zero words) are
// read in the cell-loop runs and walked past by every routine at input
// (profile, wall-face count, graphics file); what the loop of the run cannot
// take is refused before any step, naming the element or the field, with
// exit status 2.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/hexa_deck.hpp"
#include "support/test_support.hpp"

namespace golt {
namespace {

using test::HexaDeck;

test::RunResult run(const HexaDeck& d, test::TempDir& dir) {
  test::write_file(dir / "golt.dat", d.text());
  return test::run_golt(dir.path(), "\n\n\n", 60);
}

// The cell loop of 8-node tables cuts its prisms into 4-node tetrahedra in
// the penalty form, whose pressure is not usable: the input says so, on the
// console and the listing, check-only runs too; hexahedra in the penalty
// form (their pressure is sound) and 6-node tables are not warned of.
TEST(CellInput, TablesAreReadWithTheRowsTheirLoopTakes) {
  struct Case {
    const char* what;
    int nodes, metod;
    double penalt;
    bool warned = false;  // of the cells' pressure
  } cases[] = {
      {"8-node cells, segregated penalty run", 8, 4, 1.0e6, true},
      {"6-node cells", 6, 4, 0.0},
      {"21-node hexahedra (continuation cards), no zero words", 21, 1, 1.0e6},
      {"8-node hexahedra in the penalty form", 8, 1, 1.0e6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HexaDeck d;
    d.nx = 2, d.ny = 1, d.nz = 1;
    d.nodes = c.nodes;
    d.metod = c.metod;
    d.penalt = c.penalt;
    d.ipenal = c.penalt > 0 ? 1 : 0;
    d.irest = 0;  // check-only: the input part alone
    d.fixed = [](double, double, double, int q) { return q <= 3; };
    if (c.nodes != 21 && c.metod == 4) d.edit_rows = [&c](std::vector<std::vector<int>>& r) {
      if (c.nodes == 8) {
        r[0][3] = r[0][2];
        r[0][7] = r[0][6];
      }
      // Second row: the tetrahedron on its words 2, 1, 3 and 5 (positive).
      std::swap(r[1][0], r[1][1]);
      r[1][3] = r[1][4];
      for (int w = 4; w < c.nodes; ++w) r[1][w] = 0;
    };
    test::TempDir dir;
    const test::RunResult r = run(d, dir);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    for (const std::string& text : {r.out, test::read_file(dir / "golt.lst")}) {
      const bool warned =
          text.find(" *** WARNING: PRISM AND TETRAHEDRON ROWS IN THE PENALTY FORM (PENALT=1.000E+06) GIVE THE "
                    "VELOCITIES, BUT A PRESSURE ONLY WHERE IT IS UNIFORM:") != std::string::npos;
      EXPECT_EQ(warned, c.warned) << text;
      if (c.warned) {
        EXPECT_NE(text.find("THE PRESSURE OF THE PENALTY FORM ON TETRAHEDRA IS NOT USABLE"), std::string::npos);
        EXPECT_NE(text.find("FOR PRESSURES USE 8-NODE HEXAHEDRA (METOD=1)"), std::string::npos);
      }
      EXPECT_EQ(test::occurrences(text, "WARNING"), c.warned ? 1 : 0) << text;
    }
  }
}

TEST(CellInput, RowsAndGroupsTheLoopCannotTakeAreRefused) {
  struct Case {
    const char* what;
    std::function<void(HexaDeck&)> edit;
    std::vector<const char*> says;  // texts of the message
  } cases[] = {
      {"a hexahedron in the segregated cell loop",
       [](HexaDeck& d) { d.metod = 4; },
       {"ELEMENT-CARD", "NODE 4", "element 1", "lose two nodes"}},
      {"a tetrahedron row in the hexahedron loop",
       [](HexaDeck& d) {
         d.edit_rows = [](std::vector<std::vector<int>>& r) {
           for (int w = 4; w < 8; ++w) r[1][w] = 0;
         };
       },
       {"ELEMENT-CARD", "NODE 5", "element 2"}},
      {"a hexahedron material outside the table",
       [](HexaDeck& d) { d.material = 2; },
       {"ELEMENT-CARD", "MATERIAL (FIELD 10)", "material 2 is outside 1..1"}},
      // The explicit-implicit step and the moving-mesh loop take the last
      // material's values, but a word outside the table is refused there
      // too (it had run under METOD = 2 with status 0).
      {"a hexahedron material outside the table under the explicit-implicit method",
       [](HexaDeck& d) {
         d.material = 2;
         d.metod = 2, d.nstac = 0, d.ipenal = 0, d.penalt = 0.0;
       },
       {"ELEMENT-CARD", "MATERIAL (FIELD 10)", "material 2 is outside 1..1"}},
      {"a hexahedron material outside the table in the moving-mesh loop",
       [](HexaDeck& d) {
         d.material = 2;
         d.iale = 2;
       },
       {"ELEMENT-CARD", "MATERIAL (FIELD 10)", "material 2 is outside 1..1"}},
      {"an inverted hexahedron",
       [](HexaDeck& d) {
         d.edit_rows = [](std::vector<std::vector<int>>& r) {
           for (int w = 0; w < 4; ++w) std::swap(r[0][w], r[0][w + 4]);
         };
       },
       {"ELEMENT-CARD, element 1", "inverted or collapsed hexahedron"}},
      {"6-node cells outside the segregated method",
       [](HexaDeck& d) {
         d.nodes = 6;
         d.penalt = 0.0;
         d.ipenal = 0;
       },
       {"INPUT ERROR", "NP2DMX=6", "NO STABLE MIXED FORM", "UNDER METOD=1", "8-NODE ROWS", "METOD=4"}},
      {"6-node cells under the segregated method (their coupled check is singular)",
       [](HexaDeck& d) {
         d.nodes = 6;
         d.penalt = 0.0;
         d.ipenal = 0;
         d.metod = 4;
         d.relaxw = 0.5;
       },
       {"INPUT ERROR", "NP2DMX=6", "NO STABLE MIXED FORM", "8-NODE ROWS", "METOD=4"}},
      {"a free pressure in the segregated cell loop",
       [](HexaDeck& d) {
         d.metod = 4;
         d.relaxw = 0.5;
         d.ipenal = 0;
         d.free_pressure = [](double x, double, double) { return x == 0.0; };
         d.own_rows = test::prism_rows(d);
       },
       {"INPUT ERROR", "NODE 1 HAS A FREE PRESSURE", "CELL LOOP WEDS3D"}},
      {"surface tractions in the hexahedron loop",
       [](HexaDeck& d) {
         const auto r = d.rows();
         d.tractions.push_back({1, r[0][0], r[0][1], r[0][2], r[0][3], 1, 1, 1});
       },
       {"INPUT ERROR", "SURFACE-TRACTION"}},
      {"surface tractions in the segregated cell loop (the load was dropped)",
       [](HexaDeck& d) {
         d.metod = 4;
         d.relaxw = 0.5;
         d.own_rows = test::prism_rows(d);
         const auto r = d.own_rows;
         d.tractions.push_back({1, r[0][0], r[0][1], r[0][4], r[0][5], 1, 1, 1});
       },
       {"INPUT ERROR", "THE CELL LOOP WEDS3D APPLIES NO SURFACE TRACTIONS"}},
      {"a free pressure in the penalty form",
       [](HexaDeck& d) {
         d.ipenal = 0;  // (IPENAL = 1 would fix every pressure itself)
         d.free_pressure = [](double x, double, double) { return x == 0.0; };
       },
       {"INPUT ERROR", "NODE 1 HAS A FREE PRESSURE"}},
      {"a free pressure in the penalty form under the explicit-implicit method",
       [](HexaDeck& d) {
         d.ipenal = 0;
         d.metod = 2;
         d.nstac = 0;
         d.free_pressure = [](double x, double, double) { return x == 0.0; };
       },
       {"INPUT ERROR", "NODE 1 HAS A FREE PRESSURE", "THE EXPLICIT-IMPLICIT STEP (METOD=2)", "PENALT=0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HexaDeck d;
    d.nx = 2, d.ny = 1, d.nz = 1;
    d.fixed = [](double, double, double, int q) { return q <= 3; };
    c.edit(d);
    test::TempDir dir;
    const test::RunResult r = run(d, dir);
    EXPECT_EQ(r.status, 2) << r.out << r.err;
    for (const char* s : c.says) EXPECT_NE((r.out + r.err).find(s), std::string::npos) << s << "\n" << r.out << r.err;
  }
}

}  // namespace
}  // namespace golt
