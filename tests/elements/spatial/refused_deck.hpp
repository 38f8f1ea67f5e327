// A deck the program must refuse at input: run in its own directory, it
// ends with status 2 and MESSAGE on the console.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "support/hexa_deck.hpp"
#include "support/test_support.hpp"

namespace golt::test {

// Any deck with text() (HexaDeck, PlaneDeck).
template <class Deck>
void expect_refused(const Deck& d, const char* message) {
  TempDir dir;
  write_file(dir / "golt.dat", d.text());
  const RunResult r = run_golt(dir.path(), "\n\n\n", 60);
  EXPECT_EQ(r.status, 2) << r.out << r.err;
  EXPECT_NE((r.out + r.err).find(message), std::string::npos) << r.out << r.err;
}

}  // namespace golt::test
