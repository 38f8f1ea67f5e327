// golt-gmsh end to end: Gmsh meshes made at test time (make_mesh.py beside
// this file, through gmsh's Python API) and case files turned into decks
// that golt runs to exact answers; a deck equal card by card to one written
// by hand; and every bad input refused with status 2 and no deck.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <fstream>
#include <functional>
#include <numbers>
#include <sstream>

#include "support/test_support.hpp"

namespace golt::test {
namespace {

namespace fs = std::filesystem;

std::string quoted(const std::string& s) { return "'" + s + "'"; }

// Runs make_mesh.py ARGS in DIR.
void make_mesh(const fs::path& dir, const std::string& args) {
  const RunResult r = run_command(dir, "/usr/bin/python3 " + quoted(source_path("tests/tools/gmsh/make_mesh.py").string()) + " " + args);
  ASSERT_EQ(r.status, 0) << r.err;
}

RunResult golt_gmsh(const fs::path& dir, const std::string& args) {
  return run_command(dir, quoted(GOLT_GMSH_BINARY) + " " + args);
}

// The deck of CASE (case.toml in DIR) through golt-gmsh and golt: the
// summary golt-gmsh printed; golt must end with status 0.
std::string deck_through_golt(const fs::path& dir, const std::string& case_text) {
  write_file(dir / "case.toml", case_text);
  const RunResult w = golt_gmsh(dir, "case.toml");
  EXPECT_EQ(w.status, 0) << w.err;
  const RunResult r = run_golt_with(dir, {"case.dat"});
  EXPECT_EQ(r.status, 0) << tail(r.out) << r.err;
  return w.out;
}

// A scalar point field of a legacy VTK result file, by node - 1.
std::vector<double> vtk_scalars(const fs::path& file, const std::string& name) {
  std::istringstream in(read_file(file));
  std::string line;
  std::size_t points = 0;
  while (std::getline(in, line)) {
    if (line.rfind("POINT_DATA ", 0) == 0) points = std::stoul(line.substr(11));
    if (line.rfind("SCALARS " + name + " ", 0) == 0) {
      std::getline(in, line);   // LOOKUP_TABLE
      std::vector<double> v(points);
      for (double& x : v) in >> x;
      return v;
    }
  }
  return {};
}

struct Fields {
  std::vector<std::array<double, 3>> x, u;
  std::vector<double> p, T;
};
Fields result(const fs::path& dir) {
  const fs::path vtk = last_vtk_file(dir);
  return {vtk_vectors(vtk, "POINTS"), vtk_vectors(vtk, "Velocities"), vtk_scalars(vtk, "Pressures"),
          vtk_scalars(vtk, "ElPotential")};
}

// ---- exact answers ---------------------------------------------------------

// Poiseuille flow in an elliptical pipe (semi-axes a, b, along z) fed by the
// developed profile of its own section at flow rate Q: w = G/(2 mu) (1 -
// x^2/a^2 - y^2/b^2) / (1/a^2 + 1/b^2), Q = pi a^3 b^3 G / (4 mu (a^2 + b^2)),
// and the outlet open at p = 0, so p = G (L - z).
struct PipeError { double velocity, pressure; };
PipeError elliptical_pipe(double h) {
  TempDir dir;
  make_mesh(dir.path(), "ellipse " + std::to_string(h) + " pipe.msh");
  const double a = 0.5, b = 0.3, L = 1.0, mu = 0.7, Q = 0.2;
  const std::string summary = deck_through_golt(dir.path(), R"(mesh = "pipe.msh"
EPSTR = 1e-9
[material.fluid]
DENS = 1.3
AMI = 0.7
[group.wall]
kind = "wall"
[group.inlet]
kind = "inlet"
profile = "developed"
flow_rate = 0.2
[group.outlet]
kind = "outlet"
)");
  EXPECT_NE(summary.find("group inlet (inlet):"), std::string::npos) << summary;
  EXPECT_NE(summary.find("developed inflow, flow rate 0.2,"), std::string::npos) << summary;
  const Fields f = result(dir.path());
  const double G = Q * 4 * mu * (a * a + b * b) / (std::numbers::pi * a * a * a * b * b * b);
  const double top = G / (2 * mu) / (1 / (a * a) + 1 / (b * b));
  PipeError e{0.0, 0.0};
  for (std::size_t i = 0; i < f.x.size(); ++i) {
    const auto& x = f.x[i];
    const double w = top * (1 - x[0] * x[0] / (a * a) - x[1] * x[1] / (b * b));
    e.velocity = std::max({e.velocity, std::fabs(f.u[i][2] - w) / top, std::hypot(f.u[i][0], f.u[i][1]) / top});
  }
  // The pressure at every node, against the drop G L.
  for (std::size_t i = 0; i < f.x.size(); ++i)
    e.pressure = std::max(e.pressure, std::fabs(f.p[i] - G * (L - f.x[i][2])) / (G * L));
  return e;
}

TEST(GoltGmsh, EllipticalPipeFedByItsDevelopedProfileIsPoiseuilleAndConvergesWithTheMesh) {
  const PipeError coarse = elliptical_pipe(0.24), fine = elliptical_pipe(0.12);
  EXPECT_LT(coarse.velocity, 1e-2);
  EXPECT_LT(fine.velocity, 2e-3);
  EXPECT_LT(fine.velocity, coarse.velocity / 3) << "second order: halving the cells cuts the error by 4 or more";
  EXPECT_LT(fine.pressure, 1e-2);
  EXPECT_LT(fine.pressure, coarse.pressure);
}

// A plane channel of 9-node quadrangles (drawn clockwise too, which the
// writer turns round) fed by its developed profile of mean speed U: the
// parabola u = 6 U y (H - y) / H^2 and p = 12 mu U (L - x) / H^2, exact on
// 9-node elements.
TEST(GoltGmsh, NineNodeChannelFedByItsDevelopedProfileIsExact) {
  for (const std::string flip : {"", " flip"}) {
    TempDir dir;
    make_mesh(dir.path(), "channel 4 2 ch.msh22" + flip);
    deck_through_golt(dir.path(), R"(mesh = "ch.msh22"
EPSTR = 1e-10
[material.fluid]
DENS = 0.8
AMI = 0.25
[group.wall]
kind = "wall"
[group.inlet]
kind = "inlet"
profile = "developed"
speed = 1.5
[group.outlet]
kind = "outlet"
)");
    const Fields f = result(dir.path());
    const double U = 1.5, H = 1.0, L = 2.0, mu = 0.25;
    ASSERT_EQ(f.x.size(), 45u);
    for (std::size_t i = 0; i < f.x.size(); ++i) {
      const double y = f.x[i][1];
      EXPECT_NEAR(f.u[i][0], 6 * U * y * (H - y) / (H * H), 1e-7) << "node " << i + 1 << flip;
      EXPECT_NEAR(f.u[i][1], 0.0, 1e-7);
      if (std::fabs(y - 0.5) < 1e-9 || y == 0.0) {
        EXPECT_NEAR(f.p[i], 12 * mu * U * (L - f.x[i][0]) / (H * H), 1e-6) << "node " << i + 1 << flip;
      }
    }
  }
}

// The channel's other conditions, exact on 9-node elements too: plane
// Couette flow between a wall at rest and a moving wall, both ends open
// (u = U y / H, p = 0; the moving wall wins its corners over the open
// ends); and the lower half of a channel of height 2 with a symmetry plane
// at y = 1, fed by the developed profile of its half section (w = 0 at the
// wall, the natural condition at the plane): u = 1.5 V y (2 - y), p = 3 mu
// V (L - x). The Couette plates are the two bodies of --wall-forces, as the
// summary says, and carry the shear mu U L / H each way.
TEST(GoltGmsh, NineNodeChannelTakesMovingWallsAndSymmetryPlanes) {
  const double U = 1.2, V = 0.9, mu = 0.25, L = 2.0;
  const struct {
    const char* what;
    std::string groups;
    std::function<double(double)> u;
    std::function<double(double)> p;
  } cases[] = {
      {"Couette", "[group.bottom]\nkind = \"wall\"\n[group.top]\nkind = \"moving_wall\"\nvelocity = [1.2, 0.0, 0.0]\n"
                  "[group.inlet]\nkind = \"outlet\"\n[group.outlet]\nkind = \"outlet\"\n",
       [&](double y) { return U * y; }, [](double) { return 0.0; }},
      {"half channel", "[group.bottom]\nkind = \"wall\"\n[group.top]\nkind = \"symmetry\"\n"
                       "[group.inlet]\nkind = \"inlet\"\nprofile = \"developed\"\nflow_rate = 0.9\n[group.outlet]\nkind = \"outlet\"\n",
       [&](double y) { return 1.5 * V * y * (2 - y); }, [&](double x) { return 3 * mu * V * (L - x); }},
  };
  for (const auto& k : cases) {
    TempDir dir;
    make_mesh(dir.path(), "channel 4 2 ch.msh");
    const std::string summary =
        deck_through_golt(dir.path(), "mesh = \"ch.msh\"\nEPSTR = 1e-10\n[material.fluid]\nDENS = 0.8\nAMI = 0.25\n" + k.groups);
    const Fields f = result(dir.path());
    if (std::string(k.what) == "Couette") {
      EXPECT_NE(summary.find("body 1 of --wall-forces (from node 1): groups bottom\nbody 2 of --wall-forces (from node 3): groups top\n"),
                std::string::npos) << summary;
      const RunResult r = run_golt_with(dir.path(), {"--wall-forces", "case.dat"});
      ASSERT_EQ(r.status, 0) << tail(r.out);
      std::istringstream csv(read_file(dir / "case.forces.csv"));
      std::string header, row;
      std::getline(csv, header);
      std::getline(csv, row);
      EXPECT_EQ(header, "step,time,Fx_1,Fy_1,Fx_2,Fy_2");
      std::vector<double> v;
      std::istringstream cells(row);
      for (std::string cell; std::getline(cells, cell, ',');) v.push_back(std::stod(cell));
      ASSERT_EQ(v.size(), 6u);
      EXPECT_NEAR(v[2], mu * U * L / 1.0, 1e-6);
      EXPECT_NEAR(v[4], -mu * U * L / 1.0, 1e-6);
    }
    ASSERT_EQ(f.x.size(), 45u) << k.what;
    for (std::size_t i = 0; i < f.x.size(); ++i) {
      EXPECT_NEAR(f.u[i][0], k.u(f.x[i][1]), 1e-7) << k.what << " node " << i + 1;
      EXPECT_NEAR(f.u[i][1], 0.0, 1e-7) << k.what << " node " << i + 1;
      if (f.x[i][1] == 0.0) {
        EXPECT_NEAR(f.p[i], k.p(f.x[i][0]), 1e-6) << k.what << " node " << i + 1;
      }
    }
  }
}

// An axisymmetric pipe (x the radius, y the axis) of 9-node elements fed by
// its developed profile at the flow rate Q: v = 2 V (1 - r^2/R^2) with
// V = Q / (pi R^2), dp/dy = -8 mu V / R^2; the axis a symmetry group.
const char* AXISYMMETRIC_PIPE = R"(mesh = "pipe.mshb"
INDAX = 1
EPSTR = 1e-10
[material.fluid]
DENS = 0.8
AMI = 0.25
[group.wall]
kind = "wall"
[group.axis]
kind = "symmetry"
[group.inlet]
kind = "inlet"
profile = "developed"
flow_rate = 0.3
[group.outlet]
kind = "outlet"
)";

TEST(GoltGmsh, AxisymmetricPipeFedByItsDevelopedProfileIsExact) {
  TempDir dir;
  make_mesh(dir.path(), "pipe 2 4 pipe.mshb");
  const std::string summary = deck_through_golt(dir.path(), AXISYMMETRIC_PIPE);
  EXPECT_NE(summary.find("developed inflow, flow rate 0.3, area 0.785398"), std::string::npos) << summary;
  const Fields f = result(dir.path());
  const double Q = 0.3, R = 0.5, L = 2.0, mu = 0.25, V = Q / (std::numbers::pi * R * R);
  for (std::size_t i = 0; i < f.x.size(); ++i) {
    const double r = f.x[i][0];
    EXPECT_NEAR(f.u[i][1], 2 * V * (1 - r * r / (R * R)), 1e-7) << "node " << i + 1;
    EXPECT_NEAR(f.u[i][0], 0.0, 1e-7);
    if (r == 0.0) {
      EXPECT_NEAR(f.p[i], 8 * mu * V * (L - f.x[i][1]) / (R * R), 1e-6) << "node " << i + 1;
    }
  }
}

// The history file a run with --wall-forces wrote: its header, and its
// last row.
std::pair<std::string, std::vector<double>> last_forces(const fs::path& file) {
  std::istringstream csv(read_file(file));
  std::string header, line, row;
  std::getline(csv, header);
  while (std::getline(csv, line)) row = line;
  std::vector<double> v;
  std::istringstream cells(row);
  for (std::string cell; std::getline(cells, cell, ',');) v.push_back(std::stod(cell));
  return {header, v};
}

// The sum over the bodies of the force column c (0 x, 1 y, 2 z) of a
// --wall-forces history's last row of columns "step,time,Fx_1,Fy_1[,Fz_1],...".
double bodies_force(const fs::path& file, int dims, int c) {
  const auto [header, row] = last_forces(file);
  double F = 0.0;
  for (std::size_t k = 2 + c; k < row.size(); k += dims) F += row[k];
  return F;
}

// Stokes drag with its wall correction: a sphere of radius a moving at U
// inside a concentric sphere of radius b at rest (Re -> 0: density 0, which
// the deck takes, so the flow has no inertia at all). The drag is
//   F = 6 pi mu a U K,  K = (1 - l^5) / (1 - 9/4 l + 5/2 l^3 - 9/4 l^5 + l^6),
//   l = a / b
// (Happel & Brenner's concentric-sphere result, from Stokes' stream function
// f(r) sin^2(theta), f = A r^4 + B r^2 + C r + D / r, with f = U a^2 / 2,
// f' = U a at r = a and f = f' = 0 at r = b; the drag is 8 pi mu C. K -> 1
// + 9/4 l as l -> 0, Stokes' 6 pi mu a U in an unbounded fluid; l = 1/2
// gives K = 124/17). The shell of 10-node tetrahedra from gmsh, curved to the
// spheres, finer at the inner one; the flow is closed, so golt-gmsh holds
// one pressure. The inner sphere is body 1, the outer body 2: the drag on
// the one and the pull on the other, the consistent reactions at their
// nodes, against F on two meshes.
TEST(GoltGmsh, SphereInAConcentricSphereHasStokesDragWithItsWallCorrection) {
  const double a = 0.5, b = 1.0, U = 0.3, mu = 0.7, l = a / b;
  const double K = (1 - std::pow(l, 5)) / (1 - 2.25 * l + 2.5 * std::pow(l, 3) - 2.25 * std::pow(l, 5) + std::pow(l, 6));
  const double F = 6 * std::numbers::pi * mu * a * U * K;
  ASSERT_NEAR(K, 124.0 / 17.0, 1e-12);
  double last = 1e300;
  for (const auto& [mesh, tolerance] : {std::pair{std::string("0.15 0.3"), 2e-2}, std::pair{std::string("0.1 0.2"), 1e-2}}) {
    SCOPED_TRACE(mesh);
    TempDir dir;
    make_mesh(dir.path(), "shell 0.5 1.0 " + mesh + " shell.msh");
    const std::string summary = deck_through_golt(dir.path(), R"(mesh = "shell.msh"
EPSTR = 1e-9
[material.fluid]
DENS = 0.0
AMI = 0.7
[group.inner]
kind = "moving_wall"
velocity = [0.0, 0.0, 0.3]
[group.outer]
kind = "wall"
)");
    EXPECT_NE(summary.find("body 1 of --wall-forces (from node 1): groups inner\nbody 2 of --wall-forces (from node 3): groups outer\n"),
              std::string::npos) << summary;
    EXPECT_NE(summary.find("the flow is closed (no outlet), so the pressure of node 1 is held 0"), std::string::npos) << summary;
    const RunResult r = run_golt_with(dir.path(), {"--wall-forces", "case.dat"});
    ASSERT_EQ(r.status, 0) << tail(r.out);
    const auto [header, row] = last_forces(dir / "case.forces.csv");
    ASSERT_EQ(header, "step,time,Fx_1,Fy_1,Fz_1,Fx_2,Fy_2,Fz_2");
    ASSERT_EQ(row.size(), 8u);
    const double inner = -row[4] / F - 1, outer = row[7] / F - 1;
    std::printf("sphere, cells of %s: drag %.6f on the inner sphere (error %.2e), %.6f on the outer (%.2e), exact %.6f\n",
                mesh.c_str(), -row[4], inner, row[7], outer, F);
    EXPECT_LT(std::fabs(inner), tolerance);
    EXPECT_LT(std::fabs(outer), tolerance);
    for (int q : {2, 3, 5, 6}) EXPECT_LT(std::fabs(row[q]), 2e-3 * F) << "a force across the motion, column " << q;
    EXPECT_LT(std::max(std::fabs(inner), std::fabs(outer)), last) << "the error falls with the mesh";
    last = std::max(std::fabs(inner), std::fabs(outer));
  }
}

// Circular Couette flow in the gap between coaxial cylinders r1 = 0.5 and
// r2 = 1, 0 < z < L, from gmsh (10-node tetrahedra curved to the
// cylinders): the inner one a moving wall turning at Omega about the z axis
// (angular_velocity), the outer at rest, the ends open. u_theta = A r + B / r,
// B = Omega r1^2 r2^2 / (r2^2 - r1^2), and the torque about the axis is
// T = 4 pi mu L B, against the turning on the inner cylinder and with it on
// the outer, --wall-forces-moment about the origin; the error falls with
// the mesh (3.1E-3 on 584 cells, 8.8E-4 on 2222). The flow is slow (Omega
// 0.02), so that the centrifugal pressure the open ends do not hold stays
// small.
TEST(GoltGmsh, CouetteGapTurnedByItsInnerCylinderCarriesTheTorque) {
  const double r1 = 0.5, r2 = 1.0, L = 0.25, omega = 0.02, mu = 0.8;
  const double T = 4 * std::numbers::pi * mu * L * omega * r1 * r1 * r2 * r2 / (r2 * r2 - r1 * r1);
  double last = 1e300;
  for (const auto& [h, tolerance] : {std::pair{std::string("0.2"), 6e-3}, std::pair{std::string("0.12"), 2e-3}}) {
    SCOPED_TRACE(h);
    TempDir dir;
    make_mesh(dir.path(), "annulus 0.5 1.0 0.25 " + h + " gap.msh");
    const std::string summary = deck_through_golt(dir.path(), R"(mesh = "gap.msh"
EPSTR = 1e-10
[material.fluid]
DENS = 1.5
AMI = 0.8
[group.inner]
kind = "moving_wall"
angular_velocity = [0.0, 0.0, 0.02]
[group.outer]
kind = "wall"
[group.ends]
kind = "outlet"
)");
    // The bodies as golt-gmsh names them: the inner cylinder's number.
    const std::size_t at = summary.find(" of --wall-forces (from node ");
    ASSERT_NE(at, std::string::npos) << summary;
    const bool inner_first = summary.find("groups inner") < summary.find("groups outer");
    const RunResult r = run_golt_with(dir.path(), {"--wall-forces-moment=0,0,0", "case.dat"});
    ASSERT_EQ(r.status, 0) << tail(r.out);
    const auto [header, row] = last_forces(dir / "case.forces.csv");
    ASSERT_EQ(header, "step,time,Fx_1,Fy_1,Fz_1,Fx_2,Fy_2,Fz_2,Mx_1,My_1,Mz_1,Mx_2,My_2,Mz_2");
    ASSERT_EQ(row.size(), 14u);
    const double inner = inner_first ? row[10] : row[13], outer = inner_first ? row[13] : row[10];
    const double error = std::max(std::fabs(-inner / T - 1), std::fabs(outer / T - 1));
    std::printf("Couette gap, cells of %s: torque %.6e on the inner cylinder, %.6e on the outer, exact %.6e (error %.2e)\n",
                h.c_str(), -inner, outer, T, error);
    EXPECT_LT(error, tolerance);
    EXPECT_LT(error, last) << "the error falls with the mesh";
    last = error;
    for (int q : {2, 3, 4, 5, 6, 7}) EXPECT_LT(std::fabs(row[q]), 2e-2 * T / r1) << "no net force, column " << q;
  }
}

// A block held at 1 on x = 0 and 3 on x = 1 by its groups, insulated
// elsewhere: T = 1 + 2 x, exact on every kind, in each file format.
TEST(GoltGmsh, HeatedBlockTakesItsTemperaturesByGroup) {
  const struct { const char* kind; const char* file; const char* extra; } cases[] = {
      {"hex8", "b.msh", "PENALT = 1e6\n"}, {"tet4", "b.msh22", ""}, {"tet4", "b.msh", "NP2DMX = 5\n"}, {"tet10", "b.mshb", ""}, {"tet10", "b.msh22b", "NP2DMX = 11\nPENALT = 1e6\n"}};
  for (const auto& k : cases) {
    TempDir dir;
    make_mesh(dir.path(), std::string("block ") + k.kind + " 2 " + k.file);
    deck_through_golt(dir.path(), std::string("mesh = \"") + k.file + "\"\nINDFL = 2\n" + k.extra + R"([material.solid]
DENS = 2.0
CONDUC = 2.5
SPECH = 3.0
[group.hot]
kind = "temperature"
temperature = 1.0
[group.cold]
kind = "temperature"
temperature = 3.0
[group.sides]
kind = "insulated"
)");
    const Fields f = result(dir.path());
    ASSERT_FALSE(f.T.empty()) << k.kind;
    for (std::size_t i = 0; i < f.x.size(); ++i) EXPECT_NEAR(f.T[i], 1 + 2 * f.x[i][0], 1e-9) << k.kind << " " << k.file << " node " << i + 1;
  }
}

// 11-node tetrahedra have no mixed form in golt: a flow case that asks for
// them without PENALT is refused by golt-gmsh itself, naming the key, rather
// than written as a deck golt refuses.
TEST(GoltGmsh, ElevenNodeCellsWithoutAPenaltyAreRefused) {
  TempDir dir;
  make_mesh(dir.path(), "block tet10 2 b.msh");
  write_file(dir / "case.toml", R"(mesh = "b.msh"
NP2DMX = 11
[material.solid]
DENS = 2.0
AMI = 0.3
[group.hot]
kind = "wall"
[group.cold]
kind = "wall"
[group.sides]
kind = "wall"
)");
  const RunResult r = golt_gmsh(dir.path(), "case.toml");
  EXPECT_EQ(r.status, 2) << r.out << r.err;
  EXPECT_NE(r.err.find("case.toml, line 2: NP2DMX = 11"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("PENALT"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir / "case.dat"));
}

// ---- a deck written by hand ------------------------------------------------

// Four 4-node quadrangles on a 3 x 3 grid of nodes, the second written
// clockwise; a penalty flow with heat, two periods, two time functions.
const char* TINY_MESH = R"($MeshFormat
2.2 0 8
$EndMeshFormat
$PhysicalNames
4
1 1 "wall"
1 2 "inlet"
1 3 "outlet"
2 4 "fluid"
$EndPhysicalNames
$Nodes
9
1 0 0 0
2 1 0 0
3 2 0 0
4 0 1 0
5 1 1 0
6 2 1 0
7 0 2 0
8 1 2 0
9 2 2 0
$EndNodes
$Elements
12
1 1 2 1 1 1 2
2 1 2 1 1 2 3
3 1 2 1 2 7 8
4 1 2 1 2 8 9
5 1 2 2 3 1 4
6 1 2 2 3 4 7
7 1 2 3 4 3 6
8 1 2 3 4 6 9
9 3 2 4 5 1 2 5 4
10 3 2 4 5 2 5 6 3
11 3 2 4 5 4 5 8 7
12 3 2 4 5 5 6 9 8
$EndElements
)";

const char* TINY_CASE = R"(mesh = "tiny.msh"
title = "TINY CHANNEL"
NSTAC = 0
INDFL = 0
EPSTR = 1e-6
PENALT = 1e6
NKORP = [2, 3]
DT = [0.1, 0.2]
[[time_function]]
points = [[0.0, 1.0], [1e6, 1.0]]
[[time_function]]
points = [[0.0, 0.0], [1.0, 1.0], [1e6, 1.0]]
[material.fluid]
DENS = 1.2
AMI = 0.3
CONDUC = 0.5
SPECH = 4.0
[group.wall]
kind = "wall"
temperature = 1.0
[group.inlet]
kind = "inlet"
speed = 2.0
temperature = 5.0
temperature_function = 2
[group.outlet]
kind = "outlet"
)";

