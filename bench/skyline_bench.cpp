// Assembly and in-core solution costs of the global system.
//
//   Assemble*   element matrices of a structured plane mesh (9-node quads,
//               31 equations per element) and of a spatial mesh (8-node
//               hexahedra, 32 equations per element) added into the
//               unsymmetric pair (ADDSTF), the symmetric skyline (PACKUT +
//               ADDSTS) and the Sparse Assembler; items = matrix entries.
//   Solve*      factor and solve of the same systems by UACTCL, SACTCL and
//               the sparse path (Sparse Assembler -> "sparse.bin" -> MUMPS),
//               three sizes each. Counters: NEQ, NWK (stored skyline terms),
//               the matrix storage in MB and the process peak resident set
//               (getrusage ru_maxrss, MB; it only grows, so run one benchmark
//               per process for a clean figure: --benchmark_filter=...).
//
// Skyline cost grows as NEQ * h^2 for mean column height h: with the plane
// mesh widened and lengthened together NEQ ~ nx^2 and h ~ nx; on the cube
// NEQ ~ n^3 and h ~ n^2.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/mesh_fixtures.hpp"
#include "solvers/assembly.hpp"
#include "solvers/mumps_bridge.hpp"
#include "solvers/skyline_profile.hpp"
#include "solvers/skyline_symmetric.hpp"
#include "solvers/skyline_unsymmetric.hpp"
#include "solvers/sparse_assembler/sparse_assembler.hpp"

