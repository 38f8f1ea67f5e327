// WSSHEX, WSSH21 and the wall shear of the explicit-implicit step's
// accepted state (see wall_shear_hex.hpp).
#include "elements/spatial/wall_shear_hex.hpp"

#include <algorithm>

#include "base/utilities.hpp"
#include "elements/kernels/gauss_tables.hpp"
#include "elements/kernels/hexahedron_face.hpp"
#include "elements/loop/gather.hpp"
#include "elements/spatial/hex_loop.hpp"
#include "elements/spatial/wall_faces.hpp"

namespace golt {

namespace {

// G[i][j] = du_i/dx_j at the kernel's point.
struct Gradient {
  double G[3][3];
};

// Reads the derivatives that the last kernel call left in H, so the kernel must have run at the
// wanted point first.
Gradient velocity_gradient(const HexPoint& H) {
  return Gradient{{{H.DUDX, H.DUDY, H.DUDZ}, {H.DVDX, H.DVDY, H.DVDZ}, {H.DWDX, H.DWDY, H.DWDZ}}};
}

// Adds one element's share to the nodal mean shear. Each wall face hands its corners the shear
// rate at one face point each, times -MU and divided by the node's face count. SHEAR is
// accumulated, so it must be cleared before the first element.
template <void (*KERNEL)(HexPoint&)>
void wall_shear(const WallShearHex& a, HexPoint& H) {
  const std::int32_t* row = a.NEL + static_cast<std::int64_t>(a.NDIM + 1) * (a.IEL - 1);
  // Without a rule, every face whose corners are all wall nodes is taken, an inlet with a
  // prescribed profile included.
  const unsigned faces = hex_wall_faces(row, a.IDKOD, a.RULE != nullptr ? *a.RULE : WallRule::none());
  if (faces == 0) return;
  const int ng = a.NGAUSS < 1 ? 1 : (a.NGAUSS > HEX_GAUSS_MAX_ORDER ? HEX_GAUSS_MAX_ORDER : a.NGAUSS);
  const double* p = HEX_GAUSS_POINT + HEX_GAUSS_OFFSET[ng - 1];
  H.X = a.X;
  H.U = a.U;
  H.MU = a.MU;
  H.NNOD = a.NDIM;
  H.LANG = a.LANG;
  H.LISTING = a.LISTING;
  H.UPW = a.SWITCH;
  H.IEL = a.IEL;
  H.NEL = a.NEL;
  for (int f = 0; f < 6; ++f) {
    if (!(faces & (1u << f))) continue;
    // For example f = 3 gives sel = 2 and fixed = -1, the face s = -1.
    const int sel = f / 2 + 1;                     // 1: r, 2: s, 3: t fixed
    const double fixed = (f % 2 == 0) ? 1.0 : -1.0;
    H.KFIX = sel;
    int m = 0;
    for (int j = 0; j < ng && m < 4; ++j)
      for (int k = 0; k < ng && m < 4; ++k) {
        const double pj = p[j], pk = p[k];
        if (sel == 1) { H.R = fixed; H.S = pj; H.T = pk; }
        else if (sel == 2) { H.R = pj; H.S = fixed; H.T = pk; }
        else { H.R = pj; H.S = pk; H.T = fixed; }
        // Point order and corner order must agree. At order 2 with ascending points, face 1 visits
        // (s, t) = (-,-), (-,+), (+,-), (+,+), which are the sides of nodes 8, 4, 5 and 1.
        const std::int32_t N = row[HEX_WALL_FACE[f][m] - 1];
        ++m;
        KERNEL(H);
        // The shares add up to a mean only if INDEL was counted with the same rule: a node on 4
        // wall faces takes four quarters. A zero count is skipped, as it would divide by zero.
        const std::int32_t count = a.INDEL[N - 1];
        if (count == 0) continue;
        double tau[3] = {H.TAU[0], H.TAU[1], H.TAU[2]};
        // Still a rate here; MU multiplies both parts together below.
        add_turning_shear(velocity_gradient(H).G, H.NF, 3, tau);
        double* s = a.SHEAR + 3 * static_cast<std::int64_t>(N - 1);
        const double c = static_cast<double>(count);
        for (int q = 0; q < 3; ++q) s[q] -= tau[q] * a.MU / c;
      }
  }
  H.KFIX = 0;
}

}  // namespace

void WSSHEX(const WallShearHex& a, HexPoint& H) { wall_shear<FUNHEX>(a, H); }

// Subtracts the transposed-gradient part of the reaction from SILE by a volume rule over the whole
// element. One node with a taken component is enough for the element to contribute, even if none
// of its faces is a wall face.
void hex_transposed_reaction(const WallShearHex& a, HexPoint& H) {
  if (a.SILE == nullptr) return;
  const std::int32_t* row = a.NEL + static_cast<std::int64_t>(a.NDIM + 1) * (a.IEL - 1);
  if (row[4] == 0) return;  // a tetrahedron in an 8-node table
  // The prescribed components; with WALL_NODES_ONLY those of the wall nodes
  // and SLIP's.
  auto takes = [&](std::int32_t N, int c) {
    // A free component has no reaction. INDEL is read only under WALL_NODES_ONLY, and SLIP may be
    // null.
    if (a.IDKOD(c + 1, N) == 0) return false;
    if (!a.WALL_NODES_ONLY || a.INDEL[N - 1] != 0) return true;
    return a.SLIP != nullptr && a.SLIP[3 * static_cast<std::int64_t>(N - 1) + c] != 0;
  };
  // Spares the kernel calls where nothing would be added. Empty words are tested first, because
  // takes indexes by N - 1.
  bool held = false;
  for (int i = 0; i < a.NDIM && !held; ++i)
    for (int c = 0; c < 3; ++c) held = held || (row[i] >= 1 && takes(row[i], c));
  if (!held) return;
  H.X = a.X;
  H.U = a.U;
  H.MU = a.MU;
  H.NNOD = a.NDIM;
  H.IEL = a.IEL;
  H.KFIX = 0;
  // The domain rule of the element's equations, order NGAUSS.
  const int ng = a.NGAUSS < 1 ? 1 : (a.NGAUSS > HEX_GAUSS_MAX_ORDER ? HEX_GAUSS_MAX_ORDER : a.NGAUSS);
  const double* p = HEX_GAUSS_POINT + HEX_GAUSS_OFFSET[ng - 1];
  const double* wt = HEX_GAUSS_WEIGHT + HEX_GAUSS_OFFSET[ng - 1];
  for (int i = 0; i < ng; ++i)
    for (int j = 0; j < ng; ++j)
      for (int k = 0; k < ng; ++k) {
        H.R = p[i];
        H.S = p[j];
        H.T = p[k];
        FUNHEX(H);
        // gd takes the direction first and the node second, both 1-based, hence the swapped
        // indices.
        add_transposed_reaction(
            row, a.NDIM, [&](int n, int b) { return H.gd(b + 1, n + 1); }, velocity_gradient(H).G,
            wt[i] * wt[j] * wt[k] * H.DET * a.MU, takes, a.SILE);
      }
}

// NPF is set here because wall_shear does not touch it. Shares still go only to face corners,
// never to nodes beyond word 8.
void WSSH21(const WallShearHex& a, HexPoint& H) {
  H.NPF = 8;
  wall_shear<FUNH21>(a, H);
}

}  // namespace golt

