// The wall-force history (--wall-forces) and the step tables at printed
// steps only (--tables=printed), on whole decks run in process: each row of
// the history against the nodal wall forces of the step's universal file,
// summed over the body's nodes; the bodies a mesh falls into; physical
// forces of known value (an axisymmetric pipe, a 3-D channel); the runs that
// cannot keep a history refused before the first step; the listing's tables
// of a printed-steps run against those of the same steps of a full one.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "driver/command_line.hpp"
#include "base/control_blocks.hpp"
#include "base/work_array.hpp"
#include "output/wall_force_history.hpp"
#include "support/hexa_deck.hpp"
#include "support/plane_deck.hpp"
#include "support/spatial_deck.hpp"
#include "support/test_support.hpp"

namespace golt::test {
namespace {

constexpr double PI = 3.141592653589793;

// RUN_OPTIONS for one test, restored after it.
struct Options {
  RunOptions saved = RUN_OPTIONS;
  explicit Options(bool history, bool printed_tables = false) {
    RUN_OPTIONS = RunOptions{};
    RUN_OPTIONS.wall_force_history = history;
    RUN_OPTIONS.tables_at_printed_steps = printed_tables;
  }
  ~Options() { RUN_OPTIONS = saved; }
};

// The history file: its header and its rows.
struct History {
  std::vector<std::string> columns;
  std::vector<std::vector<double>> rows;
};
History read_history(const std::string& path) {
  History h;
  std::ifstream in(path);
  std::string line;
  if (!std::getline(in, line)) return h;
  std::stringstream head(line);
  for (std::string c; std::getline(head, c, ',');) h.columns.push_back(c);
  while (std::getline(in, line)) {
    std::vector<double> row;
    std::stringstream s(line);
    for (std::string v; std::getline(s, v, ',');) row.push_back(std::stod(v));
    h.rows.push_back(row);
  }
  return h;
}

// The dataset "WALL FORCES AT NODES" of a universal step file: node -> the
// three values, and the time of the dataset's header.
struct UnvForces {
  std::map<int, std::array<double, 3>> at;
  double time = NAN;
};
UnvForces unv_wall_forces(const std::filesystem::path& file) {
  UnvForces f;
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  std::size_t i = 0;
  while (i < lines.size() && lines[i].find("WALL FORCES AT NODES") == std::string::npos) ++i;
  // The ID lines, then the header records; the time is the last value of the
  // last header record, the node lines follow, up to the delimiter.
  std::size_t k = i;
  while (k < lines.size() && lines[k].find("E") == std::string::npos) ++k;
  for (; k < lines.size(); ++k) {
    std::istringstream s(lines[k]);
    int node = 0;
    std::string rest;
    if (lines[k].size() == 10 && (s >> node)) break;   // the first node line
    if (lines[k].find('E') != std::string::npos) {
      std::istringstream t(lines[k]);
      for (double v; t >> v;) f.time = v;
    }
  }
  for (; k + 1 < lines.size(); k += 2) {
    std::istringstream s(lines[k]);
    int node = 0;
    if (lines[k] == "    -1" || !(s >> node)) break;
    std::istringstream v(lines[k + 1]);
    std::array<double, 3> a{};
    v >> a[0] >> a[1] >> a[2];
    f.at[node] = a;
  }
  return f;
}

// A cylinder of radius R in the middle of a square box [-a, a]^2 on an O-grid
// of 9-node quadrilaterals: nt elements around, nr out to the box. Parabolic
// inflow u = U (1 - (y/a)^2) at x = -a, no-slip walls y = +-a and cylinder,
// an open outlet x = +a; rho 2, mu 0.1 (Re 20 on the diameter), mixed form,
// transient from rest in `steps` steps of DT 0.1, every step printed to a
// universal file. Node 1 lies on the cylinder (body 1); walls and inlet,
// which meet at the inlet's corners, are body 2.
struct CylinderDeck {
  int nt = 16, nr = 4, steps = 3;
  double R = 0.5, a = 2.0, U = 1.0;
  int M() const { return 2 * nt; }
  int J() const { return 2 * nr + 1; }
  int node(int i, int j) const { return ((i % M()) + M()) % M() * J() + j + 1; }
  std::array<double, 2> at(int i, int j) const {
    const double th = PI / 4 + 2 * PI * i / M();
    const double c = std::cos(th), s = std::sin(th), m = std::max(std::fabs(c), std::fabs(s));
    const double t = static_cast<double>(j) / (J() - 1);
    double x = (1 - t) * R * c + t * a * c / m, y = (1 - t) * R * s + t * a * s / m;
    if (j == J() - 1) {   // exactly on the box
      if (std::fabs(c) > m * (1 - 1e-12)) x = c > 0 ? a : -a;
      if (std::fabs(s) > m * (1 - 1e-12)) y = s > 0 ? a : -a;
    }
    return {x, y};
  }
  bool inlet(double x) const { return x == -a; }
  bool wall(double y) const { return y == a || y == -a; }
  bool held(int i, int j) const {
    if (j == 0) return true;
    if (j < J() - 1) return false;
    const auto [x, y] = at(i, j);
    return inlet(x) || wall(y);
  }
  std::string text() const {
    std::string d;
    char b[256];
    auto card = [&](const char* fmt, auto... v) {
      std::snprintf(b, sizeof b, fmt, v...);
      d += b;
      d += '\n';
    };
    card("CYLINDER IN A BOX");
    card("%5d", 2);
    card("%10d%5d%5d%5d%5d%5d%5d%5d%5d%5d", M() * J(), 1, 1, 0, 1, 1, 1, 0, 0, 0);
    card("%5d%5d%5d%5d%10s%10.3E%5d%5d%5d%5d%5d", 0, 0, 0, 30, "", 1e-8, 1, 1, 0, 0, 0);
    card("%5d%5d", 1, 0);
    card("%5d%10.3E", steps, 0.1);
    std::vector<std::string> records;
    for (int i = 0; i < M(); ++i)
      for (int j = 0; j < J(); ++j) {
        const auto [x, y] = at(i, j);
        const int h = held(i, j) ? 1 : 0;
        const int p = (i % 2 == 0 && j % 2 == 0) ? 0 : 1;
        card("%d %d %d 1 %d 1 %.17g %.17g 0", node(i, j), h, h, p, x, y);
        if (j == J() - 1 && inlet(x) && !wall(y)) {
          std::snprintf(b, sizeof b, "%d 1 1 %.17g", node(i, j), U * (1 - (y / a) * (y / a)));
          records.push_back(b);
        }
      }
    card("%5d%10d%5d%5d", 2, nt * nr, 0, 0);
    card("%5d%5d%5d%10.3E", 1, 1, 9, 0.0);
    int e = 0;
    for (int ei = 0; ei < nt; ++ei)
      for (int ej = 0; ej < nr; ++ej) {
        const int i0 = 2 * ei, i1 = i0 + 2, j0 = 2 * ej, j1 = j0 + 2;
        card("%10d%10d%10d%10d%10d%10d", ++e, node(i1, j1), node(i1, j0), node(i0, j0), node(i0, j1), 1);
        card("%5d%5d%5d%5d%5d", node(i1, j0 + 1), node(i0 + 1, j0), node(i0, j0 + 1), node(i0 + 1, j1),
             node(i0 + 1, j0 + 1));
      }
    card("%10.4f%5d", 2.0, 0);
    card("%10.3E%10.3E%10.3E%10.3E%10.3E%10.3E", 0.0, 0.0, 0.0, 0.1, 0.0, 0.0);
    card("%5d%10d%5d", static_cast<int>(records.size()), 0, 0);
    for (const auto& r : records) d += r + "\n";
    card("%10.3f%10.3f%10.3f%10.3f%10.3f", 0.0, 0.0, 0.0, 0.0, 0.0);
    time_function_cards(d, {{0.0, 1.0}, {1.0e6, 1.0}}, {});
    card("STOP");
    return d;
  }
};

// The sums of a universal file's wall forces over the nodes of each body
// (body_of: node -> body, 0 none), weighted by weight(node).
template <class Weight>
std::vector<double> body_sums(const UnvForces& f, int bodies, int components, const std::vector<int>& body_of,
                              Weight weight, double& scale) {
  std::vector<double> s(static_cast<std::size_t>(bodies * components), 0.0);
  scale = 0.0;
  for (const auto& [n, v] : f.at) {
    const int b = body_of[n - 1];
    if (b == 0) continue;
    for (int k = 0; k < components; ++k) {
      s[(b - 1) * components + k] += weight(n) * v[k];
      scale += std::fabs(weight(n) * v[k]);
    }
  }
  return s;
}

// The cylinder in its box: the history gives, step for step, the drag and
// lift of the cylinder and the force on the walls and inlet that the step
// files give; the time column is the step's time; the lift of the symmetric
// mesh vanishes and the drag is positive and settles.
TEST(WallForceHistory, CylinderInABoxGivesTheStepFilesDragAndLift) {
  TempDir dir;
  const CylinderDeck c;
  write_file(dir / "cyl.dat", c.text());
  Options options(true);
  ASSERT_EQ(run_deck_in_process("cyl.dat"), 0) << tail(read_file(dir / "cyl.lst"));
  const std::string listing = read_file(dir / "cyl.lst");
  EXPECT_NE(listing.find("BODY 1: " + std::to_string(c.M()) + " NODES FROM NODE 1"), std::string::npos)
      << listing.substr(listing.find("W A L L"), 800);
  // The box: every outer node but the outlet's inner ones.
  EXPECT_NE(listing.find("BODY 2: " + std::to_string(c.M() - (c.M() / 4 - 1)) + " NODES"), std::string::npos)
      << listing.substr(listing.find("W A L L"), 800);
  EXPECT_NE(listing.find("cyl.forces.csv"), std::string::npos);

  const History h = read_history((dir / "cyl.forces.csv").string());
  ASSERT_EQ(h.columns, (std::vector<std::string>{"step", "time", "Fx_1", "Fy_1", "Fx_2", "Fy_2"}));
  ASSERT_EQ(h.rows.size(), static_cast<std::size_t>(c.steps));
  std::vector<int> body_of(static_cast<std::size_t>(c.M() * c.J()), 0);
  for (int i = 0; i < c.M(); ++i)
    for (int j = 0; j < c.J(); ++j)
      if (c.held(i, j)) body_of[c.node(i, j) - 1] = j == 0 ? 1 : 2;
  for (int k = 1; k <= c.steps; ++k) {
    SCOPED_TRACE("step " + std::to_string(k));
    char name[32];
    std::snprintf(name, sizeof name, "GOLT%04d.UNV", k);
    const UnvForces f = unv_wall_forces(dir / name);
    ASSERT_EQ(f.at.size(), static_cast<std::size_t>(c.M() * c.J()));
    double scale = 0.0;
    const std::vector<double> unv = body_sums(f, 2, 2, body_of, [](int) { return 1.0; }, scale);
    const std::vector<double>& row = h.rows[k - 1];
    ASSERT_EQ(row.size(), 6u);
    EXPECT_EQ(row[0], k);
    EXPECT_NEAR(row[1], 0.1 * k, 1e-12);
    EXPECT_NEAR(f.time, row[1], 1e-6);
    // The step file holds six digits a node.
    for (int q = 0; q < 4; ++q) EXPECT_NEAR(row[2 + q], unv[q], 1e-5 * scale) << q;
    EXPECT_GT(row[2], 0.1);                         // the drag pushes the cylinder downstream
    EXPECT_LT(std::fabs(row[3]), 1e-9 * row[2]);    // no lift on the symmetric mesh
  }
}

// An axisymmetric pipe (x the radius) driven by the body force rho g along
// its axis, ends open: the wall carries the fluid's weight rho g pi R^2 L,
// the sum of 4 pi^2 r times its nodal forces; the axis (u held, r = 0) is a
// body of its own with no force. The row also matches the step file.
TEST(WallForceHistory, AxisymmetricPipeCarriesTheFluidsWeight) {
  TempDir dir;
  PlaneDeck d;
  d.nx = 2, d.ny = 3, d.W = 1.0, d.H = 2.0;
  d.indax = 1, d.dens = 2.0, d.visc = 0.3, d.gy = 0.5;
  d.fixed = [](double x, double, int k) { return (k == 1 && x == 0.0) || (k <= 2 && x == 1.0); };
  write_file(dir / "pipe.dat", d.text());
  Options options(true);
  ASSERT_EQ(run_deck_in_process("pipe.dat"), 0) << tail(read_file(dir / "pipe.lst"));
  const History h = read_history((dir / "pipe.forces.csv").string());
  ASSERT_EQ(h.columns, (std::vector<std::string>{"step", "time", "Fx_1", "Fy_1", "Fx_2", "Fy_2"}));
  ASSERT_EQ(h.rows.size(), 1u);
  const std::vector<double>& row = h.rows[0];
  const double weight = 2.0 * 0.5 * PI * 1.0 * 2.0;
  EXPECT_EQ(row[2], 0.0);
  EXPECT_EQ(row[3], 0.0);
  EXPECT_NEAR(row[5], weight, 1e-6 * weight);
  std::vector<int> body_of(static_cast<std::size_t>(d.np()), 0);
  for (int j = 0; j < d.my(); ++j)
    for (int i = 0; i < d.mx(); ++i)
      if (i == 0 || i == d.mx() - 1) body_of[d.node(i, j) - 1] = i == 0 ? 1 : 2;
  const UnvForces f = unv_wall_forces(dir / "GOLT0001.UNV");
  const double* CORD = reals(icontr_at(ints(LHEAD_WORD)[2]).LCORD);
  double scale = 0.0;
  const std::vector<double> unv =
      body_sums(f, 2, 2, body_of, [&](int n) { return 4 * PI * PI * CORD[3 * (n - 1)]; }, scale);
  for (int q = 0; q < 4; ++q) EXPECT_NEAR(row[2 + q], unv[q], 1e-5 * scale) << q;
}

// Moving-mesh hexahedra (ELAL3D), the one spatial loop that forms nodal
// forces: a channel between plates z = 0 and z = 1 with slip sides (v held,
// which join the plates into one body) driven by GX from rest. Each row is
// the step file's sum; the steady end carries rho GX V.
TEST(WallForceHistory, MovingMeshHexahedraSumTheirNodalForces) {
  TempDir dir;
  HexaDeck d;
  d.nx = 2, d.ny = 1, d.nz = 4;
  d.Lx = 1.0, d.Ly = 0.5, d.Lz = 1.0;
  d.iale = 2, d.visc = 0.5, d.dens = 1.5, d.gx = 1.0, d.penalt = 1e8, d.epstr = 1e-10;
  d.nstac = 0, d.periods = {{2, 0.05}, {1, 1e3}};
  d.fixed = [](double, double y, double z, int q) {
    const bool plate = z < 1e-12 || z > 1 - 1e-12;
    return (q <= 3 && plate) || (q == 2 && (y < 1e-12 || y > 0.5 - 1e-12));
  };
  write_file(dir / "box.dat", d.text());
  Options options(true);
  ASSERT_EQ(run_deck_in_process("box.dat"), 0) << tail(read_file(dir / "box.lst"));
  const History h = read_history((dir / "box.forces.csv").string());
  ASSERT_EQ(h.columns, (std::vector<std::string>{"step", "time", "Fx_1", "Fy_1", "Fz_1"}));
  ASSERT_EQ(h.rows.size(), 3u);
  std::vector<int> body_of(static_cast<std::size_t>(d.np()), 0);
  for (int k = 0; k <= d.nz; ++k)
    for (int j = 0; j <= d.ny; ++j)
      for (int i = 0; i <= d.nx; ++i)
        if (k == 0 || k == d.nz || j == 0 || j == d.ny) body_of[d.node(i, j, k) - 1] = 1;
  for (int s = 1; s <= 3; ++s) {
    SCOPED_TRACE("step " + std::to_string(s));
    char name[32];
    std::snprintf(name, sizeof name, "GOLT%04d.UNV", s);
    double scale = 0.0;
    const std::vector<double> unv = body_sums(unv_wall_forces(dir / name), 1, 3, body_of, [](int) { return 1.0; }, scale);
    for (int q = 0; q < 3; ++q) EXPECT_NEAR(h.rows[s - 1][2 + q], unv[q], 1e-5 * scale) << q;
  }
  EXPECT_LT(h.rows[0][2], h.rows[1][2]);   // the start-up: the plates' drag grows
  EXPECT_NEAR(h.rows[2][2], 1.5 * 1.0 * 0.5, 1e-3);   // nearly steady after a step of 1000
}

// The bodies of a mesh: a channel of 4-node cells with a square hole held
// all round; the walls and inlet join at the inlet's corners, the outlet
// stays free; a node held alone inside goes to the last group.
TEST(WallForceHistory, BodiesAreTheConnectedHeldBoundaryParts) {
  // 4 x 3 cells on a 5 x 4 grid of nodes; the middle cell (1, 1) is absent,
  // so its four nodes bound a hole.
  const int nx = 4, ny = 3;
  auto node = [&](int i, int j) { return j * (nx + 1) + i + 1; };
  std::vector<std::int32_t> NEL;
  int net = 0;
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      if (i == 1 && j == 1) continue;
      for (int n : {node(i + 1, j + 1), node(i, j + 1), node(i, j), node(i + 1, j), 1}) NEL.push_back(n);
      ++net;
    }
  const int np = (nx + 1) * (ny + 1);
  std::vector<std::int32_t> IDKOD(6 * np, 0);
  auto hold = [&](int i, int j, int k) { IDKOD[6 * (node(i, j) - 1) + k] = 1; };
  for (int i = 0; i <= nx; ++i) hold(i, 0, 0), hold(i, 0, 1), hold(i, ny, 0), hold(i, ny, 1);   // walls
  for (int j = 0; j <= ny; ++j) hold(0, j, 0), hold(0, j, 1);                                // inlet
  for (auto [i, j] : {std::pair{1, 1}, {2, 1}, {2, 2}, {1, 2}}) hold(i, j, 0), hold(i, j, 1);  // the hole
  hold(3, 1, 1);   // an inner node held alone (v only)
  std::int32_t count = 0;
  bool rest = false;
  const std::vector<std::int32_t> body = wall_bodies(2, 4, net, NEL.data(), np, IDKOD.data(), count, rest);
  EXPECT_EQ(count, 3);
  EXPECT_TRUE(rest);
  EXPECT_EQ(body[node(0, 0) - 1], 1);
  EXPECT_EQ(body[node(nx, ny) - 1], 1);   // the outlet corner is a wall node
  EXPECT_EQ(body[node(nx, 1) - 1], 0);    // the outlet is free
  EXPECT_EQ(body[node(1, 1) - 1], 2);
  EXPECT_EQ(body[node(2, 2) - 1], 2);
  EXPECT_EQ(body[node(3, 1) - 1], 3);
}

// Runs that form no wall forces are refused before the first step, naming
// the option; the sound runs beside them are the tests above.
TEST(WallForceHistory, RunsWithoutWallForcesAreRefused) {
  TempDir dir;
  Options options(true);
  {
    SpatialDeck d;   // the segregated passes of tetrahedra, SEGR3D: no nodal forces
    d.nx = d.ny = d.nz = 1;
    d.kind = 10, d.metod = 4, d.ipenal = 0, d.penalt = 0.0;
    d.gx = 1.0;
    d.fixed = [](double, double, double z, int q) { return q <= 3 && z < 1e-12; };
    write_file(dir / "segr.dat", d.text());
    EXPECT_EQ(run_deck_in_process("segr.dat"), 2);
    const std::string lst = read_file(dir / "segr.lst");
    EXPECT_NE(lst.find("THE WALL-FORCE HISTORY (--wall-forces) NEEDS THE NODAL WALL FORCES, WHICH THE SPATIAL "
                       "LOOP SEGR3D DOES NOT FORM"),
              std::string::npos)
        << tail(lst);
    EXPECT_FALSE(std::filesystem::exists(dir / "segr.forces.csv"));
  }
  {
    PlaneDeck d;   // heat only
    d.indfl = 2;
    d.fixed = [](double x, double, int k) { return k == 5 && x == 0.0; };
    write_file(dir / "heat.dat", d.text());
    EXPECT_EQ(run_deck_in_process("heat.dat"), 2);
    EXPECT_NE(read_file(dir / "heat.lst").find("SOLVES HEAT ONLY (INDFL=2)"), std::string::npos);
  }
  {
    PlaneDeck d;   // no velocity held
    d.gx = 1.0;
    d.fixed = [](double x, double y, int k) { return k == 4 && x == 0.0 && y == 0.0; };
    write_file(dir / "free.dat", d.text());
    EXPECT_EQ(run_deck_in_process("free.dat"), 2);
    EXPECT_NE(read_file(dir / "free.lst").find("FINDS NO BODY"), std::string::npos);
  }
}

// The step table sets of a penalty run's listing: each from its element
// pressure table (which comes first) to the next, or to the list of files.
std::vector<std::string> table_sets(const std::string& listing) {
  const std::string first = "    ELEMENT     PRESSURE  ";
  std::vector<std::string> sets;
  for (std::size_t p = listing.find(first); p != std::string::npos;) {
    const std::size_t next = listing.find(first, p + 1);
    std::string set = listing.substr(p, next == std::string::npos ? std::string::npos : next - p);
    const std::size_t files = set.find("F I L E S");
    if (files != std::string::npos) set.resize(files);
    sets.push_back(set);
    p = next;
  }
  return sets;
}

// --tables=printed: the listing holds the step tables of the printed steps
// only (a transient channel, 4 steps, NPRINT 2, penalty form so that the
// element pressure table prints too), each the same as that step's in the
// listing of every step; the result files are the same.
TEST(StepTablesAtPrintedSteps, ListTheTablesOfThePrintedStepsOnly) {
  PlaneDeck d = lid_driven_cavity(4, 3, 1.0, 0.5);
  d.nstac = 0, d.nprint = 2, d.periods = {{4, 0.05}};
  d.ipenal = 1, d.penalt = 1e6, d.dens = 2.0;
  d.fixed = [](double x, double y, int k) { return k <= 2 && (x == 0.0 || x == 1.0 || y == 0.0 || y == 1.0); };
  std::string every, printed, every_vtk, printed_vtk;
  for (bool only_printed : {false, true}) {
    TempDir dir;
    write_file(dir / "cav.dat", d.text());
    Options options(false, only_printed);
    ASSERT_EQ(run_deck_in_process("cav.dat"), 0);
    (only_printed ? printed : every) = read_file(dir / "cav.lst");
    (only_printed ? printed_vtk : every_vtk) = read_file(dir / "GOLT0004.UNV");
  }
  const std::vector<std::string> all = table_sets(every), some = table_sets(printed);
  ASSERT_EQ(all.size(), 4u);
  ASSERT_EQ(some.size(), 2u);
  EXPECT_EQ(some[0], all[1]);
  EXPECT_EQ(some[1], all[3]);
  const std::string nodal_table = "N O D A L    V E L O C I T I E S   I N   D I R E C T I O N   X 1";
  EXPECT_EQ(occurrences(every, nodal_table), 4);
  EXPECT_EQ(occurrences(printed, nodal_table), 2);
  EXPECT_EQ(every_vtk, printed_vtk);
}

// The duct of 10-node cells (penalty form) started from rest under BDF2 with
// two short steps, then long ones (a step ratio of 2E4: the scheme's
// coefficients of unequal steps): the walls carry less than the weight at
// first, and the weight rho GX V once the flow is steady (within 2E-3, as
// the quadratic cells' steady duct above).
TEST(WallForceHistory, SecondOrderRunEndsCarryingTheWeight) {
  const double rho = 1.5, mu = 0.4, g = 2.0e-3;
  SpatialDeck d;
  d.kind = 10, d.ipenal = 1, d.penalt = 1e8;
  d.nx = 1, d.ny = d.nz = 2;
  d.dens = rho, d.visc = mu, d.gx = g, d.epstr = 1e-11;
  d.nstac = 2, d.periods = {{2, 0.05}, {4, 1e3}};
  d.fixed = [](double, double y, double z, int q) {
    return q <= 3 && (y < 1e-12 || y > 1 - 1e-12 || z < 1e-12 || z > 1 - 1e-12);
  };
  TempDir dir;
  write_file(dir / "duct.dat", d.text());
  Options options(true);
  ASSERT_EQ(run_deck_in_process("duct.dat"), 0) << tail(read_file(dir / "duct.lst"));
  const History h = read_history((dir / "duct.forces.csv").string());
  ASSERT_EQ(h.rows.size(), 6u);
  const double body = rho * g;
  EXPECT_LT(h.rows[0][2], 0.8 * body);
  EXPECT_LT(h.rows[0][2], h.rows[1][2]);
  EXPECT_NEAR(h.rows[5][2], body, 2e-3 * body);
  EXPECT_NEAR(h.rows[5][3], 0.0, 2e-3 * body);
}

// A duct [0, 1] x [0, 1] x [0, 1] along x, walls y = 0, 1 and z = 0, 1, ends
// open, driven by GX: on every coupled spatial loop and element kind the
// consistent reaction of the walls carries the fluid's weight rho GX V
// exactly, along the flow, whatever the mesh's accuracy, where the flow is
// the same all along the duct. The quadratic cells' flow is not quite (the
// split of the box differs from section to section): the wall's rim at the
// open ends then takes its share of the ends' mu (grad u)^T n (section 10.4
// of the deck reference), and the ends' convection carries some momentum;
// the flow is slow, so that the second stays small, and the weight is
// carried within 2E-3 (1E-2 on the 11-node cells' penalty form, whose
// penalty on the 4-point rule leaves their flow the least uniform).
TEST(WallForceHistory, SpatialDuctWallsCarryTheFluidsWeight) {
  const double rho = 2.0, mu = 0.5, g = 3.0e-3;
  auto wall = [](double, double y, double z, int q) {
    return q <= 3 && (y < 1e-12 || y > 1 - 1e-12 || z < 1e-12 || z > 1 - 1e-12);
  };
  struct Case {
    const char* name;
    int kind;     // tetrahedra of 4, 5, 10, 11 nodes; 8 the hexahedra of HEXA3D
    int ipenal;
    double tolerance;
  };
  for (const Case c : {Case{"tet4", 4, 1, 1e-7}, Case{"tet5", 5, 0, 2e-3}, Case{"tet10", 10, 0, 2e-3},
                       Case{"tet10 penalty", 10, 1, 2e-3}, Case{"tet11", 11, 1, 1e-2}, Case{"hexa", 8, 1, 1e-7}}) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string text;
    if (c.kind == 8) {
      HexaDeck d;
      d.nx = 1, d.ny = d.nz = 2;
      d.dens = rho, d.visc = mu, d.gx = g, d.penalt = 1e8, d.epstr = 1e-10;
      d.fixed = wall;
      text = d.text();
    } else {
      SpatialDeck d;
      d.kind = c.kind, d.ipenal = c.ipenal, d.penalt = c.ipenal == 1 ? 1e8 : 0.0;
      d.material = c.ipenal == 1 ? 1 : 0;   // mixed 5-node cells: each pressure slot at its own corner
      d.nx = 1, d.ny = d.nz = 2;
      d.dens = rho, d.visc = mu, d.gx = g, d.epstr = 1e-10;
      d.fixed = wall;
      text = d.text();
    }
    write_file(dir / "duct.dat", text);
    Options options(true);
    ASSERT_EQ(run_deck_in_process("duct.dat"), 0) << tail(read_file(dir / "duct.lst"));
    const History h = read_history((dir / "duct.forces.csv").string());
    ASSERT_EQ(h.columns, (std::vector<std::string>{"step", "time", "Fx_1", "Fy_1", "Fz_1"}));
    ASSERT_EQ(h.rows.size(), 1u);
    const double weight = rho * g * 1.0;
    EXPECT_NEAR(h.rows[0][2], weight, c.tolerance * weight);
    EXPECT_NEAR(h.rows[0][3], 0.0, c.tolerance * weight);
    EXPECT_NEAR(h.rows[0][4], 0.0, c.tolerance * weight);
  }
}