// The deck by hand: the wall wins the inlet's corners (nodes 1 and 7), for
// the velocity and, listed first, for the temperature.
const char* TINY_DECK = R"(TINY CHANNEL
    2
         9    1    1    0    2    1    0    1    0    1
    1    0    0   15       0.0   1.0e-06    1    1    0    0    1
    1    0
    2       0.1
    3       0.2
1 1 1 1 1 1 0.0 0.0 0.0
2 1 1 1 1 1 1.0 0.0 0.0
3 1 1 1 1 1 2.0 0.0 0.0
4 1 1 1 1 1 0.0 1.0 0.0
5 0 0 1 1 0 1.0 1.0 0.0
6 0 0 1 1 0 2.0 1.0 0.0
7 1 1 1 1 1 0.0 2.0 0.0
8 1 1 1 1 1 1.0 2.0 0.0
9 1 1 1 1 1 2.0 2.0 0.0
    2         4    0    0
    1    1    4   1.0e+06
         1         1         2         5         4         1
         2         2         3         6         5         1
         3         4         5         8         7         1
         4         5         6         9         8         1
       1.2    0
       0.5
       4.0
       0.0       0.0       0.0       0.3       0.0       0.0
    8         0    0
1 5 1 1.0
2 5 1 1.0
3 5 1 1.0
4 1 1 2.0
4 5 2 5.0
7 5 1 1.0
8 5 1 1.0
9 5 1 1.0
       0.0       0.0       0.0       0.0       0.0
    2    3
    1    2
       0.0       1.0
   1.0e+06       1.0
    2    3
       0.0       0.0
       1.0       1.0
   1.0e+06       1.0
