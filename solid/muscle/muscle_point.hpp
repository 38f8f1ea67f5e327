// The heart-muscle element at one Gauss point: HOLZGP for the 8-node
// hexahedron (kernel FUNH3S, solid_hexahedron.hpp) and INTGKM for the 4-node
// tetrahedron (kernel SOLTT1, tet_kinematics.hpp). One algorithm on the two
// kernels; the element loops MUSLP and SOLLPH (muscle_loops.hpp) call them.
//
// The point is integrated over the current configuration. With DET the
// current Jacobian determinant (the tetrahedron's including 1/6) and WDET =
// W DET:
//   1. the kernel gives H, CDER, BCUR, DET and leaves GRDDEF, DERREF, BREF in
//      KINPNT; a current or reference determinant that is not positive stops
//      the run naming the element (FUNH3S with ISTOP = 1);
//   2. FIBDIR (frame_routines.hpp) builds the frame (f, n, s) and the mirrored
//      stretches; a zero fibre or sheet direction stops naming the element;
//   3. TVOIGT = VOIGT6(f, n, s), FRMDEF = rows f, n, s, FRM0 = rows FIB0,
//      NOR0, SHE0 (HOLZMT);
//   4. EPSLIN = BREF UEL, BROT = TVOIGT BCUR, BFRM rows 1-3 = BROT rows 1-3;
//   5. IPENALTYH < 0: the deviatoric normal rows of BDEV from the diagonal
//      entries of BROT (2/3, -1/3 in single precision), row 10 the sum of
//      BROT rows 1-3;
//   6. the sheet stretch damped: d = LS - 1, c = 0.3 when d < 0.2 or
//      0.4 < d <= 0.6, else 0.5, LS = 1 + c d (single-precision constants);
//   7. ratios RATN = LN / LF, RATSHE = LS / LF; with IRATIO = 1 measured from
//      1 ((L - 1) / (LF - 1), both 1 when |LF - 1| < 1.0E-6), a ratio below
//      1.0E-6 in magnitude becomes 1;
//   8-10. the stretch law (stress_laws.hpp) for the fibre, normal and sheet
//      axes at the point's levels LEVPT(1..3, IPT) (MIXHOLZ = 2: the sheet
//      takes 1 - EPSLIN(1) - EPSLIN(2), mirrored likewise); a flagged axis
//      has its stress negated; DT9(1..3), SIG9(1..3);
//   11. IPENALTYH = -1: DDEV(i, k) = (delta_ik - 1/3) E_k;
//   12. shear: pair i = 1..6 of the axis pairs 12, 21, 23, 32, 13, 31 takes
//      curve k = i, or with NCOMPONSH = 3 the i-th of (1, 2, 3, 3, 1, 2), at
//      level LEVSH(IPT) (HOLZSTRESS3DSH); its stress, modulus and strain row
//      go to slot 3 + i of SIG9, DT9 and BFRM (and BDEV when IPENALTYH < 0),
//      for every NCOMPONSH and IPENALTYH, so that no slot keeps a value of an
//      earlier point and every pair reaches the element;
//   13. IPENALTYH = -1: the compressibility curve (SHRLKP) gives the mean
//      stress and K at EVOLUM (ICOMPRESH <= 0: K a coefficient, below 1.0E-8
//      taken as 10, times the mean normal modulus); skef += WDET BDEV^T W
//      (INTGKR, 10 rows), FE -= WDET BDEV^T SIGDEV; otherwise skef += WDET
//      BFRM^T diag(DT9(1..9)) BFRM (INTGKA), FE -= WDET BFRM^T SIG9;
//      rows and columns without an equation (lm2 = 0) untouched;
//   14. IACTIV >= 1 (SOLACT): ACTFIB (active_fibre.hpp) adds its packed
//      tangent to both halves of skef and its vector to FE;
//   INTGKM only, IPENALTYH >= 1: the point penalty KP(3(a-1)+i, 3(b-1)+j) =
//      PENALTYFAH WDET CDER(i, a) CDER(j, b), skef += KP, FE -= KP UELP
//      (every row);
//   15. IPENALTYH = -2: skef made exactly symmetric.
// Hysteretic material (ISTRTYPE or ISHRTYPE = 1): the point's factors are
// copied from slot NODHIS of the caller's arrays (HOLZMT LCFACF, LCFACN,
// LCFACS with NCFSLT values a slot, COPY3C; LSFAC with NSFSTR slots a curve,
// COPY1C); without them, or with ILOADH of SOLCOM not 1 or 2, the run stops.
// TACT is set to 0 (the loop's own activation time; no time record is
// kept); the caller's TIME is never written.
//
// Stops (status EXIT_INPUT for the set-up, EXIT_FATAL for the element):
// NNODE other than 8 (HOLZGP) or 4 (INTGKM), ND != 3 NNODE, IPT or the
// levels outside their ranges (inside the laws). Static work storage sized
// for 24 degrees of freedom, no allocation; not reentrant.
#pragma once
#include <cstdint>

namespace golt {

// Arguments of HOLZGP (30) and INTGKM (29), by name; the argument numbers
// of HOLZGP / INTGKM in brackets. Unread positions are not fields.
struct MusclePointArgs {
  std::int32_t* A = nullptr;            // [1/1] work array (material curves); null: the program's
  const double* XCUR = nullptr;         // [2/2] XCUR(21, 3) current coordinates
  const double* XREF = nullptr;         // [3/3] XREF(8, 3) reference coordinates
  const std::int32_t* NEL = nullptr;    // [4/-] element table (FUNH3S's messages)
  std::int32_t LDNEL = 0;               //       its words per row
  const double* UEL = nullptr;          // [5/4] UEL(ND) displacements
  const double* UELP = nullptr;         // [6/5] UELP(ND) velocities (INTGKM's penalty)
  double* skef = nullptr;               // [7/6] skef(ND, ND), in/out
  const double* RG = nullptr;           // [8/7] handed on, not read
  double* FE = nullptr;                 // [9/8] FE(ND), in/out
  const double* FIBN = nullptr;         // [10/9] FIBN(8, 3)
  const double* SHEN = nullptr;         // [11/10] SHEN(8, 3)
  const std::int32_t* LEVPT = nullptr;  // [12/11] LEVPT(3, NNODE) stretch levels
  const std::int32_t* LEVSH = nullptr;  // [13/12] LEVSH(NNODE) shear levels
  const std::int32_t* lm2 = nullptr;    // [14/13] lm2(ND) equation numbers
  double R = 0.0, S = 0.0, T = 0.0;     // [15-17/14-16] the point
  double W = 0.0;                       // [18/17] weight
  std::int32_t IEL = 0;                 // [19/18] element number
  double FACTOR = 0.0;                  // [-/19] the loop's matrix factor, not read
  double TACT = 0.0;                    // [-/22] out: activation time, 0
  std::int32_t IOUT = 56;               // [24/23] listing unit
  std::int32_t NNODE = 0;               // [25/24]
  std::int32_t ND = 0;                  // [26/25]
  std::int32_t IPT = 0;                 // [27/26] point number, 1-based
  std::int32_t NODHIS = 0;              // [28/27] slot of the hysteresis factors
  std::int32_t MODE = 4;                // [-/29] SOLTT1's mode
};

void HOLZGP(MusclePointArgs& a);
void INTGKM(MusclePointArgs& a);

// Stops (EXIT_INPUT, naming `who`) when no material has been read into
// HOLZMT (HOLZIN) or a hysteretic material lacks its factor arrays, ILOADH
// or its slot lengths.
void check_muscle_material(const char* who);

}  // namespace golt
