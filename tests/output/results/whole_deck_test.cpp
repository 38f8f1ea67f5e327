// Whole decks through the after-convergence sequence: the stream function
// of the Re 100 cavity against its published extreme, the files a printed
// step leaves (with the list of them that ends the listing and the flow
// index of a constant time function), the velocity field of heated 3-D
// flow in its VTK file, the universal step file against the VTK file of the
// same run, and the centre pressures of 5-node cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "base/control_blocks.hpp"
#include "base/work_array.hpp"
#include "output/result_files.hpp"
#include "output/results/results_fixture.hpp"
#include "support/hexa_deck.hpp"
#include "support/plane_deck.hpp"
#include "support/spatial_deck.hpp"

namespace golt {
namespace {

using test::PlaneDeck;

double value_at(int n, int k) { return test::node_value(n, k); }

// Writes `text` as case.dat in `dir` and solves it in this process (the
// console captured); the exit status, with the console's tail in `console`.
int solve_in(const test::TempDir& dir, const std::string& text, std::string* console = nullptr) {
  test::write_file(dir / "case.dat", text);
  testing::internal::CaptureStdout();
  const int status = test::run_deck_in_process("case.dat");
  const std::string out = testing::internal::GetCapturedStdout();
  if (console != nullptr) *console = test::tail(out);
  fio::close_all();
  return status;
}

// Lid-driven cavity at Re 100 on 16 x 16 nine-node elements, lid u = 1.
PlaneDeck cavity() {
  PlaneDeck d;
  d.title = "CAVITY RE 100";
  d.nodes = 9;
  d.nx = d.ny = 16;
  d.visc = 0.01;
  d.epstr = 1e-7;
  d.maxit = 100;
  d.fixed = [](double x, double y, int k) {
    if (k == 1 || k == 2) return x == 0.0 || x == 1.0 || y == 0.0 || y == 1.0;
    return k == 4 && x == 0.0 && y == 0.0;
  };
  d.value = [](double x, double y, int k) {
    return (k == 1 && y == 1.0 && x > 0.0 && x < 1.0) ? 1.0 : 0.0;
  };
  return d;
}

TEST(WholeDecks, CavityStreamFunctionHasThePublishedExtreme) {
  test::TempDir dir;
  const PlaneDeck d = cavity();
  test::write_file(dir / "case.dat", d.text());
  ASSERT_EQ(test::run_deck_in_process("case.dat"), 0);
  fio::close_all();
  // psi = 0 on the walls (the last node is a corner); with d psi/dy = -u
  // the primary vortex is a maximum of 0.1034 (the published fine-grid
  // value of |psi| at the vortex centre, near (0.617, 0.734)).
  double best = -1.0, bx = 0, by = 0;
  for (int j = 0; j < d.my(); ++j)
    for (int i = 0; i < d.mx(); ++i) {
      const double p = value_at(d.node(i, j), 6);
      if (i == 0 || j == 0 || i == d.mx() - 1 || j == d.my() - 1) {
        EXPECT_NEAR(p, 0.0, 2e-3);
      }
      if (p > best) best = p, bx = d.x(i), by = d.y(j);
    }
  EXPECT_NEAR(best, 0.103423, 0.02 * 0.103423);
  EXPECT_NEAR(bx, 0.617, 0.05);
  EXPECT_NEAR(by, 0.734, 0.05);
  // The step's files: the per-step universal file and the stream dataset
  // behind the mesh of the graphics file, both read back strictly.
  auto step = results_test::run_reader("unv", dir / "GOLT0001.UNV");
  ASSERT_EQ(step.status, 0) << step.text;
  EXPECT_EQ(step.with({"DS"}).size(), 10u);
  auto g = results_test::run_reader("unv", dir / "case.unv");
  ASSERT_EQ(g.status, 0) << g.text;
  EXPECT_EQ(g.numbers({"R6", "4"}), (std::vector<double>{2, 1, 1, 35, 2, 1}));
  const int centre = d.node(d.mx() / 2 + 3, d.my() / 2 + 7);
  EXPECT_NEAR(g.numbers({"N", "4", std::to_string(centre)})[0], value_at(centre, 6), 1e-6);
}

TEST(WholeDecks, VtkStepFilesOfAPlaneRun) {
  test::TempDir dir;
  PlaneDeck d;
  d.title = "CHANNEL VTK";
  d.nodes = 4;
  d.ipenal = 1;  // 4-node elements solve in the penalty form
  d.penalt = 1.0e6;
  d.nx = 4;
  d.ny = 2;
  d.W = 4.0;
  d.epstr = 1e-6;
  d.ibound = 1;
  d.nprint = 2;
  d.periods = {{4, 0.1}};
  d.fixed = [](double x, double y, int k) {
    return ((k == 1 || k == 2) && (x == 0.0 || y == 0.0 || y == 1.0)) ||
           (k == 4 && x == 4.0 && y == 0.0);
  };
  d.value = [](double x, double y, int k) { return (k == 1 && x == 0.0) ? 4 * y * (1 - y) : 0.0; };
  test::write_file(dir / "case.dat", d.text());
  // A step file of an earlier run in the same directory.
  test::write_file(dir / "GOLT0010.vtk", "earlier run\n");
  ASSERT_EQ(test::run_deck_in_process("case.dat"), 0);
  fio::close_all();
  EXPECT_FALSE(std::filesystem::exists(dir / "GOLT0001.vtk"));
  // The listing ends with the files this run wrote, then the end frame;
  // the earlier run's file is neither listed nor removed.
  const std::string lst = test::read_file(dir / "case.lst");
  const auto list = lst.find("F I L E S   W R I T T E N   B Y   T H I S   R U N");
  ASSERT_NE(list, std::string::npos);
  const auto frame = lst.find("END OF ANALYSIS");
  EXPECT_GT(frame, list);
  EXPECT_EQ(lst.find_first_not_of("*. \n", frame + 15), std::string::npos) << lst.substr(frame);
  const std::string files = lst.substr(list, frame - list);
  for (const char* f : {"case.unv  (GRAPHICS FILE)", "GOLT0002.vtk", "GOLT0004.vtk", "vFAI.txt"})
    EXPECT_NE(files.find(std::string("        ") + f + "\n"), std::string::npos) << f << "\n" << files;
  EXPECT_EQ(files.find("GOLT0010"), std::string::npos) << files;
  EXPECT_EQ(test::read_file(dir / "GOLT0010.vtk"), "earlier run\n");
  // The flow index of step 4 is undefined (time function 1 is constant and
  // there are no traction records): the listing says why, and neither of
  // its files holds a number.
  EXPECT_NE(lst.find("*** THE FLOW INDEX OF STEP 4 IS UNDEFINED:"), std::string::npos);
  EXPECT_EQ(test::read_file(dir / "vFAI.txt"), "");
  EXPECT_EQ(test::read_file(dir / "fort.777"), "");
  for (const char* f : {"GOLT0002.vtk", "GOLT0004.vtk"}) {
    auto r = results_test::run_reader("vtk", dir / f);
    ASSERT_EQ(r.status, 0) << f << r.text;
    EXPECT_EQ(r.numbers({"CELLS", "quad"}), (std::vector<double>{8}));
    const int n = d.node(0, 1) - 1;
    EXPECT_NEAR(r.numbers({"V", "Velocities", std::to_string(n)})[0], 1.0, 1e-6);
  }
}

// Natural convection in the unit box (INDFL = 0): hot wall x = 0 (T = 1),
// cold wall x = 1 (T = 0), no slip everywhere, gravity -z, Ra 1e3, one
// transient step from rest. The VTK
// file's "Velocities" are the velocities of the node records and its
// "ElPotential" the temperature, at every node, on 8-node hexahedra and
// 10-node tetrahedra alike.
TEST(WholeDecks, VtkVelocitiesOfHeatedSpatialFlowAreTheVelocities) {
  auto box = [](test::SpatialCards& c) {
    c.title = "NATURAL CONVECTION BOX";
    c.indfl = 0;
    c.ibound = 1;
    c.nstac = 0;
    c.periods = {{1, 0.05}};
    c.gz = -1000.0;
    c.beta = 1.0;
    c.epstr = 1e-7;
    c.fixed = [](double x, double y, double z, int k) {
      auto side = [](double a) { return test::near(a, 0.0) || test::near(a, 1.0); };
      // The closed box leaves the pressure level free: one corner fixes it
      // (the penalty form of the hexahedra fixes every pressure anyway).
      const bool origin = test::near(x, 0.0) && test::near(y, 0.0) && test::near(z, 0.0);
      return (k <= 3 && (side(x) || side(y) || side(z))) || (k == 5 && side(x)) || (k == 4 && origin);
    };
    c.value = [](double x, double, double, int k) { return k == 5 && test::near(x, 0.0) ? 1.0 : 0.0; };
  };
  test::HexaDeck hexa;
  box(hexa);
  hexa.nx = hexa.ny = hexa.nz = 3;
  test::SpatialDeck tet10;
  box(tet10);
  tet10.kind = 10;
  tet10.ipenal = 0, tet10.penalt = 0.0, tet10.material = 0;
  tet10.free_pressure_at = 0;
  for (const auto& [name, text] : {std::pair{"8-node", hexa.text()}, std::pair{"10-node", tet10.text()}}) {
    SCOPED_TRACE(name);
    test::TempDir dir;
    std::string console;
    ASSERT_EQ(solve_in(dir, text, &console), 0) << console;
    auto r = results_test::run_reader("vtk", dir / "GOLT0001.vtk");
    ASSERT_EQ(r.status, 0) << r.text;
    const int NP = icontr_at(ints(1)[2]).NPT;
    double speed = 0.0, apart = 0.0;
    for (int n = 1; n <= NP; ++n) {
      const auto v = r.numbers({"V", "Velocities", std::to_string(n - 1)});
      ASSERT_EQ(v.size(), 3u);
      for (int k = 1; k <= 3; ++k) {
        const double u = value_at(n, k);
        EXPECT_NEAR(v[k - 1], u, 1e-8 * std::fabs(u) + 1e-14) << "node " << n << " component " << k;
        speed = std::max(speed, std::fabs(u));
        apart = std::max(apart, std::fabs(u - value_at(n, 5)));
      }
      const double T = value_at(n, 5);
      EXPECT_NEAR(r.numbers({"V", "ElPotential", std::to_string(n - 1)})[0], T, 1e-8 * std::fabs(T) + 1e-14);
    }
    EXPECT_GT(speed, 1e-2);  // the box convects
    EXPECT_GT(apart, 1e-1);  // and its velocities are not its temperatures
  }
}

// The listing's sixth table ("NODAL ELEC. POTEN.") of a plane run holds the
// stream function of its own step: a steady channel of 9-node elements
// (parabolic inflow, U = 1, width 1), two printed steps, each table the
// psi the node records end with, which spans the flow rate 2/3 between the
// walls. (The tables were printed before the stream function of their step
// filled the slot: 0 at step 1.)
TEST(WholeDecks, PlaneListingPrintsTheStreamFunctionOfItsStep) {
  test::TempDir dir;
  PlaneDeck d;
  d.title = "CHANNEL STREAM FUNCTION";
  d.nodes = 9, d.nx = 4, d.ny = 2, d.W = 4.0, d.visc = 0.1;
  d.periods = {{2, 1.0}};
  d.fixed = [](double x, double y, int k) {
    if (k == 1) return x == 0.0 || y == 0.0 || y == 1.0;
    return k == 2;
  };
  d.value = [](double x, double y, int k) { return k == 1 && x == 0.0 ? 4 * y * (1 - y) : 0.0; };
  std::string console;
  ASSERT_EQ(solve_in(dir, d.text(), &console), 0) << console;
  const auto lines = results_test::file_lines(dir / "case.lst");
  const std::string title = "                  N O D A L    E L E C.  P O T E N.";
  int tables = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] != title) continue;
    ++tables;
    SCOPED_TRACE("table " + std::to_string(tables));
    // Title, empty line, column heading, "No." line, then the data lines of
    // four entries of 18 columns (I5, D13.5).
    std::map<int, double> psi;
    auto data = [&](const std::string& l) {
      return !l.empty() && l.size() <= 72 && l.size() % 18 == 0 && l.find_first_not_of(" 0123456789") >= 5;
    };
    for (std::size_t l = i + 4; l < lines.size() && data(lines[l]); ++l) {
      for (std::size_t c = 0; c + 18 <= lines[l].size(); c += 18) {
        std::string v = lines[l].substr(c + 5, 13);
        std::replace(v.begin(), v.end(), 'D', 'E');
        psi[std::stoi(lines[l].substr(c, 5))] = std::stod(v);
      }
    }
    ASSERT_EQ(psi.size(), static_cast<std::size_t>(d.np()));
    double lo = 0.0, hi = 0.0;
    for (auto [n, v] : psi) {
      EXPECT_NEAR(v, value_at(n, 6), 5e-5 * std::fabs(value_at(n, 6)) + 1e-9) << "node " << n;
      lo = std::min(lo, v), hi = std::max(hi, v);
    }
    EXPECT_NEAR(hi - lo, 2.0 / 3.0, 1e-3);
  }
  EXPECT_EQ(tables, 2);
}

