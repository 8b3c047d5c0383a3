// Memory for the small objects a memory table keeps per row (its records, their blocks of values, the Variants
// that hold their texts, the view's row nodes): carved from runs of 64 KiB rather than taken from the heap one by
// one. A freed object goes on the free list of its size class and is handed out again; runs are never given back.
// After the first 4 MiB a thread takes, its runs come from blocks aligned to 2 MiB that the system is asked to
// back with huge pages: a million rows then fault in a few hundred pages instead of a hundred thousand, and
// walking them misses the address-translation cache far less.
// Each thread has its own lists; an object may be freed on another thread than the one that made it (it joins
// the freeing thread's list). Under AddressSanitizer every object is a heap allocation of its own, so that the
// checker sees each.
#pragma once

#include <cstddef>

namespace rowpool {

// Objects larger than this are heap allocations of their own.
constexpr std::size_t MaxSize = 512;

// The alignment the pool gives: a pooled class may need no more (alignof).
constexpr std::size_t Alignment = 8;

// Memory for an object of Size bytes, aligned to Alignment; raises std::bad_alloc when the system has none.
void* Allocate(std::size_t Size);
// Gives back what Allocate(Size) returned (null: nothing); Size must be the size it was asked for.
void Free(void* P, std::size_t Size) noexcept;

}  // namespace rowpool

// The class-specific allocation functions of a class whose objects come from the pool. A class that declares
// them passes its size (its most derived class's, through a virtual destructor) to the pool.
#define KEZ_ROW_POOLED                                                              \
  static void* operator new(std::size_t Size) { return ::rowpool::Allocate(Size); } \
  static void operator delete(void* P, std::size_t Size) noexcept { ::rowpool::Free(P, Size); }
