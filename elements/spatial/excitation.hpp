// The two-variable excitation model that rides on the temperature degree of
// freedom: EXCREC advances the per-node recovery variable once per step,
// EXCSRC adds the cubic excitation source to an element vector, EXCNOD is the
// nodal form of the source.
#pragma once
#include <cstdint>

namespace golt {

// W: (3,NP) state of the recovery variable (row 1 w); GNODE (2,6,NP).
void EXCREC(double* W, std::int32_t NP, const double* GNODE, std::int32_t KKORAK, double DT);
// FE, U0: element vector and previous element values in the spatial layout
// (3*NDIM velocities, NPRES pressures, NDIM potentials); NEL (NDIM+1,NET).
// The source of node i is weighted by share[i], the integral of the node's
// function over the element (tetra::Body::share): the element's consistent
// load of a source density, so that the source acts per unit volume whatever
// the mesh and the kind.
void EXCSRC(double* FE, const double* U0, const double* W, const std::int32_t* NEL,
            std::int32_t NDIM, std::int32_t NBREL, std::int32_t NPRES, const double* share);
// F: N nodal values; Q: 22 reals per node, the ninth the previous potential.
void EXCNOD(double* F, const double* Q, const double* W, std::int32_t N);

}  // namespace golt