// BDF2 (NSTAC = 2) start-up of the duct from rest on 4-node tetrahedra in
// the penalty form: the wall force of each step is the body force less the
// time derivative of the fluid's momentum, the scheme's own difference of
// P = rho int u dV (backward Euler in the first step, then
// (3 P(n+1) - 4 P(n) + P(n-1)) / (2 DT)), with P from the nodal velocities
// of runs of 1, 2 and 3 steps and the integrals of the shape functions, in
// each direction. The flow is slow, so that the momentum its convection
// carries through the ends (of the order of the speed squared) stays below
// the tolerance. (On 10-node cells the start-up's flow is not uniform along
// the duct near its open ends, and the wall's rim there takes its share of
// the ends' mu (grad u)^T n, section 10.4 of the deck reference: their
// steady end is checked in the next test.)
TEST(WallForceHistory, SecondOrderStartUpForceBalancesTheMomentum) {
  const double rho = 1.5, mu = 0.4, g = 2.0e-3, DT = 0.05;
  for (const int kind : {4}) {
    SCOPED_TRACE(kind);
    SpatialDeck d;
    d.kind = kind, d.ipenal = 1, d.penalt = 1e8;
    d.nx = 1, d.ny = d.nz = 2;
    d.dens = rho, d.visc = mu, d.gx = g, d.epstr = 1e-11;
    d.nstac = 2;
    d.fixed = [](double, double y, double z, int q) {
      return q <= 3 && (y < 1e-12 || y > 1 - 1e-12 || z < 1e-12 || z > 1 - 1e-12);
    };
    // int H_i dV of each node: V/4 at the corners of a linear cell; -V/20 at
    // the corners and V/5 at the edge nodes of a quadratic one.
    std::vector<double> weight(static_cast<std::size_t>(d.np()), 0.0);
    for (const SpatialDeck::Cell& c : d.cells()) {
      double a[3], b[3], e[3];
      for (int q = 0; q < 3; ++q) {
        a[q] = c.c[1][q] - c.c[0][q];
        b[q] = c.c[2][q] - c.c[0][q];
        e[q] = c.c[3][q] - c.c[0][q];
      }
      const double V = std::fabs(a[0] * (b[1] * e[2] - b[2] * e[1]) - a[1] * (b[0] * e[2] - b[2] * e[0]) +
                                 a[2] * (b[0] * e[1] - b[1] * e[0])) / 6.0;
      for (int v = 0; v < kind; ++v) weight[c.n[v] - 1] += kind == 4 ? V / 4 : (v < 4 ? -V / 20 : V / 5);
    }
    std::vector<std::array<double, 3>> P = {{0.0, 0.0, 0.0}};   // at rest
    History h;
    for (int steps = 1; steps <= 3; ++steps) {
      TempDir dir;
      d.periods = {{steps, DT}};
      write_file(dir / "duct.dat", d.text());
      Options options(true);
      ASSERT_EQ(run_deck_in_process("duct.dat"), 0) << tail(read_file(dir / "duct.lst"));
      std::array<double, 3> p = {0.0, 0.0, 0.0};
      for (int n = 1; n <= d.np(); ++n)
        for (int q = 0; q < 3; ++q) p[q] += rho * weight[n - 1] * node_value(n, q + 1);
      P.push_back(p);
      if (steps == 3) h = read_history((dir / "duct.forces.csv").string());
    }
    ASSERT_EQ(h.rows.size(), 3u);
    const double body = rho * g * 1.0;
    for (int k = 1; k <= 3; ++k)
      for (int q = 0; q < 3; ++q) {
        const double dPdt = k == 1 ? (P[1][q] - P[0][q]) / DT
                                   : (3 * P[k][q] - 4 * P[k - 1][q] + P[k - 2][q]) / (2 * DT);
        EXPECT_NEAR(h.rows[k - 1][2 + q], (q == 0 ? body : 0.0) - dPdt, 1e-6 * body) << "step " << k << " " << q;
      }
    // A start-up: the walls carry less than the weight, more each step.
    EXPECT_LT(h.rows[0][2], 0.8 * body);
    EXPECT_LT(h.rows[0][2], h.rows[1][2]);
    EXPECT_LT(h.rows[1][2], h.rows[2][2]);
  }
}

