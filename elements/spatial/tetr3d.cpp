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
#include "elements/record_index.hpp"
#include "elements/spatial/excitation.hpp"
#include "solvers/assembly.hpp"
#include "solvers/sparse_assembler/sparse_assembler.hpp"

namespace golt {

namespace {

constexpr int NN = 4;      // nodes of the element
constexpr int NPRES = 4;   // pressure slots
constexpr int NVEC = 92;   // room of the value vectors, LM and FE
constexpr int ROW_U = 0, ROW_V = NN, ROW_W = 2 * NN, ROW_P = 3 * NN, ROW_T = 3 * NN + NPRES;
constexpr int NOWN = 4 * NN + NPRES;  // the element's own entries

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
  const bool sparse = SPRSOL.INDSPA == 1;
  if (sparse) sparse_init(0);
  double zapre = 0.0, povrs = 0.0, povrsila = 0.0;

  const double lambda = rc.PENALT;
  const bool penalty = lambda > 0.0;
  const bool coupled = !penalty && it.method_word == 1;
  const bool transient = ic.NSTAC == 0;
  const double DT = s.DT[s.IPER - 1];
  const double delta = transient ? 1.0 / DT : 0.0;
  const double ALFA = it.ALFA;
  const double rho = rc.GUSM, mu = rc.AMI;
  const double body = rho * (1.0 + rc.BETA * rc.TETAO);
  const double FB2 = rc.FB2, FB3 = rc.FB3;
  const bool symmetric = !sparse && SOLFLG.INDSYM == 1;
  const bool rhs_only = !sparse && it.INDFAC == 1 && it.ITER > 0;
  const std::int32_t NPT = ic.NPT;
  const std::int32_t* NEL = s.NEL;
  const std::int32_t* ID = s.ID;
  const double* GN = s.GNODE;

  static double X[TET_MAXNOD * 3];
  static double UC[NVEC], UO[NVEC], FE[NVEC];
  static std::int32_t LM[NVEC];
  static double SP[NVEC * (NVEC + 1) / 2];
  static Blocks b;
  double* S = s.SKE;
  auto at = [S, ND](int r, int c) -> double& { return S[r + static_cast<std::size_t>(c) * ND]; };

  // Every element writes the same entries of S and of UC, UO, LM (its own
  // NOWN): the rest is cleared once.
  b.clear_all();
  std::fill_n(S, static_cast<std::size_t>(ND) * ND, 0.0);
  std::fill_n(UC, NVEC, 0.0);
  std::fill_n(UO, NVEC, 0.0);
  std::fill_n(FE, NVEC, 0.0);
  std::fill_n(LM, NVEC, 0);
  // Face records by element.
  static ElementRecordIndex faces;
  const bool face_records = ic.MAXSIL > 0;
  faces.build(s.NGPSIL, ic.MAXSIL, ic.NET);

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
    const std::int32_t* row = NEL + static_cast<std::int64_t>(NDIM + 1) * (e - 1);
    // 4.1 - 4.5: gather.
    std::fill_n(FE, NOWN, 0.0);
    const std::int32_t Mx = row[NDIM];
    const bool own_node = Mx >= 1 && Mx <= NPT;
    for (int i = 0; i < NN; ++i) {
      const std::int64_t n = row[i] - 1;
      for (int k = 0; k < 3; ++k) X[i + TET_MAXNOD * k] = s.CCORD[3 * n + k];
      for (int k = 0; k < 3; ++k) {
        LM[k * NN + i] = ID[6 * n + k];
        UO[k * NN + i] = GN[12 * n + 2 * k];
        UC[k * NN + i] = GN[12 * n + 2 * k + 1];
      }
      LM[ROW_T + i] = ID[6 * n + 4];
      UO[ROW_T + i] = GN[12 * n + 8];
      UC[ROW_T + i] = GN[12 * n + 9];
      const std::int64_t pn = own_node ? Mx - 1 : n;
      LM[ROW_P + i] = ID[6 * pn + 3];
      UO[ROW_P + i] = GN[12 * pn + 6];
      UC[ROW_P + i] = GN[12 * pn + 7];
    }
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
    for (std::int32_t r = faces.start[e - 1]; r < faces.start[e]; ++r) {
      const std::int32_t m = faces.record[r];
      const std::int32_t* rec = s.NGPSIL + 8 * static_cast<std::int64_t>(m - 1);
      std::int32_t nodf[3];
      int found = 0;
      for (int i = 0; i < NN; ++i)
        for (int q = 1; q <= 3; ++q)
          if (row[i] == rec[q]) {
            if (found < 3) nodf[found] = row[i];
            ++found;
            break;
          }
      if (found != 3) continue;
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
    }

    // 5. Element matrix.
    for (int I = 0; I < NN; ++I)
      for (int J = 0; J < NN; ++J) {
        const int ij = I * NN + J;
        at(ROW_T + I, ROW_T + J) = ALFA * (heat * b.C[ij] + b.KT[ij]) + delta * heat * b.M[ij];
        for (int aa = 0; aa < 3; ++aa)
          for (int bb = 0; bb < 3; ++bb) {
            double v = ALFA * b.N[3 * aa + bb][ij];
            if (aa == bb) v += ALFA * (b.C[ij] + b.K[ij]) + delta * b.M[ij];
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
          if (transient) f -= b.M[ij] * (UC[aa * NN + J] - UO[aa * NN + J]) / DT;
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
        if (transient) f -= heat * b.M[ij] * (UC[ROW_T + J] - UO[ROW_T + J]) / DT;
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

    // 4.7: the symmetric solver takes the mean of the matrix and its
    // transpose; only the element's own block can be nonzero.
    if (SOLFLG.INDSYM == 1) {
      for (int c = 0; c < NOWN; ++c)
        for (int r = 0; r < c; ++r) {
          const double v = 0.5 * (at(r, c) + at(c, r));
          at(r, c) = v;
          at(c, r) = v;
        }
      if (!sparse) PACKUT(S, SP, ND);
    }
    // 4.8: excitation source in the first iteration of the step.
    if (it.ITER == 0) EXCSRC(FE, UO, s.EXCST, NEL, NDIM, e, NPRES);

    // 4.9: assembly.
    if (sparse) {
      sparse_add_element(ND, LM, S);
      ADDRHS(s.R, FE, LM, ND);
    } else if (rhs_only) {
      ADDRHS(s.R, FE, LM, ND);
    } else if (symmetric) {
      ADDSTS(s.AU, s.MAXA, s.R, SP, FE, LM, ND, 1);
    } else {
      ADDSTF(s.AU, s.R, s.AL, S, FE, s.MAXA, LM, ND, 1);
    }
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
