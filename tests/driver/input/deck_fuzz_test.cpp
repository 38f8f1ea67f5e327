// A bounded fuzz run of the deck reader: mutated copies of the valid
// check-only decks (characters changed, lines dropped, doubled or swapped,
// the deck cut short) must each end with a normal run or a clean stop with a
// message, never a signal or a hang. Seeded, so a failure repeats; most
// useful in the sanitizer build (GOLT_SANITIZE=ON).
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.hpp"

namespace golt::test {
namespace {

std::vector<std::string> lines_of(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

std::string mutate(std::vector<std::string> lines, std::mt19937& rng) {
  static const std::string alphabet = "0123456789 .-+EDed*/,abXYZ9999999";
  auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
  const int edits = 1 + static_cast<int>(pick(3));
  for (int e = 0; e < edits && !lines.empty(); ++e) {
    const std::size_t i = pick(lines.size());
    switch (pick(6)) {
      case 0: case 1: case 2: {  // change, insert or drop characters of one card
        std::string& l = lines[i];
        const std::size_t at = l.empty() ? 0 : pick(l.size() + 1);
        const char c = alphabet[pick(alphabet.size())];
        const int how = static_cast<int>(pick(3));
        if (how == 0 && at < l.size()) l[at] = c;
        else if (how == 1) l.insert(l.begin() + static_cast<long>(at), c);
        else if (at < l.size()) l.erase(at, 1);
        break;
      }
      case 3: lines.erase(lines.begin() + static_cast<long>(i)); break;
      case 4: lines.insert(lines.begin() + static_cast<long>(i), lines[i]); break;
      case 5: std::swap(lines[i], lines[pick(lines.size())]); break;
    }
  }
  if (pick(10) == 0) lines.resize(pick(lines.size() + 1));
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

TEST(DeckFuzz, MutatedDecksEndCleanly) {
  const std::vector<std::vector<std::string>> bases = {
      lines_of(read_file(source_path("tests/driver/input/decks/channel_check.dat"))),
      lines_of(read_file(source_path("tests/driver/input/decks/cavity9_check.dat")))};
  std::mt19937 rng(20240611u);
  // A fixed number of cases, not a time budget: the same decks run on every
  // machine, however loaded, so a failure repeats and a slow tree never fails.
  // The sanitizer tree runs the first cases of the same sequence.
#if defined(__SANITIZE_ADDRESS__)
  constexpr int COUNT = 50;
#else
  constexpr int COUNT = 200;
#endif
  int normal = 0;
  for (int k = 0; k < COUNT; ++k) {
    const std::string deck = mutate(bases[static_cast<std::size_t>(k) % bases.size()], rng);
    TempDir dir;
    write_file(dir / "golt.dat", deck);
    const RunResult r = run_golt(dir.path(), "\n\n\n", 20);
    // 0 normal or check-only end, 1 a fatal stop of the computation, 2 an input error.
    ASSERT_TRUE(r.status == 0 || r.status == 1 || r.status == 2)
        << "case " << k << " ended with status " << r.status << "\n--- deck ---\n" << deck
        << "--- output ---\n" << r.out << r.err;
    if (r.status == 0) ++normal;
    else EXPECT_FALSE((r.out + r.err).empty()) << "case " << k << ": a stop without a message\n" << deck;
  }
  RecordProperty("normal_runs", normal);
}

}  // namespace
}  // namespace golt::test
