// The segments SOLTET's muscle rows read, carved in the program's work array
// and pointed to by SOLSEG, for the muscle tests and benchmark (no test
// framework here).
#pragma once
#include <cstdint>

#include "base/work_array.hpp"
#include "solid/model/solid_records.hpp"
#include "tests/solid/model/solid_fixture.hpp"

namespace golt::test::muscle {

// The segments of one muscle solid in the program's work array.
struct MuscleSegments {
  std::int32_t NP = 0;
  double* TRSOL = nullptr;
  double* VLSOL = nullptr;
  double* X0SOL = nullptr;
  std::int32_t* NFLSOL = nullptr;
  std::int32_t* IDS2 = nullptr;
  double* VTOT = nullptr;
  double* FIBND = nullptr;  // (NP, 3)
  double* SHEND = nullptr;  // (NP, 3)
  std::int32_t* LEVND = nullptr;
  std::int32_t* SHLND = nullptr;
  double tr(int node, int k) const { return TRSOL[3 * (node - 1) + k]; }
};

// Carves the segments from LMAX on, fills them (every node updated, fibre
// x, sheet z, level 1) and sets SOLSEG, SOLMOD (16) and the switches.
inline MuscleSegments carve_muscle(std::int32_t& LMAX, std::int32_t NP) {
  auto take = [&LMAX](std::int64_t words, bool real) {
    if (real && (LMAX & 1) == 0) ++LMAX;
    const std::int32_t L = LMAX;
    LMAX += static_cast<std::int32_t>(words);
    return L;
  };
  const std::int64_t n3 = 3 * static_cast<std::int64_t>(NP);
  SOLSEG_t& g = SOLSEG;
  g.LSOLTR = take(2 * n3, true);
  g.LSOLVL = take(2 * n3, true);
  g.LSOLX0 = take(2 * n3, true);
  g.LVTOT = take(2 * n3, true);
  g.LFIBND = take(2 * n3, true);
  g.LSHEND = take(2 * n3, true);
  g.LSOLFL = take(NP, false);
  g.LSOLID = take(n3, false);
  g.LLEVND = take(n3, false);
  g.LSHLND = take(NP, false);
  g.NEQSOL = 0;  // set by the caller once the equations are known
  g.ISOLKS = 1;
  g.IFIBIN = 2;
  SOLMOD.MODSOL = MODSOL_HEART_MUSCLE;
  MuscleSegments s;
  s.NP = NP;
  s.TRSOL = reals(g.LSOLTR), s.VLSOL = reals(g.LSOLVL), s.X0SOL = reals(g.LSOLX0), s.VTOT = reals(g.LVTOT);
  s.FIBND = reals(g.LFIBND), s.SHEND = reals(g.LSHEND);
  s.NFLSOL = ints(g.LSOLFL), s.IDS2 = ints(g.LSOLID), s.LEVND = ints(g.LLEVND), s.SHLND = ints(g.LSHLND);
  for (std::int64_t q = 0; q < n3; ++q) {
    s.TRSOL[q] = s.VLSOL[q] = s.X0SOL[q] = s.VTOT[q] = 0.0;
    s.FIBND[q] = s.SHEND[q] = 0.0;
    s.LEVND[q] = 1;
  }
  for (std::int32_t n = 0; n < NP; ++n) {
    s.NFLSOL[n] = 1;
    s.SHLND[n] = 1;
    s.FIBND[n] = 1.0;           // x component
    s.SHEND[n + 2 * NP] = 1.0;  // z component
  }
  return s;
}

// Free equations of a SOLTET call: the codes of NODREC words 6-8.
inline std::int32_t free_equations(const solid::SoltetCall& p) {
  std::int32_t neq = 0;
  for (int n = 1; n <= p.m.np; ++n)
    for (int k = 0; k < 3; ++k) neq += p.m.nodrec[11 * (n - 1) + 5 + k] == 0 ? 1 : 0;
  return neq;
}

}  // namespace golt::test::muscle