// The same deck run once with universal step files (IBOUND = 0) and once
// with VTK files, each in a directory of its own, read back at step K.
struct BothFormats {
  results_test::ReaderOutput unv, vtk;
  int np = 0, ndim = 0, net = 0;
  std::vector<std::int32_t> nel;  // NEL(NDIM+1, NET) of the run
  bool ok = true;                 // both runs ended normally, both files read
};

BothFormats run_both_formats(const std::string& unv_deck, const std::string& vtk_deck, int K) {
  BothFormats b;
  for (int pass = 0; pass < 2; ++pass) {
    test::TempDir dir;
    std::string console;
    const int status = solve_in(dir, pass == 0 ? unv_deck : vtk_deck, &console);
    b.ok = b.ok && status == 0;
    EXPECT_EQ(status, 0) << console;
    const std::string name = "GOLT" + DIGIT4(K) + (pass == 0 ? ".UNV" : ".vtk");
    auto r = results_test::run_reader(pass == 0 ? "unv" : "vtk", dir / name);
    b.ok = b.ok && r.status == 0;
    EXPECT_EQ(r.status, 0) << name << "\n" << r.text;
    (pass == 0 ? b.unv : b.vtk) = r;
    const ICONTR& ic = icontr_at(ints(1)[2]);
    b.np = ic.NPT, b.ndim = ic.NDIM, b.net = ic.NET;
    const std::int32_t* nel = ints(ic.LNEL);
    b.nel.assign(nel, nel + static_cast<std::int64_t>(ic.NDIM + 1) * ic.NET);
  }
  return b;
}

