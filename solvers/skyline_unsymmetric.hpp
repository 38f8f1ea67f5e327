// UACTCL: in-place LU factorisation without pivoting, and solution, of a
// system held in the unsymmetric skyline pair (solvers/skyline_profile.hpp).
//
// Active-column form: column N of U (in AU) and row N of L (in AL) are
// reduced together, each entry by one dot product over the overlap of two
// profiles. L has a unit diagonal, stored as 1.0 at AL(MAXA(N)); the pivots
// U(N,N) stay at AU(MAXA(N)). The factors keep the profile of the matrix.
// A pivot of magnitude 1.0E-20 or less is not divided by (neither when L is
// formed nor in the back-substitution); the factorisation reports how many
// there are and the first equation with one, on the console and the listing,
// and the run goes on.
//
// Called twice per solution: KFAC = 1 factorises (V untouched), KFAC = 2
// reduces V and back-substitutes into it (the factors are not changed, so
// KFAC = 2 may be repeated for further right-hand sides).
#pragma once
#include <cstdint>

namespace golt {

void UACTCL(double* AU, double* AL, double* V, const std::int32_t* MAXA, std::int32_t NEQF,
            std::int32_t KFAC);

// How many factorisations of the process met pivots that were not divided
// by: a caller that must know whether its system was singular compares the
// count before and after the solve.
std::int64_t singular_factorisations();

// A pivot below this times the largest magnitude of its column of U and row
// of L counts as zero.
inline constexpr double UNSYMMETRIC_TINY_PIVOT = 1.0e-20;

}  // namespace golt
