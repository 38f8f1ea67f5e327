// The older spatial loops side by side on whole decks run in the TETR3D slot:
// plane Couette flow exact on the three solver paths, the square duct's
// centre velocity under refinement, and the inputs each loop refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "legacy/spatial/hexlp0.hpp"
#include "legacy/spatial/tetlp0.hpp"
#include "legacy/spatial/tetr3o.hpp"
#include "spatial_loop_fixture.hpp"

namespace golt {
namespace {

using test::near;
using test::SpatialDeck;

struct Loop {
  const char* name;
  ElementLoopFn run;
};
const Loop loops[] = {{"TETR3O", TETR3O}, {"TETLP0", TETLP0}, {"HEXLP0", HEXLP0}};

// u = U y / H, v = w = 0 at every node, on the skyline pair, the symmetric
// skyline and the sparse path; no kernel reports a determinant.
TEST(OlderSpatialLoops, CouetteFlowIsExactOnEverySolverPath) {
  const double U = 1.5;
  for (const Loop& l : loops)
    for (auto [sym, spa] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{0, 1}}) {
      SCOPED_TRACE(testing::Message() << l.name << " INDSYM " << sym << " INDSPA " << spa);
      SpatialDeck d = test::couette(U);
      d.dens = 0.0;
      d.indsym = sym;
      d.indspa = spa;
      const test::LoopRun r = test::run_spatial(d, l.run);
      ASSERT_EQ(r.status, 0) << test::tail(r.console);
      EXPECT_FALSE(test::determinant_message(r));
      for (int k = 0; k <= d.nz; ++k)
        for (int j = 0; j <= d.ny; ++j)
          for (int i = 0; i <= d.nx; ++i) {
            const int n = d.node(i, j, k);
            EXPECT_NEAR(r.at(n, 1), U * d.y(j) / d.Ly, 1e-7);
            EXPECT_NEAR(r.at(n, 2), 0.0, 1e-7);
            EXPECT_NEAR(r.at(n, 3), 0.0, 1e-7);
          }
    }
}

// Fully developed flow in the unit square duct driven by GX = 1 (mu = 1):
// the centre velocity of the series solution is 0.0736714. Two cells along
// the duct of length 2/n, n cells a side: the error falls under refinement
// and is small on the finer mesh.
double centre_velocity(ElementLoopFn loop, int n) {
  SpatialDeck d = test::square_duct(4, n, 2, 2.0 / n, false);
  d.gx = 1.0;
  d.indspa = 1;
  const test::LoopRun r = test::run_spatial(d, loop);
  EXPECT_EQ(r.status, 0) << test::tail(r.console);
  if (r.status != 0) return NAN;
  return r.at(d.node(1, n / 2, n / 2), 1);
}

TEST(OlderSpatialLoops, SquareDuctCentreVelocityConverges) {
  const double exact = 0.0736714;
  for (const Loop& l : loops) {
    if (l.run == TETR3O) continue;  // TETR3D's own duct covers the same form
    SCOPED_TRACE(l.name);
    const double coarse = std::fabs(centre_velocity(l.run, 4) - exact);
    const double fine = std::fabs(centre_velocity(l.run, 8) - exact);
    std::printf("%s square duct centre velocity error: 4 cells %.3g %%, 8 cells %.3g %%\n", l.name,
                100 * coarse / exact, 100 * fine / exact);
    EXPECT_LT(fine, coarse);
    EXPECT_LT(fine, 0.05 * exact);
  }
}

struct Refusal {
  const char* what;
  ElementLoopFn loop;
  SpatialDeck deck;
  const char* message;
};

TEST(OlderSpatialLoops, RefusedInputsStopWithAMessage) {
  SpatialDeck mixed11;
  mixed11.kind = 11;
  mixed11.nx = mixed11.ny = mixed11.nz = 1;
  mixed11.penalt = 0.5;
  SpatialDeck ten = test::couette(1.0);
  ten.kind = 10;
  ten.nx = ten.ny = ten.nz = 1;
  SpatialDeck mixed4 = test::couette(1.0);
  mixed4.nx = mixed4.ny = mixed4.nz = 1;
  mixed4.ipenal = 0;
  mixed4.penalt = 0.0;
  mixed4.material = 0;
  SpatialDeck no_viscosity = test::couette(1.0);
  no_viscosity.nx = no_viscosity.ny = no_viscosity.nz = 1;
  no_viscosity.visc = 0.0;
  no_viscosity.dens = 0.0;
  Refusal cases[] = {
      {"TETR3O: mixed 11-node cells", TETR3O, mixed11, "PENALTY FORM ONLY"},
      {"TETLP0: 10-node cells", TETLP0, ten, "TAKES 4-NODE"},
      {"TETLP0: no penalty", TETLP0, mixed4, "PENALT"},
      {"TETLP0: singular generated block", TETLP0, no_viscosity, "SINGULAR"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.what);
    const test::LoopRun r = test::run_spatial(c.deck, c.loop);
    EXPECT_NE(r.status, 0);
    EXPECT_NE((r.console + r.listing).find(c.message), std::string::npos) << test::tail(r.console + r.listing);
  }
}

}  // namespace
}  // namespace golt
