// Skyline profile builders MAXATE, MAXAT2 (unsymmetric pair) and MAXATS
// (symmetric skyline).
//
// The column height of an equation depends only on the smallest equation of
// every element it belongs to, so each element is visited twice: once to find
// its smallest equation, once to raise the heights of its members. No
// equation list is gathered, so an element may carry any number of
// equations and nothing is allocated.
#include "solvers/skyline_profile.hpp"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "base/common_records.hpp"
#include "base/platform/format.hpp"
#include "base/platform/stop.hpp"
#include "base/platform/units.hpp"
#include "base/work_array.hpp"

namespace golt {
namespace {

// Raises MHT (1-based) over all elements. IDOF = 0 takes every degree of
// freedom of a node, IDOF > 0 only ID(IDOF, node).
void column_heights(std::int32_t* MHT, const std::int32_t* ID, const std::int32_t* NEL,
                    std::int32_t NE, std::int32_t NNOD, std::int32_t NEQF, std::int32_t NDOF,
                    std::int32_t LDNEL, std::int32_t IDOF) {
  std::int32_t* mht = MHT - 1;
  const std::int32_t d_first = IDOF > 0 ? IDOF : 1;
  const std::int32_t d_last = IDOF > 0 ? IDOF : NDOF;
  for (std::int64_t e = 0; e < NE; ++e) {
    const std::int32_t* row = NEL + e * static_cast<std::int64_t>(LDNEL);
    std::int32_t mineq = NEQF + 1;
    for (std::int32_t k = 0; k < NNOD; ++k) {
      const std::int32_t node = row[k];
      if (node == 0) continue;
      const std::int32_t* id = ID + (static_cast<std::int64_t>(node) - 1) * NDOF - 1;
      for (std::int32_t d = d_first; d <= d_last; ++d) {
        const std::int32_t q = id[d];
        if (q > 0 && q < mineq) mineq = q;
      }
    }
    if (mineq > NEQF) continue;  // no equation in this element
    for (std::int32_t k = 0; k < NNOD; ++k) {
      const std::int32_t node = row[k];
      if (node == 0) continue;
      const std::int32_t* id = ID + (static_cast<std::int64_t>(node) - 1) * NDOF - 1;
      for (std::int32_t d = d_first; d <= d_last; ++d) {
        const std::int32_t q = id[d];
        if (q <= 0) continue;
        assert(q <= NEQF);
        mht[q] = std::max(mht[q], q - mineq);
      }
    }
  }
}

std::string& profile_advice() {
  static std::string advice;
  return advice;
}

// The addresses are 32-bit words of the work array; a profile longer than
// that cannot be held in it at all.
[[noreturn]] void profile_too_long(std::int64_t nwk) {
  fio::write_free(fio::CONSOLE_OUT, {"NO MEMORY FOR SOLVING THE PROBLEM!!!"});
  if (profile_advice().empty()) write_skyline_memory_advice(56);
  else fio::write_fmt(fio::CONSOLE_OUT, "(A)", {profile_advice()});
  fatal("SKYLINE PROFILE TOO LONG: " + std::to_string(nwk) + " STORED TERMS");
}

void unsymmetric_profile(std::int32_t* MAXA, std::int32_t* MHT, const std::int32_t* ID,
                         const std::int32_t* NEL, std::int32_t NE, std::int32_t NNOD,
                         std::int32_t NEQF, std::int32_t& NWK, std::int32_t NDOF,
                         std::int32_t LDNEL, std::int32_t IDOF) {
  std::fill(MAXA, MAXA + std::max(NEQF, 0), 0);
  std::fill(MHT, MHT + std::max(NEQF, 0), 0);
  column_heights(MHT, ID, NEL, NE, NNOD, NEQF, NDOF, LDNEL, IDOF);
  if (NEQF <= 0) {
    MAXA[0] = 1;
    NWK = 0;
    return;
  }
  std::int64_t a = 1;
  MAXA[0] = 1;
  for (std::int32_t k = 1; k < NEQF; ++k) {
    a += static_cast<std::int64_t>(MHT[k]) + 1;
    if (a > std::numeric_limits<std::int32_t>::max()) profile_too_long(a);
    MAXA[k] = static_cast<std::int32_t>(a);
  }
  NWK = MAXA[NEQF - 1];
}

}  // namespace

ProfileAdvice::ProfileAdvice(std::string text) : previous(std::move(profile_advice())) {
  profile_advice() = std::move(text);
}

ProfileAdvice::~ProfileAdvice() { profile_advice() = std::move(previous); }

void MAXATE(std::int32_t* MAXA, std::int32_t* MHT, const std::int32_t* ID, const std::int32_t* NEL,
            std::int32_t NE, std::int32_t NNOD, std::int32_t NEQF, std::int32_t& NWK,
            std::int32_t NDOF, std::int32_t LDNEL, std::int32_t /*IUNIT*/) {
  debug_name("MAXATE");
  unsymmetric_profile(MAXA, MHT, ID, NEL, NE, NNOD, NEQF, NWK, NDOF, LDNEL, 0);
}

void MAXAT2(std::int32_t* MAXA, std::int32_t* MHT, const std::int32_t* ID, const std::int32_t* NEL,
            std::int32_t NE, std::int32_t NNOD, std::int32_t NEQF, std::int32_t& NWK,
            std::int32_t NDOF, std::int32_t LDNEL, std::int32_t IDOF) {
  debug_name("MAXATE");
  // A degree of freedom outside the node records selects no equation.
  const bool valid = IDOF >= 1 && IDOF <= NDOF;
  unsymmetric_profile(MAXA, MHT, ID, NEL, valid ? NE : 0, NNOD, NEQF, NWK, NDOF, LDNEL, IDOF);
}

void MAXATS(std::int32_t* MAXA, std::int32_t* MHT, const std::int32_t* ID, const std::int32_t* NEL,
            std::int32_t NE, std::int32_t NNOD, std::int32_t NEQF, std::int32_t& NWK,
            std::int32_t NDOF) {
  const std::int32_t n = std::max(NEQF, 0);
  std::fill(MAXA, MAXA + n + 1, 0);
  std::fill(MHT, MHT + n + 1, 0);
  column_heights(MHT, ID, NEL, NE, NNOD, NEQF, NDOF, NNOD + 1, 0);
  if (n == 0) {
    NWK = 0;
    return;
  }
  // 1-based: MAXA(1) = 1, MAXA(2) = 2, MAXA(k+1) = MAXA(k) + MHT(k) + 1, k >= 2.
  MAXA[0] = 1;
  MAXA[1] = 2;
  std::int64_t a = 2;
  for (std::int32_t k = 2; k <= n; ++k) {
    a += static_cast<std::int64_t>(MHT[k - 1]) + 1;
    if (a > std::numeric_limits<std::int32_t>::max()) profile_too_long(a - 1);
    MAXA[k] = static_cast<std::int32_t>(a);
  }
  NWK = MAXA[n] - 1;
  std::copy(MAXA, MAXA + n + 1, MHT);
}

void widen_skyline_profile(std::int32_t* MAXA, std::int32_t* MHT, std::int32_t NEQF, std::int32_t& NWK,
                           bool SYMMETRIC, const std::vector<std::vector<std::int32_t>>& blocks) {
  if (NEQF <= 0 || blocks.empty()) return;
  const std::int32_t n = NEQF;
  // The heights (1-based) from the addresses: the pair's MAXA(k) =
  // MAXA(k-1) + MHT(k) + 1, the symmetric skyline's MAXA(k+1) = MAXA(k) +
  // MHT(k) + 1.
  std::vector<std::int64_t> h(static_cast<std::size_t>(n) + 1, 0);
  for (std::int32_t k = 2; k <= n; ++k)
    h[k] = SYMMETRIC ? 0 : static_cast<std::int64_t>(MAXA[k - 1]) - MAXA[k - 2] - 1;
  for (std::int32_t k = 1; SYMMETRIC && k <= n; ++k) h[k] = static_cast<std::int64_t>(MAXA[k]) - MAXA[k - 1] - 1;
  for (const std::vector<std::int32_t>& b : blocks) {
    if (b.empty()) continue;
    const std::int32_t low = *std::min_element(b.begin(), b.end());
    for (const std::int32_t q : b) {
      assert(q >= 1 && q <= n);
      h[q] = std::max<std::int64_t>(h[q], q - low);
    }
  }
  std::int64_t a = 1;
  MAXA[0] = 1;
  if (SYMMETRIC) {
    for (std::int32_t k = 1; k <= n; ++k) {
      a += h[k] + 1;
      if (a > std::numeric_limits<std::int32_t>::max()) profile_too_long(a - 1);
      MAXA[k] = static_cast<std::int32_t>(a);
    }
    NWK = MAXA[n] - 1;
    std::copy(MAXA, MAXA + n + 1, MHT);
    return;
  }
  MHT[0] = 0;
  for (std::int32_t k = 2; k <= n; ++k) {
    a += h[k] + 1;
    if (a > std::numeric_limits<std::int32_t>::max()) profile_too_long(a);
    MAXA[k - 1] = static_cast<std::int32_t>(a);
    MHT[k - 1] = static_cast<std::int32_t>(h[k]);
  }
  NWK = MAXA[n - 1];
}

}  // namespace golt
