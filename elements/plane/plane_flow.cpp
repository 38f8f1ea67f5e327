// Plane flow-and-heat blocks shared by the plane loops (plane_flow.hpp).
#include "elements/plane/plane_flow.hpp"

#include "base/common_records.hpp"
#include "base/utilities.hpp"
#include "elements/plane/casson.hpp"
#include "elements/plane/elem2d.hpp"

namespace golt::plane {

// Accumulates the integrals of one plane element block by block, then combines them into its
// matrix, residual and nodal forces. For each element the blocks are cleared, the full-rule points
// add their terms, Ku is copied to Kv, and only then do the reduced points add the penalty, whose
// parts in Ku and Kv differ. The point routines add to what is there, so the clearing flags must
// cover everything filled later. FlowTerms then selects which finished blocks enter the matrix and
// the residual.
void clear_filled(FlowBlocks& b, int N, const FlowFill& f) {
  const int nn = N * N;
  loop::zero_blocks(true, nn, {b.C, b.M});
  loop::zero_blocks(f.flow, nn, {b.Ku});
  loop::zero_blocks(f.flow && f.gradient, nn, {b.Guu, b.Gvv});
  loop::zero_blocks(f.flow && f.cross_gradient, nn, {b.Guv, b.Gvu});
  loop::zero_blocks(f.heat, nn, {b.Kt, b.Tu, b.Tv});
  loop::zero_blocks(f.heat && f.heat_relative, nn, {b.Ch});
  loop::zero_blocks(f.flow && f.axi, nn, {b.Au, b.Av});
  loop::zero_blocks(f.flow && f.penalty, nn, {b.Puv, b.Pvu});
  loop::zero_blocks(f.flow && f.penalty && f.axi, nn, {b.Bu, b.Bv});
  loop::zero_blocks(f.flow && f.coupling, 4 * N, {b.Gx, b.Gy});
  loop::zero_blocks(f.flow && f.radial_coupling, 4 * N, {b.Dx, b.Dy});
  loop::zero_blocks(true, N, {b.fx, b.fy});
}

void add_full_point(FlowBlocks& b, const Quad2dPoint& q, int N, const FlowPoint& p, const FlowFill& f) {
  const double* H = q.H;
  const double* HX = q.HX;
  const double* HY = q.HY;
  double a[MAXN], ah[MAXN];
  for (int i = 0; i < N; ++i) a[i] = p.u * HX[i] + p.v * HY[i];
  const bool heat_relative = f.heat && f.heat_relative;
  if (heat_relative)
    for (int i = 0; i < N; ++i) ah[i] = (p.u - p.wu) * HX[i] + (p.v - p.wv) * HY[i];
  const double dudx = q.DUDX, dvdy = q.DVDY, dudy = q.DUDY, dvdx = q.DVDX;
  // The specific heat goes in here, so Tu and Tv already carry it; C, Ch and M carry the density
  // alone and are multiplied by heat_c later.
  const double tx = p.heat * q.DTDX, ty = p.heat * q.DTDY;
  const double cmu = p.cmu, ck = p.ck, crho = p.crho, invR = p.invR;
  const bool axi = f.axi;
  for (int j = 0; j < N; ++j) {
    const double Hj = H[j], HXj = HX[j], HYj = HY[j];
    const double cHj = crho * Hj;
    const int row = j * N;
    double* Ku = b.Ku + row;
    double* C = b.C + row;
    double* M = b.M + row;
    for (int i = 0; i < N; ++i) {
      const double g = HX[i] * HXj + HY[i] * HYj;
      const double mm = cHj * H[i];
      C[i] += cHj * a[i];
      M[i] += mm;
      if (f.flow) Ku[i] += cmu * g;
      if (f.flow && f.gradient) {
        b.Guu[row + i] += dudx * mm;
        b.Gvv[row + i] += dvdy * mm;
      }
      if (f.flow && f.cross_gradient) {
        b.Guv[row + i] += dudy * mm;
        b.Gvu[row + i] += dvdx * mm;
      }
      if (heat_relative) b.Ch[row + i] += cHj * ah[i];
      if (f.heat) {
        b.Tu[row + i] += tx * mm;
        b.Tv[row + i] += ty * mm;
        // The 1/r dT/dr part of the axisymmetric Laplacian is tested with H_j directly, not
        // integrated by parts, which adds a first-derivative term and makes Kt unsymmetric.
        b.Kt[row + i] += axi ? ck * (g - Hj * HX[i] * invR) : ck * g;
      }
    }
    if (f.flow && axi) {
      double* Au = b.Au + row;
      double* Av = b.Av + row;
      for (int i = 0; i < N; ++i) {
        // The radial velocity has a u/r^2 term besides the 1/r du/dr one. With H_j = H_i = 0.5,
        // dH_i/dx = 1, r = 2 and cmu = 1, the entry changes by -0.5 (0.5 - 0.125) = -0.1875.
        Au[i] -= cmu * Hj * (HX[i] * invR - H[i] * invR * invR);
        Av[i] -= cmu * Hj * HX[i] * invR;
      }
    }
  }
}

FlowPoint flow_point(const Quad2dPoint& q, const QuadRefPoint& pt, const ElementValues& ev, int N,
                     const PointMaterial& m, double& mup) {
  FlowPoint p;
  p.u = q.U1;
  p.v = q.V1;
  if (m.ale) RELV2D(ev.UC, ev.VM, p.u, p.v, N, q.H);
  // The mesh velocity is kept apart from u and v, so that the momentum convection C is unchanged
  // and only Ch takes the difference.
  if (m.mesh_heat)
    for (int i = 0; i < N; ++i) {
      p.wu += q.H[i] * ev.VM[i];
      p.wv += q.H[i] * ev.VM[N + i];
    }
  double R = 1.0;
  RADFAC(q.INDAX, R, ev.X, q.H, N);
  p.dV = q.DET * pt.WR * pt.WS;
  p.cmu = (m.casson ? casson_point_viscosity(q, mup) : m.mu) * p.dV;
  p.ck = m.cond * p.dV;
  p.crho = m.rho * p.dV;
  p.heat = m.heat;
  p.invR = q.INDAX == 1 ? 1.0 / R : 0.0;
  p.R = q.INDAX == 1 ? R : 1.0;
  return p;
}

void add_penalty_terms(FlowBlocks& b, Quad2dPoint& q, const QuadRefPoint* reduced, int NGAUSS,
                       const ElementValues& ev, int N, double PENALT, bool axi, bool cross_gradient) {
  if (NGAUSS < 2) return;
  // The kernel is evaluated at each reduced point before the lambda runs, so q matches pt inside
  // it; afterwards q no longer describes a full-rule point.
  for_each_rule_point(q, reduced, NGAUSS - 1, [&](const QuadRefPoint& pt) {
    double R = 1.0;
    RADFAC(q.INDAX, R, ev.X, q.H, N);
    const double dVp = pt.WR * pt.WS * q.DET * PENALT;
    add_penalty_point(b, q, N, dVp, axi ? 1.0 / R : 0.0, axi, cross_gradient);
  });
}

void add_penalty_point(FlowBlocks& b, const Quad2dPoint& q, int N, double dVp, double invR, bool axi,
                       bool cross_gradient) {
  const double* H = q.H;
  const double* HX = q.HX;
  const double* HY = q.HY;
  for (int a = 0; a < N; ++a) {
    const double xa = HX[a] * dVp, ya = HY[a] * dVp;
    for (int c = 0; c < N; ++c) {
      const int ac = a * N + c;
      b.Ku[ac] += xa * HX[c];
      b.Kv[ac] += ya * HY[c];
      const double puv = xa * HY[c], pvu = ya * HX[c];
      b.Puv[ac] += puv;
      b.Pvu[ac] += pvu;
      // The matrix reads either Guv, Gvu or Puv, Pvu, so the penalty must stand in both pairs; the
      // residual reads only Puv, Pvu.
      if (cross_gradient) {
        b.Guv[ac] += puv;
        b.Gvu[ac] += pvu;
      }
      if (axi) {
        b.Bu[ac] += xa * H[c] * invR;
        b.Bv[ac] += ya * H[c] * invR;
      }
    }
  }
}

void write_flow_matrix(const loop::ElementMatrix& S, int N, const FlowBlocks& b, const FlowTerms& t) {
  const double A = t.alfa;
  // With jacobian on, the penalty cross terms reach the matrix only through Guv and Gvu, so the
  // blocks must have been filled with cross_gradient.
  const double* Xvu = t.jacobian ? b.Gvu : b.Pvu;
  const double* Xuv = t.jacobian ? b.Guv : b.Puv;
  const double* Dx = continuity_x(b, t.axi);
  const double* Dy = continuity_y(b, t.axi);
  for (int j = 0; j < N; ++j) {
    const int uj = row_u(N, j), vj = row_v(N, j), tj = row_t(N, j);
    for (int i = 0; i < N; ++i) {
      const int ji = j * N + i;
      const int ui = row_u(N, i), vi = row_v(N, i), ti = row_t(N, i);
      if (t.flow) {
        double suu = t.jacobian ? A * (b.Guu[ji] + b.Ku[ji] + b.C[ji]) : A * (b.Ku[ji] + b.C[ji]);
        double svv = t.jacobian ? A * (b.Gvv[ji] + b.Kv[ji] + b.C[ji]) : A * (b.Kv[ji] + b.C[ji]);
        double svu = A * Xvu[ji];
        if (t.time.transient) {
          suu += t.time.matrix(b.M[ji]);
          svv += t.time.matrix(b.M[ji]);
        }
        if (t.axi) {
          suu += A * b.Au[ji];
          svv += A * b.Av[ji];
          if (t.penalty) {
            suu += A * b.Bu[ji];
            // Bv comes from the u/r part of the divergence, so it multiplies the radial velocity
            // and belongs in the v-u entry, not in svv.
            svu += A * b.Bv[ji];
          }
        }
        // Entries are assigned, not added. Pressure-pressure entries and the rows of a kind
        // switched off are not written and keep what S held.
        S(uj, ui) = suu;
        S(vj, vi) = svv;
        S(vj, ui) = svu;
        S(uj, vi) = A * Xuv[ji];
      }
      if (t.heat) {
        double stt = A * (b.Kt[ji] + t.heat_c * (t.heat_relative ? b.Ch[ji] : b.C[ji]));
        if (t.time.transient) stt += t.time.matrix(t.heat_c * b.M[ji]);
        S(tj, ti) = stt;
        S(tj, ui) = A * b.Tu[ji];
        S(tj, vi) = A * b.Tv[ji];
      }
      if (t.flow && t.heat) {
        // Buoyancy is a load of -M g BETA T, so on the matrix side its sign is positive.
        S(uj, ti) = b.M[ji] * t.GX * t.BETA;
        S(vj, ti) = b.M[ji] * t.BETA * t.GY;
      }
    }
    if (!t.flow) continue;
    for (int k = 0; k < 4; ++k) {
      const int pk = row_p(N, k);
      // Coupling blocks have four columns per velocity node: j = 2, k = 1 is entry 9.
      const int jk = j * 4 + k;
      S(pk, uj) = A * Dx[jk];
      S(pk, vj) = A * Dy[jk];
      S(uj, pk) = A * b.Gx[jk];
      S(vj, pk) = A * b.Gy[jk];
    }
  }
}

// Applies the operator to the current values, so alfa and the velocity-gradient blocks play no
// part, even with jacobian on. Only the rows of the kinds switched on are written; other entries
// of F stay as they were.
void flow_residual(double* F, int N, const FlowBlocks& b, const FlowTerms& t, const double* UC,
                   const double* UO, const double* extra_u, const double* extra_v,
                   const double* heat_load) {
  const double* uc = UC + row_u(N, 0);
  const double* vc = UC + row_v(N, 0);
  const double* pc = UC + row_p(N, 0);
  const double* tc = UC + row_t(N, 0);
  const double* uo = UO + row_u(N, 0);
  const double* vo = UO + row_v(N, 0);
  const double* to = UO + row_t(N, 0);
  const double GX = t.GX, GY = t.GY, BETA = t.BETA, c = t.heat_c;
  const bool transient = t.time.transient;
  for (int j = 0; j < N && t.flow; ++j) {
    double fu = b.fx[j], fv = b.fy[j];
    if (extra_u) fu += extra_u[j];
    if (extra_v) fv += extra_v[j];
    for (int i = 0; i < N; ++i) {
      const int ji = j * N + i;
      fu -= (b.Ku[ji] + b.C[ji]) * uc[i] + b.Puv[ji] * vc[i] + b.M[ji] * GX * BETA * tc[i];
      fv -= (b.Kv[ji] + b.C[ji]) * vc[i] + b.Pvu[ji] * uc[i] + b.M[ji] * BETA * GY * tc[i];
      if (transient) {
        fu -= t.time.residual(b.M[ji], uc[i], uo[i]);
        fv -= t.time.residual(b.M[ji], vc[i], vo[i]);
      }
      if (t.axi) {
        fu -= b.Au[ji] * uc[i];
        fv -= b.Av[ji] * vc[i];
        if (t.penalty) {
          fu -= b.Bu[ji] * uc[i];
          fv -= b.Bv[ji] * uc[i];
        }
      }
    }
    for (int k = 0; k < 4; ++k) {
      fu -= b.Gx[j * 4 + k] * pc[k];
      fv -= b.Gy[j * 4 + k] * pc[k];
    }
    F[row_u(N, j)] = fu;
    F[row_v(N, j)] = fv;
  }
  const double* wu = t.mesh;
  const double* wv = t.mesh ? t.mesh + N : nullptr;
  for (int j = 0; j < N && t.heat; ++j) {
    double ft = heat_load ? heat_load[j] : 0.0;
    for (int i = 0; i < N; ++i) {
      const int ji = j * N + i;
      const double ru = wu ? uc[i] - wu[i] : uc[i], rv = wv ? vc[i] - wv[i] : vc[i];
      // Tu and Tv times the nodal velocities already give the whole convection rho c H_j (u dT/dx
      // + v dT/dy); adding C times the temperature would count it twice.
      ft -= b.Tu[ji] * ru + b.Tv[ji] * rv + b.Kt[ji] * tc[i];
      if (transient) ft -= t.time.residual(c * b.M[ji], tc[i], to[i]);
    }
    F[row_t(N, j)] = ft;
  }
  const double* Dx = continuity_x(b, t.axi);
  const double* Dy = continuity_y(b, t.axi);
  for (int k = 0; k < 4 && t.flow; ++k) {
    double fp = 0.0;
    for (int i = 0; i < N; ++i) fp -= Dx[i * 4 + k] * uc[i] + Dy[i * 4 + k] * vc[i];
    F[row_p(N, k)] = fp;
  }
}

// Multiplies the momentum rows of S by the current values. For this to be the internal force, S
// must hold the operator with alfa 1 and without the velocity-gradient blocks, which would count
// the convection twice.
void subtract_nodal_forces(double* SILE, const loop::ElementMatrix& S, int N, const double* M,
                           const double* UC, const double* UO, const loop::TimeTerm& time, double D,
                           const std::int32_t* node) {
  const double* uo = UO + row_u(N, 0);
  const double* vo = UO + row_v(N, 0);
  for (int j = 0; j < N; ++j) {
    double fu = S.row_dot(row_u(N, j), UC);
    double fv = S.row_dot(row_v(N, j), UC);
    if (time.transient)
      for (int i = 0; i < N; ++i) {
        fu -= M[j * N + i] * uo[i] * time.rate;
        fv -= M[j * N + i] * vo[i] * time.rate;
      }
    // Node numbers are 1-based with two components each, so node 5 starts at offset 8. Widening
    // before the product keeps large node numbers from overflowing 32 bits.
    double* sile = SILE + 2 * (static_cast<std::int64_t>(node[j]) - 1);
    sile[0] -= fu / D;
    sile[1] -= fv / D;
  }
}

void add_nodal_loads(double* SILE, const FlowBlocks& b, int N, const double* UC, double GX, double GY,
                     double BETA, double D, const std::int32_t* node) {
  const double* tc = UC + row_t(N, 0);
  for (int j = 0; j < N; ++j) {
    double fu = b.fx[j], fv = b.fy[j];
    for (int i = 0; i < N; ++i) {
      fu -= b.M[j * N + i] * GX * BETA * tc[i];
      fv -= b.M[j * N + i] * GY * BETA * tc[i];
    }
    double* sile = SILE + 2 * (static_cast<std::int64_t>(node[j]) - 1);
    sile[0] += fu / D;
    sile[1] += fv / D;
  }
}

PlaneRun PlaneRun::of(const StepContext& s, const IterationState& it) {
  PlaneRun r;
  r.N = s.ic->NDIM;
  r.ND = s.ic->NDES;
  r.NGAUSS = it.NGAUSS;
  r.PENALT = s.rc->PENALT;
  r.INDAX = s.ic->INDAX;
  r.axi = r.INDAX == 1;
  r.ale = ANCTRL.IALE == 1;
  r.casson = s.ic->INDAMI == 1;
  // PENALT = 0 gives the mixed form alone, 0.5 the mixed form with penalty terms, and 1 or more
  // the penalty alone.
  const PressureForm form = PressureForm::of(r.PENALT);
  r.mixed = form.mixed;
  r.penalty = form.penalty;
  r.full_rule = quad_rule_points(r.N, r.NGAUSS);
  r.reduced_rule = quad_rule_points(r.N, r.NGAUSS - 1);
  return r;
}

// heat_c and mesh keep their defaults, 0 and null. A loop that forms heat rows must set heat_c
// itself, or the temperature block loses its convection and capacity.
FlowTerms flow_terms(const PlaneRun& r, const StepContext& s) {
  FlowTerms t;
  t.time = loop::TimeTerm::of(s);
  t.axi = r.axi;
  t.penalty = r.penalty;
  t.GX = s.rc->FB2;
  t.GY = s.rc->FB3;
  t.BETA = s.rc->BETA;
  return t;
}

void prepare_point(Quad2dPoint& q, ElementValues& ev, int N, const StepContext& s,
                   const IterationState& it) {
  // q keeps pointers into ev, so ev must outlive it; gathering the next element into the same ev
  // needs no new call.
  q.UE = ev.UC;
  q.X = ev.X;
  q.Y = ev.Y;
  q.NNOD = N;
  q.PENALT = s.rc->PENALT;
  q.INDAX = s.ic->INDAX;
  q.IUPW = it.upwind;
  q.IIZLAZ = s.ic->IIZLAZ;
}

}  // namespace golt::plane
