// TETPST on solved decks: the nodal forces are the reaction of the state
// with its loads (Couette and body-driven channels, suction, buoyancy, a
// start-up step; 4- and 10-node cells, both forms), and what it refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "base/common_records.hpp"
#include "base/control_blocks.hpp"
#include "base/platform/stop.hpp"
#include "base/work_array.hpp"
#include "legacy/spatial/tetpst.hpp"
#include "spatial_loop_fixture.hpp"
#include "support/stop_capture.hpp"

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
  double top = 0.0, bottom = 0.0;  // x force on the plates y = Ly and y = 0
  double rest = 0.0;                // largest force component at a node off the plates
};

// TETPST on the solved deck's state `table`, in the form of the deck, with
// the deck's loads; `edit` changes the call. MIRRORED: the cells handed
// over as their mirror images z -> -z with the state mirrored too (w ->
// -w), so that every cell's corners run the other way round.
std::vector<double> nodal_forces(const SpatialDeck& d, std::vector<double> table, int nstac,
                                 const std::function<void(TetpstArgs&)>& edit = nullptr, bool mirrored = false) {
  const int n = d.kind;
  std::vector<std::int32_t> nel;
  for (const auto& c : d.cells()) {
    for (int v = 0; v < n; ++v) nel.push_back(c.n[v]);
    nel.push_back(1);  // material 1
  }
  std::vector<double> cord;
  for (const auto& c : d.coordinates()) cord.insert(cord.end(), c.begin(), c.end());
  if (mirrored) {
    for (std::size_t i = 2; i < cord.size(); i += 3) cord[i] = -cord[i];
    for (int node = 0; node < d.np(); ++node)
      for (int slot = 0; slot < 2; ++slot) table[slot + 2 * (2 + 11 * node)] *= -1.0;
  }
  std::vector<double> sile(3 * static_cast<std::size_t>(d.np()), 0.0), ske(92 * 92, 0.0);
  TetpstArgs a;
  a.VAL = table.data();
  a.NEL = nel.data();
  a.CCORD = cord.data();
  a.SKE = ske.data();
  a.SILE = sile.data();
  a.GUSM = d.dens;
  a.AMI = d.visc;
  a.BETA = d.beta;
  a.TETAO = d.teta0;
  a.FB2 = d.gx;
  a.FB3 = d.gy;
  a.GZ = d.gz;
  a.NDIM = n;
  a.NET = d.net();
  a.NDES = 4 * n + (n == 11 ? 11 : 4);
  a.PENALT = d.penalt;
  a.NSTAC = nstac;
  a.DT = 0.1;
  a.METOD = 1;
  std::vector<std::int32_t> records;
  for (const auto& r : d.tractions) records.insert(records.end(), r.begin(), r.end());
  a.NGPSIL = records.empty() ? nullptr : records.data();
  a.MAXSIL = static_cast<std::int32_t>(d.tractions.size());
  if (edit) edit(a);
  TETPST(a);
  return sile;
}

Forces plate_forces(const SpatialDeck& d, const std::vector<double>& table, int nstac,
                    const std::function<void(TetpstArgs&)>& edit = nullptr, bool mirrored = false) {
  const std::vector<double> sile = nodal_forces(d, table, nstac, edit, mirrored);
  Forces f;
  const auto xyz = d.coordinates();
  for (int node = 1; node <= d.np(); ++node) {
    const double y = xyz[node - 1][1];
    if (near(y, d.Ly)) f.top += sile[3 * (node - 1)];
    else if (near(y, 0.0)) f.bottom += sile[3 * (node - 1)];
    else
      for (int c = 0; c < 3; ++c) f.rest = std::max(f.rest, std::fabs(sile[3 * (node - 1) + c]));
  }
  return f;
}