namespace {

using namespace golt;
using fixtures::ElementSet;

constexpr std::uint64_t SEED = 17;
constexpr std::int32_t DISTINCT = 16;  // element matrices cycled through the mesh

double peak_rss_mb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

ElementSet mesh(bool spatial, std::int64_t size) {
  return spatial ? fixtures::hex8_mesh(size, size, size)
                 : fixtures::quad9_mesh(size, 4 * size);
}

struct Profile {
  std::vector<std::int32_t> maxa, mht;
  std::int32_t nwk = 0;
};

Profile build_profile(ElementSet& s, bool symmetric) {
  Profile p;
  p.maxa.assign(s.neq + 1, 0);
  p.mht.assign(s.neq + 1, 0);
  if (symmetric)
    MAXATS(p.maxa.data(), p.mht.data(), s.id.data(), s.nel.data(), s.ne, s.nnod, s.neq, p.nwk, 6);
  else
    MAXATE(p.maxa.data(), p.mht.data(), s.id.data(), s.nel.data(), s.ne, s.nnod, s.neq, p.nwk, 6,
           s.ldnel, 56);
  return p;
}

// A few distinct element matrices and vectors, so that generating them is
// not part of the timing.
struct Elements {
  std::int32_t nd;
  std::vector<double> S, FE;
  Elements(std::int32_t n, bool symmetric) : nd(n), S(static_cast<std::size_t>(DISTINCT) * n * n), FE(DISTINCT * n) {
    for (std::int32_t k = 0; k < DISTINCT; ++k) {
      fixtures::fill_element_matrix(SEED, k + 1, nd, symmetric, S.data() + static_cast<std::size_t>(k) * nd * nd);
      fixtures::fill_element_vector(SEED, k + 1, nd, FE.data() + k * nd);
    }
  }
  const double* s(std::int32_t e) const { return S.data() + static_cast<std::size_t>(e % DISTINCT) * nd * nd; }
  const double* fe(std::int32_t e) const { return FE.data() + (e % DISTINCT) * nd; }
};

enum Layout { PAIR, SYMMETRIC };

void assemble(const ElementSet& s, const Elements& el, Layout layout, const Profile& p,
              std::vector<double>& au, std::vector<double>& al, std::vector<double>& r,
              std::vector<double>& sp) {
  for (std::int32_t e = 1; e <= s.ne; ++e) {
    if (layout == PAIR) {
      ADDSTF(au.data(), r.data(), al.data(), el.s(e), el.fe(e), p.maxa.data(), s.element_lm(e), s.nd, 1);
    } else {
      PACKUT(el.s(e), sp.data(), s.nd);
      ADDSTS(au.data(), p.maxa.data(), r.data(), sp.data(), el.fe(e), s.element_lm(e), s.nd, 1);
    }
  }
}

// The sparse path prints its progress lines on the console; keep them out
// of the benchmark table.
struct QuietConsole {
  int saved;
  QuietConsole() {
    std::fflush(stdout);
    saved = dup(1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    close(null);
  }
  ~QuietConsole() {
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
  }
};

// The sparse path writes "sparse.bin" in the working directory.
struct ScratchDir {
  std::filesystem::path old = std::filesystem::current_path(), dir;
  ScratchDir() {
    char name[] = "/tmp/golt_bench_XXXXXX";
    dir = mkdtemp(name);
    std::filesystem::current_path(dir);
  }
  ~ScratchDir() {
    std::filesystem::current_path(old);
    std::filesystem::remove_all(dir);
  }
};

void sparse_assemble(const ElementSet& s, const Elements& el, std::vector<double>& r) {
  sparse_init(0);
  for (std::int32_t e = 1; e <= s.ne; ++e) {
    sparse_add_element(s.nd, s.element_lm(e), el.s(e));
    ADDRHS(r.data(), el.fe(e), s.element_lm(e), s.nd);
  }
}

void set_counters(benchmark::State& state, const ElementSet& s, std::int64_t nwk, double matrix_bytes) {
  state.counters["NEQ"] = s.neq;
  state.counters["NWK"] = static_cast<double>(nwk);
  state.counters["matrix_MB"] = matrix_bytes / 1048576.0;
  state.counters["peak_RSS_MB"] = peak_rss_mb();
}

// ---- assembly -----------------------------------------------------------

void BM_Assemble(benchmark::State& state, bool spatial, Layout layout) {
  ElementSet s = mesh(spatial, state.range(0));
  Profile p = build_profile(s, layout == SYMMETRIC);
  Elements el(s.nd, layout == SYMMETRIC);
  std::vector<double> au(p.nwk, 0.0), al(layout == PAIR ? p.nwk : 0, 0.0), r(s.neq, 0.0),
      sp(static_cast<std::size_t>(s.nd) * (s.nd + 1) / 2);
  for (auto _ : state) {
    assemble(s, el, layout, p, au, al, r, sp);
    benchmark::DoNotOptimize(au.data());
  }
  state.SetItemsProcessed(state.iterations() * s.element_entries());
  set_counters(state, s, p.nwk, 8.0 * p.nwk * (layout == PAIR ? 2 : 1));
}

void BM_AssembleSparse(benchmark::State& state, bool spatial) {
  ElementSet s = mesh(spatial, state.range(0));
  Elements el(s.nd, false);
  std::vector<double> r(s.neq, 0.0);
  QuietConsole quiet;
  std::int32_t nz = 0;
  for (auto _ : state) {
    sparse_assemble(s, el, r);
    state.PauseTiming();
    sparse_count(nz);
    sparse_kill();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * s.element_entries());
  set_counters(state, s, nz, 16.0 * nz);
}

// ---- factor and solve ---------------------------------------------------

void BM_Solve(benchmark::State& state, bool spatial, Layout layout) {
  ElementSet s = mesh(spatial, state.range(0));
  Profile p = build_profile(s, layout == SYMMETRIC);
  Elements el(s.nd, layout == SYMMETRIC);
  std::vector<double> au0(p.nwk, 0.0), al0(layout == PAIR ? p.nwk : 0, 0.0), r0(s.neq, 0.0),
      sp(static_cast<std::size_t>(s.nd) * (s.nd + 1) / 2);
  assemble(s, el, layout, p, au0, al0, r0, sp);
  std::vector<double> au(au0.size()), al(al0.size()), v(r0.size());
  for (auto _ : state) {
    state.PauseTiming();
    au = au0;
    al = al0;
    v = r0;
    state.ResumeTiming();
    if (layout == PAIR) {
      UACTCL(au.data(), al.data(), v.data(), p.maxa.data(), s.neq, 1);
      UACTCL(au.data(), al.data(), v.data(), p.maxa.data(), s.neq, 2);
    } else {
      SACTCL(au.data(), v.data(), p.maxa.data(), s.neq, p.nwk, 1);
      SACTCL(au.data(), v.data(), p.maxa.data(), s.neq, p.nwk, 2);
    }
    benchmark::DoNotOptimize(v.data());
  }
  set_counters(state, s, p.nwk, 8.0 * p.nwk * (layout == PAIR ? 2 : 1));
}

// The sparse path of one iteration after assembly: count, write and release
// the store, then MUMPS reads the file, analyses, factorises and solves.
void BM_SolveMumps(benchmark::State& state, bool spatial) {
  ElementSet s = mesh(spatial, state.range(0));
  Elements el(s.nd, false);
  ScratchDir scratch;
  QuietConsole quiet;
  std::vector<double> r(s.neq);
  std::int32_t nz = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::fill(r.begin(), r.end(), 0.0);
    sparse_assemble(s, el, r);
    state.ResumeTiming();
    sparse_count(nz);
    sparse_write();
    sparse_kill();
    std::int32_t neq = s.neq;
    MUMINI(neq, nz);
    MUMRDM(nz);
    MUMFAC(MUMPAR);
    MUMSOL(r.data());
    MUMKIL();
    benchmark::DoNotOptimize(r.data());
  }
  set_counters(state, s, nz, 16.0 * nz);
}

// Plane sizes: nx x 4nx elements; spatial: n x n x n elements.
#define PLANE_SIZES Arg(10)->Arg(20)->Arg(30)
#define SPATIAL_SIZES Arg(6)->Arg(9)->Arg(12)

BENCHMARK_CAPTURE(BM_Assemble, quad9_pair, false, PAIR)->PLANE_SIZES;
BENCHMARK_CAPTURE(BM_Assemble, quad9_symmetric, false, SYMMETRIC)->PLANE_SIZES;
BENCHMARK_CAPTURE(BM_AssembleSparse, quad9_sparse, false)->PLANE_SIZES;
BENCHMARK_CAPTURE(BM_Assemble, hex8_pair, true, PAIR)->SPATIAL_SIZES;
BENCHMARK_CAPTURE(BM_Assemble, hex8_symmetric, true, SYMMETRIC)->SPATIAL_SIZES;
BENCHMARK_CAPTURE(BM_AssembleSparse, hex8_sparse, true)->SPATIAL_SIZES;

BENCHMARK_CAPTURE(BM_Solve, quad9_UACTCL, false, PAIR)->PLANE_SIZES->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Solve, quad9_SACTCL, false, SYMMETRIC)->PLANE_SIZES->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SolveMumps, quad9_MUMPS, false)->PLANE_SIZES->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Solve, hex8_UACTCL, true, PAIR)->SPATIAL_SIZES->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Solve, hex8_SACTCL, true, SYMMETRIC)->SPATIAL_SIZES->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SolveMumps, hex8_MUMPS, true)->SPATIAL_SIZES->Unit(benchmark::kMillisecond);

}  // namespace