// Node by node, the universal file's "SHEAR STRESSES" (dataset 7 of a step
// file) and "PRESSURES AT NODES" (dataset 8) are the VTK file's ShearStress
// and Pressures, to the five decimals of the universal fields; the element
// groups of dataset 57 (dataset 5), where `groups`, hold the VTK pressure of
// every node dataset 71 lists for the element, in its order.
void expect_same_fields(const BothFormats& b, bool groups, const std::vector<int>& listed) {
  ASSERT_TRUE(b.ok);
  double tau = 0.0, p = 0.0;
  for (int n = 0; n < b.np; ++n) {
    for (double v : b.vtk.numbers({"V", "ShearStress", std::to_string(n)})) tau = std::max(tau, std::fabs(v));
    p = std::max(p, std::fabs(b.vtk.numbers({"V", "Pressures", std::to_string(n)})[0]));
  }
  ASSERT_GT(tau, 0.0);
  ASSERT_GT(p, 0.0);
  for (int n = 1; n <= b.np; ++n) {
    const std::string N = std::to_string(n), N0 = std::to_string(n - 1);
    const auto ut = b.unv.numbers({"N", "7", N}), vt = b.vtk.numbers({"V", "ShearStress", N0});
    ASSERT_EQ(ut.size(), 3u);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(ut[k], vt[k], 1e-5 * tau) << "shear at node " << n;
    const double vp = b.vtk.numbers({"V", "Pressures", N0})[0];
    EXPECT_NEAR(b.unv.numbers({"N", "8", N})[0], vp, 1e-5 * p + 1e-12) << "pressure at node " << n;
  }
  if (!groups) return;
  ASSERT_EQ(b.unv.with({"EN", "5"}).size(), static_cast<std::size_t>(b.net)) << "dataset 57 is empty";
  for (int I = 1; I <= b.net; ++I) {
    const auto v = b.unv.numbers({"N", "5", std::to_string(I)});
    ASSERT_EQ(v.size(), 6 * listed.size()) << "element " << I;
    for (std::size_t j = 0; j < listed.size(); ++j) {
      const int node = b.nel[(b.ndim + 1) * (I - 1) + listed[j] - 1];
      const double vp = b.vtk.numbers({"V", "Pressures", std::to_string(node - 1)})[0];
      EXPECT_NEAR(v[6 * j], vp, 1e-5 * p + 1e-12) << "element " << I << " node " << node;
    }
  }
}

