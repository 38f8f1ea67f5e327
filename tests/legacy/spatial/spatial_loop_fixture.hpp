// Running a spatial deck in process with one of the older spatial loops in
// the TETR3D slot of the dispatch table, as a caller does with
// override_element_loop, each run in a temporary directory of its own.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/element_loop_dispatch.hpp"
#include "support/plane_deck.hpp"
#include "support/spatial_deck.hpp"
#include "support/test_support.hpp"

namespace golt::test {

struct LoopRun {
  int status = -1;
  std::string console, listing;
  std::vector<double> records;  // GNODE(2, k, n) of the last step, k = 1..5 a node
  double at(int n, int k) const { return records[5 * static_cast<std::size_t>(n - 1) + (k - 1)]; }
};

// loop nullptr: the table as built. boundary_pressure: the loop takes a
// pressure prescribed on an open boundary as that boundary's condition
// (ElementLoopEntry), so the input lets such a deck through.
inline LoopRun run_spatial(const SpatialDeck& d, ElementLoopFn loop, bool boundary_pressure = false) {
  const ElementLoopEntry saved = element_loop_entry(ElementLoop::TETR3D);
  if (loop) override_element_loop(ElementLoop::TETR3D, {loop, true, false, nullptr, boundary_pressure});
  LoopRun r;
  {
    TempDir dir;
    write_file(dir / "case.dat", d.text());
    testing::internal::CaptureStdout();
    r.status = run_deck_in_process("case.dat");
    r.console = testing::internal::GetCapturedStdout();
    if (std::getenv("GOLT_TEST_CONSOLE")) std::fprintf(stderr, "%s", r.console.c_str());
    if (std::filesystem::exists(dir / "case.lst")) r.listing = read_file(dir / "case.lst");
  }
  override_element_loop(ElementLoop::TETR3D, saved);
  if (r.status == 0)
    for (int n = 1; n <= d.np(); ++n)
      for (int k = 1; k <= 5; ++k) r.records.push_back(node_value(n, k));
  return r;
}

// Largest difference of the node records of two runs of one deck.
inline double max_difference(const LoopRun& a, const LoopRun& b) {
  double e = 0.0;
  for (std::size_t i = 0; i < a.records.size() && i < b.records.size(); ++i)
    e = std::max(e, std::fabs(a.records[i] - b.records[i]));
  return a.records.size() == b.records.size() ? e : INFINITY;
}

// Plane Couette flow between the plates y = 0 (at rest) and y = Ly (moving
// with U along x) in the penalty form; every other node free.
inline SpatialDeck couette(double U) {
  SpatialDeck d;
  d.title = "COUETTE";
  d.nx = 3, d.ny = 4, d.nz = 2;
  d.Lx = 2.0, d.Ly = 1.0, d.Lz = 1.0;
  d.visc = 1.0;
  d.fixed = [](double, double y, double, int dof) { return dof <= 3 && (near(y, 0.0) || near(y, 1.0)); };
  d.value = [U](double, double y, double, int dof) { return dof == 1 && near(y, 1.0) ? U : 0.0; };
  return d;
}

inline bool determinant_message(const LoopRun& r) {
  return r.console.find("determinant") != std::string::npos ||
         r.console.find("DETERMINANT") != std::string::npos || r.listing.find("determinant") != std::string::npos ||
         r.listing.find("DETERMINANT") != std::string::npos;
}

}  // namespace golt::test
