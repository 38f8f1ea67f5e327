// The per-call set-up that the loops of 8-node hexahedra share (HEXA3D,
// ELAL3D, EXIM3D): the element's value vectors, equation list, coordinates
// and mesh velocities in the layout of elements/loop/layout.hpp (room for
// 21 nodes), the gather target pointing at them, the kernel's work point
// and the wall-shear arguments.
#pragma once
#include <algorithm>
#include <cstdint>

#include "base/common_records.hpp"
#include "base/step_context.hpp"
#include "elements/kernels/gauss_tables.hpp"
#include "elements/kernels/hexahedron.hpp"
#include "elements/loop/gather.hpp"
#include "elements/loop/layout.hpp"
#include "elements/spatial/wall_shear_hex.hpp"

namespace golt::spatial {

// Stops the run (naming LOOP) unless the group is of 8-node rows and the
// element matrix has room for them.
void require_hex_rows(const char* loop, const ICONTR& ic);

inline constexpr int HEX_NODES = 8;
inline constexpr int HEX_VEC = 92;  // room of the value vectors, LM and FE
inline constexpr loop::Layout HEX_LAYOUT{HEX_NODES, 3, 8};

struct HexElementWork {
  double X[MAX_HEX_NODES * 3];
  double UC[HEX_VEC], UO[HEX_VEC], FE[HEX_VEC], VM[3 * HEX_NODES];
  std::int32_t LM[HEX_VEC], node[HEX_NODES];
  HexPoint h;
  loop::GatherTarget gather;

  // Once per call: clears the vectors, points the gather (with the mesh
  // velocities when `mesh_velocity`) and the domain kernel (viscosity MU)
  // at them.
  void prepare(const StepContext& s, const IterationState& it, double MU, bool mesh_velocity) {
    std::fill_n(UC, HEX_VEC, 0.0);
    std::fill_n(UO, HEX_VEC, 0.0);
    std::fill_n(FE, HEX_VEC, 0.0);
    std::fill_n(LM, HEX_VEC, 0);
    std::fill_n(X, MAX_HEX_NODES * 3, 0.0);
    gather = {};
    gather.UC = UC;
    gather.UO = UO;
    gather.LM = LM;
    gather.node = node;
    gather.VM = mesh_velocity ? VM : nullptr;
    for (int k = 0; k < 3; ++k) gather.coord[k] = X + MAX_HEX_NODES * k;
    h.X = X;
    h.U = UC;
    h.NNOD = HEX_NODES;
    h.LANG = LANGUG.ISRPS;
    h.LISTING = s.ic->IIZLAZ;
    h.UPW = it.upwind;
    h.NEL = s.NEL;
    h.KFIX = 0;
    h.MU = MU;
  }

  // f(dV) at the ORDER^3 points of the order-ORDER rule (r outermost),
  // FUNHEX evaluated there as a domain point; dV is the point's weight
  // times the Jacobian determinant. ORDER 0 visits nothing.
  template <class F>
  void for_each_point(int order, F&& f) {
    if (order < 1) return;
    const double* p = HEX_GAUSS_POINT + HEX_GAUSS_OFFSET[order - 1];
    const double* w = HEX_GAUSS_WEIGHT + HEX_GAUSS_OFFSET[order - 1];
    for (int i = 0; i < order; ++i)
      for (int j = 0; j < order; ++j)
        for (int k = 0; k < order; ++k) {
          h.R = p[i];
          h.S = p[j];
          h.T = p[k];
          h.KFIX = 0;
          FUNHEX(h);
          f(w[i] * w[j] * w[k] * h.DET);
        }
  }

  // The wall-shear arguments of this element work (viscosity MU).
  WallShearHex wall_shear(const StepContext& s, const IterationState& it, IView2 IDKOD, int NGAUSS,
                          double MU) const {
    WallShearHex w;
    w.NEL = s.NEL;
    w.IDKOD = IDKOD;
    w.RULE = &WallRule::in_force(s.ic->NPT, s.GNODE);  // built by the loop's WALLHX
    w.X = X;
    w.U = UC;
    w.NDIM = HEX_NODES;
    w.LANG = LANGUG.ISRPS;
    w.LISTING = s.ic->IIZLAZ;
    w.SWITCH = it.upwind;
    w.NGAUSS = NGAUSS;
    w.SHEAR = s.SHEAR;
    w.INDEL = s.INDEL;
    w.MU = MU;
    return w;
  }
};

}  // namespace golt::spatial