// Layered Couette flow of 9-node elements between the plate y = 0 at rest
// and the plate y = 1 sliding at U = 1.5 (mu = 0.5, u = U y given on the
// ends): the wall shear mu U = 0.75 at every node of the bottom wall, its
// mid-side nodes too, in both formats; and the axisymmetric Poiseuille flow
// in a pipe of radius 1 (x the radius, the axis x = 0): mu |du/dr| = G R / 2
// = 0.5 at the wall, mid-side nodes too. (The universal file held 0 at the
// mid-side wall nodes where VTK held the mean of the corners.)
TEST(WholeDecks, PlaneUniversalStepFileCarriesTheWallShearOfTheVtkFile) {
  PlaneDeck couette;
  couette.title = "LAYERED COUETTE";
  couette.nodes = 9, couette.nx = 2, couette.ny = 2, couette.W = 2.0, couette.visc = 0.5;
  couette.fixed = [](double x, double y, int k) {
    if (k == 1 || k == 2) return x == 0.0 || x == 2.0 || y == 0.0 || y == 1.0;
    return k == 4 && x == 0.0 && y == 0.0;
  };
  couette.value = [](double, double y, int k) { return k == 1 ? 1.5 * y : 0.0; };
  PlaneDeck pipe;
  pipe.title = "AXISYMMETRIC PIPE";
  pipe.nodes = 9, pipe.nx = 2, pipe.ny = 2, pipe.H = 2.0, pipe.indax = 1;
  pipe.fixed = [](double x, double y, int k) {
    if (k == 1) return x == 0.0 || x == 1.0 || y == 0.0 || y == 2.0;
    if (k == 2) return x == 1.0 || y == 0.0 || y == 2.0;
    return k == 4 && x == 1.0 && y == 2.0;
  };
  pipe.value = [](double x, double, int k) { return k == 2 ? 0.25 * (1.0 - x * x) : 0.0; };
  struct Case {
    const char* what;
    PlaneDeck deck;
    double tau;
    std::function<bool(double, double)> on_wall;
  } cases[] = {{"Couette", couette, 0.75, [](double x, double y) { return y == 0.0 && x > 0.0 && x < 2.0; }},
               {"pipe", pipe, 0.5, [](double x, double y) { return x == 1.0 && y > 0.0 && y < 2.0; }}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    PlaneDeck vtk = c.deck;
    vtk.ibound = 1;
    const BothFormats b = run_both_formats(c.deck.text(), vtk.text(), 1);
    ASSERT_TRUE(b.ok);
    expect_same_fields(b, true, {1, 5, 2, 6, 3, 7, 4, 8});
    int mid = 0;
    for (int j = 0; j < c.deck.my(); ++j)
      for (int i = 0; i < c.deck.mx(); ++i) {
        if (!c.on_wall(c.deck.x(i), c.deck.y(j))) continue;
        const auto t = b.unv.numbers({"N", "7", std::to_string(c.deck.node(i, j))});
        EXPECT_NEAR(std::hypot(t[0], t[1]), c.tau, 1e-3 * c.tau) << "node " << c.deck.node(i, j);
        mid += c.deck.corner(i, j) ? 0 : 1;
      }
    EXPECT_EQ(mid, 2);
  }
}

