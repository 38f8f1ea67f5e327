// Cost of one call of the heart-muscle routines that run at every
// integration point of the muscle loops: the curve lookup, the stretch law
// between two curves, the spatial shear law and the solid hexahedron kernel
// (8 and 21 nodes, with the reference part). The counter "allocs" is the
// number of heap allocations per call (operator new counted in this
// executable): it must be 0.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "solid/material/curve_lookups.hpp"
#include "solid/material/material_records.hpp"
#include "solid/material/solid_hexahedron.hpp"
#include "solid/material/stress_laws.hpp"

namespace {
std::atomic<long> allocations{0};
}  // namespace

// The replacement pair below is malloc/free underneath; GCC cannot see that
// the two match.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace golt;

constexpr int NPT = 20;

template <class F>
void run(benchmark::State& state, F&& call) {
  const long before = allocations.load();
  for (auto _ : state) call();
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations.load() - before) /
                                                static_cast<double>(state.iterations()));
}

// A material of one stretch level of three fibre and three sheet curves and
// one shear level of three curves, NPT points each, filled directly.
struct Material {
  std::vector<double> STRL, RATIO, SHL;
  std::vector<std::int32_t> NCURV, NPSTL, NPSHL;
  Material() {
    HOLZMT = {};
    HOLZMT.ISTRTYPE = 2, HOLZMT.ISHRTYPE = 2;
    HOLZMT.NLEVELSTR = 1, HOLZMT.NCURVESTR = 3, HOLZMT.NPTMAXSTR = NPT;
    HOLZMT.NLEVELSH = 1, HOLZMT.NCOMPONSH = 3, HOLZMT.NPTMAXSH = NPT;
    const StretchShape st = stretch_shape();
    const ShearShape sh = shear_shape();
    STRL.resize(st.curve_size());
    RATIO.resize(st.ratio_size());
    NPSTL.assign(st.count_size(), NPT);
    NCURV = {3};
    SHL.resize(sh.curve_size());
    NPSHL.assign(sh.count_size(), NPT);
    for (int d = 1; d <= 2; ++d)
      for (int c = 1; c <= 3; ++c) {
        RATIO[st.ratio(d, 1, c, 1)] = d == 1 ? 0.5 + 0.5 * c : 2.5 - 0.5 * c;
        for (int k = 1; k <= NPT; ++k) {
          const double x = 1.0 + 0.05 * (k - 1);
          STRL[st.curve(d, 1, c, k, 1)] = x;
          STRL[st.curve(d, 1, c, k, 2)] = c * (std::exp(2.0 * (x - 1.0)) - 1.0);
        }
      }
    for (int c = 1; c <= 3; ++c)
      for (int k = 1; k <= NPT; ++k) {
        const double x = 0.02 * (k - 1);
        SHL[sh.curve(1, c, k, 1)] = x;
        SHL[sh.curve(1, c, k, 2)] = c * x * (1.0 + 10.0 * x);
      }
  }
};

void BM_CURLKP(benchmark::State& state) {
  double curve[2 * 50];
  for (int k = 0; k < 50; ++k) curve[2 * k] = 1.0 + 0.02 * k, curve[2 * k + 1] = std::sqrt(k);
  double X = 1.0, Y = 0.0, DY = 0.0;
  std::int32_t IERR = 0;
  run(state, [&] {
    X = X > 1.95 ? 1.0 : X + 0.0137;
    CURLKP(curve, X, Y, DY, 50, IERR);
    benchmark::DoNotOptimize(Y);
  });
}
BENCHMARK(BM_CURLKP);

void BM_HOLZSTRESS2D3D(benchmark::State& state) {
  Material m;
  const std::int32_t LEVEL[3] = {1, 1, 1};
  HOLZSTRESS2D3DArgs a;
  a.NCURV = m.NCURV.data(), a.STRL = a.STRR = m.STRL.data(), a.NPSTL = a.NPSTR = m.NPSTL.data();
  a.RATIO = m.RATIO.data(), a.LEVEL = LEVEL, a.RA = a.RB = 1.2, a.IFIB = 1;
  run(state, [&] {
    a.X1 = a.X1 > 1.9 ? 1.0 : a.X1 + 0.0137;
    HOLZSTRESS2D3D(a);
    benchmark::DoNotOptimize(a.S1);
  });
}
BENCHMARK(BM_HOLZSTRESS2D3D);

void BM_HOLZSTRESS3DSH(benchmark::State& state) {
  Material m;
  double U[24], E[24], F[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, G[24];
  for (int i = 0; i < 24; ++i) U[i] = std::sin(0.3 * i), E[i] = 0.01 * std::cos(0.7 * i);
  for (int i = 0; i < 9; ++i) HOLZMT.FRM0_[i] = F[i];
  for (int i = 0; i < 24; ++i) KINPNT.DERREF_[i] = U[i];
  HOLZSTRESS3DSHArgs a;
  a.SHL = m.SHL.data(), a.NPSHL = m.NPSHL.data(), a.U = U, a.E = E, a.F = F, a.G = G;
  a.L = 1, a.ISH = 1, a.IA = 1, a.IB = 2, a.N = 8;
  run(state, [&] {
    HOLZSTRESS3DSH(a);
    benchmark::DoNotOptimize(a.S);
  });
}
BENCHMARK(BM_HOLZSTRESS3DSH);

void BM_FUNH3S(benchmark::State& state) {
  static const double parent[21][3] = {
      {1, 1, 1},   {-1, 1, 1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, -1},  {-1, 1, -1}, {-1, -1, -1},
      {1, -1, -1}, {0, 1, 1},  {-1, 0, 1},  {0, -1, 1}, {1, 0, 1},   {0, 1, -1},  {-1, 0, -1},
      {0, -1, -1}, {1, 0, -1}, {1, 1, 0},   {-1, 1, 0}, {-1, -1, 0}, {1, -1, 0},  {0, 0, 0}};
  const int n = static_cast<int>(state.range(0));
  double XCUR[21 * 3], XREF[21 * 3];
  for (int k = 0; k < 21; ++k)
    for (int i = 0; i < 3; ++i) {
      const double X = (1.0 + 0.1 * i) * parent[k][i] + 0.05 * parent[k][(i + 1) % 3];
      if (k < n) XREF[k + n * i] = X;
      XCUR[k + 21 * i] = 1.05 * X + 0.02 * parent[k][(i + 2) % 3];
    }
  SolidHexPoint p;
  p.XCUR = XCUR, p.XREF = XREF, p.NDIM = n, p.IREF = 1;
  const double g = 0.5773502588272095;
  run(state, [&] {
    for (int q = 0; q < 8; ++q) {
      p.R = (q & 1) ? g : -g, p.S = (q & 2) ? g : -g, p.T = (q & 4) ? g : -g;
      FUNH3S(p);
      benchmark::DoNotOptimize(p.DET);
    }
  });
  state.SetItemsProcessed(state.iterations() * 8);
}
BENCHMARK(BM_FUNH3S)->Arg(8)->Arg(21);

}  // namespace
