// The numbering the mesh motions read (see wall_velocity.hpp).
#include "motion/wall_velocity.hpp"

#include "base/step_context.hpp"

namespace golt {

const std::int32_t* motion_numbering(const StepContext& s) {
  if (s.IDKOD == nullptr || s.ic == nullptr) return s.ID;
  static std::vector<std::int32_t> id;
  // A negative NPT counts as zero, so the resize never sees a huge unsigned size.
  const std::int64_t words = 6 * static_cast<std::int64_t>(s.ic->NPT > 0 ? s.ic->NPT : 0);
  id.resize(static_cast<std::size_t>(words));
  // The sense flips: codes 1, 0 become 0, 1, and that 1 is only a flag, not an equation number.
  for (std::int64_t i = 0; i < words; ++i) id[static_cast<std::size_t>(i)] = s.IDKOD[i] != 0 ? 0 : 1;
  return id.data();
}

}  // namespace golt
