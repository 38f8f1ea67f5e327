// Gather and checks shared by the plane element routines (plane_element.hpp).
#include "elements/plane/plane_element.hpp"

#include <algorithm>
#include <string>

#include "base/common_records.hpp"
#include "base/platform/stop.hpp"
#include "elements/loop/gather.hpp"

namespace golt::plane {

// Copies one element's node data into local arrays and stops the run on input the plane routines
// cannot integrate. A row of NEL holds the N node numbers and then the material, so the gather,
// the material lookup and the side search read the same row. The element kind must be checked
// before a gather, since ElementValues has room for 9 nodes at most.
void gather_element(const StepContext& s, std::int32_t e, int N, bool with_lm, bool with_vm,
                    ElementValues& v) {
  const int nd = 3 * N + 4;
  std::fill_n(v.UC, nd, 0.0);
  std::fill_n(v.UO, nd, 0.0);
  if (with_lm) std::fill_n(v.LM, nd, 0);
  const std::int32_t* nel = loop::element_row(s.NEL, N, e);
  loop::GatherTarget g;
  g.UC = v.UC;
  g.UO = v.UO;
  g.LM = with_lm ? v.LM : nullptr;
  g.coord[0] = v.X;
  g.coord[1] = v.Y;
  g.VM = with_vm ? v.VM : nullptr;
  g.node = v.node;
  loop::gather(s, layout(N), nel, nel, g);
}

LiveRows live_rows(const StepContext& s) {
  LiveRows live;
  const std::int64_t NP = s.ic->NPT;
  // The scan ends once both kinds have been seen; if one kind has no equations, every node is
  // read.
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
  // The penalty terms use a rule one order lower, so order 2 is the least that leaves them a
  // point.
  if (NGAUSS < 2 || NGAUSS > 3)
    fatal(std::string(" ") + who + ": GAUSS ORDER NGAUSS=" + std::to_string(NGAUSS) +
          " IS NOT 2 OR 3");
}

std::int32_t element_material(const StepContext& s, std::int32_t e, int N, const char* who) {
  const std::int32_t m = loop::element_row(s.NEL, N, e)[N];
  if (m < 1 || m > MAX_MATERIALS)
    fatal(std::string(" ") + who + ": ELEMENT " + std::to_string(e) + " HAS MATERIAL " +
          std::to_string(m) + ", NOT 1 TO " + std::to_string(MAX_MATERIALS));
  return m;
}

int side_of(const std::int32_t* nel_row, std::int32_t a, std::int32_t b) {
  // Positions are 0-based: the nodes at 2 and 1 match {1, 2} reversed and give 1, while the
  // diagonal 0 and 2 gives -1.
  static constexpr int ends[4][2] = {{0, 3}, {1, 2}, {0, 1}, {2, 3}};
  for (int k = 0; k < 4; ++k) {
    const std::int32_t p = nel_row[ends[k][0]], q = nel_row[ends[k][1]];
    if ((a == p && b == q) || (a == q && b == p)) return k;
  }
  return -1;
}

}  // namespace golt::plane
