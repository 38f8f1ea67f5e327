// The two-variable excitation model that rides on the temperature degree of
// freedom: EXCREC advances the per-node recovery variable once per step,
// EXCSRC adds the cubic excitation source to an element vector, EXCNOD is the
// nodal form of the source.
#pragma once
#include <cstdint>

namespace golt {

// W: (3,NP) state of the recovery variable (row 1 w); GNODE (2,6,NP), the
// step-start potential in GNODE(2,5). Under BDF2 (UPREV2, the state two
// steps back, not null) W also keeps the step-start w in row 2 (the next
// step's history) and the potential the step's source takes in row 3 (the
// potential extrapolated to the step's end with OMEGA = DT / DTPREV; the
// step-start one where OMEGA = 0, a step without the state two steps back),
// and w takes the two-step Adams-Bashforth step where OMEGA > 0.
void EXCREC(double* W, std::int32_t NP, const double* GNODE, std::int32_t KKORAK, double DT,
            const double* UPREV2 = nullptr, double OMEGA = 0.0);
// The potential of node N (1-based) that the source of a BDF2 step takes.
inline double excitation_source_potential(const double* W, std::int64_t N) { return W[3 * (N - 1) + 2]; }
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
