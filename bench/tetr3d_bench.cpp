// Assembly of the tetrahedral loop TETR3D in whole runs of an n x n x n box
// of linear tetrahedra (six per cube, penalty form, a moving lid) with a
// traction record on every triangle of the box's surface (12 n^2 records:
// 3,072 at n = 16), on the sparse path. loop_ms per Newton iteration and
// its value per element (loop_us_el) show whether the assembly grows with
// the element count alone. bench/whole_run.hpp says how the phases are taken.
#include <sstream>
#include <vector>

#include "bench/whole_run.hpp"
#include "elements/spatial/tetr3d.hpp"
#include "tests/support/spatial_deck.hpp"

namespace {

// The box deck with one traction record per boundary triangle, the records
// found from the deck's own element cards.
std::string box_with_faces(int n) {
  golt::test::SpatialDeck d;
  d.title = "BOX WITH FACE RECORDS";
  d.nx = d.ny = d.nz = n;
  d.indspa = 1;
  d.epstr = 1e-6;
  d.fixed = [](double x, double y, double z, int k) {
    const bool face = x == 0.0 || x == 1.0 || y == 0.0 || y == 1.0 || z == 0.0 || z == 1.0;
    return k <= 3 && face;
  };
  d.value = [](double, double, double z, int k) { return k == 1 && z == 1.0 ? 1.0 : 0.0; };
  std::string text = d.text();

  // Grid index of a node, and whether three nodes lie on one face of the box.
  auto grid = [&](int node, int axis) {
    const int m = node - 1, row = n + 1;
    return axis == 0 ? m % row : axis == 1 ? (m / row) % row : m / (row * row);
  };
  auto on_one_face = [&](const int* v) {
    for (int axis = 0; axis < 3; ++axis)
      for (int side : {0, n})
        if (grid(v[0], axis) == side && grid(v[1], axis) == side && grid(v[2], axis) == side) return true;
    return false;
  };
  std::istringstream in(text);
  std::string line;
  std::vector<std::string> records;
  const std::string group = "    1    1    4";
  bool elements = false;
  int left = d.net();
  char b[128];
  while (std::getline(in, line)) {
    if (!elements) {
      elements = line.rfind(group, 0) == 0;
      continue;
    }
    if (left-- == 0) break;
    int e = 0, v[4] = {};
    std::sscanf(line.c_str(), "%10d%10d%10d%10d%10d", &e, &v[0], &v[1], &v[2], &v[3]);
    static constexpr int faces[4][4] = {{0, 1, 2, 3}, {0, 1, 3, 2}, {0, 2, 3, 1}, {1, 2, 3, 0}};
    for (const auto& f : faces) {
      const int tri[3] = {v[f[0]], v[f[1]], v[f[2]]};
      if (!on_one_face(tri)) continue;
      // The fourth node is the element's vertex off the face.
      std::snprintf(b, sizeof b, "%10d%10d%10d%10d%10d%10d%10d%10d", e, tri[0], tri[1], tri[2], v[f[3]], 0, 0, 0);
      records.push_back(b);
    }
  }
  // The boundary counts card (NUMZAD, NUMST, INDOUT) takes the record
  // count: it is the line before the prescribed values ("node dof 1 value"),
  // which end at the card of initial values.
  std::vector<std::string> lines;
  for (std::istringstream all(text); std::getline(all, line);) lines.push_back(line);
  std::size_t k = 0;
  while (k < lines.size() && lines[k].rfind("     0.000     0.000     0.000", 0) != 0) ++k;
  auto tokens = [](const std::string& l) {
    std::istringstream t(l);
    int count = 0;
    for (std::string w; t >> w;) ++count;
    return count;
  };
  do --k;
  while (tokens(lines[k]) == 4);
  int numzad = 0;
  std::sscanf(lines[k].c_str(), "%5d", &numzad);
  std::snprintf(b, sizeof b, "%5d%10d%5d", numzad, static_cast<int>(records.size()), 0);
  lines[k] = b;
  // The records go after the time functions, before the end card.
  lines.insert(lines.end() - 1, records.begin(), records.end());
  text.clear();
  for (const auto& l : lines) text += l + "\n";
  return text;
}

void BM_Tetr3dFaces(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  golt::bench::run_whole(state, box_with_faces(n), golt::ElementLoop::TETR3D, golt::TETR3D, true);
  state.counters["elements"] = 6.0 * n * n * n;
  state.counters["faces"] = 12.0 * n * n;
  state.counters["loop_us_el"] = state.counters["loop_ms"] * 1e3 / (6.0 * n * n * n);
}
BENCHMARK(BM_Tetr3dFaces)
    ->ArgName("n")
    ->Arg(8)
    ->Arg(12)
    ->Arg(16)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