// Circular Couette flow between a turning cylinder r = 0.5 (angular speed
// OMEGA) and one at rest r = 1, on 10-node tetrahedra whose edge nodes lie
// on the circles, ends open: u_theta = A r + B / r, B = OMEGA r1^2 r2^2 /
// (r2^2 - r1^2), and the torque about the axis is 4 pi mu B per unit length,
// against the turning on the inner cylinder (which takes the part mu (grad
// u)^T of the stress that the Laplacian form leaves out, mu u_theta / r1 on
// its wall), with it on the outer one; the error falls by the quadratic
// cells' order (5.8E-3 and 7.2E-4; the part as a face integral of the
// discrete gradient gave 1.6E-2 and 4.6E-3).
TEST(WallForceHistory, CouetteTorqueOnQuadraticTetrahedra) {
  const double r1 = 0.5, r2 = 1.0, L = 0.25, omega = 0.02, rho = 1.5, mu = 0.8;
  const double B = omega * r1 * r1 * r2 * r2 / (r2 * r2 - r1 * r1);
  const double torque = 4 * PI * mu * B * L;
  double last_error = 1e300;
  for (const auto& [nr, nt] : {std::pair{1, 8}, std::pair{2, 16}}) {
    SCOPED_TRACE(nt);
    // The box (r - r1, theta, z) of SpatialDeck wound round the axis: the
    // grid's last angle is its first, its nodes renumbered without them.
    SpatialDeck d;
    d.kind = 10, d.ipenal = 0, d.penalt = 0.0;
    d.nx = nr, d.ny = nt, d.nz = 1;
    d.Lx = r2 - r1, d.Ly = 2 * PI, d.Lz = L;
    d.dens = rho, d.visc = mu, d.epstr = 1e-10;
    const std::vector<std::array<double, 3>> box = d.coordinates();
    const int gx = d.gx_points(), gy = d.gy_points();
    std::vector<int> renumber(box.size() + 1, 0);
    std::vector<std::array<double, 3>> at;
    std::vector<char> corner;
    for (int n = 1; n <= static_cast<int>(box.size()); ++n) {
      const int q = n - 1, i = q % gx, j = (q / gx) % gy, k = q / (gx * gy);
      if (j == gy - 1) continue;
      const double r = r1 + box[q][0], th = box[q][1];
      at.push_back({r * std::cos(th), r * std::sin(th), box[q][2]});
      corner.push_back(i % 2 == 0 && j % 2 == 0 && k % 2 == 0);
      renumber[n] = static_cast<int>(at.size());
    }
    for (int n = 1; n <= static_cast<int>(box.size()); ++n) {
      const int q = n - 1, i = q % gx, j = (q / gx) % gy, k = q / (gx * gy);
      if (j == gy - 1) renumber[n] = renumber[d.node(i, 0, k)];
    }
    auto radius = [](double x, double y) { return std::hypot(x, y); };
    auto is_fixed = [&](int n, int q) {
      const auto& c = at[n - 1];
      const double r = radius(c[0], c[1]);
      if (q == 4) return !corner[n - 1];
      return q <= 3 && (r < r1 + 1e-9 || r > r2 - 1e-9);
    };
    d.value = [&](double x, double y, double, int q) {
      if (radius(x, y) > r1 + 1e-9) return 0.0;
      return q == 1 ? -omega * y : q == 2 ? omega * x : 0.0;
    };
    std::string text;
    d.head_cards(text, at, is_fixed);
    const std::vector<SpatialDeck::Cell> cells = d.cells();
    d.group_cards(text, static_cast<int>(cells.size()), 10);
    int e = 0;
    for (const SpatialDeck::Cell& c : cells) {
      char b[16];
      std::snprintf(b, sizeof b, "%10d", ++e);
      text += b;
      for (int v = 0; v < 10; ++v) {
        std::snprintf(b, sizeof b, "%10d", renumber[c.n[v]]);
        text += b;
      }
      text += "\n";
    }
    d.tail_cards(text, at, [&](int n, int q) { return q != 4 && is_fixed(n, q); });

    TempDir dir;
    write_file(dir / "couette.dat", text);
    Options options(true);
    RUN_OPTIONS.wall_force_moment = true;
    RUN_OPTIONS.moment_coordinates = 3;
    ASSERT_EQ(run_deck_in_process("couette.dat"), 0) << tail(read_file(dir / "couette.lst"));
    const History h = read_history((dir / "couette.forces.csv").string());
    ASSERT_EQ(h.columns, (std::vector<std::string>{"step", "time", "Fx_1", "Fy_1", "Fz_1", "Fx_2", "Fy_2", "Fz_2",
                                                   "Mx_1", "My_1", "Mz_1", "Mx_2", "My_2", "Mz_2"}));
    ASSERT_EQ(h.rows.size(), 1u);
    const std::vector<double>& row = h.rows[0];
    const double inner = row[10], outer = row[13];
    const double error = std::max(std::fabs(inner + torque), std::fabs(outer - torque)) / torque;
    std::printf("Couette %d x %d: inner %.6e outer %.6e exact %.6e (error %.2e)\n", nr, nt, -inner, outer, torque,
                error);
    EXPECT_LT(error, nt == 8 ? 1e-2 : 1.5e-3);
    EXPECT_LT(error, 0.25 * last_error);
    last_error = error;
    for (int q : {2, 3, 5, 6}) EXPECT_NEAR(row[q], 0.0, 1e-6 * torque / r1) << q;   // no net force
  }
}

