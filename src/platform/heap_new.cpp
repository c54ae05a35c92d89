// The program's operator new and delete, counting the bytes they hold
// (platform/heap.h). Linked into the oreworks executable only: the tests
// bring their own (tests/support/AllocationCounter.h).
#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <new>

#include "platform/heap.h"

namespace {

using platform::heap::Owner;

// Initialised for its side effect: the comma expression sets the flag that NewCounted reads, then
// yields true.
const bool g_marked = (platform::heap::MarkNewCounted(), true);

// Adds malloc's usable size rather than the requested one, because Release can ask the allocator
// for the same figure later without storing it. Null passes through uncounted, leaving the failure
// for the caller to handle.
void* Counted(void* p) {
  if (p) platform::heap::Add(Owner::New, int64_t(malloc_usable_size(p)));
  return p;
}
void Release(void* p) noexcept {
  if (!p) return;
  // The size must be read before free, since the block may not be queried afterwards.
  platform::heap::Add(Owner::New, -int64_t(malloc_usable_size(p)));
  std::free(p);
}
// malloc(0) may return null, which would look like exhaustion to the callers; asking for one byte
// gives a zero-size request a real block.
void* Plain(std::size_t size) noexcept { return Counted(std::malloc(size ? size : 1)); }
void* Aligned(std::size_t size, std::align_val_t alignment) noexcept {
  // posix_memalign rejects alignments smaller than a pointer, so a request for 4 becomes 8 on a
  // 64-bit system.
  const std::size_t a = std::max(std::size_t(alignment), sizeof(void*));
  void* p = nullptr;
  if (posix_memalign(&p, a, size ? size : 1) != 0) return nullptr;
  return Counted(p);
}

}  // namespace

// The throwing forms turn a null block into bad_alloc; the nothrow forms below return the null
// itself.
void* operator new(std::size_t size) {
  if (void* p = Plain(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  if (void* p = Plain(size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Plain(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Plain(size); }
void* operator new(std::size_t size, std::align_val_t alignment) {
  if (void* p = Aligned(size, alignment)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  if (void* p = Aligned(size, alignment)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return Aligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return Aligned(size, alignment);
}
// The delete forms can all share Release: free takes blocks from malloc and posix_memalign alike,
// and the size comes from the block, so the size and alignment arguments go unused.
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete(void* p, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { Release(p); }
