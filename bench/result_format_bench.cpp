// The step file of a printed step, ASCII legacy VTK (IBOUND = 1) against the
// binary VTU of --results=vtu: write time and size for a brick mesh of
// n x n x n 8-node cells (n = 45: 97,336 nodes; n = 99: 1,000,000 nodes) with
// smooth fields on it, written in a temporary directory. Counter "MB" is the
// file's size.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "base/common_records.hpp"
#include "base/platform/units.hpp"
#include "bench/mesh_fixtures.hpp"
#include "output/result_files.hpp"
#include "output/vtu_file.hpp"
#include "tests/support/test_support.hpp"

namespace {

struct Brick {
  std::int32_t NP = 0, NET = 0;
  std::vector<double> cord, gnode, shear;
  std::vector<std::int32_t> nel, id;
  explicit Brick(int n) {
    const int m = n + 1;
    NP = m * m * m, NET = n * n * n;
    cord.resize(3 * NP), gnode.resize(12 * static_cast<std::size_t>(NP)), shear.resize(3 * NP);
    id.assign(6 * NP, 1);
    auto node = [&](int i, int j, int k) { return 1 + i + m * (j + m * k); };
    for (int k = 0; k < m; ++k)
      for (int j = 0; j < m; ++j)
        for (int i = 0; i < m; ++i) {
          const int N = node(i, j, k);
          const double x = 1.0 * i / n, y = 1.0 * j / n, z = 1.0 * k / n;
          cord[3 * (N - 1)] = x, cord[3 * (N - 1) + 1] = y, cord[3 * (N - 1) + 2] = z;
          double* g = &gnode[12 * (N - 1)];
          g[1] = std::sin(3 * x) * y * (1 - y), g[3] = 0.1 * std::cos(2 * z) * x, g[5] = z * (1 - z) * y;
          g[7] = 10.0 * (1 - x) + 0.01 * y * z, g[9] = 300.0 + x * y;
          shear[3 * (N - 1)] = 1e-3 * std::exp(-x), shear[3 * (N - 1) + 2] = 1e-4 * y;
        }
    // The element table of the same numbering (x fastest), material 1.
    nel = golt::fixtures::hex8_mesh(n, n, n).nel;
  }
};

void BM_LegacyVtk(benchmark::State& state) {
  const Brick b(static_cast<int>(state.range(0)));
  golt::test::TempDir dir;
  golt::ANCTRL.NPRINT = 1;
  std::vector<double> prit(1), sile(3 * b.NP);
  for (auto _ : state) {
    std::int32_t unit = 59;
    golt::STAGP1(b.gnode.data(), "BENCH", 1.0, 1, 1, b.NP, unit, 1, b.NET, b.nel.data(), prit.data(),
                 b.cord.data(), b.cord.data(), 8, 3, 1e8, 1, 1, sile.data(), b.shear.data(), b.id.data(), 1);
    golt::fio::close_unit(unit);
  }
  state.counters["MB"] = std::filesystem::file_size(dir / "GOLT0001.vtk") / 1e6;
  state.counters["nodes"] = b.NP;
}

void BM_BinaryVtu(benchmark::State& state) {
  const Brick b(static_cast<int>(state.range(0)));
  golt::test::TempDir dir;
  const std::vector<double> P = golt::result_pressures(b.gnode.data(), b.NP, b.NET, b.nel.data(), 8, 3, 1e8);
  golt::VtuStep s;
  s.GNODE = b.gnode.data(), s.NP = b.NP, s.NEL = b.nel.data(), s.NET = b.NET, s.NDIM = 8, s.NETIP = 3;
  s.CCORD = b.cord.data(), s.CORD = b.cord.data(), s.SHEAR = b.shear.data(), s.P = &P;
  for (auto _ : state)
    if (!golt::write_vtu_step("GOLT0001.vtu", s).empty()) state.SkipWithError("write failed");
  state.counters["MB"] = std::filesystem::file_size(dir / "GOLT0001.vtu") / 1e6;
  state.counters["nodes"] = b.NP;
}

BENCHMARK(BM_LegacyVtk)->Arg(45)->Arg(99)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BinaryVtu)->Arg(45)->Arg(99)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