// The annulus r1 = 0.5 < r < r2 = 2 of nr x nt x 1 bricks (8-node
// hexahedra, their nodes on the circles), 0.25 high, between slip planes
// z = 0 and z = 0.25 (w = 0), the outer cylinder at rest, the inner one
// turning at OMEGA (rho 1.5) or moving along x at U (Stokes flow, rho 0),
// mu 0.8, on HEXA3D (IALE 0) or ELAL3D (IALE 2, a mesh at rest): per
// cylinder (0 inner, 1 outer) the torque about the axis and the force along
// x of its nodal wall forces.
struct AnnulusWalls {
  double torque[2] = {}, fx[2] = {};
};
AnnulusWalls hexahedral_annulus(int nr, int nt, int iale, double omega, double U) {
  const double r1 = 0.5, r2 = 2.0, H = 0.25, rm = 0.5 * (r1 + r2);
  HexaDeck d;
  annulus_mesh(d, nr, nt, H, r1, r2);
  d.iale = iale;
  d.visc = 0.8;
  d.dens = U != 0.0 ? 0.0 : 1.5;
  d.penalt = 1e8;
  d.epstr = 1e-10;
  auto wall = [=](double x, double y) { const double r = std::hypot(x, y); return r < r1 + 1e-9 || r > r2 - 1e-9; };
  d.fixed = [=](double x, double y, double z, int q) {
    return (q <= 3 && wall(x, y)) || (q == 3 && (z < 1e-12 || z > H - 1e-12));
  };
  d.value = [=](double x, double y, double, int q) {
    if (q > 2 || std::hypot(x, y) > r1 + 1e-9) return 0.0;
    return q == 1 ? U - omega * y : omega * x;
  };
  TempDir dir;
  write_file(dir / "annulus.dat", d.text());
  Options options(true);
  EXPECT_EQ(run_deck_in_process("annulus.dat"), 0) << tail(read_file(dir / "annulus.lst"));
  const double* F = reals(icontr_at(ints(LHEAD_WORD)[2]).LSILE);
  AnnulusWalls w;
  for (std::size_t n = 0; n < d.own_nodes.size(); ++n) {
    const auto& x = d.own_nodes[n];
    const double r = std::hypot(x[0], x[1]);
    if (r > r1 + 1e-9 && r < r2 - 1e-9) continue;
    const int c = r < rm ? 0 : 1;
    const double* f = F + 3 * n;
    w.torque[c] += x[0] * f[1] - x[1] * f[0];
    w.fx[c] += f[0];
  }
  return w;
}

