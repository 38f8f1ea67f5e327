// The head of the work array: header, title and the two control blocks.
//
// Words 1-4 hold the header (46, 11, LINT, LREAL), words 5-84 the title (one
// character code a word), words 85-130 the integer control block ICONTR and
// words 131-152 the real control block RCONTR (11 reals). The deck reader packs
// both blocks once at the end of input; the step driver reads them back at
// every step. The structs below have exactly the block layouts, so a block is
// used in place through a reference into the work array.
#pragma once
#include <cstdint>
#include <string>

#include "base/work_array.hpp"

namespace golt {

inline constexpr std::int32_t LHEAD_WORD = 1;
inline constexpr std::int32_t NICONT = 46;
inline constexpr std::int32_t NRCONT = 11;

struct ICONTR {
  // words 1-21: segment pointers
  std::int32_t LVREME, LNTABF, LID, LCORD, LNEL, LNZAD, LZADVR, LTABF, LITFMA, LNGPSI, LMAXA,
      LMHT, LTT1, LTT10, LCCORD, LSPAR1, LAKc, LIKc, LROW, LINDEL, LSILE;
  // words 22-43
  std::int32_t LMAX, NTOT, MAXIT, NETIP, IULAZ, IIZLAZ, INDAMI, NUMZAD, NPT, NDIM, MAXSIL, NEQF,
      NWKF, NET, NPER, NTABFT, NDES, IDPRIT, IFORM, NSTAC, INDAX, KKORAK;
  // word 44
  std::int32_t IPENAL;
  // words 45-46
  std::int32_t LIDBRZ, LGNODE;
};
static_assert(sizeof(ICONTR) == NICONT * 4);

struct RCONTR {
  double GUSM, CC, AKT, EPSTR, AMI, BETA, TETAO, FB2, FB3, PENALT, VVREME;
};
static_assert(sizeof(RCONTR) == NRCONT * 8);

// The blocks in place, from the pointers in the header at LHEAD.
inline ICONTR& icontr_at(std::int64_t LINT) { return *reinterpret_cast<ICONTR*>(ints(LINT)); }
inline RCONTR& rcontr_at(std::int64_t LREAL) { return *reinterpret_cast<RCONTR*>(reals(LREAL)); }

// Word helpers of the input and step drivers.
std::int32_t IGETW(const std::int32_t* IA, std::int64_t I);  // IA(I), 1-based
void ISETW(std::int32_t& I, std::int32_t J);                  // I = J
// Title of 80 characters <-> 80 words, one character code (0-255) a word.
void PAKTIT(std::int32_t* IA, const std::string& TEXT);
void UNPTIT(const std::int32_t* IA, std::string& TEXT);

}  // namespace golt
