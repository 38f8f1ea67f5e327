// HOLZSHM: the contribution of one Gauss point of an 8-node (24 degrees of
// freedom) heart-muscle solid element in split form: the three normal
// stresses through their deviatoric part with a deviatoric tangent
// (2/3 WDET D(i), 2/3 held in single precision), the six shear components
// directly, and the mean stress pm with the bulk tangent K taken from the
// compressibility curve COMPC at the volumetric strain EV (when ICOMP > 0):
//   FE(c) -= sum_r BD(r, c) SD(r) + VOL(c) WDET pm      (nodes 1..NN)
//   SKE(r, c) += sum_{i<=3} BD(i, r) D'(i) BD(i, c) + VOL(r) WDET K VOL(c)
//              + sum_{i=4..9} B(i, r) WDET D(i) B(i, c)  (LM(r), LM(c) != 0)
// with SD the weighted deviatoric stresses and VOL(c) = B(1..3, c) summed.
// The curve: no point pm = K = 0; one point K = COMPC(2, 1), pm = EV K; more
// the lookup rule (curve_lookups.hpp) at |EV|, pm odd in EV. A library
// routine; nothing in golt calls it. Static work storage, no allocation.
//
// Refusals (status EXIT_INPUT): NN outside 0..8; with ICOMP > 0, NPTC
// outside 0..50 or more points than COMPC holds.
#pragma once
#include <cstdint>
#include <span>

namespace golt {

struct HOLZSHMArgs {
  const double* B = nullptr;         // B(9, 24): normal rows 1-3, shear rows 4-9
  const double* BD = nullptr;        // BD(10, 24): deviatoric normal rows; rows 1-9 read
  const double* S = nullptr;         // S(9) stresses
  double* D = nullptr;               // D(9) tangent moduli; out: D(1..3) times 2/3 WDET,
                                     //      D(4..9) times WDET
  std::span<const double> COMPC;     // COMPC(2, NPTC): volumetric strain, mean stress
  double* SKE = nullptr;             // SKE(24, 24), in/out
  double* W = nullptr;               // W(9, 24), work, out
  const std::int32_t* LM = nullptr;  // LM(24) equation numbers (0 none)
  double* FE = nullptr;              // FE(24), in/out
  double WDET = 0.0;                 // weight times the Jacobian determinant
  std::int32_t NN = 8;               // nodes whose right-hand-side entries are updated
  double X12 = 0.0;                  // not used
  std::int32_t NPTC = 0;             // points of the compressibility curve
  std::int32_t ICOMP = 0;            // > 0: the volumetric part
  double EV = 0.0;                   // volumetric strain of the point
};

void HOLZSHM(HOLZSHMArgs& a);

}  // namespace golt
