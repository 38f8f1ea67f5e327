// SACTCL: active-column L*D*L^T factorisation in place, and solution, of a
// system held in the symmetric skyline (diagonal first in each column, see
// solvers/skyline_profile.hpp).
//
// After KFAC = 1, AU(MAXA(N)) holds the pivot d(N) and the off-diagonal
// positions of column N hold L(N,I) = (reduced entry (I,N)) / d(I). A pivot
// of magnitude 1.0E-15 or less is replaced by +1.0E-15 before a later column
// divides by it, and the division step of the solution divides by the same
// guarded value, so a pivot that the factorisation already reported gives a
// finite solution. A pivot d(N) <= 0 writes the "not positive definite"
// block on the console in the language of ISRPS; the run goes on.
//
// NNEG is the number of negative pivots the system has by design: 0 for a
// system that must be positive definite, the number of pressure equations
// for the mixed velocity-pressure form (a saddle point, whose inertia gives
// one negative pivot per constraint equation). Such a system reports its
// zero pivots, and its negative ones only when there are more than NNEG
// (then every negative pivot, after the factorisation).
//
// KFAC < 2 factorises (V untouched); KFAC >= 2 reduces V, divides by the
// pivots and back-substitutes. NWK is not read.
#pragma once
#include <cstdint>

namespace golt {

void SACTCL(double* AU, double* V, const std::int32_t* MAXA, std::int32_t NEQF, std::int32_t NWK,
            std::int32_t KFAC, std::int64_t NNEG = 0);

// Factorisations so far that met a zero pivot (|d(N)| <= 1.0E-15, divided
// by as its guarded value): a caller that must know whether its system was
// singular compares the count before and after.
std::int64_t symmetric_singular_factorisations();

// A pivot at or below this times the largest magnitude of its column counts
// as zero.
inline constexpr double SYMMETRIC_TINY_PIVOT = 1.0e-15;

}  // namespace golt
