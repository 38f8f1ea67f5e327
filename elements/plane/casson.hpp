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
// CASSON evaluates the law from given nodal velocities (it reads the node
// count and the output unit from ELM2DC, writes the viscosity there and a
// record of the point); CASS3D is the spatial form, which returns the
// viscosity in its argument and writes nothing.
//
// The plane element loops (INDAMI = 1) take the law through
// casson_point_viscosity: at every domain integration point, from the
// velocity gradient of the current iterate that the kernel has just formed,
// into the viscous blocks of that point; the Newton blocks leave out the
// derivative of mu, so the law converges as a fixed point. No record is
// written per point.
#pragma once
#include <cstdint>

#include "elements/kernels/quad2d.hpp"

namespace golt {

// Plane element data shared with CASSON and the fluid-force table PRIFOR.
struct ELM2DC_t {
  std::int32_t NNOD2D = 0;  // nodes of the element whose gradient CASSON forms
  double AMIEL = 0.0;       // element viscosity, written by CASSON
  std::int32_t NPFORC = 0;  // nodes of the interactive fluid-force table (PRIFOR)
  std::int32_t IOUT2D = 0;  // unit of the "GAMA= ... AMI= ..." record and of PRIFOR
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

// Viscosity at the kernel point q (its DUDX, DUDY, DVDX, DVDY): the Casson
// law at the point's shear rate, stored into MU and returned. Below the rate
// 1.0E-8 (fluid at rest) MU keeps its value: a loop starts every element at
// the material viscosity, so a point at rest takes that or the value of the
// element's previous point.
double casson_point_viscosity(const Quad2dPoint& q, double& MU);

}  // namespace golt
