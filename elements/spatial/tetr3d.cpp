// TETR3D: spatial element loop of linear tetrahedra (see tetr3d.hpp).
//
// Per element: gather, one pass over the 4-point rule forming every block
// (the penalty and pressure blocks use the same rule and kernel as the
// domain terms, so one kernel call per point serves both), the surface
// tractions of the element's loaded faces (found through a per-element
// index of the records, built once per call), then the element matrix in
// the step segment SKE (order NDES, column-major) and the element vector, the
// excitation source in iteration 0, and the assembly. All scratch is fixed
// storage; nothing is allocated per element. What no element of a call
// writes (the entries beyond the element's own 20, the blocks of a form not
// in use) is cleared once per call.
#include "elements/spatial/tetr3d.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "driver/common_records.hpp"
#include "driver/platform/format.hpp"
#include "driver/platform/stop.hpp"
#include "driver/time_functions.hpp"
#include "elements/kernels/tet4.hpp"
#include "elements/kernels/tet_rules.hpp"
#include "elements/loop/assembly_route.hpp"
#include "elements/loop/gather.hpp"
#include "elements/loop/layout.hpp"
#include "elements/loop/records.hpp"
#include "elements/loop/time_term.hpp"
#include "elements/spatial/excitation.hpp"

namespace golt {

namespace {

constexpr int NN = 4;      // nodes of the element
constexpr int NPRES = 4;   // pressure slots
constexpr int NVEC = 92;   // room of the value vectors, LM and FE
constexpr loop::Layout L{NN, 3, NPRES};
constexpr int ROW_U = L.vel(0, 0), ROW_V = L.vel(1, 0), ROW_W = L.vel(2, 0), ROW_P = L.p(0), ROW_T = L.t(0);
constexpr int NOWN = L.order();  // the element's own entries

// Blocks of one element, a[I*NN + J] with I the test and J the trial node.
struct Blocks {
  double C[NN * NN], K[NN * NN], KT[NN * NN], M[NN * NN];
  double N[9][NN * NN];  // N_ab, index 3a + b
  double P[9][NN * NN];  // P_ab
  double G[3][NN * NPRES];  // G_a(I, J), I node, J pressure slot
  double Fy[NN], Fz[NN], Tx[NN], Ty[NN], Tz[NN];

  // Once per call: every block zero.
  void clear_all() { *this = Blocks{}; }

