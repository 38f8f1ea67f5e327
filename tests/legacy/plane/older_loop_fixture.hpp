// Running a plane deck in process with one of the older plane loops in the
// place of ELEM2D (or ELAL2D), as a caller does with override_element_loop,
// each run in a temporary directory of its own.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "driver/element_loop_dispatch.hpp"
#include "itrold_fixture.hpp"
#include "tests/elements/plane/plane_fixture.hpp"

namespace golt::test {

// Runs the deck with `loop` in the table entry `slot` (nullptr: the table as
// built) and returns the node records of the last step.
inline std::vector<double> run_deck_with_loop(const PlaneDeck& d, ElementLoopFn loop,
                                              ElementLoop slot = ElementLoop::ELEM2D) {
  const ElementLoopEntry saved = element_loop_entry(slot);
  if (loop) override_element_loop(slot, {loop, true, false});
  TempDir dir;
  write_file(dir / "case.dat", d.text());
  testing::internal::CaptureStdout();
  const int status = run_deck_in_process("case.dat");
  const std::string console = testing::internal::GetCapturedStdout();
  override_element_loop(slot, saved);
  EXPECT_EQ(status, 0) << tail(console);
  return node_records(d.np());
}

// The channel [0,2] x [0,1] of 9-node elements, 4 x 2, with no-slip walls
// and the parabolic inflow u = 4y(1 - y) prescribed (outlet free).
inline PlaneProblem poiseuille_problem(bool heat) {
  PlaneProblem p(9, 4, 2, 0.0, 2.0, 0.0, 1.0, 0.0, heat);
  auto on = [](double a, double b) { return std::fabs(a - b) < 1e-12; };
  auto wall = [on](double, double y) { return on(y, 0) || on(y, 1); };
  auto inflow = [on](double x, double) { return on(x, 0); };
  p.fix_where(wall, 1, [](double, double) { return 0.0; });
  p.fix_where(wall, 2, [](double, double) { return 0.0; });
  p.fix_where(inflow, 1, [](double, double y) { return poiseuille(y); });
  p.fix_where(inflow, 2, [](double, double) { return 0.0; });
  return p;
}

// The pipe of radius 1 (x the radius) along the axis y in [0, 3], 2 x 3
// elements: inflow v = 2 (1 - r^2), no slip at r = 1, no radial velocity on
// the axis, free outlet; mu = 0.5.
inline PlaneDeck axisymmetric_pipe(int nodes = 9) {
  PlaneDeck d;
  d.title = "PIPE";
  d.nodes = nodes;
  d.indax = 1;
  d.nx = 2;
  d.ny = 3;
  d.W = 1.0;
  d.H = 3.0;
  d.visc = 0.5;
  d.epstr = 1e-12;
  d.fixed = [](double x, double y, int k) {
    if (k == 1) return x == 0.0 || x == 1.0 || y == 0.0;
    return k == 2 && (x == 1.0 || y == 0.0);
  };
  d.value = [](double x, double y, int k) { return k == 2 && y == 0.0 ? 2.0 * (1.0 - x * x) : 0.0; };
  return d;
}

}  // namespace golt::test
