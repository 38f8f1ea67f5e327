// Whole steady runs of natural convection in the unit cube at Ra 1e4
// (tests/support/spatial_deck.hpp, natural_convection_cube) on the sparse
// path: 10-node mixed cells, n cells a side, whose heat rows carry the
// Newton coupling to the velocities, against 8-node hexahedra (HEXA3D, the
// penalty form) on the same grid of nodes, 2n bricks a side. iters (Newton
// iterations to EPSTR 1e-6) and total_s are the figures to compare; the
// per-iteration phases as bench/whole_run.hpp takes them.
#include "bench/whole_run.hpp"
#include "elements/spatial/hexa3d.hpp"
#include "elements/spatial/tetr3d.hpp"
#include "tests/support/hexa_deck.hpp"
#include "tests/support/spatial_deck.hpp"

namespace {

void BM_NaturalConvectionTetra10(benchmark::State& state) {
  golt::test::SpatialDeck d;
  d.kind = 10;
  d.nx = d.ny = d.nz = static_cast<int>(state.range(0));
  d.ipenal = 0, d.penalt = 0.0, d.material = 0;
  golt::test::natural_convection_cube(d);
  d.maxit = 30;
  golt::bench::run_whole(state, d.text(), golt::ElementLoop::TETR3D, golt::TETR3D, true);
  state.counters["elements"] = d.net();
}
BENCHMARK(BM_NaturalConvectionTetra10)
    ->ArgName("n")
    ->Arg(4)
    ->Arg(6)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_NaturalConvectionHexa8(benchmark::State& state) {
  golt::test::HexaDeck d;
  d.nodes = 8;
  d.nx = d.ny = d.nz = static_cast<int>(state.range(0));
  golt::test::natural_convection_cube(d);
  d.maxit = 30;
  golt::bench::run_whole(state, d.text(), golt::ElementLoop::HEXA3D, golt::HEXA3D, true);
  state.counters["elements"] = d.net();
}
BENCHMARK(BM_NaturalConvectionHexa8)
    ->ArgName("n")
    ->Arg(8)
    ->Arg(12)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
