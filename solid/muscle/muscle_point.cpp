// HOLZGP and INTGKM: one Gauss-point algorithm on two kernels (see the
// header for the steps).
#include "solid/muscle/muscle_point.hpp"

#include <cmath>
#include <string>

#include "base/platform/stop.hpp"
#include "base/work_array.hpp"
#include "elements/spatial/matrix_products.hpp"
#include "solid/material/curve_lookups.hpp"
#include "solid/material/material_input.hpp"
#include "solid/material/material_records.hpp"
#include "solid/material/solid_hexahedron.hpp"
#include "solid/material/stress_laws.hpp"
#include "solid/model/element_loop_parts.hpp"
#include "solid/model/solid_records.hpp"
#include "solid/muscle/active_fibre.hpp"
#include "solid/muscle/frame_routines.hpp"
#include "solid/muscle/tet_kinematics.hpp"

namespace golt {

namespace {

// These are single-precision values widened to double. Twice THIRD equals TWO_THIRDS exactly, so
// one 2/3 factor and two -1/3 factors cancel in a column of deviatoric rows.
constexpr double TWO_THIRDS = 0.6666666865348816;
constexpr double THIRD = 0.3333333432674408;
constexpr double SMALL = 9.999999974752427e-7;   // 1.0E-6 in single precision
constexpr double TINY_K = 9.99999993922529e-9;   // 1.0E-8 in single precision
constexpr double D02 = 0.20000000298023224, D04 = 0.4000000059604645, D06 = 0.6000000238418579;
constexpr double C03 = 0.30000001192092896;
constexpr int MAXND = 24;

enum class Kernel { Hexahedron, Tetrahedron };

// Scratch of the point, rebuilt at every call.
struct PointWork {
  double BCUR[6 * MAXND];
  double H[22], H2[22];
  double CDER[3 * 21];
  double TVOIGT[36], FRMDEF[9];
  double EPSLIN[6];
  double BROT[6 * MAXND];
  double BDEV[10 * MAXND];
  double SIGDEV[10];
  double DDEV[9];
  double WORK[10 * MAXND];
  double GSH[6][3 * 8];
  double CFAC[6 * 3];
  double SFAC[2 * 6];
  double FA[MAXND];
  double KA[MAXND * (MAXND + 1) / 2];
  double KP[12 * 12];
  SolidHexPoint hex;
};
PointWork pw;

// Axis pairs of the shear components and the curve of each pair when the
// material has three shear curves.
constexpr int PAIR_A[6] = {1, 2, 2, 3, 1, 3};
constexpr int PAIR_B[6] = {2, 1, 3, 2, 3, 1};
// The two orders of a pair need not share a curve: 12 takes curve 1 and 21 curve 2, while 23 and
// 32 both take curve 3.
constexpr int CURVE_OF_THREE[6] = {1, 2, 3, 3, 1, 2};

// L is a 1-based address in 32-bit words, whatever T is: at<double>(A, 5) points 16 bytes past A.
template <class T>
T* at(std::int32_t* A, std::int32_t L) {
  return reinterpret_cast<T*>(A + (L - 1));
}

[[noreturn]] void element_stop(const char* who, std::int32_t IEL, const std::string& what) {
  fatal(std::string(who) + ": ELEMENT " + std::to_string(IEL) + ": " + what, EXIT_FATAL);
}

// Step 1 by the kernel of the element.
double point_kinematics(Kernel kind, const char* who, MusclePointArgs& a) {
  for (int q = 0; q < 6 * a.ND; ++q) pw.BCUR[q] = 0.0;
  double det = 0.0;
  if (kind == Kernel::Tetrahedron) {
    double detref = 0.0;
    // Both determinants are tested below as a negated >=. A comparison with NaN is false, so a
    // ratio that is not a number stops the run just as a flat element does.
    SOLTT1(a.R, a.S, a.T, a.XCUR, a.XREF, pw.H, pw.BCUR, a.NNODE, det, pw.CDER, pw.H2, a.MODE, &detref);
    // Relative to the element's size, current and reference: a sound
    // element in any unit passes, a flat one does not.
    if (!(solidloop::relative_det(det, solidloop::element_extent(a.XCUR, 21, a.NNODE, 3), 3) >=
          solidloop::DET_REL) ||
        !(solidloop::relative_det(detref, solidloop::element_extent(a.XREF, 8, a.NNODE, 3), 3) >=
          solidloop::DET_REL))
      element_stop(who, a.IEL,
                   "JACOBIAN DETERMINANT NOT POSITIVE (CURRENT " + std::to_string(det) + ", REFERENCE " +
                       std::to_string(detref) + ")");
    return det;
  }
  // FUNH3S works on a record of its own. Its results are copied to pw afterwards, so that the
  // later steps read the same arrays whichever kernel ran.
  SolidHexPoint& p = pw.hex;
  p.R = a.R, p.S = a.S, p.T = a.T;
  p.XCUR = a.XCUR;
  p.XREF = a.XREF;
  p.KFIX = 0;
  p.IEL = a.IEL;
  p.NDIM = 8;
  p.IIZLAZ = a.IOUT;
  p.NEL = a.NEL;
  p.LDNEL = a.LDNEL;
  p.IREF = 1;
  p.ISTOP = 1;
  for (int q = 0; q < 6 * a.ND; ++q) p.BCUR[q] = 0.0;
  FUNH3S(p);
  for (int q = 0; q < 6 * a.ND; ++q) pw.BCUR[q] = p.BCUR[q];
  for (int k = 0; k < 8; ++k) pw.H[k] = p.H[k];
  for (int q = 0; q < 24; ++q) pw.CDER[q] = p.CDER[q];
  return p.DET;
}

// The hysteresis factors of the point, from the caller's slot NODHIS.
void fill_factors(std::int32_t* A, std::int32_t NODHIS) {
  const HOLZMT_t& m = HOLZMT;
  if (m.ISTRTYPE == 1)
    COPY3C(at<double>(A, m.LCFACF), at<double>(A, m.LCFACN), at<double>(A, m.LCFACS), pw.CFAC, NODHIS, 0,
           m.NCFSLT);
  if (NODHIS < 1 || (m.ISHRTYPE == 1 && NODHIS > m.NSFSTR))
    fatal("MUSCLE POINT: HYSTERESIS SLOT " + std::to_string(NODHIS) + " OUTSIDE 1.." + std::to_string(m.NSFSTR) +
              " (NSFSTR)",
          EXIT_INPUT);
  if (m.ISHRTYPE == 1) COPY1C(at<double>(A, m.LSFAC), pw.SFAC, NODHIS, m.NSFSTR, m.NCOMPONSH);
}

// Adds the point's share to skef and FE, so the caller clears both once per element, not per
// point. Shared records fix the order of the steps: the kernel fills KINPNT before the frame is
// built, the frame gives the rotations, and the two laws fill SIG9, DT9 and the strain rows before
// the integration reads them.
void muscle_point(Kernel kind, MusclePointArgs& a) {
  const char* who = kind == Kernel::Tetrahedron ? "INTGKM" : "HOLZGP";
  const int want = kind == Kernel::Tetrahedron ? 4 : 8;
  if (a.NNODE != want || a.ND != 3 * a.NNODE)
    fatal(std::string(who) + ": NNODE = " + std::to_string(a.NNODE) + ", ND = " + std::to_string(a.ND) +
              "; THE ELEMENT HAS " + std::to_string(want) + " NODES",
          EXIT_INPUT);
  if (a.IPT < 1 || a.IPT > a.NNODE)
    fatal(std::string(who) + ": POINT " + std::to_string(a.IPT) + " READS THE LEVELS OF NODE 1 TO " +
              std::to_string(a.NNODE),
          EXIT_INPUT);
  check_muscle_material(who);
  std::int32_t* A = a.A != nullptr ? a.A : workar().base;
  const HolzArrays mat = holz_arrays(A, 1);
  HOLZMT_t& m = HOLZMT;
  const int nd = a.ND;
  const int nn = a.NNODE;
  a.TACT = 0.0;

  // 1. Kinematics.
  const double det = point_kinematics(kind, who, a);
  const double wdet = a.W * det;

  // 2. Frame and stretches.
  double f[3], n[3], s[3], LF = 0.0, LN = 0.0, LS = 0.0;
  std::int32_t IFF = 0, IFN = 0, IFS = 0;
  // FIBDIR reads the deformation gradient the kernel has just left in KINPNT, so it cannot run
  // before step 1. IFF, IFN and IFS tell which axes were mirrored; step 10 turns them into signs.
  const int fault = FIBDIR(a.FIBN, a.SHEN, KINPNT.GRDDEF_, pw.H, f, n, s, LF, LN, LS, IFF, IFN, IFS, 16);
  if (fault != FRAME_OK) element_stop(who, a.IEL, frame_fault_text(fault));
  KINPNT.ALAMDAF3D = LF;

  // 3. Rotations.
  VOIGT6(pw.TVOIGT, f[0], f[1], f[2], n[0], n[1], n[2], s[0], s[1], s[2], a.IOUT);
  MAT3X3(pw.FRMDEF, f[0], f[1], f[2], n[0], n[1], n[2], s[0], s[1], s[2]);
  MAT3X3(m.FRM0_, m.FIB0[0], m.FIB0[1], m.FIB0[2], m.NOR0[0], m.NOR0[1], m.NOR0[2], m.SHE0[0], m.SHE0[1],
         m.SHE0[2]);

  // 4. Strains.
  MULTPC(KINPNT.BREF_, a.UEL, pw.EPSLIN, 6, nd, nd, 1, a.IOUT);
  // BROT holds the strain rows turned into the fibre frame. Its three normal rows go to BFRM here;
  // rows 4 to 9 of BFRM come from the shear law in step 12.
  MULTPC(pw.TVOIGT, pw.BCUR, pw.BROT, 6, 6, 6, nd, a.IOUT);
  for (int c = 1; c <= nd; ++c)
    for (int r = 1; r <= 3; ++r) m.BFRM(r, c) = pw.BROT[(r - 1) + 6 * (c - 1)];

  // 5. Deviatoric normal rows from the diagonal entries of BROT.
  const bool deviatoric = m.IPENALTYH < 0;
  auto bdev = [](int r, int c) -> double& { return pw.BDEV[(r - 1) + 10 * (c - 1)]; };
  auto brot = [](int r, int c) { return pw.BROT[(r - 1) + 6 * (c - 1)]; };
  if (deviatoric) {
    for (int q = 0; q < 10 * nd; ++q) pw.BDEV[q] = 0.0;
    const double row[3][3] = {{TWO_THIRDS, -THIRD, -THIRD}, {-THIRD, TWO_THIRDS, -THIRD}, {-THIRD, -THIRD, TWO_THIRDS}};
    for (int node = 1; node <= nn; ++node)
      for (int d = 0; d < 3; ++d) {
        // Column c belongs to direction d of the node, and just the BROT entry on that same axis
        // is spread. For node 2 and d = 0, c is 4, and BROT(1, 4) = 0.3 gives about 0.2, -0.1,
        // -0.1 in rows 1 to 3.
        const int c = 3 * node - 2 + d;
        for (int r = 1; r <= 3; ++r) bdev(r, c) = row[d][r - 1] * brot(d + 1, c);
      }
    // Unlike the rows above, row 10 takes all three normal entries of the column. It pairs with
    // the mean stress in SIGDEV[9] and with K in DT9[9].
    for (int c = 1; c <= nd; ++c) bdev(10, c) = brot(1, c) + brot(2, c) + brot(3, c);
  }

  // 6. Sheet stretch damping.
  {
    const double d = LS - 1.0;
    // Compression falls in the first range, since d is then negative. LS = 0.9 becomes 0.97, LS =
    // 1.1 becomes 1.03 and LS = 1.3, between the ranges, becomes 1.15. The ratios of step 7 use
    // the damped value.
    const double c = (d < D02 || (d > D04 && d <= D06)) ? C03 : 0.5;
    LS = 1.0 + c * d;
  }

  // 7. Ratios.
  double RATN = LN / LF, RATSHE = LS / LF;
  if (m.IRATIO == 1) {
    const double den = LF - 1.0;
    // With LF = 1.1 and LN = 1.05 the ratio is 0.5. Near LF = 1 the divisor vanishes, so the
    // quotient would grow without bound.
    if (std::fabs(den) >= SMALL) {
      RATN = (LN - 1.0) / den;
      RATSHE = (LS - 1.0) / den;
    } else {
      RATN = RATSHE = 1.0;
    }
    // A normal stretch of exactly 1 gives the ratio 0, which is replaced before the law sees it.
    if (std::fabs(RATN) < SMALL) RATN = 1.0;
    if (std::fabs(RATSHE) < SMALL) RATSHE = 1.0;
  }

  // 8-9. Stretch law.
  const bool hysteretic = m.ISTRTYPE == 1 || m.ISHRTYPE == 1;
  if (hysteretic) fill_factors(A, a.NODHIS);
  HOLZSTRESS2D3DArgs law{.NCURV = mat.NCURV, .STRL = mat.STRL, .STRR = mat.STRR, .NPSTL = mat.NPSTL,
                         .NPSTR = mat.NPSTR, .RATIO = mat.RATIO, .CFAC = pw.CFAC,
                         .LEVEL = a.LEVPT + 3 * (a.IPT - 1), .X1 = LF, .X2 = LN, .X3 = LS, .RA = RATN,
                         .RB = RATSHE, .IIZLAZ = a.IOUT};
  if (m.MIXHOLZ == 2) {
    // The sheet value comes from the first two strains in global axes and replaces the damped LS.
    // Strains 0.1 and 0.05 give 0.85, which is mirrored to 1.15 and flagged; 0.1 and -0.3 give
    // 1.2, used as it stands. IFS is set again because the flag from FIBDIR belongs to the
    // replaced stretch.
    double x3 = 1.0 - pw.EPSLIN[0] - pw.EPSLIN[1];
    if (x3 >= 1.0 || 1.0 - x3 <= 1.0e-6) {
      IFS = 0;
    } else {
      x3 = 2.0 - x3;
      IFS = 1;
    }
    law.X3 = x3;
    law.IFIB = 3;
    HOLZSTRESS2D3D(law);
  }
  for (int d = 1; d <= (m.MIXHOLZ == 2 ? 2 : 3); ++d) {
    law.IFIB = d;
    HOLZSTRESS2D3D(law);
  }

  // 10. Signs of the mirrored axes.
  const double SIGMAF = IFF == 1 ? -law.S1 : law.S1;
  const double SIGMAN = IFN == 1 ? -law.S2 : law.S2;
  const double SIGMASHE = IFS == 1 ? -law.S3 : law.S3;
  // The moduli keep their sign on a mirrored axis: a stress -f(2 - x) has the derivative f'(2 -
  // x), because the two minus signs cancel.
  m.DT9[0] = law.T1, m.DT9[1] = law.T2, m.DT9[2] = law.T3;
  m.SIG9[0] = SIGMAF, m.SIG9[1] = SIGMAN, m.SIG9[2] = SIGMASHE;
  for (int i = 3; i < 9; ++i) m.SIG9[i] = 0.0;
  const double EVOLUM = pw.EPSLIN[0] + pw.EPSLIN[1] + pw.EPSLIN[2];

  // 11. Deviatoric tangent.
  if (m.IPENALTYH == -1)
    for (int k = 0; k < 3; ++k)
      for (int i = 0; i < 3; ++i) pw.DDEV[i + 3 * k] = (i == k ? TWO_THIRDS : -THIRD) * m.DT9[k];

  // 12. Shear: pair i into slot 3 + i with the curve of the pair.
  for (int i = 1; i <= 6; ++i) {
    const int k = m.NCOMPONSH == 3 ? CURVE_OF_THREE[i - 1] : i;
    double* gsh = pw.GSH[i - 1];
    for (int q = 0; q < 24; ++q) gsh[q] = 0.0;
    HOLZSTRESS3DSHArgs sh{.SHL = mat.SHL, .SHR = mat.SHR, .NPSHL = mat.NPSHL, .NPSHR = mat.NPSHR,
                          .CF = pw.SFAC, .U = pw.CDER, .E = a.UEL, .F = pw.FRMDEF, .G = gsh,
                          .IIZLAZ = a.IOUT, .L = a.LEVSH[a.IPT - 1], .ISH = k, .IA = PAIR_A[i - 1],
                          .IB = PAIR_B[i - 1], .N = nn};
    HOLZSTRESS3DSH(sh);
    // With i counted from 1, pair 12 fills SIG9[3], the fourth slot. SIGDEV gets the same shear
    // stress, because the mean stress is taken from the normal slots alone.
    m.SIG9[2 + i] = sh.S;
    m.DT9[2 + i] = sh.DS;
    pw.SIGDEV[2 + i] = sh.S;
  }
  // The shear law writes its row at its curve's slot; each pair's own row
  // goes to the pair's slot.
  for (int i = 1; i <= 6; ++i)
    for (int c = 1; c <= nd; ++c) {
      m.BFRM(3 + i, c) = pw.GSH[i - 1][c - 1];
      if (deviatoric) bdev(3 + i, c) = pw.GSH[i - 1][c - 1];
    }

  // 13. Volumetric part and integration.
  if (m.IPENALTYH == -1) {
    double SIGMAM = 0.0, K = 0.0, ev = EVOLUM;
    SHRLKP(mat.COMPC, SIGMAM, m.NPTMAXC, ev, K, 2);
    if (m.ICOMPRESH <= 0) {
      // A curve value of 0 becomes the coefficient 10. With normal moduli 6, 3 and 3, K is then 10
      // times 4 = 40, and EVOLUM = 0.01 gives a mean stress of 0.4 in place of the curve's.
      if (K < TINY_K) K = 10.0;
      K = K * (m.DT9[0] + m.DT9[1] + m.DT9[2]) / 3.0;
      SIGMAM = EVOLUM * K;
    }
    pw.SIGDEV[0] = SIGMAF - SIGMAM;
    pw.SIGDEV[1] = SIGMAN - SIGMAM;
    pw.SIGDEV[2] = SIGMASHE - SIGMAM;
    pw.SIGDEV[9] = SIGMAM;
    m.DT9[9] = K;
    INTGKR(a.skef, pw.BDEV, m.BFRM_, m.DT9, pw.DDEV, pw.WORK, a.lm2, wdet, 10, nd);
    INTEGF(a.RG, a.FE, pw.BDEV, pw.SIGDEV, a.lm2, -wdet, nd, 10);
  } else {
    INTGKA(a.skef, m.BFRM_, m.DT9, pw.WORK, a.lm2, wdet, 9, nd);
    INTEGF(a.RG, a.FE, m.BFRM_, m.SIG9, a.lm2, -wdet, nd, 9);
  }

  // 14. Active fibre stress.
  if (SOLACT.IACTIV >= 1) {
    for (int q = 0; q < nd; ++q) pw.FA[q] = 0.0;
    for (int q = 0; q < nd * (nd + 1) / 2; ++q) pw.KA[q] = 0.0;
    const int afault = ACTFIB(a.RG, pw.FA, pw.KA, pw.BCUR, pw.H, a.lm2, a.FIBN, wdet, nn, 16);
    if (afault != FRAME_OK) element_stop(who, a.IEL, frame_fault_text(afault));
    const double* ka = pw.KA;
    // KA is the upper triangle packed row by row, so one running pointer follows it: with nd = 12
    // the first 12 terms are row 1 and the 13th is (2, 2). The diagonal is added once, the other
    // terms to both halves.
    for (int i = 0; i < nd; ++i)
      for (int j = i; j < nd; ++j, ++ka) {
        a.skef[i + nd * j] += *ka;
        if (j != i) a.skef[j + nd * i] += *ka;
      }
    for (int i = 0; i < nd; ++i) a.FE[i] -= pw.FA[i];
  }

  // The tetrahedron's point penalty.
  if (kind == Kernel::Tetrahedron && m.IPENALTYH >= 1) {
    // KP times UELP is c CDER(i, a) times the velocity divergence at the point. Subtracting that
    // product from FE keeps the residual consistent with the stiffness added here.
    const double c = m.PENALTYFAH * wdet;
    for (int q = 0; q < 144; ++q) pw.KP[q] = 0.0;
    for (int na = 0; na < 4; ++na)
      for (int nb = 0; nb < 4; ++nb)
        for (int i = 0; i < 3; ++i)
          for (int j = 0; j < 3; ++j)
            pw.KP[(3 * na + i) + 12 * (3 * nb + j)] += c * pw.CDER[i + 3 * na] * pw.CDER[j + 3 * nb];
    for (int q = 0; q < 144; ++q) a.skef[q] += pw.KP[q];
    for (int i = 0; i < 12; ++i) {
      double sum = 0.0;
      for (int j = 0; j < 12; ++j) sum += pw.KP[i + 12 * j] * a.UELP[j];
      a.FE[i] -= sum;
    }
  }

  // 15. Symmetric part.
  if (m.IPENALTYH == -2)
    for (int i = 0; i < nd; ++i)
      for (int j = i + 1; j < nd; ++j) {
        const double v = 0.5 * (a.skef[i + nd * j] + a.skef[j + nd * i]);
        a.skef[i + nd * j] = a.skef[j + nd * i] = v;
      }
}

}  // namespace

void check_muscle_material(const char* who) {
  const HOLZMT_t& m = HOLZMT;
  const std::string w(who);
  if (m.NLEVELSTR < 1 || m.NLEVELSH < 1 || m.LNCURV < 1 || m.LSTRL < 1 || m.LNPSTL < 1 || m.LRATIO < 1 ||
      m.LSHRL < 1 || m.LNPSHL < 1)
    fatal(w + ": NO HEART-MUSCLE MATERIAL HAS BEEN READ (HOLZIN)", EXIT_INPUT);
  if (m.IPENALTYH == -1 && (m.LCOMPC < 1 || m.NPTMAXC < 1))
    fatal(w + ": IPENALTYH = -1 NEEDS THE COMPRESSIBILITY CURVE, BUT NPTMAXC = " + std::to_string(m.NPTMAXC),
          EXIT_INPUT);
  if (m.ISTRTYPE != 1 && m.ISHRTYPE != 1) return;
  // Each flag is true when its kind of hysteresis is off, so just the arrays that fill_factors
  // will copy are demanded. The loading regime is required for either kind.
  const bool stretch_ok = m.ISTRTYPE != 1 || (m.LCFACF >= 1 && m.LCFACN >= 1 && m.LCFACS >= 1 &&
                                              m.NCFSLT >= 1 && m.NCFSLT <= HOLZ_FACTOR_CURVES);
  const bool shear_ok = m.ISHRTYPE != 1 || (m.LSFAC >= 1 && m.NSFSTR >= 1);
  const bool regime_ok = SOLCOM.ILOADH == 1 || SOLCOM.ILOADH == 2;
  if (stretch_ok && shear_ok && regime_ok) return;
  fatal(w + ": A HYSTERETIC MATERIAL NEEDS ITS LOADING REGIME AND FACTOR ARRAYS: ILOADH = " +
            std::to_string(SOLCOM.ILOADH) + ", LCFACF/LCFACN/LCFACS = " + std::to_string(m.LCFACF) + "/" +
            std::to_string(m.LCFACN) + "/" + std::to_string(m.LCFACS) + ", NCFSLT = " + std::to_string(m.NCFSLT) +
            ", LSFAC = " + std::to_string(m.LSFAC) + ", NSFSTR = " + std::to_string(m.NSFSTR),
        EXIT_INPUT);
}

void HOLZGP(MusclePointArgs& a) { muscle_point(Kernel::Hexahedron, a); }

void INTGKM(MusclePointArgs& a) { muscle_point(Kernel::Tetrahedron, a); }

}  // namespace golt
