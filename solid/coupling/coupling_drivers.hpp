// The fluid-solid coupling drivers: a plane elastic solid solved once from
// the file "SOLID.DAT", its moved node coordinates written to "SOLID.OUT".
// Library routines that nothing in golt calls.
//
//   SOLCPL  the coupling form: the prescribed displacements come from the
//           interface pairs and the flow solution, the material is built in
//           (E = 2.0E6, NU = 0.3);
//   SOLCP2  the plain form: the caller gives the prescribed records NZSOL,
//           ZVSOL and E, NU;
//   SOLRES  the result step: XSOL += U at every component with an equation,
//           the table "RESULTS" on a unit.
//
// What a caller does: writes "SOLID.DAT" in the working directory, fills
// XSOL(3, NPS) with the solid node coordinates and NELSOL(NNOD + 1, NETS)
// with the elements (4, 8 or 9 nodes in the node order of plane_solid_loop
// .hpp, counter-clockwise; the last word of a column is not read), passes
// the first free word LMAX and the last word NTOT of the work array A
// (null: the program's own), and either the prescribed records (SOLCP2) or
// the interface pairs IPAIRS(2, NPAIR) with the flow side's equation numbers
// IDFLU(LDFLU, *) and solution UFLU (SOLCPL; XSOL0 the reference
// coordinates). NPMAX, when above 0, is the room of XSOL, XSOL0 and IDSOL in
// nodes, and a file with more node records is refused.
//
// "SOLID.DAT" (unit 31, formatted, read from its start at every call): a
// first record (2I5) whose columns 1-5 hold NPS (6-10 are not read), then
// NPS node records (I5,1X,3I2): node N, then the codes of its three
// displacement components, 0 free, any other value fixed. The components
// with code 0 are numbered 1, 2, ... in file order into IDSOL(3, NPS); a
// fixed component, and every component of a node of 1..NPS the file does not
// list, gets 0 (no equation). A file that is missing, ends early or holds a
// field that is not a number, a node outside 1..NPS and a node listed twice
// are refused with a message naming "SOLID.DAT" and the line (EXIT_INPUT),
// before "SOLID.OUT" is opened.
//
// "SOLID.OUT" (unit 32, formatted): " RESULTS " (free layout), then per
// node N = 1..NPS the record (I5,3(D13.5)): N and XSOL(1..3, N) moved. The
// first call of a run replaces an older file; a later call in the same run
// (the same working directory) appends its table to the open unit. The
// unit is flushed at the end of every call and, like unit 31, stays open.
// Other programs read the table in its layout, which stays: where D13.5
// moves a node by more than 1e-3 of its distance to the nearest node or
// writes two at one place (an edge at x = 101.0001 of cells of 0.05 written
// as 101.00), one console line of SOLRES says how far and how many.
// MEMORY writes its messages to this unit.
//
// Steps of both drivers after their prescribed records: INDFOR of INPFOR
// = 2 and IDEBUG of DEBUGF = 0; the file read; MHT and MAXA (NEQ + 1
// integers each) carved from A; the symmetric skyline profile MAXATS over
// components 1..3 (MHT left holding a copy of MAXA); SP (ND (ND + 1) / 2),
// S (ND x ND), AU (NWK), R (NEQ) and U (NEQ) carved, ND = 2 NNOD, and every
// word from SP to the new LMAX cleared; SOLP2D; SOLRES on unit 32. The
// arrays stay carved (LMAX is left after U). Each call solves from scratch.
//
// SOLCPL's records: for each pair p = 1..NPAIR, N1 = IPAIRS(1, p), N2 =
// IPAIRS(2, p), and k = 1..NCPAIR, e = IDFLU(50 + p, k) (row 50 + p: the
// flow side must hold pair p's equations there), d = UFLU(e) when e > 0,
// else 0; the record (N1, k, 1) with ZVSOL = d - XSOL(k, N2) + XSOL0(k, N2).
// Refused before any file is opened (EXIT_INPUT): NPAIR < 0, NCPAIR outside
// 1..3 with pairs, 50 + NPAIR > LDFLU; after the file is read, a pair node
// outside 1..NPS, and a flow solution UFLU(e) of a pair that is not finite
// (naming the pair, the component and e). The element table, the material
// (E > 0, -1 < NU < 0.5) and the prescribed records (finite values) are
// checked as SOLP2D checks them (plane_solid_loop.hpp) before the profile
// is built. A blank first record of "SOLID.DAT" (columns 1-5), and NPS = 0
// with elements, are refused naming the file and line 1. A solid not held
// against a rigid motion, a pivot that the elimination's rounding has lost,
// or a solution that is not finite, stops the run in SOLP2D (EXIT_FATAL)
// before the table is written.
#pragma once
#include <cstdint>