STOP
)";

// One quadrangle without physical groups (physical tag 0).
const char* NO_GROUPS_MESH = R"($MeshFormat
2.2 0 8
$EndMeshFormat
$Nodes
4
1 0 0 0
2 1 0 0
3 1 1 0
4 0 1 0
$EndNodes
$Elements
1
1 3 2 0 1 1 2 3 4
$EndElements
)";

std::vector<std::string> cards(const std::string& deck) {
  std::vector<std::string> out;
  std::istringstream in(deck);
  for (std::string line; std::getline(in, line);)
    if (!(line.size() >= 2 && line[0] == 'C' && (line[1] == ' ' || line[1] == '*' || line[1] == '-'))) out.push_back(line);
  return out;
}

TEST(GoltGmsh, TinyDeckEqualsTheDeckWrittenByHandCardByCard) {
  TempDir dir;
  write_file(dir / "tiny.msh", TINY_MESH);
  write_file(dir / "case.toml", TINY_CASE);
  const RunResult w = golt_gmsh(dir.path(), "case.toml tiny.dat");
  ASSERT_EQ(w.status, 0) << w.err;
  const std::vector<std::string> written = cards(read_file(dir / "tiny.dat")), hand = cards(TINY_DECK);
  ASSERT_EQ(written.size(), hand.size());
  for (std::size_t i = 0; i < hand.size(); ++i) EXPECT_EQ(written[i], hand[i]) << "card " << i + 1;
  // The summary: what each group became.
  EXPECT_NE(w.out.find("group wall (wall): 4 faces, 6 nodes, area 4 (length), temperature 1"), std::string::npos) << w.out;
  EXPECT_NE(w.out.find("group inlet (inlet): 2 faces, 3 nodes (2 of them taken by a group that wins), uniform inflow, flow rate 2 (per unit depth), area 2"),
            std::string::npos) << w.out;
  EXPECT_NE(w.out.find("group outlet (outlet): 2 faces, 3 nodes, area 2 (length)"), std::string::npos) << w.out;
  // The hand deck is a sound deck: golt runs it.
  const RunResult r = run_golt_with(dir.path(), {"tiny.dat"});
  EXPECT_EQ(r.status, 0) << tail(r.out);
}