// The nodal forces are the reaction of the solved state, K U - F with the
// loads: the plates take the whole force the walls exert on the fluid and
// the free nodes, in equilibrium, none. Couette flow (plate y = 1 moving at
// U): mu U A / H on the moving plate. The channel driven by GX = 2 (rho = 1,
// V = 2): -rho g V / 2 on each wall (without the load -1.5 on 4-node cells,
// -1.6667 on 10-node ones, and up to 0.167 and 0.2 on free nodes). Uniform
// suction V through both plates of the Couette flow: the momentum that
// leaves through the moving plate, rho V U A, on the two together (the open
// ends x = 0 and 2, where the flow is not quite parallel, take 0.04 % of
// it; the Newton blocks had counted the convection twice, 3.78). Buoyancy
// with T - TETAO = 5 halves the channel's load. The same on 4- and 10-node
// cells, in a transient call (the previous values the current ones: no
// inertia), with ALFA = 0.5 and INDSYM = 1 (the solver's factor and
// symmetric form are no part of the state's reaction), in the mixed form
// of 10-node cells, on 11-node cells, after a start-up step from rest
// (its inertia M (U - U0) / DT in the reaction), and on the mirror images of
// the cells (corners the other way round: the same forces).
TEST(Tetpst, NodalForcesAreTheReactionOfTheSolvedState) {
  const double U = 1.5, A = 2.0;
  auto channel = [](int kind, int ipenal) {
    SpatialDeck d = test::couette(0.0);
    d.gx = 2.0;
    d.kind = kind;
    d.ipenal = ipenal;
    if (ipenal == 1) return d;
    d.penalt = 0.0;  // the mixed form, one corner pressure fixed
    d.fixed = [](double x, double y, double z, int dof) {
      const bool corner = near(x, 0.0) && near(y, 0.0) && near(z, 0.0);
      return (dof <= 3 && (near(y, 0.0) || near(y, 1.0))) || (dof == 4 && corner);
    };
    return d;
  };
  auto suction = [U](int kind) {
    SpatialDeck d = test::couette(U);
    d.kind = kind;
    d.value = [U](double, double y, double, int dof) {
      return dof == 1 && near(y, 1.0) ? U : dof == 2 && (near(y, 0.0) || near(y, 1.0)) ? 1.0 : 0.0;
    };
    return d;
  };
  auto buoyant = [channel](int kind) {
    SpatialDeck d = channel(kind, 1);
    d.beta = 0.1;
    d.initial_t = 5.0;
    return d;
  };
  auto couette = [U](int kind) {
    SpatialDeck d = test::couette(U);
    d.kind = kind;
    return d;
  };
  auto start_up = [channel](int kind) {  // one step of DT = 0.1 from rest
    SpatialDeck d = channel(kind, 1);
    d.nstac = 0;
    d.periods = {{1, 0.1}};
    return d;
  };
  const std::function<void(TetpstArgs&)> none, half = [](TetpstArgs& a) { a.ALFA = 0.5; },
                                               symmetric = [](TetpstArgs& a) { a.INDSYM = 1; };
  struct Case {
    const char* what;
    SpatialDeck deck;
    std::function<void(TetpstArgs&)> edit;
    double top, bottom, both;  // NAN: not checked
  } cases[] = {
      {"Couette, 4-node", couette(4), none, U * A, NAN, NAN},
      {"Couette, 10-node", couette(10), none, U * A, NAN, NAN},
      {"body-driven channel, 4-node", channel(4, 1), none, -2.0, -2.0, NAN},
      {"body-driven channel, 10-node", channel(10, 1), none, -2.0, -2.0, NAN},
      {"body-driven channel, 10-node mixed", channel(10, 0), none, -2.0, -2.0, NAN},
      {"body-driven channel, 11-node", channel(11, 1), none, -2.0, -2.0, NAN},
      {"body-driven channel, ALFA = 0.5", channel(4, 1), half, -2.0, -2.0, NAN},
      {"buoyant channel, 4-node", buoyant(4), none, -1.0, -1.0, NAN},
      {"Couette with suction, 4-node", suction(4), none, NAN, NAN, U * A},
      {"Couette with suction, 10-node", suction(10), none, NAN, NAN, U * A},
      {"Couette with suction, INDSYM = 1", suction(4), symmetric, NAN, NAN, U * A},
      {"start-up of the channel, 4-node", start_up(4), none, NAN, NAN, NAN},
      {"start-up of the channel, 10-node", start_up(10), none, NAN, NAN, NAN},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    SpatialDeck& d = c.deck;
    if (d.kind == 10) d.nx = 2, d.ny = 2, d.nz = 1;
    const test::LoopRun r = test::run_spatial(d, nullptr);
    ASSERT_EQ(r.status, 0) << test::tail(r.console);
    const std::vector<double> table = node_table(d.np());
    const Forces steady = plate_forces(d, table, d.nstac, c.edit);  // (a start-up: its own step)
    const double scale = 2.0;
    if (!std::isnan(c.top)) {
      EXPECT_NEAR(steady.top, c.top, 1e-6 * scale);
    }
    if (!std::isnan(c.bottom)) {
      EXPECT_NEAR(steady.bottom, c.bottom, 1e-6 * scale);
    }
    if (!std::isnan(c.both)) {
      EXPECT_NEAR(steady.top + steady.bottom, c.both, 1e-3 * c.both);
    }
    EXPECT_LT(steady.rest, 1e-6 * scale);  // free nodes are in equilibrium
    // The mirrored cells carry the same forces (their signs had turned).
    const Forces mirrored = plate_forces(d, table, d.nstac, c.edit, true);
    EXPECT_NEAR(mirrored.top, steady.top, 1e-9 * scale);
    EXPECT_NEAR(mirrored.bottom, steady.bottom, 1e-9 * scale);
    EXPECT_LT(mirrored.rest, 1e-6 * scale);
    if (d.nstac == 0) continue;
    // The same state as a transient step, the previous values being the
    // current ones: no inertia force.
    std::vector<double> still = table;
    for (std::size_t i = 0; i + 1 < still.size(); i += 2) still[i] = still[i + 1];
    const Forces transient = plate_forces(d, still, 0, c.edit);
    EXPECT_NEAR(transient.top, steady.top, 1e-9 * scale);
    EXPECT_NEAR(transient.bottom, steady.bottom, 1e-9 * scale);
  }
}

