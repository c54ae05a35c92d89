/*
 * Serves blocks from per-size free lists in front of malloc, so that freed blocks can be reused.
 * Each block has a header before the caller's pointer, from which Free and Reallocate learn its
 * size and owner. Freed blocks join the list of their size class while the shared byte limit
 * allows, and otherwise return to malloc. One mutex guards the lists, and the heap report follows
 * every change of owner, idle blocks counting as Kept.
 */
#include "platform/kept_heap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

#if defined(__SANITIZE_ADDRESS__)
#define OREWORKS_KEPT_HEAP_POISON 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OREWORKS_KEPT_HEAP_POISON 1
#endif
#endif
#ifdef OREWORKS_KEPT_HEAP_POISON
#include <sanitizer/asan_interface.h>
#endif

namespace platform::kept_heap {
namespace {

// Before what the caller sees (16 bytes keep malloc's alignment): the
// block's size and whose it is while it lives.
struct Header {
  size_t size;
  heap::Owner owner;
};
constexpr size_t kHeader = 16;
static_assert(sizeof(Header) <= kHeader);
constexpr int kClasses = 13;  // 16 << 12 = 64 KiB

struct Lists {
  std::mutex lock;
  void* kept[kClasses] = {};  // each a list linked through the blocks' first bytes
  size_t count[kClasses] = {};
  size_t bytes = 0;
};
// Never destroyed: blocks are freed by static destructors after main returns.
Lists& TheLists() {
  static Lists* lists = new Lists;
  return *lists;
}

// Finds the smallest power of two from 16 that holds n: 100 passes 16, 32 and 64 to reach 128,
// class 3. Sizes beyond the last class give -1 and bypass the lists.
int ClassOf(size_t n) {
  int c = 0;
  for (size_t size = 16; size < n; size <<= 1) ++c;
  return c < kClasses ? c : -1;
}
size_t Rounded(size_t n) {
  n = std::max<size_t>(n, 1);
  const int c = ClassOf(n);
  // Sizes too large for a class round up to a multiple of 16: 70001 becomes 70016.
  return c >= 0 ? size_t(16) << c : (n + 15) & ~size_t(15);
}
Header& HeaderOf(const void* p) {
  return *reinterpret_cast<Header*>(static_cast<char*>(const_cast<void*>(p)) - kHeader);
}
size_t SizeField(const void* p) { return HeaderOf(p).size; }

void Poison([[maybe_unused]] void* p, [[maybe_unused]] size_t size) {
#ifdef OREWORKS_KEPT_HEAP_POISON
  // The list link stays readable.
  ASAN_POISON_MEMORY_REGION(static_cast<char*>(p) + sizeof(void*), size - sizeof(void*));
#endif
}
void Unpoison([[maybe_unused]] void* p, [[maybe_unused]] size_t size) {
#ifdef OREWORKS_KEPT_HEAP_POISON
  ASAN_UNPOISON_MEMORY_REGION(p, size);
#endif
}

void* NewBlock(size_t size, heap::Owner owner) {
  char* block = static_cast<char*>(std::malloc(size + kHeader));
  if (!block) return nullptr;
  new (block) Header{size, owner};
  // Counts the rounded size without the header, the same figure that Hand and FreeBlock later move
  // or subtract.
  heap::Add(owner, int64_t(size));
  return block + kHeader;
}
// The block must already be counted under Kept, whichever owner it had before.
void FreeBlock(void* p, size_t size) {
  heap::Add(heap::Owner::Kept, -int64_t(size));
  std::free(static_cast<char*>(p) - kHeader);
}

// Into the lists when there is room; false: the caller frees it.
bool Keep(Lists& lists, void* p, size_t size, int c) {
  // The limit is shared by the classes together, not applied to each.
  if (lists.bytes + size > kKeptBytes) return false;
  std::memcpy(p, &lists.kept[c], sizeof(void*));
  lists.kept[c] = p;
  ++lists.count[c];
  lists.bytes += size;
  // Poisoning comes last, after the link to the old head has been written into the block.
  Poison(p, size);
  return true;
}

}  // namespace

// The heap report: a block moves from one owner to another.
void Hand(size_t size, heap::Owner from, heap::Owner to) {
  if (from == to) return;
  heap::Add(from, -int64_t(size));
  heap::Add(to, int64_t(size));
}

void* Allocate(size_t bytes, heap::Owner owner) noexcept {
  const size_t size = Rounded(bytes);
  if (const int c = ClassOf(size); c >= 0) {
    Lists& lists = TheLists();
    const std::lock_guard<std::mutex> guard(lists.lock);
    if (void* p = lists.kept[c]) {
      // Pops the head: its first bytes hold the next idle block, which becomes the new head.
      std::memcpy(&lists.kept[c], p, sizeof(void*));
      --lists.count[c];
      lists.bytes -= size;
      Unpoison(p, size);
      HeaderOf(p).owner = owner;
      Hand(size, heap::Owner::Kept, owner);
      return p;
    }
  }
  return NewBlock(size, owner);
}

void Free(void* p) noexcept {
  if (!p) return;
  const size_t size = SizeField(p);
  // Moved to Kept before the lists are tried, so the books are right both when Keep takes the
  // block and when FreeBlock subtracts it.
  Hand(size, HeaderOf(p).owner, heap::Owner::Kept);
  if (const int c = ClassOf(size); c >= 0) {
    Lists& lists = TheLists();
    const std::lock_guard<std::mutex> guard(lists.lock);
    if (Keep(lists, p, size, c)) return;
  }
  FreeBlock(p, size);
}

void* Reallocate(void* p, size_t bytes) noexcept {
  if (!p) return Allocate(bytes);
  const size_t had = SizeField(p);
  // Growth within the rounded size stays in place: a block requested with 100 bytes holds 128, so
  // asking for 120 returns the same pointer. Shrinking never moves it either.
  if (std::max<size_t>(bytes, 1) <= had) return p;
  void* grown = Allocate(bytes, HeaderOf(p).owner);
  // On failure the old block is untouched and still belongs to the caller.
  if (!grown) return nullptr;
  std::memcpy(grown, p, had);
  Free(p);
  return grown;
}

size_t SizeOf(const void* p) noexcept { return p ? SizeField(p) : 0; }
size_t RoundUp(size_t bytes) noexcept { return Rounded(bytes); }

void Warm(size_t bytes, size_t count) {
  const size_t size = Rounded(bytes);
  const int c = ClassOf(size);
  if (c < 0) return;
  Lists& lists = TheLists();
  const std::lock_guard<std::mutex> guard(lists.lock);
  // The count is a target for idle blocks, not an addition: with 5 already listed, a count of 8
  // makes 3 more.
  while (lists.count[c] < count) {
    void* p = NewBlock(size, heap::Owner::Kept);
    if (!p) return;
    if (!Keep(lists, p, size, c)) {
      FreeBlock(p, size);
      return;
    }
  }
}

void WarmForFrames() {
  // Sizes up to 1 KiB get 128 blocks each, 2 to 8 KiB get 32, and larger ones 8.
  for (size_t size = 16; size <= kLargestKept; size <<= 1) Warm(size, size <= 1024 ? 128 : size <= 8192 ? 32 : 8);
}

void OutOfMemory() {
#if defined(__cpp_exceptions)
  throw std::bad_alloc();
#else
  std::abort();
#endif
}

size_t KeptBytes() {
  Lists& lists = TheLists();
  const std::lock_guard<std::mutex> guard(lists.lock);
  return lists.bytes;
}

}  // namespace platform::kept_heap