// The hexahedra's wall forces take the part mu (grad u)^T of the stress
// that the Laplacian form leaves out as the reaction of the stress form,
// over the elements round each prescribed node. On the annulus above: the
// inner cylinder moving at U = 0.3 carries the drag of the cylinder in a
// coaxial one, F = 4 pi mu U H / (ln(r2/r1) - (r2^2 - r1^2)/(r2^2 + r1^2))
// = 1.49617, which the outer one takes in full, where the part is 0 on both
// walls for the exact flow: taken as a face integral of the elements' own
// gradient it put 4.9 % and 4.2 % of spurious drag on the moving cylinder
// (4 x 32 and 8 x 64 bricks; 13.8 % and 6.5 % from F), where now the walls
// balance within 1E-7 and come within 8.5 % and 2.2 % of F (the polygon's
// inscribed circle, to which the drag is sensitive). Circular Couette flow,
// the inner cylinder turning at OMEGA = 0.6: the torque 4 pi mu H OMEGA
// r1^2 r2^2/(r2^2 - r1^2) = 0.402124 on each, within 2.1 % and 0.59 %, the
// walls 1.5E-8 apart (they were 2.5E-3 and 6.9E-4 apart). The error falls
// by the bricks' order.
TEST(WallForceHistory, CylinderMovingOrTurningInACoaxialOneOnHexahedra) {
  const double r1 = 0.5, r2 = 2.0, H = 0.25, mu = 0.8, omega = 0.6, U = 0.3;
  const double drag = 4 * PI * mu * U * H / (std::log(r2 / r1) - (r2 * r2 - r1 * r1) / (r2 * r2 + r1 * r1));
  const double torque = 4 * PI * mu * H * omega * r1 * r1 * r2 * r2 / (r2 * r2 - r1 * r1);
  for (const int iale : {0, 2}) {
    double last[2] = {1e300, 1e300};
    for (const auto& [nr, nt, bound] : {std::tuple{4, 32, 0.03}, std::tuple{8, 64, 0.008}}) {
      SCOPED_TRACE(testing::Message() << "IALE " << iale << ", " << nr << " x " << nt);
      const AnnulusWalls t = hexahedral_annulus(nr, nt, iale, omega, 0.0);
      const AnnulusWalls m = hexahedral_annulus(nr, nt, iale, 0.0, U);
      const double error[2] = {std::fabs(-t.torque[0] / torque - 1), std::fabs(-m.fx[0] / drag - 1)};
      std::printf("IALE %d, %d x %d: torque %.7e %.7e (%.2e), drag %.7e %.7e (%.2e)\n", iale, nr, nt, -t.torque[0],
                  t.torque[1], error[0], -m.fx[0], m.fx[1], error[1]);
      EXPECT_NEAR(t.torque[0] + t.torque[1], 0.0, 1e-6 * torque);
      EXPECT_NEAR(m.fx[0] + m.fx[1], 0.0, 1e-6 * drag);
      EXPECT_LT(error[0], bound);
      EXPECT_LT(error[1], 3 * bound);
      for (int k = 0; k < 2; ++k) {
        EXPECT_LT(error[k], 0.3 * last[k]) << k;
        last[k] = error[k];
      }
    }
  }
}

