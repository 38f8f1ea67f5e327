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

// Element record of the plane element routines: shared with CASSON, the
// fluid-force table PRIFOR and the earlier plane element routines EL2DC1,
// EL2DC2, EL2DC3 and their table utilities (legacy/plane/elm2dc.hpp). The
// fields marked "caller" are filled by whoever calls those routines; the
// kernel fields hold the values of the last integration point.
struct ELM2DC_t {
  std::int32_t NDEL2C = 0;   // caller: order and leading dimension of the element matrix
  std::int32_t NTAB2C = 0;   // caller: number of time functions (NTABFT)
  double UEL2C[36] = {};     // the element's nodal values, element order
  double H2C[9] = {};        // kernel: shape functions at the point
  double HP2C[4] = {};       // kernel: bilinear corner functions
  double HX2C[9] = {};       // kernel: dH/dx
  double HY2C[9] = {};       // kernel: dH/dy
  double UGP2C = 0.0, VGP2C = 0.0;    // kernel: u, v at the point
  double TXGP2C = 0.0, TYGP2C = 0.0;  // kernel: dT/dx, dT/dy
  double DET2C = 0.0;        // kernel: Jacobian determinant
  double ELEN2C = 0.0;       // kernel: side length factor (side points only)
  double X2C[9] = {}, Y2C[9] = {};  // the element's node coordinates
  double QN12C = 0.0, QN22C = 0.0;  // kernel: side fluxes (side points only)
  double UX2C = 0.0, VY2C = 0.0, UY2C = 0.0, VX2C = 0.0;  // kernel: velocity gradient
  double ZER2C = 0.0;        // kernel: side word (side points only)
  double RO2C = 0.0;         // caller: density
  double CP2C = 0.0;         // caller: specific heat
  double AK2C = 0.0;         // caller: thermal conductivity
  double PEN2C = 0.0;        // caller: penalty factor
  double PGP2C = 0.0;        // kernel: side-point pressure (side points only)
  double BET2C = 0.0;        // caller: buoyancy coefficient
  double GX2C = 0.0, GY2C = 0.0;  // caller: body-force components
  std::int32_t ISTD2C = 0;   // caller: 0 adds the time terms
  std::int32_t NZAD2C = 0;   // caller: number of prescribed-value records
  std::int32_t NPFORC = 0;   // nodes of the interactive fluid-force table (PRIFOR)
  std::int32_t NNOD2D = 0;   // nodes of the element (4 or 9); CASSON's node count
  std::int32_t IFREE1 = 0;   // handed to the kernel, read by nothing
  std::int32_t NEQ2DC = 0;   // caller: number of global equations
  std::int32_t IFREE2 = 0, IFREE3 = 0;  // handed to the kernel, read by nothing
  double AMIEL = 0.0;        // viscosity of the current point, written by CASSON
  std::int32_t INDAMC = 0;   // caller: 1 calls CASSON at every point
  std::int32_t IOUT2D = 0;   // unit of the kernel's, TIMFUN's and CASSON's records and of PRIFOR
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