// A transient run of 10-node cells in the mixed form (the heated box, two
// steps): the universal file of step 2 holds the pressures, not their change
// over the step, and dataset 57 the pressure of every node of each element
// (the corners' own, the edge nodes the mean of theirs), as the VTK file.
TEST(WholeDecks, SpatialMixedUniversalStepFileCarriesThePressuresOfTheVtkFile) {
  test::SpatialDeck d;
  d.title = "HEATED BOX OF 10-NODE CELLS";
  d.kind = 10;
  d.ipenal = 0, d.penalt = 0.0, d.material = 0;
  d.indfl = 0, d.nstac = 0;
  d.periods = {{2, 0.05}};
  d.gz = -100.0, d.beta = 1.0, d.epstr = 1e-7;
  d.fixed = [](double x, double y, double z, int k) {
    auto side = [](double a) { return test::near(a, 0.0) || test::near(a, 1.0); };
    const bool origin = test::near(x, 0.0) && test::near(y, 0.0) && test::near(z, 0.0);
    return (k <= 3 && (side(x) || side(y) || side(z))) || (k == 5 && side(x)) || (k == 4 && origin);
  };
  d.value = [](double x, double, double, int k) { return k == 5 && test::near(x, 0.0) ? 1.0 : 0.0; };
  test::SpatialDeck vtk = d;
  vtk.ibound = 1;
  const BothFormats b = run_both_formats(d.text(), vtk.text(), 2);
  expect_same_fields(b, true, {1, 5, 2, 6, 3, 7, 8, 9, 10, 4});
}