// The moment in the plane: a channel between walls x = 0 and x = 1 driven
// by GY, ends open; each wall carries half the weight W/2 along y, and its
// moment about (X, Y) is the sum of (x - X) Fy - (y - Y) Fx over its nodes
// (the nodal forces at full precision): (x - X) W/2 and what the nodes'
// normal forces add, which cancel in the sum over both walls.
// A spatial run needs the point's three coordinates, and an axisymmetric run
// has no moment: both refused before the first step.
TEST(WallForceHistory, MomentColumnsAboutTheGivenPoint) {
  {
    TempDir dir;
    PlaneDeck d;
    d.nx = 2, d.ny = 3, d.W = 1.0, d.H = 2.0;
    d.dens = 2.0, d.visc = 0.3, d.gy = 0.5;
    d.fixed = [](double x, double, int k) { return k <= 2 && (x == 0.0 || x == 1.0); };
    write_file(dir / "plane.dat", d.text());
    Options options(true);
    RUN_OPTIONS.wall_force_moment = true;
    RUN_OPTIONS.moment_coordinates = 2;
    RUN_OPTIONS.moment_about[0] = 0.3, RUN_OPTIONS.moment_about[1] = 0.7;
    ASSERT_EQ(run_deck_in_process("plane.dat"), 0) << tail(read_file(dir / "plane.lst"));
    const History h = read_history((dir / "plane.forces.csv").string());
    ASSERT_EQ(h.columns, (std::vector<std::string>{"step", "time", "Fx_1", "Fy_1", "Fx_2", "Fy_2", "Mz_1", "Mz_2"}));
    const std::vector<double>& row = h.rows.at(0);
    const double half = 2.0 * 0.5 * 1.0 * 2.0 / 2;
    EXPECT_NEAR(row[3], half, 1e-6 * half);
    EXPECT_NEAR(row[5], half, 1e-6 * half);
    const double* CORD = reals(icontr_at(ints(LHEAD_WORD)[2]).LCORD);
    double M[2] = {0.0, 0.0};
    for (int n = 1; n <= d.np(); ++n) {
      const double x = CORD[3 * (n - 1)], y = CORD[3 * (n - 1) + 1];
      if (x != 0.0 && x != 1.0) continue;
      M[x == 0.0 ? 0 : 1] += (x - 0.3) * node_force(n, 2) - (y - 0.7) * node_force(n, 1);
    }
    EXPECT_NEAR(row[6], M[0], 1e-12 * half);
    EXPECT_NEAR(row[7], M[1], 1e-12 * half);
    EXPECT_NEAR(row[6] + row[7], (0.0 - 0.3) * half + (1.0 - 0.3) * half, 1e-6 * half);
  }
  {
    TempDir dir;
    SpatialDeck d;
    d.nx = d.ny = d.nz = 1;
    d.gx = 1.0;
    d.fixed = [](double, double, double z, int q) { return q <= 3 && z < 1e-12; };
    write_file(dir / "box.dat", d.text());
    Options options(true);
    RUN_OPTIONS.wall_force_moment = true;
    RUN_OPTIONS.moment_coordinates = 2;
    EXPECT_EQ(run_deck_in_process("box.dat"), 2);
    EXPECT_NE(read_file(dir / "box.lst").find("A SPATIAL RUN TAKES THE POINT'S THREE COORDINATES X,Y,Z"),
              std::string::npos);
  }
  {
    TempDir dir;
    PlaneDeck d;
    d.indax = 1, d.gy = 0.5;
    d.fixed = [](double x, double, int k) { return (k == 1 && x == 0.0) || (k <= 2 && x == 1.0); };
    write_file(dir / "pipe.dat", d.text());
    Options options(true);
    RUN_OPTIONS.wall_force_moment = true;
    RUN_OPTIONS.moment_coordinates = 2;
    EXPECT_EQ(run_deck_in_process("pipe.dat"), 2);
    EXPECT_NE(read_file(dir / "pipe.lst").find("AN AXISYMMETRIC RUN HAS NO MOMENT"), std::string::npos);
  }
}

