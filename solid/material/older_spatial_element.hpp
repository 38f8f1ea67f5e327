// HOLZ3D: the older spatial heart-muscle element. Over all 8-node hexahedra
// of a mesh it evaluates, at the 2 x 2 x 2 Gauss points, the stretches along
// the deformed fibre, normal and sheet directions and six shear amounts,
// hands each point's values to one node of its element and averages them at
// the nodes (older_nodal_sums.hpp, shared with HOLZ2D); in the steps chosen
// for it, it also collects the hysteresis factors of the stretch curves
// (HOLZSTRESS, older_factors.hpp) and of the shear curves (CURLK2). It
// assembles nothing. A library routine that nothing in golt calls.
//
// What a caller does: reads the material (HOLZIN), clears SLF, SLS, SGM,
// NCNT, FAC1..FAC3 and SHF, sets ILOADH, KSTLOD, KSTREV, IHYSTN of SOLCOM,
// ISOLKS >= 1 and IFIBIN = 2 of SOLSEG, passes the displacements U(NDC,
// NP), reference coordinates CORD(3, NP), elements NEL(NDIM + 1, NET), the
// nodal fibres FIBND (ISOLKS sets of NP entries per component; the last set
// is used: component c of node N at N + (ISOLKS - 1) NP + (c - 1) NP ISOLKS),
// the nodal sheets SHEND (N + (c - 1) NP), stretch levels LEVND(NDC, NP)
// (three directions) and shear levels SHLND(NP), and calls once per pass;
// the pass with IPASS >= NPASS averages.
//
// At each point (R outer, S middle, T inner at +-0.5773502588272095):
// FUNH3S (IREF = ISOLKS) gives H, CDER, BCUR and GRDDEF; FIBFRM the frame
// ef, en, es' from the interpolated nodal fibre and sheet carried by F; the
// strain BCUR UEL (taken on the current coordinates) turned into the frame
// by VOIGT6 gives the stretches 1 + e'(d); gamma_K = |d(D(IA) . u) / d
// D(IB)| (TRIPRD) for (IA, IB) = (1, 2), (2, 1), (2, 3), (3, 2), (1, 3),
// (3, 1), on shear curve K, or (1, 2, 3, 3, 1, 2)(K) when NCOMPONSH = 3.
// With IHYSTN = 1 a stretch below 1 by more than 1.0E-6 counts as 2 -
// stretch. Point g goes to the node at position (8, 4, 2, 6, 7, 3, 1, 5)(g)
// of its element (not always the nearest corner), whose levels it uses.
//
// Refusals before any element (message, EXIT_INPUT): NDIM other than 8,
// ISOLKS < 1 (GRDDEF would never be formed), IFIBIN other than 2 (no nodal
// frame), NDC < 3, with the stretch flag NCURVESTR above 6 or LD below
// NCURVESTR + 1, an element node outside 1..NP; during the loop a point
// whose nodal fibre or sheet interpolates to zero, or whose two are
// parallel, stops naming the element and the point (EXIT_INPUT). A bad
// Jacobian writes FUNH3S's messages and the computation goes on.
// Static element and point arrays; no allocation; not reentrant.
#pragma once
#include <cstdint>

namespace golt {

struct HOLZ3DArgs {
  std::int32_t* A = nullptr;             // 1  work array of the material (null: the program's)
  const double* U = nullptr;             // 2  U(NDC, NP)
  const double* CORD = nullptr;          // 3  CORD(3, NP)
  const std::int32_t* NEL = nullptr;     // 4  NEL(NDIM + 1, NET)
  double* SLF = nullptr;                 // 5  (NP)
  double* SLS = nullptr;                 // 6  (NP), the stretch of direction 2
  double* SGM = nullptr;                 // 7  (NP)
  std::int32_t* NCNT = nullptr;          // 8  (NP)
  const double* FIBND = nullptr;         // 9  (3 NP ISOLKS)
  const double* SHEND = nullptr;         // 10 (3 NP)
  double* FAC1 = nullptr;                // 11 FAC1(LD, NP)
  double* FAC2 = nullptr;                // 12
  double* FAC3 = nullptr;                // 13
  double* SHF = nullptr;                 // 14 SHF(2, NP, 6)
  const std::int32_t* LEVND = nullptr;   // 15 LEVND(NDC, NP)
  const std::int32_t* SHLND = nullptr;   // 16 SHLND(NP)
  std::int32_t NET = 0;                  // 17
  std::int32_t NP = 0;                   // 18
  std::int32_t NDIM = 8;                 // 19
  std::int32_t NDC = 3;                  // 20
  std::int32_t IPASS = 0;                // 21
  std::int32_t NPASS = 0;                // 22
  std::int32_t IIZLAZ = 56;              // 23 listing unit
  std::int32_t KSTEP = 0;                // 24
  std::int32_t LD = 0;                   // 25
};

void HOLZ3D(HOLZ3DArgs& a);

}  // namespace golt
