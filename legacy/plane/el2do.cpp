// EL2DO1 and EL2DO2: one body, the twin's differences behind `table`
// (el2do.hpp).
#include "legacy/plane/el2do.hpp"

#include <algorithm>
#include <vector>

#include "base/common_records.hpp"
#include "base/utilities.hpp"
#include "elements/plane/casson.hpp"
#include "elements/plane/elem2d.hpp"
#include "legacy/plane/jac2do.hpp"
#include "elements/loop/time_term.hpp"
#include "legacy/plane/older_loop.hpp"
#include "solvers/linear_system.hpp"
#include "solvers/sparse_assembler/sparse_assembler.hpp"

namespace golt {

using older::MAXN;
using older::MAXND;
using older::NN;

// Viscosity is not among the outputs, so the caller's AMI stays as it is. The order of the tests
// matters: the third material's range is tried before the broad last test, which would otherwise
// take elements 571 to 600 as the second material. With NET = 700, IEL = 580 gets the third row
// and IEL = 650 the second; with NET = 400, IEL = 500 still gets the second through the 570 limit.
void MATTAB(double& GUSM, double& CC, double& AKT, double& SIGEL, std::int32_t IEL,
            std::int32_t NET) {
  struct Row {
    double rho, c, k, sigma;
  };
  static constexpr Row first{2.15e-5, 132.0, 0.071, 4000.0};
  static constexpr Row second{1.2e-6, 3200.0, 0.0007, 0.00061};
  static constexpr Row third{9.8e-7, 4184.0, 0.000628, 0.00135};
  const Row* r = nullptr;
  if (IEL < 1) return;
  if (IEL <= 360) r = &first;
  else if (IEL >= 571 && IEL <= 600) r = &third;
  else if (IEL <= 570 || IEL <= NET) r = &second;
  if (!r) return;
  GUSM = r->rho;
  CC = r->c;
  AKT = r->k;
  SIGEL = r->sigma;
}

namespace {

// The blocks EL2DO adds to those of one level.
struct Extra {
  older::Newton newton;
  // Both are N x N with entry (i, j) at i * N + j, row i the test node, unlike the column-major
  // element matrix S they are copied into.
  double KP[NN], Q[NN];  // potential, Joule coupling
  double fx[MAXN], fy[MAXN], fsx[MAXN], fsy[MAXN];
  // Zeroes the leading N x N and N entries only. The blocks are packed with stride N, so the loops
  // for this N do not reach what a larger element left behind.
  void clear(int N) {
    newton.clear(N);
    for (double* b : {KP, Q}) std::fill_n(b, N * N, 0.0);
    for (double* v : {fx, fy, fsx, fsy}) std::fill_n(v, N, 0.0);
  }
};

// Forms each element's matrix as the Newton tangent at the current values U, and its right-hand
// side as the residual at the same values. The Newton blocks enter the matrix alone; the residual
// is built from the loads and the other blocks.
void el2do(StepContext& s, IterationState& it, bool table) {
  const char* who = table ? "EL2DO2" : "EL2DO1";
  if (DEBUGF.IDEBUG > 0) debug_name(who);
  ICONTR& ic = *s.ic;
  RCONTR& rc = *s.rc;
  const int N = ic.NDIM;
  const std::int32_t ND = ic.NDES;
  const std::int32_t NG = it.NGAUSS;
  older::check_element(who, N, ND, NG);
  loop::refuse_zero_step(who, s);
  // The step's system: the Sparse Assembler, the right-hand side alone
  // (INDFAC = 1 after iteration 0), the symmetric skyline (the mean of S and
  // its transpose over the level's rows) or the pair.
  const LinearSystem sys(s, it);
  // Comes before the empty-mesh return, so a step with NET = 0 still has its system begun.
  sys.begin();
  it.element_counter = 1;
  if (ic.NET < 1) return;

  const double PENALT = rc.PENALT;
  const older::LevelFlags f = older::LevelFlags::of(PENALT, ic.INDAX == 1);
  const bool ale = ANCTRL.IALE == 1;
  const bool casson = ic.INDAMI == 1;
  const bool potential = ND >= 4 * N + 4;
  // A steady call takes 0 and does not divide by DT, which may then be zero.
  const double mdt = ic.NSTAC == 0 ? 1.0 / s.step.DT : 0.0;
  const double ALFA = it.ALFA;
  const double bgx = rc.BETA * rc.FB2, bgy = rc.BETA * rc.FB3;
  const double body = plane::body_factor(rc);
  const bool copy_previous = ic.KKORAK == 1 && it.ITER == 1;
  const int NS = PENALT <= 1.0 ? NG : NG - 1;  // side rule
  // Rows handed to the assembly: 20 with the potential and 16 without for N = 4, 40 and 31 for N =
  // 9. NDES may be larger, so ND stays the leading dimension of S.
  const int nf = potential ? 4 * N + 4 : 3 * N + 4;

  static older::CallTables tables;
  tables.set(s, N, NG);

  static plane::ElementValues ev;
  static older::Level L;
  static Extra x;
  static double U[MAXND], UO[MAXND];
  static std::vector<double> FE;
  static std::vector<std::int32_t> LM;
  FE.resize(ND);
  LM.resize(ND);
  double* S = s.SKE;

  Jac2doPoint p;
  p.UE = U;
  p.X = ev.X;
  p.Y = ev.Y;
  p.PHI = potential ? U + older::row_phi(N, 0) : nullptr;
  p.NNOD = N;
  p.PENALT = PENALT;
  p.INDAX = ic.INDAX;
  p.IUPW = it.upwind;
  p.IIZLAZ = ic.IIZLAZ;

  // MATTAB finds a row for every e from 1 to NET, since its last test accepts any number up to
  // NET, so with the table sigma is set before it is used.
  static double sigma = 0.0;
  for (std::int32_t e = 1; e <= ic.NET; ++e) {
    it.element_counter = e;
    if (table) MATTAB(rc.GUSM, rc.CC, rc.AKT, sigma, e, ic.NET);
    // Must follow MATTAB, which has just overwritten GUSM, CC and AKT in the control block; taken
    // earlier it would carry the previous element's material.
    const older::Material m{rc.GUSM, rc.AMI, rc.CC, rc.AKT};
    const double sp = table ? sigma : 1.0;  // factor of the potential blocks
    p.AMI = m.mu;
    p.AKT = m.k;
    p.GUSM = m.rho;
    p.IEL = e;

    // 1. Gather: the plane layout, then the potentials.
    plane::gather_element(s, e, N, true, ale, ev);
    const int nd3 = 3 * N + 4;
    std::copy_n(ev.UC, nd3, U);
    std::copy_n(ev.UO, nd3, UO);
    std::fill(LM.begin(), LM.end(), 0);
    std::copy_n(ev.LM, nd3, LM.begin());
    if (potential)
      for (int j = 0; j < N; ++j) {
        U[older::row_phi(N, j)] = plane::gnode(s.GNODE, 2, 6, ev.node[j]);
        UO[older::row_phi(N, j)] = plane::gnode(s.GNODE, 1, 6, ev.node[j]);
        LM[older::row_phi(N, j)] = plane::id_of(s.ID, 6, ev.node[j]);
      }
    if (copy_previous) std::copy_n(U, nd3, UO);

    // 2, 3. Full rule.
    L.clear(N);
    x.clear(N);
    p.KSIDE = 0;
    for (int a = 1; a <= NG; ++a)
      for (int b = 1; b <= NG; ++b) {
        const QuadRefPoint& at = tables.full[(a - 1) * NG + (b - 1)];
        JAC2DO(p, at);
        double u = p.U1, v = p.V1;
        // Only the local u and v become relative to the mesh; the point p keeps the velocity
        // JAC2DO gave it.
        if (ale) RELV2D(U, ev.VM, u, v, N, p.H);
        double r = 1.0;
        RADFAC(ic.INDAX, r, ev.X, p.H, N);
        const double w = p.DET * at.WR * at.WS;
        if (casson) CASSON(p.HX, p.HY, UO);
        older::add_full_point(L, N, p, p.HP, u, v, w, r, m, f);
        const double rw = m.rho * w, ir = f.axi ? 1.0 / r : 0.0;
        x.newton.add(N, p, rw);
        for (int i = 0; i < N && potential; ++i)
          for (int j = 0; j < N; ++j) {
            const int ij = i * N + j;
            const double g = p.HX[i] * p.HX[j] + p.HY[i] * p.HY[j];
            // The weight w holds no radius. Integrating H_i (phi_xx + phi_x / r + phi_yy) by parts
            // over the plane area leaves the gradient product minus H_i phi_x / r, and ir = 0
            // drops the second part in plane problems.
            x.KP[ij] += sp * w * (g - p.H[i] * p.HX[j] * ir);
            if (table) x.Q[ij] -= sigma * w * p.H[i] * (p.DFDX * p.HX[j] + p.DFDY * p.HY[j]);
          }
        plane::add_body_load(x.fx, x.fy, p.H, N, body, rc.FB2, rc.FB3, rw);
      }
    older::end_full_rule(L, N);

    // 4. Penalty terms on the reduced rule.
    if (f.penalty && tables.reduced) {
      const int nr = NG - 1;
      for (int k = 0; k < nr * nr; ++k) {
        const QuadRefPoint& at = tables.reduced[k];
        JAC2DO(p, at);
        double r = 1.0;
        RADFAC(ic.INDAX, r, ev.X, p.H, N);
        older::add_penalty_point(L, N, p, p.DET * at.WR * at.WS, r, PENALT, f);
      }
    }

    // 5. Side tractions of the current state.
    if (tables.side_loads) {
      const std::int32_t* nel_row = s.NEL + static_cast<std::int64_t>(N + 1) * (e - 1);
      older::each_side_point(
          tables.sides, s.NGPSIL, nel_row, e, NS, p, it.side_pressure, [&] { JAC2DO(p); },
          [&](const std::int32_t* rec, double w) {
            older::add_side_load(rec, p, N, w, p.TRX, p.TRY, x.fsx, x.fsy);
          });
    }

    // 6, 7. Element matrix.
    std::fill_n(S, static_cast<std::size_t>(ND) * ND, 0.0);
    older::level_matrix(L, N, ND, S, ALFA, m.c, mdt, bgx, bgy, f);
    x.newton.into(N, ND, S, ALFA);
    auto at = [S, ND](int r, int c) -> double& { return S[r + static_cast<std::size_t>(c) * ND]; };
    for (int i = 0; i < N && potential; ++i)
      for (int j = 0; j < N; ++j) {
        at(older::row_phi(N, i), older::row_phi(N, j)) = ALFA * x.KP[i * N + j];
        // Q is itself linear in the potentials, so the product Q Phi is quadratic and its
        // derivative is 2 Q. The residual below therefore subtracts Q Phi once while the matrix
        // carries the factor 2.
        if (table) at(plane::row_t(N, i), older::row_phi(N, j)) = 2.0 * ALFA * x.Q[i * N + j];
      }

    // 8. Residual.
    std::fill(FE.begin(), FE.end(), 0.0);
    for (int i = 0; i < N; ++i) {
      FE[plane::row_u(N, i)] = x.fx[i] + x.fsx[i];
      FE[plane::row_v(N, i)] = x.fy[i] + x.fsy[i];
    }
    // The internal terms are taken from the loads already in FE. ALFA scales the steady blocks of
    // the matrix but is not applied to the residual.
    older::subtract_level(L, N, U, bgx, bgy, f, FE.data(), ale ? ev.VM : nullptr);
    older::subtract_time(L, N, U, UO, m.c, mdt, FE.data());
    if (potential)
      for (int i = 0; i < N; ++i) {
        double fp = 0.0, ft = 0.0;
        for (int j = 0; j < N; ++j) {
          fp += x.KP[i * N + j] * U[older::row_phi(N, j)];
          ft += x.Q[i * N + j] * U[older::row_phi(N, j)];
        }
        FE[older::row_phi(N, i)] -= fp;
        if (table) FE[plane::row_t(N, i)] -= ft;
      }

    // 9, 10. Assembly by the route of the solver flags.
    sys.add(S, FE.data(), LM.data(), ND, nf);
  }
  it.element_counter = ic.NET + 1;
}

}  // namespace

void EL2DO1(StepContext& s, IterationState& it) { el2do(s, it, false); }
void EL2DO2(StepContext& s, IterationState& it) { el2do(s, it, true); }

}  // namespace golt
