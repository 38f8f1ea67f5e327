// Surface-traction records for the box decks of SpatialDeck: one triangle
// record per face of the deck's tetrahedra that lies where a test wants it.
#pragma once
#include <array>
#include <functional>
#include <vector>

#include "tests/support/spatial_deck.hpp"

namespace golt::test {

// A record (element, the three face nodes, node 4 = 0, flags 1 1 1) for
// every face of a tetrahedron whose three corners satisfy `on_face` (grid
// indices i, j, k of the node), in element order.
inline std::vector<std::array<int, 8>> face_records(const SpatialDeck& d,
                                                    const std::function<bool(int, int, int)>& on_face) {
  return d.face_records(on_face);
}

}  // namespace golt::test
