// ELEM2D: plane and axisymmetric Navier-Stokes + energy element loop (see
// elem2d.hpp for the equations and the routines that feed it).
//
// Per element: gather, full Gauss integration of the viscous, convective,
// mass, velocity- and temperature-gradient, conduction and body-force terms,
// reduced integration (one order less) of the pressure coupling and of the
// penalty terms, the side heat fluxes, then the element matrix S (in the step
// segment SKE, order NDES = 3N + 4) and vector F, the wall quantity, and the
// assembly. All scratch is fixed storage sized for nine nodes of which the
// first N (blocks N x N) are used; nothing is allocated per element. The
// shape functions at the rule points come from the kernel's tables; the rows
// of a kind without equations in the whole mesh (temperature in a flow-only
// problem, velocity and pressure in a heat-only one) are not formed, and
// blocks no element of the call fills are cleared once per call.
#include "elements/plane/elem2d.hpp"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "driver/common_records.hpp"
#include "driver/platform/stop.hpp"
#include "driver/time_functions.hpp"
#include "driver/utilities.hpp"
#include "elements/kernels/gauss_tables.hpp"
#include "elements/kernels/quad2d.hpp"
#include "elements/plane/casson.hpp"
#include "elements/plane/plane_element.hpp"
#include "elements/plane/wss2d.hpp"
#include "solvers/assembly.hpp"
#include "solvers/sparse_assembler/sparse_assembler.hpp"

namespace golt {

using plane::MAXN;
using plane::MAXND;

namespace {

// Working blocks of one element. N x N blocks are row j (test node), column
// i (trial node), stored a[j*N + i]; N x 4 blocks g[j*4 + k].
struct Blocks {
  double Ku[MAXN * MAXN], Kv[MAXN * MAXN], C[MAXN * MAXN], M[MAXN * MAXN];
  double Guu[MAXN * MAXN], Gvv[MAXN * MAXN], Guv[MAXN * MAXN], Gvu[MAXN * MAXN];
  double Au[MAXN * MAXN], Av[MAXN * MAXN], Puv[MAXN * MAXN], Pvu[MAXN * MAXN];
  double Bu[MAXN * MAXN], Bv[MAXN * MAXN], Kt[MAXN * MAXN], Tu[MAXN * MAXN], Tv[MAXN * MAXN];
  double Gx[MAXN * 4], Gy[MAXN * 4], Gr[MAXN * 4];
  double fx[MAXN], fy[MAXN], q[MAXN];

  // Which blocks the integration of this call fills.
  struct Filled {
    bool flow, heat, axi, penalty, mixed, reduced_axi, sides;
  };

  // Once per call: every block zero, so that a block this call never fills
  // reads as zero in the element matrix and vector.
  void clear_all() { *this = Blocks{}; }

