// KIN2D4 and HOLZ2D, the older plane heart-muscle element (see the header).
#include "solid/material/older_plane_element.hpp"

#include <cmath>
#include <string>

#include "base/platform/format.hpp"
#include "base/platform/stop.hpp"
#include "base/platform/units.hpp"
#include "base/utilities.hpp"
#include "elements/kernels/quad2d.hpp"
#include "solid/material/curve_lookups.hpp"
#include "solid/material/material_input.hpp"
#include "solid/material/material_records.hpp"
#include "solid/material/older_factors.hpp"
#include "solid/material/older_nodal_sums.hpp"
#include "solid/model/element_loop_parts.hpp"
#include "solid/model/solid_records.hpp"
#include "solid/muscle/frame_routines.hpp"

namespace golt {

namespace {

// Walks the quadrilaterals once per call and turns nodal displacements into stretches and shear
// amounts at four Gauss points each, adding every point to the caller's nodal sums at once. HOLZ2D
// checks sizes and node numbers first, because the indexing in its loop has no checks of its own.
// KIN2D4 leaves the derivatives in its argument but the deformation gradient in the shared SOLCOM,
// where the next point overwrites it, so a point must be finished before the next begins.
// Averaging waits until the last element has contributed.
[[noreturn]] void refuse(const char* routine, const std::string& what) {
  fatal(std::string(" ") + routine + ": " + what, EXIT_INPUT);
}

// 1.0E-6 held in single precision: the mirroring tolerance of the plane element.
constexpr double MIRROR_TOL_2D = 9.999999974752427e-7;
constexpr double GAUSS_2D = 0.577350269189626;
constexpr int LISTING = 56;

}  // namespace

// Forms the current Jacobian from the derivatives in R and S, then the reference one if ISOLKS >=
// 1, and from these the gradient, the x and y derivatives and B. The divisions by both
// determinants happen before the caller can test them, so DET and DET0 must be checked before the
// other results are used.
void KIN2D4(KIN2D4Point& p) {
  const std::int32_t n = p.NDIM;
  // The upper bound keeps the shape functions and the B and BT loops inside arrays sized for 9
  // nodes.
  if (n < 4 || n > KIN2D4_MAX_NODES)
    refuse("KIN2D4", "NDIM = " + std::to_string(n) + ": the quadrilateral has 4 to 9 nodes");
  quad_shape(p.R, p.S, n, QuadSet::Serendip8, p.H, p.DNDR, p.DNDS);
  const double xr = SKALPR(p.DNDR, p.XC, n), yr = SKALPR(p.DNDR, p.YC, n);
  const double xs = SKALPR(p.DNDS, p.XC, n), ys = SKALPR(p.DNDS, p.YC, n);
  p.DET = xr * ys - yr * xs;
  if (p.DET < 0.0) {
    fio::write_free(fio::CONSOLE_OUT, {"DETERMINANTA MANJA OD NULE!!!"});
    fio::write_free(fio::CONSOLE_OUT, {"ZA ELEMENT BROJ", p.IEL});
  }
  p.DET0 = 0.0;
  if (SOLSEG.ISOLKS >= 1) {
    const double XR = SKALPR(p.DNDR, p.XR, n), YR = SKALPR(p.DNDR, p.YR, n);
    const double XS = SKALPR(p.DNDS, p.XR, n), YS = SKALPR(p.DNDS, p.YR, n);
    const double d0 = XR * YS - YR * XS;
    p.DET0 = d0;
    // Entry (i, j) is the derivative of current coordinate j by reference coordinate i, the
    // transpose of the usual F. A shear x = X + 0.75 Y gives GRDDF2(2, 1) = 0.75 and GRDDF2(1, 2)
    // = 0.
    SOLCOM.GRDDF2(1, 1) = (YS * xr - YR * xs) / d0;
    SOLCOM.GRDDF2(1, 2) = (YS * yr - YR * ys) / d0;
    SOLCOM.GRDDF2(2, 1) = (XR * xs - XS * xr) / d0;
    SOLCOM.GRDDF2(2, 2) = (XR * ys - XS * yr) / d0;
  }
  for (int k = 0; k < n; ++k) {
    p.DNDX[k] = (ys * p.DNDR[k] - yr * p.DNDS[k]) / p.DET;
    p.DNDY[k] = (xr * p.DNDS[k] - xs * p.DNDR[k]) / p.DET;
  }
  // Must precede the B loop, whose hoop row divides by RAD when IAX = 1.
  if (p.IAX == 1) p.RAD = SKALPR(p.H, p.YC, n);
  const int nd = 2 * n;
  for (int k = 0; k < n; ++k) {
    double* cx = p.B + 4 * (2 * k);
    double* cy = p.B + 4 * (2 * k + 1);
    // Node k owns columns 2k (x displacement) and 2k + 1 (y displacement). Only the entries that
    // can be nonzero are written; the others keep the zeros B was initialised with.
    cx[0] = p.DNDX[k];
    cx[2] = p.DNDY[k];
    cy[1] = p.DNDY[k];
    cy[2] = p.DNDX[k];
    cy[3] = p.IAX == 1 ? p.H[k] / p.RAD : 0.0;
  }
  // BT has 2n rows for the actual node count, not for the maximum. With n = 4, row 2 and column 5
  // of B go from B[22] to BT[21].
  for (int c = 0; c < nd; ++c)
    for (int r = 0; r < 4; ++r) p.BT[c + nd * r] = p.B[r + 4 * c];
}

void HOLZ2D(HOLZ2DArgs& a) {
  static constexpr const char* R = "HOLZ2D";
  const OlderFlags flags = older_flags(a.KSTEP);
  const std::int32_t isolks = SOLSEG.ISOLKS;
  if (a.NDIM != 4) refuse(R, "NDIM = " + std::to_string(a.NDIM) + ": the element arrays hold 4 nodes");
  if (isolks < 1)
    refuse(R, "ISOLKS = " + std::to_string(isolks) +
                  ": the deformation gradient GRDDF2 is formed only with ISOLKS >= 1");
  // The loop reads rows 1 and 2 of U for every node and, with the stretch flag, the same rows of
  // LEVND.
  if (a.NDC < 2) refuse(R, "NDC = " + std::to_string(a.NDC) + ": U and LEVND need two rows");
  if (flags.stretch && HOLZMT.NCURVESTR > OLDER_CURVES)
    refuse(R, "NCURVESTR = " + std::to_string(HOLZMT.NCURVESTR) + ": a point holds the factors of 6 curves");
  if (flags.stretch && a.LD < HOLZMT.NCURVESTR + 1)
    refuse(R, "LD = " + std::to_string(a.LD) + ": FACF and FACS need NCURVESTR + 1 = " +
                  std::to_string(HOLZMT.NCURVESTR + 1) + " rows");
  older_check_element_nodes(R, a.NEL, 4, 5, a.NET, a.NP);

  const HolzArrays m = holz_arrays(a.A, 1);
  OlderNodalSums sums;
  sums.SLF = a.SLF;
  sums.SLS = a.SLS;
  sums.SGM = a.SGM;
  sums.NCNT = a.NCNT;
  sums.FAC[0] = a.FACF;
  sums.FAC[1] = a.FACS;
  sums.NDIR = 2;
  sums.LD = a.LD;
  sums.SHF = a.SHF;
  sums.NSHEAR = 2;
  sums.NP = a.NP;

  // Coordinates (4, 2), x then y: the element's size for the point check.
  static double CUR[8], REF[8], UE[8], FX[4], FY[4];
  double* const XC = CUR;
  double* const YC = CUR + 4;
  double* const XR = REF;
  double* const YR = REF + 4;
  static KIN2D4Point kin;
  static OlderPoint pt;
  // Tied to the loop order below, R outer and S inner: swapping the loops without changing this
  // table would send points 2 and 3 to each other's corners. It is a permutation, so each element
  // adds exactly one point to each of its corners.
  static constexpr int PAIRED[4] = {3, 2, 4, 1};  // corner nearest to point g
  const double* U = a.U;
  const std::int64_t ndc = a.NDC, np = a.NP;
  for (std::int32_t e = 1; e <= a.NET; ++e) {
    const std::int32_t* nodes = a.NEL + 5 * static_cast<std::int64_t>(e - 1);
    for (int k = 0; k < 4; ++k) {
      const std::int64_t N = nodes[k] - 1;
      XR[k] = a.CORD[3 * N];
      YR[k] = a.CORD[3 * N + 1];
      // UE alternates x and y per node, while the coordinates are stored as all x, then all y.
      // CORD has three rows even here, and its third is skipped.
      UE[2 * k] = U[ndc * N];
      UE[2 * k + 1] = U[ndc * N + 1];
      XC[k] = XR[k] + UE[2 * k];
      YC[k] = YR[k] + UE[2 * k + 1];
      FX[k] = a.FIBND[N];
      FY[k] = a.FIBND[N + np * isolks];
    }
    const double ref_extent = solidloop::element_extent(REF, 4, 4, 2);
    const double cur_extent = solidloop::element_extent(CUR, 4, 4, 2);
    int g = 0;
    for (double r : {-GAUSS_2D, GAUSS_2D})
      for (double s : {-GAUSS_2D, GAUSS_2D}) {
        // The increment leaves g counted from 1, as the messages of older_point_check below need
        // it.
        const std::int32_t n = nodes[PAIRED[g++] - 1];
        kin.R = r;
        kin.S = s;
        kin.XC = XC;
        kin.YC = YC;
        kin.XR = XR;
        kin.YR = YR;
        kin.NDIM = 4;
        kin.IAX = 0;
        kin.IEL = e;
        KIN2D4(kin);
        // A flat reference element has no deformation gradient, a collapsed
        // current one no derivatives (an inverted one, DET < 0, goes on
        // after KIN2D4's message), a zero fibre no direction: each would
        // hand on non-finite stretches and shear amounts.
        older_point_check(R, e, g, older_element_fault(kin.DET0, ref_extent, kin.DET, cur_extent, 2));
        // Reference fibre, carried by F: e_j = sum_i GRDDF2(i, j) f_i.
        double f[2] = {SKALPR(kin.H, FX, 4), SKALPR(kin.H, FY, 4)};
        const double lf0 = std::hypot(f[0], f[1]);
        // The negated comparison catches a NaN length as well as zero; isfinite catches an
        // infinite one.
        if (!(lf0 > 0.0) || !std::isfinite(lf0)) older_point_check(R, e, g, FRAME_ZERO_FIBRE);
        f[0] /= lf0;
        f[1] /= lf0;
        // Sums over the first index because GRDDF2 is transposed. With the 0.75 shear, the fibre
        // (0, 1) becomes (0.75, 1), so lambda_f = 1.25 and ef = (0.6, 0.8).
        auto carry = [](const double* d, double* out) {
          out[0] = SOLCOM.GRDDF2(1, 1) * d[0] + SOLCOM.GRDDF2(2, 1) * d[1];
          out[1] = SOLCOM.GRDDF2(1, 2) * d[0] + SOLCOM.GRDDF2(2, 2) * d[1];
        };
        double ef[2];
        carry(f, ef);
        double lambda_f = std::hypot(ef[0], ef[1]);
        // Both determinants have passed the check, so the gradient is invertible and a unit fibre
        // cannot be carried to zero length.
        ef[0] /= lambda_f;
        ef[1] /= lambda_f;
        pt.lambda[0] = lambda_f;
        // Leaves before any mirroring, so without hysteresis SLF collects the true stretch, also
        // below 1.
        if (SOLCOM.IHYSTN != 1) {
          older_add_point(sums, n, pt, flags);
          continue;
        }
        // A quarter turn of ef: (0.6, 0.8) gives m = (-0.8, 0.6). The 0.75 shear carries this to
        // (-0.35, 0.6), of length about 0.695, which is mirrored to about 1.305.
        const double mm[2] = {-ef[1], ef[0]};
        double fm[2];
        carry(mm, fm);
        const double lambda_s = older_mirror(std::hypot(fm[0], fm[1]), MIRROR_TOL_2D);
        lambda_f = older_mirror(lambda_f, MIRROR_TOL_2D);
        pt.lambda[0] = lambda_f;
        pt.lambda[1] = lambda_s;
        const std::int64_t at = ndc * (n - 1);
        if (flags.stretch) {
          // HOLZSTRESS takes three directions; the plane element has two, so the cross-fibre level
          // and stretch fill the third place too, and that direction's factors are dropped.
          const std::int32_t level[3] = {a.LEVND[at], a.LEVND[at + 1], a.LEVND[at + 1]};
          double unused[OLDER_CURVES];
          HOLZSTRESS(m.NCURV, m.STRL, m.STRR, m.NPSTL, m.NPSTR, 0.0, level, lambda_f, lambda_s, lambda_s, pt.F[0],
                     pt.F[1], unused, LISTING, 1, 0.0);
          HOLZSTRESS(m.NCURV, m.STRL, m.STRR, m.NPSTL, m.NPSTR, 0.0, level, lambda_f, lambda_s, lambda_s, pt.F[0],
                     pt.F[1], unused, LISTING, 2, 0.0);
        }
        for (int K = 1; K <= 2; ++K) {
          // K = 1 (and every K with one shear curve): along m of the
          // displacement along ef; K = 2: along ef of the displacement along m.
          const bool first = HOLZMT.NCOMPONSH == 1 || K == 1;
          // With NCOMPONSH = 1 both passes give the same gamma on curve 1, so SGM receives that
          // gamma itself; otherwise K = 2 swaps the two directions and uses curve 2.
          const std::int32_t J = HOLZMT.NCOMPONSH == 1 ? 1 : K;
          const double gamma = first ? plane_shear_amount(mm, ef, kin.DNDX, kin.DNDY, UE, 4)
                                     : plane_shear_amount(ef, mm, kin.DNDX, kin.DNDY, UE, 4);
          pt.gamma[K - 1] = gamma;
          if (flags.shear) CURLK2(m.SHL, m.SHR, m.NPSHL, m.NPSHR, 0.0, gamma, pt.shear_factor[K - 1], a.SHLND[n - 1], J);
        }
        older_add_point(sums, n, pt, flags);
      }
  }
  // Neighbouring elements add to the same nodes, so no node's sum is complete before the element
  // loop ends.
  if (a.IPASS >= a.NPASS) older_average(sums, flags);
}

}  // namespace golt