// ---- outlets by group ----------------------------------------------------------

// Four 9-node quadrangles on the square [0, 2] x [0, 2] (nodes row by row,
// 5 a row): walls at y = 0 and 2, the ends x = 0 (left) and x = 2 (right)
// outlets.
const char* SQUARE_MESH = R"($MeshFormat
2.2 0 8
$EndMeshFormat
$PhysicalNames
4
1 1 "wall"
1 2 "left"
1 3 "right"
2 4 "fluid"
$EndPhysicalNames
$Nodes
25
1 0 0 0
2 0.5 0 0
3 1 0 0
4 1.5 0 0
5 2 0 0
6 0 0.5 0
7 0.5 0.5 0
8 1 0.5 0
9 1.5 0.5 0
10 2 0.5 0
11 0 1 0
12 0.5 1 0
13 1 1 0
14 1.5 1 0
15 2 1 0
16 0 1.5 0
17 0.5 1.5 0
18 1 1.5 0
19 1.5 1.5 0
20 2 1.5 0
21 0 2 0
22 0.5 2 0
23 1 2 0
24 1.5 2 0
25 2 2 0
$EndNodes
$Elements
12
1 8 2 1 1 1 3 2
2 8 2 1 1 3 5 4
3 8 2 1 1 23 21 22
4 8 2 1 1 25 23 24
5 8 2 2 2 1 11 6
6 8 2 2 2 11 21 16
7 8 2 3 3 5 15 10
8 8 2 3 3 15 25 20
9 10 2 4 5 1 3 13 11 2 8 12 6 7
10 10 2 4 5 3 5 15 13 4 10 14 8 9
11 10 2 4 5 11 13 23 21 12 18 22 16 17
12 10 2 4 5 13 15 25 23 14 20 24 18 19
$EndElements
)";

// The square driven by a pressure 2.5 f(t) at its left end (f ramps from 0
// to 1 at t = 1) into an RCR at its right end, which is a parallel outlet
// too (its tangential velocity held 0).
const char* SQUARE_CASE = R"(mesh = "square.msh"
NSTAC = 0
EPSTR = 1e-9
NKORP = 3
DT = 0.1
[[time_function]]
points = [[0.0, 1.0], [1e6, 1.0]]
[[time_function]]
points = [[0.0, 0.0], [1.0, 1.0], [1e6, 1.0]]
[material.fluid]
DENS = 1.2
AMI = 0.3
[group.wall]
kind = "wall"
[group.left]
kind = "outlet"
condition = "pressure"
VALUE = 2.5
time_function = 2
[group.right]
kind = "outlet"
parallel = true
condition = "rcr"
R = 4.0
C = 0.25
RD = 20.0
BETA = 0.5
)";

// By hand: the BOUNDARY-COUNT-CARD announces the outlets (INDOUT = 2), and
// their block follows the time functions (no surface tractions): each
// group's sides as element and corners, the sides of the left end sides 4-1
// of elements 1 and 3, those of the right end sides 2-3 of elements 2 and 4;
// the pressure outlet takes the backflow stabilisation's default, 1.
const char* SQUARE_COUNT_CARD = "    0         0    2";
const char* SQUARE_OUTLETS = R"(2
1 2 2 2.5 0.0 0.0 0.0 1.0
1 11 1
3 21 11
3 2 1 0.0 4.0 0.25 20.0 0.5
2 5 15
4 15 25
)";

// The deck with outlet conditions equals the deck of the same case without
// them (open outlets, the deck of before) but for the BOUNDARY-COUNT-CARD
// and the outlet block written by hand; golt runs it, and its history has
// the left pressure 2.5 t and the flow through the square, in at the left
// and out at the right.
TEST(GoltGmsh, OutletConditionsWriteTheOutletBlockByGroupAndNothingElse) {
  TempDir dir;
  write_file(dir / "square.msh", SQUARE_MESH);
  write_file(dir / "case.toml", SQUARE_CASE);
  std::string open_case;
  {
    std::istringstream in(SQUARE_CASE);
    for (std::string line; std::getline(in, line);) {
      const std::string key = line.substr(0, line.find(' '));
      if (key != "condition" && key != "VALUE" && key != "time_function" && key != "R" && key != "C" && key != "RD" && key != "BETA")
        open_case += line + "\n";
    }
  }
  write_file(dir / "open.toml", open_case);
  const RunResult w = golt_gmsh(dir.path(), "case.toml");
  ASSERT_EQ(w.status, 0) << w.err;
  const RunResult o = golt_gmsh(dir.path(), "open.toml");
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out.find("outlet 1"), std::string::npos) << o.out;

  std::vector<std::string> expected = cards(read_file(dir / "open.dat"));
  const auto count = std::find(expected.begin(), expected.end(), "    0         0    0");
  ASSERT_NE(count, expected.end()) << "the open deck's BOUNDARY-COUNT-CARD";
  *count = SQUARE_COUNT_CARD;
  ASSERT_EQ(expected.back(), "STOP");
  const std::vector<std::string> block = cards(SQUARE_OUTLETS);
  expected.insert(expected.end() - 1, block.begin(), block.end());
  const std::vector<std::string> written = cards(read_file(dir / "case.dat"));
  ASSERT_EQ(written.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(written[i], expected[i]) << "card " << i + 1;

  EXPECT_NE(w.out.find("outlet 1 (group left): pressure, 2 faces, area 2 (length), P = 2.5 x time function 2, backflow BETA = 1\n"),
            std::string::npos) << w.out;
  EXPECT_NE(w.out.find("outlet 2 (group right): rcr, 2 faces, area 2 (length), P_d = 0 x time function 1, R = 4, C = 0.25, RD = 20, "
                       "backflow BETA = 0.5\n"),
            std::string::npos) << w.out;

  const RunResult r = run_golt_with(dir.path(), {"--outlets", "case.dat"});
  ASSERT_EQ(r.status, 0) << tail(r.out) << r.err;
  std::istringstream csv(read_file(dir / "case.outlets.csv"));
  std::string header;
  std::getline(csv, header);
  EXPECT_EQ(header, "step,time,Q1,P1,Q2,P2");
  int rows = 0;
  for (std::string line; std::getline(csv, line); ++rows) {
    std::vector<double> v;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, ',');) v.push_back(std::stod(cell));
    ASSERT_EQ(v.size(), 6u) << line;
    EXPECT_NEAR(v[3], 2.5 * v[1], 1e-12) << "the left pressure, step " << v[0];
    EXPECT_LT(v[2], 0.0) << "the flow enters at the left";
    EXPECT_NEAR(v[4], -v[2], 1e-9 * std::fabs(v[2])) << "what enters leaves, step " << v[0];
  }
  EXPECT_EQ(rows, 3);
}