// 5-node cells carry a pressure at their corners only: the VTK file and the
// universal step file give each centre node the mean of its cell's corners
// (the hydrostatic pressure of a closed box at rest, linear in z, is that
// mean exactly), as they give the edge nodes of 10-node cells theirs; the
// listing keeps the node records' 0. (The universal file held 0 there.)
TEST(WholeDecks, CentrePressuresOfFiveNodeCellsAreTheCornerMean) {
  test::SpatialDeck d;
  d.kind = 5;
  d.nx = d.ny = d.nz = 2;
  d.Lx = 1.0, d.Ly = 0.75, d.Lz = 0.5;
  d.ipenal = 0, d.penalt = 0.0, d.material = 0;
  d.gz = -1.0;
  d.fixed = [d](double x, double y, double z, int dof) {
    if (dof <= 3) return test::near(x, 0) || test::near(x, d.Lx) || test::near(y, 0) || test::near(y, d.Ly) ||
                         test::near(z, 0) || test::near(z, d.Lz);
    return dof == 4 && test::near(x, 0) && test::near(y, 0) && test::near(z, d.Lz);
  };
  test::SpatialDeck vtk = d;
  vtk.ibound = 1;
  const BothFormats b = run_both_formats(d.text(), vtk.text(), 1);
  ASSERT_TRUE(b.ok);
  const auto xyz = d.coordinates();
  int centres = 0;
  for (int n = 1; n <= d.np(); ++n) {
    const double p = d.Lz - xyz[n - 1][2];
    EXPECT_NEAR(b.vtk.numbers({"V", "Pressures", std::to_string(n - 1)})[0], p, 1e-7) << "node " << n;
    EXPECT_NEAR(b.unv.numbers({"N", "8", std::to_string(n)})[0], p, 1e-5) << "node " << n;
    if (n > d.grid_nodes()) {
      ++centres;
      EXPECT_EQ(value_at(n, 4), 0.0) << "the node records keep 0 at centre node " << n;
    }
  }
  EXPECT_EQ(centres, 48);
}

