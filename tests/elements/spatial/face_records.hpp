// Surface-traction records for the box decks of SpatialDeck: one triangle
// record per face of the deck's tetrahedra that lies where a test wants it.
#pragma once
#include <array>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/spatial_deck.hpp"

namespace golt::test {

// A record (element, the three face nodes, node 4 = 0, flags 1 1 1) for
// every face of a tetrahedron whose three nodes satisfy `on_face` (grid
// indices i, j, k of the node), in element order.
inline std::vector<std::array<int, 8>> face_records(const SpatialDeck& d,
                                                    const std::function<bool(int, int, int)>& on_face) {
  SpatialDeck plain = d;
  plain.tractions.clear();
  std::istringstream in(plain.text());
  std::string line;
  std::vector<std::array<int, 8>> records;
  bool elements = false;
  int left = d.net();
  auto grid = [&](int node) {
    const int m = node - 1;
    return std::array<int, 3>{m % (d.nx + 1), (m / (d.nx + 1)) % (d.ny + 1), m / ((d.nx + 1) * (d.ny + 1))};
  };
  while (std::getline(in, line)) {
    if (!elements) {
      elements = line.rfind("    1    1    4", 0) == 0;  // the group card of 4-node cells
      continue;
    }
    if (left-- == 0) break;
    int e = 0, v[4] = {};
    std::sscanf(line.c_str(), "%10d%10d%10d%10d%10d", &e, &v[0], &v[1], &v[2], &v[3]);
    static constexpr int faces[4][3] = {{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}};
    for (const auto& f : faces) {
      bool all = true;
      for (int q : f) {
        const auto g = grid(v[q]);
        all = all && on_face(g[0], g[1], g[2]);
      }
      if (all) records.push_back({e, v[f[0]], v[f[1]], v[f[2]], 0, 1, 1, 1});
    }
  }
  return records;
}

}  // namespace golt::test
