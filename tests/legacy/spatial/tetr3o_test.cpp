// TETR3O in the place of TETR3D on whole spatial decks: the same converged
// node records as TETR3D on 4-node decks (Couette, a penalty duct, forced
// convection), exact conduction, exact plane Poiseuille in 10-node mixed
// cells (also with traction records on the open outlet).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "elements/spatial/tetr3d.hpp"
#include "legacy/spatial/tetr3o.hpp"
#include "spatial_loop_fixture.hpp"

namespace golt {
namespace {

using test::near;
using test::SpatialDeck;

double linear_temperature(double x, double y, double z) { return 1.0 + 2.0 * x + 3.0 * y - 0.5 * z; }

// Couette flow carrying heat from the warm moving plate: T = 1 there, 0 on
// the plate at rest and at the inlet x = 0; the rest is convected and
// conducted (Peclet number of order 1 a cell).
SpatialDeck forced_convection() {
  SpatialDeck d = test::couette(1.5);
  d.indfl = 0;
  d.cond = 0.2;
  d.spech = 1.0;
  d.fixed = [](double x, double y, double, int dof) {
    const bool plate = near(y, 0.0) || near(y, 1.0);
    if (dof <= 3) return plate;
    return dof == 5 && (plate || near(x, 0.0));
  };
  d.value = [](double x, double y, double, int dof) {
    if (dof == 1 && near(y, 1.0)) return 1.5;
    if (dof == 5 && near(y, 1.0) && !near(x, 0.0)) return 1.0;
    return 0.0;
  };
  return d;
}

TEST(Tetr3o, ConvergesToTetr3dRecordsOnLinearDecks) {
  struct Case {
    const char* name;
    SpatialDeck deck;
    double tol;
  };
  SpatialDeck duct = test::square_duct(4, 3, 2, 2.0 / 3.0, false);
  duct.gx = 1.0;
  // Both runs stop at the deck's EPSTR = 1e-8, each on its own road (Newton
  // in TETR3D, Picard here), so the records agree to about that.
  Case cases[] = {{"couette", test::couette(1.5), 1e-8},
                  {"penalty duct", duct, 1e-7},
                  {"forced convection", forced_convection(), 1e-7}};
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (auto [sym, spa] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{0, 1}}) {
      SCOPED_TRACE(testing::Message() << "INDSYM " << sym << " INDSPA " << spa);
      c.deck.indsym = sym;
      c.deck.indspa = spa;
      const test::LoopRun ref = test::run_spatial(c.deck, TETR3D);
      const test::LoopRun old = test::run_spatial(c.deck, TETR3O);
      ASSERT_EQ(ref.status, 0) << test::tail(ref.console);
      ASSERT_EQ(old.status, 0) << test::tail(old.console);
      EXPECT_LT(test::max_difference(ref, old), c.tol);
      EXPECT_FALSE(test::determinant_message(old));
    }
  }
}

TEST(Tetr3o, ConductionGivesTheExactLinearField) {
  SpatialDeck d;
  d.nx = 2, d.ny = 3, d.nz = 2;
  d.Lx = 1.0, d.Ly = 2.0, d.Lz = 1.5;
  d.indfl = 2;
  d.cond = 2.5;
  auto face = [&d](double x, double y, double z) {
    return near(x, 0) || near(y, 0) || near(z, 0) || near(x, d.Lx) || near(y, d.Ly) || near(z, d.Lz);
  };
  d.fixed = [face](double x, double y, double z, int dof) { return dof <= 3 || (dof == 5 && face(x, y, z)); };
  d.value = [](double x, double y, double z, int dof) { return dof == 5 ? linear_temperature(x, y, z) : 0.0; };
  const test::LoopRun r = test::run_spatial(d, TETR3O);
  ASSERT_EQ(r.status, 0) << test::tail(r.console);
  const auto xyz = d.coordinates();
  for (int n = 1; n <= d.np(); ++n)
    EXPECT_NEAR(r.at(n, 5), linear_temperature(xyz[n - 1][0], xyz[n - 1][1], xyz[n - 1][2]), 1e-10);
}

