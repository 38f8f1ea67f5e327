// Per-element index of the surface-traction records (record_index.hpp).
#include "elements/record_index.hpp"

#include <algorithm>

namespace golt {

void ElementRecordIndex::build(const std::int32_t* NGPSIL, std::int32_t MAXSIL, std::int32_t NET,
                               int stride) {
  if (start.size() < static_cast<std::size_t>(NET) + 2) start.resize(NET + 2);
  if (MAXSIL > 0 && record.size() < static_cast<std::size_t>(MAXSIL)) record.resize(MAXSIL);
  // Storage may be longer from an earlier call; only the part used now is cleared.
  std::fill_n(start.begin(), NET + 2, 0);
  for (std::int32_t m = 1; m <= MAXSIL; ++m) {
    const std::int32_t e = NGPSIL[static_cast<std::int64_t>(stride) * (m - 1)];
    if (e >= 1 && e <= NET) ++start[e + 1];
  }
  for (std::int32_t e = 1; e <= NET + 1; ++e) start[e] += start[e - 1];
  for (std::int32_t m = 1; m <= MAXSIL; ++m) {
    const std::int32_t e = NGPSIL[static_cast<std::int64_t>(stride) * (m - 1)];
    // Filling moves start[e] from the element's first slot to its end, hence the range
    // start[e-1]..start[e]-1. Owners 2, 1, 2 give record 2, 1, 3 and start 0, 1, 3, 3.
    if (e >= 1 && e <= NET) record[start[e]++] = m;
  }
}

}  // namespace golt
