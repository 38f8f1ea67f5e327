// Mutations of valid decks for the deck fuzz runs: characters of a card
// changed, inserted or dropped, cards dropped, doubled or swapped, the deck
// cut short. Driven by a caller's seeded generator, so a failing case
// repeats.
#pragma once
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace golt::test {

inline std::vector<std::string> lines_of(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// The deck in the code block after the heading "### A complete small deck"
// of `doc` (the lines of docs/DECKS.md).
inline std::vector<std::string> reference_small_deck(const std::vector<std::string>& doc) {
  std::size_t i = 0;
  while (i < doc.size() && doc[i] != "### A complete small deck") ++i;
  while (i < doc.size() && doc[i] != "```") ++i;
  std::vector<std::string> deck;
  for (++i; i < doc.size() && doc[i] != "```"; ++i) deck.push_back(doc[i]);
  return deck;
}

// One to three edits of `lines`, and one time in ten the deck cut short.
inline std::string mutate(std::vector<std::string> lines, std::mt19937& rng) {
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

}  // namespace golt::test
