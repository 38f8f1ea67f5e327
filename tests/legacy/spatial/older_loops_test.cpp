// The older spatial loops side by side on whole decks run in the TETR3D slot:
// plane Couette flow exact on the three solver paths, the square duct's
// centre velocity under refinement, and the inputs each loop refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "base/common_records.hpp"
#include "base/platform/stop.hpp"
#include "base/platform/units.hpp"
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
      // HEXLP0's whole-tetrahedron term weighs 8e4 PENALT: a smaller factor
      // keeps its matrix as well conditioned as the others'.
      if (l.run == HEXLP0) d.penalt = 100.0;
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

// What a refused call left: whether it stopped with a non-zero status, and
// its console and listing text.
struct Outcome {
  bool stopped = false;
  std::string text;
};

Outcome deck_outcome(const SpatialDeck& d, ElementLoopFn loop) {
  const test::LoopRun r = test::run_spatial(d, loop);
  return {r.status != 0, r.console + r.listing};
}

// A loop called directly on a step whose control blocks say what the input
// would refuse; the loops stop before they read any array.
Outcome direct_outcome(ElementLoopFn loop, int ndim, int ndes, double penalt, int iale = 0) {
  ICONTR ic{};
  RCONTR rc{};
  ic.NDIM = ndim;
  ic.NDES = ndes;
  rc.PENALT = penalt;
  const int saved = ANCTRL.IALE;
  ANCTRL.IALE = iale;
  StepContext s;
  s.ic = &ic;
  s.rc = &rc;
  IterationState it;
  Outcome o;
  testing::internal::CaptureStdout();
  try {
    loop(s, it);
  } catch (const RunStop& stop) {
    o.stopped = stop.status != 0;
  }
  fio::flush_all();
  o.text = testing::internal::GetCapturedStdout();
  ANCTRL.IALE = saved;
  return o;
}

TEST(OlderSpatialLoops, RefusedInputsStopWithAMessage) {
  SpatialDeck ten = test::couette(1.0);
  ten.kind = 10;
  ten.nx = ten.ny = ten.nz = 1;
  SpatialDeck loaded = test::couette(1.0);
  loaded.nx = loaded.nz = 1;
  loaded.ny = 2;   // every face of the end x = 0 then has a free velocity: a record there acts
  loaded.tractions = loaded.face_records([](int i, int, int) { return i == 0; });
  struct Case {
    const char* what;
    std::function<Outcome()> run;
    const char* message;
  };
  const Case cases[] = {
      {"TETR3O: no such kind", [] { return direct_outcome(TETR3O, 6, 45, 1e6); }, "NO TETRAHEDRON HAS 6"},
      {"TETR3O: NDES below 55 for 11 nodes", [] { return direct_outcome(TETR3O, 11, 45, 1e6); }, "IS BELOW 55"},
      {"TETR3O: mixed 11-node cells", [] { return direct_outcome(TETR3O, 11, 55, 0.5); }, "PENALTY FORM ONLY"},
      {"TETLP0: 10-node cells", [&] { return deck_outcome(ten, TETLP0); }, "TAKES 4-NODE"},
      {"TETLP0: no penalty", [] { return direct_outcome(TETLP0, 4, 45, 0.0); }, "MUST BE ABOVE 0"},
      {"TETLP0: NDES below 40", [] { return direct_outcome(TETLP0, 4, 20, 1e6); }, "IS BELOW 40"},
      {"HEXLP0: 10-node cells", [&] { return deck_outcome(ten, HEXLP0); }, "TAKES 4-NODE"},
      {"HEXLP0: relative velocity", [] { return direct_outcome(HEXLP0, 4, 45, 1e6, 1); }, "IALE = 1"},
      {"HEXLP0: loaded face of a flow problem", [&] { return deck_outcome(loaded, HEXLP0); }, "NO LOADED FACES"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome o = c.run();
    EXPECT_TRUE(o.stopped);
    EXPECT_NE(o.text.find(c.message), std::string::npos) << test::tail(o.text);
  }
}

}  // namespace
}  // namespace golt