// A straight pipe of radius a and length L (10-node tetrahedra) fed by its
// developed profile at the flow rate Q into a resistance outlet, P = P_d +
// R Q with P_d = 1.4 f(t), f(1) = 0.5 (time function 2): the history's P is
// P_d + R Q to round-off, its Q the inflow, and the pressure Poiseuille's,
// p = P + 8 mu Q (L - z) / (pi a^4), at every node (the inlet's P + 8 mu L
// Q / (pi a^4)) within the discretisation error; a parallel outlet (its
// tangential velocities held 0) takes the condition as well.
TEST(GoltGmsh, PipeIntoAResistanceOutletHasItsPressureAndPoiseuillesDrop) {
  const double a = 0.5, L = 2.0, mu = 0.7, Q = 0.2, R = 50.0, Pd = 0.7;
  const double G = 8 * mu * Q / (std::numbers::pi * a * a * a * a);
  for (const std::string parallel : {"", "parallel = true\n"}) {
    SCOPED_TRACE(parallel);
    TempDir dir;
    make_mesh(dir.path(), "cylinder 0.5 2.0 0.25 pipe.msh");
    const std::string summary = deck_through_golt(dir.path(), R"(mesh = "pipe.msh"
EPSTR = 1e-10
[[time_function]]
points = [[0.0, 1.0], [1e6, 1.0]]
[[time_function]]
points = [[0.0, 0.0], [2.0, 1.0], [1e6, 1.0]]
[material.fluid]
DENS = 1.3
AMI = 0.7
[group.wall]
kind = "wall"
[group.inlet]
kind = "inlet"
profile = "developed"
flow_rate = 0.2
[group.outlet]
kind = "outlet"
condition = "resistance"
VALUE = 1.4
time_function = 2
R = 50.0
)" + parallel);
    EXPECT_NE(summary.find("outlet 1 (group outlet): resistance, "), std::string::npos) << summary;
    EXPECT_NE(summary.find("P_d = 1.4 x time function 2, R = 50, backflow BETA = 1"), std::string::npos) << summary;
    const RunResult r = run_golt_with(dir.path(), {"--outlets", "--wall-forces", "case.dat"});
    ASSERT_EQ(r.status, 0) << tail(r.out);
    const auto [header, row] = last_forces(dir / "case.outlets.csv");
    ASSERT_EQ(header, "step,time,Q1,P1");
    ASSERT_EQ(row.size(), 4u);
    const double q = row[2], P = row[3];
    EXPECT_NEAR(P, Pd + R * q, 1e-13 * P) << "P = P_d + R Q";
    EXPECT_NEAR(q, Q, 1e-5 * Q) << "the outflow is the inflow";
    // The inlet and the wall carry what the outlet's traction -P n pushes
    // back: the fluid's axial force on them is -P A (the momentum fluxes in
    // and out are equal), the wall nodes on the outlet's rim included.
    const double Fz = bodies_force(dir / "case.forces.csv", 3, 2), A = std::numbers::pi * a * a;
    std::printf("pipe into a resistance%s: inlet and wall carry %.6f, -P A %.6f\n", parallel.empty() ? "" : " (parallel outlet)",
                Fz, -P * A);
    EXPECT_NEAR(Fz, -P * A, 5e-3 * P * A) << "the axial force on the inlet and the wall";
    const Fields f = result(dir.path());
    double worst = 0.0, inlet = 0.0;
    int at_inlet = 0;
    for (std::size_t i = 0; i < f.x.size(); ++i) {
      worst = std::max(worst, std::fabs(f.p[i] - (P + G * (L - f.x[i][2]))));
      if (std::fabs(f.x[i][2]) < 1e-12) inlet += f.p[i], ++at_inlet;
    }
    inlet /= at_inlet;
    std::printf("pipe into a resistance%s: P %.10g (P_d + R Q %.10g), Q %.10g; inlet pressure %.6f, Poiseuille's %.6f; "
                "worst pressure error %.2e of the drop\n",
                parallel.empty() ? "" : " (parallel outlet)", P, Pd + R * q, q, inlet, P + G * L, worst / (G * L));
    EXPECT_NEAR(inlet, P + G * L, 2e-3 * G * L) << "the inlet pressure";
    EXPECT_LT(worst, 1e-2 * G * L) << "Poiseuille's pressure at every node";
  }
}

// The straight pipe of curved 10-node cells (their edge nodes on the wall's
// circle) into a pressure outlet at P_d: the flow is Poiseuille's whatever
// the pressure level, and the level is the outlet's. The cells' pressure
// coupling had been taken on the 4-point rule, exact only on straight-sided
// cells: a uniform level was not balanced, and at a physiological 1E5
// (against a drop of 11) the velocity came 22 % off, against 0.4 % at 0.
TEST(GoltGmsh, CurvedPipeFlowDoesNotDependOnItsPressureLevel) {
  const double a = 0.5, L = 2.0, mu = 0.7, Q = 0.2;
  const double G = 8 * mu * Q / (std::numbers::pi * a * a * a * a);
  const double top = 2 * Q / (std::numbers::pi * a * a);
  double at_zero = 0.0;
  for (const double Pd : {0.0, 1.0e5}) {
    SCOPED_TRACE(Pd);
    TempDir dir;
    make_mesh(dir.path(), "cylinder 0.5 2.0 0.25 pipe.msh");
    char value[64];
    std::snprintf(value, sizeof value, "VALUE = %.17g\n", Pd);
    deck_through_golt(dir.path(), R"(mesh = "pipe.msh"
EPSTR = 1e-10
[material.fluid]
DENS = 1.3
AMI = 0.7
[group.wall]
kind = "wall"
[group.inlet]
kind = "inlet"
profile = "developed"
flow_rate = 0.2
[group.outlet]
kind = "outlet"
condition = "pressure"
)" + std::string(value));
    const Fields f = result(dir.path());
    double velocity = 0.0, pressure = 0.0;
    for (std::size_t i = 0; i < f.x.size(); ++i) {
      const auto& x = f.x[i];
      const double w = top * (1 - (x[0] * x[0] + x[1] * x[1]) / (a * a));
      velocity = std::max({velocity, std::fabs(f.u[i][2] - w) / top, std::hypot(f.u[i][0], f.u[i][1]) / top});
      pressure = std::max(pressure, std::fabs(f.p[i] - (Pd + G * (L - x[2]))) / (G * L));
    }
    std::printf("curved pipe at P_d = %g: velocity error %.3e of the peak, pressure error %.3e of the drop\n", Pd,
                velocity, pressure);
    if (Pd == 0.0) at_zero = velocity;
    EXPECT_LT(velocity, 1e-2);
    EXPECT_NEAR(velocity, at_zero, 1e-6) << "the error of P_d = 0";
    EXPECT_LT(pressure, 5e-2);
  }
}

// A straight pipe of radius a and length L (10-node tetrahedra) driven by
// pressure outlets at both ends, P_in and P_out (no backflow term): the flow
// is Poiseuille's, Q = pi a^4 (P_in - P_out) / (8 mu L), and the wall, the
// one body, carries the whole pressure fall, (P_in - P_out) pi a^2 axially,
// its nodes on the two outlets' rims included (without their share of the
// outlets' loads it fell short by a tenth).
TEST(GoltGmsh, PipeBetweenTwoPressureOutletsPutsTheirFallOnTheWall) {
  const double a = 0.5, L = 2.0, mu = 0.7, Pout = 10.0, Q = 0.2;
  const double Pin = Pout + 8 * mu * L * Q / (std::numbers::pi * a * a * a * a), F = (Pin - Pout) * std::numbers::pi * a * a;
  TempDir dir;
  make_mesh(dir.path(), "cylinder 0.5 2.0 0.25 pipe.msh");
  char value[64];
  std::snprintf(value, sizeof value, "%.17g", Pin);
  deck_through_golt(dir.path(), R"(mesh = "pipe.msh"
EPSTR = 1e-10
[material.fluid]
DENS = 1.3
AMI = 0.7
[group.wall]
kind = "wall"
[group.inlet]
kind = "outlet"
condition = "pressure"
BETA = 0.0
VALUE = )" + std::string(value) + R"(
[group.outlet]
kind = "outlet"
condition = "pressure"
BETA = 0.0
VALUE = 10.0
)");
  const RunResult r = run_golt_with(dir.path(), {"--outlets", "--wall-forces", "case.dat"});
  ASSERT_EQ(r.status, 0) << tail(r.out);
  const auto [header, row] = last_forces(dir / "case.outlets.csv");
  ASSERT_EQ(row.size(), 6u);
  EXPECT_NEAR(std::fabs(row[4]), Q, 2e-3 * Q) << "Poiseuille's flow";
  const double Fz = bodies_force(dir / "case.forces.csv", 3, 2);
  std::printf("pipe between pressure outlets: Q %.6f (%.6f), wall force %.6f ((P_in - P_out) A %.6f)\n", row[4], Q, Fz, F);
  EXPECT_NEAR(Fz, F, 1e-3 * F) << "the wall's axial force";
}

// The axisymmetric pipe (9-node elements, x the radius, y the axis) fed by
// its developed profile at Q = 0.3 into a resistance, P = 0.5 + 2 Q: exact
// on 9-node elements, P = 1.1, and on the axis the Poiseuille pressure
// P + 8 mu V (L - y) / R^2, V = Q / (pi R^2).
TEST(GoltGmsh, AxisymmetricPipeIntoAResistanceOutletIsExact) {
  TempDir dir;
  make_mesh(dir.path(), "pipe 2 4 pipe.mshb");
  const std::string summary = deck_through_golt(dir.path(), AXISYMMETRIC_PIPE + std::string("condition = \"resistance\"\nVALUE = 0.5\nR = 2.0\n"));
  EXPECT_NE(summary.find("outlet 1 (group outlet): resistance, 2 faces, area 0.785398, P_d = 0.5 x time function 1, R = 2"),
            std::string::npos) << summary;
  const RunResult r = run_golt_with(dir.path(), {"--outlets", "--wall-forces", "case.dat"});
  ASSERT_EQ(r.status, 0) << tail(r.out);
  const auto [header, row] = last_forces(dir / "case.outlets.csv");
  ASSERT_EQ(row.size(), 4u);
  const double Q = 0.3, R = 0.5, L = 2.0, mu = 0.25, V = Q / (std::numbers::pi * R * R);
  EXPECT_NEAR(row[2], Q, 1e-12);
  EXPECT_NEAR(row[3], 0.5 + 2.0 * Q, 1e-12);
  // The axis, the inlet and the wall carry the outlet's -P A axially (the
  // momentum fluxes in and out are equal), the wall's rim node included
  // (without its share of the outlet's load it fell short by 8 %): exact on
  // 9-node elements but for the iteration's tolerance.
  EXPECT_NEAR(bodies_force(dir / "case.forces.csv", 2, 1), -(0.5 + 2.0 * Q) * std::numbers::pi * R * R, 1e-6)
      << "the axial force on the axis, the inlet and the wall";
  const Fields f = result(dir.path());
  for (std::size_t i = 0; i < f.x.size(); ++i)
    if (f.x[i][0] == 0.0) {
      EXPECT_NEAR(f.p[i], 0.5 + 2.0 * Q + 8 * mu * V * (L - f.x[i][1]) / (R * R), 1e-6) << "node " << i + 1;
    }
}