// --wall-forces-moment=X,Y[,Z] on the command line: the point, and the
// history asked for; a value that is no number, or too few or many, refused.
TEST(WallForceHistory, MomentPointOnTheCommandLine) {
  auto parse = [](const char* a) {
    const char* argv[] = {"golt", a, "deck.dat"};
    return parse_command_line(3, argv);
  };
  const CommandLine c = parse("--wall-forces-moment=1.5,-2,3e-1");
  ASSERT_EQ(c.action, CommandLine::Action::Run);
  EXPECT_TRUE(c.options.wall_force_history);
  EXPECT_TRUE(c.options.wall_force_moment);
  EXPECT_EQ(c.options.moment_coordinates, 3);
  EXPECT_EQ(c.options.moment_about[0], 1.5);
  EXPECT_EQ(c.options.moment_about[1], -2.0);
  EXPECT_EQ(c.options.moment_about[2], 0.3);
  EXPECT_EQ(parse("--wall-forces-moment=1,2").options.moment_coordinates, 2);
  for (const char* bad : {"--wall-forces-moment=", "--wall-forces-moment=1", "--wall-forces-moment=1,2,3,4",
                          "--wall-forces-moment=1,x", "--wall-forces-moment=1,2,", "--wall-forces-moment=1,,2"})
    EXPECT_EQ(parse(bad).action, CommandLine::Action::Refused) << bad;
}

}  // namespace
}  // namespace golt::test