// A closed box at rest under GZ = -2 (rho = 1.5, V = 1) in the mixed form:
// the walls carry rho |g| V = 3 upwards and the free nodes nothing, whatever
// METOD the call names (under METOD = 4 the pressure had been left out: 1.425
// and 0.075 on 10-node cells, 1.825 and 0.261 on 5-node ones), on 5- and
// 10-node cells.
TEST(Tetpst, ClosedBoxAtRestCarriesItsWeightUnderEveryMethod) {
  for (int kind : {10, 5}) {
    SpatialDeck d;
    d.kind = kind;
    d.nx = 2, d.ny = 2, d.nz = 2;
    d.Lx = 1.0, d.Ly = 1.0, d.Lz = 1.0;
    d.ipenal = 0, d.penalt = 0.0, d.material = 0;
    d.dens = 1.5;
    d.gz = -2.0;
    d.fixed = [](double x, double y, double z, int dof) {
      const bool wall = near(x, 0) || near(x, 1) || near(y, 0) || near(y, 1) || near(z, 0) || near(z, 1);
      if (dof <= 3) return wall;
      return dof == 4 && near(x, 0) && near(y, 0) && near(z, 1);
    };
    d.value = [](double, double, double, int) { return 0.0; };
    const test::LoopRun r = test::run_spatial(d, nullptr);
    ASSERT_EQ(r.status, 0) << test::tail(r.console);
    const std::vector<double> table = node_table(d.np());
    const auto xyz = d.coordinates();
    for (int metod : {1, 4}) {
      SCOPED_TRACE(testing::Message() << kind << "-node cells, METOD " << metod);
      const std::vector<double> sile =
          nodal_forces(d, table, 1, [metod](TetpstArgs& a) { a.METOD = metod; });
      double wall = 0.0, rest = 0.0;
      for (int n = 1; n <= d.np(); ++n) {
        const auto& p = xyz[n - 1];
        const bool on = near(p[0], 0) || near(p[0], 1) || near(p[1], 0) || near(p[1], 1) || near(p[2], 0) ||
                        near(p[2], 1);
        if (on) wall += sile[3 * (n - 1) + 2];
        else
          for (int c = 0; c < 3; ++c) rest = std::max(rest, std::fabs(sile[3 * (n - 1) + c]));
      }
      EXPECT_NEAR(wall, 3.0, 1e-6);
      EXPECT_LT(rest, 1e-6);
    }
  }
}

