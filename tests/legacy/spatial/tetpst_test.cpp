// TETPST on solved Couette decks: the nodal forces of the moving plate add
// up to the wall shear force mu U A / H (4- and 10-node cells), and a steady
// state taken as a transient step adds no inertia.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "driver/common_records.hpp"
#include "driver/control_blocks.hpp"
#include "driver/platform/stop.hpp"
#include "driver/work_array.hpp"
#include "legacy/spatial/tetpst.hpp"
#include "spatial_loop_fixture.hpp"

namespace golt {
namespace {

using test::near;
using test::SpatialDeck;

// The eleven-slot node table of the solved deck: both slots of values 1-6
// from the node records, the rest zero.
std::vector<double> node_table(int np) {
  const ICONTR& ic = icontr_at(ints(LHEAD_WORD)[2]);
  const double* G = reals(ic.LGNODE);
  std::vector<double> v(2 * 11 * static_cast<std::size_t>(np), 0.0);
  for (int n = 0; n < np; ++n)
    for (int k = 0; k < 6; ++k)
      for (int slot = 0; slot < 2; ++slot) v[slot + 2 * (k + 11 * n)] = G[slot + 2 * (k + 6 * n)];
  return v;
}

struct Forces {
  double top = 0.0;   // x force on the moving plate
  double rest = 0.0;  // largest x force at a node off the plates
};

Forces plate_forces(const SpatialDeck& d, std::vector<double> table, int nstac) {
  const int n = d.kind;
  std::vector<std::int32_t> nel;
  for (const auto& c : d.cells()) {
    for (int v = 0; v < n; ++v) nel.push_back(c.n[v]);
    nel.push_back(1);  // material 1
  }
  std::vector<double> cord;
  for (const auto& c : d.coordinates()) cord.insert(cord.end(), c.begin(), c.end());
  std::vector<double> sile(3 * static_cast<std::size_t>(d.np()), 0.0), ske(92 * 92, 0.0);
  TetpstArgs a;
  a.VAL = table.data();
  a.NEL = nel.data();
  a.CCORD = cord.data();
  a.SKE = ske.data();
  a.SILE = sile.data();
  a.GUSM = d.dens;
  a.AMI = d.visc;
  a.NDIM = n;
  a.NET = d.net();
  a.NDES = 4 * n + 4;
  a.PENALT = d.penalt;
  a.NSTAC = nstac;
  a.DT = 0.1;
  a.METOD = 1;
  TETPST(a);
  Forces f;
  const auto xyz = d.coordinates();
  for (int node = 1; node <= d.np(); ++node) {
    const double y = xyz[node - 1][1];
    if (near(y, d.Ly)) f.top += sile[3 * (node - 1)];
    else if (!near(y, 0.0)) f.rest = std::max(f.rest, std::fabs(sile[3 * (node - 1)]));
  }
  return f;
}

TEST(Tetpst, MovingPlateCarriesTheWallShearForce) {
  const double U = 1.5;
  for (int kind : {4, 10}) {
    SCOPED_TRACE(kind);
    SpatialDeck d = test::couette(U);
    d.kind = kind;
    if (kind == 10) d.nx = 2, d.ny = 2, d.nz = 1;
    const test::LoopRun r = test::run_spatial(d, nullptr);
    ASSERT_EQ(r.status, 0) << test::tail(r.console);
    const std::vector<double> table = node_table(d.np());
    const double expected = d.visc * U * d.Lx * d.Lz / d.Ly;
    const Forces steady = plate_forces(d, table, 1);
    EXPECT_NEAR(steady.top, expected, 1e-6 * expected);
    EXPECT_LT(steady.rest, 1e-6 * expected);  // free nodes are in equilibrium
    // The same state as a transient step, the previous values being the
    // current ones: no inertia force.
    std::vector<double> still = table;
    for (std::size_t i = 0; i + 1 < still.size(); i += 2) still[i] = still[i + 1];
    const Forces transient = plate_forces(d, still, 0);
    EXPECT_NEAR(transient.top, steady.top, 1e-9 * expected);
  }
}

TEST(Tetpst, RefusesWhatItCannotForm) {
  struct Case {
    int ndim, ndes, netip, nstac;
    double dt;
    const char* says;
  } cases[] = {{6, 45, 3, 1, 1.0, "TETPST"},
               {11, 45, 3, 1, 1.0, "TETPST"},
               {4, 93, 3, 1, 1.0, "TETPST"},
               {4, 45, 2, 1, 1.0, "TETPST"},
               {4, 45, 3, 0, 0.0, "TETPST: TIME STEP DT = 0 IN A TRANSIENT CALL (NSTAC = 0)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ndim << " " << c.ndes << " " << c.netip << " " << c.dt);
    TetpstArgs a;
    a.NET = 1;
    a.NDIM = c.ndim;
    a.NDES = c.ndes;
    a.NETIP = c.netip;
    a.NSTAC = c.nstac;
    a.DT = c.dt;
    bool stopped = false;
    testing::internal::CaptureStdout();
    try {
      TETPST(a);
    } catch (const RunStop& s) {
      stopped = s.status != 0;
    }
    const std::string text = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(stopped);
    EXPECT_NE(text.find(c.says), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace golt
