// HEXO33 and HEXO34: the coupled hexahedral loop of 8 to 21 nodes with the
// element pressure of the first node, and its element-pressure projection
// member, on the set-up, integration and faces of hexo3_family.hpp.
//
// HEXO33 runs in the place of HEXA3D (the hexahedron slot of the dispatch
// table). It is HEXO31 (hexo31.hpp) with these differences: the element
// pressure is the pressure degree of freedom of the element's first node;
// the coupling G_l(i) = -int dN_i/dx_l is integrated on the NGAUSS - 1 rule
// (none with NGAUSS = 1), as the penalty term is (the body force, FB2 on v
// and FB3 on w, none on u, is HEXO31's); with IUPW = 1 the
// viscosity gains 0.0005 |u| |X1 - X7| at every domain point; the face rule
// has NGAUSS - 1 points per direction. NGAUSS = 1 is refused: the reduced
// rule is empty, so the element would have neither coupling (every pressure
// row and column zero) nor penalty term; so is DT = 0 in a transient call.
// HEXO34 (coupling on the full rule) refuses NGAUSS = 1 in either form (the
// penalty term's reduced rule is empty; on one point the mixed form's
// viscous and mass blocks leave the hourglass modes free, a singular
// system) and DT = 0 in any call (check_group of hexo3_family.hpp).
//
// HEXO34 builds, element by element, the systems of a projection scheme
// with one pressure per element held in PRIT(1, e) (PRIT(2, e) its last
// increment), the pass code choosing the system. With M the mass, A = DT
// (C + K) the convection and viscous blocks times DT, G the coupling on the
// full rule, DG(i) = sum_j |A(i, j)| + |M(i, j)| (M in a transient run) and
// PPE = sum_i G_i . G_i / DG(i), once per element:
//   IPASS 1-3: (M + ALFA A + DT ALFA P) u = M uo - DT G p + DT F - lifting
//              of the prescribed values (plus the relaxation of the
//              components with METOD = 4), P the penalty term, F the body
//              force and face loads;
//   IPASS 0:   PRIT(1) := (1 - RELAXW) (G^T DG^-1 A u) / PPE + RELAXW PRIT(1);
//   IPASS 4:   dp = G^T u / (DT PPE), PRIT(1) += dp, PRIT(2) = dp;
//   IPASS 5:   u_i -= DT PRIT(2) G_i / DG(i) in the node records (free
//              components only),
// passes 0, 4 and 5 with METOD = 4; METOD = 1 adds the continuity rows to
// the velocity passes. Passes 4 then 5 remove an element's discrete
// divergence G^T u when its nodes are free. Energy rows as HEXO33 (with the
// DT-scaled convection), the penalty term, body force and face loads in
// every pass. PPE(1, 1) = 0 (no coupling, PENALT >= 1) where a pass divides by it,
// or DG(i) = 0, stops the run with a message. No wall shear.
#pragma once
#include <cstdint>

#include "base/step_context.hpp"

namespace golt {

void HEXO33(StepContext& s, IterationState& it);

struct Hexo34Pass {
  std::int32_t IPASS = 1;   // 0 pressure estimate, 1-3 velocities, 4 pressure, 5 velocity correction
  std::int32_t INIPRI = 0;  // 1: PRIT(1, k) := (100 - k / 100) 4 at entry
  std::int32_t METOD = 4;
};
// PRIT is s.PRIT with leading dimension s.ic->IDPRIT (at least 2).
void HEXO34(StepContext& s, IterationState& it, const Hexo34Pass& pass);

}  // namespace golt
