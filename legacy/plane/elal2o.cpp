// ELAL2O (elal2o.hpp).
#include "legacy/plane/elal2o.hpp"

#include <algorithm>
#include <vector>

#include "base/common_records.hpp"
#include "base/platform/format.hpp"
#include "base/platform/stop.hpp"
#include "base/utilities.hpp"
#include "elements/plane/casson.hpp"
#include "elements/plane/elal2d.hpp"
#include "elements/plane/elem2d.hpp"
#include "elements/loop/time_term.hpp"
#include "legacy/plane/older_loop.hpp"
#include "solvers/linear_system.hpp"

namespace golt {

using older::MAXN;

namespace {

// One level's point data: element values, coordinates, mesh velocities.
struct LevelData {
  double U[plane::MAXND];
  double X[MAXN], Y[MAXN];
  double W[2 * MAXN];  // mesh velocity, x block then y block
};

}  // namespace

void ELAL2O(StepContext& s, IterationState& it) {
  if (DEBUGF.IDEBUG > 0) debug_name("ELAL2O");
  ICONTR& ic = *s.ic;
  const RCONTR& rc = *s.rc;
  const int N = ic.NDIM;
  const std::int32_t ND = ic.NDES;
  const std::int32_t NG = it.NGAUSS;
  older::check_element("ELAL2O", N, ND, NG);
  loop::refuse_zero_step("ELAL2O", s);
  if (SOLFLG.INDSYM == 1 || SPRSOL.INDSPA == 1)
    fatal(" ELAL2O: THE OLDER MOVING-MESH LOOP ASSEMBLES THE UNSYMMETRIC SKYLINE PAIR ONLY: "
          "SET INDSYM=0 AND INDSPA=0",
          EXIT_INPUT);
  if (!s.VMESH || !s.CORDO || !s.LALEA)
    fatal(" ELAL2O: THE MOVING-MESH SEGMENTS OF THE STEP ARE MISSING");
  it.element_counter = 1;
  if (ic.NET < 1) return;

  const double PENALT = rc.PENALT;
  const older::LevelFlags f = older::LevelFlags::of(PENALT, ic.INDAX == 1);
  const older::Material m{rc.GUSM, rc.AMI, rc.CC, rc.AKT};
  const bool casson = ic.INDAMI == 1;
  const double DT = s.step.DT;
  const double mdt = ic.NSTAC == 0 ? 1.0 / DT : 0.0;
  const double bgx = rc.BETA * rc.FB2, bgy = rc.BETA * rc.FB3;
  // The body force of every plane loop, rho g (1 - BETA (T - TETAO)): the
  // constant part a load here, the temperature part the buoyancy terms.
  const double body = plane::body_factor(rc);
  const bool copy_previous = ic.KKORAK == 1 && it.ITER == 1;
  const int NS = PENALT <= 1.0 ? NG : NG - 1;
  const int NPR = N == 4 ? 1 : 4;
  const double per_radian = f.axi ? 6.283185307179586 : 1.0;
  const int nd3 = 3 * N + 4;

  static older::CallTables tables;
  tables.set(s, N, NG);

  static plane::ElementValues ev;
  static older::Level cur;
  static LevelData c, o;  // the current level; o.U the previous values
  static double UOO[plane::MAXND];  // velocities of LALEA, temperatures of the previous level
  static double V[plane::MAXND];    // GPAL2D's terms
  static double fx[MAXN], fy[MAXN], fsx[MAXN], fsy[MAXN];
  static std::vector<double> FE;
  static std::vector<std::int32_t> LM;
  FE.resize(ND);
  LM.resize(ND);
  double* S = s.SKE;
  auto at = [S, ND](int r, int col) -> double& { return S[r + static_cast<std::size_t>(col) * ND]; };
  const LinearSystem sys(s, it);  // the pair, or its right-hand side alone (INDFAC = 1)

  auto kernel = [&](Quad2dPoint& q, LevelData& d) {
    q.UE = d.U;
    q.X = d.X;
    q.Y = d.Y;
    q.NNOD = N;
    q.PENALT = PENALT;
    q.INDAX = ic.INDAX;
    q.IUPW = it.upwind;
    q.IIZLAZ = ic.IIZLAZ;
    q.AMI = m.mu;
    q.AKT = m.k;
    q.GUSM = m.rho;
  };
  Quad2dPoint qc;
  kernel(qc, c);

  for (std::int32_t e = 1; e <= ic.NET; ++e) {
    it.element_counter = e;
    qc.IEL = e;

    // 1. Gather both levels.
    plane::gather_element(s, e, N, true, false, ev);
    std::fill(LM.begin(), LM.end(), 0);
    std::copy_n(ev.LM, nd3, LM.begin());
    std::copy_n(ev.UC, nd3, c.U);
    std::copy_n(ev.UO, nd3, o.U);
    if (copy_previous) std::copy_n(c.U, nd3, o.U);
    std::copy_n(o.U, nd3, UOO);
    for (int j = 0; j < N; ++j) {
      const std::int64_t n3 = 3 * (static_cast<std::int64_t>(ev.node[j]) - 1);
      c.X[j] = ev.X[j];
      c.Y[j] = ev.Y[j];
      c.W[j] = s.VMESH[n3];
      c.W[N + j] = s.VMESH[n3 + 1];
      UOO[plane::row_u(N, j)] = s.LALEA[n3];
      UOO[plane::row_v(N, j)] = s.LALEA[n3 + 1];
    }

    // 2. Clear.
    cur.clear(N);
    CLEAR(V, plane::MAXND);
    for (double* v : {fx, fy, fsx, fsy}) std::fill_n(v, N, 0.0);

    // 3. Full rule on the current level (a backward-Euler step: the
    // previous level enters only through the previous values).
    for (int k = 0; k < NG * NG; ++k) {
      const QuadRefPoint& pt = tables.full[k];
      Quad2dPoint& q = qc;
      FUNQ2D(q, pt);
      const double w = q.DET * pt.WR * pt.WS;
      // The convection is relative to the mesh already (RELV2D below): the
      // point terms get the mesh velocity as their second array too, so
      // that their -B (VMESH - second array) takes nothing out again,
      // whatever LALEB the caller holds (the drivers hold 0 there, which
      // made the convection relative twice).
      GPAL2D(V, q.HX, q.HY, s.NEL, N, s.GNODE, s.VMESH, s.VMESH, c.U, q.H, NPR, 2, m.rho, w, q.HB,
             e, DT, UOO, o.U, m.mu);
      double u = 0.0, v = 0.0;
      RELV2D(c.U, c.W, u, v, N, q.H);
      double r = 1.0;
      RADFAC(ic.INDAX, r, c.X, q.H, N);
      if (casson) CASSON(q.HX, q.HY, o.U);
      older::add_full_point(cur, N, q, q.HB, u, v, w, r, m, f);
      plane::add_body_load(fx, fy, q.H, N, body, rc.FB2, rc.FB3, m.rho * w);
    }
    older::end_full_rule(cur, N);

    // 5. Penalty terms on the reduced rule.
    if (f.penalty && tables.reduced)
      for (int k = 0; k < (NG - 1) * (NG - 1); ++k) {
        const QuadRefPoint& pt = tables.reduced[k];
        FUNQ2D(qc, pt);
        double r = 1.0;
        RADFAC(ic.INDAX, r, c.X, qc.H, N);
        older::add_penalty_point(cur, N, qc, qc.DET * pt.WR * pt.WS, r, PENALT, f);
      }

    // 6. Viscous side fluxes of the current state; a line per side point.
    if (tables.side_loads) {
      const std::int32_t* nel_row = s.NEL + static_cast<std::int64_t>(N + 1) * (e - 1);
      older::each_side_point(
          tables.sides, s.NGPSIL, nel_row, e, NS, qc, it.side_pressure, [&] { FUNQ2D(qc); },
          [&](const std::int32_t* rec, double w) {
            older::add_side_load(rec, qc, N, w, qc.FLUX1, qc.FLUX2, fsx, fsy);
            fio::write_free(ic.IIZLAZ, {"NBREL= ", e, "TAU= ", qc.SIDE0});
          });
    }

    // 7, 8. Element matrix of the current level.
    std::fill_n(S, static_cast<std::size_t>(ND) * ND, 0.0);
    older::level_matrix(cur, N, ND, S, 1.0, m.c, mdt, bgx, bgy, f);

    // 9. Residual: loads minus the internal terms and the time term of one
    // backward-Euler step, M (U - U0)/DT. (The terms of the previous level,
    // A(U0) U0 + M0 (U0 - U00)/DT, added as well, made a step m (u - u00)/DT
    // + a (u + u0) = f, which has the root -1: the state alternated from
    // step to step for ever, about twice the steady answer and zero.)
    std::fill(FE.begin(), FE.end(), 0.0);
    for (int i = 0; i < N; ++i) {
      FE[plane::row_u(N, i)] = fx[i] + fsx[i];
      FE[plane::row_v(N, i)] = fy[i] + fsy[i];
    }
    older::subtract_level(cur, N, c.U, bgx, bgy, f, FE.data(), c.W);
    older::subtract_time(cur, N, c.U, o.U, m.c, mdt, FE.data());

    // 10. Temperature-row products.
    for (int i = 0; i < N; ++i) {
      double st = 0.0;
      for (int k = 0; k < nd3; ++k) st += at(plane::row_t(N, i), k) * c.U[k];
      s.SHEAR[3 * (static_cast<std::int64_t>(ev.node[i]) - 1)] += st;
    }

    // 11. Moving-mesh terms, assembly.
    for (int k = 0; k < nd3; ++k) FE[k] -= V[k];
    sys.add(S, FE.data(), LM.data(), ND);

    // 12, 13. Nodal forces: the internal forces at the current state with
    // the inertia M (U - U0)/DT.
    for (int i = 0; i < N; ++i) {
      const int ui = plane::row_u(N, i), vi = plane::row_v(N, i);
      double fu = 0.0, fv = 0.0;
      for (int k = 0; k < nd3; ++k) {
        fu += at(ui, k) * c.U[k];
        fv += at(vi, k) * c.U[k];
      }
      for (int j = 0; j < N; ++j) {
        fu -= cur.M[i * N + j] * o.U[plane::row_u(N, j)] * mdt;
        fv -= cur.M[i * N + j] * o.U[plane::row_v(N, j)] * mdt;
      }
      double* sile = s.SILE + 2 * (static_cast<std::int64_t>(ev.node[i]) - 1);
      sile[0] -= fu / per_radian;
      sile[1] -= fv / per_radian;
    }
  }
  it.element_counter = ic.NET + 1;
}

}  // namespace golt
