// Earlier wall-motion laws and small node-array routines that stand beside
// MOVWAL (motion/wall_motion.hpp) and work on the same arrays: node records
// GNODE(2,6,NP), coordinates (3,NP), ID(6,NP), the mesh velocity (3,NP) and
// the unsymmetric skyline pair. No routine of a run calls them; they are
// library routines for tools and studies of moving meshes. Arrays are passed
// as pointers to their first element and read 1-based in meaning.
#pragma once
#include <cstdint>

namespace golt {

// Older uniform dilation with fixed parameters (volume change 0.25, period 1,
// a quarter period ahead of T) about the reference node NP - m, where
// m = NEL(4,1) - NEL(1,1) - 1 comes from the first element row (NDIM + 1
// words a row): x scales by 1 + 5k sin x, y by 1 + k sin x, and nodes with
// neither in-plane velocity numbered get the wall velocity. No mesh velocity
// is written. A reference node outside 1..NP, or element rows too short to
// hold a fourth node, stop the run with a message naming the value.
// The second argument is not read.
void MOVDIL(double* CCORD, const void* unused, const std::int32_t* NEL, std::int32_t NDIM,
            std::int32_t NP, double T, const std::int32_t* ID, double* GNODE, const double* CORD);

// Pins the pressure of every sixth node (6, 12, ...) that has a pressure
// equation e, when the selector is 1 or 4: AU(MAXA(e)) = 1e35, R(e) = 0.
// Arguments 5 to 7 are not read.
void PINPRS(double* AU, const std::int32_t* ID, double* R, const std::int32_t* MAXA, const void* unused5,
            const void* unused6, const void* unused7, std::int32_t selector, std::int32_t NP);

// Trapezoidal advance of N coordinates by the mean of the previous and the
// current in-plane velocity: X(c,i) += DT/2 (GNODE(1,c,i) + GNODE(2,c,i)).
void TRPCRD(const double* GNODE, std::int32_t N, double* X, double DT);

// Redistributes lines of six consecutive nodes: each line stands on the x of
// its last node's reference position X0, with five equal intervals from y = 0
// up to the last node's current y; V gets (new - old)/DT. Nodes past the last
// complete line are not touched.
void LINRED(double* X, double* V, std::int32_t N, double DT, const double* X0);

// Solitary wave over still water of depth 10: velocities (where the flags
// F(1..2,n) are non-zero) and the hydrostatic pressure of the wave at time T;
// every sixth node is placed on the surface in Y.
void SOLWAV(double* GNODE, const std::int32_t* F, const double* X, double* Y, double T, std::int32_t NP);

// Plane relative velocity (A - B) at one point of an N-node element and its
// gradient: A and B hold the x values 1..N, then the y values; H, HX, HY are
// the shape functions and their derivatives at the point.
void RELG2D(const double* A, const double* B, double& U, double& V, std::int32_t N, const double* H,
            double& UX, double& VY, double& UY, double& VX, const double* HX, const double* HY);

// Distance of two points of the plane.
double DIST2P(double X1, double Y1, double X2, double Y2);

}  // namespace golt
