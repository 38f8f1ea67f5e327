// Gather and checks shared by the plane element routines (plane_element.hpp).
#include "elements/plane/plane_element.hpp"

#include <algorithm>
#include <string>

#include "driver/common_records.hpp"
#include "driver/platform/stop.hpp"

namespace golt::plane {

void gather_element(const StepContext& s, std::int32_t e, int N, bool with_lm, bool with_vm,
                    ElementValues& v) {
  const int nd = 3 * N + 4;
  for (int i = 0; i < nd; ++i) v.UC[i] = v.UO[i] = 0.0;
  if (with_lm)
    for (int i = 0; i < nd; ++i) v.LM[i] = 0;
  const std::int32_t* nel = s.NEL + static_cast<std::int64_t>(N + 1) * (e - 1);
  for (int i = 0; i < N; ++i) {
    const std::int64_t n = nel[i];
    v.node[i] = static_cast<std::int32_t>(n);
    v.X[i] = s.CCORD[3 * (n - 1)];
    v.Y[i] = s.CCORD[3 * (n - 1) + 1];
    v.UC[row_u(N, i)] = gnode(s.GNODE, 2, 1, n);
    v.UO[row_u(N, i)] = gnode(s.GNODE, 1, 1, n);
    v.UC[row_v(N, i)] = gnode(s.GNODE, 2, 2, n);
    v.UO[row_v(N, i)] = gnode(s.GNODE, 1, 2, n);
    v.UC[row_t(N, i)] = gnode(s.GNODE, 2, 5, n);
    v.UO[row_t(N, i)] = gnode(s.GNODE, 1, 5, n);
    if (with_lm) {
      v.LM[row_u(N, i)] = id_of(s.ID, 1, n);
      v.LM[row_v(N, i)] = id_of(s.ID, 2, n);
      v.LM[row_t(N, i)] = id_of(s.ID, 5, n);
    }
    if (with_vm) {
      v.VM[i] = s.VMESH[3 * (n - 1)];
      v.VM[N + i] = s.VMESH[3 * (n - 1) + 1];
    }
  }
  const int corners = N < 4 ? N : 4;
  for (int k = 0; k < corners; ++k) {
    const std::int64_t n = nel[k];
    v.UC[row_p(N, k)] = gnode(s.GNODE, 2, 4, n);
    v.UO[row_p(N, k)] = gnode(s.GNODE, 1, 4, n);
    if (with_lm) v.LM[row_p(N, k)] = id_of(s.ID, 4, n);
  }
}

LiveRows live_rows(const StepContext& s) {
  LiveRows live;
  const std::int64_t NP = s.ic->NPT;
  for (std::int64_t n = 1; n <= NP && !(live.flow && live.heat); ++n) {
    live.flow = live.flow || id_of(s.ID, 1, n) != 0 || id_of(s.ID, 2, n) != 0 || id_of(s.ID, 4, n) != 0;
    live.heat = live.heat || id_of(s.ID, 5, n) != 0;
  }
  return live;
}

void check_plane_element(const char* who, std::int32_t N, std::int32_t NDES, std::int32_t NGAUSS) {
  if (N != 4 && N != 9)
    fatal(std::string(" ") + who + ": " + std::to_string(N) +
          " NODES PER ELEMENT; PLANE ELEMENTS HAVE 4 OR 9 NODES");
  if (NDES != 3 * N + 4)
    fatal(std::string(" ") + who + ": ELEMENT MATRIX ORDER NDES=" + std::to_string(NDES) +
          " DOES NOT MATCH " + std::to_string(N) + "-NODE ELEMENTS (3*N+4=" +
          std::to_string(3 * N + 4) + ")");
  if (NGAUSS < 2 || NGAUSS > 3)
    fatal(std::string(" ") + who + ": GAUSS ORDER NGAUSS=" + std::to_string(NGAUSS) +
          " IS NOT 2 OR 3");
}

std::int32_t element_material(const StepContext& s, std::int32_t e, int N, const char* who) {
  const std::int32_t m = s.NEL[static_cast<std::int64_t>(N + 1) * (e - 1) + N];
  if (m < 1 || m > MAX_MATERIALS)
    fatal(std::string(" ") + who + ": ELEMENT " + std::to_string(e) + " HAS MATERIAL " +
          std::to_string(m) + ", NOT 1 TO " + std::to_string(MAX_MATERIALS));
  return m;
}

int side_of(const std::int32_t* nel_row, std::int32_t a, std::int32_t b) {
  static constexpr int ends[4][2] = {{0, 3}, {1, 2}, {0, 1}, {2, 3}};
  for (int k = 0; k < 4; ++k) {
    const std::int32_t p = nel_row[ends[k][0]], q = nel_row[ends[k][1]];
    if ((a == p && b == q) || (a == q && b == p)) return k;
  }
  return -1;
}

}  // namespace golt::plane
