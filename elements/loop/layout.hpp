// Element layout, node-record access and the small per-element helpers that
// every flow-and-heat element loop shares (plane and spatial, any number of
// nodes): see docs/ARCHITECTURE.md, "Element loop scaffolding".
//
// Layout of the element unknowns, 0-based: for each velocity component c
// (0 .. dims-1) the rows c*nodes .. c*nodes + nodes-1, then the pressure
// slots, then one temperature per node. Plane loops: dims 2, 4 pressure
// slots (order 3N + 4); tetrahedra: dims 3 (order 4N + slots).
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace golt::loop {

struct Layout {
  int nodes = 0;
  int dims = 0;
  int pressures = 0;
  constexpr int vel(int c, int i) const { return c * nodes + i; }
  constexpr int p(int k) const { return dims * nodes + k; }
  constexpr int t(int i) const { return dims * nodes + pressures + i; }
  constexpr int order() const { return (dims + 1) * nodes + pressures; }
};

// GNODE(i,k,n) (i = 1 previous, 2 current; k = 1 u, 2 v, 3 w, 4 p, 5 T) and
// ID(k,n), 1-based indices into the column-major node records.
inline double gnode(const double* G, int i, int k, std::int64_t n) {
  return G[(i - 1) + 2 * ((k - 1) + 6 * (n - 1))];
}
inline std::int32_t id_of(const std::int32_t* ID, int k, std::int64_t n) {
  return ID[(k - 1) + 6 * (n - 1)];
}

// The node row of element e (1-based) in NEL(nodes + 1, NET): its nodes,
// then its material word.
inline const std::int32_t* element_row(const std::int32_t* NEL, int nodes, std::int32_t e) {
  return NEL + static_cast<std::int64_t>(nodes + 1) * (e - 1);
}

// Sets the first `count` entries of every block to zero when `when` holds
// (the per-element clearing of the blocks a loop sums into).
inline void zero_blocks(bool when, int count, std::initializer_list<double*> blocks) {
  if (!when) return;
  for (double* b : blocks) std::fill_n(b, count, 0.0);
}

// The element matrix S(ND, ND), column-major, in the step segment SKE.
struct ElementMatrix {
  double* S = nullptr;
  int ND = 0;
  double& operator()(int r, int c) const { return S[r + static_cast<std::size_t>(c) * ND]; }
  // Once per call: the entries that no element writes stay zero.
  void clear() const { std::fill_n(S, static_cast<std::size_t>(ND) * ND, 0.0); }
  // Row r times the element values U (the row's internal force).
  double row_dot(int r, const double* U) const {
    double s = 0.0;
    for (int c = 0; c < ND; ++c) s += (*this)(r, c) * U[c];
    return s;
  }
};

}  // namespace golt::loop
