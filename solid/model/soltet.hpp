// SOLTET: one step of the solid model, a library routine nothing in golt
// calls. With it: SOLGAT (the skyline profile), SOLSLV (loads, solve and
// accumulation of one iteration, by itself) and ACTCOF (the activation
// coefficients of the muscle's active fibre stress).
//
// The mesh holds elements of two kinds, in the last word of each row of
// NEL(NDIM + 1, NET): 2 the solid, 1 the region beside it. SOLTET
//   1. sets the node kind in word 11 of NODREC(11, NP): 1 in no element of
//      kind 1, 0 in kind 1 only, 2 in both (an interface node);
//   2. numbers three equations per node from the codes in words 6-8 (0 free,
//      any other value fixed), node by node, every node whatever its kind;
//   3. with IACTIV = 1 (record SOLACT) runs ACTCOF on model 13's table;
//   4. builds the symmetric skyline profile (MAXATS) and carves AU, unless
//      NOSKYL != 0 (the sparse path, INDSPA = 1, needs none);
//   5. carves R, and for the heart-muscle model clears VTOT;
//   6. iterates: the element loop of the row table (solid_loop_table.hpp)
//      assembles the kind-2 elements; every interface node (kind 2) takes
//      1.0E-5 FSOL(1..3, N) as its load (only those nodes, and that factor is
//      fixed); the system is solved (solid_solve.hpp: an equation with no
//      stiffness, one no element reaches or one the elements give none, gets
//      a unit diagonal when it carries no load; with a load the run stops
//      naming it); USOL gains the increment.
// The linear elastic model (MODSOL = 1) stops after one solve. The heart
// muscle (MODSOL = 16) goes on through VADD, SOLUPD and SOLCNV
// (solid_update.hpp) until converged, prints the displacement table with
// SOLDSP, and stops the run after MAXIT + 1 solves without convergence.
//
// What a caller fills, for the linear elastic model:
//   - NEL with the kinds, NODREC with codes in words 6-8, CORD(3, NP), USOL
//     (3, NP) (the increment is added), FSOL(NDOF, NP) with NDOF = 3, IDSOL
//     (3, NP), MAXA and MHT with room for 3 NP + 1 integers each;
//   - SOLMOD.MODSOL = 1; SPRSOL.INDSPA (1 the sparse path) and NOSKYL;
//   - an open listing unit IIZLAZ; LMAX (the next free word of the work
//     array A) and NTOT, its limit for MEMORY. LMAX is unchanged on return.
//   - NNOD: 4 or 5 (tetrahedra, SOLLPT, E = 1.0E6) or 8 (hexahedra, INTGKH,
//     fixed E = 10), both with NU = 0.49.
// What a caller fills for a heart-muscle step (MODSOL = 16; NNOD 4 runs
// MUSLP, 8 SOLLPH, solid/muscle/muscle_loops.hpp):
//   - the material, read by HOLZIN (solid/material/material_input.hpp) from
//     its cards into the work array and HOLZMT;
//   - segments of the work array, their pointers in SOLSEG: TRSOL (LSOLTR),
//     VLSOL (LSOLVL), X0SOL (LSOLX0), all (3, NP) reals; NFLSOL (LSOLFL, NP
//     integers, not 0 for each node to update and print); IDS2 (LSOLID,
//     (3, NP) integers: SOLTET copies its numbering into it when it is not
//     IDSOL); VTOT (LVTOT, NEQ reals); FIBND (LFIBND, 3 NP ISOLKS reals) and
//     SHEND (LSHEND, 3 NP reals), component-major: component c of node N at
//     N + (c - 1) NP; the stretch levels (LLEVND, (3, NP) integers) and the
//     shear levels (LSHLND, NP integers); NEQSOL = NEQ, ISOLKS = 1,
//     IFIBIN = 2;
//   - TOLSOL, MAXIT, DTSOL (translations = X0SOL + DTSOL velocity; USOL
//     gains the velocity increments) and TIME (read, never written);
//   - activation: IACTIV = 1, NTFACT, LTFACT, LNPACT (SOLACT) and model 13's
//     table P(1, 2..6) at LMODPT(13) with MODLD(13): ACTCOF makes ACTA and
//     ACTB of it at TIME; IACTIV = 0 is a passive muscle;
//   - a hysteretic material also its factor arrays (HOLZMT LCFACF, LCFACN,
//     LCFACS, NCFSLT, LSFAC, NSFSTR) and ILOADH (SOLCOM).
// SOLTET reads and writes no file; on the sparse path MUMPS gets the matrix
// from the Sparse Assembler in memory.
//
// Refusals, before any work, with a message naming the values and a stop of
// status EXIT_INPUT: no loop in the row table for (MODSOL, NNOD, NDOF); a
// node count the loop cannot integrate (9-node hexahedra); NOSKYL != 0
// without the sparse path; loads with NDOF < 3; an element row with NNOD
// above NDIM or a node number outside 1..NP among its slots; the heart
// muscle without its SOLSEG arrays, with IFIBIN != 2 or ISOLKS < 1, or
// without a material; a heart muscle with DTSOL = 0 (or not finite: its
// unknowns are velocities and its matrix is scaled by DTSOL, so nothing
// would be left to solve, as SOLDRV refuses DT = 0): "SOLTET: DTSOL = ...
// GIVES NO STEP ..."; activation without model 13's table;
// and, once the equations are numbered, a heart muscle with NEQSOL != NEQ.
// With no equation at all SOLTET returns after the numbering, USOL and LMAX
// unchanged. Fatal stops (status EXIT_FATAL): the iteration limit (its
// message on the listing), the work array exhausted, a solver failure, a
// degenerate element (relative to its size, element_loop_parts.hpp), a load
// on an equation with no stiffness (solid_solve.hpp).
#pragma once
#include <cstdint>