// Plane Poiseuille flow between y = 0 and y = h in 10-node cells with linear
// corner pressures, driven by GX or by the end pressures (p = G L at the
// inlet, 0 at the outlet): u = G y (h - y) / (2 mu), p linear, reproduced to
// the rounding of the 4-point rule's tabulated points. With the end
// pressures the outlet carries traction records; the traction of the exact
// field vanishes there, so the field stays exact.
TEST(Tetr3o, PoiseuilleIsExactInTenNodeMixedCells) {
  const double G = 0.6, mu = 0.5, h = 1.0, L = 2.0;
  for (int drive = 0; drive < 2; ++drive) {
    SCOPED_TRACE(drive ? "end pressures, loaded outlet" : "GX");
    SpatialDeck d;
    d.kind = 10;
    d.nx = 2, d.ny = 2, d.nz = 1;
    d.Lx = L, d.Ly = h, d.Lz = 0.5;
    d.ipenal = 0, d.penalt = 0.0, d.material = 0;
    d.visc = mu;
    d.indspa = 1;
    d.gx = drive ? 0.0 : G;
    const double p_in = drive ? G * L : 0.0;
    // The continuity rows of this form are -int u . grad psi: a free
    // pressure on a face the flow crosses would hold u . n = 0 there, so the
    // end pressures are given on the whole end faces, walls included.
    d.fixed = [=](double x, double y, double z, int dof) {
      if (dof == 4 && (near(x, 0) || near(x, L))) return true;
      if (near(y, 0) || near(y, h)) return dof <= 3;
      if (dof == 3) return near(z, 0) || near(z, 0.5) || near(x, 0) || near(x, L);
      if (dof == 2 || dof == 4) return near(x, 0) || near(x, L);
      return false;
    };
    d.value = [=](double x, double, double, int dof) { return dof == 4 && near(x, 0) ? p_in : 0.0; };
    if (drive) d.tractions = d.face_records([&d](int i, int, int) { return i == 2 * d.nx; });
    // TETR3O's momentum rows take the pressure gradient, with no pressure
    // term on the boundary: the inlet pressure is its open inlet's condition.
    const test::LoopRun r = test::run_spatial(d, TETR3O, true);
    ASSERT_EQ(r.status, 0) << test::tail(r.console);
    const auto xyz = d.coordinates();
    double eu = 0, ev = 0, ep = 0;
    for (int n = 1; n <= d.np(); ++n) {
      const double x = xyz[n - 1][0], y = xyz[n - 1][1];
      eu = std::max(eu, std::fabs(r.at(n, 1) - G / (2 * mu) * y * (h - y)));
      ev = std::max({ev, std::fabs(r.at(n, 2)), std::fabs(r.at(n, 3))});
      if (d.pressure_node(n)) ep = std::max(ep, std::fabs(r.at(n, 4) - (p_in - (drive ? G * x : 0.0))));
    }
    EXPECT_LT(eu, 1e-7);
    EXPECT_LT(ev, 1e-7);
    EXPECT_LT(ep, 1e-6);
  }
}


// A channel of 10-node cells between walls y = 0 and 1 driven by GX = 8,
// both ends open with their pressures free: TETR3D gives the exact
// u = 4 y (1 - y); TETR3O's continuity rows -int u . grad psi would hold
// u . n = 0 on the open ends (every u came out 0 with status 0), so it stops
// naming the faces (the 16 triangles of the two ends). With the pressure
// given on the whole end faces it solves
// (PoiseuilleIsExactInTenNodeMixedCells).
TEST(Tetr3o, OpenFacesWithFreePressuresStopTheMixedForm) {
  SpatialDeck d;
  d.kind = 10;
  d.nx = 2, d.ny = 4, d.nz = 1;
  d.Lx = 2.0, d.Ly = 1.0, d.Lz = 0.5;
  d.ipenal = 0, d.penalt = 0.0, d.material = 0;
  d.visc = 1.0;
  d.dens = 1.0;
  d.indspa = 1;
  d.gx = 8.0;
  d.fixed = [](double, double y, double, int dof) {
    if (near(y, 0) || near(y, 1.0)) return dof <= 3;
    return dof == 2 || dof == 3;
  };
  d.value = [](double, double, double, int) { return 0.0; };
  const test::LoopRun ref = test::run_spatial(d, TETR3D, true);
  ASSERT_EQ(ref.status, 0) << test::tail(ref.console);
  const auto xyz = d.coordinates();
  double eu = 0.0;
  for (int n = 1; n <= d.np(); ++n) {
    const double y = xyz[n - 1][1];
    eu = std::max(eu, std::fabs(ref.at(n, 1) - 4.0 * y * (1.0 - y)));
  }
  EXPECT_LT(eu, 1e-6);
  const test::LoopRun old = test::run_spatial(d, TETR3O, true);
  EXPECT_EQ(old.status, 2) << test::tail(old.console);
  EXPECT_NE(old.console.find("TETR3O: 16 BOUNDARY FACES HAVE A FREE PRESSURE (CODE 4 = 0) AT A CORNER AND A FREE "
                             "VELOCITY ALONG ITS NORMAL (ELEMENT "),
            std::string::npos)
      << test::tail(old.console);
  EXPECT_NE(old.console.find("HOLD U . N = 0 THERE"), std::string::npos) << test::tail(old.console);
}

