// MUSLP and SOLLPH: one loop body over the two point routines (see the
// header).
#include "solid/muscle/muscle_loops.hpp"

#include <cmath>
#include <string>

#include "base/common_records.hpp"
#include "base/platform/stop.hpp"
#include "base/utilities.hpp"
#include "elements/kernels/tet4.hpp"
#include "elements/kernels/tet_rules.hpp"
#include "elements/spatial/matrix_products.hpp"
#include "solid/material/material_records.hpp"
#include "solid/material/solid_hexahedron.hpp"
#include "solid/model/elastic_matrix.hpp"
#include "solid/model/element_loop_parts.hpp"
#include "solid/model/element_loops.hpp"
#include "solid/model/solid_records.hpp"
#include "solid/muscle/muscle_point.hpp"
#include "solvers/linear_system.hpp"

namespace golt {

namespace {

// Forms the stiffness and load of each element marked KIND_SOLID and adds them to the solid
// system. MUSLP and SOLLPH share muscle_loop: it checks the arguments, gathers nodal data into lw,
// sums the integration points there, scales the stiffness by DTSOL and hands the result to the
// system. The muscle point routines reach the element through pointers in pt that stay aimed at
// lw. Both lw and pt live between calls, so one call must finish before the next begins.
constexpr int MAXND = 24;
constexpr double GAUSS2 = 0.5773502588272095;  // single-precision Gauss point

enum class Loop { Tetrahedra, Hexahedra };

// Scratch of one element, sized for 8 nodes with 3 components each, 24 unknowns; the packed SP
// then takes 24 * 25 / 2 = 300 values. XCUR and XR21 have 21 rows per component, XREF, FIBN and
// SHEN 8, and B serves the 4-node elastic branch.
struct LoopWork {
  std::int32_t lm2[MAXND];
  double XCUR[21 * 3], XREF[8 * 3], XR21[21 * 3];
  double UEL[MAXND], UELP[MAXND];
  double FIBN[8 * 3], SHEN[8 * 3];
  std::int32_t LEVPT[3 * 8], LEVSH[8];
  double skef[MAXND * MAXND], FE[MAXND], SP[MAXND * (MAXND + 1) / 2];
  double D[36], B[6 * 12], EPS[6], SIG[6];
  TetIn tin;
  TetOut tout;
  SolidHexPoint centre;
};
LoopWork lw;

[[noreturn]] void refuse(const char* who, const std::string& what) {
  fatal(std::string(who) + ": " + what, EXIT_INPUT);
}

// Rules common to both materials come first; the elastic branch returns before the muscle's own
// demands. The loop relies on this having passed, since it reads the tables without testing them.
void check_setup(Loop loop, const char* who, const MuscleLoopArgs& a) {
  if (loop == Loop::Tetrahedra)
    check_muslp_nodes(who, a.NNOD);
  else
    check_sollph_nodes(who, a.NNOD);
  if (a.NNOD > a.NDIM)
    refuse(who, std::to_string(a.NNOD) + " NODES PER ELEMENT IN ROWS OF " + std::to_string(a.NDIM) + " NODE SLOTS");
  const bool muscle = a.MODSOL == MODSOL_HEART_MUSCLE;
  if (loop == Loop::Hexahedra && !muscle)
    refuse(who, "MODSOL = " + std::to_string(a.MODSOL) + ": THE HEXAHEDRAL LOOP SERVES THE HEART MUSCLE (16) ONLY");
  if (loop == Loop::Tetrahedra && !muscle && a.MODSOL != MODSOL_ELASTIC)
    refuse(who, "MODSOL = " + std::to_string(a.MODSOL) + ": NO MATERIAL OF THE LOOP (1 ELASTIC, 16 HEART MUSCLE)");
  if (a.IDS2 == nullptr || a.CORD == nullptr || a.NEL == nullptr || a.RG == nullptr || a.TRSOL == nullptr ||
      a.VLSOL == nullptr)
    refuse(who, "IDS2, CORD, NEL, RG, TRSOL AND VLSOL MUST BE GIVEN");
  if (SPRSOL.INDSPA != 1 && (a.AU == nullptr || a.MAXA == nullptr))
    refuse(who, "THE SKYLINE PATH (INDSPA = " + std::to_string(SPRSOL.INDSPA) + ") NEEDS AU AND MAXA");
  if (a.DTSOL == 0.0 || !std::isfinite(a.DTSOL))
    refuse(who, "DTSOL = " + std::to_string(a.DTSOL) +
                    " SCALES THE ELEMENT MATRICES (THE UNKNOWNS ARE VELOCITIES): NO STIFFNESS WOULD BE LEFT");
  if (!muscle) {
    if (a.P == nullptr || a.MODLD < 1) refuse(who, "THE ELASTIC BRANCH NEEDS THE PROPERTY TABLE P(MODLD, 3)");
    return;
  }
  if (a.IFIBIN != 2)
    refuse(who, "IFIBIN = " + std::to_string(a.IFIBIN) + ": THE MUSCLE NEEDS NODAL FIBRE AND SHEET DIRECTIONS (IFIBIN = 2)");
  if (a.ISOLKS < 1) refuse(who, "ISOLKS = " + std::to_string(a.ISOLKS) + ": THE FIBRE SEGMENT NEEDS ISOLKS >= 1");
  if (a.FIBND == nullptr || a.SHEND == nullptr || a.LEVND == nullptr || a.SHLND == nullptr)
    refuse(who, "THE MUSCLE NEEDS FIBND, SHEND AND THE STRETCH AND SHEAR LEVELS OF THE NODES");
  check_muscle_material(who);
}

void gather(const MuscleLoopArgs& a, const std::int32_t* row, bool muscle) {
  const int nn = a.NNOD;
  const std::int64_t np = a.NP;
  for (int k = 0; k < nn; ++k) {
    const std::int64_t N = row[k];
    for (int i = 0; i < 3; ++i) {
      const std::int64_t q = 3 * (N - 1) + i;
      lw.lm2[3 * k + i] = a.IDS2[q];
      lw.XREF[k + 8 * i] = a.CORD[q];
      lw.XR21[k + 21 * i] = a.CORD[q];
      lw.XCUR[k + 21 * i] = a.CORD[q] + a.TRSOL[q];
      lw.UEL[3 * k + i] = a.TRSOL[q];
      lw.UELP[3 * k + i] = a.VLSOL[q];
    }
    if (!muscle) continue;
    for (int c = 0; c < 3; ++c) {
      // FIBND keeps ISOLKS segments per component and this takes the first. With NP = 100, ISOLKS
      // = 2, node 5 and c = 1 the fibre is read at 204, the sheet at 104.
      lw.FIBN[k + 8 * c] = a.FIBND[(N - 1) + c * np * a.ISOLKS];
      lw.SHEN[k + 8 * c] = a.SHEND[(N - 1) + c * np];
      lw.LEVPT[3 * k + c] = a.LEVND[3 * (N - 1) + c];
    }
    lw.LEVSH[k] = a.SHLND[N - 1];
  }
}

// The elastic tetrahedron of the property table at one point.
void elastic_point(const MuscleLoopArgs& a, std::int32_t e, double R, double S, double T, double W) {
  lw.tin.R = R, lw.tin.S = S, lw.tin.T = T;
  lw.tin.X = lw.XR21;
  lw.tin.V = nullptr;
  lw.tin.NNOD = 4;
  lw.tin.NBREL = e;
  FUNTE4(lw.tin, lw.tout);
  solidloop::check_point_det("MUSLP", e, lw.tout.DET, solidloop::element_extent(lw.XR21, 21, 4, 3));
  const double wdet = W * lw.tout.DET;
  solidloop::strain_displacement(&lw.tout.G[0][0], 4, lw.B);
  // Strain comes from the total displacement with derivatives on the reference coordinates, a
  // small-strain law; the negative weight below puts minus the internal force into FE.
  MULTPC(lw.B, lw.UEL, lw.EPS, 6, 12, 12, 1, a.IIZLAZ);
  MULTPC(lw.D, lw.EPS, lw.SIG, 6, 6, 6, 1, a.IIZLAZ);
  INTEGF(a.RG, lw.FE, lw.B, lw.SIG, lw.lm2, -wdet, 12, 6);
  INTEGK(lw.SP, lw.B, lw.D, lw.lm2, wdet, 12, 6, 6);
}

// SOLLPH's element penalty at the centre, after the scaling.
void element_penalty(const MuscleLoopArgs& a, std::int32_t e, const std::int32_t* row_base) {
  SolidHexPoint& p = lw.centre;
  p.R = p.S = p.T = 0.0;
  p.XCUR = lw.XCUR;
  p.XREF = lw.XREF;
  p.KFIX = 0;
  p.IEL = e;
  p.NDIM = 8;
  p.IIZLAZ = a.IIZLAZ;
  p.NEL = row_base;
  p.LDNEL = a.NDIM + 1;
  p.IREF = 0;
  p.ISTOP = 1;
  FUNH3S(p);
  // One point at the centre stands for the whole element, 8 being the volume of the reference cube
  // of side 2.
  const double c = 8.0 * p.DET * HOLZMT.PENALTYFAH;
  for (int na = 0; na < 8; ++na)
    for (int nb = 0; nb < 8; ++nb)
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
          const int r = 3 * na + i, col = 3 * nb + j;
          const double kp = c * p.CDER[i + 3 * na] * p.CDER[j + 3 * nb];
          lw.skef[r + 24 * col] += kp;
          // The penalty acts on velocities directly, so it must be added after the DTSOL scaling;
          // with DTSOL = 0.01 an earlier call would shrink the matrix part a hundredfold but not
          // the force.
          lw.FE[r] -= kp * lw.UELP[col];
        }
}

void muscle_loop(Loop loop, const MuscleLoopArgs& a) {
  const char* who = loop == Loop::Tetrahedra ? "MUSLP" : "SOLLPH";
  check_setup(loop, who, a);
  const bool muscle = a.MODSOL == MODSOL_HEART_MUSCLE;
  // The solid system (symmetric skyline or sparse); the caller clears RG.
  LinearSystem sys(solid_route(), a.AU, nullptr, a.RG, a.MAXA, 0, a.NWK);
  sys.packed = lw.SP;
  if (sys.sparse) sys.begin();
  else sys.clear_matrix();
  // FIBDIR and ACTFIB read this count for their interpolation, so it has to be set before the
  // first point.
  HOLZMT.NNOEL = a.NNOD;
  // Takes P(1, 2) and P(1, 3), the first row of the table; with MODLD = 5 these are P[5] and
  // P[10].
  if (!muscle) ELAS6(lw.D, a.P[a.MODLD], a.P[2 * static_cast<std::int64_t>(a.MODLD)]);
  const int nn = a.NNOD;
  const int nd = 3 * nn;
  const std::int64_t ld = a.NDIM + 1;
  static MusclePointArgs pt;
  pt = MusclePointArgs{};
  pt.A = a.A;
  pt.XCUR = lw.XCUR;
  pt.XREF = lw.XREF;
  pt.NEL = a.NEL;
  pt.LDNEL = a.NDIM + 1;
  pt.UEL = lw.UEL;
  pt.UELP = lw.UELP;
  pt.skef = lw.skef;
  pt.RG = a.RG;
  pt.FE = lw.FE;
  pt.FIBN = lw.FIBN;
  pt.SHEN = lw.SHEN;
  pt.LEVPT = lw.LEVPT;
  pt.LEVSH = lw.LEVSH;
  pt.lm2 = lw.lm2;
  pt.FACTOR = a.DTSOL;
  pt.IOUT = a.IIZLAZ;
  pt.NNODE = nn;
  pt.ND = nd;
  pt.MODE = 4;

  for (std::int32_t e = 1; e <= a.NET; ++e) {
    const std::int32_t* row = a.NEL + ld * (e - 1);
    // The kind word follows the NDIM node slots: NDIM = 8 gives rows of 9 words with the kind at
    // index 8, even when the element uses 4 nodes.
    if (row[a.NDIM] != KIND_SOLID) continue;
    for (int q = 0; q < nd; ++q) lw.lm2[q] = 0;
    gather(a, row, muscle);
    for (int q = 0; q < nd * (nd + 1) / 2; ++q) lw.SP[q] = 0.0;
    for (int q = 0; q < nd * nd; ++q) lw.skef[q] = 0.0;
    for (int q = 0; q < nd; ++q) lw.FE[q] = 0.0;
    pt.IEL = e;

    if (loop == Loop::Tetrahedra) {
      for (std::int32_t ipt = 1; ipt <= 4; ++ipt) {
        double R = 0.0, S = 0.0, T = 0.0, W = 0.0;
        TETG4(R, S, T, W, ipt);
        if (!muscle) {
          elastic_point(a, e, R, S, T, W);
          continue;
        }
        pt.R = R, pt.S = S, pt.T = T, pt.W = W;
        pt.IPT = ipt;
        // Point ipt is paired with the element's node of the same rank, which works because the
        // rule has as many points as the element has nodes.
        pt.NODHIS = row[ipt - 1];
        INTGKM(pt);
      }
      // SP runs along the rows of the upper triangle: for nd = 12, p = 11 is (0, 11) and p = 12 is
      // (1, 1).
      if (!muscle)
        for (int i = 0, p = 0; i < nd; ++i)
          for (int j = i; j < nd; ++j, ++p) lw.skef[i + nd * j] = lw.skef[j + nd * i] = lw.SP[p];
    } else {
      std::int32_t ipt = 0;
      // T runs fastest: points 1, 2, 3 lie at (-, -, -), (-, -, +), (-, +, -). The order fixes
      // which node goes into NODHIS, so reordering would pair points with other nodes.
      for (const double R : {-GAUSS2, GAUSS2})
        for (const double S : {-GAUSS2, GAUSS2})
          for (const double T : {-GAUSS2, GAUSS2}) {
            pt.R = R, pt.S = S, pt.T = T, pt.W = 1.0;
            pt.IPT = ++ipt;
            pt.NODHIS = row[ipt - 1];
            HOLZGP(pt);
          }
    }
    // The unknowns are velocities, and a displacement step is DTSOL times velocity, so the
    // stiffness takes the factor; FE does not.
    for (int q = 0; q < nd * nd; ++q) lw.skef[q] *= a.DTSOL;
    if (loop == Loop::Hexahedra && HOLZMT.IPENALTYH > 0) element_penalty(a, e, a.NEL);

    sys.add(lw.skef, lw.FE, lw.lm2, nd);
  }
}

}  // namespace

void check_muslp_nodes(const char* who, std::int32_t NNOD) {
  if (NNOD != 4)
    refuse(who, std::to_string(NNOD) + " NODES PER ELEMENT; THE TETRAHEDRAL MUSCLE LOOP SERVES 4");
}

// Eight is also the most nodes the arrays of lw have room for.
void check_sollph_nodes(const char* who, std::int32_t NNOD) {
  if (NNOD != 8)
    refuse(who, std::to_string(NNOD) + " NODES PER ELEMENT; THE HEXAHEDRAL MUSCLE LOOP SERVES 8");
}

void MUSLP(const MuscleLoopArgs& a) { muscle_loop(Loop::Tetrahedra, a); }

void SOLLPH(const MuscleLoopArgs& a) { muscle_loop(Loop::Hexahedra, a); }

}  // namespace golt
