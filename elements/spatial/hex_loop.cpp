// The shared set-up of the loops of 8-node hexahedra (see hex_loop.hpp).
#include "elements/spatial/hex_loop.hpp"

#include <string>

#include "base/platform/stop.hpp"

namespace golt::spatial {

void require_hex_rows(const char* loop, const ICONTR& ic) {
  if (ic.NDIM != HEX_NODES)
    fatal(std::string(" ") + loop + ": ELEMENT ROWS OF " + std::to_string(ic.NDIM) +
              " NODES; THE LOOP TAKES 8-NODE HEXAHEDRA",
          EXIT_INPUT);
  if (ic.NDES < HEX_LAYOUT.order())
    fatal(std::string(" ") + loop + ": ELEMENT MATRIX ORDER NDES = " + std::to_string(ic.NDES) + " IS BELOW 40");
}

}  // namespace golt::spatial
