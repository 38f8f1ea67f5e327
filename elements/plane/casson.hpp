// Shear-thinning (generalized Casson) viscosity of blood at one integration
// point, from the velocity gradient G(a,b) = d v_a / d x_b:
//
//   shear rate  gamma = 2 sqrt(1/2 sum D_ab^2) = sqrt(2 D:D),  D = (G + G^T)/2
//   viscosity   mu    = (0.6125 + 0.174 sqrt(gamma))^2 / gamma
//
// i.e. sqrt(tau) = sqrt(tau_y) + sqrt(mu_c gamma) with sqrt(tau_y) = 0.6125
// and sqrt(mu_c) = 0.174. Below the rate 1.0E-8 the viscosity is left as it
// was rather than divided by a vanishing rate.
//
// CASSON serves the plane loops (it reads the node count and the output unit
// from ELM2DC and writes the element viscosity there); CASS3D is the spatial
// form, which returns the viscosity in its argument and writes nothing.
#pragma once
#include <cstdint>

namespace golt {

// Plane element data shared with CASSON.
struct ELM2DC_t {
  std::int32_t NNOD2D = 0;  // nodes of the element whose gradient CASSON forms
  double AMIEL = 0.0;       // element viscosity, written by CASSON
  std::int32_t IOUT2D = 0;  // unit of the "GAMA= ... AMI= ..." record
};
inline ELM2DC_t ELM2DC;

// DX, DY: dH_i/dx, dH_i/dy of the NNOD2D shape functions at the point; VE:
// u of nodes 1..N, then v of nodes 1..N. Writes AMIEL and one free-layout
// record "GAMA= ", rate, " AMI= ", viscosity to IOUT2D when the rate is at
// least 1.0E-8.
void CASSON(const double* DX, const double* DY, const double* VE);

// DN(3,N): dH_i/dx, dH_i/dy, dH_i/dz node by node; VE: u(N), v(N), w(N).
// AMU takes the Casson viscosity when the rate is at least 1.0E-8.
void CASS3D(const double* DN, const double* VE, double& AMU, std::int32_t N);

// The shear rate of a velocity gradient G (n x n, row-major, n = 2 or 3).
double casson_shear_rate(const double* G, int n);

}  // namespace golt
