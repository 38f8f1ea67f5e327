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

Gradient velocity_gradient(const HexPoint& H) {
  return Gradient{{{H.DUDX, H.DUDY, H.DUDZ}, {H.DVDX, H.DVDY, H.DVDZ}, {H.DWDX, H.DWDY, H.DWDZ}}};
}

// The part of the fluid's traction that the Laplacian form leaves out of the
// element's wall forces, on face F of the element (a face of the mesh's
// boundary with prescribed velocity components): SILE(c, N) -= the integral
// over the face of H_N mu ((grad u)^T n)_c for each component c prescribed
// at N, on the face rule of order NGAUSS (all its points), n turned away
// from the element's centre whatever the row's handedness. With
// WALL_NODES_ONLY the nodes whose INDEL is 0 take none but SLIP's components.
template <void (*KERNEL)(HexPoint&)>
void add_turning_forces(const WallShearHex& a, HexPoint& H, int sel, double fixed) {
  const int ng = a.NGAUSS < 1 ? 1 : (a.NGAUSS > HEX_GAUSS_MAX_ORDER ? HEX_GAUSS_MAX_ORDER : a.NGAUSS);
  const double* p = HEX_GAUSS_POINT + HEX_GAUSS_OFFSET[ng - 1];
  const double* wt = HEX_GAUSS_WEIGHT + HEX_GAUSS_OFFSET[ng - 1];
  const int NN = std::min<int>(a.NDIM, 8);
  double centre[3] = {0.0, 0.0, 0.0};
  for (int i = 0; i < NN; ++i)
    for (int k = 0; k < 3; ++k) centre[k] += a.X[i + MAX_HEX_NODES * k] / NN;
  H.KFIX = sel;
  for (int j = 0; j < ng; ++j)
    for (int k = 0; k < ng; ++k) {
      if (sel == 1) { H.R = fixed; H.S = p[j]; H.T = p[k]; }
      else if (sel == 2) { H.R = p[j]; H.S = fixed; H.T = p[k]; }
      else { H.R = p[j]; H.S = p[k]; H.T = fixed; }
      KERNEL(H);
      double x[3] = {0.0, 0.0, 0.0};
      for (int i = 0; i < a.NDIM; ++i)
        for (int c = 0; c < 3; ++c) x[c] += H.H[i] * a.X[i + MAX_HEX_NODES * c];
      double out = 0.0;
      for (int c = 0; c < 3; ++c) out += (x[c] - centre[c]) * H.NF[c];
      const double n[3] = {out < 0.0 ? -H.NF[0] : H.NF[0], out < 0.0 ? -H.NF[1] : H.NF[1],
                           out < 0.0 ? -H.NF[2] : H.NF[2]};
      double t[3];
      transposed_traction(velocity_gradient(H).G, n, 3, t);
      const double dA = wt[j] * wt[k] * H.AREA * a.MU;
      for (int i = 0; i < a.NDIM; ++i) {
        const std::int32_t N = a.NEL[static_cast<std::int64_t>(a.NDIM + 1) * (a.IEL - 1) + i];
        if (N < 1 || H.H[i] == 0.0) continue;
        const bool off_wall = a.WALL_NODES_ONLY && a.INDEL[N - 1] == 0;
        if (off_wall && a.SLIP == nullptr) continue;
        double* sile = a.SILE + 3 * static_cast<std::int64_t>(N - 1);
        for (int c = 0; c < 3; ++c)
          if (a.IDKOD(c + 1, N) != 0 && (!off_wall || a.SLIP[3 * static_cast<std::int64_t>(N - 1) + c]))
            sile[c] -= H.H[i] * dA * t[c];
      }
    }
}

template <void (*KERNEL)(HexPoint&)>
void wall_shear(const WallShearHex& a, HexPoint& H) {
  const std::int32_t* row = a.NEL + static_cast<std::int64_t>(a.NDIM + 1) * (a.IEL - 1);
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
        const std::int32_t N = row[HEX_WALL_FACE[f][m] - 1];
        ++m;
        KERNEL(H);
        const std::int32_t count = a.INDEL[N - 1];
        if (count == 0) continue;
        double tau[3] = {H.TAU[0], H.TAU[1], H.TAU[2]};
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

void hex_turning_wall_forces(const WallShearHex& a, HexPoint& H) {
  if (a.SILE == nullptr || a.BOUNDARY == nullptr) return;
  const std::int32_t* row = a.NEL + static_cast<std::int64_t>(a.NDIM + 1) * (a.IEL - 1);
  if (row[4] == 0) return;  // a tetrahedron in an 8-node table
  const WallRule& rule = a.RULE != nullptr ? *a.RULE : WallRule::none();
  bool set = false;
  // Every face of the mesh's boundary with prescribed velocity components:
  // walls, slip walls and faces a prescribed velocity crosses alike, for
  // the reaction of each prescribed component is that of the traction.
  for (int f = 0; f < 6; ++f) {
    std::int32_t nodes[4];
    for (int k = 0; k < 4; ++k) nodes[k] = row[HEX_WALL_FACE[f][k] - 1];
    if (!takes_transposed_traction(a.IDKOD.p, 3, nodes, 4, rule, static_cast<int>(a.IDKOD.n1)) || !on_mesh_boundary(*a.BOUNDARY, nodes, 4))
      continue;
    if (!set) {
      H.X = a.X;
      H.U = a.U;
      H.MU = a.MU;
      H.NNOD = a.NDIM;
      H.IEL = a.IEL;
      set = true;
    }
    add_turning_forces<FUNHEX>(a, H, f / 2 + 1, f % 2 == 0 ? 1.0 : -1.0);
  }
  H.KFIX = 0;
}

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
  const WallRule& rule = WallRule::of_step(s);
  WALLHX(NELV, s.INDEL, ic.NET, ic.NPT, spatial::HEX_NODES, IDKOD, rule);
  CLEAR(s.SHEAR, 3 * static_cast<std::int64_t>(ic.NPT));
  static spatial::HexElementWork w;
  const double mu = s.rc->AMI;
  w.prepare(s, it, mu, false);
  const std::int32_t NGAUSS = std::clamp<std::int32_t>(it.NGAUSS, 1, HEX_GAUSS_MAX_ORDER);
  WallShearHex wall = w.wall_shear(s, it, IDKOD, NGAUSS, mu);
  for (std::int32_t e = 1; e <= ic.NET; ++e) {
    const std::int32_t* row = loop::element_row(s.NEL, spatial::HEX_NODES, e);
    if (hex_wall_faces(row, IDKOD, rule) == 0) continue;
    loop::gather(s, spatial::HEX_LAYOUT, row, row, w.gather);
    wall.IEL = e;
    WSSHEX(wall, w.h);
  }
}

}  // namespace golt
