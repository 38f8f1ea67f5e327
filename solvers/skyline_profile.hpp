// Skyline (profile) layouts of the global matrix and their builders.
//
// For every equation k the profile stores column k from the first row that
// the element connectivity can fill down to the diagonal. The column height
// MHT(k) = k - (smallest equation sharing an element with k). Two layouts,
// never mixed within a run:
//
//   unsymmetric pair (MAXATE; ADDSTF, UACTCL): AU holds the upper triangle by
//     columns, AL the lower triangle by rows, with the same addressing; the
//     diagonal is last. MAXA(1) = 1, MAXA(k) = MAXA(k-1) + MHT(k) + 1,
//     NWK = MAXA(NEQF). Entry (i,k), i <= k, is AU(MAXA(k) - k + i); entry
//     (k,j), j <= k, is AL(MAXA(k) - k + j).
//
//   symmetric skyline (MAXATS; ADDSTS, SACTCL): one array AU, diagonal first.
//     MAXA(1) = 1, MAXA(2) = 2, MAXA(k+1) = MAXA(k) + MHT(k) + 1,
//     NWK = MAXA(NEQF+1) - 1. Entry (i,k), i <= k, is AU(MAXA(k) + k - i).
//
// Arrays are 1-based in meaning and passed as pointers to their first
// element: ID(NDOF, NP) equation numbers (below 1 = none), NEL(LDNEL, NE)
// element rows whose first NNOD words are node numbers (0 = empty slot),
// MAXA and MHT of NEQF + 1 words each. The input reader and the iteration
// driver call these after every (re)numbering of the equations.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace golt {

// Unsymmetric pair: fills MAXA(1..NEQF) and MHT(1..NEQF), returns NWK.
// IUNIT (the listing unit) is accepted for the callers' argument list and
// not used.
void MAXATE(std::int32_t* MAXA, std::int32_t* MHT, const std::int32_t* ID, const std::int32_t* NEL,
            std::int32_t NE, std::int32_t NNOD, std::int32_t NEQF, std::int32_t& NWK,
            std::int32_t NDOF, std::int32_t LDNEL, std::int32_t IUNIT);

// A profile longer than 32-bit addresses stops the run with the memory
// message and the flow deck's way out (its sparse solver, INDSPA = 1, or a
// renumbering). A caller whose problem has no such card names its own way
// out for the time one of these lives: TEXT, a console line, in place of
// that advice.
struct ProfileAdvice {
  explicit ProfileAdvice(std::string text);
  ~ProfileAdvice();
  ProfileAdvice(const ProfileAdvice&) = delete;
  ProfileAdvice& operator=(const ProfileAdvice&) = delete;
  std::string previous;
};

// Symmetric skyline: fills MAXA(1..NEQF+1), returns NWK; on return
// MHT(1..NEQF+1) holds a copy of MAXA(1..NEQF+1), not the heights. The
// element rows are NNOD + 1 words long.
void MAXATS(std::int32_t* MAXA, std::int32_t* MHT, const std::int32_t* ID, const std::int32_t* NEL,
            std::int32_t NE, std::int32_t NNOD, std::int32_t NEQF, std::int32_t& NWK,
            std::int32_t NDOF);

// As MAXATE, but each node contributes only its equation ID(IDOF, node).
void MAXAT2(std::int32_t* MAXA, std::int32_t* MHT, const std::int32_t* ID, const std::int32_t* NEL,
            std::int32_t NE, std::int32_t NNOD, std::int32_t NEQF, std::int32_t& NWK,
            std::int32_t NDOF, std::int32_t LDNEL, std::int32_t IDOF);

// Raises a profile that MAXATE (SYMMETRIC false) or MAXATS built so that it
// holds every pair of the equations of each block (terms that couple
// equations no element holds together): MAXA(1..NEQF), MHT as its builder
// leaves it, and NWK. A block's equations are 1-based, each in 1..NEQF.
void widen_skyline_profile(std::int32_t* MAXA, std::int32_t* MHT, std::int32_t NEQF, std::int32_t& NWK,
                           bool SYMMETRIC, const std::vector<std::vector<std::int32_t>>& blocks);

}  // namespace golt
