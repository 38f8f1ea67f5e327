// Cost of one listing record: the nodal-table layout, written to a unit
// (the listing path) and formatted into strings, and a free-layout progress
// line. Items processed = records.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <string>

#include "base/platform/format.hpp"
#include "base/platform/units.hpp"

namespace {

using golt::fio::Item;

// One record is 83 characters wide: five for the integer, then six reals of 13 each.
constexpr const char* kNodal = "(I5,6(1PE13.5))";

// The row mixes signs, an exact zero and magnitudes from about 1e-12 to 1e20, so the exponent
// handling is exercised. Dividing by node + 1 keeps node 0 valid; node 999 gives x = 0.999 and a
// last value of 7.25e17.
std::array<double, 6> row_values(int node) {
  const double x = 0.001 * node;
  return {1.0 + x, -2.5e-3 * x, 0.0, 123456.789 + x, -1e-12 * (node + 1), 7.25e20 / (node + 1)};
}

void BM_NodalRecordToUnit(benchmark::State& state) {
  golt::fio::OpenSpec how;
  how.path = "/dev/null";
  how.status = golt::fio::Status::Old;
  constexpr int unit = 91;
  if (!golt::fio::open_unit(unit, how)) {
    state.SkipWithError("cannot open /dev/null");
    return;
  }
  int node = 0;
  for (auto _ : state) {
    auto v = row_values(node);
    golt::fio::write_fmt(unit, kNodal, {node + 1, v[0], v[1], v[2], v[3], v[4], v[5]});
    // The wrap keeps node within 0 to 99999, so x stays below 100 however many iterations the
    // library chooses.
    node = (node + 1) % 100000;
  }
  golt::fio::close_unit(unit);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NodalRecordToUnit);

void BM_NodalRecordLines(benchmark::State& state) {
  int node = 0;
  for (auto _ : state) {
    auto v = row_values(node);
    auto lines = golt::fio::format_lines(kNodal, {node + 1, v[0], v[1], v[2], v[3], v[4], v[5]});
    // The lines are otherwise unused, so this keeps the compiler from dropping the formatting
    // being timed.
    benchmark::DoNotOptimize(lines);
    node = (node + 1) % 100000;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NodalRecordLines);

void BM_IntegerTable(benchmark::State& state) {
  int node = 0;
  for (auto _ : state) {
    // Six integers fill 10 + 5 * 5 = 35 columns, and three reals with a leading blank each add 42.
    auto lines = golt::fio::format_lines("(I10,5I5,3(1X,1P,E13.5))",
                                         {node, 1, 2, 0, 4, 5, 0.5 * node, -1.25, 3e-7});
    benchmark::DoNotOptimize(lines);
    ++node;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IntegerTable);

void BM_FreeLayoutProgressLine(benchmark::State& state) {
  int step = 0;
  for (auto _ : state) {
    // Text and numbers share one Item array, rebuilt in every iteration, so its construction is
    // timed too.
    const Item items[] = {"PERIOD= ", 1, " STEP= ", step, " TIME= ", 0.01 * step};
    auto line = golt::fio::free_layout(items);
    benchmark::DoNotOptimize(line);
    ++step;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FreeLayoutProgressLine);

}  // namespace
