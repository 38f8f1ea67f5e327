// The solve of the solid drivers (see the header).
#include "solid/model/solid_solve.hpp"

#include <string>
#include <type_traits>

#include "base/common_records.hpp"
#include "base/platform/stop.hpp"
#include "base/work_array.hpp"
#include "solvers/mumps_bridge.hpp"
#include "solvers/skyline_symmetric.hpp"
#include "solvers/sparse_assembler/sparse_assembler.hpp"

namespace golt {

static_assert(std::is_same_v<MUMPS_INT, std::int32_t>,
              "sparse_extract fills the MUMPS index arrays directly");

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

void unit_diagonals_skyline(const SolidSystem& s) {
  ZeroDiagonals z;
  for (std::int32_t e = 1; e <= s.NEQ; ++e) {
    double& d = s.AU[s.MAXA[e - 1] - 1];
    if (d == 0.0) {
      d = 1.0;
      z.add(e, s.R[e - 1]);
    }
  }
  z.check();
}

void unit_diagonals_sparse(const SolidSystem& s) {
  ZeroDiagonals z;
  for (std::int32_t e = 1; e <= s.NEQ; ++e) {
    if (sparse_value(e, e) == 0.0) {
      const double one = 1.0;
      sparse_set(e, e, one);
      z.add(e, s.R[e - 1]);
    }
  }
  if (z.loaded > 0) sparse_kill();
  z.check();
}

}  // namespace

void solid_solve(const SolidSystem& s) {
  if (s.NEQ < 1) return;
  if (SPRSOL.INDSPA == 1) {
    unit_diagonals_sparse(s);
    std::int32_t nz = 0;
    sparse_count(nz);
    MUMINI(s.NEQ, nz);
    sparse_extract(nz, MUMPAR.irn, MUMPAR.jcn, MUMPAR.a);
    MUMFAC(MUMPAR);
    MUMSOL(s.R);
    MUMKIL();
    sparse_kill();
    return;
  }
  unit_diagonals_skyline(s);
  SACTCL(s.AU, s.R, s.MAXA, s.NEQ, s.NWK, 1);
  SACTCL(s.AU, s.R, s.MAXA, s.NEQ, s.NWK, 2);
}

std::int32_t* solid_work_array(std::int32_t* A) { return A != nullptr ? A : workar().base; }

double* carve_reals(std::int32_t* A, std::int32_t& LMAX, std::int64_t N, std::int64_t NTOT,
                    std::int32_t IUNIT) {
  std::int32_t L = 0;
  MEMORY(L, LMAX, 2 * N, 1, NTOT, IUNIT);
  return reinterpret_cast<double*>(A + (L - 1));
}

}  // namespace golt