// A face of an outlet whose every velocity a wall holds (the corner
// triangles of a duct's end of 4-node tetrahedra, all three corners on the
// rim) is left out, where golt would refuse it; the outlet carries the
// inflow all the same.
TEST(GoltGmsh, OutletFacesThatAWallHoldsWhollyAreLeftOut) {
  TempDir dir;
  make_mesh(dir.path(), "block tet4 2 b.msh");
  const std::string summary = deck_through_golt(dir.path(), R"(mesh = "b.msh"
NP2DMX = 5
EPSTR = 1e-10
[material.solid]
DENS = 1.3
AMI = 0.7
[group.sides]
kind = "wall"
[group.hot]
kind = "inlet"
speed = 0.5
[group.cold]
kind = "outlet"
condition = "resistance"
R = 3.0
)");
  EXPECT_NE(summary.find("faces left out: a wall or an inlet holds every velocity of each)"), std::string::npos) << summary;
  const RunResult r = run_golt_with(dir.path(), {"--outlets", "case.dat"});
  ASSERT_EQ(r.status, 0) << tail(r.out);
  const auto [header, row] = last_forces(dir / "case.outlets.csv");
  ASSERT_EQ(row.size(), 4u);
  const std::size_t at = summary.find("uniform inflow, flow rate ");
  ASSERT_NE(at, std::string::npos) << summary;
  const double inflow = std::stod(summary.substr(at + 26));
  EXPECT_NEAR(row[2], inflow, 1e-9);
  EXPECT_NEAR(row[3], 3.0 * row[2], 1e-12);
}

// ---- refusals -----------------------------------------------------------------

// Each bad input ends with status 2, a message naming the file and the line
// or group, and no deck; an older deck of the same name stays as it was.
TEST(GoltGmsh, BadInputIsRefusedWithStatusTwoAndNoDeck) {
  const std::string good_case = TINY_CASE;
  auto replaced = [](std::string s, const std::string& from, const std::string& to) {
    const std::size_t at = s.find(from);
    if (at == std::string::npos) throw std::runtime_error("no " + from);
    return s.replace(at, from.size(), to);
  };
  const std::string mesh = TINY_MESH;
  auto outlet = [&](const std::string& keys) { return replaced(good_case, "kind = \"outlet\"", "kind = \"outlet\"\n" + keys); };
  const struct {
    const char* what;
    std::string mesh, case_text, message;
  } cases[] = {
      {"a missing mesh", "", good_case, "tiny.msh: no such mesh file"},
      {"a cut mesh", mesh.substr(0, mesh.find("9 3 2 4 5")), good_case, "tiny.msh: the file is cut short"},
      {"a cut mesh, inside a section", mesh.substr(0, mesh.find("9 3 2 4 5")) + "$EndElements\n", good_case, "tiny.msh: gmsh cannot read it"},
      {"another format version", replaced(mesh, "2.2 0 8", "4.0 0 8"), good_case, "tiny.msh, line 2: mesh format version '4.0'"},
      {"not a mesh", "Point(1) = {0, 0, 0};\n", good_case, "tiny.msh, line 1: not a Gmsh mesh file"},
      {"no physical groups", NO_GROUPS_MESH, good_case, "tiny.msh: the mesh has no physical groups"},
      {"a group the mesh lacks", mesh, replaced(good_case, "[group.outlet]", "[group.exit]"), "case.toml, line 26: group exit: tiny.msh has no physical curve exit"},
      {"a material the mesh lacks", mesh, replaced(good_case, "[material.fluid]", "[material.water]"), "case.toml, line 13: material water: tiny.msh has no physical surface water"},
      {"a boundary face in no group", mesh, good_case.substr(0, good_case.find("[group.outlet]")), "tiny.msh: 2 boundary faces in no group of the case file (the first at (2, 0.5, 0)); the mesh's groups the case does not name: outlet"},
      {"an unknown key", mesh, replaced(good_case, "NSTAC = 0", "NSTEP = 0"), "case.toml, line 3: unknown key NSTEP"},
      {"an unknown material key", mesh, replaced(good_case, "AMI = 0.3", "MU = 0.3"), "case.toml, line 15: material fluid: key MU is not a material value"},
      {"a key of another kind", mesh, replaced(good_case, "kind = \"outlet\"", "kind = \"outlet\"\nspeed = 1.0"), "case.toml, line 28: group outlet: key speed does not belong to a group of kind outlet"},
      {"a real for an integer", mesh, replaced(good_case, "NSTAC = 0", "NSTAC = 0.0"), "case.toml, line 3: key NSTAC takes an integer, and is given a real"},
      {"a string for a number", mesh, replaced(good_case, "AMI = 0.3", "AMI = \"0.3\""), "case.toml, line 15: key AMI takes a number, and is given a string"},
      {"an unknown kind", mesh, replaced(good_case, "kind = \"outlet\"", "kind = \"exit\""), "case.toml, line 27: group outlet: kind 'exit' is none of"},
      {"an inlet with speed and flow rate", mesh, replaced(good_case, "speed = 2.0", "speed = 2.0\nflow_rate = 1.0"), "case.toml, line 21: group inlet: an inlet takes one of speed"},
      {"a time function the case lacks", mesh, replaced(good_case, "temperature_function = 2", "temperature_function = 3"), "case.toml, line 21: group inlet names time function 3"},
      {"a z velocity on a 2-D mesh", mesh, replaced(good_case, "kind = \"outlet\"", "kind = \"moving_wall\"\nvelocity = [1.0, 0.0, 0.5]"),
       "case.toml, line 26: group outlet (moving_wall): a 2-D mesh's velocity has no z component"},
      {"a 2-D wall turning about x", mesh, replaced(good_case, "kind = \"outlet\"", "kind = \"moving_wall\"\nangular_velocity = [1.0, 0.0, 0.0]"),
       "case.toml, line 26: group outlet (moving_wall): a 2-D mesh turns about z only"},
      {"a centre without an angular velocity", mesh,
       replaced(good_case, "kind = \"outlet\"", "kind = \"moving_wall\"\nvelocity = [1.0, 0.0, 0.0]\ncenter = [0.0, 1.0, 0.0]"),
       "case.toml, line 29: group outlet: center without an angular_velocity"},
      {"a developed profile with no wall at its rim", mesh,
       replaced(replaced(good_case, "kind = \"wall\"", "kind = \"symmetry\""), "speed = 2.0", "speed = 2.0\nprofile = \"developed\""),
       "case.toml, line 21: group inlet (inlet): the developed profile needs a wall at one end of its side"},
      {"a TOML syntax error", mesh, replaced(good_case, "NSTAC = 0", "NSTAC = = 0"), "case.toml"},
      // Outlet conditions: the group's kind, the constants of the condition,
      // and a deck whose loop applies no outlets.
      {"a condition on a wall", mesh, replaced(good_case, "kind = \"wall\"", "kind = \"wall\"\ncondition = \"resistance\""),
       "case.toml, line 20: group wall: key condition belongs to an outlet's condition (kind = \"outlet\"), and the group is a wall"},
      {"an unknown condition", mesh, outlet("condition = \"windkessel\""), "case.toml, line 28: group outlet: condition 'windkessel' is none of pressure, resistance, rcr"},
      {"a resistance without its R", mesh, outlet("condition = \"resistance\"\nVALUE = 1.0"), "case.toml, line 26: group outlet: a resistance outlet needs R"},
      {"an RCR without its RD", mesh, outlet("condition = \"rcr\"\nR = 1.0\nC = 0.5"), "case.toml, line 26: group outlet: an rcr outlet needs RD"},
      {"a pressure without its value", mesh, outlet("condition = \"pressure\""), "case.toml, line 26: group outlet: a pressure outlet needs VALUE"},
      {"a resistance given C", mesh, outlet("condition = \"resistance\"\nR = 1.0\nC = 0.5"), "case.toml, line 30: group outlet: a resistance outlet takes no C"},
      {"a pressure given R", mesh, outlet("condition = \"pressure\"\nVALUE = 1.0\nR = 2.0"), "case.toml, line 30: group outlet: a pressure outlet takes no R"},
      {"a negative R", mesh, outlet("condition = \"resistance\"\nR = -1.0"), "case.toml, line 29: group outlet: R = -1 is negative"},
      {"C zero", mesh, outlet("condition = \"rcr\"\nR = 1.0\nC = 0.0\nRD = 2.0"), "case.toml, line 30: group outlet: C = 0 is not above 0"},
      {"RD not finite", mesh, outlet("condition = \"rcr\"\nR = 1.0\nC = 0.5\nRD = inf"), "case.toml, line 31: key RD is given inf, which is not a finite number"},
      {"a negative BETA", mesh, outlet("condition = \"pressure\"\nVALUE = 1.0\nBETA = -0.5"), "case.toml, line 30: group outlet: BETA = -0.5 is negative"},
      {"an outlet's time function the case lacks", mesh, outlet("condition = \"pressure\"\nVALUE = 1.0\ntime_function = 3"),
       "case.toml, line 26: group outlet names time function 3"},
      {"a constant without a condition", mesh, outlet("R = 1.0"),
       "case.toml, line 28: group outlet: key R belongs to an outlet's condition, and the outlet has none"},
      {"an outlet condition in the penalty form", mesh, outlet("condition = \"pressure\"\nVALUE = 1.0"),
       "case.toml, line 26: group outlet (outlet, condition pressure): golt applies outlets on 4-node quadrangles in the mixed form, and the case gives PENALT = 1e+06"},
      {"an outlet condition under the segregated passes", mesh, replaced(outlet("condition = \"pressure\"\nVALUE = 1.0"), "PENALT = 1e6", "METOD = 4"),
       "case.toml, line 26: group outlet (outlet, condition pressure): golt applies outlets in its coupled Newton loops (METOD = 1), and the case gives METOD = 4"},
      {"an outlet condition in a heat-only deck", mesh, replaced(outlet("condition = \"pressure\"\nVALUE = 1.0"), "INDFL = 0", "INDFL = 2"),
       "case.toml, line 26: group outlet (outlet, condition pressure): the deck solves heat only (INDFL = 2)"},
  };
  for (const auto& k : cases) {
    TempDir dir;
    if (!k.mesh.empty()) write_file(dir / "tiny.msh", k.mesh);
    write_file(dir / "case.toml", k.case_text);
    write_file(dir / "case.dat", "an older deck\n");
    const RunResult r = golt_gmsh(dir.path(), "case.toml");
    EXPECT_EQ(r.status, 2) << k.what << ": " << r.out << r.err;
    EXPECT_NE(r.err.find(k.message), std::string::npos) << k.what << ": " << r.err;
    EXPECT_EQ(read_file(dir / "case.dat"), "an older deck\n") << k.what;
    std::size_t files = 0;
    for (const auto& e : fs::directory_iterator(dir.path())) files += e.path().filename().string()[0] != '.';
    EXPECT_EQ(files, k.mesh.empty() ? 2u : 3u) << k.what << ": a file was left";
  }
}

