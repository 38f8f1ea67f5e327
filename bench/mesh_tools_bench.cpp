// The refining MERGE.DAT converters on 10,000 hexahedra (a 100 x 100 x 1 box):
// a whole converter, and its merge and card sort alone, both of which compare
// every pair of nodes. The converter writes "MERGE.DAT" in a temporary
// directory.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/platform/stop.hpp"
#include "base/platform/units.hpp"
#include "tools/mesh/hex_refine.hpp"
#include "tools/mesh/node_merge.hpp"
#include "tools/mesh/merge_converters.hpp"
#include "solid/coupling/coupling_drivers.hpp"

namespace {

using namespace golt;

// A flat box of n x n x 1 hexahedra with a spacing of 0.01. Box(100) has 2 x 101 x 101 = 20,402
// nodes and 10,000 elements.
struct Box {
  std::int32_t NP = 0, NET = 0;
  std::vector<double> cord;
  std::vector<std::int32_t> nel, id;
  explicit Box(int n) {
    // Numbers count from 1, x fastest, then y, then z, and must follow the order in which the
    // loops below append the coordinates. With n = 100, node(0, 0, 1) is 101 * 101 + 1 = 10,202.
    auto node = [n](int i, int j, int k) { return (k * (n + 1) + j) * (n + 1) + i + 1; };
    for (int k = 0; k <= 1; ++k)
      for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
          cord.insert(cord.end(), {0.01 * i, 0.01 * j, 0.01 * k});
          // NP is still the count of the earlier nodes here, so node 1 takes 1 to 6 and node 2
          // takes 7 to 12; no degree of freedom is fixed.
          for (int q = 1; q <= 6; ++q) id.push_back(6 * NP + q);
          ++NP;
        }
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        // Nine words per element, the length the callers' views over nel assume: the lower face in
        // ring order, the upper face in the same order, then a 1.
        nel.insert(nel.end(), {node(i, j, 0), node(i + 1, j, 0), node(i + 1, j + 1, 0), node(i, j + 1, 0),
                               node(i, j, 1), node(i + 1, j, 1), node(i + 1, j + 1, 1), node(i, j + 1, 1), 1});
        ++NET;
      }
  }
};

// Moves the whole process into a fresh temporary directory for its lifetime, so files opened by
// bare name land there.
struct Scratch {
  std::string dir, previous;
  Scratch() {
    std::string t = (std::filesystem::temp_directory_path() / "golt-bench-XXXXXX").string();
    // mkdtemp replaces the X's in place, hence the modifiable string t.
    dir = mkdtemp(t.data());
    previous = std::filesystem::current_path().string();
    std::filesystem::current_path(dir);
  }
  ~Scratch() {
    // The process steps out of the directory before it is deleted with all its contents.
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(dir);
  }
};

void BM_RefiningConverter(benchmark::State& state) {
  const int conv = static_cast<int>(state.range(0));
  Scratch scratch;
  Box box(100);
  // The work arrays are sized by this bound, not by box.NP, as the converter adds nodes to those
  // of the box.
  const std::int64_t N = merge_work_nodes(conv, box.NP, box.NET);
  std::vector<std::int32_t> newnum(N), nodord(N), kod(4 * N), kelem(merge_record_length(conv) * box.NET);
  std::vector<double> xyz(3 * N);
  void (*const converter[])(MergeArgs&) = {MERG06, MERG07, MERG08, MERG09, MERG10, MERG11, MERG12};
  for (auto _ : state) {
    MergeArgs a;
    a.CORD = RView2(box.cord.data(), 3, box.NP);
    a.NEL = IView2(box.nel.data(), 9, box.NET);
    a.NP = box.NP;
    a.NET = box.NET;
    a.ID = IView2(box.id.data(), 6, box.NP);
    a.NEWNUM = newnum;
    a.NODORD = nodord;
    a.KELEM = IView2(kelem.data(), merge_record_length(conv), box.NET);
    a.XYZ = RView2(xyz.data(), 3, N);
    a.KOD = IView2(kod.data(), 4, N);
    try {
      // The table starts at MERG06, so conv must lie in 6 to 12: 10 picks entry 4, MERG10. A
      // converter that ends by throwing RunStop still completes the pass.
      converter[conv - 6](a);
    } catch (const RunStop&) {
    }
    // Runs after a normal return and after a RunStop alike, and its time counts in the pass.
    fio::close_all();
  }
  // The work size N, not the number of nodes left after merging.
  state.counters["nodes"] = static_cast<double>(N);
}
BENCHMARK(BM_RefiningConverter)->Arg(10)->Arg(12)->Unit(benchmark::kSecond)->Iterations(1);

