// The kept factors of the explicit-implicit steps' pressure system
// (kept_factors.hpp).
#include "elements/loop/kept_factors.hpp"

#include <algorithm>

#include "base/common_records.hpp"
#include "base/run_clock.hpp"
#include "solvers/mumps_bridge.hpp"

namespace golt::loop {

namespace {
bool reuse_on = true;
std::int64_t factorisations = 0;

template <class T>
bool same(const std::vector<T>& kept, const T* now, std::int64_t n) {
  return now != nullptr && static_cast<std::int64_t>(kept.size()) == n && std::equal(kept.begin(), kept.end(), now);
}

template <class T>
void keep(std::vector<T>& kept, const T* now, std::int64_t n) {
  if (now == nullptr) n = 0;
  kept.assign(now, now + n);
}
}  // namespace

void set_explicit_factor_reuse(bool on) { reuse_on = on; }

std::int64_t explicit_pressure_factorisations() { return factorisations; }

KeptFactors::Scalars KeptFactors::scalars_of(const StepContext& s, const IterationState& it) {
  Scalars k;
  k.AU = s.AU;
  k.AL = s.AL;
  k.MAXA = s.MAXA;
  k.NEL = s.NEL;
  k.NP = s.ic->NPT;
  k.NET = s.ic->NET;
  k.NDIM = s.ic->NDIM;
  k.NEQ = it.NEQ;
  k.NWK = it.NWK;
  k.NGAUSS = it.NGAUSS;
  k.route = flow_route();
  return k;
}

bool KeptFactors::reusable(const StepContext& s, const IterationState& it) const {
  // The first step of a run (from rest, or continued from a restart file)
  // meets segments the step driver has just cleared, and a bridge without
  // factors.
  if (!reuse_on || !held_ || s.ic->KKORAK <= 1 || first_step_of_run(s.ic->KKORAK)) return false;
  const Scalars now = scalars_of(s, it);
  if (!(now == scalars_)) return false;
  if (now.route == SystemRoute::Sparse && (!mumps_factors_kept() || mumps_factorisation_count() != mumps_factorisations_))
    return false;
  return same(ccord_, s.CCORD, 3 * now.NP) && same(id_, s.ID, 6 * now.NP) &&
         same(nel_, s.NEL, (now.NDIM + 1) * now.NET);
}

void KeptFactors::formed(const StepContext& s, const IterationState& it) {
  ++factorisations;
  scalars_ = scalars_of(s, it);
  keep(ccord_, s.CCORD, 3 * scalars_.NP);
  keep(id_, s.ID, 6 * scalars_.NP);
  keep(nel_, s.NEL, (scalars_.NDIM + 1) * scalars_.NET);
  mumps_factorisations_ = mumps_factorisation_count();
  held_ = true;
}

}  // namespace golt::loop
