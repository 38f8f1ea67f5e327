// Stream function of plane results (STREAM).
//
// psi is the deflection w of a Mindlin plate (unit modulus, zero Poisson
// ratio, unit thickness) whose rotations are prescribed at every node from
// the converged velocities, theta_x = r vy, theta_y = -r vx (r the node's x
// for axisymmetric problems, INDAX = 1, else 1). Only w carries equations,
// so the solution is the least-squares fit of grad psi to (r vy, -r vx), with
// psi = 0 at the highest-numbered node of each connected part of the mesh
// and at every node that no element holds (such a node has no equation).
// One symmetric skyline solution on the same mesh
// of 4-, 8- or 9-node quadrilaterals; its scratch is carved from the work
// array at LMAX0 (the matrix area of the step) and given back.
#pragma once
#include <cstdint>
#include <string>

namespace golt {

// Stores psi of node N in GNODE(2,6,N) and, when INDSC = 0, appends it to
// the graphics file (unit 59) as dataset 55 " NODAL STREAMLINES". LMAX0 is
// the same on return as on entry.
void STREAM(double* GNODE, const double* CCORD, const std::int32_t* NEL, std::int32_t NDIM,
            std::int32_t NET, std::int32_t& LMAX0, std::int32_t NP, std::int64_t NTOT,
            const std::string& TITLE, std::int32_t KKORAK, double TIME, std::int32_t INDSC,
            std::int32_t INDAX);

// The dataset part alone: " NODAL STREAMLINES" of PSI(NP) on IUNIT.
void write_stream_dataset(const double* PSI_GNODE, std::int32_t NP, std::int32_t IUNIT,
                          const std::string& TITLE, std::int32_t KKORAK, double TIME);

}  // namespace golt