// The same channel fed the profile u = 4 y (1 - y) at x = 0, the outlet
// x = 2 open with its pressures free: TETR3D gives the profile all along with
// p = 8 (2 - x); TETR3O's rows would close the outlet against the inflow
// (it stopped with status 1, blaming a high Reynolds number), so it stops
// naming the outlet's 8 faces.
TEST(Tetr3o, AnOpenOutletWithFreePressuresStopsTheMixedForm) {
  SpatialDeck d;
  d.kind = 10;
  d.nx = 2, d.ny = 4, d.nz = 1;
  d.Lx = 2.0, d.Ly = 1.0, d.Lz = 0.5;
  d.ipenal = 0, d.penalt = 0.0, d.material = 0;
  d.visc = 1.0;
  d.dens = 1.0;
  d.indspa = 1;
  d.fixed = [](double x, double y, double, int dof) {
    if (near(y, 0) || near(y, 1.0) || near(x, 0)) return dof <= 3;
    return dof == 3;
  };
  d.value = [](double x, double y, double, int dof) { return dof == 1 && near(x, 0) ? 4.0 * y * (1.0 - y) : 0.0; };
  const test::LoopRun ref = test::run_spatial(d, TETR3D, true);
  ASSERT_EQ(ref.status, 0) << test::tail(ref.console);
  const auto xyz = d.coordinates();
  double eu = 0.0, ev = 0.0, ep = 0.0;
  for (int n = 1; n <= d.np(); ++n) {
    const double x = xyz[n - 1][0], y = xyz[n - 1][1];
    eu = std::max(eu, std::fabs(ref.at(n, 1) - 4.0 * y * (1.0 - y)));
    ev = std::max({ev, std::fabs(ref.at(n, 2)), std::fabs(ref.at(n, 3))});
    if (d.pressure_node(n)) ep = std::max(ep, std::fabs(ref.at(n, 4) - 8.0 * (2.0 - x)));
  }
  EXPECT_LT(eu, 1e-6);
  EXPECT_LT(ev, 1e-6);
  EXPECT_LT(ep, 1e-5);
  const test::LoopRun old = test::run_spatial(d, TETR3O, true);
  EXPECT_EQ(old.status, 2) << test::tail(old.console);
  EXPECT_NE(old.console.find("TETR3O: 8 BOUNDARY FACES HAVE A FREE PRESSURE (CODE 4 = 0) AT A CORNER"),
            std::string::npos)
      << test::tail(old.console);
}

}  // namespace
}  // namespace golt

