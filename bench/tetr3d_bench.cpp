// Assembly of the tetrahedral loop TETR3D in whole runs of an n x n x n box
// of linear tetrahedra (six per cube, penalty form, a moving lid) with a
// traction record on every triangle of the box's surface (12 n^2 records:
// 3,072 at n = 16, 4,800 at n = 20), on the sparse path. loop_ms per Newton iteration and
// its value per element (loop_us_el) show whether the assembly grows with
// the element count alone. bench/whole_run.hpp says how the phases are taken.
#include "bench/whole_run.hpp"
#include "elements/spatial/tetr3d.hpp"
#include "tests/elements/spatial/face_records.hpp"

namespace {

// The box deck with one traction record per boundary triangle.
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
  for (int axis = 0; axis < 3; ++axis)
    for (int side : {0, n}) {
      const auto in_plane = [axis, side](int i, int j, int k) { return (axis == 0 ? i : axis == 1 ? j : k) == side; };
      for (const auto& r : golt::test::face_records(d, in_plane)) d.tractions.push_back(r);
    }
  return d.text();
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
    ->Arg(20)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
