// Tetrahedral decks that the program refuses at input, each with a message
// naming the field, card or element at fault, the input-error status and no
// iteration: one table of cases on small box decks of every kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "support/spatial_deck.hpp"
#include "support/test_support.hpp"

namespace golt {
namespace {

using test::SpatialDeck;

struct Refused {
  const char* what;
  std::function<void(SpatialDeck&)> edit;
  const char* says;
};

SpatialDeck small(int kind, bool mixed) {
  SpatialDeck d;
  d.kind = kind;
  d.nx = d.ny = d.nz = 1;
  d.ipenal = mixed ? 0 : 1;
  d.penalt = mixed ? 0.0 : 1.0e6;
  d.material = mixed ? 0 : 1;
  // The temperature too, so that the decks with heat have its level fixed.
  d.fixed = [](double x, double, double, int dof) { return (dof <= 3 || dof == 5) && x < 1e-12; };
  return d;
}

TEST(TetrahedralInput, RefusedDecksNameWhatIsWrong) {
  const Refused cases[] = {
      {"11-node cells in the mixed form", [](SpatialDeck& d) { d = small(11, true); },
       "11-NODE TETRAHEDRA HAVE NO MIXED FORM"},
      {"5-node cells under the segregated method",
       [](SpatialDeck& d) {
         d = small(5, true);
         d.metod = 4;
       },
       "5-NODE TETRAHEDRA ARE SOLVED BY THE COUPLED METHOD ONLY (METOD=1), NOT METOD=4"},
      {"a penalty run with free pressures",
       [](SpatialDeck& d) {
         d = small(10, false);
         d.ipenal = 0;
       },
       "HAS A FREE PRESSURE (CODE 4 = 0): SET IPENAL=1, OR LEAVE PENALT BLANK OR AT MOST 1 FOR THE MIXED "
       "FORM"},
      {"a free pressure on the bubble node of 5-node cells",
       [](SpatialDeck& d) {
         d = small(5, true);
         d.free_pressure_at = d.grid_nodes() + 3;
       },
       "no pressure function of 5-node tetrahedra belongs to it (pressures live at the corners; it is the "
       "velocity bubble (the fifth node) of element 3)"},
      {"a free pressure on an edge node of 10-node cells",
       [](SpatialDeck& d) {
         d = small(10, true);
         d.free_pressure_at = d.node(1, 0, 0);
       },
       "NODE-CARD, field CODE 4: node 2 has a free pressure (code 4 = 0), but no pressure function of 10-node "
       "tetrahedra belongs to it (pressures live at the corners; it is an edge node of element 1)"},
      {"a traction record on 11-node cells",
       [](SpatialDeck& d) {
         d = small(11, false);
         d.tractions = d.face_records([](int i, int, int) { return i == 0; });
       },
       "11-node tetrahedra have no face integral"},
      {"a traction record on no face of its element",
       [](SpatialDeck& d) {
         d = small(10, false);
         d.tractions = d.face_records([](int i, int, int) { return i == 0; });
         // A boundary face belongs to one cell only.
         d.tractions[0][0] = d.tractions[0][0] % d.net() + 1;
       },
       "are not the three corners of one face of element"},
      {"a traction record naming an edge node",
       [](SpatialDeck& d) {
         d = small(10, false);
         d.tractions = d.face_records([](int i, int, int) { return i == 0; });
         d.tractions[0][2] = d.node(0, 1, 0);
       },
       "are not the three corners of one face"},
      {"a traction record with a fourth node",
       [](SpatialDeck& d) {
         d = small(4, false);
         d.tractions = d.face_records([](int i, int, int) { return i == 0; });
         d.tractions[0][4] = d.node(1, 1, 1);
       },
       "NODE 4"},
      {"the symmetric solver with a face load on free velocities",
       [](SpatialDeck& d) {
         d = small(10, true);
         d.indsym = 1;
         d.tractions = d.face_records([&d](int i, int, int) { return i == d.m() * d.nx; });
       },
       "SURFACE-TRACTION-CARD 1 (ELEMENT "},
      {"10-node cells with their corners in the linear cells' order",
       [](SpatialDeck& d) {
         d = small(10, false);
         d.flip = true;
       },
       "inverted: nodes 1, 2, 3 run counter-clockwise seen from node 4"},
      {"11-node cells under the segregated method",
       [](SpatialDeck& d) {
         d = small(11, true);
         d.metod = 4;
       },
       "11-NODE TETRAHEDRA HAVE NO SEGREGATED PASSES (METOD=4)"},
      {"a traction record on a face that two cells share",
       [](SpatialDeck& d) {
         d = small(4, false);
         const auto cells = d.cells();
         static constexpr int faces[4][3] = {{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}};
         for (const auto& f : faces) {
           int shared = 0;
           for (const auto& c : cells)
             shared += std::count_if(c.n, c.n + 4, [&](int m) {
                         return m == cells[0].n[f[0]] || m == cells[0].n[f[1]] || m == cells[0].n[f[2]];
                       }) == 3;
           if (shared == 2) {
             d.tractions = {{1, cells[0].n[f[0]], cells[0].n[f[1]], cells[0].n[f[2]], 0, 1, 1, 1}};
             break;
           }
         }
         ASSERT_EQ(d.tractions.size(), 1u);
       },
       "is shared by element"},
      {"5-node cells with inverted corners",
       [](SpatialDeck& d) {
         d = small(5, true);
         d.flip = true;
       },
       "inverted: nodes 1, 2, 3 run clockwise seen from node 4"},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.what);
    SpatialDeck d;
    c.edit(d);
    test::TempDir dir;
    test::write_file(dir / "golt.dat", d.text());
    const test::RunResult r = test::run_golt(dir.path(), "\n\n\n", 30);
    const std::string all = r.out + r.err;
    EXPECT_EQ(r.status, 2) << all;
    EXPECT_NE(all.find(c.says), std::string::npos) << all;
    EXPECT_EQ(all.find("ITER="), std::string::npos) << all;
  }
}

// The penalty form of 4-node cells is right only in straight flow on a
// regular mesh, that of 10-node cells
// is of low order in the constraint, and on no tetrahedron does it give a
// usable pressure: a check-only run of any such deck says so on the console
// and the listing, naming the kind and PENALT, with the measured figures,
// and points to the mixed form of 10-node cells. Neither the mixed form nor
// a heat-only run is warned of.
TEST(TetrahedralInput, PenaltyFormOfTetrahedraIsWarnedOfAtInput) {
  struct Case {
    int kind;
    bool mixed;
    int indfl;
    const char* says;  // nullptr: no warning
  } const cases[] = {
      {4, false, 1, "4-NODE TETRAHEDRA IN THE PENALTY FORM (PENALT=1.000E+06) GO WRONG BUT IN STRAIGHT FLOW ON A REGULAR MESH"},
      {10, false, 0,
       "10-NODE TETRAHEDRA IN THE PENALTY FORM (PENALT=1.000E+06) ARE OF LOW ORDER IN THE CONSTRAINT"},
      {11, false, 1, "11-NODE TETRAHEDRA IN THE PENALTY FORM (PENALT=1.000E+06) GIVE THE VELOCITIES BUT NO PRESSURE"},
      {10, true, 1, nullptr},
      {4, false, 2, nullptr},
      {11, false, 2, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " nodes, mixed " << c.mixed << ", INDFL " << c.indfl);
    SpatialDeck d = small(c.kind, c.mixed);
    d.indfl = c.indfl;
    d.irest = 0;
    test::TempDir dir;
    test::write_file(dir / "golt.dat", d.text());
    const test::RunResult r = test::run_golt(dir.path(), "\n\n\n", 30);
    EXPECT_EQ(r.status, 0) << r.out + r.err;
    const std::string listing = test::read_file(dir / "golt.lst");
    for (const std::string& text : {r.out, listing}) {
      if (c.says) {
        EXPECT_NE(text.find(c.says), std::string::npos) << text;
        EXPECT_NE(text.find("THE PRESSURE OF THE PENALTY FORM ON TETRAHEDRA IS NOT USABLE"), std::string::npos)
            << text;
        EXPECT_NE(text.find("USE 10-NODE CELLS IN THE MIXED FORM"), std::string::npos) << text;
        if (c.kind == 11) {
          EXPECT_NE(text.find("THEIR VELOCITIES ARE NOT EXACT WHERE THE PRESSURE VARIES, BUT CONVERGE WITH THE MESH"),
                    std::string::npos)
              << text;
        }
      } else {
        EXPECT_EQ(text.find("PENALTY FORM"), std::string::npos) << text;
      }
    }
  }
}

}  // namespace
}  // namespace golt
