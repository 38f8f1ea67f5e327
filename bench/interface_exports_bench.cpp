// Routines beside the road at their working sizes: MKPAIR pairing 100,000
// solid with 100,000 fluid nodes (the whole routine: solid file, debug lists,
// fluid dump, matching, pair file) and the matching alone, and the matrix
// exports MUMSKY and HBWRIT of an unsymmetric skyline pair holding about a
// million entries. Each case runs in a temporary directory of its own.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/mesh_fixtures.hpp"
#include "base/common_records.hpp"
#include "base/platform/units.hpp"
#include "base/utilities.hpp"
#include "motion/interface_files.hpp"
#include "legacy/solvers/matrix_exports.hpp"

namespace {

namespace fs = std::filesystem;
using namespace golt;

struct ScratchDir {
  fs::path previous = fs::current_path(), path;
  ScratchDir() {
    char name[] = "/tmp/golt_bench_XXXXXX";
    path = mkdtemp(name);
    fs::current_path(path);
  }
  ~ScratchDir() {
    fs::current_path(previous);
    fs::remove_all(path);
  }
};

// n nodes on a 3-D lattice of spacing 1e-3, in a shuffled order.
std::vector<double> lattice(std::int32_t n, std::uint64_t seed) {
  std::vector<double> xyz(3 * static_cast<std::size_t>(n));
  std::vector<std::int32_t> order(n);
  for (std::int32_t i = 0; i < n; ++i) order[i] = i;
  fixtures::Rng rng(seed);
  for (std::int32_t i = n - 1; i > 0; --i) std::swap(order[i], order[rng.below(i + 1)]);
  for (std::int32_t i = 0; i < n; ++i) {
    const std::int32_t p = order[i];
    xyz[3 * i] = 1e-3 * (p % 50);
    xyz[3 * i + 1] = 1e-3 * ((p / 50) % 50);
    xyz[3 * i + 2] = 1e-3 * (p / 2500);
  }
  return xyz;
}

void BM_MATCHP(benchmark::State& state) {
  const std::int32_t n = static_cast<std::int32_t>(state.range(0));
  const std::vector<double> fluid = lattice(n, 1), s = lattice(n, 2);
  std::vector<double> XSOL(3 * static_cast<std::size_t>(n));
  for (std::int32_t i = 0; i < n; ++i)
    for (int c = 0; c < 3; ++c) XSOL[static_cast<std::size_t>(c) * n + i] = s[3 * i + c];
  std::vector<std::int32_t> pairs;
  std::int32_t npair = 0;
  for (auto _ : state) {
    MATCHP(pairs, npair, XSOL.data(), fluid.data(), n, n);
    benchmark::DoNotOptimize(pairs.data());
  }
  state.counters["pairs"] = npair;
}
BENCHMARK(BM_MATCHP)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_MKPAIR(benchmark::State& state) {
  const std::int32_t n = static_cast<std::int32_t>(state.range(0));
  ScratchDir dir;
  const std::vector<double> fluid = lattice(n, 1), s = lattice(n, 2);
  // Solid result file: coordinates (all x, y, z) then IDSOL, records of 4 KiB.
  constexpr std::int32_t LREC = 4096, SOLID = 70, DUMP = 71;
  fio::OpenSpec how;
  how.path = "SOLID.RES";
  how.status = fio::Status::Replace;
  how.access = fio::Access::Direct;
  how.form = fio::Form::Unformatted;
  how.recl = LREC;
  fio::open_unit(SOLID, how);
  std::vector<unsigned char> bytes(static_cast<std::size_t>(n) * (24 + 24));
  for (std::int32_t i = 0; i < n; ++i)
    for (int c = 0; c < 3; ++c) std::memcpy(&bytes[8 * (static_cast<std::size_t>(c) * n + i)], &s[3 * i + c], 8);
  const std::size_t coord_bytes = 24 * static_cast<std::size_t>(n);
  std::int64_t record = 1;
  for (std::size_t at = 0; at < coord_bytes; at += LREC) fio::write_direct(SOLID, record++, &bytes[at], std::min<std::size_t>(LREC, coord_bytes - at));
  for (std::size_t at = coord_bytes; at < bytes.size(); at += LREC) fio::write_direct(SOLID, record++, &bytes[at], std::min<std::size_t>(LREC, bytes.size() - at));
  std::vector<std::int32_t> table(RECORD_TABLE_COLUMNS, 0);
  table[0] = 1;
  FSIFIL = FSIFIL_t{};
  FSIFIL.IDAUNT = SOLID;
  FSIFIL.KSTSOL = 1;
  FSIFIL.NPSOL = n;
  FSIFIL.LRECDA = LREC;
  // Fluid dump: header, control block at 85, ID at 153, CORD after it.
  const std::int32_t LID = 153, LCORD = LID + 6 * n;  // odd, as every real segment
  const std::int64_t words = LCORD + 6 * static_cast<std::int64_t>(n) - 1 + 1;  // even
  std::vector<std::int32_t> image(static_cast<std::size_t>(words), 0);
  image[2] = 85;
  image[84 + 2] = LID;
  image[84 + 3] = LCORD;
  image[84 + 29] = n;
  std::memcpy(&image[LCORD - 1], fluid.data(), fluid.size() * 8);
  how = {};
  how.path = "FLUID.DMP";
  how.status = fio::Status::Replace;
  how.form = fio::Form::Unformatted;
  fio::open_unit(DUMP, how);
  const std::int32_t nreal = static_cast<std::int32_t>(words / 2);
  WRITED(reinterpret_cast<const double*>(image.data()), nreal, DUMP);
  for (auto _ : state) MKPAIR(table.data(), 1001, DUMP, nreal);
  state.counters["pairs"] = FSIFIL.NPAIR;
  for (int u : {SOLID, DUMP, PAIR_UNIT}) fio::close_unit(u);
  FSIFIL = FSIFIL_t{};
}
BENCHMARK(BM_MKPAIR)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// A banded unsymmetric pair of n equations, half bandwidth b: about
// n (2b + 1) entries.
struct Banded {
  std::int32_t n;
  std::vector<std::int32_t> maxa;
  std::vector<double> AU, AL, B;
  Banded(std::int32_t n_, std::int32_t b) : n(n_), maxa(n_ + 1), B(n_, 1.0) {
    std::int64_t a = 0;
    for (std::int32_t k = 1; k <= n; ++k) maxa[k - 1] = static_cast<std::int32_t>(a += std::min(k - 1, b) + 1);
    AU.resize(a);
    AL.resize(a);
    fixtures::Rng rng(5);
    for (auto& v : AU) v = 0.5 + rng.uniform();
    for (auto& v : AL) v = -0.5 - rng.uniform();
  }
};

void BM_MUMSKY(benchmark::State& state) {
  ScratchDir dir;
  const Banded m(static_cast<std::int32_t>(state.range(0)), 50);
  for (auto _ : state) MUMSKY(m.AU.data(), m.AL.data(), m.maxa.data(), m.n, m.B.data());
  state.counters["entries"] = static_cast<double>(2 * m.AU.size() - m.n);
}
BENCHMARK(BM_MUMSKY)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_HBWRIT(benchmark::State& state) {
  ScratchDir dir;
  const Banded m(static_cast<std::int32_t>(state.range(0)), 50);
  for (auto _ : state) HBWRIT(m.AU.data(), m.AL.data(), m.B.data(), m.maxa.data(), m.n);
  state.counters["entries"] = static_cast<double>(2 * m.AU.size() - m.n);
}
BENCHMARK(BM_HBWRIT)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
