#include "elements/loop/outlets.hpp"

#include "base/time_functions.hpp"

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
        if (bdf2 && o.steps_done >= 1)
          o.Pc_step = (Q + Pd / o.Rd + o.C * (4.0 * o.Pc - o.Pc_prev) / (2.0 * DT)) /
                      (1.5 * o.C / DT + 1.0 / o.Rd);
        else
          o.Pc_step = (Q + Pd / o.Rd + o.C * o.Pc / DT) / (o.C / DT + 1.0 / o.Rd);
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

void accept_step() {
  for (Outlet& o : outlets_of_deck) {
    if (o.kind != Kind::RCR) continue;
    o.Pc_prev = o.Pc;
    o.Pc = o.Pc_step;
    ++o.steps_done;
  }
}

}  // namespace golt::outlets
