#pragma once
// The kept heap: where what frames make and unmake lives (scene objects and
// their component lists, routine frames, the physics world's Bullet objects,
// the store's SQLite). A freed block is kept in a list by its size (powers of
// two, 16 bytes to 64 KiB, up to kKeptBytes in all) and handed out again, so
// a game that makes and removes the same kinds of things frame after frame
// (ore pieces, dust, knocked-off rocks, the store's writes) stops calling the
// C allocator once it is warm. Blocks above 64 KiB come from the C allocator
// and go back to it. Warm() fills the lists at load, before the first frame.
//
// Any thread (one lock). Under AddressSanitizer a kept block is poisoned
// until it is handed out again, so a use after free still reports.
//
// The game's heap report (heap.h) sees every block: a live one under the
// owner it was allocated for (Bullet and SQLite name theirs; objects and
// frame lists are Owner::Kept), an idle one in the lists under Owner::Kept.
#include <cstddef>
#include <new>
#include <string>
#include <vector>

#include "platform/heap.h"

namespace platform::kept_heap {

constexpr size_t kKeptBytes = size_t(32) << 20;  // the most the lists hold; more freed goes back to the C allocator
constexpr size_t kLargestKept = size_t(64) << 10;

// At least `bytes` usable, aligned to 16; null when the system is out of
// memory. `owner` is whose it is in the heap report while it lives.
void* Allocate(size_t bytes, heap::Owner owner = heap::Owner::Kept) noexcept;
void Free(void* block) noexcept;  // a block of Allocate, or null
// Grows a block (a smaller size keeps it, a moved one keeps its owner); null,
// and the block untouched, when out of memory.
void* Reallocate(void* block, size_t bytes) noexcept;
size_t SizeOf(const void* block) noexcept;  // usable bytes; 0 for null
size_t RoundUp(size_t bytes) noexcept;      // what Allocate would give for `bytes`
// Puts blocks in the lists so that `count` blocks of `bytes` can be handed
// out before the C allocator is asked again (counting those already kept).
void Warm(size_t bytes, size_t count);
// Tops every size class up to a stock for the frames to come (a few hundred
// small blocks, fewer large ones; about 1.6 MiB in all): the scene calls it
// after each build, so a peak the first frames reach finds its blocks.
void WarmForFrames();
// Bytes in the lists now (kept, not handed out).
size_t KeptBytes();
// What a failed allocation of the operators and the allocator does:
// std::bad_alloc, or an abort in a build without exceptions (the browser's).
[[noreturn]] void OutOfMemory();

// The allocator of standard containers whose memory is made and freed in frames.
template <class T>
struct Allocator {
  using value_type = T;
  Allocator() = default;
  template <class U>
  Allocator(const Allocator<U>&) noexcept {}
  T* allocate(size_t n) {
    if (void* p = Allocate(n * sizeof(T))) return static_cast<T*>(p);
    OutOfMemory();
  }
  void deallocate(T* p, size_t) noexcept { Free(p); }
  template <class U>
  bool operator==(const Allocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace platform::kept_heap

namespace platform {
template <class T>
using KeptVector = std::vector<T, kept_heap::Allocator<T>>;
using KeptString = std::basic_string<char, std::char_traits<char>, kept_heap::Allocator<char>>;

// Class-level operator new/delete on the kept heap, for a class made and
// removed in frames (its subclasses inherit it).
#define OREWORKS_KEPT_HEAP_OPERATORS                                                                          \
  static void* operator new(std::size_t size) {                                                               \
    if (void* p = ::platform::kept_heap::Allocate(size)) return p;                                            \
    ::platform::kept_heap::OutOfMemory();                                                                     \
  }                                                                                                           \
  static void operator delete(void* p) noexcept { ::platform::kept_heap::Free(p); }                           \
  static void* operator new(std::size_t size, std::align_val_t align) { return ::operator new(size, align); } \
  static void operator delete(void* p, std::align_val_t align) noexcept { ::operator delete(p, align); }
}  // namespace platform
