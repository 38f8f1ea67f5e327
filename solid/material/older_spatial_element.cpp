// HOLZ3D, the older spatial heart-muscle element (see the header).
#include "solid/material/older_spatial_element.hpp"

#include <string>

#include "base/platform/stop.hpp"
#include "elements/kernels/gauss_tables.hpp"
#include "elements/spatial/matrix_products.hpp"
#include "solid/material/curve_lookups.hpp"
#include "solid/material/material_input.hpp"
#include "solid/material/material_records.hpp"
#include "solid/material/older_factors.hpp"
#include "solid/material/older_nodal_sums.hpp"
#include "solid/material/solid_hexahedron.hpp"
#include "solid/model/element_loop_parts.hpp"
#include "solid/model/solid_records.hpp"
#include "solid/muscle/frame_routines.hpp"

namespace golt {

namespace {

// Turns the nodal displacements of 8-node hexahedra into three frame stretches and six shear
// amounts at eight Gauss points each, and adds every point to one node's sums. After the checks on
// input sizes and node numbers, each point passes through a fixed chain: FUNH3S supplies the
// kinematics, FIBFRM builds the frame from them, and the strain is rotated into that frame. A
// fault in either of the first two stops the run before its results are used. Hysteresis factors
// follow only under the flags, and averaging comes after the last element.
[[noreturn]] void refuse(const std::string& what) { fatal(" HOLZ3D: " + what, EXIT_INPUT); }

// Applied as a strict limit: 0.95 is read as 1.05, while a stretch short of 1 by less than this
// stays as it is.
constexpr double MIRROR_TOL_3D = 1.0e-6;

}  // namespace

void HOLZ3D(HOLZ3DArgs& a) {
  const OlderFlags flags = older_flags(a.KSTEP);
  const std::int32_t isolks = SOLSEG.ISOLKS;
  if (a.NDIM != 8) refuse("NDIM = " + std::to_string(a.NDIM) + ": the element arrays hold 8 nodes");
  if (isolks < 1)
    refuse("ISOLKS = " + std::to_string(isolks) + ": the deformation gradient GRDDEF is formed only with ISOLKS >= 1");
  if (SOLSEG.IFIBIN != 2)
    refuse("IFIBIN = " + std::to_string(SOLSEG.IFIBIN) + ": the frame needs the nodal fibres and sheets (IFIBIN = 2)");
  if (a.NDC < 3) refuse("NDC = " + std::to_string(a.NDC) + ": U and LEVND need three rows");
  if (flags.stretch && HOLZMT.NCURVESTR > OLDER_CURVES)
    refuse("NCURVESTR = " + std::to_string(HOLZMT.NCURVESTR) + ": a point holds the factors of 6 curves");
  if (flags.stretch && a.LD < HOLZMT.NCURVESTR + 1)
    refuse("LD = " + std::to_string(a.LD) + ": FAC1..FAC3 need NCURVESTR + 1 = " +
           std::to_string(HOLZMT.NCURVESTR + 1) + " rows");
  // Must come before the loop, which uses these numbers unchecked to index the nodal arrays. The
  // stride is 9, but only the first 8 words of each element are tested.
  older_check_element_nodes("HOLZ3D", a.NEL, 8, 9, a.NET, a.NP);

  const HolzArrays m = holz_arrays(a.A, 1);
  OlderNodalSums sums;
  sums.SLF = a.SLF;
  sums.SLS = a.SLS;
  sums.SGM = a.SGM;
  sums.NCNT = a.NCNT;
  sums.FAC[0] = a.FAC1;
  sums.FAC[1] = a.FAC2;
  sums.FAC[2] = a.FAC3;
  sums.NDIR = 3;
  sums.LD = a.LD;
  sums.SHF = a.SHF;
  sums.NSHEAR = 6;
  sums.NP = a.NP;

  // XCUR has 21 rows per component, of which only the first 8 are filled, while XREF has 8. The
  // indexing and the element_extent calls must keep these two strides apart.
  static double XCUR[21 * 3], XREF[8 * 3], UEL[24], FIBN[8 * 3], SHEN[8 * 3];
  static double T[36], EPS[6], EPSF[6], FRAME[9];
  static SolidHexPoint hp;
  static OlderPoint pt;
  // Indexed by the point number with R outermost and T innermost, so the loop order and this table
  // must change together. Each position occurs once, hence every node of an element receives one
  // of its points.
  static constexpr int PAIRED[8] = {8, 4, 2, 6, 7, 3, 1, 5};
  static constexpr int IA[6] = {1, 2, 2, 3, 1, 3}, IB[6] = {2, 1, 3, 2, 3, 1};
  static constexpr int CURVE3[6] = {1, 2, 3, 3, 1, 2};
  const std::int64_t ndc = a.NDC, np = a.NP;
  for (std::int32_t e = 1; e <= a.NET; ++e) {
    const std::int32_t* nodes = a.NEL + 9 * static_cast<std::int64_t>(e - 1);
    for (int k = 0; k < 8; ++k) {
      const std::int64_t N = nodes[k] - 1;
      for (int i = 0; i < 3; ++i) {
        XREF[k + 8 * i] = a.CORD[3 * N + i];
        // Three components per node in sequence, the order in which the 24 columns of BCUR are
        // multiplied below.
        UEL[3 * k + i] = a.U[ndc * N + i];
        XCUR[k + 21 * i] = XREF[k + 8 * i] + UEL[3 * k + i];
        SHEN[k + 8 * i] = a.SHEND[N + i * np];
        // Picks the last of the ISOLKS fibre sets. With NP = 100 and ISOLKS = 2, node 5 has its
        // components at indices 104, 304 and 504.
        FIBN[k + 8 * i] = a.FIBND[N + (isolks - 1) * np + i * np * isolks];
      }
    }
    const double ref_extent = solidloop::element_extent(XREF, 8, 8, 3);
    const double cur_extent = solidloop::element_extent(XCUR, 21, 8, 3);
    int g = 0;
    for (int ir = 1; ir <= 2; ++ir)
      for (int is = 1; is <= 2; ++is)
        for (int it = 1; it <= 2; ++it) {
          const std::int32_t n = nodes[PAIRED[g] - 1];
          ++g;
          hp.R = HEX_GAUSS_POINT[HEX_GAUSS_OFFSET[1] + ir - 1];
          hp.S = HEX_GAUSS_POINT[HEX_GAUSS_OFFSET[1] + is - 1];
          hp.T = HEX_GAUSS_POINT[HEX_GAUSS_OFFSET[1] + it - 1];
          hp.XCUR = XCUR;
          hp.XREF = XREF;
          hp.KFIX = 0;
          hp.IEL = e;
          hp.NDIM = 8;
          hp.ILANG = 1;
          hp.IIZLAZ = a.IIZLAZ;
          hp.NEL = a.NEL;
          hp.IHC1 = 0;
          hp.KHC1 = 3;
          hp.LDNEL = 9;
          hp.IREF = isolks;
          hp.ISTOP = 0;
          // Has to run before FIBFRM, which takes the shape functions H and the gradient in KINPNT
          // from this same point.
          FUNH3S(hp);
          // A flat or collapsed element has no frame at the point.
          older_point_check("HOLZ3D", e, g, older_element_fault(hp.DET0, ref_extent, hp.DET, cur_extent, 3));

          double ef[3], en[3], es[3], lf = 0, ln = 0, ls = 0;
          std::int32_t iff = 0, ifn = 0, ifs = 0;
          // The fault code is tested before ef, en and es are used, since a zero or parallel fibre
          // and sheet define no frame.
          const int fault = FIBFRM(FIBN, SHEN, KINPNT.GRDDEF_, hp.H, ef, en, es, lf, ln, ls, iff, ifn, ifs, 1);
          older_point_check("HOLZ3D", e, g, fault);
          // Strain on the current coordinates, turned into the frame.
          for (int r = 0; r < 6; ++r) {
            double sum = 0.0;
            for (int c = 0; c < 24; ++c) sum += hp.BCUR[r + 6 * c] * UEL[c];
            EPS[r] = sum;
          }
          VOIGT6(T, ef[0], ef[1], ef[2], en[0], en[1], en[2], es[0], es[1], es[2], a.IIZLAZ);
          MULTPC(T, EPS, EPSF, 6, 6, 6, 1, a.IIZLAZ);
          // The first three rotated strains are the normal ones along ef, en and es. A strain of
          // 0.05 gives 1.05, a linear measure, unlike the plane element's length of the carried
          // fibre.
          for (int d = 0; d < 3; ++d) pt.lambda[d] = 1.0 + EPSF[d];
          if (SOLCOM.IHYSTN != 1) {
            older_add_point(sums, n, pt, flags);
            continue;
          }
          // Placed after the early exit, so mirrored values enter the sums only with IHYSTN = 1.
          // All three directions are changed before HOLZSTRESS reads them.
          for (double& l : pt.lambda) l = older_mirror(l, MIRROR_TOL_3D);
          const std::int64_t at = ndc * (n - 1);
          if (flags.stretch) {
            const std::int32_t level[3] = {a.LEVND[at], a.LEVND[at + 1], a.LEVND[at + 2]};
            // Every call gets all three stretches and levels; only IFIB changes from one call to
            // the next.
            for (int IFIB = 1; IFIB <= 3; ++IFIB)
              HOLZSTRESS(m.NCURV, m.STRL, m.STRR, m.NPSTL, m.NPSTR, 0.0, level, pt.lambda[0], pt.lambda[1],
                         pt.lambda[2], pt.F[0], pt.F[1], pt.F[2], a.IIZLAZ, IFIB, 0.0);
          }
          // FRAME(3, 3): row d the direction D(d).
          for (int c = 0; c < 3; ++c) {
            // Stored by columns, so ef, en and es lie along the rows and IA and IB select a
            // direction by its row number.
            FRAME[0 + 3 * c] = ef[c];
            FRAME[1 + 3 * c] = en[c];
            FRAME[2 + 3 * c] = es[c];
          }
          for (int K = 0; K < 6; ++K) {
            double gamma = 0.0;
            TRIPRD(hp.CDER, UEL, FRAME, gamma, 0, IA[K], IB[K]);
            pt.gamma[K] = gamma;
            // With NCOMPONSH = 3 the six components share three curves: K = 3, the pair (3, 2),
            // uses curve 3, where the other case would use curve 4.
            const std::int32_t J = HOLZMT.NCOMPONSH == 3 ? CURVE3[K] : K + 1;
            if (flags.shear)
              CURLK2(m.SHL, m.SHR, m.NPSHL, m.NPSHR, 0.0, gamma, pt.shear_factor[K], a.SHLND[n - 1], J);
          }
          // SLS receives lambda[1], here the stretch along en, and SGM the mean of all six gammas.
          older_add_point(sums, n, pt, flags);
        }
  }
  // Earlier passes only add. NCNT keeps growing with the sums across passes unless the caller
  // clears both, so the mean covers every point added since then.
  if (a.IPASS >= a.NPASS) older_average(sums, flags);
}

}  // namespace golt
