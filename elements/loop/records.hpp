// Side and face records of an element loop: the surface-traction records
// NGPSIL(8, MAXSIL) grouped by element once per call (record_index.hpp), so
// that each element visits only its own records, in record order.
#pragma once
#include <cstdint>

#include "base/step_context.hpp"
#include "elements/record_index.hpp"

namespace golt::loop {

struct ElementRecords {
  ElementRecordIndex index;
  const std::int32_t* NGPSIL = nullptr;
  bool any = false;

  // Once per call; storage is kept between calls.
  void build(const StepContext& s) { build(s.NGPSIL, s.ic->MAXSIL, s.ic->NET); }
  // The same for a caller without a step context (the wall force totals).
  void build(const std::int32_t* records, std::int32_t MAXSIL, std::int32_t NET) {
    NGPSIL = records;
    any = MAXSIL > 0;
    if (any) index.build(records, MAXSIL, NET);
  }
  // f(m, rec) for each record m (1-based) of element e, rec its 8 words.
  template <class F>
  void for_each(std::int32_t e, F&& f) const {
    if (!any) return;
    for (std::int32_t r = index.start[e - 1]; r < index.start[e]; ++r) {
      const std::int32_t m = index.record[r];
      f(m, NGPSIL + 8 * static_cast<std::int64_t>(m - 1));
    }
  }
};

}  // namespace golt::loop
