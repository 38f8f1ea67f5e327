// The moving-mesh loop ELAL3D against the hexahedron loop HEXA3D on the same
// deck: the pipe of hexa3d_bench (wall-graded O-grid of 8-node hexahedra,
// Poiseuille flow driven by GX) at two sizes on the sparse path, IALE = 2 on
// a mesh at rest for ELAL3D. loop_us_el is the element loop's time per
// element and Newton iteration (ELAL3D adds the moving-mesh correction at
// every domain point of a moving element, and the nodal forces); the
// breathing cases run one transient step of the chamber motion, HEXA3D
// with the convection relative to the mesh (IALE = 1). bench/whole_run.hpp
// says how the phases are taken.
#include "bench/whole_run.hpp"
#include "elements/spatial/elal3d.hpp"
#include "elements/spatial/hexa3d.hpp"
#include "tests/support/hexa_deck.hpp"

namespace {

std::string pipe_deck(int m, int iale, int& elements, bool breathing = false) {
  const golt::test::PipeMesh p = golt::test::pipe_mesh(0.5, 1.0, m, 3 * m / 4, m);
  golt::test::HexaDeck d;
  d.title = "HEXAHEDRAL PIPE";
  d.own_nodes = p.nodes;
  d.own_rows = p.rows;
  d.visc = 0.02;
  d.gx = 0.1;
  d.indspa = 1;
  d.iale = iale;
  d.epstr = 1e-6;
  d.penalt = 1.0e4;  // as in hexa3d_bench
  if (breathing) {  // one transient step of the chamber motion
    d.modmot = 2;
    d.volchg = 0.2;
    d.nstac = 0;
    d.periods = {{1, 0.05}};
  }
  d.fixed = [](double, double y, double z, int q) { return q <= 3 && std::hypot(y, z) > 0.5 * (1 - 1e-9); };
  elements = static_cast<int>(p.rows.size());
  return d.text();
}

void run(benchmark::State& state, int iale, bool breathing = false) {
  const int m = static_cast<int>(state.range(0));
  int elements = 0;
  const std::string deck = pipe_deck(m, iale, elements, breathing);
  if (iale == 2) golt::bench::run_whole(state, deck, golt::ElementLoop::ELAL3D, golt::ELAL3D, true);
  else golt::bench::run_whole(state, deck, golt::ElementLoop::HEXA3D, golt::HEXA3D, true);
  state.counters["elements"] = elements;
  state.counters["loop_us_el"] = state.counters["loop_ms"] * 1e3 / elements;
}

void BM_Hexa3dPipeFixedMesh(benchmark::State& state) { run(state, 0); }
void BM_Elal3dPipeMeshAtRest(benchmark::State& state) { run(state, 2); }
// The moving mesh: every element forms the moving-mesh correction.
void BM_Hexa3dPipeBreathing(benchmark::State& state) { run(state, 1, true); }
void BM_Elal3dPipeBreathing(benchmark::State& state) { run(state, 2, true); }

BENCHMARK(BM_Hexa3dPipeFixedMesh)->ArgName("m")->Arg(8)->Arg(12)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Elal3dPipeMeshAtRest)->ArgName("m")->Arg(8)->Arg(12)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Hexa3dPipeBreathing)->ArgName("m")->Arg(8)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Elal3dPipeBreathing)->ArgName("m")->Arg(8)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
