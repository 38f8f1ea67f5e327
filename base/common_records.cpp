/*
 * Traces routine names on the console, gated by the shared DEBUGF record.
 */
#include "base/common_records.hpp"

#include "base/platform/format.hpp"
#include "base/platform/units.hpp"

namespace golt {

void debug_name(const char* name) {
  if (DEBUGF.IDEBUG > 0) fio::write_free(fio::CONSOLE_OUT, {name});
}

}  // namespace golt
