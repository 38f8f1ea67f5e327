// The time-function cards of the test decks (PlaneDeck, SpatialCards).
#pragma once
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace golt::test {

// The TIME-FUNCTION-SIZE-CARD and the blocks of function 1 (`first`) and
// functions 2, 3, ... (`more`). A time or value that E10.3 does not hold
// exactly is written with as many digits as its ten columns take.
inline void time_function_cards(std::string& d, const std::vector<std::pair<double, double>>& first,
                                const std::vector<std::vector<std::pair<double, double>>>& more) {
  std::size_t most = first.size();
  for (const auto& f : more) most = std::max(most, f.size());
  auto d10 = [](double v) {
    char s[40];
    std::snprintf(s, sizeof s, "%10.3E", v);
    if (std::strtod(s, nullptr) == v) return std::string(s);
    for (int digits = 8; digits >= 0; --digits) {
      std::snprintf(s, sizeof s, "%10.*f", digits, v);
      if (std::string(s).size() == 10) return std::string(s);
    }
    std::snprintf(s, sizeof s, "%10.3E", v);
    return std::string(s);
  };
  char b[32];
  std::snprintf(b, sizeof b, "%5d%5d\n", 1 + static_cast<int>(more.size()), static_cast<int>(most));
  d += b;
  for (std::size_t k = 0; k <= more.size(); ++k) {
    const auto& f = k == 0 ? first : more[k - 1];
    std::snprintf(b, sizeof b, "%5d%5d\n", static_cast<int>(k + 1), static_cast<int>(f.size()));
    d += b;
    for (auto [t, v] : f) d += d10(t) + d10(v) + "\n";
  }
}

}  // namespace golt::test
