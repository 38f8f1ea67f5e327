// The force reader of the cylinder benchmark (bench/cylinder_2d2.py): runs
// the deck its console answers name, as golt does, and after every step
// writes to OUT the step number, the time, the sums of the nodal wall forces
// (x, y) over the nodes listed in NODES, the step's wall-clock seconds and
// its iterations. A measurement program, not a benchmark of the suite:
//
//   printf 'c.dat\n\n\n\n\n' | cylinder_forces c.cyl forces.txt
#include <chrono>
#include <cstdio>
#include <fstream>
#include <vector>

#include "base/control_blocks.hpp"
#include "driver/iteration_driver.hpp"
#include "driver/main_program.hpp"
#include "base/platform/stop.hpp"
#include "driver/step_loop.hpp"
#include "base/work_array.hpp"

namespace {
std::vector<long> nodes;
std::FILE* out = nullptr;

void step(golt::StepContext& s) {
  const auto t0 = std::chrono::steady_clock::now();
  golt::ITERDR(s);
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  double fx = 0.0, fy = 0.0;
  for (long n : nodes) {
    fx += s.SILE[2 * (n - 1)];
    fy += s.SILE[2 * (n - 1) + 1];
  }
  std::fprintf(out, "%d %.8e %.10e %.10e %.4f\n", s.ic->KKORAK, s.rc->VVREME, fx, fy, secs);
  std::fflush(out);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: cylinder_forces NODES OUT (console answers on standard input)\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  for (long n; in >> n;) nodes.push_back(n);
  out = std::fopen(argv[2], "w");
  if (!out || nodes.empty()) {
    std::fprintf(stderr, "cylinder_forces: no nodes in %s or cannot write %s\n", argv[1], argv[2]);
    return 2;
  }
  golt::set_iteration_driver(&step);
  const int status = golt::run_program(golt::FLMAIN);
  std::fclose(out);
  return status;
}
