// The fluid-solid interface files: the exchange of a flow run with a separate
// solid analysis across a common interface.
//
//   MKPAIR  pairs every solid node with the fluid nodes at the same place
//           (each coordinate within 1e-10) and writes the pairs to the pair
//           file "ZIGOLI" (unit 62, unformatted sequential, records of at
//           most 30000 eight-byte items, each two 32-bit integers naming the
//           matched fluid node); debug lists "CHECK" (64) and "CHECKF" (63)
//   MOVINT  at the start of every step after the first: moves the fluid
//           interface nodes to CORD + the solid's displacement and, in
//           transient runs, gives them the solid's velocity
//   WRZFLU  at printed steps: "ZFLUID" (unit 61), the count of pairs in I5,
//           then per pair (I5,3D13.5) the pair's first integer and the fluid
//           forces SILE(1..NETIP) of the node named by its second (0 beyond
//           NETIP)
// and the steps and variants MATCHP (the matching of MKPAIR), MOVIN2 (the
// motion of MOVINT), WRZFLP (WRZFLU from a pair list in memory) and RLZFLU
// (the mean of the forces and those of the previous "ZFLUID").
//
// The solid result file is a direct-access file of LRECDA-byte records on
// unit IDAUNT (record FSIFIL, base/common_records.hpp), read through
// READDD/IREADD. Its items begin at the records named by row KSTSOL of the
// record table (32-bit integers, KSTSOL rows, column by column, at least 87
// columns): column 1 the solid coordinates (3 NPSOL reals, all x, all y, all
// z) followed by the equation table IDSOL(NPSOL,6); column 55 the velocity
// vector, column 52 (59 when NSTAC = 0, 87 when ISOLTB = 0) the displacement
// vector, NEQSOL reals each, absent when the entry is 1 or less.
//
// Nothing on the road of a run builds pairs: the input driver sets NPAIR to
// 0, and only MKPAIR raises it, keeping its record table in FSIFIL.RECTAB for
// the driver's later MOVINT calls. Scratch areas are taken from the free word
// of the work array in the manner of MEMORY, and a shortage stops the run
// with the memory messages.
#pragma once
#include <cstdint>
#include <vector>

namespace golt {

struct ICONTR;
struct StepContext;

inline constexpr int ZFLUID_UNIT = 61;
inline constexpr int PAIR_UNIT = 62;
inline constexpr int CHECKF_UNIT = 63;
inline constexpr int CHECK_UNIT = 64;
inline constexpr int RECORD_TABLE_COLUMNS = 87;

// Entry (KSTSOL, c) of a record table of KSTSOL rows.
std::int32_t record_table_entry(const std::int32_t* RECTAB, std::int32_t c);

// RECTAB the record table; LMAX the free word of the work array (read, not
// advanced); IUNIT the unformatted sequential unit of the fluid dump and
// NREAL its number of 64-bit reals. The dump is an image of a fluid run's
// work array from its first word: its word w lands at D + w - 1, D being the
// odd word after the solid coordinates. A dump whose control words do not
// locate its node arrays inside it stops the run with a message.
void MKPAIR(const std::int32_t* RECTAB, std::int32_t LMAX, std::int32_t IUNIT, std::int32_t NREAL);

// Pairs (j, j) for every solid node i = 1..NPSOL in ascending order and every
// fluid node j = 1..NP in ascending order whose x, y and z each differ from
// those of i by less than 1e-10. XSOL holds all x, then all y, then all z;
// CORD(3,NP). The nodes are sorted into cells of the tolerance's size, so
// each solid node meets only the fluid nodes of its neighbouring cells.
void MATCHP(std::vector<std::int32_t>& pairs, std::int32_t& NPAIR, const double* XSOL, const double* CORD,
            std::int32_t NPSOL, std::int32_t NP);

// A is the work array (its segments are addressed through ints()/reals());
// from ICONTR words 4 (LCORD), 23 (NTOT) and 27 (the listing unit) are used;
// LMAX is the free word, advanced past the scratch. NEL, NDIM and NET are
// not read.
void MOVINT(std::int32_t* A, ICONTR& ic, std::int32_t& LMAX, double* GNODE, const std::int32_t* RECTAB,
            std::int32_t NETIP, std::int32_t NSTAC, double DT, double* CCORD, std::int32_t NP,
            const std::int32_t* NEL, std::int32_t NDIM, std::int32_t NET);

// For pair k with N its second integer and c = 1..NETIP, M = IDSOL(k, c):
// CCORD(c,N) = CORD(c,N) + DISP(M) and, when NSTAC = 0, GNODE(2,c,N) =
// VEL(M); both 0 when M = 0. A pair position past NPSOL or an equation past
// NEQSOL stops the run. Arguments 3, 5 and 11 are not read.
void MOVIN2(const std::int32_t* pairs, double* GNODE, const void* unused3, const std::int32_t* IDSOL,
            const void* unused5, const double* VEL, const double* DISP, double* CCORD, const double* CORD,
            std::int32_t NPAIR, const void* unused11, std::int32_t NPSOL, std::int32_t NETIP,
            std::int32_t NSTAC, double DT);

// A is the work array; SILE(NETIP,NP); LMAX the free word (advanced past the
// pair scratch); NTOT the limit; IIZLAZ the listing unit. A pair naming a
// node outside 1..NP stops the run.
void WRZFLU(std::int32_t* A, const double* SILE, std::int32_t NP, std::int32_t NETIP, std::int32_t& LMAX,
            std::int64_t NTOT, std::int32_t IIZLAZ);
void WRZFLP(const std::int32_t* pairs, std::int32_t NPAIR, const double* SILE, std::int32_t NETIP);
// Reads the whole previous "ZFLUID" first (a missing or short file stops the
// run), then rewrites it with (SILE(c,N) + previous value) / 2.
void RLZFLU(const std::int32_t* pairs, std::int32_t NPAIR, const double* SILE, std::int32_t NETIP);

// The driver's calls when pairs exist: the interface motion of a step after
// the first with the mesh velocity (CCORD - CORDO)/DT of it (the coordinates
// are saved into CORDO first unless the moving-mesh variant has just done
// so), and the forces file of a printed step. The motion stops the run with a
// message when no solid result file and record table were set up with the
// pairs.
void interface_motion_step(StepContext& s);
void interface_forces_step(StepContext& s);

}  // namespace golt
