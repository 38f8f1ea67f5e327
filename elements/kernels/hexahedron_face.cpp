// FUNH21, the hexahedron kernel of the cell loops, and the face finder HEXFAC.
#include "elements/kernels/hexahedron_face.hpp"

namespace golt {

void FUNH21(HexPoint& h) { hexkernel::evaluate(h, hexkernel::Variant::FUNH21); }

void HEXFAC(const std::int32_t* NEL, std::int32_t NNOD, const std::int32_t* SREC,
            std::int32_t& IFACE) {
  const std::int32_t e = SREC[0];
  if (e < 1 || NNOD < 8) return;
  const std::int32_t* row = NEL + static_cast<std::int64_t>(e - 1) * (NNOD + 1);
  for (int f = 0; f < 6; ++f) {
    int count = 0;
    for (int a = 1; a <= 4; ++a)
      for (int b = 0; b < 4; ++b)
        if (SREC[a] == row[HEX_FACE_CORNERS[f][b] - 1]) ++count;
    if (count == 4) IFACE = f + 1;
  }
}

}  // namespace golt
