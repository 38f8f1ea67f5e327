// Wall faces of 8-node hexahedra and WALLHX (see wall_faces.hpp).
#include "elements/spatial/wall_faces.hpp"

#include <string>

#include "driver/platform/stop.hpp"

namespace golt {

namespace {

int distinct_corners(const std::int32_t (&n)[4]) {
  int count = 0;
  for (int k = 0; k < 4; ++k) {
    bool seen = false;
    for (int j = 0; j < k; ++j) seen = seen || n[j] == n[k];
    count += seen ? 0 : 1;
  }
  return count;
}

}  // namespace

unsigned hex_wall_faces(const std::int32_t* ROW, IView2 IDKOD) {
  if (ROW[4] == 0) return 0;
  bool mark[8];
  for (int i = 0; i < 8; ++i) mark[i] = wall_node(IDKOD, ROW[i]);
  unsigned faces = 0;
  for (int f = 0; f < 6; ++f) {
    std::int32_t n[4];
    bool wall = true;
    for (int k = 0; k < 4; ++k) {
      const int i = HEX_WALL_FACE[f][k] - 1;
      n[k] = ROW[i];
      wall = wall && mark[i];
    }
    if (wall && distinct_corners(n) >= 3) faces |= 1u << f;
  }
  return faces;
}

void WALLHX(IView2 NEL, std::int32_t* INDEL, std::int32_t NET, std::int32_t NP,
            std::int32_t NDIM, IView2 IDKOD) {
  if (NDIM < 8)
    fatal("WALLHX: ELEMENT ROWS OF " + std::to_string(NDIM) + " NODES, 8 NEEDED FOR HEXAHEDRON FACES");
  for (std::int32_t N = 0; N < NP; ++N) INDEL[N] = 0;
  for (std::int32_t IE = 1; IE <= NET; ++IE) {
    const std::int32_t* row = &NEL(1, IE);
    const unsigned faces = hex_wall_faces(row, IDKOD);
    for (int f = 0; f < 6; ++f)
      if (faces & (1u << f))
        for (int k = 0; k < 4; ++k) ++INDEL[row[HEX_WALL_FACE[f][k] - 1] - 1];
  }
}

}  // namespace golt
