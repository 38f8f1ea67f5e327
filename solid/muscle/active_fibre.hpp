// The active (contractile) fibre stress of the heart muscle at one point:
// ACTFIB for the Gauss-point routines (muscle_point.hpp), ACTFB2 its fibre
// direction and stretch alone (nothing in the program calls it).
//
// f0 = sum_k H(k) FIBN(k, .) over NNOEL nodes (HOLZMT), made unit; the
// deformed fibre a = F f0 (frame::carry: a(i) = sum_j GRDDEF(j, i) f0(j),
// the direction carried by the deformation, as FIBDIR carries it), the
// stretch lambda = |a| (into ALAMDAF3D of KINPNT), n = a / lambda. With
// P = (n1^2, n2^2, n3^2, n1 n2, n2 n3, n1 n3) the active stress is SIGA =
// -(ACTB lambda + ACTA) P (ACTA, ACTB of SOLACT) and its tangent DA = ACTB
// P P^T; KA (packed upper triangle, INTEGK) gains WDET BCUR^T DA BCUR and
// FA gains W' BCUR^T SIGA (INTEGF), W' = -WDET when MODE = 16, else WDET.
// The stretch is not mirrored below 1. A zero fibre direction at the point
// returns FRAME_ZERO_FIBRE (frame_routines.hpp) with nothing written.
// RG is handed to INTEGF, which does not read it.
#pragma once
#include <cstdint>

namespace golt {

[[nodiscard]] int ACTFIB(const double* RG, double* FA, double* KA, const double* BCUR, const double* H,
                         const std::int32_t* lm2, const double* FIBN, double WDET, std::int32_t NNODE,
                         std::int32_t MODE);

// n(3) and lambda of the fibre under the gradient G (orientation of GRDDEF);
// writes no record.
[[nodiscard]] int ACTFB2(const double* FIBN, const double* G, const double* H, double* n, double& lambda);

}  // namespace golt