namespace golt {

void hex_wall_shear(StepContext& s, IterationState& it) {
  const ICONTR& ic = *s.ic;
  if (ic.NDIM != spatial::HEX_NODES || s.SHEAR == nullptr || s.INDEL == nullptr || s.IDKOD == nullptr ||
      ic.NET < 1)
    return;
  const IView2 IDKOD(s.IDKOD, 6, ic.NPT);
  const IView2 NELV(s.NEL, spatial::HEX_NODES + 1, ic.NET);
  // One rule serves both the count and the element test below, so that they agree on what a wall
  // face is.
  const WallRule& rule = WallRule::of_step(s);
  WALLHX(NELV, s.INDEL, ic.NET, ic.NPT, spatial::HEX_NODES, IDKOD, rule);
  CLEAR(s.SHEAR, 3 * static_cast<std::int64_t>(ic.NPT));
  // Kept between calls, which makes this routine not reentrant.
  static spatial::HexElementWork w;
  const double mu = s.rc->AMI;
  w.prepare(s, it, mu, false);
  const std::int32_t NGAUSS = std::clamp<std::int32_t>(it.NGAUSS, 1, HEX_GAUSS_MAX_ORDER);
  WallShearHex wall = w.wall_shear(s, it, IDKOD, NGAUSS, mu);
  for (std::int32_t e = 1; e <= ic.NET; ++e) {
    const std::int32_t* row = loop::element_row(s.NEL, spatial::HEX_NODES, e);
    // Tested before the gather, so that elements without a wall face cost no gathering.
    if (hex_wall_faces(row, IDKOD, rule) == 0) continue;
    loop::gather(s, spatial::HEX_LAYOUT, row, row, w.gather);
    wall.IEL = e;
    WSSHEX(wall, w.h);
  }
}

}  // namespace golt