// A 10-node square duct driven by p = 1 at x = 0 and p = 0 at x = 2, with
// traction records on both ends (the open ends loaded with the state's own
// traction): the free nodes of the end faces carry nothing once the records'
// traction is among the loads, and the walls -dp A = -1 less what the
// discrete flow's viscous end traction and convection take, which falls
// with the cells (-0.99304 on 2 cells across, -0.99872 on 4; without the
// records' traction: -0.6615 and +0.66 on the end nodes, -0.8322 and +0.83).
TEST(Tetpst, FaceRecordsAreAmongTheLoads) {
  double error[2] = {};
  for (int across : {2, 4}) {
    SCOPED_TRACE(testing::Message() << across << " cells across");
    SpatialDeck d = test::square_duct(10, across, 2, 2.0, true);
    d.value = [](double x, double, double, int dof) { return dof == 4 && near(x, 0.0) ? 1.0 : 0.0; };
    d.tractions = d.face_records([&d](int i, int, int) { return i == 0 || i == 2 * d.nx; });
    const test::LoopRun r = test::run_spatial(d, nullptr);
    ASSERT_EQ(r.status, 0) << test::tail(r.console);
    const std::vector<double> table = node_table(d.np());
    const std::vector<double> sile = nodal_forces(d, table, 1);
    const auto xyz = d.coordinates();
    double wall = 0.0, rest = 0.0;
    for (int n = 1; n <= d.np(); ++n) {
      const auto& p = xyz[n - 1];
      if (near(p[1], 0) || near(p[1], 1) || near(p[2], 0) || near(p[2], 1)) wall += sile[3 * (n - 1)];
      else rest = std::max(rest, std::fabs(sile[3 * (n - 1)]));
    }
    error[across / 4] = std::fabs(wall + 1.0);
    EXPECT_NEAR(wall, -1.0, across == 2 ? 0.01 : 0.002);
    EXPECT_LT(rest, 1e-8);
  }
  EXPECT_LT(error[1], error[0] / 4.0);
}

// A 5-node mixed state of the body-driven channel: the main loop's bubble
// regularisation eps (u_b - mean of the corners), which is no force of the
// fluid, is what stays at the bubble nodes (9.3e-6; adding it there leaves
// 1e-16), whatever EPSTR; every other free node carries nothing, and the
// walls the load less what that spring holds (-3.99877 for -4).
TEST(Tetpst, FiveNodeStatesKeepTheBubbleRegularisationAtTheBubbles) {
  SpatialDeck d = test::couette(0.0);
  d.gx = 2.0;
  d.kind = 5;
  d.material = 0;
  d.penalt = 0.0;
  d.ipenal = 0;
  d.fixed = [](double x, double y, double z, int dof) {
    const bool corner = near(x, 0.0) && near(y, 0.0) && near(z, 0.0);
    return (dof <= 3 && (near(y, 0.0) || near(y, 1.0))) || (dof == 4 && corner);
  };
  double bubble_before = -1.0;
  for (double epstr : {1e-6, 1e-10}) {
    SCOPED_TRACE(epstr);
    d.epstr = epstr;
    const test::LoopRun r = test::run_spatial(d, nullptr);
    ASSERT_EQ(r.status, 0) << test::tail(r.console);
    const std::vector<double> sile = nodal_forces(d, node_table(d.np()), 1);
    const auto xyz = d.coordinates();
    double walls = 0.0, grid = 0.0, bubble = 0.0;
    for (int n = 1; n <= d.np(); ++n) {
      const double y = xyz[n - 1][1];
      double m = 0.0;
      for (int c = 0; c < 3; ++c) m = std::max(m, std::fabs(sile[3 * (n - 1) + c]));
      if (near(y, 0.0) || near(y, d.Ly)) walls += sile[3 * (n - 1)];
      else if (n <= d.grid_nodes()) grid = std::max(grid, m);
      else bubble = std::max(bubble, m);
    }
    EXPECT_LT(grid, 1e-9);
    EXPECT_GT(bubble, 1e-6);
    EXPECT_LT(bubble, 2e-5);
    EXPECT_NEAR(walls, -4.0, 2e-3);
    if (bubble_before >= 0.0) {
      EXPECT_NEAR(bubble, bubble_before, 1e-3 * bubble_before);  // not a convergence error
    }
    bubble_before = bubble;
  }
}

