// The hexahedron loop HEXA3D in whole runs of a pipe (radius 0.5, length
// 1) meshed as a wall-graded O-grid of 8-node hexahedra at three sizes,
// Poiseuille flow driven by GX, velocities fixed on the wall only, on the
// sparse path: per Newton iteration the element loop (with WALLHX and
// WSSHEX), the Sparse Assembler's store and file, MUMPS's analysis,
// factorisation and solution, and the run's peak memory.
// bench/whole_run.hpp says how the phases are taken.
#include "bench/whole_run.hpp"
#include "elements/spatial/hexa3d.hpp"
#include "tests/support/hexa_deck.hpp"

namespace {

std::string pipe_deck(int m, int layers, int nl, int& elements) {
  const golt::test::PipeMesh p = golt::test::pipe_mesh(0.5, 1.0, m, layers, nl);
  golt::test::HexaDeck d;
  d.title = "HEXAHEDRAL PIPE";
  d.own_nodes = p.nodes;
  d.own_rows = p.rows;
  d.visc = 0.02;
  d.gx = 0.1;
  d.indspa = 1;
  d.epstr = 1e-6;
  // PENALT / mu = 5e5, the figures' setting. (1e6 / 0.02 converges too: the
  // roundoff of the transverse velocities, about 1e-8 of the axial speed, is
  // judged against the velocity as a whole.)
  d.penalt = 1.0e4;
  d.fixed = [](double, double y, double z, int q) { return q <= 3 && std::hypot(y, z) > 0.5 * (1 - 1e-9); };
  elements = static_cast<int>(p.rows.size());
  return d.text();
}

void BM_Hexa3dPipe(benchmark::State& state) {
  const int m = static_cast<int>(state.range(0));
  int elements = 0;
  const std::string deck = pipe_deck(m, 3 * m / 4, m, elements);
  golt::bench::run_whole(state, deck, golt::ElementLoop::HEXA3D, golt::HEXA3D, true);
  state.counters["elements"] = elements;
  state.counters["segments"] = 4 * m;
  state.counters["loop_us_el"] = state.counters["loop_ms"] * 1e3 / elements;
}
BENCHMARK(BM_Hexa3dPipe)
    ->ArgName("m")
    ->Arg(8)
    ->Arg(12)
    ->Arg(16)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
