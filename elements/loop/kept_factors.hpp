// The factors of the explicit-implicit steps' pressure system (EXIM2D and
// EXIM3D), formed once and reused for as long as the matrix stays the same.
//
// The matrix of the pressure sub-step is the Laplacian of the corner
// pressure functions over the free pressures, int grad H_a . grad H_b dV,
// with a unit diagonal on the equations it leaves empty. It depends on the
// element geometry (the current coordinates CCORD), the element table, the
// equation numbering ID (which pressures are prescribed, and the profile
// MAXA built from it) and the Gauss order, and on nothing else: neither DT
// nor the density nor the viscosity, and no prescribed value (the prescribed
// pressures and rho/DT go to the right-hand side). On a mesh at rest the
// matrix is therefore the same at every step, and only its right-hand side
// changes.
//
// KeptFactors remembers what entered the factors in hand. Before the
// pressure sub-step assembles, `reusable` compares what would enter now with
// it, word for word: when nothing differs, the sub-step assembles the
// right-hand side alone and reduces with the factors in hand (KFAC = 2 on
// the skyline routes, a solution with the factors MUMPS kept on the sparse
// path); when anything differs (the mesh moved, the numbering or the set of
// prescribed pressures changed, the route or the segments moved, the first
// step of a run), it assembles and factorises, and `formed` records the new
// state. The factors of one matrix are the same whenever it is factorised,
// so a run that reuses them gives the results of one that factorises at
// every step, to the last digit.
//
// Where the factors live: on the skyline routes in AU and AL, which the step
// driver carves for METOD = 2 among the segments it carries from step to
// step (driver/step_loop.cpp), so that neither the clearing of the step
// area nor the scratch of the printed steps' stream function reaches them,
// and which no other sub-step assembles into; on the sparse path in the
// MUMPS instance the bridge keeps (solvers/mumps_bridge.hpp).
#pragma once
#include <cstdint>
#include <vector>

#include "base/step_context.hpp"
#include "solvers/linear_system.hpp"

namespace golt::loop {

class KeptFactors {
 public:
  // True when the factors in hand were formed from what would enter the
  // pressure matrix of this step, on this route.
  bool reusable(const StepContext& s, const IterationState& it) const;
  // After the pressure matrix of this step has been factorised.
  void formed(const StepContext& s, const IterationState& it);
  // Forgets the factors in hand.
  void forget() { held_ = false; }

 private:
  struct Scalars {
    const void* AU = nullptr;
    const void* AL = nullptr;
    const void* MAXA = nullptr;
    const void* NEL = nullptr;
    std::int64_t NP = 0, NET = 0, NDIM = 0, NEQ = 0, NWK = 0, NGAUSS = 0;
    SystemRoute route = SystemRoute::SkylinePair;  // flow_route() of the factors
    bool operator==(const Scalars&) const = default;
  };
  static Scalars scalars_of(const StepContext& s, const IterationState& it);

  bool held_ = false;
  Scalars scalars_;
  std::vector<double> ccord_;      // CCORD(3, NP) of the factors in hand
  std::vector<std::int32_t> id_;   // ID(6, NP)
  std::vector<std::int32_t> nel_;  // NEL(NDIM + 1, NET)
  std::int64_t mumps_factorisations_ = -1;
};

// Switches the reuse off (every step factorises its pressure matrix anew)
// or back on; on unless switched off. For comparisons of the two.
void set_explicit_factor_reuse(bool on);

// Number of factorisations of the explicit-implicit steps' pressure matrix
// in this process.
std::int64_t explicit_pressure_factorisations();

}  // namespace golt::loop