// The extensional Stokes cube, u = (-2x, y, z) at every node (mu 0.3, rho 0,
// p = 0), which 4- and 10-node cells hold exactly, every boundary node's
// velocity fixed (IDKOD): the forces the walls exert on the fluid, its
// traction sigma n (sigma = mu diag(-4, 2, 2)), on every face, those the
// velocity crosses too: +4 mu on x = 0, -4 mu on x = 1, -+2 mu on y, z = 0
// and 1, none inside, 0 in all. The reaction of the Laplacian form alone
// holds half of each (mu du_n/dn), and so without the codes. With x = 0 a
// slip wall (its inner nodes coded for u alone; v and w free, their
// natural condition dv/dx = dw/dx = 0 met) the face carries the same normal
// traction, mu du_n/dn = -mu (dv/dy + dw/dz) of it from the tangential
// flow, and its free components none.
// 11-node cells have no face kernel for the rest: with the codes they had
// returned 0.600 where 1.200 is right, and are now refused; without them
// they hold the half.
TEST(Tetpst, FacesWithPrescribedVelocitiesCarryTheFluidsTraction) {
  const double mu = 0.3;
  for (const int kind : {4, 10, 11}) {
    SCOPED_TRACE(kind);
    SpatialDeck d;
    d.kind = kind;
    d.visc = mu;
    d.dens = 0.0;
    d.penalt = 0.0;
    const auto xyz = d.coordinates();
    const int np = d.np();
    std::vector<double> table(2 * 11 * static_cast<std::size_t>(np), 0.0);
    std::vector<std::int32_t> idkod(6 * static_cast<std::size_t>(np), 0);
    auto boundary = [&](int N) {
      for (int c = 0; c < 3; ++c)
        if (near(xyz[N - 1][c], 0.0) || near(xyz[N - 1][c], 1.0)) return true;
      return false;
    };
    for (int N = 1; N <= np; ++N) {
      const auto& x = xyz[N - 1];
      const double u[3] = {-2 * x[0], x[1], x[2]};
      for (int c = 0; c < 3; ++c) {
        for (int slot = 0; slot < 2; ++slot) table[slot + 2 * (c + 11 * (N - 1))] = u[c];
        if (boundary(N)) idkod[6 * (N - 1) + c] = 1;
      }
    }
    std::vector<std::int32_t> slip_codes = idkod;
    auto slip = [&](int N) {
      const auto& x = xyz[N - 1];
      auto inner = [](double v) { return v > 1e-12 && v < 1 - 1e-12; };
      return near(x[0], 0.0) && inner(x[1]) && inner(x[2]);
    };
    for (int N = 1; N <= np; ++N)
      if (slip(N)) slip_codes[6 * (N - 1) + 1] = slip_codes[6 * (N - 1) + 2] = 0;
    for (const int mode : {0, 1, 2}) {
      const bool codes = mode != 2;
      SCOPED_TRACE(mode == 0 ? "with the codes" : mode == 1 ? "x = 0 a slip wall" : "without the codes");
      if (kind == 11 && codes) {
        const std::string out = test::stop_text([&] {
          nodal_forces(d, table, 1, [&](TetpstArgs& a) { a.IDKOD = mode == 0 ? idkod.data() : slip_codes.data(); });
        });
        EXPECT_NE(out.find("WHICH 11-NODE CELLS HAVE NO FACE KERNEL TO FORM"), std::string::npos) << out;
        continue;
      }
      const std::vector<double> sile = nodal_forces(d, table, 1, [&](TetpstArgs& a) {
        a.IDKOD = mode == 0 ? idkod.data() : mode == 1 ? slip_codes.data() : nullptr;
      });
      if (mode == 1) {
        double along = 0.0;
        for (int N = 1; N <= np; ++N)
          if (slip(N)) along = std::max({along, std::fabs(sile[3 * (N - 1) + 1]), std::fabs(sile[3 * (N - 1) + 2])});
        EXPECT_LT(along, 1e-6 * mu) << "the slip wall's free components";
      }
      const double share = codes ? 1.0 : 0.5;
      const double sigma[3] = {-4 * mu, 2 * mu, 2 * mu};
      double total[3] = {}, inside = 0.0;
      for (int k = 0; k < 3; ++k)
        for (const double side : {0.0, 1.0}) {
          double sum = 0.0;
          for (int N = 1; N <= np; ++N)
            if (near(xyz[N - 1][k], side)) sum += sile[3 * (N - 1) + k];
          EXPECT_NEAR(sum, share * sigma[k] * (side == 0.0 ? -1.0 : 1.0), 1e-6 * mu) << "face " << k << " = " << side;
        }
      for (int N = 1; N <= np; ++N)
        for (int c = 0; c < 3; ++c) {
          total[c] += sile[3 * (N - 1) + c];
          if (!boundary(N)) inside = std::max(inside, std::fabs(sile[3 * (N - 1) + c]));
        }
      for (int c = 0; c < 3; ++c)
        if (codes) { EXPECT_NEAR(total[c], 0.0, 1e-6 * mu) << c; }
      EXPECT_LT(inside, 1e-6 * mu);
    }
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
