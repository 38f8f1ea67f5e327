// One heart-muscle step of SOLTET: the uniaxial fibre bar of the muscle
// tests (tests/solid/muscle/) on about 5,000 4-node tetrahedra (14 x 6 x 10
// cells, six each) and 2,000 8-node hexahedra (20 x 10 x 10), a plain
// material (linear fibre curve, stiff cross and shear curves), on the
// symmetric skyline and on the sparse path. The row of SOLTET's loop table
// is wrapped to time the assembly (MUSLP / SOLLPH); the rest of each Newton
// iteration is the solution (loads, factorisation, solve, update, test).
// Counters: elements, NEQ, Newton iterations, assembly and solution per
// iteration in ms.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/common_records.hpp"
#include "driver/program_reset.hpp"
#include "base/platform/stop.hpp"
#include "base/platform/units.hpp"
#include "base/work_array.hpp"
#include "solid/material/material_input.hpp"
#include "solid/model/solid_loop_table.hpp"
#include "solid/model/solid_records.hpp"
#include "solid/model/soltet.hpp"
#include "tests/solid/model/solid_fixture.hpp"
#include "tests/solid/muscle/muscle_segments.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using golt::test::solid::Cell;

// The plain material in HOLZIN's cards: fibre slope 20, cross and shear 50.
const char* const MATERIAL =
    "    2    1    1    2    2    1    2    3    0    0    0    1    0\n"
    "   1.00000   0.00000   0.00000\n"
    "    1    1   3.00000\n"
    "    1    2   1.00000\n   1.00000   0.00000\n   2.00000  20.00000\n"
    "    1    2   1.00000\n   1.00000   0.00000\n   2.00000  50.00000\n"
    "    1   0.50000\n"
    "    1    2\n   0.00000   0.00000\n   1.00000  50.00000\n"
    "    2    2\n   0.00000   0.00000\n   1.00000  50.00000\n"
    "    3    2\n   0.00000   0.00000\n   1.00000  50.00000\n";

constexpr int DECK = 21, LISTING = 56;

double g_asm = 0.0;
int g_calls = 0;
golt::SolidLoopFn g_loop = nullptr;

void timed_loop(golt::SOLTETArgs& a, const golt::SolidSystem& s) {
  const auto t0 = Clock::now();
  g_loop(a, s);
  g_asm += std::chrono::duration<double>(Clock::now() - t0).count();
  ++g_calls;
}

void BM_MuscleBar(benchmark::State& state) {
  const Cell cell = state.range(0) == 4 ? Cell::Tet4 : Cell::Hex8;
  const int indspa = static_cast<int>(state.range(1));
  char dir[] = "/tmp/golt-muscle-bench-XXXXXX";
  if (mkdtemp(dir) == nullptr) {
    state.SkipWithError("mkdtemp");
    return;
  }
  const std::string deck = std::string(dir) + "/material.dat", lst = std::string(dir) + "/muscle.lst";
  if (FILE* f = std::fopen(deck.c_str(), "w")) {
    std::fputs(MATERIAL, f);
    std::fclose(f);
  }
  double total = 0.0;
  int net = 0, neq = 0;
  for (auto _ : state) {
    golt::reset_common_records();
    golt::reset_work_array();
    golt::restore_solid_loops();
    golt::LANGUG.ISRPS = 1;
    golt::fio::open_unit(DECK, {deck, golt::fio::Status::Old});
    golt::fio::open_unit(LISTING, {lst, golt::fio::Status::Replace});
    std::int32_t LMAX = 1001, LDENS = 0;
    golt::HOLZIN(nullptr, LMAX, LDENS, DECK, LISTING, golt::NTOT, 3);
    auto bar = cell == Cell::Tet4 ? golt::test::solid::tension_bar(cell, 1.0, LISTING, 1, 14, 6, 10, 4.0, 2.0, 2.0)
                                  : golt::test::solid::tension_bar(cell, 1.0, LISTING, 1, 20, 10, 10, 4.0, 2.0, 2.0);
    golt::test::muscle::carve_muscle(LMAX, bar.m.np);
    golt::SOLSEG.NEQSOL = golt::test::muscle::free_equations(bar);
    golt::SPRSOL.INDSPA = indspa;
    bar.a.NOSKYL = indspa;
    bar.a.LMAX = LMAX;
    bar.a.TOLSOL = 1e-8;
    bar.a.MAXIT = 20;
    const golt::SolidLoopRow* row = golt::select_solid_loop(golt::MODSOL_HEART_MUSCLE, bar.m.nnod, 3);
    g_loop = row->run;
    golt::SolidLoopRow timed = *row;
    timed.run = timed_loop;
    golt::override_solid_loop(timed);
    g_asm = 0.0;
    g_calls = 0;
    std::fflush(nullptr);
    const auto t0 = Clock::now();
    try {
      golt::SOLTET(bar.a);
    } catch (const golt::RunStop& s) {
      state.SkipWithError(("SOLTET stopped, status " + std::to_string(s.status)).c_str());
      break;
    }
    total = std::chrono::duration<double>(Clock::now() - t0).count();
    golt::fio::close_unit(DECK);
    golt::fio::close_unit(LISTING);
    net = bar.m.net;
    neq = golt::SOLSEG.NEQSOL;
  }
  std::remove(deck.c_str());
  std::remove(lst.c_str());
  rmdir(dir);
  const int it = g_calls > 0 ? g_calls : 1;
  state.SetLabel(std::string(cell == Cell::Tet4 ? "tet4" : "hex8") + (indspa == 1 ? " sparse+MUMPS" : " sym skyline"));
  state.counters["elements"] = net;
  state.counters["NEQ"] = neq;
  state.counters["newton_its"] = g_calls;
  state.counters["asm_ms_per_it"] = 1e3 * g_asm / it;
  state.counters["sol_ms_per_it"] = 1e3 * (total - g_asm) / it;
}

BENCHMARK(BM_MuscleBar)
    ->ArgsProduct({{4, 8}, {0, 1}})
    ->ArgNames({"nodes", "indspa"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
