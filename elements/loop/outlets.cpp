#include "elements/loop/outlets.hpp"

#include <algorithm>

#include "base/time_functions.hpp"
#include "solvers/linear_system.hpp"
#include "solvers/skyline_profile.hpp"

namespace golt::outlets {

namespace {
std::vector<Outlet> outlets_of_deck;
double factor = 1.0;
}  // namespace

std::vector<Outlet>& all() { return outlets_of_deck; }
void set_flow_factor(double f) { factor = f; }
double flow_factor() { return factor; }

double flow(const Outlet& o, const double* GNODE, int dims) {
  double q = 0.0;
  for (std::size_t i = 0; i < o.nodes.size(); ++i)
    for (int k = 0; k < dims; ++k)
      q += o.W[3 * i + k] * GNODE[12 * static_cast<std::int64_t>(o.nodes[i] - 1) + 2 * k + 1];
  return factor * q;
}

namespace {
double distal(const Outlet& o, double T, const double* TABF, const std::int32_t* ITFMAX, std::int32_t NTABFT) {
  double f = 0.0;
  time_function_value(TABF, ITFMAX[o.function - 1], o.function, NTABFT, T, f);
  return o.value * f;
}
}  // namespace

namespace {
// The capacitor's own coefficient in the step's equation for P_c: C/DT + 1/RD
// under backward Euler, 1.5 C/DT + 1/RD under BDF2 (from the second step).
bool bdf2_step(const Outlet& o, bool bdf2) { return bdf2 && o.steps_done >= 1; }
double capacitor_coefficient(const Outlet& o, double DT, bool bdf2) {
  return bdf2_step(o, bdf2) ? 1.5 * o.C / DT + 1.0 / o.Rd : o.C / DT + 1.0 / o.Rd;
}
}  // namespace

double pressure(Outlet& o, double Q, double T, double DT, bool bdf2, const double* TABF,
                const std::int32_t* ITFMAX, std::int32_t NTABFT) {
  const double Pd = distal(o, T, TABF, ITFMAX, NTABFT);
  switch (o.kind) {
    case Kind::Pressure: o.P = Pd; break;
    case Kind::Resistance: o.P = Pd + o.R * Q; break;
    case Kind::RCR: {
      if (!(DT > 0.0)) {
        // A steady state: the capacitor carries no current.
        o.Pc_step = Pd + o.Rd * Q;
      } else {
        if (o.steps_done == 0) o.Pc = o.Pc_prev = distal(o, T - DT, TABF, ITFMAX, NTABFT);
        // C dPc/dt = Q - (Pc - Pd)/Rd by the step's scheme: backward Euler,
        // or BDF2 from the second step on.
        if (bdf2_step(o, bdf2))
          o.Pc_step = (Q + Pd / o.Rd + o.C * (4.0 * o.Pc - o.Pc_prev) / (2.0 * DT)) /
                      capacitor_coefficient(o, DT, bdf2);
        else
          o.Pc_step = (Q + Pd / o.Rd + o.C * o.Pc / DT) / capacitor_coefficient(o, DT, bdf2);
      }
      o.P = o.Pc_step + o.R * Q;
      break;
    }
  }
  o.Q = Q;
  return o.P;
}

void add_loads(double* R, const std::int32_t* ID, const double* GNODE, int dims, double T, double DT, bool bdf2,
               const double* TABF, const std::int32_t* ITFMAX, std::int32_t NTABFT) {
  for (Outlet& o : outlets_of_deck) {
    const double P = pressure(o, flow(o, GNODE, dims), T, DT, bdf2, TABF, ITFMAX, NTABFT);
    for (std::size_t i = 0; i < o.nodes.size(); ++i)
      for (int k = 0; k < dims; ++k) {
        const std::int32_t e = ID[6 * static_cast<std::int64_t>(o.nodes[i] - 1) + k];
        if (e > 0) R[e - 1] -= P * o.L[3 * i + k];
      }
  }
}

double pressure_slope(const Outlet& o, double DT, bool bdf2) {
  switch (o.kind) {
    case Kind::Pressure: return 0.0;
    case Kind::Resistance: return o.R;
    case Kind::RCR: return o.R + (DT > 0.0 ? 1.0 / capacitor_coefficient(o, DT, bdf2) : o.Rd);
  }
  return 0.0;
}

namespace {
// Whether outlet o's pressure can answer its flow (its slope above 0 at
// some step).
bool answers_flow(const Outlet& o) {
  return o.kind == Kind::RCR || (o.kind == Kind::Resistance && o.R > 0.0);
}

// The coupled velocities of outlet o: the position in o.nodes and the
// component of each, with its equation.
struct Coupled {
  std::size_t at;
  int k;
  std::int32_t e;
};
std::vector<Coupled> coupled_velocities(const Outlet& o, const std::int32_t* ID, int dims) {
  std::vector<Coupled> c;
  for (std::size_t i = 0; i < o.nodes.size(); ++i)
    for (int k = 0; k < dims; ++k) {
      const std::int32_t e = ID[6 * static_cast<std::int64_t>(o.nodes[i] - 1) + k];
      if (e > 0 && (o.W[3 * i + k] != 0.0 || o.L[3 * i + k] != 0.0)) c.push_back({i, k, e});
    }
  return c;
}

// The rank-one term of outlet o, P'(Q) f L_a W_b over its coupled
// velocities a, b.
void add_rank_one(const LinearSystem& sys, const Outlet& o, const std::int32_t* ID, int dims, double slope) {
  const std::vector<Coupled> c = coupled_velocities(o, ID, dims);
  const int n = static_cast<int>(c.size());
  if (n == 0) return;
  std::vector<double> S(static_cast<std::size_t>(n) * n), F(n, 0.0);
  std::vector<std::int32_t> LM(n);
  const double g = slope * factor;
  for (int b = 0; b < n; ++b) {
    LM[b] = c[b].e;
    const double wb = o.W[3 * c[b].at + c[b].k];
    for (int a = 0; a < n; ++a) S[a + static_cast<std::size_t>(n) * b] = g * o.L[3 * c[a].at + c[a].k] * wb;
  }
  sys.add(S.data(), F.data(), LM.data(), n);
}

// Backflow stabilisation on outlet o: at each point of a face where u.n < 0
// the load c H_i (u.A) u and the matrix -c H_i H_j ((u.A) delta_kl +
// u_k A_l), c = beta rho / 2, A the point's weighted normal.
// Calls fn(H, un, u, c) at each point of face f of outlet o where the flow
// enters (u.n < 0): H the point's shape functions, un = u.A, u the velocity,
// c = beta rho / 2.
template <class Fn>
void for_each_inflow_point(const Outlet& o, const Outlet::FaceRule& f, const double* GNODE, int dims, Fn&& fn) {
  const double c = 0.5 * o.beta * f.rho;
  for (int q = 0; q < f.points; ++q) {
    const double* H = f.H + MAX_FACE_NODES * q;
    const double* A = f.A + 3 * q;
    double u[3] = {0.0, 0.0, 0.0};
    for (int i = 0; i < f.n; ++i)
      for (int k = 0; k < dims; ++k) u[k] += H[i] * GNODE[12 * static_cast<std::int64_t>(f.nodes[i] - 1) + 2 * k + 1];
    double un = 0.0;
    for (int k = 0; k < dims; ++k) un += u[k] * A[k];
    if (un < 0.0) fn(H, A, un, u, c);
  }
}

void add_backflow(const LinearSystem& sys, const Outlet& o, const std::int32_t* ID, const double* GNODE, int dims) {
  constexpr int MAXND = 3 * MAX_FACE_NODES;
  double S[MAXND * MAXND], F[MAXND];
  std::int32_t LM[MAXND];
  for (const Outlet::FaceRule& f : o.rules) {
    const int ND = f.n * dims;
    bool inflow = false;
    for_each_inflow_point(o, f, GNODE, dims, [&](const double* H, const double* A, double un, const double* u, double c) {
      if (!inflow) {
        std::fill_n(S, ND * ND, 0.0);
        std::fill_n(F, ND, 0.0);
        inflow = true;
      }
      for (int i = 0; i < f.n; ++i)
        for (int k = 0; k < dims; ++k) {
          F[i * dims + k] += c * H[i] * un * u[k];
          for (int j = 0; j < f.n; ++j)
            for (int l = 0; l < dims; ++l)
              S[(i * dims + k) + ND * (j * dims + l)] -= c * H[i] * H[j] * ((k == l ? un : 0.0) + u[k] * A[l]);
        }
    });
    if (!inflow) continue;
    for (int i = 0; i < f.n; ++i)
      for (int k = 0; k < dims; ++k) LM[i * dims + k] = ID[6 * static_cast<std::int64_t>(f.nodes[i] - 1) + k];
    sys.add(S, F, LM, ND);
  }
}
}  // namespace

std::vector<std::vector<std::int32_t>> coupled_equations(const std::int32_t* ID, int dims) {
  std::vector<std::vector<std::int32_t>> blocks;
  for (const Outlet& o : outlets_of_deck) {
    if (!answers_flow(o)) continue;
    std::vector<std::int32_t> e;
    for (const Coupled& c : coupled_velocities(o, ID, dims)) e.push_back(c.e);
    if (!e.empty()) blocks.push_back(std::move(e));
  }
  return blocks;
}

void widen_profile(std::int32_t* MAXA, std::int32_t* MHT, const std::int32_t* ID, int dims, std::int32_t NEQ,
                   std::int32_t& NWK, bool symmetric) {
  if (outlets_of_deck.empty()) return;
  const std::vector<std::vector<std::int32_t>> blocks = coupled_equations(ID, dims);
  if (!blocks.empty()) widen_skyline_profile(MAXA, MHT, NEQ, NWK, symmetric, blocks);
}

void add_newton_terms(const LinearSystem& sys, const std::int32_t* ID, const double* GNODE, int dims, double DT,
                      bool bdf2) {
  // The loop's system packs into scratch of its elements' order; these
  // terms are larger, and take the scratch the system grows to their order.
  LinearSystem own = sys;
  own.packed = nullptr;
  for (const Outlet& o : outlets_of_deck) {
    if (!sys.rhs_only && answers_flow(o)) {
      const double slope = pressure_slope(o, DT, bdf2);
      if (slope > 0.0) add_rank_one(own, o, ID, dims, slope);
    }
    if (o.beta > 0.0) add_backflow(own, o, ID, GNODE, dims);
  }
}

void add_reactions(double* SILE, int dims, const double* GNODE, double D) {
  auto take = [&](std::int32_t node, int k, double f) { SILE[dims * static_cast<std::int64_t>(node - 1) + k] += f / D; };
  for (const Outlet& o : outlets_of_deck) {
    for (std::size_t i = 0; i < o.nodes.size(); ++i)
      for (int k = 0; k < dims; ++k) take(o.nodes[i], k, -o.P * o.L[3 * i + k]);
    if (!(o.beta > 0.0)) continue;
    for (const Outlet::FaceRule& f : o.rules)
      for_each_inflow_point(o, f, GNODE, dims, [&](const double* H, const double*, double un, const double* u, double c) {
        for (int i = 0; i < f.n; ++i)
          for (int k = 0; k < dims; ++k) take(f.nodes[i], k, c * H[i] * un * u[k]);
      });
  }
}

void accept_step() {
  for (Outlet& o : outlets_of_deck) {
    if (o.kind != Kind::RCR) continue;
    o.Pc_prev = o.Pc;
    o.Pc = o.Pc_step;
    ++o.steps_done;
  }
}

}  // namespace golt::outlets
