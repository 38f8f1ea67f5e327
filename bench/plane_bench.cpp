// Assembly time of one Newton iteration of the plane loop ELEM2D on a lid-
// driven cavity of n x n 9-node elements (Navier-Stokes with heat, mixed
// corner pressures): every element formed and added into the unsymmetric
// skyline pair, or into the Sparse Assembler (with the right-hand side).
// The state is a non-trivial velocity and temperature field, so that every
// block of the element is live. Items = elements.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "elements/plane/elal2d.hpp"
#include "elements/plane/elem2d.hpp"
#include "legacy/plane/el2do.hpp"
#include "legacy/plane/elal2o.hpp"
#include "solvers/sparse_assembler/sparse_assembler.hpp"
#include "tests/elements/plane/plane_fixture.hpp"

namespace {

using golt::test::PlaneProblem;
using golt::test::Route;

PlaneProblem cavity(int n, Route route) {
  PlaneProblem p(9, n, n, 0.0, 1.0, 0.0, 1.0, 0.0, true);
  p.material(1, 1.0, 0.01, 0.01, 1.0);
  auto wall = [](double x, double y) { return x < 1e-12 || x > 1 - 1e-12 || y < 1e-12 || y > 1 - 1e-12; };
  auto lid = [](double, double y) { return y > 1 - 1e-12; };
  for (int k : {1, 2}) p.fix_where(wall, k, [](double, double) { return 0.0; });
  p.fix_where(lid, 1, [](double, double) { return 1.0; });
  p.fix_where([](double, double y) { return y < 1e-12; }, 5, [](double, double) { return 1.0; });
  // Node by node: the narrow profile (assembly only, nothing is factorised).
  p.setup(route, false, 0, false);
  p.rc.BETA = 1e-3;
  p.rc.FB3 = -9.81;
  for (int m = 1; m <= p.NP; ++m) {
    const double x = p.x(m), y = p.y(m);
    if (p.ID[6 * (m - 1)] > 0) p.cur(m, 1) = std::sin(3.1 * x) * y;
    if (p.ID[6 * (m - 1) + 1] > 0) p.cur(m, 2) = -std::cos(2.3 * y) * x;
    if (p.ID[6 * (m - 1) + 4] > 0) p.cur(m, 5) = x * x - y;
  }
  p.it.ITER = 2;
  return p;
}

void BM_Elem2dCavity(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Route route = state.range(1) == 0 ? Route::Unsymmetric : Route::Sparse;
  PlaneProblem p = cavity(n, route);
  for (auto _ : state) {
    golt::ELEM2D(p.s, p.it);
    benchmark::DoNotOptimize(p.R.data());
    if (route == Route::Sparse) {
      state.PauseTiming();
      golt::sparse_kill();
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations() * p.NET);
  state.counters["NEQ"] = p.NEQ;
  state.SetLabel(route == Route::Sparse ? "sparse" : "skyline");
}
BENCHMARK(BM_Elem2dCavity)
    ->ArgsProduct({{16, 32, 64}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The older loops beside the current ones on the same cavity (unsymmetric
// skyline): 0 ELEM2D, 1 EL2DO1, 2 ELAL2D, 3 ELAL2O (the moving-mesh loops on
// a mesh at rest; ELAL2O integrates two levels per element).
void BM_PlaneLoopsCavity(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const int which = static_cast<int>(state.range(1));
  PlaneProblem p = cavity(n, Route::Unsymmetric);
  p.rc.GUSM = 1.0;
  p.rc.AMI = 0.01;
  p.rc.AKT = 0.01;
  p.rc.CC = 1.0;
  std::vector<double> cordo(p.CCORD), lalea(3 * p.NP, 0.0), laleb(3 * p.NP, 0.0);
  p.s.CORDO = cordo.data();
  p.s.LALEA = lalea.data();
  p.s.LALEB = laleb.data();
  void (*loops[4])(golt::StepContext&, golt::IterationState&) = {golt::ELEM2D, golt::EL2DO1,
                                                                  golt::ELAL2D, golt::ELAL2O};
  static const char* names[4] = {"ELEM2D", "EL2DO1", "ELAL2D", "ELAL2O"};
  for (auto _ : state) {
    loops[which](p.s, p.it);
    benchmark::DoNotOptimize(p.R.data());
  }
  state.SetItemsProcessed(state.iterations() * p.NET);
  state.SetLabel(names[which]);
}
BENCHMARK(BM_PlaneLoopsCavity)->ArgsProduct({{64}, {0, 1, 2, 3}})->Unit(benchmark::kMillisecond);

}  // namespace
