// WEDG3D and WEDS3D (see cell_loop.hpp).
#include "elements/spatial/cell_loop.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "base/common_records.hpp"
#include "base/platform/stop.hpp"
#include "base/time_functions.hpp"
#include "elements/kernels/hexahedron.hpp"
#include "elements/kernels/tet_volume.hpp"
#include "elements/loop/assembly_route.hpp"
#include "elements/loop/gather.hpp"
#include "elements/loop/layout.hpp"
#include "elements/spatial/cell_rows.hpp"
#include "elements/spatial/segr3d.hpp"
#include "elements/spatial/tetr3d.hpp"
#include "elements/spatial/wall_faces.hpp"

namespace golt {

namespace {

constexpr int WORDS = 9;  // a row in the 8-node layout: 8 node words, the extra word
constexpr loop::Layout PRISM{8, 3, 8};

// The run's rows in the 8-node layout.
void rows_in_8_node_layout(const std::int32_t* NEL, int N, std::int32_t NET, std::vector<std::int32_t>& out) {
  out.assign(static_cast<std::size_t>(WORDS) * static_cast<std::size_t>(std::max(NET, 1)), 0);
  for (std::int32_t e = 0; e < NET; ++e) {
    const std::int32_t* row = NEL + static_cast<std::int64_t>(N + 1) * e;
    std::int32_t* r = out.data() + static_cast<std::int64_t>(WORDS) * e;
    if (N == 8) {
      std::copy_n(row, WORDS, r);
    } else if (row[4] == 0) {
      std::copy_n(row, 4, r);
      r[8] = row[N];
    } else {
      for (int k = 0; k < 8; ++k) r[k] = row[SIX_TO_EIGHT[k] - 1];
      r[8] = row[N];
    }
  }
}

// Six times the signed volume of the tetrahedron of nodes n.
double volume6(const double* CCORD, const std::int32_t (&n)[4]) {
  auto at = [CCORD](std::int32_t node) { return CCORD + 3 * (static_cast<std::int64_t>(node) - 1); };
  return tet_volume6(at(n[0]), at(n[1]), at(n[2]), at(n[3]));
}

// Corners 2 and 3 exchanged when nodes 1, 2, 3 run clockwise seen from 4.
void positive(const double* CCORD, std::int32_t (&n)[4]) {
  if (volume6(CCORD, n) < 0.0) std::swap(n[1], n[2]);
}

// The rows for the wall shear: each prism in the hexahedron kernel's
// orientation (words 1-3 counter-clockwise seen from the side away from
// words 5-7), words 1 and 2, 5 and 6 exchanged where the row runs the other
// way; the face normals of the kernel then point out of the cell. The cut
// stays on the rows as written.
void rows_for_wall_shear(const double* CCORD, const std::vector<std::int32_t>& rows, std::int32_t NET,
                         std::vector<std::int32_t>& out) {
  out = rows;
  for (std::int32_t e = 0; e < NET; ++e) {
    std::int32_t* r = out.data() + static_cast<std::int64_t>(WORDS) * e;
    if (cell_kind(r) != CellKind::Prism) continue;
    const std::int32_t n[4] = {r[0], r[1], r[2], r[6]};
    if (volume6(CCORD, n) > 0.0) {
      std::swap(r[0], r[1]);
      std::swap(r[4], r[5]);
    }
  }
}

// The tetrahedra of row R (8-node layout), each handed to ADD as its four
// corners in the order of positive volume: the row itself when it is a
// tetrahedron, else the three of the prism cut. True for a prism.
template <class Add>
bool for_each_tetrahedron(const double* CCORD, const std::int32_t* r, Add&& add) {
  std::int32_t n[4];
  if (cell_kind(r) == CellKind::Tetrahedron) {
    std::copy_n(r, 4, n);
    positive(CCORD, n);
    add(n);
    return false;
  }
  for (const auto& t : PRISM_TETRAHEDRA) {
    for (int k = 0; k < 4; ++k) n[k] = r[t[k] - 1];
    positive(CCORD, n);
    add(n);
  }
  return true;
}

void cell_loop(StepContext& s, IterationState& it, const char* name, int N) {
  if (DEBUGF.IDEBUG > 0) debug_name(name);
  ICONTR& ic = *s.ic;
  RCONTR& rc = *s.rc;
  if (ic.NDIM != N)
    fatal(std::string(" ") + name + ": ELEMENT ROWS OF " + std::to_string(ic.NDIM) + " NODES; THE LOOP TAKES " +
          std::to_string(N) + "-NODE CELL ROWS");
  const std::int32_t NP = ic.NPT, NET = ic.NET;

  // 1. Prescribed values at the current time.
  ZADVRE(s.GNODE, s.ZADVR, s.NZAD, s.TABF, rc.VVREME, s.ITFMAX, ic.NTABFT, ic.IIZLAZ, ic.NUMZAD, NP,
         s.CORD);
  // 2. Wall faces per node, on the rows in the 8-node layout.
  static std::vector<std::int32_t> rows;
  rows_in_8_node_layout(s.NEL, N, NET, rows);
  const IView2 NEL8(rows.data(), WORDS, std::max(NET, 1));
  const bool shear = s.SHEAR != nullptr && s.INDEL != nullptr && s.IDKOD != nullptr;
  const IView2 IDKOD(s.IDKOD, 6, NP);
  const WallRule& rule = WallRule::of_step(s);
  if (shear) WALLHX(NEL8, s.INDEL, NET, NP, 8, IDKOD, rule);
  static std::vector<std::int32_t> walls;
  if (shear) rows_for_wall_shear(s.CCORD, rows, NET, walls);
  // 3. The route: TETEL1 assembles into the store opened here.
  loop::AssemblyRoute::Options with_matrix;
  with_matrix.rhs_only = false;
  with_matrix.mean_on_sparse = true;
  const loop::AssemblyRoute route(s, it, with_matrix);
  route.begin();
  it.element_counter = 1;
  if (NET < 1) return;

  static double X[MAX_HEX_NODES * 3], U[4 * 8 + 8];
  static HexPoint H;
  loop::GatherTarget gather;
  gather.UC = U;
  for (int k = 0; k < 3; ++k) gather.coord[k] = X + MAX_HEX_NODES * k;
  WallShearHex wall;
  wall.NEL = walls.data();
  wall.IDKOD = IDKOD;
  wall.RULE = &rule;
  wall.X = X;
  wall.U = U;
  wall.MU = rc.AMI;
  wall.NDIM = 8;
  wall.LANG = LANGUG.ISRPS;
  wall.LISTING = ic.IIZLAZ;
  wall.SWITCH = it.upwind;
  wall.NGAUSS = 2;  // the face points pair with the four corners
  wall.SHEAR = s.SHEAR;
  wall.INDEL = s.INDEL;

  const std::int32_t METOD = ANCTRL.METOD;
  for (std::int32_t e = 1; e <= NET; ++e) {
    it.element_counter = e;
    const std::int32_t* r = rows.data() + static_cast<std::int64_t>(WORDS) * (e - 1);
    if (!for_each_tetrahedron(s.CCORD, r, [&](const std::int32_t* n) { TETEL1(s, it, METOD, e, 4, n); }))
      continue;
    if (!shear || hex_wall_faces(r, IDKOD, rule) == 0) continue;
    const std::int32_t* w = walls.data() + static_cast<std::int64_t>(WORDS) * (e - 1);
    loop::gather(s, PRISM, w, w, gather);
    wall.IEL = e;
    WSSH21(wall, H);
  }
  it.element_counter = NET + 1;
}

}  // namespace

void WEDG3D(StepContext& s, IterationState& it) { cell_loop(s, it, "WEDG3D", 6); }
void WEDS3D(StepContext& s, IterationState& it) { cell_loop(s, it, "WEDS3D", 8); }

void coupled_cell_loop(StepContext& s, IterationState& it) {
  if (DEBUGF.IDEBUG > 0) debug_name("WEDS3D, COUPLED FORM");
  ICONTR& ic = *s.ic;
  if (ic.NDIM != 8)
    fatal(" THE COUPLED FORM OF CELL TABLES TAKES 8-NODE CELL ROWS, NOT " + std::to_string(ic.NDIM) + "-NODE ONES");
  TetrahedralCall call(s, it, "WEDS3D, COUPLED FORM", 4);
  const std::int32_t NET = ic.NET;
  for (std::int32_t e = 1; e <= NET; ++e) {
    it.element_counter = e;
    const std::int32_t* r = s.NEL + static_cast<std::int64_t>(WORDS) * (e - 1);
    for_each_tetrahedron(s.CCORD, r, [&](const std::int32_t* n) {
      const std::int32_t row[5] = {n[0], n[1], n[2], n[3], r[8]};
      call.element(e, row, n);
    });
  }
  it.element_counter = NET + 1;
  call.finish();
}

}  // namespace golt
