// Running a plane deck in process with one of the older plane loops in the
// place of ELEM2D (or ELAL2D), as a caller does with override_element_loop,
// each run in a temporary directory of its own.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "driver/element_loop_dispatch.hpp"
#include "itrold_fixture.hpp"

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

}  // namespace golt::test
