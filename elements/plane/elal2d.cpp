// ELAL2D and GPAL2D: plane and axisymmetric flow and heat on a moving mesh
// (see elal2d.hpp for the equations).
//
// Per element: gather on the current coordinates, full Gauss integration of
// the viscous, convective, mass, temperature-gradient, conduction, body-force
// and corner-pressure terms with the moving-mesh correction at every point,
// reduced integration (one order less) of the penalty terms, the side
// tractions, then the element matrix S (step segment SKE, order 3N + 4) and
// vector F, the temperature-row products, the assembly into the unsymmetric
// skyline pair and the nodal forces. All scratch is fixed storage sized for
// nine nodes; nothing is allocated per element.
#include "elements/plane/elal2d.hpp"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "driver/common_records.hpp"
#include "driver/platform/format.hpp"
#include "driver/platform/stop.hpp"
#include "driver/utilities.hpp"
#include "elements/kernels/gauss_tables.hpp"
#include "elements/kernels/quad2d.hpp"
#include "elements/plane/casson.hpp"
#include "elements/plane/plane_element.hpp"
#include "solvers/assembly.hpp"

namespace golt {

using plane::MAXN;
using plane::MAXND;

namespace {

// Working blocks of one element: N x N blocks a[j*N + i] (row j the test
// node, column i the trial node), N x 4 blocks g[j*4 + k].
struct Blocks {
  double Ku[MAXN * MAXN], Kv[MAXN * MAXN], C[MAXN * MAXN], M[MAXN * MAXN];
  double Au[MAXN * MAXN], Av[MAXN * MAXN], Puv[MAXN * MAXN], Pvu[MAXN * MAXN];
  double Bu[MAXN * MAXN], Bv[MAXN * MAXN], Kt[MAXN * MAXN], Tu[MAXN * MAXN], Tv[MAXN * MAXN];
  double Gx[MAXN * 4], Gy[MAXN * 4], Gr[MAXN * 4];
  double fx[MAXN], fy[MAXN], tx[MAXN], ty[MAXN];

  // Once per call: every block zero, so that a block this call never fills
  // reads as zero.
  void clear_all() { *this = Blocks{}; }

