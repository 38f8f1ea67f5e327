// Streamline-upwind weighting of the plane quadrilateral, and small upwind
// helpers.
//
// SUPG2D adds to every shape function at an integration point a term along
// the flow direction, W_i += f (u_r dH_i/dx + v_r dH_i/dy) / |u_r|, where
// u_r is the element velocity at the mid-point of the side s = -1 and
// f = 2 m / d (the plane kernel passes m = viscosity, d = density, so f is
// twice the kinematic viscosity; no element size enters). FUNQ2D calls it
// right after forming the global derivatives when its upwind flag is 1.
//
// The helpers below it (a plane and a spatial field point, a unit direction,
// centre upwinding of an 8-node hexahedron with the exact optimal function,
// and the doubly asymptotic approximation of that function) are kept for the
// earlier element loops; no routine of a run calls them.
#pragma once
#include <cstdint>

namespace golt {

// X, Y node coordinates; U, V node velocities; W (in/out) the functions to
// weight; HX, HY their global derivatives; NNOD nodes (1..9). AKT is not
// read. D the divisor and AM the multiplier of the upwind factor. Nothing
// changes when the reference speed is below 1.0E-10 or D is zero.
void SUPG2D(const double* X, const double* Y, const double* U, const double* V, double* W,
            const double* HX, const double* HY, std::int32_t NNOD, double AKT, double D,
            double AM);

// OUT(1) = sum A(i) H(i), OUT(2) = sum H(i) B(i) over i = 1..N (0 for N < 1).
void plane_field_point(const double* A, const double* B, const double* H, double* OUT,
                       std::int32_t N);

// E = (A - B) / |A - B|, the unit vector from point B to point A (3 entries
// each). Coincident points give E = 0.
void unit_direction(const double* A, const double* B, double* E);

// Centre upwinding of an 8-node hexahedron. X (21, 3) node coordinates;
// U, V, W the node velocities (N entries); WF (N, in/out) the weighting
// functions; GD (3, N, out) the global derivatives of the trilinear functions
// at the centre; N nodes (at most 8 are used); P the factor of the element
// numbers alpha = h u P / 2. WF is unchanged below the speed 1.0E-8 and for a
// singular Jacobian (GD is then zero).
void hex_centre_upwind(const double* X, const double* U, const double* V, const double* W,
                       double* WF, double* GD, std::int32_t N, double P);

// OUT(k) = sum H(i) X(i, k) over i = 1..N for k = 1..3, X with leading
// dimension 21.
void spatial_field_point(const double* X, const double* H, double* OUT, std::int32_t N);

// Piecewise approximation of coth(alpha) - 1/alpha: 1 - 1/alpha above 1,
// 0 on [-1, 1], -1 - 1/alpha below -1.
double doubly_asymptotic(double alpha);

}  // namespace golt
