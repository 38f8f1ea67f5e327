// Per-element index of the surface-traction records NGPSIL(8, MAXSIL), the
// side records of plane loops and the face records of spatial ones: the
// first word of a record is its element. Built once per loop call in time
// linear in the records and elements, it lets a loop visit only its own
// element's records instead of scanning all of them for every element.
#pragma once
#include <cstdint>
#include <vector>

namespace golt {

// The records of element e (1-based) are record[start[e-1]] ..
// record[start[e]-1], 1-based record numbers in record order; records naming
// no element 1..NET are left out. Storage grows to the largest problem met
// and is reused. With a stride other than 8 the same index groups any
// records whose first word names an owner 1..NET (the prescribed-value
// records NZAD(3, NUMZAD) by node, for instance).
struct ElementRecordIndex {
  std::vector<std::int32_t> start;
  std::vector<std::int32_t> record;
  void build(const std::int32_t* NGPSIL, std::int32_t MAXSIL, std::int32_t NET, int stride = 8);
};

}  // namespace golt
