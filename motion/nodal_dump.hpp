// WRBDIR: a per-step dump of the moving mesh into the direct-access file
// "BDIR" (unit 51, working directory): one raw 48-byte record per node and
// step, six little-endian 64-bit reals
//   X1(1,n) - X2(1,n), X1(2,n) - X2(2,n), GNODE(2,1,n), GNODE(2,2,n),
//   GNODE(2,4,n), GNODE(2,6,n)
// in record (K - 1) * NP + n, so each step is a block of NP records in node
// order. The file is opened (created, or rewritten from its start) at step 1
// and on the first call of a process whatever its step, so a dump that starts
// later than step 1 still goes to "BDIR"; it stays open afterwards. No routine
// of a run calls it.
#pragma once
#include <cstdint>

namespace golt {

inline constexpr int BDIR_UNIT = 51;
inline constexpr int BDIR_RECORD_BYTES = 48;

void WRBDIR(const double* GNODE, std::int32_t NP, const double* X1, const double* X2, std::int32_t K);

}  // namespace golt
