// One cycle of the segregated plane passes (ITR2DO under ITROLD) on an
// n x n channel of 4-node elements: parabolic inflow, no-slip walls, free
// outlet, a developing velocity field so that every term is live. The
// matrix segments are the coupled system's (node-by-node numbering), as the
// step driver carves them.
//
// Cases: the whole cycle (three calls of ITR2DO and the two velocity
// solves), and its parts apart: the nodal diagonal coefficients (EL2DO3),
// the element-pressure matrix (SKYCHK), the assembly of one velocity pass,
// the solution of that pass's system, and the pressure solution. SKYCHK is
// also run on 32, 64 and 128 squared meshes: its time per element follows
// the column height (n), not NET.
#include <benchmark/benchmark.h>

#include <vector>

#include "base/platform/units.hpp"
#include "legacy/plane/segregated_cycle.hpp"
#include "solvers/skyline_symmetric.hpp"
#include "solvers/skyline_unsymmetric.hpp"
#include "tests/elements/plane/plane_fixture.hpp"

namespace {

using golt::test::PlaneProblem;
using golt::test::Route;

struct Channel {
  PlaneProblem p;
  std::vector<double> PDIAG, PRITIS, BGRAD;
  std::vector<std::int32_t> IEQPRS;
  golt::SegregatedArrays a;

  explicit Channel(int n) : p(4, n, n, 0.0, 2.0, 0.0, 1.0, 1.0, false) {
    p.material(1, 1.0, 0.05);
    auto wall = [](double x, double y) { return x < 1e-12 || y < 1e-12 || y > 1 - 1e-12; };
    p.fix_where(wall, 2, [](double, double) { return 0.0; });
    p.fix_where(wall, 1, [](double x, double y) { return x < 1e-12 ? 4.0 * y * (1.0 - y) : 0.0; });
    p.setup(Route::Unsymmetric, true, 0, false);
    for (int m = 1; m <= p.NP; ++m)
      if (p.ID[6 * (m - 1)] > 0) p.cur(m, 1) = 2.0 * p.y(m) * (1.0 - p.y(m)) * (1.0 + p.x(m));
    p.ic.IIZLAZ = 56;  // the pass lines go to a listing that is thrown away
    PDIAG.assign(2 * p.NP, 0.0);
    PRITIS.assign(2 * p.NET, 0.0);
    BGRAD.assign(8 * p.NET, 0.0);
    IEQPRS.resize(p.NET);
    for (int e = 0; e < p.NET; ++e) IEQPRS[e] = e + 1;
    a = {PDIAG.data(), IEQPRS.data(), PRITIS.data(), BGRAD.data()};
    p.DT[0] = 1.0e3;
  }
};

void open_listing() {
  golt::fio::OpenSpec how;
  how.path = "/dev/null";
  how.status = golt::fio::Status::Old;
  golt::fio::open_unit(56, how);
}

void solve_velocity(Channel& c) {
  golt::UACTCL(c.p.AU.data(), c.p.AL.data(), c.p.R.data(), c.p.MAXA.data(), c.p.it.NEQ, 1);
  golt::UACTCL(c.p.AU.data(), c.p.AL.data(), c.p.R.data(), c.p.MAXA.data(), c.p.it.NEQ, 2);
}

void BM_CycleWhole(benchmark::State& state) {
  open_listing();
  Channel c(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    c.p.it.IPASS = 0;
    golt::ITR2DO(c.p.s, c.p.it, c.a);
    solve_velocity(c);
    c.p.it.IPASS = 2;
    golt::ITR2DO(c.p.s, c.p.it, c.a);
    solve_velocity(c);
    c.p.it.IPASS = 3;
    golt::ITR2DO(c.p.s, c.p.it, c.a);
  }
  state.SetItemsProcessed(state.iterations() * c.p.NET);
  state.counters["NET"] = c.p.NET;
}
BENCHMARK(BM_CycleWhole)->Arg(64)->Unit(benchmark::kMillisecond);

// Parts: 0 EL2DO3, 1 SKYCHK, 2 velocity pass assembly, 3 velocity solution,
// 4 pressure solution.
void BM_CyclePart(benchmark::State& state) {
  open_listing();
  Channel c(static_cast<int>(state.range(0)));
  const int part = static_cast<int>(state.range(1));
  golt::EL2DO3(c.p.s, c.p.it, c.a, 1);
  for (int n = 0; n < c.p.NP; ++n) c.PDIAG[2 * n + 1] = c.PDIAG[2 * n];
  std::int32_t nwkp = 0;
  golt::SKYCHK(c.p.s, c.p.it, c.a, nwkp);
  const std::vector<double> pressure_matrix(c.p.AU.begin(), c.p.AU.begin() + nwkp);
  const std::vector<std::int32_t> pressure_maxa(c.p.MAXA.begin(), c.p.MAXA.begin() + c.p.NET + 1);
  std::vector<double> au, al, r;
  if (part == 3) {
    c.p.it.IPASS = 2;
    golt::ITR2DO(c.p.s, c.p.it, c.a);
    au = c.p.AU;
    al = c.p.AL;
    r = c.p.R;
  }
  for (auto _ : state) {
    switch (part) {
      case 0: golt::EL2DO3(c.p.s, c.p.it, c.a, 1); break;
      case 1: golt::SKYCHK(c.p.s, c.p.it, c.a, nwkp); break;
      case 2:
        c.p.it.IPASS = 2;
        golt::ITR2DO(c.p.s, c.p.it, c.a);
        break;
      case 3:
        state.PauseTiming();
        std::copy(au.begin(), au.end(), c.p.AU.begin());
        std::copy(al.begin(), al.end(), c.p.AL.begin());
        std::copy(r.begin(), r.end(), c.p.R.begin());
        state.ResumeTiming();
        solve_velocity(c);
        break;
      default:
        state.PauseTiming();
        std::copy(pressure_matrix.begin(), pressure_matrix.end(), c.p.AU.begin());
        std::copy(pressure_maxa.begin(), pressure_maxa.end(), c.p.MAXA.begin());
        std::fill_n(c.p.R.begin(), c.p.NET, 1.0);
        state.ResumeTiming();
        golt::SACTCL(c.p.AU.data(), c.p.R.data(), c.p.MAXA.data(), c.p.NET, nwkp, 1);
        golt::SACTCL(c.p.AU.data(), c.p.R.data(), c.p.MAXA.data(), c.p.NET, nwkp, 2);
    }
    benchmark::DoNotOptimize(c.p.AU.data());
  }
  static const char* names[] = {"EL2DO3", "SKYCHK", "velocity pass assembly", "velocity solution",
                                "pressure solution"};
  state.SetLabel(names[part]);
  state.SetItemsProcessed(state.iterations() * c.p.NET);
  state.counters["NWKP"] = nwkp;
}
BENCHMARK(BM_CyclePart)
    ->ArgsProduct({{64}, {0, 1, 2, 3, 4}})
    ->Args({32, 1})
    ->Args({128, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