// The nodes of MERG12 on the box (corners and generated nodes, unmerged).
struct Refined {
  std::int32_t N = 0;
  std::vector<double> xyz;
  Refined() {
    Box box(100);
    const RefiningKind& kind = refining_kind(12);
    N = static_cast<std::int32_t>(merge_work_nodes(12, box.NP, box.NET));
    xyz.resize(3 * static_cast<std::size_t>(N));
    // Scratch records needed only while the nodes are generated; xyz alone outlives the
    // constructor.
    std::vector<std::int32_t> kod(4 * static_cast<std::size_t>(N)), kelem((8 + kind.G) * box.NET);
    const IView2 KOD(kod.data(), 4, N), KELEM(kelem.data(), 8 + kind.G, box.NET);
    const RView2 XYZ(xyz.data(), 3, N);
    // Must come before generate_nodes, which works on the KOD, XYZ and KELEM filled here.
    input_node_codes(kind, RView2(box.cord.data(), 3, box.NP), IView2(box.nel.data(), 9, box.NET), box.NP,
                     box.NET, IView2(box.id.data(), 6, box.NP), KOD, XYZ, KELEM);
    std::int32_t NP = box.NP;
    generate_nodes(kind, NP, box.NET, KOD, XYZ, KELEM);
  }
};

void BM_MergeCoincident(benchmark::State& state) {
  // Built ahead of the loop, so generating the nodes is not timed.
  Refined r;
  std::vector<std::int32_t> newnum(static_cast<std::size_t>(r.N));
  for (auto _ : state) benchmark::DoNotOptimize(merge_coincident(RView2(r.xyz.data(), 3, r.N), r.N, 2.5e-5, newnum));
  state.counters["nodes"] = r.N;
}
BENCHMARK(BM_MergeCoincident)->Unit(benchmark::kSecond)->Iterations(1);

void BM_OrderByHeight(benchmark::State& state) {
  Refined r;
  std::vector<std::int32_t> nodord(static_cast<std::size_t>(r.N));
  for (auto _ : state) {
    order_by_height(RView2(r.xyz.data(), 3, r.N), r.N, nodord);
    benchmark::DoNotOptimize(nodord.data());
  }
  state.counters["nodes"] = r.N;
}
BENCHMARK(BM_OrderByHeight)->Unit(benchmark::kSecond)->Iterations(1);

// SOLRES on a column of 3 x 100,000 solid nodes (0.5 across, 0.01 along),
// every node moved: the table of "SOLID.OUT" and the judgement of what
// D13.5 writes, whose nearest-node distances had swept along x, quadratic
// on a column (173 s).
void BM_SolresColumn(benchmark::State& state) {
  Scratch scratch;
  const std::int32_t rows = static_cast<std::int32_t>(state.range(0)), NPS = 3 * rows;
  std::vector<double> xsol;
  std::vector<std::int32_t> idsol;
  xsol.reserve(3 * static_cast<std::size_t>(NPS));
  for (std::int32_t j = 0; j < rows; ++j)
    for (int i = 0; i < 3; ++i) {
      xsol.insert(xsol.end(), {0.5 * i, 0.01 * j, 0.0});
      // Taken from idsol before its own insert, so n is the node's index from 0: the first node
      // gets equations 1 and 2, the second 3 and 4. The third direction has 0, no equation.
      const std::int32_t n = static_cast<std::int32_t>(idsol.size() / 3);
      idsol.insert(idsol.end(), {2 * n + 1, 2 * n + 2, 0});
    }
  // One value per equation: the last node's second number is 2 * NPS, 600,000 for 100,000 rows.
  const std::vector<double> u(2 * static_cast<std::size_t>(NPS), 1e-3);
  for (auto _ : state) {
    fio::open_unit(SOLID_OUT_UNIT, {"SOLID.OUT", fio::Status::Replace});
    SOLRES(xsol.data(), u.data(), idsol.data(), NPS, SOLID_OUT_UNIT);
    fio::close_all();
  }
  state.counters["nodes"] = NPS;
}
BENCHMARK(BM_SolresColumn)->Arg(100000)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
