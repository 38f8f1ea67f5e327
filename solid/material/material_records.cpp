/*
 * Replaces each record with a freshly defaulted one, so curve pointers go too.
 */
#include "solid/material/material_records.hpp"

namespace golt {

void reset_material_records() {
  HOLZMT = {};
  KINPNT = {};
  SOLCOM = {};
}

}  // namespace golt
