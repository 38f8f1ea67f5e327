// FORC2D: nodal fluid forces of plane elements (see forc2d.hpp).
#include "elements/plane/forc2d.hpp"

#include <algorithm>
#include <initializer_list>

#include "driver/common_records.hpp"
#include "driver/utilities.hpp"
#include "elements/kernels/gauss_tables.hpp"
#include "elements/kernels/quad2d.hpp"
#include "elements/plane/casson.hpp"
#include "elements/plane/elem2d.hpp"
#include "elements/plane/plane_element.hpp"

namespace golt {

using plane::MAXN;
using plane::MAXND;

void FORC2D(StepContext& s, IterationState& it) {
  if (DEBUGF.IDEBUG > 0) debug_name("FORC2D");
  const ICONTR& ic = *s.ic;
  const RCONTR& rc = *s.rc;
  const int N = ic.NDIM;
  const int ND = ic.NDES;
  // Only 4- and 9-node elements carry plane flow (the input refuses other
  // kinds); for anything else there are no forces to form.
  if (N != 4 && N != 9) return;
  plane::check_plane_element("FORC2D", N, ND, it.NGAUSS);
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
  const double mdt = transient ? 1.0 / DT : 0.0;
  const bool mixed = PENALT < 1.0;
  const bool penalty = PENALT > 0.0;
  const double D = axi ? 6.283185307179586 : 1.0;
  const bool first_step_second_iter = ic.KKORAK == 1 && it.ITER == 1;

  static plane::ElementValues ev;
  // Blocks (row j test node, column i trial node).
  static double Ku[MAXN * MAXN], Kv[MAXN * MAXN], C[MAXN * MAXN], M[MAXN * MAXN];
  static double Guv[MAXN * MAXN], Gvu[MAXN * MAXN], Au[MAXN * MAXN], Av[MAXN * MAXN];
  static double Bu[MAXN * MAXN], Bv[MAXN * MAXN];
  static double Gx[MAXN * 4], Gy[MAXN * 4], Gr[MAXN * 4];
  double* S = s.SKE;

  Quad2dPoint q;
  q.UE = ev.UC;
  q.X = ev.X;
  q.Y = ev.Y;
  q.NNOD = N;
  q.PENALT = PENALT;
  q.INDAX = INDAX;
  q.IUPW = it.upwind;
  q.IIZLAZ = ic.IIZLAZ;
  q.KSIDE = 0;

  const int nn = N * N;
  // Blocks that no element of this call fills, and the entries of S that no
  // element writes, are cleared once.
  plane::zero_blocks(true, nn, {Ku, Kv, C, M, Guv, Gvu, Au, Av, Bu, Bv});
  plane::zero_blocks(true, 4 * N, {Gx, Gy, Gr});
  std::fill_n(S, static_cast<std::size_t>(ND) * ND, 0.0);
  const QuadRefPoint* full_rule = quad_rule_points(N, NGAUSS);
  const QuadRefPoint* reduced_rule = quad_rule_points(N, NGAUSS - 1);
  for (std::int32_t e = 1; e <= ic.NET; ++e) {
    it.element_counter = e;
    const std::int32_t m = plane::element_material(s, e, N, "FORC2D");
    const double rho = MATPRP.DENS[m - 1], mu = MATPRP.AMIMAT[m - 1];
    plane::gather_element(s, e, N, false, ale, ev);
    if (first_step_second_iter) std::copy_n(ev.UC, ND, ev.UO);
    plane::zero_blocks(true, nn, {Ku, C, M});
    plane::zero_blocks(penalty, nn, {Guv, Gvu});
    plane::zero_blocks(axi, nn, {Au, Av});
    plane::zero_blocks(axi && penalty, nn, {Bu, Bv});
    plane::zero_blocks(mixed, 4 * N, {Gx, Gy});
    plane::zero_blocks(mixed && axi, 4 * N, {Gr});
    q.AMI = mu;
    q.GUSM = rho;
    q.AKT = MATPRP.CONDUC[m - 1];
    q.IEL = e;

    double mup = mu;  // Casson: the viscosity of the point, as the loop forms it
    for (int ir = 1; ir <= NGAUSS; ++ir)
      for (int is = 1; is <= NGAUSS; ++is) {
        const QuadRefPoint& pt = full_rule[(ir - 1) * NGAUSS + (is - 1)];
        FUNQ2D(q, pt);
        double u = q.U1, v = q.V1;
        if (ale) RELV2D(ev.UC, ev.VM, u, v, N, q.H);
        double R = 1.0;
        RADFAC(INDAX, R, ev.X, q.H, N);
        const double dV = q.DET * pt.WR * pt.WS;
        const double cmu = (casson ? casson_point_viscosity(q, mup) : mu) * dV;
        const double crho = rho * dV;
        const double invR = axi ? 1.0 / R : 0.0;
        for (int j = 0; j < N; ++j) {
          for (int i = 0; i < N; ++i) {
            const int ji = j * N + i;
            const double g = q.HX[i] * q.HX[j] + q.HY[i] * q.HY[j];
            Ku[ji] += cmu * g;
            C[ji] += crho * q.H[j] * (u * q.HX[i] + v * q.HY[i]);
            M[ji] += crho * q.H[j] * q.H[i];
            if (axi) {
              Au[ji] -= cmu * q.H[j] * (q.HX[i] * invR - q.H[i] * invR * invR);
              Av[ji] -= cmu * q.H[j] * q.HX[i] * invR;
            }
          }
          if (mixed)
            for (int k = 0; k < 4; ++k) {
              Gx[j * 4 + k] -= q.HX[j] * q.HB[k] * dV;
              Gy[j * 4 + k] -= q.HY[j] * q.HB[k] * dV;
              if (axi) Gr[j * 4 + k] -= q.H[j] * q.HB[k] * invR * dV;
            }
        }
      }
    std::copy_n(Ku, nn, Kv);

    if (penalty && NGAUSS >= 2) {
      const int nr = NGAUSS - 1;
      for (int ir = 1; ir <= nr; ++ir)
        for (int is = 1; is <= nr; ++is) {
          const QuadRefPoint& pt = reduced_rule[(ir - 1) * nr + (is - 1)];
          FUNQ2D(q, pt);
          double R = 1.0;
          RADFAC(INDAX, R, ev.X, q.H, N);
          const double dVp = pt.WR * pt.WS * q.DET * PENALT;
          const double invR = axi ? 1.0 / R : 0.0;
          for (int a = 0; a < N; ++a)
            for (int c = 0; c < N; ++c) {
              const int ac = a * N + c;
              Ku[ac] += q.HX[a] * q.HX[c] * dVp;
              Kv[ac] += q.HY[a] * q.HY[c] * dVp;
              Guv[ac] += q.HX[a] * q.HY[c] * dVp;
              Gvu[ac] += q.HY[a] * q.HX[c] * dVp;
              if (axi) {
                Bu[ac] += q.HX[a] * q.H[c] * invR * dVp;
                Bv[ac] += q.HY[a] * q.H[c] * invR * dVp;
              }
            }
        }
    }

    // Element matrix of the momentum rows (no increment factor).
    auto at = [S, ND](int r, int c) -> double& { return S[r + static_cast<std::size_t>(c) * ND]; };
    for (int j = 0; j < N; ++j) {
      const int uj = plane::row_u(N, j), vj = plane::row_v(N, j);
      for (int i = 0; i < N; ++i) {
        const int ji = j * N + i;
        const int ui = plane::row_u(N, i), vi = plane::row_v(N, i);
        double suu = Ku[ji] + C[ji], svv = Kv[ji] + C[ji], svu = Gvu[ji];
        if (transient) {
          suu += M[ji] * mdt;
          svv += M[ji] * mdt;
        }
        if (axi) {
          suu += Au[ji];
          svv += Av[ji];
          if (penalty) {
            suu += Bu[ji];
            svu += Bv[ji];
          }
        }
        at(uj, ui) = suu;
        at(vj, vi) = svv;
        at(vj, ui) = svu;
        at(uj, vi) = Guv[ji];
      }
      for (int k = 0; k < 4; ++k) {
        const int pk = plane::row_p(N, k), jk = j * 4 + k;
        at(pk, uj) = Gx[jk] + Gr[jk];
        at(pk, vj) = Gy[jk];
        at(uj, pk) = Gx[jk];
        at(vj, pk) = Gy[jk];
      }
    }

    // Internal forces of the momentum rows, taken from the nodes.
    const double* uo = ev.UO + plane::row_u(N, 0);
    const double* vo = ev.UO + plane::row_v(N, 0);
    for (int j = 0; j < N; ++j) {
      const int uj = plane::row_u(N, j), vj = plane::row_v(N, j);
      double fu = 0.0, fv = 0.0;
      for (int c = 0; c < ND; ++c) {
        fu += at(uj, c) * ev.UC[c];
        fv += at(vj, c) * ev.UC[c];
      }
      if (transient)
        for (int i = 0; i < N; ++i) {
          fu -= M[j * N + i] * uo[i] * mdt;
          fv -= M[j * N + i] * vo[i] * mdt;
        }
      const std::int64_t n = ev.node[j];
      s.SILE[2 * (n - 1)] -= fu / D;
      s.SILE[2 * (n - 1) + 1] -= fv / D;
    }
  }
  it.element_counter = ic.NET + 1;
}

}  // namespace golt
