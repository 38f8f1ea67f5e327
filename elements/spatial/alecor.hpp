// ALECOR: the moving-mesh correction of one integration point, for plane
// (NDIM = 2) and spatial (NDIM = 3) elements alike. The plane loop ELAL2D
// (through GPAL2D) and the spatial loop ELAL3D accumulate it over the
// element's domain points and subtract the sum from the momentum rows of
// their element vector.
//
// The terms are of first order in the mesh displacement of the step,
// A = DT grad(w) (w the nodal mesh velocity VM), with tr A the relative
// volume change. With B = grad(u) of the current values UE, C = grad(u - u0)
// of the change over the step (UO the previous values), V1 the velocity
// relative to the mesh (current node velocities of GNODE less VM), V2 the
// mesh velocity and W3 = VM - VX at the point, p the pressure of the first
// NPP nodes (UE(NDIM N + i)):
//
//   OUT(k,l) += h_k rho W tr(A) F(l)
//             + h_k rho W (tr(A) B V1 - B A V1 - B W3 - C V2)_l
//             + W p ((grad h_k)^T A - tr(A) grad h_k)_l
//             + mu W (tr(A) B grad h_k - B A grad h_k - B A^T grad h_k)_l
//             + [k <= NPP] mu W psi_k (tr(A) B_ll - (B A)_ll)
//
// mu is the viscosity the caller passes (VISC): the velocity-gradient terms
// are viscous stresses on the moving volume.
//
// With VX = 0 (the plane driver's LALEB, or no array) and a mesh at rest in
// its own frame, the term -B W3 turns the convection of the loops, formed
// with the fluid velocity, into the convection relative to the mesh.
#pragma once
#include <cstdint>

namespace golt {

// OUT (N, NDIM): entry k + l N is component l at node k (added to).
// D (3, N): D[3 i + j] = dh_i/dx_j at the point. NEL: the element table with
// N + 1 words per row, IEL the row (1-based). GNODE (2, 6, NP); VM, VX
// (3, NP), VX may be null (taken as zero). UE, UO: the element values in
// blocks of N per component, then the pressures. h (N): shape functions;
// psi (NPP): the pressure functions. W: weight times Jacobian determinant.
// F (NDIM): the per-component factor of the volume-change term (the caller
// passes the point's acceleration). VISC: the factor of the velocity-gradient
// terms (the plane loop passes the element's viscosity; 1 leaves them bare).
// N <= 21, NDIM 2 or 3.
void ALECOR(double* OUT, const double* D, const std::int32_t* NEL, std::int32_t N,
            const double* GNODE, const double* VM, const double* VX, const double* UE,
            const double* h, std::int32_t NPP, std::int32_t NDIM, double rho, double W,
            const double* psi, double DT, std::int32_t IEL, const double* F, const double* UO,
            double VISC = 1.0);

}  // namespace golt