namespace golt {

inline constexpr int SOLID_DAT_UNIT = 31;
inline constexpr int SOLID_OUT_UNIT = 32;

// SOLCPL, 20 arguments (numbers in brackets; 9 and 10 are not read).
struct SOLCPLArgs {
  std::int32_t* A = nullptr;             // [1]  work array, word 1 at A[0]; null: the program's
  double* XSOL = nullptr;                // [2]  (3, NPS) coordinates; gain the displacements
  std::int32_t* NZSOL = nullptr;         // [3]  (3, NCPAIR NPAIR) out
  double* ZVSOL = nullptr;               // [4]  (NCPAIR NPAIR) out
  const std::int32_t* NELSOL = nullptr;  // [5]  (NNOD + 1, NETS)
  std::int32_t* IDSOL = nullptr;         // [6]  (3, NPS) out
  const std::int32_t* IPAIRS = nullptr;  // [7]  (2, NPAIR)
  const std::int32_t* IDFLU = nullptr;   // [8]  (LDFLU, NCPAIR)
  const double* UFLU = nullptr;          // [11] flow solution, equation order
  const double* XSOL0 = nullptr;         // [12] (3, NPS) reference coordinates
  std::int32_t NNOD = 0;                 // [13] 4, 8 or 9
  std::int32_t NETS = 0;                 // [14]
  std::int32_t LMAX = 0;                 // [15] in/out: first free word of A
  std::int32_t LDFLU = 0;                // [16] leading dimension of IDFLU
  std::int64_t NTOT = 0;                 // [17] last word of A that may be carved
  std::int32_t NPS = 0;                  // [18] out: node records of "SOLID.DAT"
  std::int32_t NCPAIR = 0;               // [19] components per pair
  std::int32_t NPAIR = 0;                // [20]
  std::int32_t NPMAX = 0;                // room of XSOL, XSOL0, IDSOL in nodes (0: unchecked)
};

void SOLCPL(SOLCPLArgs& a);

// SOLCP2, 14 arguments in their order.
struct SOLCP2Args {
  std::int32_t* A = nullptr;             // [1]
  double* XSOL = nullptr;                // [2]
  const std::int32_t* NZSOL = nullptr;   // [3]  (3, NREC): node, component 1..3, (not read)
  const double* ZVSOL = nullptr;         // [4]  (NREC)
  const std::int32_t* NELSOL = nullptr;  // [5]
  std::int32_t* IDSOL = nullptr;         // [6]  out
  std::int32_t NNOD = 0;                 // [7]
  std::int32_t NREC = 0;                 // [8]
  std::int32_t NETS = 0;                 // [9]
  std::int32_t LMAX = 0;                 // [10] in/out
  std::int32_t NPS = 0;                  // [11] out
  double E = 0.0;                        // [12] Young's modulus
  double PNU = 0.0;                      // [13] Poisson's ratio
  std::int64_t NTOT = 0;                 // [14]
  std::int32_t NPMAX = 0;                // room of XSOL, IDSOL in nodes (0: unchecked)
};

void SOLCP2(SOLCP2Args& a);

// Writes " RESULTS " on IUNIT, then for N = 1..NPS adds U(IDSOL(k, N)) to
// XSOL(k, N) for each k with IDSOL(k, N) > 0 and writes (I5,3(D13.5)).
void SOLRES(double* XSOL, const double* U, const std::int32_t* IDSOL, std::int32_t NPS, std::int32_t IUNIT);

}  // namespace golt
