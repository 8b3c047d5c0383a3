#include "grid/memtable/RowPoolEh.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#include "framework/rtl/BulkMemory.h"

#if defined(__SANITIZE_ADDRESS__)
#define KEZ_ROW_POOL_PLAIN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KEZ_ROW_POOL_PLAIN 1
#endif
#endif

namespace rowpool {
namespace {

// Objects are placed 8 bytes apart: what a pooled class needs (each checks its alignment where it is defined).
constexpr std::size_t Grain = 8;
constexpr std::size_t Classes = MaxSize / Grain;
constexpr std::size_t RunSize = 64 * 1024;
// The runs a thread takes from the heap before it takes large blocks (4 MiB): a small table stays in the heap.
constexpr std::size_t HeapRuns = 64;
constexpr std::size_t HugePage = std::size_t(2) << 20;
// The span of one large block: runs are carved from it in turn.
constexpr std::size_t MapSize = 16 * HugePage;

struct TFreeObject {
  TFreeObject* Next;
};

struct TSizeClass {
  TFreeObject* Free;
  char* Next;
  char* End;
};

// Zero-initialised and trivially destructible: no constructor or destructor runs per thread.
struct TPool {
  TSizeClass C[Classes];
  char* MapNext;
  char* MapEnd;
  std::size_t RunsTaken;
};
thread_local TPool Pool;

char* NewRun(TPool& P) {
  if (P.RunsTaken < HeapRuns) {
    void* M = std::malloc(RunSize);
    if (!M) throw std::bad_alloc();
    ++P.RunsTaken;
    return static_cast<char*>(M);
  }
  if (P.MapNext == P.MapEnd) {
    // Aligned to whole huge pages, so that a system that hands them out unasked may back the block with them, but
    // not asking for them: asked, each first touch of a page waits while the system makes a whole huge page free
    // (its compaction on request), which cost a pivot's first build over a million rows 0.8 s in 2.2; a page is
    // touched only when a run reaches it.
    void* M = std::aligned_alloc(HugePage, MapSize);
    if (!M) throw std::bad_alloc();
    AdviseBulkMemory(M, MapSize, false, false);
    P.MapNext = static_cast<char*>(M);
    P.MapEnd = P.MapNext + MapSize;
  }
  char* R = P.MapNext;
  P.MapNext += RunSize;
  ++P.RunsTaken;
  return R;
}

}  // namespace

void* Allocate(std::size_t Size) {
#ifdef KEZ_ROW_POOL_PLAIN
  return ::operator new(Size);
#else
  if (Size > MaxSize) return ::operator new(Size);
  const std::size_t Class = Size == 0 ? 0 : (Size - 1) / Grain;
  TPool& P = Pool;
  TSizeClass& C = P.C[Class];
  if (TFreeObject* F = C.Free) {
    C.Free = F->Next;
    return F;
  }
  const std::size_t Step = (Class + 1) * Grain;
  if (std::size_t(C.End - C.Next) < Step) {
    C.Next = NewRun(P);
    C.End = C.Next + RunSize;
  }
  void* R = C.Next;
  C.Next += Step;
  return R;
#endif
}

void Free(void* Object, std::size_t Size) noexcept {
  if (!Object) return;
#ifdef KEZ_ROW_POOL_PLAIN
  ::operator delete(Object);
  (void)Size;
#else
  if (Size > MaxSize) {
    ::operator delete(Object);
    return;
  }
  TSizeClass& C = Pool.C[Size == 0 ? 0 : (Size - 1) / Grain];
  auto* F = static_cast<TFreeObject*>(Object);
  F->Next = C.Free;
  C.Free = F;
#endif
}

}  // namespace rowpool
