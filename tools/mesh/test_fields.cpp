// Closed-form test fields and test motions (see test_fields.hpp).
#include "tools/mesh/test_fields.hpp"

#include <cmath>
#include <string>

#include "tools/mesh/mesh_tool_frame.hpp"

namespace golt {

namespace {

constexpr double PI = 3.141592653589793;
constexpr double TWO_PI = 6.283185307179586;

// Writes U(x) as the vx of every node whose vx is free.
template <class Field>
void initial_vx(const char* R, std::span<double> V, const IView2& ID, std::int32_t NP, const RView2& CORD,
                const RView3& GNODE, Field U) {
  require_count(R, "the number of nodes NP", NP, 0, "it cannot be negative");
  require_view(R, "ID", ID, 1, NP);
  require_view(R, "CORD", CORD, 1, NP);
  require_view(R, "GNODE", GNODE, 2, 1, NP);
  // All equation numbers are checked before anything is stored, so a refusal leaves V and GNODE as
  // they were.
  for (std::int32_t n = 1; n <= NP; ++n) {
    const std::int32_t eq = ID(1, n);
    if (eq != 0 && (eq < 1 || static_cast<std::size_t>(eq) > V.size()))
      refuse_mesh(R, "the vx equation of node " + std::to_string(n) + " is " + std::to_string(eq) +
                         ", outside the " + std::to_string(V.size()) + " entries of V");
  }
  for (std::int32_t n = 1; n <= NP; ++n) {
    const std::int32_t eq = ID(1, n);
    // Equation 0 has no entry in V; such a node keeps the vx it already has in GNODE.
    if (eq == 0) continue;
    const double u = U(CORD(1, n));
    GNODE(2, 1, n) = u;
    V[static_cast<std::size_t>(eq - 1)] = u;
  }
}

}  // namespace

// Solves u_t + u_x = u_xx: a sine wave carried at speed 1 that decays as exp(-4T).
double TSTFN1(double X, double T) { return std::sin(2.0 * (X - T)) * std::exp(-4.0 * T); }

double VORTX1(double X, double T) {
  // The decay rates are pi^2 and 4 pi^2. The result is -2 phi_x / phi, with phi the denominator
  // below, which solves the Burgers equation with viscosity 1. For T >= 0 phi is at least 1 - 0.25
  // - 0.5 = 0.25, so the division holds.
  const double e1 = std::exp(-9.869604401089358 * T);
  const double e2 = std::exp(-39.47841760435743 * T);
  const double s1 = std::sin(PI * X), c1 = std::cos(PI * X);
  const double s2 = std::sin(TWO_PI * X), c2 = std::cos(TWO_PI * X);
  return TWO_PI * (0.25 * e1 * s1 + e2 * s2) / (1.0 + 0.25 * e1 * c1 + 0.5 * e2 * c2);
}

void VORTX2(std::span<double> V, const IView2& ID, std::int32_t NP, const RView2& CORD, const RView3& GNODE) {
  // The same profile as VORTX1 at T = 0; at x = 0.5 it is 2 pi * 0.25 / 0.5 = pi.
  initial_vx("VORTX2", V, ID, NP, CORD, GNODE, [](double x) {
    const double E = 1.0;  // exp(0): the field at T = 0
    return TWO_PI * (std::sin(TWO_PI * x) + 0.25 * std::sin(PI * x)) * E /
           (1.0 + 0.25 * E * std::cos(PI * x) + 0.5 * E * std::cos(TWO_PI * x));
  });
}

void STEPFN(std::span<double> V, const IView2& ID, std::int32_t NP, const RView2& CORD, const RView3& GNODE) {
  // The jump belongs to the left side: x = 0.28 itself gives 1.
  initial_vx("STEPFN", V, ID, NP, CORD, GNODE, [](double x) { return x > 0.28 ? 0.0 : 1.0; });
}

void WALVEL(const RView2& CCORD, const RView2& CORD, double TIME, std::int32_t NP, std::span<const double> OLD,
            std::span<double> NEW, std::int32_t NUMZAD, const IView2& NZAD) {
  static constexpr const char* R = "WALVEL";
  require_count(R, "the number of nodes NP", NP, 0, "it cannot be negative");
  require_view(R, "CORD", CORD, 2, NP);
  require_view(R, "CCORD", CCORD, 2, NP);
  require_records(R, NZAD, NUMZAD, NP, 2);
  require_span(R, "the old values", OLD, NUMZAD);
  require_span(R, "the new values", NEW, NUMZAD);

  const double c = std::cbrt(1.25);
  // Chosen so that (1 + a) / (1 - a) = c: the cubes of the largest and smallest scale f stand in
  // the ratio 1.25. a is about 0.0372.
  const double a = (c - 1.0) / (c + 1.0);
  // 2 pi / 3, a period of 3 time units.
  const double w = 2.0943951023931953;
  const double f = 1.0 + a * std::sin(w * TIME);
  // The time derivative of f, so the prescribed values match the motion of the coordinates below.
  // At TIME = 0, f is 1 and the rate about 0.0779.
  const double rate = a * w * std::cos(w * TIME);
  for (std::int32_t j = 1; j <= NUMZAD; ++j) {
    const std::size_t i = static_cast<std::size_t>(j - 1);
    const std::int32_t d = NZAD(2, j);
    // Only directions 1 and 2 move with the scaling; a record for another direction carries its
    // old value over.
    NEW[i] = d == 1 || d == 2 ? rate * CORD(d, NZAD(1, j)) : OLD[i];
  }
  for (std::int32_t n = 1; n <= NP; ++n) {
    // Scaled from CORD, not from the last CCORD, so calls do not accumulate and may come in any
    // order of TIME. The two must not share storage.
    CCORD(1, n) = f * CORD(1, n);
    CCORD(2, n) = f * CORD(2, n);
  }
}

void MOVTST(std::int32_t NP, const RView2& CCORD, double DT, double /*UNUSED4*/, std::int32_t K,
            const RView2& VMESH, double C, std::int32_t M) {
  static constexpr const char* R = "MOVTST";
  require_count(R, "the number of nodes NP", NP, 0, "it cannot be negative");
  require_count(R, "M", M, 0, "the block is nodes M + 1 .. NP - M");
  if (DT == 0.0) refuse_mesh(R, "the time step DT is 0; the mesh velocity divides by it");
  require_view(R, "CCORD", CCORD, 1, NP);
  require_view(R, "VMESH", VMESH, 1, NP);
  const double d = 0.75 * C / 50.0;
  // Calls with K = 1 to 50 move the block by 0.75 C in total, and K = 51 to 100 bring it back, up
  // to rounding. For C = 2 a step is 0.03.
  const double step = K < 51 ? d : -d;
  // With NP = 10 and M = 2 this moves nodes 3 to 8; the block is empty once 2 M reaches NP. Nodes
  // outside it keep their VMESH and CCORD.
  for (std::int32_t n = M + 1; n <= NP - M; ++n) {
    VMESH(1, n) = step / DT;
    // The step is added in place, so the routine must run exactly once per time step.
    CCORD(1, n) = CCORD(1, n) + step;
  }
}

}  // namespace golt