namespace golt {

// Arguments of SOLTET, in the order of its list.
struct SOLTETArgs {
  std::int32_t* A = nullptr;          // 1  work array, word 1 at A[0]; null: the program's
  const void* SOLAUX = nullptr;       // 2  handed on to the loops, not read
  std::int32_t* NODREC = nullptr;     // 3  (11, NP): words 6-8 read, word 11 written
  std::int32_t* IDSOL = nullptr;      // 4  (3, NP) equation numbers, out
  const double* CORD = nullptr;       // 5  (3, NP) coordinates
  double* USOL = nullptr;             // 6  (3, NP) solution, gains every increment
  const std::int32_t* NEL = nullptr;  // 7  (NDIM + 1, NET) with the kind last
  std::int32_t* MAXA = nullptr;       // 8  (NEQ + 1) diagonal addresses, out
  std::int32_t NP = 0;                // 9  nodes
  std::int32_t NET = 0;               // 10 elements
  std::int32_t NNOD = 0;              // 11 nodes per element for the loops
  std::int32_t* MHT = nullptr;        // 12 (NEQ + 1) work
  const double* FSOL = nullptr;       // 13 (NDOF, NP) loads, components 1-3; null: none
  std::int32_t NDOF = 0;              // 14 leading dimension of FSOL (3 for the elastic loops)
  std::int32_t LMAX = 0;              // 15 next free word of A; unchanged on return
  std::int64_t NTOT = 0;              // 16 limit of A for MEMORY
  const void* SOLAX2 = nullptr;       // 17 handed on to the loops, not read
  std::int32_t NDIM = 0;              // 18 node slots of an element row
  std::int32_t IIZLAZ = 0;            // 19 listing unit
  std::int32_t KKORAK = 0;            // 20 step number (printed)
  double TOLSOL = 0.0;                // 21 convergence tolerance
  std::int32_t MAXIT = 0;             // 22 largest iteration number
  double TIME = 0.0;                  // 23 time of the step (a muscle loop may write it)
  double DTSOL = 0.0;                 // 24 time-step factor of the translation update
  std::int32_t NOSKYL = 0;            // 25 not 0: no skyline profile or store
};

void SOLTET(SOLTETArgs& a);

// The skyline profile of NDOF components per node over every element (both
// kinds, the first NDIM slots of each row): MAXA and MHT of NEQ + 1 entries
// (MHT returns a copy of MAXA), NWK out.
void SOLGAT(std::int32_t* MAXA, std::int32_t* MHT, const std::int32_t* IDSOL,
            const std::int32_t* NEL, std::int32_t NET, std::int32_t NDIM, std::int32_t NEQ,
            std::int32_t& NWK, std::int32_t NDOF);

// Arguments of SOLSLV that it reads (its other positions are not read).
struct SOLSLVArgs {
  const std::int32_t* NODREC = nullptr;  // 2  (11, NP), word 11 the node kind
  const std::int32_t* IDSOL = nullptr;   // 3  (3, NP)
  double* USOL = nullptr;                // 5  (3, NP)
  const std::int32_t* MAXA = nullptr;    // 7
  double* AU = nullptr;                  // 8  assembled skyline (skyline path)
  double* R = nullptr;                   // 9  assembled right-hand side; the increment on return
  std::int32_t NP = 0;                   // 14
  std::int32_t NEQ = 0;                  // 18
  std::int32_t NWK = 0;                  // 19
  const double* FSOL = nullptr;          // 20 (NDOF, NP); null: no loads
  std::int32_t NDOF = 0;                 // 21
};

// Steps 7 to 9 of one iteration: the interface loads into R, the solve
// (solid_solve.hpp), USOL += the increment.
void SOLSLV(const SOLSLVArgs& a);

// ACTA = (1 - s) c and ACTB = s c, c = P(1,3) G / (P(1,2) + G), G = F^P(1,4),
// F the value of time function KF = int(P(1,6)) at TIME (0 when KF < 1),
// s = P(1,5). P(LD, 6) at least; TABF(2, NTFACT, *) and ITFMAX(NTFACT) the
// activation time functions (NTFACT of record SOLACT). KF above NTFACT, or
// KF >= 1 without a table, stops the run naming KF and NTFACT. N1 is not
// read; TIMFUN's messages go to IIZLAZ. Where the law's ratio has no value
// at F = 0, c is its limit there: P(1,3) with K = P(1,2) = 0 and G = 0 (the
// law's value for every G > 0; TIMFUN itself reads a function that starts
// at 0 at TIME = 0 as 1.0E-20 along its first interval), and P(1,3) with a
// negative exponent (G grows without bound as F falls to 0). A coefficient
// that is still not finite (a negative F raised to a fractional exponent,
// K = -G, a table entry not finite) stops the run (EXIT_INPUT) with
// "ACTCOF: THE ACTIVATION COEFFICIENT IS NOT FINITE: ..." naming P(1,2) to
// P(1,5), F, the time function and TIME; ACTA and ACTB keep their values.
void ACTCOF(const double* P, const double* TABF, const std::int32_t* ITFMAX, double TIME,
            std::int32_t N1, std::int32_t LD, std::int32_t IIZLAZ);

}  // namespace golt
