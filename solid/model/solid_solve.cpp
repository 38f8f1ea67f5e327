// The solve of the solid drivers (see the header).
#include "solid/model/solid_solve.hpp"

#include <string>

#include "base/common_records.hpp"
#include "base/platform/stop.hpp"
#include "base/work_array.hpp"
#include "solvers/linear_system.hpp"

namespace golt {

namespace {

// Equations listed by number in the stop on a dropped load.
constexpr int LISTED_EQUATIONS = 10;

// The guard of one equation whose assembled diagonal is exactly zero: no
// element gives it stiffness. Without a load it takes a unit diagonal (its
// increment is zero); with one, the load would be dropped, so the run stops
// once every equation has been seen, naming them.
struct ZeroDiagonals {
  std::int32_t loaded = 0;
  std::string listed;
  void add(std::int32_t e, double& r) {
    if (r == 0.0) return;
    if (loaded++ < LISTED_EQUATIONS) listed += (listed.empty() ? "" : ", ") + std::to_string(e);
    r = 0.0;
  }
  void check() const {
    if (loaded == 0) return;
    fatal("SOLID SOLVE: " + std::to_string(loaded) + " EQUATION(S) WITH NO STIFFNESS (ZERO DIAGONAL) " +
          "CARRY A LOAD: " + listed + (loaded > LISTED_EQUATIONS ? ", ..." : "") +
          " - THE LOAD WOULD BE DROPPED - STOP");
  }
};

// Every equation whose assembled diagonal is exactly zero takes a unit
// one; on the sparse route the store is let go before a stop.
void unit_diagonals(const LinearSystem& sys) {
  ZeroDiagonals z;
  for (std::int32_t e = 1; e <= sys.NEQ; ++e) {
    if (sys.diagonal(e) == 0.0) {
      sys.set_diagonal(e, 1.0);
      z.add(e, sys.R[e - 1]);
    }
  }
  if (z.loaded > 0 && sys.sparse) sys.release();
  z.check();
}

}  // namespace

void solid_solve(const SolidSystem& s) {
  if (s.NEQ < 1) return;
  LinearSystem sys(solid_route(), s.AU, nullptr, s.R, s.MAXA, s.NEQ, s.NWK);
  // The solid systems hand the store to MUMPS in memory, with no file.
  sys.through_file = false;
  unit_diagonals(sys);
  sys.solve(false, false);
}

std::int32_t* solid_work_array(std::int32_t* A) { return A != nullptr ? A : workar().base; }

double* carve_reals(std::int32_t* A, std::int32_t& LMAX, std::int64_t N, std::int64_t NTOT,
                    std::int32_t IUNIT) {
  std::int32_t L = 0;
  MEMORY(L, LMAX, 2 * N, 1, NTOT, IUNIT);
  return reinterpret_cast<double*>(A + (L - 1));
}

}  // namespace golt
