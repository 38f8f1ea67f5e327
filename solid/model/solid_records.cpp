/*
 * Puts the solid model's four shared records back to their defaults.
 */
#include "solid/model/solid_records.hpp"

namespace golt {

void reset_solid_records() {
  SOLACT = {};
  SOLMOD = {};
  MODTAB = {};
  SOLSEG = {};
}

}  // namespace golt