// Poiseuille flow in the penalty form (PENALT 1E6): the channel [0,4] x
// [0,1] (mu = 0.01, inflow 4y(1 - y), outlet free: p = 0.08 (4 - x)) of 8 x 4
// nine-node elements, and the axisymmetric pipe of radius 1 along y in [0,2]
// (mu = 0.1, inflow 1 - r^2: p = 0.4 (2 - y)) of 2 x 4. Every node holds the
// exact pressure in the VTK file, the universal file and the node records
// (which the listing and the chosen-step block print), and dataset 57 the
// same at each element node. (The nodes held the pressure g h/2 downstream
// of them: 0.28845 at the channel's inlet wall, 0.14845 at x = 2, where 0.32
// and 0.16 are exact.) Four-node elements have one pressure each, at their
// centre: the channel's inner nodes are exact, its inlet and outlet nodes
// the one-sided mean, the pressure half an element inside.
TEST(WholeDecks, PenaltyNodalPressureIsTheRecoveredFieldInEveryFormat) {
  struct Case {
    const char* name;
    bool pipe;
    int nodes;
  };
  for (const Case c : {Case{"channel", false, 9}, Case{"pipe", true, 9}, Case{"channel", false, 4}}) {
    SCOPED_TRACE(std::string(c.name) + " of " + std::to_string(c.nodes) + "-node elements");
    PlaneDeck d;
    d.title = "PENALTY POISEUILLE";
    d.nodes = c.nodes;
    d.penalt = 1e6;
    d.ipenal = 1;
    d.epstr = 1e-6;
    const bool pipe = c.pipe;
    d.indax = pipe ? 1 : 0;
    d.nx = pipe ? 2 : 8;
    d.ny = 4;
    d.W = pipe ? 1.0 : 4.0;
    d.H = pipe ? 2.0 : 1.0;
    d.visc = pipe ? 0.1 : 0.01;
    d.fixed = [pipe](double x, double y, int k) {
      if (pipe) return (k <= 2 && (test::near(x, 1.0) || test::near(y, 0.0))) || (k == 1 && test::near(x, 0.0));
      return k <= 2 && (test::near(y, 0.0) || test::near(y, 1.0) || test::near(x, 0.0));
    };
    d.value = [pipe](double x, double y, int k) {
      if (pipe) return k == 2 && test::near(y, 0.0) ? 1.0 - x * x : 0.0;
      return k == 1 && test::near(x, 0.0) ? 4.0 * y * (1.0 - y) : 0.0;
    };
    auto exact = [pipe](double x, double y) { return pipe ? 0.4 * (2.0 - y) : 0.08 * (4.0 - x); };
    PlaneDeck vtk = d;
    vtk.ibound = 1;
    const BothFormats b = run_both_formats(d.text(), vtk.text(), 1);
    ASSERT_TRUE(b.ok);
    expect_same_fields(b, c.nodes == 9, {1, 5, 2, 6, 3, 7, 4, 8});
    const double h = d.W / d.nx;
    for (int j = 0; j < d.my(); ++j)
      for (int i = 0; i < d.mx(); ++i) {
        const int n = d.node(i, j);
        const double x = d.x(i), y = d.y(j);
        const double p = b.vtk.numbers({"V", "Pressures", std::to_string(n - 1)})[0];
        EXPECT_NEAR(value_at(n, 4), p, 1e-7) << "node " << n;
        if (c.nodes == 9) {
          EXPECT_NEAR(p, exact(x, y), 1e-5) << "node " << n;
        } else if (y > 0.0 && y < 1.0) {
          // The inner nodes, and the ends half an element inside.
          const double at = test::near(x, 0.0) ? h / 2 : test::near(x, d.W) ? d.W - h / 2 : x;
          EXPECT_NEAR(p, exact(at, y), 1e-5) << "node " << n;
        }
      }
  }
}

TEST(WholeDecks, PlaneFlowIndexOfAFlowOnlyChannelTakesItsRecord) {
  // examples/channel.dat in 4 steady periods (5, 1, 1, 1 steps of DT 1),
  // the inlet on time function 1 = (0, 0), (5, 1), (1E6, 1), and a record
  // on the side 17-51 of element 8 (field 4 = 1): flow only, so the record
  // feeds the flow index alone. The Poiseuille pressure is exact, p = 3.2 f
  // at the inlet: P0 = 3.2 f(1) at step 1 and Pd = 3.2 (f(5) - f(4)) at
  // step NKORP(1) = 5, whose table point is read as its value.
  std::string deck = test::read_file(test::source_path("examples/channel.dat"));
  const auto swap = [&deck](const std::string& from, const std::string& to) {
    const std::size_t at = deck.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    deck.replace(at, from.size(), to);
  };
  swap("       153    1    1    1    1    1    1", "       153    1    1    1    4    1    1");
  swap("    1    0\n    1       1.0\n", "    1    0\n    5       1.0\n    1       1.0\n    1       1.0\n    1       1.0\n");
  swap("    7         0    0\n", "    7         1    0\n");
  swap("    1    2\nC  time function 1", "    1    3\nC  time function 1");
  swap("    1    2\n       0.0       1.0\n 1000000.0       1.0\n",
       "    1    3\n       0.0       0.0\n       5.0       1.0\n 1000000.0       1.0\n"
       "         8        17        51         1\n");
  test::TempDir dir;
  std::string console;
  ASSERT_EQ(solve_in(dir, deck, &console), 0) << console;
  const auto trace = results_test::file_lines(dir / "fort.777");
  ASSERT_EQ(trace.size(), 3u);
  EXPECT_EQ(trace[0].substr(0, 26), "  0.20000E+00  0.10000E+01");  // f(1), f(5)
  EXPECT_NEAR(std::stod(trace[2].substr(0, 13)), 3.2 * 0.2, 1e-5);
  EXPECT_NEAR(std::stod(trace[2].substr(13, 13)), 3.2 * 0.2, 1e-5);
  const auto index = results_test::file_lines(dir / "vFAI.txt");
  ASSERT_EQ(index.size(), 1u);
  EXPECT_TRUE(std::isfinite(std::stod(index[0])));
}

}  // namespace
}  // namespace golt
