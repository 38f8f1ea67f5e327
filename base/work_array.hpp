// The work array A and its only allocator, MEMORY.
//
// All problem data live in one array of NTOT = 350,000,000 four-byte words,
// addressed by 1-based word pointers (names beginning with L). A segment of n
// 32-bit integers takes n words; a segment of n 64-bit reals takes 2n words and
// starts at an odd word, so that it is 8-byte aligned. The array is reserved
// once as an anonymous mapping without backing store: its pages read as zero
// until touched, so a small problem touches little memory and start-up costs
// nothing. Segments are never freed or moved.
#pragma once
#include <cassert>
#include <cstdint>
#include <string>

namespace golt {

inline constexpr std::int64_t NTOT = 350'000'000;

// Record WORKAR: the base of the array (word 1 is base[0]).
struct WORKAR {
  std::int32_t* base = nullptr;
};
WORKAR& workar();
// Gives every page of the array back, so that it reads as zero again (for
// tests that run several problems in one process).
void reset_work_array();

// The word at pointer L, and typed views of the segment that starts there.
inline std::int32_t* ints(std::int64_t L) {
  assert(L >= 1 && L <= NTOT);
  return workar().base + (L - 1);
}
inline double* reals(std::int64_t L) {
  assert(L >= 1 && L <= NTOT && (L & 1) == 1);
  return reinterpret_cast<double*>(workar().base + (L - 1));
}

// Column-major views with 1-based indices over a segment: GNODE(2,6,NP),
// ID(6,NP), NEL(NDIM+1,NET) ...
template <class T>
struct View2 {
  T* p = nullptr;
  std::int64_t n1 = 0, n2 = 0;
  View2() = default;
  View2(T* data, std::int64_t d1, std::int64_t d2) : p(data), n1(d1), n2(d2) {}
  T& operator()(std::int64_t i, std::int64_t j) const {
    assert(i >= 1 && i <= n1 && j >= 1 && j <= n2);
    return p[(i - 1) + (j - 1) * n1];
  }
};

template <class T>
struct View3 {
  T* p = nullptr;
  std::int64_t n1 = 0, n2 = 0, n3 = 0;
  View3() = default;
  View3(T* data, std::int64_t d1, std::int64_t d2, std::int64_t d3) : p(data), n1(d1), n2(d2), n3(d3) {}
  T& operator()(std::int64_t i, std::int64_t j, std::int64_t k) const {
    assert(i >= 1 && i <= n1 && j >= 1 && j <= n2 && k >= 1 && k <= n3);
    return p[(i - 1) + n1 * ((j - 1) + n2 * (k - 1))];
  }
};

using IView2 = View2<std::int32_t>;
using RView2 = View2<double>;
using IView3 = View3<std::int32_t>;
using RView3 = View3<double>;

// Reserves N items of IW words (1 integers, 2 reals) from LMAX: makes LMAX
// odd, returns it in LPOINT and advances LMAX by N*IW. When LMAX would pass
// LIMIT the memory messages go to the console and to IUNIT and the run stops.
// The arithmetic is 64-bit: a negative N or a count that cannot be addressed
// stops the run instead of wrapping.
void MEMORY(std::int32_t& LPOINT, std::int32_t& LMAX, std::int64_t N, std::int32_t IW,
            std::int64_t LIMIT, std::int32_t IUNIT);
// A count read from a deck card whose tables cannot fit: `words` words (64-
// bit) are needed from LMAX on, up to LIMIT. Returns the text of the refusal
// ("its tables need ... words ..., of which only ... are left"), empty
// when they fit, so that the card's reader can name its card and field.
std::string count_does_not_fit(std::int64_t words, std::int64_t LMAX, std::int64_t LIMIT);
// The limit test of MEMORY alone.
void MEMCHK(std::int32_t LMAX, std::int64_t LIMIT, std::int32_t IUNIT);

// The way out of a shortage of the skyline solvers' segments, for the time
// the segments are carved: the memory messages then name INDSPA = 1 (and
// renumbering the nodes). The advice returns to none when this goes out of
// scope.
struct SkylineMemoryAdvice {
  explicit SkylineMemoryAdvice(bool on);
  ~SkylineMemoryAdvice();
  SkylineMemoryAdvice(const SkylineMemoryAdvice&) = delete;
  SkylineMemoryAdvice& operator=(const SkylineMemoryAdvice&) = delete;
  bool previous;
};
// The advice line, on the console and on unit IUNIT (when open).
void write_skyline_memory_advice(std::int32_t IUNIT);

}  // namespace golt
