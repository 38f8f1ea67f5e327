// What SOLTET runs after each solve of the heart-muscle model: VADD adds the
// increment to the step's sum VTOT, SOLUPD carries it into the nodal
// velocities and translations, SOLCNV tests convergence and writes one line
// of the convergence table (console first, then the listing), and SOLDSP
// prints the nodal translations and velocities of a converged step on the
// listing.
//
// Convergence compares the norm of the current increment with NORM0, the
// norm of VTOT at iteration 0 of the step (the step's first increment, since
// the driver clears VTOT at the start of the step); iteration 0 never
// converges. NORM0 is held by SOLCNV from one call to the next.
#pragma once
#include <cstdint>

namespace golt {

// C(i) = A(i) + B(i), i = 1..N; C may be A.
void VADD(double* C, const double* A, const double* B, std::int32_t N);

// For each node N with NFLSOL(N) != 0 and component k with e = IDS2(k, N) > 0:
// VLSOL(k, N) += DU(e), TRSOL(k, N) = VLSOL(k, N) DT + X0SOL(k, N).
// TRSOL, X0SOL, VLSOL are (3, NP); N is not read.
void SOLUPD(double* TRSOL, const double* X0SOL, double* VLSOL, const std::int32_t* NFLSOL,
            const std::int32_t* IDS2, const double* DU, std::int32_t N, double DT, std::int32_t NP);

// ITER = 0: NORM0 = |VTOT|, CONV = 0, the table header and the first line.
// ITER > 0: DNORM = |DU|; CONV = 1 when NORM0 is zero or below 1.0E-10
// SCALE (ratio printed 0), when both norms are at most 1.0E-6 SCALE, or
// when DNORM <= TOL NORM0. Every line goes to the console and then to
// IUNIT. M is not read.
// SCALE is the velocity scale of the step, which the two floors are zero
// on: SOLTET passes the extent of the model over |DTSOL| (the velocity that
// moves it by its own size in a step), so that a step converges the same in
// any consistent units; a fixed floor passed a bar in micrometres at its
// first correction. The default 1 keeps the floors of a model of unit size
// and a unit step (1.0E-10 and 1.0E-6 as they stand).
// A first increment that vanishes (the 0 / 0 of the ratio) is taken as
// converged only because the solve refuses to drop a load: an equation
// with no stiffness that carries a load stops the step before SOLCNV
// (solid_solve.hpp), so a zero increment here means nothing loads the step.
void SOLCNV(const double* VTOT, const double* DU, std::int32_t& CONV, std::int32_t ITER, double TOL,
            std::int32_t IUNIT, std::int32_t M, std::int32_t KSTEP, std::int32_t N, double SCALE = 1.0);

// The displacement table of step KSTEP at TIME on IUNIT: the nodes with
// NFLSOL(N) != 0, translations and velocities (LD, NP).
void SOLDSP(const double* TRSOL, const double* VLSOL, const std::int32_t* NFLSOL, std::int32_t NP,
            std::int32_t KSTEP, std::int32_t LD, double TIME, std::int32_t IUNIT);

}  // namespace golt