// One hexahedron and one tetrahedron (a mixed mesh), by hand.
const char* MIXED_MESH = R"($MeshFormat
2.2 0 8
$EndMeshFormat
$Nodes
9
1 0 0 0
2 1 0 0
3 1 1 0
4 0 1 0
5 0 0 1
6 1 0 1
7 1 1 1
8 0 1 1
9 0 0 -1
$EndNodes
$Elements
2
1 5 2 1 1 1 2 3 4 5 6 7 8
2 4 2 1 1 1 2 4 9
$EndElements
)";

// Kinds golt cannot run are refused naming the kind, the count and what
// to ask gmsh for.
TEST(GoltGmsh, KindsGoltCannotRunAreRefusedNamingWhatToAskGmshFor) {
  const struct { const char* mesh; const char* message; } cases[] = {
      {"tri", "3-node triangles, a kind golt cannot run; golt's plane loops take quadrangles: recombine the mesh"},
      {"block hex20 1", "1 20-node hexahedron, a kind golt cannot run; golt's hexahedron loops take 8-node hexahedra: Mesh.ElementOrder = 1"},
      {"", "the mesh mixes 1 4-node tetrahedron and 1 8-node hexahedron; no golt loop takes more than one kind"},
  };
  for (const auto& k : cases) {
    TempDir dir;
    if (*k.mesh) make_mesh(dir.path(), std::string(k.mesh) + " m.msh");
    else write_file(dir / "m.msh", MIXED_MESH);
    write_file(dir / "case.toml", "mesh = \"m.msh\"\n[material.fluid]\nAMI = 1.0\n[group.wall]\nkind = \"wall\"\n");
    const RunResult r = golt_gmsh(dir.path(), "case.toml");
    EXPECT_EQ(r.status, 2) << k.mesh;
    EXPECT_NE(r.err.find(k.message), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir / "case.dat"));
  }
}

// ---- prisms: the cell loop of the segregated method ------------------------

// The 8-node rows of a deck that golt-gmsh wrote: NET rows after the
// comment of the ELEMENT-CARDs, NET from the GROUP-CARD.
std::vector<std::array<int, 8>> cell_rows(const fs::path& deck) {
  std::istringstream in(read_file(deck));
  std::string line;
  int net = 0, netip = 0;
  while (std::getline(in, line) && line.rfind("C  GROUP-CARD", 0) != 0) {}
  std::getline(in, line);
  std::istringstream(line) >> netip >> net;
  while (std::getline(in, line) && line.rfind("C  ELEMENT-CARDs", 0) != 0) {}
  std::vector<std::array<int, 8>> rows;
  for (int e = 0; e < net && std::getline(in, line); ++e) {
    std::istringstream row(line);
    int number = 0;
    std::array<int, 8> r{};
    row >> number;
    for (int& n : r) row >> n;
    rows.push_back(r);
  }
  return rows;
}

// The cell loop cuts a prism row 1 2 3 3 5 6 7 7 into the tetrahedra 1237,
// 1276 and 1567: its quadrilateral faces 1-2-6-5, 2-3-7-6 and 3-1-5-7 on
// the diagonals 1-6, 2-7 and 1-7. Every quadrilateral face two prisms share
// must get the same diagonal from both, or the cut tetrahedra overlap and
// leave gaps; the count of shared faces checked is returned.
int shared_diagonals_agree(const std::vector<std::array<int, 8>>& rows) {
  std::map<std::array<int, 4>, std::pair<int, int>> diagonal;   // face corners -> diagonal
  int shared = 0;
  for (const auto& r : rows) {
    if (r[4] == 0) continue;
    const int faces[3][4] = {{0, 1, 5, 4}, {1, 2, 6, 5}, {2, 0, 4, 6}}, cut[3][2] = {{0, 5}, {1, 6}, {0, 6}};
    for (int f = 0; f < 3; ++f) {
      std::array<int, 4> key;
      for (int k = 0; k < 4; ++k) key[static_cast<std::size_t>(k)] = r[static_cast<std::size_t>(faces[f][k])];
      std::sort(key.begin(), key.end());
      const std::pair<int, int> d = std::minmax(r[static_cast<std::size_t>(cut[f][0])], r[static_cast<std::size_t>(cut[f][1])]);
      const auto [it, fresh] = diagonal.emplace(key, d);
      if (!fresh) {
        ++shared;
        EXPECT_EQ(it->second, d) << "the face " << key[0] << " " << key[1] << " " << key[2] << " " << key[3]
                                 << " is cut on two diagonals";
      }
    }
  }
  return shared;
}

// Poiseuille flow in the square duct 0 < x, y < 1 (half side a = 1/2 about
// its axis): w = 16 a^2 G / (mu pi^3) sum over odd n of (-1)^((n-1)/2) / n^3
// (1 - cosh(n pi Y / 2a) / cosh(n pi / 2)) cos(n pi X / 2a), X, Y from the
// axis, and the flow rate Q = 4 a^4 G / (3 mu) (1 - 192 / pi^5 sum
// tanh(n pi / 2) / n^5).
double square_duct(double x, double y, double G, double mu) {
  const double a = 0.5, pi = std::numbers::pi, X = x - a, Y = y - a;
  double w = 0.0;
  for (int n = 1; n < 200; n += 2)
    w += ((n / 2) % 2 ? -1.0 : 1.0) / (n * n * n) * (1 - std::cosh(n * pi * Y / (2 * a)) / std::cosh(n * pi / 2)) *
         std::cos(n * pi * X / (2 * a));
  return 16 * a * a * G / (mu * pi * pi * pi) * w;
}
double square_duct_gradient(double Q, double mu) {
  const double a = 0.5, pi = std::numbers::pi;
  double s = 0.0;
  for (int n = 1; n < 200; n += 2) s += std::tanh(n * pi / 2) / std::pow(n, 5);
  return Q / (4 * a * a * a * a / (3 * mu) * (1 - 192 / std::pow(pi, 5) * s));
}

const char* DUCT_CASE = R"(mesh = "duct.msh"
METOD = 4
PENALT = 1e4
RELAXW = 0.01
EPSTR = 1e-6
NKORP = [400]
DT = [1.0]
NPRINT = 10
[material.fluid]
DENS = 1.3
AMI = 0.7
[group.wall]
kind = "wall"
[group.inlet]
kind = "inlet"
profile = "developed"
flow_rate = 0.2
[group.outlet]
kind = "outlet"
)";

// The largest error of the axial velocity against the duct's Poiseuille
// flow at the flow rate the inlet carries, over the axis speed, and the
// largest cross velocity, on the mesh "duct ARGS".
struct DuctError { double axial, cross; };
DuctError prism_duct(const std::string& args, bool mixed = false) {
  TempDir dir;
  make_mesh(dir.path(), "duct " + args + " duct.msh" + (mixed ? " mixed" : ""));
  const std::string summary = deck_through_golt(dir.path(), DUCT_CASE);
  EXPECT_NE(summary.find("8-node cell rows"), std::string::npos) << summary;
  const std::vector<std::array<int, 8>> rows = cell_rows(dir / "case.dat");
  EXPECT_FALSE(rows.empty());
  EXPECT_GT(shared_diagonals_agree(rows), 0);
  int tetrahedra = 0;
  for (const auto& r : rows) tetrahedra += r[4] == 0;
  EXPECT_EQ(tetrahedra > 0, mixed);
  const Fields f = result(dir.path());
  const double mu = 0.7, G = square_duct_gradient(0.2, mu), top = square_duct(0.5, 0.5, G, mu);
  DuctError e{0.0, 0.0};
  for (std::size_t i = 0; i < f.x.size(); ++i) {
    e.axial = std::max(e.axial, std::fabs(f.u[i][2] - square_duct(f.x[i][0], f.x[i][1], G, mu)) / top);
    e.cross = std::max(e.cross, std::hypot(f.u[i][0], f.u[i][1]) / top);
  }
  return e;
}