  // Per element: only the blocks this call fills (Kv is copied from Ku).
  void clear_filled(int N, bool axi, bool penalty, bool mixed, bool sides) {
    const int nn = N * N;
    plane::zero_blocks(true, nn, {Ku, C, M, Kt, Tu, Tv});
    plane::zero_blocks(axi, nn, {Au, Av});
    plane::zero_blocks(penalty, nn, {Puv, Pvu});
    plane::zero_blocks(penalty && axi, nn, {Bu, Bv});
    plane::zero_blocks(mixed, 4 * N, {Gx, Gy});
    plane::zero_blocks(mixed && axi, 4 * N, {Gr});
    plane::zero_blocks(true, N, {fx, fy});
    plane::zero_blocks(sides, N, {tx, ty});
  }
};

}  // namespace

void GPAL2D(double* Fm, const double* HX, const double* HY, const std::int32_t* NEL, std::int32_t N,
            const double* GNODE, const double* VMESH, const double* LALEB, const double* UC,
            const double* H, std::int32_t NPR, std::int32_t NSD, double rho, double dV,
            const double* HB, std::int32_t e, double DT, const double* UA, const double* UO) {
  // Derivative table (row l: dH/dx_l) and the acceleration of the step before.
  double dh[3][21] = {};
  double A[3] = {};
  for (int a = 0; a < N; ++a) {
    for (int i = 0; i < 2; ++i) A[i] += (UO[a + i * N] - UA[a + i * N]) * H[a] / DT;
    dh[0][a] = HX[a];
    dh[1][a] = HY[a];
  }

  // Point quantities: D the gradient of the mesh displacement of the step,
  // G the gradient of the current velocity, E that of its change over the
  // step; c the velocity relative to the mesh, w the mesh velocity, b the
  // mesh velocity less LALEB; P the pressure term.
  double D[3][3] = {}, G[3][3] = {}, E[3][3] = {};
  double b[3] = {}, c[3] = {}, w[3] = {};
  double P = 0.0;
  const std::int32_t* nel = NEL + static_cast<std::int64_t>(N + 1) * (e - 1);
  for (int a = 0; a < N; ++a) {
    const std::int64_t n = nel[a];
    if (a < NPR)
      for (int k = 0; k < NSD; ++k) P += H[a] * UC[NSD * N + a];
    const double* vm = VMESH + 3 * (n - 1);
    for (int j = 0; j < NSD; ++j) {
      const double uc = UC[a + j * N], du = uc - UO[a + j * N];
      for (int i = 0; i < NSD; ++i) {
        D[j][i] += vm[j] * DT * dh[i][a];
        G[j][i] += uc * dh[i][a];
        E[j][i] += du * dh[i][a];
      }
    }
    for (int j = 0; j < NSD; ++j) {
      c[j] += (GNODE[1 + 2 * (j + 6 * (n - 1))] - vm[j]) * H[a];
      w[j] += vm[j] * H[a];
      b[j] += (vm[j] - LALEB[3 * (n - 1) + j]) * H[a];
    }
  }
  double trD = 0.0;
  for (int l = 0; l < NSD; ++l) trD += D[l][l];

  // G D, and the parts of terms 2 and 5 that do not depend on the node.
  double GD[3][3] = {};
  for (int i = 0; i < NSD; ++i)
    for (int m = 0; m < NSD; ++m)
      for (int l = 0; l < NSD; ++l) GD[i][m] += G[i][l] * D[l][m];
  double S2[3] = {}, T5[3] = {};
  for (int i = 0; i < NSD; ++i) {
    for (int m = 0; m < NSD; ++m)
      S2[i] += -NSD * b[m] * G[i][m] + trD * G[i][m] * c[m] - GD[i][m] * c[m] - E[i][m] * w[m];
    T5[i] = trD * G[i][i] - GD[i][i];
  }

  const double rdV = rho * dV;
  for (int a = 0; a < N; ++a) {
    double hD[3] = {};  // (dH_a/dx) D
    for (int m = 0; m < NSD; ++m)
      for (int l = 0; l < NSD; ++l) hD[m] += dh[l][a] * D[l][m];
    for (int i = 0; i < NSD; ++i) {
      double& f = Fm[a + i * N];
      f += H[a] * rdV * trD * A[i];                   // 1: change of area x acceleration
      f += H[a] * rdV * S2[i];                        // 2: convective terms
      f += dV * P * (hD[i] - trD * dh[i][a]);         // 3: pressure on the moving area
      double t4 = 0.0;                                // 4: velocity gradient on it
      for (int m = 0; m < NSD; ++m)
        t4 += -hD[m] * G[i][m] + trD * G[i][m] * dh[m][a] - GD[i][m] * dh[m][a];
      f += dV * t4;
    }
  }
  for (int a = 0; a < NPR; ++a)
    for (int i = 0; i < NSD; ++i) Fm[a + i * N] += HB[a] * dV * T5[i];  // 5
}

void ELAL2D(StepContext& s, IterationState& it) {
  if (DEBUGF.IDEBUG > 0) debug_name("ELAL2D");
  ICONTR& ic = *s.ic;
  const RCONTR& rc = *s.rc;
  const int N = ic.NDIM;
  const int ND = ic.NDES;
  plane::check_plane_element("ELAL2D", N, ND, it.NGAUSS);
  // The moving-mesh equations are unsymmetric and this loop adds them into
  // the unsymmetric pair alone; the symmetric profile has neither the layout
  // nor the lower triangle they need.
  if (SOLFLG.INDSYM == 1)
    fatal(" ELAL2D: THE MOVING-MESH LOOP (IALE=2) NEEDS THE UNSYMMETRIC SOLVER: SET INDSYM=0",
          EXIT_INPUT);
  if (!s.VMESH || !s.LALEA || !s.LALEB)
    fatal(" ELAL2D: THE MOVING-MESH SEGMENTS OF THE STEP ARE MISSING");

  it.element_counter = 1;
  if (ic.NET < 1) return;

  const std::int32_t NGAUSS = it.NGAUSS;
  const double PENALT = rc.PENALT;
  const std::int32_t INDAX = ic.INDAX;
  const bool axi = INDAX == 1;
  const bool transient = ic.NSTAC == 0;
  const bool casson = ic.INDAMI == 1;
  const double DT = s.DT[s.IPER - 1];
  const double rho = rc.GUSM, mu = rc.AMI, cond = rc.AKT, heat = rc.CC;
  const double BETA = rc.BETA, TETAO = rc.TETAO, GX = rc.FB2, GY = rc.FB3;
  const bool first_step_second_iter = ic.KKORAK == 1 && it.ITER == 1;
  const bool mixed = PENALT < 1.0;
  const bool penalty = PENALT > 0.0;
  const bool rhs_only = it.INDFAC == 1 && it.ITER > 0;
  const int NPR = N == 4 ? 1 : 4;
  const double Fa = axi ? 6.283185307179586 : 1.0;
  const double mdt = transient ? 1.0 / DT : 0.0;

  static plane::SideIndex sides;
  const bool side_loads = ic.MAXSIL > 0;
  if (side_loads) sides.build(s.NGPSIL, ic.MAXSIL, ic.NET);
  const int side_order = PENALT <= 1.0 ? NGAUSS : NGAUSS - 1;

  static plane::ElementValues ev;
  static Blocks b;
  static double F[MAXND];
  static double Fm[MAXND];
  static double UA[2 * MAXN];
  double* S = s.SKE;
  auto at = [S, ND](int r, int c) -> double& { return S[r + static_cast<std::size_t>(c) * ND]; };
  // Every element writes the same entries of S, so the ones it never writes
  // (the pressure-pressure and pressure-temperature blocks) are cleared once.
  b.clear_all();
  std::fill_n(S, static_cast<std::size_t>(ND) * ND, 0.0);
  const QuadRefPoint* full_rule = quad_rule_points(N, NGAUSS);
  const QuadRefPoint* reduced_rule = quad_rule_points(N, NGAUSS - 1);

  Quad2dPoint q;
  q.UE = ev.UC;
  q.X = ev.X;
  q.Y = ev.Y;
  q.NNOD = N;
  q.PENALT = PENALT;
  q.INDAX = INDAX;
  q.IUPW = it.upwind;
  q.IIZLAZ = ic.IIZLAZ;
  q.AMI = mu;
  q.AKT = cond;
  q.GUSM = rho;

  for (std::int32_t e = 1; e <= ic.NET; ++e) {
    it.element_counter = e;
    const std::int32_t* nel_row = s.NEL + static_cast<std::int64_t>(N + 1) * (e - 1);

    // 1, 2. Gather on the current coordinates; in the second iteration of
    // the first step the time residual vanishes (S keeps its M/DT terms).
    plane::gather_element(s, e, N, true, false, ev);
    for (int i = 0; i < N; ++i) {
      const std::int64_t n = ev.node[i];
      UA[i] = s.LALEA[3 * (n - 1)];
      UA[N + i] = s.LALEA[3 * (n - 1) + 1];
    }
    if (first_step_second_iter) std::copy_n(ev.UC, ND, ev.UO);

    // 3. Blocks and the moving-mesh correction.
    b.clear_filled(N, axi, penalty, mixed, side_loads);
    CLEAR(Fm, MAXND);
    q.IEL = e;

    // 4. Full integration.
    q.KSIDE = 0;
    double mup = mu;  // Casson: the viscosity of the point, from the current iterate
    for (int ir = 1; ir <= NGAUSS; ++ir) {
      for (int is = 1; is <= NGAUSS; ++is) {
        const QuadRefPoint& pt = full_rule[(ir - 1) * NGAUSS + (is - 1)];
        FUNQ2D(q, pt);
        const double u = q.U1, v = q.V1;
        const double dV = q.DET * pt.WR * pt.WS;
        GPAL2D(Fm, q.HX, q.HY, s.NEL, N, s.GNODE, s.VMESH, s.LALEB, ev.UC, q.H, NPR, 2, rho, dV,
               q.HB, e, DT, UA, ev.UO);
        double R = 1.0;
        RADFAC(INDAX, R, ev.X, q.H, N);
        const double cmu = (casson ? casson_point_viscosity(q, mup) : mu) * dV;
        const double ck = cond * dV, crho = rho * dV;
        const double* H = q.H;
        const double* HX = q.HX;
        const double* HY = q.HY;
        const double* HB = q.HB;
        double a[MAXN];
        for (int i = 0; i < N; ++i) a[i] = u * HX[i] + v * HY[i];
        const double tgx = heat * q.DTDX, tgy = heat * q.DTDY;
        const double invR = axi ? 1.0 / R : 0.0;
        for (int j = 0; j < N; ++j) {
          const double Hj = H[j], HXj = HX[j], HYj = HY[j];
          const double cHj = crho * Hj;
          double* Ku = b.Ku + j * N;
          double* C = b.C + j * N;
          double* M = b.M + j * N;
          double* Tu = b.Tu + j * N;
          double* Tv = b.Tv + j * N;
          double* Kt = b.Kt + j * N;
          for (int i = 0; i < N; ++i) {
            const double g = HX[i] * HXj + HY[i] * HYj;
            const double mm = cHj * H[i];
            Ku[i] += cmu * g;
            C[i] += cHj * a[i];
            M[i] += mm;
            Tu[i] += tgx * mm;
            Tv[i] += tgy * mm;
            Kt[i] += axi ? ck * (g - Hj * HX[i] * invR) : ck * g;
          }
          if (axi) {
            double* Au = b.Au + j * N;
            double* Av = b.Av + j * N;
            for (int i = 0; i < N; ++i) {
              Au[i] -= cmu * Hj * (HX[i] * invR - H[i] * invR * invR);
              Av[i] -= cmu * Hj * HX[i] * invR;
            }
          }
          if (mixed) {
            for (int k = 0; k < 4; ++k) {
              b.Gx[j * 4 + k] -= HXj * HB[k] * dV;
              b.Gy[j * 4 + k] -= HYj * HB[k] * dV;
              if (axi) b.Gr[j * 4 + k] -= Hj * HB[k] * invR * dV;
            }
          }
        }
        for (int j = 0; j < N; ++j) {
          b.fx[j] += H[j] * BETA * TETAO * GX * crho;
          b.fy[j] += H[j] * BETA * TETAO * GY * crho;
        }
      }
    }
    // Both velocity components share the viscous block before the penalty.
    std::copy_n(b.Ku, N * N, b.Kv);

    // 5. Penalty terms with the reduced rule. The pressure coupling is
    // formed once, above, in the mixed form only: the penalty term already
    // stands for the pressure.
    if (penalty && NGAUSS >= 2) {
      const int nr = NGAUSS - 1;
      for (int ir = 1; ir <= nr; ++ir) {
        for (int is = 1; is <= nr; ++is) {
          const QuadRefPoint& pt = reduced_rule[(ir - 1) * nr + (is - 1)];
          FUNQ2D(q, pt);
          double R = 1.0;
          RADFAC(INDAX, R, ev.X, q.H, N);
          const double dVp = pt.WR * pt.WS * q.DET * PENALT;
          const double invR = axi ? 1.0 / R : 0.0;
          const double* H = q.H;
          const double* HX = q.HX;
          const double* HY = q.HY;
          for (int a = 0; a < N; ++a) {
            const double xa = HX[a] * dVp, ya = HY[a] * dVp;
            for (int c = 0; c < N; ++c) {
              const int ac = a * N + c;
              b.Ku[ac] += xa * HX[c];
              b.Kv[ac] += ya * HY[c];
              b.Puv[ac] += xa * HY[c];
              b.Pvu[ac] += ya * HX[c];
              if (axi) {
                b.Bu[ac] += xa * H[c] * invR;
                b.Bv[ac] += ya * H[c] * invR;
              }
            }
          }
        }
      }
    }

    // 6. Side tractions: the viscous side fluxes of the current state, by
    // the direction factors of words 4 and 5; word 4 = 3 evaluates the side
    // without a load. Every side point writes its NBREL line.
    if (side_loads && side_order >= 1) {
      for (std::int32_t r = sides.start[e - 1]; r < sides.start[e]; ++r) {
        const std::int32_t mrec = sides.record[r];
        const std::int32_t* rec = s.NGPSIL + 8 * (mrec - 1);
        const int side = plane::side_of(nel_row, rec[1], rec[2]);
        if (side < 0)
          fatal(" ELAL2D: SURFACE-TRACTION-CARD " + std::to_string(mrec) + ": NODES " +
                    std::to_string(rec[1]) + " AND " + std::to_string(rec[2]) +
                    " ARE NOT THE CORNERS OF ONE SIDE OF ELEMENT " + std::to_string(e),
                EXIT_INPUT);
        const bool loaded = rec[3] != 3;
        q.KSIDE = loaded ? 1 : 2;
        for (int ip = 1; ip <= side_order; ++ip) {
          const double tp = plane_gauss_point(side_order, ip);
          switch (side) {
            case 0: q.R = 1.0; q.S = tp; break;
            case 1: q.R = -1.0; q.S = tp; break;
            case 2: q.R = tp; q.S = 1.0; break;
            default: q.R = tp; q.S = -1.0; break;
          }
          FUNQ2D(q);
          double R = 1.0;
          RADFAC(INDAX, R, ev.X, q.H, N);
          if (loaded) {
            const double dS = q.DL * plane_gauss_weight(side_order, ip);
            const double fx = rec[3] * dS * q.FLUX1, fy = rec[4] * dS * q.FLUX2;
            for (int i = 0; i < N; ++i) {
              b.tx[i] += fx * q.H[i];
              b.ty[i] += fy * q.H[i];
            }
          }
          fio::write_free(ic.IIZLAZ, {"NBREL= ", e, "TAU= ", q.SIDE0});
        }
        it.side_pressure = q.PS;
        q.KSIDE = 0;
      }
    }

    // 7. Element matrix, column-major with leading dimension ND.
    for (int j = 0; j < N; ++j) {
      const int uj = plane::row_u(N, j), vj = plane::row_v(N, j), tj = plane::row_t(N, j);
      for (int i = 0; i < N; ++i) {
        const int ji = j * N + i;
        const int ui = plane::row_u(N, i), vi = plane::row_v(N, i), ti = plane::row_t(N, i);
        double suu = b.Ku[ji] + b.C[ji];
        double svv = b.Kv[ji] + b.C[ji];
        // The penalty couples the two components; the operator carries it,
        // as the residual does.
        double svu = b.Pvu[ji];
        const double suv = b.Puv[ji];
        double stt = b.Kt[ji] + heat * b.C[ji];
        if (transient) {
          suu += b.M[ji] * mdt;
          svv += b.M[ji] * mdt;
          stt += heat * b.M[ji] * mdt;
        }
        if (axi) {
          suu += b.Au[ji];
          svv += b.Av[ji];
          if (penalty) {
            suu += b.Bu[ji];
            svu += b.Bv[ji];
          }
        }
        at(uj, ui) = suu;
        at(vj, vi) = svv;
        at(vj, ui) = svu;
        at(uj, vi) = suv;
        at(tj, ti) = stt;
        at(tj, ui) = b.Tu[ji];
        at(tj, vi) = b.Tv[ji];
        at(uj, ti) = b.M[ji] * GX * BETA;
        at(vj, ti) = b.M[ji] * BETA * GY;
      }
      for (int k = 0; k < 4; ++k) {
        const int pk = plane::row_p(N, k);
        const int jk = j * 4 + k;
        at(pk, uj) = b.Gx[jk] + b.Gr[jk];
        at(pk, vj) = b.Gy[jk];
        at(uj, pk) = b.Gx[jk];
        at(vj, pk) = b.Gy[jk];
      }
    }

    // 8. Element vector: loads minus internal terms at the current state.
    const double* UC = ev.UC;
    const double* uc = UC + plane::row_u(N, 0);
    const double* vc = UC + plane::row_v(N, 0);
    const double* pc = UC + plane::row_p(N, 0);
    const double* tc = UC + plane::row_t(N, 0);
    const double* uo = ev.UO + plane::row_u(N, 0);
    const double* vo = ev.UO + plane::row_v(N, 0);
    const double* to = ev.UO + plane::row_t(N, 0);
    for (int j = 0; j < N; ++j) {
      double fu = b.fx[j] + b.tx[j], fv = b.fy[j] + b.ty[j], ft = 0.0;
      for (int i = 0; i < N; ++i) {
        const int ji = j * N + i;
        fu -= (b.Ku[ji] + b.C[ji]) * uc[i] + b.Puv[ji] * vc[i] + b.M[ji] * GX * BETA * tc[i];
        fv -= (b.Kv[ji] + b.C[ji]) * vc[i] + b.Pvu[ji] * uc[i] + b.M[ji] * BETA * GY * tc[i];
        ft -= b.Tu[ji] * uc[i] + b.Tv[ji] * vc[i] + b.Kt[ji] * tc[i];
        if (transient) {
          fu -= b.M[ji] * (uc[i] - uo[i]) * mdt;
          fv -= b.M[ji] * (vc[i] - vo[i]) * mdt;
          ft -= heat * b.M[ji] * (tc[i] - to[i]) * mdt;
        }
        if (axi) {
          fu -= b.Au[ji] * uc[i];
          fv -= b.Av[ji] * vc[i];
          if (penalty) {
            fu -= b.Bu[ji] * uc[i];
            fv -= b.Bv[ji] * uc[i];
          }
        }
      }
      for (int k = 0; k < 4; ++k) {
        fu -= b.Gx[j * 4 + k] * pc[k];
        fv -= b.Gy[j * 4 + k] * pc[k];
      }
      F[plane::row_u(N, j)] = fu;
      F[plane::row_v(N, j)] = fv;
      F[plane::row_t(N, j)] = ft;
    }
    for (int k = 0; k < 4; ++k) {
      double fp = 0.0;
      for (int i = 0; i < N; ++i)
        fp -= (b.Gx[i * 4 + k] + b.Gr[i * 4 + k]) * uc[i] + b.Gy[i * 4 + k] * vc[i];
      F[plane::row_p(N, k)] = fp;
    }

    // 9. Temperature-row products into the first wall component.
    for (int j = 0; j < N; ++j) {
      const int tj = plane::row_t(N, j);
      double st = 0.0;
      for (int r = 0; r < ND; ++r) st += at(tj, r) * UC[r];
      s.SHEAR[3 * (static_cast<std::int64_t>(ev.node[j]) - 1)] += st;
    }

    // 10. Moving-mesh correction.
    for (int r = 0; r < ND; ++r) F[r] -= Fm[r];

    // 11. Assembly into the unsymmetric pair.
    if (rhs_only) ADDRHS(s.R, F, ev.LM, ND);
    else ADDSTF(s.AU, s.R, s.AL, S, F, s.MAXA, ev.LM, ND, 1);

    // 12. Nodal forces: minus the internal forces at the current state,
    // inertia included, per radian in an axisymmetric problem.
    for (int j = 0; j < N; ++j) {
      const int uj = plane::row_u(N, j), vj = plane::row_v(N, j);
      double fxj = 0.0, fyj = 0.0;
      for (int r = 0; r < ND; ++r) {
        fxj += at(uj, r) * UC[r];
        fyj += at(vj, r) * UC[r];
      }
      if (transient)
        for (int i = 0; i < N; ++i) {
          fxj -= b.M[j * N + i] * uo[i] * mdt;
          fyj -= b.M[j * N + i] * vo[i] * mdt;
        }
      double* sile = s.SILE + 2 * (static_cast<std::int64_t>(ev.node[j]) - 1);
      sile[0] -= fxj / Fa;
      sile[1] -= fyj / Fa;
    }
  }
  it.element_counter = ic.NET + 1;
}

}  // namespace golt
