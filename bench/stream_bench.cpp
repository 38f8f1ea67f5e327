// Whole steady run of the flow past a cylinder in a channel (Re 20) on an
// unstructured mesh of 9-node quadrilaterals from gmsh, nodes numbered as
// gmsh numbers them, on the sparse path; the stream function of the printed
// step against the flow solve (stream_ms against total_s). The mesh is made
// at run time by /usr/bin/python3 and its gmsh module; h is the mesh size in
// thousandths of the channel height unit (h = 47 gives about 8,600 nodes).
// bench/whole_run.hpp says how the phases are taken.
#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "bench/whole_run.hpp"
#include "elements/plane/elem2d.hpp"

namespace {

constexpr double LENGTH = 2.2, HEIGHT = 0.41, XC = 0.2, YC = 0.2, RADIUS = 0.05, UMAX = 0.3;

constexpr const char* MESHER = R"(
import sys, gmsh
h = float(sys.argv[1]); out = sys.argv[2]
gmsh.initialize(); gmsh.option.setNumber("General.Terminal", 0)
gmsh.model.add("cylinder")
occ = gmsh.model.occ
box = occ.addRectangle(0, 0, 0, 2.2, 0.41)
hole = occ.addDisk(0.2, 0.2, 0, 0.05, 0.05)
occ.cut([(2, box)], [(2, hole)])
occ.synchronize()
for k, v in (("Mesh.MeshSizeMax", h), ("Mesh.RecombineAll", 1), ("Mesh.Algorithm", 6),
             ("Mesh.RecombinationAlgorithm", 1), ("Mesh.SubdivisionAlgorithm", 1),
             ("Mesh.ElementOrder", 2), ("Mesh.SecondOrderIncomplete", 0)):
    gmsh.option.setNumber(k, v)
gmsh.model.mesh.generate(2)
tags, xyz, _ = gmsh.model.mesh.getNodes()
index = {int(t): i + 1 for i, t in enumerate(tags)}
types, _, enodes = gmsh.model.mesh.getElements(2)
assert list(types) == [10], types
q = [index[int(t)] for t in enodes[0]]
with open(out, "w") as f:
    f.write("%d %d\n" % (len(tags), len(q) // 9))
    for i in range(len(tags)):
        f.write("%.17g %.17g\n" % (xyz[3 * i], xyz[3 * i + 1]))
    for e in range(len(q) // 9):
        f.write(" ".join(str(n) for n in q[9 * e:9 * e + 9]) + "\n")
)";

struct Mesh {
  std::vector<double> x, y;
  std::vector<std::array<int, 9>> el;  // local order of the plane loops
};

// gmsh's 9-node quadrilateral lists the corners counter-clockwise, then the
// mid-sides of the sides 1-2, 2-3, 3-4, 4-1 and the centre: the plane
// loops' order when the corners run counter-clockwise; a clockwise element
// is turned round.
Mesh make_mesh(int h_milli) {
  const std::string dir = "/tmp/golt_stream_bench_" + std::to_string(getpid());
  std::filesystem::create_directories(dir);
  {
    std::ofstream(dir + "/mesher.py") << MESHER;
  }
  const std::string out = dir + "/mesh.txt";
  const std::string cmd = "/usr/bin/python3 " + dir + "/mesher.py " + std::to_string(h_milli / 1000.0) + " " + out;
  Mesh m;
  if (std::system(cmd.c_str()) != 0) return m;
  std::ifstream in(out);
  int np = 0, ne = 0;
  in >> np >> ne;
  m.x.resize(np);
  m.y.resize(np);
  for (int i = 0; i < np; ++i) in >> m.x[i] >> m.y[i];
  m.el.resize(ne);
  for (auto& e : m.el) {
    for (int& n : e) in >> n;
    auto X = [&](int k) { return m.x[e[k] - 1]; };
    auto Y = [&](int k) { return m.y[e[k] - 1]; };
    const double area2 = (X(0) - X(2)) * (Y(1) - Y(3)) - (X(1) - X(3)) * (Y(0) - Y(2));
    if (area2 < 0.0) e = {e[0], e[3], e[2], e[1], e[7], e[6], e[5], e[4], e[8]};
  }
  std::filesystem::remove_all(dir);
  return m;
}

std::string deck(const Mesh& m) {
  const int np = static_cast<int>(m.x.size()), ne = static_cast<int>(m.el.size());
  std::vector<bool> corner(np, false);
  for (const auto& e : m.el)
    for (int k = 0; k < 4; ++k) corner[e[k] - 1] = true;
  auto inlet = [](double x) { return x < 1e-9; };
  auto wall = [](double x, double y) {
    return y < 1e-9 || y > HEIGHT - 1e-9 || std::hypot(x - XC, y - YC) < RADIUS + 1e-7;
  };
  std::ostringstream d;
  char b[256];
  auto card = [&](const char* fmt, auto... a) {
    std::snprintf(b, sizeof b, fmt, a...);
    d << b << '\n';
  };
  card("%s", "CYLINDER RE 20");
  card("%5d", 2);
  card("%10d%5d%5d%5d%5d%5d%5d%5d%5d%5d", np, 1, 1, 1, 1, 1, 1, 0, 0, 0);
  card("%5d%5d%5d%5d%10s%10.3E%5d%5d%5d%5d%5d%10s", 0, 0, 0, 30, "", 1e-6, 1, 1, 0, 0, 1, "");
  card("%5d%5d", 1, 0);
  card("%5d%10.3E", 1, 1.0);
  std::vector<std::pair<int, double>> inflow;
  for (int i = 0; i < np; ++i) {
    const double x = m.x[i], y = m.y[i];
    const bool fix = inlet(x) || wall(x, y);
    card("%d %d %d 1 %d 0 %.17g %.17g 0", i + 1, fix, fix, corner[i] ? 0 : 1, x, y);
    const double u = 4.0 * UMAX * y * (HEIGHT - y) / (HEIGHT * HEIGHT);
    if (inlet(x) && u != 0.0) inflow.emplace_back(i + 1, u);
  }
  card("%5d%10d%5d%5d", 2, ne, 0, 0);
  card("%5d%5d%5d%10.3E", 1, 1, 9, 0.0);
  for (int e = 0; e < ne; ++e) {
    const auto& n = m.el[e];
    card("%10d%10d%10d%10d%10d%10d", e + 1, n[0], n[1], n[2], n[3], 1);
    card("%5d%5d%5d%5d%5d", n[4], n[5], n[6], n[7], n[8]);
  }
  card("%10.4f%5d", 1.0, 0);
  card("%10.3E%10.3E%10.3E%10.3E%10.3E%10.3E", 0.0, 0.0, 0.0, 1e-3, 0.0, 0.0);
  card("%5d%10d%5d", static_cast<int>(inflow.size()), 0, 0);
  for (auto [n, u] : inflow) card("%d 1 1 %.17g", n, u);
  card("%10.3f%10.3f%10.3f%10.3f%10.3f", 0.0, 0.0, 0.0, 0.0, 0.0);
  card("%5d%5d", 1, 2);
  card("%5d%5d", 1, 2);
  card("%10.3E%10.3E", 0.0, 1.0);
  card("%10.3E%10.3E", 1e6, 1.0);
  card("STOP");
  return d.str();
}

void BM_CylinderStream(benchmark::State& state) {
  const Mesh m = make_mesh(static_cast<int>(state.range(0)));
  if (m.el.empty()) {
    state.SkipWithError("no mesh: /usr/bin/python3 with gmsh is needed");
    return;
  }
  golt::bench::run_whole(state, deck(m), golt::ElementLoop::ELEM2D, golt::ELEM2D, true);
  state.counters["NP"] = static_cast<double>(m.x.size());
}
BENCHMARK(BM_CylinderStream)
    ->ArgName("h")
    ->Arg(47)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
