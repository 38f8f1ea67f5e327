// Mesh-velocity bookkeeping of the moving-mesh variants: the coordinates of
// the step start, the nodal mesh velocity from them, and the fluid velocity
// relative to the mesh at an integration point.
#pragma once
#include <cstdint>

namespace golt {

// XOLD(1:NC,i) = X(1:NC,i), leading dimension 3.
void SAVCRD(const double* X, double* XOLD, std::int32_t N, std::int32_t NC);
// V(1:NC,i) = (X(1:NC,i) - XOLD(1:NC,i)) / DT, leading dimension 3.
void MESHVL(double* V, const double* X, const double* XOLD, std::int32_t N, std::int32_t NC,
            double DT);
// The mesh velocity of a BDF2 step, the scheme's difference of the
// coordinates: V = A0 (X - X*) / DT, X* = XOLD + BETA (XOLD - XOLD2), XOLD2
// the start of the previous step (TIMSCH's A0 and BETA; leading dimension 3).
void MESHV2(double* V, const double* X, const double* XOLD, const double* XOLD2, std::int32_t N,
            std::int32_t NC, double DT, double A0, double BETA);
// Relative velocity sum H(i) (A - B) per component; A, B in three blocks of N.
void RELV3D(const double* A, const double* B, double& UR, double& VR, double& WR, std::int32_t N,
            const double* H);

}  // namespace golt
