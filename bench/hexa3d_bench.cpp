// The hexahedron loop HEXA3D in whole runs of a pipe (radius 0.5, length
// 1) meshed as a wall-graded O-grid of 8-node hexahedra at three sizes,
// Poiseuille flow driven by GX, velocities fixed on the wall only, on the
// sparse path: per Newton iteration the element loop (with WALLHX and
// WSSHEX), the Sparse Assembler's store and file, MUMPS's analysis,
// factorisation and solution, and the run's peak memory.
// The moving-mesh loop ELAL3D on the same pipe (IALE = 2, the mesh at
// rest), and both loops over one transient step of the chamber motion
// (HEXA3D with the convection relative to the mesh, IALE = 1): loop_us_el
// compares their element loops per element and Newton iteration.
// bench/whole_run.hpp says how the phases are taken.
#include "bench/whole_run.hpp"
#include "elements/spatial/elal3d.hpp"
#include "elements/spatial/hexa3d.hpp"
#include "tests/support/hexa_deck.hpp"

namespace {

std::string pipe_deck(int m, int layers, int nl, int& elements, int iale = 0, bool breathing = false) {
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
  d.iale = iale;
  if (breathing) {
    d.modmot = 2;
    d.volchg = 0.2;
    d.nstac = 0;
    d.periods = {{1, 0.05}};
  }
  d.fixed = [](double, double y, double z, int q) { return q <= 3 && std::hypot(y, z) > 0.5 * (1 - 1e-9); };
  elements = static_cast<int>(p.rows.size());
  return d.text();
}

void run_pipe(benchmark::State& state, int iale, bool breathing) {
  const int m = static_cast<int>(state.range(0));
  int elements = 0;
  const std::string deck = pipe_deck(m, 3 * m / 4, m, elements, iale, breathing);
  if (iale == 2) golt::bench::run_whole(state, deck, golt::ElementLoop::ELAL3D, golt::ELAL3D, true);
  else golt::bench::run_whole(state, deck, golt::ElementLoop::HEXA3D, golt::HEXA3D, true);
  state.counters["elements"] = elements;
  state.counters["segments"] = 4 * m;
  state.counters["loop_us_el"] = state.counters["loop_ms"] * 1e3 / elements;
}

void BM_Hexa3dPipe(benchmark::State& state) { run_pipe(state, 0, false); }
void BM_Elal3dPipeMeshAtRest(benchmark::State& state) { run_pipe(state, 2, false); }
void BM_Hexa3dPipeBreathing(benchmark::State& state) { run_pipe(state, 1, true); }
void BM_Elal3dPipeBreathing(benchmark::State& state) { run_pipe(state, 2, true); }
BENCHMARK(BM_Hexa3dPipe)
    ->ArgName("m")
    ->Arg(8)
    ->Arg(12)
    ->Arg(16)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Elal3dPipeMeshAtRest)->ArgName("m")->Arg(8)->Arg(12)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Hexa3dPipeBreathing)->ArgName("m")->Arg(8)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Elal3dPipeBreathing)->ArgName("m")->Arg(8)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