  // Per element: the blocks this call sums into.
  void clear_filled(bool penalty, bool coupled, bool faces) {
    for (double* b : {C, K, KT, M}) std::fill_n(b, NN * NN, 0.0);
    for (auto& b : N) std::fill_n(b, NN * NN, 0.0);
    if (penalty)
      for (auto& b : P) std::fill_n(b, NN * NN, 0.0);
    if (coupled)
      for (auto& b : G) std::fill_n(b, NN * NPRES, 0.0);
    for (double* b : {Fy, Fz}) std::fill_n(b, NN, 0.0);
    if (faces)
      for (double* b : {Tx, Ty, Tz}) std::fill_n(b, NN, 0.0);
  }
};

}  // namespace

void TETR3D(StepContext& s, IterationState& it) {
  if (DEBUGF.IDEBUG > 0) debug_name("TETR3D");
  ICONTR& ic = *s.ic;
  RCONTR& rc = *s.rc;
  const std::int32_t NDIM = ic.NDIM;
  if (NDIM != 4)
    fatal(" TETR3D: TETRAHEDRA WITH " + std::to_string(NDIM) +
          " NODES ARE NOT AVAILABLE IN THIS BUILD; USE 4-NODE TETRAHEDRA");
  const std::int32_t ND = ic.NDES;
  if (ND < NOWN) fatal(" TETR3D: ELEMENT MATRIX ORDER NDES = " + std::to_string(ND) + " IS BELOW 20");
  const std::int32_t listing = ic.IIZLAZ;

  // 1. Prescribed values at the current time.
  {
    double T = rc.VVREME;
    ZADVRE(s.GNODE, s.ZADVR, s.NZAD, s.TABF, T, s.ITFMAX, ic.NTABFT, listing, ic.NUMZAD, ic.NPT,
           s.CORD);
  }

  // 2, 3.
  // The symmetric solver takes the mean of the matrix and its transpose, on
  // the sparse path too.
  loop::AssemblyRoute::Options mean_everywhere;
  mean_everywhere.mean_on_sparse = true;
  const loop::AssemblyRoute route(s, it, mean_everywhere);
  route.begin();
  double zapre = 0.0, povrs = 0.0, povrsila = 0.0;

  const double lambda = rc.PENALT;
  const bool penalty = lambda > 0.0;
  const bool coupled = !penalty && it.method_word == 1;
  const loop::TimeTerm time = loop::TimeTerm::of(s);
  const bool transient = time.transient;
  const double ALFA = it.ALFA;
  const double rho = rc.GUSM, mu = rc.AMI;
  const double body = rho * (1.0 + rc.BETA * rc.TETAO);
  const double FB2 = rc.FB2, FB3 = rc.FB3;
  const std::int32_t NPT = ic.NPT;
  const std::int32_t* NEL = s.NEL;

  static double X[TET_MAXNOD * 3];
  static double UC[NVEC], UO[NVEC], FE[NVEC];
  static std::int32_t LM[NVEC];
  static Blocks b;
  const loop::ElementMatrix at{s.SKE, ND};

  // Every element writes the same entries of S and of UC, UO, LM (its own
  // NOWN): the rest is cleared once.
  b.clear_all();
  at.clear();
  std::fill_n(UC, NVEC, 0.0);
  std::fill_n(UO, NVEC, 0.0);
  std::fill_n(FE, NVEC, 0.0);
  std::fill_n(LM, NVEC, 0);
  // Face records by element.
  static loop::ElementRecords faces;
  faces.build(s);
  const bool face_records = faces.any;
  loop::GatherTarget gather;
  gather.UC = UC;
  gather.UO = UO;
  gather.LM = LM;
  for (int k = 0; k < 3; ++k) gather.coord[k] = X + TET_MAXNOD * k;

  TetIn in;
  in.X = X;
  in.V = UC;
  in.NNOD = NN;
  in.NPRES = NPRES;
  in.CORD = s.CCORD;
  in.AMI = mu;
  TetOut out;

  double cond = rc.AKT, heat = rc.CC;
  for (std::int32_t e = 1; e <= ic.NET; ++e) {
    it.element_counter = e;
    in.NBREL = e;
    const std::int32_t* row = loop::element_row(NEL, NDIM, e);
    // 4.1 - 4.5: gather.
    std::fill_n(FE, NOWN, 0.0);
    const std::int32_t Mx = row[NDIM];
    const bool own_node = Mx >= 1 && Mx <= NPT;
    // The pressure slots take the pressure of the node named by the
    // element's last word when it is one, else of the corners.
    std::int32_t pnodes[NPRES];
    for (int i = 0; i < NPRES; ++i) pnodes[i] = own_node ? Mx : row[i];
    loop::gather(s, L, row, pnodes, gather);
    if (Mx >= 1 && Mx <= MATPRP.NMATT && Mx <= 20) {
      cond = MATPRP.CONDUC[Mx - 1];
      heat = MATPRP.SPECH[Mx - 1];
    }

    // Integrals over the 4-point rule.
    b.clear_filled(penalty, coupled, face_records);
    for (int k = 1; k <= 4; ++k) {
      double W = 0.0;
      TETG4(in.R, in.S, in.T, W, k);
      FUNTE4(in, out);
      const double dV = W * out.DET;
      zapre += dV;
      const double* H = out.H;
      const double du[9] = {out.dudx, out.dudy, out.dudz, out.dvdx, out.dvdy,
                            out.dvdz, out.dwdx, out.dwdy, out.dwdz};
      double a[NN];
      for (int j = 0; j < NN; ++j) a[j] = out.u * out.G[j][0] + out.v * out.G[j][1] + out.w * out.G[j][2];
      for (int I = 0; I < NN; ++I) {
        const double rH = rho * H[I] * dV;
        for (int J = 0; J < NN; ++J) {
          const int ij = I * NN + J;
          const double g = out.G[I][0] * out.G[J][0] + out.G[I][1] * out.G[J][1] +
                           out.G[I][2] * out.G[J][2];
          const double mm = rH * H[J];
          b.C[ij] += rH * a[J];
          b.K[ij] += mu * g * dV;
          b.KT[ij] += cond * g * dV;
          b.M[ij] += mm;
          for (int ab = 0; ab < 9; ++ab) b.N[ab][ij] += mm * du[ab];
          if (penalty)
            for (int aa = 0; aa < 3; ++aa)
              for (int bb = 0; bb < 3; ++bb)
                b.P[3 * aa + bb][ij] += lambda * out.G[I][aa] * out.G[J][bb] * dV;
        }
        b.Fy[I] += body * FB2 * H[I] * dV;
        b.Fz[I] += body * FB3 * H[I] * dV;
        if (coupled)
          for (int aa = 0; aa < 3; ++aa)
            for (int J = 0; J < NPRES; ++J) b.G[aa][I * NPRES + J] -= out.G[I][aa] * H[J] * dV;
      }
    }

    // Surface tractions on the element's loaded faces.
    faces.for_each(e, [&](std::int32_t, const std::int32_t* rec) {
      std::int32_t nodf[3];
      int found = 0;
      for (int i = 0; i < NN; ++i)
        for (int q = 1; q <= 3; ++q)
          if (row[i] == rec[q]) {
            if (found < 3) nodf[found] = row[i];
            ++found;
            break;
          }
      if (found != 3) return;
      in.NODF = nodf;
      const double area = TRIARE(nodf, s.CCORD);
      for (int k = 1; k <= 3; ++k) {
        double W = 0.0;
        TRITET(nodf, NEL, e, in.R, in.S, in.T, W, k, NDIM);
        TRAKT4(in, out);
        const double dA = area * W;
        povrs += dA;
        for (int I = 0; I < NN; ++I) {
          const double h = out.H[I] * dA;
          b.Tx[I] += out.TX * h;
          b.Ty[I] += out.TY * h;
          b.Tz[I] += out.TZ * h;
          povrsila += (out.TX + out.TY + out.TZ) * h;
        }
      }
      in.NODF = nullptr;
    });

    // 5. Element matrix.
    for (int I = 0; I < NN; ++I)
      for (int J = 0; J < NN; ++J) {
        const int ij = I * NN + J;
        at(ROW_T + I, ROW_T + J) = ALFA * (heat * b.C[ij] + b.KT[ij]) + time.matrix(heat * b.M[ij]);
        for (int aa = 0; aa < 3; ++aa)
          for (int bb = 0; bb < 3; ++bb) {
            double v = ALFA * b.N[3 * aa + bb][ij];
            if (aa == bb) v += ALFA * (b.C[ij] + b.K[ij]) + time.matrix(b.M[ij]);
            if (penalty) v += ALFA * b.P[3 * aa + bb][ij];
            at(aa * NN + I, bb * NN + J) = v;
          }
      }
    if (coupled)
      for (int aa = 0; aa < 3; ++aa)
        for (int I = 0; I < NN; ++I)
          for (int J = 0; J < NPRES; ++J) {
            const double g = ALFA * b.G[aa][I * NPRES + J];
            at(aa * NN + I, ROW_P + J) = g;
            at(ROW_P + J, aa * NN + I) = g;
          }

    // 6. Element vector: the negative residual at the current values.
    for (int aa = 0; aa < 3; ++aa)
      for (int I = 0; I < NN; ++I) {
        double f = 0.0;
        for (int J = 0; J < NN; ++J) {
          const int ij = I * NN + J;
          if (penalty)
            for (int bb = 0; bb < 3; ++bb) f -= b.P[3 * aa + bb][ij] * UC[bb * NN + J];
          f -= (b.K[ij] + b.C[ij]) * UC[aa * NN + J];
          if (transient) f -= time.residual(b.M[ij], UC[aa * NN + J], UO[aa * NN + J]);
        }
        FE[aa * NN + I] += f;
      }
    for (int I = 0; I < NN; ++I) {
      double f = 0.0;
      for (int J = 0; J < NN; ++J) {
        const int ij = I * NN + J;
        // The convective residual belongs with the convection block of the
        // matrix: without it a converged temperature would ignore the flow.
        f -= (b.KT[ij] + heat * b.C[ij]) * UC[ROW_T + J];
        if (transient) f -= time.residual(heat * b.M[ij], UC[ROW_T + J], UO[ROW_T + J]);
      }
      FE[ROW_T + I] += f;
    }
    if (coupled)
      for (int aa = 0; aa < 3; ++aa)
        for (int I = 0; I < NN; ++I)
          for (int J = 0; J < NPRES; ++J) {
            const double g = b.G[aa][I * NPRES + J];
            FE[aa * NN + I] -= g * UC[ROW_P + J];
            FE[ROW_P + J] -= g * UC[aa * NN + I];
          }
    for (int I = 0; I < NN; ++I) {
      FE[ROW_V + I] += b.Fy[I];
      FE[ROW_W + I] += b.Fz[I];
      FE[ROW_U + I] += b.Tx[I];
      FE[ROW_V + I] += b.Ty[I];
      FE[ROW_W + I] += b.Tz[I];
    }

    // 4.8: excitation source in the first iteration of the step.
    if (it.ITER == 0) EXCSRC(FE, UO, s.EXCST, NEL, NDIM, e, NPRES);

    // 4.7, 4.9: assembly (the mean of S and its transpose under INDSYM = 1:
    // only the element's own block can be nonzero).
    route.add(at.S, FE, LM, ND, NOWN);
  }
  it.element_counter = ic.NET + 1;
  rc.AKT = cond;
  rc.CC = heat;

  // 5. Totals of the call.
  fio::write_free(listing, {"povrs= ", povrs});
  fio::write_free(listing, {"povrsila= ", povrsila});
  fio::write_free(listing, {"zapre= ", zapre});
}

}  // namespace golt
