// The work array and MEMORY.
#include "base/work_array.hpp"

#include <sys/mman.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/platform/format.hpp"
#include "base/platform/stop.hpp"
#include "base/platform/units.hpp"

namespace golt {

namespace {

// One anonymous mapping without swap reservation: the pages read as zero and
// cost nothing until they are touched.
std::int32_t* map_work_array() {
  const std::size_t bytes = static_cast<std::size_t>(NTOT) * sizeof(std::int32_t);
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                 -1, 0);
  // mmap reports failure by MAP_FAILED, which is not the null pointer, so a null test would miss
  // it.
  if (p == MAP_FAILED) {
    std::fputs(" NO MEMORY FOR SOLVING THE PROBLEM!!!\n", stdout);
    std::fflush(stdout);
    std::exit(EXIT_FATAL);
  }
  return static_cast<std::int32_t*>(p);
}

}  // namespace

WORKAR& workar() {
  // The static local maps the array on the first call and only then. Later calls return the same
  // record, so the base address stays fixed for the process.
  static WORKAR wa{map_work_array()};
  return wa;
}

void reset_work_array() {
  // The mapping itself stays, so addresses into it remain valid, but what the segments held is
  // gone. Pointers and free-word counters kept by callers are not reset here.
  madvise(workar().base, static_cast<std::size_t>(NTOT) * sizeof(std::int32_t), MADV_DONTNEED);
}

namespace {

// Read only when a shortage is reported. SkylineMemoryAdvice switches it for the length of a
// scope.
bool skyline_advice = false;

// Does not return, so the code behind the limit tests may take it that the segment fits.
[[noreturn]] void out_of_memory(std::int64_t limit, std::int64_t needed, std::int32_t unit) {
  fio::write_free(fio::CONSOLE_OUT, {"NO MEMORY FOR SOLVING THE PROBLEM!!!"});
  fio::write_free(unit, {"NOT ENOUGH FOR WORKING VECTOR", static_cast<long long>(limit), "MEMORY"});
  fio::write_free(unit, {"IT IS NEED MEMORY MORE THEN: ", static_cast<long long>(needed)});
  if (skyline_advice) write_skyline_memory_advice(unit);
  stop_run(EXIT_FATAL);
}

}  // namespace

// The old setting is saved before the new one is stored, so nested scopes each restore what they
// found.
SkylineMemoryAdvice::SkylineMemoryAdvice(bool on) : previous(skyline_advice) { skyline_advice = on; }

SkylineMemoryAdvice::~SkylineMemoryAdvice() { skyline_advice = previous; }

void write_skyline_memory_advice(std::int32_t IUNIT) {
  static constexpr std::string_view advice =
      " THE SKYLINE SOLVERS' MATRIX DOES NOT FIT: SOLVE THE DECK WITH THE SPARSE SOLVER, INDSPA=1 ON "
      "BASIC-DATA-2 (OR RENUMBER THE NODES TO SHORTEN THE SKYLINE PROFILE)";
  fio::write_fmt(fio::CONSOLE_OUT, "(A)", {advice});
  // The console already has the line, so it is not written twice when IUNIT is the console.
  if (IUNIT != fio::CONSOLE_OUT && fio::is_open(IUNIT)) fio::write_fmt(IUNIT, "(A)", {advice});
}

void MEMORY(std::int32_t& LPOINT, std::int32_t& LMAX, std::int64_t N, std::int32_t IW,
            std::int64_t LIMIT, std::int32_t IUNIT) {
  std::int64_t lmax = LMAX;
  // Word 1 lies at offset 0, so odd words lie at multiples of 8 bytes. Integer segments are
  // aligned too: from LMAX = 10, three reals start at word 11 and leave LMAX = 17.
  if ((lmax & 1) == 0) lmax += 1;
  if (N < 0 || IW < 1) {
    fatal("MEMORY: INVALID SEGMENT SIZE " + std::to_string(N) + " ITEMS OF " + std::to_string(IW) +
          " WORDS");
  }
  // N * IW cannot overflow 64 bits for any 32-bit count; a result beyond the
  // limit (and beyond what a 32-bit pointer can hold) is the exhausted array.
  const std::int64_t next = lmax + N * IW;
  // LMAX is the first free word, one past the last used, so a completely filled array ends at NTOT
  // + 1 and is still accepted.
  const std::int64_t limit = std::min<std::int64_t>(LIMIT, NTOT + 1);
  if (next > limit) {
    LMAX = static_cast<std::int32_t>(lmax);
    out_of_memory(LIMIT, next, IUNIT);
  }
  LPOINT = static_cast<std::int32_t>(lmax);
  LMAX = static_cast<std::int32_t>(next);
}

std::string count_does_not_fit(std::int64_t words, std::int64_t LMAX, std::int64_t LIMIT) {
  const std::int64_t limit = std::min<std::int64_t>(LIMIT, NTOT + 1);
  // A free word already past the limit counts as nothing left rather than a negative amount.
  const std::int64_t left = std::max<std::int64_t>(limit - LMAX, 0);
  if (words <= left) return {};
  char text[240];
  std::snprintf(text, sizeof text,
                "its tables need %lld words (%.3g GB) of the work array, of which %lld four-byte words (%.3g GB) "
                "are left",
                static_cast<long long>(words), 4.0e-9 * static_cast<double>(words), static_cast<long long>(left),
                4.0e-9 * static_cast<double>(left));
  return text;
}

void MEMCHK(std::int32_t LMAX, std::int64_t LIMIT, std::int32_t IUNIT) {
  // As in MEMORY, a free word equal to LIMIT still passes. The size of the array itself is not
  // tested here.
  if (LMAX > LIMIT) out_of_memory(LIMIT, LMAX, IUNIT);
}

}  // namespace golt
