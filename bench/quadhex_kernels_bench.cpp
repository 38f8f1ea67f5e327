// Cost of one call of the quadrilateral and hexahedron kernels at one
// integration point (the inner step of every plane and hexahedron element
// loop), on distorted elements with non-trivial nodal values.
#include <benchmark/benchmark.h>

#include <cmath>

#include "elements/kernels/gauss_tables.hpp"
#include "elements/kernels/hexahedron.hpp"
#include "elements/kernels/hexahedron_face.hpp"
#include "elements/kernels/quad2d.hpp"

namespace {

using namespace golt;

// Parent coordinates (r, s): corners, then midsides, then the centre, so the first 4 rows alone
// describe the 4-node element.
constexpr double QPARENT[9][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}, {0, 1},
                                  {-1, 0}, {0, -1}, {1, 0},  {0, 0}};
// The same order in three dimensions: 8 corners, 12 edge midpoints, centre.
constexpr double HPARENT[21][3] = {
    {1, 1, 1},   {-1, 1, 1},  {-1, -1, 1}, {1, -1, 1},  {1, 1, -1},  {-1, 1, -1}, {-1, -1, -1},
    {1, -1, -1}, {0, 1, 1},   {-1, 0, 1},  {0, -1, 1},  {1, 0, 1},   {0, 1, -1},  {-1, 0, -1},
    {0, -1, -1}, {1, 0, -1},  {1, 1, 0},   {-1, 1, 0},  {-1, -1, 0}, {1, -1, 0},  {0, 0, 0}};

void BM_FUNQ2D(benchmark::State& state) {
  const int nnod = static_cast<int>(state.range(0));
  const int side = static_cast<int>(state.range(1));
  double x[9], y[9], ue[31];
  for (int i = 0; i < 9; ++i) {
    // The 0.05 i term shifts x by node index, which moves midside nodes off the midpoints: i = 4
    // lands at x = 0.2, while its corners at 1.5 and -1.45 average 0.025.
    x[i] = 1.3 * QPARENT[i][0] + 0.2 * QPARENT[i][1] * QPARENT[i][0] + 0.05 * i;
    y[i] = 0.9 * QPARENT[i][1] - 0.1 * QPARENT[i][0];
  }
  for (int i = 0; i < 31; ++i) ue[i] = std::sin(0.37 * i);
  Quad2dPoint q;
  q.X = x;
  q.Y = y;
  q.UE = ue;
  q.NNOD = nnod;
  q.KSIDE = side;
  q.AMI = 0.01;
  q.AKT = 0.5;
  q.GUSM = 1.0;
  const int order = nnod == 4 ? 2 : 3;
  for (auto _ : state) {
    for (int i = 1; i <= order; ++i)
      for (int j = 1; j <= order; ++j) {
        // With side set, R stays at 1 and i only repeats the points, so {9, 1} makes 9 calls on 3
        // distinct points.
        q.R = side ? 1.0 : plane_gauss_point(order, i);
        q.S = plane_gauss_point(order, j);
        FUNQ2D(q);
        benchmark::DoNotOptimize(q.DET);
        benchmark::DoNotOptimize(q.HX[0]);
      }
  }
  // An item is one kernel call, 4 or 9 per pass, so the rates compare between orders.
  state.SetItemsProcessed(state.iterations() * order * order);
}
BENCHMARK(BM_FUNQ2D)->Args({4, 0})->Args({9, 0})->Args({9, 1});

template <void (*Kernel)(HexPoint&)>
void BM_Hex(benchmark::State& state) {
  const int nnod = static_cast<int>(state.range(0));
  const int kfix = static_cast<int>(state.range(1));
  double X[63], U[92];
  for (int i = 0; i < 21; ++i) {
    // Components lie in blocks of 21 (x, y, z) even when nnod is 8. The mapping's determinant is
    // 1.1 (1.08 - 0.005 t), positive throughout the element.
    X[i] = 1.2 * HPARENT[i][0] + 0.1 * HPARENT[i][1];
    X[21 + i] = 0.9 * HPARENT[i][1] + 0.05 * HPARENT[i][0] * HPARENT[i][2];
    X[42 + i] = 1.1 * HPARENT[i][2];
  }
  for (int i = 0; i < 92; ++i) U[i] = std::cos(0.29 * i);
  HexPoint h;
  h.X = X;
  h.U = U;
  h.NNOD = nnod;
  h.KFIX = kfix;
  h.MU = 0.01;
  const int order = nnod == 8 ? 2 : 3;
  for (auto _ : state) {
    for (int i = 1; i <= order; ++i)
      for (int j = 1; j <= order; ++j)
        for (int k = 1; k <= order; ++k) {
          // With kfix set the points stay on the face r = 1: {8, 1} makes 8 calls on 4 distinct
          // points.
          h.R = kfix ? 1.0 : hex_gauss_point(order, i);
          h.S = hex_gauss_point(order, j);
          h.T = hex_gauss_point(order, k);
          Kernel(h);
          benchmark::DoNotOptimize(h.DET);
          benchmark::DoNotOptimize(h.GD[0]);
        }
  }
  state.SetItemsProcessed(state.iterations() * order * order * order);
}
BENCHMARK_TEMPLATE(BM_Hex, FUNHEX)->Args({8, 0})->Args({21, 0})->Args({8, 1});
BENCHMARK_TEMPLATE(BM_Hex, FUNH21)->Args({8, 0})->Args({8, 1});

}  // namespace
