// TETR3O: the older tetrahedral flow-and-heat loop (see tetr3o.hpp).
#include "legacy/spatial/tetr3o.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/common_records.hpp"
#include "base/platform/stop.hpp"
#include "base/time_functions.hpp"
#include "elements/loop/assembly_route.hpp"
#include "elements/loop/gather.hpp"
#include "elements/loop/layout.hpp"
#include "elements/loop/records.hpp"
#include "elements/loop/time_term.hpp"
#include "elements/element_topology.hpp"
#include "elements/record_index.hpp"
#include "elements/spatial/tetra_input.hpp"
#include "elements/spatial/tetra_integrals.hpp"
#include "legacy/spatial/older_tetra.hpp"

namespace golt {

namespace {

using older_tet::ix;
using older_tet::MAXN;
constexpr int NVEC = 92;

std::string elem(std::int32_t e) { return std::to_string(e); }

// A normal's component above this share of its length crosses the face;
// below it the component lies in the face's plane (rounding of coordinates
// given on one plane).
constexpr double NORMAL_SHARE = 1e-6;

// A boundary face of the mixed form whose corner pressures are not all
// given: its element and the element's corner off it (0-based).
struct FluxFace {
  std::int32_t element;
  int off;
};

// The mixed form's continuity rows are -int u . grad psi_K, which equals
// int psi_K div u less the flux int psi_K u . n through the boundary:
// wherever a corner pressure of a boundary face is free, the rows would hold
// u . n = 0 there. A face whose velocity along its normal is prescribed at
// every node (an inlet, a wall, a wall moving along its normal, a symmetry
// plane) has a known flux: its elements take it into their rows (FluxFace,
// Blocks::normal_flux), so that the rows are int psi_K div u, as TETR3D's.
// A face with a free corner pressure and a velocity component along its
// normal free at one of its nodes (an open end, an outlet) would be closed:
// the flow through it would come out zero with a normal end. Stops naming
// the first such faces (codes as read, IDKOD). Fills `flux` with the faces
// of known flux, in element order.
void boundary_faces(const StepContext& s, std::vector<FluxFace>& flux) {
  flux.clear();
  const ICONTR& ic = *s.ic;
  if (s.IDKOD == nullptr || ic.NET < 1) return;
  // The faces by the corners; 8-node cells (whose face bubbles no face
  // table knows) are read as their corners and the word after the nodes.
  static FaceIndex faces;
  static std::vector<std::int32_t> corner_rows;
  const std::int32_t* table = s.NEL;
  std::int32_t kind = ic.NDIM;
  const bool face_bubbles = kind == 8;
  if (face_bubbles) {
    corner_rows.resize(5 * static_cast<std::size_t>(ic.NET));
    for (std::int32_t e = 1; e <= ic.NET; ++e) {
      const std::int32_t* r = loop::element_row(s.NEL, 8, e);
      std::int32_t* c = &corner_rows[5 * static_cast<std::size_t>(e - 1)];
      for (int i = 0; i < 4; ++i) c[i] = r[i];
      c[4] = r[8];
    }
    table = corner_rows.data();
    kind = 4;
  }
  faces.build(3, kind, ic.NET, table);
  auto code = [&](std::int32_t n, int k) { return s.IDKOD[6 * static_cast<std::int64_t>(n - 1) + (k - 1)]; };
  const double* X = s.CCORD != nullptr ? s.CCORD : s.CORD;
  std::int64_t count = 0;
  std::string named;
  faces.for_each_face([&](const FaceHolder* h, std::size_t holders) {
    if (holders != 1) return;
    const std::int32_t* r = faces.row(h->element);
    std::int32_t nodes[MAX_FACE_NODES + 1], corners[4];
    int nn = row_face_nodes(3, kind, r, h->face, nodes);
    const int nc = row_face_corners(3, kind, r, h->face, corners);
    double N[3], centre[3], size = 0.0;
    if (nc != 3 || X == nullptr || !face_geometry(X, corners, nc, N, centre, size)) return;
    // The pressures live at the corners unless the word after the nodes
    // names one node for the whole element.
    const std::int32_t Q = r[kind];
    if (Q >= 1 && Q <= ic.NPT) return;
    bool free_pressure = false;
    for (int i = 0; i < nc; ++i) free_pressure = free_pressure || code(corners[i], 4) == 0;
    if (!free_pressure) return;
    int off = 0;
    while (off < 3 && (r[off] == corners[0] || r[off] == corners[1] || r[off] == corners[2])) ++off;
    // The face bubble of an 8-node cell: 5 (corners 1-2-3), 6 (1-2-4),
    // 7 (1-3-4), 8 (2-3-4), the one opposite corner `off` being 8 - off.
    if (face_bubbles) nodes[nn++] = loop::element_row(s.NEL, 8, h->element)[7 - off];
    bool free_normal = false;
    for (int i = 0; i < nn && !free_normal; ++i)
      for (int k = 1; k <= 3; ++k)
        if (code(nodes[i], k) == 0 && std::fabs(N[k - 1]) > NORMAL_SHARE) free_normal = true;
    if (!free_normal) {
      flux.push_back({h->element, off});
      return;
    }
    if (++count <= 3) {
      named += (named.empty() ? "" : "; ") + std::string("ELEMENT ") + elem(h->element) + ", CORNERS";
      for (int i = 0; i < nc; ++i) named.append(" ").append(std::to_string(corners[i]));
    }
  });
  std::sort(flux.begin(), flux.end(), [](const FluxFace& a, const FluxFace& b) { return a.element < b.element; });
  if (count == 0) return;
  fatal(" TETR3O: " + std::to_string(count) + " BOUNDARY FACE" + (count > 1 ? "S HAVE" : " HAS") +
            " A FREE PRESSURE (CODE 4 = 0) AT A CORNER AND A FREE VELOCITY ALONG ITS NORMAL (" + named +
            (count > 3 ? "; ..." : "") +
            "): THE CONTINUITY ROWS OF THIS MIXED FORM, -INT U . GRAD PSI, HOLD U . N = 0 THERE, SO THE FLOW "
            "THROUGH SUCH A FACE WOULD COME OUT ZERO. PRESCRIBE THE PRESSURE AT EVERY CORNER OF AN OPEN FACE "
            "(ITS WALL CORNERS INCLUDED), OR ITS VELOCITY ALONG THE NORMAL AT EVERY NODE OF IT (THE ROWS THEN "
            "TAKE ITS FLUX; WITH NO FACE LEFT OPEN, FIX ONE PRESSURE), OR SOLVE WITH TETR3D, WHOSE CONTINUITY "
            "ROWS INT PSI DIV U LEAVE AN OPEN FACE OPEN",
        EXIT_INPUT);
}

}  // namespace

void TETR3O(StepContext& s, IterationState& it) {
  if (DEBUGF.IDEBUG > 0) debug_name("TETR3O");
  ICONTR& ic = *s.ic;
  RCONTR& rc = *s.rc;
  const std::int32_t NDIM = ic.NDIM;
  tetra::check_kind("TETR3O", NDIM);
  const int n = NDIM;
  const int NPRES = tetra::pressure_slots(n);
  const int own = tetra::element_order(n);
  const std::int32_t ND = ic.NDES;
  if (ND < own)
    fatal(" TETR3O: ELEMENT MATRIX ORDER NDES = " + std::to_string(ND) + " IS BELOW " + std::to_string(own) +
          " FOR " + std::to_string(n) + "-NODE TETRAHEDRA");
  const double lambda = rc.PENALT;
  const bool penalty = lambda > 0.0;
  const bool mixed = lambda < 1.0;
  if (mixed && n == 11)
    fatal(" TETR3O: 11-NODE TETRAHEDRA TAKE THE PENALTY FORM ONLY (PENALT >= 1, NOW " + std::to_string(lambda) +
          "): FOUR PRESSURE FUNCTIONS CANNOT SERVE ELEVEN PRESSURE SLOTS");
  // The mixed form of 4-node cells, refused as the main road refuses it.
  const std::string unstable = four_node_mixed_error(n, lambda, INDFLB.INDFL != 2);
  if (!unstable.empty()) fatal(" TETR3O: " + unstable, EXIT_INPUT);
  const bool segregated = it.method_word == 4;
  const int pass = it.IPCODE;
  // The cycles of the passes on the bubble kinds do not reach the coupled
  // answer: on 5-node cells they diverge, on 8-node cells they settle on
  // another state.
  if (segregated && (n == 5 || n == 8))
    fatal(" TETR3O: THE SEGREGATED PASSES (METOD=4) REACH THE COUPLED ANSWER ON 10-NODE CELLS ONLY, NOT ON " +
              std::to_string(n) + "-NODE CELLS: SOLVE THEM WITH THE COUPLED METHOD, METOD=1",
          EXIT_INPUT);
  // The passes solve for values: a factor on the matrix alone would scale the
  // answer itself, not an increment.
  if (segregated && it.ALFA != 1.0)
    fatal(" TETR3O: THE SEGREGATED PASSES (METOD=4) SOLVE FOR VALUES, NOT INCREMENTS: THE INCREMENT FACTOR ALFA = " +
              std::to_string(it.ALFA) + " MUST BE 1 (IALFA=1)",
          EXIT_INPUT);

  loop::refuse_zero_step("TETR3O", s);
  // The faces of prescribed flux; a stop on the open ones.
  static std::vector<FluxFace> flux_faces;
  flux_faces.clear();
  if (mixed && INDFLB.INDFL != 2) boundary_faces(s, flux_faces);
  std::size_t next_flux = 0;

  // 1. Prescribed values at the current time, and the records by node for
  // the element's prescribed values of the segregated passes.
  ZADVRE(s.GNODE, s.ZADVR, s.NZAD, s.TABF, rc.VVREME, s.ITFMAX, ic.NTABFT, ic.IIZLAZ, ic.NUMZAD, ic.NPT,
         s.CORD);
  static ElementRecordIndex by_node;
  if (segregated) by_node.build(s.NZAD, ic.NUMZAD, ic.NPT, 3);

  loop::AssemblyRoute::Options mean_everywhere;
  mean_everywhere.mean_on_sparse = true;
  const loop::AssemblyRoute route(s, it, mean_everywhere);
  route.begin();
  if (ic.NET < 1) return;

  const loop::TimeTerm time = loop::TimeTerm::of(s);
  const double rate = time.rate;
  const double ALFA = it.ALFA;
  const double heat = rc.CC;
  static older_tet::Blocks B;
  older_tet::Options o;
  o.n = n;
  o.npres = NPRES;
  o.rho = rc.GUSM;
  o.mu = rc.AMI;
  o.k = rc.AKT;
  o.lambda = lambda;
  o.mixed = mixed;
  o.g[0] = rc.FB2;
  o.g[1] = rc.FB3;
  o.g[2] = MATPRP.GZ;
  o.body_factor = 1.0 + rc.BETA * rc.TETAO;
  B.begin(o);

  const loop::Layout L{n, 3, NPRES};
  const int rp = 3 * n, rt = 3 * n + NPRES;
  static double X[TET_MAXNOD * 3];
  static double UC[NVEC], UO[NVEC], UZ[NVEC], FE[NVEC];
  static std::int32_t LM[NVEC];
  static double PPS[MAXN * MAXN];
  std::fill_n(UC, NVEC, 0.0);
  std::fill_n(UO, NVEC, 0.0);
  std::fill_n(UZ, NVEC, 0.0);
  std::fill_n(LM, NVEC, 0);
  const loop::ElementMatrix S{s.SKE, ND};
  S.clear();
  static loop::ElementRecords faces;
  faces.build(s);
  loop::GatherTarget gather;
  gather.UC = UC;
  gather.UO = UO;
  gather.LM = LM;
  for (int k = 0; k < 3; ++k) gather.coord[k] = X + TET_MAXNOD * k;
  const double cmix[3] = {SEGPAR.CMIX1, SEGPAR.CMIX2, SEGPAR.CMIX3};
  auto inv = [](double d) { return d != 0.0 ? 1.0 / d : 0.0; };

  for (std::int32_t e = 1; e <= ic.NET; ++e) {
    it.element_counter = e;
    const std::int32_t* row = loop::element_row(s.NEL, n, e);
    const std::int32_t Q = row[n];
    const bool shared = Q >= 1 && Q <= ic.NPT;
    std::int32_t pnodes[MAXN];
    for (int i = 0; i < NPRES; ++i) pnodes[i] = shared ? Q : row[i];
    loop::gather(s, L, row, pnodes, gather);

    // Prescribed values of the element's rows (segregated passes only).
    if (segregated) {
      std::fill_n(UZ, own, 0.0);
      // Velocity rows from the element's nodes, pressure slots from the
      // nodes whose pressure they carry.
      auto take = [&](std::int32_t node, int i, bool pressure) {
        for (std::int32_t r = by_node.start[node - 1]; r < by_node.start[node]; ++r) {
          const std::int32_t k = s.NZAD[3 * static_cast<std::int64_t>(by_node.record[r] - 1) + 1];
          if (!pressure && k >= 1 && k <= 3) UZ[(k - 1) * n + i] = loop::gnode(s.GNODE, 2, k, node);
          else if (pressure && k == 4) UZ[rp + i] = loop::gnode(s.GNODE, 2, k, node);
        }
      };
      for (int i = 0; i < n; ++i) take(row[i], i, false);
      for (int i = 0; i < NPRES; ++i) take(pnodes[i], i, true);
    }

    // Volume terms and loaded faces.
    B.domain(e, X, UC);
    faces.for_each(e, [&](std::int32_t m, const std::int32_t* rec) {
      if (n == 11)
        fatal(" TETR3O: SURFACE-TRACTION RECORD " + std::to_string(m) + " NAMES 11-NODE ELEMENT " + elem(e) +
              ", WHICH HAS NO FACE KERNEL");
      B.face(rec, row, s.CCORD);
    });

    // Element matrix.
    for (int r = 0; r < own; ++r) std::fill_n(&S(0, r), own, 0.0);
    std::fill_n(FE, own, 0.0);
    for (int I = 0; I < n; ++I)
      for (int J = 0; J < n; ++J) {
        const int ij = ix(I, J);
        S(rt + I, rt + J) = ALFA * (heat * B.CNV[ij] + B.CND[ij]) + rate * heat * B.AMS[ij];
        const double d = ALFA * (B.CNV[ij] + B.VSC[ij]) + rate * B.AMS[ij];
        for (int a = 0; a < 3; ++a) {
          S(a * n + I, a * n + J) = d;
          if (penalty)
            for (int b = 0; b < 3; ++b) S(a * n + I, b * n + J) += ALFA * B.PEN[3 * a + b][ij];
        }
      }
    if (mixed)
      for (int a = 0; a < 3; ++a)
        for (int I = 0; I < n; ++I)
          for (int K = 0; K < NPRES; ++K) {
            S(a * n + I, rp + K) = ALFA * B.DV[a][ix(I, K)];
            S(rp + K, a * n + I) = ALFA * B.DV[a][ix(I, K)];
          }
    if (segregated && mixed) {
      for (int P = 0; P < NPRES; ++P)
        for (int K = 0; K < NPRES; ++K) {
          double v = 0.0;
          for (int k = 0; k < n; ++k)
            for (int a = 0; a < 3; ++a) v += B.GR[a][ix(k, P)] * B.DV[a][ix(k, K)] * inv(B.DG[k]);
          PPS[ix(P, K)] = v;
        }
      if (pass == 0 || pass == 4)
        for (int P = 0; P < NPRES; ++P)
          for (int K = 0; K < NPRES; ++K) S(rp + P, rp + K) += PPS[ix(P, K)];
    }

    // Temperature rows: the negative residual of the current temperatures.
    for (int I = 0; I < n; ++I) {
      double v = 0.0;
      for (int J = 0; J < n; ++J) {
        const int ij = ix(I, J);
        v -= (heat * B.CNV[ij] + B.CND[ij]) * UC[rt + J];
        v -= rate * heat * B.AMS[ij] * (UC[rt + J] - UO[rt + J]);
      }
      FE[rt + I] = v;
    }
    // Velocity rows: body force, face loads, inertia, penalty. The coupled
    // rows take the residual of the current values; a segregated pass solves
    // for one component's values, so it takes the previous values' inertia
    // and the penalty coupling of the other components only.
    for (int a = 0; a < 3; ++a)
      for (int I = 0; I < n; ++I) {
        double v = B.FB[a][I] + B.FS[a][I];
        for (int J = 0; J < n; ++J) {
          const int ij = ix(I, J);
          v -= rate * B.AMS[ij] * ((segregated ? 0.0 : UC[a * n + J]) - UO[a * n + J]);
          if (penalty)
            for (int b = 0; b < 3; ++b)
              if (!segregated || b != a) v -= B.PEN[3 * a + b][ij] * UC[b * n + J];
        }
        FE[a * n + I] = v;
      }

    if (!segregated) {
      // The rest of the negative residual: convection and viscosity, the
      // pressure gradient, and the continuity rows.
      for (int a = 0; a < 3; ++a)
        for (int I = 0; I < n; ++I) {
          double v = 0.0;
          for (int J = 0; J < n; ++J) v -= (B.CNV[ix(I, J)] + B.VSC[ix(I, J)]) * UC[a * n + J];
          if (mixed)
            for (int K = 0; K < NPRES; ++K) v -= B.DV[a][ix(I, K)] * UC[rp + K];
          FE[a * n + I] += v;
        }
      if (mixed) {
        for (int K = 0; K < NPRES; ++K) {
          double v = 0.0;
          for (int J = 0; J < n; ++J)
            for (int a = 0; a < 3; ++a) v -= B.DV[a][ix(J, K)] * UC[a * n + J];
          FE[rp + K] = v;
        }
        // The prescribed flux of the element's boundary faces: the rows
        // become int psi_K div u.
        while (next_flux < flux_faces.size() && flux_faces[next_flux].element < e) ++next_flux;
        for (; next_flux < flux_faces.size() && flux_faces[next_flux].element == e; ++next_flux)
          B.normal_flux(flux_faces[next_flux].off, FE + rp);
      }
    } else {
      // Segregated passes: the prescribed values through each component's
      // block, then the terms of the pass code.
      for (int a = 0; a < 3; ++a)
        for (int I = 0; I < n; ++I) {
          double v = 0.0;
          for (int J = 0; J < n; ++J) v -= S(a * n + I, a * n + J) * UZ[a * n + J];
          FE[a * n + I] += v;
        }
      if (pass >= 1 && pass <= 3)
        for (int a = 0; a < 3; ++a) {
          const double C = cmix[a];
          if (C == 0.0) continue;
          for (int I = 0; I < n; ++I) {
            const double w = B.DG[I] * C / (1.0 - C);
            S(a * n + I, a * n + I) += w;
            FE[a * n + I] += w * UC[a * n + I];
          }
        }
      // The pressure gradient on the left of the momentum rows, as in the
      // coupled rows; the pressure estimate projects the whole momentum
      // residual without pressure, loads included.
      if (pass != 0 && pass != 4 && mixed)
        for (int a = 0; a < 3; ++a)
          for (int I = 0; I < n; ++I)
            for (int K = 0; K < NPRES; ++K) FE[a * n + I] -= B.DV[a][ix(I, K)] * UC[rp + K];
      if (mixed && pass == 0) {
        double RM[3][MAXN];
        for (int a = 0; a < 3; ++a)
          for (int J = 0; J < n; ++J) {
            double v = B.FB[a][J] + B.FS[a][J];
            for (int I = 0; I < n; ++I) v -= (B.CNV[ix(J, I)] + B.VSC[ix(J, I)]) * UC[a * n + I];
            RM[a][J] = v;
          }
        for (int P = 0; P < NPRES; ++P) {
          double v = 0.0;
          for (int k = 0; k < n; ++k)
            for (int a = 0; a < 3; ++a) v += B.GR[a][ix(k, P)] * RM[a][k] * inv(B.DG[k]);
          for (int K = 0; K < NPRES; ++K) v -= PPS[ix(P, K)] * UZ[rp + K];
          FE[rp + P] += v;
        }
      } else if (mixed && pass == 4) {
        for (int P = 0; P < NPRES; ++P) {
          double v = 0.0;
          for (int k = 0; k < n; ++k)
            for (int a = 0; a < 3; ++a) v += B.GR[a][ix(k, P)] * UC[a * n + k];
          FE[rp + P] -= 0.01 * v;
        }
      } else if (mixed && pass == 5) {
        // Velocity correction: each element adds its share to the current
        // velocities of its free nodes.
        for (int I = 0; I < n; ++I) {
          const std::int64_t node = row[I];
          for (int a = 0; a < 3; ++a) {
            if (LM[a * n + I] == 0) continue;
            double v = 0.0;
            for (int P = 0; P < NPRES; ++P) v += B.DV[a][ix(I, P)] * inv(B.DG[I]) * UC[rt + P];
            s.GNODE[1 + 2 * (a + 6 * (node - 1))] += v;
          }
        }
      }
    }

    route.add(s.SKE, FE, LM, ND, own);
  }
  it.element_counter = ic.NET + 1;
}

}  // namespace golt
