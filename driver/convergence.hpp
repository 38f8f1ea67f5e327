// Node-record updates and convergence tests called after every solve, and
// the scales of the problem that set the floors of the tests.
#pragma once
#include <cstdint>

namespace golt {

// The problem's own scale of each kind of degree of freedom (1-3 velocity,
// 4 pressure, 5 temperature, 6 potential), so that the floors of the tests
// scale with the units of the deck. The three velocity components share one
// scale (one unit); the pressure scale also holds rho U^2 and mu U / L, so a
// pressure that is zero up to rounding (Couette flow) is seen as zero.
class ConvergenceScales {
 public:
  // At the start of a step: the largest current value of each kind over all
  // nodes (prescribed values included), the largest density and viscosity
  // of the materials and the extent of the mesh.
  void start_step(const double* GNODE, const double* CORD, std::int32_t NP, double density,
                  double viscosity);
  // After a solve: the largest value in X of the equations of each kind (the
  // first increment of a step, or the new values of a segregated pass).
  void add_solution(const double* X, const std::int32_t* ID, std::int32_t NP);
  // Scale of kind K (1-6); 0 when the kind is zero throughout.
  double of(std::int32_t K) const;

 private:
  double peak_[6] = {};
  double density_ = 0.0, viscosity_ = 0.0, length_ = 0.0;
};

// A norm of a kind at or below FLOOR_RATIO * scale * sqrt(equations) is zero
// on the problem's scale.
inline constexpr double FLOOR_RATIO = 1e-10;

// Adds the increment X (equation order) to the current values of degrees of
// freedom 1-5 (degree of freedom 6 is never touched).
void ADDINC(double* GNODE, const double* X, const std::int32_t* ID, std::int32_t NP);
// Relaxed update of the segregated passes: current = W current + (1 - W) X,
// W = RELAXW of the card when it lies in (0, 1), otherwise 0.999 (blank
// card); RELAXW then holds the W in force, CMIX1-3 = 0.
void RELUPD(double* GNODE, const double* X, const std::int32_t* ID, std::int32_t NP,
            std::int32_t IPCODE);
// Coupled test of kind K on the state V0 (after the update) and the
// increment V1: ICONV = 1 when |V1| <= EPS |V0|, or when |V1| is zero on the
// kind's scale SCALE; prints the norms unless both norms are zero on that
// scale (no equations, a truly zero kind). A caller without a scale (SCALE = 0)
// lets only exact zeros pass that way.
void KONVER(const double* V0, const double* V1, std::int32_t& ICONV, std::int32_t K,
            const std::int32_t* ID, std::int32_t ITER, std::int32_t NP, double EPS,
            std::int32_t ISRPS, std::int32_t NDOF, double SCALE = 0.0);
// Pass test of the segregated method: V0 the state before the pass, V1 the
// pass's new values. Measures the change the relaxed update makes,
// (1 - RELAXW)(V1 - V0), against the state after it; ICONV = 1 when the
// ratio is below EPS, or when the change is zero on the scale (so a zero
// state passes only when the new values are zero too).
void KONVTO(const double* V0, const double* V1, std::int32_t& ICONV, std::int32_t K,
            const std::int32_t* ID, std::int32_t ITER, std::int32_t NP, double EPS,
            std::int32_t ISRPS, std::int32_t NDOF, double RELAXW, double SCALE);

}  // namespace golt