// A square duct of prisms (its section triangulated, extruded in layers)
// fed by the developed profile of its section, open at its end, under the
// cell loop: the axial velocity is Poiseuille's to the error of the cut's
// linear tetrahedra, second order in the size (measured 0.159 and 0.044 of
// the axis speed at sizes 1/3 and 1/6), the cross velocities nil. Half the
// duct of prisms and half of tetrahedra (a mesh of two kinds, as a
// boundary layer of prisms about a core of tetrahedra) runs too (0.109 at
// size 1/6, most of it in the tetrahedra, whose cross velocities reach
// 0.096).
TEST(GoltGmsh, PrismDuctUnderTheCellLoopIsPoiseuilleFlowOfItsSection) {
  const DuctError coarse = prism_duct("3 1.0 3"), fine = prism_duct("6 1.0 4"), mixed = prism_duct("6 1.0 2", true);
  EXPECT_LT(coarse.axial, 0.2);
  EXPECT_LT(fine.axial, 0.06);
  EXPECT_LT(fine.axial, coarse.axial / 3) << "second order: halving the cells cuts the error by about 4";
  EXPECT_LT(mixed.axial, 0.15);
  // The layers of prisms keep the flow axial; the free tetrahedra do not
  // (cross velocities up to 0.096 of the axis speed, their error too).
  EXPECT_LT(coarse.cross, 1e-3);
  EXPECT_LT(fine.cross, 1e-3);
  EXPECT_LT(mixed.cross, 0.15);
}

// The unit cube as two prisms over the triangles 1 2 3 and 1 3 4 of its
// base z = 0 (nodes 5-8 above 1-4), by hand: the first in gmsh's order
// (its triangle 0 1 2, then 3 4 5 above it), the second written from its
// top triangle 7 8 5, rotated, to be turned into golt's order.
const char* TWO_PRISMS_MESH = R"($MeshFormat
2.2 0 8
$EndMeshFormat
$PhysicalNames
4
3 1 "fluid"
2 2 "bottom"
2 3 "top"
2 4 "sides"
$EndPhysicalNames
$Nodes
8
1 0 0 0
2 1 0 0
3 1 1 0
4 0 1 0
5 0 0 1
6 1 0 1
7 1 1 1
8 0 1 1
$EndNodes
$Elements
10
1 6 2 1 1 1 2 3 5 6 7
2 6 2 1 1 7 8 5 3 4 1
3 2 2 2 2 1 3 2
4 2 2 2 2 1 4 3
5 2 2 3 3 5 6 7
6 2 2 3 3 5 7 8
7 3 2 4 4 1 2 6 5
8 3 2 4 4 2 3 7 6
9 3 2 4 4 3 4 8 7
10 3 2 4 4 4 1 5 8
$EndElements
)";
const char* TWO_PRISMS_CASE = R"(mesh = "prisms.msh"
title = "TWO PRISMS"
METOD = 4
PENALT = 1e4
RELAXW = 0.01
EPSTR = 1e-8
NKORP = [100]
DT = [1.0]
NPRINT = 10
[material.fluid]
DENS = 1.3
AMI = 0.7
[group.bottom]
kind = "wall"
[group.top]
kind = "moving_wall"
velocity = [0.5, 0.0, 0.0]
[group.sides]
kind = "outlet"
)";
// The deck by hand (DECKS 4 and 7.4). The rows: the cell loop cuts 1 2 3 3
// 5 6 7 7 on the diagonals 1-6, 2-7, 1-7 of its faces 1-2-6-5, 2-3-7-6,
// 3-1-5-7, and 1 3 4 4 5 7 8 8 on 1-7, 3-8, 1-8 of 1-3-7-5, 3-4-8-7,
// 4-1-5-8: each face on the diagonal through its lowest node, so that the
// face 1-3-7-5 the two share is cut on 1-7 from both sides. Every node is
// on a wall (bottom at rest, top at u = 0.5), every pressure fixed (the
// penalty form).
const char* TWO_PRISMS_DECK = R"(TWO PRISMS
    2
         8    1    1    1    1   10    1    1    0    1
    1    0    0   15       0.0   1.0e-08    4    1    0    0    1      0.01
    1    0
  100       1.0
1 1 1 1 1 1 0.0 0.0 0.0
2 1 1 1 1 1 1.0 0.0 0.0
3 1 1 1 1 1 1.0 1.0 0.0
4 1 1 1 1 1 0.0 1.0 0.0
5 1 1 1 1 1 0.0 0.0 1.0
6 1 1 1 1 1 1.0 0.0 1.0
7 1 1 1 1 1 1.0 1.0 1.0
8 1 1 1 1 1 0.0 1.0 1.0
    3         2    0    0
    1    1    8   10000.0
         1         1         2         3         3         5         6         7         7         1
         2         1         3         4         4         5         7         8         8         1
       1.3    0
       0.0       0.0       0.0       0.7       0.0       0.0
    4         0    0
5 1 1 0.5
6 1 1 0.5
7 1 1 0.5
8 1 1 0.5
       0.0       0.0       0.0       0.0       0.0
    1    2
    1    2
       0.0       1.0
   1.0e+06       1.0
STOP
)";

TEST(GoltGmsh, TwoPrismsDeckEqualsTheDeckWrittenByHandCardByCard) {
  TempDir dir;
  write_file(dir / "prisms.msh", TWO_PRISMS_MESH);
  write_file(dir / "case.toml", TWO_PRISMS_CASE);
  const RunResult w = golt_gmsh(dir.path(), "case.toml");
  ASSERT_EQ(w.status, 0) << w.err;
  const std::vector<std::string> written = cards(read_file(dir / "case.dat")), hand = cards(TWO_PRISMS_DECK);
  ASSERT_EQ(written.size(), hand.size()) << read_file(dir / "case.dat");
  for (std::size_t i = 0; i < hand.size(); ++i) EXPECT_EQ(written[i], hand[i]) << "card " << i + 1;
  EXPECT_NE(w.out.find("prisms.msh: 2 6-node prisms written as 2 8-node cell rows, 8 nodes (8 of the mesh), spatial, 4 prescribed values"),
            std::string::npos) << w.out;
  EXPECT_NE(w.out.find("group bottom (wall): 2 faces, 4 nodes, area 1"), std::string::npos) << w.out;
  EXPECT_NE(w.out.find("group sides (outlet): 4 faces, 8 nodes, area 4"), std::string::npos) << w.out;
  EXPECT_EQ(shared_diagonals_agree(cell_rows(dir / "case.dat")), 1);
  const RunResult r = run_golt_with(dir.path(), {"case.dat"});
  EXPECT_EQ(r.status, 0) << tail(r.out);
}

// Prisms run in the cell loop alone (METOD = 4, the penalty form): any
// other choice is refused naming the values and the loop they select, and
// so are a 6-node table and heat.
TEST(GoltGmsh, PrismsOutsideTheCellLoopAreRefusedNamingTheLoop) {
  auto replaced = [](std::string s, const std::string& from, const std::string& to) {
    const std::size_t at = s.find(from);
    if (at == std::string::npos) throw std::runtime_error("no " + from);
    return s.replace(at, from.size(), to);
  };
  const std::string good = TWO_PRISMS_CASE;
  const struct { const char* what; std::string case_text, message; } cases[] = {
      {"METOD = 1", replaced(good, "METOD = 4", "METOD = 1"),
       "METOD = 1 (line 3) with PENALT = 10000.0 (line 4) selects the hexahedron loop HEXA3D, which takes hexahedra only"},
      {"the defaults", replaced(replaced(good, "METOD = 4\n", ""), "PENALT = 1e4\n", ""),
       "METOD = 1 (the default) with PENALT = 0.0 (the default) selects the mixed form, which no loop of 8-node rows solves"},
      {"the mixed form", replaced(good, "PENALT = 1e4", "PENALT = 0.5"),
       "METOD = 4 (line 3) with PENALT = 0.5 (line 4) selects the mixed form"},
      {"METOD = 2", replaced(good, "METOD = 4", "METOD = 2"), "selects the explicit-implicit step EXIM3D"},
      {"NP2DMX = 6", replaced(good, "METOD = 4", "METOD = 4\nNP2DMX = 6"), "case.toml, line 4: NP2DMX = 6 does not fit the mesh's 2 6-node prisms"},
      // golt's segregated passes solve no temperature: refused here rather
      // than written as a deck golt refuses.
      {"heat", replaced(good, "METOD = 4", "METOD = 4\nINDFL = 0"),
       "case.toml: INDFL = 0 solves heat, and the segregated passes of METOD = 4 (the one method that takes prisms) form no "
       "temperature equations: the temperature of node 1 at (0, 0, 0) would be free"},
  };
  for (const auto& k : cases) {
    TempDir dir;
    write_file(dir / "prisms.msh", TWO_PRISMS_MESH);
    write_file(dir / "case.toml", k.case_text);
    const RunResult r = golt_gmsh(dir.path(), "case.toml");
    EXPECT_EQ(r.status, 2) << k.what;
    EXPECT_NE(r.err.find(k.message), std::string::npos) << k.what << ": " << r.err;
    if (k.message.find("selects") != std::string::npos) {
      EXPECT_NE(r.err.find("cell loop WEDS3D of the segregated method alone, selected by METOD = 4 in the penalty form"), std::string::npos)
          << k.what << ": " << r.err;
    }
    EXPECT_FALSE(fs::exists(dir / "case.dat")) << k.what;
  }
}

}  // namespace
}  // namespace golt::test
