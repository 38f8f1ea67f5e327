// The face points of a surface-traction record on an 8-node hexahedron, for
// the loops that integrate face loads (ELAL3D, EXIM3D): HEXFAC finds the
// face of the record's four nodes, the face fixes r, s or t at +1 or -1
// (faces 1-2, 3-4, 5-6), and the order-m rule runs over the two free
// coordinates in the order r, s, t, the first outermost.
#pragma once
#include <cstdint>

#include "base/common_records.hpp"
#include "elements/kernels/gauss_tables.hpp"
#include "elements/kernels/hexahedron.hpp"
#include "elements/kernels/hexahedron_face.hpp"

namespace golt::spatial {

// INDFL as the kernel reads it, set for a span: face loads given as a
// pressure need the outward unit normal in h.F1-F3, which FUNHEX gives with
// INDFL = 1 only.
struct KernelIndfl {
  std::int32_t saved;
  explicit KernelIndfl(std::int32_t v) : saved(INDFLB.INDFL) { INDFLB.INDFL = v; }
  ~KernelIndfl() { INDFLB.INDFL = saved; }
  KernelIndfl(const KernelIndfl&) = delete;
  KernelIndfl& operator=(const KernelIndfl&) = delete;
};

// f(w) at every face point with FUNHEX evaluated there (face selector set,
// h.AREA, h.F1-F3, h.H valid), w the product of the two Gauss weights.
// Returns false, visiting nothing, when the record's nodes are no face of
// its element. h.KFIX is 0 again on return.
template <class F>
bool for_each_record_face_point(HexPoint& h, const std::int32_t* NEL, const std::int32_t* rec, int m,
                                F&& f) {
  std::int32_t face = 0;
  HEXFAC(NEL, 8, rec, face);
  if (face == 0) return false;
  if (m < 1) return true;
  const double* p = HEX_GAUSS_POINT + HEX_GAUSS_OFFSET[m - 1];
  const double* w = HEX_GAUSS_WEIGHT + HEX_GAUSS_OFFSET[m - 1];
  const int fixed = (face - 1) / 2;  // 0 r, 1 s, 2 t
  double* nat[3] = {&h.R, &h.S, &h.T};
  *nat[fixed] = face % 2 == 1 ? 1.0 : -1.0;
  double* a = nat[fixed == 0 ? 1 : 0];
  double* b = nat[fixed == 2 ? 1 : 2];
  h.KFIX = fixed + 1;
  for (int j = 0; j < m; ++j)
    for (int k = 0; k < m; ++k) {
      *a = p[j];
      *b = p[k];
      FUNHEX(h);
      f(w[j] * w[k]);
    }
  h.KFIX = 0;
  return true;
}

}  // namespace golt::spatial
