// One process's share of an element loop's call, where golt-mpi shares the
// call between its processes (driver/distributed_assembly.hpp): the
// elements FIRST..LAST of the numbering, and the terms of the call's
// totals (the listing's lines) in the order the share added them, so that
// the host sums every process's terms in element order, as one process
// adds them, and prints the very totals one process prints.
#pragma once
#include <cstdint>
#include <vector>

namespace golt::loop {

inline constexpr int SHARE_TOTALS = 3;

struct ElementShare {
  std::int32_t first = 1, last = 0;
  std::vector<double> terms[SHARE_TOTALS];
  void clear() {
    for (std::vector<double>& t : terms) t.clear();
  }
};

}  // namespace golt::loop
