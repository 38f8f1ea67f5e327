// Large arrays of the sparse path that are kept from one iteration to the
// next (the Sparse Assembler's pool, the MUMPS bridge's IRN, JCN, A, RHS)
// live in mappings of their own, outside the heap: the heap keeps what MUMPS
// frees in every iteration for reuse, and these blocks neither take part in
// that nor leave copies behind when they grow (a mapping grows in place or
// moves its pages). Failure to map throws std::bad_alloc.
//
// A block of 2 MB or more asks for transparent huge pages (madvise; the
// system's setting decides, and "never" leaves it as it was): such a block is
// written whole soon after it is mapped (a store's rows laid out, a matrix
// read in), and a first write to a page costs a fault, 512 of them for what
// one huge page takes at once. On this project's 8-core machine, faulting in
// 128 MB took 0.55 s in 4 kB pages and 0.01 s in huge pages.
#pragma once
#include <sys/mman.h>

#include <cstddef>
#include <new>

namespace golt {

inline constexpr std::size_t HUGE_PAGE_BYTES = std::size_t{2} << 20;

// A block of at least `bytes` bytes (reading as zero until written) in place
// of `old` of `old_bytes` (nullptr for none); the first min(old_bytes, bytes)
// bytes are kept when `keep` is set.
inline void* remap_block(void* old, std::size_t old_bytes, std::size_t bytes, bool keep) {
  if (bytes == 0) bytes = 1;
  void* p;
  if (old != nullptr && keep) {
    p = mremap(old, old_bytes, bytes, MREMAP_MAYMOVE);
  } else {
    if (old != nullptr) munmap(old, old_bytes);
    p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  }
  if (p == MAP_FAILED) throw std::bad_alloc();
  if (bytes >= HUGE_PAGE_BYTES) madvise(p, bytes, MADV_HUGEPAGE);
  return p;
}

inline void unmap_block(void* p, std::size_t bytes) {
  if (p != nullptr) munmap(p, bytes == 0 ? 1 : bytes);
}

}  // namespace golt