  // Per element: only the blocks this call fills (Kv is copied from Ku).
  void clear_filled(int N, const Filled& f) {
    const int nn = N * N;
    plane::zero_blocks(true, nn, {C, M});
    plane::zero_blocks(f.flow, nn, {Ku, Guu, Gvv, Guv, Gvu});
    plane::zero_blocks(f.heat, nn, {Kt, Tu, Tv});
    plane::zero_blocks(f.flow && f.axi, nn, {Au, Av});
    plane::zero_blocks(f.flow && f.penalty, nn, {Puv, Pvu});
    plane::zero_blocks(f.flow && f.penalty && f.axi, nn, {Bu, Bv});
    plane::zero_blocks(f.flow && f.mixed, 4 * N, {Gx, Gy});
    plane::zero_blocks(f.flow && f.reduced_axi, 4 * N, {Gr});
    plane::zero_blocks(true, N, {fx, fy});
    plane::zero_blocks(f.sides, N, {q});
  }
};

[[noreturn]] void side_load_stop(const std::string& why) { fatal(" ELEM2D: " + why); }

}  // namespace

void RELV2D(const double* A, const double* B, double& U, double& V, std::int32_t N,
            const double* H) {
  U = V = 0.0;
  if (N < 1) return;
  double du[MAXN], dv[MAXN];
  for (std::int32_t i = 0; i < N; ++i) {
    du[i] = A[i] - B[i];
    dv[i] = A[N + i] - B[N + i];
  }
  U = SKALPR(H, du, N);
  V = SKALPR(H, dv, N);
}

std::string plane_element_combination_error(std::int32_t NDIM, double PENALT, std::int32_t INDFL) {
  if (NDIM != 4 && NDIM != 9)
    return "PLANE ELEMENTS HAVE 4 OR 9 NODES, NOT " + std::to_string(NDIM) + " (NP2DMX)";
  if (NDIM == 4 && PENALT < 1.0 && INDFL != 2)
    return "4-NODE ELEMENTS WITH CORNER PRESSURES (PENALT < 1) GIVE A SINGULAR SYSTEM: "
           "USE THE PENALTY FORM (PENALT > 1) OR 9-NODE ELEMENTS";
  return {};
}

std::string plane_side_load_error(const std::int32_t* NGPSIL, std::int32_t MAXSIL,
                                  const std::int32_t* NEL, std::int32_t NDIM, std::int32_t NET,
                                  std::int32_t NTABFT) {
  for (std::int32_t m = 1; m <= MAXSIL; ++m) {
    const std::int32_t* r = NGPSIL + 8 * (m - 1);
    const std::string card = "SURFACE-TRACTION-CARD " + std::to_string(m) + ": ";
    if (r[0] < 1 || r[0] > NET)
      return card + "ELEMENT " + std::to_string(r[0]) + " IS NOT 1 TO " + std::to_string(NET);
    if (plane::side_of(NEL + static_cast<std::int64_t>(NDIM + 1) * (r[0] - 1), r[1], r[2]) < 0)
      return card + "NODES " + std::to_string(r[1]) + " AND " + std::to_string(r[2]) +
             " ARE NOT THE CORNERS OF ONE SIDE OF ELEMENT " + std::to_string(r[0]);
    if (r[3] < 1 || r[3] > NTABFT)
      return card + "FIELD 4 (TIME FUNCTION) = " + std::to_string(r[3]) + " IS NOT 1 TO " +
             std::to_string(NTABFT) + " (NTABFT)";
  }
  return {};
}

void ELEM2D(StepContext& s, IterationState& it) {
  if (DEBUGF.IDEBUG > 0) debug_name("ELEM2D");
  ICONTR& ic = *s.ic;
  RCONTR& rc = *s.rc;
  const int N = ic.NDIM;
  const int ND = ic.NDES;
  plane::check_plane_element("ELEM2D", N, ND, it.NGAUSS);

  const bool sparse = SPRSOL.INDSPA == 1;
  if (sparse) sparse_init(0);
  it.element_counter = 1;
  if (ic.NET < 1) return;

  const std::int32_t NGAUSS = it.NGAUSS;
  const double PENALT = rc.PENALT;
  const std::int32_t INDAX = ic.INDAX;
  const bool axi = INDAX == 1;
  const bool transient = ic.NSTAC == 0;
  const bool ale = ANCTRL.IALE == 1;
  const bool casson = ic.INDAMI == 1;
  const double DT = s.DT[s.IPER - 1];
  const double ALFA = it.ALFA;
  const double BETA = rc.BETA, TETAO = rc.TETAO, GX = rc.FB2, GY = rc.FB3;
  const double body = 1.0 + BETA * TETAO;
  const bool first_step_second_iter = ic.KKORAK == 1 && it.ITER == 1;
  const bool mixed = PENALT < 1.0;
  const bool penalty = PENALT > 0.0;
  const bool symmetric = !sparse && SOLFLG.INDSYM == 1;
  const bool rhs_only = !sparse && it.INDFAC == 1 && it.ITER > 0;
  const AssemblyTarget target{s.AU, s.AL, s.R, s.MAXA};

  // Side records by element; the flux of a record is its time function at
  // the step time.
  static plane::SideIndex sides;
  const bool side_loads = ic.MAXSIL > 0;
  if (side_loads) sides.build(s.NGPSIL, ic.MAXSIL, ic.NET);
  // Side rule: the Gauss rule of order NGAUSS (PENALT <= 1) or NGAUSS - 1.
  const int side_order = PENALT <= 1.0 ? NGAUSS : NGAUSS - 1;

  static plane::ElementValues ev;
  static Blocks b;
  static double F[MAXND];
  static double SP[MAXND * (MAXND + 1) / 2];
  double* S = s.SKE;

  // Rows without equations anywhere are neither formed nor cleared: the
  // element matrix is cleared once here, and each element writes the same
  // entries, so the entries it never writes stay zero.
  const plane::LiveRows live = plane::live_rows(s);
  const bool flow_rows = live.flow, heat_rows = live.heat;
  const Blocks::Filled filled{flow_rows, heat_rows, axi, penalty, mixed,
                              axi && NGAUSS >= 2 && (mixed || penalty), side_loads};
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

  double rho = rc.GUSM, mu = rc.AMI, cond = rc.AKT, heat = rc.CC;
  for (std::int32_t e = 1; e <= ic.NET; ++e) {
    it.element_counter = e;
    // 1. Material of the element.
    const std::int32_t m = plane::element_material(s, e, N, "ELEM2D");
    rho = MATPRP.DENS[m - 1];
    mu = MATPRP.AMIMAT[m - 1];
    cond = MATPRP.CONDUC[m - 1];
    heat = MATPRP.SPECH[m - 1];

    // 2, 3. Gather; in the second iteration of the first step the time
    // residual is made to vanish (the matrix keeps its M/DT terms).
    plane::gather_element(s, e, N, true, ale, ev);
    if (first_step_second_iter) std::copy_n(ev.UC, ND, ev.UO);

    // 4. Blocks.
    b.clear_filled(N, filled);
    q.AMI = mu;
    q.AKT = cond;
    q.GUSM = rho;
    q.IEL = e;

    // 5. Full integration.
    q.KSIDE = 0;
    double mup = mu;  // Casson: the viscosity of the point, from the current iterate
    for (int ir = 1; ir <= NGAUSS; ++ir) {
      for (int is = 1; is <= NGAUSS; ++is) {
        const QuadRefPoint& at = full_rule[(ir - 1) * NGAUSS + (is - 1)];
        FUNQ2D(q, at);
        double u = q.U1, v = q.V1;
        if (ale) RELV2D(ev.UC, ev.VM, u, v, N, q.H);
        double R = 1.0;
        RADFAC(INDAX, R, ev.X, q.H, N);
        const double dV = q.DET * at.WR * at.WS;
        const double cmu = (casson ? casson_point_viscosity(q, mup) : mu) * dV;
        const double ck = cond * dV, crho = rho * dV;
        const double* H = q.H;
        const double* HX = q.HX;
        const double* HY = q.HY;
        double a[MAXN];
        for (int i = 0; i < N; ++i) a[i] = u * HX[i] + v * HY[i];
        const double dudx = q.DUDX, dvdy = q.DVDY, dudy = q.DUDY, dvdx = q.DVDX;
        const double tx = heat * q.DTDX, ty = heat * q.DTDY;
        const double invR = axi ? 1.0 / R : 0.0;
        for (int j = 0; j < N; ++j) {
          const double Hj = H[j], HXj = HX[j], HYj = HY[j];
          const double cHj = crho * Hj;
          double* Ku = b.Ku + j * N;
          double* C = b.C + j * N;
          double* M = b.M + j * N;
          double* Guu = b.Guu + j * N;
          double* Gvv = b.Gvv + j * N;
          double* Guv = b.Guv + j * N;
          double* Gvu = b.Gvu + j * N;
          double* Tu = b.Tu + j * N;
          double* Tv = b.Tv + j * N;
          double* Kt = b.Kt + j * N;
          for (int i = 0; i < N; ++i) {
            const double g = HX[i] * HXj + HY[i] * HYj;
            const double mm = cHj * H[i];
            C[i] += cHj * a[i];
            M[i] += mm;
            if (flow_rows) {
              Ku[i] += cmu * g;
              Guu[i] += dudx * mm;
              Gvv[i] += dvdy * mm;
              Guv[i] += dudy * mm;
              Gvu[i] += dvdx * mm;
            }
            if (heat_rows) {
              Tu[i] += tx * mm;
              Tv[i] += ty * mm;
              Kt[i] += axi ? ck * (g - Hj * HX[i] * invR) : ck * g;
            }
          }
          if (flow_rows && axi) {
            double* Au = b.Au + j * N;
            double* Av = b.Av + j * N;
            for (int i = 0; i < N; ++i) {
              Au[i] -= cmu * Hj * (HX[i] * invR - H[i] * invR * invR);
              Av[i] -= cmu * Hj * HX[i] * invR;
            }
          }
        }
        for (int i = 0; i < N; ++i) {
          b.fx[i] += H[i] * body * GX * crho;
          b.fy[i] += H[i] * body * GY * crho;
        }
      }
    }
    // The viscous block of v is that of u before the penalty terms.
    if (flow_rows) std::copy_n(b.Ku, N * N, b.Kv);

    // 6, 7. Reduced integration: pressure coupling (PENALT < 1) and penalty
    // terms (PENALT > 0), one kernel call per point for both.
    if (flow_rows && NGAUSS >= 2 && (mixed || penalty)) {
      const int nr = NGAUSS - 1;
      for (int ir = 1; ir <= nr; ++ir) {
        for (int is = 1; is <= nr; ++is) {
          const QuadRefPoint& at = reduced_rule[(ir - 1) * nr + (is - 1)];
          FUNQ2D(q, at);
          double R = 1.0;
          RADFAC(INDAX, R, ev.X, q.H, N);
          const double dW = at.WR * at.WS * q.DET;
          const double invR = axi ? 1.0 / R : 0.0;
          const double* H = q.H;
          const double* HX = q.HX;
          const double* HY = q.HY;
          const double* HB = q.HB;
          // The radial continuity term -int HB_k H_j / r enters the pressure
          // rows once: with the coupling when there is one, else here with the
          // penalty terms.
          if (mixed || axi) {
            for (int j = 0; j < N; ++j)
              for (int k = 0; k < 4; ++k) {
                if (mixed) {
                  b.Gx[j * 4 + k] -= HX[j] * HB[k] * dW;
                  b.Gy[j * 4 + k] -= HY[j] * HB[k] * dW;
                }
                if (axi) b.Gr[j * 4 + k] -= H[j] * HB[k] * invR * dW;
              }
          }
          if (penalty) {
            const double dVp = dW * PENALT;
            for (int a = 0; a < N; ++a) {
              const double xa = HX[a] * dVp, ya = HY[a] * dVp;
              for (int c = 0; c < N; ++c) {
                const int ac = a * N + c;
                b.Ku[ac] += xa * HX[c];
                b.Kv[ac] += ya * HY[c];
                const double puv = xa * HY[c], pvu = ya * HX[c];
                b.Puv[ac] += puv;
                b.Guv[ac] += puv;
                b.Pvu[ac] += pvu;
                b.Gvu[ac] += pvu;
                if (axi) {
                  b.Bu[ac] += xa * H[c] * invR;
                  b.Bv[ac] += ya * H[c] * invR;
                }
              }
            }
          }
        }
      }
    }

    // 8. Side heat fluxes.
    if (side_loads && side_order >= 1) {
      const std::int32_t* nel_row = s.NEL + static_cast<std::int64_t>(N + 1) * (e - 1);
      for (std::int32_t r = sides.start[e - 1]; r < sides.start[e]; ++r) {
        const std::int32_t mrec = sides.record[r];
        const std::int32_t* rec = s.NGPSIL + 8 * (mrec - 1);
        const int side = plane::side_of(nel_row, rec[1], rec[2]);
        if (side < 0)
          side_load_stop("SIDE LOAD " + std::to_string(mrec) + ": NODES " + std::to_string(rec[1]) +
                         " AND " + std::to_string(rec[2]) +
                         " ARE NOT THE CORNERS OF ONE SIDE OF ELEMENT " + std::to_string(e));
        const std::int32_t kf = rec[3];
        if (kf < 1 || kf > ic.NTABFT)
          side_load_stop("SIDE LOAD " + std::to_string(mrec) + ": TIME FUNCTION " +
                         std::to_string(kf) + " IS NOT 1 TO " + std::to_string(ic.NTABFT));
        double f = 0.0;
        double t = rc.VVREME;
        TIMFUN(s.TABF, f, t, s.ITFMAX[kf - 1], kf, ic.NTABFT, ic.IIZLAZ);
        q.KSIDE = kf == 3 ? 2 : 1;
        for (int ip = 1; ip <= side_order; ++ip) {
          const double tp = plane_gauss_point(side_order, ip);
          switch (side) {
            case 0: q.R = 1.0; q.S = tp; break;
            case 1: q.R = -1.0; q.S = tp; break;
            case 2: q.R = tp; q.S = 1.0; break;
            default: q.R = tp; q.S = -1.0; break;
          }
          FUNQ2D(q);
          // The volume terms are not weighted by the radius, so neither is
          // the side integral: dS = L w.
          const double dS = q.DL * plane_gauss_weight(side_order, ip);
          for (int i = 0; i < N; ++i) b.q[i] += f * dS * q.H[i];
        }
        it.side_pressure = q.PS;
        q.KSIDE = 0;
      }
    }

    // 9. Element matrix, column-major with leading dimension ND: the flow
    // rows, the temperature rows and their coupling, each when it has
    // equations (the pressure-pressure and pressure-temperature blocks are
    // empty and stay zero).
    auto at = [S, ND](int r, int c) -> double& { return S[r + static_cast<std::size_t>(c) * ND]; };
    const double mdt = transient ? 1.0 / DT : 0.0;
    for (int j = 0; j < N; ++j) {
      const int uj = plane::row_u(N, j), vj = plane::row_v(N, j), tj = plane::row_t(N, j);
      for (int i = 0; i < N; ++i) {
        const int ji = j * N + i;
        const int ui = plane::row_u(N, i), vi = plane::row_v(N, i), ti = plane::row_t(N, i);
        if (flow_rows) {
          double suu = ALFA * (b.Guu[ji] + b.Ku[ji] + b.C[ji]);
          double svv = ALFA * (b.Gvv[ji] + b.Kv[ji] + b.C[ji]);
          double svu = ALFA * b.Gvu[ji];
          if (transient) {
            suu += b.M[ji] * mdt;
            svv += b.M[ji] * mdt;
          }
          if (axi) {
            suu += ALFA * b.Au[ji];
            svv += ALFA * b.Av[ji];
            if (penalty) {
              suu += ALFA * b.Bu[ji];
              svu += ALFA * b.Bv[ji];
            }
          }
          at(uj, ui) = suu;
          at(vj, vi) = svv;
          at(vj, ui) = svu;
          at(uj, vi) = ALFA * b.Guv[ji];
        }
        if (heat_rows) {
          double stt = ALFA * (b.Kt[ji] + heat * b.C[ji]);
          if (transient) stt += heat * b.M[ji] * mdt;
          at(tj, ti) = stt;
          at(tj, ui) = ALFA * b.Tu[ji];
          at(tj, vi) = ALFA * b.Tv[ji];
        }
        if (flow_rows && heat_rows) {
          at(uj, ti) = b.M[ji] * GX * BETA;
          at(vj, ti) = b.M[ji] * BETA * GY;
        }
      }
      if (!flow_rows) continue;
      for (int k = 0; k < 4; ++k) {
        const int pk = plane::row_p(N, k);
        const int jk = j * 4 + k;
        at(pk, uj) = ALFA * (b.Gr[jk] + b.Gx[jk]);
        at(pk, vj) = ALFA * b.Gy[jk];
        at(uj, pk) = ALFA * b.Gx[jk];
        at(vj, pk) = ALFA * b.Gy[jk];
      }
    }

    // 10. Element vector: loads minus internal terms at the current state.
    const double* UC = ev.UC;
    const double* UO = ev.UO;
    const double* uc = UC + plane::row_u(N, 0);
    const double* vc = UC + plane::row_v(N, 0);
    const double* pc = UC + plane::row_p(N, 0);
    const double* tc = UC + plane::row_t(N, 0);
    const double* uo = UO + plane::row_u(N, 0);
    const double* vo = UO + plane::row_v(N, 0);
    const double* to = UO + plane::row_t(N, 0);
    for (int j = 0; j < N && flow_rows; ++j) {
      double fu = b.fx[j], fv = b.fy[j];
      for (int i = 0; i < N; ++i) {
        const int ji = j * N + i;
        fu -= (b.Ku[ji] + b.C[ji]) * uc[i] + b.Puv[ji] * vc[i] + b.M[ji] * GX * BETA * tc[i];
        fv -= (b.Kv[ji] + b.C[ji]) * vc[i] + b.Pvu[ji] * uc[i] + b.M[ji] * BETA * GY * tc[i];
        if (transient) {
          fu -= b.M[ji] * (uc[i] - uo[i]) * mdt;
          fv -= b.M[ji] * (vc[i] - vo[i]) * mdt;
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
    }
    for (int j = 0; j < N && heat_rows; ++j) {
      double ft = b.q[j];
      for (int i = 0; i < N; ++i) {
        const int ji = j * N + i;
        ft -= b.Tu[ji] * uc[i] + b.Tv[ji] * vc[i] + b.Kt[ji] * tc[i];
        if (transient) ft -= heat * b.M[ji] * (tc[i] - to[i]) * mdt;
      }
      F[plane::row_t(N, j)] = ft;
    }
    for (int k = 0; k < 4 && flow_rows; ++k) {
      double fp = 0.0;
      for (int i = 0; i < N; ++i)
        fp -= (b.Gx[i * 4 + k] + b.Gr[i * 4 + k]) * uc[i] + b.Gy[i * 4 + k] * vc[i];
      F[plane::row_p(N, k)] = fp;
    }

    // 11. Wall quantity of the element's current velocities.
    WSS2D(s.NEL + static_cast<std::int64_t>(N + 1) * (e - 1), s.ID, q, s.SHEAR, s.INDEL, NGAUSS);
    q.KSIDE = 0;

    // 12. Assembly by the route of the solver flags.
    if (sparse) {
      sparse_add_element(ND, ev.LM, S);
      ADDRHS(s.R, F, ev.LM, ND);
    } else if (rhs_only) {
      ADDRHS(s.R, F, ev.LM, ND);
    } else if (symmetric) {
      for (int c = 0; c < ND; ++c)
        for (int r = 0; r < c; ++r) at(r, c) = (at(r, c) + at(c, r)) / 2.0;
      PACKUT(S, SP, ND);
      ADDSTS(target.AU, target.MAXA, target.R, SP, F, ev.LM, ND, 1);
    } else {
      ADDSTF(target.AU, target.R, target.AL, S, F, target.MAXA, ev.LM, ND, 1);
    }
  }
  it.element_counter = ic.NET + 1;
  // The caller's material words hold the last element's material.
  rc.GUSM = rho;
  rc.AMI = mu;
  rc.AKT = cond;
  rc.CC = heat;
}

}  // namespace golt
