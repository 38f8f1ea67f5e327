// Node-record updates and convergence tests called after every solve.
#pragma once
#include <cstdint>

namespace golt {

// Adds the increment X (equation order) to the current values of degrees of
// freedom 1-5 (degree of freedom 6 is never touched).
void ADDINC(double* GNODE, const double* X, const std::int32_t* ID, std::int32_t NP);
// Relaxed update of the segregated passes: current = 0.999 current + 0.001 X;
// sets RELAXW = 0.999 and CMIX1-3 = 0.
void RELUPD(double* GNODE, const double* X, const std::int32_t* ID, std::int32_t NP,
            std::int32_t IPCODE);
// Coupled test of kind K: ICONV = 1 when |dU_K| <= EPS |U_K|; prints the norms.
void KONVER(const double* V0, const double* V1, std::int32_t& ICONV, std::int32_t K,
            const std::int32_t* ID, std::int32_t ITER, std::int32_t NP, double EPS,
            std::int32_t ISRPS, std::int32_t NDOF);
// Pass test of the segregated method on the relaxed increment.
void KONVTO(const double* V0, const double* V1, std::int32_t& ICONV, std::int32_t K,
            const std::int32_t* ID, std::int32_t ITER, std::int32_t NP, double EPS,
            std::int32_t ISRPS, std::int32_t NDOF, double RELAXW);

}  // namespace golt
