// A bounded fuzz run of the deck reader: mutated copies of valid decks
// (characters changed, lines dropped, doubled or swapped, the deck cut short)
// must each end with a normal run or a clean stop with a message, never a
// signal or a hang: the plane check-only decks, and check-only and solving
// decks of every spatial road. Seeded, so a failure repeats; most
// useful in the sanitizer build (GOLT_SANITIZE=ON).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "driver/input/spatial_fuzz_decks.hpp"
#include "support/deck_mutator.hpp"
#include "support/test_support.hpp"

namespace golt::test {
namespace {

// Runs COUNT mutated copies of `bases` (taken in turn), each in its own
// directory: every one ends with status 0 (a normal or check-only end), 1 (a
// fatal stop of the computation) or 2 (an input error), never a signal or a
// hang, and every stop says why. The number of normal ends is returned.
int fuzz(const std::vector<std::vector<std::string>>& bases, unsigned seed, int count) {
  std::mt19937 rng(seed);
  int normal = 0;
  for (int k = 0; k < count; ++k) {
    const std::string deck = mutate(bases[static_cast<std::size_t>(k) % bases.size()], rng);
    TempDir dir;
    write_file(dir / "golt.dat", deck);
    const RunResult r = run_golt(dir.path(), "\n\n\n", 20);
    EXPECT_TRUE(r.status == 0 || r.status == 1 || r.status == 2)
        << "case " << k << " ended with status " << r.status << "\n--- deck ---\n" << deck
        << "--- output ---\n" << tail(r.out) << r.err;
    if (r.status == 0) ++normal;
    else EXPECT_FALSE((r.out + r.err).empty()) << "case " << k << ": a stop without a message\n" << deck;
    if (::testing::Test::HasFailure()) break;
  }
  return normal;
}

// A fixed number of cases, not a time budget: the same decks run on every
// machine, however loaded, so a failure repeats and a slow tree never fails.
// The sanitizer tree runs the first cases of the same sequence.
#if defined(GOLT_SANITIZE)
constexpr int PLANE_COUNT = 50, SPATIAL_COUNT = 36;
#else
constexpr int PLANE_COUNT = 200, SPATIAL_COUNT = 180;
#endif

TEST(DeckFuzz, MutatedDecksEndCleanly) {
  const std::vector<std::vector<std::string>> bases = {
      lines_of(read_file(source_path("tests/driver/input/decks/channel_check.dat"))),
      lines_of(read_file(source_path("tests/driver/input/decks/cavity9_check.dat")))};
  RecordProperty("normal_runs", fuzz(bases, 20240611u, PLANE_COUNT));
}

// The spatial roads: tetrahedra of every kind (TETR3D, SEGR3D, face
// tractions), hexahedra with the shear-thinning law, a cell table of prisms
// and tetrahedron rows, the moving mesh and the explicit-implicit steps, each
// check-only and solving a few steps.
TEST(DeckFuzz, MutatedSpatialDecksEndCleanly) {
  std::vector<std::vector<std::string>> bases;
  for (const FuzzBase& b : spatial_fuzz_bases()) bases.push_back(lines_of(b.text));
  RecordProperty("normal_runs", fuzz(bases, 20261215u, SPATIAL_COUNT));
}

}  // namespace
}  // namespace golt::test
