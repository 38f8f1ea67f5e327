// PRES3T: penalty pressures of tetrahedral groups (see pres3t.hpp).
#include "elements/spatial/pres3t.hpp"

#include <algorithm>

#include "base/common_records.hpp"
#include "base/platform/format.hpp"
#include "base/platform/stop.hpp"
#include "elements/spatial/tetra_integrals.hpp"

namespace golt {

// Turns the nodal velocities of each tetrahedral element into one penalty pressure. Coordinates
// and velocities are gathered into scratch arrays, the kernel gives the velocity gradients at each
// penalty point, and the weighted sum of the point pressures goes to PRIT.
void PRES3T(StepContext& s, IterationState& /*it*/) {
  if (DEBUGF.IDEBUG > 0) debug_name("PRES3T");
  const ICONTR& ic = *s.ic;
  const RCONTR& rc = *s.rc;
  const std::int32_t N = ic.NDIM;
  if (N != 4 && N != 5 && N != 10 && N != 11) return;  // hexahedra and cell rows recover elsewhere
  const tetra::Kernel kernel = tetra::domain_kernel(N);
  const int points = tetra::penalty_points(N);
  const double lambda = rc.PENALT;
  const std::int32_t listing = ic.IIZLAZ;
  static double X[TET_MAXNOD * 3];
  static double V[TET_MAXNOD * 4];
  TetIn in;
  in.X = X;
  in.V = V;
  in.NNOD = N;
  in.NPRES = 4;
  TetOut out;
  const double* GN = s.GNODE;
  for (std::int32_t e = 1; e <= ic.NET; ++e) {
    const std::int32_t* row = s.NEL + static_cast<std::int64_t>(N + 1) * (e - 1);
    std::fill_n(V, TET_MAXNOD * 4, 0.0);
    for (int i = 0; i < N; ++i) {
      const std::int64_t n = row[i] - 1;
      for (int k = 0; k < 3; ++k) {
        X[i + TET_MAXNOD * k] = s.CCORD[3 * n + k];
        // V is packed with stride N while X keeps stride TET_MAXNOD, so the two index forms are
        // not interchangeable. Index 2 * k + 1 takes the second value of each pair in the 12-word
        // node record: node 3 with k = 1 reads GN[27].
        V[i + N * k] = GN[12 * n + 2 * k + 1];
      }
    }
    in.NBREL = e;
    double sum = 0.0;
    for (int k = 1; k <= points; ++k) {
      double W = 0.0;
      tetra::penalty_point(N, k, in, W);
      kernel(in, out);
      const double d = out.dudx + out.dvdy + out.dwdz;
      const double p = -lambda * d;
      sum += W * p;
      fio::write_fmt(listing, "(2I10,E13.5)", {e, k, p});
    }
    s.PRIT[static_cast<std::int64_t>(ic.IDPRIT) * (e - 1)] = sum;
  }
}

}  // namespace golt