namespace golt {
namespace {

using test::near;
using test::SpatialDeck;

// Faces whose normal velocity is prescribed: an inlet, a wall that moves
// along its normal, a box whose boundary velocity is given all round. The
// continuity rows -int u . grad psi take the prescribed flux int psi u . n
// of such faces, so that they are int psi div u, as TETR3D's: the flow
// through an inlet enters (it was absorbed in the first layer of cells:
// the centre line's u 1.000, 0.162, -0.043, 0 at x = 0, 0.25, 0.5, 0.75,
// max |u - exact| 1.56 on 10-node cells, 2.26 on 5-node cells, 3.93 in the
// box, each with status 0).
struct InflowCase {
  const char* name;
  int kind;
  int nx, ny;
  // The outlet x = 2: 0 its pressure at every corner, v and w 0; 1 the
  // same with v free (the open-outlet deck mended by its pressures); 2 its
  // profile prescribed and one pressure fixed (mended by its velocity);
  // 3 the box [0, 2] x [0, 1] x [0, 0.5] with u = 1 prescribed all round.
  int outlet;
  double tol_u, tol_p;  // against the exact field
  double tol_ref = 1e-6;  // against TETR3D
};

SpatialDeck inflow_deck(const InflowCase& c, double mu) {
  SpatialDeck d;
  d.kind = c.kind;
  d.nx = c.nx, d.ny = c.ny, d.nz = 1;
  d.Lx = 2.0, d.Ly = 1.0, d.Lz = 0.5;
  d.ipenal = 0, d.penalt = 0.0, d.material = 0;
  d.visc = mu;
  d.dens = 2.0;
  d.indspa = 1;
  const int outlet = c.outlet;
  d.fixed = [outlet](double x, double y, double z, int dof) {
    const bool end = near(x, 0) || near(x, 2.0);
    if (outlet == 3) {
      if (dof <= 3) return end || near(y, 0) || near(y, 1.0) || near(z, 0) || near(z, 0.5);
      return dof == 4 && near(x, 0) && near(y, 0) && near(z, 0);
    }
    if (dof == 4) {
      if (outlet == 2) return near(x, 2.0) && near(y, 0) && near(z, 0);
      return near(x, 2.0);
    }
    if (dof > 3) return false;
    if (near(y, 0) || near(y, 1.0) || near(x, 0)) return true;
    if (dof == 3) return near(z, 0) || near(z, 0.5) || near(x, 2.0);
    if (dof == 2) return near(x, 2.0) && outlet != 1;
    return near(x, 2.0) && outlet == 2;
  };
  d.value = [outlet](double x, double y, double, int dof) {
    if (outlet == 3) return dof == 1 ? 1.0 : 0.0;
    return dof == 1 && (near(x, 0) || (outlet == 2 && near(x, 2.0))) ? 4.0 * y * (1.0 - y) : 0.0;
  };
  return d;
}

TEST(Tetr3o, PrescribedNormalFluxEntersTheContinuityRows) {
  const double mu = 0.5;
  const InflowCase cases[] = {
      {"10-node cells, outlet pressures", 10, 4, 4, 0, 1e-7, 1e-6},
      {"10-node cells, open outlet mended by its pressures", 10, 2, 4, 1, 1e-7, 1e-6},
      {"10-node cells, open outlet mended by its velocity", 10, 2, 4, 2, 1e-7, 1e-6},
      {"10-node cells, u = 1 all round", 10, 2, 2, 3, 1e-8, 1e-7},
      {"5-node cells, outlet pressures", 5, 4, 4, 0, 0.08, 0.15, 5e-3},
      {"5-node cells, u = 1 all round", 5, 2, 2, 3, 1e-8, 1e-7},
  };
  for (const InflowCase& c : cases) {
    SCOPED_TRACE(c.name);
    const SpatialDeck d = inflow_deck(c, mu);
    const bool box = c.outlet == 3;
    // u = 4 y (1 - y), p = 8 mu (2 - x) up to the level of the fixed pressure
    // (p(2, 0, 0) = 0); u = 1, p = 0 in the box.
    const auto xyz = d.coordinates();
    auto exact_u = [&](int n) { return box ? 1.0 : 4.0 * xyz[n - 1][1] * (1.0 - xyz[n - 1][1]); };
    auto exact_p = [&](int n) { return box ? 0.0 : 8.0 * mu * (2.0 - xyz[n - 1][0]); };
    const test::LoopRun ref = test::run_spatial(d, TETR3D, true);
    const test::LoopRun old = test::run_spatial(d, TETR3O, true);
    ASSERT_EQ(ref.status, 0) << test::tail(ref.console);
    ASSERT_EQ(old.status, 0) << test::tail(old.console);
    double eu = 0.0, ev = 0.0, ep = 0.0, dref = 0.0;
    for (int n = 1; n <= d.np(); ++n) {
      eu = std::max(eu, std::fabs(old.at(n, 1) - exact_u(n)));
      ev = std::max({ev, std::fabs(old.at(n, 2)), std::fabs(old.at(n, 3))});
      if (d.pressure_node(n)) ep = std::max(ep, std::fabs(old.at(n, 4) - exact_p(n)));
      for (int k = 1; k <= 4; ++k) dref = std::max(dref, std::fabs(old.at(n, k) - ref.at(n, k)));
    }
    EXPECT_LT(eu, c.tol_u);
    EXPECT_LT(ev, c.tol_u);
    EXPECT_LT(ep, c.tol_p * 8.0 * mu * 2.0);
    // TETR3D's continuity rows, and so its answer.
    EXPECT_LT(dref, c.tol_ref) << "against TETR3D";
  }
}

}  // namespace
}  // namespace golt
