// ITR2DO: the passes of the segregated plane cycle (segregated_cycle.hpp).
//
// Per call: the nodal coefficients (at IPASS 0 and 3; the operator is the
// same for both components, so it is assembled once), the pressure matrix
// (at IPASS 0 and 3), then the passes from IPASS on until the caller must
// solve a velocity system or the cycle is complete. Each pass runs its own
// element loop: passes 0, 1 and 2 form the element operator, passes 3 to 5
// need only the gradient coefficients kept in BGRAD.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "base/platform/format.hpp"
#include "base/platform/stop.hpp"
#include "base/utilities.hpp"
#include "legacy/plane/cycle_element.hpp"
#include "legacy/plane/segregated_cycle.hpp"
#include "solvers/assembly.hpp"
#include "solvers/linear_system.hpp"
#include "solvers/skyline_profile.hpp"
#include "solvers/skyline_symmetric.hpp"

namespace golt {

using cycle::NN;

const std::int32_t* component_numbers(int k) { return cycle::scratch().keq[k - 1].data(); }
std::int32_t component_count(int k) { return cycle::scratch().neqk[k - 1]; }

namespace {

inline double& gnode2(double* G, int k, std::int64_t n) {
  return G[1 + 2 * ((k - 1) + 6 * (n - 1))];
}

// Velocity pass k: the component's system, (S + D) u_new = f + M u_old/DT -
// S_prescribed u_prescribed + B_k p + D u, in AU, AL, R and MAXA.
void velocity_pass(StepContext& s, IterationState& it, SegregatedArrays& a, int k) {
  const ICONTR& ic = *s.ic;
  const std::int32_t NP = ic.NPT;
  cycle::Scratch& sc = cycle::scratch();
  const std::int32_t neqk = cycle::number_component(s, k);
  const std::int32_t* keq = sc.keq[k - 1].data();
  const char* what = k == 1 ? "X-VELOCITY SYSTEM OF PASS 1" : "Y-VELOCITY SYSTEM OF PASS 2";
  cycle::check_room(s, what, neqk, 0);
  std::int32_t NWK = 0;
  MAXAT2(s.MAXA, sc.heights.data(), keq, s.NEL, ic.NET, NN, neqk, NWK, 1, NN + 1, 1);
  cycle::check_room(s, what, neqk, NWK);
  CLEAR(s.AU, NWK);
  CLEAR(s.AL, NWK);
  CLEAR(s.R, neqk);
  it.NEQ = neqk;
  it.NWK = NWK;

  static cycle::ElementOperator op;
  SystemOptions every_matrix;
  every_matrix.rhs_only = false;
  const LinearSystem sys(s, it, every_matrix);
  const int row0 = k == 1 ? plane::row_u(NN, 0) : plane::row_v(NN, 0);
  for (std::int32_t e = 1; e <= ic.NET; ++e) {
    it.element_counter = e;
    cycle::form_operator(s, it, e, op);
    const double* B = a.BGRAD + 8 * static_cast<std::int64_t>(e - 1) + NN * (k - 1);
    const double p = a.PRITIS[2 * (e - 1) + 1];
    const double* uc = op.ev.UC + row0;
    const double* uo = op.ev.UO + row0;
    const double* f = k == 1 ? op.fu : op.fv;
    double FE[NN];
    std::int32_t LM[NN];
    for (int i = 0; i < NN; ++i) {
      LM[i] = keq[op.ev.node[i] - 1];
      double r = f[i] + B[i] * p;
      for (int j = 0; j < NN; ++j) {
        r += op.M[i + NN * j] / op.DT * uo[j];
        if (keq[op.ev.node[j] - 1] == 0) r -= op.S[i + NN * j] * uc[j];
      }
      FE[i] = r;
    }
    sys.add(op.S, FE, LM, NN);
  }
  // Under-relaxation by the nodal coefficient: a balanced state solves its
  // own system.
  for (std::int64_t n = 1; n <= NP; ++n) {
    const std::int32_t q = keq[n - 1];
    if (q == 0) continue;
    const double d = a.PDIAG[2 * (n - 1) + (k - 1)];
    s.AU[s.MAXA[q - 1] - 1] += d;
    s.R[q - 1] += d * gnode2(s.GNODE, k, n);
  }
}

// Pass 0: the pressure estimate from the assembled momentum residual of the
// free velocity equations, r = f + M u_old/DT - S u, which is -B p at a
// balanced state: the right-hand side -B^T D^-1 r is then A p.
void pressure_estimate_rhs(StepContext& s, IterationState& it, SegregatedArrays& a) {
  const ICONTR& ic = *s.ic;
  const std::int32_t NP = ic.NPT;
  cycle::Scratch& sc = cycle::scratch();
  double* res = sc.residual.data();
  std::fill_n(res, 2 * static_cast<std::int64_t>(NP), 0.0);
  static cycle::ElementOperator op;
  for (std::int32_t e = 1; e <= ic.NET; ++e) {
    it.element_counter = e;
    cycle::form_operator(s, it, e, op);
    for (int c = 0; c < 2; ++c) {
      const int row0 = c == 0 ? plane::row_u(NN, 0) : plane::row_v(NN, 0);
      const double* uc = op.ev.UC + row0;
      const double* uo = op.ev.UO + row0;
      const double* f = c == 0 ? op.fu : op.fv;
      for (int i = 0; i < NN; ++i) {
        double r = f[i];
        for (int j = 0; j < NN; ++j)
          r += op.M[i + NN * j] / op.DT * uo[j] - op.S[i + NN * j] * uc[j];
        res[2 * (op.ev.node[i] - 1) + c] += r;
      }
    }
  }
  for (std::int32_t e = 1; e <= ic.NET; ++e) {
    const std::int32_t* ne = s.NEL + static_cast<std::int64_t>(NN + 1) * (e - 1);
    const double* B = a.BGRAD + 8 * static_cast<std::int64_t>(e - 1);
    double fe = 0.0;
    for (int i = 0; i < NN; ++i) {
      const std::int64_t n = ne[i];
      for (int c = 0; c < 2; ++c)
        if (plane::id_of(s.ID, c + 1, n) != 0)
          fe -= B[NN * c + i] * res[2 * (n - 1) + c] / a.PDIAG[2 * (n - 1) + c];
    }
    ADDRHS(s.R, &fe, a.IEQPRS + (e - 1), 1);
  }
}

// Pass 3: -B^T u of every element, the right-hand side of the correction.
void divergence_rhs(StepContext& s, SegregatedArrays& a) {
  const ICONTR& ic = *s.ic;
  for (std::int32_t e = 1; e <= ic.NET; ++e) {
    const std::int32_t* ne = s.NEL + static_cast<std::int64_t>(NN + 1) * (e - 1);
    const double* B = a.BGRAD + 8 * static_cast<std::int64_t>(e - 1);
    double fe = 0.0;
    for (int i = 0; i < NN; ++i)
      fe -= B[i] * gnode2(s.GNODE, 1, ne[i]) + B[NN + i] * gnode2(s.GNODE, 2, ne[i]);
    ADDRHS(s.R, &fe, a.IEQPRS + (e - 1), 1);
  }
}

// After the solution of pass 3: the correction p' (in R) must solve
// A p' = -B^T u. A has no inverse when the prescribed velocities leave
// pressure modes that no free velocity sees (the level of an enclosed flow,
// the checkerboard of 4-node elements); then the equations have a solution
// only when -B^T u has no part along those modes, and otherwise no velocity
// field of these elements with one pressure each is divergence free (a wall
// that moves along itself with its end nodes at rest is one such case): the
// pressures would grow without bound. The residual A p' + B^T u, on the
// scale of the divergence terms, tells the two apart.
void check_continuity_solvable(const StepContext& s, const SegregatedArrays& a) {
  const ICONTR& ic = *s.ic;
  cycle::Scratch& sc = cycle::scratch();
  double* y = sc.residual.data();
  std::fill_n(y, 2 * static_cast<std::int64_t>(ic.NPT), 0.0);
  double scale = 0.0;
  for (std::int32_t e = 1; e <= ic.NET; ++e) {
    const std::int32_t* ne = s.NEL + static_cast<std::int64_t>(NN + 1) * (e - 1);
    const double* B = a.BGRAD + 8 * static_cast<std::int64_t>(e - 1);
    double terms = 0.0;
    for (int i = 0; i < NN; ++i) {
      const std::int64_t n = ne[i];
      terms += std::fabs(B[i] * gnode2(s.GNODE, 1, n)) + std::fabs(B[NN + i] * gnode2(s.GNODE, 2, n));
      for (int c = 0; c < 2; ++c)
        if (plane::id_of(s.ID, c + 1, n) != 0) y[2 * (n - 1) + c] += B[NN * c + i] * s.R[e - 1];
    }
    scale += terms * terms;
  }
  double residual = 0.0;
  for (std::int32_t e = 1; e <= ic.NET; ++e) {
    const std::int32_t* ne = s.NEL + static_cast<std::int64_t>(NN + 1) * (e - 1);
    const double* B = a.BGRAD + 8 * static_cast<std::int64_t>(e - 1);
    double ap = 0.0;
    for (int i = 0; i < NN; ++i) {
      const std::int64_t n = ne[i];
      for (int c = 0; c < 2; ++c)
        if (plane::id_of(s.ID, c + 1, n) != 0)
          ap += B[NN * c + i] * y[2 * (n - 1) + c] / a.PDIAG[2 * (n - 1) + c];
    }
    const double d = ap - sc.rhs[e - 1];
    residual += d * d;
  }
  if (residual <= 1e-12 * scale) return;
  char ratio[32];
  std::snprintf(ratio, sizeof ratio, "%.2E", std::sqrt(residual / scale));
  fatal(std::string("*** ITROLD: STEP ") + std::to_string(ic.KKORAK) +
        ": THE PRESSURE CORRECTION OF THE SEGREGATED CYCLE HAS NO SOLUTION (RESIDUAL " + ratio +
        " OF THE DIVERGENCE TERMS): NO VELOCITY FIELD OF THESE 4-NODE ELEMENTS WITH ONE PRESSURE EACH "
        "MEETS THE PRESCRIBED VELOCITIES AND CONTINUITY (A WALL MOVING ALONG ITSELF WITH ITS END NODES "
        "AT REST IS ONE SUCH CASE)");
}

// Passes 4 and 5: u_k += D^-1 B_k p' over the free nodes of component k.
void velocity_correction(StepContext& s, SegregatedArrays& a, int k) {
  const ICONTR& ic = *s.ic;
  const std::int32_t neqk = cycle::number_component(s, k);
  const std::int32_t* keq = cycle::scratch().keq[k - 1].data();
  CLEAR(s.R, neqk);
  for (std::int32_t e = 1; e <= ic.NET; ++e) {
    const std::int32_t* ne = s.NEL + static_cast<std::int64_t>(NN + 1) * (e - 1);
    const double* B = a.BGRAD + 8 * static_cast<std::int64_t>(e - 1) + NN * (k - 1);
    const double p = a.PRITIS[2 * (e - 1)];
    double FE[NN];
    std::int32_t LM[NN];
    for (int i = 0; i < NN; ++i) {
      FE[i] = B[i] * p;
      LM[i] = keq[ne[i] - 1];
    }
    ADDRHS(s.R, FE, LM, NN);
  }
  for (std::int64_t n = 1; n <= ic.NPT; ++n) {
    const std::int32_t q = keq[n - 1];
    if (q == 0) continue;
    double& u = gnode2(s.GNODE, k, n);
    u += s.R[q - 1] / a.PDIAG[2 * (n - 1) + (k - 1)];
    if (k == 1)
      fio::write_free(ic.IIZLAZ, {"I, GNODE(2,1,I)= ", static_cast<int>(n), u, plane::id_of(s.ID, 1, n)});
  }
}

void solve_pressures(StepContext& s, std::int32_t NWKP) {
  const std::int32_t NET = s.ic->NET;
  SACTCL(s.AU, s.R, s.MAXA, NET, NWKP, 1);
  SACTCL(s.AU, s.R, s.MAXA, NET, NWKP, 2);
}

void print_pressures(const StepContext& s, const SegregatedArrays& a) {
  for (std::int32_t e = 1; e <= s.ic->NET; ++e)
    fio::write_free(s.ic->IIZLAZ,
                    {"PRITIS 1,2= ", a.PRITIS[2 * (e - 1)], a.PRITIS[2 * (e - 1) + 1]});
}

}  // namespace

void ITR2DO(StepContext& s, IterationState& it, SegregatedArrays& a) {
  cycle::start(s, "ITR2DO");
  const ICONTR& ic = *s.ic;
  const std::int32_t NP = ic.NPT, NET = ic.NET;
  if (it.IPASS < 0 || it.IPASS > 5) return;

  if (it.IPASS != 1 && it.IPASS != 2) {
    EL2DO3(s, it, a, 1);
    for (std::int64_t n = 0; n < NP; ++n) a.PDIAG[2 * n + 1] = a.PDIAG[2 * n];
  }
  cycle::check_room(s, "ELEMENT-PRESSURE SYSTEM (SKYCHK)", NET, 0);
  CLEAR(s.R, NET);
  std::int32_t NWKP = 0;
  if (it.IPASS == 0 || it.IPASS == 3) SKYCHK(s, it, a, NWKP);

  for (;;) {
    switch (it.IPASS) {
      case 0:
        CLEAR(s.R, NET);
        pressure_estimate_rhs(s, it, a);
        solve_pressures(s, NWKP);
        WRRT(s.R, NET, "RESE=", ic.IIZLAZ);
        for (std::int32_t e = 1; e <= NET; ++e) {
          const std::int32_t q = a.IEQPRS[e - 1];
          if (q >= 1 && q <= NET)
            a.PRITIS[2 * (e - 1) + 1] = (a.PRITIS[2 * (e - 1)] + s.R[q - 1]) * 0.5;
        }
        print_pressures(s, a);
        it.IPASS = 1;
        break;
      case 1:
      case 2:
        velocity_pass(s, it, a, it.IPASS);
        return;
      case 3:
        CLEAR(s.R, NET);
        divergence_rhs(s, a);
        std::copy_n(s.R, NET, cycle::scratch().rhs.begin());
        solve_pressures(s, NWKP);
        check_continuity_solvable(s, a);
        for (std::int32_t e = 1; e <= NET; ++e) {
          const std::int32_t q = a.IEQPRS[e - 1];
          if (q < 1 || q > NET) continue;
          a.PRITIS[2 * (e - 1) + 1] += s.R[q - 1];
          a.PRITIS[2 * (e - 1)] = s.R[q - 1];
          fio::write_free(ic.IIZLAZ,
                          {"PRITIS 1,2= ", a.PRITIS[2 * (e - 1)], a.PRITIS[2 * (e - 1) + 1]});
        }
        it.IPASS = 4;
        break;
      case 4:
        velocity_correction(s, a, 1);
        it.IPASS = 5;
        break;
      default:  // 5
        velocity_correction(s, a, 2);
        for (std::int32_t e = 1; e <= NET; ++e) a.PRITIS[2 * (e - 1)] = a.PRITIS[2 * (e - 1) + 1];
        return;
    }
  }
}

}  // namespace golt
